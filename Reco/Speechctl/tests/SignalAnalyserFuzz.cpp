// Any bytes as a recording (the first byte picks the rate, the rest are
// 16-bit samples): the analyser's fast path (vector lanes, flushed tiny
// filter states, pruned FFT, the lanes' hypot and median) gives exactly what
// its plain path gives: voicing, edges, filtered samples, pitch and curves.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CSignalAnalyser.h"

namespace {

struct Outputs {
    int start = -1, end = -1;
    std::vector<int> voicing, filtered, lowPassed, pitch;
    std::vector<BYTE> curves;
    bool operator==(const Outputs&) const = default;
};

Outputs Analyse(int rate, const std::vector<short>& samples, bool lanes)
{
    CSignalAnalyser::UseLanesForTests(lanes);
    Outputs o;
    CSignalAnalyser a(rate, samples.data(), static_cast<LONG>(samples.size()), &o.start, &o.end);
    o.voicing = a.Voicing();
    o.filtered = a.Filtered();
    o.lowPassed = a.LowPassed();
    for (const int length : {5, 37, 1000})
        for (const int height : {50, 255}) {
            std::vector<BYTE> points(static_cast<size_t>(length), 0);
            o.curves.push_back(a.GetWave(points.data(), length, height));
            o.curves.insert(o.curves.end(), points.begin(), points.end());
            std::fill(points.begin(), points.end(), BYTE{0});
            o.curves.push_back(a.GetF0(points.data(), length, height));
            o.curves.insert(o.curves.end(), points.begin(), points.end());
        }
    o.pitch = a.Pitch();
    CSignalAnalyser::UseLanesForTests(true);
    return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const int rates[] = {11025, 22050, 44100, 8000, 16000, 48000, 4000, 96000, 2000, 1};
    if (size < 1) return 0;
    const int rate = rates[data[0] % (sizeof rates / sizeof rates[0])];
    std::vector<short> samples((size - 1) / 2);
    if (!samples.empty()) std::memcpy(samples.data(), data + 1, samples.size() * 2);
    if (!(Analyse(rate, samples, false) == Analyse(rate, samples, true))) std::abort();
    return 0;
}
