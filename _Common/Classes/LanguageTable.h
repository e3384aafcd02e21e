// The fixed table of the system's 66 languages and the look-ups on it.
#pragma once

#include "Export.h"

#include "Types.h"

// One language: its English name, three-letter course code, font character
// set, writing direction, code page of its 8-bit texts and Windows language id.
struct VELMORA_EXPORT LanguageRecord {
    char name[17];
    char code[4];
    BYTE charset;
    BYTE leftToRight;
    WORD codePage;
    WORD langId;
};

constexpr int LANGUAGE_COUNT = 66;

// Indexed by the language number; 0 is the undefined language.
extern VELMORA_EXPORT const LanguageRecord LanguageTable[LANGUAGE_COUNT];

// First three characters of code, upper-cased, against the codes of records 1 to 65.
VELMORA_EXPORT BYTE GetLanguageFromCode(const char* code);
// The first of records 1 to 65 with that exact language id.
VELMORA_EXPORT BYTE GetLanguageFromLangId(WORD langId);
// The exact id first, then the first record with the same primary language.
VELMORA_EXPORT BYTE GetLanguageFromLangIdNear(WORD langId);
// The same search for the user's default language id, over records 0 to 65.
VELMORA_EXPORT BYTE GetUserLanguage();
// Character set <-> ANSI code page; 0 when unknown.
VELMORA_EXPORT BYTE GetCharsetOfCodePage(WORD codePage);
VELMORA_EXPORT WORD GetCodePageOfCharset(BYTE charset);
// American English (15) gives British English (14); any other number is kept.
VELMORA_EXPORT BYTE GetBaseLanguage(BYTE language);
