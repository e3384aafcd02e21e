/*
 * Recognises number words written as one word, numeral stems, measure words and months, and spells
 * out small numbers. GramitCheckNumberPart descends from miliardi down to units. It splits the
 * text at a multiplier or at "cento" and checks each side one level lower, with a context that
 * limits which unit words fit at that spot. GramitIsNumberWord starts that descent on a copy at
 * the top level. GramitIsNumberStem cuts a word's ending and peels unit, ten and teen stems off
 * the end, and GramitNumberToWords builds the word for 0 to 99.
 */
#include "GramitNumberWords.h"

#include <cstdlib>
#include <cstring>

#include "GramitState.h"

namespace {

// IsUnit selects ranges of this table by index, so un, uno and otto must come first.
const char* const kUnits[] = {"un", "uno", "otto", "due", "tre", "quattro", "cinque", "sei", "sette", "nove"};
const char* const kTeens[] = {"undici",   "dodici",      "tredici",  "quattordici", "quindici",
                              "sedici",   "diciassette", "diciotto", "diciannove"};
const char* const kTens[] = {"venti",    "trenta",   "quaranta", "cinquanta",
                             "sessanta", "settanta", "ottanta",  "novanta"};
const char* const kElidedHundreds[] = {"centotto", "centottanta", "centottantuno", "centottantotto"};
// The index is the value, for 0 to 10.
const char* const kWordUnits[] = {"zero",  "uno",  "due",   "tre",  "quattro", "cinque",
                                  "sei",   "sette", "otto", "nove", "dieci"};
const char* const kUnitStems[] = {"metr", "litr", "gramm"};
const char* const kUnitPrefixes[] = {"", "milli", "centi", "deci", "deca", "etto", "chilo"};
const char* const kAbbreviationPrefixes[] = {"", "m", "c", "d", "da", "h", "k"};
const char* const kMeasureNouns[] = {"tonnellate", "quintali", "tonnellata", "quintale"};
const char* const kMonths[] = {"gennaio", "febbraio", "marzo",     "aprile",  "maggio",   "giugno",
                               "luglio",  "agosto",   "settembre", "ottobre", "novembre", "dicembre"};

// Words longer than this are no number parts.
constexpr size_t kMaxNumberWord = 63;

bool StartsWith(const char* text, const char* head) { return std::strncmp(text, head, std::strlen(head)) == 0; }
bool EndsWith(const char* text, size_t n, const char* tail)
{
    const size_t m = std::strlen(tail);
    return m <= n && std::memcmp(text + n - m, tail, m) == 0;
}

// The unit entries of a context: 1 all, 2 from "otto", 3 from "due", 4 "un",
// "uno", "otto".
short IsUnit(const char* text, short context)
{
    int first = 0, last = 9;
    switch (context) {
    case 1: break;
    case 2: first = 2; break;
    case 3: first = 3; break;
    case 4: last = 2; break;
    default: return 0;
    }
    for (int i = first; i <= last; ++i)
        if (std::strcmp(text, kUnits[i]) == 0) return 1;
    return 0;
}

// A big number word (one-word form at position 0, plural form after a
// multiplier) at one level: -1 when neither applies (go on below).
int BigNumber(char* t, size_t n, const char* one, const char* many, short below)
{
    const size_t oneLength = std::strlen(one), manyLength = std::strlen(many);
    if (StartsWith(t, one)) return n == oneLength ? 1 : GramitCheckNumberPart(t + oneLength, below, 1);
    const char* found = std::strstr(t + 1, many);
    if (!found || n == 0) return -1;
    const size_t p = static_cast<size_t>(found - t);
    t[p] = 0;
    const short before = GramitCheckNumberPart(t, below, 2);
    if (n <= p + manyLength) return before;
    return before && GramitCheckNumberPart(t + p + manyLength, below, 1) ? 1 : 0;
}

}  // namespace

short GramitCheckNumberPart(char* t, short level, short context)
{
    // Levels run from 6 (miliardi) through 5 (milioni), 4 (mille, mila), 3 (cento), 2 (teens and
    // tens) to 1 (units). A level that does not apply, or whose words cannot fit in n letters,
    // falls to the next.
    if (!t[0] || !std::strchr("udtqcsonvm", t[0]) || level < 1 || level > 6) return 0;
    const size_t n = std::strlen(t);
    if (level == 6) {
        if (n >= 10) {
            const int r = BigNumber(t, n, "unmiliardo", "miliardi", 5);
            if (r >= 0) return static_cast<short>(r);
        }
        level = 5;
    }
    if (level == 5) {
        if (n >= 9) {
            const int r = BigNumber(t, n, "unmilione", "milioni", 4);
            if (r >= 0) return static_cast<short>(r);
        }
        level = 4;
    }
    if (level == 4) {
        if (n >= 5) {
            const int r = BigNumber(t, n, "mille", "mila", 3);
            if (r >= 0) return static_cast<short>(r);
        }
        level = 3;
    }
    if (level == 3) {
        if (n >= 5) {
            bool seen = false;
            short result = 0;
            // The part before cento must be one unit from otto on in the table, or nothing for a
            // bare cento. The rest must be a level-2 number. The cut is restored afterwards.
            if (const char* found = std::strstr(t, "cento")) {
                seen = true;
                const size_t p = static_cast<size_t>(found - t);
                t[p] = 0;
                const short before = p == 0 ? 1 : GramitCheckNumberPart(t, 1, 2);
                const short after = n > p + 5 ? GramitCheckNumberPart(t + p + 5, 2, 1) : 1;
                t[p] = 'c';
                result = before && after ? 1 : 0;
                if (result) return 1;
            }
            // An elided hundred at the start accepts the word. Elsewhere, the part before it must
            // be a unit. Once cento or an elided hundred has been seen, lower levels are not
            // tried.
            for (const char* hundred : kElidedHundreds) {
                if (std::strlen(hundred) > n) continue;
                const char* found = std::strstr(t, hundred);
                if (!found) continue;
                seen = true;
                const size_t p = static_cast<size_t>(found - t);
                if (p == 0) return 1;
                t[p] = 0;
                result = GramitCheckNumberPart(t, 1, 2);
                t[p] = 'c';
            }
            if (seen) return result;
        }
        level = 2;
    }
    short result = 0;
    if (level == 2) {
        for (const char* teen : kTeens)
            if (std::strcmp(t, teen) == 0) result = 1;
        bool matched = result != 0;
        // A whole ten takes a unit from due on. A ten shortened by one letter takes only un, uno
        // or otto. For example, ventotto matches vent and leaves otto, which context 4 accepts.
        for (size_t i = 0; i < 8 && !matched; ++i) {
            if (!StartsWith(t, kTens[i])) continue;
            matched = true;
            const size_t m = std::strlen(kTens[i]);
            result = n == m ? 1 : GramitCheckNumberPart(t + m, 1, 3);
        }
        for (size_t i = 0; i < 8 && !matched; ++i) {
            const size_t m = std::strlen(kTens[i]) - 1;
            if (std::strncmp(t, kTens[i], m) != 0) continue;
            matched = true;
            result = GramitCheckNumberPart(t + m, 1, 4);
        }
        if (!matched && std::strcmp(t, "dieci") == 0) result = 1;
    }
    // At any level, a plain unit allowed by the context is also accepted.
    return result || IsUnit(t, context) ? 1 : 0;
}

short GramitIsNumberWord(const char* word)
{
    const size_t n = std::strlen(word);
    if (n == 0 || n > kMaxNumberWord) return 0;
    // Works on a copy because the checks write into the text.
    char copy[kMaxNumberWord + 1];
    std::memcpy(copy, word, n + 1);
    return GramitCheckNumberPart(copy, 6, 1);
}

short GramitIsNumberStem(const char* word)
{
    const size_t length = std::strlen(word);
    if (length < 5 || length > kMaxNumberWord) return 0;
    char stem[kMaxNumberWord + 1];
    std::memcpy(stem, word, length + 1);
    // A word whose next-to-last letter is not 'n' counts as ordinal and loses five letters;
    // otherwise it loses four. Example: tredicesimo keeps "tredic", which matches no unit or ten.
    // It then loses the teen stem "tredic", leaving nothing, so the result is 1.
    const bool ordinal = word[length - 2] != 'n';
    size_t n = length - (ordinal ? 5 : 4);
    stem[n] = 0;

    // Units at the stem's end ("tre" and "sei" whole, the others elided).
    for (int i = 1; i <= 9; ++i) {
        const size_t whole = std::strlen(kUnits[i]);
        const size_t m = i == 4 || i == 7 ? whole : whole - 1;
        if (m <= n && std::strncmp(stem + n - m, kUnits[i], m) == 0) {
            n -= m;
            stem[n] = 0;
            break;
        }
    }
    if (n == 0) return 0;
    // Tens, elided before a vowel-class letter at the cut.
    int ten = -1;
    const BYTE k = g_aCharClass[static_cast<BYTE>(word[n])];
    for (int i = 0; i < 8; ++i) {
        const size_t whole = std::strlen(kTens[i]);
        const size_t m = k > 1 && k != 255 ? whole - 1 : whole;
        if (m <= n && std::strncmp(stem + n - m, kTens[i], m) == 0) {
            n -= m;
            stem[n] = 0;
            ten = i;
            break;
        }
    }
    if ((n >= 9 && stem[0] == 'c') || ordinal) {
        for (const char* teen : kTeens) {
            const size_t m = std::strlen(teen) - 1;
            if (m <= n && std::strncmp(stem + n - m, teen, m) == 0) {
                n -= m;
                stem[n] = 0;
                break;
            }
        }
    }
    // What remains must be empty, or a hundred: "cento" followed by anything, or "cent" before a
    // letter of class 1 to 3. Non-ordinals with a ten from quaranta up are refused.
    if (n < 4 || stem[0] != 'c') return n == 0 ? 1 : 0;
    if (!ordinal && ten >= 2) return 0;
    if (StartsWith(stem, "cento")) return 1;
    // "cent" before a vowel: the 'o' of cento elided.
    const BYTE after = g_aCharClass[static_cast<BYTE>(word[4])];
    return StartsWith(stem, "cent") && after >= 1 && after <= 3 ? 1 : 0;
}

short GramitIsMeasureOrMonth(const char* w)
{
    const size_t n = std::strlen(w);
    // Accepts a unit stem preceded exactly by one listed prefix, with a final 'i' or 'o'. For
    // example, chilometri gives "chilometr", which ends in "metr" with "chilo" before it. An
    // abbreviation such as kg or km. is also accepted.
    if (n > 0 && (w[n - 1] == 'i' || w[n - 1] == 'o')) {
        for (const char* stem : kUnitStems) {
            const size_t m = std::strlen(stem);
            if (!EndsWith(w, n - 1, stem)) continue;
            const size_t before = n - 1 - m;
            for (const char* prefix : kUnitPrefixes)
                if (std::strlen(prefix) == before && std::strncmp(w, prefix, before) == 0) return 1;
        }
    }
    for (const char* noun : kMeasureNouns)
        if (std::strcmp(w, noun) == 0) return 1;
    const auto abbreviation = [w](size_t m) {
        for (const char* prefix : kAbbreviationPrefixes)
            if (std::strlen(prefix) == m && std::strncmp(w, prefix, m) == 0) return true;
        return false;
    };
    if (n > 0 && std::strchr("glm", w[n - 1]) && abbreviation(n - 1)) return 1;
    if (n > 1 && w[n - 1] == '.' && std::strchr("glm", w[n - 2]) && abbreviation(n - 2)) return 1;
    for (const char* month : kMonths)
        if (std::strcmp(w, month) == 0) return 1;
    return 0;
}

void GramitNumberToWords(const char* digits, char* out)
{
    out[0] = 0;
    int v = 0;
    // Reads the leading digits. A value over 99 leaves the output empty, and no digits at all give
    // "zero".
    for (const char* p = digits; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (*p - '0');
        if (v > 99) return;
    }
    if (v <= 10) {
        std::strcpy(out, kWordUnits[v]);
    } else if (v <= 19) {
        std::strcpy(out, kTeens[v - 11]);
    } else {
        std::strcpy(out, kTens[v / 10 - 2]);
        // Tens drop their last vowel before 1 and 8. For example, 28 gives "vent" plus "otto",
        // making "ventotto", and 31 gives "trentuno".
        if (v % 10 == 1 || v % 10 == 8) out[std::strlen(out) - 1] = 0;
        if (v % 10 > 0) std::strcat(out, kWordUnits[v % 10]);
    }
}
