// Fuzzes a user word list: the input's first byte is the word's length, the
// word follows, the rest is the list file. The list loads (or is refused as
// too long), the word is found exactly when a line of the list holds it
// whole, and freeing leaves no block behind.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzFolder.h"
#include "GramitLexicon.h"
#include "GramitServices.h"
#include "GramitSession.h"
#include "GramitState.h"
#include "PathMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const size_t wordLength = data[0] % 40 < size - 1 ? data[0] % 40 : size - 1;
    std::string word(reinterpret_cast<const char*>(data + 1), wordLength);
    word = word.substr(0, word.find('\0'));
    const std::string list(reinterpret_cast<const char*>(data + 1 + wordLength), size - 1 - wordLength);
    static const std::string path = FuzzFolder("wordlistfuzz") + "/list.txt";
    FuzzPut(path, list.data(), list.size());
    static const std::string winPath = UnmapPath(path).c_str();

    WORD session = 0;
    if (GramitOpenSession(&session, nullptr, nullptr, nullptr) != 0) __builtin_trap();
    const int blocks = g_nLiveBlocks;
    GramitWordListFiles files{1, {winPath.c_str()}};
    const WORD result = GramitLoadWordLists(session, &files);
    const bool tooLong = list.size() >= kGramitWordListLimit;
    if (result != (tooLong ? 8 : 0) || GramitWordListCount() != (tooLong ? 0 : 1)) __builtin_trap();
    // A whole line of the list, followed by CR LF.
    const std::string entry = word + "\r\n";
    bool expected = false;
    if (!tooLong && !word.empty())
        for (size_t at = list.find(entry); at != std::string::npos && !expected; at = list.find(entry, at + 1))
            expected = at == 0 || list[at - 1] == '\n';
    if (GramitFindUserWord(word.c_str()) != (expected ? 1 : 0)) __builtin_trap();
    if (GramitFreeWordLists(session) != 0 || g_bUserWordLists || g_nLiveBlocks != blocks)
        __builtin_trap();
    GramitCloseSession(session, nullptr);
    if (!GramitAllReleased()) __builtin_trap();
    return 0;
}
