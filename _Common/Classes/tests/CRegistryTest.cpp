/*
 * Exercises CRegistry and the registry helpers built on it; each test starts with a
 * RegistrySandbox and seeds data either through CRegistry or through SetRaw, which writes exact
 * types and bytes with the registry API directly. Results are read back through Raw, which uses
 * the same API and prints type and bytes, so CRegistry's own encoding is checked as stored. Most
 * tests are tables of cases run in order against one store, and later rows rely on keys and values
 * that earlier rows created or deleted. State and the Values test's after lambda fold a call's
 * result and the fields m_LastError, m_ValueType and m_ValueSize into one comparable string.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "CRegistry.h"
#include "ProfileTestSupport.h"

namespace {

using Bytes = std::vector<BYTE>;

std::string RegBool(bool b) { return b ? "true" : "false"; }

// Each element is followed by "|", so an empty array gives "" and {"a","b"} gives "a|b|"; expected
// strings rely on that trailing bar, for example "C|" plus nothing when no key matched.
std::string RegJoin(const CStringArray& a)
{
    std::string out;
    for (const CString& s : a) out += s.str() + "|";
    return out;
}

// Where the cursor stands after a call.
std::string State(const CRegistry& r, bool ok)
{
    // m_RootName already ends in a backslash, as the check on a fresh object shows, so root
    // "HKEY_CURRENT_USER\\" plus path "A\\B" reads "HKEY_CURRENT_USER\\A\\B" and an empty path
    // leaves just the root; a success gives e.g. "true [HKEY_CURRENT_USER\\A] 0".
    return RegBool(ok) + " [" + r.m_RootName.str() + r.m_Path.str() + "] " + std::to_string(r.m_LastError);
}

// Raw type and bytes of a value below HKEY_CURRENT_USER.
std::string Raw(const char* path, const char* name)
{
    // "<no key>" means the key is missing, while "<error N>" means the key opened but the value
    // query failed, e.g. "<error 2>" for a missing value; tests use the difference to tell which
    // part an import wrote.
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return "<no key>";
    DWORD type = 0, size = 0;
    // The first query passes no buffer and only learns the value's size.
    RegQueryValueEx(key, name, nullptr, nullptr, nullptr, &size);
    // One spare byte keeps the buffer non-empty even for a zero-length value such as an empty
    // REG_BINARY.
    std::vector<BYTE> data(size + 1);
    const LSTATUS r = RegQueryValueEx(key, name, nullptr, &type, data.data(), &size);
    RegCloseKey(key);
    if (r != ERROR_SUCCESS) return "<error " + std::to_string(r) + ">";
    std::string out = std::to_string(type) + ":";
    static const char digits[] = "0123456789abcdef";
    // Decimal type, a colon, then each byte as two lower-case hex digits separated by spaces; the
    // REG_SZ text "2" comes out as "1:32 00", and an empty value as "3:".
    for (DWORD i = 0; i < size; ++i) out += std::string(i ? " " : "") + digits[data[i] >> 4] + digits[data[i] & 15];
    return out;
}

// Bypasses CRegistry so tests can store any type number (even 42), embedded terminators or damaged
// bytes; an ASSERT here returns from this helper only, not from the calling test.
void SetRaw(const char* path, const char* name, DWORD type, const Bytes& bytes)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(key, name, 0, type, bytes.data(), static_cast<DWORD>(bytes.size())), ERROR_SUCCESS);
    RegCloseKey(key);
}

}  // namespace

TEST(CRegistry, Navigation)
{
    RegistrySandbox box;
    {
        // Builds A\\B\\C once; every case then starts its own CRegistry from one of these keys.
        CRegistry setup(HKEY_CURRENT_USER, KEY_ALL_ACCESS);
        ASSERT_TRUE(setup.CreateSubKey("A\\B\\C"));
    }
    // start is opened with access before move runs; want is the State string afterwards; keyOpen
    // says whether m_hKey should still be an open key, which the probe query after the call
    // detects.
    struct Case {
        const char* name;
        const char* start;
        DWORD access;
        std::function<bool(CRegistry&)> move;
        std::string want;
        bool keyOpen = true;
    };
    // A handle value that is none of the predefined roots, used to show Open refuses it with 6
    // (ERROR_INVALID_HANDLE) and drops the key.
    const HKEY bogus = reinterpret_cast<HKEY>(std::uintptr_t{0x80000009});
    // Rows share one store and run in order: CreateSubKey makes A\\New\\Deep for the delete rows
    // below, and DeleteSubKey("deep") succeeds once, despite the lower case, then fails with 2. A
    // move written "Open(...) || m_hKey != nullptr" only yields "false" when Open failed and also
    // left m_hKey null, so the want proves both; DeleteCurrentKey of A fails with 5 because A
    // still has sub-keys B and New. Paths are kept as typed, so "b\\" is recorded as "b".
    const Case cases[] = {
        {"GoUp 1 from one component gives the root", "A", KEY_READ, [](CRegistry& r) { return r.GoUp(1); },
         "true [HKEY_CURRENT_USER\\] 0"},
        {"GoUp 5 from two components gives the root", "A\\B", KEY_READ, [](CRegistry& r) { return r.GoUp(5); },
         "true [HKEY_CURRENT_USER\\] 0"},
        {"GoUp 1 from three components", "A\\B\\C", KEY_READ, [](CRegistry& r) { return r.GoUp(1); },
         "true [HKEY_CURRENT_USER\\A\\B] 0"},
        {"a missing sub-key keeps key and path", "A", KEY_READ, [](CRegistry& r) { return r.OpenSubKey("Z"); },
         "false [HKEY_CURRENT_USER\\A] 2"},
        {"a sub-key", "A", KEY_READ, [](CRegistry& r) { return r.OpenSubKey("b\\"); },
         "true [HKEY_CURRENT_USER\\A\\b] 0"},
        {"a sub-key path from the root", "", KEY_READ, [](CRegistry& r) { return r.OpenSubKey("\\a\\B"); },
         "true [HKEY_CURRENT_USER\\a\\B] 0"},
        {"Open drops a trailing backslash", "A", KEY_READ,
         [](CRegistry& r) { return r.Open(HKEY_CURRENT_USER, "A\\B\\", KEY_READ); },
         "true [HKEY_CURRENT_USER\\A\\B] 0"},
        {"Open of a missing key restores root and path", "A", KEY_READ,
         [](CRegistry& r) { return r.Open(HKEY_LOCAL_MACHINE, "Nope", KEY_READ) || r.m_hKey != nullptr; },
         "false [HKEY_CURRENT_USER\\A] 2", false},
        {"Open of a root that is none of the seven", "A", KEY_READ,
         [&](CRegistry& r) { return r.Open(bogus, "A", KEY_READ); }, "false [HKEY_CURRENT_USER\\A] 6", false},
        {"CreateSubKey", "A", KEY_READ, [](CRegistry& r) { return r.CreateSubKey("New\\Deep"); },
         "true [HKEY_CURRENT_USER\\A\\New\\Deep] 0"},
        {"DeleteCurrentKey stands on the parent", "A\\B\\C", KEY_ALL_ACCESS,
         [](CRegistry& r) { return r.DeleteCurrentKey(); }, "true [HKEY_CURRENT_USER\\A\\B] 0"},
        {"DeleteCurrentKey of a key with sub-keys stays", "A", KEY_ALL_ACCESS,
         [](CRegistry& r) { return r.DeleteCurrentKey() || r.m_hKey == nullptr; }, "false [HKEY_CURRENT_USER\\A] 5"},
        {"DeleteCurrentKey through a key opened for reading", "A\\New", KEY_READ,
         [](CRegistry& r) { return r.DeleteCurrentKey(); }, "false [HKEY_CURRENT_USER\\A\\New] 5"},
        {"DeleteSubKey", "A\\New", KEY_ALL_ACCESS, [](CRegistry& r) { return r.DeleteSubKey("deep"); },
         "true [HKEY_CURRENT_USER\\A\\New] 0"},
        {"DeleteSubKey of a missing key", "A\\New", KEY_ALL_ACCESS, [](CRegistry& r) { return r.DeleteSubKey("deep"); },
         "false [HKEY_CURRENT_USER\\A\\New] 2"},
    };
    for (const Case& c : cases) {
        CRegistry reg(HKEY_CURRENT_USER, KEY_ALL_ACCESS);
        ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, c.start, c.access)) << c.name;
        const bool ok = c.move(reg);
        EXPECT_EQ(State(reg, ok), c.want) << c.name;
        // Every navigation, successful or not, resets the value type and size to 0.
        EXPECT_EQ(reg.m_ValueType, 0) << c.name;
        EXPECT_EQ(reg.m_ValueSize, 0) << c.name;
        // No key holds a value "x", so an open key answers 2 (ERROR_FILE_NOT_FOUND) while a
        // dropped key answers 6 (ERROR_INVALID_HANDLE).
        CString probe;
        reg.QueryString("x", probe);
        EXPECT_EQ(reg.m_LastError, c.keyOpen ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_HANDLE) << c.name << ": open key";
    }
    // A new object stands on its root with an empty path; AddBackslash adds one only when absent,
    // so calling it twice still gives "x\\", and RemoveBackslash takes it off again.
    CRegistry fresh(HKEY_LOCAL_MACHINE, KEY_READ);
    EXPECT_EQ(fresh.m_hKey, HKEY_LOCAL_MACHINE);
    EXPECT_EQ(fresh.m_RootName, "HKEY_LOCAL_MACHINE\\");
    EXPECT_TRUE(fresh.m_Path.IsEmpty());
    fresh.m_Path = "x";
    fresh.AddBackslash();
    fresh.AddBackslash();
    EXPECT_EQ(fresh.m_Path, "x\\");
    fresh.RemoveBackslash();
    EXPECT_EQ(fresh.m_Path, "x");
}

TEST(CRegistry, Values)
{
    RegistrySandbox box;
    const char* path = "Software\\Velmora\\Test";
    CRegistry reg(HKEY_CURRENT_USER, KEY_ALL_ACCESS);
    ASSERT_TRUE(reg.CreateSubKey(path));
    // Stored by SetBinary as a 2-byte element count followed by five 4-byte numbers, 22 bytes of
    // type 3, which the later "3 of 5" rows report as m_ValueSize 22.
    CDWordArray five;
    for (DWORD d = 1; d <= 5; ++d) five.Add(d);
    ASSERT_TRUE(reg.SetBinary("five", five));
    // Six bytes that GetBinary rejects with 13 (ERROR_INVALID_DATA) in the damaged-data row,
    // leaving the target list as it was.
    SetRaw(path, "broken", REG_BINARY, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F});

    struct Case {
        const char* name;
        std::function<std::string(CRegistry&)> call;
        std::string want;  // result, then m_LastError, m_ValueType, m_ValueSize
    };
    auto after = [](CRegistry& r, const std::string& s) {
        return s + " / " + std::to_string(r.m_LastError) + " " + std::to_string(r.m_ValueType) + " " +
               std::to_string(r.m_ValueSize);
    };
    // All rows act on the one reg, so values written early ("s", "n", "r") are read by later rows,
    // and the last row's listing shows every value still present after DeleteValue removed "s".
    const Case cases[] = {
        {"a text", [&](CRegistry& r) {
             // Size 4 is "abc" plus its terminator, and the read with "S" finds "s", so value
             // names match regardless of case.
             const bool ok = r.SetString("s", "abc");
             const std::string out = after(r, RegBool(ok));
             CString t;
             const bool read = r.QueryString("S", t);
             return out + " " + RegBool(read) + " " + t.str();
         }, "true / 0 1 4 true abc"},
        {"a 199-character text reads", [&](CRegistry& r) {
             r.SetString("t", std::string(199, 'x').c_str());
             CString t;
             const bool ok = r.QueryString("t", t);
             return after(r, RegBool(ok) + " " + std::to_string(t.GetLength()));
         }, "true 199 / 0 1 200"},
        {"a 200-character text fails with 234", [&](CRegistry& r) {
             // QueryString reads into 200 bytes including the terminator, so 199 characters fit
             // while 200 need 201 and fail with 234 (ERROR_MORE_DATA), leaving t unchanged.
             r.SetString("t", std::string(200, 'x').c_str());
             CString t = "unchanged";
             const bool ok = r.QueryString("t", t);
             return after(r, RegBool(ok) + " " + t.str());
         }, "false unchanged / 234 1 201"},
        {"a missing text", [&](CRegistry& r) {
             // On a missing value m_ValueSize keeps the 200-byte buffer size and the type stays 0.
             CString t = "unchanged";
             const bool ok = r.QueryString("none", t);
             return after(r, RegBool(ok) + " " + t.str());
         }, "false unchanged / 2 0 200"},
        {"a signed number", [&](CRegistry& r) {
             // -2 is stored as the REG_DWORD bytes fe ff ff ff; the DWORD overload reads
             // 4294967294 and the LONG overload reads -2.
             const bool ok = r.SetDWord("n", LONG(-2));
             LONG l = 0;
             DWORD d = 0;
             r.GetDWord("n", d);
             const bool read = r.GetDWord("n", l);
             return after(r, RegBool(ok) + RegBool(read) + " " + std::to_string(l) + " " + std::to_string(d)) + " " +
                    Raw(path, "n");
         }, "truetrue -2 4294967294 / 0 4 4 4:fe ff ff ff"},
        {"SetBool gives type 11 over a number", [&](CRegistry& r) {
             // The stored value is a plain REG_DWORD of 1, yet m_ValueType reports 11 after both
             // the write and the read.
             const bool ok = r.SetBool("b", true);
             std::string out = after(r, RegBool(ok));
             bool b = false;
             const bool read = r.GetBool("b", b);
             return out + " " + after(r, RegBool(read) + RegBool(b)) + " " + Raw(path, "b");
         }, "true / 0 11 4 truetrue / 0 11 4 4:01 00 00 00"},
        {"a rectangle is 22 bytes", [&](CRegistry& r) {
             // A rectangle is stored as a 5-element array of the SetBinary layout, count 05 00
             // then top, bottom, left, right and a zero, 22 bytes of type 3, while m_ValueType
             // reports 12.
             const bool ok = r.SetRect("r", RECT{1, -2, 3, 4});
             return after(r, RegBool(ok)) + " " + Raw(path, "r");
         }, "true / 0 12 22 3:05 00 fe ff ff ff 04 00 00 00 01 00 00 00 03 00 00 00 00 00 00 00"},
        {"a rectangle read back", [&](CRegistry& r) {
             // Reading it back reports 16 bytes, the four coordinates, not the 22 stored.
             RECT rect{};
             const bool ok = r.GetRect("r", rect);
             return after(r, RegBool(ok) + " " + std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
                                 std::to_string(rect.right) + "," + std::to_string(rect.bottom));
         }, "true 1,-2,3,4 / 0 12 16"},
        {"a point", [&](CRegistry& r) {
             // A point uses the same 5-element layout, x and y followed by three zeros, and
             // reports type 13 and 8 bytes read.
             r.SetPoint("p", POINT{7, -8});
             std::string out = std::to_string(r.m_ValueType) + " " + Raw(path, "p");
             POINT p{};
             const bool ok = r.GetPoint("p", p);
             return out + " " + after(r, RegBool(ok) + " " + std::to_string(p.x) + "," + std::to_string(p.y));
         }, "13 3:05 00 07 00 00 00 f8 ff ff ff 00 00 00 00 00 00 00 00 00 00 00 00 true 7,-8 / 0 13 8"},
        {"a rectangle from a text", [&](CRegistry& r) {
             // A text value is refused with 13 and the rectangle keeps its 9s.
             RECT rect{9, 9, 9, 9};
             const bool ok = r.GetRect("s", rect);
             return after(r, RegBool(ok) + " " + std::to_string(rect.left));
         }, "false 9 / 13 1 4"},
        {"3 of 5 elements", [&](CRegistry& r) {
             // GetBinary fills only as many elements as the array already holds: size 3 takes 1,
             // 2, 3 and leaves the count at 3.
             CDWordArray a;
             a.SetSize(3);
             const bool ok = r.GetBinary("five", a);
             return after(r, RegBool(ok) + " " + std::to_string(a.GetSize()) + " " + std::to_string(a[2]));
         }, "true 3 3 / 0 3 22"},
        {"into an empty array", [&](CRegistry& r) {
             // An empty array takes nothing yet the call still succeeds.
             CDWordArray a;
             const bool ok = r.GetBinary("five", a);
             return after(r, RegBool(ok) + " " + std::to_string(a.GetSize()));
         }, "true 0 / 0 3 22"},
        {"into a larger array", [&](CRegistry& r) {
             // With seven elements the first five become 1 to 5 and the rest read 0 afterwards,
             // including the 99 placed at index 6.
             CDWordArray a;
             a.SetSize(7);
             a[6] = 99;
             const bool ok = r.GetBinary("five", a);
             return after(r, RegBool(ok) + " " + std::to_string(a[4]) + std::to_string(a[5]) + std::to_string(a[6]));
         }, "true 500 / 0 3 22"},
        {"a value that is not binary leaves the array", [&](CRegistry& r) {
             // A non-binary value returns true and leaves the array as it was, with the type
             // reported as 1.
             CDWordArray a;
             a.Add(42);
             const bool ok = r.GetBinary("s", a);
             return after(r, RegBool(ok) + " " + std::to_string(a[0]));
         }, "true 42 / 0 1 4"},
        {"damaged binary data", [&](CRegistry& r) {
             CStringList l;
             l.AddTail("kept");
             const bool ok = r.GetBinary("broken", l);
             return after(r, RegBool(ok) + " " + l.GetHead().str());
         }, "false kept / 13 3 6"},
        {"a string list", [&](CRegistry& r) {
             // The list is replaced, not appended to: "old" is gone. The bytes show a 2-byte count
             // 02 00, then "a" as 01 61 and the empty string as a single 00.
             CStringList in, out;
             in.AddTail("a");
             in.AddTail("");
             out.AddTail("old");
             r.SetBinary("l", in);
             const bool ok = r.GetBinary("l", out);
             return after(r, RegBool(ok) + " " + std::to_string(out.GetCount()) + out.GetHead().str()) + " " +
                    Raw(path, "l");
         }, "true 2a / 0 3 5 3:02 00 01 61 00"},
        {"byte, 16-bit and string arrays", [&](CRegistry& r) {
             // Each array starts with the same 2-byte count; the 16-bit 0x1234 is stored low byte
             // first, and the strings in the same length-then-characters form as the list; the
             // targets are sized to 1 so GetBinary fills one element.
             CByteArray b;
             b.Add(0xAB);
             CWordArray w;
             w.Add(0x1234);
             CStringArray s;
             s.Add("z");
             r.SetBinary("ba", b);
             r.SetBinary("wa", w);
             r.SetBinary("sa", s);
             CByteArray b2;
             CWordArray w2;
             CStringArray s2;
             b2.SetSize(1);
             w2.SetSize(1);
             s2.SetSize(1);
             r.GetBinary("ba", b2);
             r.GetBinary("wa", w2);
             r.GetBinary("sa", s2);
             return Raw(path, "ba") + " " + Raw(path, "wa") + " " + Raw(path, "sa") + " " +
                    std::to_string(b2[0]) + " " + std::to_string(w2[0]) + " " + s2[0].str();
         }, "3:01 00 ab 3:01 00 34 12 3:01 00 01 7a 171 4660 z"},
        {"raw bytes up to the caller's length", [&](CRegistry& r) {
             // A 2-byte buffer is too small for the 4-byte "n": the call fails with 234 and the
             // length stays 2; with 300 the length becomes 4 and buffer[0] is 254, the low byte of
             // -2.
             BYTE buffer[300] = {};
             DWORD small = 2, large = 300;
             const bool tooSmall = r.GetBytes("n", buffer, small);
             std::string out = after(r, RegBool(tooSmall) + " " + std::to_string(small));
             const bool ok = r.GetBytes("n", buffer, large);
             return out + " " + after(r, RegBool(ok) + " " + std::to_string(large) + " " + std::to_string(buffer[0]));
         }, "false 2 / 234 4 4 true 4 254 / 0 4 4"},
        {"DeleteValue", [&](CRegistry& r) {
             // A successful delete clears type and size to 0; deleting again fails with 2.
             const bool ok = r.DeleteValue("s");
             std::string out = after(r, RegBool(ok));
             const bool again = r.DeleteValue("s");
             return out + " " + RegBool(again) + " " + std::to_string(r.m_LastError);
         }, "true / 0 0 0 false 2"},
        {"names of values in creation order and of sub-keys in registry order", [&](CRegistry& r) {
             // CreateSubKey moves the cursor into the new key, hence GoUp(1) after each so both
             // sub-keys are made under the test key.
             r.CreateSubKey("zeta");
             r.GoUp(1);
             r.CreateSubKey("Alpha");
             r.GoUp(1);
             CStringArray values, keys;
             values.Add("dropped");
             CStringList list;
             // EnumValues replaces the array, dropping "dropped"; values come back in creation
             // order without the deleted "s", while sub-keys come back with Alpha before zeta
             // although zeta was created first.
             const bool ok = r.EnumValues(values) && r.EnumSubKeys(keys) && r.EnumSubKeys(list);
             return RegBool(ok) + " " + RegJoin(values) + " " + RegJoin(keys) + " " + std::to_string(list.GetCount());
         }, "true five|broken|t|n|b|r|p|l|ba|wa|sa| Alpha|zeta| 2"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.call(reg), c.want) << c.name;

    CRegistry reader(HKEY_CURRENT_USER, KEY_ALL_ACCESS);
    // A key opened with KEY_READ refuses both text and binary writes with 5 (ERROR_ACCESS_DENIED).
    ASSERT_TRUE(reader.Open(HKEY_CURRENT_USER, path, KEY_READ));
    EXPECT_FALSE(reader.SetString("w", "x"));
    EXPECT_EQ(reader.m_LastError, ERROR_ACCESS_DENIED);
    EXPECT_FALSE(reader.SetBinary("w", five));
    EXPECT_EQ(reader.m_LastError, ERROR_ACCESS_DENIED);
}

TEST(CRegistry, DamagedStore)
{
    RegistrySandbox box;
    {
        CRegistry reg(HKEY_CURRENT_USER, KEY_ALL_ACCESS);
        ASSERT_TRUE(reg.CreateSubKey("Software\\Kept"));
        ASSERT_TRUE(reg.SetString("v", "value"));
    }
    ResetRegistryStore();  // the store closed, whole in its one file
    const std::string file = box.StoreFile("user.db");
    // Truncating the file to 60 bytes cuts it inside the database header.
    std::filesystem::resize_file(file, 60);  // cut inside the database header
    // Kept to prove below that the failed calls leave the damaged file byte for byte as it was.
    const std::string damaged = box.Folder().Get("registry/user.db");
    CRegistry reg(HKEY_CURRENT_USER, KEY_ALL_ACCESS);
    EXPECT_FALSE(reg.Open(HKEY_CURRENT_USER, "Software\\Kept", KEY_ALL_ACCESS));
    // Both opening and creating report 1009 (ERROR_BADDB) rather than starting a new store.
    EXPECT_EQ(reg.m_LastError, ERROR_BADDB);
    EXPECT_FALSE(reg.CreateSubKey("Other"));
    EXPECT_EQ(reg.m_LastError, ERROR_BADDB);
    ResetRegistryStore();
    EXPECT_EQ(box.Folder().Get("registry/user.db"), damaged);
}

TEST(CRegistry, ExportText)
{
    RegistrySandbox box;
    // The text holds quotes and a backslash; the expected file shows them written unescaped
    // between the outer quotes.
    SetRaw("Software\\Exp", "text", REG_SZ, {'a', ' ', '"', 'q', '"', ' ', '\\', ' ', 'b', 0});
    SetRaw("Software\\Exp", "", REG_SZ, {'d', 'e', 'f', 0});
    SetRaw("Software\\Exp", "n", REG_DWORD, {0x78, 0x56, 0x34, 0x12});
    SetRaw("Software\\Exp", "b", REG_BINARY, {0x0A, 0x00, 0xFF});
    SetRaw("Software\\Exp", "x", REG_EXPAND_SZ, {'%', 'P', '%', 0});
    Bytes forty;
    for (BYTE i = 0; i < 40; ++i) forty.push_back(i);
    SetRaw("Software\\Exp", "name012345", REG_BINARY, forty);
    SetRaw("Software\\Exp\\b", "e", REG_BINARY, {});
    SetRaw("Software\\Exp\\A", "v", REG_SZ, {'1', 0});

    TestFolder folder;
    CRegistry reg(HKEY_CURRENT_USER, KEY_ALL_ACCESS);
    ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, "Software\\Exp", KEY_READ));
    ASSERT_TRUE(reg.ExportToFile(folder.Win("out.reg").c_str()));
    // Format traced from the data: a REGEDIT4 header, a blank line after each section, CRLF line
    // ends, "@" for the unnamed value, dword as eight digits high byte first (78 56 34 12 gives
    // 12345678), hex(2) for expandable text, and the 40-byte value wrapping after 20 bytes with
    // ",\\" and a two-space indent. Sub-key A comes before b and an empty binary value is written
    // as "hex:".
    EXPECT_EQ(folder.Get("out.reg"),
              "REGEDIT4\r\n"
              "\r\n"
              "[HKEY_CURRENT_USER\\Software\\Exp]\r\n"
              "\"text\"=\"a \"q\" \\ b\"\r\n"
              "@=\"def\"\r\n"
              "\"n\"=dword:12345678\r\n"
              "\"b\"=hex:0a,00,ff\r\n"
              "\"x\"=hex(2):25,50,25,00\r\n"
              "\"name012345\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,\\\r\n"
              "  14,15,16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27\r\n"
              "\r\n"
              "[HKEY_CURRENT_USER\\Software\\Exp\\A]\r\n"
              "\"v\"=\"1\"\r\n"
              "\r\n"
              "[HKEY_CURRENT_USER\\Software\\Exp\\b]\r\n"
              "\"e\"=hex:\r\n"
              "\r\n");
    // Exporting the subtree leaves the cursor path where it was.
    EXPECT_EQ(reg.m_Path, "Software\\Exp");

    // A value the importer would read back otherwise is not written; the
    // rest is, and the export gives false.
    struct Refused {
        const char* name;
        const char* value;
        Bytes text;
    };
    const Refused refusals[] = {
        {"a line feed in a name", "bad\nname", {'1', 0}},
        {"a carriage return in a name", "bad\rname", {'1', 0}},
        {"a line break in a text", "badtext", {'1', '\r', '\n', '[', 'X', ']', 0}},
        {"an equals sign in a name", "bad=\"x", {'1', 0}},
    };
    for (const Refused& r : refusals) {
        SetRaw("Software\\Exp\\A", r.value, REG_SZ, r.text);
        EXPECT_FALSE(reg.ExportToFile(folder.Win("refused.reg").c_str())) << r.name;
        const std::string refused = folder.Get("refused.reg");
        EXPECT_NE(refused.find("\"v\"=\"1\"\r\n\r\n[HKEY_CURRENT_USER\\Software\\Exp\\b]"), std::string::npos)
            << r.name;
        EXPECT_EQ(refused.find("bad"), std::string::npos) << r.name;
        EXPECT_EQ(refused.find("[X]"), std::string::npos) << r.name;
        EXPECT_EQ(reg.m_Path, "Software\\Exp") << r.name;
        CRegistry del(HKEY_CURRENT_USER, KEY_ALL_ACCESS);
        ASSERT_TRUE(del.Open(HKEY_CURRENT_USER, "Software\\Exp\\A", KEY_ALL_ACCESS) && del.DeleteValue(r.value))
            << r.name;
    }
    // With all bad values removed the same export succeeds again.
    EXPECT_TRUE(reg.ExportToFile(folder.Win("refused.reg").c_str()));

    // A target folder that does not exist makes the export fail.
    EXPECT_FALSE(reg.ExportToFile(folder.Win("no\\folder\\out.reg").c_str()));
}

TEST(CRegistry, Import)
{
    RegistrySandbox box;
    TestFolder folder;
    SetRaw("Software\\Exp", "text", REG_SZ, {'a', ' ', '"', 'q', '"', ' ', '\\', ' ', 'b', 0});
    SetRaw("Software\\Exp", "", REG_SZ, {'d', 'e', 'f', 0});
    SetRaw("Software\\Exp", "n", REG_DWORD, {0x78, 0x56, 0x34, 0x12});
    SetRaw("Software\\Exp", "x", REG_EXPAND_SZ, {'%', 'P', '%', 0});
    // An unknown type 42 and an embedded Ctrl-Z (0x1A) must survive the round trip as well.
    SetRaw("Software\\Exp", "odd", 42, {1, 2});
    SetRaw("Software\\Exp", "ctrlz", REG_SZ, {'a', 0x1A, 'b', 0});
    Bytes many;
    for (int i = 0; i < 100; ++i) many.push_back(static_cast<BYTE>(i * 7));
    SetRaw("Software\\Exp\\Sub", "many", REG_BINARY, many);
    const char* names[] = {"text", "", "n", "x", "odd", "ctrlz"};
    std::vector<std::string> before;
    for (const char* n : names) before.push_back(Raw("Software\\Exp", n));
    before.push_back(Raw("Software\\Exp\\Sub", "many"));
    {
        CRegistry reg(HKEY_CURRENT_USER, KEY_ALL_ACCESS);
        ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, "Software\\Exp", KEY_ALL_ACCESS));
        // The export is taken first; DeleteCurrentKey then moves to the parent, so the first call
        // removes Sub and the second removes Exp itself, which could not be deleted while Sub was
        // below it.
        ASSERT_TRUE(reg.ExportToFile(folder.Win("round.reg").c_str()));
        ASSERT_TRUE(reg.OpenSubKey("Sub"));
        ASSERT_TRUE(reg.DeleteCurrentKey());
        ASSERT_TRUE(reg.DeleteCurrentKey());
    }
    ASSERT_EQ(Raw("Software\\Exp", "n"), "<no key>");
    // Importing recreates both keys, and every value must come back with the same type and bytes.
    EXPECT_TRUE(CRegistry::ImportRegFile(folder.Win("round.reg").c_str()));
    std::vector<std::string> after;
    for (const char* n : names) after.push_back(Raw("Software\\Exp", n));
    after.push_back(Raw("Software\\Exp\\Sub", "many"));
    EXPECT_EQ(after, before);

    const std::string big(40000, 'x');
    struct Case {
        const char* name;
        std::string file;
        bool result;
        std::vector<std::pair<const char*, std::string>> values;  // "path|name" -> raw
    };
    // Rows run in order on one store. A lower-case header rejects the whole file; an unknown or
    // lower-case root skips its section while later sections import, and spaces around "=" are
    // accepted. Unreadable forms are skipped, the valid value after them is written, and the
    // import returns false. An over-long section stops the import, keeping earlier sections and
    // dropping later ones, while 32,700 characters still import. A Ctrl-Z after the header, inside
    // a text or after its closing quote leaves the following lines read. "hex(11)" continues
    // across ",\\" plus an indented line, and @="" stores just a terminator.
    const Case cases[] = {
        {"lower-case header", "regedit4\r\n\r\n[HKEY_CURRENT_USER\\L]\r\n\"a\"=\"1\"\r\n", false,
         {{"L|a", "<no key>"}}},
        {"an unknown root is skipped", "REGEDIT4\r\n[HKEY_NOWHERE\\X]\r\n\"a\"=\"1\"\r\n[hkey_current_user\\Y]\r\n"
                                       "\"a\"=\"1\"\r\n[HKEY_CURRENT_USER\\Imp]\r\n\"b\" = \"2\"\r\n",
         false, {{"Imp|b", "1:32 00"}, {"Y|a", "<no key>"}}},
        {"forms that cannot be read are not written", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Bad]\r\n\"d\"=dword:xyz\r\n"
                                                     "\"h\"=hex:1g\r\n\"t\"=hex(z):00\r\nnoequal\r\n\"w\"=word:1\r\n"
                                                     "\"ok\"=dword:00000001\r\n",
         false, {{"Bad|d", "<error 2>"}, {"Bad|h", "<error 2>"}, {"Bad|ok", "4:01 00 00 00"}}},
        {"a section over 32,767 characters ends the import",
         "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\First]\r\n\"k\"=\"1\"\r\n\r\n[HKEY_CURRENT_USER\\Big]\r\n\"a\"=\"" + big +
             "\"\r\n\r\n[HKEY_CURRENT_USER\\After]\r\n\"k\"=\"1\"\r\n",
         false, {{"First|k", "1:31 00"}, {"Big|a", "<no key>"}, {"After|k", "<no key>"}}},
        {"a section just under the limit", "REGEDIT4\r\n[HKEY_CURRENT_USER\\Near]\r\n\"a\"=\"" + big.substr(0, 32700) +
                                               "\"\r\n",
         true, {{"Near|a", "1:78 78 78..."}}},
        {"a Ctrl-Z ends the first line only", "REGEDIT4\x1A\r\n[HKEY_CURRENT_USER\\Z]\r\n\"z\"=\"a\x1A\"\x1A\r\n"
                                              "\"y\"=\"1\"\r\n[HKEY_CURRENT_USER\\Z\\After]\r\n\"k\"=\"1\"\r\n",
         true, {{"Z|z", "1:61 1a 00"}, {"Z|y", "1:31 00"}, {"Z\\After|k", "1:31 00"}}},
        {"types and continuations", "REGEDIT4\r\n[HKEY_CURRENT_USER\\T]\r\n\"q\"=hex(11):01,02,\\\r\n   03\r\n"
                                    "\"e\"=hex:\r\n@=\"\"\r\n",
         true, {{"T|q", "11:01 02 03"}, {"T|e", "3:"}, {"T|", "1:00"}}},
    };
    for (const Case& c : cases) {
        folder.Put("in.reg", c.file);
        EXPECT_EQ(CRegistry::ImportRegFile(folder.Win("in.reg").c_str()), c.result) << c.name;
        for (const auto& [where, want] : c.values) {
            const std::string w(where);
            // The key path is the part before the first "|", the value name the rest, so "T|"
            // reads the unnamed value of T.
            const std::string got = Raw(w.substr(0, w.find('|')).c_str(), w.substr(w.find('|') + 1).c_str());
            // A want ending in "..." gives the start of the value.
            if (want.size() > 3 && want.substr(want.size() - 3) == "...")
                EXPECT_EQ(got.substr(0, want.size() - 3), want.substr(0, want.size() - 3)) << c.name << " " << where;
            else
                EXPECT_EQ(got, want) << c.name << " " << where;
        }
    }
    // A file that cannot be opened makes the import fail.
    EXPECT_FALSE(CRegistry::ImportRegFile(folder.Win("none.reg").c_str()));
}

TEST(CRegistry, EveryTypeSurvivesExportAndImport)
{
    RegistrySandbox box;
    TestFolder folder;
    struct Case {
        const char* name;
        DWORD type;
        Bytes data;
        const char* line;  // the value's line in the file
    };
    // Traced from the rows: only REG_SZ is written quoted, and only a REG_DWORD of exactly four
    // bytes as "dword:"; the three-byte one falls back to hex(4). Every other type is hex(n) with
    // n in decimal, and type numbers from 2^31 upward are written as negative, so 0xFFFFFFFF
    // becomes hex(-1).
    const Case cases[] = {
        {"none", REG_NONE, {1}, "\"v\"=hex(0):01"},
        {"text", REG_SZ, {'a', 0}, "\"v\"=\"a\""},
        {"expandable text", REG_EXPAND_SZ, {'%', 0}, "\"v\"=hex(2):25,00"},
        {"binary", REG_BINARY, {0xff}, "\"v\"=hex:ff"},
        {"number", REG_DWORD, {1, 2, 3, 4}, "\"v\"=dword:04030201"},
        {"number of three bytes", REG_DWORD, {1, 2, 3}, "\"v\"=hex(4):01,02,03"},
        {"big-endian number", REG_DWORD_BIG_ENDIAN, {0, 0, 0, 1}, "\"v\"=hex(5):00,00,00,01"},
        {"multi text", REG_MULTI_SZ, {'a', 0, 0}, "\"v\"=hex(7):61,00,00"},
        {"64-bit number", REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}, "\"v\"=hex(11):01,00,00,00,00,00,00,00"},
        {"this class's rectangle type", 12, {}, "\"v\"=hex(12):"},
        {"eight digits", 99999999, {9}, "\"v\"=hex(99999999):09"},
        {"nine digits", 0x0FFFFFFF, {9}, "\"v\"=hex(268435455):09"},
        {"the largest positive", 0x7FFFFFFF, {9}, "\"v\"=hex(2147483647):09"},
        {"negative from 2^31", 0x80000000u, {9}, "\"v\"=hex(-2147483648):09"},
        {"the largest", 0xFFFFFFFFu, {9}, "\"v\"=hex(-1):09"},
    };
    for (const Case& c : cases) {
        SetRaw("Software\\Round", "v", c.type, c.data);
        const std::string before = Raw("Software\\Round", "v");
        CRegistry reg(HKEY_CURRENT_USER, KEY_ALL_ACCESS);
        ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, "Software\\Round", KEY_ALL_ACCESS)) << c.name;
        ASSERT_TRUE(reg.ExportToFile(folder.Win("round.reg").c_str())) << c.name;
        const std::string file = folder.Get("round.reg");
        // The line must stand whole between two CRLFs, not merely appear inside a longer line.
        EXPECT_NE(file.find(std::string("\r\n") + c.line + "\r\n"), std::string::npos) << c.name << "\n" << file;
        // The value is removed so that only the import can bring it back with the same raw type
        // and bytes.
        ASSERT_TRUE(reg.DeleteValue("v")) << c.name;
        EXPECT_TRUE(CRegistry::ImportRegFile(folder.Win("round.reg").c_str())) << c.name;
        EXPECT_EQ(Raw("Software\\Round", "v"), before) << c.name;
    }

    // Type numbers as files write them: decimal first, then hexadecimal.
    struct Import {
        const char* number;
        std::string want;
    };
    // Decimal is tried first, so "10" is 10 and "4294967295" fits; "fffffff" and "1a" are not
    // decimal and read as hexadecimal. Negative decimals wrap, "-1" giving 4294967295, while
    // values beyond 32 bits, a negative hexadecimal number and an empty number are refused.
    const Import imports[] = {
        {"fffffff", "268435455:09"}, {"ffffffff", "4294967295:09"}, {"4294967295", "4294967295:09"},
        {"-1", "4294967295:09"},     {"10", "10:09"},               {"1a", "26:09"},
        {"-2147483649", "<error 2>"}, {"4294967296", "<error 2>"},  {"1ffffffff", "<error 2>"},
        {"-1a", "<error 2>"},        {"", "<error 2>"},
    };
    for (const Import& i : imports) {
        // Writing then deleting "v" ensures the key exists and the value does not, so "<error 2>"
        // shows the import did not write it.
        SetRaw("Software\\Round", "v", REG_NONE, {});
        CRegistry reg(HKEY_CURRENT_USER, KEY_ALL_ACCESS);
        ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, "Software\\Round", KEY_ALL_ACCESS));
        ASSERT_TRUE(reg.DeleteValue("v"));
        folder.Put("in.reg", std::string("REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\Round]\r\n\"v\"=hex(") + i.number +
                                 "):09\r\n");
        // The return value is not checked; only what got stored is.
        CRegistry::ImportRegFile(folder.Win("in.reg").c_str());
        EXPECT_EQ(Raw("Software\\Round", "v"), i.want) << i.number;
    }
}

TEST(CRegistry, FileTypes)
{
    RegistrySandbox box;
    EXPECT_FALSE(IsFileTypeRegistered("vlx"));
    // The extension is accepted with or without its dot, and the rows below show the entries
    // written under Software\\Classes of HKEY_LOCAL_MACHINE.
    EXPECT_TRUE(RegisterFileType("vlx", "C:\\Prog\\app.exe", "Velmora.Doc", false, 3));
    EXPECT_TRUE(IsFileTypeRegistered(".vlx"));

    struct Row {
        const char* path;
        const char* want;
    };
    const Row rows[] = {
        {".vlx", "Velmora.Doc"},
        {"Velmora.Doc\\DefaultIcon", "C:\\Prog\\app.exe,3"},
        {"Velmora.Doc\\shell\\Open\\command", "\"C:\\Prog\\app.exe\" \"%1\""},
        {"Velmora.Doc\\shell\\OpenAs\\command", "\"C:\\Prog\\app.exe\" \"%1\""},
    };
    auto check = [&](const char* when) {
        for (const Row& r : rows) {
            CRegistry reg(HKEY_LOCAL_MACHINE, KEY_READ);
            CString value;
            EXPECT_TRUE(reg.Open(HKEY_LOCAL_MACHINE, CString("Software\\Classes\\") + r.path, KEY_READ) &&
                        reg.QueryString("", value))
                << when << " " << r.path;
            EXPECT_EQ(value, r.want) << when << " " << r.path;
        }
    };
    check("registered");
    // Without force an existing registration is left alone and the call returns false, as the
    // second check confirms.
    EXPECT_FALSE(RegisterFileType(".vlx", "D:\\other.exe", "Other.Doc", false, 1));
    check("not forced");
    EXPECT_TRUE(RegisterFileType(".vlx", "D:\\other.exe", "Other.Doc", true, -2));
    // After the forced call, HKEY_CLASSES_ROOT shows the new type's icon with index -2.
    CRegistry reg(HKEY_CLASSES_ROOT, KEY_READ);
    CString value;
    EXPECT_TRUE(reg.Open(HKEY_CLASSES_ROOT, "Other.Doc\\DefaultIcon", KEY_READ) && reg.QueryString("", value));
    EXPECT_EQ(value, "D:\\other.exe,-2");

    {
        // Sets up txtfile and nofile with icons, the latter without an index, and ".no" naming
        // Missing.Type, which has no icon of its own.
        CRegistry setup(HKEY_CLASSES_ROOT, KEY_ALL_ACCESS);
        ASSERT_TRUE(setup.CreateSubKey("txtfile\\DefaultIcon"));
        ASSERT_TRUE(setup.SetString("", "C:\\Windows\\notepad.exe,1"));
        ASSERT_TRUE(setup.Open(HKEY_CLASSES_ROOT, "", KEY_ALL_ACCESS) && setup.CreateSubKey("nofile\\DefaultIcon"));
        ASSERT_TRUE(setup.SetString("", "plain.ico"));
        ASSERT_TRUE(setup.Open(HKEY_CLASSES_ROOT, "", KEY_ALL_ACCESS) && setup.CreateSubKey(".no"));
        ASSERT_TRUE(setup.SetString("", "Missing.Type"));
    }
    struct Icon {
        const char* extension;
        bool large;
        const char* file;  // null: no icon
        LONG index;
    };
    // "no" resolves to nofile's icon although ".no" names Missing.Type, and txt to txtfile's; an
    // icon without ",index" gets index 0, and an unknown, bare-dot or empty extension gets no
    // icon.
    const Icon icons[] = {
        {"vlx", true, "D:\\other.exe", -2},
        {".vlx", false, "D:\\other.exe", -2},
        {"txt", true, "C:\\Windows\\notepad.exe", 1},
        {"no", false, "plain.ico", 0},
        {"zzz", true, nullptr, 0},
        {".", true, nullptr, 0},
        {"", true, nullptr, 0},
    };
    for (const Icon& i : icons) {
        HICON icon = GetFileTypeIcon(i.extension, i.large);
        if (!i.file) {
            EXPECT_EQ(icon, nullptr) << i.extension;
            continue;
        }
        ASSERT_NE(icon, nullptr) << i.extension;
        EXPECT_EQ(icon->m_File, i.file) << i.extension;
        EXPECT_EQ(icon->m_Index, i.index) << i.extension;
        EXPECT_EQ(icon->m_Large, i.large ? TRUE : FALSE) << i.extension;
        // Each returned icon is released after its fields are checked.
        DestroyIcon(icon);
    }
}

TEST(CRegistry, FindKeysWithValue)
{
    RegistrySandbox box;
    SetRaw("Root", "v", REG_SZ, {'n', 'o', 0});
    SetRaw("Root\\B", "v", REG_SZ, {'O', 'k', 0});
    SetRaw("Root\\B\\Y", "v", REG_SZ, {'o', 'K', 0});
    SetRaw("Root\\a", "v", REG_SZ, {'o', 'k', 0});
    SetRaw("Root\\a\\X", "other", REG_SZ, {'o', 'k', 0});
    SetRaw("Root\\a\\X\\Deep", "v", REG_SZ, {'O', 'K', 0});

    struct Case {
        const char* name;
        const char* path;
        const char* value;
        const char* text;
        std::string all;
        std::string first;
    };
    // Value names and texts match regardless of case. Sub-keys are searched depth first, a before
    // B, so Root\\a\\X is not listed but its child Deep is; the start key itself counts, a
    // trailing backslash is dropped from reported paths, and a missing start finds nothing.
    const Case cases[] = {
        {"depth first, sub-keys in registry order", "Root", "v", "ok", "Root\\a|Root\\a\\X\\Deep|Root\\B|Root\\B\\Y|",
         "Root\\a"},
        {"a subtree", "Root\\B\\", "V", "OK", "Root\\B|Root\\B\\Y|", "Root\\B"},
        {"the start key itself", "Root", "v", "NO", "Root|", "Root"},
        {"no match", "Root", "v", "none", "", ""},
        {"a missing start", "Nowhere", "v", "ok", "", ""},
    };
    for (const Case& c : cases) {
        CStringArray found;
        // The "C" entry shows that FindKeysWithValue appends to the array instead of clearing it.
        found.Add("C");
        FindKeysWithValue(HKEY_CURRENT_USER, c.path, c.value, c.text, found);
        EXPECT_EQ(RegJoin(found), "C|" + c.all) << c.name << ": appended";
        // FindKeyWithValue gives the first key of that same search order, or an empty string when
        // nothing matches.
        EXPECT_EQ(FindKeyWithValue(HKEY_CURRENT_USER, c.path, c.value, c.text).str(), c.first) << c.name;
    }
}
