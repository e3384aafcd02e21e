// GrammarEnglish's adapter: British and American English through the English
// grammar engine library ("EnglishEngine.so" in the plug-in folder).
#pragma once

#include <memory>

#include "CEnglishEngineLib.h"
#include "CGrammaticalCorrectorImpl.h"

class CEnglishCorrector : public CGrammaticalCorrectorImpl {
public:
    explicit CEnglishCorrector(int language);
    ~CEnglishCorrector() override;

    bool Open() override;
    bool Close() override;
    bool Analyse(const char* text) override;

    bool AllocBuffers();
    void FreeBuffers();
    bool InitEngine(int dialectFlag);
    bool TermEngine();
    void CollectMessages(int sentenceStart);
    // Byte 1 and CR become LF; at most 319 bytes, then a NUL.
    static void ConvertExplanation(const char* source, char* target);
    static CString RuleClassText(int code);

    static constexpr int kExplanationRoom = 320;

private:
    void SetStatusFrom(int result, const int (*table)[2], size_t rows);
    void ReleaseEngine();

    unsigned char* m_pInitBuffer = nullptr;
    unsigned char* m_pUserBuffer = nullptr;
    unsigned char m_nEngineMode = 0;
    char m_szDataFile[13] = {};
    std::unique_ptr<CEnglishEngineLib> m_pEngine;
    bool m_bEngineStarted = false;
};
