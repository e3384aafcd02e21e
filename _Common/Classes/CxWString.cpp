/*
 * Implements a growable UTF-16 string whose text is either a heap block of capacity plus one units
 * or the shared static empty text that AllocBuffer(0) installs. AllocBuffer is the one place that
 * takes, keeps or frees that block; Assign and ConcatInPlace build on it and copy their source
 * first when it lies inside the string's own block. GetLength counts units up to the terminating
 * zero rather than reading a stored length, so writing a zero anywhere shortens the string.
 * Conversions go through the Windows code-page converters or a hand-written UTF-8 coder. Files and
 * archives store a 32-bit count, then the units as little-endian byte pairs.
 */
#include "CxWString.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CException.h"
#include "CodePage.h"
#include "Formatter.h"
#include "CxArray.h"

namespace {

// The one text of every empty string; never written, never freed.
WCHAR g_sharedEmpty[1] = {0};

// The cap on units: AllocBuffer and ConcatInPlace throw CMemoryException above it, SetMultiByte
// gives the empty string, and the readers fail.
constexpr DWORD kMaxUnits = 0x7FFFFFFE;
// Passed to FormatInto as its unit limit for Format and FormatV output.
constexpr size_t kFormatUnits = 4095;
// Step, in bytes, by which Read grows its raw buffer, so memory follows the data that actually
// arrives.
constexpr size_t kReadBlock = 1 << 16;

// Counts units up to the first zero; a null pointer counts as 0, so callers may pass null text.
DWORD Measure(const WCHAR* s)
{
    if (!s) return 0;
    DWORD n = 0;
    while (s[n]) ++n;
    return n;
}

bool InSet(WCHAR c, const WCHAR* set)
{
    // An empty set matches nothing.
    for (; *set; ++set)
        if (*set == c) return true;
    return false;
}

void PutUnitsLE(BYTE* out, const WCHAR* units, DWORD n)
{
    // Each unit goes low byte first, two bytes per unit, so out must hold 2n bytes; e.g. 0x00E9
    // gives E9 00.
    for (DWORD i = 0; i < n; ++i) {
        out[2 * i] = static_cast<BYTE>(units[i] & 0xFF);
        out[2 * i + 1] = static_cast<BYTE>(units[i] >> 8);
    }
}

// Turns 2n little-endian bytes lying in the unit buffer into units, in place.
void UnitsFromLE(WCHAR* units, DWORD n)
{
    BYTE* b = reinterpret_cast<BYTE*>(units);
    // This is safe in place because unit i reads bytes 2i and 2i+1, exactly the bytes it
    // overwrites, before writing them.
    for (DWORD i = 0; i < n; ++i) {
        BYTE lo = b[2 * i], hi = b[2 * i + 1];
        units[i] = static_cast<WCHAR>(lo | (hi << 8));
    }
}

// Reads count bytes, as far as the file has them.
UINT ReadFull(CFile& file, void* buffer, UINT count)
{
    UINT done = 0;
    while (done < count) {
        UINT got = file.Read(static_cast<BYTE*>(buffer) + done, count - done);
        // A zero read means the data has ended; callers compare the result with count to detect a
        // short file.
        if (got == 0) break;
        done += got;
    }
    return done;
}

// ---- Folding ----

WCHAR BaseLetter(WCHAR c)
{
    // Folds the listed accented letters, lower and upper case, to their plain lower-case base
    // letter; every other unit comes back unchanged.
    switch (c) {
    case u'á': case u'à': case u'â': case u'ä': case u'Á': case u'Ä': return u'a';
    case u'ç': case u'Ç': return u'c';
    case u'é': case u'è': case u'ê': case u'ë': case u'É': case u'È': return u'e';
    case u'í': case u'ì': case u'î': case u'ï': case u'Í': return u'i';
    case u'ñ': return u'n';
    case u'ó': case u'ò': case u'ô': case u'ö': case u'Ó': case u'Ö': return u'o';
    case u'ß': return u's';
    case u'ú': case u'ù': case u'û': case u'ü': case u'Ú': case u'Ü': return u'u';
    default: return c;
    }
}

bool IsVowel(WCHAR c)
{
    // y counts as a vowel. Only lower case is tested, which is enough because GetSimplified
    // lowercases first.
    return c == u'a' || c == u'e' || c == u'i' || c == u'o' || c == u'u' || c == u'y';
}

bool IsDigitUnit(WCHAR c) { return c >= u'0' && c <= u'9'; }

bool IsSeparatorUnit(WCHAR c)
{
    // Tab, line feed and the listed code-unit ranges count as separators; GetSimplified drops them
    // under flag 0x40.
    return c == 9 || c == 10 || (c >= 32 && c <= 44) || c == 46 || c == 47 || (c >= 58 && c <= 63) ||
           (c >= 91 && c <= 93) || c == 95 || c == 96 || (c >= 123 && c <= 125) || c == 161 || c == 171 ||
           c == 176 || (c >= 187 && c <= 189) || c == 191;
}

// Copies s, keeping only the units that drop rejects.
template <typename Pred>
std::u16string Without(const std::u16string& s, Pred drop)
{
    std::u16string r;
    for (WCHAR c : s)
        if (!drop(c)) r += c;
    return r;
}

}  // namespace

// ---- Storage ----

CxWString::CxWString() : m_pData(g_sharedEmpty), m_nCapacity(SHARED_EMPTY) {}

// Delegating to the default constructor installs the shared empty text first, so Assign starts
// from a valid state.
CxWString::CxWString(const CxWString& other) : CxWString()
{
    Assign(other.m_pData, Measure(other.m_pData));
}

CxWString::CxWString(const WCHAR* text) : CxWString()
{
    Assign(text, Measure(text));
}

// The unsigned short units are reinterpreted as WCHAR units without conversion.
CxWString::CxWString(const unsigned short* text) : CxWString(reinterpret_cast<const WCHAR*>(text)) {}

// Converts from the given code page; invalid bytes leave the string empty, as described in
// SetMultiByte.
CxWString::CxWString(const char* text, int codePage) : CxWString()
{
    SetMultiByte(text, codePage);
}

CxWString::~CxWString()
{
    // The shared empty text is static and must never reach free.
    if (!IsShared()) std::free(m_pData);
}

void CxWString::Destroy()
{
    AllocBuffer(0);
}

// Sizes the block for n units plus the terminator. n == 0 swaps in the shared empty text. A
// non-shared block with capacity above n is kept and cut at n. Otherwise a fresh zeroed block
// replaces the old one, and the old content is not carried over. E.g. with capacity 10, n = 4
// keeps the block and sets unit 4 to 0, while n = 10 takes a new empty block.
void CxWString::AllocBuffer(DWORD n)
{
    if (n == 0) {
        if (!IsShared()) std::free(m_pData);
        m_pData = g_sharedEmpty;
        m_nCapacity = SHARED_EMPTY;
        return;
    }
    if (!IsShared() && n < m_nCapacity) {
        m_pData[n] = 0;
        return;
    }
    if (n > kMaxUnits) throw CMemoryException();
    // The new block is taken before the old one goes, so a failure leaves the string whole.
    WCHAR* block = static_cast<WCHAR*>(std::calloc(size_t(n) + 1, sizeof(WCHAR)));
    if (!block) throw CMemoryException();
    if (!IsShared()) std::free(m_pData);
    m_pData = block;
    m_nCapacity = n;
}

void CxWString::Assign(const WCHAR* text, DWORD n)
{
    if (n == 0 || !text) {
        AllocBuffer(0);
        return;
    }
    // When text points into this string's own block, as it does from TrimLeft, the text is copied
    // out first, since AllocBuffer may free or overwrite that block.
    if (!IsShared() && text >= m_pData && text <= m_pData + m_nCapacity) {
        std::u16string copy(text, n);
        AllocBuffer(n);
        std::memcpy(m_pData, copy.data(), size_t(n) * sizeof(WCHAR));
    } else {
        AllocBuffer(n);
        std::memcpy(m_pData, text, size_t(n) * sizeof(WCHAR));
    }
    m_pData[n] = 0;
}

CxWString& CxWString::operator=(const CxWString& other)
{
    // Self-assignment returns early instead of copying the text over itself.
    if (this == &other) return *this;
    Assign(other.m_pData, Measure(other.m_pData));
    return *this;
}

CxWString& CxWString::operator=(const WCHAR* text)
{
    Assign(text, Measure(text));
    return *this;
}

CxWString& CxWString::operator=(WCHAR c)
{
    // Takes room for two units and puts the terminator at unit 1, so the length is 1, or 0 when c
    // is 0.
    AllocBuffer(2);
    m_pData[0] = c;
    m_pData[1] = 0;
    return *this;
}

CxWString& CxWString::operator+=(const CxWString& other)
{
    ConcatInPlace(static_cast<int>(Measure(other.m_pData)), other.m_pData);
    return *this;
}

CxWString& CxWString::operator+=(const WCHAR* text)
{
    ConcatInPlace(static_cast<int>(Measure(text)), text);
    return *this;
}

CxWString& CxWString::operator+=(WCHAR c)
{
    // A zero unit would end the text at once, so it is not appended.
    if (c) ConcatInPlace(1, &c);
    return *this;
}

// Reserves n units but copies only up to the first zero in text or n units, whichever comes first;
// e.g. SetN(u"ab", 5) holds "ab" in room for 5. The copy is taken before AllocBuffer because text
// may point into this string.
void CxWString::SetN(const WCHAR* text, int n)
{
    if (n <= 0) {
        AllocBuffer(0);
        return;
    }
    DWORD k = 0;
    while (text && k < DWORD(n) && text[k]) ++k;
    std::u16string copy(text ? text : u"", k);
    AllocBuffer(DWORD(n));
    std::memcpy(m_pData, copy.data(), size_t(k) * sizeof(WCHAR));
    m_pData[k] = 0;
}

void CxWString::Empty()
{
    AllocBuffer(0);
}

// Takes a block only when the current text is shorter than n, and that new block starts zeroed
// without the old text. A longer text is cut to n units in place, so "hello" with n = 2 becomes
// "he". With n = 0 on a shared empty text the shared buffer itself is returned.
WCHAR* CxWString::GetBufferSetLength(int n)
{
    if (n < 0) n = 0;
    if (GetLength() < n) AllocBuffer(DWORD(n));
    if (!IsShared()) m_pData[n] = 0;
    return m_pData;
}

int CxWString::GetLength() const
{
    return static_cast<int>(Measure(m_pData));
}

WCHAR CxWString::GetAt(int i) const
{
    // Out-of-range indexes, negative ones included, give 0.
    return i >= 0 && i < GetLength() ? m_pData[i] : WCHAR(0);
}

// ---- Conversions ----

void CxWString::SetMultiByte(const char* text, int codePage)
{
    // Empty, null or over-long input gives the empty string.
    size_t n = text ? std::strlen(text) : 0;
    if (n == 0 || n > kMaxUnits) {
        AllocBuffer(0);
        return;
    }
    // The scratch holds one unit per input byte. MB_ERR_INVALID_CHARS makes the converter fail on
    // invalid bytes, and a failed conversion (r of 0) leaves the string empty rather than partly
    // converted.
    std::vector<WCHAR> scratch(n);
    int r = MultiByteToWideChar(UINT(codePage) & 0xFFFF, MB_ERR_INVALID_CHARS, text, static_cast<int>(n),
                                scratch.data(), static_cast<int>(n));
    Assign(scratch.data(), r > 0 ? DWORD(r) : 0);
}

CString CxWString::ToMultiByte(int codePage) const
{
    int len = GetLength();
    if (len == 0) return CString();
    // Only the low 16 bits of codePage are used, as in SetMultiByte.
    UINT cp = UINT(codePage) & 0xFFFF;
    // Sized by the converter: UTF-8 may need more than 2 bytes a unit.
    int need = WideCharToMultiByte(cp, 0, m_pData, len, nullptr, 0, nullptr, nullptr);
    if (need <= 0) return CString();
    std::string out(static_cast<size_t>(need), '\0');
    int r = WideCharToMultiByte(cp, 0, m_pData, len, out.data(), need, nullptr, nullptr);
    if (r <= 0) return CString();
    out.resize(static_cast<size_t>(r));
    return CString(std::move(out));
}

// Encodes each unit on its own as one to three bytes: 0x00E9 gives C3 A9 and 0x20AC gives E2 82
// AC. A surrogate pair therefore becomes two three-byte sequences, which SetUTF8 reads back as the
// same two units.
CString CxWString::ToUTF8() const
{
    std::string out;
    for (const WCHAR* p = m_pData; *p; ++p) {
        unsigned c = *p;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 + (c >> 6));
            out += static_cast<char>(0x80 + (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 + (c >> 12));
            out += static_cast<char>(0x80 + ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 + (c & 0x3F));
        }
    }
    return CString(std::move(out));
}

// Picks the sequence length from the lead byte's top bits without checking the trail bytes of two-
// and three-byte forms. A sequence cut short by the end of the text still adds one unit from the
// bytes present, then stops. Bytes that fit no pattern become 0xFF00 plus the byte, so 0x80 gives
// 0xFF80.
void CxWString::SetUTF8(const char* text)
{
    std::u16string out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : "");
    auto isTrail = [](unsigned char b) { return (b & 0xC0) == 0x80; };
    while (*p) {
        unsigned b = *p;
        if ((b & 0xE0) == 0xC0) {
            unsigned b1 = p[1];
            out += static_cast<WCHAR>(((b & 0x1F) << 6) + (b1 & 0x3F));
            if (!b1) break;
            p += 2;
        } else if ((b & 0xF0) == 0xE0) {
            unsigned b1 = p[1];
            unsigned b2 = b1 ? p[2] : 0;
            out += static_cast<WCHAR>(((b & 0x0F) << 12) + ((b1 & 0x3F) << 6) + (b2 & 0x3F));
            if (!b1 || !b2) break;
            p += 3;
        } else if ((b & 0xF8) == 0xF0 && isTrail(p[1]) && isTrail(p[2]) && isTrail(p[3])) {
            // A valid 4-byte sequence gives its surrogate pair.
            unsigned cp = ((b & 0x07) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
            // E.g. F0 9F 98 80 gives 0x1F600, which becomes D83D DE00. A value outside this range
            // adds one unit for the lead byte alone, and its trail bytes then fall to the last
            // branch one by one.
            if (cp >= 0x10000 && cp <= 0x10FFFF) {
                cp -= 0x10000;
                out += static_cast<WCHAR>(0xD800 + (cp >> 10));
                out += static_cast<WCHAR>(0xDC00 + (cp & 0x3FF));
                p += 4;
            } else {
                out += static_cast<WCHAR>(0xFF00 | b);
                ++p;
            }
        } else {
            // Any other byte stands for itself, sign-extended.
            out += static_cast<WCHAR>(b < 0x80 ? b : (0xFF00 | b));
            ++p;
        }
    }
    Assign(out.data(), static_cast<DWORD>(out.size()));
}

// Tries the listed code pages in order and returns the first that converts the whole text without
// a default character; returns 0 when the text is empty or no page fits. A conversion needing more
// than the 2000-byte buffer returns 0, so that page is skipped.
WORD CxWString::GetCodePage() const
{
    static const WORD pages[] = {1252, 1250, 1251, 1253, 1254, 1255, 1256, 1257, 1258, 1361, 874, 932, 936, 949, 950};
    int len = GetLength();
    if (len == 0) return 0;
    std::vector<char> buf(2000);
    for (WORD cp : pages) {
        BOOL usedDefault = FALSE;
        int r = WideCharToMultiByte(cp, 0, m_pData, len, buf.data(), static_cast<int>(buf.size()), "x", &usedDefault);
        if (r > 0 && !usedDefault) return cp;
    }
    return 0;
}

// ---- Pieces and edits ----

CxWString CxWString::Mid(int start) const
{
    // A negative start counts as 0, and a start at or past the end gives the empty string.
    int len = GetLength();
    if (start < 0) start = 0;
    CxWString r;
    if (start < len) r.Assign(m_pData + start, DWORD(len - start));
    return r;
}

CxWString CxWString::Mid(int start, int count) const
{
    int len = GetLength();
    if (start < 0) start = 0;
    CxWString r;
    if (start >= len || count <= 0) return r;
    if (count > len - start) count = len - start;
    r.Assign(m_pData + start, DWORD(count));
    return r;
}

CxWString CxWString::Left(int n) const
{
    int len = GetLength();
    // n at or past the length returns a copy of the whole string; n of 0 or less gives the empty
    // string.
    if (n >= len) return *this;
    CxWString r;
    if (n > 0) r.Assign(m_pData, DWORD(n));
    return r;
}

CxWString CxWString::Right(int n) const
{
    int len = GetLength();
    if (n >= len) return *this;
    CxWString r;
    if (n > 0) r.Assign(m_pData + (len - n), DWORD(n));
    return r;
}

CxWString operator+(const CxWString& a, const CxWString& b)
{
    CxWString r(a);
    r += b;
    return r;
}

// Appends n units. An empty string takes them through Assign, so the shared empty text is never
// written here. Units pointing into this string's own block are copied first, since that block may
// be freed or written over below.
void CxWString::ConcatInPlace(int n, const WCHAR* units)
{
    if (n <= 0 || !units) return;
    DWORD len = Measure(m_pData);
    if (len == 0) {
        Assign(units, DWORD(n));
        return;
    }
    // The sum is computed in 64 bits so that len + n cannot wrap before the cap is tested.
    if (ULONGLONG(len) + DWORD(n) > kMaxUnits) throw CMemoryException();
    DWORD total = len + DWORD(n);
    bool aliased = units >= m_pData && units <= m_pData + m_nCapacity;
    std::u16string copy;
    if (aliased) {
        copy.assign(units, DWORD(n));
        units = copy.data();
    }
    // When the text fits the current capacity, the units are appended in place with no new block.
    if (total <= m_nCapacity) {
        std::memcpy(m_pData + len, units, size_t(n) * sizeof(WCHAR));
        m_pData[total] = 0;
        return;
    }
    // The new block holds exactly total units, so the next append that adds anything takes a new
    // block again.
    WCHAR* block = static_cast<WCHAR*>(std::calloc(size_t(total) + 1, sizeof(WCHAR)));
    if (!block) throw CMemoryException();
    std::memcpy(block, m_pData, size_t(len) * sizeof(WCHAR));
    std::memcpy(block + len, units, size_t(n) * sizeof(WCHAR));
    // len is above 0 here, so m_pData is a heap block and never the shared text.
    std::free(m_pData);
    m_pData = block;
    m_nCapacity = total;
}

void CxWString::TrimLeft(WCHAR c)
{
    // A zero c is ignored. When every unit is c, Assign with n == 0 returns the string to the
    // shared empty text.
    if (!c) return;
    DWORD len = Measure(m_pData), k = 0;
    while (k < len && m_pData[k] == c) ++k;
    if (k) Assign(m_pData + k, len - k);
}

void CxWString::TrimLeftSet(const WCHAR* set)
{
    if (!set || !*set) return;
    DWORD len = Measure(m_pData), k = 0;
    while (k < len && InSet(m_pData[k], set)) ++k;
    if (k) Assign(m_pData + k, len - k);
}

void CxWString::TrimRight(WCHAR c)
{
    if (!c) return;
    // Trailing units are removed by moving the terminator, which keeps the block; only removing
    // everything returns to the shared empty text. E.g. "ab  " trimmed of ' ' gets its zero at
    // unit 2.
    DWORD len = Measure(m_pData), k = len;
    while (k > 0 && m_pData[k - 1] == c) --k;
    if (k == 0) AllocBuffer(0);
    else if (k < len) m_pData[k] = 0;
}

void CxWString::TrimRightSet(const WCHAR* set)
{
    if (!set || !*set) return;
    DWORD len = Measure(m_pData), k = len;
    while (k > 0 && InSet(m_pData[k - 1], set)) --k;
    if (k == 0) AllocBuffer(0);
    else if (k < len) m_pData[k] = 0;
}

int CxWString::Replace(WCHAR oldChar, WCHAR newChar)
{
    // Replaces each oldChar in place and returns the resulting length. When newChar is 0 the text
    // ends at the first match, so "a-b" with '-' replaced by 0 leaves "a" and returns 1. The
    // shared empty text is skipped so it is never written.
    if (oldChar && !IsShared()) {
        for (WCHAR* p = m_pData; *p; ++p) {
            if (*p != oldChar) continue;
            *p = newChar;
            if (!newChar) break;
        }
    }
    return GetLength();
}

// Replaces non-overlapping occurrences, searching again just after each match, so "aaa" with "aa"
// replaced by "b" gives "ba". A null with deletes the matches, and with no match the string is
// left untouched.
void CxWString::ReplaceText(const WCHAR* find, const WCHAR* with)
{
    DWORD findLen = Measure(find);
    if (findLen == 0) return;
    std::u16string text(m_pData), what(find, findLen), out;
    size_t pos = text.find(what);
    if (pos == std::u16string::npos) return;
    std::u16string repl(with ? with : u"");
    size_t from = 0;
    while (pos != std::u16string::npos) {
        out.append(text, from, pos - from);
        out += repl;
        from = pos + findLen;
        pos = text.find(what, from);
    }
    out.append(text, from, std::u16string::npos);
    Assign(out.data(), static_cast<DWORD>(out.size()));
}

// ---- Searches ----

int CxWString::Find(WCHAR c) const
{
    // The match is tested before the terminator, so Find(0) returns the length.
    for (int i = 0;; ++i) {
        if (m_pData[i] == c) return i;
        if (!m_pData[i]) return -1;
    }
}

int CxWString::FindText(const WCHAR* sub, int start) const
{
    int len = GetLength();
    if (start < 0) start = 0;
    if (start > len) return -1;
    int subLen = static_cast<int>(Measure(sub));
    // An empty sub matches at start itself; a start past the length gives -1.
    if (subLen == 0) return start;
    for (int i = start; i + subLen <= len; ++i)
        if (std::memcmp(m_pData + i, sub, size_t(subLen) * sizeof(WCHAR)) == 0) return i;
    return -1;
}

int CxWString::FindOneOf(const WCHAR* set) const
{
    if (!set || !*set) return -1;
    for (int i = 0; m_pData[i]; ++i)
        if (InSet(m_pData[i], set)) return i;
    return -1;
}

int CxWString::Compare(const WCHAR* text) const
{
    const WCHAR* a = m_pData;
    const WCHAR* b = text ? text : u"";
    // Compares raw unit values, not locale order; a null text compares as empty, and the result is
    // only -1, 0 or 1.
    for (;; ++a, ++b) {
        if (*a != *b) return *a < *b ? -1 : 1;
        if (!*a) return 0;
    }
}

int CxWString::CompareNoCase(const WCHAR* text) const
{
    return _wcsicmp(m_pData, text);
}

// ---- Formatting ----

void CxWString::Format(const WCHAR* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CxWString::FormatV(const WCHAR* format, va_list args)
{
    std::u16string out;
    va_list copy;
    // Formats from a copy of args, so the caller's va_list is still valid for its own va_end.
    va_copy(copy, args);
    FormatInto(out, format, copy, kFormatUnits);
    va_end(copy);
    Assign(out.data(), static_cast<DWORD>(out.size()));
}

CxWString CxWStringFormat(const WCHAR* format, ...)
{
    CxWString r;
    va_list args;
    va_start(args, format);
    r.FormatV(format, args);
    va_end(args);
    return r;
}

// ---- Tokens and folding ----

CxWString CxWString::GetSimplified(int flags) const
{
    // Lowercases and strips outer spaces, then applies the flags in this order: 0x01 folds
    // accents, 0x02 collapses runs of the same unit, 0x04 drops vowels, 0x08 drops vowels only
    // when at least two units remain, 0x10 drops digits, 0x20 drops digits only when something
    // remains, and 0x40 drops separators.
    if (IsEmpty()) return CxWString();
    std::u16string w(m_pData);
    for (WCHAR& c : w) c = towlower(c);
    size_t first = w.find_first_not_of(u' ');
    if (first == std::u16string::npos) w.clear();
    else w = w.substr(first, w.find_last_not_of(u' ') - first + 1);

    if (flags & 0x01)
        for (WCHAR& c : w) c = BaseLetter(c);
    if (flags & 0x02) {
        std::u16string r;
        for (WCHAR c : w)
            if (r.empty() || r.back() != c) r += c;
        // E.g. "Bookkeeper" gives "bokeper"; an empty or all-space text gives one space instead of
        // nothing.
        w = r.empty() ? std::u16string(u" ") : r;
    }
    if (flags & (0x04 | 0x08)) {
        std::u16string r = Without(w, IsVowel);
        // E.g. "aib" under 0x08 stays whole, because dropping its vowels would leave only "b".
        if (!(flags & 0x08) || r.size() >= 2) w = r;
    }
    if (flags & (0x10 | 0x20)) {
        std::u16string r = Without(w, IsDigitUnit);
        if (!(flags & 0x20) || !r.empty()) w = r;
    }
    if (flags & 0x40) w = Without(w, IsSeparatorUnit);

    CxWString result;
    result.Assign(w.data(), static_cast<DWORD>(w.size()));
    return result;
}

// ---- Files and archives ----

bool CxWString::Write(CFile& file) const
{
    // Writes a 4-byte little-endian unit count followed by the units as little-endian pairs in one
    // Write call, so "hi" gives 02 00 00 00 68 00 69 00. Only a CFileException is caught and
    // turned into false.
    DWORD len = Measure(m_pData);
    std::vector<BYTE> bytes(4 + size_t(len) * 2);
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<BYTE>(len >> (8 * i));
    PutUnitsLE(bytes.data() + 4, m_pData, len);
    try {
        file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    } catch (const CFileException&) {
        return false;
    }
    return true;
}

bool CxWString::WriteRaw(CFile& file) const
{
    // The same units without the count; an empty string writes nothing and succeeds.
    DWORD len = Measure(m_pData);
    if (len == 0) return true;
    std::vector<BYTE> bytes(size_t(len) * 2);
    PutUnitsLE(bytes.data(), m_pData, len);
    try {
        file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    } catch (const CFileException&) {
        return false;
    }
    return true;
}

bool CxWString::Read(CFile& file)
{
    // Reads the layout that Write produces. Starting empty means any failure before the end leaves
    // the string empty.
    AllocBuffer(0);
    try {
        BYTE head[4];
        if (ReadFull(file, head, 4) != 4) return false;
        DWORD n = DWORD(head[0]) | DWORD(head[1]) << 8 | DWORD(head[2]) << 16 | DWORD(head[3]) << 24;
        if (n == 0) return true;
        // The count must fit in what the file still holds before anything is allocated.
        ULONGLONG length = file.GetLength(), position = file.GetPosition();
        // E.g. a count of 1000 with 1500 bytes left fails, because 2000 bytes are needed.
        if (position > length || ULONGLONG(n) * 2 > length - position || n > kMaxUnits) return false;
        // The units arrive as bytes first, in blocks, so a file whose length lies
        // allocates no more than it gives.
        std::vector<BYTE> raw;
        const size_t want = size_t(n) * 2;
        while (raw.size() < want) {
            const size_t done = raw.size();
            const size_t step = want - done < kReadBlock ? want - done : kReadBlock;
            raw.resize(done + step);
            // A short block means the file ended early; the string stays empty.
            if (ReadFull(file, raw.data() + done, static_cast<UINT>(step)) != step) return false;
        }
        // The string's own block is allocated only after every byte has arrived.
        AllocBuffer(n);
        std::memcpy(m_pData, raw.data(), want);
        UnitsFromLE(m_pData, n);
        m_pData[n] = 0;
    } catch (const CFileException&) {
        AllocBuffer(0);
        return false;
    }
    return true;
}

bool WriteUTF16BOM(CFile& file)
{
    // FF FE marks the little-endian unit order that Write and WriteRaw use.
    static const BYTE bom[2] = {0xFF, 0xFE};
    try {
        file.Write(bom, 2);
    } catch (const CFileException&) {
        return false;
    }
    return true;
}

CArchive& operator<<(CArchive& ar, const CxWString& s)
{
    // Writes the count through the archive's DWORD operator, then the little-endian unit bytes; an
    // empty string writes just the count.
    DWORD len = Measure(s.m_pData);
    ar << len;
    if (len) {
        std::vector<BYTE> bytes(size_t(len) * 2);
        PutUnitsLE(bytes.data(), s.m_pData, len);
        ar.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    }
    return ar;
}

CArchive& operator>>(CArchive& ar, CxWString& s)
{
    // Starts empty, so a throw from the count or from CheckAvailable leaves the string empty.
    s.AllocBuffer(0);
    DWORD n;
    ar >> n;
    if (n == 0) return ar;
    // A count no string holds, or larger than the data left, fails as end of file before allocating.
    if (n > kMaxUnits) ar.ThrowEndOfFile();
    ar.CheckAvailable(ULONGLONG(n) * 2);
    if (ULONGLONG(n) * 2 <= CArchive::kTrustedBytes) {
        // Units the archive takes at once are read in place.
        s.AllocBuffer(n);
        try {
            ar.ReadExact(s.m_pData, n * 2);
        } catch (...) {
            // The string returns to empty before the exception continues, so a partial read never
            // leaves half-filled units behind.
            s.AllocBuffer(0);
            throw;
        }
    } else {
        // More units arrive as bytes first, so a count the file vouches for but
        // does not hold allocates no more than the file gives.
        std::vector<BYTE> raw;
        ar.ReadGrowing(raw, ULONGLONG(n) * 2);
        s.AllocBuffer(n);
        std::memcpy(s.m_pData, raw.data(), raw.size());
    }
    UnitsFromLE(s.m_pData, n);
    s.m_pData[n] = 0;
    return ar;
}

// ---- Free helpers ----

CxWString CxWStringFromLong(LONG n)
{
    // Digits and the sign are plain ASCII, which the 1252 conversion keeps as they are.
    CString s;
    s.Format("%ld", n);
    return CxWString(s, 1252);
}

CxWString CxWStringBlanks(WORD n)
{
    // n spaces; n of 0 gives the empty string.
    std::u16string blanks(n, u' ');
    return CxWString(blanks.c_str());
}

CxWString CxWStringJoinWithBlank(const CxWString& a, const CxWString& b, bool bFirst)
{
    // bFirst puts b before a. The outer spaces are then trimmed, including any that a and b
    // carried, so an empty side leaves just the other: ("", "x") gives "x".
    CxWString r = bFirst ? b : a;
    r += u' ';
    r += bFirst ? a : b;
    r.TrimLeft(u' ');
    r.TrimRight(u' ');
    return r;
}

CxWString GetLanguageSpecialChars(BYTE language)
{
    // The table is built once, on first use, with each row's letters converted through code page
    // 1252. The language byte is looked up and a copy of its letters is returned, or the empty
    // string when the language is not listed.
    struct Tables {
        CxByteArray languages;
        std::vector<CxWString> letters;
        Tables()
        {
            static const struct {
                BYTE language;
                const char* letters;  // code page 1252
            } rows[] = {
                {18, "\xDF\xF6\xE4\xFC\xD6\xC4\xDC"},
                {33, "\xBF\xA1\xE1\xE9\xED\xF3\xFA\xF1\xC1\xC9\xCD\xD3\xDA"},
                {17, "\xE0\xE2\xE7\xE9\xE8\xEA\xEB\xEF\xEE\xF4\xF9\xFB\xFC\xC7"},
                {23, "\xC8\xE8\xE9\xE0\xF9\xF2\xEC"},
                {13, "\xE7\xE9\xE8\xEA\xEB\xEF\xF6\xFC"},
            };
            for (const auto& row : rows) {
                languages.Add(row.language);
                letters.emplace_back(row.letters, 1252);
            }
        }
    };
    static const Tables tables;
    unsigned index;
    if (!tables.languages.Find(language, &index, 0)) return CxWString();
    return tables.letters[index];
}
