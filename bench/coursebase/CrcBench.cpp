// CRC-32 in memory against zlib's crc32() (a different, reflected CRC: the
// speed a user would expect of a CRC), and of a file in the page cache
// against `cksum` (the same polynomial, with the length and a final
// inversion). Outputs are checked before timing: ours against the bitwise
// definition on the same buffer, and cksum's value against ours over the
// file's bytes followed by its length bytes, complemented.
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CString.h"
#include "Crc32Kernel.h"
#include "CxCRC32.h"
#include "CxCRCFile2.h"
#include "PathMap.h"
#include "SystemFolders.h"

namespace {

namespace fs = std::filesystem;

// Kept a multiple of 8 because MemoryData fills the buffer eight bytes at a time; SizeName turns
// it into "256MiB" for the benchmark names.
constexpr size_t kMemorySize = 256u << 20;

// The CRC written out bit by bit from its definition.
DWORD BitwiseCrc(DWORD crc, const BYTE* p, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        // Each byte enters the top eight bits of the register, so bits are consumed from the most
        // significant end.
        crc ^= DWORD(p[i]) << 24;
        // One polynomial division step per bit: shift left, and XOR the polynomial when the bit
        // shifted out was set. Eight steps per byte make this far slower than any path it checks.
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

const std::vector<BYTE>& MemoryData()
{
    // Built once on first use from a fixed seed, so every benchmark and every run checks and
    // hashes the same bytes.
    static const std::vector<BYTE> data = [] {
        std::vector<BYTE> d(kMemorySize);
        std::mt19937_64 gen(20261213);
        for (size_t i = 0; i < d.size(); i += 8) {
            const unsigned long long v = gen();
            // Each 64-bit draw is split least significant byte first.
            for (size_t b = 0; b < 8; ++b) d[i + b] = static_cast<BYTE>(v >> (8 * b));
        }
        return d;
    }();
    return data;
}

DWORD MemoryWant()
{
    // Cached, because the bitwise loop over 256 MiB is slow and all three OursMemory registrations
    // compare against the same value.
    static const DWORD want = BitwiseCrc(0, MemoryData().data(), MemoryData().size());
    return want;
}

void OursMemory(benchmark::State& state, Crc32Path path)
{
    const std::vector<BYTE>& data = MemoryData();
    // The path is process-wide state, so it must be put back afterwards.
    Crc32SetPath(path);
    // The label shows the path read back from the kernel rather than the one asked for, since a
    // forced or automatic request need not end on the path named.
    const Crc32Path active = Crc32ActivePath();
    state.SetLabel(active == Crc32Path::carrylessWide ? "carry-less, 512-bit"
                   : active == Crc32Path::carryless   ? "carry-less, 128-bit"
                                                      : "portable");
    {
        CxCRC32 crc;
        crc.Update(data.data(), static_cast<DWORD>(data.size()));
        // Checked before the timed loop, so a path that computes a wrong value fails instead of
        // being reported as fast.
        BENCH_EXPECT(crc.m_dwCrc == MemoryWant(), std::string("crc_memory: differs from the bitwise CRC on the ") +
                                                      (path == Crc32Path::portable    ? "portable"
                                                       : path == Crc32Path::carryless ? "128-bit carry-less"
                                                                                      : "automatic") +
                                                      " path");
    }
    for (auto _ : state) {
        CxCRC32 crc;
        crc.Update(data.data(), static_cast<DWORD>(data.size()));
        benchmark::DoNotOptimize(crc.m_dwCrc);
    }
    // Back to automatic, so that later benchmarks, including the file ones that CRC through the
    // same kernel, do not run on a forced path.
    Crc32SetPath(Crc32Path::automatic);
    // Bytes per iteration times iterations lets the framework report throughput comparable with
    // the zlib run.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

void RefMemory(benchmark::State& state)
{
    const std::vector<BYTE>& data = MemoryData();
    // zlib's crc32 starting from 0; the size fits uInt because the buffer is 256 MiB.
    for (auto _ : state) benchmark::DoNotOptimize(crc32(0, data.data(), static_cast<uInt>(data.size())));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

// ---- Files --------------------------------------------------------------------

// 1 GiB, or 256 MiB when the disk is short.
ULONGLONG FileSize()
{
    // Computed once, so the size in the registered names and the size of the file written always
    // agree.
    static const ULONGLONG size = [] {
        std::error_code ec;
        const fs::space_info space = fs::space(MapPath(GetTempFolder()), ec);
        // 1 GiB only when more than 4 GiB are free; a failed space query falls back to 256 MiB.
        return !ec && space.available > (4ull << 30) ? (1ull << 30) : (256ull << 20);
    }();
    return size;
}

// A file of random bytes in a private folder, read once so that it is in the
// page cache, of FileSize(). Removed at exit.
class BenchFile {
public:
    BenchFile()
    {
        const fs::path base = MapPath(GetTempFolder());
        std::random_device random;
        // create_directory returns false for a name that already exists, so only a folder this
        // process created is kept; up to 100 random names are tried.
        for (int i = 0; i < 100 && m_folder.empty(); ++i) {
            const fs::path candidate = base / ("crcbench-" + std::to_string(random()));
            std::error_code ec;
            if (fs::create_directory(candidate, ec)) m_folder = candidate;
        }
        // Without a folder the mismatch is reported and the object stays with size 0 and empty
        // paths.
        if (m_folder.empty()) {
            BENCH_EXPECT(false, "crc_file: no private folder");
            return;
        }
        m_size = FileSize();
        m_path = m_folder / "data.bin";
        // The file is written in whole 1 MiB blocks, and both sizes FileSize can give are
        // multiples of it.
        std::vector<BYTE> block(1u << 20);
        // A different seed from MemoryData, so the file does not repeat the memory buffer.
        std::mt19937_64 gen(7);
        std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
        for (ULONGLONG at = 0; at < m_size; at += block.size()) {
            for (size_t i = 0; i < block.size(); i += 8) {
                const unsigned long long v = gen();
                for (size_t b = 0; b < 8; ++b) block[i + b] = static_cast<BYTE>(v >> (8 * b));
            }
            out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
        }
        out.close();
        // Checked after close, so a failure while flushing the last block is caught too.
        BENCH_EXPECT(out.good(), "crc_file: cannot write the data file");
        // Read once: into the page cache, and the expected cksum value on the way.
        std::ifstream in(m_path, std::ios::binary);
        DWORD crc = 0;
        ULONGLONG total = 0;
        // read fails on a short final block but gcount still holds its bytes, so the loop keeps
        // them; it ends once a read yields nothing.
        while (in.read(reinterpret_cast<char*>(block.data()), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
            const size_t n = static_cast<size_t>(in.gcount());
            // This CRC of the plain bytes is what both file readers of ours must reproduce.
            crc = Crc32Update(crc, block.data(), n);
            total += n;
        }
        // A short read-back means the cache warm-up and the expected CRC cover only part of the
        // file.
        BENCH_EXPECT(total == m_size, "crc_file: cannot read the data file back");
        m_crc = crc;
    }
    // The file is a function-local static, so this runs at program exit and also removes cksum's
    // output file.
    ~BenchFile()
    {
        std::error_code ec;
        if (!m_folder.empty()) fs::remove_all(m_folder, ec);
    }

    // Win gives the path mapped for the library's own file calls; Linux gives the native path for
    // the shell.
    CString Win() const { return UnmapPath(m_path.string()); }
    std::string Linux() const { return m_path.string(); }
    ULONGLONG Size() const { return m_size; }
    DWORD Crc() const { return m_crc; }
    // What cksum prints for this file: the CRC continued over the length
    // bytes (least significant first, as many as it needs), complemented.
    DWORD CksumWant() const
    {
        // Example: for 256 MiB (0x10000000) the bytes appended are 0x00, 0x00, 0x00, 0x10; the
        // loop stops once the remaining size is zero, so an empty file appends no bytes.
        DWORD crc = m_crc;
        for (ULONGLONG n = m_size; n != 0; n >>= 8) {
            const BYTE b = static_cast<BYTE>(n & 0xFF);
            crc = Crc32Update(crc, &b, 1);
        }
        return ~crc;
    }
    // cksum's CRC of the file; false when it cannot be run.
    bool RunCksum(DWORD& value) const
    {
        const fs::path out = m_folder / "cksum.txt";
        // Both paths are in single quotes for the shell; cksum's output goes into the private
        // folder so it is removed with it.
        const std::string command = "cksum '" + Linux() + "' > '" + out.string() + "'";
        if (std::system(command.c_str()) != 0) return false;
        std::ifstream in(out);
        unsigned long long crc = 0, size = 0;
        // cksum prints the CRC and then the byte count; a count different from the file's size
        // means it did not read the whole file.
        if (!(in >> crc >> size) || size != m_size) return false;
        value = static_cast<DWORD>(crc);
        return true;
    }

private:
    fs::path m_folder;
    fs::path m_path;
    ULONGLONG m_size = 0;
    DWORD m_crc = 0;
};

const BenchFile& File()
{
    // Created on the first file benchmark, not at registration, so the memory benchmarks never
    // wait for the file to be written.
    static const BenchFile file;
    return file;
}

std::string SizeName(ULONGLONG size)
{
    // Whole units only, truncated: 1 GiB gives "1GiB", 256 MiB gives "256MiB".
    return size >= (1ull << 30) ? std::to_string(size >> 30) + "GiB" : std::to_string(size >> 20) + "MiB";
}

void OursFile(benchmark::State& state)
{
    const BenchFile& file = File();
    {
        CxCRC32 crc;
        // The one-off check ties UpdateFromFile to the CRC computed while the file was read back.
        BENCH_EXPECT(crc.UpdateFromFile(file.Win(), 0) && crc.m_dwCrc == file.Crc(),
                     "crc_file: UpdateFromFile differs from the CRC of the bytes read");
    }
    for (auto _ : state) {
        CxCRC32 crc;
        if (!crc.UpdateFromFile(file.Win(), 0)) state.SkipWithError("UpdateFromFile failed");
        benchmark::DoNotOptimize(crc.m_dwCrc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.Size()));
}

// The CRC-guarded files' own: through a sharing-tolerant file and its Read.
void OursFileShared(benchmark::State& state)
{
    const BenchFile& file = File();
    // The sharing-tolerant route must give the same CRC as the plain file route.
    BENCH_EXPECT(CxCRCFile2::ComputeFileCrc(file.Win(), true) == file.Crc(),
                 "crc_file_shared: ComputeFileCrc differs from the CRC of the bytes read");
    for (auto _ : state) benchmark::DoNotOptimize(CxCRCFile2::ComputeFileCrc(file.Win(), true));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.Size()));
}

void RefFile(benchmark::State& state)
{
    const BenchFile& file = File();
    DWORD value = 0;
    // Before timing, the external tool is checked once to run and once to agree with our CRC over
    // the bytes and the length.
    BENCH_EXPECT(file.RunCksum(value), "crc_file: cannot run cksum");
    BENCH_EXPECT(value == file.CksumWant(), "crc_file: cksum differs from ours over the bytes and the length");
    for (auto _ : state) {
        // Each iteration starts a shell and cksum, so process start-up is part of the reference's
        // time.
        if (!file.RunCksum(value)) state.SkipWithError("cksum failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.Size()));
}

// Registration runs during static initialisation, because the names depend on the sizes worked out
// at run time.
[[maybe_unused]] const bool kRegistered = [] {
    const std::string memory = "/" + SizeName(kMemorySize);
    // Each ours/ memory variant gets a ref/ partner of the same suffix running the same zlib call,
    // so every ratio has a matching reference.
    benchmark::RegisterBenchmark(("ours/crc_memory" + memory).c_str(), OursMemory, Crc32Path::automatic)->UseRealTime();
    benchmark::RegisterBenchmark(("ref/crc_memory" + memory).c_str(), RefMemory)->UseRealTime();
    benchmark::RegisterBenchmark(("ours/crc_memory_128bit" + memory).c_str(), OursMemory, Crc32Path::carryless)->UseRealTime();
    benchmark::RegisterBenchmark(("ref/crc_memory_128bit" + memory).c_str(), RefMemory)->UseRealTime();
    benchmark::RegisterBenchmark(("ours/crc_memory_portable" + memory).c_str(), OursMemory, Crc32Path::portable)->UseRealTime();
    benchmark::RegisterBenchmark(("ref/crc_memory_portable" + memory).c_str(), RefMemory)->UseRealTime();
    // FileSize is first called here, so the free-space check happens at registration, before any
    // benchmark runs.
    const std::string size = "/" + SizeName(FileSize());
    benchmark::RegisterBenchmark(("ours/crc_file" + size).c_str(), OursFile)->UseRealTime();
    benchmark::RegisterBenchmark(("ref/crc_file" + size).c_str(), RefFile)->UseRealTime();
    benchmark::RegisterBenchmark(("ours/crc_file_shared" + size).c_str(), OursFileShared)->UseRealTime();
    // The shared-file variant is compared with the same cksum run as crc_file.
    benchmark::RegisterBenchmark(("ref/crc_file_shared" + size).c_str(), RefFile)->UseRealTime();
    return true;
}();

}  // namespace
