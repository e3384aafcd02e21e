// The media item (type 1005): one media file with a tagged text, its
// translations, a further text and two byte lists. An item in reference
// form only names another type-1005 resource that stands in for it.
//
// File: the resource head, DWORD reference number, BYTE reference flag (1:
// reference form; only the value 1 sets it), and unless in reference form:
// the media (7 bytes), the text, the translations, the further text (string
// form), the two byte lists (CxArray form). No type-id field.
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CMediaRef.h"
#include "CMultiLangText.h"
#include "COwningObArray.h"
#include "CResource.h"
#include "CString.h"
#include "CxArray.h"
#include "CxWTaggedString.h"
#include "Types.h"

class VELMORA_EXPORT CResMedia1005 : public CResource {
    DECLARE_DYNAMIC(CResMedia1005)
public:
    static constexpr DWORD TYPE_ID = 1005;

    CResMedia1005();
    ~CResMedia1005() override;

    // A file in reference form leaves the fields after the flag as they were.
    void Serialize(CArchive& ar) override;

    // In reference form, the referenced file (folder, 1005, reference number)
    // is loaded into a fresh item and replaces this one only when it loads
    // whole; a reference in it is not followed. Then the media's path. With
    // no key, nothing.
    void ResolveMediaPaths(const CDisciplineKey* key, const CString& folder, const CString& root) override;
    DWORD GetTypeId() const override { return TYPE_ID; }
    // For each quality: the media file, found from that quality on, copied to
    // "%sC%04d\\r%07d\\Q%d\\" of destination (course of resourceId, 1005, the
    // quality). The reference form is not followed. False at the first folder
    // or copy that fails.
    [[nodiscard]] bool CopyMediaFiles(const char* destination, DWORD resourceId, const CxArray<BYTE>& qualities,
                                      const char* source) override;
    // Adds the copies that CopyMediaFiles makes.
    void PlanMediaFiles(const char* destination, DWORD resourceId, const CxArray<BYTE>& qualities, const char* source,
                        FileCopies& copies) const;
    // "\t\tFile not found: %s!\n" for each quality whose file is missing (the
    // resolved file gone, or the quality's own path when it is found nowhere).
    [[nodiscard]] bool CheckContent(const CString& folder, const CxArray<BYTE>& qualities, CString* report,
                                    DWORD resourceId) override;

    // Becomes a copy of other: head, fields, translations and byte lists.
    void CopyFrom(const CResMedia1005& other);

    CxWTaggedString m_Text;
    CString m_strFurtherText;
    CMediaRef m_Media;
    CMultiLangText m_Translations;
    DWORD m_dwReference = 0;
    BYTE m_byReference = 0;  // 1: reference form
    CxByteArray m_FirstBytes;
    CxByteArray m_SecondBytes;
};

// The head (magic, version, tag list head), reference number and flag.
template <>
inline constexpr ULONGLONG kArchiveMinBytes<CResMedia1005> = 25;

// The type-1005 file of the number (source, 1005, number) loaded, its media
// copied into destination (CopyMediaFiles with the number), then the file
// itself copied to the same place under destination. False, nothing
// written, when the file does not load; false at the first folder or copy
// that fails (what was copied before stays).
[[nodiscard]] VELMORA_EXPORT bool CopyMedia1005File(DWORD number, const char* destination, const char* source,
                                                    const CxArray<BYTE>& qualities);
// Adds the copies that CopyMedia1005File makes; false, nothing added, when
// the file does not load.
[[nodiscard]] VELMORA_EXPORT bool PlanMedia1005File(DWORD number, const char* destination, const char* source,
                                                    const CxArray<BYTE>& qualities, CResource::FileCopies& copies);
// CopyMedia1005File of the item's reference number.
[[nodiscard]] VELMORA_EXPORT bool CopyMedia1005Resource(CResMedia1005* item, const char* destination, const char* source,
                                                        const CxArray<BYTE>& qualities);
// Empties line; when no file is at (folder, 1005, number), line becomes
// "\t\tFile not found: %s!\n" with that path. True when the line stays empty.
[[nodiscard]] VELMORA_EXPORT bool CheckMedia1005File(const CString& folder, DWORD number, CString* line);
