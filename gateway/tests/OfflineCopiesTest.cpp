/*
 * Checks that each dictation and media list in a package gets an offline copy written beside its
 * source, .arh when paths are cleared and .aro otherwise, and that failures are reported while the
 * other sections still run. The helpers build Content.ini text, info files and a small package
 * inside a TestFolder. Each case takes a snapshot of the folder before and after the call, and
 * Added checks that the only change is the expected new files. The .arh copies are then loaded
 * back through cgOpen and cgGetResource to see the linked media resolved under the UNC root, and
 * CloseAtEnd pairs each cgOpen with a cgClose.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "CResDictation.h"
#include "CResDictationInfos.h"
#include "CResMediaList.h"
#include "Coursebase.h"
#include "FailureCause.h"
#include "MediaResourceBytes.h"
#include "OfflineCopies.h"
#include "ResourceId.h"
#include "TestFolder.h"

using namespace media;

namespace {

using Snapshot = std::map<std::string, std::string>;

// cgClose when the test ends, whatever it asserted.
struct CloseAtEnd {
    CloseAtEnd() = default;
    // The destructor also runs when an ASSERT returns early from the test body, so a failed case
    // does not leave the course open.
    ~CloseAtEnd() { cgClose(); }
    // Copying is deleted so that each object closes the course exactly once.
    CloseAtEnd(const CloseAtEnd&) = delete;
    CloseAtEnd& operator=(const CloseAtEnd&) = delete;
};

// Lines joined with CR LF.
std::string Ini(const std::vector<std::string>& lines)
{
    std::string text;
    // Every line ends with CR LF, the last one included, and an empty list gives an empty string.
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// A discipline section of Content.ini, with a Local line when given.
std::vector<std::string> Section(int n, int discipline, const std::string& local = "")
{
    char name[16];
    // The 16-byte buffer holds any int: two brackets, a sign, up to ten digits and the terminator.
    // n 1 gives "[001]" and n 1234 gives "[1234]".
    std::snprintf(name, sizeof name, "[%03d]", n);
    std::vector<std::string> lines = {name, "Discipline=" + std::to_string(discipline), "Type=0", "Param=14"};
    // An empty local, which is the default, leaves the section with no Local key at all.
    if (!local.empty()) lines.push_back("Local=" + local);
    return lines;
}

// Concatenates the line groups in the given order, as when two Sections make one Content.ini.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> lines;
    for (const auto& p : parts) lines.insert(lines.end(), p.begin(), p.end());
    return lines;
}

Bytes OfflineDwords(const std::vector<DWORD>& values)
{
    Bytes out;
    // Each value becomes its Dword bytes and is appended after the values before it. An empty list
    // gives empty Bytes.
    for (DWORD v : values) out = Cat({out, Dword(v)});
    return out;
}

// An info file of type 5 or 40 listing the numbers under group 0, with an
// index of zero values.
Bytes InfoFile(DWORD type, const std::vector<DWORD>& numbers)
{
    const DWORD n = DWORD(numbers.size());
    // Type 5 stores 2-byte values and any other type stores 4-byte values.
    const DWORD valueSize = type == 5 ? 2 : 4;
    // The header is 1 when there are numbers and 0 when there are none, followed by one zero byte.
    Bytes out = Cat({Dword(n ? 1 : 0), Byte(0)});
    // Only a non-empty list gets the one-entry group array and a first copy of the numbers. With
    // no numbers both are left out.
    if (n) out = Cat({out, CxArr(1, 1, 20, {0}), CxArr(4, n, 0, OfflineDwords(numbers))});
    // Every file ends with the numbers and n zero values. InfoFile(5, {12, 13}) closes with two
    // numbers and 2 x 2 = 4 zero bytes, and InfoFile(40, {3}) closes with one number and 4 zero
    // bytes.
    return Cat({out, CxArr(4, n, 0, OfflineDwords(numbers)), CxArr(valueSize, n, 0, Bytes(n * valueSize, 0))});
}

CDisciplineKey Key(DWORD discipline)
{
    CDisciplineKey key;
    key.m_dwDisciplineId = discipline;
    // Quality 3 matches the Q3 folder where PutPackage puts the sound, which is also the folder
    // the expected media paths run through.
    key.m_byPreferredQuality = 3;
    // With the UNC root kind, the resolved media paths are expected to start with the Windows path
    // of the D001 folder itself.
    key.m_dwRootKind = CDisciplineKey::ROOT_UNC;
    return key;
}

// The files added to after that before did not have; every other entry must
// be as it was.
Snapshot Added(const Snapshot& before, const Snapshot& after)
{
    Snapshot added;
    // Names found only in after are collected. Names found in both must keep their bytes.
    for (const auto& [name, bytes] : after) {
        const auto old = before.find(name);
        if (old == before.end()) {
            added[name] = bytes;
        } else {
            // Each changed file is reported without ending the scan, and the added set is still
            // returned.
            EXPECT_EQ(old->second, bytes) << name << " changed";
        }
    }
    // A file that was present before and is missing after also fails. For before {a} and after {a,
    // b} the result is {b}, with no failure.
    for (const auto& [name, bytes] : before) EXPECT_TRUE(after.count(name)) << name << " removed";
    return added;
}

// The dictation of the package tree: a sentence linked to item 9 and one with
// its own sound.
Bytes PackageDictation(const Ref& linkedMedia = {})
{
    // The first sentence refers to item 9 and carries linkedMedia, which is empty by default. The
    // second sentence has its own media {1, 5, 6}. Given item 9's media, the function yields the
    // bytes expected of a copy with the link resolved.
    return Dictation({{9, {u"linked"}, linkedMedia}, {0, {u"own"}, {1, 5, 6}}}, 3);
}

// The media list of the package tree: its item's media item and a part's
// media item name item 9.
Bytes PackageList(const Item& named)
{
    // Given Reference(9) it makes the source list. Given kItem9 itself it makes the expected copy,
    // in which the reference has become the whole item at both places.
    return MediaList({ListItem{named, {ListPart{1, 1, {named}, Reference(0)}}, {}, {{1, 40, 4}}, {}}}, 2);
}

// This is item 9 with its media and texts. The test reads "nine" back as the further text of the
// resolved item.
const Item kItem9 = [] {
    Item i = WithMedia({1, 1005, 0x11}, "nine");
    i.text = u"neun";
    return i;
}();

// A package: Content.ini in root, discipline 1 in D001 with a dictation and a
// media list in course 0 and a dictation in course 1, item 9 with its sound.
void PutPackage(const TestFolder& folder)
{
    // A single section for discipline 1, with no Local line.
    folder.Put("Content.ini", Ini(Section(1, 1)));
    Put(folder, "D001/" + ResourceFile(0, 5, 12), PackageDictation());
    // The same dictation is stored again as number 13 in course 1, so that a course folder other
    // than 0 is covered too.
    Put(folder, "D001/" + ResourceFile(1, 5, 13), PackageDictation());
    Put(folder, "D001/" + ResourceFile(0, 40, 3), PackageList(Reference(9)));
    Put(folder, "D001/" + ResourceFile(0, 1005, 9), ItemBytes(kItem9));
    // The sound of item 9 at quality 3, which is the file the resolved paths must name.
    Put(folder, "D001/" + MediaFile(0, 1005, 3, "s0000017.swf"), "S");
    // The info files list dictations 12 and 13 and media list 3. The failure test shows that a
    // discipline without its info file gets no copies.
    Put(folder, "D001/r0000005.ari", InfoFile(5, {12, 13}));
    Put(folder, "D001/r0000040.ari", InfoFile(40, {3}));
}

}  // namespace

// The offline copies of a package: every dictation and media list in any
// course folder gets its copy beside it, which cgGetResource then prefers.
TEST(OfflineCopies, PackageTree)
{
    struct Case {
        const char* name;
        bool dictation;  // PrepareOffline, else WriteResolvedMediaLists
        bool clearPaths;
        Snapshot added;
    };
    // The expected copy of either dictation, in which the link to item 9 is replaced by item 9's
    // media reference.
    const std::string linked = Text(PackageDictation({1, 1005, 0x11}));
    // The expected copy of media list 3, in which the reference to item 9 is replaced by kItem9.
    const std::string list = Text(PackageList(kItem9));
    // Each kind runs once with clearPaths on, giving .arh copies, and once with it off, giving
    // .aro copies. Each source gets one copy in its own course folder.
    const Case cases[] = {
        {"dictations, clear paths: .arh", true, true,
         {{"D001/" + ResourceFile(0, 5, 12, "arh"), linked}, {"D001/" + ResourceFile(1, 5, 13, "arh"), linked}}},
        {"dictations: .aro", true, false,
         {{"D001/" + ResourceFile(0, 5, 12, "aro"), linked}, {"D001/" + ResourceFile(1, 5, 13, "aro"), linked}}},
        {"media lists, clear paths: .arh", false, true, {{"D001/" + ResourceFile(0, 40, 3, "arh"), list}}},
        {"media lists: .aro", false, false, {{"D001/" + ResourceFile(0, 40, 3, "aro"), list}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses a fresh folder, so copies written by one case never appear in the next
        // case's before snapshot.
        TestFolder folder;
        PutPackage(folder);
        const Snapshot before = folder.Snapshot();
        const bool done = c.dictation ? CResDictation::PrepareOffline(folder.WinFolder(), c.clearPaths)
                                      : WriteResolvedMediaLists(folder.WinFolder(), c.clearPaths);
        EXPECT_TRUE(done);
        EXPECT_EQ(Added(before, folder.Snapshot()), c.added);
        // Only the .arh copies are loaded back below.
        if (!c.clearPaths) continue;

        // The host's load takes the copy, with the media resolved under the UNC root.
        CloseAtEnd close;
        ASSERT_TRUE(cgOpen(folder.Win(), 0));
        const CDisciplineKey key = Key(1);
        // The Windows path of D001 with its trailing backslash, which is the prefix of each
        // expected media path.
        const std::string unc = Win(folder, "D001/");
        if (c.dictation) {
            // Dictation 12 in course 0 is requested by its plain number. Dictation 13 in course 1
            // is requested by the id that MakeResourceId builds from the course and the number.
            for (const DWORD id : {DWORD(12), MakeResourceId(1, 13)}) {
                CResDictation dictation;
                ASSERT_TRUE(cgGetResource(&key, id, &dictation, true)) << id;
                // The first sentence is the one linked to item 9. Loaded from the copy, its media
                // is kind 1 with a full file path.
                const CMediaRef& media = dictation.m_Sentences.GetAt(0)->m_Media;
                EXPECT_EQ(media.m_byKind, 1);
                EXPECT_EQ(std::string(media.m_strPath.c_str()), unc + "C0000\\r0001005\\Q3\\s0000017.swf");
            }
        } else {
            CResMediaList resolved;
            ASSERT_TRUE(cgGetResource(&key, 3, &resolved, true));
            const CResMediaListItem& item = *resolved.m_Items.GetAt(0);
            // Reference 0 means the item no longer points at item 9 but carries its content. The
            // same holds for the part's media item checked next.
            EXPECT_EQ(item.m_MediaItem.m_byReference, 0);
            EXPECT_EQ(std::string(item.m_MediaItem.m_strFurtherText.c_str()), "nine");
            EXPECT_EQ(item.m_FirstParts.GetAt(0)->m_MediaItems.GetAt(0)->m_byReference, 0);
            EXPECT_EQ(std::string(item.m_MediaItem.m_Media.m_strPath.c_str()),
                      unc + "C0000\\r0001005\\Q3\\s0000017.swf");
        }
    }
}

// Sections, info files and resources that fail: the result is false, the
// other sections and numbers are still done, nothing is written outside the
// package root.
TEST(OfflineCopies, FailuresGoOnAndStayInsideTheRoot)
{
    struct Case {
        const char* name;
        DWORD type;
        std::vector<std::string> ini;
        std::vector<std::pair<std::string, Bytes>> files;  // "out/" files lie outside the root
        std::vector<std::string> added;                   // below the root
    };
    // A dictation with one sentence and no media. The variable cut below is the same bytes minus
    // the last one, so it fails to load.
    const Bytes dictation = Dictation({{0, {u"a"}, {}}});
    const Bytes list = MediaList({ListItem{WithMedia({}), {}, {}, {}, {}}});
    Bytes cut = dictation;
    cut.pop_back();
    // The cases are: a Local under out; a Local that climbs out of root through ..; a discipline
    // with no info file; numbers 1 to 3, where 1 has no file, 2 is cut and 3 lies in course 4; and
    // an info file in D007 whose Local points at D001, where only list 1 of the listed 1 and 5
    // exists.
    const Case cases[] = {
        {"a section whose Local lies outside the root",
         5,
         Join({Section(1, 1, "<out>D001\\"), Section(2, 2)}),
         {{"D001/r0000005.ari", InfoFile(5, {1})}, {"out/D001/" + ResourceFile(0, 5, 1), dictation},
          {"D002/r0000005.ari", InfoFile(5, {1})}, {"D002/" + ResourceFile(0, 5, 1), dictation}},
         {"D002/" + ResourceFile(0, 5, 1, "arh")}},
        {"a Local that climbs out of the root",
         40,
         Join({Section(1, 1, "<root>D001\\..\\..\\out\\D001\\"), Section(2, 2)}),
         {{"D001/r0000040.ari", InfoFile(40, {1})}, {"out/D001/" + ResourceFile(0, 40, 1), list},
          {"D002/r0000040.ari", InfoFile(40, {1})}, {"D002/" + ResourceFile(0, 40, 1), list}},
         {"D002/" + ResourceFile(0, 40, 1, "arh")}},
        {"a discipline without the info file does not stop the next",
         5,
         Join({Section(1, 1), Section(2, 2)}),
         {{"D001/" + ResourceFile(0, 5, 1), dictation}, {"D002/r0000005.ari", InfoFile(5, {1})},
          {"D002/" + ResourceFile(0, 5, 1), dictation}},
         {"D002/" + ResourceFile(0, 5, 1, "arh")}},
        {"a number found in no course folder, and one that does not load",
         5,
         Section(1, 1),
         {{"D001/r0000005.ari", InfoFile(5, {1, 2, 3})}, {"D001/" + ResourceFile(0, 5, 2), cut},
          {"D001/" + ResourceFile(4, 5, 3), dictation}},
         {"D001/" + ResourceFile(4, 5, 3, "arh")}},
        {"a media list in the Local of another section's folder",
         40,
         Join({Section(1, 7, "<root>D001\\")}),
         {{"D007/r0000040.ari", InfoFile(40, {1, 5})}, {"D001/" + ResourceFile(0, 40, 1), list}},
         {"D001/" + ResourceFile(0, 40, 1, "arh")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        const std::string root = Win(folder, "root/"), out = Win(folder, "out/");
        std::string ini = Ini(c.ini);
        // Each mark is replaced everywhere it occurs by the absolute Windows path of the root or
        // of out, so Local lines can point outside the package.
        const std::vector<std::pair<std::string, std::string>> marks = {{"<out>", out}, {"<root>", root}};
        for (const auto& [mark, value] : marks)
            for (size_t at; (at = ini.find(mark)) != std::string::npos;) ini.replace(at, mark.size(), value);
        Put(folder, "root/Content.ini", ini);
        // Paths that start with "out/" stay beside the root, and all others go under it.
        for (const auto& [rel, bytes] : c.files) Put(folder, rel.rfind("out/", 0) == 0 ? rel : "root/" + rel, bytes);
        const Snapshot before = folder.Snapshot();
        // Both calls clear paths, so any copy written is an .arh.
        const bool done = c.type == 5 ? CResDictation::PrepareOffline(root.c_str(), 1)
                                      : WriteResolvedMediaLists(root.c_str(), true);
        EXPECT_FALSE(done);
        Snapshot want;
        // The expected contents are read from the files themselves. Only the names are compared
        // here, and the check after the comparison ensures that no added file is empty.
        for (const std::string& rel : c.added) want["root/" + rel] = folder.Get("root/" + rel);
        EXPECT_EQ(Added(before, folder.Snapshot()), want);
        for (const auto& [name, bytes] : want) EXPECT_FALSE(bytes.empty()) << name;
    }

    // No Content.ini: false, nothing written.
    TestFolder folder;
    // A package without a Content.ini: both calls fail and leave the folder exactly as it was.
    Put(folder, "D001/r0000005.ari", InfoFile(5, {1}));
    Put(folder, "D001/" + ResourceFile(0, 5, 1), dictation);
    const Snapshot before = folder.Snapshot();
    EXPECT_FALSE(CResDictation::PrepareOffline(folder.WinFolder(), 1));
    EXPECT_FALSE(WriteResolvedMediaLists(folder.WinFolder(), true));
    EXPECT_EQ(folder.Snapshot(), before);
}

// Each failure is told with its section's discipline, its file and its own
// cause, never one an earlier call left behind.
TEST(OfflineCopies, ProblemsNameTheirFileAndCause)
{
    struct Want {
        DWORD discipline;
        std::string file;    // below the folder: root/ or out/ beside it
        std::string reason;  // found in the problem's reason; empty: any
        bool copy;
    };
    const struct Case {
        const char* name;
        std::vector<std::string> ini;  // empty: no Content.ini
        std::vector<std::pair<std::string, Bytes>> files;  // below the root
        std::vector<std::string> folders;                  // below the root
        std::vector<Want> problems;
    } cases[] = {
        {"no Content.ini", {}, {}, {}, {{0, "root/Content.ini", "", false}}},
        {"a Local outside the root, then a damaged info file",
         Join({Section(1, 1, "<out>D001\\"), Section(2, 2)}),
         {{"D002/r0000005.ari", Bytes{1}}},
         {},
         {{1, "out/D001/", DescribeSystemError(ERROR_ACCESS_DENIED), false},
          {2, "root/D002/r0000005.ari", "", false}}},
        {"a copy whose name a folder holds, then a Local outside the root",
         Join({Section(1, 1), Section(2, 2, "<out>D002\\")}),
         {{"D001/r0000005.ari", InfoFile(5, {1})}, {"D001/" + ResourceFile(0, 5, 1), Dictation({{0, {u"a"}, {}}})}},
         {"D001/" + ResourceFile(0, 5, 1, "arh")},
         {{1, "root/D001/" + ResourceFile(0, 5, 1, "arh"), "", true},
          {2, "out/D002/", DescribeSystemError(ERROR_ACCESS_DENIED), false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        const std::string root = Win(folder, "root/"), out = Win(folder, "out/");
        // The root is made even for the case with no files, so that the missing Content.ini is the
        // only cause of failure.
        folder.MakeFolder("root");
        if (!c.ini.empty()) {
            std::string ini = Ini(c.ini);
            // Only "<out>", which is five characters long, is replaced here, and no case here uses
            // "<root>".
            for (size_t at; (at = ini.find("<out>")) != std::string::npos;) ini.replace(at, 5, out);
            Put(folder, "root/Content.ini", ini);
        }
        for (const auto& [rel, bytes] : c.files) Put(folder, "root/" + rel, bytes);
        // A folder made at the copy's own name causes the write of that copy to fail.
        for (const std::string& rel : c.folders) folder.MakeFolder("root/" + rel);
        CResDictationInfos infos;
        CResDictation dictation;
        std::vector<OfflineProblem> problems;
        // Leaves a cause from an unrelated earlier failure, so the checks below can confirm that
        // no problem repeats it.
        SetFailureCause(Win(folder, "earlier.txt").c_str(), "an earlier failure");
        EXPECT_FALSE(WriteOfflineCopies(root.c_str(), true, infos, dictation, &problems));
        // ASSERT, so the loop below never indexes past either list.
        ASSERT_EQ(problems.size(), c.problems.size());
        for (size_t i = 0; i < problems.size(); ++i) {
            const Want& w = c.problems[i];
            const std::string file = Win(folder, w.file);
            EXPECT_EQ(problems[i].discipline, w.discipline) << i;
            EXPECT_EQ(problems[i].file.str(), file) << i;
            EXPECT_FALSE(problems[i].reason.empty()) << i;
            EXPECT_EQ(problems[i].reason.find("earlier"), std::string::npos) << i << ": " << problems[i].reason;
            // An empty wanted reason is found at position 0 of any text, so it accepts every
            // reason.
            EXPECT_NE(problems[i].reason.find(w.reason), std::string::npos) << i << ": " << problems[i].reason;
            // copy is expected to be true only where writing the copy itself failed. The other
            // problems come from the section or its files.
            EXPECT_EQ(problems[i].copy, w.copy) << i;
        }
    }
}
