// Fuzz target: the user's store as any bytes (raw, a real store with bytes of
// the input written over it, or a real store with any bytes as its log), then
// Reg* calls read from the input on it, then a walk of the tree that reopens
// every sub-key by the name it was listed under, as an export does. SQLite
// must answer any damage without a crash; a store that only the calls wrote,
// even with writes failing on the way, is never damaged, and a value set
// reads back as it was set.
#include <fuzzer/FuzzedDataProvider.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzFolder.h"
#include "FileFaults.h"
#include "RegistryStore.h"

namespace {

const std::string& Folder()
{
    static const std::string folder = [] {
        const std::string made = FuzzFolder("regfuzz");
        ::setenv("VELMORA_REGISTRY_DIR", made.c_str(), 1);
        return made;
    }();
    return folder;
}

void Remove(const char* name) { ::unlink((Folder() + "/" + name).c_str()); }

// Closed first: a database and its journals go together.
void ClearStores()
{
    ResetRegistryStore();
    for (const char* f : {"user.db", "user.db-wal", "user.db-shm", "machine.db", "machine.db-wal", "machine.db-shm"})
        Remove(f);
}

void WriteStore(const std::string& bytes)
{
    FILE* f = std::fopen((Folder() + "/user.db").c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::string ReadStore()
{
    std::string bytes;
    FILE* f = std::fopen((Folder() + "/user.db").c_str(), "rb");
    if (!f) return bytes;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
    std::fclose(f);
    return bytes;
}

HKEY MakeKey(HKEY root, const char* path)
{
    HKEY key = nullptr;
    RegCreateKeyEx(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    return key;
}

void SetText(HKEY key, const char* name, const char* text)
{
    RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(std::strlen(text) + 1));
}

// A small store written by the calls, closed: the base that damage is laid on.
const std::string& GoodStore()
{
    static const std::string bytes = [] {
        ClearStores();
        HKEY a = MakeKey(HKEY_CURRENT_USER, "Software\\Velmora\\App");
        HKEY b = MakeKey(HKEY_CURRENT_USER, "Software\\Velmora\\Other\\Deep");
        for (int i = 0; i < 40; ++i) {
            const std::string n = "value" + std::to_string(i);
            SetText(i % 2 ? a : b, n.c_str(), std::string(static_cast<size_t>(i * 3), 'x').c_str());
        }
        RegCloseKey(a);
        RegCloseKey(b);
        ResetRegistryStore();
        std::string image = ReadStore();
        ClearStores();
        if (image.empty()) std::abort();
        return image;
    }();
    return bytes;
}

// The walk of an export: a sub-key that reopens its parent would never end.
void Walk(HKEY key, int depth)
{
    if (depth > 600) __builtin_trap();
    DWORD subKeys = 0, values = 0, maxName = 0, maxValueName = 0, maxData = 0;
    if (RegQueryInfoKey(key, nullptr, nullptr, nullptr, &subKeys, &maxName, nullptr, &values, &maxValueName,
                        &maxData, nullptr, nullptr) != ERROR_SUCCESS)
        return;
    for (DWORD i = 0; i < values && i < 1000; ++i) {
        char name[300];
        DWORD length = sizeof name, type = 0, size = 0;
        if (RegEnumValue(key, i, name, &length, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) continue;
        if (size > maxData) __builtin_trap();
        std::vector<BYTE> data(size);
        RegQueryValueEx(key, name, nullptr, &type, data.data(), &size);
    }
    for (DWORD i = 0; i < subKeys && i < 1000; ++i) {
        char name[300];
        DWORD length = sizeof name;
        if (RegEnumKeyEx(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) continue;
        HKEY sub = nullptr;
        if (RegOpenKeyEx(key, name, 0, KEY_READ, &sub) != ERROR_SUCCESS) continue;
        Walk(sub, depth + 1);
        RegCloseKey(sub);
    }
}

// Reg* calls read from the input on a few handles; what the calls set reads
// back as it was set.
void Calls(FuzzedDataProvider& in)
{
    std::vector<HKEY> keys = {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT};
    const REGSAM rights[] = {KEY_ALL_ACCESS, KEY_READ, KEY_WRITE, KEY_QUERY_VALUE, KEY_ENUMERATE_SUB_KEYS};
    for (int step = 0; step < 64 && in.remaining_bytes() > 0; ++step) {
        const int op = in.ConsumeIntegralInRange(0, 9);
        HKEY key = keys[in.ConsumeIntegralInRange<size_t>(0, keys.size() - 1)];
        const std::string name = in.ConsumeRandomLengthString(24);
        const char* n = name.c_str();
        switch (op) {
        case 0:
        case 1: {
            HKEY made = nullptr;
            const REGSAM access = rights[in.ConsumeIntegralInRange(0, 4)];
            const LSTATUS r = op == 0 ? RegCreateKeyEx(key, n, 0, nullptr, 0, access, nullptr, &made, nullptr)
                                      : RegOpenKeyEx(key, n, 0, access, &made);
            if (r == ERROR_SUCCESS && keys.size() < 12) keys.push_back(made);
            else if (r == ERROR_SUCCESS) RegCloseKey(made);
            break;
        }
        case 2: {
            const DWORD type = in.ConsumeIntegralInRange<DWORD>(0, 12);
            const std::string data = in.ConsumeRandomLengthString(64);
            const BYTE* p = reinterpret_cast<const BYTE*>(data.data());
            const DWORD size = static_cast<DWORD>(data.size());
            if (RegSetValueEx(key, n, 0, type, p, size) != ERROR_SUCCESS) break;
            BYTE back[64];
            DWORD got = sizeof back, gotType = 0;
            const LSTATUS r = RegQueryValueEx(key, n, nullptr, &gotType, back, &got);
            if (r == ERROR_SUCCESS && (gotType != type || got != size || std::memcmp(back, p, size) != 0))
                __builtin_trap();
            break;
        }
        case 3: {
            BYTE buf[80];
            DWORD got = in.ConsumeIntegralInRange<DWORD>(0, sizeof buf), type = 0;
            RegQueryValueEx(key, n, nullptr, &type, in.ConsumeBool() ? buf : nullptr, &got);
            break;
        }
        case 4: RegDeleteValue(key, n); break;
        case 5: RegDeleteKey(key, n); break;
        case 6:
        case 7: {
            char buf[300];
            DWORD length = in.ConsumeIntegralInRange<DWORD>(0, sizeof buf), type = 0, size = 0;
            const DWORD index = in.ConsumeIntegralInRange<DWORD>(0, 8);
            if (op == 6) RegEnumKeyEx(key, index, buf, &length, nullptr, nullptr, nullptr, nullptr);
            else RegEnumValue(key, index, buf, &length, nullptr, &type, nullptr, &size);
            if (length > sizeof buf) __builtin_trap();
            break;
        }
        case 8: {
            DWORD counts[6] = {};
            RegQueryInfoKey(key, nullptr, nullptr, nullptr, &counts[0], &counts[1], nullptr, &counts[2], &counts[3],
                            &counts[4], nullptr, nullptr);
            break;
        }
        default:
            if (keys.size() > 3) {
                RegCloseKey(keys.back());
                keys.pop_back();
            }
            break;
        }
    }
    for (size_t i = 3; i < keys.size(); ++i) RegCloseKey(keys[i]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Folder();
    const std::string& good = GoodStore();
    FuzzedDataProvider in(data, size);
    const int mode = in.ConsumeIntegralInRange(0, 4);
    ClearStores();
    if (mode == 0) {
        // Raw bytes as the database.
        WriteStore(in.ConsumeRandomLengthString(1 << 16));
    } else if (mode == 1) {
        // The real store with input bytes laid over it here and there.
        std::string image = good;
        for (int patches = in.ConsumeIntegralInRange(1, 8); patches > 0 && in.remaining_bytes() > 0; --patches) {
            const size_t at = in.ConsumeIntegralInRange<size_t>(0, image.size() - 1);
            const std::string bytes = in.ConsumeRandomLengthString(16);
            image.replace(at, std::min(bytes.size(), image.size() - at), bytes.substr(0, image.size() - at));
        }
        if (in.ConsumeBool()) image.resize(in.ConsumeIntegralInRange<size_t>(0, image.size()));
        WriteStore(image);
    } else if (mode == 2) {
        WriteStore(good);
    } else if (mode == 4) {
        // The real store with input bytes as its write-ahead log.
        WriteStore(good);
        FILE* f = std::fopen((Folder() + "/user.db-wal").c_str(), "wb");
        if (!f) std::abort();
        const std::string wal = in.ConsumeRandomLengthString(1 << 16);
        std::fwrite(wal.data(), 1, wal.size(), f);
        std::fclose(f);
    }
    // mode 3: no store yet; writes may fail part way.
    const bool failing = mode == 3 && in.ConsumeBool();
    if (failing) FileFaults::FailWritesAfter(in.ConsumeIntegralInRange<ULONGLONG>(0, 20000));
    Calls(in);
    FileFaults::Off();
    Walk(HKEY_CURRENT_USER, 0);
    Walk(HKEY_LOCAL_MACHINE, 0);
    if (mode == 2 || mode == 3) {
        // Only the calls wrote these stores: never damaged, even by a failed
        // write, closed and opened again.
        ResetRegistryStore();
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            DWORD n = 0;
            if (RegQueryInfoKey(root, nullptr, nullptr, nullptr, &n, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr) == static_cast<LSTATUS>(ERROR_BADDB))
                __builtin_trap();
        }
    }
    return 0;
}
