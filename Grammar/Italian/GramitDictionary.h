// The paged dictionaries (a page file .ODC and an index .ODX in the
// container) with their page caches; slot 1 holds the errata list
// "errata00", misspellings the engine knows.
#pragma once

#include "Types.h"

inline constexpr DWORD kGramitDictionarySignature = 0x710821DC;
inline constexpr LONG kGramitDictionaryFound = 10000001;
inline constexpr int kGramitNoPage = 101;

void GramitSetDictionary(int slot, const char* name, int inContainer);
// 1 when the slot is open afterwards.
int GramitOpenDictionary(int slot);
void GramitCloseDictionary(int slot);
void GramitOpenErrata();
void GramitCloseErrata();
// The cached page of bucket k, or 101 when it has none (or none that a
// cache can hold).
int GramitLoadPage(int slot, int bucket);
// 10000001 when found in the slot(s) of g_bDictionarySelector, else 16000000;
// a word of slot 1 leaves its data byte as the analysis.
LONG GramitLookupDictionary(const char* word);
short GramitIsErrataWord(const char* word);
void GramitGetDictionaryForm(int slot, LONG value, char* out);
// The extended 5-bit packing of up to 24 characters into out[15]; the
// bytes used.
int GramitPackExtended(const char* text, BYTE out[15]);
