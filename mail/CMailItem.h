// A mailbox item: the tagged field file of one message, kept bzip2-compressed
// as its .am6 file and worked on through a decompressed working copy in the
// temporary folder, compressed back when it is closed after writing.
#pragma once

#include "CString.h"
#include "CxTaggedFile.h"
#include "CxWString.h"
#include "Types.h"

// Ids of an item's root fields and sections.
enum : WORD {
    ITEM_MESSAGE_TYPE = 10000,
    ITEM_HEADER = 10100,
    ITEM_MESSAGE = 10200,
    ITEM_SENDER = 10300,
    ITEM_DATED_TEXT = 10400,
    ITEM_ATTACHMENTS = 10600,
    ITEM_USER_FILES = 10700,
    ITEM_FILE_NAMES = 10800,
    ITEM_TEXT = 10900,
};

// Message types (field 10000).
enum : DWORD {
    MAIL_TYPE_LEARNER = 20,
    MAIL_TYPE_TUTOR_REPLY = 21,
    MAIL_TYPE_DATED_TEXT = 22,
    MAIL_TYPE_TEXT = 23,
    MAIL_TYPE_NONE = 255,
};

class CMailItem : public CxTaggedFile {
public:
    CMailItem();
    // Closes an open item with the item's own Close (recompressed, working
    // copy removed).
    ~CMailItem() override;

    // An existing file is decompressed into a new working copy (a plain,
    // uncompressed file is opened itself); a missing one is created, with
    // create, as an empty item file and a new working copy.
    bool Open(const char* path, bool readOnly, bool create) override;
    // An item file from outside, read-only: besides, it may declare no more
    // than the setting "ItemRatioLimit" allows for its size.
    bool OpenReceived(const char* path);
    // The last Open, or a read since, failed on this machine's side (a file
    // or the working copy not opened, made, read or written), not for what
    // the item holds; the failure cause names the file and the reason.
    bool FailedLocally() const { return m_LocalFailure != 0 || IoFailed(); }
    // Closes the working copy; after writing, compresses it into the item
    // file; removes it.
    bool Close() override;
    // The item file when compressed, else the field file's own path.
    virtual CString GetPath() const;

    bool IsCompressed() const { return m_Compressed != 0; }

private:
    BYTE m_Compressed = 0;
    BYTE m_FromOutside = 0;  // the file being opened comes from outside
    BYTE m_LocalFailure = 0;
    CString m_ItemPath;
};

// The message type of an open item whose root is current; 255 when missing.
DWORD GetMessageType(CMailItem& item);
bool SetMessageType(CMailItem& item, DWORD type);
// The message text of section 10900, in its stored code page.
bool GetItemText(CString& text, CMailItem& item);
// Adds the text (code page 1252) to section 10900; a second call fails.
bool SetItemText(const CString& text, CMailItem& item);
// The text in the tagged-text form: a code-page tag unless the code page is
// 1252, then the text with '<' and '\' escaped.
void TaggedTextFromMultiByte(CxWString& out, const char* text, int codePage);
