/*
 * Gives the engine 16-bit-indexed edits and searches on NUL-ended strings, a subset test on gender
 * and number codes, and a recognizer for e-mail and web addresses. Positions arrive as short and
 * are read as WORD, so a negative one counts as past the end, and searches report 65535 for none.
 * GramitAddressKind lower-cases a copy, strips a known scheme, then checks either the @ form or a
 * three-label host with GramitSkipAddressChars.
 */
#include "GramitTextServices.h"

#include <cstring>

namespace {

bool AsciiLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

char* GramitDeleteCharAt(char* out, const char* in, short pos)
{
    const size_t n = std::strlen(in);
    // A pos of -1 becomes 65535, so the whole string is copied unchanged.
    const size_t at = static_cast<WORD>(pos);
    if (at >= n) {
        std::memmove(out, in, n + 1);
        return out;
    }
    std::memmove(out, in, at);
    std::memmove(out + at, in + at + 1, n - at);
    return out;
}

char* GramitInsertChar(char* out, const char* in, char c, short pos)
{
    const size_t n = std::strlen(in);
    const size_t at = static_cast<WORD>(pos);
    // Copying first lets the shift below work within out alone, with the NUL moving along with the
    // tail.
    if (out != in) std::memmove(out, in, n + 1);
    if (at > n) return out;
    std::memmove(out + at + 1, out + at, n - at + 1);
    out[at] = c;
    return out;
}

char* GramitInsertString(char* s, const char* t, short pos)
{
    const size_t n = std::strlen(s), m = std::strlen(t);
    const size_t at = static_cast<WORD>(pos);
    if (m == 0 || at > n) return s;
    std::memmove(s + at + m, s + at, n - at + 1);
    std::memcpy(s + at, t, m);
    return s;
}

char* GramitReplaceTail(char* out, const char* in, const char* tail, short pos)
{
    const size_t n = std::strlen(in);
    const size_t at = static_cast<WORD>(pos);
    if (n < at) {
        std::memmove(out, in, n + 1);
        return out;
    }
    std::memmove(out, in, at);
    std::memmove(out + at, tail, std::strlen(tail) + 1);
    return out;
}

char* GramitTranslateChars(char* out, const char* in, const char* from, const char* to)
{
    for (size_t i = 0; in[i]; ++i) {
        const char* f = std::strchr(from, in[i]);
        out[i] = f ? to[f - from] : in[i];
    }
    return out;
}

WORD GramitFindString(const char* s, const char* sub)
{
    const size_t n = std::strlen(s), m = std::strlen(sub);
    if (m == 0 || n == 0 || n < m) return kGramitNoPosition;
    const char* at = std::strstr(s, sub);
    return at && at - s < kGramitNoPosition ? static_cast<WORD>(at - s) : kGramitNoPosition;
}

WORD GramitFindBytes(const char* buf, short length, const char* pat, short patLength)
{
    const size_t n = static_cast<WORD>(length), m = static_cast<WORD>(patLength);
    if (m == 0 || m > n) return kGramitNoPosition;
    for (size_t i = 0; i + m <= n; ++i)
        if (std::memcmp(buf + i, pat, m) == 0) return static_cast<WORD>(i);
    return kGramitNoPosition;
}

WORD GramitFindCharIndex(const char* s, char c)
{
    for (size_t i = 0; s[i] && i < kGramitNoPosition; ++i)
        if (s[i] == c) return static_cast<WORD>(i);
    return kGramitNoPosition;
}

short GramitCodesAgree(BYTE a, BYTE b)
{
    unsigned x = a & 0xCCu, y = b & 0xCCu;
    const unsigned sum = x + y;
    // A code with only a gender meeting one with only a number would fail the subset test below
    // (0x80 and 0x08 fill to 0x8C and 0xC8), so these sums accept such pairs first.
    if (sum == 0x44 || sum == 0x48 || sum == 0x84 || sum == 0x88) return 1;
    // An absent gender or number is filled with both values. The codes then agree when one's bits
    // all lie within the other's: 0x88 and 0xC8 agree, while 0x88 and 0x4C do not.
    if (!(x & 0xC0)) x |= 0xC0;
    if (!(x & 0x0C)) x |= 0x0C;
    if (!(y & 0xC0)) y |= 0xC0;
    if (!(y & 0x0C)) y |= 0x0C;
    const unsigned smaller = x < y ? x : y;
    return (x & y) == smaller ? 1 : 0;
}

short GramitCodesAgreeTriple(BYTE a, BYTE b, BYTE c)
{
    // a must admit the plural. A feminine a needs both b and c to be feminine-compatible, and a
    // masculine-only a is refused when both of them are.
    if (!GramitCodesAgree(a, 0x04)) return 0;
    if (a & 0x40) return GramitCodesAgree(b, 0x40) && GramitCodesAgree(c, 0x40) ? 1 : 0;
    if ((a & 0x80) && GramitCodesAgree(b, 0x40) && GramitCodesAgree(c, 0x40)) return 0;
    return 1;
}

const char* GramitSkipAddressChars(const char* p, short allowDot)
{
    while (*p && (AsciiLetterOrDigit(*p) || *p == '-' || *p == '_' || (allowDot && *p == '.'))) ++p;
    return p;
}

short GramitAddressKind(const char* word)
{
    char copy[128];
    size_t n = 0;
    for (; word[n] && n < sizeof copy - 1; ++n)
        copy[n] = word[n] >= 'A' && word[n] <= 'Z' ? static_cast<char>(word[n] + 32) : word[n];
    copy[n] = 0;

    short kind = 0;
    const char* address = copy;
    // A scheme before ':' must be one of four, giving kind 1 to 4, and the slashes after it are
    // skipped.
    if (char* colon = std::strchr(copy, ':')) {
        *colon = 0;
        static const char* const kSchemes[] = {"mailto", "http", "ftp", "gopher"};
        for (short k = 0; k < 4; ++k)
            if (std::strcmp(copy, kSchemes[k]) == 0) kind = static_cast<short>(k + 1);
        if (kind == 0) return 0;
        address = colon + 1;
        while (*address == '/') ++address;
    }

    if (std::strchr(address, '@')) {
        const char* p = GramitSkipAddressChars(address, 1);
        if (*p != '@') return 0;
        p = GramitSkipAddressChars(p + 1, 0);
        if (*p != '.') return 0;
        for (;;) {
            p = GramitSkipAddressChars(p + 1, 0);
            if (*p == 0) break;
            if (*p != '.') return 0;
        }
        // An e-mail form under an http, ftp or gopher scheme is rejected.
        return kind == 0 || kind == 1 ? 1 : 0;
    }

    const bool www = std::strncmp(address, "www", 3) == 0;
    const bool ftp = std::strncmp(address, "ftp", 3) == 0;
    const char* p = address;
    for (int label = 0; label < 3; ++label) {
        if (label > 0) {
            if (*p != '.') return 0;
            ++p;
        }
        p = GramitSkipAddressChars(p, 0);
    }
    if (*p != 0 && *p != '/') return 0;
    switch (kind) {
    case 2:
    case 3: return kind;
    // A gopher scheme with a www or ftp host, or a mailto without '@', gives 0.
    case 4: return www || ftp ? 0 : 4;
    case 0: return www ? 2 : ftp ? 3 : 0;
    default: return 0;
    }
}
