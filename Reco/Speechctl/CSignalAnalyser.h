// The analysis of one recording (16-bit mono samples at a known rate): the
// voiced frames, the waveform envelope and the pitch curve for the displays.
// Built for one recording; GetWave and GetF0 change nothing the other reads,
// so one analysis serves both curves. It designs and applies its own
// Butterworth filters.
#pragma once

#include <atomic>
#include <vector>

#include "Types.h"

class CSignalAnalyser {
public:
    enum FilterType { LowPass, HighPass };

    // Copies the samples, normalises their peak and finds the voiced frames;
    // start and end (ten-thousandths of the recording) are set only when a
    // frame is voiced.
    CSignalAnalyser(int rate, const short* samples, LONG count, int* start = nullptr, int* end = nullptr);

    // length values from 0 to height into points; false when the length, the
    // samples or the points are missing (GetF0: or nothing was analysed).
    [[nodiscard]] bool GetWave(BYTE* points, int length, int height);
    [[nodiscard]] bool GetF0(BYTE* points, int length, int height);

    // Edges as fractions of the sample rate, gains as amplitudes.
    static void DesignButterworth(double fp, double gp, double fs, double gs, int* order, double* cutoff);
    static void ApplyButterworth(int order, double cutoff, FilterType type, LONG count, const double* x, double* y);
    // Designs and applies (high-pass when pass > stop) at this rate, truncating;
    // into output, or back into samples when output is null.
    void Filter(double passHz, double stopHz, LONG count, int* samples, int* output) const;

    // Clears voiced runs of exactly 1, 2, 3 (and 4 unless at 11025 Hz) frames
    // between unvoiced ones, shortest first, each a pass left to right.
    static void RemoveShortRuns(std::vector<int>& flags, int rate);
    static void MovingAverage(int* values, LONG count, LONG a);
    static void RemoveMean(std::vector<int>& values);
    static void HammingWindow(double* w, int size);

    // The filters' vector lanes where the processor has them (the tests
    // compare with the plain filters).
    static void UseLanesForTests(bool lanes) { s_lanes.store(lanes); }
    static bool LanesInUse() { return s_lanes.load(std::memory_order_relaxed); }

    // The magnitudes of count complex values (pairs of doubles) and the
    // median of values, as the pitch analysis makes them (in the lanes
    // where they are used): std::hypot's and std::nth_element's values.
    static void SpectrumMagnitudes(const double* pairs, int count, double* out);
    static double MedianOf(const std::vector<double>& values);

    int Rate() const { return m_rate; }
    int Decimation() const { return m_decimation; }
    int PitchWindow() const { return m_pitchWindow; }
    int PitchStep() const { return 200 / m_decimation; }
    int FrameCount() const { return m_frames; }
    const std::vector<int>& Voicing() const { return m_voiced; }
    int FirstVoiced() const { return m_firstVoiced; }
    int LastVoiced() const { return m_lastVoiced; }
    // The high-passed samples and every d-th low-passed one.
    const std::vector<int>& Filtered() const { return m_filtered; }
    const std::vector<int>& LowPassed() const { return m_lowPassed; }
    // Pitch values after GetF0 (FrameCount() + 1 values).
    const std::vector<int>& Pitch() const { return m_pitch; }

private:
    void NormalizePeak(int percent);
    // NormalizePeak of the samples and both filters of the analysis in one
    // pass of vector lanes; false when the processor lacks them.
    bool NormalizeInLanes(const short* samples, int percent);
    int DetectVoicing();
    bool AnalysePitch();
    // Filter, keeping every step-th output (the first one included) in target.
    void FilterEvery(double passHz, double stopHz, LONG count, const int* samples, int* target, int step) const;

    int m_rate = 0;
    LONG m_count = 0;
    int m_decimation = 1;
    int m_pitchWindow = 0;
    int m_frames = 0;
    bool m_silent = true;
    bool m_lowPassReady = false;
    static std::atomic<bool> s_lanes;
    std::vector<int> m_filtered;   // also the working copy: never changed once filtered
    std::vector<int> m_lowPassed;  // every d-th low-passed sample
    std::vector<int> m_voiced;
    std::vector<int> m_pitch;
    int m_firstVoiced = -1;
    int m_lastVoiced = -1;
    int m_scaleHeight = 0;
};

// The cut of a recording of count samples whose voiced part runs from start
// to end (ten-thousandths), widened by 200 on each side: first sample and
// length; false when start = end (nothing voiced).
[[nodiscard]] bool TrimmedRange(int start, int end, DWORD count, DWORD* first, DWORD* length);
