// Wide (UTF-16) string with conversions from and to code pages and UTF-8,
// a folding for tolerant comparison, and archive and plain-file forms.
#pragma once

#include "Export.h"

#include <cstdarg>

#include "CArchive.h"
#include "CFile.h"
#include "CString.h"
#include "Types.h"

class CxWStringArray;
class CStyledText;
class CStyledTextArray;

class VELMORA_EXPORT CxWString {
public:
    // Capacity of the shared empty string.
    static constexpr DWORD SHARED_EMPTY = 0xFFFFFFFF;

    CxWString();
    CxWString(const CxWString& other);
    CxWString(const WCHAR* text);
    CxWString(const unsigned short* text);
    CxWString(const char* text, int codePage);
    virtual ~CxWString();

    // Frees the buffer unless it is the shared empty string; the string is empty afterwards.
    void Destroy();

    CxWString& operator=(const CxWString& other);
    CxWString& operator=(const WCHAR* text);
    CxWString& operator=(WCHAR c);
    CxWString& operator+=(const CxWString& other);
    CxWString& operator+=(const WCHAR* text);
    CxWString& operator+=(WCHAR c);

    // At most n units of text; a zero unit ends it earlier.
    void SetN(const WCHAR* text, int n);
    // The bytes converted from the code page (low 16 bits); invalid bytes give the empty string.
    void SetMultiByte(const char* text, int codePage);
    void SetUTF8(const char* text);
    // Characters the page lacks become its default character.
    CString ToMultiByte(int codePage) const;
    // Each unit encoded by itself (1 to 3 bytes).
    CString ToUTF8() const;

    void Empty();
    // A buffer for at least n units, ended at unit n, for the caller to fill.
    WCHAR* GetBufferSetLength(int n);

    int GetLength() const;
    bool IsEmpty() const { return m_pData[0] == 0; }
    DWORD GetCapacity() const { return m_nCapacity; }
    const WCHAR* GetString() const { return m_pData; }
    operator const WCHAR*() const { return m_pData; }
    // Unit i; 0 at or behind the end.
    WCHAR GetAt(int i) const;
    WCHAR operator[](int i) const { return GetAt(i); }

    CxWString Mid(int start) const;
    CxWString Mid(int start, int count) const;
    CxWString Left(int n) const;
    CxWString Right(int n) const;

    // Appends n units (the += operation).
    void ConcatInPlace(int n, const WCHAR* units);
    void ConcatInPlace(const WCHAR* units, int n) { ConcatInPlace(n, units); }

    void TrimLeft(WCHAR c);
    void TrimLeftSet(const WCHAR* set);
    void TrimRight(WCHAR c);
    void TrimRightSet(const WCHAR* set);
    // Returns the length afterwards.
    int Replace(WCHAR oldChar, WCHAR newChar);
    // An empty find changes nothing.
    void ReplaceText(const WCHAR* find, const WCHAR* with);

    // Find(0) gives the length.
    int Find(WCHAR c) const;
    int FindText(const WCHAR* sub, int start = 0) const;
    int FindOneOf(const WCHAR* set) const;

    // Exact comparison of the units; CompareNoCase folds A-Z only.
    int Compare(const WCHAR* text) const;
    int CompareNoCase(const WCHAR* text) const;

    // The platform formatter's wide conventions (Formatter.h): %s wide, %S 8-bit,
    // %c one unit, %d and %ld 32-bit; the result is cut at 4,095 units.
    void Format(const WCHAR* format, ...);
    void FormatV(const WCHAR* format, va_list args);

    // Cuts the text at the separators into new elements of tokens; returns their count.
    int Tokenize(const WCHAR* separators, CxWStringArray& tokens) const;
    // Lower-cased and trimmed; flags: 0x01 accents, 0x02 doubled letters,
    // 0x04/0x08 vowels, 0x10/0x20 digits, 0x40 separators.
    CxWString GetSimplified(int flags) const;
    // The first code page that represents the text; 0 when none.
    WORD GetCodePage() const;

    // Tagged text: defined with the styled-text model (PrxOcx), which the
    // libraries that call them link.
    // Appends the style's BuildTag, then the run as given (escaped by the caller).
    void AppendTaggedRun(const CxWString& run, CStyledText& style);
    // Appends one style and one plain text per run; a new style per tag holds
    // the values of every tag so far, otherwise only those of its own tag.
    // Returns the number of styles in styles.
    int SplitTaggedText(CStyledTextArray& styles, CxWStringArray& texts, bool newStylePerTag) const;
    // count source units from start, the style's escape characters removed.
    CxWString ExtractUnescaped(int start, int count, const CStyledText& style) const;
    // The plain text: every run's text joined.
    CxWString StripTags() const;
    // The count units from start become text (all from start when the count
    // reaches the end); returns start plus the text's length.
    int ReplaceRange(int start, int count, const CxWString& text);

    // Plain-file form: 4-byte length, then the units; false on a file error.
    bool Write(CFile& file) const;
    bool WriteRaw(CFile& file) const;
    // False, leaving the string empty, on a short or damaged form.
    bool Read(CFile& file);

    friend VELMORA_EXPORT CxWString operator+(const CxWString& a, const CxWString& b);
    friend bool operator==(const CxWString& a, const CxWString& b) { return a.Compare(b.m_pData) == 0; }
    friend bool operator==(const CxWString& a, const WCHAR* b) { return a.Compare(b) == 0; }
    friend bool operator==(const WCHAR* a, const CxWString& b) { return b.Compare(a) == 0; }

    friend VELMORA_EXPORT CArchive& operator<<(CArchive& ar, const CxWString& s);
    friend VELMORA_EXPORT CArchive& operator>>(CArchive& ar, CxWString& s);

private:
    // Gives the string room for n units (see the storage rule); content is not carried over.
    void AllocBuffer(DWORD n);
    // The string becomes the n units at text (which may lie in its own buffer).
    void Assign(const WCHAR* text, DWORD n);
    bool IsShared() const { return m_nCapacity == SHARED_EMPTY; }

    WCHAR* m_pData;
    DWORD m_nCapacity;
};

// The UTF-16 little-endian byte-order mark FF FE; false on a file error.
VELMORA_EXPORT bool WriteUTF16BOM(CFile& file);

VELMORA_EXPORT CxWString CxWStringFormat(const WCHAR* format, ...);
VELMORA_EXPORT CxWString CxWStringFromLong(LONG n);
VELMORA_EXPORT CxWString CxWStringBlanks(WORD n);
// a, a blank, b (b first when bFirst), blanks trimmed at both ends.
VELMORA_EXPORT CxWString CxWStringJoinWithBlank(const CxWString& a, const CxWString& b, bool bFirst);
// The special letters of a course language; empty for a language without any.
VELMORA_EXPORT CxWString GetLanguageSpecialChars(BYTE language);
