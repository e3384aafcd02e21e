// Feeds bytes to the loaders of the common arrays and wide strings: CxArray
// blocks, CxWString in its archive and plain-file forms, CxWcpString and the
// two string arrays. The first byte picks what is read (low bits) and whether
// the file claims 3 GB it does not hold (0x80) or is a file on disk (0x40).
// Archive exceptions are caught; the plain-file form reports failure by its
// result.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "CArchive.h"
#include "CMemFile.h"
#include "CxArray.h"
#include "CxWString.h"
#include "CxWStringArray.h"
#include "CxWcpString.h"
#include "CxWcpStringArray.h"
#include "FuzzFolder.h"
#include "LyingFile.h"
#include "PathMap.h"

namespace {

void ReadSome(CArchive& ar, unsigned what)
{
    for (int round = 0; round < 8; ++round) {
        switch (what) {
        case 0: { CxArray<unsigned char> a; a.Serialize(ar); break; }
        case 1: { CxArray<unsigned int> a; a.Serialize(ar); break; }
        case 2: { CxArray<unsigned short> a; a.Serialize(ar); a.Add(1); break; }
        case 3: { CxWString s(u"old"); ar >> s; (void)s.GetLength(); break; }
        case 4: { CxWcpString s; s.Serialize(ar); break; }
        case 5: { CxWStringArray a; a.Serialize(ar); break; }
        case 6: { CxWcpStringArray a; ar >> a; break; }
        default: { CxWcpStringArray a; a.Serialize(ar); break; }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const unsigned what = data[0] & 0x0F;
    const bool lying = (data[0] & 0x80) != 0;
    std::vector<BYTE> bytes(data + 1, data + size);
    CMemFile memory(bytes);
    LyingFile liar(bytes);
    // 0x40: the bytes as a file on disk.
    static const std::string path = FuzzFolder("cxarrayfuzz") + "/in.bin";
    CFile onDisk;
    if (!lying && (data[0] & 0x40)) {
        FuzzPut(path, bytes.data(), bytes.size());
        if (!onDisk.Open(UnmapPath(path), CFile::modeRead | CFile::typeBinary)) std::abort();
    }
    CFile& file = lying ? static_cast<CFile&>(liar) : onDisk.IsOpen() ? static_cast<CFile&>(onDisk) : memory;
    if (what >= 8) {
        // The plain-file form, read until it fails.
        for (int round = 0; round < 8; ++round) {
            CxWString s;
            if (!s.Read(file)) break;
        }
        return 0;
    }
    CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete);
    try {
        ReadSome(ar, what);
    } catch (const CException&) {
    }
    ar.Abort();
    return 0;
}
