// Folder trees: CopyTree of one folder of small files against `cp -r` of the
// same folder, for two sizes to show that the cost grows with the folder's
// size and no faster. Each copy goes to a new target that is removed
// untimed; the copies are compared byte for byte with the reference's.
// DeleteTree of 10,000 small files (in 100 sub-folders, or in one folder),
// given a Windows-style or a Linux path, against `rm -r` of a copy of the same
// tree, in turns over rounds (the copies made untimed before each round, by
// `cp -r` or by CopyTree); both must leave nothing. The folders are in
// TMPDIR (else /tmp): a disk folder is the user's case.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "FileContentAndFolderTrees.h"
#include "../../platform/tests/TestFolder.h"

namespace {

namespace fs = std::filesystem;

// Relative path to content of every file under root, folders as "/".
std::map<std::string, std::string> Snapshot(const fs::path& root)
{
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string rel = fs::relative(e.path(), root).string();
        if (e.is_directory()) {
            out[rel] = "/";
            continue;
        }
        std::ifstream in(e.path(), std::ios::binary);
        out[rel] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return out;
}

// A source folder "src" of count files of 64 to 1,000 bytes, made once per count.
const TestFolder& Source(int count)
{
    static std::map<int, std::unique_ptr<TestFolder>> made;
    auto& folder = made[count];
    if (!folder) {
        folder = std::make_unique<TestFolder>();
        folder->MakeFolder("src");
        for (int i = 0; i < count; ++i) {
            std::string bytes(64 + (i * 37) % 937, '\0');
            for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<char>('a' + (i + k) % 26);
            folder->Put("src/F" + std::to_string(i) + ".dat", bytes);
        }
    }
    return *folder;
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

bool CopyByCp(const std::string& from, const std::string& to)
{
    return std::system(("cp -r " + Quoted(from) + " " + Quoted(to)).c_str()) == 0;
}

bool CopyByOurs(const TestFolder& folder, const std::string& to)
{
    return CopyTree(folder.Win("src"), folder.Win(to));
}

void Checked(const TestFolder& folder)
{
    static std::map<const TestFolder*, bool> done;
    if (done[&folder]) return;
    done[&folder] = true;
    std::error_code ec;
    fs::remove_all(folder.Linux("ours"), ec);
    fs::remove_all(folder.Linux("ref"), ec);
    BENCH_EXPECT(CopyByOurs(folder, "ours"), "CopyTree succeeds");
    BENCH_EXPECT(CopyByCp(folder.Linux("src"), folder.Linux("ref")), "cp -r succeeds");
    const auto source = Snapshot(folder.Linux("src"));
    BENCH_EXPECT(Snapshot(folder.Linux("ours")) == source, "CopyTree copies the tree byte for byte");
    BENCH_EXPECT(Snapshot(folder.Linux("ref")) == source, "cp -r copies the tree byte for byte");
    fs::remove_all(folder.Linux("ours"), ec);
    fs::remove_all(folder.Linux("ref"), ec);
}

template <class Copy>
void TimeCopies(benchmark::State& state, Copy copy)
{
    const TestFolder& folder = Source(static_cast<int>(state.range(0)));
    Checked(folder);
    for (auto _ : state) {
        if (!copy(folder)) state.SkipWithError("the copy failed");
        state.PauseTiming();
        fs::remove_all(folder.Linux("copy"));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void OursCopyTree(benchmark::State& state)
{
    TimeCopies(state, [](const TestFolder& folder) { return CopyByOurs(folder, "copy"); });
}

void RefCopyTree(benchmark::State& state)
{
    TimeCopies(state, [](const TestFolder& folder) { return CopyByCp(folder.Linux("src"), folder.Linux("copy")); });
}

// The trees to delete: 100 folders of 100 files, or one folder of 10,000
// files, made once.
const TestFolder& DeleteSource(bool flat)
{
    static std::unique_ptr<TestFolder> folders[2];
    std::unique_ptr<TestFolder>& folder = folders[flat];
    if (!folder) {
        folder = std::make_unique<TestFolder>();
        folder->MakeFolder("src");
        for (int d = 0; d < 100; ++d) {
            const std::string sub = flat ? "src" : "src/D" + std::to_string(d);
            if (!flat) folder->MakeFolder(sub);
            for (int i = 0; i < 100; ++i)
                folder->Put(sub + "/F" + std::to_string(flat ? d * 100 + i : i) + ".dat", std::string(64 + i * 9, 'x'));
        }
    }
    return *folder;
}

// DeleteTree given a Windows-style or a Linux path, against `rm -r`, of trees
// made just before the round: by `cp -r` and synced, or by CopyTree (which
// flushes what it wrote) as a program that copies and then deletes does.
BenchRounds DeleteRounds(bool flat, bool linuxPath, bool byCopyTree)
{
    const TestFolder& folder = DeleteSource(flat);
    auto fresh = [&](const char* name) {
        if (byCopyTree) {
            BENCH_EXPECT(CopyByOurs(folder, name), "CopyTree makes the tree to delete");
        } else {
            BENCH_EXPECT(CopyByCp(folder.Linux("src"), folder.Linux(name)), "cp -r makes the tree to delete");
            ::sync();
        }
    };
    return TimeRounds(
        [&] {
            fresh("ours");
            const std::string path = linuxPath ? folder.Linux("ours") : folder.Win("ours").str();
            const double s = BenchSeconds([&] { BENCH_EXPECT(DeleteTree(path.c_str(), false), "DeleteTree succeeds"); });
            BENCH_EXPECT(!fs::exists(folder.Linux("ours")), "DeleteTree leaves nothing");
            return s;
        },
        [&] {
            fresh("ref");
            const double s = BenchSeconds([&] {
                BENCH_EXPECT(std::system(("rm -r " + Quoted(folder.Linux("ref"))).c_str()) == 0, "rm -r succeeds");
            });
            BENCH_EXPECT(!fs::exists(folder.Linux("ref")), "rm -r leaves nothing");
            return s;
        },
        5);
}

const bool kRegistered = [] {
    for (const bool flat : {false, true})
        for (const bool linuxPath : {false, true})
            for (const bool byCopyTree : {false, true}) {
                const std::string work = std::string("deletetree/") + (flat ? "1x10000" : "100x100") +
                                         (linuxPath ? "/linux-path" : "/windows-path") +
                                         (byCopyTree ? "/copytree" : "/cp-synced");
                RegisterRounds(work, 3, [=] { return DeleteRounds(flat, linuxPath, byCopyTree); });
            }
    return true;
}();

}  // namespace

BENCHMARK(OursCopyTree)->Name("ours/copytree")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RefCopyTree)->Name("ref/copytree")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
