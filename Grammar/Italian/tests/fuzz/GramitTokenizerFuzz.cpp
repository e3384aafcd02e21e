// Fuzzes the tokenizer through the engine's surface: the input is a text in
// code page 1252 checked sentence by sentence with GramitCheck on the
// committed container seed, then analysed once more with its NUL bytes kept
// (GramitCheck stops a text at its first NUL).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzFolder.h"
#include "GramitDriver.h"
#include "GramitGuess.h"
#include "GramitInterface.h"
#include "GramitState.h"
#include "PathMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static GramitHandle* handle = [] {
        static const std::string folder = FuzzFolder("gramittokenizer");
        ::setenv("VELMORA_WINDOWS_DIR", folder.c_str(), 1);
        GramitHandle* h = nullptr;
        if (GramitInit(&h, UnmapPath(GRAMIT_FUZZ_CONTAINER)) != 1) return static_cast<GramitHandle*>(nullptr);
        // Every finding on, whatever the seed's profiles say, the spelling
        // report of unknown words included.
        std::memset(g_aProfileSwitches, 1, sizeof g_aProfileSwitches);
        return h;
    }();
    if (!handle) __builtin_trap();  // the seed container must open
    if (size > kGramitMaxText) size = kGramitMaxText;
    const std::string text(reinterpret_cast<const char*>(data), size);

    static std::vector<GramitError> records(128);
    const LONG length = static_cast<LONG>(std::strlen(text.c_str()));
    LONG position = 0;
    for (int guard = 0; position >= 0; ++guard) {
        if (guard > 10000) __builtin_trap();  // the check must move on
        const LONG from = position;
        const int n = GramitCheck(handle, text.c_str(), &position, records.data(), static_cast<int>(records.size()));
        if (n < -1 || n > static_cast<int>(records.size())) __builtin_trap();
        if (position >= 0 && position <= from) __builtin_trap();
        for (int i = 0; i < n; ++i)
            if (records[i].start < 0 || records[i].end < records[i].start || records[i].end > length + 1 ||
                records[i].category < 0 || records[i].category > 8 || !records[i].message)
                __builtin_trap();
    }

    // The raw bytes, NULs and all, from a start the input picks.
    std::string raw = text;
    GramitRequest request{static_cast<WORD>(raw.size()), static_cast<WORD>(size ? data[0] % (size + 1) : 0), 1,
                          raw.data()};
    static GramitSentence sentence{};
    static const BYTE kCheck[3] = {0, 0, 1};
    const WORD result = GramitAnalyseSentence(handle->session, 0, kCheck, &request, &sentence);
    if (result > 4) __builtin_trap();
    return 0;
}
