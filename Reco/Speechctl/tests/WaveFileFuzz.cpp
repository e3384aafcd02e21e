// Any bytes as a wave file: a format or a refusal, data read only while the
// file holds it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "CWaveFile.h"
#include "FuzzFolder.h"
#include "PathMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = FuzzFolder("wavefuzz") + "/in.wav";
    static const CString win = UnmapPath(path);
    FuzzPut(path, data, size);
    CWaveFile file;
    if (!file.OpenRead(win)) return 0;
    const WAVEFORMATEX format = file.ReadFormat();
    (void)format;
    std::unique_ptr<BYTE[]> bytes;
    DWORD count = 0;
    const BOOL read = file.ReadData(bytes, count);
    if (count > size || (count != 0) != (bytes != nullptr) || (!read && count != 0)) std::abort();
    file.Close();
    return 0;
}
