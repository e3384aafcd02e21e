// Section 10300 of a tutor's reply: its record, fields 10301 to 10306.
#pragma once

#include "CxWString.h"
#include "CxWcpString.h"
#include "Types.h"

class CMailItem;

class CMailItemSender {
public:
    // False, the section unchanged, when it exists already.
    bool Write(CMailItem& item);
    // Reads every field present; false when one is missing.
    bool Read(CMailItem& item);

    DWORD m_Number = 0;              // 10301
    CxWcpString m_DisplayName;       // 10302: the name the mailbox shows
    BYTE m_Byte = 0;                 // 10303
    CxWString m_MessageText;         // 10304
    DWORD m_AnsweredNumber = 0;      // 10305: 10201 of the mail answered
    CxWcpString m_AnsweredReference; // 10306: 10203 of the mail answered
};
