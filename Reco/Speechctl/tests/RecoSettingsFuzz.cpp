// Any Config.ini text: the [RECO] values always land in their accepted sets.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "CINIFile.h"
#include "CRecoSettings.h"

// Feeds the fuzzer's bytes as INI text, has CRecoSettings read its section, then aborts unless
// both priorities are among -15, -2 to 2 or 15, the rate is 11025, 22050 or 44100, and the noise
// jump is 0 to 4000.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CINIFile ini;
    ini.SetText(CString(std::string(reinterpret_cast<const char*>(data), size)));
    CRecoSettings::ReadSection(ini);
    const LONG recorder = CRecoSettings::GetRecorderPriority(), player = CRecoSettings::GetPlayerPriority();
    const LONG rate = CRecoSettings::GetSampleRate(), noise = CRecoSettings::GetNoiseToVoiceJump();
    auto oneOf = [](LONG v, std::initializer_list<LONG> set) {
        for (LONG s : set)
            if (v == s) return true;
        return false;
    };
    // Any value outside its set, such as a rate of 48000, reaches abort, so the fuzzer keeps that
    // input as a crash.
    if (!oneOf(recorder, {-15, -2, -1, 0, 1, 2, 15}) || !oneOf(player, {-15, -2, -1, 0, 1, 2, 15}) ||
        !oneOf(rate, {11025, 22050, 44100}) || noise < 0 || noise > 4000)
        std::abort();
    return 0;
}
