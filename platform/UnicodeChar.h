// Unicode character classes and case of code points, as a UTF-8 C library
// locale gives them (not the C runtime's default locale of CodePage.h).
#pragma once

#include "Export.h"

#include <cstddef>

// A letter (alphabetic) or a digit.
VELMORA_EXPORT bool IsUnicodeAlnum(char32_t c);
VELMORA_EXPORT bool IsUnicodeSpace(char32_t c);
VELMORA_EXPORT char32_t UnicodeToLower(char32_t c);
// The code point at text[i] of UTF-8 text, U+FFFD for an invalid or cut
// sequence (one byte consumed); i moves past it.
VELMORA_EXPORT char32_t NextUtf8CodePoint(const char* text, std::size_t length, std::size_t& i);
