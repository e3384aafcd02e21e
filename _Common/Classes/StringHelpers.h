// Helpers on 8-bit texts (CString) and arrays of them. Texts are in the ANSI
// code page; searches skip the trail bytes of double-byte characters of the
// current multibyte code page, which the ...1252 forms set to 1252.
#pragma once

#include "Export.h"

#include "CString.h"
#include "CStringArray.h"
#include "Types.h"

// Trimming and character removal.
VELMORA_EXPORT void TrimChar(CString& text, char c);
VELMORA_EXPORT void TrimChars(CString& text, const char* set);
VELMORA_EXPORT void TrimLeftWhite(CString& text);
VELMORA_EXPORT void TrimRightWhite(CString& text);
VELMORA_EXPORT int RemoveChars(CString& text, const char* set);
// Byte from[k] becomes to[k], for the positions both texts have.
VELMORA_EXPORT void TranslateChars(CString& text, const char* from, const char* to);
VELMORA_EXPORT void InsertText(CString& text, int pos, CString insert);
// Every occurrence of find becomes with; an empty find changes nothing.
VELMORA_EXPORT void ReplaceString(CString& text, const char* find, const char* with);
VELMORA_EXPORT CString FitToWidth(CString text, unsigned width, char pad, bool cut);

// Cutting pieces out of a text.
VELMORA_EXPORT WORD SplitString(const CString& text, CStringArray& out, CString separators);
VELMORA_EXPORT void SplitIntoArray(CStringArray& out, CString text, CString separators);
VELMORA_EXPORT CString ExtractToken(CString& source, CString separators, CString trimSet);
VELMORA_EXPORT CString ExtractEnclosed(CString& source, CString open, CString close, CString skipSet);
// The n-th piece (from 1) between open and close.
VELMORA_EXPORT CString ExtractBetween(const CString& text, const char* open, const char* close, WORD n);

// Searching and testing.
VELMORA_EXPORT bool StartsWith(const CString& text, CString prefix);
VELMORA_EXPORT bool EndsWith(const CString& text, CString suffix);
VELMORA_EXPORT int FindChar(const CString& text, char c);
VELMORA_EXPORT int Find1252(const CString& text, CString sub);
VELMORA_EXPORT int ReverseFindText(const CString& text, const char* sub);
VELMORA_EXPORT bool IsAsciiText(const CString& text);
VELMORA_EXPORT bool IsAlphaText(const char* text);
VELMORA_EXPORT bool IsDigitText(const char* text);
VELMORA_EXPORT bool IsAlnumText(const char* text);
VELMORA_EXPORT int CountWords(const char* text);
VELMORA_EXPORT int CountWords1252(const char* text);
VELMORA_EXPORT CString GetWordSeparators();
VELMORA_EXPORT int GetTextChecksum(const CString& text);

// Whole string arrays.
VELMORA_EXPORT bool FindStringNoCase(const CStringArray& array, const char* text, int* index);
VELMORA_EXPORT void KeepContaining(CStringArray& array, const char* text);
VELMORA_EXPORT void RemoveEmptyStrings(CStringArray& array);
VELMORA_EXPORT int RightAll(CStringArray& array, int n);
VELMORA_EXPORT int TrimLeftAll(CStringArray& array);
VELMORA_EXPORT int TrimRightAll(CStringArray& array);
// ascending false puts the largest text first.
VELMORA_EXPORT int SortStringArray(CStringArray& array, bool ascending);
