// Fuzzes the container's opening and the readers of its sub-files: the input
// is Grammar.lex; when it opens, words are looked up in the lexicon, MINI.DIC
// and the errata dictionary, words are analysed by the morphology (the
// tense text's endings and lists), messages are read, entries are rebuilt
// from their numbers, verbs conjugated from their tables, words checked
// against LEX.020 and the prefix and letter tables, and it is closed again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzFolder.h"
#include "GramitConjugation.h"
#include "GramitDictionary.h"
#include "GramitLexicon.h"
#include "GramitLookup.h"
#include "GramitMessages.h"
#include "GramitMorphology.h"
#include "GramitServices.h"
#include "GramitSession.h"
#include "GramitState.h"
#include "GramitTextCodes.h"
#include "GramitWordChecks.h"
#include "GramitWordForms.h"
#include "PathMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = FuzzFolder("gramitcontainer");
    static const WORD session = [] {
        WORD s = 0;
        (void)GramitOpenSession(&s, nullptr, nullptr, nullptr);
        return s;
    }();
    const std::string container = folder + "/Grammar.lex";
    FuzzPut(container, data, size);
    if (GramitOpenContainer(UnmapPath(container)) != 0) {
        if (g_hContainer || g_nOpenFiles) __builtin_trap();  // a failed opening keeps nothing
        return 0;
    }
    static const char* const kWords[] = {
        "ab", "abc", "casa", "caso", "rosso", "ragazzo", "ragazzi", "caff|", "perch|", "parlare", "andare",
        "internazionalizzatore", "zzzzzzzzzzzzzzzzzzzzzz", "a`", "b{", "z\x7f", "aereoporto", "propio",
    };
    g_cWordLastChar = 0xE8;
    for (WORD mode = 0; mode < 2; ++mode) {
        g_bSpellLookup = mode;
        for (const char* w : kWords) {
            std::strcpy(g_szMorphWord, w);
            (void)GramitLookupWord(w);
            char copy[32];
            std::strcpy(copy, w);
            (void)GramitLookupMiniWord(copy);
            g_bDictionarySelector = 255;
            (void)GramitLookupDictionary(w);
            (void)GramitIsErrataWord(w);
        }
    }
    // The morphology over the container's tense text (endings, lists A to D).
    static const char* const kForms[] = {"compongo", "componilo", "parlavano", "parolacce", "lentamente",
                                         "quarantesima", "vendonsi", "darlo",      "superragazza", "dammi",
                                         "finiscono",    "parlante", "lentezza",   "fattolo"};
    for (WORD mode = 0; mode < 2; ++mode) {
        g_bSpellLookup = mode;
        for (const char* w : kForms) {
            char copy[32];
            std::strcpy(copy, w);
            (void)GramitAnalyseWord(copy);
            if (g_nWordAnalysisLength > kGramitWordAnalysisSize || std::strlen(g_szBaseForm) >= sizeof g_szBaseForm)
                __builtin_trap();
        }
    }
    g_bSpellLookup = 0;
    // Entries from their numbers, provisional numbers, conjugations.
    for (DWORD id = 0; id < 3000 && 126 + 2 * id + 2 <= g_nParoleLength; ++id) {
        char out[32];
        (void)GramitWordFromId(static_cast<WORD>(id), out, 0);
        (void)GramitWordFromId(static_cast<WORD>(id), out, 1);
        if (std::strlen(out) >= sizeof out) __builtin_trap();
    }
    for (DWORD id = 64000; id < 64100; ++id) {
        DWORD resolved = id;
        GramitResolveDerivedId(&resolved);
    }
    for (const char* verb : {"parlare", "andare", "essere", "rifare", "finire", "urgere"})
        for (int mood : {'I', 'C', 'N', 'M', 'F', 'P', 'G'})
            for (int tense = 0; tense < 8; ++tense) {
                char form[64];
                if (GramitVerbForm(verb, form, mood, tense, 1 + tense % 6) && std::strlen(form) >= sizeof form)
                    __builtin_trap();
            }
    for (const char* w : kWords) {
        (void)GramitSuggest(w);
        (void)GramitHasKnownPrefix(w);
        (void)GramitPlausibleStart(w);
    }
    // Every bucket once, so the cache fills and replaces pages.
    for (int k = 0; k < 676; k += 3) (void)GramitLoadPage(1, k);
    char message[kGramitMessageSize + 1];
    for (DWORD n = 0; n < 8; ++n) (void)GramitReadRuleMessage(n, message);
    (void)GramitReadRuleMessage(0xFFFFFFFF, message);
    (void)GramitCloseLexicon(session);
    if (g_hContainer || g_nOpenFiles) __builtin_trap();
    return 0;
}
