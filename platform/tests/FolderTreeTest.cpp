#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CFile.h"
#include "FailureCause.h"
#include "FileFaults.h"
#include "FileTestSupport.h"
#include "FolderTree.h"

// What each walk answers, and the last error it leaves, for the roots it
// is given: a tree "t" (a file, a sub-folder with a file), a file "f", a
// link "l" to the tree.
TEST(FolderTree, ResultsAndLastErrors)
{
    struct Case {
        const char* name;
        std::function<BOOL(const TestFolder&)> call;
        BOOL want;
        DWORD error;  // when want is FALSE
        std::vector<std::string> left;
    };
    const std::vector<std::string> all{"f", "l", "t"};
    const Case cases[] = {
        {"content of a missing folder", [](const TestFolder& d) { return DeleteFolderContent(d.Win("none").c_str(), false); },
         FALSE, ERROR_PATH_NOT_FOUND, all},
        {"content of a UNC path", [](const TestFolder&) { return DeleteFolderContent("\\\\server\\share", false); }, FALSE,
         ERROR_PATH_NOT_FOUND, all},
        {"tree of a missing folder", [](const TestFolder& d) { return DeleteFolderTree(d.Win("none").c_str(), false); },
         TRUE, 0, all},
        {"tree of a file", [](const TestFolder& d) { return DeleteFolderTree(d.Win("f").c_str(), false); }, FALSE,
         ERROR_DIRECTORY, all},
        {"tree of a link: the link goes", [](const TestFolder& d) { return DeleteFolderTree(d.Win("l").c_str(), false); },
         TRUE, 0, {"f", "t"}},
        {"tree, named with another case", [](const TestFolder& d) { return DeleteFolderTree(d.Win("T\\").c_str(), false); },
         TRUE, 0, {"f", "l"}},
        {"copy onto itself", [](const TestFolder& d) { return CopyFolderTree(d.Win("t").c_str(), d.Win("T").c_str()); },
         FALSE, ERROR_INVALID_PARAMETER, all},
        {"copy into its own sub-folder",
         [](const TestFolder& d) { return CopyFolderTree(d.Win("t").c_str(), d.Win("l\\sub").c_str()); }, FALSE,
         ERROR_INVALID_PARAMETER, all},
        {"copy to a missing target", [](const TestFolder& d) { return CopyFolderTree(d.Win("t").c_str(), d.Win("none").c_str()); },
         FALSE, ERROR_PATH_NOT_FOUND, all},
        {"copy from a file", [](const TestFolder& d) { return CopyFolderTree(d.Win("f").c_str(), d.Win("t").c_str()); },
         FALSE, ERROR_PATH_NOT_FOUND, all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder d;
        d.MakeFolder("t");
        d.MakeFolder("t/sub");
        d.Put("t/a", "a");
        d.Put("t/sub/b", "b");
        d.Put("f", "f");
        ASSERT_EQ(::symlink(d.Linux("t").c_str(), d.Linux("l").c_str()), 0);
        SetLastError(0);
        const BOOL got = c.call(d);
        EXPECT_EQ(got, c.want);
        if (!c.want) {
            EXPECT_EQ(GetLastError(), c.error);
        }
        EXPECT_EQ(d.List(), c.left);
        if (d.Has("t")) {
            EXPECT_EQ(d.List("t"), (std::vector<std::string>{"a", "sub"})) << "the tree is whole";
        }
    }
}

namespace {

// A child process that holds t/sub/b open (sharing nothing but reading and
// writing) until it goes.
class OtherProcessHolds {
public:
    explicit OtherProcessHolds(const TestFolder& d)
    {
        int ready[2], stop[2];
        if (::pipe(ready) != 0 || ::pipe(stop) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            // Only the parent's end of each pipe stays open there: its close ends the wait.
            ::close(ready[0]);
            ::close(stop[1]);
            CFile file;
            const bool open = file.Open(d.Win("t\\sub\\b").c_str(), CFile::modeRead | CFile::shareDenyNone) != FALSE;
            const char c = open ? '1' : '0';
            (void)!::write(ready[1], &c, 1);
            char wait;
            (void)!::read(stop[0], &wait, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(stop[0]);
        m_stop = stop[1];
        char c = 0;
        m_holding = ::read(ready[0], &c, 1) == 1 && c == '1';
        ::close(ready[0]);
    }
    ~OtherProcessHolds()
    {
        if (m_stop >= 0) ::close(m_stop);
        if (m_pid > 0) ::waitpid(m_pid, nullptr, 0);
    }
    OtherProcessHolds(const OtherProcessHolds&) = delete;
    OtherProcessHolds& operator=(const OtherProcessHolds&) = delete;
    bool Holding() const { return m_holding; }

private:
    pid_t m_pid = -1;
    int m_stop = -1;
    bool m_holding = false;
};

}  // namespace

// A delete walk asks only about opens of this process, so that a file none of
// ours holds costs no lock call: a file another process holds goes (as on a
// system without share modes), one a CFile of ours holds stops the walk, and
// one it held and closed goes.
TEST(FolderTree, DeleteStopsOnlyAtOpensOfThisProcess)
{
    struct Case {
        const char* name;
        int holder;  // 0 none, 1 a CFile of ours, 2 a CFile of ours closed again, 3 another process
        BOOL want;
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {"nothing open", 0, TRUE, {}},
        {"held by a CFile of this process", 1, FALSE, {"t"}},
        {"held by a CFile of this process, then closed", 2, TRUE, {}},
        {"held by another process", 3, TRUE, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder d;
        d.MakeFolder("t");
        d.MakeFolder("t/sub");
        d.Put("t/a", "a");
        d.Put("t/sub/b", "b");
        std::unique_ptr<CFile> ours;
        if (c.holder == 1 || c.holder == 2) {
            ours = std::make_unique<CFile>();
            ASSERT_TRUE(ours->Open(d.Win("t\\sub\\b").c_str(), CFile::modeRead | CFile::shareDenyNone));
            if (c.holder == 2) ours->Close();
        }
        std::unique_ptr<OtherProcessHolds> other;
        if (c.holder == 3) {
            other = std::make_unique<OtherProcessHolds>(d);
            ASSERT_TRUE(other->Holding());
        }
        SetLastError(0);
        EXPECT_EQ(DeleteFolderTree(d.Win("t").c_str(), false), c.want);
        EXPECT_EQ(d.List(), c.left);
        if (!c.want) {
            EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
            EXPECT_EQ(d.List("t/sub"), std::vector<std::string>{"b"});
        }
    }
}

// A copy that fails names the source's file that did not copy, as the caller
// spelt the source, with the cause in words.
TEST(FolderTree, AFailedCopyNamesItsFile)
{
    TestFolder d;
    d.MakeFolder("src/sub/deep");
    d.Put("src/sub/deep/b.txt", "the bytes of b");
    d.MakeFolder("dst");
    struct Case {
        const char* name;
        std::string source;
        std::string file;
    };
    const Case cases[] = {
        {"no final separator", d.Win("src").str(), d.Win("src").str() + "\\sub\\deep\\b.txt"},
        {"a final separator", d.Win("src").str() + "\\", d.Win("src").str() + "\\sub\\deep\\b.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearFailureCause();
        FileFaults::FailWritesAfter(0);
        EXPECT_FALSE(CopyFolderTree(c.source.c_str(), d.Win("dst").c_str()));
        FileFaults::Off();
        const FailureCause cause = GetFailureCause();
        EXPECT_EQ(cause.file.str(), c.file);
        EXPECT_EQ(cause.reason, "No space left on device");
        EXPECT_EQ(DescribeSystemError(GetLastError()), "No space left on device");
        EXPECT_EQ(d.Get("src/sub/deep/b.txt"), "the bytes of b");
        EXPECT_FALSE(d.Has("dst/sub/deep/b.txt"));
    }
}
