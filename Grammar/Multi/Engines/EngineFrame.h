// What each of our engine libraries supplies to the frame that carries its 37
// calls (EngineFrame.cpp): a checker of whole texts. The frame analyses a
// context's text at its first AnalyseGrammaticale and answers the sentences
// from that; one lock per library around every call.
#pragma once

#include <string>
#include <vector>

#include "EngineText.h"

struct SEngineFinding {
    int start;  // in the text
    int length;
    unsigned kinds;
    unsigned suggestions;
};

struct SEngineReport {
    std::vector<SEngineFinding> findings;
    std::vector<STextSpan> unknownWords;  // words the spell checker does not know
};

class CEngineChecker {
public:
    virtual ~CEngineChecker() = default;
    // InitInterfaceCorrection: 0, or -1 when the engine cannot start.
    virtual int Start() = 0;
    virtual void Stop() = 0;
    // Before a context is made: false when the engine cannot analyse (the
    // context is refused).
    virtual bool Ready() = 0;
    // The findings and unknown words of a whole 1252 text; false when the
    // engine failed.
    virtual bool Check(const std::string& text, SEngineReport& report) = 0;
    // DonneLangue.
    virtual int Language() const = 0;
};

// Each engine library defines it: its one checker, null once the library's
// statics are gone (a host ending without unloading its plug-ins may still
// end an engine then). EngineCheckerOnce makes it.
CEngineChecker* TheEngineChecker();

template <typename Checker>
CEngineChecker* EngineCheckerOnce()
{
    static bool gone = false;
    struct SHolder {
        Checker checker;
        ~SHolder() { gone = true; }
    };
    static SHolder holder;
    return gone ? nullptr : &holder.checker;
}

// The error-kind bits our engines report.
namespace EngineKinds {
constexpr unsigned Mode = 0x1;
constexpr unsigned Personne = 0x4;
constexpr unsigned Genre = 0x8;
constexpr unsigned Nombre = 0x10;
constexpr unsigned Euphonisation = 0x20;
constexpr unsigned Majuscule = 0x100;
constexpr unsigned Espacement = 0x800;
constexpr unsigned Virgule = 0x1000;
constexpr unsigned Accent = 0x10000;
constexpr unsigned Phonetique = 0x20000;
constexpr unsigned Alerte = 0x80000;
constexpr unsigned CorrectionManuelle = 0x100000;
constexpr unsigned SuggestionTypographie = 0x20;
}  // namespace EngineKinds
