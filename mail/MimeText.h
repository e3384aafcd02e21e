// The text searches of the MIME parser: where a header ends, one header line,
// and an RFC 2047 encoded word unwrapped without decoding.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "CString.h"

// Walking text with every CR ignored, the first LF right after an LF ends
// the header: the first byte behind it that is neither CR nor LF;
// std::string_view::npos when there is none.
size_t FindBodyStart(std::string_view text);
// From the start of from up to CR, LF, NUL or its end, at most 511 bytes.
CString CopyHeaderLine(std::string_view from);
// "=?", a "?" two or more bytes behind it and the next "?": everything up to
// that third mark and every "?=" removed; otherwise name stays.
void StripEncodedWord(CString& name);
// The MIME charset of a Windows code page: its own name ("windows-1252"
// for a code page without one).
const char* GetMimeCharsetName(unsigned codePage);
// The From: header of a sender (its name in UTF-8, without line breaks):
// the name as a quoted string when it is printable ASCII and the line fits
// in 78 characters; otherwise RFC 2047 encoded words (UTF-8, base64) of at
// most 75 characters, one per folded line; the address in angle brackets.
// Lines are joined by CR LF and a blank; no line end after the last.
std::string FromHeader(std::string_view name, std::string_view address);
// A Message-ID's right part for the sender address: its domain when that
// is a plain domain name, else "velmora.invalid".
std::string MessageIdDomain(std::string_view address);
