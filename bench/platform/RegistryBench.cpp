// The registry store beside SQLite used directly, one row a value, in WAL
// mode with synchronous=FULL: writing one value in a store of 100k values,
// reading one in a key of 10k values, and opening the store of 100k values
// and reading a first value (ours: the cached connection dropped, the key
// opened and the value read; SQLite: a connection opened, the value read
// through a statement prepared for it, the connection closed), in turns over
// rounds. Our first open in the process checks the whole store; a later open
// of the unchanged file does not, and the rounds time those. Both stores are on disk (in
// $TMPDIR, else /tmp); ours is filled through the calls in memory (/dev/shm)
// first, then copied there.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "RegistryStore.h"

namespace {

namespace fs = std::filesystem;

constexpr int kBigKey = 10000;  // values in the key read
constexpr int kKeys = 90;       // other keys...
constexpr int kPerKey = 1000;   // ...of this many values: 100k in all

std::string MakeFolder(const char* base)
{
    std::string pattern = std::string(base) + "/velmora-regbench-XXXXXX";
    if (!::mkdtemp(pattern.data())) return {};
    return pattern;
}

std::string ValueName(int i)
{
    char name[16];
    std::snprintf(name, sizeof name, "Value%05d", i);
    return name;
}

// What value i of key k holds at first.
DWORD Initial(int k, int i) { return static_cast<DWORD>(k * 100003 + i); }

HKEY Key(const std::string& path)
{
    HKEY key = nullptr;
    RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    return key;
}

std::string KeyPath(int k) { return "Software\\Bench\\Key" + std::to_string(k); }

// The key of 10k values is key 0; keys 1..90 hold 1000 each.
int ValuesOf(int k) { return k == 0 ? kBigKey : kPerKey; }

struct Ours {
    std::string folder;
    HKEY big = nullptr;    // key 0
    HKEY write = nullptr;  // key 45

    Ours()
    {
        const char* tmp = std::getenv("TMPDIR");
        const std::string fill = MakeFolder(fs::is_directory("/dev/shm") ? "/dev/shm" : "/tmp");
        folder = MakeFolder(tmp && *tmp ? tmp : "/tmp");
        if (fill.empty() || folder.empty()) {
            BenchMismatch("no folder for the stores");
            return;
        }
        ::setenv("VELMORA_REGISTRY_DIR", fill.c_str(), 1);
        ResetRegistryStore();
        for (int k = 0; k <= kKeys; ++k) {
            HKEY key = Key(KeyPath(k));
            for (int i = 0; i < ValuesOf(k); ++i) {
                const DWORD v = Initial(k, i);
                RegSetValueEx(key, ValueName(i).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4);
            }
            RegCloseKey(key);
        }
        ResetRegistryStore();
        std::error_code ec;
        fs::copy_file(fill + "/user.db", folder + "/user.db", ec);
        fs::remove_all(fill);
        if (ec) BenchMismatch("store not copied: " + ec.message());
        ::setenv("VELMORA_REGISTRY_DIR", folder.c_str(), 1);
        ResetRegistryStore();
        big = Key(KeyPath(0));
        write = Key(KeyPath(45));
    }
    ~Ours()
    {
        ResetRegistryStore();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    bool Read(HKEY key, const std::string& name, DWORD& type, DWORD& value) const
    {
        DWORD size = 4;
        return RegQueryValueEx(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
                   ERROR_SUCCESS &&
               size == 4;
    }
};

Ours& TheOurs()
{
    static Ours ours;
    return ours;
}

struct Ref {
    std::string folder;
    sqlite3* db = nullptr;
    sqlite3_stmt* write = nullptr;
    sqlite3_stmt* read = nullptr;

    Ref()
    {
        const char* tmp = std::getenv("TMPDIR");
        folder = MakeFolder(tmp && *tmp ? tmp : "/tmp");
        if (folder.empty() || sqlite3_open((folder + "/ref.db").c_str(), &db) != SQLITE_OK) {
            BenchMismatch("reference database not opened");
            return;
        }
        sqlite3_exec(db,
                     "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;"
                     "CREATE TABLE vals(key INTEGER NOT NULL, name TEXT NOT NULL, type INTEGER NOT NULL, "
                     "data BLOB NOT NULL, UNIQUE(key, name));",
                     nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db,
                           "INSERT INTO vals VALUES(?1, ?2, ?3, ?4) ON CONFLICT(key, name) DO UPDATE SET "
                           "type = excluded.type, data = excluded.data",
                           -1, &write, nullptr);
        sqlite3_prepare_v2(db, "SELECT type, data FROM vals WHERE key = ?1 AND name = ?2", -1, &read, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (int k = 0; k <= kKeys; ++k)
            for (int i = 0; i < ValuesOf(k); ++i) Write(k, ValueName(i), Initial(k, i));
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    ~Ref()
    {
        sqlite3_finalize(write);
        sqlite3_finalize(read);
        sqlite3_close(db);
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    bool Write(int key, const std::string& name, DWORD value)
    {
        sqlite3_bind_int(write, 1, key);
        sqlite3_bind_text(write, 2, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
        sqlite3_bind_int(write, 3, static_cast<int>(REG_DWORD));
        sqlite3_bind_blob(write, 4, &value, 4, SQLITE_STATIC);
        const bool ok = sqlite3_step(write) == SQLITE_DONE;
        sqlite3_reset(write);
        return ok;
    }
    bool Read(int key, const std::string& name, DWORD& type, DWORD& value)
    {
        sqlite3_bind_int(read, 1, key);
        sqlite3_bind_text(read, 2, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
        bool ok = sqlite3_step(read) == SQLITE_ROW && sqlite3_column_bytes(read, 1) == 4;
        if (ok) {
            type = static_cast<DWORD>(sqlite3_column_int(read, 0));
            std::memcpy(&value, sqlite3_column_blob(read, 1), 4);
        }
        sqlite3_reset(read);
        return ok;
    }
};

Ref& TheRef()
{
    static Ref ref;
    return ref;
}

// Both stores give the same values (a sample of the keys, names in any
// case); the key written last holds what each side's own writes left there.
void CheckSame(const char* when, std::vector<int> keys)
{
    Ours& ours = TheOurs();
    Ref& ref = TheRef();
    for (int k : keys) {
        HKEY key = k == 0 ? ours.big : ours.write;
        for (int i = 0; i < ValuesOf(k); i += 97) {
            DWORD t1 = 0, v1 = 0, t2 = 1, v2 = 1;
            std::string lower = ValueName(i);
            lower[0] = 'v';
            const bool ok = ours.Read(key, lower, t1, v1) && ref.Read(k, ValueName(i), t2, v2);
            BENCH_EXPECT(ok && t1 == t2 && v1 == v2, std::string(when) + ": " + KeyPath(k) + "\\" + ValueName(i));
        }
    }
}

void OursWrite(benchmark::State& state)
{
    Ours& ours = TheOurs();
    static const bool checked = (CheckSame("before writing", {0, 45}), true);
    benchmark::DoNotOptimize(checked);
    DWORD n = 0;
    for (auto _ : state) {
        const DWORD v = ++n;
        const std::string name = ValueName(static_cast<int>(n % kPerKey));
        if (RegSetValueEx(ours.write, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4) !=
            ERROR_SUCCESS)
            state.SkipWithError("RegSetValueEx failed");
    }
    DWORD type = 0, value = 0;
    BENCH_EXPECT(ours.Read(ours.write, ValueName(static_cast<int>(n % kPerKey)), type, value) && value == n,
                 "our last write read back");
}

void RefWrite(benchmark::State& state)
{
    Ref& ref = TheRef();
    DWORD n = 0;
    for (auto _ : state) {
        ++n;
        if (!ref.Write(45, ValueName(static_cast<int>(n % kPerKey)), n)) state.SkipWithError("write failed");
    }
    DWORD type = 0, value = 0;
    BENCH_EXPECT(ref.Read(45, ValueName(static_cast<int>(n % kPerKey)), type, value) && value == n,
                 "the reference's last write read back");
}

void OursRead(benchmark::State& state)
{
    Ours& ours = TheOurs();
    static const bool checked = (CheckSame("before reading", {0}), true);
    benchmark::DoNotOptimize(checked);
    int i = 0;
    DWORD sum = 0;
    for (auto _ : state) {
        i = (i + 7919) % kBigKey;
        DWORD type = 0, value = 0;
        if (!ours.Read(ours.big, ValueName(i), type, value)) state.SkipWithError("RegQueryValueEx failed");
        sum += value;
    }
    benchmark::DoNotOptimize(sum);
}

void RefRead(benchmark::State& state)
{
    Ref& ref = TheRef();
    int i = 0;
    DWORD sum = 0;
    for (auto _ : state) {
        i = (i + 7919) % kBigKey;
        DWORD type = 0, value = 0;
        if (!ref.Read(0, ValueName(i), type, value)) state.SkipWithError("read failed");
        sum += value;
    }
    benchmark::DoNotOptimize(sum);
}

// Opens and first reads, 20 a round.
BenchRounds OpenRounds()
{
    Ours& ours = TheOurs();
    Ref& ref = TheRef();
    constexpr int kPerRound = 20;
    // A copy that no other connection holds, in WAL mode as ours: each close is the last, as ours is.
    const std::string refFile = ref.folder + "/ref-open.db";
    std::remove(refFile.c_str());
    BENCH_EXPECT(sqlite3_exec(ref.db, ("VACUUM INTO '" + refFile + "'").c_str(), nullptr, nullptr, nullptr) == SQLITE_OK,
                 "the reference store copied");
    {
        sqlite3* db = nullptr;
        sqlite3_open(refFile.c_str(), &db);
        sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    auto oursOnce = [&] {
        ResetRegistryStore();
        HKEY key = nullptr;
        DWORD type = 0, value = 0;
        const bool ok = RegOpenKeyEx(HKEY_CURRENT_USER, KeyPath(0).c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS &&
                        ours.Read(key, ValueName(4321), type, value) && value == Initial(0, 4321);
        if (key) RegCloseKey(key);
        BENCH_EXPECT(ok, "our open and first read");
    };
    auto refOnce = [&] {
        sqlite3* db = nullptr;
        sqlite3_stmt* read = nullptr;
        bool ok = sqlite3_open_v2(refFile.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                  sqlite3_prepare_v2(db, "SELECT type, data FROM vals WHERE key = ?1 AND name = ?2", -1, &read,
                                     nullptr) == SQLITE_OK;
        if (ok) {
            const std::string name = ValueName(4321);
            sqlite3_bind_int(read, 1, 0);
            sqlite3_bind_text(read, 2, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
            DWORD value = 0;
            ok = sqlite3_step(read) == SQLITE_ROW && sqlite3_column_bytes(read, 1) == 4;
            if (ok) std::memcpy(&value, sqlite3_column_blob(read, 1), 4);
            ok = ok && value == Initial(0, 4321);
        }
        sqlite3_finalize(read);
        sqlite3_close(db);
        BENCH_EXPECT(ok, "SQLite's open and first read");
    };
    // An open of a store file changed since the last check (here: its time
    // set anew) checks the whole store, as the first open in a process does.
    ResetRegistryStore();
    ::utimensat(AT_FDCWD, (ours.folder + "/user.db").c_str(), nullptr, 0);
    const double first = BenchSeconds(oursOnce);
    std::printf("registry: open and read of a changed store (the whole store checked): %.2f ms\n", first * 1e3);
    auto rounds = TimeRounds(
        [&] {
            return BenchSeconds([&] {
                       for (int i = 0; i < kPerRound; ++i) oursOnce();
                   }) /
                   kPerRound;
        },
        [&] {
            return BenchSeconds([&] {
                       for (int i = 0; i < kPerRound; ++i) refOnce();
                   }) /
                   kPerRound;
        });
    std::remove(refFile.c_str());
    // The handles the other benchmarks use.
    ours.big = Key(KeyPath(0));
    ours.write = Key(KeyPath(45));
    return rounds;
}

const bool kRegistered = [] {
    RegisterRounds("registry_open_and_first_read/100k", 2, OpenRounds, benchmark::kMicrosecond);
    return true;
}();

}  // namespace

BENCHMARK(OursWrite)->Name("ours/registry_write/100k")->Unit(benchmark::kMicrosecond);
BENCHMARK(RefWrite)->Name("ref/registry_write/100k")->Unit(benchmark::kMicrosecond);
BENCHMARK(OursRead)->Name("ours/registry_read/10k")->Unit(benchmark::kMicrosecond);
BENCHMARK(RefRead)->Name("ref/registry_read/10k")->Unit(benchmark::kMicrosecond);
