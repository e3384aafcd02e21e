// A recording given in place of the microphone: 16-bit mono PCM at 11025,
// 22050 or 44100 Hz in a RIFF WAVE file, read by the speech control's own
// wave reader.
#pragma once

#include <string>

#include "Types.h"

struct Recording {
    std::string samples;  // little-endian 16-bit samples
    DWORD rate = 0;
};

// "" with the recording read, else why it cannot be used, naming path.
std::string ReadRecording(const std::string& path, Recording& recording);
