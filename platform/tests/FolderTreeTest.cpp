#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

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
