// Patchwork (type 20): pieces, each a media file with a tagged text, a value
// and a group byte.
//
// File, after the head of CResource: DWORD 20 (another value is refused as a
// wrong magic is), DWORD m_dwValue, BYTE m_byGroup, m_Pieces (DWORD count
// and the pieces).
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CPatchWorkList.h"
#include "CResource.h"
#include "CString.h"
#include "CxArray.h"
#include "Types.h"

class VELMORA_EXPORT CResPatchWork : public CResource {
    DECLARE_DYNAMIC(CResPatchWork)
public:
    static constexpr DWORD TYPE_ID = 20;

    CResPatchWork();
    ~CResPatchWork() override;

    void Serialize(CArchive& ar) override;

    // Every piece's media path. No key: nothing.
    void ResolveMediaPaths(const CDisciplineKey* key, const CString& folder, const CString& root) override;
    DWORD GetTypeId() const override { return TYPE_ID; }
    // For each piece and each quality: its media, found from that quality
    // on, copied into that quality's folder of the media reference's own type
    // (course of resourceId), where the package's path resolution looks for
    // it; media found nowhere is skipped. False with no piece, or at the
    // first folder or copy that fails.
    [[nodiscard]] bool CopyMediaFiles(const char* destination, DWORD resourceId, const CxArray<BYTE>& qualities,
                                      const char* source) override;
    // "\t\tNo media found for Item n°%d!\n" with no piece; otherwise
    // "\t\tFile not found: %s\n" per piece and quality whose file is missing
    // (a reference found in no quality is listed under each quality asked).
    [[nodiscard]] bool CheckContent(const CString& folder, const CxArray<BYTE>& qualities, CString* report,
                                    DWORD resourceId) override;

    DWORD m_dwValue = 0;  // kept as read; not interpreted here
    CPatchWorkPieceList m_Pieces;
    BYTE m_byGroup = 0;
};
