// Opens outside bytes as a store and walks every section and entry.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "CxCRC32.h"
#include "CxFieldFile.h"
#include "PathMap.h"

namespace {

// Reads only the count and lets CheckAvailable judge it against what the archive has left, so a
// huge count from the input costs no allocation.
class Blob : public CObject {
public:
    void Serialize(CArchive& ar) override
    {
        DWORD n;
        ar >> n;
        ar.CheckAvailable(n);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built once per process; the random suffix keeps fuzzing processes that share the temp folder
    // off each other's file.
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("CxFieldFileFuzz" + std::to_string(std::random_device()()) + ".fld"))
            .string();
    std::string bytes(reinterpret_cast<const char*>(data), size);
    // Unless the version word's high bit asks for the bytes as they are, the
    // CRC is made to match, so that the tables and records are reached.
    if (size >= 24 && !(data[4] & 0x80)) {
        CxCRC32 crc;
        // The CRC covers bytes 24 to the end and is stored little-endian at bytes 20..23.
        crc.Update(bytes.data() + 24, static_cast<DWORD>(size - 24));
        for (int i = 0; i < 4; ++i) bytes[20 + i] = static_cast<char>(crc.m_dwCrc >> (8 * i));
    }
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // Open reads the file.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const CString win = UnmapPath(path);
    CxFieldFile store;
    // The kind is taken from the input's first word so that Open's kind check passes.
    DWORD kind = size >= 4 ? DWORD(data[0]) | DWORD(data[1]) << 8 | DWORD(data[2]) << 16 | DWORD(data[3]) << 24 : 0;
    // Read-only open; a refused file ends the input.
    if (!store.Open(win, 1, false, kind)) return 0;
    // Both loops stop at 64 so one input cannot make a run arbitrarily long; every getter is tried
    // on every key whatever its type.
    for (DWORD s = 0; s < store.GetSectionCount() && s < 64; ++s) {
        store.SelectSection(s);
        CxArray<DWORD> keys, types;
        store.Enumerate(&keys, &types);
        for (DWORD i = 0; i < keys.GetSize() && i < 64; ++i) {
            CxWString w;
            CxWcpString c;
            Blob b;
            char buffer[64];
            DWORD n;
            store.GetWString(keys[i], w);
            store.GetWcpString(keys[i], c);
            store.GetObject(keys[i], b);
            store.ReadBinary(keys[i], buffer, 0, sizeof buffer, &n);
            store.ReadObjectBytes(keys[i], buffer, 1, sizeof buffer, &n);
            store.GetFileInfo(keys[i], &w, &n);
            store.ReadFileBytes(keys[i], buffer, 0, sizeof buffer, &n);
            store.EnterSection(keys[i]);
            store.LeaveSection();
        }
    }
    store.Close();
    return 0;
}
