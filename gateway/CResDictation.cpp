/*
 * Archives a dictation resource and handles its sentences' media. A sentence with a nonzero
 * m_dwMediaResource is linked to a type-1005 resource: ResolveMediaPaths copies that resource's
 * media reference into the sentence, CopyMediaFiles plans the linked file through
 * PlanMedia1005File, and CheckContent tests it through CheckMedia1005File. Copies are planned
 * first and run together at the end.
 */
#include "CResDictation.h"

#include "CCheckReport.h"
#include "CResMedia1005.h"
#include "FileContentAndFolderTrees.h"
#include "ResourceId.h"

IMPLEMENT_DYNAMIC(CResDictation, CResource)

CResDictation::CResDictation() = default;

CResDictation::~CResDictation() = default;

void CResDictation::Serialize(CArchive& ar)
{
    CResource::Serialize(ar);
    // The type id follows the base head, and the group byte follows the type id.
    SerializeTypeId(ar, TYPE_ID);
    if (ar.IsStoring()) ar << m_byGroup;
    else ar >> m_byGroup;
    m_Caption.Serialize(ar);
    m_Sentences.Serialize(ar);
}

void CResDictation::ResolveMediaPaths(const CDisciplineKey* key, const CString& folder, const CString& root)
{
    // Without a discipline key, no link is filled in and no path is resolved.
    if (!key) return;
    for (DWORD i = 0; i < m_Sentences.GetCount(); ++i) {
        CDictationSentence& sentence = *m_Sentences.GetAt(i);
        // Unlinked sentences keep their own media reference.
        if (sentence.m_dwMediaResource == 0) continue;
        CResMedia1005 item;
        static_cast<void>(
            SerializeFile(GetResourceFilePath(folder, CResMedia1005::TYPE_ID, sentence.m_dwMediaResource), false, item));
        // Only kind, type and media id are copied, and the sentence reference's other fields stay
        // as they were.
        sentence.m_Media.m_byKind = item.m_Media.m_byKind;
        sentence.m_Media.m_wType = item.m_Media.m_wType;
        sentence.m_Media.m_dwMediaId = item.m_Media.m_dwMediaId;
    }
    // Resolves every sentence's path, linked or not, after the links have been filled in.
    for (DWORD i = 0; i < m_Sentences.GetCount(); ++i)
        static_cast<void>(
            m_Sentences.GetAt(i)->m_Media.ResolvePath(folder, key->m_dwRootKind, root, key->m_byPreferredQuality));
}

bool CResDictation::CopyMediaFiles(const char* destination, DWORD resourceId, const CxArray<BYTE>& qualities,
                                   const char* source)
{
    // With no sentences, the method fails before anything is planned.
    if (m_Sentences.IsEmpty()) return false;
    FileCopies copies;
    for (DWORD i = 0; i < m_Sentences.GetCount(); ++i) {
        const CDictationSentence& sentence = *m_Sentences.GetAt(i);
        if (sentence.m_dwMediaResource != 0) {
            // One linked file that cannot be planned aborts everything, and CopyPlannedFiles is
            // never reached.
            if (!PlanMedia1005File(sentence.m_dwMediaResource, destination, source, qualities, copies)) return false;
            continue;
        }
        // Search and target quality are the same here. A plan that finds nothing is ignored, and
        // that file is left out.
        for (DWORD q = 0; q < qualities.GetSize(); ++q)
            static_cast<void>(
                PlanMediaFile(sentence.m_Media, destination, resourceId, qualities[q], qualities[q], source, copies));
    }
    return CopyPlannedFiles(copies);
}

bool CResDictation::CheckContent(const CString& folder, const CxArray<BYTE>& qualities, CString* report,
                                 DWORD resourceId)
{
    CCheckReport check(report);
    // An empty dictation fails at once with a line that names resourceId.
    if (m_Sentences.IsEmpty()) {
        check.AddFormat("\t\tNo sentences found for Item n\xB0%d!\n", int(resourceId));
        return false;
    }
    for (DWORD i = 0; i < m_Sentences.GetCount(); ++i) {
        const CDictationSentence& sentence = *m_Sentences.GetAt(i);
        // Unlike CopyMediaFiles, a linked sentence's own media is still checked in every quality
        // below.
        if (sentence.m_dwMediaResource != 0) {
            CString line;
            if (!CheckMedia1005File(folder, sentence.m_dwMediaResource, &line)) check.Add(line);
        }
        // Every quality is checked, videos included, and each miss adds a line.
        for (DWORD q = 0; q < qualities.GetSize(); ++q)
            static_cast<void>(CheckMediaFile(sentence.m_Media, folder, qualities[q], "\t\tFile not found: %s\n", check));
    }
    return check.Passed();
}
