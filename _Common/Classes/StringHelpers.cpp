/*
 * Trims, splits, searches, compares and rewrites CString text so that double-byte characters of
 * the current multibyte code page stay whole. Each multibyte walk goes through MbText, which reads
 * the code page once when it is built: the ANSI page, or 1252 while a CodePage1252 scope is alive
 * on the thread. For this reason the ...1252 functions open their scope before building any
 * MbText. Array helpers apply the single-string rules to each element. Functions that take const
 * char* treat null as empty text.
 */
#include "StringHelpers.h"

#include <cstring>
#include <string>
#include <utility>

#include "CodePage.h"

namespace {

constexpr size_t npos = std::string::npos;

// Turns null into an empty string, which is why null arguments act like "" throughout.
std::string Str(const char* s) { return s ? std::string(s) : std::string(); }

// The zero test is needed because strchr also finds the terminator, which would put the NUL byte
// in every set.
bool InSet(const char* set, char c) { return c && std::strchr(set, c); }

// The multibyte code page of the searches: the ANSI code page unless a ...1252 form runs.
thread_local UINT t_codePage = 0;

// A value of 0 means no override is active. Being thread_local, one thread's 1252 scope leaves
// other threads on the ANSI page.
UINT CurrentCodePage() { return t_codePage ? t_codePage : GetACP(); }

// Saves the previous override and restores it when destroyed, so nested scopes unwind correctly.
// Copying is deleted so that the restore happens once.
class CodePage1252 {
public:
    CodePage1252() : m_saved(t_codePage) { t_codePage = 1252; }
    ~CodePage1252() { t_codePage = m_saved; }
    CodePage1252(const CodePage1252&) = delete;
    CodePage1252& operator=(const CodePage1252&) = delete;

private:
    UINT m_saved;
};

// Walks the characters of a text in the current multibyte code page.
class MbText {
public:
    // Keeps a reference to s, so s must outlive the walker. The code page is fixed here, which is
    // why a 1252 scope opened after construction has no effect.
    explicit MbText(const std::string& s) : m_s(s), m_cp(CurrentCodePage()) {}

    // Bytes of the character at i: 2 for a lead byte followed by a trail byte.
    size_t CharLen(size_t i) const
    {
        // A lead byte in the last position counts as one byte, so no walk reads past the end.
        return i + 1 < m_s.size() && IsDBCSLeadByteEx(m_cp, static_cast<BYTE>(m_s[i])) ? 2 : 1;
    }
    size_t Next(size_t i) const { return i + CharLen(i); }

    // The first single-byte character at or after from that occurs in set.
    size_t FindSet(const char* set, size_t from = 0) const
    {
        // Stepping by whole characters means a trail byte equal to a set character is never
        // matched.
        for (size_t i = from; i < m_s.size(); i = Next(i))
            if (CharLen(i) == 1 && InSet(set, m_s[i])) return i;
        return npos;
    }

    // The first character position at or after from where sub stands.
    size_t Find(const std::string& sub, size_t from = 0) const
    {
        // Matches are tried only at character starts. Letting i reach size lets an empty sub match
        // at the end, and the break then stops Next from stepping past it.
        for (size_t i = from; i <= m_s.size(); i = Next(i)) {
            if (m_s.compare(i, sub.size(), sub) == 0) return i;
            if (i == m_s.size()) break;
        }
        return npos;
    }

private:
    const std::string& m_s;
    UINT m_cp;
};

// Removes the leading and the trailing characters that occur in set.
void TrimSet(CString& text, const char* set)
{
    // A null or empty set, or empty text, leaves text unchanged.
    if (!set || !*set || text.IsEmpty()) return;
    const std::string s = text.str();
    MbText mb(s);
    size_t begin = 0;
    while (begin < s.size() && mb.CharLen(begin) == 1 && InSet(set, s[begin])) begin = mb.Next(begin);
    size_t end = begin;  // end of the last character not in set
    // end follows the end of the last kept character. For example, "--ab--" with set "-" gives
    // begin 2 and end 4, so the result is "ab". When every character is in the set, end stays at
    // begin and the result is empty.
    for (size_t i = begin; i < s.size(); i = mb.Next(i))
        if (mb.CharLen(i) == 2 || !InSet(set, s[i])) end = mb.Next(i);
    text = CString(s.substr(begin, end - begin));
}

// _mbscmp: characters compared by their codes.
int CompareMb(const std::string& a, const std::string& b)
{
    MbText ma(a), mb(b);
    size_t i = 0, j = 0;
    for (;;) {
        // A proper prefix sorts first: "ab" against "abc" gives -1.
        if (i >= a.size() || j >= b.size()) return i >= a.size() ? (j >= b.size() ? 0 : -1) : 1;
        size_t la = ma.CharLen(i), lb = mb.CharLen(j);
        unsigned ca = static_cast<BYTE>(a[i]), cb = static_cast<BYTE>(b[j]);
        // A double-byte character is compared as one value, lead * 256 + trail.
        if (la == 2) ca = ca << 8 | static_cast<BYTE>(a[i + 1]);
        if (lb == 2) cb = cb << 8 | static_cast<BYTE>(b[j + 1]);
        if (ca != cb) return ca < cb ? -1 : 1;
        i += la;
        j += lb;
    }
}

// _mbsicmp: single-byte characters folded with the platform's case mapping.
bool EqualNoCaseMb(const std::string& a, const std::string& b)
{
    MbText ma(a), mb(b);
    size_t i = 0, j = 0;
    for (;;) {
        if (i >= a.size() || j >= b.size()) return i >= a.size() && j >= b.size();
        size_t la = ma.CharLen(i), lb = mb.CharLen(j);
        // Characters of different byte lengths never match. Double-byte characters must match
        // exactly, and only single bytes are case-folded.
        if (la != lb) return false;
        if (la == 2) {
            if (a.compare(i, 2, b, j, 2) != 0) return false;
        } else if (AnsiToLower(a[i]) != AnsiToLower(b[j])) {
            return false;
        }
        i += la;
        j += lb;
    }
}

// Digits count as separators too, so "abc123def" counts as two words.
const char kWordSeparators[] =
    "\t\n\r !\"#$%&'()*+,-./0123456789:;<=>?[\\]_`{|}"
    "\x92\xA1\xAB\xB0\xBB\xBC\xBD\xBF";

int CountTokens(const char* text)
{
    const std::string s = Str(text);
    MbText mb(s);
    int count = 0;
    size_t start = 0;
    for (;;) {
        // Consecutive separators produce no empty token, because a token counts only when the
        // separator lies beyond start.
        size_t sep = mb.FindSet(kWordSeparators, start);
        if ((sep == npos ? s.size() : sep) > start) ++count;
        if (sep == npos) return count;
        start = sep + 1;
    }
}

}  // namespace

// ---- Trimming and character removal ----

void TrimChar(CString& text, char c)
{
    // When c is 0 the set is empty, so nothing is trimmed.
    const char set[2] = {c, 0};
    TrimSet(text, set);
}

void TrimChars(CString& text, const char* set)
{
    TrimSet(text, set);
}

void TrimLeftWhite(CString& text)
{
    // Works byte by byte through CString and strips only tab, LF, CR and space.
    text.TrimLeft("\t\n\r ");
}

void TrimRightWhite(CString& text)
{
    text.TrimRight("\t\n\r ");
}

// Bytes of a double-byte character are kept even when they appear in set. The return value is 0
// whatever was removed.
int RemoveChars(CString& text, const char* set)
{
    if (!set || !*set) return 0;
    const std::string s = text.str();
    MbText mb(s);
    std::string out;
    for (size_t i = 0; i < s.size(); i = mb.Next(i))
        if (mb.CharLen(i) == 2 || !InSet(set, s[i])) out.append(s, i, mb.CharLen(i));
    text = CString(std::move(out));
    return 0;
}

void TranslateChars(CString& text, const char* from, const char* to)
{
    if (!from || !to) return;
    BYTE table[256] = {};
    // Pairs are taken up to the shorter of from and to, and a byte repeated in from takes its last
    // pair. For example, from "ab" to "xy" turns "abc" into "xyc". The pass is bytewise, so trail
    // bytes are translated as well.
    for (size_t k = 0; from[k] && to[k]; ++k) table[static_cast<BYTE>(from[k])] = static_cast<BYTE>(to[k]);
    std::string s = text.str();
    for (char& c : s)
        if (table[static_cast<BYTE>(c)]) c = static_cast<char>(table[static_cast<BYTE>(c)]);
    text = CString(std::move(s));
}

void InsertText(CString& text, int pos, CString insert)
{
    text.Insert(pos, insert);
}

// An empty find changes nothing, and a null with deletes every match. Matches do not overlap and
// inserted text is never rescanned: "aaa" with "aa" replaced by "b" gives "ba".
void ReplaceString(CString& text, const char* find, const char* with)
{
    const std::string what = Str(find);
    if (what.empty()) return;
    const std::string s = text.str(), repl = Str(with);
    MbText mb(s);
    size_t pos = mb.Find(what);
    if (pos == npos) return;
    std::string out;
    size_t from = 0;
    while (pos != npos) {
        out.append(s, from, pos - from);
        out += repl;
        from = pos + what.size();
        pos = mb.Find(what, from);
    }
    out.append(s, from, npos);
    text = CString(std::move(out));
}

CString FitToWidth(CString text, unsigned width, char pad, bool cut)
{
    unsigned len = static_cast<unsigned>(text.GetLength());
    // Lengths are in bytes. Cutting keeps the end of the text, so "abcdef" at width 4 gives
    // "cdef"; without cut, the text is returned whole.
    if (len > width) return cut ? text.Right(static_cast<int>(width)) : text;
    // For example, "abc" at width 5 padded with '.' gives "abc..".
    return text + CString(pad, static_cast<int>(width - len));
}

// ---- Cutting pieces out of a text ----

WORD SplitString(const CString& text, CStringArray& out, CString separators)
{
    // The result always has at least one element. "a,,b" split on "," gives "a", "", "b", and
    // empty text gives one empty string.
    out.RemoveAll();
    const std::string s = text.str();
    MbText mb(s);
    size_t start = 0;
    for (;;) {
        size_t sep = mb.FindSet(separators, start);
        if (sep == npos) break;
        out.Add(CString(s.substr(start, sep - start)));
        start = sep + 1;
    }
    out.Add(CString(s.substr(start)));
    return static_cast<WORD>(out.GetSize());
}

void SplitIntoArray(CStringArray& out, CString text, CString separators)
{
    SplitString(text, out, separators);
}

// Removes the token and its separator from source; with no separator, source becomes empty. For
// example, "a ; b" split on ";" and trimmed of " " gives "a" and leaves " b". Empty source returns
// empty and is left as it is.
CString ExtractToken(CString& source, CString separators, CString trimSet)
{
    if (source.IsEmpty()) return CString();
    const std::string s = source.str();
    size_t sep = MbText(s).FindSet(separators);
    CString token(sep == npos ? s : s.substr(0, sep));
    source = sep == npos ? CString() : CString(s.substr(sep + 1));
    TrimSet(token, trimSet);
    return token;
}

CString ExtractEnclosed(CString& source, CString open, CString close, CString skipSet)
{
    // The skip is written back to source even when no enclosed text is found afterwards.
    if (!skipSet.IsEmpty()) {
        const std::string s = source.str();
        MbText mb(s);
        size_t i = 0;
        while (i < s.size() && mb.CharLen(i) == 1 && InSet(skipSet, s[i])) i = mb.Next(i);
        source = CString(s.substr(i));
    }
    // On success source keeps only what follows close. For example, "  (ab)cd" with "(" and ")"
    // and skip " " gives "ab" and leaves "cd".
    if (!StartsWith(source, open)) return CString();
    const std::string rest = source.str().substr(static_cast<size_t>(open.GetLength()));
    size_t pos = MbText(rest).Find(close.str());
    if (pos == npos) return CString();
    source = CString(rest.substr(pos + static_cast<size_t>(close.GetLength())));
    return CString(rest.substr(0, pos));
}

CString ExtractBetween(const CString& text, const char* open, const char* close, WORD n)
{
    // n counts from 1, so 0 gives empty text.
    if (n == 0) return CString();
    const std::string s = text.str(), o = Str(open), c = Str(close);
    MbText mb(s);
    size_t pos = 0;
    for (WORD step = 1;; ++step) {
        size_t at = mb.Find(o, pos);
        if (at == npos) return CString();
        size_t inside = at + o.size();
        size_t end = mb.Find(c, inside);
        if (end == npos) return CString();
        if (step == n) return CString(s.substr(inside, end - inside));
        // The next step starts behind the opening delimiter just found.
        pos = inside;
    }
}

// ---- Searching and testing ----

bool StartsWith(const CString& text, CString prefix)
{
    const std::string &s = text.str(), &x = prefix.str();
    // Compares bytes, so an empty prefix always matches.
    return s.size() >= x.size() && s.compare(0, x.size(), x) == 0;
}

bool EndsWith(const CString& text, CString suffix)
{
    const std::string &s = text.str(), &x = suffix.str();
    return s.size() >= x.size() && s.compare(s.size() - x.size(), x.size(), x) == 0;
}

int FindChar(const CString& text, char c)
{
    // Searches raw bytes, so unlike Find1252 a match can land on a trail byte.
    size_t p = text.str().find(c);
    return p == npos ? -1 : static_cast<int>(p);
}

int Find1252(const CString& text, CString sub)
{
    // The scope must exist before MbText is built, and it restores the previous page when the
    // function returns.
    CodePage1252 scope;
    size_t p = MbText(text.str()).Find(sub.str());
    return p == npos ? -1 : static_cast<int>(p);
}

int ReverseFindText(const CString& text, const char* sub)
{
    const std::string what = Str(sub);
    // A null or empty sub gives the text's length.
    if (what.empty()) return text.GetLength();
    MbText mb(text.str());
    int last = -1;
    // Matches may overlap, so "aaa" searched for "aa" gives 1.
    for (size_t p = mb.Find(what); p != npos; p = mb.Find(what, p + 1)) last = static_cast<int>(p);
    return last;
}

bool IsAsciiText(const CString& text)
{
    for (char c : text.str())
        if (static_cast<BYTE>(c) & 0x80) return false;
    return true;
}

namespace {

// Only ASCII letters qualify; no locale is consulted.
bool IsLetterByte(BYTE b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }
bool IsDigitByte(BYTE b) { return b >= '0' && b <= '9'; }

template <typename Pred>
bool AllBytes(const char* text, Pred pred)
{
    // Null and empty text pass every test, so all three Is...Text functions return true for them.
    for (const char* p = text ? text : ""; *p; ++p)
        if (!pred(static_cast<BYTE>(*p))) return false;
    return true;
}

}  // namespace

bool IsAlphaText(const char* text) { return AllBytes(text, IsLetterByte); }
bool IsDigitText(const char* text) { return AllBytes(text, IsDigitByte); }
bool IsAlnumText(const char* text)
{
    return AllBytes(text, [](BYTE b) { return IsLetterByte(b) || IsDigitByte(b); });
}

int CountWords(const char* text)
{
    return CountTokens(text);
}

int CountWords1252(const char* text)
{
    CodePage1252 scope;
    return CountTokens(text);
}

CString GetWordSeparators()
{
    return CString(kWordSeparators);
}

int GetTextChecksum(const CString& text)
{
    const std::string& s = text.str();
    // x is the XOR of all bytes and y the XOR of each byte times its 1-based position; the sum
    // wraps in a DWORD. For example, "A" (65) gives 1000000 + 650000 + 65 = 1650065.
    DWORD x = 0, y = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        DWORD b = static_cast<BYTE>(s[i]);
        x ^= b;
        y ^= DWORD(i + 1) * b;
    }
    return static_cast<int>(DWORD(s.size()) * 1000000u + x * 10000u + y);
}

// ---- Whole string arrays ----

bool FindStringNoCase(const CStringArray& array, const char* text, int* index)
{
    // Returns the first match. index is written only on success and may be null.
    const std::string key = Str(text);
    for (INT_PTR i = 0; i < array.GetSize(); ++i) {
        if (!EqualNoCaseMb(array[i].str(), key)) continue;
        if (index) *index = static_cast<int>(i);
        return true;
    }
    return false;
}

void KeepContaining(CStringArray& array, const char* text)
{
    const std::string what = Str(text);
    // The walk goes backwards so that RemoveAt shifts only entries already visited. An empty text
    // keeps every entry.
    for (INT_PTR i = array.GetSize(); i-- > 0;)
        if (MbText(array[i].str()).Find(what) == npos) array.RemoveAt(i);
}

void RemoveEmptyStrings(CStringArray& array)
{
    for (INT_PTR i = array.GetSize(); i-- > 0;)
        if (array[i].IsEmpty()) array.RemoveAt(i);
}

int RightAll(CStringArray& array, int n)
{
    // Entries shorter than n stay whole.
    for (CString& s : array) s = s.Right(n);
    return static_cast<int>(array.GetSize());
}

int TrimLeftAll(CStringArray& array)
{
    for (CString& s : array) s.TrimLeft();
    return static_cast<int>(array.GetSize());
}

int TrimRightAll(CStringArray& array)
{
    for (CString& s : array) s.TrimRight();
    return static_cast<int>(array.GetSize());
}

int SortStringArray(CStringArray& array, bool ascending)
{
    // An exchange sort by character codes, with no case folding and n² comparisons. Ascending
    // order turns "b", "a", "B" into "B", "a", "b".
    INT_PTR n = array.GetSize();
    for (INT_PTR i = 0; i < n; ++i)
        for (INT_PTR j = i + 1; j < n; ++j) {
            int c = CompareMb(array[i].str(), array[j].str());
            if (ascending ? c > 0 : c < 0) std::swap(array[i], array[j]);
        }
    return static_cast<int>(n);
}
