// Any bytes as a mixer-state file: Restore reads a list or refuses, and
// writes only what the list holds to the test mixer.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>
#include <string>

#include "CMixerSettings.h"
#include "Mixer.h"
#include "PathMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/velmora-mixer-fuzz-" + std::to_string(::getpid()) + ".tmp";
    static bool once = [] {
        TestMixerControl volume;
        volume.id = 7;
        volume.type = MIXERCONTROL_CONTROLTYPE_VOLUME;
        volume.maximum = 1000;
        volume.values = {50};
        TestMixer mixer;
        mixer.destinations = {TestMixerLine{MIXERLINE_COMPONENTTYPE_DST_WAVEIN, "Capture", {volume}, {}}};
        SetTestMixers({mixer});
        return true;
    }();
    (void)once;
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const CString file = UnmapPath(path);
    std::vector<std::unique_ptr<CElementMixer>> elements;
    const bool read = CMixerSettings::ReadState(file.c_str(), elements);
    if (!read && !elements.empty()) std::abort();
    // Each element takes at least its tag and five 32-bit values.
    if (read && elements.size() * 2 > size) std::abort();
    CMixerSettings mixer;
    if (mixer.Restore(file.c_str()) != read) std::abort();
    std::remove(path.c_str());
    return 0;
}
