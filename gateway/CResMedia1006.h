// Picture with positions (type 1006): a picture, labelled positions on it
// keyed by position id, a text and strings. No group byte. Picture-position
// exercises (type 19) check their position ids against its keys.
//
// File, after the head of CResource: DWORD 1006 (another value is refused
// as a wrong magic is), the picture (7 bytes), the positions (keyed-
// collection form), the text (code-paged wide text), the strings (the
// platform's string-array form).
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CMediaRef.h"
#include "CPicturePositionList.h"
#include "CResource.h"
#include "CString.h"
#include "CStringArray.h"
#include "CxArray.h"
#include "CxWcpString.h"
#include "Types.h"

class VELMORA_EXPORT CResMedia1006 : public CResource {
    DECLARE_DYNAMIC(CResMedia1006)
public:
    static constexpr DWORD TYPE_ID = 1006;

    CResMedia1006();
    ~CResMedia1006() override;

    void Serialize(CArchive& ar) override;

    // The picture's path. No key: nothing.
    void ResolveMediaPaths(const CDisciplineKey* key, const CString& folder, const CString& root) override;
    DWORD GetTypeId() const override { return TYPE_ID; }
    // The picture, found from Q3 on, copied once into Q3 of type 1006
    // (course of resourceId), whatever the qualities; found nowhere: nothing
    // to copy, true. False when the folder or the copy fails.
    [[nodiscard]] bool CopyMediaFiles(const char* destination, DWORD resourceId, const CxArray<BYTE>& qualities,
                                      const char* source) override;
    // "\t\tFile not found: %s!\n" when the picture's file, found from Q3 on,
    // is missing (one found in no quality is listed under Q3). The qualities
    // and the id are not used.
    [[nodiscard]] bool CheckContent(const CString& folder, const CxArray<BYTE>& qualities, CString* report,
                                    DWORD resourceId) override;

    CPicturePositionList m_Positions;
    CMediaRef m_Picture;
    CxWcpString m_Text;      // kept as read; not interpreted here
    CStringArray m_Strings;  // kept as read; not interpreted here
};
