/*
 * Keeps the recogniser's tuning values in atomics that start at built-in defaults. Load resets
 * them, then finds the engine folder from the registry, trying the machine key before the user
 * key. It then has ReadSection overwrite the values from the [RECO] section of that folder's
 * Config.ini. Read values outside an allowed set fall back to the default, and the noise-to-voice
 * jump is clamped into a range.
 */
#include "CRecoSettings.h"

#include <algorithm>
#include <initializer_list>

#include "CINIFile.h"
#include "CRegistry.h"
#include "FileAndSystemUtilities.h"
#include "RecoTrace.h"

std::atomic<LONG> CRecoSettings::s_recorderPriority{2};
std::atomic<LONG> CRecoSettings::s_playerPriority{0};
std::atomic<LONG> CRecoSettings::s_sampleRate{11025};
std::atomic<LONG> CRecoSettings::s_noiseToVoiceJump{1500};
std::atomic<bool> CRecoSettings::s_useMixerDefault{false};
std::atomic<bool> CRecoSettings::s_ignoreTest{false};
std::atomic<bool> CRecoSettings::s_traceAll{false};

namespace {

// Keeps value only when it is one of kept; for example, a SampleRate of 16000 checked against
// {11025, 22050, 44100} gives 11025.
LONG OneOf(LONG value, std::initializer_list<LONG> kept, LONG otherwise)
{
    return std::find(kept.begin(), kept.end(), value) != kept.end() ? value : otherwise;
}

}  // namespace

void CRecoSettings::Reset()
{
    s_recorderPriority = 2;
    s_playerPriority = 0;
    s_sampleRate = 11025;
    s_noiseToVoiceJump = 1500;
    s_useMixerDefault = false;
    s_ignoreTest = false;
    s_traceAll = false;
}

bool CRecoSettings::Load()
{
    // Resetting first means a Load that fails later still leaves the defaults, not values from an
    // earlier file.
    Reset();
    CRegistry registry(HKEY_LOCAL_MACHINE, KEY_READ);
    if (!registry.Open(HKEY_LOCAL_MACHINE, RecoText::EngineSettingsKey, KEY_READ) &&
        !registry.Open(HKEY_CURRENT_USER, RecoText::EngineSettingsKey, KEY_READ))
        return false;
    CString enginePath;
    if (!registry.QueryString(RecoText::EnginePathValue, enginePath)) return false;
    // "\ASR1602\MIC1602\" behind the path's own backslash: one folder, found
    // case-blind by the path layer.
    const CString folder = AddBackslash(enginePath) + "ASR1602\\MIC1602\\";
    if (!DirectoryExists(folder)) return false;
    CINIFile ini;
    // An unreadable Config.ini still counts as success, with the defaults kept.
    if (ini.Load(folder + "Config.ini")) ReadSection(ini);
    return true;
}

void CRecoSettings::ReadSection(CINIFile& ini)
{
    if (!ini.SetSection("RECO")) return;
    // The default 2 is missing from the list, so any unlisted value, 2 included, ends up as 2.
    s_recorderPriority = OneOf(ini.GetInt("RecorderPriority"), {-15, -2, -1, 0, 1, 15}, 2);
    s_playerPriority = OneOf(ini.GetInt("PlayerPriority"), {-15, -2, -1, 1, 2, 15}, 0);
    s_useMixerDefault = ini.GetBool("UseMixerDefault");
    s_sampleRate = OneOf(ini.GetInt("SampleRate"), {11025, 22050, 44100}, 11025);
    s_ignoreTest = ini.GetBool("IgnoreTest");
    s_traceAll = ini.GetBool("Trace");
    // Out-of-range values are pinned, not replaced: -50 gives 0 and 5000 gives 4000.
    s_noiseToVoiceJump = std::clamp<LONG>(ini.GetInt("NoiseToVoiceJump"), 0, 4000);
}
