// The text searches of the MIME parser: where a header ends, one header line,
// and an RFC 2047 encoded word unwrapped without decoding.
#pragma once

#include <cstddef>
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
