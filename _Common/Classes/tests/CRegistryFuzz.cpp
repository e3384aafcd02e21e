// Fuzz target: any bytes as a "REGEDIT4" file, imported into a private store;
// what was imported is exported, and the export imports into an empty store
// and exports the same bytes again.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "CRegistry.h"
#include "PathMap.h"
#include "../../../platform/tests/FuzzFolder.h"

namespace {

const std::string& Folder()
{
    static const std::string folder = [] {
        const std::string made = FuzzFolder("regeditfuzz");
        ::setenv("VELMORA_REGISTRY_DIR", (made + "/registry").c_str(), 1);
        return made;
    }();
    return folder;
}

void EmptyStore()
{
    ResetRegistryStore();  // closed first: the databases and their journals go together
    for (const char* file : {"user.db", "user.db-wal", "user.db-shm", "machine.db", "machine.db-wal", "machine.db-shm"})
        ::unlink((Folder() + "/registry/" + file).c_str());
}

void Write(const std::string& name, const std::string& bytes)
{
    FILE* f = std::fopen((Folder() + "/" + name).c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::string Read(const std::string& name)
{
    std::string bytes;
    FILE* f = std::fopen((Folder() + "/" + name).c_str(), "rb");
    if (!f) return bytes;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
    std::fclose(f);
    return bytes;
}

// The export of the user's tree, or "" when it fails.
std::string Export(const char* name)
{
    CRegistry reg(HKEY_CURRENT_USER, KEY_ALL_ACCESS);
    if (!reg.Open(HKEY_CURRENT_USER, "", KEY_ALL_ACCESS)) return {};
    if (!reg.ExportToFile(UnmapPath(Folder() + "/" + name))) return {};
    CStringArray found;
    FindKeysWithValue(HKEY_CURRENT_USER, "", "", "x", found);
    return Read(name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EmptyStore();
    Write("in.reg", std::string(reinterpret_cast<const char*>(data), size));
    CRegistry::ImportRegFile(UnmapPath(Folder() + "/in.reg"));
    const std::string first = Export("first.reg");
    if (first.empty()) return 0;
    EmptyStore();
    // Only a section past the import's 32,767 characters may be refused.
    if (!CRegistry::ImportRegFile(UnmapPath(Folder() + "/first.reg"))) {
        if (first.size() < 32000) __builtin_trap();
        return 0;
    }
    if (Export("second.reg") != first) __builtin_trap();
    return 0;
}
