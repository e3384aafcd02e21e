/*
 * Builds the text layout's break-character sets from glyph lists, converting each glyph to its
 * byte code in the list's code page. The constructor merges lists into three sets per script
 * (breaks, not at line end, not at line start), and ForCharset picks the three sets for a Windows
 * character set. The single instance comes from Get, so every caller shares sets built once.
 */
#include "CBreakChars.h"

#include <algorithm>

#include "CodePage.h"

namespace {

// A list holds either raw bytes, when codePage is 0, or glyphs to convert; BuildList reads the
// bytes when they are present.
struct GlyphList {
    char name;
    UINT codePage;  // 0: the bytes are the codes
    const char* bytes;
    const char16_t* glyphs;
};

// Each list as its glyphs, converted through the code page named.
const GlyphList kLists[] = {
    {'A', 0, "_ \t\n,;.?!\"0123456789$#&`()[]*+/:<>=\\|{}%", nullptr},
    {'B', 1252, nullptr, u"¿¡«»½¼°"},
    {'C', 0, "([<{", nullptr},
    {'D', 0, "!%),-.:;?]>}", nullptr},
    {'E', 932, nullptr, u"０１２３４５６７８９"},
    {'F', 932, nullptr, u"$([\\{｢‘“（〔［｛〈《「『【￥＄￡\u3000"},
    {'G', 932, nullptr, u"!%),.?]}｡｣､･ﾞﾟ、。，．・：；？！゛゜’”）〕］｝〉》」』】°′″℃￠％‰"},
    {'H', 932, nullptr, u"ｧｨｩｪｫｬｭｮｯｰヽヾゝゞ々ーぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ"},
    {'I', 950, nullptr, u"([{（︵｛︷〔︹【︻《︽〈︿「﹁『﹃﹙﹛﹝‘“〝‵"},
    {'J', 950, nullptr,
     u"!),.:;?]}，、。．‧；：？！︰…‥﹐﹑﹒·﹔﹕﹖﹗｜–︱—︳╴︴﹏）︶｝︸〕︺】︼》︾〉﹀」﹂』﹄﹚﹜﹞’”〞′"},
    {'K', 936, nullptr, u"([{‘“〔〈《「『〖【（．０１２３４５６７８９［｛"},
    {'L', 936, nullptr, u"!),.:;?]}、。·ˉˇ¨〃々—～‖…’”〕〉》」』〗】∶！＂＇），．：；？］｀｜｝"},
    {'M', 949, nullptr, u"([\\{‘“〔〈《「『【＄（［￦｛"},
    {'N', 949, nullptr, u"!%),.:;?]}、’”〕〉》」』】°′″℃￠！％），．：；？￦］｝"},
};

// Merges the named lists in order. Codes found in more than one list are kept once.
CBreakChars::CSet Union(std::initializer_list<char> lists)
{
    CBreakChars::CSet set;
    for (char list : lists) set.Add(CBreakChars::BuildList(list));
    return set;
}

}  // namespace

// Inserting at the lower_bound keeps m_codes ascending and free of duplicates, which Contains'
// binary search needs. Each insert can shift the whole vector.
void CBreakChars::CSet::Add(WORD code)
{
    auto at = std::lower_bound(m_codes.begin(), m_codes.end(), code);
    if (at == m_codes.end() || *at != code) m_codes.insert(at, code);
}

void CBreakChars::CSet::Add(const CSet& other)
{
    for (WORD code : other.m_codes) Add(code);
}

bool CBreakChars::CSet::Contains(WORD code) const
{
    return std::binary_search(m_codes.begin(), m_codes.end(), code);
}

// A letter that names no list gives an empty set.
CBreakChars::CSet CBreakChars::BuildList(char list)
{
    CSet set;
    for (const GlyphList& g : kLists) {
        if (g.name != list) continue;
        if (g.bytes) {
            // Each byte is its own code, cast through BYTE so values above 127 stay positive.
            for (const char* p = g.bytes; *p; ++p) set.Add(static_cast<BYTE>(*p));
            return set;
        }
        for (const char16_t* p = g.glyphs; *p; ++p) {
            char bytes[4] = {};
            BOOL usedDefault = FALSE;
            // Converts one UTF-16 unit at a time. usedDefault is set when the code page has no
            // mapping for the glyph, and such glyphs are skipped rather than added as the default
            // character.
            int n = WideCharToMultiByte(g.codePage, 0, p, 1, bytes, sizeof bytes, nullptr, &usedDefault);
            if (usedDefault || n < 1 || n > 2) continue;  // not in the code page
            // Double-byte codes are lead × 256 + trail: lead 0x82 with trail 0xA0 gives 0x82A0.
            set.Add(n == 1 ? WORD(BYTE(bytes[0])) : MAKEWORD(BYTE(bytes[1]), BYTE(bytes[0])));
        }
        return set;
    }
    return set;
}

// Slot 0 holds the breaks, slot 1 the characters not allowed at line end and slot 2 those not
// allowed at line start, in the order ForCharset hands them out. Every script's breaks include
// list A.
CBreakChars::CBreakChars()
{
    m_japanese[0] = Union({'A', 'E', 'F', 'G'});
    m_japanese[1] = BuildList('F');
    m_japanese[2] = Union({'G', 'H'});
    m_korean[0] = Union({'A', 'M', 'N'});
    m_korean[1] = BuildList('M');
    m_korean[2] = BuildList('N');
    m_simplified[0] = Union({'A', 'K', 'L'});
    m_simplified[1] = BuildList('K');
    m_simplified[2] = BuildList('L');
    m_traditional[0] = Union({'A', 'I', 'J'});
    m_traditional[1] = BuildList('I');
    m_traditional[2] = BuildList('J');
    m_westernBreaks = Union({'A', 'B'});
    m_westernNotAtEnd = BuildList('C');
    m_westernNotAtStart = BuildList('D');
}

const CBreakChars& CBreakChars::Get()
{
    // A function-local static is built on the first call, and the language makes that
    // initialisation run only once even with several threads.
    static const CBreakChars sets;
    return sets;
}

// The returned pointers point into this object, so they stay valid as long as it does, which for
// Get() is the whole process.
CBreakChars::Rules CBreakChars::ForCharset(BYTE charSet) const
{
    const CSet* sets;
    switch (charSet) {
    case SHIFTJIS_CHARSET: sets = m_japanese; break;
    case HANGUL_CHARSET: sets = m_korean; break;
    case GB2312_CHARSET: sets = m_simplified; break;
    case CHINESEBIG5_CHARSET: sets = m_traditional; break;
    default: return Rules{&m_westernBreaks, &m_westernNotAtEnd, &m_westernNotAtStart};
    }
    return Rules{&sets[0], &sets[1], &sets[2]};
}
