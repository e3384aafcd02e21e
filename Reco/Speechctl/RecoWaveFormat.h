// The wave format record of the multimedia calls, as the speech control
// describes the sound it records and feeds the engine.
#pragma once

#include "Types.h"
#include "WaveDevice.h"

// PCM, one channel, 16 bits at rate.
constexpr WAVEFORMATEX MonoPcm16(DWORD rate)
{
    return WAVEFORMATEX{WAVE_FORMAT_PCM, 1, rate, rate * 2, 2, 16, 0};
}
