// Fuzz target: any bytes as the user's store file (most inputs wrapped in a
// header that checks, so that the tree reader sees them), then the tree read
// through the registry calls: open, list, query and a walk that reopens every
// sub-key by the name it was listed under, as an export does.
#include <fuzzer/FuzzedDataProvider.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzFolder.h"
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

DWORD Crc32(const std::string& bytes)
{
    DWORD c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

void Put32(std::string& out, DWORD v)
{
    for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
}

void WriteStore(const std::string& bytes)
{
    FILE* f = std::fopen((Folder() + "/user.dat").c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// The walk of an export: a sub-key that reopens its parent would never end.
void Walk(HKEY key, int depth)
{
    if (depth > 600) __builtin_trap();
    DWORD subKeys = 0, values = 0, maxName = 0, maxValueName = 0, maxData = 0;
    if (RegQueryInfoKey(key, nullptr, nullptr, nullptr, &subKeys, &maxName, nullptr, &values, &maxValueName,
                        &maxData, nullptr, nullptr) != ERROR_SUCCESS)
        return;
    for (DWORD i = 0; i < values; ++i) {
        char name[300];
        DWORD length = sizeof name, type = 0, size = 0;
        if (RegEnumValue(key, i, name, &length, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) continue;
        std::vector<BYTE> data(size);
        RegQueryValueEx(key, name, nullptr, &type, data.data(), &size);
    }
    for (DWORD i = 0; i < subKeys; ++i) {
        char name[300];
        DWORD length = sizeof name;
        if (RegEnumKeyEx(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) continue;
        HKEY sub = nullptr;
        if (RegOpenKeyEx(key, name, 0, KEY_READ, &sub) != ERROR_SUCCESS) continue;
        Walk(sub, depth + 1);
        RegCloseKey(sub);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Folder();
    FuzzedDataProvider in(data, size);
    const bool raw = in.ConsumeIntegralInRange(0, 7) == 0;
    const std::string payload = in.ConsumeRemainingBytesAsString();
    if (raw) {
        WriteStore(payload);
    } else {
        std::string file = "VREG";
        Put32(file, 1);
        Put32(file, static_cast<DWORD>(payload.size()));
        Put32(file, Crc32(payload));
        WriteStore(file + payload);
    }
    ResetRegistryStore();
    Walk(HKEY_CURRENT_USER, 0);
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software", 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
        // A change is written back whole: the tree read must encode again.
        const BYTE one = 1;
        RegSetValueEx(key, "fuzz", 0, REG_BINARY, &one, 1);
        RegCloseKey(key);
        Walk(HKEY_CURRENT_USER, 0);
    }
    return 0;
}
