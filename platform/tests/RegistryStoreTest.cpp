#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "FileFaults.h"
#include "FileTestSupport.h"
#include "RegistryStore.h"

namespace {

// A private store folder for one test.
class Sandbox {
public:
    Sandbox()
    {
        ::setenv("VELMORA_REGISTRY_DIR", m_folder.Linux("registry").c_str(), 1);
        ResetRegistryStore();
    }
    ~Sandbox()
    {
        FileFaults::Off();
        ::unsetenv("VELMORA_REGISTRY_DIR");
        ResetRegistryStore();
    }
    const TestFolder& Folder() const { return m_folder; }
    std::string Store(const char* name) const { return m_folder.Get(std::string("registry/") + name); }

private:
    TestFolder m_folder;
};

HKEY Create(HKEY root, const char* path, REGSAM access = KEY_ALL_ACCESS, DWORD* disposition = nullptr)
{
    HKEY key = nullptr;
    const LSTATUS r = RegCreateKeyEx(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key,
                                     disposition);
    return r == ERROR_SUCCESS ? key : nullptr;
}

LSTATUS SetText(HKEY key, const char* name, const char* text)
{
    return RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                         static_cast<DWORD>(std::strlen(text) + 1));
}

// The text value, or "<error n>".
std::string Text(HKEY key, const char* name)
{
    char buf[256];
    DWORD size = sizeof buf, type = 0;
    const LSTATUS r = RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    if (r != ERROR_SUCCESS) return "<error " + std::to_string(r) + ">";
    return std::string(buf, size ? size - 1 : 0);
}

std::string SubKeys(HKEY key)
{
    std::string out;
    char name[256];
    for (DWORD i = 0;; ++i) {
        DWORD n = sizeof name;
        const LSTATUS r = RegEnumKeyEx(key, i, name, &n, nullptr, nullptr, nullptr, nullptr);
        if (r == ERROR_NO_MORE_ITEMS) break;
        if (r != ERROR_SUCCESS) return out + "<error " + std::to_string(r) + ">";
        out += std::string(name, n) + "|";
    }
    return out;
}

std::string Values(HKEY key)
{
    std::string out;
    char name[256];
    for (DWORD i = 0;; ++i) {
        DWORD n = sizeof name;
        DWORD type = 0;
        const LSTATUS r = RegEnumValue(key, i, name, &n, nullptr, &type, nullptr, nullptr);
        if (r == ERROR_NO_MORE_ITEMS) break;
        if (r != ERROR_SUCCESS) return out + "<error " + std::to_string(r) + ">";
        out += std::string(name, n) + ":" + std::to_string(type) + "|";
    }
    return out;
}

}  // namespace

TEST(RegistryStore, KeysAndValues)
{
    Sandbox box;
    DWORD disposition = 0;
    HKEY app = Create(HKEY_CURRENT_USER, "Software\\Velmora\\App", KEY_ALL_ACCESS, &disposition);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    HKEY again = Create(HKEY_CURRENT_USER, "SOFTWARE\\velmora\\APP\\", KEY_ALL_ACCESS, &disposition);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    for (const char* sub : {"beta", "Alpha", "gamma", "Delta", "_x"}) RegCloseKey(Create(app, sub));
    EXPECT_EQ(SetText(app, "Zeta", "1"), ERROR_SUCCESS);
    EXPECT_EQ(SetText(app, "", "default"), ERROR_SUCCESS);
    const BYTE odd[] = {1, 2, 3};
    EXPECT_EQ(RegSetValueEx(app, "Odd", 0, 42, odd, 3), ERROR_SUCCESS);
    EXPECT_EQ(SetText(app, "alpha", "2"), ERROR_SUCCESS);
    EXPECT_EQ(SetText(again, "ZETA", "3"), ERROR_SUCCESS);  // same value, name kept

    HKEY read = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "software\\VELMORA\\app", 0, KEY_READ, &read), ERROR_SUCCESS);
    HKEY noValues = nullptr;
    ASSERT_EQ(RegOpenKeyEx(app, "Delta", 0, KEY_ENUMERATE_SUB_KEYS, &noValues), ERROR_SUCCESS);
    HKEY missing = reinterpret_cast<HKEY>(std::uintptr_t{0x999});

    struct Case {
        const char* name;
        std::function<std::string()> call;
        std::string want;
    };
    auto code = [](LSTATUS r) { return std::to_string(r); };
    const Case cases[] = {
        {"sub-keys in case-blind order, case kept", [&] { return SubKeys(read); }, "Alpha|beta|Delta|gamma|_x|"},
        {"values in creation order", [&] { return Values(read); }, "Zeta:1|:1|Odd:42|alpha:1|"},
        {"a name in other case reads the value", [&] { return Text(read, "zeta"); }, "3"},
        {"the default value", [&] { return Text(read, nullptr); }, "default"},
        {"a missing value", [&] { return Text(read, "none"); }, "<error 2>"},
        {"a missing key", [&] {
             HKEY k = nullptr;
             return code(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\None", 0, KEY_READ, &k));
         }, "2"},
        {"a path starting with a backslash", [&] {
             HKEY k = nullptr;
             return code(RegOpenKeyEx(HKEY_CURRENT_USER, "\\Software", 0, KEY_READ, &k));
         }, "161"},
        {"other types keep their bytes", [&] {
             BYTE b[8] = {};
             DWORD size = sizeof b, type = 0;
             const LSTATUS r = RegQueryValueEx(read, "Odd", nullptr, &type, b, &size);
             return code(r) + " " + std::to_string(type) + " " + std::to_string(size) + " " + std::to_string(b[2]);
         }, "0 42 3 3"},
        {"a buffer too small gives 234 and the size", [&] {
             BYTE b[1];
             DWORD size = 1, type = 0;
             const LSTATUS r = RegQueryValueEx(read, "Odd", nullptr, &type, b, &size);
             return code(r) + " " + std::to_string(type) + " " + std::to_string(size);
         }, "234 42 3"},
        {"the size alone", [&] {
             DWORD size = 0;
             const LSTATUS r = RegQueryValueEx(read, "Zeta", nullptr, nullptr, nullptr, &size);
             return code(r) + " " + std::to_string(size);
         }, "0 2"},
        {"a name longer than the enumeration buffer", [&] {
             char n[3];
             DWORD len = sizeof n;
             return code(RegEnumKeyEx(read, 0, n, &len, nullptr, nullptr, nullptr, nullptr));
         }, "234"},
        {"no more items", [&] {
             char n[16];
             DWORD len = sizeof n;
             return code(RegEnumValue(read, 4, n, &len, nullptr, nullptr, nullptr, nullptr));
         }, "259"},
        {"counts", [&] {
             DWORD subs = 0, values = 0, maxSub = 0, maxName = 0, maxData = 0;
             const LSTATUS r = RegQueryInfoKey(read, nullptr, nullptr, nullptr, &subs, &maxSub, nullptr, &values,
                                               &maxName, &maxData, nullptr, nullptr);
             return code(r) + " " + std::to_string(subs) + " " + std::to_string(maxSub) + " " +
                    std::to_string(values) + " " + std::to_string(maxName) + " " + std::to_string(maxData);
         }, "0 5 5 4 5 8"},
        {"a write through a key opened for reading", [&] { return code(SetText(read, "w", "x")); }, "5"},
        {"a delete through a key opened for reading", [&] { return code(RegDeleteValue(read, "Zeta")); }, "5"},
        {"a key deleted through a key opened for reading", [&] { return code(RegDeleteKey(read, "beta")); }, "5"},
        {"a key created through a key opened for reading", [&] {
             HKEY k = nullptr;
             return code(RegCreateKeyEx(read, "New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr));
         }, "5"},
        {"a query without query rights", [&] { return Text(noValues, "x"); }, "<error 5>"},
        {"a closed handle", [&] { return code(RegCloseKey(missing)); }, "6"},
        {"a key with sub-keys is not deleted", [&] {
             RegCloseKey(Create(app, "Delta\\Inner"));
             return code(RegDeleteKey(app, "Delta"));
         }, "5"},
        {"a deleted key's handle", [&] {
             RegDeleteKey(app, "Delta\\Inner");
             const LSTATUS r = RegDeleteKey(app, "DELTA");
             return code(r) + " " + SubKeys(noValues);
         }, "0 <error 1018>"},
        {"the value deleted", [&] {
             const LSTATUS r = RegDeleteValue(app, "ALPHA");
             return code(r) + " " + Values(read);
         },
         "0 Zeta:1|:1|Odd:42|"},
        {"a missing value deleted", [&] { return code(RegDeleteValue(app, "ALPHA")); }, "2"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.call(), c.want) << c.name;
    for (HKEY k : {app, again, read, noValues}) EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
}

TEST(RegistryStore, RootsAndFiles)
{
    Sandbox box;
    HKEY classes = Create(HKEY_CLASSES_ROOT, ".vlx");
    ASSERT_NE(classes, nullptr);
    EXPECT_EQ(SetText(classes, "", "Velmora.Doc"), ERROR_SUCCESS);
    HKEY machine = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Classes\\.VLX", 0, KEY_READ, &machine), ERROR_SUCCESS);
    EXPECT_EQ(Text(machine, ""), "Velmora.Doc");
    HKEY users = Create(HKEY_USERS, "u");
    HKEY config = Create(HKEY_CURRENT_CONFIG, "c");
    ASSERT_NE(users, nullptr);
    ASSERT_NE(config, nullptr);
    HKEY user = Create(HKEY_CURRENT_USER, "Software");
    EXPECT_EQ(SetText(user, "v", "1"), ERROR_SUCCESS);

    EXPECT_EQ(SubKeys(HKEY_LOCAL_MACHINE), "Software|");
    EXPECT_EQ(SubKeys(HKEY_USERS), "u|");
    EXPECT_EQ(SubKeys(HKEY_CURRENT_CONFIG), "c|");
    EXPECT_EQ(SubKeys(HKEY_CURRENT_USER), "Software|");
    EXPECT_EQ(SubKeys(HKEY_CLASSES_ROOT), ".vlx|");
    EXPECT_EQ(box.Folder().List("registry"),
              (std::vector<std::string>{"machine.dat", "machine.dat.lock", "user.dat", "user.dat.lock"}));
    EXPECT_EQ(box.Store("user.dat").substr(0, 4), "VREG");

    for (HKEY empty : {HKEY_PERFORMANCE_DATA, HKEY_DYN_DATA}) {
        HKEY k = nullptr;
        EXPECT_EQ(RegOpenKeyEx(empty, "x", 0, KEY_READ, &k), static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND));
        EXPECT_EQ(RegCreateKeyEx(empty, "x", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
                  static_cast<LSTATUS>(ERROR_ACCESS_DENIED));
        EXPECT_EQ(SetText(empty, "v", "x"), static_cast<LSTATUS>(ERROR_ACCESS_DENIED));
        EXPECT_EQ(SubKeys(empty), "");
    }
    for (HKEY k : {classes, machine, users, config, user}) RegCloseKey(k);

    // Another process reads what one wrote, and the other way round.
    HKEY shared = Create(HKEY_CURRENT_USER, "Software\\Shared");
    EXPECT_EQ(Text(shared, "fromChild"), "<error 2>");  // cached before the child writes
    EXPECT_EQ(InChild([] {
                  HKEY k = Create(HKEY_CURRENT_USER, "Software\\Shared");
                  const bool ok = k && SetText(k, "fromChild", "written by the child") == ERROR_SUCCESS &&
                                  Text(k, "fromParent") == "<error 2>";
                  return ok ? 0 : 1;
              }),
              0);
    EXPECT_EQ(Text(shared, "fromChild"), "written by the child");
    EXPECT_EQ(SetText(shared, "fromParent", "p"), ERROR_SUCCESS);
    EXPECT_EQ(InChild([] {
                  HKEY k = nullptr;
                  RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Shared", 0, KEY_READ, &k);
                  return Text(k, "fromParent") == "p" && Text(k, "fromChild") == "written by the child" ? 0 : 1;
              }),
              0);
    RegCloseKey(shared);
}

TEST(RegistryStore, DamagedFilesAndFailedWrites)
{
    Sandbox box;
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Kept");
    ASSERT_NE(key, nullptr);
    ASSERT_EQ(SetText(key, "v", "value"), ERROR_SUCCESS);
    RegCloseKey(key);
    const std::string good = box.Store("user.dat");

    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"truncated", good.substr(0, good.size() - 3)},
        {"header only", good.substr(0, 16)},
        {"one byte changed", [&] {
             std::string b = good;
             b[b.size() - 2] ^= 0x20;
             return b;
         }()},
        {"not a store", "[HKEY_CURRENT_USER]\r\n"},
        {"longer than its header says", good + "x"},
    };
    for (const Case& c : cases) {
        box.Folder().Put("registry/user.dat", c.bytes);
        HKEY k = nullptr;
        EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Kept", 0, KEY_READ, &k),
                  static_cast<LSTATUS>(ERROR_BADDB))
            << c.name;
        EXPECT_EQ(SetText(HKEY_CURRENT_USER, "w", "x"), static_cast<LSTATUS>(ERROR_BADDB)) << c.name;
        EXPECT_EQ(SubKeys(HKEY_CURRENT_USER), "<error 1009>") << c.name;
        EXPECT_EQ(box.Store("user.dat"), c.bytes) << c.name << ": left as it was";
    }

    // A write that fails leaves the old file and forgets the change.
    box.Folder().Put("registry/user.dat", good);
    HKEY kept = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Kept", 0, KEY_ALL_ACCESS, &kept), ERROR_SUCCESS);
    FileFaults::FailWritesAfter(10);
    EXPECT_EQ(SetText(kept, "v", "changed"), static_cast<LSTATUS>(ERROR_CANTWRITE));
    FileFaults::Off();
    EXPECT_EQ(box.Store("user.dat"), good);
    EXPECT_EQ(Text(kept, "v"), "value");
    EXPECT_EQ(box.Folder().List("registry"), (std::vector<std::string>{"user.dat", "user.dat.lock"}));
    RegCloseKey(kept);
}

namespace {

// The store's header CRC-32, bitwise, to write damaged files that pass it.
DWORD BitwiseCrc32(const std::string& bytes)
{
    DWORD c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

// A store file with from replaced by to (same length), its CRC made to match.
std::string Patched(std::string file, const std::string& from, const std::string& to)
{
    const size_t at = file.find(from, 16);
    if (at == std::string::npos || from.size() != to.size()) return {};
    file.replace(at, from.size(), to);
    const DWORD crc = BitwiseCrc32(file.substr(16));
    for (int i = 0; i < 4; ++i) file[12 + i] = static_cast<char>(crc >> (8 * i));
    return file;
}

}  // namespace

TEST(RegistryStore, NamesHoldingAZeroAreDamage)
{
    // Such a sub-key name reads back as its parent's path: walks of the tree
    // would reopen the parent for ever.
    Sandbox box;
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Q1x");
    ASSERT_NE(key, nullptr);
    ASSERT_EQ(SetText(key, "Q2x", "value"), ERROR_SUCCESS);
    RegCloseKey(key);
    const std::string good = box.Store("user.dat");

    struct Case {
        const char* name;
        std::string bytes;
        LSTATUS want;
    };
    const Case cases[] = {
        {"a control character is a name", Patched(good, "Q1x", std::string("Q\x01x")), ERROR_SUCCESS},
        {"a sub-key name holding a zero", Patched(good, "Q1x", std::string("\0", 1) + "1x"), ERROR_BADDB},
        {"a zero inside a sub-key name", Patched(good, "Q1x", std::string("Q\0x", 3)), ERROR_BADDB},
        {"a value name holding a zero", Patched(good, "Q2x", std::string("Q\0x", 3)), ERROR_BADDB},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.bytes.empty()) << c.name;
        box.Folder().Put("registry/user.dat", c.bytes);
        HKEY k = nullptr;
        EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &k), static_cast<LSTATUS>(c.want))
            << c.name;
        if (k) RegCloseKey(k);
        EXPECT_EQ(box.Store("user.dat"), c.bytes) << c.name << ": left as it was";
    }
}

TEST(RegistryStore, AFileRewrittenInPlaceIsReadAgain)
{
    // Another writer may leave a file with the inode, size and time stamp of
    // the one read before (an inode used again within one clock tick).
    Sandbox box;
    struct Case {
        const char* name;
        const char* cached;   // the value read before
        const char* written;  // the value of the file that takes its place
    };
    const Case cases[] = {
        {"same size, other text", "aaaaa", "bbbbb"},
        {"other digits", "0123", "9876"},
    };
    const std::string path = box.Folder().Linux("registry/user.dat");
    for (const Case& c : cases) {
        HKEY key = Create(HKEY_CURRENT_USER, "Software\\Kept");
        ASSERT_NE(key, nullptr) << c.name;
        ASSERT_EQ(SetText(key, "v", c.written), ERROR_SUCCESS) << c.name;
        const std::string written = box.Store("user.dat");
        ASSERT_EQ(SetText(key, "v", c.cached), ERROR_SUCCESS) << c.name;
        ASSERT_EQ(Text(key, "v"), c.cached) << c.name;

        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0) << c.name;
        box.Folder().Put("registry/user.dat", written);
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << c.name;
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0) << c.name;
        ASSERT_EQ(after.st_ino, before.st_ino) << c.name;
        ASSERT_EQ(after.st_size, before.st_size) << c.name;

        EXPECT_EQ(Text(key, "v"), c.written) << c.name;
        RegCloseKey(key);
    }
}

TEST(RegistryStore, FolderSetting)
{
    const char* saved[] = {std::getenv("VELMORA_REGISTRY_DIR"), std::getenv("XDG_DATA_HOME"), std::getenv("HOME")};
    const std::string keep[] = {saved[0] ? saved[0] : "", saved[1] ? saved[1] : "", saved[2] ? saved[2] : ""};
    struct Case {
        const char* name;
        const char* dir;
        const char* xdg;
        const char* home;
        std::string want;
    };
    const Case cases[] = {
        {"the setting", "/srv/reg/", "/x", "/h", "/srv/reg"},
        {"XDG data folder", nullptr, "/data", "/h", "/data/velmora/registry"},
        {"a relative XDG folder is ignored", nullptr, "data", "/h", "/h/.local/share/velmora/registry"},
        {"home", nullptr, nullptr, "/h", "/h/.local/share/velmora/registry"},
        {"nothing", nullptr, nullptr, nullptr, ""},
    };
    auto set = [](const char* name, const char* value) {
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    };
    for (const Case& c : cases) {
        set("VELMORA_REGISTRY_DIR", c.dir);
        set("XDG_DATA_HOME", c.xdg);
        set("HOME", c.home);
        ResetRegistryStore();
        EXPECT_EQ(GetRegistryStoreFolder(), c.want) << c.name;
    }
    HKEY k = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &k), static_cast<LSTATUS>(ERROR_CANTOPEN));
    set("VELMORA_REGISTRY_DIR", saved[0] ? keep[0].c_str() : nullptr);
    set("XDG_DATA_HOME", saved[1] ? keep[1].c_str() : nullptr);
    set("HOME", saved[2] ? keep[2].c_str() : nullptr);
    ResetRegistryStore();
}
