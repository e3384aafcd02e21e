// The agreement form generator: a noun, adjective or pronoun of the
// sentence made to agree with a gender and number, from its word-table
// record and its lexicon entry (regular endings, ending codes, the entry of
// the other gender, agent nouns, pronouns, derived words).
#include <cstring>
#include <string>

#include "GramitAgreement.h"
#include "GramitLexicon.h"
#include "GramitLookup.h"
#include "GramitMorphology.h"
#include "GramitRules.h"
#include "GramitServices.h"
#include "GramitState.h"
#include "GramitTextCodes.h"

namespace {

// The size of every base and output text; CopyText always writes all of it.
constexpr int kRoom = kGramitInflectRoom;
// Path changes one call may make (the noun and determiner paths call each
// other).
constexpr int kPathLimit = 8;

void CopyText(char* to, const char* from)
{
    // As strncpy to kRoom - 1 bytes, the rest zero, the last byte always zero.
    const size_t length = strnlen(from, kRoom - 1);
    std::memcpy(to, from, length);
    // The zero fill keeps the text NUL-ended and the rest of the buffer zero.
    std::memset(to + length, 0, kRoom - length);
}

// One Inflector serves one call. The target is split into gender bits m_tg (0xC0) and number bits
// m_tn (0x0C). Run picks a path (Noun, Determiner, AgentNoun, Pronoun or Regular), which works on
// the base text m_b and the entry's analysis block, and writes m_out, mostly through Join.
class Inflector {
public:
    Inflector(BYTE target, char* out)
        : m_target(target), m_tg(static_cast<BYTE>(target & 0xC0)), m_tn(static_cast<BYTE>(target & 0x0C)), m_out(out)
    {
    }
    int Run(short w);

private:
    struct Related {
        BYTE marker = 0;
        WORD number = 0;
    };

    bool ReadBlock(DWORD id);
    // A read outside the block gives 0, so tests past its end simply fail.
    BYTE Byte(int i) const { return i >= 0 && i < m_len ? m_block[i] : 0; }
    // Bit 0x01 of an item's first byte marks a 6-byte item, whose bytes 4 and 5 hold an entry
    // number (EntryOf); otherwise the item has 4 bytes.
    int Size(int r) const { return Byte(r) & 0x01 ? 6 : 4; }
    int Next(int r) const { return r + Size(r); }
    bool Kind(int r, BYTE kind) const { return r < m_len && (Byte(r) & 0xE0) == kind; }
    WORD EntryOf(int r) const { return static_cast<WORD>(Byte(r + 4) | Byte(r + 5) << 8); }
    void Remove(int r);
    bool Text(DWORD id, char* to) const;
    Related RelatedOf(DWORD id) const;
    void Regular(BYTE pattern) const;
    int Join();
    int Determiner();
    int Noun();
    int Step15(int r);
    int AgentNoun();
    int Pronoun();

    BYTE m_target, m_tg, m_tn;
    char* m_out;
    // The first 8 bytes of the word's record: byte 0 is the class, byte 2 holds the word's own
    // gender and number bits, and byte 3 bits 0x1C are tested by Noun.
    BYTE m_a[8] = {};
    BYTE m_wg = 0, m_wn = 0;
    DWORD m_n = 0;
    // The derivation number k of Run; 1 also stands for the k ranges 12-16 and 37-56, which Noun
    // sends to AgentNoun. 4 and 5 are refused by Noun and class 4.
    int m_derivation = 0;
    int m_suffix = -1, m_prefix = -1;
    char m_b[kRoom] = {};
    BYTE m_block[kGramitWordAnalysisSize] = {};
    int m_len = 0;
    DWORD m_blockId = kGramitNotFound;
    // m_m is set once the entry in hand agrees in gender with the target. m_f is set when
    // Determiner hands over to Noun.
    bool m_m = false, m_f = false;
    int m_paths = 0;
};

// The result is cached by id: asking again for the same id returns the block as Remove has left
// it, or false again after a failure. Ids from 0x10000 up never have a block.
bool Inflector::ReadBlock(DWORD id)
{
    if (id == m_blockId) return m_len > 0;
    m_blockId = id;
    m_len = 0;
    WORD size = 0;
    const BYTE* p = id < 0x10000 ? GramitEntryAnalysis(id, &size) : nullptr;
    if (!p) return false;
    std::memcpy(m_block, p, size);
    m_len = size;
    return m_len > 0;
}

void Inflector::Remove(int r)
{
    if (r >= m_len) return;
    // The item is cut short where the block ends.
    const int n = Size(r) < m_len - r ? Size(r) : m_len - r;
    std::memmove(m_block + r, m_block + r + n, static_cast<size_t>(m_len - r - n));
    m_len -= n;
}

bool Inflector::Text(DWORD id, char* to) const
{
    to[0] = 0;
    // Ids that do not fit in a WORD give an empty text and false.
    if (id >= 0x10000) return false;
    char word[40] = {};
    (void)GramitWordFromId(static_cast<WORD>(id), word, 0);
    CopyText(to, word);
    return to[0] != 0;
}

// POINTER.LNK's record of entry id (none when the container has none).
Inflector::Related Inflector::RelatedOf(DWORD id) const
{
    Related r;
    BYTE record[3];
    // 3 bytes per entry at 3 * id: a marker, then a little-endian entry number.
    if (!g_nPointerLnkOffset || 3ull * id + 3 > g_nPointerLnkLength ||
        !GramitReadContainer(g_nPointerLnkOffset + 3 * id, record, 3))
        return r;
    r.marker = record[0];
    r.number = static_cast<WORD>(record[1] | record[2] << 8);
    return r;
}

// Pattern 0x60 sets the last letter from the full target: 0x44 'e', 0x48 'a', 0x84 'i', 0x88 'o'.
// Any other pattern gives 'i' for 0x44 and 0x84, and 'e' for 0x48 and 0x88. For example, "rosso"
// with 0x48 and pattern 0x60 becomes "rossa".
void Inflector::Regular(BYTE pattern) const
{
    const size_t n = std::strlen(m_out);
    if (n == 0) return;
    char& last = m_out[n - 1];
    if (pattern == 0x60) {
        switch (m_target) {
        case 0x44: last = 'e'; break;
        case 0x48: last = 'a'; break;
        case 0x84: last = 'i'; break;
        case 0x88: last = 'o'; break;
        default: break;
        }
    } else if (m_target == 0x44 || m_target == 0x84) {
        last = 'i';
    } else if (m_target == 0x48 || m_target == 0x88) {
        last = 'e';
    }
}

// The form is B: the affix joined to it; 1.
int Inflector::Join()
{
    std::string b = m_b;
    std::string affix;
    const char* list = nullptr;
    int index = -1;
    if (m_prefix >= 0) {
        list = g_pPrefixList;
        index = m_prefix;
    } else if (m_suffix >= 0 && g_aTenseMarks[0]) {
        list = reinterpret_cast<const char*>(g_pTenseBlock) + g_aTenseMarks[0] + 101;
        index = m_suffix;
    }
    if (list && g_pTenseBlock) {
        // The index-th NUL-ended text of the list, inside the tense text.
        const char* end = reinterpret_cast<const char*>(g_pTenseBlock) + kGramitTenseTextOffset + g_nTenseTextLength;
        const char* p = list;
        // The list's index-th text is found by skipping NULs inside the tense text. If it runs
        // past the end, the affix stays empty and the output is the unchanged base.
        for (int i = 0; p && p < end && i < index; ++i) {
            const char* nul = static_cast<const char*>(std::memchr(p, 0, static_cast<size_t>(end - p)));
            p = nul ? nul + 1 : nullptr;
        }
        if (p && p < end) {
            const char* stop = static_cast<const char*>(std::memchr(p, 0, static_cast<size_t>(end - p)));
            affix.assign(p, stop ? stop : end);
        }
    }
    std::string out = b;
    if (!affix.empty() && m_prefix >= 0) {
        out = affix + b;
    } else if (!affix.empty() && !b.empty()) {
        std::string s = affix;
        const char last = b.back();
        // The affix takes the base's final vowel. For example, "libro" + "etto" makes the affix
        // "etto" and the base "libr", giving "libretto".
        if (s.size() >= 2 && s[s.size() - 2] == 'i' && (last == 'i' || last == 'e')) {
            s[s.size() - 2] = last;
            s.pop_back();
        } else {
            s.back() = last;
        }
        // Base 'h' + vowel endings lose both letters unless the affix starts with 'i'; after 'c'
        // or 'g', an 'h' is added back before an 'i'-affix. For example, "barca" + "ino" gives
        // "barchina".
        if (b.size() >= 2 && b[b.size() - 2] == 'h' && s[0] != 'i') b.resize(b.size() - 2);
        else b.pop_back();
        out = b;
        if (s[0] == 'i' && last != 'e' && !out.empty() && (out.back() == 'c' || out.back() == 'g')) out += 'h';
        // A letter doubled at the joint is written once.
        out += !out.empty() && s[0] == out.back() ? s.substr(1) : s;
        // An affix with 's' as its third letter takes its final vowel from the full target, as
        // Regular(0x60) does.
        if (affix.size() >= 3 && affix[2] == 's' && !out.empty()) {
            switch (m_target) {
            case 0x44: out.back() = 'e'; break;
            case 0x48: out.back() = 'a'; break;
            case 0x84: out.back() = 'i'; break;
            case 0x88: out.back() = 'o'; break;
            default: break;
            }
        }
    }
    CopyText(m_out, out.c_str());
    return 1;
}

int Inflector::Determiner()
{
    // Each Determiner or Noun call counts against kPathLimit, which ends their mutual recursion
    // with 0.
    if (++m_paths > kPathLimit || !Text(m_n, m_b)) return 0;
    if (!ReadBlock(m_n) || !Kind(0, 0x80)) {
        m_f = true;
        return Noun();
    }
    const BYTE b1 = Byte(1);
    // Ending code 8 keeps the base unchanged.
    if ((b1 & 0x0F) == 8) return Join();
    // With bit 0x10, only string 9002's word and 8-letter words starting 'c' and ending "uno"
    // inflect. Target 0x48 turns the last letter into 'a', 0x88 keeps the base, and any other
    // target gives 0.
    if (b1 & 0x10) {
        char key[256] = {};
        const bool nessuno = GramitLoadString(nullptr, 9002, key) && std::strcmp(m_b, key) == 0;
        const bool ciascuno = m_b[0] == 'c' && std::strlen(m_b) >= 5 && std::strcmp(m_b + 5, "uno") == 0;
        if (!nessuno && !ciascuno) return 0;
        if (m_target == 0x48) {
            m_b[std::strlen(m_b) - 1] = 'a';
            return Join();
        }
        return m_target == 0x88 ? Join() : 0;
    }
    // The ending code comes from byte 1 for 0x48 and 0x40, byte 2 for 0x84 and byte 3 for 0x44;
    // 0x88 keeps the base.
    switch (m_target) {
    case 0x48:
    case 0x40: GramitSetEnding(m_b, b1 & 0x0F); break;
    case 0x84: GramitSetEnding(m_b, Byte(2) & 0x0F); break;
    case 0x44: GramitSetEnding(m_b, Byte(3) & 0x0F); break;
    default: break;
    }
    return Join();
}

int Inflector::AgentNoun()
{
    const size_t n = std::strlen(m_b);
    if (n == 0) return 0;
    // For example, "lettore" gives "lettrice" for 0x48, "lettrici" for 0x44 and "lettori" for
    // 0x84, and stays "lettore" for 0x88.
    if (n >= 4 && std::strcmp(m_b + n - 4, "tore") == 0) {
        if (m_target == 0x44) std::strcpy(m_b + n - 3, "rici");
        else if (m_target == 0x48) std::strcpy(m_b + n - 3, "rice");
        else if (m_target == 0x84) m_b[n - 1] = 'i';
    } else if (m_target == 0x44) {
        if (n >= 2 && (m_b[n - 2] == 'c' || m_b[n - 2] == 'g')) std::strcpy(m_b + n - 1, "he");
        else m_b[n - 1] = 'e';
    } else if (m_target == 0x48) {
        m_b[n - 1] = 'a';
    } else if (m_target == 0x84) {
        if (ReadBlock(m_n)) GramitSetEnding(m_b, Byte(1) & 0x0F);
    }
    return Join();
}

int Inflector::Step15(int r)
{
    // Only items with ending code 11 apply. A number-0x04 target takes the related entry marked
    // 'b' as its base; other targets join the current base.
    if ((Byte(r + 1) & 0x0F) != 11) return 0;
    if (m_tn == 0x04) {
        const Related rel = RelatedOf(m_n);
        if (rel.marker == 'b' && rel.number) Text(rel.number, m_b);
    }
    return Join();
}

int Inflector::Noun()
{
    if (++m_paths > kPathLimit) return 0;
    if (m_derivation == 4 || m_derivation == 5) return 0;  // no user word lists
    if (!Text(m_n, m_b)) return 0;
    // A record with s equal to 0x18 or 0x1C, or a call from Determiner, first looks for the entry
    // of the target's gender.
    const BYTE s = m_a[3] & 0x1C;
    if (m_derivation == 1) return AgentNoun();
    int r = 0;
    if (s == 0x18 || s == 0x1C || m_f) {
        if (!ReadBlock(m_n)) return 0;
        // A leading 4-byte item of kind 0x80 is skipped.
        if (m_len > 6 && Kind(0, 0x80) && !(Byte(0) & 0x01)) r = 4;
        if (r >= m_len) return 0;
        // An item with bit 0x10 agrees unless the target gender is 0x40; one without it agrees
        // unless the target is 0x80.
        const auto agrees = [&](int at) { return (Byte(at) & 0x10) ? m_tg != 0x40 : m_tg != 0x80; };
        m_m = agrees(r);
        // An agreeing 6-byte item whose bits 0x0C are 8 points to another entry, which becomes the
        // current entry with its own block.
        if (m_m && (Byte(r) & 0x01) && (Byte(r) & 0x0C) == 8) {
            m_n = EntryOf(r);
            if (!Text(m_n, m_b) || !ReadBlock(m_n)) return 0;
            r = 0;
        }
        if ((Byte(r) & 0x0C) != 0x0C && m_len > 6) {
            if (m_tg == 0x40 && (Byte(r) & 0x1C) == 4) return Join();
            Remove(r);
            if (Kind(r, 0xC0)) {
                if (((Byte(r) & 0x10) ? 0x80 : 0x40) == m_tg) m_m = true;
            } else if (Kind(r, 0x20)) {
                return Join();
            }
        }
        const int next = Next(r);
        // A pair whose second item has bits 0x0C gives the ending: the first item's code for 0x44,
        // the second's for 0x84; other targets keep the base.
        if (Kind(next, 0xC0) && (Byte(next) & 0x0C) == 0x0C) {
            if (m_target == 0x44) GramitSetEnding(m_b, Byte(r + 1) & 0x0F);
            else if (m_target == 0x84) GramitSetEnding(m_b, Byte(next + 1) & 0x0F);
            return Join();
        }
        if (Byte(r + 2) & 0x01) return AgentNoun();
        // When the word's gender differs from the target, the other entry comes from POINTER.LNK
        // ('m' marker) or from a 6-byte-only block; failing both, Step15 decides.
        if (m_wg == m_tg) {
            m_m = true;
        } else {
            const Related rel = RelatedOf(m_n);
            DWORD other;
            if (rel.number && rel.marker == 'm') other = rel.number;
            else if (m_len == 6) other = EntryOf(r);
            else return Step15(r);
            m_n = other;
            if (!Text(m_n, m_b)) return 0;
            m_m = true;
        }
        r = 0;
    }
    if (!ReadBlock(m_n)) return 0;
    // A leading 0x60 byte is dropped one byte at a time, not as an item; the cached block keeps
    // that change.
    if (Kind(0, 0x60)) {
        std::memmove(m_block, m_block + 1, static_cast<size_t>(m_len - 1));
        --m_len;
    }
    r = 0;
    if (Kind(0, 0xC0) && (Byte(2) & 0x01)) return AgentNoun();
    if (m_len > 4 && Kind(0, 0x80)) {
        r = 4;
        if (Kind(4, 0xC0) && (Byte(6) & 0x01)) return AgentNoun();
        if (Kind(4, 0x80)) r = 5;
    }
    if (r >= m_len) return 0;
    if (Kind(r, 0x80)) return Determiner();
    // Bit 0x20 of byte r + 3 keeps the base, with Regular's 0x60 ending unless Determiner sent the
    // call.
    if (Byte(r + 3) & 0x20) {
        CopyText(m_out, m_b);
        if (!m_f) Regular(0x60);
        return 1;
    }
    if (!m_m) {
        // The word's own text stays.
        if (m_wg != m_tg) return (Byte(r) & 0x0C) == 4 ? 1 : 0;
    } else if (Kind(Next(r), 0xC0) && m_tg == 0x80 && !(Byte(r) & 0x10)) {
        Remove(r);
        if (r >= m_len) return 0;
    }
    const BYTE c = Byte(r) & 0x0C;
    const int next = Next(r);
    // A number-0x08 target joins for items with bits 0x0C set. Items with 0 or 4 give 0; items
    // with 8 join only as part of a pair, or when called from Determiner.
    if (m_tn == 0x08) {
        if (c == 0x0C) return Join();
        if (c == 0 || c == 4) return 0;
        const bool pair = m_len > 6 && Kind(r, 0xC0) && Kind(next, 0xC0) && (Byte(next) & 0x0C) == 0x0C;
        return pair || m_f ? Join() : 0;
    }
    const BYTE e = Byte(r + 1) & 0x0F;
    // For codes 8 and 11, a related entry not marked 'm' supplies the base. Otherwise only items
    // with class bits 0 succeed, taking the next item's ending when there is one.
    if (e == 8 || e == 11) {
        const Related rel = RelatedOf(m_n);
        if (rel.number && rel.marker != 'm') {
            Text(rel.number, m_b);
            return Join();
        }
        if (c != 0) return 0;
        if (m_len > 6 && Kind(r, 0xC0) && Kind(next, 0xC0)) GramitSetEnding(m_b, Byte(next + 1) & 0x0F);
        CopyText(m_out, m_b);
        return 1;
    }
    if (c != 0) GramitSetEnding(m_b, e);
    return Join();
}

int Inflector::Pronoun()
{
    const size_t length = std::strlen(m_out);
    // Four-letter words beginning "ess" take their last letter from the target and always succeed.
    if (length == 4 && std::strncmp(m_out, "ess", 3) == 0) {
        switch (m_target) {
        case 0x44: m_out[3] = 'e'; break;
        case 0x48: m_out[3] = 'a'; break;
        case 0x84: m_out[3] = 'i'; break;
        case 0x88: m_out[3] = 'o'; break;
        default: break;
        }
        return 1;
    }
    int result = 0;
    // A word whose number matches takes the related entry's text when its gender differs. When the
    // gender already matches, it succeeds, and it still takes the related text if byte 0's low
    // bits are 3 and the target is 0x40.
    if (m_wn == m_tn) {
        bool takeRelated = m_wg != m_tg;
        if (!takeRelated) {
            result = 1;
            takeRelated = (Byte(0) & 0x03) == 3 && m_tg == 0x40;
        }
        if (takeRelated) {
            const Related rel = RelatedOf(m_n);
            char text[kRoom];
            if (rel.number && Text(rel.number, text)) {
                CopyText(m_out, text);
                result = 1;
            }
        }
    }
    // These rewrites do not change the result. For example, "colui" becomes "coloro", "costui"
    // becomes "costoro" and "lui" becomes "loro".
    if (m_tn == 0x04) {
        if (length == 5 && m_out[0] == 'c' && m_out[2] == 'l') std::strcpy(m_out + 3, "oro");
        else if (length == 6 && m_out[0] == 'c' && m_out[3] == 't') std::strcpy(m_out + 4, "oro");
        else if (m_out[0] == 'l' && m_out[1] && m_out[2] == 'i') std::strcpy(m_out + 1, "oro");
    }
    return result;
}

int Inflector::Run(short w)
{
    if (w < 0 || w > g_nLastToken || w >= kGramitSentenceWords || !g_pWordTable) return 0;
    const short entry = static_cast<short>(g_aTokenRecord[w]);
    if (entry < 0 || entry >= g_nWordTableCount) return 0;
    const BYTE* record = GramitWordAttr(entry);
    const DWORD at = static_cast<DWORD>(record - g_pWordTable);
    // The copy is shortened when the record lies near the end of the word table.
    std::memcpy(m_a, record, at + sizeof m_a <= kGramitWordTableSize ? sizeof m_a : kGramitWordTableSize - at);
    // The class is the record's first byte, the per-word class of the token.
    const BYTE cls = m_a[0];
    m_wg = m_a[2] & 0xC0;
    m_wn = m_a[2] & 0x0C;
    DWORD n = static_cast<DWORD>(g_aWordLexRef[w]);
    GramitResolveDerivedId(&n);
    // Unless the class is 5, every path starts from the word's own text in out.
    if (cls != 5) CopyText(m_out, GramitWordText(entry));
    BYTE pattern = m_a[1] & 0x60;
    if (n == static_cast<DWORD>(kGramitAgeWord)) pattern = 0x40;
    else if (n == static_cast<DWORD>(kGramitOrdinalWord)) pattern = 0x60;
    else if (n >= static_cast<DWORD>(kGramitSingleLetter) || (n >= 64000 && n <= 65536)) return 0;
    if ((cls == 3 || cls == 4) && (m_a[1] & 0x02)) return 0;
    if (cls == 3 && ((m_a[1] & 0x01) || (m_a[2] & 0x03))) return 0;

    // Derived numbers: base + k * 0x10000. Suffixes of classes 7-16,
    // prefixes of 17-56; 12-16 and 37-56 count as class 1.
    m_n = n;
    // For example, n = 13 * 0x10000 + 120 gives entry 120 with suffix 1 and derivation 1, while k
    // = 3 only records derivation 3.
    if (n >= 0x10000 && n < static_cast<DWORD>(kGramitSingleLetter)) {
        const int k = static_cast<int>(n >> 16);
        m_n = n & 0xFFFF;
        m_derivation = k;
        if (k >= 7 && k <= 11) {
            m_suffix = k - 7;
        } else if (k >= 12 && k <= 16) {
            m_suffix = k - 12;
            m_derivation = 1;
        } else if (k >= 17 && k <= 36) {
            m_prefix = k - 17;
        } else if (k >= 37 && k <= 56) {
            m_prefix = k - 37;
            m_derivation = 1;
        }
    }
    switch (cls) {
    case 3:
        if (pattern) {
            Regular(pattern);
            return 1;
        }
        return Noun();
    case 4:
        if (m_derivation == 4 || m_derivation == 5) return 0;
        if (pattern) {
            Regular(pattern);
            return 1;
        }
        return Determiner();
    case 7: {
        char text[kRoom];
        Text(m_n, text);
        CopyText(m_out, text);
        return 1;
    }
    case 8:
        if (m_n >= 64000) return 0;
        ReadBlock(m_n);
        switch (Byte(0) & 0xE0) {
        // The morphology leaves no derivation mark here: pattern 0x60.
        case 0x20: Regular(0x60); return 1;
        case 0x80: return Determiner();
        case 0xC0: return Noun();
        default: return Pronoun();
        }
    default: return 0;
    }
}

}  // namespace

// Only mode 1 inflects; other modes return 0. out must hold kInflectRoom bytes, since CopyText
// fills that many.
int GramitInflectWord(short w, BYTE target, int mode, WORD /*spare*/, char* out)
{
    if (!out) return 0;
    int result = 0;
    if (mode == 1) {
        Inflector inflector(target, out);
        result = inflector.Run(w);
    }
    // Any output whose third byte is 0x60, including untouched input, is cut to two characters.
    if (out[0] && out[1] && static_cast<BYTE>(out[2]) == 0x60) out[2] = '\0';
    return result;
}
