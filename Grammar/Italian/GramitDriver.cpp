/*
 * Analyses one sentence: the request's text is copied into the work buffer with some bytes
 * replaced, the replaceable step table runs the tokenizer, three rule files and the coded passes
 * over shared globals, and the sentence gets its range, status and a result code. The sentence's
 * error block is locked and published through g_pErrorBlock and s_pCurrent only while
 * GramitAnalyseSentence runs. GramitGetError reads that block back later and copies error n into
 * the caller's buffer, and GramitFreeErrors releases the block. Analysis and error reads lock the
 * session first and unlock it on every return path.
 */
#include "GramitDriver.h"

#include <cstring>

#include "GramitSession.h"
#include "GramitState.h"
#include "GramitSteps.h"
#include "GramitStyle.h"

namespace {

// Every analysis calls its steps through this table; it starts as the engine's steps, and
// GramitSetSentenceSteps can replace it.
GramitSentenceSteps s_steps = GramitEngineSentenceSteps();
// Set just before the tokenizer and cleared at the end of the analysis.
GramitSentence* s_pCurrent = nullptr;

// Little-endian: bytes 0x34, 0x12 give 0x1234.
WORD U16(const BYTE* at) { return static_cast<WORD>(at[0] | at[1] << 8); }

// Runs one rule file in phase 1 with its base.
void RunRuleFile(const BYTE* code, DWORD length, WORD base)
{
    // The globals are set even without code, with length 0, so no step sees a stale length; the
    // step itself is skipped then.
    g_nPhase = 1;
    g_pRuleCode = code;
    g_nRuleCodeLength = code ? length : 0;
    g_nRuleBase = base;
    if (code) (void)s_steps.runRuleFile();
}

void SetRange(GramitSentence* sentence)
{
    const DWORD start = g_nSentenceStart;
    DWORD end = g_nSentenceEnd;
    // A tokenizer never ends a sentence past the end-of-text mark.
    if (end > kGramitMaxText + 1) end = kGramitMaxText + 1;
    // The range is inclusive: start 5 and end 9 give length 5; an end before the start gives 0.
    const DWORD length = end >= start ? end - start + 1 : 0;
    sentence->start = static_cast<WORD>(start);
    sentence->length = sentence->length2 = static_cast<WORD>(length);
}

}  // namespace

GramitSentenceSteps GramitEngineSentenceSteps()
{
    // The order follows the fields of GramitSentenceSteps.
    return {GramitTokenize, GramitRunRuleFile, GramitRulePassA, GramitRulePassB, GramitRulePassC};
}

GramitSentenceSteps GramitSetSentenceSteps(const GramitSentenceSteps& steps)
{
    // The previous table is returned so a caller can put it back.
    const GramitSentenceSteps old = s_steps;
    s_steps = steps;
    return old;
}

// Null outside an analysis, because g_pErrorBlock is set only while one runs.
GramitSentence* GramitCurrentSentence() { return g_pErrorBlock ? s_pCurrent : nullptr; }

WORD GramitAnalyseSentence(WORD session, WORD mode, const BYTE checkRequest[3], GramitRequest* request,
                           GramitSentence* sentence)
{
    // textLength up to 9998 leaves room for the 26 and the NUL; startPosition may equal
    // textLength. Refused requests change nothing.
    if (!request || !sentence || !request->text || request->textLength > kGramitMaxText ||
        request->startPosition > request->textLength)
        return 6;
    if (!GramitLockSession(session)) return 6;
    if (!g_pWorkBuffer || !g_szErrorText) {
        GramitUnlockSession(session);
        return 6;
    }
    // The block is allocated on the first analysis and reused by later ones until
    // GramitFreeErrors.
    if (!sentence->errors) {
        sentence->errors = GramitGlobalAlloc(kGramitMoveable | kGramitZeroInit, kGramitErrorBlockSize);
        if (!sentence->errors) {
            GramitUnlockSession(session);
            return 6;
        }
    }
    auto* block = static_cast<BYTE*>(GramitGlobalLock(sentence->errors));
    if (!block) {
        GramitUnlockSession(session);
        return 6;
    }
    std::memset(block, 0, kGramitErrorBlockSize);

    // The switches of the sentence; put back at its end, whatever the mode.
    BYTE saved[kGramitRuleCount];
    // The switches are saved before the mode changes them and restored after either outcome.
    std::memcpy(saved, g_aRuleSwitches, sizeof saved);
    const BYTE savedProfile52 = g_aProfileSwitches[52];
    g_nAnalysisMode = mode;
    // Mode 1 takes the profile's switches, modes 3 and 4 turn every switch off, and any other mode
    // keeps the current ones.
    if (mode == 1) std::memcpy(g_aRuleSwitches, g_aProfileSwitches, sizeof g_aRuleSwitches);
    else if (mode == 3 || mode == 4) std::memset(g_aRuleSwitches, 0, sizeof g_aRuleSwitches);
    // Without checkRequest, switch 52 is 1.
    const BYTE spelling = checkRequest ? checkRequest[2] : 1;
    g_aProfileSwitches[52] = g_aRuleSwitches[52] = spelling;

    // Start and end both begin at the start position; the tokenizer moves the end.
    g_nSentenceStart = request->startPosition;
    g_nSentenceEnd = request->startPosition;
    sentence->spellingCount = sentence->typographyCount = sentence->otherCount = 0;
    s_pCurrent = sentence;
    g_pErrorBlock = block;
    g_nErrorCount = 0;
    g_nTextWrite = 0;
    g_nSpanWrite = 0;
    g_nRule7Count = 0;
    g_bKeepCase = 0;
    g_bNoCaseAdjust = 0;

    // The text, its length kept: CR as LF, 15 and 183 as blanks, the
    // session's hyphen as '-'; then 26 and NUL.
    BYTE* text = g_pWorkBuffer;
    for (DWORD i = 0; i < request->textLength; ++i) {
        BYTE c = static_cast<BYTE>(request->text[i]);
        if (c == 13) c = 10;
        else if (c == 15 || c == 183) c = ' ';
        else if (g_cHyphenChar && c == g_cHyphenChar) c = '-';
        text[i] = c;
    }
    // For textLength 9998 the 26 goes to index 9998 and the NUL to 9999.
    text[request->textLength] = 26;
    text[request->textLength + 1] = 0;

    // The openings of a text's sentences are compared from its start.
    if (request->startPosition == 0) GramitClearOpenings();

    g_nPhase = 0;
    g_nTokenizerOutcome = 0;
    s_steps.tokenize();

    WORD result;
    // Outcome 1 gives status 8 and result 4, outcome 2 gives status 1 and result 3; no rule file
    // or pass runs then.
    if (g_nTokenizerOutcome == 1 || g_nTokenizerOutcome == 2) {
        SetRange(sentence);
        sentence->status = g_nTokenizerOutcome == 1 ? 8 : 1;
        result = g_nTokenizerOutcome == 1 ? 4 : 3;
    } else {
        // Rule file 3 (base 1000), pass A, pass B stage 0, rule file 2 (base 100), pass B stage 1,
        // rule file 1 (base 800), pass C; the phase goes back to 5 because RunRuleFile leaves it
        // at 1.
        RunRuleFile(g_pRules3, g_nRules3Length, 1000);
        g_nPhase = 5;
        s_steps.passA();
        s_steps.passB(0);
        RunRuleFile(g_pRules2, g_nRules2Length, 100);
        g_nPhase = 5;
        s_steps.passB(1);
        RunRuleFile(g_pRules1, g_nRules1Length, 800);
        g_nPhase = 5;
        s_steps.passC();
        if (g_nLastToken >= 0) GramitNextOpening();

        sentence->status = g_nErrorCount ? 2 : 0;
        SetRange(sentence);
        // With moreText the copy ends with 26, and a range reaching past textLength loses one
        // byte: start 10, length2 5, textLength 14 gives 15 > 14, so both lengths become 4; the
        // length2 test keeps 0 from wrapping.
        if (request->moreText && DWORD{sentence->start} + sentence->length2 > request->textLength &&
            sentence->length2 > 0) {
            --sentence->length;
            --sentence->length2;
        }
        // 101 errors give 2.
        result = g_nErrorCount == 0 ? 0 : g_nErrorCount <= GRAMIT_MAX_ERRORS ? 1 : 2;
    }

    std::memcpy(g_aRuleSwitches, saved, sizeof saved);
    g_aProfileSwitches[52] = savedProfile52;
    // Clearing g_pErrorBlock makes GramitCurrentSentence return null from here on.
    g_pErrorBlock = nullptr;
    s_pCurrent = nullptr;
    GramitGlobalUnlock(sentence->errors);
    GramitUnlockSession(session);
    return result;
}

WORD GramitGetError(WORD session, GramitRequest* /*request*/, GramitSentence* sentence, WORD n, void* info,
                    size_t size)
{
    if (!GramitLockSession(session)) return 1;
    // The count is that of the last analysis, capped at 100.
    const WORD count = g_nErrorCount < GRAMIT_MAX_ERRORS ? g_nErrorCount : GRAMIT_MAX_ERRORS;
    if (!sentence || !sentence->errors || n >= count) {
        GramitUnlockSession(session);
        return 13;
    }
    const auto* block = static_cast<const BYTE*>(GramitGlobalLock(sentence->errors));
    if (!block || !info) {
        if (block) GramitGlobalUnlock(sentence->errors);
        GramitUnlockSession(session);
        return 1;
    }
    // A text's pointer only when its NUL lies inside the block; otherwise null.
    const auto blockText = [block](DWORD at) -> const char* {
        if (at >= kGramitErrorBlockSize) return nullptr;
        const void* end = std::memchr(block + at, 0, kGramitErrorBlockSize - at);
        return end ? reinterpret_cast<const char*>(block + at) : nullptr;
    };

    const WORD spanCount = block[kGramitErrorSpanCounts + n];
    const DWORD spanAt = kGramitErrorSpanArea + U16(block + kGramitErrorSpans + 2 * n);
    const char* message = blockText(kGramitErrorTextArea + U16(block + kGramitErrorMessages + 2 * n));

    // What the record needs: the header, the spans, their texts up to the
    // first span without one, the message.
    size_t need = sizeof(GramitErrorInfo) + spanCount * sizeof(GramitErrorSpan);
    // A first pass checks and measures everything, so nothing is written unless the whole record
    // fits.
    bool sound = spanAt + DWORD{spanCount} * kGramitSpanSize <= kGramitErrorBlockSize && message;
    for (WORD s = 0; sound && s < spanCount; ++s) {
        const BYTE* span = block + spanAt + s * kGramitSpanSize;
        const DWORD textAt = DWORD{span[4]} | DWORD{span[5]} << 8 | DWORD{span[6]} << 16 | DWORD{span[7]} << 24;
        // Texts stop at the first span with offset 0; later spans add nothing.
        if (!textAt) break;
        const char* t = blockText(textAt);
        if (!t) sound = false;
        else need += std::strlen(t) + 1;
    }
    if (sound) need += std::strlen(message) + 1;
    if (!sound || need > size) {
        GramitGlobalUnlock(sentence->errors);
        GramitUnlockSession(session);
        return 1;
    }

    auto* out = static_cast<GramitErrorInfo*>(info);
    out->one = 1;
    out->one2 = 1;
    g_nLastErrorRule = block[n];
    out->kind = block[kGramitErrorKinds + n];
    out->spanCount = spanCount;
    // The spans follow the header directly, then the span texts, then the message.
    auto* spans = reinterpret_cast<GramitErrorSpan*>(out + 1);
    out->spans = spans;
    char* next = reinterpret_cast<char*>(spans + spanCount);
    bool texts = true;
    for (WORD s = 0; s < spanCount; ++s) {
        const BYTE* span = block + spanAt + s * kGramitSpanSize;
        spans[s].start = U16(span);
        spans[s].length = U16(span + 2);
        spans[s].text = nullptr;
        const DWORD textAt = DWORD{span[4]} | DWORD{span[5]} << 8 | DWORD{span[6]} << 16 | DWORD{span[7]} << 24;
        // Once a span has no text, every later span gets null too, matching the measuring pass.
        if (!textAt) texts = false;
        if (!texts) continue;
        const char* t = blockText(textAt);
        const size_t len = std::strlen(t) + 1;
        std::memcpy(next, t, len);
        spans[s].text = next;
        next += len;
    }
    std::memcpy(next, message, std::strlen(message) + 1);
    out->message = next;
    GramitGlobalUnlock(sentence->errors);
    GramitUnlockSession(session);
    return 0;
}

WORD GramitFreeErrors(WORD /*session*/, GramitSentence* sentence)
{
    if (sentence && sentence->errors) {
        GramitGlobalFree(sentence->errors);
        // Nulling the handle makes a second call do nothing and lets the next analysis allocate a
        // new block.
        sentence->errors = nullptr;
    }
    return 0;
}
