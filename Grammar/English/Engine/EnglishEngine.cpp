// The English grammar engine library: the four calls GrammarEnglish binds,
// over CEnglishChecker. One start per process, counted; one lock around
// every call.
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CEnglishChecker.h"
#include "EnglishEngineCalls.h"

using namespace EnglishEngine;

namespace {

// A message as the corrector reads it: class at 12, offset at 32, length at 36.
struct SMessage {
    // The reserved arrays only pad the struct so that ruleClass, offset and length land at the
    // byte positions the static_asserts below check.
    int reserved[3] = {};
    int ruleClass = 0;
    int reserved2[4] = {};
    int offset = 0;
    int length = 0;
    std::string explanation;
};
// The build fails if field order or padding moves one of these fields away from the position the
// corrector reads.
static_assert(offsetof(SMessage, ruleClass) == kMessageClass);
static_assert(offsetof(SMessage, offset) == kMessageOffset);
static_assert(offsetof(SMessage, length) == kMessageLength);

// Engine results.
constexpr int kAlreadyStarted = -12;
constexpr int kNotStarted = -60;
constexpr int kBadArgument = -10;
constexpr int kDataMissing = -30;
constexpr int kBadRequest = -71;

// Every exported call holds g_lock for its whole body, so g_starts, g_messages and g_checker are
// only touched by one call at a time.
std::mutex g_lock;
// Ginit calls minus Gterm calls; g_messages exists only while this is above zero.
int g_starts = 0;
// Its dictionaries, once loaded, stay until the process ends: a start after
// the last Gterm finds them ready.
CEnglishChecker g_checker;
// The messages of the last sentence of each user buffer.
std::map<void*, std::vector<std::unique_ptr<SMessage>>>* g_messages = nullptr;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Writes kMaxMessages + 1 pointer slots at kUserMessageList. For 2 messages, slots 0 and 1 get
// their addresses and every later slot gets null, so the last slot is always null and ends the
// list.
void PutMessageList(void* userBuffer, const std::vector<std::unique_ptr<SMessage>>& messages)
{
    auto* list = static_cast<unsigned char*>(userBuffer) + kUserMessageList;
    for (size_t i = 0; i <= kMaxMessages; ++i) {
        const void* p = i < messages.size() && i < kMaxMessages ? messages[i].get() : nullptr;
        std::memcpy(list + i * sizeof(void*), &p, sizeof p);
    }
}

// Gmessage calls this so that it only dereferences a pointer that is among the messages of this
// buffer's last sentence.
bool IsMessageOf(void* userBuffer, const void* message)
{
    if (!g_messages) return false;
    const auto found = g_messages->find(userBuffer);
    if (found == g_messages->end()) return false;
    for (const auto& m : found->second)
        if (m.get() == message) return true;
    return false;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int Ginit(int mode, void* initBuffer, void* userBuffer)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (mode != 1 || !initBuffer || !userBuffer) return kBadArgument;
    // A later Ginit is counted but returns kAlreadyStarted rather than 0, and it still needs its
    // own Gterm.
    if (g_starts > 0) {
        ++g_starts;
        return kAlreadyStarted;
    }
    // On failure g_starts stays 0, so a later Ginit tries to start again.
    if (!g_checker.Start()) return kDataMissing;
    g_messages = new std::map<void*, std::vector<std::unique_ptr<SMessage>>>;
    g_starts = 1;
    return 0;
}

extern "C" __attribute__((visibility("default"))) int GCS(char* text, int size, int, int position, int* analysed,
                                                          void* userBuffer)
{
    std::lock_guard<std::mutex> lock(g_lock);
    // This is zeroed before the argument checks, so a caller that passed a pointer sees 0 even
    // when the call fails.
    if (analysed) *analysed = 0;
    if (!text || !analysed || !userBuffer || size < 1 || position < 0 || position >= size) return kBadArgument;
    if (g_starts == 0) return kNotStarted;
    // Clearing frees the previous sentence's messages. Publishing the empty list right away keeps
    // the buffer from holding their freed addresses.
    auto& messages = (*g_messages)[userBuffer];
    messages.clear();
    PutMessageList(userBuffer, messages);

    // The text ends at its NUL or at size - 1, whichever comes first.
    const int end = static_cast<int>(strnlen(text, static_cast<size_t>(size - 1)));
    int i = position;
    while (i < end && IsBlank(text[i])) ++i;
    // When only blanks remain, all of the rest is consumed and 1 is returned with no findings. For
    // size 10 and position 6, analysed is 4.
    if (i >= end) {
        *analysed = size - position;
        return 1;
    }
    // The sentence runs to . ! ? before a blank or the end, or to a line break.
    int stop = i;
    while (stop < end) {
        const char c = text[stop];
        // A line break ends the sentence without being part of it.
        if (c == '\n' || c == '\r') break;
        // A mark followed by a non-blank, as in "3.5", does not end the sentence. A mark that does
        // end it is kept by ++stop.
        if ((c == '.' || c == '!' || c == '?') && (stop + 1 >= end || IsBlank(text[stop + 1]))) {
            ++stop;
            break;
        }
        ++stop;
    }
    // The sentence starts at position, not at i, so leading blanks are kept and finding offsets
    // count from position.
    const std::string_view sentence(text + position, static_cast<size_t>(stop - position));
    // For "Hi. Yo" with size 7 and position 0, stop is 3 and next is 4, so analysed is 4. At the
    // end of the text, analysed runs to size.
    int next = stop;
    while (next < end && IsBlank(text[next])) ++next;
    *analysed = (next >= end ? size : next) - position;

    const int dialect = [&] {
        int d;
        std::memcpy(&d, static_cast<unsigned char*>(userBuffer) + kUserDialect, sizeof d);
        return d;
    }();
    // Any value other than kDialectAmerican selects British.
    const EnglishDialect which = dialect == kDialectAmerican ? EnglishDialect::American : EnglishDialect::British;
    for (SEnglishFinding& f : g_checker.CheckSentence(sentence, which)) {
        // Findings beyond kMaxMessages are dropped.
        if (messages.size() == kMaxMessages) break;
        auto m = std::make_unique<SMessage>();
        m->ruleClass = f.ruleClass;
        m->offset = f.offset;
        m->length = f.length;
        m->explanation = std::move(f.explanation);
        messages.push_back(std::move(m));
    }
    PutMessageList(userBuffer, messages);
    return 0;
}

extern "C" __attribute__((visibility("default"))) int Gmessage(int kind, void* message, void* request, void* userBuffer)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (!request) return kBadRequest;
    auto* bytes = static_cast<unsigned char*>(request);
    // Kind 2 frees the text an earlier kind 1 stored in the request and nulls the slot; it uses
    // only the request.
    if (kind == 2) {
        void* text;
        std::memcpy(&text, bytes + kRequestExplanation, sizeof text);
        std::free(text);
        text = nullptr;
        std::memcpy(bytes + kRequestExplanation, &text, sizeof text);
        return 0;
    }
    if (kind != 1 || !IsMessageOf(userBuffer, message)) return kBadRequest;
    const std::string& explanation = static_cast<SMessage*>(message)->explanation;
    char* text = nullptr;
    // An empty explanation is handed out as a null pointer, not as an allocated empty string.
    if (!explanation.empty()) {
        text = static_cast<char*>(std::malloc(explanation.size() + 1));
        if (!text) return kBadRequest;
        std::memcpy(text, explanation.c_str(), explanation.size() + 1);
    }
    std::memcpy(bytes + kRequestExplanation, &text, sizeof text);
    return 0;
}

extern "C" __attribute__((visibility("default"))) int Gterm(int, int, int*, void* userBuffer)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_starts == 0) return kNotStarted;
    // Only this buffer's messages go; g_checker is left started even when the count reaches zero.
    if (g_messages) g_messages->erase(userBuffer);
    if (--g_starts == 0) {
        delete g_messages;
        g_messages = nullptr;
    }
    return 0;
}
