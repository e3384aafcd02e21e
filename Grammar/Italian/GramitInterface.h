// The engine's surface for its corrector: a handle on a lexicon, one
// sentence of a text checked per call into error records, the handle
// closed; the category of a rule and the engine's version.
#pragma once

#include "GramitDriver.h"
#include "Types.h"

inline constexpr DWORD kGramitProfileNamesSize = 2048;
inline constexpr DWORD kGramitMessageBufferSize = 32000;

struct GramitHandle {
    char head[4];
    WORD session;
    BYTE characters[3];
    WORD options[2];
    char* profileNames;
    WORD initialProfile;
    GramitRequest request;
    GramitSentence sentence;
    char* messages;
    char tail[4];
};

// One error of a sentence: offsets in the whole text (end past the
// error's first span), its category 0-8 and its message, valid until the
// next GramitCheck or GramitTerm on the handle.
struct GramitError {
    LONG start;
    LONG end;
    LONG category;
    const char* message;
};

// 1 with *handle the new handle; 0 (*handle unchanged) when a session is
// open already, memory runs out or the container does not open.
[[nodiscard]] int GramitInit(GramitHandle** handle, const char* lexiconPath);
// Checks the sentence at *position of text into at most maxRecords records
// ordered by start; their number, 0 for none. *position becomes the start
// of the next sentence, -1 at the text's end. -1 for a failure (a handle
// that is not open, a text over 9998 bytes, a sentence not analysed: too
// long, over 100 errors, no memory); *position then moves past the
// sentence, or to -1 when nothing was analysed.
[[nodiscard]] int GramitCheck(GramitHandle* handle, const char* text, LONG* position, GramitError* records, int maxRecords);
// 1 after releasing what the handle holds and closing the lexicon and the
// session; 0 on a handle that is not open or a failing step. The handle's
// memory stays, its guards cleared.
[[nodiscard]] int GramitTerm(GramitHandle* handle);
// 517, 3, 1, 2300, 4000; 0.
int GramitVersion(WORD versions[5]);
int GramitRuleCategory(int rule);
