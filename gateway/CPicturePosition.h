// A labelled position on a picture with positions (type 1006). Archive form,
// in this order: DWORD m_dwFirst, DWORD m_dwSecond, the label (WORD code
// page, DWORD unit count, the units), WORD m_wThird, DWORD m_dwFourth, DWORD
// m_dwFifth. The values are the host's; nothing here reads them.
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CObject.h"
#include "COwningObArray.h"
#include "CxWcpString.h"
#include "Types.h"

class VELMORA_EXPORT CPicturePosition : public CObject {
    DECLARE_DYNAMIC(CPicturePosition)
public:
    CPicturePosition();
    ~CPicturePosition() override;
    CPicturePosition(const CPicturePosition&) = delete;
    CPicturePosition& operator=(const CPicturePosition&) = delete;

    void Serialize(CArchive& ar) override;

    CxWcpString m_Label;  // code page 1252 when new
    DWORD m_dwFirst = 0;
    DWORD m_dwSecond = 0;
    WORD m_wThird = 0;
    DWORD m_dwFourth = 0;
    DWORD m_dwFifth = 0;
};

// Two DWORDs, the label's code page and count, a WORD, two DWORDs.
template <>
inline constexpr ULONGLONG kArchiveMinBytes<CPicturePosition> = 4 + 4 + 6 + 2 + 4 + 4;
