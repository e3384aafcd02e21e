// Verification of a .xfl list of a generated tree (4096 files, 1 GiB; 256 MiB
// when the disk is short) against `cksum` on the same files, page cache warm.
// Ours is the checker's whole verification (the dialog model with its
// workers and posted messages, no window); the reference is one cksum
// process over every file, as a script would run it. Before timing, cksum's
// number for each file is checked against ours over the file's bytes and
// its length, and our verification must find every file "Ok".
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CListcheckDlg.h"
#include "CNotifier.h"
#include "CXflList.h"
#include "Crc32Kernel.h"
#include "MessageQueue.h"
#include "PathMap.h"
#include "SystemFolders.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 4096;

ULONGLONG TreeSize()
{
    static const ULONGLONG size = [] {
        std::error_code ec;
        const fs::space_info space = fs::space(MapPath(GetTempFolder()), ec);
        return !ec && space.available > (4ull << 30) ? (1ull << 30) : (256ull << 20);
    }();
    return size;
}

// Answers the dialog's message boxes quietly.
class QuietNotifier : public CNotifier {
public:
    int MessageBox(const char*, const char*, UINT type) override { return DefaultAnswer(type); }
    bool OpenDocument(const char*) override { return true; }
};

// The tree, its list (made with ComputeFileCrc) and cksum's numbers; read
// once so that it is in the page cache. Removed at exit.
class BenchTree {
public:
    BenchTree()
    {
        const fs::path base = MapPath(GetTempFolder());
        std::random_device random;
        for (int i = 0; i < 100 && m_folder.empty(); ++i) {
            const fs::path candidate = base / ("listcheckbench-" + std::to_string(random()));
            std::error_code ec;
            if (fs::create_directory(candidate, ec)) m_folder = candidate;
        }
        if (m_folder.empty()) {
            BENCH_EXPECT(false, "verify: no private folder");
            return;
        }
        // Files of different sizes around the mean, in 16 folders.
        const ULONGLONG mean = TreeSize() / kFiles;
        std::mt19937_64 gen(15);
        std::vector<char> block(2 * mean + 4096);
        CXflList list;
        list.m_name = "Bench tree";
        list.m_relative = true;
        list.m_crcs.SetSize(kFiles);
        list.m_sizes.SetSize(kFiles);
        for (int i = 0; i < kFiles; ++i) {
            const size_t size = static_cast<size_t>(mean / 2 + gen() % mean) + (i % 7);
            for (size_t at = 0; at < size; at += 8) {
                const unsigned long long v = gen();
                for (size_t b = 0; b < 8 && at + b < size; ++b) block[at + b] = static_cast<char>(v >> (8 * b));
            }
            const std::string folder = "d" + std::to_string(i % 16);
            const std::string name = folder + "/f" + std::to_string(i) + ".bin";
            fs::create_directories(m_folder / folder);
            std::ofstream(m_folder / name, std::ios::binary).write(block.data(), static_cast<std::streamsize>(size));
            m_names.push_back(name);
            list.m_paths.Add((folder + "\\f" + std::to_string(i) + ".bin").c_str());
            list.m_sizes[static_cast<DWORD>(i)] = static_cast<DWORD>(size);
            list.m_totalSize += static_cast<DWORD>(size);
            m_sizes.push_back(size);
            m_bytes += size;
        }
        // The list's CRCs, reading every file once (into the page cache).
        for (int i = 0; i < kFiles; ++i) {
            CxCRC32 crc;
            const bool read = ComputeFileCrc(crc, UnmapPath((m_folder / m_names[i]).string()), 0);
            BENCH_EXPECT(read, "verify: cannot read a generated file");
            list.m_crcs[static_cast<DWORD>(i)] = crc.m_dwCrc;
            m_crcs.push_back(crc.m_dwCrc);
        }
        m_list = UnmapPath((m_folder / "tree.xfl").string());
        BENCH_EXPECT(list.Save(m_list), "verify: cannot save the list");
    }
    ~BenchTree()
    {
        std::error_code ec;
        if (!m_folder.empty()) fs::remove_all(m_folder, ec);
    }

    const CString& List() const { return m_list; }
    ULONGLONG Bytes() const { return m_bytes; }

    // cksum over every file from the tree's folder; its numbers by name.
    bool RunCksum(std::map<std::string, DWORD>* numbers) const
    {
        const fs::path out = m_folder / "cksum.txt";
        const std::string command = "cd '" + m_folder.string() + "' && cksum d*/*.bin > '" + out.string() + "'";
        if (std::system(command.c_str()) != 0) return false;
        if (!numbers) return true;
        std::ifstream in(out);
        unsigned long long crc = 0, size = 0;
        std::string name;
        while (in >> crc >> size >> name) (*numbers)[name] = static_cast<DWORD>(crc);
        return numbers->size() == m_names.size();
    }

    // Each file's cksum number against ours over its bytes and length.
    bool CksumAgrees(const std::map<std::string, DWORD>& numbers) const
    {
        for (size_t i = 0; i < m_names.size(); ++i) {
            DWORD crc = m_crcs[i];
            for (ULONGLONG n = m_sizes[i]; n != 0; n >>= 8) {
                const BYTE b = static_cast<BYTE>(n & 0xFF);
                crc = Crc32Update(crc, &b, 1);
            }
            const auto found = numbers.find(m_names[i]);
            if (found == numbers.end() || found->second != ~crc) return false;
        }
        return true;
    }

private:
    fs::path m_folder;
    CString m_list;
    std::vector<std::string> m_names;
    std::vector<size_t> m_sizes;
    std::vector<DWORD> m_crcs;
    ULONGLONG m_bytes = 0;
};

const BenchTree& Tree()
{
    static const BenchTree tree;
    return tree;
}

// One verification of the list: the loaded dialog verifies every file.
bool VerifyAll(CListcheckDlg& dlg)
{
    dlg.OnVerify();
    dlg.RunUntilIdle();
    return dlg.GetResultText() == "0 error found";
}

void OursVerify(benchmark::State& state)
{
    const BenchTree& tree = Tree();
    QuietNotifier quiet;
    SetNotifier(&quiet);
    {
        CMessageQueue queue;
        CListcheckDlg dlg(queue);
        dlg.OnInitDialog(tree.List());
        dlg.RunUntilIdle();
        BENCH_EXPECT(dlg.GetItemCount() == kFiles, "verify: the list does not load");
        BENCH_EXPECT(VerifyAll(dlg), "verify: not every file is Ok");
        for (int i = 0; i < dlg.GetItemCount(); ++i)
            if (dlg.GetItemText(i, 3) != "Ok") BENCH_EXPECT(false, "verify: an item is not Ok");
        for (auto _ : state) {
            if (!VerifyAll(dlg)) state.SkipWithError("verification failed");
        }
    }
    SetNotifier(nullptr);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * tree.Bytes()));
}

void RefVerify(benchmark::State& state)
{
    const BenchTree& tree = Tree();
    std::map<std::string, DWORD> numbers;
    BENCH_EXPECT(tree.RunCksum(&numbers), "verify: cannot run cksum");
    BENCH_EXPECT(tree.CksumAgrees(numbers), "verify: cksum differs from ours over the bytes and the lengths");
    for (auto _ : state) {
        if (!tree.RunCksum(nullptr)) state.SkipWithError("cksum failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * tree.Bytes()));
}

[[maybe_unused]] const bool kRegistered = [] {
    const std::string size = "/" + std::to_string(kFiles) + "files_" +
                             (TreeSize() >= (1ull << 30) ? std::to_string(TreeSize() >> 30) + "GiB"
                                                         : std::to_string(TreeSize() >> 20) + "MiB");
    benchmark::RegisterBenchmark(("ours/verify" + size).c_str(), OursVerify)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("ref/verify" + size).c_str(), RefVerify)->UseRealTime()->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
