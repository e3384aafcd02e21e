/*
 * Tests the registry store through the Reg* calls, each test inside a Sandbox whose folder is
 * passed to the store through VELMORA_REGISTRY_DIR. The helpers below turn results into strings: a
 * text value, sub-keys or values joined with "|", or "<error n>". That lets a table of named cases
 * compare each call with one expected string. Damage tests close the store with
 * ResetRegistryStore, change the file through SQLite or raw bytes, expect the calls to fail, and
 * then check that the file is byte for byte as damaged. InChild runs calls in another process, and
 * FileFaults fails writes or ends the process part way through a write.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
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
    // m_folder is built before this body runs, so the variable names this test's folder. The reset
    // closes whatever store was open, so the next call opens the stores here.
    Sandbox()
    {
        ::setenv("VELMORA_REGISTRY_DIR", m_folder.Linux("registry").c_str(), 1);
        ResetRegistryStore();
    }
    // Faults go off before the reset, so neither the closing of the stores nor a later test runs
    // with a fault a test left armed.
    ~Sandbox()
    {
        FileFaults::Off();
        ::unsetenv("VELMORA_REGISTRY_DIR");
        ResetRegistryStore();
    }
    const TestFolder& Folder() const { return m_folder; }
    // The whole content of a file in the store folder, used to compare a store byte for byte
    // before and after calls.
    std::string Store(const char* name) const { return m_folder.Get(std::string("registry/") + name); }

private:
    TestFolder m_folder;
};

// Gives nullptr on any failure, so callers can assert on the handle alone. disposition, when
// given, tells whether the key was made or already there.
HKEY Create(HKEY root, const char* path, REGSAM access = KEY_ALL_ACCESS, DWORD* disposition = nullptr)
{
    HKEY key = nullptr;
    const LSTATUS r = RegCreateKeyEx(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key,
                                     disposition);
    return r == ERROR_SUCCESS ? key : nullptr;
}

// The size counts the terminating zero, and Text drops it again on reading.
LSTATUS SetText(HKEY key, const char* name, const char* text)
{
    return RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                         static_cast<DWORD>(std::strlen(text) + 1));
}

// The text value, or "<error n>".
std::string Text(HKEY key, const char* name)
{
    // A value longer than 255 bytes plus its zero does not fit here; Text then gives the query's
    // error string.
    char buf[256];
    DWORD size = sizeof buf, type = 0;
    const LSTATUS r = RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    if (r != ERROR_SUCCESS) return "<error " + std::to_string(r) + ">";
    // size includes the stored zero, so one byte is dropped. For example, "3" written by SetText
    // reads back with size 2 and gives "3". A size of zero gives an empty string.
    return std::string(buf, size ? size - 1 : 0);
}

// Lists each sub-key as "name|" by index until no more items. Any other error is appended after
// the names listed so far, so a test sees both how far the listing got and the code.
std::string SubKeys(HKEY key)
{
    std::string out;
    char name[256];
    for (DWORD i = 0;; ++i) {
        // Reset on each pass, since the call writes the name's length back into n.
        DWORD n = sizeof name;
        const LSTATUS r = RegEnumKeyEx(key, i, name, &n, nullptr, nullptr, nullptr, nullptr);
        if (r == ERROR_NO_MORE_ITEMS) break;
        if (r != ERROR_SUCCESS) return out + "<error " + std::to_string(r) + ">";
        out += std::string(name, n) + "|";
    }
    return out;
}

// Like SubKeys, but each entry is "name:type|" with the type as a number.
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
    // Other case and a trailing backslash still reach the same key, so this create reports that it
    // opened an existing one.
    HKEY again = Create(HKEY_CURRENT_USER, "SOFTWARE\\velmora\\APP\\", KEY_ALL_ACCESS, &disposition);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    // Five sub-keys in mixed case. In the order expected below, "_x" comes after the letters,
    // which is where upper-case comparison puts it.
    for (const char* sub : {"beta", "Alpha", "gamma", "Delta", "_x"}) RegCloseKey(Create(app, sub));
    EXPECT_EQ(SetText(app, "Zeta", "1"), ERROR_SUCCESS);
    EXPECT_EQ(SetText(app, "", "default"), ERROR_SUCCESS);
    const BYTE odd[] = {1, 2, 3};
    // Type 42 is used by nothing else here; the store keeps it and the three bytes as given.
    EXPECT_EQ(RegSetValueEx(app, "Odd", 0, 42, odd, 3), ERROR_SUCCESS);
    EXPECT_EQ(SetText(app, "alpha", "2"), ERROR_SUCCESS);
    // ZETA matches Zeta case-blind, so this replaces that value's data with "3" while the listed
    // name stays Zeta.
    EXPECT_EQ(SetText(again, "ZETA", "3"), ERROR_SUCCESS);  // same value, name kept

    HKEY read = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "software\\VELMORA\\app", 0, KEY_READ, &read), ERROR_SUCCESS);
    HKEY noValues = nullptr;
    // Opened with enumeration rights only, for the query-rights case. It is also the handle later
    // left on the deleted Delta.
    ASSERT_EQ(RegOpenKeyEx(app, "Delta", 0, KEY_ENUMERATE_SUB_KEYS, &noValues), ERROR_SUCCESS);
    // A handle value that no open returned.
    HKEY missing = reinterpret_cast<HKEY>(std::uintptr_t{0x999});

    struct Case {
        const char* name;
        std::function<std::string()> call;
        std::string want;
    };
    auto code = [](LSTATUS r) { return std::to_string(r); };
    // The cases run in this order against one store, and some of them change it. Delta is deleted
    // late, and alpha is deleted just before a case that expects it gone. Moving or removing a
    // case therefore changes what later cases see.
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
             // Expects "0 5 5 4 5 8": five sub-keys whose longest names (Alpha, Delta, gamma) have
             // 5 characters, and four values whose longest name, alpha, has 5. The longest data is
             // "default" plus its zero, 8 bytes.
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
             // Inner gives Delta a sub-key, which makes the delete of Delta fail.
             RegCloseKey(Create(app, "Delta\\Inner"));
             return code(RegDeleteKey(app, "Delta"));
         }, "5"},
        {"a deleted key's handle", [&] {
             // Once Inner is gone, Delta can be deleted. noValues, opened on Delta earlier, then
             // fails to list.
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
    // Each handle closes without error, including noValues on the deleted key.
    for (HKEY k : {app, again, read, noValues}) EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
}

TEST(RegistryStore, RootsAndFiles)
{
    Sandbox box;
    HKEY classes = Create(HKEY_CLASSES_ROOT, ".vlx");
    ASSERT_NE(classes, nullptr);
    EXPECT_EQ(SetText(classes, "", "Velmora.Doc"), ERROR_SUCCESS);
    HKEY machine = nullptr;
    // The key made under the classes root is found, in other case, under the machine root's
    // Software\Classes.
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Classes\\.VLX", 0, KEY_READ, &machine), ERROR_SUCCESS);
    EXPECT_EQ(Text(machine, ""), "Velmora.Doc");
    HKEY users = Create(HKEY_USERS, "u");
    HKEY config = Create(HKEY_CURRENT_CONFIG, "c");
    ASSERT_NE(users, nullptr);
    ASSERT_NE(config, nullptr);
    HKEY user = Create(HKEY_CURRENT_USER, "Software");
    EXPECT_EQ(SetText(user, "v", "1"), ERROR_SUCCESS);

    // The machine root lists only Software, so the classes key lies below it. The users and
    // current-config keys are not listed there.
    EXPECT_EQ(SubKeys(HKEY_LOCAL_MACHINE), "Software|");
    EXPECT_EQ(SubKeys(HKEY_USERS), "u|");
    EXPECT_EQ(SubKeys(HKEY_CURRENT_CONFIG), "c|");
    EXPECT_EQ(SubKeys(HKEY_CURRENT_USER), "Software|");
    EXPECT_EQ(SubKeys(HKEY_CLASSES_ROOT), ".vlx|");

    // These two roots hold nothing: an open finds no key, and a create or a set is refused.
    for (HKEY empty : {HKEY_PERFORMANCE_DATA, HKEY_DYN_DATA}) {
        HKEY k = nullptr;
        EXPECT_EQ(RegOpenKeyEx(empty, "x", 0, KEY_READ, &k), static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND));
        EXPECT_EQ(RegCreateKeyEx(empty, "x", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
                  static_cast<LSTATUS>(ERROR_ACCESS_DENIED));
        EXPECT_EQ(SetText(empty, "v", "x"), static_cast<LSTATUS>(ERROR_ACCESS_DENIED));
        EXPECT_EQ(SubKeys(empty), "");
    }
    for (HKEY k : {classes, machine, users, config, user}) RegCloseKey(k);

    // Two databases, private to the user; closed, they are whole without
    // their journals.
    ResetRegistryStore();
    // After the reset there are just the two databases: no file for the users or current-config
    // roots, and no journal.
    EXPECT_EQ(box.Folder().List("registry"), (std::vector<std::string>{"machine.db", "user.db"}));
    for (const char* file : {"user.db", "machine.db"}) {
        // Every SQLite database begins with these 16 bytes, the text and its zero.
        EXPECT_EQ(box.Store(file).substr(0, 16), std::string("SQLite format 3\0", 16)) << file;
        struct stat st {};
        ASSERT_EQ(::stat(box.Folder().Linux(std::string("registry/") + file).c_str(), &st), 0) << file;
        // Only the owner may read or write either file.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
    }
    // After the reset the store reopens from the files alone and still lists the classes key.
    EXPECT_EQ(SubKeys(HKEY_CLASSES_ROOT), ".vlx|") << "read again";

    // Another process reads what one wrote, and the other way round.
    HKEY shared = Create(HKEY_CURRENT_USER, "Software\\Shared");
    // Because the parent reads first, its later read must show the child's write rather than
    // anything it saw here.
    EXPECT_EQ(Text(shared, "fromChild"), "<error 2>");  // open before the child writes
    // The child writes and also checks that the parent's value is not there yet. InChild gives
    // back its return value, which is 0 when both checks held.
    EXPECT_EQ(InChild([] {
                  HKEY k = Create(HKEY_CURRENT_USER, "Software\\Shared");
                  const bool ok = k && SetText(k, "fromChild", "written by the child") == ERROR_SUCCESS &&
                                  Text(k, "fromParent") == "<error 2>";
                  return ok ? 0 : 1;
              }),
              0);
    EXPECT_EQ(Text(shared, "fromChild"), "written by the child");
    EXPECT_EQ(SetText(shared, "fromParent", "p"), ERROR_SUCCESS);
    // A new process, opening the key for reading only, sees the values written by both processes.
    EXPECT_EQ(InChild([] {
                  HKEY k = nullptr;
                  RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Shared", 0, KEY_READ, &k);
                  return Text(k, "fromParent") == "p" && Text(k, "fromChild") == "written by the child" ? 0 : 1;
              }),
              0);
    RegCloseKey(shared);
}

TEST(RegistryStore, NamesAreData)
{
    // Names reach the database as bound bytes: quotes, percent signs and
    // bytes above 127 are names like any other, case-blind in code page 1252.
    Sandbox box;
    // A key name with quotes, a semicolon and a comment marker, made like any other name.
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\It's \"quoted\"; --");
    ASSERT_NE(key, nullptr);
    const std::string longKey(255, 'k');
    const std::string longValue(16383, 'v');
    struct Case {
        const char* name;
        std::string set;   // the name written
        std::string read;  // the name read back
        std::string want;
    };
    // Each value is written under one spelling and read under another that differs from it only in
    // case. The want text also serves as the data written.
    const Case cases[] = {
        {"a quote", "a'b", "A'B", "quote"},
        {"SQL", "x'); DELETE FROM vals; --", "X'); delete from VALS; --", "sql"},
        {"percent and underscore", "%_", "%_", "like"},
        {"an accented capital", "\xC9t\xE9", "\xE9T\xC9", "accent"},
        {"the longest value name", longValue, longValue, "long"},
    };
    // All values are set before any is read, so a name that reached the wrong value would show up
    // as another case's data.
    for (const Case& c : cases) EXPECT_EQ(SetText(key, c.set.c_str(), c.want.c_str()), ERROR_SUCCESS) << c.name;
    for (const Case& c : cases) EXPECT_EQ(Text(key, c.read.c_str()), c.want) << c.name;
    EXPECT_EQ(Text(key, "%"), "<error 2>") << "no pattern matching";
    EXPECT_EQ(Text(key, "\xC9T"), "<error 2>") << "no prefix matching";
    // A value name of 16384 characters, one more than the longest accepted above, is refused.
    EXPECT_EQ(SetText(key, (longValue + "v").c_str(), "x"), static_cast<LSTATUS>(ERROR_INVALID_PARAMETER));
    HKEY sub = Create(key, longKey.c_str());
    ASSERT_NE(sub, nullptr);
    // Key names likewise: one key whatever the case, listed as first written.
    DWORD disposition = 0;
    // Three spellings that differ only in case. The first makes the key and the others open it, so
    // the disposition left is that of the last one.
    for (const char* name : {"\xC9t\xE9", "\xE9T\xC9", "\xC9T\xC9"}) {
        HKEY accented = Create(key, name, KEY_ALL_ACCESS, &disposition);
        ASSERT_NE(accented, nullptr) << name;
        RegCloseKey(accented);
    }
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    // The accented key is listed under the spelling first written, after the 255-character key.
    EXPECT_EQ(SubKeys(key), longKey + "|\xC9t\xE9|");  // bytes above 127 after letters
    HKEY tooLong = nullptr;
    // A key name of 256 characters is one more than the 255 accepted above.
    EXPECT_EQ(RegCreateKeyEx(key, (longKey + "k").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &tooLong, nullptr),
              static_cast<LSTATUS>(ERROR_INVALID_PARAMETER));
    // Zeros inside binary data, the first byte included, keep the full length of four.
    const BYTE zeros[] = {0, 0, 'a', 0};
    EXPECT_EQ(RegSetValueEx(key, "zeros", 0, REG_BINARY, zeros, 4), ERROR_SUCCESS);
    // Null data with size zero makes an empty value, not an error.
    EXPECT_EQ(RegSetValueEx(key, "empty", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
    BYTE got[8] = {};
    DWORD size = sizeof got, type = 0;
    EXPECT_EQ(RegQueryValueEx(key, "ZEROS", nullptr, &type, got, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(got), size), std::string("\0\0a\0", 4));
    size = sizeof got;
    EXPECT_EQ(RegQueryValueEx(key, "empty", nullptr, &type, got, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(type, REG_BINARY);
    RegCloseKey(sub);
    RegCloseKey(key);
}

TEST(RegistryStore, DeletedKeysStayDeletedForTheirHandles)
{
    // A handle holds its key, not the key's path: a key made again under the
    // same name is another key.
    Sandbox box;
    HKEY parent = Create(HKEY_CURRENT_USER, "Software\\P");
    HKEY old = Create(parent, "K");
    ASSERT_NE(old, nullptr);
    ASSERT_EQ(SetText(old, "v", "old"), ERROR_SUCCESS);
    HKEY same = nullptr;
    // A null sub-key opens the key itself, which gives a second handle to the same key.
    ASSERT_EQ(RegOpenKeyEx(old, nullptr, 0, KEY_ALL_ACCESS, &same), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteValue(old, "v"), ERROR_SUCCESS);
    // Lowercase k deletes K case-blind, after which both handles point at a deleted key.
    ASSERT_EQ(RegDeleteKey(parent, "k"), ERROR_SUCCESS);
    // A new key under the same name, with a value and a sub-key that a handle following the path
    // would reach.
    HKEY fresh = Create(parent, "K");
    ASSERT_NE(fresh, nullptr);
    ASSERT_EQ(SetText(fresh, "v", "new"), ERROR_SUCCESS);
    HKEY child = Create(fresh, "C");
    ASSERT_NE(child, nullptr);

    auto code = [](LSTATUS r) { return std::to_string(r); };
    struct Case {
        const char* name;
        std::function<std::string(HKEY)> call;
        std::string want;
    };
    // Each case expects 1018 alone, never the new key's data, whether it reads, writes, lists,
    // opens, creates or deletes.
    const Case cases[] = {
        {"query", [](HKEY k) { return Text(k, "v"); }, "<error 1018>"},
        {"set", [&](HKEY k) { return code(SetText(k, "v", "x")); }, "1018"},
        {"delete a value", [&](HKEY k) { return code(RegDeleteValue(k, "v")); }, "1018"},
        {"list sub-keys", [](HKEY k) { return SubKeys(k); }, "<error 1018>"},
        {"list values", [](HKEY k) { return Values(k); }, "<error 1018>"},
        {"counts", [&](HKEY k) {
             DWORD n = 0;
             return code(RegQueryInfoKey(k, nullptr, nullptr, nullptr, &n, nullptr, nullptr, nullptr, nullptr,
                                         nullptr, nullptr, nullptr));
         }, "1018"},
        {"open itself", [&](HKEY k) {
             HKEY o = nullptr;
             const LSTATUS r = RegOpenKeyEx(k, "", 0, KEY_READ, &o);
             if (o) RegCloseKey(o);
             return code(r);
         }, "1018"},
        {"open a sub-key", [&](HKEY k) {
             HKEY o = nullptr;
             const LSTATUS r = RegOpenKeyEx(k, "C", 0, KEY_READ, &o);
             if (o) RegCloseKey(o);
             return code(r);
         }, "1018"},
        {"create a sub-key", [&](HKEY k) {
             HKEY o = nullptr;
             const LSTATUS r = RegCreateKeyEx(k, "D", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &o, nullptr);
             if (o) RegCloseKey(o);
             return code(r);
         }, "1018"},
        {"delete a sub-key", [&](HKEY k) { return code(RegDeleteKey(k, "C")); }, "1018"},
    };
    // Each case runs through both handles, so a second handle to the deleted key must fail in the
    // same way as the first.
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(old), c.want) << c.name;
        EXPECT_EQ(c.call(same), c.want) << c.name << " (a second handle)";
    }
    // fresh holds only what was written through it. The set, the deletes and the create of D
    // through the old handles did not reach it.
    EXPECT_EQ(Text(fresh, "v"), "new");
    EXPECT_EQ(SubKeys(fresh), "C|");
    EXPECT_EQ(SubKeys(parent), "K|");
    // Every call through the old handles answered 1018 and changed nothing.
    EXPECT_EQ(Values(fresh), "v:1|");
    for (HKEY k : {parent, old, same, fresh, child}) EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
}

TEST(RegistryStore, EnumerationFollowsChanges)
{
    // Listing one by one goes on from where it stood; a change between two
    // calls counts from the start again.
    Sandbox box;
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\E");
    ASSERT_NE(key, nullptr);
    for (const char* n : {"a", "b", "c", "d"}) {
        ASSERT_EQ(SetText(key, n, n), ERROR_SUCCESS);
        RegCloseKey(Create(key, n));
    }
    // Gives the value name at index i, or the error code in angle brackets.
    auto value = [&](DWORD i) {
        char name[8];
        DWORD n = sizeof name;
        const LSTATUS r = RegEnumValue(key, i, name, &n, nullptr, nullptr, nullptr, nullptr);
        return r == ERROR_SUCCESS ? std::string(name, n) : "<" + std::to_string(r) + ">";
    };
    auto sub = [&](DWORD i) {
        char name[8];
        DWORD n = sizeof name;
        const LSTATUS r = RegEnumKeyEx(key, i, name, &n, nullptr, nullptr, nullptr, nullptr);
        return r == ERROR_SUCCESS ? std::string(name, n) : "<" + std::to_string(r) + ">";
    };
    struct Case {
        const char* name;
        std::function<std::string()> call;
        std::string want;
    };
    const Case cases[] = {
        {"value 0", [&] { return value(0); }, "a"},
        {"value 1", [&] { return value(1); }, "b"},
        {"value 1 again", [&] { return value(1); }, "b"},
        {"value 2 after value 0 was deleted", [&] {
             RegDeleteValue(key, "a");
             return value(2);
         }, "d"},
        {"value 0 after b was set again (keeps its place)", [&] {
             SetText(key, "B", "x");
             return value(0);
         }, "b"},
        {"value 1", [&] { return value(1); }, "c"},
        {"a new value comes last", [&] {
             SetText(key, "0", "x");
             return value(3);
         }, "0"},
        {"past the end", [&] { return value(4); }, "<259>"},
        {"sub-key 2", [&] { return sub(2); }, "c"},
        {"sub-key 3", [&] { return sub(3); }, "d"},
        {"sub-key 0 after another process added one", [&] {
             const int r = InChild([] {
                 HKEY k = Create(HKEY_CURRENT_USER, "Software\\E\\0");
                 return k ? 0 : 1;
             });
             return std::to_string(r) + sub(0);
         }, "00"},
        {"sub-key 1", [&] { return sub(1); }, "a"},
        {"sub-key 4 after sub-key 1 was deleted in between", [&] {
             RegDeleteKey(key, "b");
             return sub(4);
         }, "<259>"},
        {"sub-key 3", [&] { return sub(3); }, "d"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.call(), c.want) << c.name;
    RegCloseKey(key);
}

namespace {

// Runs SQL on a closed store, as another program or a damaged disk would.
void Patch(const std::string& file, const char* sql)
{
    // sqlite3_open creates a missing file, which lets a case start from an empty one. Callers
    // close the store first.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    // The error text and the SQL go into the failure message; sqlite3_free accepts null when there
    // was no error.
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << " in " << sql;
    sqlite3_free(error);
    sqlite3_close(db);
}

}  // namespace

TEST(RegistryStore, DamagedFilesAndFailedWrites)
{
    Sandbox box;
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Kept");
    ASSERT_NE(key, nullptr);
    ASSERT_EQ(SetText(key, "v", "value"), ERROR_SUCCESS);
    RegCloseKey(key);
    ResetRegistryStore();
    const std::string good = box.Store("user.db");
    // The store spans at least two 4096-byte pages, so the cuts at 4096 and the overwrite of bytes
    // 4096 to 8191 fall inside it.
    ASSERT_GE(good.size(), 8192u);
    const std::string path = box.Folder().Linux("registry/user.db");

    struct Case {
        const char* name;
        std::function<void()> damage;
    };
    // bytes is copied into the returned lambda because the parameter is gone before the case runs;
    // box is reached by reference.
    auto put = [&](std::string bytes) { return [&, bytes] { box.Folder().Put("registry/user.db", bytes); }; };
    const Case cases[] = {
        {"truncated inside the header", put(good.substr(0, 60))},
        {"header only", put(good.substr(0, 100))},
        {"truncated to its first page", put(good.substr(0, 4096))},
        {"a byte of the header changed", put([&] {
             std::string b = good;
             // Flips one bit of the header's fourth byte.
             b[3] ^= 0x20;
             return b;
         }())},
        {"a page of the tables overwritten", put([&] {
             std::string b = good;
             // Bytes 4096 to 8191 are filled with i*7 cut to a byte.
             for (size_t i = 4096; i < 8192; ++i) b[i] = static_cast<char>(i * 7);
             return b;
         }())},
        {"not a store", put("[HKEY_CURRENT_USER]\r\n")},
        {"another program's database", [&] {
             // An empty file turned into a SQLite database that holds only an unrelated table.
             box.Folder().Put("registry/user.db", "");
             Patch(path, "CREATE TABLE t(x)");
         }},
        {"a later version of the store", [&] {
             box.Folder().Put("registry/user.db", good);
             // user_version is a header field that SQLite keeps for the program's own use.
             Patch(path, "PRAGMA user_version = 2");
         }},
        {"the store's tables missing", [&] {
             box.Folder().Put("registry/user.db", good);
             Patch(path, "DROP TABLE vals");
         }},
        // Rows whose owner is gone: the next key made would adopt them.
        {"the hive's row removed, a value left to the next key id", [&] {
             box.Folder().Put("registry/user.db", good);
             // Removes the hive row, the one with parent 0. Every value then moves to the id that
             // the keys table would give out next, taken from sqlite_sequence.
             Patch(path, "DELETE FROM keys WHERE parent = 0; "
                         "UPDATE vals SET key = (SELECT seq + 1 FROM sqlite_sequence WHERE name = 'keys')");
         }},
        {"a value whose key is gone", [&] {
             box.Folder().Put("registry/user.db", good);
             Patch(path, "DELETE FROM keys WHERE name = 'Kept'");
         }},
        {"a key whose parent is gone", [&] {
             box.Folder().Put("registry/user.db", good);
             Patch(path, "DELETE FROM keys WHERE name = 'Software'");
         }},
    };
    // Parents in a loop: the keys in it and the tree below them are reached
    // from no hive.
    const char* const loops[][2] = {
        {"a key its own parent", "UPDATE keys SET parent = id WHERE name = 'Kept'"},
        {"a key with a sub-key its own parent", "UPDATE keys SET parent = id WHERE name = 'Software'"},
        {"two keys each other's parent",
         "UPDATE keys SET parent = (SELECT id FROM keys WHERE name = 'Kept') WHERE name = 'Software'"},
        {"the hive its own parent", "UPDATE keys SET parent = id WHERE parent = 0"},
        {"three keys in a loop with a key below",
         "INSERT INTO keys(id, parent, name, fold) VALUES(100, 102, 'A', X'41'), (101, 100, 'B', X'42'), "
         "(102, 101, 'C', X'43'), (103, 101, 'D', X'44'); "
         "UPDATE keys SET parent = 101 WHERE name = 'Kept'"},
        {"two keys each other's parent beside the whole tree",
         "INSERT INTO keys(id, parent, name, fold) VALUES(100, 101, 'A', X'41'), (101, 100, 'B', X'42')"},
    };
    // The loop cases join the others, each restoring good before its SQL runs.
    std::vector<Case> all(std::begin(cases), std::end(cases));
    for (const auto& loop : loops) {
        const std::string sql = loop[1];
        // sql is copied into the lambda, since it is a local of this loop body.
        all.push_back({loop[0], [&, sql] {
                           box.Folder().Put("registry/user.db", good);
                           Patch(path, sql.c_str());
                       }});
    }
    for (const Case& c : all) {
        // Each case starts from a closed store, damages the file, and expects opens, writes and
        // listings to fail rather than repair the file.
        ResetRegistryStore();
        c.damage();
        // Taken before any Reg* call, so the comparison at the end proves the calls wrote nothing.
        const std::string damaged = box.Store("user.db");
        HKEY k = nullptr;
        EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Kept", 0, KEY_READ, &k),
                  static_cast<LSTATUS>(ERROR_BADDB))
            << c.name;
        // A write at the damaged hive's root is refused too.
        EXPECT_EQ(SetText(HKEY_CURRENT_USER, "w", "x"), static_cast<LSTATUS>(ERROR_BADDB)) << c.name;
        EXPECT_EQ(SubKeys(HKEY_CURRENT_USER), "<error 1009>") << c.name;
        ResetRegistryStore();
        EXPECT_EQ(box.Store("user.db"), damaged) << c.name << ": left as it was";
    }

    // A write that fails leaves the old store and forgets the change.
    box.Folder().Put("registry/user.db", good);
    // Any journal files are removed, so the store starts from good alone.
    for (const char* f : {"user.db-wal", "user.db-shm"}) std::remove(box.Folder().Linux(std::string("registry/") + f).c_str());
    HKEY kept = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Kept", 0, KEY_ALL_ACCESS, &kept), ERROR_SUCCESS);
    // The next writes fail once the fault's count of 10 is reached, partway through the set.
    FileFaults::FailWritesAfter(10);
    EXPECT_EQ(SetText(kept, "v", "changed"), static_cast<LSTATUS>(ERROR_CANTWRITE));
    FileFaults::Off();
    EXPECT_EQ(Text(kept, "v"), "value");
    RegCloseKey(kept);
    ResetRegistryStore();
    // Byte-equal after the reset, and, from the listing below, no journal file is left beside it.
    EXPECT_EQ(box.Store("user.db"), good);
    EXPECT_EQ(box.Folder().List("registry"), (std::vector<std::string>{"user.db"}));
}

TEST(RegistryStore, ACrashDuringAWriteLosesOnlyThatWrite)
{
    Sandbox box;
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Kept");
    ASSERT_NE(key, nullptr);
    ASSERT_EQ(SetText(key, "v", "before"), ERROR_SUCCESS);
    struct Case {
        const char* name;
        ULONGLONG bytes;  // written before the crash
    };
    // The child ends after none, 10 or 1000 bytes of its write.
    const Case cases[] = {{"nothing written", 0}, {"part of a frame header", 10}, {"part of a page", 1000}};
    for (const Case& c : cases) {
        const ULONGLONG bytes = c.bytes;
        // The child returns 1 only if it outlives the set; kEndedStatus is the status the fault
        // ends it with.
        EXPECT_EQ(InChild([bytes] {
                      HKEY k = Create(HKEY_CURRENT_USER, "Software\\Kept");
                      FileFaults::EndProcessAfter(bytes);
                      SetText(k, "v", "lost in the crash");
                      return 1;
                  }),
                  FileFaults::kEndedStatus)
            << c.name;
        // The crashed write is lost and the earlier value stays. The store still takes a new write
        // from this process.
        EXPECT_EQ(Text(key, "v"), "before") << c.name;
        EXPECT_EQ(SetText(key, "w", c.name), ERROR_SUCCESS) << c.name;
        EXPECT_EQ(Text(key, "w"), c.name) << c.name;
    }
    RegCloseKey(key);
    // Reopened from the files alone: v as before, and w as written after the last crash.
    ResetRegistryStore();
    HKEY again = Create(HKEY_CURRENT_USER, "Software\\Kept");
    EXPECT_EQ(Text(again, "v"), "before");
    EXPECT_EQ(Text(again, "w"), "part of a page");
    RegCloseKey(again);
}

TEST(RegistryStore, DamagedNamesAndTrees)
{
    // A store may hold what the calls never write; walks of the tree must not
    // take such a name for another key or loop.
    Sandbox box;
    // Q1x and Q2x are names the SQL below can find and change.
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Q1x");
    ASSERT_NE(key, nullptr);
    ASSERT_EQ(SetText(key, "Q2x", "value"), ERROR_SUCCESS);
    RegCloseKey(key);
    ResetRegistryStore();
    const std::string good = box.Store("user.db");
    const std::string path = box.Folder().Linux("registry/user.db");

    struct Case {
        const char* name;
        const char* sql;
        std::string keys;    // sub-keys of Software
        std::string open;    // the sub-key opened
        std::string values;  // its values
    };
    // Where the SQL changes name but leaves fold, the key still opens by its old name Q1x while
    // listing refuses the stored name. The expected strings record which walk fails in each case.
    const Case cases[] = {
        {"a control character is a name",
         "UPDATE keys SET name = 'Q' || char(1) || 'x', fold = X'510158' WHERE name = 'Q1x'", "Q\x01x|",
         "Q\x01x", "Q2x:1|"},
        {"a sub-key name holding a zero", "UPDATE keys SET name = CAST(X'510078' AS TEXT) WHERE name = 'Q1x'",
         "<error 1009>", "Q1x", "Q2x:1|"},
        {"a sub-key name holding a backslash", "UPDATE keys SET name = 'Q\\x' WHERE name = 'Q1x'",
         "<error 1009>", "Q1x", "Q2x:1|"},
        {"an empty sub-key name", "UPDATE keys SET name = '' WHERE name = 'Q1x'", "<error 1009>", "Q1x", "Q2x:1|"},
        {"a value name holding a zero", "UPDATE vals SET name = CAST(X'510078' AS TEXT) WHERE name = 'Q2x'",
         "Q1x|", "Q1x", "<error 1009>"},
        {"a hive that is its own sub-key", "UPDATE keys SET id = 0 WHERE parent = 0", "<error 1009>", "Q1x",
         "<error 1009>"},
    };
    // Each case starts from good with the store closed, and keeps the bytes from before the calls
    // to show that they stay unchanged.
    for (const Case& c : cases) {
        ResetRegistryStore();
        box.Folder().Put("registry/user.db", good);
        Patch(path, c.sql);
        const std::string damaged = box.Store("user.db");
        HKEY software = nullptr;
        const LSTATUS r = RegOpenKeyEx(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &software);
        // A failed open is written in the same "<error n>" form as SubKeys uses, so one expected
        // string covers either failure.
        EXPECT_EQ(r == ERROR_SUCCESS ? SubKeys(software) : "<error " + std::to_string(r) + ">", c.keys) << c.name;
        HKEY q = nullptr;
        const LSTATUS rq = RegOpenKeyEx(HKEY_CURRENT_USER, ("Software\\" + c.open).c_str(), 0, KEY_READ, &q);
        EXPECT_EQ(rq == ERROR_SUCCESS ? Values(q) : "<error " + std::to_string(rq) + ">", c.values) << c.name;
        for (HKEY k : {software, q})
            if (k) RegCloseKey(k);
        ResetRegistryStore();
        EXPECT_EQ(box.Store("user.db"), damaged) << c.name << ": left as it was";
    }
}

namespace {

// The longest data RegQueryInfoKey gives for key against what its values
// list: "n values, longest m", or where the two disagree, or the error.
std::string ListedSizes(HKEY key)
{
    // Every value's size from enumeration must not exceed the longest data that the info call
    // gives. The first value that does is reported by name.
    DWORD values = 0, longest = 0;
    LSTATUS r = RegQueryInfoKey(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                                &longest, nullptr, nullptr);
    if (r != ERROR_SUCCESS) return "<error " + std::to_string(r) + ">";
    // Walks exactly the count the info call gave, so a listing that runs short fails with its
    // error code.
    for (DWORD i = 0; i < values; ++i) {
        char name[256];
        DWORD n = sizeof name, size = 0;
        r = RegEnumValue(key, i, name, &n, nullptr, nullptr, nullptr, &size);
        if (r != ERROR_SUCCESS) return "<error " + std::to_string(r) + ">";
        if (size > longest) return std::string(name, n) + " longer than the longest";
    }
    return std::to_string(values) + " values, longest " + std::to_string(longest);
}

// Overwrites the record header of one entry of an index, on a closed store,
// as a damaged disk would: the index then disagrees with its table.
void DamageIndexEntry(const std::string& file, const char* index, int entry)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // sqlite_master gives each index's first page number.
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = ?1", -1, &st, nullptr),
              SQLITE_OK);
    sqlite3_bind_text(st, 1, index, -1, SQLITE_STATIC);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW) << index;
    const long page = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    // Page 1 holds the database header and schema, so an index's root lies after it.
    ASSERT_GT(page, 1) << index;

    std::FILE* f = std::fopen(file.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    unsigned char header[100];
    ASSERT_EQ(std::fread(header, 1, sizeof header, f), sizeof header);
    // The page size is the big-endian 16-bit field at offset 16 of the database header.
    const long pageSize = header[16] << 8 | header[17];
    std::vector<unsigned char> p(static_cast<size_t>(pageSize));
    // Pages are numbered from 1, so with 4096-byte pages page 3 starts at offset 8192.
    ASSERT_EQ(std::fseek(f, (page - 1) * pageSize, SEEK_SET), 0);
    ASSERT_EQ(std::fread(p.data(), 1, p.size(), f), p.size());
    // 0x0A marks a leaf page of an index b-tree, so every entry of the index lies on this one
    // page.
    ASSERT_EQ(p[0], 0x0A) << index << ": a single leaf page";
    // Bytes 3 and 4 of the page header count its cells.
    ASSERT_LT(entry, p[3] << 8 | p[4]) << index;
    // A leaf page header is 8 bytes, followed by one 2-byte big-endian offset for each cell. Entry
    // 3, for example, reads bytes 14 and 15.
    const long cell = p[8 + 2 * entry] << 8 | p[9 + 2 * entry];
    // A cell starts with its payload size as a varint. Below 0x80 that varint is one byte, so the
    // record header size follows at cell + 1.
    ASSERT_LT(p[cell], 0x80) << index << ": a short entry";
    // After the entry's size: the size of its record header.
    ASSERT_EQ(std::fseek(f, (page - 1) * pageSize + cell + 1, SEEK_SET), 0);
    // Overwrites the record header size with a fixed byte, so the entry's columns no longer decode
    // as they were written.
    ASSERT_EQ(std::fputc(0xF7, f), 0xF7);
    std::fclose(f);
}

}  // namespace

TEST(RegistryStore, DamagedIndexes)
{
    // A store whose index no longer matches its table is damaged as a whole:
    // read through the index it would list other values than it counts.
    Sandbox box;
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Velmora\\App");
    ASSERT_NE(key, nullptr);
    // value0 to value19 hold i*6 x's, so value19 holds 114 bytes plus the zero, the 115 expected
    // below.
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(SetText(key, ("value" + std::to_string(i)).c_str(), std::string(static_cast<size_t>(i * 6), 'x').c_str()),
                  ERROR_SUCCESS);
    EXPECT_EQ(ListedSizes(key), "20 values, longest 115");
    RegCloseKey(key);
    ResetRegistryStore();
    const std::string good = box.Store("user.db");
    const std::string path = box.Folder().Linux("registry/user.db");

    struct Case {
        const char* name;
        const char* index;
        int entry;
    };
    const Case cases[] = {
        // Found by fuzzing: the count of a key's values stops at the damaged
        // entry while a listing seeks past it, to data longer than the longest.
        {"an entry in the middle of the values in order", "vals_in_order", 6},
        {"the first entry of the values in order", "vals_in_order", 0},
        {"an entry of the values by name", "vals_by_name", 10},
        {"an entry of the keys by name", "keys_by_name", 3},
    };
    for (const Case& c : cases) {
        ResetRegistryStore();
        box.Folder().Put("registry/user.db", good);
        // The damage is in this one index entry; the table rows stay as written.
        DamageIndexEntry(path, c.index, c.entry);
        const std::string damaged = box.Store("user.db");
        ASSERT_NE(damaged, good) << c.name;
        HKEY app = nullptr;
        const LSTATUS r = RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Velmora\\App", 0, KEY_READ, &app);
        // The key and, below, the root must each fail as a whole rather than list part of their
        // values.
        EXPECT_EQ(r == ERROR_SUCCESS ? ListedSizes(app) : "<error " + std::to_string(r) + ">", "<error 1009>")
            << c.name;
        if (app) RegCloseKey(app);
        EXPECT_EQ(ListedSizes(HKEY_CURRENT_USER), "<error 1009>") << c.name;
        ResetRegistryStore();
        EXPECT_EQ(box.Store("user.db"), damaged) << c.name << ": left as it was";
    }
}

// A column of another type than the calls write is damage as a whole, found
// when the store is opened: a key whose fold is text passes SQLite's checks,
// and a listing of its parent then stops short of what a count gives.
TEST(RegistryStore, DamagedColumnTypes)
{
    Sandbox box;
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Velmora\\App");
    ASSERT_NE(key, nullptr);
    ASSERT_EQ(SetText(key, "v", "value"), ERROR_SUCCESS);
    RegCloseKey(key);
    ResetRegistryStore();
    const std::string good = box.Store("user.db");
    const std::string path = box.Folder().Linux("registry/user.db");

    struct Case {
        const char* name;
        const char* sql;
    };
    const Case cases[] = {
        // Found by fuzzing.
        {"a key's fold as text", "UPDATE keys SET fold = CAST(fold AS TEXT) WHERE name = 'Velmora'"},
        {"a value's fold as text", "UPDATE vals SET fold = CAST(fold AS TEXT) WHERE name = 'v'"},
        {"a key's name as a blob", "UPDATE keys SET name = CAST(name AS BLOB) WHERE name = 'App'"},
        {"a value's data as text", "UPDATE vals SET data = CAST(data AS TEXT) WHERE name = 'v'"},
        {"a value's type as text", "UPDATE vals SET type = 'x' WHERE name = 'v'"},
    };
    for (const Case& c : cases) {
        ResetRegistryStore();
        box.Folder().Put("registry/user.db", good);
        // Each SQL changes the stored type of one column in one row.
        Patch(path, c.sql);
        const std::string damaged = box.Store("user.db");
        ASSERT_NE(damaged, good) << c.name;
        // The root's listing fails, although no damaged row is a direct sub-key of the root.
        EXPECT_EQ(SubKeys(HKEY_CURRENT_USER), "<error 1009>") << c.name;
        HKEY app = nullptr;
        EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Velmora\\App", 0, KEY_READ, &app),
                  static_cast<LSTATUS>(ERROR_BADDB))
            << c.name;
        if (app) RegCloseKey(app);
        ResetRegistryStore();
        EXPECT_EQ(box.Store("user.db"), damaged) << c.name << ": left as it was";
    }
}

TEST(RegistryStore, ChangesOfOtherProcessesAreSeen)
{
    // Each call reads the store as it stands, however soon after another
    // process's change and whatever that change's size.
    Sandbox box;
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Kept");
    ASSERT_NE(key, nullptr);
    struct Case {
        const char* name;
        const char* cached;   // the value read before
        const char* written;  // the value another process writes
    };
    // The first two cases keep the text's length and the third changes it.
    const Case cases[] = {
        {"same size, other text", "aaaaa", "bbbbb"},
        {"other digits", "0123", "9876"},
        {"longer", "a", "a much longer text than before"},
    };
    // Each case reads the value in this process, has a child overwrite it, and then reads it
    // again.
    for (const Case& c : cases) {
        ASSERT_EQ(SetText(key, "v", c.cached), ERROR_SUCCESS) << c.name;
        ASSERT_EQ(Text(key, "v"), c.cached) << c.name;
        const std::string written = c.written;
        EXPECT_EQ(InChild([written] {
                      HKEY k = Create(HKEY_CURRENT_USER, "Software\\Kept");
                      return k && SetText(k, "v", written.c_str()) == ERROR_SUCCESS ? 0 : 1;
                  }),
                  0)
            << c.name;
        EXPECT_EQ(Text(key, "v"), c.written) << c.name;
    }
    // A key deleted and made again by another process is another key.
    EXPECT_EQ(InChild([] {
                  HKEY k = Create(HKEY_CURRENT_USER, "Software");
                  // Software has no default value, so deleting it gives not found. The child then
                  // replaces Kept with a new key.
                  const bool ok = RegDeleteValue(k, nullptr) == ERROR_FILE_NOT_FOUND &&
                                  RegDeleteKey(k, "Kept") == ERROR_SUCCESS && Create(k, "Kept") != nullptr;
                  return ok ? 0 : 1;
              }),
              0);
    // The parent's handle still holds the old Kept, so it fails rather than read the new key.
    EXPECT_EQ(Text(key, "v"), "<error 1018>");
    RegCloseKey(key);
}

TEST(RegistryStore, FolderSetting)
{
    // setenv may change what getenv's pointers show, so the texts are copied first. saved keeps a
    // missing variable apart from an empty one.
    const char* saved[] = {std::getenv("VELMORA_REGISTRY_DIR"), std::getenv("XDG_DATA_HOME"), std::getenv("HOME")};
    const std::string keep[] = {saved[0] ? saved[0] : "", saved[1] ? saved[1] : "", saved[2] ? saved[2] : ""};
    struct Case {
        const char* name;
        const char* dir;
        const char* xdg;
        const char* home;
        std::string want;
    };
    // The setting wins and loses its trailing slash. A relative XDG folder falls back to HOME, and
    // with none of the three the folder is empty.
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
        // The reset makes the folder be worked out again from the variables just set.
        ResetRegistryStore();
        EXPECT_EQ(GetRegistryStoreFolder(), c.want) << c.name;
    }
    HKEY k = nullptr;
    // With the last case's empty folder, no store can be opened.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &k), static_cast<LSTATUS>(ERROR_CANTOPEN));
    set("VELMORA_REGISTRY_DIR", saved[0] ? keep[0].c_str() : nullptr);
    set("XDG_DATA_HOME", saved[1] ? keep[1].c_str() : nullptr);
    set("HOME", saved[2] ? keep[2].c_str() : nullptr);
    // The three variables are back as found, and the reset lets later tests open stores from them.
    ResetRegistryStore();
}

TEST(RegistryStore, Depth)
{
    // The calls make keys at most 512 below the root they start from; a
    // deeper key can only come from a damaged store.
    Sandbox box;
    auto path = [](const char* head, size_t n) {
        std::string p = head;
        // Adds n components "d" joined by backslashes; path("", 2) is d\d.
        for (size_t i = 0; i < n; ++i) p += (p.empty() ? "" : "\\") + std::string("d");
        return p;
    };
    auto create = [](HKEY root, const std::string& p) {
        HKEY k = nullptr;
        const LSTATUS r = RegCreateKeyEx(root, p.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
        if (k) RegCloseKey(k);
        return r;
    };
    auto open = [](HKEY root, const std::string& p) {
        HKEY k = nullptr;
        const LSTATUS r = RegOpenKeyEx(root, p.c_str(), 0, KEY_READ, &k);
        if (k) RegCloseKey(k);
        return r;
    };
    struct Case {
        const char* name;
        std::function<LSTATUS()> call;
        LSTATUS want;
    };
    const Case cases[] = {
        {"512 below the user's root", [&] { return create(HKEY_CURRENT_USER, path("", 512)); }, ERROR_SUCCESS},
        {"513", [&] { return create(HKEY_CURRENT_USER, path("", 513)); }, ERROR_INVALID_PARAMETER},
        {"512 below the classes", [&] { return create(HKEY_CLASSES_ROOT, path("", 512)); }, ERROR_SUCCESS},
        {"the same key 514 below the machine's root",
         [&] { return open(HKEY_LOCAL_MACHINE, path("Software\\Classes", 512)); }, ERROR_SUCCESS},
        {"a missing key deeper still", [&] { return open(HKEY_CURRENT_USER, path("", 600)); },
         ERROR_FILE_NOT_FOUND},
        {"a stored key deeper than the calls make", [&] {
             // The store is closed before the SQL writes into it.
             ResetRegistryStore();
             // A chain of 520 keys named e, ids 100001 to 100520. The first sits under the user's
             // hive and each next one under the one before.
             Patch(box.Folder().Linux("registry/user.db"),
                   "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 520) "
                   "INSERT INTO keys(id, parent, name, fold) SELECT 100000 + n, CASE n WHEN 1 THEN "
                   "(SELECT id FROM keys WHERE parent = 0) ELSE 100000 + n - 1 END, 'e', X'45' FROM c");
             return open(HKEY_CURRENT_USER, "e\\e");
         }, ERROR_SUCCESS},
        {"514 of them", [&] {
             std::string p = "e";
             for (int i = 1; i < 514; ++i) p += "\\e";
             return open(HKEY_CURRENT_USER, p);
         }, ERROR_SUCCESS},
        {"515 of them", [&] {
             // 514 stored levels open; 515 gives ERROR_BADDB even though the chain goes deeper.
             std::string p = "e";
             for (int i = 1; i < 515; ++i) p += "\\e";
             return open(HKEY_CURRENT_USER, p);
         }, ERROR_BADDB},
    };
    for (const Case& c : cases) EXPECT_EQ(c.call(), c.want) << c.name;
}
