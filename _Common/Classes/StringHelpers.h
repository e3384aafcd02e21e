// Helpers on 8-bit texts (CString) and arrays of them. Texts are in the ANSI
// code page; searches skip the trail bytes of double-byte characters of the
// current multibyte code page, which the ...1252 forms set to 1252.
#pragma once

#include "CString.h"
#include "CStringArray.h"
#include "Types.h"

// Trimming and character removal.
void TrimChar(CString& text, char c);
void TrimChars(CString& text, const char* set);
void TrimLeftWhite(CString& text);
void TrimRightWhite(CString& text);
int RemoveChars(CString& text, const char* set);
// Byte from[k] becomes to[k], for the positions both texts have.
void TranslateChars(CString& text, const char* from, const char* to);
void InsertText(CString& text, int pos, CString insert);
// Every occurrence of find becomes with; an empty find changes nothing.
void ReplaceString(CString& text, const char* find, const char* with);
CString FitToWidth(CString text, unsigned width, char pad, bool cut);

// Cutting pieces out of a text.
WORD SplitString(const CString& text, CStringArray& out, CString separators);
void SplitIntoArray(CStringArray& out, CString text, CString separators);
CString ExtractToken(CString& source, CString separators, CString trimSet);
CString ExtractEnclosed(CString& source, CString open, CString close, CString skipSet);
// The n-th piece (from 1) between open and close.
CString ExtractBetween(const CString& text, const char* open, const char* close, WORD n);

// Searching and testing.
bool StartsWith(const CString& text, CString prefix);
bool EndsWith(const CString& text, CString suffix);
int FindChar(const CString& text, char c);
int Find1252(const CString& text, CString sub);
int ReverseFindText(const CString& text, const char* sub);
bool IsAsciiText(const CString& text);
bool IsAlphaText(const char* text);
bool IsDigitText(const char* text);
bool IsAlnumText(const char* text);
int CountWords(const char* text);
int CountWords1252(const char* text);
CString GetWordSeparators();
int GetTextChecksum(const CString& text);

// Whole string arrays.
bool FindStringNoCase(const CStringArray& array, const char* text, int* index);
void KeepContaining(CStringArray& array, const char* text);
void RemoveEmptyStrings(CStringArray& array);
int RightAll(CStringArray& array, int n);
int TrimLeftAll(CStringArray& array);
int TrimRightAll(CStringArray& array);
// ascending false puts the largest text first.
int SortStringArray(CStringArray& array, bool ascending);
