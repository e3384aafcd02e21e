/*
 * Public entry points over the checker session, called in the order GramitInit, then GramitCheck
 * repeatedly, then GramitTerm. GramitInit builds a handle marked "head"/"tail", opens the session
 * and lexicon, and selects profile 9. Each GramitCheck analyses the sentence at *position, copies
 * its cut error messages into the handle's message buffer from its start, sorts the records by
 * start and sets *position to the next sentence or -1. The record messages therefore stay valid
 * only until the next GramitCheck on the same handle.
 */
#include "GramitInterface.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "FailureCause.h"

#include "GramitLexicon.h"
#include "GramitOptions.h"
#include "GramitSession.h"
#include "GramitState.h"

namespace {

// Room for one GramitGetError result, message text included.
constexpr size_t kScratchSize = 8192;

bool Guarded(const GramitHandle* h)
{
    // GramitTerm clears both marks, so later calls on that handle return 0.
    return h && std::memcmp(h->head, "head", 4) == 0 && std::memcmp(h->tail, "tail", 4) == 0;
}

void FreeHandle(GramitHandle* h)
{
    GramitHeapFree(h->profileNames);
    GramitHeapFree(h);
}

// The length of a message cut at "  Controllare", else "  Sostituire",
// else " {".
size_t CutLength(const char* message)
{
    // The marks are tried in this order, so "  Controllare" wins even when " {" comes earlier in
    // the text.
    for (const char* mark : {"  Controllare", "  Sostituire", " {"})
        if (const char* at = std::strstr(message, mark)) return static_cast<size_t>(at - message);
    return std::strlen(message);
}

// Why a text or a sentence was not analysed, in words, as the failure cause.
void Refused(const std::string& why) { SetFailureCause(CString(), why); }

}  // namespace

int GramitRuleCategory(int rule)
{
    switch (rule) {
    case 52: return 0;
    case 53: case 55: case 57: case 58: case 59: return 1;
    case 3: case 5: case 35: case 36: return 2;
    case 26: case 38: case 40: return 3;
    case 28: return 4;
    case 31: return 5;
    case 29: return 6;
    case 30: case 34: case 39: case 41: case 42: return 7;
    // Rules not listed fall in category 8.
    default: return 8;
    }
}

int GramitVersion(WORD versions[5])
{
    const WORD v[5] = {517, 3, 1, 2300, 4000};
    std::memcpy(versions, v, sizeof v);
    return 0;
}

// Returns 1 and sets *handle only on full success. Each failure closes what was already opened, in
// reverse order, frees the handle and leaves *handle untouched.
int GramitInit(GramitHandle** handle, const char* lexiconPath)
{
    if (!handle || !lexiconPath) return 0;
    auto* h = static_cast<GramitHandle*>(GramitHeapAlloc(sizeof(GramitHandle)));
    if (!h) return 0;
    std::memcpy(h->head, "head", 4);
    std::memcpy(h->tail, "tail", 4);
    h->profileNames = static_cast<char*>(GramitHeapAlloc(kGramitProfileNamesSize));
    if (!h->profileNames) {
        FreeHandle(h);
        return 0;
    }
    // The handle's options go in and are read back as the session set them.
    GramitSessionOptions options{{h->options[0], h->options[1]}, h->profileNames};
    if (GramitOpenSession(&h->session, h->characters, &options, nullptr) != 0) {
        FreeHandle(h);
        return 0;
    }
    h->options[0] = options.options[0];
    h->options[1] = options.options[1];
    if (GramitOpenLexicon(h->session, lexiconPath, h->initialProfile) != 0) {
        (void)GramitCloseSession(h->session, nullptr);
        FreeHandle(h);
        return 0;
    }
    h->messages = static_cast<char*>(GramitHeapAlloc(kGramitMessageBufferSize));
    if (!h->messages) {
        (void)GramitCloseLexicon(h->session);
        (void)GramitCloseSession(h->session, nullptr);
        FreeHandle(h);
        return 0;
    }
    // Zeroing leaves request.text null for the first GramitCheck's GramitHeapFree.
    std::memset(&h->request, 0, sizeof h->request);
    std::memset(&h->sentence, 0, sizeof h->sentence);
    // The profile in use; a missing options file leaves the switches the
    // lexicon selected.
    (void)GramitSelectProfile(h->session, 9, nullptr);
    *handle = h;
    return 1;
}

int GramitCheck(GramitHandle* h, const char* text, LONG* position, GramitError* records, int maxRecords)
{
    if (!Guarded(h)) return 0;
    // Returns 0 for a bad handle and -1 for bad arguments, an overlong text, a negative start, a
    // memory or analysis failure. It returns 0 at or past the text's end or when there is nothing
    // to report; otherwise it gives the record count.
    if (!text || !position) return -1;
    if (!records) maxRecords = 0;
    // Bounded at kGramitMaxText + 1, so an overlong text is detected without measuring all of it.
    const size_t length = strnlen(text, kGramitMaxText + 1);
    const LONG from = *position;
    if (length > kGramitMaxText || from < 0 || static_cast<size_t>(from) >= length) {
        *position = -1;
        if (length > kGramitMaxText)
            Refused("the text is longer than the checker takes: " + std::to_string(std::strlen(text)) +
                    " characters, at most " + std::to_string(kGramitMaxText));
        return length > kGramitMaxText || from < 0 ? -1 : 0;
    }

    GramitRequest& request = h->request;
    request.textLength = static_cast<WORD>(length);
    request.startPosition = static_cast<WORD>(from);
    request.moreText = 1;
    GramitHeapFree(request.text);
    // The 16 spare bytes give the work buffer its bytes past the text.
    request.text = static_cast<char*>(GramitHeapAlloc(length + 16));
    if (!request.text) {
        *position = -1;
        Refused("the checker ran out of memory");
        return -1;
    }
    std::memcpy(request.text, text, length);

    static const BYTE kCheckRequest[3] = {0, 0, 1};
    const WORD result = GramitAnalyseSentence(h->session, 1, kCheckRequest, &request, &h->sentence);
    // For example, a sentence starting at 0 with length 40 in a 100-character text gives *position
    // 40 for the next call.
    LONG next = LONG{h->sentence.start} + h->sentence.length;
    // A failure, the text's end or a sentence that does not move on ends
    // the caller's loop.
    if (result == 6 || next >= static_cast<LONG>(length) || next <= from) next = -1;
    *position = next;
    if (result == 0 || result == 3) return 0;
    if (result == 4)
        Refused("it is too long for the checker (words of at most 60 characters, sentences of at most 2301 "
                "characters and 300 words)");
    else if (result == 2)
        Refused("it has more errors than the checker reports (" + std::to_string(GRAMIT_MAX_ERRORS) + ")");
    else if (result != 1)
        Refused("the checker could not run (out of memory, or no session open)");
    if (result != 1) return -1;

    alignas(alignof(GramitErrorInfo)) BYTE scratch[kScratchSize];
    int count = 0;
    size_t used = 0;
    // Error numbers are asked for in turn until code 13, a full records array or a full message
    // buffer; other nonzero codes skip that number.
    for (WORD n = 0; count < maxRecords; ++n) {
        const WORD got = GramitGetError(h->session, &request, &h->sentence, n, scratch, sizeof scratch);
        if (got == 13) break;
        if (got != 0) continue;
        const auto* info = reinterpret_cast<const GramitErrorInfo*>(scratch);
        const size_t cut = CutLength(info->message);
        if (used + cut + 1 > kGramitMessageBufferSize) break;
        char* message = h->messages + used;
        std::memcpy(message, info->message, cut);
        message[cut] = '\0';
        used += cut + 1;
        GramitError& r = records[count++];
        if (info->spanCount) {
            r.start = info->spans[0].start;
            r.end = r.start + info->spans[0].length;
        } else {
            r.start = r.end = h->sentence.start;
        }
        // The work buffer holds end bytes past the text (a comma at the very
        // end is reported with the blank after it): a range stays in the text.
        r.end = std::min<LONG>(r.end, static_cast<LONG>(length));
        r.start = std::min<LONG>(r.start, r.end);
        // The rule is read from g_nLastErrorRule as this GramitGetError call leaves it.
        r.category = GramitRuleCategory(g_nLastErrorRule);
        r.message = message;
    }
    // By start; equal starts keep the engine's order.
    for (int i = 1; i < count; ++i)
        for (int j = i; j > 0 && records[j - 1].start > records[j].start; --j) std::swap(records[j - 1], records[j]);
    return count;
}

int GramitTerm(GramitHandle* h)
{
    if (!Guarded(h)) return 0;
    std::memset(h->head, 0, sizeof h->head);
    std::memset(h->tail, 0, sizeof h->tail);
    GramitHeapFree(h->messages);
    h->messages = nullptr;
    GramitHeapFree(h->request.text);
    h->request.text = nullptr;
    GramitHeapFree(h->profileNames);
    h->profileNames = nullptr;
    // The marks are already cleared, so the handle is refused even when a close fails; the result
    // is 1 only when all three closes return 0.
    if (GramitFreeErrors(h->session, &h->sentence) != 0) return 0;
    if (GramitCloseLexicon(h->session) != 0) return 0;
    return GramitCloseSession(h->session, nullptr) == 0 ? 1 : 0;
}
