/*
 * Reads or writes a sentences resource and passes media path resolution to each sentence. It
 * checks that every sentence's linked type-1005 file exists.
 */
#include "CResSentences.h"

#include "CCheckReport.h"
#include "ResourceId.h"

IMPLEMENT_DYNAMIC(CResSentences, CResource)

CResSentences::CResSentences() = default;

CResSentences::~CResSentences() = default;

void CResSentences::Serialize(CArchive& ar)
{
    CResource::Serialize(ar);
    SerializeTypeId(ar, TYPE_ID);
    // The group byte precedes the sentence list in both directions.
    if (ar.IsStoring()) ar << m_byGroup;
    else ar >> m_byGroup;
    m_Sentences.Serialize(ar);
}

void CResSentences::ResolveMediaPaths(const CDisciplineKey* key, const CString& folder, const CString& root)
{
    if (!key) return;
    for (DWORD i = 0; i < m_Sentences.GetCount(); ++i) m_Sentences.GetAt(i)->ResolveMediaPaths(key, folder, root);
}

bool CResSentences::CheckContent(const CString& folder, const CxArray<BYTE>&, CString* report, DWORD resourceId)
{
    CCheckReport check(report);
    // An empty list fails at once, without any file check.
    if (m_Sentences.IsEmpty()) {
        check.AddFormat("\t\tNo sentences found for Item n\xB0%d!\n", int(resourceId));
        return false;
    }
    CString line;
    for (DWORD i = 0; i < m_Sentences.GetCount(); ++i)
        if (!CheckMedia1005File(folder, m_Sentences.GetAt(i)->m_dwReference, &line)) check.Add(line);
    return check.Passed();
}
