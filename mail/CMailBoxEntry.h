// One entry of a mailbox's index: an item file with what the lists and
// queries show of it, and its place in its thread.
#pragma once

#include <string>

#include "CObject.h"
#include "CString.h"
#include "CStringArray.h"
#include "CTime.h"
#include "CxWcpString.h"
#include "CxWcpStringArray.h"
#include "Types.h"

// Lent to the host by the exports: its type information is exported.
class __attribute__((visibility("default"))) CMailBoxEntry : public CObject {
public:
    enum ATTRIBUTE : WORD {
        ATTR_UNREAD = 1,
        ATTR_UNSENT = 2,
        ATTR_ATTACHMENTS = 8,
        ATTR_USER_FILES = 0x2000,
    };

    CMailBoxEntry();
    ~CMailBoxEntry() override;
    CMailBoxEntry(const CMailBoxEntry&) = delete;
    CMailBoxEntry& operator=(const CMailBoxEntry&) = delete;

    // File name, display name, the two times, source id, level,
    // attributes, further names, the two values, message type, descriptors.
    void Serialize(CArchive& ar) override;
    // Copies every member but the out-protocol descriptors.
    void CopyFrom(const CMailBoxEntry& other);

    CString m_FileName;              // name and extension inside the folder
    CxWcpString m_DisplayName;       // code page 1252, empty when new
    CxWcpStringArray m_FurtherNames;
    CTime m_SecondTime;              // a received item's modification time
    CTime m_Date;                    // arrival, or creation of the user's own items
    DWORD m_SourceId = 0;
    BYTE m_Level = 0;                // depth in the thread
    WORD m_Attributes = 0;
    BYTE m_FirstValue = 0;
    BYTE m_SecondValue = 0;
    DWORD m_MessageType = 255;
    CStringArray m_Descriptors;      // out protocols
    // Why the last send through a descriptor failed, in words; never stored.
    std::string m_SendFailure;
};
