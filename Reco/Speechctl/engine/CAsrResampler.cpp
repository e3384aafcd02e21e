#include "CAsrResampler.h"

#include <algorithm>
#include <cassert>
#include <cmath>

CAsrResampler::CAsrResampler() : m_table(static_cast<size_t>(kUp) * 2 * kHalf)
{
    // Output sample n lies at input position n * kDown / kUp: whole part i,
    // phase p = (n * kDown) % kUp. Its taps weigh inputs i - kHalf + 1 .. i + kHalf.
    // Cut-off a little below the input's Nyquist frequency.
    const double cutoff = 0.45;
    const double pi = 3.14159265358979323846;
    for (unsigned p = 0; p < kUp; ++p) {
        const double frac = static_cast<double>(p) / kUp;
        double sum = 0;
        for (int k = 0; k < 2 * kHalf; ++k) {
            const double x = (k - kHalf + 1) - frac;  // input minus output position
            const double sinc = x == 0 ? 1.0 : std::sin(2 * pi * cutoff * x) / (2 * pi * cutoff * x);
            const double window = 0.5 + 0.5 * std::cos(pi * x / kHalf);  // Hann, 0 beyond kHalf
            const double w = std::fabs(x) >= kHalf ? 0.0 : sinc * window;
            m_table[p * 2 * kHalf + static_cast<unsigned>(k)] = static_cast<float>(w);
            sum += w;
        }
        // Unit gain at 0 Hz.
        for (int k = 0; k < 2 * kHalf; ++k) m_table[p * 2 * kHalf + static_cast<unsigned>(k)] /= static_cast<float>(sum);
    }
    // The fill: a windowed-sinc high-pass (all-pass less a low-pass at 5.8 kHz).
    m_fillTaps.resize(kFillTaps);
    const double fc = 5800.0 / kOutRate;
    for (int k = 0; k < kFillTaps; ++k) {
        const double x = k - (kFillTaps - 1) / 2.0;
        const double lowpass = x == 0 ? 2 * fc : std::sin(2 * pi * fc * x) / (pi * x);
        const double window = 0.54 - 0.46 * std::cos(2 * pi * k / (kFillTaps - 1));  // Hamming
        m_fillTaps[static_cast<size_t>(k)] = static_cast<float>((x == 0 ? 1.0 : 0.0) - lowpass * window);
    }
    Reset();
}

float CAsrResampler::Fill()
{
    // xorshift32: the same noise for every utterance.
    m_seed ^= m_seed << 13;
    m_seed ^= m_seed >> 17;
    m_seed ^= m_seed << 5;
    m_noise[m_noiseAt] = kFillLevel * (static_cast<float>(m_seed) / 2147483648.0f - 1.0f);
    m_noiseAt = (m_noiseAt + 1) % m_noise.size();
    float acc = 0;
    for (size_t k = 0; k < m_noise.size(); ++k) acc += m_fillTaps[k] * m_noise[(m_noiseAt + k) % m_noise.size()];
    return acc;
}

void CAsrResampler::Reset(bool fill)
{
    m_fill = fill;
    // kHalf samples of silence before the utterance: input j is m_input[kHalf + j].
    m_input.assign(kHalf, 0);
    m_first = 0;
    m_next = 0;
    m_noise.assign(kFillTaps, 0.0f);
    m_noiseAt = 0;
    m_seed = kFillSeed;
}

void CAsrResampler::Process(const int16_t* samples, size_t count, std::vector<int16_t>& out)
{
    m_input.insert(m_input.end(), samples, samples + count);
    const uint64_t end = m_first + m_input.size();  // input samples known
    for (;; ++m_next) {
        const uint64_t position = m_next * kDown;
        const uint64_t whole = kHalf + position / kUp;
        const unsigned phase = static_cast<unsigned>(position % kUp);
        if (whole + kHalf >= end) break;
        assert(whole + 1 >= m_first + kHalf);
        const int16_t* x = m_input.data() + (whole + 1 - kHalf - m_first);
        const float* w = m_table.data() + static_cast<size_t>(phase) * 2 * kHalf;
        float acc = 0;
        for (int k = 0; k < 2 * kHalf; ++k) acc += w[k] * static_cast<float>(x[k]);
        const long v = std::lround(m_fill ? acc + Fill() : acc);
        out.push_back(static_cast<int16_t>(v > 32767 ? 32767 : v < -32768 ? -32768 : v));
    }
    // Keep what the next outputs still need.
    const uint64_t need = kHalf + (m_next * kDown) / kUp + 1 - kHalf;
    if (need > m_first) {
        const size_t drop = static_cast<size_t>(std::min<uint64_t>(need - m_first, m_input.size()));
        m_input.erase(m_input.begin(), m_input.begin() + static_cast<std::ptrdiff_t>(drop));
        m_first += drop;
    }
}
