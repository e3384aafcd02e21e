// The waveform and pitch display texts of a recording.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BstrText.h"
#include "CReco.h"
#include "CRecoDisplay.h"
#include "CRecorder.h"
#include "CSignalAnalyser.h"
#include "CWaveFile.h"
#include "RecoHistoryEntry.h"
#include "RecoTrace.h"

namespace {

const char kTraceUnit[] = "Duze1602.cpp";

// These bounds are the ones named in the refusal texts: length 1 to 1023, height 1 to 255.
bool LengthInBounds(LONG length) { return length >= 1 && length <= 1023; }
bool HeightInBounds(LONG height) { return height >= 1 && height <= 255; }

}  // namespace

CString EncodeDisplayText(const BYTE* points, LONG length, LONG height)
{
    // Each point is taken modulo 100 or 1000, so it fills exactly its digit count. At height 80,
    // point 7 gives "07" and point 120 gives "20"; at height 200, points 7 and 255 give "007255".
    const int digits = height >= 100 ? 3 : 2;
    std::string text;
    text.reserve(static_cast<size_t>(length) * digits);
    for (LONG i = 0; i < length; ++i) {
        char group[8];
        std::snprintf(group, sizeof group, "%0*d", digits, points[i] % (digits == 3 ? 1000 : 100));
        text += group;
    }
    return CString(text.c_str());
}

BYTE* CReco::ComputeBufferIn(const CString& path, LONG* count, DWORD* rate)
{
    RECO_TRACE('M', "---> ComputeBufferIn");
    // The count is zeroed first, so every failure leaves 0. The rate is written only when the file
    // opens.
    if (count) *count = 0;
    CWaveFile file;
    std::unique_ptr<BYTE[]> data;
    DWORD bytes = 0;
    SampleStats stats;
    if (file.OpenRead(path)) {
        const WAVEFORMATEX format = file.ReadFormat();
        if (rate) *rate = format.nSamplesPerSec;
        if (!file.ReadData(data, bytes, &stats)) bytes = 0;
        file.Close();
    }
    // The samples are 16-bit: an odd trailing byte is not counted. The 0x7FFFFFFF limit keeps the
    // count within a LONG.
    const DWORD samples = bytes / 2;
    if (samples == 0 || !data || samples > 0x7FFFFFFF) {
        RECO_TRACE('M', "<--- ComputeBufferIn return NULL");
        return nullptr;
    }
    NormalizeSamples(reinterpret_cast<short*>(data.get()), bytes, stats);
    if (count) *count = static_cast<LONG>(samples);
    RECO_TRACE('M', "<--- ComputeBufferIn");
    // The caller owns the buffer and frees it with delete[].
    return data.release();
}

bool CReco::ComputeDisplayBuffer(const BYTE* samples, LONG count, DWORD rate, LONG length, LONG height, CString& text,
                                 LONG kind, CSignalAnalyser* analyser)
{
    // The points start at zero, so an unknown kind still yields text, all zeros, and true. False
    // comes only when there are no samples or the count is not positive.
    std::vector<BYTE> points(static_cast<size_t>(length > 0 ? length : 0), 0);
    if (!samples || count <= 0) return false;
    std::unique_ptr<CSignalAnalyser> own;
    if (!analyser) {
        // With no analyser given, one is built over the samples as 16-bit values at the given rate
        // and dropped on return.
        own = std::make_unique<CSignalAnalyser>(static_cast<int>(rate), reinterpret_cast<const short*>(samples), count);
        analyser = own.get();
    }
    // Neither curve changes what the other reads: one analysis serves both.
    if (kind == 0) (void)analyser->GetWave(points.data(), length, height);
    else if (kind == 1) (void)analyser->GetF0(points.data(), length, height);
    else {
        CString message;
        message.Format("Acquiring an unknown buffer type : %ld, not a wave, not a F0", static_cast<long>(kind));
        TraceErrorWithDump(kTraceUnit, __LINE__, message);
    }
    text = EncodeDisplayText(points.data(), length, height);
    return true;
}

HRESULT CReco::DisplayBuffer(LONG length, LONG height, std::u16string* out, LONG kind)
{
    // GetF0Buffer traces its steps.
    const auto step = [kind](const char* text) {
        if (kind == 1) RECO_TRACE('M', text);
    };
    RecoHistoryEntry* entry = m_CurHistoryPos >= 0 && m_CurHistoryPos < static_cast<LONG>(m_History.size())
                                  ? m_History[static_cast<size_t>(m_CurHistoryPos)].get()
                                  : nullptr;
    // Any kind other than 0 uses the F0 cache fields.
    CString* cached = entry ? (kind == 0 ? &entry->_WavBuffer : &entry->_F0Buffer) : nullptr;
    LONG* cachedSize = entry ? (kind == 0 ? &entry->_WavBufferSize : &entry->_F0BufferSize) : nullptr;
    // A cached text serves only the dimensions it was made for; dimensions
    // out of bounds match none (and are refused below).
    const LONG size = LengthInBounds(length) && HeightInBounds(height) ? length * 1000 + height : -1;
    // A cached text is returned before the recorder test, so it is served even while recording.
    if (cached && !cached->IsEmpty() && *cachedSize == size) {
        if (out) *out = ToBstr(*cached);
        m_Erreur = "Ok";
        RECO_TRACE('M', kind == 0 ? "<--- GetWaveBuffer OK" : "GetF0Buffer OK");
        return S_OK;
    }
    step("Test Recorder");
    {
        std::lock_guard<std::recursive_mutex> hold(m_RecorderLock);
        if (_theRecorder && _theRecorder->IsActive()) {
            m_Erreur = "Enregistrement en cours !!! Pas de buffer disponibles";
            RECO_TRACE('W', m_Erreur);
            return S_FALSE;
        }
    }
    step("Test Longueur");
    if (!LengthInBounds(length)) {
        m_Erreur = "Longueur en dehors des bornes ]0-1023]";
        RECO_TRACE('W', m_Erreur);
        return S_FALSE;
    }
    step("Test Hauteur");
    if (!HeightInBounds(height)) {
        m_Erreur = "Hauteur en dehors des bornes ]0-255]";
        RECO_TRACE('W', m_Erreur);
        return S_FALSE;
    }
    // The samples of the selected entry's own recording.
    const CString source = entry ? entry->_WaveFile : m_WavFileName;
    step("Test BufferIn");
    // Samples are read again only when the selected file differs from the one loaded.
    if (!m_BufferIn || m_BufferInFile != source) {
        step("Compute BufferIn");
        LONG count = 0;
        DWORD rate = 0;
        BYTE* samples = ComputeBufferIn(source, &count, &rate);
        // The analyser refers to m_BufferIn, so it is dropped before the old samples are freed and
        // is rebuilt below over the new ones.
        m_BufferInAnalyser.reset();
        delete[] m_BufferIn;
        m_BufferIn = samples;
        _BufferInLength = samples ? count : 0;
        m_BufferInRate = rate;
        // After a failure the file name is cleared, so the next call tries to read again.
        m_BufferInFile = samples ? source : CString();
        if (!samples) {
            m_Erreur.Format("_BufferIn is NULL, %s, %ld", source.c_str(), static_cast<long>(_BufferInLength));
            RECO_TRACE('W', m_Erreur);
            return S_FALSE;
        }
    }
    step("GetBuffer");
    CString text;
    if (!m_BufferInAnalyser && _BufferInLength > 0)
        m_BufferInAnalyser = std::make_unique<CSignalAnalyser>(static_cast<int>(m_BufferInRate),
                                                               reinterpret_cast<const short*>(m_BufferIn), _BufferInLength);
    if (!ComputeDisplayBuffer(m_BufferIn, _BufferInLength, m_BufferInRate, length, height, text, kind,
                              m_BufferInAnalyser.get()))
        return S_FALSE;
    step("GetBuffer to histo");
    step("Test CurHistoryPos");
    // The text is cached only in a history entry, together with its size key. Without an entry,
    // the next call computes it again.
    if (cached) {
        step("Affect rh");
        step("Affect rh->_F0Buffer");
        *cached = text;
        *cachedSize = size;
    }
    if (out) *out = ToBstr(text);
    return S_OK;
}

HRESULT CReco::DisplayBufferFrom(const std::u16string& filename, LONG length, LONG height, std::u16string* out, LONG kind)
{
    RECO_TRACE('W', kind == 0 ? "NE PAS UTILISER GetWaveBufferFrom, MAIS GetWaveBuffer avec l'historique !!!"
                              : "NE PAS UTILISER GetF0BufferFrom, MAIS GetF0Buffer avec l'historique !!!");
    if (!LengthInBounds(length)) {
        m_Erreur = "Longueur en dehors des bornes ]0-1023]";
        RECO_TRACE('W', m_Erreur);
        return S_FALSE;
    }
    if (!HeightInBounds(height)) {
        m_Erreur = "Hauteur en dehors des bornes ]0-255]";
        RECO_TRACE('W', m_Erreur);
        return S_FALSE;
    }
    LONG count = 0;
    DWORD rate = 0;
    // Nothing is cached and the recorder is not tested. Each call reads the file and builds and
    // drops its own analyser; the samples are freed by the unique_ptr.
    std::unique_ptr<BYTE[]> samples(ComputeBufferIn(FromBstr(filename), &count, &rate));
    CString text;
    if (!ComputeDisplayBuffer(samples.get(), count, rate, length, height, text, kind)) return S_FALSE;
    if (out) *out = ToBstr(text);
    return S_OK;
}

HRESULT CReco::GetWaveBuffer(LONG longueur, LONG hauteur, std::u16string* wave)
{
    return Guarded("GetWaveBuffer", [&]() -> HRESULT { return DisplayBuffer(longueur, hauteur, wave, 0); });
}

HRESULT CReco::GetF0Buffer(LONG longueur, LONG hauteur, std::u16string* f0)
{
    // Its exception traces are followed by the state dump.
    bool thrown = true;
    const HRESULT result = Guarded("GetF0Buffer", [&]() -> HRESULT {
        const HRESULT r = DisplayBuffer(longueur, hauteur, f0, 1);
        thrown = false;
        return r;
    });
    if (thrown) RECO_TRACE('W', "Reco dump after error : \r\n" + BuildStateDump());
    return result;
}

HRESULT CReco::GetWaveBufferFrom(const std::u16string& filename, LONG longueur, LONG hauteur, std::u16string* wave)
{
    return Guarded("GetWaveBufferFrom",
                   [&]() -> HRESULT { return DisplayBufferFrom(filename, longueur, hauteur, wave, 0); });
}

HRESULT CReco::GetF0BufferFrom(const std::u16string& filename, LONG longueur, LONG hauteur, std::u16string* f0)
{
    return Guarded("GetF0BufferFrom", [&]() -> HRESULT { return DisplayBufferFrom(filename, longueur, hauteur, f0, 1); });
}
