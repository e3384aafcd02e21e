/*
 * Reads and writes a type-40 media list and works on every media it refers to: each item's media
 * references and the type-1005 media items of the items and their parts. Resolving, copying and
 * checking all walk the items in order. Within each item they take its references, then its own
 * media item, then the parts of the first list and then the second. Before anything is written,
 * storing stamps the resource's version onto the nested media items.
 */
#include "CResMediaList.h"

#include "CCheckReport.h"
#include "ResourceId.h"

IMPLEMENT_DYNAMIC(CResMediaList, CResource)

namespace {

// Calls use on every part of the item, first list then second, until one
// answers false; false then.
template <typename F>
bool AllParts(const CResMediaListItem& item, F use)
{
    for (const CResMediaListPartList* parts : {&item.m_FirstParts, &item.m_SecondParts})
        for (DWORD p = 0; p < parts->GetCount(); ++p)
            if (!use(*parts->GetAt(p))) return false;
    return true;
}

// Calls use on every part of the item, first list then second.
template <typename F>
void ForEachPart(const CResMediaListItem& item, F use)
{
    // This wrapper always answers true, so every part of both lists is visited.
    AllParts(item, [&](CResMediaListPart& part) {
        use(part);
        return true;
    });
}

}  // namespace

CResMediaList::CResMediaList() = default;

CResMediaList::~CResMediaList() = default;

void CResMediaList::Serialize(CArchive& ar)
{
    CResource::Serialize(ar);
    if (ar.IsStoring()) {
        for (DWORD i = 0; i < m_Items.GetCount(); ++i) {
            CResMediaListItem& item = *m_Items.GetAt(i);
            item.m_MediaItem.m_dwVersion = m_dwVersion;
            ForEachPart(item, [&](CResMediaListPart& part) { part.m_MediaItem.m_dwVersion = m_dwVersion; });
        }
    }
    SerializeTypeId(ar, TYPE_ID);
    if (ar.IsStoring()) ar << m_byGroup;
    else ar >> m_byGroup;
    m_Items.Serialize(ar);
}

void CResMediaList::ResolveMediaPaths(const CDisciplineKey* key, const CString& folder, const CString& root)
{
    if (!key) return;
    for (DWORD i = 0; i < m_Items.GetCount(); ++i) {
        CResMediaListItem& item = *m_Items.GetAt(i);
        for (DWORD r = 0; r < item.m_MediaRefs.GetCount(); ++r)
            static_cast<void>(
                item.m_MediaRefs.GetAt(r)->ResolvePath(folder, key->m_dwRootKind, root, key->m_byPreferredQuality));
        item.m_MediaItem.ResolveMediaPaths(key, folder, root);
        ForEachPart(item, [&](CResMediaListPart& part) {
            part.m_MediaItem.ResolveMediaPaths(key, folder, root);
            for (DWORD m = 0; m < part.m_MediaItems.GetCount(); ++m)
                part.m_MediaItems.GetAt(m)->ResolveMediaPaths(key, folder, root);
        });
    }
}

bool CResMediaList::CopyMediaFiles(const char* destination, DWORD resourceId, const CxArray<BYTE>& qualities,
                                   const char* source)
{
    // An empty list counts as a failure before any planning starts.
    if (m_Items.IsEmpty()) return false;
    FileCopies copies;
    // Plans the type-1005 file for all requested qualities. A false answer ends the whole call
    // before anything is copied.
    const auto plan1005 = [&](const CResMedia1005& item) {
        return PlanMedia1005File(item.m_dwReference, destination, source, qualities, copies);
    };
    for (DWORD i = 0; i < m_Items.GetCount(); ++i) {
        const CResMediaListItem& item = *m_Items.GetAt(i);
        for (DWORD r = 0; r < item.m_MediaRefs.GetCount(); ++r) {
            const CMediaRef& media = *item.m_MediaRefs.GetAt(r);
            const bool video = media.m_byKind == CMediaRef::KIND_VIDEO;
            for (DWORD q = 0; q < qualities.GetSize(); ++q) {
                const bool found =
                    PlanMediaFile(media, destination, resourceId, qualities[q], video ? 3 : qualities[q], source, copies);
                // A video is copied once, into Q3.
                if (found && video) break;
            }
        }
        // A failing media reference does not stop the walk, but a failing type-1005 plan does.
        if (!plan1005(item.m_MediaItem)) return false;
        const bool parts = AllParts(item, [&](const CResMediaListPart& part) {
            for (DWORD m = 0; m < part.m_MediaItems.GetCount(); ++m)
                if (!plan1005(*part.m_MediaItems.GetAt(m))) return false;
            // A part's own media item with reference 0 is skipped. The item's own media item is
            // always planned.
            return part.m_MediaItem.m_dwReference == 0 || plan1005(part.m_MediaItem);
        });
        if (!parts) return false;
    }
    return CopyPlannedFiles(copies);
}

bool CResMediaList::CheckContent(const CString& folder, const CxArray<BYTE>& qualities, CString* report,
                                 DWORD resourceId)
{
    CCheckReport check(report);
    if (m_Items.IsEmpty()) {
        check.AddFormat("\t\tNo media found for Item n\xB0%d!\n", int(resourceId));
        return false;
    }
    CString line;
    // line is reused across calls and is added to the report only when the type-1005 check fails.
    const auto check1005 = [&](DWORD number) {
        if (!CheckMedia1005File(folder, number, &line)) check.Add(line);
    };
    for (DWORD i = 0; i < m_Items.GetCount(); ++i) {
        const CResMediaListItem& item = *m_Items.GetAt(i);
        for (DWORD r = 0; r < item.m_MediaRefs.GetCount(); ++r) {
            const CMediaRef& media = *item.m_MediaRefs.GetAt(r);
            for (DWORD q = 0; q < qualities.GetSize(); ++q) {
                const bool found = CheckMediaFile(media, folder, qualities[q], "\t\tFile not found : %s\n", check);
                // A video is looked for once.
                if (media.m_byKind == CMediaRef::KIND_VIDEO && (found || media.NamesFile())) break;
            }
        }
        check1005(item.m_MediaItem.m_dwReference);
        ForEachPart(item, [&](const CResMediaListPart& part) {
            for (DWORD m = 0; m < part.m_MediaItems.GetCount(); ++m) check1005(part.m_MediaItems.GetAt(m)->m_dwReference);
            // The same zero-reference rule as in copying applies here, and the item's own media
            // item is always checked.
            if (part.m_MediaItem.m_dwReference != 0) check1005(part.m_MediaItem.m_dwReference);
        });
    }
    return check.Passed();
}
