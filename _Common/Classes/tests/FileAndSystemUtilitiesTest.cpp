/*
 * Tests for the file and system utilities, built as a gtest program: tables of pure path-text
 * results, ResolveRelativePath's climbing rules, double-byte code-page handling, then behaviour on
 * a real disk inside a TestFolder. Paths are passed in Windows form (t.Win) and checked in Linux
 * form (t.Linux), so each test also covers the mapping between the two spellings. Environment
 * variables, drive mappings and the registry store are changed only through scoped guard objects.
 * Several tables run their calls in array order, and later rows rely on state left by earlier
 * rows.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CFile.h"
#include "CodePage.h"
#include "FileAndSystemUtilities.h"
#include "FileSystem.h"
#include "FileTestFolder.h"
#include "PathMap.h"
#include "Process.h"
#include "RegistryStore.h"

using filetest::DriveMapGuard;
using filetest::EnvGuard;

namespace fs = std::filesystem;

namespace {

// Copies the text only up to its first zero byte, so gtest compares and prints plain std::string
// values; an embedded zero would shorten the text.
std::string Str(const CString& s) { return std::string(s.c_str()); }

// Keeps only the permission bits, so a comparison with owner_all ignores file-type bits that
// fs::status also reports.
fs::perms Mode(const std::string& linuxPath) { return fs::status(linuxPath).permissions() & fs::perms::mask; }

}  // namespace

TEST(FileAndSystemUtilities, PathText)
{
    // Each call is wrapped in a lambda, so it runs inside the loop below and its label can be
    // printed beside a failure.
    struct Case { const char* name; std::function<CString()> call; const char* want; };
    // Some rows fix edge rules: AddBackslash adds a backslash even after a trailing '/',
    // GetFileDir of "C:b.txt" yields "C:\\", and NormalizePath keeps leading ".." pieces but drops
    // ones that would climb above a drive or UNC root.
    const Case cases[] = {
        {"AddBackslash empty", [] { return AddBackslash(""); }, ""},
        {"AddBackslash folder", [] { return AddBackslash("C:\\temp"); }, "C:\\temp\\"},
        {"AddBackslash kept", [] { return AddBackslash("C:\\temp\\"); }, "C:\\temp\\"},
        {"AddBackslash slash", [] { return AddBackslash("C:/temp/"); }, "C:/temp/\\"},
        {"GetFileName", [] { return GetFileName("C:\\a.b\\c.txt"); }, "c.txt"},
        {"GetFileName after a slash", [] { return GetFileName("C:\\a/x.tar.gz"); }, "x.tar.gz"},
        {"GetFileName of a folder", [] { return GetFileName("C:\\a\\"); }, ""},
        {"GetFileTitle", [] { return GetFileTitle("C:\\a\\x.tar.gz"); }, "x.tar"},
        {"GetFileTitle without folder", [] { return GetFileTitle("cours.ini"); }, "cours"},
        {"GetFileExt", [] { return GetFileExt("C:\\a\\x.tar.GZ"); }, ".GZ"},
        {"GetFileExt dot in a folder only", [] { return GetFileExt("C:\\a.b\\c"); }, ""},
        {"GetFileExt of a dot name", [] { return GetFileExt("C:\\a\\.profile"); }, ".profile"},
        {"GetFileDir", [] { return GetFileDir("C:\\a\\b.txt"); }, "C:\\a\\"},
        {"GetFileDir of a name", [] { return GetFileDir("b.txt"); }, ""},
        {"GetFileDir of a drive and name", [] { return GetFileDir("C:b.txt"); }, "C:\\"},
        {"GetFileDrive", [] { return GetFileDrive("d:\\x"); }, "d:"},
        {"GetFileDrive of a UNC path", [] { return GetFileDrive("\\\\srv\\x"); }, ""},
        {"ChangeFileExt without dot", [] { return ChangeFileExt("C:\\a\\b.txt", "arh"); }, "C:\\a\\b.arh"},
        {"ChangeFileExt with dot", [] { return ChangeFileExt("C:\\a\\b.txt", ".aro"); }, "C:\\a\\b.aro"},
        {"ChangeFileExt of a name without one", [] { return ChangeFileExt("C:\\a.d\\b", "txt"); }, "C:\\a.d\\b.txt"},
        {"ChangeFileExt to none", [] { return ChangeFileExt("x.txt", ""); }, "x"},
        {"GetParentDir of a folder", [] { return GetParentDir("C:\\a\\b\\"); }, "C:\\a\\"},
        {"GetParentDir of a file", [] { return GetParentDir("C:\\a\\b"); }, "C:\\a\\"},
        {"GetParentDir of a root", [] { return GetParentDir("C:\\"); }, ""},
        {"GetParentDir of nothing", [] { return GetParentDir(""); }, ""},
        {"GetRelativePath", [] { return GetRelativePath("C:\\Course", "c:\\COURSE\\Diag\\x"); }, "Diag\\x"},
        {"GetRelativePath outside", [] { return GetRelativePath("C:\\Course\\", "C:\\Courses\\x"); }, ""},
        {"NormalizePath dots", [] { return NormalizePath("C:/a/./b/../c.txt"); }, "C:\\a\\c.txt"},
        {"NormalizePath too far up", [] { return NormalizePath("a\\..\\..\\b"); }, "b"},
        {"NormalizePath up from a drive root", [] { return NormalizePath("C:\\..\\x"); }, "C:\\x"},
        {"NormalizePath leading dot-dots stay", [] { return NormalizePath("..\\..\\x"); }, "..\\..\\x"},
        {"NormalizePath up through a leading dot-dot", [] { return NormalizePath("..\\a\\..\\..\\x"); }, "..\\..\\x"},
        {"NormalizePath dot root", [] { return NormalizePath(".\\a\\..\\..\\x"); }, ".\\..\\x"},
        {"NormalizePath UNC root", [] { return NormalizePath("\\\\srv\\share\\..\\..\\x"); }, "\\\\x"},
        {"NormalizePath last piece dot-dot", [] { return NormalizePath("C:\\a\\.."); }, "C:\\a\\.."},
        {"ConvertSlashes to backslashes", [] { return ConvertSlashes("a/b\\c/", true); }, "a\\b\\c\\"},
        {"ConvertSlashes to slashes", [] { return ConvertSlashes("a/b\\c\\", false); }, "a/b/c/"},
    };
    for (const Case& c : cases) EXPECT_EQ(Str(c.call()), c.want) << c.name;

    // Unlike Case above, got is evaluated when the array is built, so these calls run before the
    // loop at all.
    struct Test { const char* name; bool got; bool want; };
    // HasFileExt accepts the extension with or without its dot and ignores case; an empty
    // extension never matches, even for a name that ends in a dot. IsUNCPath needs at least one
    // character after the two backslashes.
    const Test tests[] = {
        {"HasFileExt ignoring case", HasFileExt("a\\b.TXT", "txt"), true},
        {"HasFileExt with dot", HasFileExt("a\\b.txt", ".Txt"), true},
        {"HasFileExt of an empty ext", HasFileExt("a\\b.", ""), false},
        {"HasFileExt other ext", HasFileExt("a\\b.txt", "tx"), false},
        {"HasFileExt wide", HasFileExt(CxWString(u"a\\b.WAV"), CxWString(u"wav")), true},
        {"HasFileExt wide with dot", HasFileExt(CxWString(u"a.b\\c"), CxWString(u".b")), false},
        {"HasFileExt wide empty ext", HasFileExt(CxWString(u"a.b"), CxWString()), false},
        {"IsUNCPath", IsUNCPath("\\\\s"), true},
        {"IsUNCPath two backslashes only", IsUNCPath("\\\\"), false},
        {"IsUNCPath one backslash", IsUNCPath("\\a\\b"), false},
    };
    for (const Test& t : tests) EXPECT_EQ(t.got, t.want) << t.name;
    // The wide overload keeps the extension's case and ignores a dot that appears only in a folder
    // name.
    EXPECT_TRUE(GetFileExt(CxWString(u"C:\\a.b\\c.Wav")) == CxWString(u".Wav"));
    EXPECT_TRUE(GetFileExt(CxWString(u"C:\\a.b\\c")).IsEmpty());
}

TEST(FileAndSystemUtilities, ResolveRelativePath)
{
    // out starts as "unchanged" for each row, so a failing row that expects "unchanged" shows that
    // a failed call leaves out untouched.
    struct Case { const char* base; const char* rel; bool ok; const char* want; };
    const Case cases[] = {
        {"C:\\a\\b\\", "..\\..\\x.txt", true, "C:\\x.txt"},
        {"C:\\a\\b", "..\\x.txt", true, "C:\\a\\x.txt"},
        {"C:\\a\\b", "x\\y.txt", true, "C:\\a\\b\\x\\y.txt"},
        {"C:\\a\\b", "", true, "C:\\a\\b\\"},
        {"C:\\", "..\\..\\x", false, "unchanged"},
        {"C:\\", "..\\x", false, "unchanged"},
        {"C:\\a", "..\\..\\x", false, "unchanged"},
        {"", "x", false, "unchanged"},
        {"a\\b", "..\\x", true, "a\\x"},
        {"a\\b", "..\\..\\x", false, "unchanged"},
        // ".." in the middle takes back a name of rel.
        {"C:\\a\\b\\", "x\\..\\y", true, "C:\\a\\b\\y"},
        {"C:\\a\\b\\", "x\\y\\..\\z.txt", true, "C:\\a\\b\\x\\z.txt"},
        {"C:\\a\\b\\", "..\\x\\..\\y", true, "C:\\a\\y"},
        // ".." at the end: a folder, with its backslash.
        {"C:\\a\\b\\", "x\\y\\..", true, "C:\\a\\b\\x\\"},
        {"C:\\a\\b\\", "x\\..", true, "C:\\a\\b\\"},
        {"C:\\a\\b\\", "..", true, "C:\\a\\"},
        {"C:\\a\\b\\", "x\\", true, "C:\\a\\b\\x\\"},
        // Too many: above the folder the leading "..\" reached, or above the drive.
        {"C:\\a\\b\\", "x\\..\\..\\y", false, "unchanged"},
        {"C:\\a\\b\\", "x\\..\\..", false, "unchanged"},
        {"C:\\a\\b\\", "a\\..\\..\\..\\..\\etc\\passwd", false, "unchanged"},
        {"C:\\a\\b\\", "..\\x\\..\\..\\y", false, "unchanged"},
        {"C:\\a\\b\\", "..\\..\\..\\x", false, "unchanged"},
        // "." pieces are dropped; names made of dots are names.
        {"C:\\a\\b\\", ".\\x.txt", true, "C:\\a\\b\\x.txt"},
        {"C:\\a\\b\\", "x\\.\\y", true, "C:\\a\\b\\x\\y"},
        {"C:\\a\\b\\", ".\\..\\x", true, "C:\\a\\x"},
        {"C:\\a\\b\\", ".", true, "C:\\a\\b\\"},
        {"C:\\a\\b\\", "...\\x", true, "C:\\a\\b\\...\\x"},
        {"C:\\a\\b\\", ".. \\x", true, "C:\\a\\b\\.. \\x"},
        // Slashes separate too.
        {"C:\\a\\b\\", "../x/y.txt", true, "C:\\a\\x\\y.txt"},
        {"C:\\a\\b\\", "x/../../y", false, "unchanged"},
        {"C:\\a\\b\\", "..\\/..\\x", true, "C:\\x"},
        {"C:\\a\\b\\", "x//y", true, "C:\\a\\b\\x\\y"},
        // Absolute texts stay below the base.
        {"C:\\a\\b\\", "\\x\\y", true, "C:\\a\\b\\x\\y"},
        {"C:\\a\\b\\", "/etc/passwd", true, "C:\\a\\b\\etc\\passwd"},
        {"C:\\a\\b\\", "D:\\x", true, "C:\\a\\b\\D:\\x"},
        {"C:\\a\\b\\", "\\\\srv\\share\\x", true, "C:\\a\\b\\srv\\share\\x"},
    };
    for (const Case& c : cases) {
        CString out("unchanged");
        // Both arguments are const char* from the table and are converted at the call. The base
        // and rel are streamed so a failing row can be identified.
        EXPECT_EQ(ResolveRelativePath(c.base, c.rel, out), c.ok) << c.base << " + " << c.rel;
        EXPECT_EQ(Str(out), c.want) << c.base << " + " << c.rel;
    }
}

// A double-byte character whose second byte is a backslash is no separator.
TEST(FileAndSystemUtilities, DoubleByteCodePage)
{
    // Only EXPECT macros follow, so the restore at the end is reached even when a check fails.
    const UINT saved = GetACP();
    // From here the path functions must read a lead byte and the byte after it as one character.
    SetACP(932);
    const std::string table = "\x95\x5C";  // one character in Shift-JIS
    const std::string path = "C:\\" + table + "\\x.txt";
    // The expected folder keeps the whole character. A byte-wise scan would split at its second
    // byte and return "C:\\" plus the lead byte.
    EXPECT_EQ(Str(GetFileDir(path.c_str())), "C:\\" + table + "\\");
    EXPECT_EQ(Str(GetFileName(path.c_str())), "x.txt");
    // The character counts as a one-character name, so its parent is the drive root.
    EXPECT_EQ(Str(GetParentDir(("C:\\" + table).c_str())), "C:\\");
    EXPECT_EQ(Str(AddBackslash(("C:\\" + table).c_str())), "C:\\" + table + "\\");
    // Only the real separators become slashes; the character's second byte stays as it is.
    EXPECT_EQ(Str(ConvertSlashes(path.c_str(), false)), "C:/" + table + "/x.txt");
    CString out;
    // The ".." takes back the whole double-byte name, giving C:\\a\\x; the next call shows the
    // same name kept as a folder piece.
    EXPECT_TRUE(ResolveRelativePath("C:\\a\\", (table + "\\..\\x").c_str(), out));
    EXPECT_EQ(Str(out), "C:\\a\\x");
    EXPECT_TRUE(ResolveRelativePath("C:\\a\\", (table + "\\x").c_str(), out));
    EXPECT_EQ(Str(out), "C:\\a\\" + table + "\\x");
    SetACP(saved);
}

TEST(FileAndSystemUtilities, FileTests)
{
    // TestFolder gives each file two spellings: t.Linux for the std::filesystem checks and t.Win
    // for the calls under test.
    TestFolder t;
    t.MakeFolder("exercice");
    t.Put("exercice/exercice.ini", "[x]");
    // The name is stored in UTF-8. Later rows reach it through a code-page-1252 spelling and a
    // wide spelling in other case.
    t.Put("\xC3\xA9t\xC3\xA9.txt", "12345");  // "été.txt" on disk
    t.MakeFolder("img");
    t.Put("img/logo.bmp", "b");
    t.Put("img/logo.gif", "g");
    t.Put("ro.txt", "r");
    t.ReadOnly("ro.txt");
    // The modification time is set to 1000000000 seconds after the clock's epoch, and the
    // GetFileModTime check at the end expects the same count back.
    fs::last_write_time(t.Linux("ro.txt"), fs::file_time_type::clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(1000000000))));
    const auto W = [&](const std::string& rel) { return t.Win(rel); };
    // ini is spelled in upper case while the disk holds lower case, so each lookup through it also
    // checks case-insensitive matching.
    const std::string ini = Str(W("EXERCICE\\EXERCICE.INI"));

    struct Test { const char* name; std::function<bool()> call; bool want; };
    // The lambdas run in array order in the loop below. The read-only rows depend on that order:
    // ro.txt is set again, then cleared, then checked writable; logo.gif stays read-only for the
    // rest of the test.
    const Test tests[] = {
        {"stored in other case", [&] { return FileExists(ini.c_str()); }, true},
        {"folder is no file", [&] { return FileExists(W("Exercice")); }, false},
        {"missing file", [&] { return FileExists(W("none.txt")); }, false},
        {"1252 name reaches UTF-8", [&] { return FileExists(W("\xE9t\xE9.TXT")); }, true},
        {"wide name reaches UTF-8", [&] { return FileExists(CxWString(W("").c_str(), 1252) + CxWString(u"\\\u00C9T\u00C9.txt")); }, true},
        {"wide folder is no file", [&] { return FileExists(CxWString(W("img").c_str(), 1252)); }, false},
        {"folder exists", [&] { return DirectoryExists(W("EXERCICE\\")); }, true},
        {"file is no folder", [&] { return DirectoryExists(ini.c_str()); }, false},
        {"empty path", [&] { return DirectoryExists(""); }, false},
        {"read-only", [&] { return IsReadOnly(W("ro.txt")); }, true},
        {"writable", [&] { return IsReadOnly(W("img\\logo.bmp")); }, false},
        {"missing is not read-only", [&] { return IsReadOnly(W("none")); }, false},
        {"set read-only again", [&] { return SetReadOnly(W("ro.txt"), true); }, true},
        {"still read-only", [&] { return IsReadOnly(W("ro.txt")); }, true},
        {"clear read-only", [&] { return SetReadOnly(W("ro.txt"), false); }, true},
        {"now writable", [&] { return IsReadOnly(W("ro.txt")); }, false},
        {"set read-only", [&] { return SetReadOnly(W("img\\logo.gif"), true); }, true},
        {"now read-only", [&] { return IsReadOnly(W("img\\logo.gif")); }, true},
        {"set on a missing file", [&] { return SetReadOnly(W("none"), true); }, false},
        {"same file", [&] { return IsSameFile(W("img\\..\\Exercice\\.\\EXERCICE.ini"), ini.c_str()); }, true},
        {"same file, slashes", [&] { return IsSameFile(ConvertSlashes(W("img/LOGO.bmp"), false), W("img\\logo.bmp")); }, true},
        {"other file", [&] { return IsSameFile(W("img\\logo.gif"), W("img\\logo.bmp")); }, false},
        {"same missing file", [&] { return IsSameFile(W("none"), W("none")); }, false},
    };
    for (const Test& c : tests) EXPECT_EQ(c.call(), c.want) << c.name;

    struct Text { const char* name; CString got; CString want; };
    // These results are computed when the array is built, after the loop above. GetPathAsOnDisk
    // returns the stored case or an empty text when the file is missing, and a UNC path is
    // returned as given. FindImageFile picks logo.bmp although logo.gif also exists, and it keeps
    // the folder case the caller gave ("IMG").
    const Text texts[] = {
        {"on-disk spelling", GetPathAsOnDisk(ini.c_str()), W("exercice\\exercice.ini")},
        {"on-disk spelling of a 1252 name", GetPathAsOnDisk(W("\xC9T\xC9.TXT")), W("\xE9t\xE9.txt")},
        {"on-disk spelling of a missing file", GetPathAsOnDisk(W("none.txt")), ""},
        {"UNC path unchanged", GetPathAsOnDisk("\\\\Srv\\Share\\X"), "\\\\Srv\\Share\\X"},
        {"image: first suffix present", FindImageFile(W("IMG\\logo")), W("IMG\\logo.bmp")},
        {"image: none", FindImageFile(W("img\\none")), ""},
    };
    for (const Text& c : texts) EXPECT_EQ(Str(c.got), Str(c.want)) << c.name;

    CStringArray suffixes;
    // FindFileWithSuffix tries the suffixes in array order: with ".gif" listed first it returns
    // the gif, unlike FindImageFile.
    for (const char* s : {".gif", ".bmp"}) suffixes.Add(s);
    EXPECT_EQ(Str(FindFileWithSuffix(W("img\\logo"), suffixes)), Str(W("img\\logo.gif")));
    suffixes.RemoveAll();
    // An empty suffix tests the base path itself, and the expectation shows that a folder there
    // does not match.
    suffixes.Add("");  // the folder itself is no file
    EXPECT_EQ(Str(FindFileWithSuffix(W("img"), suffixes)), "");

    // Five bytes were written ("12345"), so the size is 5.
    EXPECT_EQ(GetFileSizeByName(W("\xE9t\xE9.txt")), 5u);
    // The wildcard matches both logo files. Each holds one byte, so either match gives 1; no match
    // gives 0xFFFFFFFF.
    EXPECT_EQ(GetFileSizeByName(W("img\\logo.*")), 1u);
    EXPECT_EQ(GetFileSizeByName(W("img\\none.*")), 0xFFFFFFFFu);
    EXPECT_EQ(GetFileModTime(W("ro.txt")).GetTime(), 1000000000);
}

TEST(FileAndSystemUtilities, TempFolder)
{
    TestFolder t;
    {
        // With VELMORA_TEMP naming a missing folder, GetTempDir creates it, returns it with a
        // trailing backslash, and leaves only the owner's bits set.
        EnvGuard temp("VELMORA_TEMP", t.Linux("private"));
        const CString dir = GetTempDir();
        EXPECT_EQ(Str(dir), Str(t.Win("private\\")));
        EXPECT_EQ(Mode(t.Linux("private")), fs::perms::owner_all);
        // A folder made with other bits is made private.
        t.MakeFolder("open");
        fs::permissions(t.Linux("open"), fs::perms::all);
        // A second guard on the same variable while the first is still alive. The folder already
        // exists with every bit set, and the test expects it narrowed to owner_all.
        EnvGuard open("VELMORA_TEMP", t.Linux("open"));
        EXPECT_EQ(Str(GetTempDir()), Str(t.Win("open\\")));
        EXPECT_EQ(Mode(t.Linux("open")), fs::perms::owner_all);
        // A file in the way: no folder.
        t.Put("file", "x");
        // A regular file at the named path makes GetTempDir return an empty text instead of a
        // folder.
        EnvGuard file("VELMORA_TEMP", t.Linux("file"));
        EXPECT_EQ(Str(GetTempDir()), "");
    }
    // The default: the user's folder in TMPDIR.
    EnvGuard base("TMPDIR", t.Linux());
    const CString dir = GetTempDir();
    ASSERT_FALSE(dir.IsEmpty());
    EXPECT_EQ(dir[dir.GetLength() - 1], '\\');
    EXPECT_EQ(Str(GetParentDir(dir)), Str(t.Win("")) + "\\");
    EXPECT_EQ(Mode(MapPath(dir)), fs::perms::owner_all);
}

TEST(FileAndSystemUtilities, UniqueNames)
{
    TestFolder t;
    EnvGuard temp("VELMORA_TEMP", t.Linux("tmp"));
    const CString tmp = GetTempDir();
    ASSERT_EQ(Str(tmp), Str(t.Win("tmp\\")));
    // Names ~AT0.tmp and ~AT1.tmp are taken by files. The folder at ~AT2.tmp leaves 2 as the first
    // free number for the defaults row.
    t.Put("tmp/~AT0.tmp", "");
    t.Put("tmp/~AT1.tmp", "");
    t.MakeFolder("tmp/~AT2.tmp");  // a folder does not take the name
    t.Put("x0.dgn", "");
    t.Put("x1.dgn", "");

    struct Case { const char* name; CString got; CString want; };
    // The call order is extension, folder, prefix. In the third row the folder text "...\\x" is
    // joined to the number without an added backslash, so "x" acts as a prefix; the extension
    // keeps its case.
    const Case cases[] = {
        {"defaults", GetUniqueFileName(), tmp + "~AT2.tmp"},
        {"all given", GetUniqueFileName("dgn", t.Win("") + "\\", "x"), t.Win("x2.dgn")},
        {"folder used as given", GetUniqueFileName("DGN", t.Win("") + "\\x", ""), t.Win("x2.DGN")},
    };
    for (const Case& c : cases) EXPECT_EQ(Str(c.got), Str(c.want)) << c.name;
    // GetUniqueFileName only picks a name; nothing is expected inside the ~AT2.tmp folder.
    EXPECT_FALSE(t.Has("tmp/~AT2.tmp/x")) << "nothing created";

    // Folders: beside ~AT0, ~AT1 is made; a file named ~AT2 is passed over.
    t.MakeFolder("p/~AT0");
    t.Put("p/~AT2", "");
    // ~AT0 is a folder, so ~AT1 is made. The next call, given the parent with a trailing
    // backslash, passes over ~AT0, the new ~AT1 and the file ~AT2, then makes ~AT3; each call
    // counts from 0 again.
    EXPECT_EQ(Str(CreateUniqueTempDir(t.Win("p"))), Str(t.Win("p\\~AT1\\")));
    EXPECT_EQ(Str(CreateUniqueTempDir(t.Win("p\\"))), Str(t.Win("p\\~AT3\\")));
    EXPECT_TRUE(fs::is_directory(t.Linux("p/~AT3")));
    EXPECT_EQ(Str(CreateUniqueTempDir()), Str(tmp + "~AT0\\"));
    // Missing parent folders are created before ~AT0 is made under them.
    EXPECT_EQ(Str(CreateUniqueTempDir(t.Win("new\\parent"))), Str(t.Win("new\\parent\\~AT0\\")));
    // A drive letter with no mapping gives an empty result.
    EXPECT_EQ(Str(CreateUniqueTempDir("Q:\\x")), "") << "unmapped drive";

    // Sub-folders of the temporary folder.
    const CString sub = GetUniqueSubDir("work", true);
    CString ids;
    // Built with the same format the sub-folder name is expected to use: "p", the process id, "t",
    // the thread id and a backslash.
    ids.Format("p%ldt%ld\\", static_cast<LONG>(GetCurrentProcessId()), static_cast<LONG>(GetCurrentThreadId()));
    EXPECT_EQ(Str(sub), Str(tmp + "work\\" + ids));
    EXPECT_TRUE(DirectoryExists(sub));
    // With an empty name and no creation, the temp folder itself is returned without the id piece.
    EXPECT_EQ(Str(GetUniqueSubDir("", false)), Str(tmp));
}

TEST(FileAndSystemUtilities, UniqueFilesAreClaimed)
{
    TestFolder t;
    t.Put("~AT0.eml", "kept");
    t.MakeFolder("~AT1.eml");
    // A link whose target is missing still occupies its name, so numbers 0, 1 and 2 are all taken.
    fs::create_symlink(t.Linux("nowhere"), t.Linux("~AT2.eml"));  // a dangling link takes its name too
    const CString folder = t.Win("") + "\\";

    // next is passed in and out. The call starts at *next and leaves it one past the number it
    // claimed. The third row starts at 0 again: 3 is now taken by the first row's file, so it gets
    // 4; the 7 from the second row does not matter because 4 is free.
    struct Case { const char* name; LONG next; CString want; LONG nextAfter; };
    const Case cases[] = {
        {"from 0, past a file, a folder and a link", 0, t.Win("~AT3.eml"), 4},
        {"the next number given", 7, t.Win("~AT7.eml"), 8},
        {"a number behind the taken ones", 0, t.Win("~AT4.eml"), 5},
    };
    for (const Case& c : cases) {
        CFile file;
        LONG next = c.next;
        EXPECT_EQ(Str(CreateUniqueFile(file, "eml", folder, nullptr, &next)), Str(c.want)) << c.name;
        EXPECT_EQ(next, c.nextAfter) << c.name;
        EXPECT_TRUE(file.IsOpen()) << c.name;
    }
    // Claiming a name never writes into an existing file.
    EXPECT_EQ(t.Get("~AT0.eml"), "kept");
    // The target "nowhere" would exist if the claim had opened a file through the dangling link.
    EXPECT_FALSE(fs::exists(t.Linux("nowhere"))) << "the link is not followed";

    CFile refused;
    // The optional prefix and counter arguments are left out here. A missing folder gives an empty
    // name and an unopened file.
    EXPECT_EQ(Str(CreateUniqueFile(refused, "eml", t.Win("missing\\"))), "");
    EXPECT_FALSE(refused.IsOpen());

    // Two threads claiming at once never share a name.
    std::vector<std::string> names[2];
    std::vector<std::thread> threads;
    for (auto& list : names)
        threads.emplace_back([&list, &folder] {
            for (int i = 0; i < 40; ++i) {
                CFile file;
                list.push_back(Str(CreateUniqueFile(file, "tmp", folder)));
            }
        });
    for (auto& th : threads) th.join();
    std::set<std::string> all(names[0].begin(), names[0].end());
    all.insert(names[1].begin(), names[1].end());
    // 80 distinct names from 80 claims means no name went to both threads. The next check shows
    // that no claim failed.
    EXPECT_EQ(all.size(), 80u);
    EXPECT_EQ(all.count(""), 0u);
}

// Eight processes (TempDirProbe) make a folder each in one parent at once.
TEST(FileAndSystemUtilities, ConcurrentTempDirs)
{
    TestFolder t;
    std::string script;
    // Each probe runs in the background ('&') and writes the folder it made to its own out file. A
    // failing probe appends a line to "failures". TEMPDIR_PROBE is a string literal joined to the
    // neighbouring literals at compile time.
    for (int i = 0; i < 8; ++i) {
        script += "{ '" TEMPDIR_PROBE "' '" + Str(t.Win("p")) + "' '" + t.Linux("out" + std::to_string(i)) +
                  "' || echo 'probe " + std::to_string(i) + " failed' >>'" + t.Linux("failures") + "'; } & ";
    }
    script += "wait";
    // wait with no operands returns zero whatever the probes did, so probe failures are caught
    // through the failures file instead.
    ASSERT_EQ(std::system(script.c_str()), 0);
    EXPECT_FALSE(t.Has("failures")) << t.Get("failures");
    std::set<std::string> made;
    for (int i = 0; i < 8; ++i) {
        const std::string dir = t.Get("out" + std::to_string(i));
        EXPECT_FALSE(dir.empty()) << i;
        made.insert(dir);
    }
    EXPECT_EQ(made.size(), 8u);
    // Eight distinct outputs and exactly eight entries in p mean every probe made its own folder.
    EXPECT_EQ(t.List("p").size(), 8u);
}

TEST(FileAndSystemUtilities, CreateDirectoryPath)
{
    TestFolder t;
    t.Put("file", "x");
    // made is the Linux-relative folder expected to exist afterwards, or nullptr when there is
    // nothing to check on disk.
    struct Case { const char* name; CString path; bool want; const char* made; };
    // A trailing backslash is accepted and an existing folder counts as success. Paths starting
    // with one or two backslashes fail, and so do an unmapped drive and an empty path. The
    // existing root "C:\\" succeeds.
    const Case cases[] = {
        {"nested", t.Win("a\\b\\c"), true, "a/b/c"},
        {"with a backslash", t.Win("a\\b\\d\\"), true, "a/b/d"},
        {"existing", t.Win("a\\b"), true, "a/b"},
        {"a file in the way", t.Win("file\\x"), false, nullptr},
        {"single backslash", "\\velmora-none\\x", false, nullptr},
        {"network share", "\\\\srv\\share\\a\\", false, nullptr},
        {"server only", "\\\\srv", false, nullptr},
        {"drive root", "C:\\", true, nullptr},
        {"unmapped drive root", "Q:", false, nullptr},
        {"no backslash", "", false, nullptr},
        {"unmapped drive", "Q:\\x\\y", false, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CreateDirectoryPath(c.path), c.want) << c.name;
        if (c.made) {
            EXPECT_TRUE(fs::is_directory(t.Linux(c.made))) << c.name;
        }
    }
    // A relative path's first folder is made too.
    const fs::path saved = fs::current_path();
    // Relative paths are resolved against the current directory. GetCurrentDir is expected to
    // report it in Windows form with a trailing backslash.
    fs::current_path(t.Linux());
    EXPECT_EQ(Str(GetCurrentDir()), Str(t.Win("")) + "\\");
    EXPECT_TRUE(CreateDirectoryPath("rel\\sub"));
    EXPECT_TRUE(CreateDirectoryPath("single"));
    // The directory is restored before the checks that follow; the EXPECT macros above never
    // return early, so this line is always reached.
    fs::current_path(saved);
    EXPECT_TRUE(fs::is_directory(t.Linux("rel/sub")));
    EXPECT_TRUE(fs::is_directory(t.Linux("single")));
}

TEST(FileAndSystemUtilities, DeleteFileForce)
{
    TestFolder outside;
    // The link target lives in a separate folder so its survival can be checked after the link is
    // deleted.
    outside.Put("target", "keep");
    outside.ReadOnly("target");
    TestFolder t;
    t.Put("ro", "x");
    t.ReadOnly("ro");
    t.Put("plain", "x");
    fs::create_symlink(outside.Linux("target"), t.Linux("link"));
    struct Case { const char* name; const char* rel; bool want; };
    const Case cases[] = {
        {"read-only file", "ro", true},
        {"plain file", "plain", true},
        {"link to a read-only file", "link", true},
        {"missing file", "none", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DeleteFileForce(t.Win(c.rel)), c.want) << c.name;
        // For the missing-file row this only confirms nothing appeared; for the link row it
        // confirms the link itself is gone.
        EXPECT_FALSE(t.Has(c.rel)) << c.name;
    }
    EXPECT_EQ(outside.Get("target"), "keep");
    // The target keeps its content and its read-only mode, so making the link writable never
    // changed the target's mode through the link.
    EXPECT_EQ(Mode(outside.Linux("target")) & fs::perms::owner_write, fs::perms::none) << "the target keeps its mode";
}

TEST(FileAndSystemUtilities, Drives)
{
    // The guard scopes every drive-mapping change this test makes.
    DriveMapGuard guard;
    TestFolder t;
    t.MakeFolder("cd");
    t.MakeFolder("floppy");
    t.MakeFolder("usb");
    SetDriveMapping('D', t.Linux("cd"), DRIVE_CDROM);
    SetDriveMapping('A', t.Linux("floppy"));
    SetDriveMapping('F', t.Linux("usb"), DRIVE_REMOVABLE);
    SetDriveMapping('E', t.Linux());                       // fixed: the test folder's file system
    SetDriveMapping('G', t.Linux("missing"), DRIVE_CDROM); // no root folder
    SetDriveMapping('N', t.Linux(), DRIVE_REMOTE);
    // H to Z are unmapped except N, so the drive-root listing below sees only the letters set up
    // here plus whatever A to G already held.
    for (char d = 'H'; d <= 'Z'; ++d)
        if (d != 'N') RemoveDriveMapping(d);

    struct Case { const char* path; int want; };
    // Mappings whose root is missing and unmapped letters give 0. The UNC path gives 3, the same
    // as N mapped as DRIVE_REMOTE. A lower-case letter matches its upper case, while "1:\\" and a
    // rooted path without a drive give 0.
    const Case cases[] = {
        {"D:\\x", 4}, {"d:", 4}, {"A:\\", 1}, {"F:\\", 5}, {"E:\\", 2}, {"C:\\", 2}, {"N:\\", 3},
        {"G:\\", 0}, {"Q:\\", 0}, {"\\\\srv\\share", 3}, {"", 0}, {"1:\\", 0}, {"\\x", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(GetDriveKind(c.path), c.want) << c.path;

    CStringArray roots;
    // The stale entry shows that GetDriveRoots replaces the array's contents. It returns the
    // count: only D and F, the CD and removable mappings with an existing root.
    roots.Add("old");
    EXPECT_EQ(GetDriveRoots(roots), 2);
    ASSERT_EQ(roots.GetSize(), 2);
    EXPECT_EQ(Str(roots[0]), "D:\\");
    EXPECT_EQ(Str(roots[1]), "F:\\");

    // Disk space.
    constexpr ULONGLONG kTiB = 1024ull * 1024 * 1024 * 1024;
    SetTestDiskSpace('D', 5 * kTiB, 5 * kTiB - 1);
    SetTestDiskSpace('F', 8ull << 30, 3ull << 30);
    struct Space { const char* path; DWORD total; DWORD free; };
    // Worked numbers: F has 8<<30 bytes, which is 8<<20 KB, and 3<<30 free is 3<<20 KB. D's 5 TiB
    // is 5<<30 KB, above 0xFFFFFFFF, so it saturates at 0xFFFFFFFE, one below the failure value
    // 0xFFFFFFFF.
    const Space spaces[] = {
        {"Q:\\x", 0xFFFFFFFF, 0xFFFFFFFF},     // unmapped
        {"G:\\x", 0xFFFFFFFF, 0xFFFFFFFF},     // root missing
        {"D:\\x", 0xFFFFFFFE, 0xFFFFFFFE},     // 5 TiB saturates
        {"F:\\any\\file.txt", 8u << 20, 3u << 20},
    };
    for (const Space& s : spaces) {
        // Preset to a value no row expects, to show freeKB is written on failure too.
        DWORD freeKB = 12345;
        EXPECT_EQ(GetDiskSpaceKB(s.path, &freeKB), s.total) << s.path;
        EXPECT_EQ(freeKB, s.free) << s.path;
    }
    DWORD freeKB = 0;
    // Here the test folder's real file system is queried, so only the relation between total and
    // free is checked.
    const DWORD total = GetDiskSpaceKB(t.Win("x"), &freeKB);
    EXPECT_NE(total, 0xFFFFFFFFu);
    EXPECT_LE(freeKB, total);
    EXPECT_EQ(GetDiskSpaceKB("relative.txt"), GetDiskSpaceKB("C:\\")) << "no drive: the current one";
}

// A function of the test program itself, for GetModulePath.
void ProgramFunction() {}

TEST(FileAndSystemUtilities, SystemFolders)
{
    TestFolder t;
    // The running executable's path, turned into Windows form, is the expected module path.
    const std::string exe = fs::read_symlink("/proc/self/exe").string();
    const CString program = UnmapPath(exe);
    struct Case { const char* name; CString got; CString want; };
    // Given an address, GetModulePath returns the module containing it: ProgramFunction is in the
    // test executable, GetFileDir in the shared class library.
    const Case modules[] = {
        {"program", GetModulePath(), program},
        {"a function of the program", GetModulePath(reinterpret_cast<const void*>(&ProgramFunction)), program},
        {"a function of the class library", GetFileName(GetModulePath(reinterpret_cast<const void*>(&GetFileDir))),
         "libClasses.so"},
        {"program folder", GetModuleDir(), GetFileDir(program)},
    };
    for (const Case& c : modules) EXPECT_EQ(Str(c.got), Str(c.want)) << c.name;
    EXPECT_EQ(Str(GetModuleDir().Right(1)), "\\");

    {
        EnvGuard windows("VELMORA_WINDOWS_DIR", t.Linux("win"));
        EXPECT_EQ(Str(GetWindowsDir()), Str(t.Win("win\\")));
        // Without VELMORA_SYSTEM_DIR, the system folder is the Windows folder plus system32; the
        // next guard overrides it.
        EXPECT_EQ(Str(GetSystemDir()), Str(t.Win("win\\system32\\")));
        EnvGuard system("VELMORA_SYSTEM_DIR", t.Linux("sys"));
        EXPECT_EQ(Str(GetSystemDir()), Str(t.Win("sys\\")));
    }
    EnvGuard data("XDG_DATA_HOME", t.Linux("data"));
    // The block's guards have ended, so the default under XDG_DATA_HOME is used.
    EXPECT_EQ(Str(GetWindowsDir()), Str(t.Win("data\\velmora\\windows\\")));
}

// A missing Windows folder is made for this user only, with the folders
// above it, so that no other user can put a file there first; a folder that
// exists keeps its mode.
TEST(FileAndSystemUtilities, WindowsFolderMadePrivate)
{
    TestFolder t;
    const auto mode = [&](const std::string& rel) {
        // perms::all is 0777, so setuid, setgid and sticky bits are ignored in the comparisons.
        return static_cast<unsigned>(fs::status(t.Linux(rel)).permissions() & fs::perms::all);
    };
    {
        EnvGuard windows("VELMORA_WINDOWS_DIR", t.Linux("a/b/win"));
        EXPECT_EQ(Str(GetWindowsDir()), Str(t.Win("a\\b\\win\\")));
    }
    // Every missing level, not only the last one, was created with mode 0700.
    for (const char* rel : {"a", "a/b", "a/b/win"}) {
        ASSERT_TRUE(fs::is_directory(t.Linux(rel))) << rel;
        EXPECT_EQ(mode(rel), 0700u) << rel;
    }
    t.MakeFolder("shared");
    fs::permissions(t.Linux("shared"), fs::perms(0755));
    EnvGuard windows("VELMORA_WINDOWS_DIR", t.Linux("shared"));
    EXPECT_EQ(Str(GetWindowsDir()), Str(t.Win("shared\\")));
    EXPECT_EQ(mode("shared"), 0755u) << "an existing folder keeps its mode";
}

TEST(FileAndSystemUtilities, ShellFolders)
{
    TestFolder t;
    struct Store {
        // env is constructed before the constructor body, so the store reset there already sees
        // the test folder. The destructor body runs before env is destroyed, so the second reset
        // happens while the variable still names the test folder.
        explicit Store(const std::string& folder) : env("VELMORA_REGISTRY_DIR", folder) { ResetRegistryStore(); }
        ~Store() { ResetRegistryStore(); }
        EnvGuard env;
    } store(t.Linux("registry"));

    EXPECT_EQ(Str(GetDesktopDir()), "") << "no key";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0,
                             nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              0);
    const auto set = [&](const char* name, const std::string& text) {
        // The size counts the terminating zero byte along with the text.
        RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), static_cast<DWORD>(text.size() + 1));
    };
    set("Desktop", "C:\\Users\\me\\Desktop");
    set("Start Menu", "C:\\Menu\\");
    set("Startup", std::string(261, 'x'));  // longer than the buffer
    RegCloseKey(key);

    struct Case { const char* name; CString got; const char* want; };
    const Case cases[] = {
        {"desktop", GetDesktopDir(), "C:\\Users\\me\\Desktop\\"},
        {"start menu", GetStartMenuDir(), "C:\\Menu\\"},
        {"value too long", GetStartupDir(), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Str(c.got), c.want) << c.name;
}
