// Any bytes as a wave file: a format or a refusal, data read only while the
// file holds it; its display texts and its trimming (on a copy) give a text
// or a clean refusal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "BstrText.h"
#include "CReco.h"
#include "CWaveFile.h"
#include "FuzzFolder.h"
#include "PathMap.h"

namespace {

CReco& Reco()
{
    static CReco* reco = [] {
        const std::string base = FuzzFolder("wavefuzz-reco");
        ::setenv("VELMORA_REGISTRY_DIR", (base + "/registry").c_str(), 1);
        ::setenv("VELMORA_TEMP", base.c_str(), 1);
        ::setenv("VELMORA_WINDOWS_DIR", base.c_str(), 1);
        return new CReco();
    }();
    return *reco;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = FuzzFolder("wavefuzz") + "/in.wav";
    static const CString win = UnmapPath(path);
    static const std::string copy = FuzzFolder("wavefuzz") + "/trim.wav";
    static const CString winCopy = UnmapPath(copy);
    FuzzPut(path, data, size);
    FuzzPut(copy, data, size);
    CWaveFile file;
    if (!file.OpenRead(win)) return 0;
    const WAVEFORMATEX format = file.ReadFormat();
    (void)format;
    std::unique_ptr<BYTE[]> bytes;
    DWORD count = 0;
    const BOOL read = file.ReadData(bytes, count);
    if (count > size || (count != 0) != (bytes != nullptr) || (!read && count != 0)) std::abort();
    // Read again with the samples' sum and extremes: the same bytes, and
    // the normalisation given them is the one without.
    std::unique_ptr<BYTE[]> again;
    DWORD againCount = 0;
    SampleStats stats;
    if (bool(file.ReadData(again, againCount, &stats)) != bool(read) || againCount != count ||
        (count && std::memcmp(bytes.get(), again.get(), count) != 0) || stats.count != count / 2)
        std::abort();
    if (count >= 2) {
        NormalizeSamples(reinterpret_cast<short*>(bytes.get()), count);
        NormalizeSamples(reinterpret_cast<short*>(again.get()), count, stats);
        if (std::memcmp(bytes.get(), again.get(), count & ~1u) != 0) std::abort();
    }
    file.Close();

    CReco& reco = Reco();
    std::u16string text;
    for (int kind = 0; kind < 2; ++kind) {
        const HRESULT hr = kind == 0 ? reco.GetWaveBufferFrom(ToBstr(win), 37, 120, &text)
                                     : reco.GetF0BufferFrom(ToBstr(win), 37, 120, &text);
        if (hr == S_OK && text.size() != 37 * 3) std::abort();
    }
    reco.RemovePrePostVoice(winCopy);
    if (reco._BufferInLength < 0 || (reco._BufferInLength > 0) != (reco.m_BufferIn != nullptr)) std::abort();
    return 0;
}
