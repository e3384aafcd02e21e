/*
 * Loads the six members from one archive in a fixed order. The order of the Serialize calls is the
 * file layout, so reordering them makes existing files read wrongly.
 */
#include "CResPicturesInfos.h"

#include "CArchive.h"

IMPLEMENT_DYNAMIC(CResPicturesInfos, CResPlainInfos)

CResPicturesInfos::CResPicturesInfos() = default;

CResPicturesInfos::~CResPicturesInfos() = default;

bool CResPicturesInfos::Load(const CString& file)
{
    return LoadThrough(file, [this](CArchive& ar) {
        m_GroupOrder.Serialize(ar);
        m_Infos.Serialize(ar);
        m_Entries.Serialize(ar);
        m_Words.Serialize(ar);
        m_SimplifiedWords.Serialize(ar);
        m_WordPictures.Serialize(ar);
    });
}
