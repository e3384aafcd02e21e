#include "CSignalAnalyser.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace {

constexpr double kPi = 3.1415927;
constexpr int kWindow = 512;
constexpr int kFrameStep = 200;
constexpr int kFftSize = 256;

// Element (n - 1) / 2 of the values in order, found in the scratch copy v.
double Median(const std::vector<double>& values, std::vector<double>& v)
{
    v.assign(values.begin(), values.end());
    if (v.empty()) return 0.0;
    const auto middle = v.begin() + static_cast<std::ptrdiff_t>((v.size() - 1) / 2);
    std::nth_element(v.begin(), middle, v.end());
    return *middle;
}

// a x b for finite values, as std::complex gives it, without its checks for
// infinities and NaN.
std::complex<double> Times(const std::complex<double>& a, const std::complex<double>& b)
{
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

double Mean(const std::vector<double>& v)
{
    if (v.empty()) return 0.0;
    double sum = 0.0;
    for (double x : v) sum += x;
    return sum / static_cast<double>(v.size());
}

// The twiddles of each stage of the FFT (stage len: entries len / 2 - 1 ..
// len - 2), from the running product w = w x step that a butterfly loop
// would make, computed once.
const std::vector<std::complex<double>>& Twiddles()
{
    static const std::vector<std::complex<double>> table = [] {
        std::vector<std::complex<double>> t(kFftSize);
        for (size_t len = 2; len <= kFftSize; len <<= 1) {
            const double angle = -2.0 * kPi / static_cast<double>(len);
            const std::complex<double> step(std::cos(angle), std::sin(angle));
            std::complex<double> w(1.0, 0.0);
            for (size_t k = 0; k < len / 2; ++k) {
                t[len / 2 - 1 + k] = w;
                w = Times(w, step);
            }
        }
        return t;
    }();
    return table;
}

// In-place radix-2 complex FFT of kFftSize points. The butterflies work on
// the real and imaginary parts as plain doubles (as std::complex would
// compute them). Each stage's first twiddle is 1: x w is then x itself (a
// zero's sign aside, which no later sum or product turns into a value).
void Fft(std::vector<std::complex<double>>& a)
{
    const size_t n = a.size();
    assert(n == kFftSize);
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    double* d = reinterpret_cast<double*>(a.data());
    const double* twiddles = reinterpret_cast<const double*>(Twiddles().data());
    for (size_t len = 2; len <= n; len <<= 1) {
        const size_t half = len / 2;
        const double* w = twiddles + 2 * (half - 1);
        for (size_t i = 0; i < n; i += len) {
            double* lo = d + 2 * i;
            double* hi = d + 2 * (i + half);
            {
                const double vr = hi[0], vi = hi[1];
                const double ur = lo[0], ui = lo[1];
                lo[0] = ur + vr;
                lo[1] = ui + vi;
                hi[0] = ur - vr;
                hi[1] = ui - vi;
            }
            for (size_t k = 1; k < half; ++k) {
                const double xr = hi[2 * k], xi = hi[2 * k + 1];
                const double wr = w[2 * k], wi = w[2 * k + 1];
                const double vr = xr * wr - xi * wi;
                const double vi = xr * wi + xi * wr;
                const double ur = lo[2 * k], ui = lo[2 * k + 1];
                lo[2 * k] = ur + vr;
                lo[2 * k + 1] = ui + vi;
                hi[2 * k] = ur - vr;
                hi[2 * k + 1] = ui - vi;
            }
        }
    }
}

// x / d for 0 <= x < 2^31 and d >= 1, exactly as integer division gives it,
// by a multiplication: M = ceil(2^S / d) with 2^(S - 31) >= d keeps the
// error of x M / 2^S below 1 / d.
class ExactDivider {
public:
    explicit ExactDivider(uint32_t d)
    {
        int log = 0;
        while ((uint64_t{1} << log) < d) ++log;
        m_shift = 31 + log;
        m_multiplier = ((uint64_t{1} << m_shift) + d - 1) / d;
    }
    uint32_t operator()(uint32_t x) const { return static_cast<uint32_t>((x * m_multiplier) >> m_shift); }
    uint64_t Multiplier() const { return m_multiplier; }
    int Shift() const { return m_shift; }

private:
    uint64_t m_multiplier = 1;
    int m_shift = 0;
};

// height x v / top, truncated; 0 on a flat curve. The top itself is the
// height, whatever the rounding of the product.
BYTE ScaleTo(double v, double top, int height)
{
    if (top <= 0.0 || v <= 0.0) return 0;
    if (v >= top) return static_cast<BYTE>(std::max(height, 0));
    const double r = static_cast<double>(height) * v / top;
    return static_cast<BYTE>(std::clamp(static_cast<int>(r), 0, height));
}

}  // namespace

CSignalAnalyser::CSignalAnalyser(int rate, const short* samples, LONG count, int* start, int* end)
    : m_rate(rate)
{
    if (rate <= 0 || !samples || count <= 0) return;
    m_count = count;
    m_decimation = std::max(1, rate / 2000);
    m_pitchWindow = kWindow / m_decimation;
    const LONG step = kFrameStep / m_decimation;
    m_frames = static_cast<int>((count / m_decimation) / std::max<LONG>(1, step));
    m_voiced.assign(static_cast<size_t>(m_frames) + 1, 0);
    if (!NormalizeInLanes(samples, 80)) {
        m_filtered.assign(samples, samples + count);
        NormalizePeak(80);
    }
    const int frames = DetectVoicing();
    if (m_firstVoiced >= 0 && frames > 0) {
        if (start) *start = static_cast<int>(static_cast<long long>(m_firstVoiced) * 10000 / frames);
        if (end) *end = static_cast<int>(static_cast<long long>(m_lastVoiced) * 10000 / frames);
    }
}

void CSignalAnalyser::DesignButterworth(double fp, double gp, double fs, double gs, int* order, double* cutoff)
{
    const double wp = 2.0 * std::tan(kPi * fp);
    const double ws = 2.0 * std::tan(kPi * fs);
    const double h = 1.0 / (gp * gp) - 1.0;
    const double k = h / (1.0 / (gs * gs) - 1.0);
    double n = 0.0;
    double wc = 0.0;
    if (fp < fs) {
        n = std::log(k) / std::log((wp / ws) * (wp / ws));
        wc = wp / std::pow(h, 1.0 / (2.0 * n));
    } else {
        n = std::log(k) / std::log((ws / wp) * (ws / wp));
        wc = wp * std::pow(h, 1.0 / (2.0 * n));
    }
    // Edges past half the rate give no design: the least filter instead.
    const bool sound = std::isfinite(n) && n >= 0.0 && n < 64.0 && std::isfinite(wc);
    if (order) *order = sound ? static_cast<int>(n) + 1 : 1;
    if (cutoff) *cutoff = sound ? std::atan(wc / 2.0) * 0.31830987 : 0.25;
}

namespace {

// One section of a cascade: y = feed - c1 y[i-1] (- c2 y[i-2] when second
// order), feed = g (x[i] +- x[i-1]) for first order, g (x[i] +- 2 x[i-1]
// + x[i-2]) for second (+ for a low-pass).
struct ChainStage {
    bool second;
    bool low;
    double g, c1, c2;
};

// A filter's output as Filter stores it: towards zero, NaN as 0.
int TruncateOutput(double out)
{
    const double v = std::isnan(out) ? 0.0 : std::clamp(out, -2147483647.0, 2147483647.0);
    return static_cast<int>(v);
}

// The sections of a Butterworth filter (a first-order one for an odd order,
// then order / 2 second-order ones), run sample by sample: each sample goes
// through every section in turn, so no section needs the whole signal. Each
// section computes exactly what a pass of it over the whole signal would.
class ButterworthCascade {
public:
    ButterworthCascade(int order, double cutoff, CSignalAnalyser::FilterType type)
        : m_low(type == CSignalAnalyser::LowPass), m_odd(order % 2 == 1)
    {
        const double c = 2.0 * std::tan(kPi * std::fabs(cutoff));
        m_a = (c - 2.0) / (c + 2.0);
        m_g = m_low ? c / (c + 2.0) : 2.0 / (c + 2.0);
        for (int k = 0; k < order / 2; ++k) {
            const double s = std::sin((2.0 * k + 1.0) * kPi / (2.0 * order));
            const double d = c * c + 4.0 + 4.0 * c * s;
            Section section;
            section.b1 = (2.0 * c * c - 8.0) / d;
            section.b2 = (c * c + 4.0 - 4.0 * c * s) / d;
            section.gain = m_low ? c * c / d : 4.0 / d;
            m_sections.push_back(section);
        }
    }

    // The sections in the order a sample goes through them.
    void AppendStages(std::vector<ChainStage>& stages) const
    {
        if (m_odd) stages.push_back({false, m_low, m_g, m_a, 0.0});
        for (const Section& q : m_sections) stages.push_back({true, m_low, q.gain, q.b1, q.b2});
    }

    double Step(double xi)
    {
        if (m_odd) {
            const double yi = m_g * (m_low ? xi + m_xPrev : xi - m_xPrev) - m_a * m_yPrev;
            m_xPrev = xi;
            m_yPrev = yi;
            xi = yi;
        }
        for (Section& q : m_sections) {
            const double yi = q.gain * (m_low ? xi + 2.0 * q.x1 + q.x2 : xi - 2.0 * q.x1 + q.x2) - q.b1 * q.y1 - q.b2 * q.y2;
            q.x2 = q.x1;
            q.x1 = xi;
            q.y2 = q.y1;
            q.y1 = yi;
            xi = yi;
        }
        return xi;
    }

    // Every sample of x through the cascade, sink(i, y) for each: the same
    // arithmetic as Step, its state in locals (a section's last inputs are
    // the previous section's last outputs) so that it stays in registers.
    template <class Sink>
    void Run(const int* x, LONG count, Sink&& sink) const
    {
        switch (m_sections.size()) {
        case 0: return RunSections<0>(x, count, sink);
        case 1: return RunSections<1>(x, count, sink);
        case 2: return RunSections<2>(x, count, sink);
        case 3: return RunSections<3>(x, count, sink);
        case 4: return RunSections<4>(x, count, sink);
        case 5: return RunSections<5>(x, count, sink);
        case 6: return RunSections<6>(x, count, sink);
        default: {
            ButterworthCascade copy(*this);
            for (LONG i = 0; i < count; ++i) sink(i, copy.Step(static_cast<double>(x[i])));
        }
        }
    }

private:
    template <size_t S, class Sink>
    void RunSections(const int* x, LONG count, Sink& sink) const
    {
        if (m_low) RunSections<S, true>(x, count, sink);
        else RunSections<S, false>(x, count, sink);
    }

    template <size_t S, bool Low, class Sink>
    void RunSections(const int* x, LONG count, Sink& sink) const
    {
        std::array<double, S> b1{}, b2{}, gain{};
        for (size_t k = 0; k < S; ++k) {
            b1[k] = m_sections[k].b1;
            b2[k] = m_sections[k].b2;
            gain[k] = m_sections[k].gain;
        }
        // p1[k], p2[k]: the last two inputs of section k; p1[S], p2[S]: the last two outputs.
        std::array<double, S + 1> p1{}, p2{};
        double xPrev = 0.0, yPrev = 0.0;
        const bool odd = m_odd;
        const double a = m_a, g = m_g;
        for (LONG i = 0; i < count; ++i) {
            double xi = static_cast<double>(x[i]);
            if (odd) {
                const double yi = g * (Low ? xi + xPrev : xi - xPrev) - a * yPrev;
                xPrev = xi;
                yPrev = yi;
                xi = yi;
            }
#pragma GCC unroll 8
            for (size_t k = 0; k < S; ++k) {
                const double yi = gain[k] * (Low ? xi + 2.0 * p1[k] + p2[k] : xi - 2.0 * p1[k] + p2[k]) -
                                  b1[k] * p1[k + 1] - b2[k] * p2[k + 1];
                p2[k] = p1[k];
                p1[k] = xi;
                xi = yi;
            }
            p2[S] = p1[S];
            p1[S] = xi;
            sink(i, xi);
        }
    }

    struct Section {
        double b1 = 0.0, b2 = 0.0, gain = 0.0;
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    };
    bool m_low;
    bool m_odd;
    double m_a = 0.0, m_g = 0.0;
    double m_xPrev = 0.0, m_yPrev = 0.0;
    std::vector<Section> m_sections;
};

#if defined(__x86_64__) && defined(__GNUC__)
// While alive, results and operands below 2^-1022 count as zero (FTZ and
// DAZ); the caller's control bits come back at the end, its flags keep
// what was raised. The filters' states decay into that range in a silence,
// where each operation costs a hundred cycles; such values change no
// truncated output (see NormalizeInLanes).
class FlushTinyValues {
public:
    FlushTinyValues() : m_saved(_mm_getcsr()) { _mm_setcsr(m_saved | kFlush); }
    ~FlushTinyValues() { _mm_setcsr(m_saved | (_mm_getcsr() & kFlags)); }
    FlushTinyValues(const FlushTinyValues&) = delete;
    FlushTinyValues& operator=(const FlushTinyValues&) = delete;

private:
    static constexpr unsigned kFlush = 0x8040;  // FTZ (bit 15), DAZ (bit 6)
    static constexpr unsigned kFlags = 0x3F;    // the exception flags
    unsigned m_saved;
};

// newPeak x s / divisor truncated for the samples s into out, as
// ScalePeakAvx512 computes it.
__attribute__((target("avx512f"))) void ScaleSamplesAvx512(const short* samples, size_t count, int* out,
                                                           long long newPeak, double divisor)
{
    const __m512d top = _mm512_set1_pd(static_cast<double>(newPeak)), by = _mm512_set1_pd(divisor);
    size_t i = 0;
    for (; count - i >= 8; i += 8) {
        // (The zero-masked forms: GCC 12 warns of the others' undefined source.)
        const __m256i s =
            _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + i)));
        const __m512d q = _mm512_div_pd(_mm512_mul_pd(top, _mm512_maskz_cvtepi32_pd(0xFF, s)), by);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm512_maskz_cvttpd_epi32(0xFF, q));
    }
    for (; i < count; ++i) out[i] = static_cast<int>(static_cast<double>(newPeak * samples[i]) / divisor);
}

__attribute__((target("avx512f"))) size_t ScalePeakAvx512(int* samples, size_t count, long long newPeak,
                                                          double divisor)
{
    const __m512d top = _mm512_set1_pd(static_cast<double>(newPeak)), by = _mm512_set1_pd(divisor);
    size_t i = 0;
    for (; count - i >= 8; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples + i));
        // (The zero-masked forms: GCC 12 warns of the others' undefined source.)
        const __m512d q = _mm512_div_pd(_mm512_mul_pd(top, _mm512_maskz_cvtepi32_pd(0xFF, s)), by);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(samples + i), _mm512_maskz_cvttpd_epi32(0xFF, q));
    }
    return i;
}

// Up to 8 sections in a row, one per lane of an AVX-512 vector: lane k
// works on sample t - 4k at step t, its input being lane k - 1's output of
// 4 steps before, so that a step's lanes wait on nothing of the same step.
// Each lane does its section's operations in Step's order (a first-order
// section as a second-order one with x[i-2] and y[i-2] weighed by 0, and
// x[i-1] by +-1: the same values, a zero's sign aside, which no later sum
// or product turns into a value). Lane `cut` takes its input truncated
// (Filter's output, the next filter's input). Outputs: lane cut - 1 into
// first[0 .. count), lane count - 1 every step-th into second.
__attribute__((target("avx512f"))) void FilterLanes(const std::vector<ChainStage>& stages, int cut, const int* x,
                                                    LONG count, int* first, int* second, int step)
{
    constexpr int kSkew = 4;
    const int lanes = static_cast<int>(stages.size());
    alignas(64) double g[8] = {}, k1[8] = {}, k2[8] = {}, c1[8] = {}, c2[8] = {};
    for (int k = 0; k < lanes; ++k) {
        const ChainStage& c = stages[static_cast<size_t>(k)];
        g[k] = c.g;
        k1[k] = c.second ? (c.low ? 2.0 : -2.0) : (c.low ? 1.0 : -1.0);
        k2[k] = c.second ? 1.0 : 0.0;
        c1[k] = c.c1;
        c2[k] = c.second ? c.c2 : 0.0;
    }
    const __m512d G = _mm512_load_pd(g), K1 = _mm512_load_pd(k1), K2 = _mm512_load_pd(k2), C1 = _mm512_load_pd(c1),
                  C2 = _mm512_load_pd(c2);
    const __m512d lowest = _mm512_set1_pd(-2147483647.0), highest = _mm512_set1_pd(2147483647.0);
    const __m512d zero = _mm512_setzero_pd();
    const __m512i previousLane = _mm512_set_epi64(6, 5, 4, 3, 2, 1, 0, 0);
    const __mmask8 truncated = static_cast<__mmask8>(1u << cut);
    __m512d ring[kSkew] = {zero, zero, zero, zero};
    __m512d x1 = zero, x2 = zero, y1 = zero, y2 = zero;
    alignas(64) double out[8];
    const LONG firstLag = kSkew * (cut - 1), secondLag = kSkew * (lanes - 1);
    const LONG steps = count + secondLag;
    LONG untilKept = 0;  // steps until the next kept output of the last lane
    for (LONG t = 0; t < steps; ++t) {
        const double in = t < count ? static_cast<double>(x[t]) : 0.0;
        __m512d xi = _mm512_mask_permutexvar_pd(_mm512_set1_pd(in), 0xFE, previousLane, ring[t % kSkew]);
        // (The zero-masked forms: GCC 12 warns of the others' undefined source.)
        __m512d cutIn = _mm512_maskz_roundscale_pd(
            0xFF, _mm512_maskz_min_pd(0xFF, _mm512_maskz_max_pd(0xFF, xi, lowest), highest),
            _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
        cutIn = _mm512_mask_mov_pd(cutIn, _mm512_cmp_pd_mask(xi, xi, _CMP_UNORD_Q), zero);
        xi = _mm512_mask_mov_pd(xi, truncated, cutIn);
        const __m512d feed =
            _mm512_mul_pd(G, _mm512_add_pd(_mm512_add_pd(xi, _mm512_mul_pd(K1, x1)), _mm512_mul_pd(K2, x2)));
        const __m512d y = _mm512_sub_pd(_mm512_sub_pd(feed, _mm512_mul_pd(C1, y1)), _mm512_mul_pd(C2, y2));
        x2 = x1;
        x1 = xi;
        y2 = y1;
        y1 = y;
        ring[t % kSkew] = y;
        _mm512_store_pd(out, y);
        const LONG a = t - firstLag, b = t - secondLag;
        if (a >= 0 && a < count) first[a] = TruncateOutput(out[cut - 1]);
        if (b >= 0 && untilKept-- == 0) {
            second[b / step] = TruncateOutput(out[lanes - 1]);
            untilKept = step - 1;
        }
    }
}

// The largest |x[i]| of count samples.
__attribute__((target("avx512f"))) int PeakAvx512(const short* x, LONG count)
{
    __m512i top = _mm512_setzero_si512();
    LONG i = 0;
    for (; count - i >= 16; i += 16) {
        // (The zero-masked forms: GCC 12 warns of the others' undefined source.)
        const __m512i v =
            _mm512_maskz_cvtepi16_epi32(0xFFFF, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + i)));
        top = _mm512_maskz_max_epi32(0xFFFF, top, _mm512_maskz_abs_epi32(0xFFFF, v));
    }
    alignas(64) int lanes[16];
    _mm512_store_si512(lanes, top);
    int peak = 0;
    for (const int lane : lanes) peak = std::max(peak, lane);
    for (; i < count; ++i) peak = std::max(peak, std::abs(static_cast<int>(x[i])));
    return peak;
}

// The sum over k in [from, to) of |x[k]| / d as divide (d's ExactDivider)
// gives each quotient: integers, so the order of the sums changes nothing.
// Its multiplier is below 2^32 and |x[k]| below 2^31.
__attribute__((target("avx512f"))) long long QuotientSumAvx512(const int* x, LONG from, LONG to,
                                                               const ExactDivider& divide)
{
    const __m512i multiplier = _mm512_set1_epi64(static_cast<long long>(divide.Multiplier()));
    const __m128i shift = _mm_cvtsi32_si128(divide.Shift());
    __m512i sum = _mm512_setzero_si512();
    LONG k = from;
    for (; to - k >= 8; k += 8) {
        const __m256i v = _mm256_abs_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + k)));
        // (The zero-masked forms: GCC 12 warns of the others' undefined source.)
        const __m512i q = _mm512_maskz_srl_epi64(
            0xFF, _mm512_maskz_mul_epu32(0xFF, _mm512_maskz_cvtepu32_epi64(0xFF, v), multiplier), shift);
        sum = _mm512_add_epi64(sum, q);
    }
    alignas(64) long long lanes[8];
    _mm512_store_si512(lanes, sum);
    long long total = 0;
    for (const long long lane : lanes) total += lane;
    for (; k < to; ++k) total += divide(static_cast<uint32_t>(std::abs(x[k])));
    return total;
}

// The sum of squares and the sign changes between neighbours of a window
// of 512 samples (16 vectors of 32 bits). Below 2^20 in size, each square
// and every partial sum is an integer below 2^53, exact in double, so
// that the order of the additions changes nothing; false otherwise.
__attribute__((target("avx512f"))) bool WindowAvx512(const int* x, double& energy, int& changes)
{
    const __m512i limit = _mm512_set1_epi32((1 << 20) - 1);
    const __m512i zero = _mm512_setzero_si512();
    __m512d sum0 = _mm512_setzero_pd(), sum1 = sum0;
    __mmask16 large = 0;
    int count = 0;
    for (int k = 0; k < 512; k += 16) {
        const __m512i v = _mm512_loadu_si512(x + k);
        // (The zero-masked forms: GCC 12 warns of the others' undefined source.)
        large |= _mm512_cmpgt_epu32_mask(_mm512_maskz_abs_epi32(0xFFFF, v), limit);
        const __m512d lo = _mm512_maskz_cvtepi32_pd(0xFF, _mm512_maskz_extracti64x4_epi64(0xF, v, 0));
        const __m512d hi = _mm512_maskz_cvtepi32_pd(0xFF, _mm512_maskz_extracti64x4_epi64(0xF, v, 1));
        sum0 = _mm512_add_pd(sum0, _mm512_mul_pd(lo, lo));
        sum1 = _mm512_add_pd(sum1, _mm512_mul_pd(hi, hi));
        // Pairs (k + i, k + i + 1) inside the window: the last vector's
        // last sample has none (nor is the sample past the window read).
        const __mmask16 inside = k == 512 - 16 ? 0x7FFF : 0xFFFF;
        const __m512i next = _mm512_maskz_loadu_epi32(inside, x + k + 1);
        const __mmask16 pairs = static_cast<__mmask16>(
            inside & ((_mm512_cmplt_epi32_mask(v, zero) & _mm512_cmpgt_epi32_mask(next, zero)) |
                      (_mm512_cmpgt_epi32_mask(v, zero) & _mm512_cmplt_epi32_mask(next, zero))));
        count += __builtin_popcount(pairs);
    }
    if (large) return false;
    alignas(64) double lanes[8];
    _mm512_store_pd(lanes, _mm512_add_pd(sum0, sum1));
    double total = 0.0;
    for (const double lane : lanes) total += lane;
    energy = total;
    changes = count;
    return true;
}

// glibc's hypot (2.35 on, as built for x86-64, without fused multiply-
// adds) on 8 lanes: the same operations in the same order, so the same
// doubles. Lanes that glibc would scale (a part above 2^511 or below
// 2^-459, which takes in 0) or that are not finite are marked in the mask
// returned, for the caller to give to std::hypot.
__attribute__((target("avx512f"))) __mmask8 HypotAvx512(__m512d re, __m512d im, __m512d& out)
{
    const __m512d x = _mm512_abs_pd(re), y = _mm512_abs_pd(im);
    // ax = x < y ? y : x, ay = x < y ? x : y
    const __mmask8 swap = _mm512_cmp_pd_mask(x, y, _CMP_LT_OQ);
    const __m512d ax = _mm512_mask_mov_pd(x, swap, y), ay = _mm512_mask_mov_pd(y, swap, x);
    const __mmask8 plain = static_cast<__mmask8>(_mm512_cmp_pd_mask(ax, _mm512_set1_pd(0x1p+511), _CMP_LE_OQ) &
                                                 _mm512_cmp_pd_mask(ay, _mm512_set1_pd(0x1p-459), _CMP_GE_OQ));
    const __mmask8 apart = _mm512_cmp_pd_mask(ay, _mm512_mul_pd(ax, _mm512_set1_pd(0x1p-54)), _CMP_LE_OQ);
    const __m512d two = _mm512_set1_pd(2.0), four = _mm512_set1_pd(4.0);
    // (The zero-masked forms: GCC 12 warns of the others' undefined source.)
    __m512d h = _mm512_maskz_sqrt_pd(0xFF, _mm512_add_pd(_mm512_mul_pd(ax, ax), _mm512_mul_pd(ay, ay)));
    const __mmask8 near = _mm512_cmp_pd_mask(h, _mm512_mul_pd(two, ay), _CMP_LE_OQ);
    // h <= 2 ay: delta = h - ay; t1 = ax (2 delta - ax); t2 = (delta - 2 (ax - ay)) delta
    const __m512d d1 = _mm512_sub_pd(h, ay);
    const __m512d n1 = _mm512_mul_pd(ax, _mm512_sub_pd(_mm512_mul_pd(two, d1), ax));
    const __m512d n2 = _mm512_mul_pd(_mm512_sub_pd(d1, _mm512_mul_pd(two, _mm512_sub_pd(ax, ay))), d1);
    // else: delta = h - ax; t1 = 2 delta (ax - 2 ay); t2 = (4 delta - ay) ay + delta delta
    const __m512d d2 = _mm512_sub_pd(h, ax);
    const __m512d f1 = _mm512_mul_pd(_mm512_mul_pd(two, d2), _mm512_sub_pd(ax, _mm512_mul_pd(two, ay)));
    const __m512d f2 = _mm512_add_pd(_mm512_mul_pd(_mm512_sub_pd(_mm512_mul_pd(four, d2), ay), ay), _mm512_mul_pd(d2, d2));
    const __m512d t = _mm512_add_pd(_mm512_mask_mov_pd(f1, near, n1), _mm512_mask_mov_pd(f2, near, n2));
    h = _mm512_sub_pd(h, _mm512_div_pd(t, _mm512_mul_pd(two, h)));
    out = _mm512_mask_mov_pd(h, apart, _mm512_add_pd(ax, ay));
    return static_cast<__mmask8>(~plain);
}

// |a[b]| for the complex values a[from .. to) (pairs of doubles), as
// std::hypot gives them, into mag[from .. to).
__attribute__((target("avx512f"))) void MagnitudesAvx512(const double* a, int from, int to, double* mag)
{
    const __m512i evens = _mm512_set_epi64(14, 12, 10, 8, 6, 4, 2, 0);
    const __m512i odds = _mm512_set_epi64(15, 13, 11, 9, 7, 5, 3, 1);
    int b = from;
    for (; to - b >= 8; b += 8) {
        const __m512d p = _mm512_loadu_pd(a + 2 * b), q = _mm512_loadu_pd(a + 2 * b + 8);
        __m512d m;
        const __mmask8 rest = HypotAvx512(_mm512_permutex2var_pd(p, evens, q), _mm512_permutex2var_pd(p, odds, q), m);
        _mm512_storeu_pd(mag + b, m);
        for (int k = 0; k < 8; ++k)
            if (rest & (1u << k)) mag[b + k] = std::hypot(a[2 * (b + k)], a[2 * (b + k) + 1]);
    }
    for (; b < to; ++b) mag[b] = std::hypot(a[2 * b], a[2 * b + 1]);
}

// Whether the lanes' hypot gives the C library's doubles on probes whose
// plain square root of the sum of squares is rounded otherwise (true with
// glibc 2.35 on; a C library of another design then keeps its own).
__attribute__((target("avx512f"))) bool HypotLanesAgree()
{
    std::vector<double> pairs;
    uint64_t state = 88172645463325252ull;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int i = 0; i < 1024; ++i) {
        const double scale = std::ldexp(1.0, static_cast<int>(next() % 80) - 40);
        pairs.push_back(static_cast<double>(next() >> 11) * 0x1p-53 * scale);
        pairs.push_back(static_cast<double>(next() >> 11) * 0x1p-53 * scale * (i % 3 == 0 ? 1e-3 : 1.0));
    }
    std::vector<double> mag(pairs.size() / 2);
    MagnitudesAvx512(pairs.data(), 0, static_cast<int>(mag.size()), mag.data());
    for (size_t b = 0; b < mag.size(); ++b)
        if (mag[b] != std::hypot(pairs[2 * b], pairs[2 * b + 1]))
            return false;
    return true;
}

// The butterflies of one block of len points (half = len / 2 >= 4) at
// index block of d, with Fft's products and sums, four butterflies to a
// vector: vr = xr wr - xi wi, vi = xi wr + xr wi (the same sum), then
// u + v and u - v. The first twiddle (1, 0) is multiplied like the others:
// the same values, a zero's sign aside. With lowOnly, the second half is
// not written.
__attribute__((target("avx512f"))) void StageAvx512(double* d, const double* w, size_t len, size_t block,
                                                    bool lowOnly)
{
    const size_t half = len / 2;
    double* lo = d + 2 * block;
    double* hi = lo + 2 * half;
    for (size_t k = 0; k < half; k += 4) {
        const __m512d x = _mm512_loadu_pd(hi + 2 * k), tw = _mm512_loadu_pd(w + 2 * k);
        // (The zero-masked forms: GCC 12 warns of the others' undefined source.)
        const __m512d wr = _mm512_maskz_movedup_pd(0xFF, tw), wi = _mm512_maskz_permute_pd(0xFF, tw, 0xFF);
        const __m512d p1 = _mm512_mul_pd(x, wr);                            // xr wr, xi wr
        const __m512d p2 = _mm512_mul_pd(_mm512_maskz_permute_pd(0xFF, x, 0x55), wi);  // xi wi, xr wi
        const __m512d v = _mm512_mask_add_pd(_mm512_sub_pd(p1, p2), 0xAA, p1, p2);
        const __m512d u = _mm512_loadu_pd(lo + 2 * k);
        _mm512_storeu_pd(lo + 2 * k, _mm512_add_pd(u, v));
        if (!lowOnly) _mm512_storeu_pd(hi + 2 * k, _mm512_sub_pd(u, v));
    }
}

// Element k (in order) of the n values v (no NaN, k < n <= 128), the value
// std::nth_element gives: a quickselect whose partitions are compress-
// stores of the values below and above a pivot into scratch.
__attribute__((target("avx512f"))) double SelectAvx512(const double* v, int n, int k)
{
    alignas(64) double buffers[3][128];
    double* work = buffers[0];
    double* below = buffers[1];
    double* above = buffers[2];
    std::copy(v, v + n, work);
    while (n > 16) {
        const double p0 = work[0], p1 = work[n / 2], p2 = work[n - 1];
        const double pivot = std::max(std::min(p0, p1), std::min(std::max(p0, p1), p2));
        const __m512d p = _mm512_set1_pd(pivot);
        int less = 0, more = 0;
        for (int i = 0; i < n; i += 8) {
            const __mmask8 in = static_cast<__mmask8>(n - i >= 8 ? 0xFF : (1u << (n - i)) - 1);
            const __m512d x = _mm512_maskz_loadu_pd(in, work + i);
            const __mmask8 lt = _mm512_mask_cmp_pd_mask(in, x, p, _CMP_LT_OQ);
            const __mmask8 gt = _mm512_mask_cmp_pd_mask(in, x, p, _CMP_GT_OQ);
            _mm512_mask_compressstoreu_pd(below + less, lt, x);
            _mm512_mask_compressstoreu_pd(above + more, gt, x);
            less += __builtin_popcount(lt);
            more += __builtin_popcount(gt);
        }
        if (k < less) {
            std::swap(work, below);
            n = less;
        } else if (k >= n - more) {
            k -= n - more;
            std::swap(work, above);
            n = more;
        } else {
            return pivot;
        }
    }
    std::nth_element(work, work + k, work + n);
    return work[k];
}

// Fft of the w real values x zero-padded to kFftSize points (w <= 256),
// the values of bins 0 .. kFftSize / 2 - 1 into a (pairs of doubles): the
// same values as Fft gives (a zero's sign aside, which no later sum or
// product turns into a value), leaving out what zeros make. A block of len
// points at a stage is the transform of x[r + m S], S = kFftSize / len, r
// the block's first index bit-reversed; its second half, the transform of
// x[r + S + 2 m S], is all zero when r + S >= w, and then u + 0 w and
// u - 0 w are u: the block is its first half twice. So the first stages
// (S >= w) only copy x[r] across each block, later ones copy such halves,
// and blocks with r >= w stay zero. The last stage makes the first half only.
__attribute__((target("avx512f"))) void FftLanes(const double* x, int w, double* a)
{
    constexpr size_t n = kFftSize;
    static const std::array<uint8_t, n> reversal = [] {
        std::array<uint8_t, n> t{};
        for (size_t i = 0; i < n; ++i)
            for (size_t bit = 1, back = n >> 1; bit < n; bit <<= 1, back >>= 1)
                if (i & bit) t[i] = static_cast<uint8_t>(t[i] | back);
        return t;
    }();
    const auto reversed = [](size_t i) { return static_cast<size_t>(reversal[i]); };
    const size_t width = static_cast<size_t>(w);
    size_t len0 = 1;
    while (len0 < n && n / (2 * len0) >= width) len0 *= 2;
    for (size_t i = 0; i < n; i += len0) {
        const size_t r = reversed(i);
        const double v = r < width ? x[r] : 0.0;
        for (size_t e = i; e < i + len0; ++e) {
            a[2 * e] = v;
            a[2 * e + 1] = 0.0;
        }
    }
    const double* twiddles = reinterpret_cast<const double*>(Twiddles().data());
    for (size_t len = 2 * len0; len <= n; len <<= 1) {
        const size_t half = len / 2, span = n / len;
        const double* tw = twiddles + 2 * (half - 1);
        const bool last = len == n;
        for (size_t i = 0; i < n; i += len) {
            const size_t r = reversed(i);
            if (r >= width) continue;
            double* lo = a + 2 * i;
            double* hi = lo + 2 * half;
            if (r + span >= width) {
                if (!last) std::copy(lo, lo + 2 * half, hi);
                continue;
            }
            if (half >= 4) {
                StageAvx512(a, tw, len, i, last);
                continue;
            }
            for (size_t k = 0; k < half; ++k) {
                double vr = hi[2 * k], vi = hi[2 * k + 1];
                if (k > 0) {
                    const double xr = vr, xi = vi;
                    vr = xr * tw[2 * k] - xi * tw[2 * k + 1];
                    vi = xr * tw[2 * k + 1] + xi * tw[2 * k];
                }
                const double ur = lo[2 * k], ui = lo[2 * k + 1];
                lo[2 * k] = ur + vr;
                lo[2 * k + 1] = ui + vi;
                hi[2 * k] = ur - vr;
                hi[2 * k + 1] = ui - vi;
            }
        }
    }
}
#endif

// Whether the avx512f paths run: the processor has them and no test turned
// them off.
bool Avx512Lanes()
{
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool found = __builtin_cpu_supports("avx512f");
    return found && CSignalAnalyser::LanesInUse();
#else
    return false;
#endif
}

// The window's sum of squares and sign changes as the plain loop gives
// them, for whole windows of 512 samples where the lanes are there; false
// to leave it to the plain loop.
bool WindowLanes(const int* x, LONG length, double& energy, int& changes)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (length == 512 && Avx512Lanes()) return WindowAvx512(x, energy, changes);
#endif
    (void)x;
    (void)length;
    (void)energy;
    (void)changes;
    return false;
}

// The magnitudes of count complex values (pairs), as std::hypot gives them.
void MagnitudesLanes(const double* a, int count, double* mag)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (Avx512Lanes()) {
        static const bool hypotAgrees = HypotLanesAgree();
        if (hypotAgrees) return MagnitudesAvx512(a, 0, count, mag);
    }
#endif
    for (int b = 0; b < count; ++b) mag[b] = std::hypot(a[2 * b], a[2 * b + 1]);
}

// QuotientSumAvx512 where the lanes are there; false to leave it to the plain code.
bool QuotientSumLanes(const int* x, LONG from, LONG to, const ExactDivider& divide, long long& sum)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (!Avx512Lanes()) return false;
    sum = QuotientSumAvx512(x, from, to, divide);
    return true;
#else
    (void)x;
    (void)from;
    (void)to;
    (void)divide;
    (void)sum;
    return false;
#endif
}

// The magnitudes of bins 0 .. 127 of a pitch frame (0 for bins 0 to 2), as
// the plain code makes them from the w samples x windowed by hamming, where
// the lanes are there; false to leave it to the plain code. windowed and
// spectrum are scratch of kFftSize values.
bool SpectrumLanes(const int* x, const double* hamming, int w, double* windowed, std::complex<double>* spectrum,
                   double* mag)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (!Avx512Lanes() || w > kFftSize) return false;
    for (int i = 0; i < w; ++i) windowed[i] = x[i] * hamming[i];
    double* a = reinterpret_cast<double*>(spectrum);
    FftLanes(windowed, w, a);
    mag[0] = mag[1] = mag[2] = 0.0;
    MagnitudesLanes(a + 6, kFftSize / 2 - 3, mag + 3);
    return true;
#else
    (void)x;
    (void)hamming;
    (void)w;
    (void)windowed;
    (void)spectrum;
    (void)mag;
    return false;
#endif
}

// Median of the values (at most 128) by the lanes where they are there.
double MedianLanes(const std::vector<double>& values, std::vector<double>& scratch)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (Avx512Lanes() && !values.empty() && values.size() <= 128) {
        const int n = static_cast<int>(values.size());
        return SelectAvx512(values.data(), n, (n - 1) / 2);
    }
#endif
    return Median(values, scratch);
}

// newPeak x s / divisor truncated for whole vectors of samples s (below
// 2^16 in size, so that the product is exact in double); the count done.
size_t ScalePeakLanes(int* samples, size_t count, long long newPeak, double divisor)
{
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool found = __builtin_cpu_supports("avx512f");
    if (found) return ScalePeakAvx512(samples, count, newPeak, divisor);
#endif
    (void)samples;
    (void)count;
    (void)newPeak;
    (void)divisor;
    return 0;
}

}  // namespace

std::atomic<bool> CSignalAnalyser::s_lanes{true};

void CSignalAnalyser::SpectrumMagnitudes(const double* pairs, int count, double* out)
{
    if (pairs && out && count > 0) MagnitudesLanes(pairs, count, out);
}

double CSignalAnalyser::MedianOf(const std::vector<double>& values)
{
    std::vector<double> scratch;
    return MedianLanes(values, scratch);
}

void CSignalAnalyser::ApplyButterworth(int order, double cutoff, FilterType type, LONG count, const double* x, double* y)
{
    if (count <= 0 || !x || !y || order <= 0) return;
    ButterworthCascade cascade(order, cutoff, type);
    for (LONG i = 0; i < count; ++i) y[i] = cascade.Step(x[i]);
}

void CSignalAnalyser::Filter(double passHz, double stopHz, LONG count, int* samples, int* output) const
{
    FilterEvery(passHz, stopHz, count, samples, output ? output : samples, 1);
}

void CSignalAnalyser::FilterEvery(double passHz, double stopHz, LONG count, const int* samples, int* target, int step) const
{
    if (count <= 0 || !samples || m_rate <= 0) return;
    int order = 0;
    double cutoff = 0.0;
    DesignButterworth(passHz / m_rate, 0.8, stopHz / m_rate, 0.2, &order, &cutoff);
    const ButterworthCascade cascade(order, cutoff, passHz > stopHz ? HighPass : LowPass);
    LONG kept = 0, skip = 0;
    cascade.Run(samples, count, [&](LONG, double out) {
        if (skip-- > 0) return;
        skip = step - 1;
        target[kept++] = TruncateOutput(out);
    });
}

bool CSignalAnalyser::NormalizeInLanes(const short* samples, int percent)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (!Avx512Lanes()) return false;
    int order = 0;
    double cutoff = 0.0;
    std::vector<ChainStage> stages;
    DesignButterworth(80.0 / m_rate, 0.8, 40.0 / m_rate, 0.2, &order, &cutoff);
    ButterworthCascade(order, cutoff, HighPass).AppendStages(stages);
    const int cut = static_cast<int>(stages.size());
    DesignButterworth(800.0 / m_rate, 0.8, 960.0 / m_rate, 0.2, &order, &cutoff);
    ButterworthCascade(order, cutoff, LowPass).AppendStages(stages);
    if (stages.size() > 8) return false;
    const long long peak = PeakAvx512(samples, m_count);
    m_filtered.resize(static_cast<size_t>(m_count));
    m_silent = peak == 0;
    if (m_silent) {
        std::fill(m_filtered.begin(), m_filtered.end(), 0);
        return true;
    }
    const long long target = static_cast<long long>(percent) * 32768 / 100;
    const long long newPeak = std::min(target, 10 * peak);
    ScaleSamplesAvx512(samples, m_filtered.size(), m_filtered.data(), newPeak, static_cast<double>(peak));
    m_lowPassed.assign(static_cast<size_t>((m_count + m_decimation - 1) / m_decimation), 0);
    // Below 2^-1022 a state is a remnant of a decay: next to any value an
    // input of at least 1 sets off, it is under half an ulp and sums leave
    // the value as it is; as long as every value is that small, every
    // output truncates to 0. So flushing it changes no output.
    const FlushTinyValues flush;
    FilterLanes(stages, cut, m_filtered.data(), m_count, m_filtered.data(), m_lowPassed.data(), m_decimation);
    m_lowPassReady = true;
    return true;
#else
    (void)samples;
    (void)percent;
    return false;
#endif
}

void CSignalAnalyser::NormalizePeak(int percent)
{
    long long peak = 0;
    for (int s : m_filtered) peak = std::max<long long>(peak, std::llabs(s));
    if (peak == 0) {
        m_silent = true;
        return;
    }
    m_silent = false;
    const long long target = static_cast<long long>(percent) * 32768 / 100;
    const long long newPeak = std::min(target, 10 * peak);
    // newPeak x s / peak truncated: the quotient of integers below 2^31 in
    // double is exact enough never to cross an integer, and cheaper than idiv.
    const double divisor = static_cast<double>(peak);
    size_t done = ScalePeakLanes(m_filtered.data(), m_filtered.size(), newPeak, divisor);
    for (; done < m_filtered.size(); ++done) {
        int& s = m_filtered[done];
        s = static_cast<int>(static_cast<double>(newPeak * s) / divisor);
    }
    Filter(80, 40, m_count, m_filtered.data(), nullptr);
}

void CSignalAnalyser::RemoveShortRuns(std::vector<int>& flags, int rate)
{
    const int n = static_cast<int>(flags.size());
    const int longest = rate == 11025 ? 3 : 4;
    for (int len = 1; len <= longest; ++len) {
        for (int i = 1; i + len < n; ++i) {
            if (flags[i - 1] != 0 || flags[i + len] != 0) continue;
            bool run = true;
            for (int k = i; k < i + len && run; ++k) run = flags[k] != 0;
            if (run)
                for (int k = i; k < i + len; ++k) flags[k] = 0;
        }
    }
}

int CSignalAnalyser::DetectVoicing()
{
    // The pitch analysis reads every d-th low-passed sample: only those are kept.
    if (!m_lowPassReady) m_lowPassed.assign(static_cast<size_t>((m_count + m_decimation - 1) / m_decimation), 0);
    if (m_silent) return 0;
    if (!m_lowPassReady) FilterEvery(800, 960, m_count, m_filtered.data(), m_lowPassed.data(), m_decimation);
    const LONG n = m_count;
    int analysed = 0;
    for (int j = 0; j < m_frames; ++j) {
        const LONG m = static_cast<LONG>(j) * kFrameStep;
        if (m >= n) break;
        const LONG from = std::max<LONG>(0, m - kWindow / 2);
        const LONG to = std::min<LONG>(n, m + kWindow / 2);  // exclusive
        double energy = 0.0;
        int changes = 0;
        if (!WindowLanes(m_filtered.data() + from, to - from, energy, changes)) {
            for (LONG k = from; k < to; ++k) {
                const double x = m_filtered[k];
                energy += x * x;
                if (k + 1 < to && static_cast<long long>(m_filtered[k]) * m_filtered[k + 1] < 0) ++changes;
            }
        }
        m_voiced[j] = (energy / kWindow >= 300000.0 && changes <= 120) ? 1 : 0;
        ++analysed;
    }
    std::vector<int> flags(m_voiced.begin(), m_voiced.begin() + m_frames);
    for (int j = 0; j < m_frames && j < 5; ++j) flags[j] = 0;
    for (int j = std::max(0, m_frames - 5); j < m_frames; ++j) flags[j] = 0;
    RemoveShortRuns(flags, m_rate);
    std::copy(flags.begin(), flags.end(), m_voiced.begin());
    for (int j = 0; j < m_frames; ++j) {
        if (!m_voiced[j]) continue;
        if (m_firstVoiced < 0) m_firstVoiced = j;
        m_lastVoiced = j;
    }
    return analysed - 1;
}

void CSignalAnalyser::RemoveMean(std::vector<int>& values)
{
    if (values.empty()) return;
    double sum = 0.0;
    for (int v : values) sum += v;
    const double mean = sum / static_cast<double>(values.size());
    for (int& v : values) v = static_cast<int>(v - mean - 0.5);
}

void CSignalAnalyser::MovingAverage(int* values, LONG count, LONG a)
{
    if (a <= 0 || !values || count < 2 * a) return;
    const std::vector<int> b(values, values + count);
    const LONG width = 2 * a;
    long long sum = 0;
    for (LONG k = 0; k < width; ++k) sum += b[k] / width;
    values[a] = static_cast<int>(sum);
    for (LONG i = a + 1; i <= count - a - 2; ++i)
        values[i] = values[i - 1] + b[i + a - 1] / width - b[i - a - 1] / width;
}

void CSignalAnalyser::HammingWindow(double* w, int size)
{
    if (!w || size <= 0) return;
    if (size == 1) {
        w[0] = 1.0;
        return;
    }
    for (int i = 0; i < size; ++i) w[i] = 0.54 - 0.46 * std::cos(6.28 * i / (size - 1));
}

bool CSignalAnalyser::AnalysePitch()
{
    const int count = m_frames;
    m_pitch.assign(static_cast<size_t>(count) + 1, 0);
    if (count <= 0 || m_lowPassed.empty()) return false;
    std::vector<int> dec(m_lowPassed);
    RemoveMean(dec);
    const int w = m_pitchWindow;
    std::vector<double> hamming(static_cast<size_t>(std::max(w, 1)));
    HammingWindow(hamming.data(), w);
    const LONG decLen = static_cast<LONG>(dec.size());
    std::vector<int>& val = m_pitch;
    std::vector<int> voiced(m_voiced);
    std::vector<std::array<int, 4>> cand(static_cast<size_t>(count) + 1, std::array<int, 4>{0, 0, 0, 0});
    const float step = static_cast<float>(kFrameStep) / static_cast<float>(m_decimation);
    float acc = 0.0f;
    int analysed = 0;
    std::vector<std::complex<double>> fft(kFftSize);
    std::vector<double> mag(kFftSize / 2), sorted, windowed(kFftSize);
    for (int l = 1; l < count; ++l) {
        acc += step;
        const LONG centre = static_cast<LONG>(acc);
        if (centre >= decLen) break;
        ++analysed;
        val[l] = 0;
        if (!voiced[l] || centre - w / 2 < 0 || centre + w / 2 >= decLen || w > kFftSize) continue;
        const LONG first = centre - w / 2;
        if (!SpectrumLanes(dec.data() + first, hamming.data(), w, windowed.data(), fft.data(), mag.data())) {
            std::fill(fft.begin(), fft.end(), std::complex<double>(0.0, 0.0));
            for (int i = 0; i < w; ++i) fft[i] = std::complex<double>(dec[first + i] * hamming[i], 0.0);
            Fft(fft);
            // std::abs of a complex is hypot of its parts (glibc's cabs calls it).
            for (int b = 0; b < kFftSize / 2; ++b) mag[b] = b < 3 ? 0.0 : std::hypot(fft[b].real(), fft[b].imag());
        }
        const double floorValue = std::min(Mean(mag), MedianLanes(mag, sorted));
        for (double& m : mag) m = std::max(m, floorValue);
        int found = 0;
        for (int b = 6; b <= 123; ++b) {
            if (!(mag[b] > mag[b - 1] && mag[b] > mag[b + 1])) continue;
            if (!(mag[b - 1] > mag[b - 2] && mag[b - 2] > mag[b - 3])) continue;
            if (!(mag[b + 1] > mag[b + 2] && mag[b + 2] > mag[b + 3])) continue;
            if (std::min(mag[b] - mag[b - 4], mag[b] - mag[b + 4]) <= 9.0) continue;
            if (found < 4) cand[l][found] = b;
            ++found;
        }
        if (found == 0) {
            voiced[l] = 0;
            continue;
        }
        // Several peaks leave the value to the segment's anchor.
        if (found == 1) val[l] = cand[l][0];
    }
    if (analysed == 0) return false;

    // Segments: anchor on a frame whose second candidate is about twice the first.
    for (int s = 0; s < count;) {
        if (!voiced[s]) {
            ++s;
            continue;
        }
        int e = s;
        while (e + 1 < count && voiced[e + 1]) ++e;
        int anchor = -1;
        double best = 1e9;
        for (int k = s + 2; k <= e; ++k) {
            if (cand[k][0] <= 0 || cand[k][1] <= 0) continue;
            const double ratio = static_cast<double>(cand[k][1]) / cand[k][0];
            if (ratio < 1.9 || ratio > 2.1) continue;
            if (std::fabs(ratio - 2.0) <= best) {
                best = std::fabs(ratio - 2.0);
                anchor = k;
            }
        }
        if (anchor >= 0) {
            val[anchor] = cand[anchor][0];
            auto follow = [&](int k, int neighbour) {
                int pick = 0;
                int dist = 1 << 30;
                for (int c : cand[k]) {
                    if (c == 0) continue;
                    if (std::abs(c - neighbour) <= dist) {
                        dist = std::abs(c - neighbour);
                        pick = c;
                    }
                }
                if (pick == 0) return;
                if (dist < 9) val[k] = pick;
                else val[k] = neighbour + (pick > neighbour ? 1 : -1);
            };
            for (int k = anchor - 1; k >= s; --k) follow(k, val[k + 1]);
            for (int k = anchor + 1; k <= e; ++k) follow(k, val[k - 1]);
        }
        s = e + 1;
    }

    // Edges, holes and gaps.
    for (int k = 2; k <= count - 3; ++k) {
        if (!voiced[k]) continue;
        if (!voiced[k - 1] && !voiced[k - 2]) val[k - 1] = val[k - 2] = 0;
        if (!voiced[k + 1] && !voiced[k + 2]) val[k + 1] = val[k + 2] = 0;
    }
    for (int k = 2; k <= count - 3; ++k)
        if (val[k] < 1) voiced[k] = 0;
    for (int k = 1; k + 1 < count; ++k) {
        if (!voiced[k] && voiced[k - 1] && voiced[k + 1]) {
            voiced[k] = 1;
            val[k] = (val[k - 1] + val[k + 1]) / 2;
        }
    }

    // Scale between the smallest value above floorValue and the largest; a
    // flat curve gives 0.
    auto scale = [&](int floorValue, int span) {
        int lo = 1000, hi = 0;
        bool any = false;
        for (int k = 5; k <= count - 6; ++k) {
            if (val[k] > floorValue) lo = std::min(lo, val[k]);
            hi = std::max(hi, val[k]);
            any = true;
        }
        if (!any) return;
        for (int k = 0; k < count; ++k) {
            if (hi == lo) {
                val[k] = 0;
                continue;
            }
            val[k] = static_cast<int>(static_cast<double>(span) * (val[k] - lo) / (hi - lo) + 5);
        }
    };
    const int height = m_scaleHeight;
    scale(5, height);
    for (int k = 5; k <= count - 6; ++k) {
        if (!voiced[k]) {
            val[k] = 0;
            continue;
        }
        static const int weights[5] = {2, 1, 0, 1, 2};
        int sum = 0, used = 0;
        for (int o = -2; o <= 2; ++o) {
            const int v = val[k + o];
            if (o == 0 || v <= 0) continue;
            sum += weights[o + 2] * v;
            used += weights[o + 2];
        }
        val[k] = used > 0 ? sum / used : 0;
    }
    scale(4, height - 5);
    for (int k : {0, 1, count - 2, count - 1})
        if (k >= 0 && k < count && !voiced[k]) val[k] = 0;
    for (int k = 2; k <= count - 3; ++k) {
        if (!voiced[k]) {
            val[k] = 0;
            continue;
        }
        int sum = 0, used = 0;
        for (int o = -2; o <= 2; ++o)
            if (val[k + o] > 0) {
                sum += val[k + o];
                ++used;
            }
        val[k] = used > 0 ? sum / used : 0;
    }
    for (int k : {0, 1, count - 2, count - 1, count}) {
        if (k < 0 || k > count) continue;
        val[k] = 0;
        voiced[k] = 0;
    }
    return true;
}

bool CSignalAnalyser::GetF0(BYTE* points, int length, int height)
{
    if (!points || length <= 0 || m_count <= 0) return false;
    m_scaleHeight = height;
    if (!AnalysePitch()) {
        std::fill(points, points + length, BYTE{0});
        return false;
    }
    const int n = m_frames;
    std::vector<double> p(static_cast<size_t>(length), 0.0);
    if (n < length) {
        const double c = static_cast<double>(length) / n;
        int j = 0;
        for (int i = 0; i < length; ++i) {
            while (i - c * j > c && j + 1 < n) ++j;
            const int a = m_pitch[j];
            const int b = m_pitch[j + 1];
            if (a <= 0 || b <= 0) continue;
            p[i] = a + (b - a) * (i - c * j) / c;
        }
    } else {
        const int span = (n + length - 1) / length;
        for (int i = 0; i < length; ++i) {
            const int first = static_cast<int>(static_cast<long long>(i) * n / length);
            if (m_pitch[first] <= 0) {
                p[i] = m_pitch[first];
                continue;
            }
            double sum = 0.0;
            int used = 0;
            for (int k = first; k < first + span && k < n; ++k)
                if (m_pitch[k] > 0) {
                    sum += m_pitch[k];
                    ++used;
                }
            p[i] = used ? sum / used : 0.0;
        }
    }
    double top = 0.0;
    for (double v : p) top = std::max(top, v);
    for (int i = 0; i < length; ++i) points[i] = ScaleTo(p[i], top, height);
    return true;
}

bool CSignalAnalyser::GetWave(BYTE* points, int length, int height)
{
    if (!points || length <= 0 || m_count <= 0) return false;
    // The envelope: the absolute values of the filtered samples.
    const auto env = [this](LONG k) { return std::abs(m_filtered[static_cast<size_t>(k)]); };
    const LONG n = m_count;
    std::vector<double> p(static_cast<size_t>(length), 0.0);
    if (n < length) {
        for (int i = 0; i < length; ++i) {
            const double x = static_cast<double>(i) * n / length;
            const LONG j = static_cast<LONG>(x);
            const LONG k = std::min<LONG>(j + 1, n - 1);
            p[i] = env(j) + (env(k) - env(j)) * (x - j);
        }
    } else {
        // MovingAverage of half-width a over the envelope, computed only as
        // far as the points read it, with its own terms in its own order.
        const double s = static_cast<double>(n) / length;
        const LONG a = static_cast<LONG>(s / 2);
        const LONG width = 2 * a;
        const bool averaged = a > 0 && n >= width;
        LONG at = -1;
        int value = 0;  // the average at index at
        const ExactDivider divide(static_cast<uint32_t>(std::max<LONG>(width, 1)));
        const auto part = [&](LONG k) { return static_cast<int>(divide(static_cast<uint32_t>(env(k)))); };
        // The average at j, P(j + a) - P(j - a) with P(m) the sum of the
        // first m parts, from two sums that move forward with j.
        LONG low = 0, high = 0;
        long long below = 0, upTo = 0, more = 0;
        const bool lanes = averaged && Avx512Lanes();
        for (int i = 0; lanes && i < length; ++i) {
            const LONG j = std::min<LONG>(static_cast<LONG>(s * i), n - 1);
            int v = env(j);
            if (j >= a && (j == a || j <= n - a - 2)) {
                (void)QuotientSumLanes(m_filtered.data(), high, j + a, divide, more);
                upTo += more;
                high = j + a;
                (void)QuotientSumLanes(m_filtered.data(), low, j - a, divide, more);
                below += more;
                low = j - a;
                v = static_cast<int>(upTo - below);
            }
            p[i] = std::fabs(static_cast<double>(v));
        }
        for (int i = 0; !lanes && i < length; ++i) {
            const LONG j = std::min<LONG>(static_cast<LONG>(s * i), n - 1);
            int v = env(j);
            if (averaged && j >= a && (j == a || j <= n - a - 2)) {
                if (at < 0) {
                    long long sum = 0;
                    for (LONG k = 0; k < width; ++k) sum += part(k);
                    value = static_cast<int>(sum);
                    at = a;
                }
                for (; at < j; ++at) value = value + part(at + a) - part(at - a);
                v = value;
            }
            p[i] = std::fabs(static_cast<double>(v));
        }
    }
    double top = 0.0;
    for (double v : p) top = std::max(top, v);
    for (int i = 0; i < length; ++i) points[i] = ScaleTo(p[i], top, height);
    return true;
}

bool TrimmedRange(int start, int end, DWORD count, DWORD* first, DWORD* length)
{
    if (start == end || !first || !length) return false;
    start = start < 200 ? 0 : start - 200;
    end = end > 9799 ? 9999 : end + 200;
    if (end < start) return false;
    *first = static_cast<DWORD>(static_cast<unsigned long long>(start) * count / 10000);
    *length = static_cast<DWORD>(static_cast<unsigned long long>(end - start) * count / 10000);
    return true;
}
