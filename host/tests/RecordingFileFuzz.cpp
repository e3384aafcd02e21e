// Any bytes as a recording given for the microphone: samples at one of the
// three rates, or a reason naming the file; never both.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzFolder.h"
#include "RecordingFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = FuzzFolder("recordingfuzz") + "/in.wav";
    FuzzPut(path, data, size);
    Recording recording;
    const std::string why = ReadRecording(path, recording);
    if (why.empty()) {
        if (recording.samples.empty() || recording.samples.size() % 2 || recording.samples.size() > size) std::abort();
        if (recording.rate != 11025 && recording.rate != 22050 && recording.rate != 44100) std::abort();
    } else if (!recording.samples.empty() || recording.rate != 0 || why.find(path) == std::string::npos) {
        std::abort();
    }
    return 0;
}
