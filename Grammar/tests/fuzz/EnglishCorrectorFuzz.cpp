// The English adapter on an engine that answers what the input says: results,
// sentence lengths, message lists (classes, offsets, lengths, explanations)
// and message results. The first byte picks the language; then a text of up
// to 255 bytes; the rest is read by the engine's calls.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "CEnglishCorrector.h"

using namespace EnglishEngine;

namespace {

// The input left unread. The fake engine calls consume it in the order the adapter makes them.
const uint8_t* g_data = nullptr;
size_t g_left = 0;

template <typename T>
T Take()
{
    T value{};
    const size_t n = g_left < sizeof value ? g_left : sizeof value;
    std::memcpy(&value, g_data, n);
    g_data += n;
    g_left -= n;
    return value;
}

// The results a call can answer, picked by Result; the values are passed through as they stand.
const int kResults[] = {0, 1, 3, 2, -11, -12, -15, -54, -60, -68, -69, -70, -71, 5};

int Result()
{
    // There are 14 entries, so the modulo maps any byte onto the table; for example, byte 20 gives
    // index 6, which is -15.
    return kResults[Take<uint8_t>() % (sizeof kResults / sizeof kResults[0])];
}

// This has the same layout as the recording engine's message. GCS puts pointers to it into the
// user buffer's list, and Gmessage reads them back.
struct SMessage {
    int reserved[3] = {};
    int ruleClass = 0;
    int reserved2[4] = {};
    int offset = 0;
    int length = 0;
    std::string explanation;
    bool null = false;
};

// A deque keeps element addresses valid while push_back adds more, so the pointers written by GCS
// stay valid until the next GCS or the end of the input.
std::deque<SMessage> g_messages;

int FuzzGinit(int, void*, void*)
{
    // Only a byte below 16 gives a result from the table; otherwise the call answers 0.
    return Take<uint8_t>() < 16 ? Result() : 0;
}

int FuzzGCS(char*, int, int, int, int* analysed, void* user)
{
    g_messages.clear();
    // Up to 39 messages, fewer if the input runs out first.
    const uint8_t count = Take<uint8_t>() % 40;
    for (uint8_t i = 0; i < count && g_left > 0; ++i) {
        SMessage m;
        m.ruleClass = Take<int>();
        m.offset = Take<int>();
        m.length = Take<int>();
        // A size of 0 marks a null explanation; other sizes are clipped to the bytes that remain.
        const uint16_t size = Take<uint16_t>() % 700;
        m.null = size == 0;
        const size_t n = size < g_left ? size : g_left;
        m.explanation.assign(reinterpret_cast<const char*>(g_data), n);
        g_data += n;
        g_left -= n;
        g_messages.push_back(std::move(m));
    }
    auto* list = static_cast<unsigned char*>(user) + kUserMessageList;
    // This writes kMaxMessages + 1 pointers: the messages first, then nulls.
    for (size_t i = 0; i <= kMaxMessages; ++i) {
        const void* p = i < g_messages.size() ? &g_messages[i] : nullptr;
        std::memcpy(list + i * sizeof(void*), &p, sizeof p);
    }
    *analysed = Take<int>();
    // Without input left the text ends, as an engine that keeps going would.
    if (g_left == 0) *analysed = 1 << 30;
    // A byte below 200 answers 0.
    return Take<uint8_t>() < 200 ? 0 : Result();
}

int FuzzGmessage(int kind, void* message, void* request, void*)
{
    auto* bytes = static_cast<unsigned char*>(request);
    // Kind 2 frees the text that kind 1 made with new[] and zeroes the pointer, so a repeated kind
    // 2 deletes null.
    if (kind == 2) {
        char* text;
        std::memcpy(&text, bytes + kRequestExplanation, sizeof text);
        delete[] text;
        std::memset(bytes + kRequestExplanation, 0, sizeof(void*));
        return Take<uint8_t>() < 240 ? 0 : Result();
    }
    const auto* m = static_cast<const SMessage*>(message);
    char* text = nullptr;
    if (!m->null) {
        text = new char[m->explanation.size() + 1];
        // Embedded zero bytes are copied too, so the text a C reader sees can be shorter than the
        // explanation.
        std::memcpy(text, m->explanation.data(), m->explanation.size());
        text[m->explanation.size()] = 0;
    }
    std::memcpy(bytes + kRequestExplanation, &text, sizeof text);
    return Take<uint8_t>() < 240 ? 0 : Result();
}

int FuzzGterm(int, int, int*, void*)
{
    return Take<uint8_t>() < 16 ? Result() : 0;
}

// The four engine calls, in the order Ginit, GCS, Gmessage, Gterm.
const SEnglishEngineCalls kCalls = {FuzzGinit, FuzzGCS, FuzzGmessage, FuzzGterm};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    CEnglishEngineLib::SetCallsForTests(&kCalls);
    const int languages[] = {0, 2, 3, 4};
    // data[0] % 4 picks one of the four languages.
    const int language = languages[data[0] % 4];
    // The length byte is clipped to the bytes present after the first two.
    const size_t textSize = data[1] < size - 2 ? data[1] : size - 2;
    const std::string text(reinterpret_cast<const char*>(data + 2), textSize);
    g_data = data + 2 + textSize;
    g_left = size - 2 - textSize;
    {
        // The block ends the corrector's life before g_messages is cleared, so anything it does on
        // destruction still finds the messages.
        CEnglishCorrector corrector(language);
        if (corrector.Open() && corrector.Check(text.c_str(), nullptr, 0)) {
            corrector.FilterErrors();
            for (int i = 0; i < corrector.GetErrorCount(); ++i) {
                (void)corrector.GetErrorText(i);
                (void)corrector.GetErrorMessage(i);
            }
        }
    }
    // Clearing here means no message from this input survives into the next.
    g_messages.clear();
    return 0;
}
