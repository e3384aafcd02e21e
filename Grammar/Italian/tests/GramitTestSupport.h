// What the engine's tests share: a setting of the environment for one test,
// the engine's state put back between tests, and a container opened the way
// the engine holds it (its directory in g_aSubFiles, the file in
// g_hContainer).
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>

#include "GramitContainer.h"
#include "GramitServices.h"
#include "GramitSession.h"
#include "GramitState.h"

// A test file's UTF-8 text (Latin-1 letters only) in the engine's code page 1252.
inline std::string GramitUtf8To1252(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if ((c & 0xE0) == 0xC0 && i + 1 < s.size()) {
            out += static_cast<char>(((c & 0x1F) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3F));
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Sets (or, with null, removes) a variable of the environment for its life.
class GramitEnvSetting {
public:
    GramitEnvSetting(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name)) {
            m_had = true;
            m_old = old;
        }
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~GramitEnvSetting()
    {
        if (m_had) ::setenv(m_name.c_str(), m_old.c_str(), 1);
        else ::unsetenv(m_name.c_str());
    }
    GramitEnvSetting(const GramitEnvSetting&) = delete;
    GramitEnvSetting& operator=(const GramitEnvSetting&) = delete;

private:
    std::string m_name, m_old;
    bool m_had = false;
};

// Closes what a test left open: the container and the session.
inline void GramitResetEngine()
{
    GramitFailAllocation(0);
    if (g_hContainer) GramitCloseFile(g_hContainer);
    g_hContainer = GRAMIT_INVALID_FILE;
    std::memset(g_aSubFiles, 0, sizeof g_aSubFiles);
    while (g_bSessionOpen || g_nSessionCount) GramitCloseSession(0, nullptr);
    std::memset(g_aRuleSwitches, 0, sizeof g_aRuleSwitches);
    std::memset(g_aProfileSwitches, 0, sizeof g_aProfileSwitches);
    std::memset(g_aProfileParams, 0, sizeof g_aProfileParams);
    std::memset(g_aProfileLimits, 0, sizeof g_aProfileLimits);
}

// Opens the container at path (a Windows-style path) and reads its
// directory into g_aSubFiles; false when it cannot.
inline bool GramitOpenTestContainer(const char* path)
{
    g_hContainer = GramitOpenFile(path);
    if (!g_hContainer) return false;
    BYTE directory[kGramitSubFileCount * kGramitDirectoryEntrySize];
    if (GramitReadFile(g_hContainer, directory, sizeof directory) != sizeof directory) return false;
    for (int i = 0; i < kGramitSubFileCount; ++i) {
        const BYTE* e = directory + i * kGramitDirectoryEntrySize;
        std::memset(g_aSubFiles[i].name, 0, sizeof g_aSubFiles[i].name);
        std::memcpy(g_aSubFiles[i].name, e, kGramitSubFileNameSize);
        const auto u32 = [e](int at) {
            return DWORD{e[at]} | DWORD{e[at + 1]} << 8 | DWORD{e[at + 2]} << 16 | DWORD{e[at + 3]} << 24;
        };
        g_aSubFiles[i].offset = u32(14);
        g_aSubFiles[i].length = u32(18);
    }
    return true;
}
