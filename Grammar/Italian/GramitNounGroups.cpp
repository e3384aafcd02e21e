/*
 * Cuts the sentence's analysed words into agreement groups and checks each one. Segment walks the
 * words and lets Build take each group. Build records per group its start, its head (the last
 * voting word), the voted agreement code, a disagreement flag, its noun count and whether a class
 * 5 word follows it. Run then passes each group in order to Check, which may move the start,
 * withhold the head from filling, or report through Plain, Corrected or Rule2504. Fill then writes
 * the missing gender and number into the group's words. The per-group arrays live in heap blocks
 * made beforehand and are shared by these steps through the index g.
 */
#include "GramitNounGroups.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "GramitAgreement.h"
#include "GramitArticles.h"
#include "GramitChecks.h"
#include "GramitRulePasses.h"
#include "GramitRules.h"
#include "GramitState.h"
#include "GramitTextServices.h"
#include "GramitTokenTable.h"

namespace {

// Segment stops at 150 groups, the size of the per-group blocks. Build cuts a group after 500
// positions, the size of the position block.
constexpr int kMaxGroups = 150;
constexpr int kPositionRoom = 500;

BYTE Class(int w) { return GramitRuleClass(w); }
BYTE Byte(int w, int k) { return GramitRuleByte(w, k); }
// The agreement code keeps gender in 0xC0 (0x80 masculine, 0x40 feminine) and number in 0x0C (0x08
// singular, 0x04 plural). A pair with both bits set, as in 0xCC, counts for neither side in
// Build's vote.
BYTE A(int w) { return Byte(w, 2) & 0xCC; }
bool Agree(BYTE x, BYTE y) { return GramitCodesAgree(x, y) != 0; }
bool Joined(int w) { return Class(w) == 2 && Byte(w, 3) == 'a'; }
bool Key(int w, int n) { return GramitRuleIsKey(w, n) != 0; }
bool NumeralAdjective(int w) { return Class(w) == 4 && Byte(w, 3) == 'n'; }

// A noun of subtype 3, or of subtype 1 with byte 3's low bits 2.
bool SpecialNoun(int w)
{
    const BYTE subtype = Byte(w, 2) & 3;
    return Class(w) == 3 && (subtype == 3 || (subtype == 1 && (Byte(w, 3) & 3) == 2));
}

// Whether a word carries an agreement that the vote and the disagreement tests take into account.
// For class 1, it does unless keys 54 and 4 pair it with the next word. For class 3 and 4, byte
// 1's 0x80 flag excludes the word. For class 8, byte 4 must be 's' or 'a'.
bool Agreeing(int w)
{
    switch (Class(w)) {
    case 1: return !Key(w, 54) && !Key(w + 1, 4);
    case 2: return Byte(w, 3) == 'a';
    case 3: return !(Byte(w, 1) & 0x80) && Byte(w, 2) != 3;
    case 4: return !(Byte(w, 1) & 0x80);
    case 8: return Byte(w, 4) == 's' || Byte(w, 4) == 'a';
    default: return false;
    }
}

// An adjective in -e the lexicon also lists as a noun, singular, after a
// plural noun and ending its group: a noun in apposition (punti base),
// which names the noun without agreeing with it.
bool Apposition(int j, bool last)
{
    if (!last || j < 1 || Class(j) != 4 || Class(j - 1) != 3 || GramitRuleSign(j - 1)) return false;
    const WORD length = GramitRuleLength(j);
    if (length == 0 || std::strlen(GramitRuleText(j)) < length || GramitRuleText(j)[length - 1] != 'e') return false;
    if ((Byte(j, 2) & 0x0C) != 0x08 || (Byte(j - 1, 2) & 0x0C) != 0x04) return false;
    const GramitTokenEntry e = GramitTokenAnalysis(static_cast<short>(j));
    // Walks the word's readings in the token table. A reading whose first byte has top bits 110 is
    // the other listing that makes the apposition. A size of zero ends the walk so it cannot
    // stall.
    for (WORD at = 0; e.a && at < e.n;) {
        if ((e.a[at] & 0xE0) == 0xC0) return true;
        const WORD size = GramitReadingSize(e.a, at, e.n);
        if (size == 0) break;
        at = static_cast<WORD>(at + size);
    }
    return false;
}

// A class 2 word opens a group unless its sign is a parenthesis. It also does not open one when
// its sign is a quote mark that the next word does not repeat.
bool StartsGroup(int i)
{
    switch (Class(i)) {
    case 3: return !SpecialNoun(i);
    case 1: case 4: return true;
    case 2: {
        const BYTE sign = GramitRuleSign(i);
        return sign != '(' && sign != ')' && !(sign == '"' && GramitRuleSign(i + 1) != '"');
    }
    default: return false;
    }
}

bool Adverbial(int w) { return GramitRuleAdverbial(w) != 0; }

// Whether the group that holds p (nouns nouns and pronouns so far) ends
// before the word after it.
bool EndsAfter(int p, int nouns)
{
    // The tests run in order and look at p, the next word n, and at times n+1 and n+2. The first
    // that holds ends the group before n; when none holds, the group grows by n.
    const int n = p + 1;
    const bool noun = nouns != 0;
    const BYTE cp = Class(p), cn = Class(n);
    const BYTE sp = GramitRuleSign(p);
    if (cp == 4 && sp == ',' && !noun && cn == 3) return true;
    if (cn == 5) return true;
    // A class 1 or 2 word next ends the group, unless no noun is in yet and p is a numeral
    // adjective.
    if ((cn == 1 || cn == 2) && (noun || !NumeralAdjective(p))) return true;
    if (cn == 8 && (cp == 6 || sp || noun || (cp == 4 && Byte(p, 3) != 'n'))) return true;
    if (cp == 8 && !(cn == 4 && n == g_nLastToken)) return true;
    if (SpecialNoun(n)) return true;
    if (cn == 6 && (Byte(n, 2) != 'c' || (Byte(n, 1) & 0x01) || GramitRuleText(n)[0] == 'o')) return true;
    if (sp && std::strchr(":;.()", sp)) return true;
    if (cn == 7 && Byte(n, 2) == 't') return true;
    // Once a noun is in, a further noun joins only when it comes straight after an unpunctuated
    // noun and is the second. A third noun, or a noun after an adjective, ends the group.
    if (cn == 3 && noun && (cp != 3 || sp == ',' || nouns == 2)) return true;
    // An adjective with a comma after it ends its group before an adverb too
    // (grazie mille, molto gentile).
    if (cn == 7 && (cp == 3 || cp == 4) && sp == ',') return true;
    // An adjective between two nouns that agrees with the second noun and not the first starts the
    // second noun's group.
    if (cn == 4 && cp == 3 && Class(n + 1) == 3 && !GramitRuleSign(n) && !Agree(A(n), A(p)) && Agree(A(n), A(n + 1)))
        return true;
    if (NumeralAdjective(n) && NumeralAdjective(n + 1)) return true;
    if (n > 2 && NumeralAdjective(p) && NumeralAdjective(p - 1)) return true;
    if (cn == 4 && cp == 4 && Byte(p, 3) != 'n' && Class(p - 1) == 3 && !Agree(A(n), A(p - 1))) return true;
    if (cn == 4 && cp == 3 && sp && !Agree(A(n), A(p - 1))) return true;
    if (cn == 10 || (Key(n, 42) && Key(p, 43))) return true;
    // prima di after a noun is the locution, not the adjective (le mani prima
    // di mangiare).
    if ((cp == 3 || cp == 4) && Adverbial(n)) return true;
    if (cn == 2 && Byte(n, 3) != 'a') return true;
    // In noun, noun, adjective, when the adjective agrees only with the second noun, the cut falls
    // between the two nouns.
    if (cp == 3 && cn == 3 && Class(n + 1) == 4 && !Agree(A(n + 1), A(p)) && Agree(A(n + 1), A(n))) return true;
    if (cn == 6 && noun && Class(n + 1) == 4 && (Class(n + 2) == 3 || Class(n + 2) == 8)) return true;
    if (cn == 6 && NumeralAdjective(n + 1) && noun) return true;
    return false;
}

// The first letter, or all letters, in capitals as the replaced text has.
std::string Capitals(std::string text, const char* replaced)
{
    // Only A-Z count as capitals. For example, "la" written over "Gli" gives "La", and over "GLI"
    // gives "LA". A one-letter replaced text can only give a leading capital.
    const auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
    if (!upper(replaced[0])) return text;
    const bool all = upper(replaced[1]);
    for (size_t i = 0; i < text.size() && (all || i == 0); ++i)
        if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - 32);
    return text;
}

bool EndsWithApostrophe(const std::string& s) { return !s.empty() && s.back() == '\''; }

class NounGroups {
public:
    NounGroups()
        : m_position(reinterpret_cast<BYTE*>(g_apHeapBuffers[0])),
          m_start(reinterpret_cast<WORD*>(g_apHeapBuffers[1])),
          m_head(reinterpret_cast<WORD*>(g_apHeapBuffers[2])),
          m_agreement(reinterpret_cast<BYTE*>(g_apHeapBuffers[3])),
          m_disagrees(reinterpret_cast<BYTE*>(g_apHeapBuffers[4])),
          m_nouns(reinterpret_cast<BYTE*>(g_apHeapBuffers[5])),
          m_verbFollows(reinterpret_cast<BYTE*>(g_apHeapBuffers[6]))
    {
    }
    bool Ready() const { return m_position && m_start && m_head && m_agreement && m_disagrees && m_nouns && m_verbFollows; }
    void Run();

private:
    void Segment();
    // Builds the group from s; the index the scan goes on from.
    int Build(int s);
    // Checks group g; false when the rule must end.
    bool Check(int g);
    void Fill(int g);
    bool Plain(int first, int h, int focus, WORD message);
    bool Corrected(int g, int focus, WORD message);
    bool Rule2504(int g);
    std::string Correction(int g, WORD& message, int& focus);

    // Blocks of the opening: 500 bytes (positions, starts and heads as
    // 16-bit word indices), 150 bytes (one byte per group).
    BYTE* m_position;
    WORD* m_start;
    WORD* m_head;
    BYTE* m_agreement;
    BYTE* m_disagrees;
    BYTE* m_nouns;
    BYTE* m_verbFollows;
    int m_count = 0;
};

// A false Check stops the whole rule and leaves that group and any later group unfilled.
void NounGroups::Run()
{
    Segment();
    for (int g = 0; g < m_count; ++g) {
        if (!Check(g)) return;
        Fill(g);
    }
}

// Build takes each group and returns the word where the scan resumes. A class 5 word between
// groups sets m_verbFollows on the group before it. Check reads that flag as a break between that
// group and the next.
void NounGroups::Segment()
{
    m_count = 0;
    int i = 0;
    while (i <= g_nLastToken && i < kGramitSentenceWords && m_count < kMaxGroups) {
        m_verbFollows[m_count] = 0;
        // "di solito" is an adverb (usually), no group: the words after it
        // make their own (di solito spazi o tabulazioni).
        if (Class(i) == 2 && std::strcmp(GramitRuleText(i), "di") == 0 &&
            std::strcmp(GramitRuleText(i + 1), "solito") == 0 && !GramitRuleSign(i)) {
            i += 2;
            continue;
        }
        if (StartsGroup(i)) {
            i = Build(i);
        } else if (Class(i) == 5) {
            if (m_count > 0) m_verbFollows[m_count - 1] = 1;
            // When byte 5 has both 0x06 bits, the class 4 word after the class 5 word is passed
            // over and opens no group.
            const bool both = (Byte(i, 5) & 0x06) == 0x06;
            ++i;
            // A cardinal before its noun is no predicate (ci sono tre gatti).
            if (both && Class(i) == 4 && !(Byte(i, 3) == 'c' && Class(i + 1) == 3)) ++i;
        } else {
            ++i;
        }
    }
}

int NounGroups::Build(int s)
{
    // m_position[k] is the vote of word s+k. A value of 0 gives the word no say and rules it out
    // as head. A value of 0xCC lets the word be head without voting either way.
    int nouns = 0;
    int k = 0;
    const int last = g_nLastToken < kGramitSentenceWords ? g_nLastToken : kGramitSentenceWords - 1;
    for (;; ++k) {
        const int j = s + k;
        if (Class(j) == 3 || Class(j) == 8) ++nouns;
        BYTE value = 0;
        if (Agreeing(j)) {
            value = A(j) ? A(j) : 0xCC;
            // A cardinal after its noun names it (il binario tre): no vote.
            if (Class(j) == 4 && Byte(j, 3) == 'c' && k > 0 && Class(j - 1) == 3) value = 0xCC;
            if (k > 0 && Apposition(j, j >= last || Class(j + 1) > 4 || GramitRuleSign(j))) value = 0xCC;
            if (Class(j) == 3) {
                // From the second noun on, a noun neither votes nor can become head.
                if (nouns > 1) value = 0;
                // A key-19 noun after a class 6 word is set to masculine singular when it
                // disagrees with 0x88. One that already agrees with 0x88 drops out of the vote.
                if (Key(j, 19) && Class(j - 1) == 6) {
                    if (!Agree(Byte(j, 2), 0x88)) {
                        GramitRuleSetAgreement(j, 0x88);
                        value = 0x88;
                    } else {
                        value = 0;
                    }
                }
            }
        }
        m_position[k] = value;
        // The loop stops at the last word, at the end of the position block, or where EndsAfter
        // cuts. k is then the group's last position.
        if (j >= last || k + 1 >= kPositionRoom || EndsAfter(j, nouns)) break;
    }
    int next = s + k + 1;
    // An adjective that agrees with the noun or adjective after it goes with
    // what follows.
    const int e = s + k;
    if (k >= 1 && Class(e) == 4 && !GramitRuleSign(e) && (Byte(e, 3) != 'n' || Class(e - 1) == 7) &&
        (Class(e + 1) == 3 || Class(e + 1) == 4) && nouns && Agree(Byte(e, 2), Byte(e + 1, 2))) {
        --k;
        next = e;
    }
    // The head is the last position that has a vote.
    int head = -1;
    for (int p = k; p >= 0; --p)
        if (m_position[p]) {
            head = p;
            break;
        }
    const int g = m_count;
    // With no head past the first word, the group is that one word, and only if it agrees at all.
    // Its own code is then the agreement and it cannot disagree. Otherwise no group is made and
    // the scan goes on from next.
    if (head <= 0) {
        if (!Agreeing(s)) return next;
        m_start[g] = static_cast<WORD>(s);
        m_head[g] = static_cast<WORD>(s);
        m_agreement[g] = A(s);
        m_disagrees[g] = 0;
    } else {
        int masculine = 0, feminine = 0, singular = 0, plural = 0;
        for (int p = 0; p <= head; ++p) {
            const BYTE v = m_position[p];
            if (!v) continue;
            // Nouns count twice. Worked: la (0x48), casa (noun, 0x48), bianchi (0x84) give
            // feminine 3 against masculine 1 and singular 3 against plural 1. The agreement is
            // therefore 0x48, and bianchi marks the group as disagreeing.
            const int weight = Class(s + p) == 3 ? 2 : 1;
            if ((v & 0xC0) == 0x80) masculine += weight;
            if ((v & 0xC0) == 0x40) feminine += weight;
            if ((v & 0x0C) == 0x08) singular += weight;
            if ((v & 0x0C) == 0x04) plural += weight;
        }
        // A tie goes to masculine or singular when that side has any vote. With no votes on either
        // side, the bits stay empty.
        const BYTE gender = feminine > masculine ? 0x40 : masculine ? 0x80 : 0;
        const BYTE number = plural > singular ? 0x04 : singular ? 0x08 : 0;
        const BYTE agreement = static_cast<BYTE>(gender | number);
        BYTE disagrees = 0;
        for (int p = 0; p <= head; ++p)
            if (Agreeing(s + p) && !Agree(agreement, m_position[p])) disagrees = 1;
        m_start[g] = static_cast<WORD>(s);
        m_head[g] = static_cast<WORD>(s + head);
        m_agreement[g] = agreement;
        m_disagrees[g] = disagrees;
    }
    m_nouns[g] = static_cast<BYTE>(nouns);
    ++m_count;
    // Clears the next group's flag so that a class 5 word after this group can set it.
    if (m_count < kMaxGroups) m_verbFollows[m_count] = 0;
    return next;
}

// Rule 2501 is a report without correction over the words first to h. The word indices are turned
// into word-table entries for the report.
bool NounGroups::Plain(int first, int h, int focus, WORD message)
{
    g_nRuleNumber = 2501;
    std::strcpy(g_szCorrection, "[]");
    g_nFirstMatch = g_nSpanFirst = GramitRuleEntry(first);
    g_nSpanLast = g_nReportCursor = GramitRuleEntry(h);
    g_nFocusWord = GramitRuleEntry(focus);
    g_nMessageIndex = message;
    return GramitReportCheck() == 0;
}

bool NounGroups::Corrected(int g, int focus, WORD message)
{
    const int s = m_start[g], h = m_head[g];
    const BYTE agreement = m_agreement[g];
    int counted = 0;
    // Counts the words a rewrite would have to touch. Four or more give rule 2502 in place of a
    // rewrite: a report with no correction and message 127.
    for (int u = s; u <= h; ++u) {
        const BYTE c = Class(u);
        if ((c == 1 && !(Key(u, 54) && Key(u + 1, 4))) || Joined(u) ||
            (c == 3 && !(Byte(u, 1) & 0x80) && Byte(u, 2) != 3) ||
            (c == 8 && (Byte(u, 4) == 's' || Byte(u, 4) == 'a')) ||
            (c == 4 && !(Byte(u, 1) & 0x80) && !Agree(A(u), agreement)))
            ++counted;
    }
    g_nFirstMatch = g_nSpanFirst = GramitRuleEntry(s);
    g_nSpanLast = g_nReportCursor = GramitRuleEntry(h);
    if (counted >= 4) {
        g_nRuleNumber = 2502;
        std::strcpy(g_szCorrection, "[]");
        g_nFocusWord = 0;
        g_nMessageIndex = 127;
        return GramitReportCheck() == 0;
    }
    // A group made of only an adjective and a class 8 word takes message 203.
    if (h == s + 1 && Class(s) == 4 && Class(h) == 8) message = 203;
    // Correction runs before focus and message are stored because it may change both, setting
    // message 189 and an earlier focus in the key-19 case.
    const std::string correction = Correction(g, message, focus);
    std::snprintf(g_szCorrection, sizeof g_szCorrection, "%s", correction.c_str());
    g_nRuleNumber = 2503;
    g_nFirstMatch = g_nSpanFirst = GramitRuleEntry(s);
    g_nSpanLast = g_nReportCursor = GramitRuleEntry(h);
    g_nFocusWord = GramitRuleEntry(focus);
    g_nMessageIndex = message;
    g_bNoCaseAdjust = 1;
    const bool go = GramitReportCheck() == 0;
    // A report without alternatives leaves the one-shot flag set.
    g_bNoCaseAdjust = 0;
    return go;
}

// Builds "[a|b|...]". For each word that can carry another agreement, it derives alternative codes
// and rewrites the whole group in each. It keeps only rewrites that differ from the written text
// and from one another, so a group with none gives "[]".
std::string NounGroups::Correction(int g, WORD& message, int& focus)
{
    const int s = m_start[g], h = m_head[g];
    std::string out = "[";
    // The group as written is no alternative of itself.
    std::string written;
    for (short e = GramitRuleEntry(s); e >= 0 && e <= GramitRuleEntry(h); ++e) written += GramitWordWritten(e);
    std::vector<std::string> kept = {written};
    for (int t = s; t <= h; ++t) {
        const BYTE c = Class(t);
        if (!((c == 4 && !(Byte(t, 1) & 0x02) && Byte(t, 3) != 'c') || c == 8 || c == 3 || c == 1 || Joined(t))) continue;
        BYTE target = A(t);
        // A word without agreement that follows an article or an articulated preposition takes
        // that word's code.
        if (!target && t > s && (Class(t - 1) == 1 || Joined(t - 1))) target = A(t - 1);
        BYTE alternatives[4];
        int n = 0;
        // A missing gender yields a masculine and a feminine alternative, and a missing number
        // yields a singular and a plural one. A full code is tried as it is. For example, 0x08
        // gives 0x88 and 0x48, while 0x48 gives only 0x48.
        if (!(target & 0xC0)) {
            alternatives[n++] = static_cast<BYTE>(target | 0x80);
            alternatives[n++] = static_cast<BYTE>(target | 0x40);
        }
        if (!(target & 0x0C)) {
            alternatives[n++] = static_cast<BYTE>(target | 0x08);
            alternatives[n++] = static_cast<BYTE>(target | 0x04);
        }
        if (n == 0) alternatives[n++] = target;
        bool regenerated = false;
        for (int a = 0; a < n; ++a) {
            const BYTE v = alternatives[a];
            const size_t begin = out.size();
            bool abandoned = false;
            for (int u = s; u <= h && !abandoned; ++u) {
                const BYTE cu = Class(u);
                const char* written = GramitRuleWritten(u);
                bool skipBlank = false;
                // Articles are always rebuilt in the form the next word calls for, indefinite when
                // the written article starts with 'u'. An articulated preposition is rebuilt only
                // when it disagrees, from its simple preposition (byte string 4) and the new
                // definite article.
                if (cu == 1 || (Joined(u) && !Agree(Byte(u, 2), v))) {
                    char article[64] = {};
                    const char* next = GramitRuleText(u + 1);
                    std::string built;
                    if (cu == 1) {
                        const char first = GramitRuleText(u)[0];
                        if (first == 'u') (void)GramitIndefiniteArticle(v, next, article);
                        else (void)GramitDefiniteArticle(v, next, article);
                        built = article;
                    } else {
                        char simple[32], joined[64] = {};
                        GramitRuleString(u, 4, simple, sizeof simple);
                        (void)GramitDefiniteArticle(v, next, article);
                        (void)GramitArticulatedPreposition(simple, article, joined);
                        built = joined;
                    }
                    built = Capitals(built, written);
                    out += built;
                    regenerated = true;
                    // An elided result, ending in an apostrophe, drops the blank after it. An
                    // elided original replaced by a full article gains a blank so that the next
                    // word does not run on.
                    if (EndsWithApostrophe(out)) skipBlank = true;
                    else if (EndsWithApostrophe(written)) out += " ";
                } else if ((cu == 3 || cu == 4 || cu == 8) && !Agree(Byte(u, 2), v)) {
                    BYTE wanted = v;
                    // A key-19 noun after a class 6 word that follows a noun is put in masculine
                    // singular. The report then points at that earlier noun with message 189.
                    if (cu == 3 && Key(u, 19) && u > 1 && Class(u - 1) == 6 && Class(u - 2) == 3) {
                        wanted = 0x88;
                        message = 189;
                        focus = u - 2;
                    }
                    char form[kGramitInflectRoom] = {};
                    // When there is no inflection, or it equals the written word, the whole
                    // alternative is dropped.
                    if (!GramitInflectWord(static_cast<short>(u), wanted, 1, 0, form) || std::strcmp(form, written) == 0) {
                        abandoned = true;
                        break;
                    }
                    out += Capitals(form, written);
                    regenerated = true;
                    // When no table entry lies between this word and the next, a blank is added
                    // after the new form.
                    if (u < g_nLastToken && GramitRuleEntry(u + 1) == GramitRuleEntry(u) + 1) out += " ";
                } else {
                    out += written;
                }
                if (u < h) {
                    const short from = GramitRuleEntry(u), to = GramitRuleEntry(u + 1);
                    // Copies the entries between two words (blanks and punctuation) as written.
                    for (short e = static_cast<short>(from + 1); e >= 1 && e < to && e < g_nWordTableCount; ++e) {
                        if (skipBlank && e == from + 1 && GramitWordText(e)[0] == ' ') continue;
                        out += GramitWordWritten(e);
                    }
                }
            }
            if (abandoned) {
                out.resize(begin);
                continue;
            }
            const std::string text = out.substr(begin);
            bool repeated = false;
            for (const std::string& k : kept) repeated = repeated || k == text;
            // Drops rewrites that regenerated nothing or repeat a kept one. It also drops those
            // that would leave no room in g_szCorrection for the closing bracket and terminator.
            if (!regenerated || repeated || out.size() + 2 >= kGramitCorrectionSize) {
                out.resize(begin);
                continue;
            }
            kept.push_back(text);
            out += "|";
        }
    }
    out += "]";
    return out;
}

// When a class 10 word follows the head, it is the span's end and the focus, with message 195.
// Otherwise the span starts at the previous group's start; Check reaches this only with g >= 1.
bool NounGroups::Rule2504(int g)
{
    const int s = m_start[g], h = m_head[g];
    g_nRuleNumber = 2504;
    std::strcpy(g_szCorrection, "[]");
    if (Class(h + 1) == 10) {
        g_nFirstMatch = g_nSpanFirst = GramitRuleEntry(s);
        g_nSpanLast = g_nReportCursor = g_nFocusWord = GramitRuleEntry(h + 1);
        g_nMessageIndex = 195;
    } else {
        g_nFirstMatch = g_nSpanFirst = GramitRuleEntry(m_start[g - 1]);
        g_nSpanLast = g_nReportCursor = GramitRuleEntry(h);
        g_nFocusWord = 0;
        g_nMessageIndex = 127;
    }
    return GramitReportCheck() == 0;
}

// sw is the switch of rule group 29; at 0, groups pass with no report and no trimming. trim lowers
// the head by one so that Fill leaves that word unchanged. For a one-word group, that means the
// whole group.
bool NounGroups::Check(int g)
{
    const int s = m_start[g], h = m_head[g];
    const BYTE agreement = m_agreement[g];
    const BYTE sw = GramitRuleSwitch(29);
    std::strcpy(g_szCorrection, "[]");
    g_nRuleGroup = 29;
    const auto trim = [&] {
        if (m_head[g] > 0) --m_head[g];
    };
    if (!m_disagrees[g] || sw == 0) {
        // Groups with nouns pass unchanged, and so does a lone adverbial word.
        if (m_nouns[g] || sw == 0 || (h == s && Adverbial(s))) return true;
        // A nounless group that agrees with the group before it, or with the one before a class 2
        // group, keeps its last word out of the filling.
        if ((g >= 1 && Agree(agreement, m_agreement[g - 1])) ||
            (g >= 2 && Agree(agreement, m_agreement[g - 2]) && Class(m_start[g - 1]) == 2)) {
            trim();
        } else if (g >= 1) {
            if (h == s && Class(s) == 4 && !GramitRuleSign(s) && s < g_nLastToken && Agree(A(s), A(s + 1)))
                trim();
            else if (!m_verbFollows[g - 1] && m_nouns[g - 1] && Class(s) != 1 && Class(s) != 2 &&
                     !GramitRuleSign(m_head[g - 1]))
                return Rule2504(g);
        }
        return true;
    }
    const int previousHead = g >= 1 ? m_head[g - 1] : -1;
    // A disagreeing first adjective that agrees with the previous group, with no class 5 word
    // between them, is moved to that group by starting this group one word later. Otherwise the
    // group is rewritten with the focus on that adjective.
    if (g >= 1 && Class(s) == 4 && !Agree(A(s), agreement) && s > 0 && Class(s - 1) != 6) {
        if (Agree(A(s), m_agreement[g - 1]) && !m_verbFollows[g - 1]) {
            m_start[g] = static_cast<WORD>(s + 1);
            return true;
        }
        return Corrected(g, s, 126);
    }
    // For a disagreeing head adjective, a group opened by class 1 or 3 trims the head when head,
    // group and previous group agree together. Otherwise it is reported, with a rewrite only when
    // the previous head has a sign and a class 6 word follows it.
    if (g >= 1 && Class(h) == 4 && !Agree(Byte(h, 2), agreement) && !m_verbFollows[g - 1]) {
        const BYTE first = Class(s);
        if (first == 1 || first == 3) {
            if (GramitCodesAgreeTriple(Byte(h, 2), agreement, m_agreement[g - 1])) {
                trim();
                return true;
            }
            if (GramitRuleSign(previousHead) && Class(previousHead + 1) == 6) return Corrected(g, h, 134);
            return Plain(m_start[g - 1], h, h, 134);
        }
        if (first == 2) {
            const BYTE ph = Class(previousHead);
            const bool fitsPrevious = (ph == 3 || ph == 4) && Agree(Byte(h, 2), m_agreement[g - 1]);
            bool fitsBefore = false;
            if (g >= 2) {
                const int head2 = m_head[g - 2];
                fitsBefore = (Class(head2) == 3 || Class(head2) == 4) && Agree(Byte(h, 2), m_agreement[g - 2]) &&
                             Class(head2 + 1) != 6;
            }
            const bool pair = Class(m_start[g - 1]) == 2 && Class(previousHead + 1) == 6 &&
                              GramitCodesAgreeTriple(A(h), agreement, m_agreement[g - 1]);
            if (fitsPrevious || fitsBefore || pair) {
                trim();
                return true;
            }
        }
        return Plain(m_start[g - 1], h, h, 126);
    }
    // In noun, noun, adjective, an adjective that agrees with the first noun is accepted.
    if (h > 1 && Class(h) == 4 && Class(h - 1) == 3 && Class(h - 2) == 3 && Agree(A(h), A(h - 2))) return true;
    // The focus is the first agreeing word that is off the group's agreement, or the head when
    // there is none.
    int focus = h;
    for (int u = s; u < h; ++u)
        if (Agreeing(u) && !Agree(A(u), agreement)) {
            focus = u;
            break;
        }
    return Corrected(g, focus, 125);
}

// Gives each class 1, 3 and 4 word, and each class 8 word without gender, the bits it lacks from
// the group's agreement. Bits already set are kept. For example, 0x08 in a 0x48 group becomes
// 0x48.
void NounGroups::Fill(int g)
{
    const BYTE agreement = m_agreement[g];
    for (int w = m_start[g]; w <= m_head[g] && w <= g_nLastToken; ++w) {
        const BYTE c = Class(w);
        BYTE b = Byte(w, 2);
        if (!(c == 1 || c == 3 || c == 4 || (c == 8 && !(b & 0xC0)))) continue;
        if (!(b & 0xC0)) b = static_cast<BYTE>(b | (agreement & 0xC0));
        if (!(b & 0x0C)) b = static_cast<BYTE>(b | (agreement & 0x0C));
        GramitRuleSetAgreement(w, b);
    }
}

}  // namespace

int GramitRuleAdverbial(int w)
{
    // Key 24 counts as adverbial before key 6 or before an articulated preposition starting "de".
    // "solo" counts as adverbial before a class 6 or class 2 word.
    if (Key(w, 24)) return Key(w + 1, 6) || (Joined(w + 1) && std::strncmp(GramitRuleText(w + 1), "de", 2) == 0);
    return std::strcmp(GramitRuleText(w), "solo") == 0 && (Class(w + 1) == 6 || Class(w + 1) == 2);
}

void GramitRuleNounGroupAgreement()
{
    NounGroups groups;
    // The rule runs only when all seven heap blocks exist.
    if (groups.Ready()) groups.Run();
}
