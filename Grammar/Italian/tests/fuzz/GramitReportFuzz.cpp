// Fuzzes the reporter and the correction templates: the input is a sentence
// whose words fill the word table, then, after a NUL, reports of 16 header
// bytes (phase, group, message, span, quoted entries, window, case flags)
// each followed by its templates or, in phase 1, its rule bytes up to a NUL.
// The messages are those of the committed container seed; the error block
// is then read back through GramitGetError and GramitCheck's cuts.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "GramitDriver.h"
#include "GramitLexicon.h"
#include "GramitReporter.h"
#include "GramitRules.h"
#include "GramitServices.h"
#include "GramitSession.h"
#include "GramitState.h"
#include "PathMap.h"

namespace {

// The current input, stored before the analysis so that Tokenize, which the engine calls back as
// its tokenize step, can read it.
const uint8_t* s_data;
size_t s_size;

// Returns the bytes from at up to the next NUL, or to the end, and moves at past that NUL:
// "ab\0cd" gives "ab" with at 3, then "cd" with at 5.
std::string NextField(size_t& at)
{
    const size_t from = at;
    while (at < s_size && s_data[at]) ++at;
    std::string field(reinterpret_cast<const char*>(s_data + from), at - from);
    if (at < s_size) ++at;
    return field;
}

// Rereads the input from its start, so the sentence is the same text as the request's, then runs
// each report through GramitApplyRules.
void Tokenize()
{
    GramitResetWordTable();
    g_nRule7Count = 0;
    g_nLastToken = -1;
    size_t at = 0;
    const std::string sentence = NextField(at);
    // Words at blanks; the attribute record from the word's own bytes.
    size_t word = 0;
    // Running to i equal to the size flushes the last word, which has no blank after it.
    for (size_t i = 0; i <= sentence.size() && g_nWordTableCount < 60; ++i) {
        if (i < sentence.size() && sentence[i] != ' ') continue;
        if (i > word) {
            std::string text = sentence.substr(word, i - word < 40 ? i - word : 40);
            BYTE attr[40] = {};
            // Each attribute byte is a text byte times its position, cycling over the word: "ab"
            // gives 'a'*1, 'b'*2, 'a'*3 and so on, truncated to a byte; byte 0 is then held to 0
            // to 9.
            for (size_t k = 0; k < sizeof attr; ++k) attr[k] = static_cast<BYTE>(text[k % text.size()] * (k + 1));
            attr[0] = static_cast<BYTE>(text[0] % 10);
            attr[sizeof attr - 1] = 0;
            char buffer[64] = {};
            std::memcpy(buffer, text.data(), text.size());
            // Only words the table accepts get a token, up to kGramitSentenceWords of them.
            if (GramitAddWord(static_cast<WORD>(word), buffer, attr, static_cast<BYTE>(text.size()), 20) &&
                g_nLastToken + 1 < kGramitSentenceWords)
                g_aTokenRecord[++g_nLastToken] = static_cast<WORD>(g_nWordTableCount - 1);
        }
        word = i + 1;
    }
    g_nSentenceEnd = static_cast<DWORD>(sentence.size());
    g_nTokenizerOutcome = 0;

    // A report needs all 16 header bytes, and at most 150 are run.
    for (int reports = 0; at + 16 <= s_size && reports < 150; ++reports) {
        const uint8_t* h = s_data + at;
        at += 16;
        // h[0] % 3 maps to phase 0, 1 or 5: 7 gives 1.
        g_nPhase = h[0] % 3 == 0 ? 0 : h[0] % 3 == 1 ? 1 : 5;
        g_nRuleGroup = h[1];
        g_nRuleNumber = static_cast<WORD>(h[2] | h[3] << 8);
        // The message index keeps the rule number's low 9 bits: h[2] 0x34 and h[3] 0x03 give rule
        // 0x0334 and message 0x134.
        g_nMessageIndex = static_cast<WORD>(h[2] | (h[3] & 1) << 8);
        // Bytes 4 and 5 become text bounds times 41 (3 gives 123) and, read as signed, the word
        // span (0xFF gives -1).
        g_nErrTextStart = static_cast<WORD>(h[4] * 41);
        g_nErrTextEnd = static_cast<WORD>(h[5] * 41);
        g_nSpanFirst = static_cast<short>(static_cast<int8_t>(h[4]));
        g_nSpanLast = static_cast<short>(static_cast<int8_t>(h[5]));
        g_nFirstMatch = static_cast<int8_t>(h[6]);
        g_nFocusWord = static_cast<int8_t>(h[7]);
        g_nItemRefC = static_cast<int8_t>(h[8]);
        g_nReportCursor = static_cast<int8_t>(h[9]);
        g_nWindowFirst = h[10];
        g_nWindowLast = h[11];
        g_bKeepCase = h[12] & 1;
        g_bNoCaseAdjust = h[12] & 2;
        g_nRuleOffset = static_cast<WORD>(h[13] | h[14] << 8);
        const std::string body = NextField(at);
        // Static, so the rule bytes g_pRuleCode points at outlive this iteration's body.
        static std::string rules;
        if (g_nPhase == 1) {
            rules = body;
            g_pRuleCode = reinterpret_cast<const BYTE*>(rules.data());
            g_nRuleCodeLength = static_cast<DWORD>(rules.size());
        } else {
            // In the other phases the body is the correction template, cut to
            // kGramitCorrectionSize - 1 bytes with a NUL forced at the end.
            std::strncpy(g_szCorrection, body.c_str(), kGramitCorrectionSize - 1);
            g_szCorrection[kGramitCorrectionSize - 1] = 0;
        }
        GramitApplyRules();
    }
    g_pRuleCode = nullptr;
    g_nRuleCodeLength = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static WORD session = 0;
    // Once per process, the session opens, the engine's steps get this tokenizer, and the seed
    // container opens.
    static const bool opened = [] {
        (void)GramitOpenSession(&session, nullptr, nullptr, nullptr);
        GramitSentenceSteps steps = GramitEngineSentenceSteps();
        steps.tokenize = Tokenize;
        GramitSetSentenceSteps(steps);
        return GramitOpenContainer(UnmapPath(GRAMIT_FUZZ_CONTAINER)) == 0;
    }();
    if (!opened) __builtin_trap();  // the seed container must open
    s_data = data;
    s_size = size;
    size_t at = 0;
    std::string text = NextField(at);
    // An empty text becomes one blank, so the request is never empty.
    if (text.empty()) text = " ";
    if (text.size() > kGramitMaxText) text.resize(kGramitMaxText);
    static GramitSentence sentence{};
    GramitRequest request{static_cast<WORD>(text.size()), 0, 1, text.data()};
    static const BYTE kCheck[3] = {0, 0, 1};
    const WORD result = GramitAnalyseSentence(session, 1, kCheck, &request, &sentence);
    if (result > 2) __builtin_trap();
    alignas(GramitErrorInfo) static BYTE info[8192];
    for (WORD n = 0; n < GRAMIT_MAX_ERRORS; ++n) {
        const WORD got = GramitGetError(session, &request, &sentence, n, info, sizeof info);
        // Result 13 ends the reading; any other nonzero result skips that index.
        if (got == 13) break;
        if (got != 0) continue;
        const auto* e = reinterpret_cast<const GramitErrorInfo*>(info);
        // The message and each span text must end within the 8192-byte buffer.
        if (std::strlen(e->message) >= sizeof info) __builtin_trap();
        for (WORD s = 0; s < e->spanCount; ++s)
            if (e->spans[s].text && std::strlen(e->spans[s].text) >= sizeof info) __builtin_trap();
    }
    return 0;
}
