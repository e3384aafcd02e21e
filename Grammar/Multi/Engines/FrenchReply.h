// The lines MoteurFrancais and its checker process exchange: the text sent as
// a JSON string, the checker's JSON reply read back, and Grammalecte's error
// types turned into error kinds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "EngineFrame.h"

struct SFrenchGrammarError {
    int start = 0;  // code points of the text sent, which are its 1252 bytes
    int end = 0;
    std::string type;  // Grammalecte's ("gn", "conj", ...)
    std::u16string message;
};

struct SFrenchSpellingError {
    int start = 0;
    int end = 0;
    std::vector<std::u16string> suggestions;
};

struct SFrenchReply {
    bool ready = false;
    std::string error;  // the checker's own failure
    std::vector<SFrenchGrammarError> grammar;
    std::vector<SFrenchSpellingError> spelling;
};

// The request line for a 1252 text: a JSON string, ASCII only, with LF.
std::string FrenchRequest(std::string_view text);
// One reply line: {"ready": true}, {"error": "..."} or {"g": [[start, end,
// type, message]...], "s": [[start, end, [suggestion...]]...]}. False for
// anything else.
[[nodiscard]] bool ReadFrenchReply(std::string_view line, SFrenchReply& reply);
// The error kinds and suggestion kinds of a Grammalecte error type.
void FrenchKinds(const std::string& type, std::u16string_view message, unsigned& kinds, unsigned& suggestions);
// The findings of a reply on text; spans outside the text are left out.
SEngineReport FrenchReport(const SFrenchReply& reply, std::string_view text);
