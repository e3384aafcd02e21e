/*
 * Runs coded style and grammar checks over the tokens of the sentence in hand. Each check reads a
 * token's class, sign and record bytes through the GramitRule accessors and first tests its rule's
 * switch. When a check fires, it fills the shared error description (group, number, message, span
 * and correction text) and calls GramitApplyRules, then goes on, so one token can collect several
 * findings. GramitRuleSentenceOpenings writes one slot of a five-slot ring that persists between
 * sentences. The ring moves only when GramitNextOpening is called, and GramitClearOpenings empties
 * it.
 */
#include "GramitStyle.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "GramitAgreementRules.h"
#include "GramitDictionary.h"
#include "GramitLookup.h"
#include "GramitMorphology.h"
#include "GramitReporter.h"
#include "GramitRulePasses.h"
#include "GramitRules.h"
#include "GramitState.h"

namespace {

// True only for an exact, whole match of token t's rule text with word.
bool Is(int t, const char* word) { return std::strcmp(GramitRuleText(t), word) == 0; }
// An empty prefix always matches.
bool StartsWith(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }
// Takes the length explicitly, so a caller can test a shortened text. For example,
// "organizzazione" has 14 letters; passing n - 1 = 13 tests "organizzazion", which ends in
// "izzazion", so both -izzazione and -izzazioni match.
bool EndsWith(const char* s, size_t n, const char* suffix)
{
    const size_t m = std::strlen(suffix);
    return n >= m && std::strncmp(s + n - m, suffix, m) == 0;
}

// Sets only the fields every finding needs. snprintf keeps the correction within g_szCorrection,
// so a longer text is cut to 999 characters plus a NUL.
void Describe(BYTE group, WORD number, WORD message, short first, short last, const std::string& correction)
{
    g_nRuleGroup = group;
    g_nRuleNumber = number;
    g_nMessageIndex = message;
    std::snprintf(g_szCorrection, sizeof g_szCorrection, "%s", correction.c_str());
    g_nSpanFirst = first;
    g_nSpanLast = last;
}

// Files a finding over entries first to last; the rule goes on.
void Report(BYTE group, WORD number, WORD message, short first, short last, const std::string& correction)
{
    Describe(group, number, message, first, last, correction);
    GramitApplyRules();
}

// The same, quoting the span's first entry as its focus.
void ReportFocus(BYTE group, WORD number, WORD message, short entry, const std::string& correction)
{
    Describe(group, number, message, entry, entry, correction);
    g_nFocusWord = entry;
    GramitApplyRules();
}

// Scans the recorded group-7 items. The index is also capped at kGramitRule7Items, so a larger
// g_nRule7Count never reads past the array.
bool InRule7(short entry)
{
    for (int i = 0; i < g_nRule7Count && i < kGramitRule7Items; ++i)
        if (g_aRule7Items[i] == entry) return true;
    return false;
}

// A first name: listed in the errata list with none of the bits 0x3C in its
// data byte. A text of 32 characters or more is none.
bool IsFirstName(const char* text)
{
    // The text is copied because the look-up takes a writable string. A text of 32 bytes or more,
    // or an empty one, is rejected before any look-up.
    char copy[32];
    const size_t n = std::strlen(text);
    if (n == 0 || n >= sizeof copy) return false;
    std::memcpy(copy, text, n + 1);
    // The analysis bytes are read only after the errata look-up has succeeded, through the &&
    // order, and only when the analysis holds at least one byte.
    return GramitIsErrataWord(copy) && g_nWordAnalysisLength >= 1 && !(g_aWordAnalysis[0] & 0x3C);
}

// Unlike IsFirstName, an empty text is not rejected here; it goes to the analyser like any other.
bool KnownToLexicon(const char* text)
{
    char copy[32];
    const size_t n = std::strlen(text);
    if (n >= sizeof copy) return false;
    std::memcpy(copy, text, n + 1);
    return GramitAnalyseWord(copy) != kGramitNotFound;
}

// The texts as written of entries from through to, joined.
std::string WrittenEntries(short from, short to)
{
    std::string s;
    // Stops at a negative start, past to, or past the word table. from > to gives an empty string.
    for (short e = from; e >= 0 && e <= to && e < g_nWordTableCount; ++e) s += GramitWordWritten(e);
    return s;
}

// The class codes the checks rely on: 1 article, 2 preposition, 3 noun, 4 adjective, 5 verb. A
// joined preposition is class 2 with record byte 3 equal to 'a'.
bool Adjective(int t) { return GramitRuleClass(t) == 4; }
bool Article(int t) { return GramitRuleClass(t) == 1; }
bool Noun(int t) { return GramitRuleClass(t) == 3; }
bool Verb(int t) { return GramitRuleClass(t) == 5; }
bool JoinedPreposition(int t) { return GramitRuleClass(t) == 2 && GramitRuleByte(t, 3) == 'a'; }

// Runs seven independent checks for token w, each against its own switch. They read neighbours
// from w - 2 to w + 2 without range checks of their own.
void CheckJunctions(int w)
{
    const short entry = GramitRuleEntry(w);
    // 1. Two prepositions.
    if (GramitRuleSwitch(37) == 1 && GramitRuleClass(w) == 2 &&
        ((GramitRuleByte(w, 3) == 'a' && Article(w + 1)) || (JoinedPreposition(w) && JoinedPreposition(w + 1))))
        Report(37, 2641, 176, entry, GramitRuleEntry(w + 1), "[]");
    // 2. A noun and the article after it that disagree; an article right
    // before a verb is its clitic (tutti le hanno detto).
    if (GramitRuleSwitch(29) == 1 && Noun(w) && Article(w + 1) && !GramitRuleSign(w) && GramitRuleByte(w, 2) > 2 &&
        !(!GramitRuleSign(w + 1) && Verb(w + 2))) {
        const BYTE before = GramitRuleClass(w - 1);
        const BYTE g = GramitRuleByte(w, 2) & 0xC0, n = GramitRuleByte(w, 2) & 0x0C;
        const BYTE ga = GramitRuleByte(w + 1, 2) & 0xC0, na = GramitRuleByte(w + 1, 2) & 0x0C;
        // Gender lies in bits 0xC0 and number in bits 0x0C of byte 2, and 0 marks a value as
        // unspecified. For example, a noun 0x80|0x04 and an article 0x80|0x00 agree: the genders
        // are equal and the article's number is unspecified.
        const bool agree = (g == ga && n == na) || (g == ga && (!n || !na)) || (n == na && (!g || !ga));
        if (before != 1 && before != 2 && before != 3 && before != 4 && before != 5 && !agree &&
            !(before == 6 && Noun(w - 2)) && !(GramitRuleByte(w, 1) & 0x01)) {
            Describe(29, 2645, 127, entry, GramitRuleEntry(w + 1), "[]");
            // These two fields give the message its first match and its cursor entry, so they must
            // be set before GramitApplyRules.
            g_nFirstMatch = entry;
            g_nReportCursor = GramitRuleEntry(w + 1);
            GramitApplyRules();
        }
    }
    // 3. A verb after an article or a preposition.
    if (GramitRuleSwitch(42) == 1 && Verb(w + 1) && GramitRuleByte(w + 1, 7) != 'F' &&
        (GramitRuleClass(w) == 2 ||
         (Article(w) && (!(GramitRuleByte(w + 1, 1) & 0x10) || GramitRuleText(w)[0] == 'u' || Is(w, "i"))))) {
        const char c = GramitRuleWritten(w + 1)[0];
        // lo, la, l', gli, le before a finite verb are its clitics (gli ho
        // dato, le ho viste), not articles.
        const BYTE mood = GramitRuleByte(w + 1, 7);
        // Only finite moods ('I', 'C', 'N') make lo/la/l'/gli/le a clitic, so "la mangiare" is
        // still reported.
        const bool clitic = Article(w) && (mood == 'I' || mood == 'C' || mood == 'N') &&
                            (Is(w, "lo") || Is(w, "la") || Is(w, "l'") || Is(w, "gli") || Is(w, "le"));
        if (!clitic && GramitRuleSign(w) != '"' && GramitRuleByte(w + 1, 1) < 0x80 && c >= 'a' && c <= 'z')
            Report(42, 2650, 176, GramitRuleEntry(w + 1), GramitRuleEntry(w + 1), "[]");
    }
    // 4. Commas around "infatti", "di fatto", "in effetti".
    if (GramitRuleSwitch(57) == 1 && (GramitRuleIsKey(w, 39) || GramitRuleIsKey(w, 6) || GramitRuleIsKey(w, 38))) {
        // t is the number of tokens in the expression: 1 for a single word, 2 for a two-word one.
        // 0 means no check.
        int t = 0;
        if (GramitRuleIsKey(w, 39) && GramitRuleClass(w) == 6) t = 1;
        else if (GramitRuleIsKey(w, 6) && GramitRuleIsKey(w + 1, 18) && GramitRuleByte(w + 1, 2) == 0x88 &&
                 !Adjective(w + 2) && !Noun(w - 1) && !(Verb(w - 1) && GramitRuleIsKey(w + 2, 7)))
            t = 2;
        else if (GramitRuleIsKey(w, 38) && !GramitRuleSign(w + 1) && Is(w + 1, "effetti"))
            t = 2;
        if (t && w + t - 1 <= g_nLastToken) {
            const BYTE q = GramitRuleSign(w + t - 1);
            const BYTE p = w > 0 ? GramitRuleSign(w - 1) : 0;
            // No finding when the expression opens the sentence and already has a sign after it,
            // or when it already has signs on both sides.
            if (!(w == 0 && q) && !(w > 0 && p && q)) {
                // A comma is proposed before the expression only when a word precedes it without a
                // sign. The span then starts one entry earlier. For example, "detto infatti che"
                // gives "[, infatti,]", and w == 0 takes message 194 instead of 193.
                const bool comma = w > 0 && !p;
                const short last = GramitRuleEntry(w + t - 1);
                std::string proposal = comma ? ", " : "";
                proposal += WrittenEntries(entry, last);
                if (!q) proposal += ",";
                Report(57, 2647, w > 0 ? 193 : 194, static_cast<short>(comma ? entry - 1 : entry), last,
                       "[" + proposal + "]");
            }
        }
    }
    // 5. A comma between an auxiliary and its verb; 6. after an article.
    if (GramitRuleSwitch(57) == 1 && GramitRuleSign(w) == ',') {
        // A comma right after an auxiliary (byte 6 'C') that is followed by a verb, or right after
        // an article or a joined preposition, is reported with a blank as its replacement.
        if (Verb(w) && Verb(w + 1) && GramitRuleByte(w, 6) == 'C')
            Report(57, 2623, 136, static_cast<short>(entry + 1), static_cast<short>(entry + 2), "[ ]");
        else if (Article(w) || JoinedPreposition(w))
            Report(57, 2624, 166, static_cast<short>(entry + 1), static_cast<short>(entry + 2), "[ ]");
    }
    // 7. A capital after a colon.
    if (GramitRuleSwitch(54) == 1 && GramitRuleSign(w) == ':' && w < g_nLastToken &&
        GramitRuleEntry(w + 1) == entry + 3 &&
        !((GramitRuleByte(w + 1, 2) & 3) == 1 && (GramitRuleByte(w + 1, 3) & 3) == 2)) {
        const char c = GramitRuleWritten(w + 1)[0];
        const char* lower = GramitRuleText(w + 1);
        if (c >= 'A' && c <= 'Z' && std::strlen(GramitRuleWritten(w + 1)) < 30 && !GramitIsErrataWord(lower)) {
            // The proposal is the word's rule text. g_bKeepCase is set for this report so that the
            // reporter leaves the proposal's case as written.
            Describe(54, 2625, 179, GramitRuleEntry(w + 1), GramitRuleEntry(w + 1), std::string("[") + lower + "]");
            g_bKeepCase = 1;
            GramitApplyRules();
        }
    }
}

}  // namespace

void GramitRuleJunctions()
{
    // Visits tokens 0 to g_nLastToken, but never past kGramitSentenceWords.
    for (int w = 0; w <= g_nLastToken && w < kGramitSentenceWords; ++w) CheckJunctions(w);
}

void GramitRuleMenoAndLists()
{
    if (g_nLastToken < 0) return;
    for (int w = 0; w <= g_nLastToken && w < kGramitSentenceWords; ++w) {
        // 1. "o meno", and "meno" for "tranne".
        if (GramitRuleSwitch(28) == 1 && w >= 2 && GramitRuleIsKey(w, 9) && !GramitRuleIsKey(w - 2, 4)) {
            // This branch handles "o meno" right after a verb; one class-7 token between the verb
            // and "o" is skipped. The other branch handles "meno" after a plural word followed by
            // a fitting noun or class-8 word, offered as tranne or fuorché.
            if (GramitRuleIsKey(w - 1, 28)) {
                int p = w - 2;
                if (GramitRuleClass(p) == 7) --p;
                if (p >= 0 && Verb(p)) Report(28, 2642, 197, GramitRuleEntry(w - 1), GramitRuleEntry(w), "[o no]");
            } else {
                const BYTE before = GramitRuleClass(w - 1);
                const BYTE sign = GramitRuleSign(w - 1);
                // Plural means number bits 0x04 in byte 2 of a noun, an adjective or a class-8
                // word.
                const bool plural = (before == 3 || before == 4 || before == 8) && (GramitRuleByte(w - 1, 2) & 0x0C) == 0x04;
                const bool next = (Noun(w + 1) && (GramitRuleByte(w + 1, 3) & 0x03) == 0x03) ||
                                  (GramitRuleClass(w + 1) == 8 && GramitRuleByte(w + 1, 4) >= 'u');
                if (plural && (sign == 0 || sign == ',') && next)
                    Report(28, 2649, 198, GramitRuleEntry(w), GramitRuleEntry(w), "[tranne|fuorch\xE9]");
            }
        }
        // 2. A pronoun without its verb.
        // ce, ve before lo, la, li, le, ne and a verb: a pair of clitics
        // (ve lo dico; ti lo do stays a finding).
        const bool pair = GramitRuleLength(w) == 2 && GramitRuleText(w)[1] == 'e' &&
                          (Is(w + 1, "lo") || Is(w + 1, "la") || Is(w + 1, "li") || Is(w + 1, "le") || Is(w + 1, "ne")) &&
                          Verb(w + 2);
        // A class-8 word with byte 4 'p', not followed by a verb, is reported unless it forms a
        // clitic pair (ce/ve with lo, la, li, le or ne before a verb), or the next token is a
        // class-7 word with byte 2 'l' or a class-8 word without key 7.
        if (GramitRuleClass(w) == 8 && GramitRuleByte(w, 4) == 'p' && w < g_nLastToken && !Verb(w + 1) && !pair &&
            !(GramitRuleClass(w + 1) == 7 && GramitRuleByte(w + 1, 2) == 'l') &&
            (GramitRuleClass(w + 1) != 8 || GramitRuleIsKey(w + 1, 7)) && GramitRuleSwitch(52) != 0)
            Report(51, 2643, 176, GramitRuleEntry(w), GramitRuleEntry(w + 1), "[]");
        // 3. Two noun groups side by side; not a noun the agreement pass
        // marked as a verb's object.
        if (GramitRuleSwitch(4) != 1 || !Noun(w) || g_aObjectMark[w] || GramitRuleSign(w) ||
            (GramitRuleByte(w, 3) & 0x1C) == 0x0C)
            continue;
        // Walks back over at most three adjectives and requires an article before them. Otherwise
        // the noun does not start a noun group.
        int a = w - 1;
        while (a >= w - 3 && a >= 0 && Adjective(a)) --a;
        if (a < w - 3 || a < 0 || !Article(a)) continue;
        if (GramitRuleClass(a - 1) == 2 && (Verb(a - 2) || GramitRuleClass(a - 2) == 6)) continue;
        if (GramitRuleText(a)[0] == 'u' && GramitRuleClass(a - 1) == 2) continue;
        int l = -1, articles = 0, joined = 0;
        bool stopped = false, failed = false;
        // Scans forward from the noun, counting articles that are not after a preposition and
        // counting joined prepositions. Adjectives, nouns and prepositions keep the scan going,
        // since stopped is reset for them. A noun after exactly one article ends it, and any other
        // token or a sign fails it. l is the last article found.
        for (int k = w + 1; k <= g_nLastToken && k < kGramitSentenceWords && !stopped; ++k) {
            if (Article(k) && GramitRuleClass(k - 1) != 2) {
                l = k;
                ++articles;
            } else if (JoinedPreposition(k)) {
                ++joined;
            } else {
                stopped = true;
                if (Noun(k) && articles == 1) failed = (GramitRuleByte(k, 3) & 0x1C) == 0x0C;
                else if ((!Adjective(k) && !Noun(k) && GramitRuleClass(k) != 2) || GramitRuleSign(k) || articles >= 2 ||
                         joined >= 2)
                    failed = true;
                else
                    stopped = false;
            }
        }
        if (!stopped || failed || l < 1) continue;
        if (Adjective(l - 1) && (GramitRuleIsKey(l - 1, 61) || (GramitRuleByte(l - 1, 1) & 0x60) == 0x40)) continue;
        if (Noun(l - 1) && (GramitRuleByte(l - 1, 1) & 0x01)) continue;
        const std::string before = GramitRuleText(l - 1), article = GramitRuleText(l);
        // For example, in "il cane il gatto", l is the second "il". The span covers "cane il" and
        // the proposal is "[cane, il|cane e il]".
        Report(4, 2640, 190, GramitRuleEntry(l - 1), GramitRuleEntry(l),
               "[" + before + ", " + article + "|" + before + " e " + article + "]");
    }
}

// Runs per-token style checks W1-W7, then the sentence measures S1 and S2 on totals gathered in
// the same loop. Tokens past kGramitSentenceWords - 1 are never visited.
void GramitRuleWordStyle()
{
    const int last = g_nLastToken < kGramitSentenceWords ? g_nLastToken : kGramitSentenceWords - 1;
    int commas = 0, mente = 0;
    // Tokens W6 has already reported, so a repeat of a repeat is not reported again. Only the
    // first 19 are remembered.
    int reported[19];
    int reportedCount = 0;
    for (int w = 0; w <= last; ++w) {
        const short entry = GramitRuleEntry(w);
        const char* text = GramitRuleText(w);
        const char* written = GramitRuleWritten(w);
        const size_t writtenLength = std::strlen(written);
        // W1: surname before first name.
        if (GramitRuleSwitch(14) == 1 && Noun(w) && Noun(w + 1) && (GramitRuleByte(w, 2) & 3) == 2 &&
            ((GramitRuleByte(w + 1, 2) & 3) == 1 || (GramitRuleByte(w + 1, 2) & 3) == 2) &&
            (GramitRuleByte(w + 1, 3) & 3) != 2 && !GramitRuleSign(w) && !Noun(w + 2) && !(w > 0 && Noun(w - 1))) {
            bool opening = std::strcmp(written, "Signore") == 0;
            for (const char* o : {"don", "via", "san", "piazza", "largo", "padre"}) opening = opening || StartsWith(text, o);
            const char* name = GramitRuleText(w + 1);
            if (!opening && IsFirstName(name) && (!KnownToLexicon(name) || Is(w + 1, "marco") || Is(w + 1, "franco")) &&
                !IsFirstName(text)) {
                // The case-adjust flag is set only around this one report, which swaps the two
                // names as written.
                g_bNoCaseAdjust = 1;
                Report(14, 2626, 124, entry, GramitRuleEntry(w + 1),
                       std::string("[") + GramitRuleWritten(w + 1) + " " + written + "]");
                g_bNoCaseAdjust = 0;
            }
        }
        // W2: nouns in -izzazione.
        if (GramitRuleSwitch(11) == 1 && Noun(w) && GramitRuleByte(w, 1) < 0x80 && writtenLength > 12) {
            const size_t n = std::strlen(text);
            if (n > 0 && EndsWith(text, n - 1, "izzazion") && !InRule7(entry) && !StartsWith(text, "orga") &&
                !StartsWith(text, "autor"))
                ReportFocus(11, 2627, 168, entry, "[]");
        }
        // W3: verbs in de-...-izzare.
        if (GramitRuleSwitch(34) == 1 && Verb(w) && (GramitRuleByte(w, 6) == 'S' || GramitRuleByte(w, 6) == 'V')) {
            char infinitive[64];
            GramitRuleString(w, 10, infinitive, sizeof infinitive);
            if (StartsWith(infinitive, "de") && infinitive[2] != 'm' &&
                EndsWith(infinitive, std::strlen(infinitive), "izzare") && !InRule7(entry))
                ReportFocus(34, 2628, 169, entry, "[]");
        }
        // W4: an article before a first name.
        if (GramitRuleSwitch(14) == 1 && w > 0 && !GramitRuleSign(w - 1) && Noun(w) && (GramitRuleByte(w, 2) & 3) == 1 &&
            (GramitRuleByte(w, 3) & 3) != 2 && !StartsWith(GramitRuleText(w - 1), "ad") &&
            (Article(w - 1) || JoinedPreposition(w - 1)) && !Noun(w + 1) && IsFirstName(text) && !KnownToLexicon(text)) {
            char simple[32];
            // For a joined preposition, its simple preposition (string 4 of the record) leads the
            // proposal. The article's gender bits choose the rule number and message: 0x80, 0x40
            // or 0. Other values give no report.
            GramitRuleString(w - 1, 4, simple, sizeof simple);
            const bool preposition = GramitRuleClass(w - 1) == 2;
            const std::string prefix = preposition ? std::string(simple) + " " : "";
            const BYTE gender = GramitRuleByte(w - 1, 2) & 0xC0;
            const short first = GramitRuleEntry(w - 1);
            if (gender == 0x80)
                Report(14, 2629, 131, first, entry, "[" + prefix + "{3}]");
            else if (gender == 0x40)
                Report(14, 2630, 132, first, entry,
                       StartsWith(GramitRuleText(w - 1), "un'") ? std::string("[{2}]") : "[" + prefix + "{3}]");
            else if (gender == 0)
                Report(14, 2631, 133, first, entry, "[" + prefix + "{2}]");
        }
        // W5: foreign words.
        const LONG reference = GramitRuleLexRef(w);
        // Only references below 65536 qualify, which excludes derived words (from 0x10000) and the
        // 10000000/16000000 markers.
        if (GramitRuleSwitch(10) == 1 && reference >= 0 && reference < 65536 &&
            ((Adjective(w) && (GramitRuleByte(w, 1) & 0x08)) || (Noun(w) && (GramitRuleByte(w, 3) & 0x80))))
            Report(10, 2646, 175, entry, entry, "[]");
        // W6: the same noun again within the profile's distance P3.
        if (GramitRuleSwitch(15) == 1 && last > 1 && Noun(w) && GramitRuleByte(w, 1) < 0x80 && reference >= 0 &&
            reference < 10000000) {
            // At most P3 words may lie between the two nouns. With P3 = 5 and w = 3, j runs from 4
            // to 9.
            for (int j = w + 1; j <= last && j - w - 1 <= g_aProfileLimits[3]; ++j) {
                if (GramitRuleLexRef(j) != reference || GramitRuleClass(j) != GramitRuleClass(w)) continue;
                bool seen = false;
                for (int i = 0; i < reportedCount; ++i) seen = seen || reported[i] == j;
                if (seen) continue;
                // This spares a short noun between two prepositions that repeats two tokens on.
                // For example, "di casa in casa": w - 1 and w + 1 are prepositions, j = w + 2, and
                // the word has fewer than 10 letters.
                if (j == w + 2 && writtenLength < 10 && GramitRuleClass(w - 1) == 2 && GramitRuleClass(w + 1) == 2 &&
                    !GramitRuleSign(w))
                    continue;
                ReportFocus(15, 2632, 135, GramitRuleEntry(j), "[]");
                if (reportedCount < 19) reported[reportedCount++] = j;
            }
        }
        // W7: a passive form up to its main verb (the last word at most).
        if (GramitRuleSwitch(2) == 1 && Verb(w) && GramitRuleByte(w, 1) < 0x80 && (GramitRuleByte(w, 5) & 0x10)) {
            // Looks for the first verb with byte 6 'V' after w. It extends to a second such verb
            // right after it, allowing one class-7 token between them. The end is clamped to the
            // last token.
            int k = w + 1;
            while (k <= last && !(Verb(k) && GramitRuleByte(k, 6) == 'V')) ++k;
            const int m = GramitRuleClass(k + 1) == 7 ? k + 2 : k + 1;
            int end = Verb(m) && GramitRuleByte(m, 6) == 'V' && m <= last ? m : k;
            if (end > last) end = last;
            Report(2, 2633, (GramitRuleByte(w, 1) & 0x04) ? 192 : 153, entry, GramitRuleEntry(end), "[]");
        }
        // The sentence's measures.
        const BYTE sign = GramitRuleSign(w);
        // Clause signs are counted only when limit P0 is non-zero, since only S2 uses them.
        if (g_aProfileLimits[0] && (sign == ',' || sign == ';' || sign == ':')) ++commas;
        if (GramitRuleSwitch(4) == 1 && GramitRuleClass(w) == 7 && writtenLength > 6 &&
            EndsWith(text, std::strlen(text), "mente"))
            ++mente;
    }
    if (last < 0) return;
    // S1: too many -mente adverbs; S2: clauses too long between commas.
    if (GramitRuleSwitch(4) == 1 && mente >= 2 && last / mente < 7) Report(4, 2634, 173, 0, GramitRuleEntry(last), "[]");
    const int limit = g_aProfileLimits[0];
    if (limit && GramitRuleSwitch(1) == 1) {
        // q is the mean number of words per clause. For example, with last = 40, one comma and P0
        // = 15: q = 20 > 15 and 40 > 20, so S2 reports.
        const int q = commas ? last / (commas + 1) : last;
        if (q > limit && last > limit + 5) Report(1, 2635, 172, 0, GramitRuleEntry(last), "[]");
    }
}

void GramitRuleLongSentence()
{
    // Compares the token count with limit P2. With no tokens (g_nLastToken -1) the count is 0 and
    // never exceeds it.
    if (g_nLastToken + 1 > g_aProfileLimits[2])
        Report(3, 2637, 150, 0, GramitRuleEntry(g_nLastToken), "[]");
}

void GramitRuleSentenceOpenings()
{
    if (g_nLastToken < 0) return;
    // Brings an out-of-range slot back to 0 before it is used as an index.
    if (g_nOpeningSlot >= kGramitOpeningSlots) g_nOpeningSlot = 0;
    const int s = g_nOpeningSlot;
    // A sentence whose first text is empty leaves its slot holding the previous text.
    if (!GramitRuleText(0)[0]) return;
    // Stores at most 30 characters of the first word, so longer openings compare only on that
    // prefix.
    std::snprintf(g_aOpenings[s], kGramitOpeningSize, "%s", GramitRuleText(0));
    int equal = 0;
    // Compares the other four slots with the new one. Two matches, meaning three of the last five
    // sentences open alike, report on this sentence's first word.
    for (int k = 1; k < kGramitOpeningSlots; ++k)
        if (std::strcmp(g_aOpenings[(s + k) % kGramitOpeningSlots], g_aOpenings[s]) == 0) ++equal;
    if (equal < 2) return;
    ReportFocus(15, 2638, 154, GramitRuleEntry(0), "[]");
}

void GramitClearOpenings()
{
    std::memset(g_aOpenings, 0, sizeof g_aOpenings);
    g_nOpeningSlot = 0;
}

// Wraps from 4 back to 0, so the next sentence overwrites the oldest opening.
void GramitNextOpening() { g_nOpeningSlot = static_cast<BYTE>((g_nOpeningSlot + 1) % kGramitOpeningSlots); }
