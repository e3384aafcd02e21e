// Fuzzes the wrong-forms list of WRFORM.TXT as the spelling report reads it:
// the input's first byte is the word's length, the word follows, the rest
// is the list (up to its 1000 bytes).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "GramitGuess.h"
#include "GramitState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const size_t wordLength = data[0] % 32 < size - 1 ? data[0] % 32 : size - 1;
    char word[33] = {};
    std::memcpy(word, data + 1, wordLength);
    std::vector<BYTE> list(data + 1 + wordLength, data + size);
    if (list.size() > 1000) list.resize(1000);
    BYTE* const saved = g_pSpellList;
    const WORD savedLength = g_nSpellListLen;
    g_pSpellList = list.data();
    g_nSpellListLen = static_cast<WORD>(list.size());
    g_szCorrection[0] = 0;
    const short found = GramitCheckWrongForm(word);
    if (found != 0 && found != 1) __builtin_trap();
    if (found && (g_szCorrection[0] != '[' || std::strlen(g_szCorrection) >= kGramitCorrectionSize)) __builtin_trap();
    g_pSpellList = saved;
    g_nSpellListLen = savedLength;
    return 0;
}
