/*
 * Holds the 66 language records, indexed by language number, and maps course codes, Windows
 * language ids and the user's default id to those numbers. Any look-up that finds nothing gives 0,
 * the undefined language. The id searches scan in table order, so where records share an id the
 * lower number wins: 39 before 42 for 0x0804, and 24 before 43 for 0x0011. Character set and code
 * page conversions do not use the table; they go through the platform's TranslateCharsetInfo.
 */
#include "LanguageTable.h"

#include "CString.h"
#include "CodePage.h"

// Position is the language number, so inserting or reordering rows renumbers languages and changes
// which of two records with the same id a search returns first.
const LanguageRecord LanguageTable[LANGUAGE_COUNT] = {
    {"Undefined", "XXX", 0, 1, 1252, 0x0000},  // 0
    {"Albanian", "ALB", 238, 1, 1250, 0x001C},  // 1
    {"Arabic", "ARA", 178, 0, 1256, 0x0001},  // 2
    {"Bahasa", "BAH", 0, 1, 1252, 0x0000},  // 3
    {"Belgian", "BEL", 0, 1, 1252, 0x0000},  // 4
    {"Brazilian", "BRA", 0, 1, 1252, 0x0416},  // 5
    {"Bulgarian", "BUL", 204, 1, 1250, 0x0002},  // 6
    {"Castilan", "CAS", 0, 1, 1252, 0x0000},  // 7
    {"Catalan", "CAT", 0, 1, 1252, 0x0003},  // 8
    {"Chinese", "CHI", 136, 1, 936, 0x0004},  // 9
    {"Croato", "CRO", 238, 1, 1250, 0x001A},  // 10
    {"Czech", "CZE", 238, 1, 1250, 0x0005},  // 11
    {"Danish", "DAN", 0, 1, 1252, 0x0006},  // 12
    {"Dutch", "DUT", 0, 1, 1252, 0x0013},  // 13
    {"EnglishUK", "ANG", 0, 1, 1252, 0x0009},  // 14
    {"EnglishUS", "AME", 0, 1, 1252, 0x0409},  // 15
    {"Finnish", "FIN", 0, 1, 1252, 0x000B},  // 16
    {"French", "FRA", 0, 1, 1252, 0x000C},  // 17
    {"German", "ALL", 0, 1, 1252, 0x0007},  // 18
    {"Greek", "GRE", 161, 1, 1253, 0x0008},  // 19
    {"Hebrew", "HEB", 177, 0, 1255, 0x000D},  // 20
    {"Hungarian", "HUN", 238, 1, 1250, 0x000E},  // 21
    {"Icelandic", "ICE", 0, 1, 1252, 0x000F},  // 22
    {"Italian", "ITA", 0, 1, 1252, 0x0010},  // 23
    {"Japanese", "JPN", 128, 1, 932, 0x0011},  // 24
    {"Korean", "KOR", 129, 1, 949, 0x0412},  // 25
    {"Norwegian", "NOR", 0, 1, 1252, 0x0014},  // 26
    {"Polish", "POL", 238, 1, 1250, 0x0015},  // 27
    {"Portugese", "POR", 0, 1, 1252, 0x0016},  // 28
    {"Rhaeto", "RHA", 0, 1, 1252, 0x0000},  // 29
    {"Romanian", "ROM", 238, 1, 1250, 0x0018},  // 30
    {"Russian", "RUS", 204, 1, 1251, 0x0019},  // 31
    {"Slovak", "SLO", 238, 1, 1250, 0x001B},  // 32
    {"Spanish", "ESP", 0, 1, 1252, 0x000A},  // 33
    {"Swedish", "SWE", 0, 1, 1252, 0x001D},  // 34
    {"Thai", "THA", 222, 1, 874, 0x001E},  // 35
    {"Turkish", "TUR", 162, 1, 1254, 0x001F},  // 36
    {"Urdu (Pakistan)", "URP", 0, 0, 1252, 0x0420},  // 37
    {"Vietnamese", "VIE", 163, 1, 1258, 0x002A},  // 38
    {"ChineseSimp", "CHS", 134, 1, 936, 0x0804},  // 39
    {"ChineseTrad", "CHT", 136, 1, 950, 0x0404},  // 40
    {"Estonian", "EST", 186, 1, 1257, 0x0025},  // 41
    {"PinYin", "PIN", 134, 1, 936, 0x0804},  // 42
    {"Kana", "KAN", 128, 1, 932, 0x0011},  // 43
    {"Afrikaans", "AFR", 0, 1, 1252, 0x0036},  // 44
    {"Basque", "BAS", 0, 1, 1252, 0x002D},  // 45
    {"Byelorussian", "BYE", 204, 1, 1251, 0x0023},  // 46
    {"Faeroese", "FAE", 238, 1, 1250, 0x0038},  // 47
    {"Farsi", "FAR", 178, 0, 1256, 0x0029},  // 48
    {"Indonesian", "IND", 0, 1, 1252, 0x0021},  // 49
    {"Latvian", "LAT", 186, 1, 1257, 0x0026},  // 50
    {"Lithuanian", "LIT", 186, 1, 1257, 0x0027},  // 51
    {"Serbian (Latin)", "SBL", 238, 1, 1250, 0x081A},  // 52
    {"Serbian (Cyril)", "SBC", 204, 1, 1251, 0x0C1A},  // 53
    {"Slovenian", "SLV", 238, 1, 1250, 0x0024},  // 54
    {"Ukrainian", "UKR", 204, 1, 1251, 0x0022},  // 55
    {"Romaji", "RMJ", 0, 1, 1252, 0x000C},  // 56
    {"Azeri (Latin)", "AZL", 162, 1, 1254, 0x042C},  // 57
    {"Azeri (Cyrillic)", "AZC", 204, 1, 1251, 0x082C},  // 58
    {"Kazak", "KAZ", 204, 1, 1251, 0x003F},  // 59
    {"Macedonian", "MAS", 204, 1, 1251, 0x002F},  // 60
    {"Malay (Malaysia)", "MAM", 0, 1, 1252, 0x043E},  // 61
    {"Swahili", "SWA", 0, 1, 1252, 0x0041},  // 62
    {"Tatar", "TAT", 204, 1, 1251, 0x0044},  // 63
    {"Uzbek (Latin)", "UZL", 162, 1, 1254, 0x0443},  // 64
    {"Uzbek (Cyrillic)", "UZC", 204, 1, 1251, 0x0843},  // 65
};

namespace {

// Makes two passes from first. The first pass wants the exact id, the second only the same primary
// language. For example, 0x0816 has no exact row, and its primary language first appears at record
// 5 (0x0416), ahead of 28 (0x0016), so the result is 5.
BYTE FindNear(WORD langId, int first)
{
    for (int i = first; i < LANGUAGE_COUNT; ++i)
        if (LanguageTable[i].langId == langId) return static_cast<BYTE>(i);
    for (int i = first; i < LANGUAGE_COUNT; ++i)
        if (PRIMARYLANGID(LanguageTable[i].langId) == PRIMARYLANGID(langId)) return static_cast<BYTE>(i);
    return 0;
}

}  // namespace

BYTE GetLanguageFromCode(const char* code)
{
    // A null code gives the undefined language instead of being read.
    if (!code) return 0;
    // Only three characters are compared, so "italiano" gives 23. A code shorter than three, such
    // as "IT", matches no record.
    CString key = CString(code).Left(3);
    key.MakeUpper();
    // The loop starts at 1, so "XXX" gives 0 through the fallback, not through a match.
    for (int i = 1; i < LANGUAGE_COUNT; ++i)
        if (key == LanguageTable[i].code) return static_cast<BYTE>(i);
    return 0;
}

BYTE GetLanguageFromLangId(WORD langId)
{
    // Record 0 is left out, so the id 0x0000 gives record 3, the first later row with that id.
    for (int i = 1; i < LANGUAGE_COUNT; ++i)
        if (LanguageTable[i].langId == langId) return static_cast<BYTE>(i);
    return 0;
}

BYTE GetLanguageFromLangIdNear(WORD langId)
{
    // Starting at 1 here means an id with primary language 0 lands on record 3.
    return FindNear(langId, 1);
}

BYTE GetUserLanguage()
{
    // Starting at 0 lets a user id of 0x0000 give record 0.
    return FindNear(GetUserDefaultLangID(), 0);
}

BYTE GetCharsetOfCodePage(WORD codePage)
{
    CHARSETINFO info{};
    // A code page the platform does not know gives 0.
    if (!TranslateCharsetInfo(DWORD(codePage), &info, TCI_SRCCODEPAGE)) return 0;
    return static_cast<BYTE>(info.ciCharset);
}

WORD GetCodePageOfCharset(BYTE charset)
{
    CHARSETINFO info{};
    if (!TranslateCharsetInfo(DWORD(charset), &info, TCI_SRCCHARSET)) return 0;
    return static_cast<WORD>(info.ciACP);
}

BYTE GetBaseLanguage(BYTE language)
{
    // For example, 15 gives 14, while 14 and 23 come back unchanged.
    return language == 15 ? 14 : language;
}
