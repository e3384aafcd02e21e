// One sentence's analysis: the text copied into the work buffer, the
// tokenizer, the rule files and the coded passes, and the sentence's error
// block, handed out one error at a time.
#pragma once

#include <cstddef>

#include "GramitServices.h"
#include "Types.h"

// The error block: 100 errors; per error i its rule at i, span count at
// 100 + i, kind at 200 + i, u16 message offset at 300 + 2i (from 700) and
// u16 span offset at 500 + 2i (from 20000); messages and alternatives from
// 700, 8-byte spans from 20000.
inline constexpr int GRAMIT_MAX_ERRORS = 100;
inline constexpr DWORD kGramitErrorBlockSize = 30000;
inline constexpr DWORD kGramitErrorSpanCounts = 100;
inline constexpr DWORD kGramitErrorKinds = 200;
inline constexpr DWORD kGramitErrorMessages = 300;
inline constexpr DWORD kGramitErrorSpans = 500;
inline constexpr DWORD kGramitErrorTextArea = 700;
inline constexpr DWORD kGramitErrorSpanArea = 20000;
inline constexpr DWORD kGramitSpanSize = 8;
// The longest text the work buffer's text area takes with its two end bytes.
inline constexpr DWORD kGramitMaxText = 9998;

// The request of one sentence: the whole text (the engine's copy), its
// length, where the sentence starts; moreText 1: the copy ends with 26.
struct GramitRequest {
    WORD textLength;
    WORD startPosition;
    short moreText;
    char* text;
};

// The result of the last analysis; status 0 analysed, 2 with errors, 8
// refused as too long, 1 end of text; the errors by family; the error block.
struct GramitSentence {
    WORD start;
    WORD length;
    WORD length2;
    WORD status;
    WORD spellingCount;
    WORD typographyCount;
    WORD otherCount;
    GramitGlobal errors;
};

// A span as GramitGetError hands it out: its text copied into the caller's
// buffer (null when it has none).
struct GramitErrorSpan {
    WORD start;
    WORD length;
    const char* text;
};

// Error n as GramitGetError writes it at the start of the caller's buffer;
// the spans, their texts and the message follow in the buffer.
struct GramitErrorInfo {
    WORD one;
    BYTE one2;
    WORD kind;
    const char* message;
    WORD spanCount;
    GramitErrorSpan* spans;
};

// 0 no error, 1 one to 100 errors, 2 more than 100, 3 the text ended before
// a sentence end, 4 the sentence is too long, 6 no session, no error block
// or a request the work buffer cannot take (nothing changed then).
// checkRequest[2] is switch 52 for the sentence. The active switches (and
// the profile's switch 52) are put back after the sentence.
[[nodiscard]] WORD GramitAnalyseSentence(WORD session, WORD mode, const BYTE checkRequest[3], GramitRequest* request,
                           GramitSentence* sentence);
// 0 with error n of the last analysis in info (size bytes); 13 when there
// is no error n; 1 when no session is open or the error does not fit in
// size bytes (nothing written then). Leaves the rule in g_nLastErrorRule.
[[nodiscard]] WORD GramitGetError(WORD session, GramitRequest* request, GramitSentence* sentence, WORD n, void* info,
                    size_t size);
// Releases the sentence's error block; 0.
WORD GramitFreeErrors(WORD session, GramitSentence* sentence);
// The sentence result the reporter counts in while an analysis runs.
GramitSentence* GramitCurrentSentence();

// The steps GramitAnalyseSentence runs after copying the text: the
// tokenizer (phase 0), the rule files (phase 1, g_pRuleCode set) and the
// three coded passes (phase 5). Tests put scripted steps in their place.
struct GramitSentenceSteps {
    void (*tokenize)();
    int (*runRuleFile)();
    void (*passA)();
    void (*passB)(WORD stage);
    void (*passC)();
};
// The steps in use before the call.
GramitSentenceSteps GramitSetSentenceSteps(const GramitSentenceSteps& steps);
GramitSentenceSteps GramitEngineSentenceSteps();
