/*
 * Serializes a type-1005 media item and moves its media. When a file in reference form is loaded,
 * reading stops after the flag. ResolveMediaPaths swaps in the referenced item through CopyFrom
 * and then resolves the media path. Copying is done in two steps: the file copies are planned into
 * a list, then CopyPlannedFiles carries them out. The free functions do the same for an item known
 * only by its number: they load it from the source folder and add the resource file itself to the
 * copies.
 */
#include "CResMedia1005.h"

#include <cstring>

#include "FileAndSystemUtilities.h"
#include "FileContentAndFolderTrees.h"
#include "ResourceId.h"

IMPLEMENT_DYNAMIC(CResMedia1005, CResource)

CResMedia1005::CResMedia1005() = default;

CResMedia1005::~CResMedia1005() = default;

void CResMedia1005::Serialize(CArchive& ar)
{
    CResource::Serialize(ar);
    if (ar.IsStoring()) {
        // Any nonzero reference byte is stored as 1, so it loads back as reference form.
        ar << m_dwReference << BYTE(m_byReference ? 1 : 0);
        // Reference form writes nothing after the flag, not even the two byte lists.
        if (m_byReference) return;
        m_Media.Serialize(ar);
        m_Text.Serialize(ar);
        m_Translations.Serialize(ar);
        ar << m_strFurtherText;
    } else {
        BYTE flag;
        ar >> m_dwReference >> flag;
        // Only the value 1 selects reference form; any other byte loads the full item.
        m_byReference = flag == 1 ? 1 : 0;
        // Returning here leaves every later field as it was before the load.
        if (m_byReference) return;
        m_Media.Serialize(ar);
        m_Text.Serialize(ar);
        m_Translations.Serialize(ar);
        ar >> m_strFurtherText;
    }
    // Reached in both directions, but only for the full form.
    m_FirstBytes.Serialize(ar);
    m_SecondBytes.Serialize(ar);
}

void CResMedia1005::CopyFrom(const CResMedia1005& other)
{
    // A copy onto itself is skipped, so the clears below cannot empty the source.
    if (&other == this) return;
    m_dwVersion = other.m_dwVersion;
    // Empties the tags and takes the source's grow-by.
    m_Tags.SetSize(0, static_cast<int>(other.m_Tags.GetGrowBy()));
    if (other.m_Tags.GetSize()) {
        m_Tags.SetSize(other.m_Tags.GetSize());
        // The tags are copied byte for byte, not element by element.
        std::memcpy(static_cast<void*>(m_Tags.GetData()), other.m_Tags.GetData(), other.m_Tags.GetSize() * sizeof(CxWTag));
    }
    m_Text = other.m_Text;
    m_strFurtherText = other.m_strFurtherText;
    m_Media = other.m_Media;
    m_Translations.RemoveAll();
    // The translations are rebuilt key by key, and the sorted flag is then taken from the source.
    for (DWORD i = 0; i < other.m_Translations.GetCount(); ++i)
        *m_Translations.Add(other.m_Translations.GetKeyAt(i)) = *other.m_Translations.GetAt(i);
    m_Translations.SetSorted(other.m_Translations.IsSorted());
    m_dwReference = other.m_dwReference;
    m_byReference = other.m_byReference;
    m_FirstBytes.Copy(other.m_FirstBytes);
    m_SecondBytes.Copy(other.m_SecondBytes);
}

void CResMedia1005::ResolveMediaPaths(const CDisciplineKey* key, const CString& folder, const CString& root)
{
    if (!key) return;
    if (m_byReference) {
        // A file that does not load whole leaves this item, its reference included, as it was.
        CResMedia1005 referenced;
        // Loading goes into a local item, so a failed load leaves this item and its reference
        // unchanged.
        if (SerializeFile(GetResourceFilePath(folder, TYPE_ID, m_dwReference), false, referenced)) CopyFrom(referenced);
    }
    // With no media id there is no file to locate.
    if (m_Media.m_dwMediaId == 0) return;
    // The root kind and the preferred quality come from the discipline key.
    static_cast<void>(m_Media.ResolvePath(folder, key->m_dwRootKind, root, key->m_byPreferredQuality));
}

bool CResMedia1005::CopyMediaFiles(const char* destination, DWORD resourceId, const CxArray<BYTE>& qualities,
                                   const char* source)
{
    FileCopies copies;
    // Planning and copying share PlanMediaFiles, so PlanMedia1005File plans exactly the same
    // copies.
    PlanMediaFiles(destination, resourceId, qualities, source, copies);
    return CopyPlannedFiles(copies);
}

void CResMedia1005::PlanMediaFiles(const char* destination, DWORD resourceId, const CxArray<BYTE>& qualities,
                                   const char* source, FileCopies& copies) const
{
    if (m_Media.m_dwMediaId == 0) return;
    for (DWORD i = 0; i < qualities.GetSize(); ++i)
        static_cast<void>(PlanMediaFile(m_Media, destination, resourceId, qualities[i], qualities[i], source, copies));
}

bool CResMedia1005::CheckContent(const CString& folder, const CxArray<BYTE>& qualities, CString* report, DWORD)
{
    CCheckReport check(report);
    // An item without media passes with an empty report.
    if (m_Media.m_dwMediaId == 0) return check.Passed();
    for (DWORD i = 0; i < qualities.GetSize(); ++i)
        static_cast<void>(CheckMediaFile(m_Media, folder, qualities[i], "\t\tFile not found: %s!\n", check));
    return check.Passed();
}

bool PlanMedia1005File(DWORD number, const char* destination, const char* source, const CxArray<BYTE>& qualities,
                       CResource::FileCopies& copies)
{
    const CString from = GetResourceFilePath(source, CResMedia1005::TYPE_ID, number);
    CResMedia1005 item;
    // A file that does not load adds nothing, not even its own copy.
    if (!SerializeFile(from, false, item)) return false;
    item.PlanMediaFiles(destination, number, qualities, source, copies);
    // The resource file is copied after its media, to the same type path under destination.
    copies.emplace_back(from, GetResourceFilePath(destination, CResMedia1005::TYPE_ID, number));
    return true;
}

bool CopyMedia1005File(DWORD number, const char* destination, const char* source, const CxArray<BYTE>& qualities)
{
    CResource::FileCopies copies;
    // Copying starts only after planning succeeded.
    return PlanMedia1005File(number, destination, source, qualities, copies) && CResource::CopyPlannedFiles(copies);
}

bool CopyMedia1005Resource(CResMedia1005* item, const char* destination, const char* source,
                           const CxArray<BYTE>& qualities)
{
    // A null item gives false; the reference number is copied whether or not the item is in
    // reference form.
    return item && CopyMedia1005File(item->m_dwReference, destination, source, qualities);
}

bool CheckMedia1005File(const CString& folder, DWORD number, CString* line)
{
    CCheckReport check(line);
    const CString path = GetResourceFilePath(folder, CResMedia1005::TYPE_ID, number);
    // Only the presence of the file is checked, not whether it loads.
    if (!FileExists(path)) check.AddFormat("\t\tFile not found: %s!\n", path.c_str());
    return check.Passed();
}
