// The mail engine's base64 codec (RFC 2045 alphabet): the encoder writes lines
// of 72 characters ended by CR LF; the decoder passes over CR, LF, blanks and
// tabs, and over any other stray byte too, but then reports the text invalid.
#pragma once

#include <cstddef>

#include "CString.h"
#include "Types.h"

// count bytes as base64 lines; 0 bytes give "". False only when the text
// cannot be made (out then empty).
[[nodiscard]] bool Base64Encode(const BYTE* data, DWORD count, CString& out);
// A whole file (read with others denied writing) as base64 lines; false when
// it cannot be opened or read whole, or is empty.
[[nodiscard]] bool Base64EncodeFile(const char* path, CString& out);

// The bytes of a NUL-terminated base64 text into out. False, nothing written,
// when capacity is below ((length + 3) / 4) * 3; false also when the text
// holds a byte outside the alphabet, "=" and white space (the bytes around it
// are still decoded and counted).
[[nodiscard]] bool Base64Decode(const char* text, BYTE* out, DWORD capacity, DWORD& count);
// The same over length bytes of text (a NUL among them is a stray byte).
[[nodiscard]] bool Base64Decode(const char* text, size_t length, BYTE* out, size_t capacity, size_t& count);
// The capacity Base64Decode asks for length bytes of text.
inline size_t Base64DecodedCapacity(size_t length) { return (length + 3) / 4 * 3; }

// Decodes the text and saves the bytes as path whole (replacing a file of
// that name); false, nothing created or changed, when the text is invalid,
// memory is short or the file cannot be written.
[[nodiscard]] bool Base64DecodeToFile(const char* text, const char* path);
