// One recording kept in the recogniser's history, with its cached results.
#pragma once

#include "CString.h"
#include "Types.h"

struct RecoHistoryEntry {
    CString _WaveFile;   // the trimmed recording
    CString _WavBuffer;  // waveform display text, empty until computed
    CString _F0Buffer;   // pitch display text, empty until computed
    LONG _Score = -1;    // score 1 to 7, -1 until computed
    LONG _LOKATPos = -2; // error-localisation result, -2 until computed
    LONG _WavBufferSize = 0, _F0BufferSize = 0;  // length x 1000 + height of the cached texts
};
