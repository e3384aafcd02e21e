// Section 10200 of a learner's mail: its record, member by member with
// fields 10201 to 10212.
#pragma once

#include "CObject.h"
#include "CString.h"
#include "CxWString.h"
#include "CxWcpString.h"
#include "Types.h"

class CMailItem;

// The value object of field 10210: one 32-bit number, archived alone.
// Exported with its virtual table: the host passes one to PostbridgePupilWriteMail.
class __attribute__((visibility("default"))) CMailItemValue : public CObject {
public:
    void Serialize(CArchive& ar) override;
    DWORD m_Value = 0;
};

class CMailItemMessage {
public:
    // False, the section unchanged, when it exists already.
    bool Write(CMailItem& item);
    // Reads every field present; false when one is missing.
    bool Read(CMailItem& item);

    DWORD m_Number = 0;             // 10201; a reply copies it into 10305
    CxWcpString m_DisplayName;      // 10202: the name the mailbox shows
    CxWcpString m_Reference;        // 10203; a reply copies it into 10306
    CString m_String1;              // 10204, stored with code page 1252
    CString m_String2;              // 10205, the same way
    BYTE m_Byte1 = 0;               // 10206
    BYTE m_Byte2 = 0;               // 10207
    BYTE m_Byte3 = 0;               // 10208
    BYTE m_Byte4 = 0;               // 10209
    DWORD m_Value = 0;              // 10210, as a value object
    CxWString m_MessageText;        // 10211
    CxWString m_Text2;              // 10212
};
