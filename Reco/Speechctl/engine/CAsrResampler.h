// The engine's input (16-bit mono at 11025 Hz) brought to the model's 16 kHz:
// band-limited interpolation, a windowed sinc over 32 input samples, kept
// across the blocks of one utterance.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CAsrResampler {
public:
    static constexpr unsigned kInRate = 11025;
    static constexpr unsigned kOutRate = 16000;

    CAsrResampler();
    // A new utterance: nothing kept.
    void Reset();
    // The output samples that the input so far determines, appended to out.
    void Process(const int16_t* samples, size_t count, std::vector<int16_t>& out);

private:
    static constexpr int kHalf = 16;                    // input samples on each side
    static constexpr unsigned kUp = 640, kDown = 441;   // 16000 / 11025 in lowest terms

    std::vector<float> m_table;     // kUp phases of 2 * kHalf taps
    std::vector<int16_t> m_input;   // input from m_first on
    uint64_t m_first = 0;           // index of m_input[0] in the utterance
    uint64_t m_next = 0;            // index of the next output sample
};
