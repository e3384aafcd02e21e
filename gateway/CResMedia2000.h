// A named group entry (type 2000): its names in several languages, one media
// file, lists of numbers under DWORD keys, a group byte and a display order.
// Its info file lists the entries in display order; a discipline takes its
// names and groups from it.
//
// File: the resource head, DWORD 2000 (another value is refused as a wrong
// magic is), BYTE group, DWORD display order, the names (keyed-collection
// form), the media (7 bytes), the number lists (CKeyedNumberLists).
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CKeyedNumberLists.h"
#include "CMediaRef.h"
#include "CMultiLangText.h"
#include "CResource.h"
#include "CString.h"
#include "CxArray.h"
#include "Types.h"

class VELMORA_EXPORT CResMedia2000 : public CResource {
    DECLARE_DYNAMIC(CResMedia2000)
public:
    static constexpr DWORD TYPE_ID = 2000;

    CResMedia2000();
    ~CResMedia2000() override;

    void Serialize(CArchive& ar) override;

    DWORD GetTypeId() const override { return TYPE_ID; }
    // For each quality: the media, found from that quality on, copied into
    // that quality's folder of type 2000 (overwriting); found nowhere: left
    // out. False at the first folder or copy that fails.
    [[nodiscard]] bool CopyMediaFiles(const char* destination, DWORD resourceId, const CxArray<BYTE>& qualities,
                                      const char* source) override;
    // "\t\tMedia not found for Item n°%d!\n" alone with no media; otherwise
    // "\t\tFile not found: %s!\n" per quality whose file is gone or found in
    // no quality (the quality's own path).
    [[nodiscard]] bool CheckContent(const CString& folder, const CxArray<BYTE>& qualities, CString* report,
                                    DWORD resourceId) override;

    // Empties out; then, when a list is kept under key, out becomes its copy
    // (count, capacity, grow-by and numbers). False, out empty, when the key
    // is absent.
    [[nodiscard]] bool GetNumberList(DWORD key, CxArray<DWORD>* out) const;

    CMultiLangText m_Names;
    CMediaRef m_Media;
    CKeyedNumberLists m_NumberLists;
    BYTE m_byGroup = 0;
    DWORD m_dwOrder = 0;  // display order in the info file
};
