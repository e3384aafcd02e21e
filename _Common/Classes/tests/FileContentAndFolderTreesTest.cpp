/*
 * Tests the folder-tree and file-content helpers with Google Test. They cover listing, counting,
 * copying and deleting trees, deleting old files, text lines, whole binary files, blocks and byte
 * ranges, byte searches, archive serialization, retried opens and file dialogs. Most tests build
 * files in fresh TestFolder objects, pass backslash paths from Win to the helper and check the
 * outcome through native paths from Linux. Crash tests fork a child that FileFaults ends after a
 * growing byte budget, then check that every target holds old or whole content. Tests that change
 * global settings, such as fault injection, the code page, the test clock or the notifier, set
 * them back before they end.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AtomicFile.h"
#include "CArchive.h"
#include "CFile.h"
#include "CMemFile.h"
#include "CNotifier.h"
#include "Clock.h"
#include "CodePage.h"
#include "FileAndSystemUtilities.h"
#include "FailureCause.h"
#include "FileContentAndFolderTrees.h"
#include "FileFaults.h"
#include "FolderTree.h"
#include "FileTestFolder.h"


namespace fs = std::filesystem;

namespace {

// Converts a CString to std::string so gtest can compare and print it.
std::string Txt(const CString& s) { return s.str(); }

// Copies the array in index order, so a whole listing compares with one EXPECT_EQ and prints in
// full on failure.
std::vector<std::string> Strings(const CStringArray& a)
{
    std::vector<std::string> out;
    for (INT_PTR i = 0; i < a.GetSize(); ++i) out.push_back(Txt(a[i]));
    return out;
}

// A record with a text and a number, for the archive round trip.
class Record : public CObject {
public:
    CString m_Text;
    DWORD m_Value = 0;
    // Stores the text before the number and loads them in the same order; the nine bytes the
    // SerializeFile test expects follow from this order.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) ar << m_Text << m_Value;
        else ar >> m_Text >> m_Value;
    }
};

// Sets the last write time to now minus ago, so a negative ago puts it in the future; from_sys
// converts the system clock time to the file clock that last_write_time takes.
void SetAge(const TestFolder& t, const std::string& rel, std::chrono::seconds ago)
{
    const auto when = std::chrono::system_clock::now() - ago;
    fs::last_write_time(t.Linux(rel), fs::file_time_type::clock::from_sys(when));
}

// A tree with a file and a folder whose names begin with "..", a read-only
// file and a link to a folder outside it.
void MakeTree(const TestFolder& t, const TestFolder& outside)
{
    t.MakeFolder("src/sub/deep");
    t.MakeFolder("src/..dir");
    t.Put("src/a.txt", "a");
    t.Put("src/B.txt", "b");
    t.Put("src/..x", "dots");
    t.Put("src/..dir/e.txt", "e");
    t.Put("src/sub/c.txt", "c");
    t.Put("src/sub/deep/d.txt", "d");
    t.Put("src/sub/ro.txt", "r");
    // Read-only so the delete and copy walks meet a file they cannot simply overwrite.
    t.ReadOnly("src/sub/ro.txt");
    outside.Put("o.txt", "outside");
    // The link leads to a second TestFolder, so a walk that followed it would reach files outside
    // t; the tests check that outside stays untouched.
    fs::create_directory_symlink(outside.Linux(), t.Linux("src/sub/outlink"));
}

}  // namespace

TEST(FileContentAndFolderTrees, Listing)
{
    TestFolder outside;
    TestFolder t;
    MakeTree(t, outside);
    const CString src = t.Win("src");
    const std::string w = Txt(src);

    CStringArray files;
    // An entry put in before the call must survive, which shows ListFiles appends to the array
    // instead of clearing it.
    files.Add("kept");
    ListFiles(src, files, "*.*", FILE_ATTRIBUTE_ARCHIVE, FILE_ATTRIBUTE_DIRECTORY);
    // Only files come back, each prefixed with the folder, and a.txt sorts before B.txt, so the
    // order ignores case; ..x comes first because '.' is below every letter.
    EXPECT_EQ(Strings(files), (std::vector<std::string>{"kept", w + "\\..x", w + "\\a.txt", w + "\\B.txt"}));

    CStringArray all;
    // The lowercase .txt files match the uppercase pattern, each folder's files come before its
    // sub-folders are entered, and outlink adds nothing.
    ListFilesRecursive(src + "\\", "*.TXT", all);
    EXPECT_EQ(Strings(all), (std::vector<std::string>{w + "\\a.txt", w + "\\B.txt", w + "\\..dir\\e.txt",
                                                      w + "\\sub\\c.txt", w + "\\sub\\ro.txt", w + "\\sub\\deep\\d.txt"}))
        << "depth first, sorted, the linked folder passed over";

    // include and exclude are attribute masks: 0x20 is FILE_ATTRIBUTE_ARCHIVE, 0x10
    // FILE_ATTRIBUTE_DIRECTORY and 0x01 FILE_ATTRIBUTE_READONLY.
    struct Count { const char* name; CString folder; const char* pattern; DWORD include; DWORD exclude; int want; };
    // Worked counts: src holds ..x, a.txt, B.txt, ..dir and sub, so files alone give 3 and
    // everything with . and .. gives 7; in sub only ro.txt is read-only; ?.TXT matches only the
    // one-letter names a.txt and B.txt.
    const Count counts[] = {
        {"files", src, "*.*", 0x20, 0x10, 3},
        {"folders with dots", src, "*.*", 0x10, 0, 4},  // ".", "..", "..dir", "sub"
        {"everything", src, "*", 0x30, 0, 7},
        {"read-only files", src + "\\sub", "*.*", 0x01, 0, 1},
        {"pattern", src, "?.TXT", 0x20, 0, 2},
        {"missing folder", t.Win("none"), "*.*", 0x30, 0, 0},
    };
    for (const Count& c : counts) EXPECT_EQ(CountFiles(c.folder, c.pattern, c.include, c.exclude), c.want) << c.name;

    t.MakeFolder("empty");
    struct Empty { const char* rel; bool want; };
    // A missing folder counts as empty, and a path without a trailing separator works like one
    // with it.
    const Empty empties[] = {{"empty\\", true}, {"src\\", false}, {"none\\", true}, {"src\\sub\\deep", false}};
    for (const Empty& e : empties) EXPECT_EQ(IsDirEmpty(t.Win(e.rel)), e.want) << e.rel;
}

TEST(FileContentAndFolderTrees, CopyTree)
{
    TestFolder outside;
    TestFolder t;
    MakeTree(t, outside);
    // dst does not exist yet, so CopyTree must make every missing folder on the way to the target.
    EXPECT_TRUE(CopyTree(t.Win("src"), t.Win("dst\\copy")));
    EXPECT_EQ(t.List("dst/copy"), (std::vector<std::string>{"..dir", "..x", "B.txt", "a.txt", "sub"}));
    EXPECT_EQ(t.Get("dst/copy/..x"), "dots");
    EXPECT_EQ(t.Get("dst/copy/..dir/e.txt"), "e");
    // Besides the link itself, nothing of the outside folder reaches the copy.
    EXPECT_EQ(t.List("dst/copy/sub"), (std::vector<std::string>{"c.txt", "deep", "ro.txt"})) << "no linked folder";
    EXPECT_EQ(t.Get("dst/copy/sub/deep/d.txt"), "d");

    struct Case { const char* name; CString source; CString target; bool want; };
    // The last two rows spell the source in another case or with a trailing separator, and the
    // test still expects them to be refused.
    const Case cases[] = {
        {"missing source", t.Win("none"), t.Win("dst\\x"), false},
        {"source is a file", t.Win("src\\a.txt"), t.Win("dst\\y"), false},
        {"target cannot be made", t.Win("src"), t.Win("src\\a.txt\\z"), false},
        {"target inside the source", t.Win("src"), t.Win("SRC\\sub\\copy"), false},  // would copy itself forever
        {"target is the source", t.Win("src\\"), t.Win("Src"), false},
    };
    for (const Case& c : cases) EXPECT_EQ(CopyTree(c.source, c.target), c.want) << c.name;
    // Checked after every row, so a refused copy that still made a folder inside src would show
    // here.
    EXPECT_FALSE(t.Has("src/sub/copy")) << "nothing made inside the source";
    // dst/two already holds older files; copying into an existing tree overwrites them rather than
    // failing.
    t.MakeFolder("dst/two/sub");
    t.Put("dst/two/a.txt", "old");
    t.Put("dst/two/sub/c.txt", "old");
    EXPECT_TRUE(CopyTree(t.Win("src\\"), t.Win("dst\\two\\"))) << "replaces files";
    EXPECT_EQ(t.Get("dst/two/a.txt"), "a");
    EXPECT_EQ(t.Get("dst/two/sub/c.txt"), "c");

    // CopyFiles: the files of a pattern, folders passed over.
    EXPECT_TRUE(CopyFiles(t.Win("src\\*.*"), t.Win("flat\\new")));
    // Only the three files of src arrive, ..dir and sub are skipped, and the missing flat/new
    // folder is made.
    EXPECT_EQ(t.List("flat/new"), (std::vector<std::string>{"..x", "B.txt", "a.txt"}));
    t.Put("src/a.txt", "changed");
    // The source is named in uppercase yet matches a.txt, and the copy made earlier is overwritten
    // with the new content.
    EXPECT_TRUE(CopyFiles(t.Win("src\\A.TXT"), t.Win("flat\\new"))) << "replaces";
    EXPECT_EQ(t.Get("flat/new/a.txt"), "changed");
    // Both a missing source folder and a target below a file make CopyFiles return false.
    EXPECT_FALSE(CopyFiles(t.Win("none\\*.*"), t.Win("flat\\x")));
    EXPECT_FALSE(CopyFiles(t.Win("src\\*.*"), t.Win("src\\a.txt\\x")));
}

// Names of the source against a target that was there before the copy: a
// name finds the entry spelt in another case, as a path does, unless one is
// spelt as it is; in folders the copy makes, names stay as the source spells them.
TEST(FileContentAndFolderTrees, CopyTreeFindsTargetNamesIgnoringCase)
{
    struct Case {
        const char* name;
        std::vector<std::string> sourceFiles;   // each holds its own path
        std::vector<std::string> targetFiles;   // each holds "old"; folders from the paths
        std::vector<std::pair<std::string, std::string>> after;  // every file of dst afterwards
    };
    // Worked rows: in the third, a.txt lands on the exactly spelt a.txt and A.TXT keeps old; in
    // the fourth, A.TXT sorts before A.txt by bytes, so it is the one replaced.
    const Case cases[] = {
        {"a file spelt in another case is replaced", {"a.txt"}, {"A.TXT"}, {{"A.TXT", "a.txt"}}},
        {"a folder spelt in another case is entered", {"sub/c.txt"}, {"SUB/C.TXT"}, {{"SUB/C.TXT", "sub/c.txt"}}},
        {"the entry spelt as it is comes first", {"a.txt"}, {"A.TXT", "a.txt"}, {{"A.TXT", "old"}, {"a.txt", "a.txt"}}},
        {"of several in other cases, the first in byte order", {"a.txt"}, {"A.TXT", "A.txt"},
         {{"A.TXT", "a.txt"}, {"A.txt", "old"}}},
        {"non-ASCII letters", {"\xc3\xa9t\xc3\xa9.txt"}, {"\xc3\x89T\xc3\x89.TXT"},
         {{"\xc3\x89T\xc3\x89.TXT", "\xc3\xa9t\xc3\xa9.txt"}}},
        {"a new folder holds the names as the source spells them", {"new/x.txt", "new/X.TXT"}, {},
         {{"new/X.TXT", "new/X.TXT"}, {"new/x.txt", "new/x.txt"}}},
        {"names the copy adds are not matched again", {"X.TXT", "x.txt"}, {"keep"},
         {{"X.TXT", "X.TXT"}, {"keep", "old"}, {"x.txt", "x.txt"}}},
    };
    for (const Case& c : cases) {
        TestFolder t;
        t.MakeFolder("src");
        t.MakeFolder("dst");
        for (const std::string& f : c.sourceFiles) {
            // Parent folders are made from each file's path, so a row lists only files.
            fs::create_directories(fs::path(t.Linux("src/" + f)).parent_path());
            t.Put("src/" + f, f);
        }
        for (const std::string& f : c.targetFiles) {
            fs::create_directories(fs::path(t.Linux("dst/" + f)).parent_path());
            t.Put("dst/" + f, "old");
        }
        EXPECT_TRUE(CopyTree(t.Win("src"), t.Win("dst"))) << c.name;
        std::vector<std::pair<std::string, std::string>> got;
        // Only regular files are gathered, by path relative to dst, and then sorted, so the
        // comparison does not depend on directory order.
        for (const auto& e : fs::recursive_directory_iterator(t.Linux("dst"))) {
            if (!e.is_regular_file()) continue;
            const std::string rel = fs::relative(e.path(), t.Linux("dst")).string();
            got.emplace_back(rel, t.Get("dst/" + rel));
        }
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.after) << c.name;
    }
}

// A copy that ends at any write, as in a crash of the process, leaves each
// target file old or whole and no other name; a named temporary it leaves
// goes with the next copy.
TEST(FileContentAndFolderTrees, InterruptedCopyTreeLeavesOldOrWholeFiles)
{
    // Every budget runs once with unnamed and once with named temporaries; the mode is global, so
    // it is set back to false after the loop.
    for (const bool named : {false, true}) {
        AtomicFile::UseNamedTemporary(named);
        bool finished = false;
        // budget is the number of bytes the child may write before FileFaults ends it; raising it
        // by one each round ends the copy at each write in turn until a round finishes, with 64 as
        // the bound.
        for (ULONGLONG budget = 0; !finished && budget < 64; ++budget) {
            TestFolder t;
            t.MakeFolder("src/sub");
            t.Put("src/a.txt", "aaaa");
            t.Put("src/sub/b.txt", "bbbb");
            t.Put("src/c.txt", "cccc");
            t.MakeFolder("dst");
            t.Put("dst/a.txt", "old");
            t.Put("dst/c.txt", "old");
            // The copy runs in a forked child, so ending it mid-write leaves files as a crash
            // would while the parent goes on to inspect them.
            const pid_t pid = ::fork();
            if (pid == 0) {
                // _exit skips the child's static destructors and gtest teardown, which belong to
                // the parent; status 0 means the copy completed and 1 that it returned false.
                FileFaults::EndProcessAfter(budget);
                ::_exit(CopyTree(t.Win("src"), t.Win("dst")) ? 0 : 1);
            }
            int status = -1;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            const std::string at =
                std::string(named ? "named" : "unnamed") + ", ended after " + std::to_string(budget) + " bytes";
            ASSERT_TRUE(WIFEXITED(status)) << at;
            // Any other status, or a signal, means the child neither finished nor was ended by the
            // fault hook.
            ASSERT_TRUE(WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == FileFaults::kEndedStatus) << at;
            finished = WEXITSTATUS(status) == 0;
            for (const char* f : {"a.txt", "c.txt"}) {
                const std::string got = t.Get(std::string("dst/") + f);
                // Each target holds either old or all four bytes of its source, for example cccc
                // for c.txt, never a prefix of them.
                EXPECT_TRUE(got == "old" || got == std::string(4, f[0])) << at << ": " << f << " holds " << got;
            }
            if (t.Has("dst/sub/b.txt")) {
                EXPECT_EQ(t.Get("dst/sub/b.txt"), "bbbb") << at;
            }
            // A named temporary may be left in dst, so the name check runs only in unnamed mode.
            if (!named) {
                for (const std::string& name : t.List("dst"))
                    EXPECT_TRUE(name == "a.txt" || name == "c.txt" || name == "sub") << at << ": " << name;
            }
            // An uninterrupted copy must then succeed and remove any leftover temporary, leaving
            // exactly the three entries.
            EXPECT_TRUE(CopyTree(t.Win("src"), t.Win("dst"))) << at;
            EXPECT_EQ(t.List("dst"), (std::vector<std::string>{"a.txt", "c.txt", "sub"})) << at;
            EXPECT_EQ(t.List("dst/sub"), std::vector<std::string>{"b.txt"}) << at;
        }
        EXPECT_TRUE(finished) << named;
    }
    AtomicFile::UseNamedTemporary(false);
}

TEST(FileContentAndFolderTrees, DeleteTree)
{
    TestFolder outside;
    TestFolder t;
    MakeTree(t, outside);
    // copy_symlinks keeps two/sub/outlink a link instead of copying the outside folder's content
    // into two.
    fs::copy(t.Linux("src"), t.Linux("two"), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    // The delete must make this folder writable before it can remove d.txt from it.
    t.ReadOnly("two/sub/deep");  // a read-only folder

    EXPECT_TRUE(DeleteTree(t.Win("src"), false));
    EXPECT_FALSE(t.Has("src"));
    EXPECT_EQ(outside.Get("o.txt"), "outside") << "the link's folder keeps its content";

    // DeleteDirContent empties two, the read-only folder and the names starting with two dots
    // included, but keeps two itself.
    EXPECT_TRUE(DeleteDirContent(t.Win("two\\"), false));
    EXPECT_EQ(t.List("two"), std::vector<std::string>{}) << "\"..x\" and \"..dir\" deleted too";
    EXPECT_EQ(outside.List(), std::vector<std::string>{"o.txt"});

    // A link given as the tree goes itself.
    fs::create_directory_symlink(outside.Linux(), t.Linux("link"));
    // A link given with a trailing separator is removed as a link; the folder it leads to is not
    // entered.
    EXPECT_TRUE(DeleteTree(t.Win("link\\"), false));
    EXPECT_FALSE(t.Has("link"));
    EXPECT_EQ(outside.List(), std::vector<std::string>{"o.txt"});

    struct Case { const char* name; std::function<bool()> call; bool want; };
    // A missing path counts as already deleted for DeleteTree, while DeleteDirContent returns
    // false for a missing folder.
    const Case cases[] = {
        {"DeleteTree of a missing path", [&] { return DeleteTree(t.Win("none"), false); }, true},
        {"DeleteDirContent of a missing folder", [&] { return DeleteDirContent(t.Win("none\\"), true); }, false},
        {"IsDirEmpty of a missing folder", [&] { return IsDirEmpty(t.Win("none\\")); }, true},
        {"DeleteTree of an empty folder", [&] { return DeleteTree(t.Win("two"), false); }, true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.call(), c.want) << c.name;
    // two was emptied earlier, so the last row removed the folder itself.
    EXPECT_FALSE(t.Has("two"));
}

// Paths as callers write them: a link named by a short relative path with
// separators behind goes itself, and a double-byte name whose second byte is
// a backslash is kept whole.
TEST(FileContentAndFolderTrees, DeleteTreePathForms)
{
    TestFolder outside;
    outside.Put("o.txt", "outside");
    TestFolder t;
    // Three links to one outside folder, one for each way of writing a trailing separator.
    for (const char* link : {"l", "m", "n"}) fs::create_directory_symlink(outside.Linux(), t.Linux(link));
    t.MakeFolder("\xE8\xA1\xA8/sub");  // in code page 932: 0x95 0x5C
    t.Put("\xE8\xA1\xA8/sub/x", "x");
    // Restores the working directory when the test ends, even after a failed assertion returns
    // early, so later tests do not run inside a removed folder.
    struct Cwd {
        fs::path saved = fs::current_path();
        ~Cwd() { fs::current_path(saved); }
    } cwd;
    // The paths in the rows are relative and resolve against t.
    fs::current_path(t.Linux());

    struct Case { const char* name; UINT acp; std::string path; const char* gone; };
    // In the double-byte row the name's second byte equals a backslash, so stripping trailing
    // separators byte by byte would cut into the name; under code page 932 the whole folder must
    // go.
    const Case cases[] = {
        {"link and a backslash", 1252, "l\\", "l"},
        {"link and a slash", 1252, "m/", "m"},
        {"link and two backslashes", 1252, "n\\\\", "n"},
        {"double-byte name", 932, Txt(t.Win("\x95\x5C\\")), "\xE8\xA1\xA8"},
    };
    // The code page is saved and restored right after each call, before the checks, so a failing
    // check cannot leave 932 in force.
    const UINT acp = GetACP();
    for (const Case& c : cases) {
        SetACP(c.acp);
        EXPECT_TRUE(DeleteTree(c.path.c_str(), false)) << c.name;
        SetACP(acp);
        EXPECT_FALSE(t.Has(c.gone)) << c.name;
        EXPECT_EQ(outside.List(), std::vector<std::string>{"o.txt"}) << c.name;
    }
}

// Sets the tree walks' test hook for its own life (the hook's one user).
class FolderTreeTest {
public:
    // Sets the hook on construction and clears it on destruction, so a test ends without a hook
    // even when it fails early; copying is deleted so that one hook is not cleared by two objects.
    explicit FolderTreeTest(FolderTreeTestHook::Hook hook) { FolderTreeTestHook::Set(std::move(hook)); }
    ~FolderTreeTest() { FolderTreeTestHook::Set(nullptr); }
    FolderTreeTest(const FolderTreeTest&) = delete;
    FolderTreeTest& operator=(const FolderTreeTest&) = delete;
};

// A sub-folder swapped for a link to an outside folder after the walk listed
// its parent and before it goes in: deleting removes the link and copying
// passes it over; the outside folder keeps its files and its permissions.
TEST(FileContentAndFolderTrees, WalksStayInsideWhenAFolderBecomesALink)
{
    struct Case {
        const char* name;
        const char* swapped;  // the sub-folder, from the tree's root
        std::function<bool(const TestFolder&)> walk;
        std::vector<std::string> srcAfter;  // "-": src is gone
        std::vector<std::string> dstAfter;
    };
    const std::vector<std::string> gone{"-"};
    const Case cases[] = {
        {"DeleteTree", "sub", [](const TestFolder& t) { return DeleteTree(t.Win("src"), false); }, gone, {}},
        {"DeleteTree going on after errors", "sub", [](const TestFolder& t) { return DeleteTree(t.Win("src"), true); }, gone, {}},
        {"DeleteTree, a deeper folder", "sub/deep", [](const TestFolder& t) { return DeleteTree(t.Win("src"), false); }, gone, {}},
        {"DeleteDirContent", "sub", [](const TestFolder& t) { return DeleteDirContent(t.Win("src\\"), false); }, {}, {}},
        {"CopyTree", "sub", [](const TestFolder& t) { return CopyTree(t.Win("src"), t.Win("dst")); },
         {"a.txt", "sub"}, {"a.txt"}},
        {"CopyTree, a deeper folder", "sub/deep", [](const TestFolder& t) { return CopyTree(t.Win("src"), t.Win("dst")); },
         {"a.txt", "sub"}, {"a.txt", "sub"}},
    };
    for (const Case& c : cases) {
        TestFolder outside;
        outside.MakeFolder("inner");
        outside.Put("sentinel.txt", "keep");
        outside.Put("inner/x.txt", "x");
        TestFolder t;
        t.MakeFolder("src/sub/deep");
        t.Put("src/a.txt", "a");
        t.Put("src/sub/own.txt", "own");
        t.Put("src/sub/deep/own.txt", "own");
        t.ReadOnly(std::string("src/") + c.swapped);  // a read-only folder is made writable before its content goes
        // outside and inner are made read-only and their permissions saved, so a walk that changed
        // permissions through the link would show.
        outside.ReadOnly("inner");
        outside.ReadOnly("");
        const fs::perms outsidePerms = fs::status(outside.Linux()).permissions();
        const fs::perms innerPerms = fs::status(outside.Linux("inner")).permissions();

        int calls = 0;
        // The hook gets the relative path of each folder the walk is about to enter; on the first
        // call for the chosen folder it moves the real folder away and puts a link to outside in
        // its place, between listing and entering.
        FolderTreeTest hook([&](const std::string& rel) {
            // calls counts the matches, so the swap happens once and the check below proves the
            // walk reached that folder.
            if (rel != c.swapped || calls++ > 0) return;
            fs::rename(t.Linux(std::string("src/") + c.swapped), t.Linux("moved"));
            fs::create_directory_symlink(outside.Linux(), t.Linux(std::string("src/") + c.swapped));
        });
        c.walk(t);
        EXPECT_EQ(calls, 1) << c.name << ": the walk reached the folder";
        EXPECT_EQ(outside.List(), (std::vector<std::string>{"inner", "sentinel.txt"})) << c.name;
        EXPECT_EQ(outside.Get("sentinel.txt"), "keep") << c.name;
        EXPECT_EQ(outside.List("inner"), std::vector<std::string>{"x.txt"}) << c.name;
        EXPECT_EQ(fs::status(outside.Linux()).permissions(), outsidePerms) << c.name;
        EXPECT_EQ(fs::status(outside.Linux("inner")).permissions(), innerPerms) << c.name;
        // For CopyTree src stays, with the link where the folder was; in the deeper row dst/sub
        // holds own.txt, copied before deep was swapped.
        if (c.srcAfter == gone) {
            EXPECT_FALSE(t.Has("src")) << c.name;
        } else {
            EXPECT_EQ(t.List("src"), c.srcAfter) << c.name;
        }
        EXPECT_EQ(t.List("dst"), c.dstAfter) << c.name;
        if (t.Has("dst/sub")) {
            EXPECT_EQ(t.List("dst/sub"), std::vector<std::string>{"own.txt"}) << c.name;
        }
    }
}

// "d/d/.../d", count folders deep.
std::string Nested(int count)
{
    // For count 3 this gives d/d/d; any count below 2 gives d.
    std::string path = "d";
    for (int i = 1; i < count; ++i) path += "/d";
    return path;
}

// Makes Nested(count) inside the folder base, one level at a time.
void MakeNested(const std::string& base, int count)
{
    // Each level is made and opened relative to its parent's descriptor, so no call is given the
    // full path, which for 1100 levels is over 2000 characters.
    int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < count && fd >= 0; ++i) {
        // ASSERT returns from this void function at the first mkdirat failure.
        ASSERT_EQ(::mkdirat(fd, "d", 0777), 0);
        const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
    }
    ASSERT_GE(fd, 0);
    ::close(fd);
}

// Walks among open files, failing writes, links and a target reached again
// from inside the source: each row builds src (a.txt, sub/b.txt) and dst
// (a.txt "old"), runs its walk and checks what is left.
TEST(FileContentAndFolderTrees, TreeWalksKeepWhatTheyMustNot)
{
    struct Case {
        const char* name;
        std::function<void(const TestFolder& t, const TestFolder& outside)> setUp;
        std::function<bool(const TestFolder& t)> walk;
        bool want;
        std::function<void(const TestFolder& t, const TestFolder& outside)> check;
    };
    // Holds the file hold opens for a row; it stays open through walk and check and is reset when
    // the row ends.
    std::unique_ptr<CFile> open;
    auto hold = [&](const TestFolder& t, const char* rel) {
        // shareDenyNone lets the walks open the file too; the rows expect it to block removal or
        // replacement with ERROR_SHARING_VIOLATION.
        open = std::make_unique<CFile>(t.Win(rel), CFile::modeRead | CFile::shareDenyNone);
    };
    const Case cases[] = {
        {"DeleteTree stops at a file held open", [&](const TestFolder& t, const TestFolder&) { hold(t, "src\\sub\\b.txt"); },
         [](const TestFolder& t) { return DeleteTree(t.Win("src"), false); }, false,
         [](const TestFolder& t, const TestFolder&) {
             EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
             EXPECT_EQ(t.List("src/sub"), std::vector<std::string>{"b.txt"});
         }},
        {"DeleteDirContent goes on past a file held open", [&](const TestFolder& t, const TestFolder&) { hold(t, "src\\a.txt"); },
         [](const TestFolder& t) { return DeleteDirContent(t.Win("src"), true); }, true,
         [](const TestFolder& t, const TestFolder&) { EXPECT_EQ(t.List("src"), std::vector<std::string>{"a.txt"}); }},
        {"CopyTree over a file held open", [&](const TestFolder& t, const TestFolder&) { hold(t, "dst\\a.txt"); },
         [](const TestFolder& t) { return CopyTree(t.Win("src"), t.Win("dst")); }, false,
         [](const TestFolder& t, const TestFolder&) {
             // The old content stays and dst gains nothing, so the refused copy left no partial or
             // temporary file.
             EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
             EXPECT_EQ(t.Get("dst/a.txt"), "old");
             EXPECT_EQ(t.List("dst"), std::vector<std::string>{"a.txt"});
         }},
        {"CopyTree with a failing write", [](const TestFolder&, const TestFolder&) { FileFaults::FailWritesAfter(0); },
         [](const TestFolder& t) { return CopyTree(t.Win("src"), t.Win("dst")); }, false,
         [](const TestFolder& t, const TestFolder&) {
             // Fault injection is turned off first so the checks' own reads and listings are not
             // hit.
             FileFaults::Off();
             EXPECT_EQ(t.Get("dst/a.txt"), "old");
             EXPECT_EQ(t.List("dst"), std::vector<std::string>{"a.txt"}) << "no temporary file left";
         }},
        {"CopyTree keeps permission bits and time",
         [](const TestFolder& t, const TestFolder&) {
             fs::permissions(t.Linux("src/sub/b.txt"), fs::perms::owner_read | fs::perms::group_read);
             SetAge(t, "src/sub/b.txt", std::chrono::hours(1000));
         },
         [](const TestFolder& t) { return CopyTree(t.Win("src"), t.Win("dst")); }, true,
         [](const TestFolder& t, const TestFolder&) {
             EXPECT_EQ(t.Get("dst/a.txt"), "a");
             EXPECT_EQ(t.Get("dst/sub/b.txt"), "b");
             // Only owner and group read are set, so the copy must carry the exact permission
             // bits, and the time set 1000 hours back must match as well.
             EXPECT_EQ(fs::status(t.Linux("dst/sub/b.txt")).permissions(), fs::perms::owner_read | fs::perms::group_read);
             EXPECT_EQ(fs::last_write_time(t.Linux("dst/sub/b.txt")), fs::last_write_time(t.Linux("src/sub/b.txt")));
         }},
        {"CopyTree into a folder that a link leads back into the source",
         [](const TestFolder& t, const TestFolder&) { fs::create_directory_symlink(t.Linux("src/sub"), t.Linux("back")); },
         [](const TestFolder& t) { return CopyTree(t.Win("src"), t.Win("back\\copy")); }, false,
         [](const TestFolder& t, const TestFolder&) {
             // back leads into src/sub, so the target lies inside the source although its path
             // text does not begin with src.
             EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
             EXPECT_EQ(t.List("src/sub"), std::vector<std::string>{"b.txt"}) << "nothing made inside the source";
         }},
        {"CopyTree passes over links to files and special files",
         [](const TestFolder& t, const TestFolder& outside) {
             outside.Put("o.txt", "outside");
             fs::create_symlink(outside.Linux("o.txt"), t.Linux("src/link.txt"));
             // A link to a file and a FIFO are added; the check expects only regular files and
             // real folders in the copy.
             ASSERT_EQ(::mkfifo(t.Linux("src/fifo").c_str(), 0666), 0);
         },
         [](const TestFolder& t) { return CopyTree(t.Win("src"), t.Win("dst")); }, true,
         [](const TestFolder& t, const TestFolder&) { EXPECT_EQ(t.List("dst"), (std::vector<std::string>{"a.txt", "sub"})); }},
        {"DeleteTree of a tree nested past the walks' depth",
         [](const TestFolder& t, const TestFolder&) { MakeNested(t.Linux("src/sub"), 1100); },
         [](const TestFolder& t) { return DeleteTree(t.Win("src"), true); }, false,
         [](const TestFolder& t, const TestFolder&) {
             // With 1100 levels below sub and going on after errors, DeleteTree fails with
             // ERROR_DIR_NOT_EMPTY and the first 1000 levels remain, while the last row shows a
             // tree exactly 1000 deep is removed whole.
             EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
             EXPECT_TRUE(t.Has("src/sub/" + Nested(1000)));
         }},
        {"CopyTree of a tree nested past the walks' depth",
         [](const TestFolder& t, const TestFolder&) { MakeNested(t.Linux("src/sub"), 1100); },
         [](const TestFolder& t) { return CopyTree(t.Win("src"), t.Win("dst")); }, false,
         [](const TestFolder&, const TestFolder&) { EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE); }},
        {"DeleteTree of a tree nested to the walks' depth",
         [](const TestFolder& t, const TestFolder&) { MakeNested(t.Linux("src/sub"), 1000); },
         [](const TestFolder& t) { return DeleteTree(t.Win("src"), false); }, true,
         [](const TestFolder& t, const TestFolder&) { EXPECT_FALSE(t.Has("src")); }},
    };
    for (const Case& c : cases) {
        TestFolder outside;
        TestFolder t;
        t.MakeFolder("src/sub");
        t.Put("src/a.txt", "a");
        t.Put("src/sub/b.txt", "b");
        t.MakeFolder("dst");
        t.Put("dst/a.txt", "old");
        c.setUp(t, outside);
        // Cleared so the checks read an error set by the walk, not one left over from setUp.
        SetLastError(0);
        EXPECT_EQ(c.walk(t), c.want) << c.name;
        // Placed after the walk so failures inside check carry the row's name; the walk's own
        // EXPECT names it already.
        SCOPED_TRACE(c.name);
        c.check(t, outside);
        // Closing the held file before the next row lets its folders be removed.
        open.reset();
    }
}

TEST(FileContentAndFolderTrees, DeleteFilesAndFolders)
{
    TestFolder t;
    t.MakeFolder("f/x.tmp.d");
    t.Put("f/a.tmp", "");
    t.Put("f/b.tmp", "");
    t.ReadOnly("f/b.tmp");
    t.Put("f/keep.txt", "");
    // *.tmp removes both .tmp files, the read-only one too, and leaves the folder x.tmp.d.
    EXPECT_TRUE(DeleteFiles(t.Win("f\\*.tmp")));
    EXPECT_EQ(t.List("f"), (std::vector<std::string>{"keep.txt", "x.tmp.d"}));
    EXPECT_FALSE(DeleteFiles(t.Win("f\\x.*"))) << "a folder stays";
    EXPECT_TRUE(DeleteFiles(t.Win("f\\none.*"))) << "nothing to delete";

    // Ages in whole days, cut toward zero.
    t.MakeFolder("old/sub");
    struct Age { const char* name; std::chrono::seconds ago; };
    const Age ages[] = {
        {"now", std::chrono::seconds(0)},
        {"three days", std::chrono::hours(72)},
        {"a day and a half", std::chrono::hours(36)},
        {"ahead 23 hours", -std::chrono::hours(23)},
        {"ahead two days", -std::chrono::hours(48)},
    };
    // Each age file is made and then dated; sub is a folder that DeleteOldFiles must leave alone.
    for (const Age& a : ages) {
        t.Put(std::string("old/") + a.name, "x");
        SetAge(t, std::string("old/") + a.name, a.ago);
    }
    t.ReadOnly("old/three days");
    // The rows show a file goes when its age in whole days is at least the count: with 2, three
    // days (3) goes though read-only and a day and a half (1) stays; with 0, now, a day and a half
    // and ahead 23 hours (cut toward zero to 0) go, while ahead two days (-2) stays.
    EXPECT_TRUE(DeleteOldFiles(t.Win("old"), 2));
    EXPECT_EQ(t.List("old"), (std::vector<std::string>{"a day and a half", "ahead 23 hours", "ahead two days", "now", "sub"}));
    EXPECT_TRUE(DeleteOldFiles(t.Win("old\\"), 0));
    EXPECT_EQ(t.List("old"), (std::vector<std::string>{"ahead two days", "sub"}));
    // A missing folder makes DeleteOldFiles return false.
    EXPECT_FALSE(DeleteOldFiles(t.Win("none"), 0));

    // RemoveEmptyDir.
    t.MakeFolder("e/empty");
    t.MakeFolder("e/withsub/sub");
    t.MakeFolder("e/withfile");
    t.Put("e/withfile/x", "");
    struct Case { const char* rel; bool want; bool stays; };
    // stays is checked after each call: a folder holding a file returns true yet is kept, one
    // holding a folder returns false, and a missing one returns true.
    const Case cases[] = {
        {"e\\empty\\", true, false},
        {"e\\withfile\\", true, true},
        {"e\\withsub\\", false, true},
        {"e\\none\\", true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RemoveEmptyDir(t.Win(c.rel)), c.want) << c.rel;
        std::string rel = c.rel;
        std::replace(rel.begin(), rel.end(), '\\', '/');
        EXPECT_EQ(t.Has(rel), c.stays) << c.rel;
    }
}

TEST(FileContentAndFolderTrees, Lines)
{
    struct Case { const char* text; std::string want; };
    // WriteLine adds CRLF unless the text ends in a newline: an empty text gives only CRLF, abc\n
    // stays as it is, and a\r\nb gets one added at its end.
    const Case cases[] = {{"", "\r\n"}, {"abc", "abc\r\n"}, {"abc\n", "abc\n"}, {"a\r\nb", "a\r\nb\r\n"}};
    for (const Case& c : cases) {
        CMemFile file;
        WriteLine(file, c.text);
        const std::vector<BYTE>& bytes = file.GetData();
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.want) << c.text;
    }
    CMemFile file;
    WriteText(file, "x\n");
    WriteText(file, "");
    // Two bytes in all show that WriteText adds no line end and that empty text writes nothing.
    EXPECT_EQ(file.GetData().size(), 2u);

    // Reading text: from the position, up to a zero byte.
    CString out("unchanged");
    CMemFile empty;
    // An empty file gives false and leaves out as it was.
    EXPECT_FALSE(ReadFileText(empty, out));
    EXPECT_EQ(Txt(out), "unchanged");
    // Five bytes with a zero in the middle: a read stops at the zero, and after seeking past it
    // the next read returns the rest.
    CMemFile text(std::string("ab\0cd", 5).data(), 5);
    EXPECT_TRUE(ReadFileText(text, out));
    EXPECT_EQ(Txt(out), "ab");
    text.Seek(3, CFile::begin);
    EXPECT_TRUE(ReadFileText(text, out));
    EXPECT_EQ(Txt(out), "cd");
    EXPECT_FALSE(ReadFileText(text, out)) << "nothing left";

    TestFolder t;
    t.Put("crlf.txt", "a\r\nb\r\n");
    // The file is found though named in another case, and each CRLF comes back as a single LF.
    EXPECT_TRUE(LoadTextFile(t.Win("CRLF.TXT"), out));
    EXPECT_EQ(Txt(out), "a\nb\n");
    out = "unchanged";
    EXPECT_FALSE(LoadTextFile(t.Win("none.txt"), out));
    EXPECT_EQ(Txt(out), "unchanged");
}

TEST(FileContentAndFolderTrees, WholeBinaryFiles)
{
    TestFolder t;
    // The content starts with a zero byte, so a read that stopped at the first zero would return
    // nothing.
    t.Put("bin", std::string("\0\1\0\2", 4));
    t.Put("empty", "");
    CString out("unchanged");
    EXPECT_TRUE(ReadBinaryFile(t.Win("bin"), out));
    EXPECT_EQ(Txt(out), std::string("\0\1\0\2", 4)) << "every byte";
    EXPECT_TRUE(ReadBinaryFile(t.Win("empty"), out));
    EXPECT_EQ(Txt(out), "");
    out = "unchanged";
    EXPECT_FALSE(ReadBinaryFile(t.Win("none"), out));
    EXPECT_EQ(Txt(out), "unchanged");

    // data holds a zero byte, which must reach the file with everything after it.
    const CString data(std::string("new\0data", 8));
    struct Step { const char* name; std::function<bool()> call; bool want; std::string bytes; };
    // The steps share the file out and run in order, each checking what is left after it: OUT
    // finds the existing file ignoring case, and a write failing after 2 bytes or aimed at a
    // missing folder leaves the previous content.
    const Step steps[] = {
        {"new file", [&] { return WriteBinaryFile(t.Win("out"), data, false); }, true, std::string("new\0data", 8)},
        {"existing, no overwrite", [&] { return WriteBinaryFile(t.Win("OUT"), "other", false); }, false, std::string("new\0data", 8)},
        {"overwrite", [&] { return WriteBinaryFile(t.Win("out"), "other", true); }, true, "other"},
        {"failing write", [&] {
             FileFaults::FailWritesAfter(2);
             const bool ok = WriteBinaryFile(t.Win("out"), "longer text", true);
             FileFaults::Off();
             return ok;
         }, false, "other"},
        {"folder missing", [&] { return WriteBinaryFile(t.Win("none\\out"), "x", true); }, false, "other"},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(s.call(), s.want) << s.name;
        EXPECT_EQ(t.Get("out"), s.bytes) << s.name;
    }
    EXPECT_EQ(t.List(), (std::vector<std::string>{"bin", "empty", "out"})) << "no file left behind";
}

TEST(FileContentAndFolderTrees, Blocks)
{
    TestFolder t;
    t.Put("f", "0123456789");
    struct Read { const char* name; DWORD offset; DWORD size; bool want; std::string bytes; };
    // A read must fit in the 10-byte file: 7 plus 3 ends at 10 and succeeds, 8 plus 3 needs an
    // eleventh byte and fails, and 0xFFFFFFF0 plus 0x20 overflows 32 bits yet must still be
    // refused.
    const Read reads[] = {
        {"middle", 2, 3, true, "234"},
        {"to the end", 7, 3, true, "789"},
        {"past the end", 8, 3, false, ""},
        {"offset past the end", 20, 1, false, ""},
        {"huge", 0xFFFFFFF0, 0x20, false, ""},
    };
    for (const Read& r : reads) {
        char buf[16] = {};
        EXPECT_EQ(ReadFileBlock(t.Win("f"), r.offset, r.size, buf), r.want) << r.name;
        if (r.want) {
            EXPECT_EQ(std::string(buf, r.size), r.bytes) << r.name;
        }
    }
    EXPECT_FALSE(ReadFileBlock(t.Win("none"), 0, 1, nullptr));

    struct Write { const char* name; DWORD offset; const char* data; bool want; std::string bytes; };
    // The writes run in order on one file and may only overwrite: two bytes at 8 end at 10 and
    // succeed, at 9 they would grow the file and fail, and 0xFFFFFFFF plus 1 wraps to 0 in 32 bits
    // yet must be refused.
    const Write writes[] = {
        {"middle", 2, "ab", true, "01ab456789"},
        {"at the end", 8, "yz", true, "01ab4567yz"},
        {"past the end", 9, "!!", false, "01ab4567yz"},
        {"huge", 0xFFFFFFFF, "!", false, "01ab4567yz"},
    };
    for (const Write& w : writes) {
        EXPECT_EQ(WriteFileBlock(t.Win("f"), w.offset, static_cast<DWORD>(std::strlen(w.data)), w.data), w.want) << w.name;
        EXPECT_EQ(t.Get("f"), w.bytes) << w.name;
    }
    EXPECT_FALSE(WriteFileBlock(t.Win("none"), 0, 1, "x"));
    // A failed block write does not create the file.
    EXPECT_FALSE(t.Has("none"));
}

TEST(FileContentAndFolderTrees, CopyFileRange)
{
    std::string big(25000, '\0');
    // Bytes vary with position, so a chunk copied from the wrong offset would differ, and 25000
    // bytes take several chunks.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 251);
    struct Case { const char* name; std::string source; DWORD first; DWORD last; bool want; std::string target; };
    // first and last are inclusive offsets: 2..5 gives the 4 bytes 2345, and 0xFFFFFFFF as last
    // means up to the final byte; rows where first is not below last fail, as does a last past the
    // file.
    const Case cases[] = {
        {"0..0", "0123456789", 0, 0, false, "old target"},
        {"one byte", "0123456789", 4, 4, false, "old target"},
        {"range", "0123456789", 2, 5, true, "2345"},
        {"to the last byte", "0123456789", 7, 0xFFFFFFFF, true, "789"},
        {"whole", "0123456789", 0, 9, true, "0123456789"},
        {"first after last", "0123456789", 5, 2, false, "old target"},
        {"last past the end", "0123456789", 2, 10, false, "old target"},
        {"empty source", "", 0, 0xFFFFFFFF, false, "old target"},
        {"several chunks", big, 1, 24998, true, big.substr(1, 24998)},
    };
    for (const Case& c : cases) {
        CMemFile source(c.source.data(), c.source.size());
        // The source is left at its middle, and the call must restore that position.
        if (!c.source.empty()) source.Seek(static_cast<LONGLONG>(c.source.size() / 2), CFile::begin);
        const ULONGLONG position = source.GetPosition();
        CMemFile target("old target", 10);
        // Though the target is at its end, a successful copy leaves only the range in it, and a
        // failed one leaves old target untouched.
        target.SeekToEnd();
        EXPECT_EQ(CopyFileRange(source, target, c.first, c.last), c.want) << c.name;
        const std::vector<BYTE>& bytes = target.GetData();
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.target) << c.name;
        EXPECT_EQ(source.GetPosition(), position) << c.name;
    }
}

TEST(FileContentAndFolderTrees, FindBytesInFile)
{
    TestFolder t;
    std::string big(70000, 'a');
    // WXYZ starts at 65534, two bytes before offset 65536 and two after, so a partial match must
    // carry across that boundary.
    big.replace(65534, 4, "WXYZ");  // across the first read
    t.Put("f", "aaabcxyzab");
    t.Put("big", big);
    struct Case { const char* name; const char* file; std::string pattern; DWORD start; bool want; DWORD offset; };
    // In aaabcxyzab, aab fails at offset 0 on its third byte and must restart at 1, not 3; b from
    // 5 finds the last byte at 9; ab from 3 passes over the match at 2 and finds 8.
    const Case cases[] = {
        {"restart after a partial match", "f", "aab", 0, true, 1},
        {"at the start", "f", "aaa", 0, true, 0},
        {"in the last bytes", "f", "zab", 0, true, 7},
        {"the last byte", "f", "b", 5, true, 9},
        {"from start", "f", "ab", 3, true, 8},
        {"not there", "f", "abd", 0, false, 0},
        {"longer than the file", "f", "aaabcxyzabc", 0, false, 0},
        {"start past the end", "f", "a", 10, false, 0},
        {"empty pattern", "f", "", 0, false, 0},
        {"missing file", "none", "a", 0, false, 0},
        {"across two reads", "big", "WXYZ", 0, true, 65534},
    };
    for (const Case& c : cases) {
        // offset starts at a value no row expects, and the failing rows expect 0, so the call sets
        // offset on failure too.
        DWORD offset = 12345;
        EXPECT_EQ(FindBytesInFile(t.Win(c.file), static_cast<DWORD>(c.pattern.size()), c.pattern.data(), &offset, c.start),
                  c.want)
            << c.name;
        EXPECT_EQ(offset, c.offset) << c.name;
    }
}

TEST(FileContentAndFolderTrees, SerializeFile)
{
    TestFolder t;
    Record in;
    in.m_Text = "text";
    in.m_Value = 0x01020304;
    // in goes by reference here and out by pointer below; both forms are accepted.
    ASSERT_TRUE(SerializeFile(t.Win("rec.dat"), true, in));
    // Nine bytes: the text's length 4 in one byte, the four letters, then 0x01020304 low byte
    // first.
    EXPECT_EQ(t.Get("rec.dat"), std::string("\x04text\x04\x03\x02\x01", 9));
    Record out;
    EXPECT_TRUE(SerializeFile(t.Win("REC.DAT"), false, &out));
    EXPECT_EQ(Txt(out.m_Text), "text");
    EXPECT_EQ(out.m_Value, 0x01020304u);

    t.Put("short.dat", std::string("\x04text\x04\x03", 7));
    t.MakeFolder("folder.dat");
    // The cause kept for the caller: the file and the reason ("" none).
    struct Case { const char* name; std::function<bool()> call; bool want; const char* file; const char* reason; };
    // Each row clears the kept cause, calls, then expects the file and reason: a short file gets
    // its own message, other failures the standard error text, and a null object no cause at all.
    const Case cases[] = {
        {"truncated load", [&] { return SerializeFile(t.Win("short.dat"), false, out); }, false, "short.dat",
         "the file ends early (truncated or damaged)"},
        {"missing file", [&] { return SerializeFile(t.Win("none.dat"), false, out); }, false, "none.dat",
         "No such file or directory"},
        {"folder loaded", [&] { return SerializeFile(t.Win("folder.dat"), false, out); }, false, "folder.dat",
         "Is a directory"},
        {"missing folder", [&] { return SerializeFile(t.Win("none\\x.dat"), true, in); }, false, "none\\x.dat",
         "No such file or directory"},
        {"no object", [&] { return SerializeFile(t.Win("rec.dat"), false, nullptr); }, false, "", ""},
        {"failing write", [&] {
             FileFaults::FailWritesAfter(3);
             const bool ok = SerializeFile(t.Win("rec.dat"), true, in);
             FileFaults::Off();
             return ok;
         }, false, "rec.dat", "No space left on device"},
    };
    for (const Case& c : cases) {
        ClearFailureCause();
        EXPECT_EQ(c.call(), c.want) << c.name;
        const FailureCause cause = GetFailureCause();
        // An empty file in the row means no file is expected, compared with an empty string.
        EXPECT_EQ(cause.file.str(), *c.file ? t.Win(c.file).str() : "") << c.name;
        EXPECT_EQ(cause.reason, c.reason) << c.name;
    }
    // After the failing write rec.dat still holds the nine bytes stored first.
    EXPECT_EQ(t.Get("rec.dat"), std::string("\x04text\x04\x03\x02\x01", 9)) << "the old file stays whole";
    EXPECT_FALSE(t.Has("none.dat"));
}

// A write that ends the process part way, as in a crash, leaves the old file
// or the new one, and no other name in the folder.
TEST(FileContentAndFolderTrees, InterruptedWritesLeaveTheOldOrTheNewFile)
{
    const std::string old = "0123456789";
    Record record;
    record.m_Text = "text";
    record.m_Value = 0x01020304;
    struct Case { const char* name; std::function<bool(const TestFolder&)> write; std::string want; };
    // WriteFileBlock patches bytes 3 to 6 in place, so an ended write must leave either the old
    // ten bytes or the patched ten.
    const Case cases[] = {
        {"WriteBinaryFile", [](const TestFolder& t) { return WriteBinaryFile(t.Win("f"), "new bytes", true); }, "new bytes"},
        {"WriteFileBlock", [](const TestFolder& t) { return WriteFileBlock(t.Win("f"), 3, 4, "abcd"); }, "012abcd789"},
        {"SerializeFile", [&](const TestFolder& t) { return SerializeFile(t.Win("f"), true, record); },
         std::string("\x04text\x04\x03\x02\x01", 9)},
    };
    for (const Case& c : cases) {
        bool committed = false;
        // As in the tree test, each budget ends the child one byte later, until a write commits.
        for (ULONGLONG budget = 0; !committed && budget < 64; ++budget) {
            TestFolder t;
            t.Put("f", old);
            const pid_t pid = ::fork();
            if (pid == 0) {
                FileFaults::EndProcessAfter(budget);
                ::_exit(c.write(t) ? 0 : 1);
            }
            int status = -1;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFEXITED(status)) << c.name;
            const std::string at = std::string(c.name) + ", ended after " + std::to_string(budget) + " bytes";
            ASSERT_TRUE(WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == FileFaults::kEndedStatus) << at;
            committed = WEXITSTATUS(status) == 0;
            // Before commit f is wholly old and after it wholly new, and the folder holds f alone,
            // so no temporary stays behind a crash.
            EXPECT_EQ(t.Get("f"), committed ? c.want : old) << at;
            EXPECT_EQ(t.List(), std::vector<std::string>{"f"}) << at;
        }
        EXPECT_TRUE(committed) << c.name;
    }
}

TEST(FileContentAndFolderTrees, OpenWithRetry)
{
    TestFolder t;
    t.Put("f", "x");
    struct Case { const char* name; const char* file; DWORD timeout; DWORD tries; int releaseAfter; bool want; std::vector<DWORD> sleeps; };
    // With timeout 1000 over 4 tries each sleep is 250 ms; zero tries count as one try that waits
    // the whole 300; a zero timeout returns false at once even when the file is free.
    const Case cases[] = {
        {"opens at once", "f", 1000, 4, -1, true, {}},
        {"never opens", "none", 1000, 4, -1, false, {250, 250, 250, 250}},
        {"no time", "f", 0, 4, -1, false, {}},
        {"zero tries as one", "none", 300, 0, -1, false, {300}},
        {"opens once released", "f", 1000, 4, 2, true, {250, 250}},
    };
    for (const Case& c : cases) {
        // The file is held with exclusive sharing; rows with releaseAfter -1 drop it at once, the
        // others after that many sleeps.
        auto holder = std::make_unique<CFile>(t.Win("f"), CFile::modeRead | CFile::shareExclusive);
        if (c.releaseAfter < 0) holder.reset();
        std::vector<DWORD> sleeps;
        // The clock is fixed at 5000 and the observer records every sleep, releasing the holder on
        // the given one.
        SetTestClock(5000);
        SetSleepObserver([&](DWORD ms) {
            sleeps.push_back(ms);
            // Releasing on the second sleep lets the next try open the file, so that row records
            // two sleeps.
            if (static_cast<int>(sleeps.size()) == c.releaseAfter) holder.reset();
        });
        CFile file;
        EXPECT_EQ(OpenWithRetry(file, t.Win(c.file), CFile::modeRead | CFile::shareDenyWrite, c.timeout, c.tries), c.want) << c.name;
        EXPECT_EQ(file.IsOpen(), c.want) << c.name;
        EXPECT_EQ(sleeps, c.sleeps) << c.name;
        ClearTestClock();
    }
}

namespace {

class TestNotifier : public CNotifier {
public:
    bool FileDialog(CFileDialogRequest& request) override
    {
        // Keeps the request it was given and answers as if the user chose C:\chosen\file.txt.
        m_Seen = request;
        request.path = "C:\\chosen\\file.txt";
        request.fileTitle = "file.txt";
        return true;
    }
    CFileDialogRequest m_Seen;
};

}  // namespace

TEST(FileContentAndFolderTrees, Dialogs)
{
    CString path("C:\\before.txt");
    CString title("before");
    // With no notifier set both dialogs return false and leave path and title unchanged.
    EXPECT_FALSE(BrowseOpenFile(path, title, "txt", "start.txt", 0, "Text|*.txt||"));
    EXPECT_FALSE(BrowseSaveFile(path, title, "txt", "start.txt", 0, "Text|*.txt||"));
    EXPECT_EQ(Txt(path), "C:\\before.txt");
    EXPECT_EQ(Txt(title), "before");

    TestNotifier notifier;
    SetNotifier(&notifier);
    EXPECT_TRUE(BrowseOpenFile(path, title, "txt", "start.txt", 0, "Text|*.txt||"));
    EXPECT_EQ(Txt(path), "C:\\chosen\\file.txt");
    EXPECT_EQ(Txt(title), "file.txt");
    EXPECT_TRUE(notifier.m_Seen.open);
    EXPECT_EQ(Txt(notifier.m_Seen.filter), "Text|*.txt||");
    EXPECT_EQ(Txt(notifier.m_Seen.defaultExt), "txt");
    EXPECT_EQ(Txt(notifier.m_Seen.path), "start.txt");
    // A 300-character initial file is cut to 260 characters before it reaches the notifier.
    EXPECT_TRUE(BrowseSaveFile(path, title, "dat", std::string(300, 'n').c_str(), 0, ""));
    EXPECT_FALSE(notifier.m_Seen.open);
    EXPECT_EQ(notifier.m_Seen.path.GetLength(), 260) << "the initial file is cut to the buffer";
    // Cleared before notifier goes out of scope, so no later test reaches a pointer to it.
    SetNotifier(nullptr);
}
