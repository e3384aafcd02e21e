// Byte string in the ANSI code page, with the members the system uses.
#pragma once

#include "Export.h"

#include <cstdarg>
#include <string>
#include <string_view>

#include "Types.h"

class VELMORA_EXPORT CString {
public:
    CString() = default;
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    CString(const char* s) : m_s(s ? s : "") {}
    CString(const char* s, int n) : m_s(s ? std::string(s, n > 0 ? static_cast<size_t>(n) : 0) : std::string()) {}
    CString(char c, int n = 1) : m_s(n > 0 ? static_cast<size_t>(n) : 0, c) {}
    explicit CString(std::string s) : m_s(std::move(s)) {}
    explicit CString(std::string_view s) : m_s(s) {}
    ~CString() = default;

    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    CString& operator=(const char* s) { m_s = s ? s : ""; return *this; }
    CString& operator=(char c) { m_s.assign(1, c); return *this; }

    int GetLength() const { return static_cast<int>(m_s.size()); }
    bool IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }
    char GetAt(int i) const { return m_s[static_cast<size_t>(i)]; }
    void SetAt(int i, char c) { m_s[static_cast<size_t>(i)] = c; }
    char operator[](int i) const { return m_s[static_cast<size_t>(i)]; }
    operator const char*() const { return m_s.c_str(); }
    const char* c_str() const { return m_s.c_str(); }
    const std::string& str() const { return m_s; }

    CString& operator+=(const CString& s) { m_s += s.m_s; return *this; }
    CString& operator+=(const char* s) { if (s) m_s += s; return *this; }
    CString& operator+=(char c) { m_s += c; return *this; }
    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_s + b.m_s); }
    friend CString operator+(const CString& a, const char* b) { CString r(a); r += b; return r; }
    friend CString operator+(const char* a, const CString& b) { CString r(a); r += b; return r; }
    friend CString operator+(const CString& a, char b) { CString r(a); r += b; return r; }
    friend CString operator+(char a, const CString& b) { CString r(a); r += b; return r; }

    // Byte-wise comparisons (unsigned bytes), as the C runtime's strcmp.
    int Compare(const char* s) const;
    // Case-blind comparison in the ANSI code page.
    int CompareNoCase(const char* s) const;
    int Collate(const char* s) const { return Compare(s); }
    friend bool operator==(const CString& a, const CString& b) { return a.m_s == b.m_s; }
    friend bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
    friend bool operator==(const char* a, const CString& b) { return b.Compare(a) == 0; }
    friend bool operator!=(const CString& a, const CString& b) { return a.m_s != b.m_s; }
    friend bool operator!=(const CString& a, const char* b) { return a.Compare(b) != 0; }
    friend bool operator!=(const char* a, const CString& b) { return b.Compare(a) != 0; }
    friend bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
    friend bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
    friend bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
    friend bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }

    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Left(int count) const;
    CString Right(int count) const;
    CString SpanIncluding(const char* set) const;
    CString SpanExcluding(const char* set) const;

    void MakeUpper();
    void MakeLower();
    void MakeReverse();
    int Replace(char from, char to);
    int Replace(const char* from, const char* to);
    int Remove(char c);
    int Insert(int index, char c);
    int Insert(int index, const char* s);
    int Delete(int index, int count = 1);

    void TrimLeft();
    void TrimLeft(char c);
    void TrimLeft(const char* set);
    void TrimRight();
    void TrimRight(char c);
    void TrimRight(const char* set);
    void Trim() { TrimRight(); TrimLeft(); }

    int Find(char c) const { return Find(c, 0); }
    int Find(char c, int start) const;
    int Find(const char* s) const { return Find(s, 0); }
    int Find(const char* s, int start) const;
    int ReverseFind(char c) const;
    int FindOneOf(const char* set) const;

    // printf-style formatting by the system's conventions (Formatter.h): "long"
    // conversions (%ld, %lu, %lx) take 32 bits, %I64d 64 bits; %S, %ls and %lc
    // take WCHAR text, converted to the ANSI code page.
    void Format(const char* fmt, ...);
    void FormatV(const char* fmt, va_list args);

    // Buffer access: GetBuffer gives room for at least n bytes plus the terminator;
    // ReleaseBuffer(-1) takes the length up to the first zero byte.
    // GetBufferSetLength throws std::length_error for a negative length.
    char* GetBuffer(int minLength);
    char* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);
    void FreeExtra() { m_s.shrink_to_fit(); }

private:
    std::string m_s;
};

// The 8-bit case mapping of the ANSI code page used by CString (ASCII, and the
// Latin letters of 1252 when it is the ANSI code page).
VELMORA_EXPORT char AnsiToUpper(char c);
VELMORA_EXPORT char AnsiToLower(char c);
// The case mapping of code page 1252 itself, whatever the ANSI code page: for
// texts that are 1252 by their format.
VELMORA_EXPORT char ToUpper1252(char c);
VELMORA_EXPORT char ToLower1252(char c);
