// GrammarItalian's adapter: the Italian engine of this library, sentence by
// sentence, its errors named by their category.
#pragma once

#include "CGrammaticalCorrectorImpl.h"
#include "GramitInterface.h"

class CItalianCorrector : public CGrammaticalCorrectorImpl {
public:
    explicit CItalianCorrector(int language);
    // Ends the engine when still open: its one session would stay taken.
    ~CItalianCorrector() override;

    // Italian (8) or the default (0); the lexicon is "Grammar.lex" in the
    // program's folder.
    bool Open() override;
    // Ends the engine; always false, the corrector closed.
    bool Close() override;
    // Close, then Open, keeping the language; always false.
    bool SetLanguage(int language) override;
    // Appends to the errors and ranges of earlier checks. A sentence the
    // engine could not check (too long, over 100 errors, a failure) gives
    // status 6, the rest are checked and the result is false; a position
    // that does not advance ends the analysis (status 6, false).
    bool Analyse(const char* text) override;

    // The category's name, empty outside 0-8.
    static CString CategoryName(int category);

    static constexpr int kMaxRecords = 1024;

private:
    void EndEngine();

    GramitHandle* m_hEngine = nullptr;
};
