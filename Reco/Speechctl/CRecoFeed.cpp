// Feeding the engine from the control's own recordings (decimated to the
// engine's 11025 Hz), the switch to the engine's own sound input, and the
// sample-rate test of the sound card.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "AsrBinding.h"
#include "CReco.h"
#include "CRecoSettings.h"
#include "Clock.h"
#include "Process.h"
#include "RecoTrace.h"
#include "WaveDevice.h"

namespace {

const char kTraceUnit[] = "Duze1602.cpp";

// The decimation filter's 9 symmetric taps and their sum.
constexpr double kTaps[9] = {0.00938715, 0.07065183, 0.06942827, 0.4899808, 1.0,
                             0.4899808,  0.06942827, 0.07065183, 0.00938715};
// Dividing by the taps' sum gives the filter unit gain at DC: a constant input of 1000 comes out
// as 1000.
constexpr double kTapSum = 2.2788961;

// The result of an acquisition call, traced when it failed. The recorder's
// thread calls this too, so it leaves the object's error text alone.
void CheckFeed(ASRRESULT result)
{
    // Results of 0 and results above 200 are not traced.
    if (result == 0 || result > 200) return;
    CString text;
    text.Format("asrRecAcqWaveBuffer : Error Nb %d", static_cast<int>(result));
    RECO_TRACE('W', text);
}

}  // namespace

std::vector<short> CReco::Decimate(const short* samples, DWORD n, DWORD factor, short history[8])
{
    std::vector<short> out;
    // A factor below 2 yields nothing and leaves the history untouched.
    if (factor < 2) return out;
    out.reserve(n / factor + 4);
    // Negative positions read the previous block's last 8 samples, so the filter's window runs
    // across block boundaries.
    const auto x = [&](long p) -> double { return p < 0 ? history[p + 8] : samples[p]; };
    // Outputs only where the whole window lies within history and block.
    const long end = static_cast<long>(n) - 4;
    const auto output = [&](long p) {
        double sum = 0;
        for (int k = 0; k < 9; ++k) sum += kTaps[k] * x(p - 4 + k);
        // The sum is truncated toward zero, then clamped to the 16-bit range.
        const double y = std::trunc(sum / kTapSum);
        out.push_back(static_cast<short>(std::clamp(y, -32768.0, 32767.0)));
    };
    // With factor 2 and n = 100, the first loop outputs at −4 and −2 and the second at 0, 2, …,
    // 94, which is 50 samples in all.
    long p = -4;
    for (; p < 0 && p < end; p += static_cast<long>(factor)) output(p);
    for (p = 0; p < end; p += static_cast<long>(factor)) output(p);
    // The last 8 samples of history and block follow as the next history.
    short next[8];
    for (long i = 0; i < 8; ++i) {
        const long at = static_cast<long>(n) - 8 + i;
        // A block shorter than 8 samples takes the rest from the old history. With n = 3, next
        // holds history[3..7] followed by samples[0..2].
        next[i] = at < 0 ? history[at + 8] : samples[at];
    }
    std::copy(std::begin(next), std::end(next), history);
    return out;
}

void CReco::OnRecordedBuffer(const BYTE* samples, DWORD byteCount)
{
    // Recorded buffers reach the engine only while buffer mode is on. The 0 selects m_hAsr and the
    // input format's rate.
    if (m_RecoDepuisBuffer) FeedEngine(samples, byteCount, 0);
}

void CReco::FeedEngine(const BYTE* samples, DWORD byteCount, ASRHANDLE recogniser, DWORD rate)
{
    const ASRHANDLE target = recogniser != 0 ? recogniser : m_hAsr;
    const DWORD inRate = rate != 0 ? rate : m_WaveFormatIn.nSamplesPerSec;
    const DWORD engineRate = m_WaveFormatLH.nSamplesPerSec;
    // Empty blocks and blocks already at the engine's rate pass through unchanged.
    if (byteCount == 0 || inRate == engineRate) {
        CheckFeed(AsrCall(&AsrApi::asrRecAcqWaveBuffer, target, static_cast<const void*>(samples), byteCount));
        return;
    }
    const DWORD factor = engineRate != 0 ? inRate / engineRate : 0;
    // Only exact factors of 2 or 4 are accepted, for example 22050 or 44100 Hz into 11025 Hz.
    // 16000 Hz gives factor 1 and a zero engine rate gives 0; both are traced and nothing is fed.
    if ((factor != 2 && factor != 4) || inRate != factor * engineRate) {
        CString text;
        text.Format("FeedEngine : %u Hz cannot be brought to %u Hz", unsigned(inRate), unsigned(engineRate));
        RECO_TRACE('W', text);
        return;
    }
    // The _ErrLocAsr recogniser keeps its own filter history, so its stream and the main one never
    // share filter state.
    short* history = recogniser != 0 && recogniser == _ErrLocAsr ? m_LocFeedHistory : m_FeedHistory;
    // The bytes may sit at any address: copied to aligned samples.
    const DWORD n = byteCount / 2;
    std::vector<short> in(n);
    // An odd trailing byte is dropped.
    if (n) std::memcpy(in.data(), samples, size_t(n) * 2);
    const std::vector<short> out = Decimate(in.data(), n, factor, history);
    CheckFeed(AsrCall(&AsrApi::asrRecAcqWaveBuffer, target, static_cast<const void*>(out.data()),
                      static_cast<DWORD>(out.size() * 2)));
}

HRESULT CReco::get_RecoDepuisBuffer(LONG* value)
{
    if (value) *value = m_RecoDepuisBuffer;
    m_Erreur = "OK";
    return S_OK;
}

HRESULT CReco::put_RecoDepuisBuffer(LONG value)
{
    return Guarded("put_RecoDepuisBuffer", [&]() -> HRESULT {
        RECO_TRACE('M', CString("---> put_RecoDepuisBuffer(") + (value ? "true" : "false") + ")");
        // Without an engine handle, Initialisation runs first, and its failure refuses the change.
        if (m_hAsr == 0) {
            LONG initialised = 0;
            if (Initialisation(&initialised) != S_OK || initialised == 0) {
                RECO_TRACE('W', "<--- put_RecoDepuisBuffer ERROR");
                return S_FALSE;
            }
        }
        if (value != m_RecoDepuisBuffer) {
            StopEngine();
            // The flag is stored before the acquisition is reopened. In buffer mode the engine is
            // opened with its own format and fed through FeedEngine; otherwise it is opened with
            // kAsrOwnInput.
            m_RecoDepuisBuffer = value;
            if (m_hAsr != 0) {
                StopEngine();
                (void)AsrCall(&AsrApi::asrRecAcqClose, m_hAsr);
                if (!FormatAsrError("asrRecSetMode", AsrCall(&AsrApi::asrRecSetMode, m_hAsr, DWORD(2)))) {
                    RECO_TRACE('W', "<--- put_RecoDepuisBuffer Failed");
                    return S_FALSE;
                }
                const ASRRESULT opened =
                    value ? AsrCall(&AsrApi::asrRecAcqOpenEx, m_hAsr, static_cast<const WAVEFORMATEX*>(&m_WaveFormatLH), DWORD(0))
                          : AsrCall(&AsrApi::asrRecAcqOpenEx, m_hAsr, kAsrOwnInput, DWORD(2));
                if (!FormatAsrError("asrRecAcqOpenEx", opened)) {
                    RECO_TRACE('W', m_Erreur);
                    return S_FALSE;
                }
            }
        }
        RECO_TRACE('M', "<--- put_RecoDepuisBuffer OK");
        m_Erreur = "OK";
        return S_OK;
    });
}

namespace {

// Up to 10 queries of the wave mapper for format, 10 to 19 ms apart.
bool QueryMapper(bool input, const WAVEFORMATEX& format)
{
    RECO_TRACE('M', "WaveMapper Channel");
    for (int attempt = 0; attempt < 10; ++attempt) {
        RECO_TRACE('M', input ? "   WaveMapper Channel IN loop" : "   WaveMapper Channel OUT loop");
        const MMRESULT r = input ? waveInOpen(nullptr, WAVE_MAPPER, &format, 0, 0, WAVE_FORMAT_QUERY)
                                 : waveOutOpen(nullptr, WAVE_MAPPER, &format, 0, 0, WAVE_FORMAT_QUERY);
        if (r == MMSYSERR_NOERROR) return true;
        // std::rand() % 10 gives 0 to 9, so each retry sleeps 10 to 19 ms.
        Sleep(static_cast<DWORD>(10 + std::rand() % 10));
    }
    return false;
}

}  // namespace

HRESULT CReco::TestAndSetSampleRate(LONG sampleRate, LONG* r)
{
    LONG local = 0;
    // answer refers to a local when r is null, so every write below has a target.
    LONG& answer = r ? *r : local;
    return Guarded("TestAndSetSampleRate", [&]() -> HRESULT {
        // Every refusal path leaves m_bSoundCardOk FALSE and the answer 0 while still returning
        // S_OK.
        m_bSoundCardOk = FALSE;
        answer = 0;
        CString text;
        text.Format("---> TestAndSetSampleRate(%ld)", sampleRate);
        RECO_TRACE('M', text);
        if (CRecoSettings::IgnoreTest()) {
            RECO_TRACE('M', "<--- TestAndSetSampleRate : Ignored due to option, keeping default.");
            m_bSoundCardOk = TRUE;
            answer = 1;
            return S_OK;
        }
        DWORD bit = 0;
        switch (sampleRate) {
        case 11025: bit = WAVE_FORMAT_1M16; break;
        case 22050: bit = WAVE_FORMAT_2M16; break;
        case 44100: bit = WAVE_FORMAT_4M16; break;
        default:
            // A rate the recorder cannot use leaves the control unusable: 0.
            RECO_TRACE('W', "<--- TestAndSetSampleRate : Bad SampleRate.");
            return S_OK;
        }
        const DWORD rate = static_cast<DWORD>(sampleRate);
        const WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, rate, 2 * rate, 2, 16, 18};
        RECO_TRACE('M', "Tests waveIn Devs");
        bool found = false;
        // At least one input device must advertise the 16-bit mono bit for the rate, and the
        // mapper must then accept the format. The same test follows for output.
        for (UINT i = 0; i < waveInGetNumDevs() && !found; ++i) {
            WAVEINCAPS caps{};
            found = waveInGetDevCaps(i, &caps, sizeof caps) == MMSYSERR_NOERROR && (caps.dwFormats & bit) != 0;
        }
        if (!found || !QueryMapper(true, format)) {
            RECO_TRACE('M', "<--- TestAndSetSampleRate : SampleRate not supported for recording.");
            return S_OK;
        }
        RECO_TRACE('M', "Tests waveOut Devs");
        found = false;
        for (UINT i = 0; i < waveOutGetNumDevs() && !found; ++i) {
            WAVEOUTCAPS caps{};
            found = waveOutGetDevCaps(i, &caps, sizeof caps) == MMSYSERR_NOERROR && (caps.dwFormats & bit) != 0;
        }
        if (!found || !QueryMapper(false, format)) {
            RECO_TRACE('M', "<--- TestAndSetSampleRate : SampleRate not supported for playing.");
            return S_OK;
        }
        answer = 1;
        m_SampleRate = sampleRate;
        // The input format copies the engine's format with the tested rate. Average bytes per
        // second are recomputed from its block alignment; for example, 22050 × 2 gives 44100.
        m_WaveFormatIn = m_WaveFormatLH;
        m_WaveFormatIn.nSamplesPerSec = rate;
        m_WaveFormatIn.nAvgBytesPerSec = rate * m_WaveFormatIn.nBlockAlign;
        m_bSoundCardOk = TRUE;
        RECO_TRACE('M', "<--- TestAndSetSampleRate : OK");
        return S_OK;
    });
}
