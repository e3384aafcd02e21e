/*
 * Google Test cases for CVelmoraParms, a settings table that keeps its values as name-to-text
 * pairs in m_Values and takes names, types, ranges and defaults from the VelmoraKeys rows handed
 * to Init. The helpers read and write m_Values directly. That lets a test compare the whole map
 * before and after a call, or plant text the typed setters would refuse. The cases cover the key
 * table, unknown ids, typed writes and reads, history, macros, settings files, text forms, archive
 * bytes and operations on whole value sets.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "AllocationWatch.h"
#include "ArchiveBytes.h"
#include "CMemFile.h"
#include "CRegistry.h"
#include "CVelmoraParms.h"
#include "FileAndSystemUtilities.h"
#include "FileFaults.h"
#include "PathMap.h"
#include "ProfileTestSupport.h"
#include "VelmoraKeys.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The values of an object in the map's order.
Pairs ValuesOf(const CVelmoraParms& p)
{
    Pairs out;
    CString name, value;
    // The walk follows the map's own iteration, so two results compare equal only when the same
    // pairs come out in the same order, which every before-and-after check here depends on.
    for (POSITION pos = p.m_Values.GetStartPosition(); pos;) {
        p.m_Values.GetNextAssoc(pos, name, value);
        out.emplace_back(name.str(), value.str());
    }
    return out;
}

void SetValues(CVelmoraParms& p, const Pairs& pairs)
{
    // Writes straight into m_Values with no key table, type check or clamping, so objects never
    // given Init can hold any names and texts; ValueSets builds all its inputs this way, including
    // a name in the wrong case.
    for (const auto& [name, value] : pairs) p.m_Values.SetAt(name.c_str(), value.c_str());
}

std::string Stored(const CVelmoraParms& p, const char* name)
{
    CString value;
    return p.m_Values.Lookup(name, value) ? value.str() : std::string("<none>");
}

// "InstallDir" of "Software\Velmora\<sub>" in the per-machine store.
void SetInstallDir(const char* sub, const char* dir)
{
    CRegistry reg(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS);
    // Each step runs only if the one before succeeded; the first failing CreateSubKey ends the
    // chain and fails the assertion before any value is written.
    ASSERT_TRUE(reg.CreateSubKey("Software") && reg.CreateSubKey("Velmora") && reg.CreateSubKey(sub));
    ASSERT_TRUE(reg.SetString("InstallDir", dir));
}

// While it lives, the drive letters given are CD-ROM drives and no other is.
class CdRomDrives {
public:
    CdRomDrives(const TestFolder& folder, const std::string& letters)
    {
        // Every letter for which GetDriveKind reports 4 loses its mapping before the given letters
        // are mapped to the folder as DRIVE_CDROM; with an empty string no letter is mapped, which
        // the "no CD-ROM drive" case uses.
        for (char d = 'A'; d <= 'Z'; ++d)
            if (GetDriveKind(std::string(1, d).append(":\\").c_str()) == 4) RemoveDriveMapping(d);
        for (char d : letters) SetDriveMapping(d, folder.Linux(), DRIVE_CDROM);
    }
    // Resetting the drive map on scope exit keeps one case's drives out of the next; in Macros
    // each loop pass builds and drops its own instance.
    ~CdRomDrives() { ResetDriveMap(); }
};

}  // namespace

// Each test has its own registry store: Init reads "InstallDir" from it.
class VelmoraParms : public ::testing::Test {
protected:
    RegistrySandbox m_registry;
    const TestFolder& Folder() const { return m_registry.Folder(); }
};

TEST_F(VelmoraParms, KeyTable)
{
    // Ids of the rows in table order: the table is not sorted by id, and ids run from 2 to 90 with
    // 1 absent, which is why UnknownIdAndNoTable can use 1, 0 and 91 as unknown ids.
    const int order[] = {2,  6,  7,  8,  9,  10, 67, 68, 3,  4,  5,  42, 43, 45, 44, 69, 41, 48, 49, 50, 11, 12, 15,
                         16, 46, 47, 70, 17, 18, 19, 20, 71, 51, 72, 39, 40, 21, 22, 23, 24, 25, 26, 27, 65, 66, 28,
                         29, 52, 53, 13, 14, 74, 58, 59, 60, 62, 61, 63, 64, 30, 31, 32, 33, 34, 35, 36, 37, 38, 55,
                         56, 57, 73, 54, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90};
    // Ties the list length to kVelmoraKeyCount at compile time, so a row added without updating
    // this list fails to build instead of reading past the list.
    static_assert(std::size(order) == kVelmoraKeyCount);
    for (int i = 0; i < kVelmoraKeyCount; ++i) {
        const KeyInfo& row = VelmoraKeys[i];
        EXPECT_EQ(row.id, order[i]) << "row " << i;
        const std::string name = row.name;
        // The fourth character of the name gives the type: 'b' means 0, 'i' means 1, anything else
        // 2; for example "KEYi_Skill"[3] is 'i', so its row must have type 1, and a name of three
        // characters or fewer gets '?' and so expects type 2.
        const char kind = name.size() > 3 ? name[3] : '?';
        EXPECT_EQ(name.substr(0, 3), "KEY") << name;
        EXPECT_EQ(row.type, kind == 'b' ? 0 : kind == 'i' ? 1 : 2) << name;
        // Only text rows carry a default text, only integer rows may have a nonzero range, and
        // text rows keep defaultNumber at 0; boolean defaults sit in defaultNumber, as the rows
        // below show.
        EXPECT_EQ(row.defaultText != nullptr, row.type == KeyInfo::typeText) << name;
        if (row.type != KeyInfo::typeInt) {
            EXPECT_TRUE(row.minimum == 0 && row.maximum == 0) << name;
        }
        if (row.type == KeyInfo::typeText) {
            EXPECT_EQ(row.defaultNumber, 0) << name;
        }
    }
    // The row one past kVelmoraKeyCount is the end marker, with id 0, name KEY_NULL and no default
    // text.
    const KeyInfo& end = VelmoraKeys[kVelmoraKeyCount];
    EXPECT_EQ(end.id, 0);
    EXPECT_STREQ(end.name, "KEY_NULL");
    EXPECT_EQ(end.defaultText, nullptr);

    struct Row { int id; const char* name; int type; int min; int max; int def; const char* text; };
    const Row rows[] = {
        {KEYi_SocketServerPort, "KEYi_SocketServerPort", 1, 1025, 2147483647, 2001, nullptr},
        {KEYi_SMTPPort, "KEYi_SMTPPort", 1, 0, 65535, 25, nullptr},
        {KEYi_Completion, "KEYi_Completion", 1, 5, 100, 50, nullptr},
        {KEYb_RemoteIdentification, "KEYb_RemoteIdentification", 0, 0, 0, 1, nullptr},
        {KEYb_UseSocket, "KEYb_UseSocket", 0, 0, 0, 0, nullptr},
        {KEYs_ContentPath, "KEYs_ContentPath", 2, 0, 0, 0, "$CD$\\veldata\\"},
        {KEYs_UsersRootPath, "KEYs_UsersRootPath", 2, 0, 0, 0, "$PRXDIR$\\..\\Users\\"},
        {KEYs_TutorEmail, "KEYs_TutorEmail", 2, 0, 0, 0, "tutor@example.com"},
        {KEYs_UserEmail, "KEYs_UserEmail", 2, 0, 0, 0, "user@example.com"},
        {KEYs_SMTPAddress, "KEYs_SMTPAddress", 2, 0, 0, 0, "smtp.example.com"},
        {KEYs_Web, "KEYs_Web", 2, 0, 0, 0, "http://www.example.com/"},
        {KEYs_LastStudentName, "KEYs_LastStudentName", 2, 0, 0, 0, ""},
    };
    CVelmoraParms p;
    ASSERT_TRUE(p.Init(VelmoraKeys, true, "Test"));
    // Init with true fills a value for each of the 89 rows, so the key count and map size agree;
    // GetKeyTable gives back the very array passed in.
    EXPECT_EQ(p.m_nKeyCount, 89);
    EXPECT_EQ(p.m_Values.GetCount(), 89);
    EXPECT_EQ(p.GetSubKey(), "Test");
    EXPECT_EQ(p.GetKeyTable(), VelmoraKeys);
    for (const Row& r : rows) {
        const KeyInfo k = p.FindKey(r.id);
        EXPECT_STREQ(k.name, r.name);
        EXPECT_EQ(p.GetKeyName(r.id), r.name);
        EXPECT_EQ(p.GetKeyId(r.name), r.id) << r.name;
        EXPECT_EQ(p.GetType(r.id), r.type) << r.name;
        EXPECT_EQ(p.GetMin(r.id), r.min) << r.name;
        EXPECT_EQ(p.GetMax(r.id), r.max) << r.name;
        EXPECT_EQ(k.defaultNumber, r.def) << r.name;
        if (r.text) {
            EXPECT_STREQ(k.defaultText, r.text) << r.name;
        }
    }
    // GetKeyId finds a name inside surrounding text, so " KEYi_Skill = 3" still gives 39, while
    // neither the KEY_NULL end row nor an empty text yields an id.
    EXPECT_EQ(p.GetKeyId(" KEYi_Skill = 3"), 39);
    EXPECT_EQ(p.GetKeyId("KEYi_skill"), 0);  // names are case-sensitive
    EXPECT_EQ(p.GetKeyId("KEY_NULL"), 0);
    EXPECT_EQ(p.GetKeyId(""), 0);
}

TEST_F(VelmoraParms, UnknownIdAndNoTable)
{
    CVelmoraParms none;
    CVelmoraParms set;
    // Init with an empty subkey still succeeds; each case below uses either this loaded object or
    // one that never had Init.
    ASSERT_TRUE(set.Init(VelmoraKeys, true, ""));
    struct Case { const char* name; CVelmoraParms* p; int id; };
    const Case cases[] = {
        {"unknown id", &set, 1}, {"id 0", &set, 0}, {"id 91", &set, 91}, {"no table", &none, KEYb_Music},
    };
    // Failed lookups still write their outputs: GetBool sets true, GetInt sets -1, GetString
    // empties the text, and GetType, GetMin and GetMax each give 2, so a caller must test the
    // returned bool, not the output.
    for (const Case& c : cases) {
        bool b = false, bd = false;
        EXPECT_FALSE(c.p->GetBool(c.id, &b, &bd)) << c.name;
        EXPECT_TRUE(b) << c.name;
        int i = 0;
        EXPECT_FALSE(c.p->GetInt(c.id, &i)) << c.name;
        EXPECT_EQ(i, -1) << c.name;
        CString s = "x";
        EXPECT_FALSE(c.p->GetString(c.id, &s, true)) << c.name;
        EXPECT_EQ(s, "") << c.name;
        EXPECT_EQ(c.p->GetKeyName(c.id), "") << c.name;
        EXPECT_EQ(c.p->GetType(c.id), 2) << c.name;
        EXPECT_EQ(c.p->GetMin(c.id), 2) << c.name;
        EXPECT_EQ(c.p->GetMax(c.id), 2) << c.name;
        EXPECT_EQ(c.p->FindKey(c.id).name, nullptr) << c.name;
        EXPECT_FALSE(c.p->HasValue(c.id)) << c.name;
        EXPECT_FALSE(c.p->SetBool(c.id, true)) << c.name;
        EXPECT_FALSE(c.p->SetInt(c.id, 1)) << c.name;
        EXPECT_FALSE(c.p->SetString(c.id, "a")) << c.name;
        EXPECT_FALSE(c.p->SetDefault(c.id)) << c.name;
        EXPECT_FALSE(c.p->RemoveValue(c.id)) << c.name;
        EXPECT_FALSE(c.p->RestoreValue(c.id)) << c.name;
        EXPECT_FALSE(c.p->IsSameValue(c.id, &set)) << c.name;
    }
    // None of the refused setters, removals or restores touched the 89 defaults Init put in place.
    EXPECT_EQ(set.m_Values.GetCount(), 89);
    EXPECT_EQ(none.GetKeyId("KEYb_Music"), 0);
    EXPECT_FALSE(none.SetValue("KEYb_Music", "TRUE"));
    EXPECT_FALSE(none.SetFromText("KEYb_Music=TRUE"));
    EXPECT_EQ(none.ResetToDefaults(), 0);
    EXPECT_EQ(none.m_Values.GetCount(), 0);
    EXPECT_EQ(none.GetKeyTable(), nullptr);
    // Without a key table SaveToFile fails before creating the file.
    EXPECT_FALSE(none.SaveToFile(Folder().Win("none.ini")));
    EXPECT_FALSE(Folder().Has("none.ini"));
}

TEST_F(VelmoraParms, SetValueNormalisesAndClamps)
{
    struct Case { const char* name; const char* text; const char* stored; bool result; };
    const Case cases[] = {
        {"KEYb_Music", "true", "TRUE", true},
        {"KEYb_Music", "1", "TRUE", true},
        {"KEYb_Music", "False", "FALSE", true},
        {"KEYb_Music", "0", "FALSE", true},
        {"KEYb_UseSocket", "yes", "FALSE", false},
        {"KEYb_Music", "yes", "TRUE", false},
        {"KEYb_UseSocket", "", "FALSE", false},
        {"KEYi_Completion", "200", "100", false},
        {"KEYi_Completion", "12abc", "50", false},
        {"KEYi_Completion", "", "5", false},
        {"KEYi_Completion", "007", "7", true},
        {"KEYi_Completion", "-3", "5", false},
        {"KEYi_Completion", " 7", "50", false},
        {"KEYi_SMTPPort", "70000", "65535", false},
        {"KEYi_SMTPPort", "99999999999", "65535", false},
        {"KEYi_SMTPPort", "-99999999999", "0", false},
        {"KEYi_SocketServerPort", "99999999999", "2147483647", true},
        {"KEYi_SocketServerPort", "2147483648", "2147483647", true},
        {"KEYs_FullName", "Ann Lee", "Ann Lee", true},
        {"KEYs_FullName", "", "", true},
    };
    // Each case starts from an empty map and ends with exactly one entry, so even a refused text
    // stores something: the row default for "yes" (TRUE on KEYb_Music, FALSE on KEYb_UseSocket),
    // the bound for 200 or -3 on KEYi_Completion (100 or 5), the default 50 for "12abc" or " 7",
    // and the minimum 5 for an empty text.
    for (const Case& c : cases) {
        CVelmoraParms p;
        ASSERT_TRUE(p.Init(VelmoraKeys, false, ""));
        // A number beyond int is saturated first: on KEYi_SocketServerPort, whose maximum is
        // 2147483647, 99999999999 then fits and the result is true, while on KEYi_SMTPPort it is
        // clamped to 65535 and the result is false.
        EXPECT_EQ(p.SetValue(c.name, c.text), c.result) << c.name << " = '" << c.text << "'";
        EXPECT_EQ(Stored(p, c.name), c.stored) << c.name << " = '" << c.text << "'";
        EXPECT_EQ(p.m_Values.GetCount(), 1) << c.name << " = '" << c.text << "'";
    }

    // Refused: nothing stored, nothing changed.
    struct Refused { const char* what; std::function<bool(CVelmoraParms&)> call; };
    const Refused refused[] = {
        {"name in other case", [](CVelmoraParms& p) { return p.SetValue("KEYb_music", "TRUE"); }},
        {"end row", [](CVelmoraParms& p) { return p.SetValue("KEY_NULL", "1"); }},
        {"SetInt on a text key", [](CVelmoraParms& p) { return p.SetInt(KEYs_FullName, 3); }},
        {"SetString on an integer key", [](CVelmoraParms& p) { return p.SetString(KEYi_Skill, "3"); }},
        {"SetBool on an integer key", [](CVelmoraParms& p) { return p.SetBool(KEYi_Skill, true); }},
        {"SetInt on a boolean key", [](CVelmoraParms& p) { return p.SetInt(KEYb_Music, 0); }},
        {"LF in a name", [](CVelmoraParms& p) {
             return p.SetString(KEYs_FullName, "Ann\nKEYs_ExternActivityCommandLine=rm -rf ~", true); }},
        {"CR LF in a name", [](CVelmoraParms& p) { return p.SetValue("KEYs_FullName", "Ann\r\n[Other]"); }},
        {"lone CR", [](CVelmoraParms& p) { return p.SetFromLine("KEYs_FullName=A\rB"); }},
        {"LF in a boolean", [](CVelmoraParms& p) { return p.SetValue("KEYb_Music", "TRUE\n"); }},
    };
    // Each refused call starts from Init defaults plus two set values and must leave the whole
    // map, order included, unchanged; a line break in any form, LF, CR LF or a lone CR through
    // SetFromLine, is refused outright rather than replaced the way bad numbers are above.
    for (const Refused& r : refused) {
        CVelmoraParms p;
        ASSERT_TRUE(p.Init(VelmoraKeys, true, ""));
        ASSERT_TRUE(p.SetString(KEYs_FullName, "Ann"));
        ASSERT_TRUE(p.SetBool(KEYb_Music, false));
        const Pairs before = ValuesOf(p);
        EXPECT_FALSE(r.call(p)) << r.what;
        EXPECT_EQ(ValuesOf(p), before) << r.what;
    }
}

TEST_F(VelmoraParms, TypedReads)
{
    struct Case { const char* what; int id; const char* stored; int value; bool result; };
    const Case ints[] = {
        {"no value: default", KEYi_Skill, nullptr, 15, false},
        {"in range", KEYi_Skill, "3", 3, true},
        {"above", KEYi_Skill, "16", 15, false},
        {"below", KEYi_Skill, "0", 1, false},
        {"like atoi", KEYi_Skill, " 7x", 7, true},
        {"not a number", KEYi_Skill, "x", 1, false},
        {"saturates high", KEYi_SocketServerPort, "99999999999", 2147483647, true},
        {"saturates low", KEYi_CreationDate, "-99999999999", 0, false},
    };
    for (const Case& c : ints) {
        CVelmoraParms p;
        ASSERT_TRUE(p.Init(VelmoraKeys, false, ""));
        // Plants the raw text under the key's name, bypassing SetValue's checks, so GetInt must
        // cope on read: " 7x" reads as 7 and counts as a value, while "x" gives the minimum 1 and
        // "16" the maximum 15, both returning false.
        if (c.stored) p.m_Values.SetAt(p.GetKeyName(c.id), c.stored);
        // The optional outputs report the row's range and default whatever the stored text holds.
        int value = 0, mn = 0, mx = 0, def = 0;
        EXPECT_EQ(p.GetInt(c.id, &value, &mn, &mx, &def), c.result) << c.what;
        EXPECT_EQ(value, c.value) << c.what;
        EXPECT_EQ(mn, p.GetMin(c.id)) << c.what;
        EXPECT_EQ(mx, p.GetMax(c.id)) << c.what;
        EXPECT_EQ(def, p.FindKey(c.id).defaultNumber) << c.what;
    }
    const Case bools[] = {
        {"no value: default true", KEYb_Music, nullptr, 1, false},
        {"no value: default false", KEYb_UseSocket, nullptr, 0, false},
        {"TRUE", KEYb_UseSocket, "TRUE", 1, true},
        {"FALSE", KEYb_Music, "FALSE", 0, true},
        {"lower case is no value", KEYb_UseSocket, "true", 0, false},
    };
    for (const Case& c : bools) {
        CVelmoraParms p;
        ASSERT_TRUE(p.Init(VelmoraKeys, false, ""));
        // Only the exact texts TRUE and FALSE count as a value; anything else, such as lower-case
        // true, makes GetBool return false and give the row's default.
        if (c.stored) p.m_Values.SetAt(p.GetKeyName(c.id), c.stored);
        bool value = false, def = false;
        EXPECT_EQ(p.GetBool(c.id, &value, &def), c.result) << c.what;
        EXPECT_EQ(value, c.value == 1) << c.what;
        EXPECT_EQ(def, p.FindKey(c.id).defaultNumber == 1) << c.what;
    }
    CVelmoraParms p;
    ASSERT_TRUE(p.Init(VelmoraKeys, false, ""));
    CString s, def;
    // With no stored value GetString returns false but still fills both the value and the default
    // with the row's default text.
    EXPECT_FALSE(p.GetString(KEYs_ServerFilebox, &s, false, &def));
    EXPECT_EQ(s, ".");
    EXPECT_EQ(def, ".");
    ASSERT_TRUE(p.SetString(KEYs_ServerFilebox, "box"));
    EXPECT_TRUE(p.GetString(KEYs_ServerFilebox, &s, true));
    EXPECT_EQ(s, "box");
    EXPECT_TRUE(p.HasValue(KEYs_ServerFilebox));
    EXPECT_TRUE(p.RemoveValue(KEYs_ServerFilebox));
    EXPECT_FALSE(p.RemoveValue(KEYs_ServerFilebox));
    // ResetToDefaults refills every row and returns how many it set, here 89; RemoveAllValues then
    // leaves the map empty, not reset to defaults.
    EXPECT_EQ(p.ResetToDefaults(), 89);
    EXPECT_EQ(p.m_Values.GetCount(), 89);
    p.RemoveAllValues();
    EXPECT_EQ(p.m_Values.GetCount(), 0);
}

TEST_F(VelmoraParms, History)
{
    CVelmoraParms p;
    ASSERT_TRUE(p.Init(VelmoraKeys, true, ""));
    ASSERT_EQ(Stored(p, "KEYi_Skill"), "15");
    // With the third argument true, SetInt first moves the current text one level down, under a
    // name with one more leading underscore; from the default 15, setting 5 then 9 leaves 9, _ 5
    // and __ 15.
    EXPECT_TRUE(p.SetInt(KEYi_Skill, 5, true));
    EXPECT_TRUE(p.SetInt(KEYi_Skill, 9, true));
    EXPECT_EQ(Stored(p, "KEYi_Skill"), "9");
    EXPECT_EQ(Stored(p, "_KEYi_Skill"), "5");
    EXPECT_EQ(Stored(p, "__KEYi_Skill"), "15");
    // RestoreValue moves each level up by one but leaves the deepest entry in place, so
    // __KEYi_Skill still holds 15 beside _KEYi_Skill.
    EXPECT_TRUE(p.RestoreValue(KEYi_Skill));
    EXPECT_EQ(Stored(p, "KEYi_Skill"), "5");
    EXPECT_EQ(Stored(p, "_KEYi_Skill"), "15");
    EXPECT_EQ(Stored(p, "__KEYi_Skill"), "15");
    EXPECT_FALSE(p.RestoreValue(KEYb_Music));  // no history

    // A longer chain moves every entry one level down.
    CVelmoraParms deep;
    ASSERT_TRUE(deep.Init(VelmoraKeys, false, ""));
    const int n = 200;
    // From an empty map, 200 pushes give one current value plus 200 history names, 201 entries in
    // all; the current text is 199 and the first underscore level holds 198.
    for (int i = 0; i < n; ++i) ASSERT_TRUE(deep.SetInt(KEYi_CreationDate, i, true));
    EXPECT_EQ(deep.m_Values.GetCount(), n + 1);
    EXPECT_EQ(Stored(deep, "_KEYi_CreationDate"), std::to_string(n - 2));
    EXPECT_EQ(Stored(deep, (std::string(n, '_') + "KEYi_CreationDate").c_str()), "");  // before the first value
    EXPECT_TRUE(deep.RestoreValue(KEYi_CreationDate));
    EXPECT_EQ(Stored(deep, "KEYi_CreationDate"), std::to_string(n - 2));
}

TEST_F(VelmoraParms, Macros)
{
    struct Case {
        const char* what;
        const char* installDir;  // null: no key
        std::string cdDrives;
        const char* stored;
        std::string expanded;
    };
    // Both folders end in a separator: the macro list stores them without their last character, so
    // "$WINDOWSTEMPDIR$\t" expands to temp plus "t", the stored backslash taking the removed one's
    // place.
    const std::string temp(GetTempDir().c_str());
    const std::string exe(GetModuleDir().c_str());
    const Case cases[] = {
        {"install folder", "C:\\Velmora\\", "", "$PRXDIR$\\..\\Users\\", "C:\\Velmora\\..\\Users\\"},
        {"install folder without backslash", "C:\\Velmora", "", "$PRXDIR$\\..\\Users\\", "C:\\Velmora\\..\\Users\\"},
        {"no key", nullptr, "", "$PRXDIR$\\..\\Users\\", "..\\Users\\"},
        {"two CD-ROM drives", nullptr, "DE", "$CD$\\veldata\\", "D:\\veldata\\;E:\\veldata\\"},
        {"no CD-ROM drive", nullptr, "", "$CD$\\veldata\\", "$CD$\\veldata\\"},
        {"no macro", "C:\\V", "D", "C:\\data\\", "C:\\data\\"},
        {"every occurrence", "C:\\V", "", "$PRXDIR$a;$PRXDIR$\\b", "C:\\V\\a;C:\\V\\b"},
        {"install folder naming itself", "$PRXDIR$\\x", "", "$PRXDIR$\\..\\Users\\", "$PRXDIR$\\x\\..\\Users\\"},
        {"inserted text scanned for others", "$CD$\\app", "DE", "$PRXDIR$\\data", "D:\\app\\data;E:\\app\\data"},
        {"others lead back", "$CD$$PRXDIR$", "D", "$PRXDIR$", "D:\\$PRXDIR$\\"},
        {"temporary folder", nullptr, "", "$WINDOWSTEMPDIR$\\t", temp + "t"},
        {"program folder", nullptr, "", "$EXEDIR$\\p", exe + "p"},
    };
    for (const Case& c : cases) {
        // A fresh store per case keeps one case's InstallDir out of the next.
        RegistrySandbox registry;
        if (c.installDir) SetInstallDir("Sub", c.installDir);
        CdRomDrives drives(Folder(), c.cdDrives);
        CVelmoraParms p;
        ASSERT_TRUE(p.Init(VelmoraKeys, true, "Sub"));
        ASSERT_TRUE(p.SetString(KEYs_UsersRootPath, c.stored));
        CString value;
        EXPECT_TRUE(p.GetString(KEYs_UsersRootPath, &value, true)) << c.what;
        EXPECT_EQ(value.str(), c.expanded) << c.what;
        EXPECT_TRUE(p.GetString(KEYs_UsersRootPath, &value, false)) << c.what;
        EXPECT_EQ(value, c.stored) << c.what;
    }
    // The macro list itself.
    RegistrySandbox registry;
    SetInstallDir("Sub", "C:\\Velmora\\");
    CdRomDrives drives(Folder(), "E");
    CVelmoraParms p;
    ASSERT_TRUE(p.Init(VelmoraKeys, false, "Sub"));
    // m_Macros alternates name and value for four macros; values carry no trailing backslash, so
    // the install folder shows as C:\Velmora and the one CD-ROM drive as E:.
    ASSERT_EQ(p.m_Macros.GetSize(), 8);
    const std::string expected[] = {"$EXEDIR$", exe.substr(0, exe.size() - 1), "$WINDOWSTEMPDIR$",
                                    temp.substr(0, temp.size() - 1), "$PRXDIR$", "C:\\Velmora", "$CD$", "E:"};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(p.m_Macros[i].str(), expected[i]) << i;
}

TEST_F(VelmoraParms, LoadFromFile)
{
    // Only [Keys] counts: the [Other] pair and the wrong-case name are ignored, KEYb_Music=false
    // is stored as FALSE, 70000 is clamped to 65535, an empty text clears KEYs_FullName, and the
    // _KEYi_Skill history line changes nothing; LoadFromFile still returns true despite the clamp.
    const std::string file = "[Other]\r\nKEYb_Music=TRUE\r\n[Keys]\r\nKEYi_SMTPPort=70000\r\nkeyb_music = x\r\n"
                             "KEYb_Music=false\r\nKEYs_FullName=\r\n_KEYi_Skill=3\r\n";
    Folder().Put("user.ini", file);
    Folder().Put("nokeys.ini", "[Other]\r\nKEYb_Music=FALSE\r\n");
    Folder().Put("empty.ini", "");

    CVelmoraParms p;
    ASSERT_TRUE(p.Init(VelmoraKeys, true, ""));
    ASSERT_TRUE(p.SetString(KEYs_FullName, "Ann"));
    Pairs expected = ValuesOf(p);
    for (auto& [name, value] : expected) {
        if (name == "KEYi_SMTPPort") value = "65535";
        if (name == "KEYb_Music") value = "FALSE";
        if (name == "KEYs_FullName") value = "";
    }
    EXPECT_TRUE(p.LoadFromFile(Folder().Win("user.ini"), true));
    EXPECT_EQ(ValuesOf(p), expected);

    struct Case { const char* what; CString path; bool table; };
    const Case failing[] = {
        {"missing file", Folder().Win("none.ini"), true},
        {"a folder", Folder().Win(""), true},
        {"no Keys section", Folder().Win("nokeys.ini"), true},
        {"empty file", Folder().Win("empty.ini"), true},
        {"no table", Folder().Win("user.ini"), false},
    };
    // Every failure, from a missing file or a folder to a file with no [Keys] section, leaves the
    // map exactly as it was, including the empty map of an object with no table.
    for (const Case& c : failing) {
        CVelmoraParms q;
        if (c.table) {
            ASSERT_TRUE(q.Init(VelmoraKeys, true, ""));
        }
        const Pairs before = ValuesOf(q);
        EXPECT_FALSE(q.LoadFromFile(c.path, true)) << c.what;
        EXPECT_EQ(ValuesOf(q), before) << c.what;
    }

    // Without all keys, reading stops at the first key that has no value.
    CVelmoraParms some;
    ASSERT_TRUE(some.Init(VelmoraKeys, false, ""));
    EXPECT_FALSE(some.LoadFromFile(Folder().Win("user.ini"), false));
    EXPECT_EQ(some.m_Values.GetCount(), 0);
}

TEST_F(VelmoraParms, UpdateAndSaveFile)
{
    const std::string file = "; settings\r\n[Keys]\r\nKEYb_Music=TRUE\r\n\r\n; comment\r\nKEYi_Skill=3\r\n"
                             "[Other]\r\nKEYs_FullName=Old\r\n";
    Folder().Put("user.ini", file);
    Folder().Put("nokeys.ini", "[Other]\r\nKEYb_Music=TRUE\r\n");
    CVelmoraParms p;
    ASSERT_TRUE(p.Init(VelmoraKeys, true, ""));
    ASSERT_TRUE(p.SetBool(KEYb_Music, false));
    ASSERT_TRUE(p.SetString(KEYs_FullName, "Ann"));
    // UpdateFile rewrites only the [Keys] lines whose names it holds, with the current text:
    // KEYb_Music becomes FALSE and KEYi_Skill the default 15. Comments, the other section and line
    // order stay, but the blank line comes back as a single space.
    EXPECT_TRUE(p.UpdateFile(Folder().Win("user.ini")));
    EXPECT_EQ(Folder().Get("user.ini"), "; settings\r\n[Keys]\r\nKEYb_Music=FALSE\r\n \r\n; comment\r\nKEYi_Skill=15\r\n"
                                        "[Other]\r\nKEYs_FullName=Old\r\n");
    // A file with no [Keys] section is left as it is and still counts as success; a missing file
    // is neither created nor reported written, and an object with no table fails.
    EXPECT_TRUE(p.UpdateFile(Folder().Win("nokeys.ini")));
    EXPECT_EQ(Folder().Get("nokeys.ini"), "[Other]\r\nKEYb_Music=TRUE\r\n");
    EXPECT_FALSE(p.UpdateFile(Folder().Win("none.ini")));
    EXPECT_FALSE(Folder().Has("none.ini"));
    CVelmoraParms none;
    EXPECT_FALSE(none.UpdateFile(Folder().Win("user.ini")));

    // A failed write gives false and leaves the old bytes.
    const std::string before = Folder().Get("user.ini");
    ASSERT_TRUE(p.SetBool(KEYb_Music, true));
    // FailWritesAfter(0) makes writes fail from the first one; Off must follow before the file is
    // read back.
    FileFaults::FailWritesAfter(0);
    EXPECT_FALSE(p.UpdateFile(Folder().Win("user.ini")));
    FileFaults::Off();
    EXPECT_EQ(Folder().Get("user.ini"), before);

    CVelmoraParms s;
    ASSERT_TRUE(s.Init(VelmoraKeys, false, ""));
    ASSERT_TRUE(s.SetString(KEYs_LastStudentName, "Ann"));
    ASSERT_TRUE(s.SetBool(KEYb_Music, true));
    ASSERT_TRUE(s.SetBool(KEYb_Music, false, true));
    // SaveToFile writes a fresh [Keys] section with one line per current pair in map order; only
    // the two current pairs appear, although the last SetBool asked to keep history.
    EXPECT_TRUE(s.SaveToFile(Folder().Win("new.ini")));
    EXPECT_EQ(Folder().Get("new.ini"), "[Keys]\r\nKEYs_LastStudentName=Ann\r\nKEYb_Music=FALSE\r\n");
    FileFaults::FailWritesAfter(0);
    // A failed save also keeps the file's earlier bytes.
    EXPECT_FALSE(s.SaveToFile(Folder().Win("new.ini")));
    FileFaults::Off();
    EXPECT_EQ(Folder().Get("new.ini"), "[Keys]\r\nKEYs_LastStudentName=Ann\r\nKEYb_Music=FALSE\r\n");
}

// A value that an archive brought with a line break cannot stand on its key's
// line: neither writer claims the file written, and no file changes.
TEST_F(VelmoraParms, ValueWithALineBreakIsNotWritten)
{
    const std::string file = "[Keys]\r\nKEYs_FullName=Old\r\nKEYb_Music=TRUE\r\n";
    for (const char* value : {"Ann\r\nKEYb_Music=FALSE", "Ann\n", "\rAnn"}) {
        CVelmoraParms source;
        ASSERT_TRUE(source.Init(VelmoraKeys, false, ""));
        source.m_Values.SetAt("KEYs_FullName", value);
        // SetAt bypasses the refusal of line breaks, so the archive made by Store carries the
        // value, and Serialize loads it into p as it is, which the assertion below confirms.
        const Bytes bytes = Store(source);

        CVelmoraParms p;
        ASSERT_TRUE(p.Init(VelmoraKeys, false, ""));
        ASSERT_TRUE(p.SetBool(KEYb_Music, false));
        CMemFile archived(bytes);
        CArchive ar(&archived, CArchive::load);
        p.Serialize(ar);
        ASSERT_EQ(Stored(p, "KEYs_FullName"), value);

        Folder().Put("user.ini", file);
        EXPECT_FALSE(p.UpdateFile(Folder().Win("user.ini"))) << value;
        EXPECT_EQ(Folder().Get("user.ini"), file) << value;
        EXPECT_FALSE(p.SaveToFile(Folder().Win("new.ini"))) << value;
        EXPECT_FALSE(Folder().Has("new.ini")) << value;
    }
}

TEST_F(VelmoraParms, Texts)
{
    struct Case { const char* what; const char* text; bool result; Pairs changed; };
    const Case cases[] = {
        {"stops at a corrected pair", "KEYb_Music=FALSE;KEYi_Skill=99;KEYb_SoundEffect=FALSE", false,
         {{"KEYb_Music", "FALSE"}, {"KEYi_Skill", "15"}}},
        {"blanks and text before KEY", "x KEYb_Music = FALSE ; y KEYi_Skill= 3", true,
         {{"KEYb_Music", "FALSE"}, {"KEYi_Skill", "3"}}},
        {"no KEY", "Music=FALSE", false, {}},
        {"no =", "KEYb_Music", false, {}},
        {"unknown key", "KEYb_Nothing=1;KEYb_Music=FALSE", false, {}},
        {"history pairs passed over", "KEYi_Skill=9;_KEYi_Skill=5;__KEYi_Skill=3", true, {{"KEYi_Skill", "9"}}},
        {"only history", "_KEYi_Skill=5", true, {}},
    };
    for (const Case& c : cases) {
        CVelmoraParms p;
        ASSERT_TRUE(p.Init(VelmoraKeys, true, ""));
        Pairs expected = ValuesOf(p);
        for (auto& [name, value] : expected)
            for (const auto& [n, v] : c.changed)
                if (name == n) value = v;
        // SetFromText splits on ";", trims blanks, skips text before KEY and applies pairs in
        // order, stopping at the first that fails or had to be corrected: KEYi_Skill=99 is stored
        // as the maximum 15 and KEYb_SoundEffect after it is never reached; an unknown name first
        // stops everything; underscore pairs are skipped without failing.
        EXPECT_EQ(p.SetFromText(c.text), c.result) << c.what;
        EXPECT_EQ(ValuesOf(p), expected) << c.what;
    }

    // The text of an object with history, applied back, keeps the current values.
    CVelmoraParms h;
    ASSERT_TRUE(h.Init(VelmoraKeys, true, ""));
    ASSERT_TRUE(h.SetInt(KEYi_Skill, 5, true));
    ASSERT_TRUE(h.SetInt(KEYi_Skill, 9, true));
    ASSERT_TRUE(h.SetString(KEYs_FullName, "Ann", true));
    const CString text = h.ToText();
    const Pairs current = ValuesOf(h);
    // Applying the text back must keep every current value, history entries included, both in the
    // object and in a copy made from it.
    EXPECT_TRUE(h.SetFromText(text));
    EXPECT_EQ(ValuesOf(h), current);
    CVelmoraParms copy(h);
    EXPECT_TRUE(copy.IsEqual(h));
    EXPECT_TRUE(copy.SetFromText(text));
    EXPECT_EQ(ValuesOf(copy), current);

    CVelmoraParms t;
    ASSERT_TRUE(t.Init(VelmoraKeys, false, ""));
    EXPECT_EQ(t.ToText(), "");
    EXPECT_EQ(t.GetChangedOptionsText(), "");
    CString pair = "x";
    EXPECT_FALSE(t.GetFirstPair(&pair));
    ASSERT_TRUE(t.SetBool(KEYb_Music, false));
    // GetChangedOptionsText gives a SETUSEROPTION line per held value, name and text separated by
    // blanks and ended with CR LF.
    EXPECT_EQ(t.GetChangedOptionsText(), "SETUSEROPTION KEYb_Music FALSE\r\n");
    ASSERT_TRUE(t.SetInt(KEYi_Skill, 3));
    // ToText joins name=text pairs with ";" and no trailing separator.
    EXPECT_EQ(t.ToText(), "KEYb_Music=FALSE;KEYi_Skill=3");
    // GetFirstPair starts a walk that gives each pair as name=text; once the entry it stands on is
    // removed, GetNextPair returns false.
    EXPECT_TRUE(t.GetFirstPair(&pair));
    EXPECT_EQ(pair, "KEYb_Music=FALSE");
    EXPECT_TRUE(t.RemoveValue(KEYi_Skill));  // the walk stood on it
    EXPECT_FALSE(t.GetNextPair(&pair));
    // A line break in the text makes SetFromText fail, and not even the KEYs_FullName pair before
    // it is stored, as the unchanged options text shows.
    EXPECT_FALSE(t.SetFromText("KEYs_FullName=Ann\nSETUSEROPTION KEYs_ExternActivityCommandLine evil"));
    EXPECT_EQ(t.GetChangedOptionsText(), "SETUSEROPTION KEYb_Music FALSE\r\n");

    // With true the dump lists the values as "name = text", a line of underscores, then one line
    // per key row with name(id), type, default text, and default number with its range; with false
    // only the values. A path in a missing folder writes nothing and creates no folder.
    t.SaveAsText(Folder().Win("dump.txt"), true);
    const std::string dump = Folder().Get("dump.txt");
    EXPECT_EQ(dump.substr(0, 28), "KEYb_Music = FALSE\r\n______\r\n");
    EXPECT_NE(dump.find("\r\nKEYi_SocketServerPort(4):\ttype 1 |  | 2001(1025,2147483647)\r\n"), std::string::npos);
    EXPECT_NE(dump.find("\r\nKEYs_ContentPath(11):\ttype 2 | $CD$\\veldata\\ | 0(0,0)\r\n"), std::string::npos);
    t.SaveAsText(Folder().Win("short.txt"), false);
    EXPECT_EQ(Folder().Get("short.txt"), "KEYb_Music = FALSE\r\n");
    t.SaveAsText(Folder().Win("no\\such\\dump.txt"), false);
    EXPECT_FALSE(Folder().Has("no"));
}

TEST_F(VelmoraParms, ArchiveBytes)
{
    CVelmoraParms p;
    ASSERT_TRUE(p.Init(VelmoraKeys, false, ""));
    ASSERT_TRUE(p.SetBool(KEYb_Music, false));
    // Archive layout: a two-byte little-endian count, then each name and text as a length byte and
    // its characters; here count 1, 0x0A for the 10 letters of KEYb_Music and 0x05 for FALSE.
    Bytes music{0x01, 0x00, 0x0A};
    for (char c : std::string("KEYb_Music")) music.push_back(static_cast<BYTE>(c));
    music.push_back(0x05);
    for (char c : std::string("FALSE")) music.push_back(static_cast<BYTE>(c));
    EXPECT_EQ(Store(p), music);

    CVelmoraParms big;
    ASSERT_TRUE(big.Init(VelmoraKeys, false, ""));
    ASSERT_TRUE(big.SetString(KEYs_FullName, CString('a', 300)));
    const Bytes bytes = Store(big);
    // A 300-character text needs a longer length: 0xFF and then 0x2C 0x01, little-endian 300. The
    // total is 2 count bytes, 1 length byte, 13 name characters, 3 length bytes and 300
    // characters, which puts the long length at offsets 16 to 18.
    ASSERT_EQ(bytes.size(), 3u + 13u + 3u + 300u);
    EXPECT_EQ(Bytes(bytes.begin() + 16, bytes.begin() + 19), (Bytes{0xFF, 0x2C, 0x01}));

    // Loading adds to the values held.
    CVelmoraParms held;
    ASSERT_TRUE(held.Init(VelmoraKeys, false, ""));
    ASSERT_TRUE(held.SetInt(KEYi_Skill, 3));
    ASSERT_TRUE(held.SetBool(KEYb_Music, true));
    {
        CMemFile file(music);
        CArchive ar(&file, CArchive::load);
        // Serialize on load adds to the held map: KEYi_Skill stays and KEYb_Music is replaced by
        // the archived FALSE.
        held.Serialize(ar);
    }
    EXPECT_EQ(ValuesOf(held), (Pairs{{"KEYi_Skill", "3"}, {"KEYb_Music", "FALSE"}}));

    // Damaged archives: end of file, values unchanged, no large allocation.
    Bytes two = Store(p);
    // The count is raised to 2, and big's entry is appended without its own count bytes; every
    // prefix, from empty to one byte short, must then throw endOfFile.
    two[0] = 2;
    const Bytes second = Store(big);
    two.insert(two.end(), second.begin() + 2, second.end());
    struct Case { std::string what; Bytes bytes; };
    std::vector<Case> cases;
    for (size_t n = 0; n < two.size(); ++n) cases.push_back({"cut at " + std::to_string(n), Bytes(two.begin(), two.begin() + n)});
    cases.push_back({"huge count", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x01, 0x41, 0x01, 0x42}});
    cases.push_back({"count past 2^31", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}});
    cases.push_back({"huge string", {0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x41}});
    for (const Case& c : cases) {
        const Pairs before = ValuesOf(held);
        int cause = -1;
        // Besides ending in endOfFile, each damaged archive must leave the map as it was, and the
        // largest single allocation must stay below 64 KiB even when the bytes declare a far
        // larger count or text length.
        const size_t largest = LargestAllocationDuring([&] {
            CMemFile file(c.bytes);
            CArchive ar(&file, CArchive::load);
            try {
                held.Serialize(ar);
            } catch (CArchiveException& e) {
                cause = e.m_cause;
            }
            ar.Abort();
        });
        EXPECT_EQ(cause, CArchiveException::endOfFile) << c.what;
        EXPECT_EQ(ValuesOf(held), before) << c.what;
        EXPECT_LT(largest, 64u * 1024) << c.what;
    }
}

TEST_F(VelmoraParms, ArchiveObject)
{
    CVelmoraParms p;
    ASSERT_TRUE(p.Init(VelmoraKeys, true, ""));
    ASSERT_TRUE(p.SetInt(KEYi_Skill, 4, true));
    const Bytes bytes = Store([&](CArchive& ar) { ar << static_cast<const CObject*>(&p); });
    // Writing through a CObject pointer puts a class header before the values: 0xFFFF, the schema
    // 1 as two bytes, the name length 13 as two bytes, and the class name.
    Bytes head{0xFF, 0xFF, 0x01, 0x00, 0x0D, 0x00};
    for (char c : std::string("CVelmoraParms")) head.push_back(static_cast<BYTE>(c));
    ASSERT_GT(bytes.size(), head.size());
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(head.size())), head);

    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    CVelmoraParms* loaded = nullptr;
    // Reading into a pointer creates a new CVelmoraParms of the recorded class, which the test
    // owns and deletes below.
    ar >> loaded;
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetRuntimeClass(), RUNTIME_CLASS(CVelmoraParms));
    EXPECT_EQ(RUNTIME_CLASS(CVelmoraParms)->m_wSchema, 1u);
    EXPECT_EQ(ValuesOf(*loaded), ValuesOf(p));
    EXPECT_EQ(loaded->GetKeyTable(), nullptr);  // only the values travel
    delete loaded;
}

TEST_F(VelmoraParms, ValueSets)
{
    const Pairs a{{"KEYb_Music", "TRUE"}, {"KEYi_Skill", "2"}};
    const Pairs b{{"KEYi_Skill", "3"}, {"KEYs_FullName", "Ann"}};
    const Pairs held{{"KEYs_VUID", "7"}, {"KEYb_Music", "FALSE"}};
    enum Op { merge, differences, changes };
    struct Case { const char* what; Op op; Pairs first, second, start, result; };
    // Merge applies first and then second over the held pairs: held's Music FALSE becomes a's
    // TRUE, and b raises Skill from 2 to 3. GetDifferences adds second's pairs that first lacks or
    // holds with another text, while GetChanges adds only names both hold with different texts.
    // None of the three clears what the target held.
    const Case cases[] = {
        {"merge", merge, a, b, held,
         {{"KEYs_VUID", "7"}, {"KEYb_Music", "TRUE"}, {"KEYi_Skill", "3"}, {"KEYs_FullName", "Ann"}}},
        {"merge of empties", merge, {}, {}, held, held},
        {"differences", differences, a, b, {}, {{"KEYi_Skill", "3"}, {"KEYs_FullName", "Ann"}}},
        {"differences of equal sets", differences, a, a, held, held},
        {"changes", changes, a, b, {}, {{"KEYi_Skill", "3"}}},
        {"changes into held", changes, b, a, held, {{"KEYs_VUID", "7"}, {"KEYb_Music", "FALSE"}, {"KEYi_Skill", "2"}}},
    };
    for (const Case& c : cases) {
        CVelmoraParms first, second, target;
        SetValues(first, c.first);
        SetValues(second, c.second);
        SetValues(target, c.start);
        if (c.op == merge) target.Merge(first, second);
        if (c.op == differences) target.GetDifferences(first, second);
        if (c.op == changes) target.GetChanges(first, second);
        EXPECT_EQ(ValuesOf(target), c.result) << c.what;
    }

    struct Compare { const char* what; Pairs mine, theirs; bool included, equal; };
    // IsIncludedIn asks whether every pair of mine is in theirs with the same text, and IsEqual
    // needs inclusion both ways; pair order does not matter, names match by case, and an empty set
    // is included in any set.
    const Compare compares[] = {
        {"empty in any", {}, a, true, false},
        {"both empty", {}, {}, true, true},
        {"same", a, a, true, true},
        {"same pairs, other order", a, {{"KEYi_Skill", "2"}, {"KEYb_Music", "TRUE"}}, true, true},
        {"subset", {{"KEYi_Skill", "2"}}, a, true, false},
        {"other text", {{"KEYi_Skill", "3"}}, a, false, false},
        {"name case differs", {{"KEYi_skill", "2"}}, a, false, false},
        {"superset", a, {{"KEYi_Skill", "2"}}, false, false},
    };
    for (const Compare& c : compares) {
        CVelmoraParms mine, theirs;
        SetValues(mine, c.mine);
        SetValues(theirs, c.theirs);
        EXPECT_EQ(mine.IsIncludedIn(theirs), c.included) << c.what;
        EXPECT_EQ(mine.IsEqual(theirs), c.equal) << c.what;
    }

    CVelmoraParms x, y;
    ASSERT_TRUE(x.Init(VelmoraKeys, false, "S"));
    ASSERT_TRUE(y.Init(VelmoraKeys, false, "S"));
    // IsSameValue holds when both objects lack the value or both hold the same text.
    EXPECT_TRUE(x.IsSameValue(KEYi_Skill, &y));  // in neither
    ASSERT_TRUE(x.SetInt(KEYi_Skill, 2));
    EXPECT_FALSE(x.IsSameValue(KEYi_Skill, &y));
    ASSERT_TRUE(y.SetInt(KEYi_Skill, 2));
    EXPECT_TRUE(x.IsSameValue(KEYi_Skill, &y));
    ASSERT_TRUE(y.SetInt(KEYi_Skill, 3));
    EXPECT_FALSE(x.IsSameValue(KEYi_Skill, &y));

    // Copy construction keeps the key table, subkey and values; CopyValues then replaces the
    // values with y's.
    CVelmoraParms copy(x);
    EXPECT_EQ(copy.GetKeyTable(), VelmoraKeys);
    EXPECT_EQ(copy.GetSubKey(), "S");
    EXPECT_EQ(ValuesOf(copy), ValuesOf(x));
    copy.CopyValues(y);
    EXPECT_EQ(ValuesOf(copy), ValuesOf(y));
}
