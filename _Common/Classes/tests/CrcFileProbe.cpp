// Test helper run as another process: saves or loads CRC-guarded tables in a
// loop and writes what went wrong to a result file.
//   save <result> <count> <path>: saves the table count times, loading it
//     back after each save; result "<failed saves> <failed loads> <messages>".
//   load <result> <stop file> <path>...: makes "<stop file>.ready", then loads
//     the tables in turn until the stop file exists (60 s at most); result
//     "<loads> <failed loads> <messages>".
// A table holds a count and that many copies of one number; a load fails when
// LoadSetFile does or when the numbers differ.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "CNotifier.h"
#include "CxCRCFile2.h"

namespace {

class CountingNotifier : public CNotifier {
public:
    int MessageBox(const char*, const char*, UINT) override
    {
        ++count;
        return IDOK;
    }
    int count = 0;
};

bool Save(const char* path, DWORD value)
{
    const DWORD count = 1 + value * 37 % 700;
    return SaveSetFile(path, 1, [&](CArchive& ar) {
        ar << count;
        for (DWORD i = 0; i < count; ++i) ar << value;
    });
}

bool Load(const char* path)
{
    bool same = true;
    const bool loaded = LoadSetFile(
        path, [](DWORD version) { return version == 1; },
        [&](CArchive& ar) {
            DWORD count = 0, first = 0, value = 0;
            ar >> count;
            for (DWORD i = 0; i < count; ++i) {
                ar >> value;
                if (i == 0) first = value;
                same = same && value == first;
            }
        });
    return loaded && same;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 5) return 2;
    CountingNotifier notifier;
    SetNotifier(&notifier);
    const std::string mode = argv[1];
    std::ofstream result(argv[2]);
    if (mode == "save") {
        const long count = std::strtol(argv[3], nullptr, 10);
        int failedSaves = 0, failedLoads = 0;
        for (long i = 1; i <= count; ++i) {
            if (!Save(argv[4], static_cast<DWORD>(i))) ++failedSaves;
            if (!Load(argv[4])) ++failedLoads;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        result << failedSaves << ' ' << failedLoads << ' ' << notifier.count << '\n';
    } else if (mode == "load") {
        const std::vector<std::string> paths(argv + 4, argv + argc);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int loads = 0, failed = 0;
        std::ofstream(std::string(argv[3]) + ".ready").put('\n');
        while (!std::filesystem::exists(argv[3]) && std::chrono::steady_clock::now() < end) {
            for (const std::string& path : paths) {
                ++loads;
                if (!Load(path.c_str())) ++failed;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        result << loads << ' ' << failed << ' ' << notifier.count << '\n';
    } else {
        return 2;
    }
    SetNotifier(nullptr);
    return 0;
}
