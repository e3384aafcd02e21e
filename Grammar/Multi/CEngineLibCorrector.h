// GrammarMulti's adapter: French, Spanish and English through an engine
// library of the plug-in folder, sentence by sentence.
#pragma once

#include "CEngineLib.h"
#include "CGrammaticalCorrectorImpl.h"

class CEngineLibCorrector : public CGrammaticalCorrectorImpl {
public:
    explicit CEngineLibCorrector(int language);
    // Ends the engine (FermeInterfaceCorrection) before its library goes.
    ~CEngineLibCorrector() override;

    // A second Open first ends the engine the first one started.
    bool Open() override;
    // Ends the engine and lets its library go; always false, and the
    // corrector stays open: Analyse then gives status 22.
    bool Close() override;
    bool SetLanguage(int language) override;
    // Appends to the errors of earlier checks; the sentence ranges are this
    // text's. A result the engine makes up (none, or a sentence ending before
    // the position) ends the analysis: status 6, false.
    bool Analyse(const char* text) override;
    bool BuildErrors(const SEngineErrorDescriptor* descriptors);

    // "MoteurFrancais.so", "MoteurAnglais.so", "MoteurEspagnol.so"; null for
    // a language no engine serves.
    static const char* LibraryFor(int language);
    // The code of a descriptor's kinds and the message naming them.
    static int CodeOf(unsigned kinds, unsigned suggestions);
    static CString MessageOf(unsigned kinds, unsigned suggestions);

    static constexpr const char kMessageHead[] = "\nCorrecteur : Machina Sapiens\n";
    static constexpr const char kNoSense[] = "Texte sans aucun sens.\n";

protected:
    void EndEngine();

    CEngineLib* m_pEngineLib = nullptr;
    EngineContext m_pContext = nullptr;
    CString m_strLibrary;
};
