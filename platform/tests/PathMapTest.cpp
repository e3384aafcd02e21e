/*
 * Checks the path layer that maps Windows-style paths onto a case-sensitive Linux file system and
 * back, and the Windows-style file calls built on it. MapPath matches each component against the
 * folder's listing while ignoring case, converts from the ANSI code page, and keeps missing parts
 * as written. UnmapPath goes back through the drive whose root is the longest whole-component
 * match. Drives come from SetDriveMapping or from an environment setting read by ResetDriveMap, so
 * tests that change them hold a DriveMapGuard to return to the default map.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CFile.h"
#include "CodePage.h"
#include "FailureCause.h"
#include "FileSystem.h"
#include "FileTestSupport.h"
#include "PathMap.h"
#include "Process.h"

namespace {

// Restores the drive map (and the setting) after a test that changes it.
struct DriveMapGuard {
    // Clearing the setting before ResetDriveMap rebuilds the default map, whatever the test set.
    ~DriveMapGuard()
    {
        ::unsetenv("VELMORA_DRIVES");
        ResetDriveMap();
    }
};

// A course-like tree in the spelling of a case-sensitive disk.
void MakeTree(const TestFolder& t)
{
    // The on-disk names differ in case from the spellings the tests use, so a match shows the
    // lookup ignores case.
    t.MakeFolder("diag");
    t.Put("diag/ai1.dgn", "item");
    t.MakeFolder("EXERCICE");
    t.Put("EXERCICE/Exercice.ini", "[x]");
    t.MakeFolder("Donn\xC3\xA9" "es");               // "Données" in UTF-8
    t.Put("Donn\xC3\xA9" "es/\xC3\x89t\xC3\xA9.txt", "e");  // "Été.txt"
}

}  // namespace

TEST(PathMap, MapsComponentsIgnoringCase)
{
    DriveMapGuard guard;
    TestFolder t;
    MakeTree(t);
    // X points at the temporary tree, so each expected path is the tree root plus the on-disk
    // spelling.
    SetDriveMapping('X', t.Linux());
    const std::string r = t.Linux();
    struct Case { const char* name; const char* win; std::string want; };
    // Existing names take their on-disk case and missing ones keep the written case. Dot-dot stops
    // at the drive root, so "X:\..\..\Diag" still lands in the tree. A trailing dot on a name is
    // dropped. Accented 1252 bytes find their UTF-8 names.
    const Case cases[] = {
        {"exact spelling", "X:\\diag\\ai1.dgn", r + "/diag/ai1.dgn"},
        {"other case", "X:\\Diag\\AI1.dgn", r + "/diag/ai1.dgn"},
        {"slashes", "x:/DIAG/ai1.DGN", r + "/diag/ai1.dgn"},
        {"upper-case folder", "X:\\EXERCICE\\EXERCICE.INI", r + "/EXERCICE/Exercice.ini"},
        {"1252 accents", "X:\\DONN\xC9" "ES\\\xE9t\xE9.TXT", r + "/Donn\xC3\xA9" "es/\xC3\x89t\xC3\xA9.txt"},
        {"new file in a folder", "X:\\Diag\\New.dgn", r + "/diag/New.dgn"},
        {"missing folder kept as written", "X:\\Missing\\Diag\\ai1.dgn", r + "/Missing/Diag/ai1.dgn"},
        {"dot and dot-dot", "X:\\a\\..\\Diag\\.\\AI1.dgn", r + "/diag/ai1.dgn"},
        {"dot-dot above the root", "X:\\..\\..\\Diag", r + "/diag"},
        {"doubled separators", "X:\\\\Diag\\\\AI1.dgn", r + "/diag/ai1.dgn"},
        {"trailing separator", "X:\\Diag\\", r + "/diag/"},
        {"drive alone", "X:", r},
        {"drive root", "X:\\", r},
        {"trailing dot of a name", "X:\\Diag\\AI1.dgn.", r + "/diag/ai1.dgn"},
        {"1252 euro sign", "X:\\Diag\\\x80.txt", r + "/diag/\xE2\x82\xAC.txt"},
    };
    // refused starts true, so each case shows that MapPath clears it on success.
    for (const Case& c : cases) {
        bool refused = true;
        EXPECT_EQ(MapPath(c.win, &refused), c.want) << c.name;
        EXPECT_FALSE(refused) << c.name;
    }
}

// Path texts follow the ANSI code page; a double-byte character whose
// second byte is a backslash stays one character.
TEST(PathMap, ConvertsFromTheAnsiCodePage)
{
    DriveMapGuard guard;
    TestFolder t;
    t.MakeFolder("\xD0\xBF\xD1\x80\xD0\xB8");  // "при"
    SetDriveMapping('X', t.Linux());
    const std::string r = t.Linux();
    struct Case { UINT acp; const char* win; std::string want; std::string back; };
    // back is what UnmapPath returns. In the 932 case the second byte of a double-byte character
    // equals the backslash byte, yet it stays in one component. In the 1251 case the input bytes
    // differ from back, so back follows the folder's on-disk spelling.
    const Case cases[] = {
        {1251, "X:\\\xCF\xD0\xC8\\a", r + "/\xD0\xBF\xD1\x80\xD0\xB8/a", "X:\\\xEF\xF0\xE8\\a"},
        {932, "X:\\\x95\x5C.txt", r + "/\xE8\xA1\xA8.txt", "X:\\\x95\x5C.txt"},
        {1252, "X:\\\xE9", r + "/\xC3\xA9", "X:\\\xE9"},
    };
    for (const Case& c : cases) {
        SetACP(c.acp);
        EXPECT_EQ(MapPath(c.win), c.want) << c.acp;
        EXPECT_EQ(std::string(UnmapPath(c.want).c_str()), c.back) << c.acp;
    }
    // The code page is process-wide, so it is put back to 1252, the page the other tests are
    // written for.
    SetACP(1252);
}

TEST(PathMap, RefusesWhatItCannotMap)
{
    DriveMapGuard guard;
    // Q is unmapped, so a path on Q has no drive to map onto.
    RemoveDriveMapping('Q');
    // UNC paths, device paths, prefixed long paths, empty text and an unmapped drive are refused
    // rather than mapped to something else.
    const char* cases[] = {
        "\\\\srv\\share\\x.txt", "//srv/share/x.txt", "\\\\?\\C:\\x", "\\\\.\\COM1", "", "Q:\\x",
    };
    for (const char* c : cases) {
        bool refused = false;
        EXPECT_EQ(MapPath(c, &refused), "") << c;
        EXPECT_TRUE(refused) << c;
    }
    // A null path gives empty text.
    EXPECT_EQ(MapPath(nullptr), "");
    CFileException error;
    CFile file;
    // A refused path reaches CFile as a bad-path cause.
    EXPECT_FALSE(file.Open("\\\\srv\\share\\x.txt", CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::badPath);
}

TEST(PathMap, RelativePathsFollowTheCurrentFolder)
{
    TestFolder t;
    MakeTree(t);
    // The current folder is saved here and restored at the end so later tests start where they
    // expect.
    std::string saved(4096, '\0');
    ASSERT_NE(::getcwd(saved.data(), saved.size()), nullptr);
    ASSERT_EQ(::chdir(t.Linux().c_str()), 0);
    // Relative paths stay relative to the current folder, and their components are still matched
    // ignoring case.
    EXPECT_EQ(MapPath("Diag\\AI1.dgn"), "diag/ai1.dgn");
    EXPECT_EQ(MapPath("."), ".");
    EXPECT_EQ(MapPath("..\\x"), "../x");
    std::string text;
    {
        CFile file;
        ASSERT_TRUE(file.Open("Diag\\AI1.dgn", CFile::modeRead | CFile::shareDenyWrite));
        char buf[16] = {};
        text.assign(buf, file.Read(buf, sizeof buf));
        // GetFilePath reports a full Windows path: the current folder unmapped, followed by the
        // relative name as written.
        EXPECT_EQ(std::string(file.GetFilePath()), std::string(UnmapPath(t.Linux()).c_str()) + "\\Diag\\AI1.dgn");
    }
    ASSERT_EQ(::chdir(saved.c_str()), 0);
    EXPECT_EQ(text, "item");
}

TEST(PathMap, DriveMapFromTheSetting)
{
    DriveMapGuard guard;
    TestFolder t;
    t.MakeFolder("c");
    t.MakeFolder("cd");
    t.Put("c/x", "on C");
    // Entries are split on ';', each with an optional ":kind". C's trailing slash is trimmed, a
    // leading space before E is tolerated, E is kept though its folder is missing, F's relative
    // root is rejected, G's unknown kind stays part of the folder, and lower-case z sets Z.
    const std::string setting = "C=" + t.Linux("c") + "/;D=" + t.Linux("cd") + ":cdrom; E=" + t.Linux("none") +
                                ":remote;F=relative;G=" + t.Linux() + ":tape;z=" + t.Linux();
    ::setenv("VELMORA_DRIVES", setting.c_str(), 1);
    ResetDriveMap();

    // kind is what the mapping records, and driveType is what GetDriveType reports. The expected
    // type is no-root for E and G, whose folders do not exist, and for the unmapped F and K.
    struct Case { char drive; bool mapped; std::string root; UINT kind; UINT driveType; };
    const Case cases[] = {
        {'C', true, t.Linux("c"), DRIVE_FIXED, DRIVE_FIXED},
        {'D', true, t.Linux("cd"), DRIVE_CDROM, DRIVE_CDROM},
        {'E', true, t.Linux("none"), DRIVE_REMOTE, DRIVE_NO_ROOT_DIR},
        {'F', false, "", 0, DRIVE_NO_ROOT_DIR},
        {'G', true, t.Linux() + ":tape", DRIVE_FIXED, DRIVE_NO_ROOT_DIR},  // unknown kind: part of the folder
        {'Z', true, t.Linux(), DRIVE_FIXED, DRIVE_FIXED},
        {'K', false, "", 0, DRIVE_NO_ROOT_DIR},
    };
    for (const Case& c : cases) {
        std::string root;
        UINT kind = 0;
        EXPECT_EQ(GetDriveMapping(c.drive, &root, &kind), c.mapped) << c.drive;
        if (c.mapped) {
            EXPECT_EQ(root, c.root) << c.drive;
            EXPECT_EQ(kind, c.kind) << c.drive;
        }
        // The drive's root path, for example "C:\".
        const char rootPath[] = {c.drive, ':', '\\', '\0'};
        EXPECT_EQ(GetDriveType(rootPath), c.driveType) << c.drive;
    }

    // "C:\x" reaches the mapped folder.
    EXPECT_EQ(MapPath("C:\\X"), t.Linux("c/x"));
    CFile file("C:\\x", CFile::modeRead | CFile::shareDenyWrite);
    char buf[8];
    EXPECT_EQ(std::string(buf, file.Read(buf, sizeof buf)), "on C");
    file.Close();

    // "C=" unmaps C; without the setting C is "/" again.
    ::setenv("VELMORA_DRIVES", "C=", 1);
    ResetDriveMap();
    EXPECT_FALSE(GetDriveMapping('C'));
    ::unsetenv("VELMORA_DRIVES");
    ResetDriveMap();
    std::string root;
    // Drive letters ignore case, and the default map points C at the Linux root.
    EXPECT_TRUE(GetDriveMapping('c', &root));
    EXPECT_EQ(root, "/");
}

TEST(PathMap, UnmapsThroughTheLongestDriveRoot)
{
    DriveMapGuard guard;
    TestFolder t;
    // D's root is given with a trailing slash, which must not stop the cd folder itself from
    // unmapping to "D:\".
    SetDriveMapping('D', t.Linux("cd") + "/", DRIVE_CDROM);
    // Anything outside D falls back to C, which holds the Linux root in the default map.
    const std::string cWin(UnmapPath(t.Linux()).c_str());  // through C: "/"
    ASSERT_EQ(cWin.substr(0, 3), "C:\\");
    struct Case { const char* name; std::string linux; std::string want; };
    // The sibling cdx shares D's text prefix but goes through C, so roots match whole components
    // only. Dot-dot is resolved before the drive is chosen. A name with no 1252 form becomes '?'.
    const Case cases[] = {
        {"inside D", t.Linux("cd/a/b"), "D:\\a\\b"},
        {"D's root", t.Linux("cd"), "D:\\"},
        {"trailing slash", t.Linux("cd/a/"), "D:\\a\\"},
        {"a sibling with the same prefix", t.Linux("cdx/a"), cWin + "\\cdx\\a"},
        {"dot-dot out of D", t.Linux("cd/../y"), cWin + "\\y"},
        {"Linux root", "/", "C:\\"},
        {"UTF-8 name to 1252", t.Linux("cd/\xC3\x89t\xC3\xA9"), "D:\\\xC9t\xE9"},
        {"no 1252 form", t.Linux("cd/\xE4\xB8\xAD"), "D:\\?"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(std::string(UnmapPath(c.linux).c_str()), c.want) << c.name;

    // With C removed, a path outside every drive root unmaps to empty text.
    RemoveDriveMapping('C');
    EXPECT_EQ(std::string(UnmapPath("/usr/x").c_str()), "") << "no drive holds it";
}

TEST(PathMap, FileSystemCalls)
{
    TestFolder t;
    MakeTree(t);
    t.Put("ro.txt", "r");
    ::chmod(t.Linux("ro.txt").c_str(), 0444);
    t.Put("copy-src.bin", std::string("\0\1\2data", 7));
    ::chmod(t.Linux("copy-src.bin").c_str(), 0640);
    // The old modification time and the 0640 mode on the source let the final checks see that
    // copying carries both over.
    const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ::utimensat(AT_FDCWD, t.Linux("copy-src.bin").c_str(), old, 0);
    // Links to a folder, to the read-only file and to nothing, for the attribute steps that go
    // through links.
    ASSERT_EQ(::symlink("diag", t.Linux("dirlink").c_str()), 0);
    ASSERT_EQ(::symlink("ro.txt", t.Linux("rolink").c_str()), 0);
    ASSERT_EQ(::symlink("none", t.Linux("deadlink").c_str()), 0);
    const auto W = [&](const std::string& rel) { return t.Win(rel); };
    // Held open with all sharing allowed for the whole step list, so deleting, moving or copying
    // onto it fails until it is closed at the end.
    CFile held(W("diag\\ai1.dgn").c_str(), CFile::modeRead | CFile::shareDenyNone);

    // Steps run in order on one tree, so each depends on the ones before it. New is created and
    // then removed, ro.txt loses and regains its read-only bit, and copy.bin is made, moved into
    // EXERCICE and renamed in case only. Folders pair with 0x10, files with 0x20 and read-only
    // files with 0x21.
    struct Step { const char* name; std::function<DWORD()> call; DWORD want; DWORD lastError; };
    const Step steps[] = {
        {"attributes of a folder", [&] { return GetFileAttributes(W("DIAG").c_str()); }, 0x10, 0},
        {"attributes of a file", [&] { return GetFileAttributes(W("Diag\\AI1.DGN").c_str()); }, 0x20, 0},
        {"attributes of a read-only file", [&] { return GetFileAttributes(W("ro.txt").c_str()); }, 0x21, 0},
        {"attributes of a missing file", [&] { return GetFileAttributes(W("diag\\none").c_str()); }, 0xFFFFFFFF, 2},
        {"attributes in a missing folder", [&] { return GetFileAttributes(W("none\\x").c_str()); }, 0xFFFFFFFF, 3},
        {"attributes of a UNC path", [&] { return GetFileAttributes("\\\\srv\\share"); }, 0xFFFFFFFF, 3},
        {"attributes of a folder named with its backslash", [&] { return GetFileAttributes(W("diag\\").c_str()); }, 0x10, 0},
        {"attributes of a file named with a backslash", [&] { return GetFileAttributes(W("ro.txt\\").c_str()); }, 0xFFFFFFFF, 3},
        {"attributes through a link to a folder", [&] { return GetFileAttributes(W("dirlink").c_str()); }, 0x10, 0},
        {"attributes through a link to a read-only file", [&] { return GetFileAttributes(W("rolink").c_str()); }, 0x21, 0},
        {"attributes through a dangling link", [&] { return GetFileAttributes(W("deadlink").c_str()); }, 0xFFFFFFFF, 2},
        {"exists", [&] { return DWORD(PathFileExists(W("exercice").c_str())); }, TRUE, 0},
        {"create folder", [&] { return DWORD(CreateDirectory(W("New").c_str())); }, TRUE, 0},
        {"create it again", [&] { return DWORD(CreateDirectory(W("new").c_str())); }, FALSE, 183},
        {"create below a missing folder", [&] { return DWORD(CreateDirectory(W("a\\b").c_str())); }, FALSE, 3},
        {"remove a folder that is not empty", [&] { return DWORD(RemoveDirectory(W("diag").c_str())); }, FALSE, 145},
        {"remove a file as a folder", [&] { return DWORD(RemoveDirectory(W("ro.txt").c_str())); }, FALSE, 267},
        {"remove a folder", [&] { return DWORD(RemoveDirectory(W("NEW\\").c_str())); }, TRUE, 0},
        {"remove it again", [&] { return DWORD(RemoveDirectory(W("new").c_str())); }, FALSE, 2},
        {"delete a read-only file", [&] { return DWORD(DeleteFile(W("RO.TXT").c_str())); }, FALSE, 5},
        {"clear read-only", [&] { return DWORD(SetFileAttributes(W("ro.txt").c_str(), 0x20)); }, TRUE, 0},
        {"now writable", [&] { return GetFileAttributes(W("ro.txt").c_str()); }, 0x20, 0},
        {"set read-only", [&] { return DWORD(SetFileAttributes(W("ro.txt").c_str(), 0x21)); }, TRUE, 0},
        {"read-only again", [&] { return GetFileAttributes(W("ro.txt").c_str()); }, 0x21, 0},
        {"delete a folder", [&] { return DWORD(DeleteFile(W("diag").c_str())); }, FALSE, 5},
        {"delete a file held open", [&] { return DWORD(DeleteFile(W("diag\\ai1.dgn").c_str())); }, FALSE, 32},
        {"move a file held open", [&] { return DWORD(MoveFile(W("diag\\ai1.dgn").c_str(), W("x").c_str())); }, FALSE, 32},
        {"delete a missing file", [&] { return DWORD(DeleteFile(W("nothing").c_str())); }, FALSE, 2},
        {"copy", [&] { return DWORD(CopyFile(W("COPY-SRC.bin").c_str(), W("diag\\copy.bin").c_str(), TRUE)); }, TRUE, 0},
        {"copy onto it, failing", [&] { return DWORD(CopyFile(W("ro.txt").c_str(), W("diag\\copy.bin").c_str(), TRUE)); }, FALSE, 80},
        {"copy a missing file", [&] { return DWORD(CopyFile(W("none").c_str(), W("diag\\c2").c_str(), FALSE)); }, FALSE, 2},
        {"copy onto a file held open", [&] { return DWORD(CopyFile(W("ro.txt").c_str(), W("diag\\ai1.dgn").c_str(), FALSE)); }, FALSE, 32},
        {"move onto an existing file", [&] { return DWORD(MoveFile(W("ro.txt").c_str(), W("diag\\copy.bin").c_str())); }, FALSE, 183},
        {"move to a folder", [&] { return DWORD(MoveFile(W("Diag\\Copy.bin").c_str(), W("exercice\\moved.bin").c_str())); }, TRUE, 0},
        {"change the case of a name", [&] { return DWORD(MoveFile(W("exercice\\moved.bin").c_str(), W("exercice\\MOVED.BIN").c_str())); }, TRUE, 0},
        {"delete a file", [&] { return DWORD(DeleteFile(W("EXERCICE\\Exercice.ini").c_str())); }, TRUE, 0},
    };
    // A zero lastError means only the return value is checked.
    for (const Step& s : steps) {
        SetLastError(0);
        EXPECT_EQ(s.call(), s.want) << s.name;
        if (s.lastError) {
            EXPECT_EQ(GetLastError(), s.lastError) << s.name;
        }
    }
    // Only the renamed file is left in EXERCICE, because the last step deleted Exercice.ini, and
    // it holds the copied bytes, including the zero byte.
    EXPECT_EQ(t.List("EXERCICE"), std::vector<std::string>{"MOVED.BIN"});
    EXPECT_EQ(t.Get("EXERCICE/MOVED.BIN"), std::string("\0\1\2data", 7));
    struct stat st;
    ASSERT_EQ(::stat(t.Linux("EXERCICE/MOVED.BIN").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "copy keeps the permission bits";
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000) << "copy keeps the modification time";
    EXPECT_EQ(t.Get("diag/ai1.dgn"), "item") << "a file held open is not replaced";
    held.Close();
    EXPECT_TRUE(DeleteFile(W("diag\\ai1.dgn").c_str())) << "deletable once closed";
}

TEST(PathMap, FindFiles)
{
    TestFolder t;
    t.MakeFolder("Diag");
    // Every file holds five bytes, the size GetFileStatus reports below.
    for (const char* name : {"AI1.dgn", "ai2.DGN", "LDD1.ttb", "readme", "x.y.dgn"}) t.Put(std::string("Diag/") + name, "12345");
    t.MakeFolder("Diag/Sub");
    t.MakeFolder("Stars");
    // Names that contain '*' themselves, to show that a star in the pattern still acts as a
    // wildcard against them.
    for (const char* name : {"*x..z", "a*b", "ab"}) t.Put(std::string("Stars/") + name, "");
    struct Case { const char* name; std::string pattern; std::vector<std::string> want; DWORD lastError; };
    // The expected lists are in case-blind name order. "*.*" also lists "." and "..", "README.*"
    // matches a name with no extension, a pattern naming the folder returns it in its on-disk
    // case, and a trailing separator matches nothing.
    const Case cases[] = {
        {"extension ignoring case", t.Win("diag\\*.dgn"), {"AI1.dgn", "ai2.DGN", "x.y.dgn"}, 0},
        {"question mark", t.Win("DIAG\\ai?.dgn"), {"AI1.dgn", "ai2.DGN"}, 0},
        {"star-dot-star", t.Win("diag\\*.*"), {".", "..", "AI1.dgn", "ai2.DGN", "LDD1.ttb", "readme", "Sub", "x.y.dgn"}, 0},
        {"name-dot-star without extension", t.Win("diag\\README.*"), {"readme"}, 0},
        {"one name", t.Win("diag\\ldd1.TTB"), {"LDD1.ttb"}, 0},
        {"the folder itself", t.Win("DIAG"), {"Diag"}, 0},
        {"nothing matches", t.Win("diag\\*.bmp"), {}, 2},
        {"missing folder", t.Win("none\\*.*"), {}, 3},
        {"trailing separator", t.Win("diag\\"), {}, 2},
        // Linux names may hold '*': the pattern's star stays a wildcard.
        {"star before a name's star", t.Win("stars\\*z"), {"*x..z"}, 0},
        {"star after a name's star", t.Win("stars\\a*"), {"a*b", "ab"}, 0},
        {"star at a name's star", t.Win("stars\\*b"), {"a*b", "ab"}, 0},
    };
    for (const Case& c : cases) {
        std::vector<FileInfo> found;
        SetLastError(0);
        // A search succeeds exactly when something matches; on failure the last error tells a
        // missing name from a missing folder.
        EXPECT_EQ(FindFiles(c.pattern.c_str(), found), !c.want.empty()) << c.name;
        std::vector<std::string> names;
        for (const FileInfo& f : found) names.emplace_back(f.name.c_str());
        EXPECT_EQ(names, c.want) << c.name;
        if (c.lastError) {
            EXPECT_EQ(GetLastError(), c.lastError) << c.name;
        }
    }
    std::vector<FileInfo> found;
    // "s*" matches only Sub, which carries the folder attribute.
    ASSERT_TRUE(FindFiles(t.Win("diag\\s*").c_str(), found));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].attributes, 0x10u);
    FileInfo info;
    ASSERT_TRUE(GetFileStatus(t.Win("DIAG\\AI1.DGN").c_str(), info));
    // The status carries the on-disk spelling of the name, not the case that was asked for.
    EXPECT_EQ(std::string(info.name.c_str()), "AI1.dgn");
    EXPECT_EQ(info.size, 5u);
    EXPECT_EQ(info.attributes, 0x20u);
    EXPECT_FALSE(GetFileStatus(t.Win("diag\\none").c_str(), info));
    EXPECT_EQ(GetLastError(), 2u);
}

TEST(PathMap, LinksWidePathsAndDriveKinds)
{
    DriveMapGuard guard;
    TestFolder t;
    t.MakeFolder("dir");
    t.Put("dir/\xF0\x9F\x98\x80.txt", "smile");  // U+1F600, outside the BMP
    ASSERT_EQ(::symlink(t.Linux("dir").c_str(), t.Linux("link").c_str()), 0);
    ASSERT_EQ(::symlink(t.Linux("gone").c_str(), t.Linux("dangling").c_str()), 0);

    // Links: the target's attributes, marked as a link.
    std::vector<FileInfo> found;
    ASSERT_TRUE(FindFiles(t.Win("*").c_str(), found));
    struct Entry { std::string name; DWORD attributes; bool link; };
    std::vector<Entry> entries;
    for (const FileInfo& f : found) entries.push_back({f.name.c_str(), f.attributes, f.link});
    ASSERT_EQ(entries.size(), 5u);
    // The dangling link has no target to take attributes from, so it shows the file attribute with
    // the link flag set.
    const Entry want[] = {{".", 0x10, false}, {"..", 0x10, false}, {"dangling", 0x20, true}, {"dir", 0x10, false}, {"link", 0x10, true}};
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].name, want[i].name) << i;
        EXPECT_EQ(entries[i].attributes, want[i].attributes) << want[i].name;
        EXPECT_EQ(entries[i].link, want[i].link) << want[i].name;
    }
    FileInfo info;
    // GetFileStatus marks a link as well, and a plain folder is not marked.
    ASSERT_TRUE(GetFileStatus(t.Win("LINK").c_str(), info));
    EXPECT_TRUE(info.link);
    ASSERT_TRUE(GetFileStatus(t.Win("dir").c_str(), info));
    EXPECT_FALSE(info.link);

    // Wide paths convert from UTF-16, surrogate pairs included.
    std::u16string wide;
    // Each byte of the Windows folder path becomes one UTF-16 unit.
    for (char c : t.Win("DIR\\").str()) wide += static_cast<char16_t>(static_cast<unsigned char>(c));
    // The character outside the BMP is a surrogate pair in UTF-16 and must map to its four-byte
    // UTF-8 name, while TXT still matches the lower-case extension.
    EXPECT_EQ(GetFileAttributesW((wide + u"\U0001F600.TXT").c_str()), 0x20u);
    EXPECT_EQ(MapPathW((wide + u"\U0001F600.txt").c_str()), t.Linux("dir/\xF0\x9F\x98\x80.txt"));
    EXPECT_EQ(GetFileAttributesW((wide + u"none").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesW(u"\\\\srv\\share"), INVALID_FILE_ATTRIBUTES);

    // Kinds: stated, else the file system's; A: and B: removable.
    SetDriveMapping('A', t.Linux("dir"));
    SetDriveMapping('E', t.Linux("dir"));
    SetDriveMapping('D', t.Linux("dir"), DRIVE_CDROM);
    struct Kind { char drive; UINT want; };
    // Without a stated kind, A is removable and E takes the file system's kind, fixed here; D
    // keeps the kind it was given.
    const Kind kinds[] = {{'A', DRIVE_REMOVABLE}, {'E', DRIVE_FIXED}, {'D', DRIVE_CDROM}};
    for (const Kind& k : kinds) {
        UINT kind = 0;
        EXPECT_TRUE(GetDriveMapping(k.drive, nullptr, &kind)) << k.drive;
        EXPECT_EQ(kind, k.want) << k.drive;
        const char root[] = {k.drive, ':', '\\', '\0'};
        EXPECT_EQ(GetDriveType(root), k.want) << k.drive;
    }

    // Disk space: statvfs, or what a test sets.
    ULONGLONG avail = 0, total = 0, free = 0;
    EXPECT_TRUE(GetDiskFreeSpaceEx("E:", &avail, &total, &free));
    EXPECT_GT(total, 0u);
    EXPECT_LE(free, total);
    EXPECT_LE(avail, free);
    // Values set for a test replace the file system's for E until they are cleared; a lower-case
    // path inside the drive still finds it.
    SetTestDiskSpace('E', 5000, 1000);
    EXPECT_TRUE(GetDiskFreeSpaceEx("e:\\x", &avail, &total, &free));
    EXPECT_EQ(total, 5000u);
    EXPECT_EQ(free, 1000u);
    ClearTestDiskSpace();
    RemoveDriveMapping('Q');
    // An unmapped drive has no space to report, so the call fails.
    EXPECT_FALSE(GetDiskFreeSpaceEx("Q:", &avail, &total, &free));

    EXPECT_NE(GetCurrentProcessId(), 0u);
    EXPECT_NE(GetCurrentThreadId(), 0u);
}

// A folder the thread made while a FreshFolderScope lives is taken to hold
// only what the thread put there: a missing name is mapped as written, with
// no search of the folder; other folders are still searched, and once the
// scope ends the made folder is too.
TEST(PathMap, FreshFoldersAreNotSearched)
{
    DriveMapGuard guard;
    TestFolder t;
    MakeTree(t);
    SetDriveMapping('X', t.Linux());
    const std::string r = t.Linux();
    {
        // While the scope lives, folders this thread creates are not listed when names inside them
        // are mapped.
        FreshFolderScope scope;
        ASSERT_TRUE(CreateDirectory("X:\\Fresh"));
        // Written behind the thread's back, in another case.
        t.Put("Fresh/Name.txt", "other");
        const struct {
            const char* name;
            const char* win;
            std::string want;
        } cases[] = {
            {"a missing name in the made folder, as written", "X:\\Fresh\\NAME.TXT", r + "/Fresh/NAME.TXT"},
            {"an existing name, as it is", "X:\\Fresh\\Name.txt", r + "/Fresh/Name.txt"},
            {"another folder, searched", "X:\\Diag\\AI1.DGN", r + "/diag/ai1.dgn"},
            {"a made folder's own case-blind name", "X:\\FRESH\\x.txt", r + "/Fresh/x.txt"},
        };
        // NAME.TXT keeps its written case even though Name.txt exists, because the made folder is
        // not searched; the folder's own name is still matched ignoring case.
        for (const auto& c : cases) EXPECT_EQ(MapPath(c.win), c.want) << c.name;
    }
    // Once the scope has ended, the same path finds the existing Name.txt.
    EXPECT_EQ(MapPath("X:\\Fresh\\NAME.TXT"), r + "/Fresh/Name.txt");
}

namespace {

// While one lives, the process has no free descriptor: a folder cannot be
// opened for listing (EMFILE), while names are still looked up.
class NoFreeDescriptors {
public:
    // Lowers the soft limit to at most 256 and then duplicates stdin until dup fails, so every
    // descriptor up to the limit is taken.
    NoFreeDescriptors()
    {
        ::getrlimit(RLIMIT_NOFILE, &m_old);
        rlimit low = m_old;
        low.rlim_cur = std::min<rlim_t>(m_old.rlim_cur, 256);
        ::setrlimit(RLIMIT_NOFILE, &low);
        for (int fd; (fd = ::dup(0)) >= 0;) m_held.push_back(fd);
    }
    // Frees the held descriptors and then puts the old limit back.
    ~NoFreeDescriptors()
    {
        for (int fd : m_held) ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &m_old);
    }

private:
    // The limit to restore on destruction.
    rlimit m_old{};
    // Every descriptor taken by the constructor, closed on destruction.
    std::vector<int> m_held;
};

}  // namespace

// A name not there as written, in a folder that cannot be listed, is not
// taken as missing: the mapping keeps the name, with errno, the last error
// and the failure cause saying why; the existence check fails with that
// cause. A folder that is not there, or a file in its place, is no match.
TEST(PathMap, UnlistableFolderIsNotNoMatch)
{
    DriveMapGuard guard;
    TestFolder t;
    MakeTree(t);
    t.Put("file.txt", "f");
    SetDriveMapping('X', t.Linux());
    const std::string r = t.Linux();
    // exists is the expected result of the existence check, and lastError is the error left after
    // it. With no free descriptor the exact spelling is still found, but a name in another case
    // needs a listing that fails with EMFILE, so the name is kept as written and the cause names
    // the diag folder.
    const struct {
        const char* name;
        const char* win;
        bool unlistable;
        std::string want;
        bool exists;
        const char* cause;  // the failure cause's reason; null: none
        DWORD lastError;    // after the existence check
    } cases[] = {
        {"other case, listed", "X:\\Diag\\AI1.DGN", false, r + "/diag/ai1.dgn", true, nullptr, 0},
        {"missing, listed", "X:\\diag\\none.dgn", false, r + "/diag/none.dgn", false, nullptr, ERROR_FILE_NOT_FOUND},
        {"as written, unlistable", "X:\\diag\\ai1.dgn", true, r + "/diag/ai1.dgn", true, nullptr, 0},
        {"other case, unlistable", "X:\\diag\\AI1.DGN", true, r + "/diag/AI1.DGN", false,
         "the folder cannot be listed: Too many open files", ERROR_TOO_MANY_OPEN_FILES},
        {"missing folder", "X:\\none\\x.txt", false, r + "/none/x.txt", false, nullptr, ERROR_PATH_NOT_FOUND},
        {"under a file", "X:\\file.txt\\x.txt", false, r + "/file.txt/x.txt", false, nullptr, ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cause is cleared first, so a case that sets none shows it empty.
        ClearFailureCause();
        std::string mapped;
        int mapError = 0;
        BOOL exists = FALSE;
        DWORD lastError = 0;
        FailureCause cause;
        {
            // The optional limits the descriptor squeeze to the mapping and existence calls; it
            // ends at the brace, before the expectations run.
            std::optional<NoFreeDescriptors> full;
            if (c.unlistable) full.emplace();
            // errno is zeroed so mapError reflects only MapPath.
            errno = 0;
            mapped = MapPath(c.win);
            mapError = errno;
            cause = GetFailureCause();
            SetLastError(0);
            exists = PathFileExists(c.win);
            lastError = GetLastError();
        }
        EXPECT_EQ(mapped, c.want);
        EXPECT_EQ(exists != FALSE, c.exists);
        if (!c.exists) {
            EXPECT_EQ(lastError, c.lastError) << DescribeSystemError(lastError);
        }
        if (c.cause) {
            EXPECT_EQ(mapError, EMFILE);
            // The cause names the folder that could not be listed, in its Windows form.
            EXPECT_EQ(std::string(cause.file.c_str()), std::string(UnmapPath(r + "/diag").c_str()));
            EXPECT_EQ(cause.reason, c.cause);
        } else {
            EXPECT_TRUE(cause.IsEmpty()) << cause.file.c_str() << ": " << cause.reason;
        }
    }
}
