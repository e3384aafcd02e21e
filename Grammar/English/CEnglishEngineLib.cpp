/*
 * Loads the English engine library at a given path and resolves its four entry points into
 * m_calls. When test calls have been set, it copies those instead and loads nothing. The
 * destructor frees the library only if one was loaded.
 */
#include "CEnglishEngineLib.h"

#include <atomic>

namespace {

// Shared by every instance; it is atomic, so setting it and a Load on another thread do not race
// on the pointer.
std::atomic<const SEnglishEngineCalls*> g_callsForTests{nullptr};

}  // namespace

CEnglishEngineLib::~CEnglishEngineLib()
{
    if (m_hModule) (void)FreeLibrary(m_hModule);
}

void CEnglishEngineLib::SetCallsForTests(const SEnglishEngineCalls* calls)
{
    g_callsForTests = calls;
}

int CEnglishEngineLib::Load(const char* path)
{
    if (const SEnglishEngineCalls* calls = g_callsForTests.load()) {
        m_calls = *calls;
        return 0;
    }
    m_hModule = LoadLibrary(path);
    if (!m_hModule) return -1;
    m_calls.Ginit = GetProcAddressAs<GinitFunction>(m_hModule, "Ginit");
    m_calls.GCS = GetProcAddressAs<GCSFunction>(m_hModule, "GCS");
    m_calls.Gmessage = GetProcAddressAs<GmessageFunction>(m_hModule, "Gmessage");
    m_calls.Gterm = GetProcAddressAs<GtermFunction>(m_hModule, "Gterm");
    // All four entry points must resolve; after a partial set the calls are cleared, so no pointer
    // into the freed library remains.
    if (!m_calls.Ginit || !m_calls.GCS || !m_calls.Gmessage || !m_calls.Gterm) {
        m_calls = SEnglishEngineCalls();
        (void)FreeLibrary(m_hModule);
        m_hModule = nullptr;
        return -2;
    }
    return 0;
}
