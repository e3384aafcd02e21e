// The tokenizer's third step: every word of the word buffer looked up into
// an analysis entry, with the findings on capitals, dotted words and
// hyphenated compounds.
#include <cstring>

#include "GramitDictionary.h"
#include "GramitLookup.h"
#include "GramitMorphology.h"
#include "GramitState.h"
#include "GramitSyllables.h"
#include "GramitTokenizer.h"
#include "GramitTokenizerSteps.h"
#include "GramitVerbCodes.h"
#include "GramitWordChecks.h"
#include "GramitWordForms.h"

namespace {

// Longest word handed to the morphology: a longer one (up to 30, the most step 1 lets through)
// takes the number-or-symbol path, and Analyse refuses it.
constexpr size_t kLongestLookedUp = 29;
// Offset added to every MINI.DIC record number stored as a word's lexicon reference.
constexpr LONG kMiniBase = 64000;

bool IsUpper(BYTE c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(BYTE c) { return c >= 'a' && c <= 'z'; }
bool IsDigit(BYTE c) { return c >= '0' && c <= '9'; }
bool IsAlpha(BYTE c) { return IsUpper(c) || IsLower(c); }
BYTE Lower(BYTE c) { return IsUpper(c) ? static_cast<BYTE>(c + 32) : c; }
// Tests only g_aCharClass: a character of class 0 counts here; step 8.3 uses it on both sides of
// the first hyphen and on the word's last character.
bool IsConsonant(BYTE c) { return g_aCharClass[c] == 0; }

// The twelve codes above 127 that may stand in a looked-up word; IsSymbol counts every other code
// above 127 as a symbol, so such a word skips the morphology.
bool IsItalianLetter(BYTE c)
{
    switch (c) {
    case 224: case 232: case 233: case 236: case 242: case 249: case 238: case 244: case 228: case 246: case 252:
    case 239:
        return true;
    default:
        return false;
    }
}

// A character that keeps a word out of the look-up.
bool IsSymbol(BYTE c)
{
    // Above 127 only the IsItalianLetter codes pass (the four listed codes are outside that list
    // as well); below it the double quote and the listed ASCII signs are symbols, while letters,
    // digits, stops, apostrophes and hyphens are not.
    if (c >= 128) return c == 147 || c == 148 || c == 186 || c == 176 || !IsItalianLetter(c);
    return c == '"' || std::strchr("`~=#$%^&*|\\<>+_@", c) != nullptr;
}

// The analysis buffer as it is written: false once an entry does not fit.
class Entries {
public:
    // Writes one entry at the next free offset and points the word record at it; sizes follow
    // GramitAnalysisEntry::Size, e.g. an 'F' entry with 4 reading bytes takes 7 bytes, a 'T' 3, a
    // 'V' 1. a is stored only for 'T'; b is the form kind of a reading entry or the ending code of
    // a 'T'.
    bool Put(GramitWordRecord r, BYTE kind, BYTE a, BYTE b, const BYTE* bytes, size_t n)
    {
        const bool readings = kind == 'F' || kind == 'M' || kind == 'E';
        const size_t size = readings ? 3 + n : kind == 'T' ? 3 : 1;
        // The reading length is one byte in the entry, so more than 255 bytes cannot be stored;
        // the failure marks the buffer full and the caller stops the sentence.
        if (readings && n > 255) return Refuse();
        // m_at starts at 0 for each call of GramitLookUpWords, so every sentence writes its
        // entries from the buffer's start.
        if (m_at + size > kGramitAnalysisBufferSize) return Refuse();
        BYTE* p = g_pAnalyses + m_at;
        p[0] = kind;
        if (readings) {
            p[1] = static_cast<BYTE>(n);
            p[2] = b;
            if (n) std::memcpy(p + 3, bytes, n);
        } else if (kind == 'T') {
            p[1] = a;
            p[2] = b;
        }
        r.SetAnalysis(static_cast<WORD>(m_at));
        m_at += static_cast<DWORD>(size);
        return true;
    }
    bool Full() const { return m_full; }

private:
    bool Refuse()
    {
        // Stays set; GramitLookUpWords checks it after its loop and refuses the sentence.
        m_full = true;
        return false;
    }
    DWORD m_at = 0;
    bool m_full = false;
};

// An 'F' entry from the current analysis, a verb's completed (item 9).
bool PutFound(Entries& out, GramitWordRecord r, BYTE formKind)
{
    // The 40 extra bytes hold what the verb completion appends after the analysis: the base form,
    // its length byte and up to two code bytes.
    BYTE bytes[kGramitWordAnalysisSize + 40];
    size_t n = g_nWordAnalysisLength;
    if (n > kGramitWordAnalysisSize) n = kGramitWordAnalysisSize;
    std::memcpy(bytes, g_aWordAnalysis, n);
    // The class is the top three bits of the first reading byte; an empty analysis has class 0 and
    // is stored as it stands.
    const BYTE cls = n ? bytes[0] & 0xE0 : 0;
    // For a class 0x20 reading, form kind 1 appends the base form, its length and g_nVerbFormCode;
    // 2 only g_nSuffixMark; 3 all of these; any other nonzero kind one more analysis byte.
    if (cls == 0x20 && formKind != 0) {
        const size_t base = strnlen(g_szBaseForm, sizeof g_szBaseForm - 1);
        const auto text = [&]() {
            std::memcpy(bytes + n, g_szBaseForm, base);
            n += base;
            bytes[n++] = static_cast<BYTE>(base);
        };
        switch (formKind) {
        case 1:
            text();
            bytes[n++] = static_cast<BYTE>(g_nVerbFormCode);
            break;
        case 2: bytes[n++] = g_nSuffixMark; break;
        case 3:
            text();
            bytes[n++] = static_cast<BYTE>(g_nVerbFormCode);
            bytes[n++] = g_nSuffixMark;
            break;
        default:
            // One more byte of the analysis in place.
            bytes[n] = n < kGramitWordAnalysisSize ? g_aWordAnalysis[n] : 0;
            ++n;
            break;
        }
    } else if (cls == 0x40 && g_nSuffixMark) {
        // For class 0x40 a nonzero suffix mark replaces the form kind: the mark in the high
        // nibble, 0x80 when g_bCliticFlag is 1; e.g. mark 3 with the flag gives 0xB0.
        formKind = static_cast<BYTE>(g_nSuffixMark << 4 | (g_bCliticFlag == 1 ? 0x80 : 0));
    }
    return out.Put(r, 'F', 0, formKind, bytes, n);
}

// Only digits, commas and stops; an empty string passes too.
bool IsNumber(const char* w)
{
    for (; *w; ++w)
        if (!IsDigit(static_cast<BYTE>(*w)) && *w != ',' && *w != '.') return false;
    return true;
}

// The morphology on a copy (it may write the word).
LONG Analyse(const char* w)
{
    // 32 bytes hold the longest looked-up word (29) and its NUL; a longer word is reported not
    // found without calling the morphology.
    char copy[32];
    const size_t n = strnlen(w, kLongestLookedUp + 1);
    if (n > kLongestLookedUp) return kGramitNotFound;
    std::memcpy(copy, w, n);
    copy[n] = 0;
    return GramitAnalyseWord(copy);
}

// GramitSuggest of a word followed by a stop.
short GradeWithStop(const char* w)
{
    char copy[40];
    // A word of 30 characters or more is graded 3 without a look-up, which the unknown-word step
    // treats as not accepted (it accepts 1 or less).
    const size_t n = strnlen(w, 30);
    if (n >= 30) return 3;
    std::memcpy(copy, w, n);
    copy[n] = '.';
    copy[n + 1] = 0;
    return GramitSuggest(copy);
}

}  // namespace

WORD GramitLookUpWords()
{
    // Keeps the write position in g_pAnalyses; a failed Put ends the loop and the Full check below
    // refuses the sentence.
    Entries out;
    // The last sign or blank record before the current word, cleared by each ordinary word; the
    // proper-name step skips words after code 171 or a hyphen.
    BYTE previousSign = 0;
    bool ordinarySeen = false;
    // Counts records (words, signs, blanks) after the first ordinary word, plus one for an
    // apostrophe-ended word while it is below 2. E.g. "Ieri Roma": "Ieri" takes the ordinary path
    // and makes c 1, the blank makes it 2, so "Roma" passes the proper-name test c >= 2.
    int c = 0;
    g_nWordIndex = -1;
    for (DWORD at = 0;;) {
        const GramitWordRecord r = GramitWordRecordAt(at);
        if (!r) break;
        const DWORD recordOffset = at;
        // Advanced before the record is handled, so every continue moves on to the next record.
        at += kGramitWordHeader + r.Length();
        const BYTE length = r.Length();
        const BYTE first = static_cast<BYTE>(r.Text()[0]);
        const auto done = [&]() {
            if (ordinarySeen) ++c;
        };
        // 1: not a word.
        if (length > 30) {
            r.SetAnalysis(kGramitNoAnalysis);
            done();
            continue;
        }
        // Blanks and codes 171 and 187 become sign records and are remembered in previousSign.
        if (GramitIsBlank(first) || first == 171 || first == 187) {
            r.SetAnalysis(kGramitNoAnalysis);
            previousSign = first;
            done();
            continue;
        }
        // A single ASCII character that is no letter or digit is a sign; a single code of 127 or
        // above goes on as a word.
        if (length == 1 && !IsAlpha(first) && !IsDigit(first) && first < 127) {
            r.SetAnalysis(kGramitNoAnalysis);
            if (first != ' ') previousSign = first;
            done();
            continue;
        }

        // 2: a word.
        if (g_nWordIndex + 1 >= static_cast<short>(kGramitSentenceWords)) {
            g_nTokenizerOutcome = 1;
            return 0;
        }
        ++g_nWordIndex;
        // Each path below that finds the word overwrites this; otherwise it stays kGramitNoLexRef.
        LONG& lexRef = g_aWordLexRef[g_nWordIndex];
        lexRef = kGramitNoLexRef;
        char w[32] = {};
        std::memcpy(w, r.Text(), length);
        if (c < 2 && w[length - 1] == '\'') ++c;
        // A one-character word of code 200 is looked up as code 232.
        if (length == 1 && first == 200) w[0] = static_cast<char>(232);

        bool hasDigit = false, hasStop = false, symbol = false;
        for (size_t i = 0; i < length; ++i) {
            const BYTE ch = static_cast<BYTE>(w[i]);
            if (IsDigit(ch)) hasDigit = true;
            if (ch == '.') hasStop = true;
            if (IsSymbol(ch)) symbol = true;
        }
        const auto numberOrSymbol = [&]() {
            if (IsNumber(w)) {
                static const BYTE kNumber[4] = {0x9C, 0x08, 0x00, 0x08};
                return out.Put(r, 'F', 0, 0x40, kNumber, 4);
            }
            return out.Put(r, 'V', 0, 0, nullptr, 0);
        };
        // Digits, over 29 characters, or a symbol without a stop: a number-only word gets the
        // fixed four-byte number reading with form kind 0x40, anything else a 'V' entry; no
        // finding.
        if (hasDigit || length > kLongestLookedUp || (symbol && !hasStop)) {
            if (!numberOrSymbol()) break;
            done();
            continue;
        }

        // 10: a dotted word.
        if (hasStop) {
            // The finding runs only under switch 12; the entry below is written either way.
            if (g_aRuleSwitches[12] == 1) {
                const char* stop = std::strchr(w, '.');
                short grade = 3;
                bool known = false;
                // strchr finds the first stop, so this holds only when the one stop ends the word;
                // the lower-cased stem is then tried in the morphology and a known stem drops the
                // finding.
                if (stop == w + length - 1 && length > 1) {
                    char bare[32];
                    for (size_t i = 0; i + 1 < length; ++i) bare[i] = static_cast<char>(Lower(static_cast<BYTE>(w[i])));
                    bare[length - 1] = 0;
                    known = Analyse(bare) != kGramitNotFound;
                }
                if (!known) {
                    grade = GramitSuggest(w);
                    // Grade 1 with a capitalisation the spelling list accepts counts as 0: no
                    // finding.
                    if (grade == 1 && GramitAcceptCapitalised(ordinarySeen ? 1 : 0, w) == 0) grade = 0;
                }
                if (!known && grade != 0) {
                    const size_t d = static_cast<size_t>(stop - w);
                    char correction[kGramitCorrectionSize];
                    WORD message = 0;
                    // A stop followed by a capital and at least one more character, with no later
                    // stop: when the part up to the stop grades 1 or less, message 170 proposes a
                    // space after the stop, e.g. "fine.Poi" (d 4, length 8) gives "[fine. Poi]".
                    if (d + 2 < length && IsUpper(static_cast<BYTE>(w[d + 1])) && !std::strchr(w + d + 1, '.')) {
                        char part[32];
                        std::memcpy(part, w, d + 1);
                        part[d + 1] = 0;
                        g_bExactMatchOnly = 0;
                        const short g = GramitSuggest(part);
                        g_bExactMatchOnly = 1;
                        if (g <= 1) {
                            message = 170;
                            correction[0] = '[';
                            std::memcpy(correction + 1, w, d + 1);
                            correction[d + 2] = ' ';
                            std::memcpy(correction + d + 3, w + d + 1, length - d - 1);
                            std::memcpy(correction + 2 + length, "]", 2);
                        }
                    }
                    // Otherwise the suggestion for the whole word, graded with exact match off:
                    // message 128 for grade 1, 129 else, with g_szCorrection as the correction.
                    if (!message) {
                        g_bExactMatchOnly = 0;
                        const short g = GramitSuggest(w);
                        g_bExactMatchOnly = 1;
                        message = g == 1 ? 128 : 129;
                        std::memcpy(correction, g_szCorrection, kGramitCorrectionSize);
                    }
                    g_bSpellingFinding = 1;
                    g_bKeepCase = 1;
                    GramitReportFinding(12, 2570, message, correction, r.Start(), DWORD{r.Start()} + length);
                }
            }
            // A dotted word only of stops and commas gets the number reading; one with letters
            // gets 'V'.
            if (!numberOrSymbol()) break;
            done();
            continue;
        }

        // 5: capitals.
        int capitals = 0, letters = 0;
        // Positions of the first two capitals; letters counts ASCII letters and every code of 128
        // or above.
        int capitalAt[2] = {-1, -1};
        long hyphen = -1, hyphen2 = -1;
        for (size_t i = 0; i < length; ++i) {
            const BYTE ch = static_cast<BYTE>(w[i]);
            if (IsUpper(ch)) {
                if (capitals < 2) capitalAt[capitals] = static_cast<int>(i);
                ++capitals;
            }
            if (IsAlpha(ch) || ch >= 128) ++letters;
            if (ch == '-') {
                if (hyphen < 0) hyphen = static_cast<long>(i);
                else if (hyphen2 < 0) hyphen2 = static_cast<long>(i);
            }
        }
        // folded is the copy the look-ups use: each non-capital goes through
        // GramitPlainForeignVowel, and codes 232 and 233 before the last character become 'e'
        // (tested on the value read before that call).
        char folded[32];
        std::memcpy(folded, w, sizeof folded);
        for (size_t i = 0; i < length; ++i) {
            const BYTE ch = static_cast<BYTE>(folded[i]);
            if (IsUpper(ch)) continue;
            GramitPlainForeignVowel(folded, static_cast<short>(i));
            if ((ch == 232 || ch == 233) && i + 1 < length) folded[i] = 'e';
        }
        // Four patterns build a correction, e.g. "CAsa" to "Casa", "iTalia" to "Italia", "iTALIA"
        // to "ITALIA", "caSa" to "casa"; hyphenated words are left out. The word goes on to the
        // steps below as written.
        if (length > 1 && capitals > 0 && hyphen < 0) {
            char fix[32];
            std::memcpy(fix, w, sizeof fix);
            bool built = false;
            if (capitals == 2 && capitalAt[0] == 0 && capitalAt[1] == 1 && letters > 2) {
                fix[1] = static_cast<char>(Lower(static_cast<BYTE>(fix[1])));
                built = true;
            } else if (capitals == 1 && capitalAt[0] == 1) {
                fix[0] = static_cast<char>(IsLower(static_cast<BYTE>(fix[0])) ? fix[0] - 32 : fix[0]);
                fix[1] = static_cast<char>(Lower(static_cast<BYTE>(fix[1])));
                built = true;
            } else if (!IsUpper(static_cast<BYTE>(w[0])) && capitals == letters - 1) {
                fix[0] = static_cast<char>(IsLower(static_cast<BYTE>(fix[0])) ? fix[0] - 32 : fix[0]);
                built = true;
            } else if (capitals == 1 && capitalAt[0] > 1) {
                for (size_t i = 0; i < length; ++i) fix[i] = static_cast<char>(Lower(static_cast<BYTE>(fix[i])));
                built = true;
            }
            const BYTE only = capitals == 1 ? static_cast<BYTE>(w[capitalAt[0]]) : 0;
            // A single capital L or V second from last in a word of five or more letters gets no
            // finding.
            const bool exception = letters >= 5 && capitals == 1 && capitalAt[0] == static_cast<int>(length) - 2 &&
                                   (only == 'L' || only == 'V');
            if (built && !exception && g_aRuleSwitches[54] == 1) {
                char correction[40];
                correction[0] = '[';
                std::memcpy(correction + 1, fix, length);
                std::memcpy(correction + 1 + length, "]", 2);
                g_bKeepCase = 1;
                GramitReportFinding(54, 2571, 176, correction, r.Start(), DWORD{r.Start()} + length);
            }
        }

        // 6: a proper name.
        if (c >= 2 && ordinarySeen && IsUpper(first) && previousSign != 171 && previousSign != '-') {
            bool ok;
            // All-capital roman numerals of up to five characters get the fixed roman reading;
            // two- or three-letter words keep a dictionary reading only when it is two bytes of
            // class 0xE0; the rest are 'V'.
            if (capitals == letters && length <= 5 && GramitIsRomanNumeral(w)) {
                static const BYTE kRoman[4] = {0x95, 0x15, 0x00, 0x00};
                ok = out.Put(r, 'F', 0, 0, kRoman, 4);
            } else if (length == 2 || length == 3) {
                char lower[4] = {};
                for (size_t i = 0; i < length; ++i) lower[i] = static_cast<char>(Lower(static_cast<BYTE>(folded[i])));
                const LONG found = GramitLookupWord(lower);
                if (found != kGramitNotFound && g_nWordAnalysisLength == 2 && (g_aWordAnalysis[0] & 0xE0) == 0xE0) {
                    ok = out.Put(r, 'F', 0, 0, g_aWordAnalysis, 2);
                } else {
                    ok = out.Put(r, 'V', 0, 0, nullptr, 0);
                }
            } else {
                ok = out.Put(r, 'V', 0, 0, nullptr, 0);
            }
            if (!ok) break;
            done();
            continue;
        }

        // 8: an ordinary word.
        previousSign = 0;
        ordinarySeen = true;
        // Only A-Z are lowered; codes above 127 stay as they were.
        for (size_t i = 0; i < length; ++i) {
            w[i] = static_cast<char>(Lower(static_cast<BYTE>(w[i])));
            folded[i] = static_cast<char>(Lower(static_cast<BYTE>(folded[i])));
        }
        g_cWordLastChar = static_cast<BYTE>(w[length - 1]);
        LONG lastResult = kGramitNotFound;
        bool unknown = false;
        bool written = false;
        bool ok = true;
        char look[32];
        std::memcpy(look, folded, sizeof look);
        // The MINI.DIC look-up on a copy of folded comes before the elision and hyphen paths; a
        // hit stores an 'M' entry.
        const LONG mini = GramitLookupMiniWord(look);
        if (mini != kGramitNotFound) {
            lexRef = mini + kMiniBase;
            ok = out.Put(r, 'M', 0, 0, g_aWordAnalysis, g_nWordAnalysisLength);
            written = true;
        } else if (w[length - 1] == '\'') {
            // 8.2: an elision.
            const size_t letters2 = length - 1;
            // Holds for a single lower-case letter with its apostrophe ("l'": length 2, no
            // capitals); "dell'" (no capitals, length 5) does not and goes to the vowel trials.
            if (capitals == static_cast<int>(length) - 2) {
                char e[32];
                std::memcpy(e, folded, sizeof e);
                GramitEncodeElision(e, static_cast<short>(recordOffset));
                const LONG found = GramitLookupWord(e);
                lastResult = found;
                if (found != kGramitNotFound) {
                    lexRef = found;
                    g_nReadingHint = 0;
                    ok = out.Put(r, 'F', 0, 0, g_aWordAnalysis, g_nWordAnalysisLength);
                    written = true;
                } else {
                    unknown = true;
                }
            } else if (letters2 <= 3) {
                // Stems of two or three letters, such as "un'", that miss the condition above are
                // unknown.
                unknown = true;
            } else {
                // The stem gets each vowel in turn, "aoie" after a stem ending in "un", else
                // "oaie"; e.g. "dell'" tries "dello" first. The loop stops at a MINI.DIC hit whose
                // first analysis byte is 'c' or at the first dictionary reading of class 0x80
                // (0xE0 for a word starting with 'q').
                const bool un = letters2 >= 2 && std::memcmp(folded + letters2 - 2, "un", 2) == 0;
                const char* vowels = un ? "aoie" : "oaie";
                bool accepted = false;
                char vowel = 0;
                LONG found = kGramitNotFound;
                for (int v = 0; v < 4 && !accepted && !written; ++v) {
                    char cand[32];
                    std::memcpy(cand, folded, letters2);
                    cand[letters2] = vowels[v];
                    cand[letters2 + 1] = 0;
                    char m[32];
                    std::memcpy(m, cand, sizeof m);
                    const LONG mr = GramitLookupMiniWord(m);
                    if (mr != kGramitNotFound && g_nWordAnalysisLength && g_aWordAnalysis[0] == 'c') {
                        lexRef = mr + kMiniBase;
                        ok = out.Put(r, 'M', 0, 0, g_aWordAnalysis, g_nWordAnalysisLength);
                        written = true;
                        break;
                    }
                    found = GramitLookupWord(cand);
                    lastResult = found;
                    if (found == kGramitNotFound || !g_nWordAnalysisLength) continue;
                    const BYTE cls = g_aWordAnalysis[0] & 0xE0;
                    if (cls == 0x80 || (cls == 0xE0 && folded[0] == 'q')) {
                        accepted = true;
                        vowel = vowels[v];
                    }
                }
                // found and g_aWordAnalysis still hold the accepted trial's look-up, since the
                // loop ends there.
                if (accepted) {
                    BYTE* a = g_aWordAnalysis;
                    const BYTE cls = a[0] & 0xE0;
                    bool passed = false;
                    // A class 0x80 reading with bits 0x1C all set must pass
                    // GramitRejectDeterminerReading; a nonzero answer makes the word unknown.
                    if (cls == 0x80 && (a[0] & 0x1C) == 0x1C) {
                        if (GramitRejectDeterminerReading(folded, static_cast<short>(recordOffset)) != 0) accepted = false;
                        else passed = true;
                    }
                    if (accepted) {
                        BYTE formKind = 0;
                        // Bit 0x02 is cleared in g_aWordAnalysis itself before the entry is
                        // stored.
                        if (cls == 0x80) a[0] = static_cast<BYTE>(a[0] & ~0x02);
                        if (un && vowel == 'o') formKind = 2;
                        // Unless kept (a passed determiner, a class 0x80 reading completed with
                        // 'i', or an "un" stem), the reading is cut to four bytes: its first byte,
                        // 0xC5, 0x08 and bit 0x08 of the old fourth byte (0 when there was none).
                        const bool keep = (cls == 0x80 && passed) || (cls == 0x80 && vowel == 'i') || un;
                        if (!keep) {
                            const BYTE four[4] = {a[0], 0xC5, 0x08, static_cast<BYTE>(g_nWordAnalysisLength > 3 ? a[3] & 0x08 : 0)};
                            std::memcpy(a, four, 4);
                            g_nWordAnalysisLength = 4;
                        }
                        lexRef = found;
                        ok = out.Put(r, 'F', 0, formKind, a, g_nWordAnalysisLength);
                        written = true;
                    } else {
                        unknown = true;
                    }
                } else if (!written) {
                    unknown = true;
                }
            }
        } else {
            char joined[32];
            std::memcpy(joined, folded, sizeof joined);
            // A leading hyphen (hyphen 0) skips this path; such a word goes to the morphology and,
            // when unknown, gets a 'V' entry.
            if (hyphen > 0) {
                // 8.3: a hyphenated compound.
                const bool anyCapital = capitals > 0;
                // Under switch 60 the check runs for words without capitals and for words not
                // starting in lower case; joined then drops every hyphen.
                if (g_aRuleSwitches[60] == 1 && (!anyCapital || !IsLower(first))) {
                    size_t j = 0;
                    for (size_t i = 0; i < length; ++i)
                        if (folded[i] != '-') joined[j++] = folded[i];
                    joined[j] = 0;
                    bool second = false;
                    const BYTE before = static_cast<BYTE>(folded[hyphen - 1]);
                    const BYTE after = static_cast<BYTE>(folded[hyphen + 1]);
                    // The check applies when a class-0 character stands on either side of the
                    // first hyphen and the word does not end in one, or when the joined word has a
                    // reading of at least 3 bytes, class 0xC0, with any top three bits of its
                    // third byte set.
                    if ((IsConsonant(before) || IsConsonant(after)) && !IsConsonant(static_cast<BYTE>(folded[length - 1]))) {
                        second = true;
                    } else if (Analyse(joined) != kGramitNotFound && g_nWordAnalysisLength >= 3 &&
                               (g_aWordAnalysis[0] & 0xE0) == 0xC0 && (g_aWordAnalysis[2] & 0xE0)) {
                        second = true;
                    }
                    if (second) {
                        // Accepted by the hyphenation rule, a known prefix, or a look-up of the
                        // joined word with dictionary selector 4 (the previous selector put back);
                        // otherwise finding 174 with an empty correction.
                        bool accepted = GramitCheckHyphenation(w) == 1 || GramitHasKnownPrefix(w) != 0;
                        if (!accepted) {
                            const BYTE selector = g_bDictionarySelector;
                            g_bDictionarySelector = 4;
                            accepted = GramitLookupDictionary(joined) != kGramitNotFound;
                            g_bDictionarySelector = selector;
                        }
                        if (!accepted)
                            GramitReportFinding(60, 2572, 174, "[]", r.Start(), DWORD{r.Start()} + length);
                    }
                }
                // The hyphens (two at most) out; the joined word looked up.
                size_t j = 0;
                // Only the first two hyphens are dropped, e.g. "a-b-c-d" looks up "abc-d"; this
                // replaces the word built for the check.
                for (size_t i = 0; i < length; ++i)
                    if (folded[i] != '-' || (static_cast<long>(i) != hyphen && static_cast<long>(i) != hyphen2))
                        joined[j++] = folded[i];
                joined[j] = 0;
                char m[32];
                std::memcpy(m, joined, sizeof m);
                const LONG mr = GramitLookupMiniWord(m);
                // A MINI.DIC hit settles the compound; otherwise the morphology below reads the
                // same joined word.
                if (mr != kGramitNotFound) {
                    lexRef = mr + kMiniBase;
                    ok = out.Put(r, 'M', 0, 0, g_aWordAnalysis, g_nWordAnalysisLength);
                    written = true;
                }
            }
            if (!written) {
                // 8.4: the morphology.
                GramitEncodeAccents(joined);
                // The morphology gets the accent-encoded folded word, hyphens out when there were
                // any; g_nReadingHint is passed as the form kind PutFound completes.
                const LONG found = Analyse(joined);
                lastResult = found;
                if (found != kGramitNotFound && g_nWordAnalysisLength) {
                    lexRef = found;
                    ok = PutFound(out, r, g_nReadingHint);
                    written = true;
                } else {
                    unknown = true;
                }
            }
        }
        if (!ok) break;
        if (unknown) {
            // 12: an unknown word.
            bool settled = false;
            // First a word with c below 2, or one capitalised only at its first letter, is stored
            // as 'V' when it is an errata word or grades 1 or less with a stop added.
            if (c < 2 || (capitals == 1 && capitalAt[0] == 0)) {
                char u[32];
                std::memcpy(u, w, sizeof u);
                // Lower-casing touches only A-Z, so a last character above 'z' is taken back from
                // the record text as written, e.g. a one-letter word read as code 232 goes back to
                // 200.
                if (static_cast<BYTE>(u[length - 1]) > 'z') u[length - 1] = r.Text()[length - 1];
                if (GramitIsErrataWord(u) == 1 || GradeWithStop(u) <= 1) {
                    ok = out.Put(r, 'V', 0, 0, nullptr, 0);
                    settled = true;
                }
            }
            // A hyphenated word whose parts before and after the first hyphen are both known is
            // stored through PutFound with the reading left by the right part's analysis and no
            // lexicon reference.
            if (!settled && hyphen > 0) {
                char left[32] = {}, right[32] = {};
                std::memcpy(left, folded, static_cast<size_t>(hyphen));
                std::memcpy(right, folded + hyphen + 1, length - static_cast<size_t>(hyphen) - 1);
                GramitEncodeAccents(left);
                GramitEncodeAccents(right);
                if (left[0] && right[0] && Analyse(left) != kGramitNotFound && Analyse(right) != kGramitNotFound &&
                    g_nWordAnalysisLength) {
                    ok = PutFound(out, r, g_nReadingHint);
                    lexRef = kGramitNoLexRef;
                    settled = true;
                }
            }
            // A single lower-case letter or a word starting with a hyphen is 'V'.
            if (!settled && ((length == 1 && IsLower(static_cast<BYTE>(w[0]))) || w[0] == '-')) {
                ok = out.Put(r, 'V', 0, 0, nullptr, 0);
                settled = true;
            }
            if (!settled) {
                // Anything else is 'T', holding the low bytes of g_nDerivationFlags and
                // g_nEndingCode as they stand here; the last look-up result is kept as the lexicon
                // reference only inside 0x40000..0x50000.
                ok = out.Put(r, 'T', static_cast<BYTE>(g_nDerivationFlags), static_cast<BYTE>(g_nEndingCode), nullptr, 0);
                lexRef = lastResult >= 0x40000 && lastResult <= 0x50000 ? lastResult : kGramitNoLexRef;
            }
            if (!ok) break;
        }
        done();
    }
    // A Put that did not fit broke the loop; the sentence is refused with outcome 1, as for too
    // many words.
    if (out.Full()) {
        g_nTokenizerOutcome = 1;
        return 0;
    }
    return 1;
}
