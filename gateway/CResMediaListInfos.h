// The info list of the media lists (type 40), grouped by group byte, with the
// packed value of each resource (CResMediaListIndex).
// File r0000040.ari: m_Infos, then m_Index.
#pragma once

#include "Export.h"

#include "CResMediaListIndex.h"
#include "CResPlainInfos.h"

class VELMORA_EXPORT CResMediaListInfos : public CResPlainInfos {
    DECLARE_DYNAMIC(CResMediaListInfos)
public:
    CResMediaListInfos();
    ~CResMediaListInfos() override;

    [[nodiscard]] bool Load(const CString& file) override;
    // The item count of the number (byte 3 of its value); 0 when it is not in
    // the index.
    BYTE GetResourceByte(DWORD id) override;

    // Writes r0001005.ari (CResMedia1005Infos::Generate) and then r0000040.ari
    // into destFolder from the files under scanFolder: grouped by group byte,
    // indexed with each resource's value (CResMediaListIndex; the flags of the
    // parts' media items looked up in the r0001005.ari just written). False
    // when r0001005.ari does not load back, a file did not load, a media item
    // has no entry, or the info file could not be written.
    [[nodiscard]] static bool Generate(const CString& scanFolder, const CString& destFolder);

    CResMediaListIndex m_Index;
};
