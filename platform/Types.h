// Integer, character and result types of the system, with their exact sizes.
#pragma once

#include "Export.h"

#include <cstddef>
#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using BOOL = std::int32_t;
using WCHAR = char16_t;
using TCHAR = char;
using LPSTR = char*;
using LPCSTR = const char*;
using LPTSTR = char*;
using LPCTSTR = const char*;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using HRESULT = std::int32_t;
using LPARAM = std::intptr_t;
using WPARAM = std::uintptr_t;
using LRESULT = std::intptr_t;
using COLORREF = DWORD;

#ifndef TRUE
// Defined only when absent, so a TRUE or FALSE from another header wins.
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// S_FALSE is a success code too; both are non-negative.
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;

// Split a 32-bit value into 16-bit halves: LOWORD(0xABCD1234) is 0x1234 and HIWORD of it is
// 0xABCD.
constexpr WORD LOWORD(DWORD v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(DWORD v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(WORD v) { return static_cast<BYTE>(v & 0xFF); }
constexpr BYTE HIBYTE(WORD v) { return static_cast<BYTE>((v >> 8) & 0xFF); }
// The inverse of LOWORD and HIWORD: MAKELONG(0x1234, 0xABCD) gives 0xABCD1234, and MAKELPARAM
// widens that to the signed, pointer-sized LPARAM.
constexpr DWORD MAKELONG(WORD lo, WORD hi) { return DWORD(lo) | (DWORD(hi) << 16); }
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) { return static_cast<LPARAM>(MAKELONG(lo, hi)); }
// The outer WORD cast narrows the int that the shift promotes to; MAKEWORD(0x34, 0x12) is 0x1234.
constexpr WORD MAKEWORD(BYTE lo, BYTE hi) { return WORD(lo) | WORD(WORD(hi) << 8); }
// Primary in the low 10 bits, sub above them: MAKELANGID(9, 1) is 0x0409, and PRIMARYLANGID and
// SUBLANGID take it apart again.
constexpr WORD MAKELANGID(WORD primary, WORD sub) { return WORD((sub << 10) | primary); }
constexpr WORD PRIMARYLANGID(WORD lang) { return WORD(lang & 0x3FF); }
constexpr WORD SUBLANGID(WORD lang) { return WORD(lang >> 10); }
// Red in the low byte: RGB(0x12, 0x34, 0x56) is 0x00563412, read back by GetRValue, GetGValue and
// GetBValue.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) { return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16); }
constexpr BYTE GetRValue(COLORREF c) { return BYTE(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return BYTE((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return BYTE((c >> 16) & 0xFF); }

constexpr DWORD MAX_PATH = 260;

// Win32 error codes the system tests.
constexpr DWORD ERROR_SUCCESS = 0;
// FormatSystemMessage's table has a text for this code and for every code up to ERROR_DIRECTORY,
// and also for ERROR_SUCCESS.
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INVALID_DATA = 13;
constexpr DWORD ERROR_NOT_SAME_DEVICE = 17;
constexpr DWORD ERROR_NO_MORE_FILES = 18;
constexpr DWORD ERROR_WRITE_FAULT = 29;
constexpr DWORD ERROR_READ_FAULT = 30;
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_LOCK_VIOLATION = 33;
constexpr DWORD ERROR_HANDLE_EOF = 38;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_NEGATIVE_SEEK = 131;
constexpr DWORD ERROR_SEEK_ON_DEVICE = 132;
constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_INVALID_NAME = 123;
constexpr DWORD ERROR_BAD_PATHNAME = 161;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
constexpr DWORD ERROR_MORE_DATA = 234;
// Same value as STILL_ACTIVE in Synchronization.h, so a 259 needs its context to be read.
constexpr DWORD ERROR_NO_MORE_ITEMS = 259;
constexpr DWORD ERROR_DIRECTORY = 267;
// FormatSystemMessage has no text for the codes from here to 1113 and answers empty for them;
// ERROR_FILE_CORRUPT has one.
constexpr DWORD ERROR_INVALID_FLAGS = 1004;
constexpr DWORD ERROR_BADDB = 1009;        // a registry store file is damaged
constexpr DWORD ERROR_CANTOPEN = 1011;     // no registry store folder
constexpr DWORD ERROR_CANTREAD = 1012;
constexpr DWORD ERROR_CANTWRITE = 1013;    // a registry store file could not be replaced
constexpr DWORD ERROR_KEY_DELETED = 1018;  // the handle's key was deleted
constexpr DWORD ERROR_NO_UNICODE_TRANSLATION = 1113;
constexpr DWORD ERROR_FILE_CORRUPT = 1392;

// Last error of the calling thread, as the Win32 calls of this layer set it.
VELMORA_EXPORT DWORD GetLastError();
// Each thread keeps its own value; the folder functions set it from errno through
// Win32ErrorFromErrno, and others set a code such as ERROR_INVALID_HANDLE directly.
VELMORA_EXPORT void SetLastError(DWORD code);
