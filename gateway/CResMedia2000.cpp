/*
 * Reads and writes a type-2000 group entry and works on its one media file. It copies the file and
 * checks it for each requested quality, and it hands out copies of the keyed number lists. The
 * type-2000 info generator loads these files through Serialize, so the field order here also
 * shapes what that generator reads.
 */
#include "CResMedia2000.h"

#include <cstring>

#include "CCheckReport.h"
#include "ResourceId.h"

IMPLEMENT_DYNAMIC(CResMedia2000, CResource)

CResMedia2000::CResMedia2000() = default;

CResMedia2000::~CResMedia2000() = default;

void CResMedia2000::Serialize(CArchive& ar)
{
    CResource::Serialize(ar);
    SerializeTypeId(ar, TYPE_ID);
    if (ar.IsStoring()) ar << m_byGroup << m_dwOrder;
    else ar >> m_byGroup >> m_dwOrder;
    m_Names.Serialize(ar);
    m_Media.Serialize(ar);
    m_NumberLists.Serialize(ar);
}

bool CResMedia2000::CopyMediaFiles(const char* destination, DWORD resourceId, const CxArray<BYTE>& qualities,
                                   const char* source)
{
    FileCopies copies;
    // Each quality is planned on its own, from that quality into that quality. The found flag is
    // dropped, so media missing in one quality does not stop the others, and nothing is copied
    // until every quality is planned.
    for (DWORD q = 0; q < qualities.GetSize(); ++q)
        static_cast<void>(PlanMediaFile(m_Media, destination, resourceId, qualities[q], qualities[q], source, copies));
    return CopyPlannedFiles(copies);
}

bool CResMedia2000::CheckContent(const CString& folder, const CxArray<BYTE>& qualities, CString* report,
                                 DWORD resourceId)
{
    CCheckReport check(report);
    // A media id of 0 means there is no media. The per-quality checks are skipped and the result
    // is false at once.
    if (m_Media.m_dwMediaId == 0) {
        check.AddFormat("\t\tMedia not found for Item n\xB0%d!\n", int(resourceId));
        return false;
    }
    for (DWORD q = 0; q < qualities.GetSize(); ++q)
        static_cast<void>(CheckMediaFile(m_Media, folder, qualities[q], "\t\tFile not found: %s!\n", check));
    return check.Passed();
}

bool CResMedia2000::GetNumberList(DWORD key, CxArray<DWORD>* out) const
{
    if (!out) return false;
    out->RemoveAll();
    const CxArray<DWORD>* list = m_NumberLists.Find(key);
    if (!list) return false;
    // The same count, room and growth step.
    out->SetSize(0, static_cast<int>(list->GetGrowBy()));
    if (list->GetCapacity() == 0) return true;
    // A block of the list's room, then the count cut back to the list's.
    out->SetSize(list->GetCapacity());
    // Example: with capacity 8 and count 5, SetSize(8) and then RemoveAt(5, 3) leave out with
    // count 5 and the room of 8.
    out->RemoveAt(list->GetSize(), list->GetCapacity() - list->GetSize());
    if (list->GetSize()) std::memcpy(out->GetData(), list->GetData(), size_t(list->GetSize()) * sizeof(DWORD));
    return true;
}
