// Section 10400 of an item: a dated text (the text of a type-22 message).
// Read only: Postbridge never writes it.
#pragma once

#include "CTime.h"
#include "CxWString.h"
#include "Types.h"

class CMailItem;

class CMailItemDatedText {
public:
    bool Read(CMailItem& item);

    CTime m_Time;          // 10401
    DWORD m_Value1 = 0;    // 10402
    DWORD m_Value2 = 0;    // 10403
    CxWString m_Text;      // 10404
};
