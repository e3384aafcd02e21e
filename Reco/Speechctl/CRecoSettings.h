// The speech control's tuning settings: section [RECO] of Config.ini in the
// engine's microphone folder, read once when the recogniser is built and
// then read by any thread.
#pragma once

#include <atomic>

#include "Types.h"

class CINIFile;

class CRecoSettings {
public:
    // Back to the values of an unread file, then reads them: false (values
    // left so) without the registry key, its "EnginePath" value or the
    // microphone folder; true otherwise, also when Config.ini or its
    // section is missing.
    [[nodiscard]] static bool Load();
    // Applies the [RECO] section of a loaded file, when it has one.
    static void ReadSection(CINIFile& ini);

    static LONG GetRecorderPriority() { return s_recorderPriority; }
    static LONG GetPlayerPriority() { return s_playerPriority; }
    static LONG GetSampleRate() { return s_sampleRate; }
    static LONG GetNoiseToVoiceJump() { return s_noiseToVoiceJump; }
    static bool UseMixerDefault() { return s_useMixerDefault; }
    static bool IgnoreTest() { return s_ignoreTest; }
    static bool TraceAll() { return s_traceAll; }

private:
    static void Reset();

    static std::atomic<LONG> s_recorderPriority;
    static std::atomic<LONG> s_playerPriority;
    static std::atomic<LONG> s_sampleRate;
    static std::atomic<LONG> s_noiseToVoiceJump;
    static std::atomic<bool> s_useMixerDefault;
    static std::atomic<bool> s_ignoreTest;
    static std::atomic<bool> s_traceAll;
};
