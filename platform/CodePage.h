// Code-page conversions and character-set look-ups, as Windows gives them.
#pragma once

#include "Export.h"

#include <cstddef>

#include <string>

#include "Types.h"

using LANGID = WORD;

constexpr UINT CP_ACP = 0;
constexpr UINT CP_OEMCP = 1;
constexpr UINT CP_UTF8 = 65001;

// MultiByteToWideChar flags.
constexpr DWORD MB_PRECOMPOSED = 0x01;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x08;

// WideCharToMultiByte flags. Conversions never use best-fit characters, so
// WC_NO_BEST_FIT_CHARS is accepted and changes nothing.
constexpr DWORD WC_ERR_INVALID_CHARS = 0x80;  // UTF-8 only: refuse lone surrogates
constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x400;

// Character sets of fonts.
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SYMBOL_CHARSET = 2;
constexpr BYTE SHIFTJIS_CHARSET = 128;
constexpr BYTE HANGUL_CHARSET = 129;
constexpr BYTE HANGEUL_CHARSET = 129;
constexpr BYTE JOHAB_CHARSET = 130;
constexpr BYTE GB2312_CHARSET = 134;
constexpr BYTE CHINESEBIG5_CHARSET = 136;
constexpr BYTE GREEK_CHARSET = 161;
constexpr BYTE TURKISH_CHARSET = 162;
constexpr BYTE VIETNAMESE_CHARSET = 163;
constexpr BYTE HEBREW_CHARSET = 177;
constexpr BYTE ARABIC_CHARSET = 178;
constexpr BYTE BALTIC_CHARSET = 186;
constexpr BYTE RUSSIAN_CHARSET = 204;
constexpr BYTE THAI_CHARSET = 222;
constexpr BYTE EASTEUROPE_CHARSET = 238;
constexpr BYTE OEM_CHARSET = 255;

// TranslateCharsetInfo: what the source value is.
constexpr DWORD TCI_SRCCHARSET = 1;
constexpr DWORD TCI_SRCCODEPAGE = 2;

struct VELMORA_EXPORT FONTSIGNATURE {
    DWORD fsUsb[4];  // Unicode subsets: left 0 by TranslateCharsetInfo
    DWORD fsCsb[2];  // code-page bits: fsCsb[0] holds the bit of the character set
};

struct VELMORA_EXPORT CHARSETINFO {
    UINT ciCharset;
    UINT ciACP;
    FONTSIGNATURE fs;
};
using LPCHARSETINFO = CHARSETINFO*;

// The ANSI code page (code page 0): 1252 unless set.
VELMORA_EXPORT UINT GetACP();
VELMORA_EXPORT void SetACP(UINT codePage);
// The OEM code page (code page 1, CP_OEMCP): 850 unless set; 0 sets 850.
VELMORA_EXPORT UINT GetOEMCP();
VELMORA_EXPORT void SetOEMCP(UINT codePage);
// The length bytes of src, in the OEM code page, into dst in the ANSI code
// page (src and dst may be the same buffer); a character the ANSI page lacks
// becomes '?', and no more than length bytes are written.
VELMORA_EXPORT BOOL OemToCharBuff(const char* src, char* dst, DWORD length);

// Code pages: 0 (the ANSI code page), 1 (the OEM code page), 437, 850, 874, 932, 936, 949, 950, 1250 to 1258,
// 1361 and 65001; any other gives 0 with ERROR_INVALID_PARAMETER.
// srcLen -1: src is zero-terminated and the terminator is converted and counted.
// dst null or dstLen 0: nothing is written, the needed size is returned.
// A buffer too small gives 0 with ERROR_INSUFFICIENT_BUFFER.
// Invalid input: with MB_ERR_INVALID_CHARS 0 and ERROR_NO_UNICODE_TRANSLATION;
// without, U+FFFD for UTF-8 and the page's default character otherwise.
VELMORA_EXPORT int MultiByteToWideChar(UINT codePage, DWORD flags, const char* src, int srcLen, WCHAR* dst, int dstLen);

// A character the page lacks becomes defaultChar (its first character, or a
// lead byte with its trail; null: '?') and sets *usedDefaultChar; nothing is
// replaced by a look-alike. For UTF-8,
// defaultChar and usedDefaultChar must be null, and a lone surrogate becomes
// U+FFFD (with WC_ERR_INVALID_CHARS: 0 and ERROR_NO_UNICODE_TRANSLATION).
VELMORA_EXPORT int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* src, int srcLen, char* dst, int dstLen,
                        const char* defaultChar, BOOL* usedDefaultChar);

VELMORA_EXPORT BOOL IsDBCSLeadByteEx(UINT codePage, BYTE testChar);

// Character set <-> ANSI code page. The Windows form carries the value in the
// pointer; the second form takes it as a value.
VELMORA_EXPORT BOOL TranslateCharsetInfo(DWORD* src, CHARSETINFO* cs, DWORD flags);
VELMORA_EXPORT BOOL TranslateCharsetInfo(DWORD src, CHARSETINFO* cs, DWORD flags);

// The user's language from LC_ALL, LC_MESSAGES or LANG (first set and not
// empty); "C", "POSIX", none or an unknown language give 0x0409.
VELMORA_EXPORT LANGID GetUserDefaultLangID();

// Wide character functions of the C runtime in its default locale: only A-Z
// and a-z change case. A null string compares as empty.
VELMORA_EXPORT WCHAR towlower(WCHAR c);
VELMORA_EXPORT WCHAR towupper(WCHAR c);
VELMORA_EXPORT int _wcsicmp(const WCHAR* a, const WCHAR* b);
VELMORA_EXPORT int _wcsnicmp(const WCHAR* a, const WCHAR* b, std::size_t count);
VELMORA_EXPORT std::size_t wcslen(const WCHAR* s);

// The code point at text[i] (a surrogate pair, or U+FFFD for a lone surrogate);
// i moves past it.
VELMORA_EXPORT char32_t NextCodePoint(const WCHAR* text, std::size_t length, std::size_t& i);
// Appends the UTF-8 bytes of a code point.
VELMORA_EXPORT void AppendUtf8(std::string& out, char32_t c);
