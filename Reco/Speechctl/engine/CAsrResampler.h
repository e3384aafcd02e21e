// The engine's input (16-bit mono at 11025 Hz) brought to the model's 16 kHz:
// band-limited interpolation, a windowed sinc over 32 input samples, kept
// across the blocks of one utterance. On demand, the band the input cannot
// hold (above 5.5 kHz) is filled with a steady noise: the model was trained on
// audio with something there, and its top filters, fed nothing, upset every
// cepstrum.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CAsrResampler {
public:
    static constexpr unsigned kInRate = 11025;
    static constexpr unsigned kOutRate = 16000;

    CAsrResampler();
    // A new utterance: nothing kept; fill: whether its high band is filled.
    void Reset(bool fill = false);
    // The output samples that the input so far determines, appended to out.
    void Process(const int16_t* samples, size_t count, std::vector<int16_t>& out);

private:
    // The next sample of the fill.
    float Fill();

    static constexpr int kHalf = 16;                    // input samples on each side
    static constexpr unsigned kUp = 640, kDown = 441;   // 16000 / 11025 in lowest terms

    static constexpr int kFillTaps = 63;                // the fill's high-pass
    static constexpr float kFillLevel = 3277;           // its white noise's peak, before the high-pass
    static constexpr uint32_t kFillSeed = 1602;         // the noise's start, the same for each utterance

    std::vector<float> m_table;     // kUp phases of 2 * kHalf taps
    std::vector<float> m_fillTaps;  // high-pass above 5.8 kHz
    std::vector<float> m_noise;     // the last kFillTaps noise samples, a ring
    size_t m_noiseAt = 0;
    uint32_t m_seed = kFillSeed;
    bool m_fill = false;
    std::vector<int16_t> m_input;   // input from m_first on
    uint64_t m_first = 0;           // index of m_input[0] in the utterance
    uint64_t m_next = 0;            // index of the next output sample
};
