#include "CResourceInfos.h"

#include <memory>

#include "FailureCause.h"
#include "FileAndSystemUtilities.h"
#include "FileSystem.h"

#include "CResCompositionInfos.h"
#include "CResCulturalCardInfos.h"
#include "CResDictationInfos.h"
#include "CResFillInTheBlanksInfos.h"
#include "CResGrammarExerciseInfos.h"
#include "CResGrammaticalNatureInfos.h"
#include "CResMedia1005Infos.h"
#include "CResMedia1006Infos.h"
#include "CResMedia2000Infos.h"
#include "CResMediaListInfos.h"
#include "CResMysteriousPhraseInfos.h"
#include "CResPatchWorkInfos.h"
#include "CResPhoneticsInfos.h"
#include "CResPicturePositionsInfos.h"
#include "CResPictureWordAssociationInfos.h"
#include "CResPicturesInfos.h"
#include "CResRiddleInfos.h"
#include "CResRightWordInfos.h"
#include "CResSentencesInfos.h"
#include "CResTextToTextInfos.h"
#include "CResType18Infos.h"
#include "CResVideoPictureInfos.h"
#include "CResVideoQuestionsInfos.h"
#include "CResWordAssociationInfos.h"
#include "CResWordBoxInfos.h"
#include "CResWordOrderInfos.h"

const DWORD CResourceInfos::TYPE_IDS[TYPE_COUNT] = {1,  2,  3,  4,  5,  7,  8,    9,    10,   12,   13,   14,  15,
                                                    16, 17, 18, 19, 20, 21, 28, 40, 1010, 1006, 1003, 2000, 1005};

CResInfoList* CResourceInfos::NewList(DWORD typeId)
{
    switch (typeId) {
    case 1: return new CResWordAssociationInfos;
    case 2: return new CResWordOrderInfos;
    case 3: return new CResFillInTheBlanksInfos;
    case 4: return new CResMysteriousPhraseInfos;
    case 5: return new CResDictationInfos;
    case 7: return new CResRightWordInfos;
    case 8: return new CResVideoQuestionsInfos;
    case 9: return new CResPictureWordAssociationInfos;
    case 10: return new CResPhoneticsInfos;
    case 12: return new CResGrammarExerciseInfos;
    case 13: return new CResWordBoxInfos;
    case 14: return new CResCompositionInfos;
    case 15: return new CResTextToTextInfos;
    case 16: return new CResGrammaticalNatureInfos;
    case 17: return new CResCulturalCardInfos;
    case 18: return new CResType18Infos;
    case 19: return new CResPicturePositionsInfos;
    case 20: return new CResPatchWorkInfos;
    case 21: return new CResRiddleInfos;
    case 28: return new CResSentencesInfos;
    case 40: return new CResMediaListInfos;
    case 1010: return new CResPicturesInfos;
    case 1006: return new CResMedia1006Infos;
    case 1003: return new CResVideoPictureInfos;
    case 2000: return new CResMedia2000Infos;
    case 1005: return new CResMedia1005Infos;
    default: return nullptr;
    }
}

namespace {

// A cause the loads give a damaged file (its data), not one that could not be read.
bool IsDamage(const FailureCause& cause)
{
    return cause.reason.find("damaged") != std::string::npos || cause.reason.find("version") != std::string::npos;
}

}  // namespace

CResourceInfos::CResourceInfos(const CString& folder)
{
    try {
        for (DWORD typeId : TYPE_IDS) {
            std::unique_ptr<CResInfoList> list(NewList(typeId));
            CString path;
            path.Format("%sr%07d.ari", folder.c_str(), int(typeId));
            // A list that does not load is dropped with what it read; a file
            // that is there but does not read is said: damaged, or the
            // reason it could not be read (kept by the load).
            const FailureCause before = GetFailureCause();
            ClearFailureCause();
            const bool loaded = list->Load(path);
            FailureCause unread = GetFailureCause();
            // Only a file that is there and could not be read (not one that
            // is damaged) is unread; a missing one is absent.
            if (loaded || PathIsMissing(path) || IsDamage(unread)) unread = FailureCause();
            // The first file that could not be read keeps its cause.
            if (!unread.IsEmpty() && m_strUnread.IsEmpty())
                m_strUnread = path;
            else
                SetFailureCause(before.file, before.reason);
            if (!loaded) {
                if (unread.IsEmpty() && m_strUnread.IsEmpty() && FileExists(path))
                    SetFailureCause(path, "damaged: the resources it lists are left out");
                continue;
            }
            m_Lists.Add(typeId, list.get());
            list.release();
        }
    } catch (...) {
        // Out of memory while adding: the table keeps the lists added so far.
    }
}

CResourceInfos::~CResourceInfos()
{
    for (DWORD i = 0; i < m_Lists.GetCount(); ++i) delete static_cast<CResInfoList*>(m_Lists.GetValueAt(i));
    m_Lists.RemoveAll();
}

CResInfoList* CResourceInfos::Find(DWORD typeId) const
{
    return static_cast<CResInfoList*>(m_Lists.Find(typeId));
}

bool CResourceInfos::GetTypeIds(CxArray<DWORD>& ids) const
{
    ids.RemoveAll();
    for (DWORD i = 0; i < m_Lists.GetCount(); ++i) ids.Add(m_Lists.GetKeyAt(i));
    return !ids.IsEmpty();
}
