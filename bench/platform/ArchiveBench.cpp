// Archive loads and stores beside what a user would write by hand: 1M short
// strings loaded from a file archive (ours) and by a stdio loop reading the
// same length-prefixed form; 10M 32-bit values loaded from a memory file
// (ours) and copied with memcpy into a new array (goal: 3x), loaded from a
// file and read with fread (goal: 2x), ours and the reference in turns over
// rounds; the same values stored to a file (ours) and written with fwrite.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CArchive.h"
#include "CDWordArray.h"
#include "CFile.h"
#include "CMemFile.h"
#include "CString.h"
#include "PathMap.h"

namespace {

// Builds all input once in TheData. It stores 1M random short strings through a CArchive into a
// file. It also makes 10M random values and the exact bytes of their CDWordArray archive, kept in
// memory and written to a second file. Every benchmark first checks its side's result against that
// data, outside the timed part. The string loads and the stores run as timed loops of the
// benchmark library, while the two value loads go to RegisterRounds as functions returning
// TimeRounds results of ours against the reference.
constexpr size_t kStrings = 1000000;
// 10M DWORDs are 40 MB of values, plus a 6-byte count in the archive form.
constexpr size_t kValues = 10000000;

// A private folder for the benchmark's files, removed at exit.
class BenchFolder {
public:
    // Tries up to 100 random names. create_directory succeeds only for a new folder, so an
    // existing one is never reused.
    BenchFolder()
    {
        namespace fs = std::filesystem;
        std::random_device random;
        for (int i = 0; i < 100 && m_path.empty(); ++i) {
            const fs::path candidate = fs::temp_directory_path() / ("velmora-bench-" + std::to_string(random()));
            std::error_code ec;
            if (fs::create_directory(candidate, ec)) m_path = candidate.string();
        }
    }
    ~BenchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    // Linux gives the native path for stdio and std::filesystem; Win gives the same path through
    // UnmapPath for CFile.
    std::string Linux(const std::string& name) const { return m_path + "/" + name; }
    std::string Win(const std::string& name) const { return std::string(UnmapPath(Linux(name).c_str()).c_str()); }

private:
    std::string m_path;
};

// Filled once by TheData. valueArchive is both the input of the memory load and the expected bytes
// of each store.
struct Data {
    BenchFolder folder;
    std::vector<std::string> strings;  // short texts, 0 to 24 bytes
    std::vector<DWORD> values;
    std::vector<BYTE> valueArchive;    // a CDWordArray's archive form
};

const Data& TheData()
{
    // One generator with seed 11 makes the strings and then the values, so the content is the same
    // on every run. Changing the string step changes the values too.
    static const Data* data = [] {
        auto* d = new Data;
        std::mt19937 random(11);
        d->strings.reserve(kStrings);
        for (size_t i = 0; i < kStrings; ++i) {
            // Lengths of 0 to 24 stay below 0xFF, so every length fits ReadLength's one-byte form.
            std::string s(random() % 25, '\0');
            for (char& c : s) c = static_cast<char>('a' + random() % 26);
            d->strings.push_back(std::move(s));
        }
        {
            CFile file(d->folder.Win("strings.bin").c_str(), CFile::modeCreate | CFile::modeWrite);
            CArchive ar(&file, CArchive::store);
            for (const std::string& s : d->strings) ar << CString(s);
            ar.Close();
            file.Close();
        }
        d->values.resize(kValues);
        for (DWORD& v : d->values) v = static_cast<DWORD>(random());
        CDWordArray array;
        // SetSize followed by one memcpy into GetData fills the array, since it holds its values
        // contiguously.
        array.SetSize(static_cast<INT_PTR>(kValues));
        std::memcpy(array.GetData(), d->values.data(), kValues * sizeof(DWORD));
        CMemFile memory;
        CArchive ar(&memory, CArchive::store);
        array.Serialize(ar);
        ar.Close();
        // The archive bytes of the array, kept for the memory load and compared with each store's
        // output.
        d->valueArchive = memory.GetData();
        std::FILE* f = std::fopen(d->folder.Linux("values-file.bin").c_str(), "wb");
        if (f) {
            std::fwrite(d->valueArchive.data(), 1, d->valueArchive.size(), f);
            std::fclose(f);
        }
        return d;
    }();
    return *data;
}

// The archive form's length prefix as a stdio reader decodes it.
bool ReadLength(std::FILE* f, DWORD& length)
{
    const int b = std::getc(f);
    if (b == EOF) return false;
    if (b < 0xFF) {
        length = static_cast<DWORD>(b);
        return true;
    }
    BYTE w[2];
    if (std::fread(w, 1, 2, f) != 2) return false;
    const DWORD word = w[0] | w[1] << 8;
    if (word < 0xFFFF) {
        length = word;
        return true;
    }
    BYTE d[4];
    if (std::fread(d, 1, 4, f) != 4) return false;
    length = DWORD(d[0]) | DWORD(d[1]) << 8 | DWORD(d[2]) << 16 | DWORD(d[3]) << 24;
    return true;
}

// Reads exactly kStrings strings through a file archive on the mapped path.
std::vector<CString> LoadStringsOurs(const std::string& path)
{
    std::vector<CString> out;
    out.reserve(kStrings);
    CFile file(path.c_str(), CFile::modeRead | CFile::shareDenyWrite);
    CArchive ar(&file, CArchive::load);
    for (size_t i = 0; i < kStrings; ++i) {
        CString s;
        ar >> s;
        out.push_back(std::move(s));
    }
    ar.Close();
    return out;
}

// Stops at the first failed read and returns fewer strings, which the equality check in
// RefCStringLoad then catches.
std::vector<std::string> LoadStringsRef(const std::string& path)
{
    std::vector<std::string> out;
    out.reserve(kStrings);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    for (size_t i = 0; i < kStrings; ++i) {
        DWORD length = 0;
        if (!ReadLength(f, length)) break;
        std::string s(length, '\0');
        if (std::fread(s.data(), 1, length, f) != length) break;
        out.push_back(std::move(s));
    }
    std::fclose(f);
    return out;
}

void OursCStringLoad(benchmark::State& state)
{
    const Data& d = TheData();
    const std::string path = d.folder.Win("strings.bin");
    {
        // Checked once before timing, string by string against the stored texts.
        const std::vector<CString> got = LoadStringsOurs(path);
        bool same = got.size() == d.strings.size();
        for (size_t i = 0; same && i < got.size(); ++i) same = got[i].str() == d.strings[i];
        BENCH_EXPECT(same, "ours/cstring_load: the strings loaded differ from those stored");
    }
    for (auto _ : state) benchmark::DoNotOptimize(LoadStringsOurs(path));
    // Throughput counts the archive file's size once per iteration.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(d.folder.Linux("strings.bin"))));
}

void RefCStringLoad(benchmark::State& state)
{
    const Data& d = TheData();
    const std::string path = d.folder.Linux("strings.bin");
    // The vector comparison checks both the count and every string.
    BENCH_EXPECT(LoadStringsRef(path) == d.strings, "ref/cstring_load: the strings read differ from those stored");
    for (auto _ : state) benchmark::DoNotOptimize(LoadStringsRef(path));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(path)));
}

// A CDWordArray loaded from a memory file holding its archive form (ours),
// and a new array of the values copied with memcpy from the memory that holds
// their bytes (the reference); both give the heap a new array each time.
BenchRounds DWordArrayLoadRounds()
{
    const Data& d = TheData();
    // A memory file over the archive bytes. Each load seeks back to the start, because the
    // previous load left the position at the end.
    CMemFile file(d.valueArchive);
    // The count in front takes 6 bytes, as RefDWordArrayStore writes it: 0xFF 0xFF, then
    // 10,000,000 = 0x00989680 as 80 96 98 00.
    const BYTE* bytes = d.valueArchive.data() + 6;  // after the count
    auto ours = [&] {
        file.SeekToBegin();
        auto array = std::make_unique<CDWordArray>();
        CArchive ar(&file, CArchive::load);
        array->Serialize(ar);
        ar.Close();
        return array;
    };
    auto ref = [&] {
        std::unique_ptr<DWORD[]> values(new DWORD[kValues]);
        std::memcpy(values.get(), bytes, kValues * sizeof(DWORD));
        return values;
    };
    {
        const auto array = ours();
        BENCH_EXPECT(size_t(array->GetSize()) == kValues &&
                         std::memcmp(array->GetData(), d.values.data(), kValues * sizeof(DWORD)) == 0,
                     "ours/dwordarray_load: the values loaded differ from those stored");
        BENCH_EXPECT(std::memcmp(ref().get(), d.values.data(), kValues * sizeof(DWORD)) == 0,
                     "ref/dwordarray_load: the values copied differ from those stored");
    }
    // Each round times one call of each lambda. The result goes to DoNotOptimize so the load is
    // kept.
    return TimeRounds([&] { return BenchSeconds([&] { benchmark::DoNotOptimize(ours()); }); },
                      [&] { return BenchSeconds([&] { benchmark::DoNotOptimize(ref()); }); });
}

// The same values loaded from a file on disk (in the page cache): a
// CDWordArray through a file archive, and a new array read with fread after
// the count.
BenchRounds DWordArrayLoadFileRounds()
{
    const Data& d = TheData();
    const std::string winPath = d.folder.Win("values-file.bin");
    const std::string path = d.folder.Linux("values-file.bin");
    auto ours = [&] {
        CFile file(winPath.c_str(), CFile::modeRead | CFile::shareDenyWrite);
        auto array = std::make_unique<CDWordArray>();
        CArchive ar(&file, CArchive::load);
        array->Serialize(ar);
        ar.Close();
        return array;
    };
    // Skips the 6-byte count, then reads all kValues values in one fread. A missing file or a
    // short read returns null, which the check below rejects.
    auto ref = [&] {
        std::unique_ptr<DWORD[]> values;
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) return values;
        BYTE count[6];
        if (std::fread(count, 1, sizeof count, f) == sizeof count) {
            values.reset(new DWORD[kValues]);
            if (std::fread(values.get(), sizeof(DWORD), kValues, f) != kValues) values.reset();
        }
        std::fclose(f);
        return values;
    };
    {
        const auto array = ours();
        BENCH_EXPECT(size_t(array->GetSize()) == kValues &&
                         std::memcmp(array->GetData(), d.values.data(), kValues * sizeof(DWORD)) == 0,
                     "ours/dwordarray_load_file: the values loaded differ from those stored");
        const auto values = ref();
        BENCH_EXPECT(values && std::memcmp(values.get(), d.values.data(), kValues * sizeof(DWORD)) == 0,
                     "ref/dwordarray_load_file: the values read differ from those stored");
    }
    return TimeRounds([&] { return BenchSeconds([&] { benchmark::DoNotOptimize(ours()); }); },
                      [&] { return BenchSeconds([&] { benchmark::DoNotOptimize(ref()); }); });
}

// The array is filled once outside the timing; each iteration recreates the file and stores the
// whole array.
void OursDWordArrayStore(benchmark::State& state)
{
    const Data& d = TheData();
    CDWordArray array;
    array.SetSize(static_cast<INT_PTR>(kValues));
    std::memcpy(array.GetData(), d.values.data(), kValues * sizeof(DWORD));
    const std::string path = d.folder.Win("values-ours.bin");
    auto store = [&] {
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        array.Serialize(ar);
        ar.Close();
        file.Close();
    };
    store();
    {
        std::FILE* f = std::fopen(d.folder.Linux("values-ours.bin").c_str(), "rb");
        // One byte more than expected is requested, so a longer file reads as a mismatch.
        std::vector<BYTE> got(d.valueArchive.size() + 1);
        const size_t n = f ? std::fread(got.data(), 1, got.size(), f) : 0;
        if (f) std::fclose(f);
        got.resize(n);
        BENCH_EXPECT(got == d.valueArchive, "ours/dwordarray_store: the bytes stored differ from the archive form");
    }
    for (auto _ : state) store();
    // Throughput counts only the 40 MB of values, not the 6-byte count.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kValues * sizeof(DWORD)));
}

// The same bytes (count and values) written with fwrite.
void RefDWordArrayStore(benchmark::State& state)
{
    const Data& d = TheData();
    const std::string path = d.folder.Linux("values-ref.bin");
    auto store = [&] {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return;
        // The count in archive form: a 0xFF 0xFF marker, then kValues as four little-endian bytes.
        // The check below compares the result with valueArchive.
        const BYTE count[6] = {0xFF, 0xFF, BYTE(kValues), BYTE(kValues >> 8), BYTE(kValues >> 16), BYTE(kValues >> 24)};
        std::fwrite(count, 1, sizeof count, f);
        std::fwrite(d.values.data(), sizeof(DWORD), kValues, f);
        std::fclose(f);
    };
    store();
    {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        std::vector<BYTE> got(d.valueArchive.size() + 1);
        const size_t n = f ? std::fread(got.data(), 1, got.size(), f) : 0;
        if (f) std::fclose(f);
        got.resize(n);
        BENCH_EXPECT(got == d.valueArchive, "ref/dwordarray_store: the bytes written differ from the archive form");
    }
    for (auto _ : state) store();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kValues * sizeof(DWORD)));
}

}  // namespace

// Ordinary timed loops, where the library picks the iteration count.
BENCHMARK(OursCStringLoad)->Name("ours/cstring_load/1M")->Unit(benchmark::kMillisecond);
BENCHMARK(RefCStringLoad)->Name("ref/cstring_load/1M")->Unit(benchmark::kMillisecond);
// Registers both round benchmarks during static initialization, before main; 3 and 2 match the 3x
// and 2x goals.
const bool kRegistered = [] {
    RegisterRounds("dwordarray_load/10M", 3, DWordArrayLoadRounds);
    RegisterRounds("dwordarray_load_file/10M", 2, DWordArrayLoadFileRounds);
    return true;
}();
BENCHMARK(OursDWordArrayStore)->Name("ours/dwordarray_store/10M")->Unit(benchmark::kMillisecond);
BENCHMARK(RefDWordArrayStore)->Name("ref/dwordarray_store/10M")->Unit(benchmark::kMillisecond);
