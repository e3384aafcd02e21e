// Our English engine on code page 1252 text: the corrector's calls, sentence
// by sentence, as GrammarEnglish makes them. At most 600 bytes of text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "EnglishEngineCalls.h"

extern "C" int Ginit(int, void*, void*);
extern "C" int GCS(char*, int, int, int, int*, void*);
extern "C" int Gmessage(int, void*, void*, void*);
extern "C" int Gterm(int, int, int*, void*);

using namespace EnglishEngine;

namespace {
std::vector<unsigned char> init(kInitBufferSize), user(kUserBufferSize);
}

// The engine starts once, before the first input: loading its dictionaries
// takes seconds and must not count against an input's time-out.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (Ginit(1, init.data(), user.data()) != 0) std::abort();  // the data the engine needs is missing
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 601) return 0;
    const int dialects[] = {kDialectAmerican, kDialectBritish, kDialectBritishIze};
    std::memcpy(&user[kUserDialect], &dialects[data[0] % 3], sizeof(int));
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const int textSize = static_cast<int>(text.size()) + 1;
    int position = 0;
    while (position < textSize) {
        int n = 0;
        const int r = GCS(text.data(), textSize, 1, position, &n, user.data());
        if (r != 0 && r != 1) std::abort();
        if (n <= 0 || n > textSize - position) std::abort();
        for (size_t k = 0; k < kMaxMessages; ++k) {
            void* message;
            std::memcpy(&message, &user[kUserMessageList + k * sizeof(void*)], sizeof message);
            if (!message) break;
            int offset, length;
            std::memcpy(&offset, static_cast<char*>(message) + kMessageOffset, sizeof offset);
            std::memcpy(&length, static_cast<char*>(message) + kMessageLength, sizeof length);
            if (offset < 0 || length <= 0 || offset + length > n) std::abort();
            unsigned char request[kRequestSize] = {14};
            if (Gmessage(1, message, request, user.data()) != 0) std::abort();
            if (Gmessage(2, message, request, user.data()) != 0) std::abort();
        }
        position = r == 1 ? textSize : position + n;
    }
    return 0;
}
