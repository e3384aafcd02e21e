/*
 * Classifies and lowercases code points through ICU and decodes UTF-8 one code point at a time,
 * replacing bad input with U+FFFD.
 */
#include "UnicodeChar.h"

#include <unicode/uchar.h>

bool IsUnicodeAlnum(char32_t c)
{
    const UChar32 u = static_cast<UChar32>(c);
    // Alphabetic property or decimal digit, so letters of any script count.
    return u_hasBinaryProperty(u, UCHAR_ALPHABETIC) || u_isdigit(u);
}

bool IsUnicodeSpace(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); }

char32_t UnicodeToLower(char32_t c) { return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))); }

char32_t NextUtf8CodePoint(const char* text, std::size_t length, std::size_t& i)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    // s[i] is read without a check, so the caller must keep i below length.
    const unsigned char b = s[i];
    if (b < 0x80) {
        ++i;
        return b;
    }
    int extra = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if ((b & 0xE0) == 0xC0) extra = 1, c = b & 0x1F, minimum = 0x80;
    else if ((b & 0xF0) == 0xE0) extra = 2, c = b & 0x0F, minimum = 0x800;
    else if ((b & 0xF8) == 0xF0) extra = 3, c = b & 0x07, minimum = 0x10000;
    else {
        ++i;
        return 0xFFFD;
    }
    // A cut sequence: with length 3 and a three-byte lead at i 1, its last byte would be at index
    // 3.
    if (i + static_cast<std::size_t>(extra) >= length) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char t = s[i + static_cast<std::size_t>(k)];
        if ((t & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (t & 0x3F);
    }
    // Rejects overlong forms (C0 80 gives 0, below 0x80), values past U+10FFFF and surrogates.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    // For E2 82 AC, c goes 0x2, then 0x82, then 0x20AC, and i moves 3.
    i += static_cast<std::size_t>(extra) + 1;
    return c;
}
