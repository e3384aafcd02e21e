// The Lotus Notes C API calls the mail library makes, as the "nnotes" layer
// exports them: handles are 32-bit numbers, a status 0 is success.
#pragma once

#include <cstdint>

#include "Types.h"

using STATUS = WORD;
using DHANDLE = DWORD;
using DBHANDLE = DWORD;
using NOTEHANDLE = DWORD;
using NOTEID = DWORD;

// An opaque time of two DWORDs: OSCurrentTIMEDATEFn fills it and ConvertTIMEDATEToTextFn reads it
// by pointer. No code here looks inside, but its size and layout must match what the library
// writes.
struct TIMEDATE {
    DWORD Innards[2];
};
// NSFDbGenerateOIDFn fills this structure through a pointer, so its member order and sizes, which
// include two nested TIMEDATEs, have to match the library's exactly. A field added, removed or
// reordered would make the call write past the structure or into the wrong members.
struct ORIGINATORID {
    DWORD File[2];
    TIMEDATE Note;
    DWORD Sequence;
    TIMEDATE SequenceTime;
};

// Every call typed to return STATUS reports success with this value; any other status is an error.
constexpr STATUS NOERROR = 0;
// Sizes for text buffers. The name output of SECKFMGetUserNameFn and the path output of
// OSPathNetConstructFn carry no length, so nothing in those calls limits what is written to them.
constexpr WORD MAXPATH = 256;
constexpr WORD MAXUSERNAME = 256;

// NSFNoteGetInfo and NSFNoteSetInfo.
constexpr WORD _NOTE_DB = 0;
// Selectors for NSFNoteGetInfoFn and NSFNoteSetInfoFn. Their value argument is a void pointer, so
// the type it points to goes with the selector and the compiler checks nothing.
constexpr WORD _NOTE_ID = 1;
constexpr WORD _NOTE_OID = 2;
constexpr WORD UPDATE_NOCOMMIT = 4;

// Header items of a memo.
constexpr WORD MAIL_SENDTO_ITEM_NUM = 0;
// Header item numbers for the item argument of MailAddHeaderItemFn and
// MailAddHeaderItemByHandleFn. They are the library's own numbers and have gaps, so they must stay
// as they are and not be renumbered in order.
constexpr WORD MAIL_COPYTO_ITEM_NUM = 1;
constexpr WORD MAIL_FROM_ITEM_NUM = 2;
constexpr WORD MAIL_SUBJECT_ITEM_NUM = 3;
constexpr WORD MAIL_COMPOSEDDATE_ITEM_NUM = 4;
constexpr WORD MAIL_POSTEDDATE_ITEM_NUM = 5;
constexpr WORD MAIL_FORM_ITEM_NUM = 11;
constexpr WORD MAIL_DELIVERYPRIORITY_ITEM_NUM = 14;
constexpr WORD MAIL_DELIVERYREPORT_ITEM_NUM = 15;
constexpr WORD ATTACH_ENCODING = 0x0F00;

extern "C" {
using NotesTermFn = void (*)();
using NotesInitFn = STATUS (*)();
using NotesTermThreadFn = void (*)();
using NotesInitThreadFn = STATUS (*)();
using OSLoadStringFn = WORD (*)(void* module, STATUS status, char* buffer, WORD length);
using ConvertTIMEDATEToTextFn = STATUS (*)(const void* intl, const void* format, const TIMEDATE* time, char* text,
                                          WORD length, WORD* textLength);
using SECKFMGetUserNameFn = STATUS (*)(char* name);
using OSCurrentTIMEDATEFn = void (*)(TIMEDATE* time);
using MailCloseMessageFileFn = STATUS (*)(DBHANDLE file);
using NSFDbCloseFn = STATUS (*)(DBHANDLE db);
using MailCloseMessageFn = STATUS (*)(DHANDLE message);
using OSMemFreeFn = STATUS (*)(DHANDLE handle);
using NSFNoteSetInfoFn = void (*)(NOTEHANDLE note, WORD type, void* value);
using NSFDbGenerateOIDFn = STATUS (*)(DBHANDLE db, ORIGINATORID* oid);
using NSFNoteGetInfoFn = void (*)(NOTEHANDLE note, WORD type, void* value);
using NSFDbOpenFn = STATUS (*)(const char* path, DBHANDLE* db);
using NSFNoteUpdateFn = STATUS (*)(NOTEHANDLE note, WORD flags);
using MailTransferMessageLocalFn = STATUS (*)(DHANDLE message);
using MailAddBodyItemFn = STATUS (*)(DHANDLE message, DHANDLE body, DWORD length, char* fileName);
using MailAppendBodyItemLineFn = STATUS (*)(DHANDLE body, DWORD* length, const char* text, WORD textLength);
using MailCreateBodyItemFn = STATUS (*)(DHANDLE* body, DWORD* length);
using MailAddHeaderItemFn = STATUS (*)(DHANDLE message, WORD item, const void* value, WORD length);
using MailAddHeaderItemByHandleFn = STATUS (*)(DHANDLE message, WORD item, DHANDLE value, WORD length, WORD flags);
using MailAddRecipientsItemFn = STATUS (*)(DHANDLE message, DHANDLE list, WORD size);
using ListAddEntryFn = STATUS (*)(DHANDLE list, BOOL prefixDataType, WORD* listSize, WORD entry, const char* text,
                                  WORD textSize);
using OSUnlockObjectFn = BOOL (*)(DHANDLE handle);
using ListAllocateFn = STATUS (*)(WORD entries, WORD textSize, BOOL prefixDataType, DHANDLE* list, void** pointer,
                                  WORD* listSize);
using MailCreateMessageFn = STATUS (*)(DBHANDLE file, DHANDLE* message);
using MailOpenMessageFileFn = STATUS (*)(const char* path, DBHANDLE* file);
using OSPathNetConstructFn = STATUS (*)(const char* port, const char* server, const char* file, char* path);
using OSGetEnvironmentStringFn = BOOL (*)(const char* name, char* value, WORD length);
using NSFNoteAttachFileFn = STATUS (*)(NOTEHANDLE note, const char* itemName, WORD itemNameLength, const char* path,
                                       const char* originalName, WORD encoding);
}
