/*
 * Implements CString's searching, editing, trimming, case and formatting members over the
 * std::string it wraps, plus the free case-mapping functions. ASCII letters are always
 * case-mapped, and bytes 0x80 and up only when GetACP reports 1252. In other code pages,
 * MakeUpper, MakeLower and CompareNoCase ask IsDBCSLeadByteEx about each byte and step over the
 * byte after a lead byte, so half of a double-byte character is never changed. Every member that
 * takes a C string treats null as the empty string. Formatting builds into a separate string and
 * swaps it in at the end.
 */
#include "CString.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "CodePage.h"
#include "Formatter.h"

namespace {

// Upper-case partner of each 1252 byte (letters only).
unsigned char Upper1252(unsigned char c)
{
    // ASCII letters shift by 32. Above 0x7F only the 1252 letter pairs map: 0x9A, 0x9C and 0x9E
    // drop by 0x10, 0xFF becomes 0x9F, and 0xE0 to 0xFE drop by 0x20 except 0xF7. Example: 0xE9
    // becomes 0xC9, while 0xDF lies outside every range and stays.
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
    if (c < 0x80) return c;
    if (c == 0x9A || c == 0x9C || c == 0x9E) return static_cast<unsigned char>(c - 0x10);  // š œ ž
    if (c == 0xFF) return 0x9F;                                                            // ÿ
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 0x20);
    return c;
}

unsigned char Lower1252(unsigned char c)
{
    // Inverse of Upper1252: 0x8A, 0x8C and 0x8E rise by 0x10, 0x9F becomes 0xFF, and 0xC0 to 0xDE
    // rise by 0x20 except 0xD7. So lowering an upper-cased letter gives back the original byte.
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
    if (c < 0x80) return c;
    if (c == 0x8A || c == 0x8C || c == 0x8E) return static_cast<unsigned char>(c + 0x10);
    if (c == 0x9F) return 0xFF;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 0x20);
    return c;
}

bool Ansi1252() { return GetACP() == 1252; }

// Whether c, in the ANSI code page codePage, starts a double-byte character.
bool TrailFollows(UINT codePage, unsigned char c)
{
    // 1252 has no lead bytes, so it is answered without a call, and bytes below 0x80 are never
    // taken as lead bytes.
    return c >= 0x80 && codePage != 1252 && IsDBCSLeadByteEx(codePage, c);
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

char AnsiToUpper(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    // Under 1252, 0xE9 becomes 0xC9; under any other code page it stays 0xE9, because only ASCII
    // is mapped there.
    if (u >= 0x80 && !Ansi1252()) return c;
    return static_cast<char>(Upper1252(u));
}

char AnsiToLower(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x80 && !Ansi1252()) return c;
    return static_cast<char>(Lower1252(u));
}

char ToUpper1252(char c)
{
    return static_cast<char>(Upper1252(static_cast<unsigned char>(c)));
}

char ToLower1252(char c)
{
    return static_cast<char>(Lower1252(static_cast<unsigned char>(c)));
}

int CString::Compare(const char* s) const
{
    // Null compares as the empty string, so Compare(nullptr) is 0 for an empty CString and
    // positive otherwise.
    return std::strcmp(m_s.c_str(), s ? s : "");
}

int CString::CompareNoCase(const char* s) const
{
    const unsigned char* a = reinterpret_cast<const unsigned char*>(m_s.c_str());
    const unsigned char* b = reinterpret_cast<const unsigned char*>(s ? s : "");
    const UINT codePage = GetACP();
    // The second byte of a double-byte character is no letter: compared as it is.
    for (bool trail = false;; ++a, ++b) {
        const int ca = trail ? *a : static_cast<unsigned char>(AnsiToLower(static_cast<char>(*a)));
        const int cb = trail ? *b : static_cast<unsigned char>(AnsiToLower(static_cast<char>(*b)));
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
        trail = !trail && TrailFollows(codePage, *a);
    }
}

CString CString::Mid(int first) const
{
    // The count is whatever remains after first is clamped to 0: Mid(2) of "hello" is Mid(2, 3),
    // which is "llo".
    return Mid(first, GetLength() - std::max(first, 0));
}

CString CString::Mid(int first, int count) const
{
    // Negative arguments clamp to 0 and count clamps to what remains, so Mid(3, 10) of "hello" is
    // "lo" and Mid(5, 1) is empty.
    if (first < 0) first = 0;
    if (count < 0) count = 0;
    int len = GetLength();
    if (first >= len) return CString();
    if (count > len - first) count = len - first;
    return CString(m_s.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Left(int count) const
{
    if (count <= 0) return CString();
    // substr stops at the end, so Left(10) of "abc" is "abc".
    return CString(m_s.substr(0, static_cast<size_t>(count)));
}

CString CString::Right(int count) const
{
    if (count <= 0) return CString();
    int len = GetLength();
    if (count >= len) return *this;
    return CString(m_s.substr(static_cast<size_t>(len - count)));
}

CString CString::SpanIncluding(const char* set) const
{
    // Takes the leading run of bytes that are all in set: "123abc" with "0123456789" gives "123".
    return Left(static_cast<int>(std::strspn(m_s.c_str(), set ? set : "")));
}

CString CString::SpanExcluding(const char* set) const
{
    return Left(static_cast<int>(std::strcspn(m_s.c_str(), set ? set : "")));
}

void CString::MakeUpper()
{
    const UINT codePage = GetACP();
    for (size_t i = 0; i < m_s.size(); ++i) {
        // A lead byte is kept, and the index steps past its trail byte, which is left unchanged as
        // well.
        if (TrailFollows(codePage, static_cast<unsigned char>(m_s[i]))) ++i;
        else m_s[i] = AnsiToUpper(m_s[i]);
    }
}

void CString::MakeLower()
{
    const UINT codePage = GetACP();
    for (size_t i = 0; i < m_s.size(); ++i) {
        if (TrailFollows(codePage, static_cast<unsigned char>(m_s[i]))) ++i;
        else m_s[i] = AnsiToLower(m_s[i]);
    }
}

void CString::MakeReverse()
{
    std::reverse(m_s.begin(), m_s.end());
}

int CString::Replace(char from, char to)
{
    int n = 0;
    // Equal characters would count every occurrence yet change nothing, so 0 is returned at once.
    if (from == to) return 0;
    for (char& c : m_s)
        if (c == from) { c = to; ++n; }
    return n;
}

int CString::Replace(const char* from, const char* to)
{
    // An empty pattern would match at every position without advancing, so it replaces nothing; a
    // null replacement removes each match.
    if (!from || !*from) return 0;
    std::string f(from), t(to ? to : "");
    std::string out;
    int n = 0;
    size_t pos = 0;
    // Matches are taken left to right without overlap: replacing "aa" by "b" in "aaa" gives "ba"
    // and returns 1. The string is swapped only when something matched.
    for (;;) {
        size_t hit = m_s.find(f, pos);
        if (hit == std::string::npos) break;
        out.append(m_s, pos, hit - pos);
        out += t;
        pos = hit + f.size();
        ++n;
    }
    if (n) {
        out.append(m_s, pos, std::string::npos);
        m_s.swap(out);
    }
    return n;
}

int CString::Remove(char c)
{
    size_t before = m_s.size();
    m_s.erase(std::remove(m_s.begin(), m_s.end(), c), m_s.end());
    // The number removed is the size difference: Remove('l') on "hello" leaves "heo" and returns
    // 2.
    return static_cast<int>(before - m_s.size());
}

int CString::Insert(int index, char c)
{
    char s[2] = {c, 0};
    return Insert(index, s);
}

int CString::Insert(int index, const char* s)
{
    // The index clamps into 0..length, so an index past the end appends; the result is the new
    // length.
    if (index < 0) index = 0;
    if (index > GetLength()) index = GetLength();
    m_s.insert(static_cast<size_t>(index), s ? s : "");
    return GetLength();
}

int CString::Delete(int index, int count)
{
    if (index < 0) index = 0;
    // erase clamps count to what follows index; an index at or past the end removes nothing.
    if (count > 0 && index < GetLength()) m_s.erase(static_cast<size_t>(index), static_cast<size_t>(count));
    return GetLength();
}

void CString::TrimLeft()
{
    size_t i = 0;
    while (i < m_s.size() && IsSpace(m_s[i])) ++i;
    m_s.erase(0, i);
}

void CString::TrimLeft(char c)
{
    size_t i = 0;
    while (i < m_s.size() && m_s[i] == c) ++i;
    m_s.erase(0, i);
}

void CString::TrimLeft(const char* set)
{
    // npos means every byte is in set, so the whole string goes. A null or empty set makes
    // find_first_not_of return 0, so nothing is removed.
    size_t i = m_s.find_first_not_of(set ? set : "");
    m_s.erase(0, i == std::string::npos ? m_s.size() : i);
}

void CString::TrimRight()
{
    while (!m_s.empty() && IsSpace(m_s.back())) m_s.pop_back();
}

void CString::TrimRight(char c)
{
    while (!m_s.empty() && m_s.back() == c) m_s.pop_back();
}

void CString::TrimRight(const char* set)
{
    size_t i = m_s.find_last_not_of(set ? set : "");
    // npos means every byte is in set, and the string is cleared; otherwise everything after the
    // last byte outside set goes.
    m_s.erase(i == std::string::npos ? 0 : i + 1);
}

int CString::Find(char c, int start) const
{
    if (start < 0) start = 0;
    if (start >= GetLength()) return -1;
    size_t p = m_s.find(c, static_cast<size_t>(start));
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::Find(const char* s, int start) const
{
    if (start < 0) start = 0;
    // Unlike the character search, start may equal the length, where an empty pattern matches:
    // Find("", 2) on "ab" is 2.
    if (start > GetLength()) return -1;
    size_t p = m_s.find(s ? s : "", static_cast<size_t>(start));
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::ReverseFind(char c) const
{
    size_t p = m_s.rfind(c);
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::FindOneOf(const char* set) const
{
    size_t p = m_s.find_first_of(set ? set : "");
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

void CString::Format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    FormatV(fmt, args);
    va_end(args);
}

void CString::FormatV(const char* fmt, va_list args)
{
    std::string out;
    va_list copy;
    // The copy leaves the caller's args usable afterwards. Because the text is built apart and
    // swapped in last, an argument pointing into this string's own text is still intact while it
    // is read.
    va_copy(copy, args);
    FormatInto(out, fmt, copy);
    va_end(copy);
    m_s.swap(out);
}

char* CString::GetBuffer(int minLength)
{
    // The size never shrinks here: GetBuffer(2) on "hello" keeps all five bytes.
    size_t want = std::max<size_t>(m_s.size(), minLength > 0 ? static_cast<size_t>(minLength) : 0);
    m_s.resize(want);  // room for the caller; the terminator stays behind it
    return m_s.data();
}

char* CString::GetBufferSetLength(int length)
{
    // A negative length is a caller's damaged count: refused as std::string refuses one it cannot hold.
    if (length < 0) throw std::length_error("CString::GetBufferSetLength: negative length");
    m_s.resize(static_cast<size_t>(length));
    return m_s.data();
}

void CString::ReleaseBuffer(int newLength)
{
    // -1 measures up to the first zero byte: after GetBuffer(10) and writing "abc" with its zero,
    // the length becomes 3. A length beyond the current size is ignored.
    if (newLength < 0) newLength = static_cast<int>(std::strlen(m_s.c_str()));
    if (static_cast<size_t>(newLength) <= m_s.size()) m_s.resize(static_cast<size_t>(newLength));
}
