/*
 * Checks the language table and its lookup functions against fixed expectations. Row turns one
 * LanguageRecord into a single bar-separated line, so each table row can be compared as one
 * string. The lookup cases store each call's result next to the row index it should give. The
 * environment cases use EnvVar to set LC_ALL, LC_MESSAGES and LANG for one case at a time, then
 * put the earlier values back. Row indexes in the later tests refer to the positions that the
 * first test pins down.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "LanguageTable.h"

namespace {

// Gives "name|code|charset|leftToRight|codePage|id", for example "French|FRA|0|1|1252|0x000C". The
// id is written as four upper-case hex digits so that it matches the wanted strings exactly.
std::string Row(const LanguageRecord& r)
{
    // Eight bytes hold "0x", four digits and the terminator for any id up to 0xFFFF.
    char id[8];
    std::snprintf(id, sizeof id, "0x%04X", unsigned(r.langId));
    return std::string(r.name) + "|" + r.code + "|" + std::to_string(r.charset) + "|" +
           std::to_string(r.leftToRight) + "|" + std::to_string(r.codePage) + "|" + id;
}

// Sets or clears an environment variable for the life of a test row.
class EnvVar {
public:
    // Only the name pointer is kept, so the name must outlive the object; the tests pass string
    // literals. A null value unsets the variable instead of setting it.
    EnvVar(const char* name, const char* value) : m_name(name)
    {
        // The earlier value is copied right away, because a later setenv may replace the storage
        // that getenv returned.
        const char* old = std::getenv(name);
        m_had = old != nullptr;
        if (old) m_old = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    // Restores the state found at construction: the old value if there was one, otherwise the
    // variable is removed.
    ~EnvVar()
    {
        if (m_had) setenv(m_name, m_old.c_str(), 1);
        else unsetenv(m_name);
    }

private:
    const char* m_name;
    // Whether the variable existed at all; an existing but empty value counts as existing and is
    // restored as empty.
    bool m_had;
    std::string m_old;
};

}  // namespace

TEST(LanguageTable, TheSixtySixRows)
{
    const char* want[LANGUAGE_COUNT] = {
        "Undefined|XXX|0|1|1252|0x0000",
        "Albanian|ALB|238|1|1250|0x001C",
        "Arabic|ARA|178|0|1256|0x0001",
        "Bahasa|BAH|0|1|1252|0x0000",
        "Belgian|BEL|0|1|1252|0x0000",
        "Brazilian|BRA|0|1|1252|0x0416",
        "Bulgarian|BUL|204|1|1250|0x0002",
        "Castilan|CAS|0|1|1252|0x0000",
        "Catalan|CAT|0|1|1252|0x0003",
        "Chinese|CHI|136|1|936|0x0004",
        "Croato|CRO|238|1|1250|0x001A",
        "Czech|CZE|238|1|1250|0x0005",
        "Danish|DAN|0|1|1252|0x0006",
        "Dutch|DUT|0|1|1252|0x0013",
        "EnglishUK|ANG|0|1|1252|0x0009",
        "EnglishUS|AME|0|1|1252|0x0409",
        "Finnish|FIN|0|1|1252|0x000B",
        "French|FRA|0|1|1252|0x000C",
        "German|ALL|0|1|1252|0x0007",
        "Greek|GRE|161|1|1253|0x0008",
        "Hebrew|HEB|177|0|1255|0x000D",
        "Hungarian|HUN|238|1|1250|0x000E",
        "Icelandic|ICE|0|1|1252|0x000F",
        "Italian|ITA|0|1|1252|0x0010",
        "Japanese|JPN|128|1|932|0x0011",
        "Korean|KOR|129|1|949|0x0412",
        "Norwegian|NOR|0|1|1252|0x0014",
        "Polish|POL|238|1|1250|0x0015",
        "Portugese|POR|0|1|1252|0x0016",
        "Rhaeto|RHA|0|1|1252|0x0000",
        "Romanian|ROM|238|1|1250|0x0018",
        "Russian|RUS|204|1|1251|0x0019",
        "Slovak|SLO|238|1|1250|0x001B",
        "Spanish|ESP|0|1|1252|0x000A",
        "Swedish|SWE|0|1|1252|0x001D",
        "Thai|THA|222|1|874|0x001E",
        "Turkish|TUR|162|1|1254|0x001F",
        "Urdu (Pakistan)|URP|0|0|1252|0x0420",
        "Vietnamese|VIE|163|1|1258|0x002A",
        "ChineseSimp|CHS|134|1|936|0x0804",
        "ChineseTrad|CHT|136|1|950|0x0404",
        "Estonian|EST|186|1|1257|0x0025",
        "PinYin|PIN|134|1|936|0x0804",
        "Kana|KAN|128|1|932|0x0011",
        "Afrikaans|AFR|0|1|1252|0x0036",
        "Basque|BAS|0|1|1252|0x002D",
        "Byelorussian|BYE|204|1|1251|0x0023",
        "Faeroese|FAE|238|1|1250|0x0038",
        "Farsi|FAR|178|0|1256|0x0029",
        "Indonesian|IND|0|1|1252|0x0021",
        "Latvian|LAT|186|1|1257|0x0026",
        "Lithuanian|LIT|186|1|1257|0x0027",
        "Serbian (Latin)|SBL|238|1|1250|0x081A",
        "Serbian (Cyril)|SBC|204|1|1251|0x0C1A",
        "Slovenian|SLV|238|1|1250|0x0024",
        "Ukrainian|UKR|204|1|1251|0x0022",
        "Romaji|RMJ|0|1|1252|0x000C",
        "Azeri (Latin)|AZL|162|1|1254|0x042C",
        "Azeri (Cyrillic)|AZC|204|1|1251|0x082C",
        "Kazak|KAZ|204|1|1251|0x003F",
        "Macedonian|MAS|204|1|1251|0x002F",
        "Malay (Malaysia)|MAM|0|1|1252|0x043E",
        "Swahili|SWA|0|1|1252|0x0041",
        "Tatar|TAT|204|1|1251|0x0044",
        "Uzbek (Latin)|UZL|162|1|1254|0x0443",
        "Uzbek (Cyrillic)|UZC|204|1|1251|0x0843",
    };
    // Compares row by row and tags each failure with its index, so one wrong row does not hide the
    // others.
    for (int i = 0; i < LANGUAGE_COUNT; ++i) EXPECT_EQ(Row(LanguageTable[i]), want[i]) << "row " << i;
}

TEST(LanguageTable, LookUps)
{
    // Each lookup runs while the array is being built and only its result is stored, so every call
    // happens before any check.
    struct Case { const char* name; int got; int want; };
    // Codes match case-insensitively on their first three letters ("FRANCAIS" gives 17). Row 0
    // never matches, so "XXX" gives 0 and id 0 falls through to Bahasa (3). Ids shared by several
    // rows give the earliest row, so 0x000C gives French (17), not Romaji (56).
    const Case cases[] = {
        {"code fra", GetLanguageFromCode("fra"), 17},
        {"code FRA", GetLanguageFromCode("FRA"), 17},
        {"code FRANCAIS", GetLanguageFromCode("FRANCAIS"), 17},
        {"code ANG", GetLanguageFromCode("ANG"), 14},
        {"code ame", GetLanguageFromCode("ame"), 15},
        {"code UZC, the last row", GetLanguageFromCode("UZC"), 65},
        {"code XXX is not looked up", GetLanguageFromCode("XXX"), 0},
        {"code empty", GetLanguageFromCode(""), 0},
        {"code null", GetLanguageFromCode(nullptr), 0},
        {"code shorter than three", GetLanguageFromCode("FR"), 0},
        {"id 0x040C exact", GetLanguageFromLangId(0x040C), 0},
        {"id 0x000C gives French, never Romaji", GetLanguageFromLangId(0x000C), 17},
        {"id 0x0804 gives ChineseSimp before PinYin", GetLanguageFromLangId(0x0804), 39},
        {"id 0x0011 gives Japanese before Kana", GetLanguageFromLangId(0x0011), 24},
        {"id 0 is not looked up in row 0", GetLanguageFromLangId(0), 3},
        {"near 0x040C", GetLanguageFromLangIdNear(0x040C), 17},
        {"near 0x0809", GetLanguageFromLangIdNear(0x0809), 14},
        {"near 0x0409", GetLanguageFromLangIdNear(0x0409), 15},
        {"near 0x0C04", GetLanguageFromLangIdNear(0x0C04), 9},
        {"near 0x0804", GetLanguageFromLangIdNear(0x0804), 39},
        {"near unknown primary", GetLanguageFromLangIdNear(0x0477), 0},
        {"charset of 1251", GetCharsetOfCodePage(1251), 204},
        {"charset of 932", GetCharsetOfCodePage(932), 128},
        {"charset of unknown page", GetCharsetOfCodePage(437), 0},
        {"code page of 238", GetCodePageOfCharset(238), 1250},
        {"code page of 0", GetCodePageOfCharset(0), 1252},
        {"code page of 130", GetCodePageOfCharset(130), 1361},
        {"code page of unknown charset", GetCodePageOfCharset(77), 0},
        {"base of 15", GetBaseLanguage(15), 14},
        {"base of 14", GetBaseLanguage(14), 14},
        {"base of 17", GetBaseLanguage(17), 17},
    };
    // The case name labels any failure.
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(LanguageTable, UserLanguageFromTheEnvironment)
{
    // A null setting means the variable is unset for that case.
    struct Case { const char* name; const char* lcAll; const char* lcMessages; const char* lang; int want; };
    // LC_ALL wins over LC_MESSAGES, which wins over LANG, and an empty value is skipped as if
    // unset. "C", "POSIX" and no setting at all give EnglishUS (15). A locale with no exact row
    // falls back to the first row of its language, so en_AU gives EnglishUK (14).
    const Case cases[] = {
        {"en_AU: same primary language, first row", nullptr, nullptr, "en_AU.UTF-8", 14},
        {"en_US exact", nullptr, nullptr, "en_US.UTF-8", 15},
        {"fr_FR", nullptr, nullptr, "fr_FR.UTF-8", 17},
        {"C", nullptr, nullptr, "C", 15},
        {"POSIX", nullptr, nullptr, "POSIX", 15},
        {"nothing set", nullptr, nullptr, nullptr, 15},
        {"LC_ALL first", "de_DE.UTF-8", "it_IT.UTF-8", "fr_FR.UTF-8", 18},
        {"LC_MESSAGES before LANG", nullptr, "it_IT.UTF-8", "fr_FR.UTF-8", 23},
        {"empty LC_ALL skipped", "", nullptr, "es_ES.UTF-8", 33},
    };
    for (const Case& c : cases) {
        // The three guards are destroyed in reverse order at the end of each iteration, so every
        // case starts from its own three settings and the outside environment is back after the
        // loop.
        EnvVar all("LC_ALL", c.lcAll), messages("LC_MESSAGES", c.lcMessages), lang("LANG", c.lang);
        EXPECT_EQ(GetUserLanguage(), c.want) << c.name;
    }
}
