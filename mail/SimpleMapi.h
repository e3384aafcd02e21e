// The Simple MAPI calls and structures the mail library hands a mail to the
// user's mail program with, as the "MAPI32" layer exports them.
#pragma once

#include <cstdint>

#include "Types.h"

using LHANDLE = std::uintptr_t;
using FLAGS = std::uint32_t;
using MAPI_ULONG = std::uint32_t;

// Return codes of the calls; SUCCESS_SUCCESS (0) is the only success code here, and each other
// value names a failure a caller can tell apart.
constexpr MAPI_ULONG SUCCESS_SUCCESS = 0;
constexpr MAPI_ULONG MAPI_USER_ABORT = 1;
constexpr MAPI_ULONG MAPI_E_FAILURE = 2;
constexpr MAPI_ULONG MAPI_E_LOGIN_FAILURE = 3;
constexpr MAPI_ULONG MAPI_E_INSUFFICIENT_MEMORY = 5;
constexpr MAPI_ULONG MAPI_E_ATTACHMENT_NOT_FOUND = 11;
constexpr MAPI_ULONG MAPI_E_NO_MESSAGES = 16;
constexpr MAPI_ULONG MAPI_E_INVALID_MESSAGE = 17;
constexpr MAPI_ULONG MAPI_E_INVALID_RECIPS = 25;

// A flag bit, so FLAGS values are combined with OR.
constexpr FLAGS MAPI_LOGON_UI = 0x00000001;
// Recipient classes, as stored in MapiRecipDesc::ulRecipClass: sender, To and Cc.
constexpr MAPI_ULONG MAPI_ORIG = 0;
constexpr MAPI_ULONG MAPI_TO = 1;
constexpr MAPI_ULONG MAPI_CC = 2;

// One recipient or the sender, with name and address as C strings and an entry id of ulEIDSize
// bytes at lpEntryID.
struct MapiRecipDesc {
    MAPI_ULONG ulReserved;
    MAPI_ULONG ulRecipClass;
    char* lpszName;
    char* lpszAddress;
    MAPI_ULONG ulEIDSize;
    void* lpEntryID;
};

// One attachment: lpszPathName is the file to attach, lpszFileName the name shown to the user.
struct MapiFileDesc {
    MAPI_ULONG ulReserved;
    MAPI_ULONG flFlags;
    MAPI_ULONG nPosition;
    char* lpszPathName;
    char* lpszFileName;
    void* lpFileType;
};

// A whole mail; lpRecips holds nRecipCount entries and lpFiles holds nFileCount, so each count
// must match its array.
struct MapiMessage {
    MAPI_ULONG ulReserved;
    char* lpszSubject;
    char* lpszNoteText;
    char* lpszMessageType;
    char* lpszDateReceived;
    char* lpszConversationID;
    FLAGS flFlags;
    MapiRecipDesc* lpOriginator;
    MAPI_ULONG nRecipCount;
    MapiRecipDesc* lpRecips;
    MAPI_ULONG nFileCount;
    MapiFileDesc* lpFiles;
};

using LPMAPISENDMAIL = MAPI_ULONG (*)(LHANDLE session, std::uintptr_t uiParam, MapiMessage* message, FLAGS flags,
                                      MAPI_ULONG reserved);
using LPMAPIREADMAIL = MAPI_ULONG (*)(LHANDLE session, std::uintptr_t uiParam, char* messageId, FLAGS flags,
                                      MAPI_ULONG reserved, MapiMessage** message);
using LPMAPIFINDNEXT = MAPI_ULONG (*)(LHANDLE session, std::uintptr_t uiParam, char* messageType, char* seedMessageId,
                                      FLAGS flags, MAPI_ULONG reserved, char* messageId);
