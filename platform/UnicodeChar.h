// Unicode character classes and case of code points, as a UTF-8 C library
// locale gives them (not the C runtime's default locale of CodePage.h).
#pragma once

#include <cstddef>

// A letter (alphabetic) or a digit.
bool IsUnicodeAlnum(char32_t c);
bool IsUnicodeSpace(char32_t c);
char32_t UnicodeToLower(char32_t c);
// The code point at text[i] of UTF-8 text, U+FFFD for an invalid or cut
// sequence (one byte consumed); i moves past it.
char32_t NextUtf8CodePoint(const char* text, std::size_t length, std::size_t& i);
