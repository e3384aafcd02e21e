// Any bytes as a pronouncing dictionary, then as words and transcriptions
// looked up in it: the bytes before the first NUL are the dictionary, the
// pieces after it the words.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "CAsrLexicon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const size_t split = all.find('\0');
    const auto lexicon = CAsrLexicon::FromText(std::string(all.substr(0, split)));
    if (!lexicon) return 0;
    std::string_view rest = split == std::string_view::npos ? std::string_view() : all.substr(split + 1);
    while (!rest.empty()) {
        const size_t end = rest.find('\0');
        const std::string_view piece = rest.substr(0, end);
        for (const std::string& token : SpellingTokens(piece)) {
            if (token.empty()) std::abort();
            for (const std::string& phones : lexicon->Lookup(token))
                if (phones.empty() || phones.front() == ' ' || phones.back() == ' ') std::abort();
        }
        const std::string phones = TranscriptionPhones(*lexicon, piece);
        if (!phones.empty() && (phones.front() == ' ' || phones.back() == ' ')) std::abort();
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return 0;
}
