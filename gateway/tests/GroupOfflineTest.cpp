// The offline copies of the phonetics (type 10) and sentences (type 28)
// resources of a package.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "CResPhonetics.h"
#include "CResSentences.h"
#include "Coursebase.h"
#include "GroupResourceBytes.h"
#include "ResourceId.h"
#include "TestFolder.h"

using namespace grpbytes;

namespace {

using GrpSnapshot = std::map<std::string, std::string>;

// Calls cgClose when the object leaves scope, so a failing ASSERT after cgOpen still reaches the
// close; copying is deleted so no second object can repeat it.
struct GrpCloseAtEnd {
    GrpCloseAtEnd() = default;
    ~GrpCloseAtEnd() { cgClose(); }
    GrpCloseAtEnd(const GrpCloseAtEnd&) = delete;
    GrpCloseAtEnd& operator=(const GrpCloseAtEnd&) = delete;
};

// Content.ini lines joined with CR LF.
std::string GrpIni(const std::vector<std::vector<std::string>>& sections)
{
    // Every line, the last included, ends in "\r\n", and sections are simply joined with no blank
    // line between them. Example: {GrpSection(1, 1)} gives
    // "[001]\r\nDiscipline=1\r\nType=0\r\nParam=14\r\n".
    std::string text;
    for (const auto& section : sections)
        for (const std::string& line : section) text += line + "\r\n";
    return text;
}

// "%03d" pads the number to three digits, so 1 becomes "[001]". A Local line is added only for a
// non-empty local; the failure cases use it to point a section at another folder.
std::vector<std::string> GrpSection(int n, int discipline, const std::string& local = "")
{
    char name[16];
    std::snprintf(name, sizeof name, "[%03d]", n);
    std::vector<std::string> lines = {name, "Discipline=" + std::to_string(discipline), "Type=0", "Param=14"};
    if (!local.empty()) lines.push_back("Local=" + local);
    return lines;
}

// The info file of type 10 or 28 listing the numbers under group 0 (type 28
// with its index).
Bytes GrpOfflineInfo(DWORD type, const std::vector<DWORD>& numbers)
{
    // Same shape as NumberLists with one key: a list count (1, or 0 when there are no numbers), a
    // zero sorted flag, then a key array holding 0 and the number list. Example: {12, 13} gives
    // Dword 1, Byte 0, the key array, then an array of 12 and 13.
    const DWORD n = DWORD(numbers.size());
    Bytes out = Cat({Dword(n ? 1 : 0), Byte(0)});
    if (n) out = Cat({out, CxArr(1, 1, 20, {0}), CxArr(4, n, 0, DwordList(numbers))});
    // Type 28 adds a second copy of the numbers and n bytes of 1 even when n is 0, so an empty
    // type 28 info file still ends in two arrays of count 0.
    if (type == 28) out = Cat({out, CxArr(4, n, 0, DwordList(numbers)), CxArr(1, n, 0, Bytes(n, 1))});
    return out;
}

std::string GrpInfoName(DWORD type)
{
    char name[16];
    // "%07u" pads to seven digits, so type 10 gives "r0000010.ari" and type 28 gives
    // "r0000028.ari", the names the failure cases also write by hand.
    std::snprintf(name, sizeof name, "r%07u.ari", unsigned(type));
    return name;
}

// The files added to after that before did not have; every other entry must
// be as it was.
GrpSnapshot GrpAdded(const GrpSnapshot& before, const GrpSnapshot& after)
{
    // Walks after and keeps each name that before lacks. A name present in both must hold the same
    // bytes; otherwise a non-fatal failure names it.
    GrpSnapshot added;
    for (const auto& [name, bytes] : after) {
        const auto old = before.find(name);
        if (old == before.end()) added[name] = bytes;
        else EXPECT_EQ(old->second, bytes) << name << " changed";
    }
    // A second pass is needed for deletions, because the first loop only walks after.
    for (const auto& [name, bytes] : before) EXPECT_TRUE(after.count(name)) << name << " removed";
    return added;
}

// Built once by an immediately called lambda. It is the item stored as resource 1005 number 9 in
// the package tree test, so Reference(9) there names it. Its "nine" comes back as m_strFurtherText
// after loading.
const Item kGrpItem9 = [] {
    Item i = WithMedia({1, 1005, 0x11}, "nine");
    i.text = u"neun";
    return i;
}();

// A resource of the type whose media item is item (by reference or in place).
Bytes GrpOfflineResource(DWORD type, const Item& item)
{
    // Any type other than 10 yields a sentences file. Both use group 3 and put the given item
    // before a second item named "own", so the expected copy differs from the original only in
    // that first item.
    if (type == 10) return PhoneticsFile({PhWord{1, u"a", u"b", u"word", {item, WithMedia({}, "own")}}}, 3);
    return SentencesFile({item, WithMedia({}, "own")}, 3);
}

}  // namespace

// Every resource of the type in any course folder gets its copy beside it,
// with the media items in place, which cgGetResource then prefers.
TEST(GroupOffline, PackageTree)
{
    // clearPaths is passed as PrepareOffline's BYTE argument and picks the extension the copies
    // are expected to have.
    struct Case {
        const char* name;
        DWORD type;
        bool clearPaths;
    };
    const Case cases[] = {
        {"10, clear paths: .arh", 10, true},
        {"10: .aro", 10, false},
        {"28, clear paths: .arh", 28, true},
        {"28: .aro", 28, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder per case, so files written by one case cannot satisfy the next.
        TestFolder folder;
        folder.Put("Content.ini", GrpIni({GrpSection(1, 1)}));
        // Two resources of the type in course folders 0 and 1, both holding Reference(9). Resource
        // 1005 number 9 and its sound file lie in folder 0 only.
        Put(folder, "D001/" + ResourceFile(0, c.type, 12), GrpOfflineResource(c.type, Reference(9)));
        Put(folder, "D001/" + ResourceFile(1, c.type, 13), GrpOfflineResource(c.type, Reference(9)));
        Put(folder, "D001/" + ResourceFile(0, 1005, 9), ItemBytes(kGrpItem9));
        Put(folder, "D001/" + MediaFile(0, 1005, 3, "s0000017.swf"), "S");
        Put(folder, "D001/" + GrpInfoName(c.type), GrpOfflineInfo(c.type, {12, 13}));
        // Taken before the call so GrpAdded can show that exactly the two copies were added and no
        // existing file changed.
        const GrpSnapshot before = folder.Snapshot();

        const BYTE clear = c.clearPaths ? 1 : 0;
        EXPECT_TRUE(c.type == 10 ? CResPhonetics::PrepareOffline(folder.WinFolder(), clear)
                                 : CResSentences::PrepareOffline(folder.WinFolder(), clear));
        const char* ext = c.clearPaths ? "arh" : "aro";
        // Each copy must equal, byte for byte, the same resource written with kGrpItem9 in place
        // of the reference.
        const std::string inPlace = Text(GrpOfflineResource(c.type, kGrpItem9));
        const GrpSnapshot want = {{"D001/" + ResourceFile(0, c.type, 12, ext), inPlace},
                                  {"D001/" + ResourceFile(1, c.type, 13, ext), inPlace}};
        EXPECT_EQ(GrpAdded(before, folder.Snapshot()), want);
        // Only the .arh cases go on to load through cgOpen; the .aro cases end after the file
        // check.
        if (!c.clearPaths) continue;

        // The host's load takes the copy, with the media resolved under the UNC root.
        GrpCloseAtEnd close;
        ASSERT_TRUE(cgOpen(folder.Win(), 0));
        CDisciplineKey key;
        key.m_dwDisciplineId = 1;
        key.m_byPreferredQuality = 3;
        key.m_dwRootKind = CDisciplineKey::ROOT_UNC;
        // The folder's Windows path, then the course folder, type and quality directory where
        // MediaFile put the sound. The key's preferred quality 3 matches that Q3 directory.
        const std::string sound = Win(folder, "D001/") + "C0000\\r0001005\\Q3\\s0000017.swf";
        // 12 and MakeResourceId(1, 13) name the two resources written above as ResourceFile(0,
        // type, 12) and ResourceFile(1, type, 13).
        for (const DWORD id : {DWORD(12), MakeResourceId(1, 13)}) {
            SCOPED_TRACE(id);
            const CResMedia1005* item = nullptr;
            // Both objects are built on every pass, but only the one matching the case's type is
            // filled and read.
            CResPhonetics phonetics;
            CResSentences sentences;
            if (c.type == 10) {
                ASSERT_TRUE(cgGetResource(&key, id, &phonetics, true));
                item = phonetics.m_Words.GetAt(0)->m_Media.GetAt(0);
            } else {
                ASSERT_TRUE(cgGetResource(&key, id, &sentences, true));
                item = sentences.m_Sentences.GetAt(0);
            }
            // The first media item must be kGrpItem9 in place: not a reference, carrying its text,
            // with its path resolved under the folder.
            EXPECT_EQ(item->m_byReference, 0);
            EXPECT_EQ(std::string(item->m_strFurtherText.c_str()), "nine");
            EXPECT_EQ(std::string(item->m_Media.m_strPath.c_str()), sound);
        }
    }
}

// Sections and info files that fail: the result is false, the other
// sections and numbers are still done, nothing is written outside the root.
TEST(GroupOffline, FailuresGoOnAndStayInsideTheRoot)
{
    struct Case {
        const char* name;
        DWORD type;
        std::vector<std::vector<std::string>> ini;
        std::vector<std::pair<std::string, Bytes>> files;  // "out/" files lie outside the root
        std::vector<std::string> added;                   // below the root
    };
    // Small valid files with one media item named "x". Each case places them where it needs them.
    const Bytes phonetics = GrpOfflineResource(10, WithMedia({}, "x"));
    const Bytes sentences = GrpOfflineResource(28, WithMedia({}, "x"));
    // In every case only the last section or number yields a copy. A missing info file, a Local
    // outside the root, a number with no file, or a file one byte short does not stop the rest. In
    // the last case number 1 has no file, number 2 lacks its last byte, and number 3 lies in
    // course folder 4.
    const Case cases[] = {
        {"10: a discipline without r0000010.ari does not stop the next", 10, {GrpSection(1, 1), GrpSection(2, 2)},
         {{"D001/" + ResourceFile(0, 10, 1), phonetics},
          {"D002/r0000010.ari", GrpOfflineInfo(10, {1})},
          {"D002/" + ResourceFile(0, 10, 1), phonetics}},
         {"D002/" + ResourceFile(0, 10, 1, "arh")}},
        {"28: a discipline without r0000028.ari does not stop the next", 28, {GrpSection(1, 1), GrpSection(2, 2)},
         {{"D001/" + ResourceFile(0, 28, 1), sentences},
          {"D002/r0000028.ari", GrpOfflineInfo(28, {1})},
          {"D002/" + ResourceFile(0, 28, 1), sentences}},
         {"D002/" + ResourceFile(0, 28, 1, "arh")}},
        {"10: a section whose Local lies outside the root", 10, {GrpSection(1, 1, "<out>D001\\"), GrpSection(2, 2)},
         {{"D001/r0000010.ari", GrpOfflineInfo(10, {1})},
          {"out/D001/" + ResourceFile(0, 10, 1), phonetics},
          {"D002/r0000010.ari", GrpOfflineInfo(10, {1})},
          {"D002/" + ResourceFile(0, 10, 1), phonetics}},
         {"D002/" + ResourceFile(0, 10, 1, "arh")}},
        {"28: a Local that climbs out of the root", 28,
         {GrpSection(1, 1, "<root>D001\\..\\..\\out\\D001\\"), GrpSection(2, 2)},
         {{"D001/r0000028.ari", GrpOfflineInfo(28, {1})},
          {"out/D001/" + ResourceFile(0, 28, 1), sentences},
          {"D002/r0000028.ari", GrpOfflineInfo(28, {1})},
          {"D002/" + ResourceFile(0, 28, 1), sentences}},
         {"D002/" + ResourceFile(0, 28, 1, "arh")}},
        {"28: a number found in no course folder, and one that does not load", 28, {GrpSection(1, 1)},
         {{"D001/r0000028.ari", GrpOfflineInfo(28, {1, 2, 3})},
          {"D001/" + ResourceFile(0, 28, 2), Bytes(sentences.begin(), sentences.end() - 1)},
          {"D001/" + ResourceFile(4, 28, 3), sentences}},
         {"D001/" + ResourceFile(4, 28, 3, "arh")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        // root and out are sibling folders inside the test folder. "<root>D001\..\..\out\D001\"
        // climbs from root\D001 up two levels to the test folder, then down into out\D001.
        const std::string root = Win(folder, "root/"), out = Win(folder, "out/");
        std::string ini = GrpIni(c.ini);
        const std::vector<std::pair<std::string, std::string>> marks = {{"<out>", out}, {"<root>", root}};
        for (const auto& [mark, value] : marks)
            for (size_t at; (at = ini.find(mark)) != std::string::npos;) ini.replace(at, mark.size(), value);
        Put(folder, "root/Content.ini", ini);
        // rfind with position 0 is a prefix test. Names starting "out/" are placed as given,
        // outside root; all others go under "root/".
        for (const auto& [rel, bytes] : c.files) Put(folder, rel.rfind("out/", 0) == 0 ? rel : "root/" + rel, bytes);
        const GrpSnapshot before = folder.Snapshot();
        // Every case passes clear flag 1, so the expected copies end in .arh.
        EXPECT_FALSE(c.type == 10 ? CResPhonetics::PrepareOffline(root.c_str(), 1)
                                  : CResSentences::PrepareOffline(root.c_str(), 1));
        GrpSnapshot want;
        // The expected bytes are read back from disk. The comparison therefore checks which names
        // were added and that nothing else changed, and the next check only requires each copy to
        // be non-empty.
        for (const std::string& rel : c.added) want["root/" + rel] = folder.Get("root/" + rel);
        EXPECT_EQ(GrpAdded(before, folder.Snapshot()), want);
        for (const auto& [name, bytes] : want) EXPECT_FALSE(bytes.empty()) << name;
    }

    // No Content.ini: false, nothing written.
    TestFolder folder;
    // Without Content.ini both calls return false, whatever the clear flag, and the folder stays
    // unchanged even though valid info files and resources exist.
    Put(folder, "D001/r0000010.ari", GrpOfflineInfo(10, {1}));
    Put(folder, "D001/" + ResourceFile(0, 10, 1), phonetics);
    Put(folder, "D001/r0000028.ari", GrpOfflineInfo(28, {1}));
    Put(folder, "D001/" + ResourceFile(0, 28, 1), sentences);
    const GrpSnapshot before = folder.Snapshot();
    EXPECT_FALSE(CResPhonetics::PrepareOffline(folder.WinFolder(), 1));
    EXPECT_FALSE(CResSentences::PrepareOffline(folder.WinFolder(), 0));
    EXPECT_EQ(folder.Snapshot(), before);
}
