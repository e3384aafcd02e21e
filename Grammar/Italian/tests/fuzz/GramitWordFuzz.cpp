// Fuzzes the word services with the words a writer may type: the input, cut
// at 80 bytes, is one word given to every service (suggestions, numerals,
// number words, addresses, articles, the conjugator, the morphology, accents and elisions,
// prefixes, syllables and hyphens, clitic checks, short forms; the input
// also as an analysis of links), the lexicon being the committed container seed.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "GramitArticles.h"
#include "GramitConjugation.h"
#include "GramitLexicon.h"
#include "GramitMorphology.h"
#include "GramitNumberWords.h"
#include "GramitServices.h"
#include "GramitSession.h"
#include "GramitState.h"
#include "GramitSyllables.h"
#include "GramitTextServices.h"
#include "GramitVerbCodes.h"
#include "GramitWordChecks.h"
#include "GramitWordForms.h"
#include "PathMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool opened = [] {
        WORD session = 0;
        (void)GramitOpenSession(&session, nullptr, nullptr, nullptr);
        return GramitOpenContainer(UnmapPath(GRAMIT_FUZZ_CONTAINER)) == 0;
    }();
    if (!opened) __builtin_trap();  // the seed container must open
    char word[81] = {};
    std::memcpy(word, data, size < 80 ? size : 80);
    const size_t n = std::strlen(word);

    (void)GramitSuggest(word);
    (void)GramitIsRomanNumeral(word);
    (void)GramitCapitalClass(word);
    (void)GramitIsNumberWord(word);
    (void)GramitIsNumberStem(word);
    (void)GramitIsMeasureOrMonth(word);
    char out[200];
    GramitNumberToWords(word, out);
    (void)GramitAddressKind(word);
    (void)GramitDefiniteArticle(static_cast<BYTE>(n), word, out);
    (void)GramitIndefiniteArticle(static_cast<BYTE>(n * 7), word, out);
    (void)GramitArticulatedPreposition(word, word + n / 2, out);
    for (int mood : {int{'I'}, int{'C'}, int{'M'}, int{'P'}, 4})
        if (GramitVerbForm(word, out, mood, static_cast<int>(n % 9), static_cast<int>(n % 8)) && std::strlen(out) >= 64)
            __builtin_trap();
    {
        char copy[81];
        std::memcpy(copy, word, sizeof copy);
        (void)GramitAnalyseWord(copy);
        if (g_nWordAnalysisLength > kGramitWordAnalysisSize || std::strlen(g_szBaseForm) >= sizeof g_szBaseForm)
            __builtin_trap();
        std::memcpy(copy, word, sizeof copy);
        LONG result = static_cast<LONG>(n);
        for (short mode : {0, 1, 500, 1000})
            (void)GramitAnalyseParticiple(copy, static_cast<short>(n < 30 ? n : 29), mode, word, &result);
        std::memcpy(copy, word, sizeof copy);
        (void)GramitAnalyseInflection(copy);
    }
    (void)GramitHasForeignChar(word);
    (void)GramitPlausibleStart(word);
    (void)GramitHasKnownPrefix(word);
    (void)GramitRepeatIsError(word);
    (void)GramitIsPlainLower(word);
    char divided[2 * kGramitMaxDividedWord + 2];
    if (GramitDivideSyllables(word, divided) && std::strlen(divided) >= sizeof divided) __builtin_trap();
    (void)GramitCheckHyphenation(word);
    if (n < sizeof g_szCliticText) {
        std::strcpy(g_szCliticText, word);
        g_nSuffixMark = static_cast<BYTE>(n % 7);
        const BYTE reading[4] = {0x20, 0x40, static_cast<BYTE>(n * 16), static_cast<BYTE>(0x40 | (n * 8))};
        (void)GramitVerbTakesClitic(0, reading, 4);
        (void)GramitVerbTakesClitic(1, word, 3);
        (void)GramitCheckCliticEnding(word, word + n / 2);
        (void)GramitMatchInflection(word, word);
    }
    // The input as a short form of the mini dictionary, of each kind.
    for (char kind : {'c', 'o', 'p', 'r', 's', 'a'}) {
        char text[83] = {};
        std::memcpy(text, word, n);
        g_aWordAnalysis[0] = static_cast<BYTE>(kind);
        g_nWordAnalysisLength = 4;
        DWORD number = static_cast<DWORD>(n);
        (void)GramitShortFormLemma(&number, text);
        if (std::strlen(text) > n + 1 || g_aWordAnalysis[0] != static_cast<BYTE>(kind)) __builtin_trap();
    }
    // The input as an analysis of links.
    std::memcpy(g_aWordAnalysis, data, size < 64 ? size : 64);
    g_nWordAnalysisLength = static_cast<WORD>(size < 64 ? size : 64);
    WORD position = static_cast<WORD>(n % 8);
    (void)GramitImperativeTakesClitic(g_aWordAnalysis, word[0], &position, word);
    g_pWords[0] = static_cast<BYTE>(n);
    GramitEncodeElision(word, 0);
    GramitEncodeAccents(word);
    for (short i = 0; i < static_cast<short>(n); ++i) GramitPlainForeignVowel(word, i);
    return 0;
}
