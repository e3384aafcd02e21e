// Fuzzes the rule files: the input is a rule file (plain bytes), checked as
// the opening checks it and then run, checked or not, over a fixed sentence
// word table with every rule group switched on.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "GramitElementTests.h"
#include "GramitInterpreter.h"
#include "GramitRules.h"
#include "GramitState.h"
#include "GramitSteps.h"

namespace {

BYTE s_table[kGramitWordTableSize];
BYTE s_index[kGramitLetterIndexSize];

std::string Record(std::initializer_list<int> bytes)
{
    std::string r;
    for (int b : bytes) r += static_cast<char>(b);
    return r;
}

void Prepare()
{
    std::memset(g_aCharClass, 255, sizeof g_aCharClass);
    for (int c = 'a'; c <= 'z'; ++c) g_aCharClass[c] = g_aCharClass[c - 32] = 0;
    for (const char* v = "AEOaeo"; *v; ++v) g_aCharClass[static_cast<BYTE>(*v)] = 3;
    for (const char* v = "IUiu"; *v; ++v) g_aCharClass[static_cast<BYTE>(*v)] = 2;
    for (BYTE c : {224, 232, 233, 236, 242, 249}) g_aCharClass[c] = 1;
    g_pWordTable = s_table;
    g_pLetterIndex = s_index;
    std::memset(s_table, 0, sizeof s_table);
    GramitResetWordTable();
    const std::string verb = Record({5, 0, '3', 'a', 'n', 0x10, 'S', 'P', 6, 'S'});
    const struct {
        const char* text;
        std::string attr;
    } words[] = {
        {"Il", Record({1, 0, 0x88})},
        {" ", Record({9, 0})},
        {"studente", Record({3, 0x64, 0x89, 0x03})},
        {",", Record({9, 0})},
        {"del", Record({2, 0, 0, 'a', 'd', 'i', 0})},
        {"\xE8", verb + "essere" + std::string(1, '\0') + "Lo" + std::string(1, '\0')},
        {"tutto", Record({4, 0x60, 0x48, 'p', 'i'})},
        {"lui", Record({8, 0, 'D', 0, 'p', 'n', 's'})},
        {"di", Record({2, 0, 0, 's'})},
        {"ha", Record({5, 0, '3', 'a', 'n', 0, 'V', 'C', 2, 'N'}) + "avere" + std::string(1, '\0')},
        {".", Record({9, 0})},
    };
    for (const auto& w : words) {
        char text[64] = {};
        std::strcpy(text, w.text);
        (void)GramitAddWord(0, text, reinterpret_cast<const BYTE*>(w.attr.data()), static_cast<BYTE>(std::strlen(text)),
                            static_cast<BYTE>(w.attr.size()));
    }
    GramitIndexWordTable();
    std::memset(g_aRuleSwitches, 1, sizeof g_aRuleSwitches);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool prepared = (Prepare(), true);
    (void)prepared;
    // The file in a block of its own size, so reads past it are seen.
    std::vector<BYTE> code(data, data + size);
    (void)GramitCheckRuleFile(code.empty() ? nullptr : code.data(), static_cast<DWORD>(code.size()));
    g_pRuleCode = code.empty() ? nullptr : code.data();
    g_nRuleCodeLength = static_cast<DWORD>(code.size());
    g_nRuleBase = 1000;
    (void)GramitRunRuleFile();
    g_pRuleCode = nullptr;
    g_nRuleCodeLength = 0;
    return 0;
}
