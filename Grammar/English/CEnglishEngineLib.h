// The English grammar engine library, loaded by full path, with its four calls.
#pragma once

#include "EnglishEngineCalls.h"
#include "ModuleLoader.h"

struct SEnglishEngineCalls {
    GinitFunction Ginit = nullptr;
    GCSFunction GCS = nullptr;
    GmessageFunction Gmessage = nullptr;
    GtermFunction Gterm = nullptr;
};

class CEnglishEngineLib {
public:
    CEnglishEngineLib() = default;
    ~CEnglishEngineLib();
    CEnglishEngineLib(const CEnglishEngineLib&) = delete;
    CEnglishEngineLib& operator=(const CEnglishEngineLib&) = delete;

    // 0; -1 when the library cannot be loaded; -2 when a call is missing (the
    // library is let go again).
    [[nodiscard]] int Load(const char* path);
    const SEnglishEngineCalls& Calls() const { return m_calls; }

    // Calls that every later Load answers with instead of a library (tests
    // and fuzzing); null: libraries again. Set before correctors open.
    static void SetCallsForTests(const SEnglishEngineCalls* calls);

private:
    HMODULE m_hModule = nullptr;
    SEnglishEngineCalls m_calls;
};
