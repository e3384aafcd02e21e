// The opens of our own: a create that fails when the name is taken, and an
// open that refuses what is not a regular file without opening it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "CFile.h"
#include "CNotifier.h"
#include "TestFolder.h"

TEST(CFileOpenKinds, CreateNewAndRegularOnly)
{
    // Each test gets its own folder. "there.txt" holds "old" so the final check can prove that no
    // create-new attempt truncated it.
    TestFolder folder;
    folder.Put("there.txt", "old");
    folder.MakeFolder("dir");
    ASSERT_EQ(std::system(("mkfifo '" + folder.Linux("fifo") + "'").c_str()), 0);
    // The link targets are relative names, so "link" resolves to there.txt in the same folder and
    // "dangling" to a name that is never created.
    ASSERT_EQ(std::system(("ln -s there.txt '" + folder.Linux("link") + "'").c_str()), 0);
    ASSERT_EQ(std::system(("ln -s missing.txt '" + folder.Linux("dangling") + "'").c_str()), 0);
    struct Case {
        const char* name;
        const char* file;
        UINT flags;
        bool opens;
        LONG error;  // when it does not
    };
    // A create-new open must fail on any existing entry, even a dangling link or with modeCreate
    // added. That makes "new.txt" the only case that creates a file.
    const UINT createNew = CFile::modeCreateNew | CFile::modeWrite;
    const UINT regular = CFile::modeRead | CFile::modeRegularOnly;
    const Case cases[] = {
        {"new name", "new.txt", createNew, true, 0},
        {"a file has the name", "there.txt", createNew, false, static_cast<LONG>(ERROR_FILE_EXISTS)},
        {"a folder has the name", "dir", createNew, false, static_cast<LONG>(ERROR_FILE_EXISTS)},
        {"a link has the name", "link", createNew, false, static_cast<LONG>(ERROR_FILE_EXISTS)},
        {"a dangling link has the name", "dangling", createNew, false, static_cast<LONG>(ERROR_FILE_EXISTS)},
        {"with modeCreate too", "there.txt", createNew | CFile::modeCreate, false, static_cast<LONG>(ERROR_FILE_EXISTS)},
        {"regular file", "there.txt", regular, true, 0},
        {"a link to a regular file", "link", regular, true, 0},
        {"a FIFO", "fifo", regular, false, static_cast<LONG>(ERROR_ACCESS_DENIED)},
        {"a folder", "dir", regular, false, static_cast<LONG>(ERROR_ACCESS_DENIED)},
        {"a device", "/dev/null", regular, false, static_cast<LONG>(ERROR_ACCESS_DENIED)},
        {"a missing file", "missing.txt", regular, false, static_cast<LONG>(ERROR_FILE_NOT_FOUND)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFile file;
        CFileException error;
        const std::string name(c.file);
        // A name beginning with '/' is an absolute Linux path such as /dev/null and is mapped with
        // UnmapPath. Other names are taken inside the test folder.
        const CString path = name[0] == '/' ? UnmapPath(name) : CString(folder.Win(name));
        // Open returns a BOOL, and comparing it with FALSE gives the bool that c.opens is matched
        // against.
        EXPECT_EQ(file.Open(path, c.flags, &error) != FALSE, c.opens);
        if (!c.opens) {
            // Only failing cases carry an expected OS error.
            EXPECT_EQ(error.m_lOsError, c.error);
        }
    }
    // After all cases, there.txt still holds "old", the one create-new that succeeded left
    // new.txt, and the regular-only open of a missing name created nothing.
    EXPECT_EQ(folder.Get("there.txt"), "old");
    EXPECT_TRUE(folder.Has("new.txt"));
    EXPECT_FALSE(folder.Has("missing.txt"));
}

TEST(CFileOpenKinds, DefaultNotifierOpensNoDocument)
{
    // After SetNotifier(nullptr) calls go to the default notifier, whose OpenDocument must return
    // false.
    SetNotifier(nullptr);
    EXPECT_FALSE(GetNotifier().OpenDocument("C:\\any\\log.txt"));
}
