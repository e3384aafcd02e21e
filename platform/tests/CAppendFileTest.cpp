#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CAppendFile.h"
#include "CFile.h"
#include "FileFaults.h"
#include "FileSystem.h"
#include "TestFolder.h"

namespace {

// What happens to "d\log.txt" between a first append ("a" CR LF) and a second
// ("b" CR LF); the second's result, last error and the files after it. The
// descriptor kept between the two holds no share-mode lock: the file can be
// deleted or moved in between, and is found anew.
TEST(CAppendFile, KeptOpenWhileThePathNamesTheFile)
{
    using Holder = std::shared_ptr<void>;
    struct Case {
        const char* name;
        std::function<Holder(const TestFolder&)> between;
        BOOL second;
        DWORD error;                     // last error when refused
        std::vector<std::pair<std::string, std::string>> files;  // afterwards; "-" for missing
    };
    const std::vector<Case> cases = {
        {"kept open", [](const TestFolder&) { return Holder(); }, TRUE, 0, {{"d/log.txt", "a\r\nb\r\n"}}},
        {"deleted", [](const TestFolder& f) {
             EXPECT_TRUE(DeleteFile(f.Win("d\\log.txt").c_str()));  // not held between appends
             return Holder();
         }, TRUE, 0, {{"d/log.txt", "b\r\n"}}},
        {"moved away", [](const TestFolder& f) {
             EXPECT_TRUE(MoveFile(f.Win("d\\log.txt").c_str(), f.Win("d\\old.txt").c_str()));
             return Holder();
         }, TRUE, 0, {{"d/log.txt", "b\r\n"}, {"d/old.txt", "a\r\n"}}},
        {"replaced", [](const TestFolder& f) {
             f.Put("d/new.txt", "x\r\n");
             EXPECT_EQ(std::rename(f.Linux("d/new.txt").c_str(), f.Linux("d/log.txt").c_str()), 0);
             return Holder();
         }, TRUE, 0, {{"d/log.txt", "x\r\nb\r\n"}}},
        {"held by another open", [](const TestFolder& f) {
             auto other = std::make_shared<CFile>();
             EXPECT_TRUE(other->Open(f.Win("d\\log.txt").c_str(), CFile::modeRead | CFile::shareDenyNone));
             return Holder(other);
         }, FALSE, ERROR_SHARING_VIOLATION, {{"d/log.txt", "a\r\n"}}},
        {"made read-only", [](const TestFolder& f) {
             f.ReadOnly("d/log.txt");
             return Holder();
         }, FALSE, ERROR_ACCESS_DENIED, {{"d/log.txt", "a\r\n"}}},
        {"folder removed", [](const TestFolder& f) {
             std::filesystem::remove_all(f.Linux("d"));
             return Holder();
         }, FALSE, ERROR_PATH_NOT_FOUND, {{"d", "-"}}},
        {"disk full after a byte", [](const TestFolder&) {
             FileFaults::FailWritesAfter(1);
             return Holder();
         }, FALSE, ERROR_DISK_FULL, {{"d/log.txt", "a\r\n"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        folder.MakeFolder("d");
        const TestPath path = folder.Win("d\\log.txt");
        CAppendFile file;
        ASSERT_TRUE(file.Append(path.c_str(), "a\r\n", 3));
        EXPECT_TRUE(file.IsOpen());
        {
            const Holder held = c.between(folder);
            SetLastError(0);
            EXPECT_EQ(file.Append(path.c_str(), "b\r\n", 3), c.second);
            if (!c.second) {
                EXPECT_EQ(GetLastError(), c.error);
            }
            FileFaults::Off();
        }
        for (const auto& [rel, bytes] : c.files) {
            if (bytes == "-") {
                EXPECT_FALSE(folder.Has(rel)) << rel;
            } else {
                EXPECT_EQ(folder.Get(rel), bytes) << rel;
            }
        }
    }
}

// A missing file is made; a folder or a missing folder is refused with
// nothing made; another path lets the first file go.
TEST(CAppendFile, OpensAsAnAppendingOpenWould)
{
    TestFolder folder;
    folder.MakeFolder("d");
    CAppendFile file;
    const auto before = folder.Snapshot();
    EXPECT_FALSE(file.Append(folder.Win("d").c_str(), "x", 1));
    EXPECT_FALSE(file.Append(folder.Win("missing\\log.txt").c_str(), "x", 1));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(folder.Snapshot(), before);
    ASSERT_TRUE(file.Append(folder.Win("d\\one.txt").c_str(), "1", 1));
    ASSERT_TRUE(file.Append(folder.Win("d\\two.txt").c_str(), "2", 1));
    ASSERT_TRUE(file.Append(folder.Win("d\\one.txt").c_str(), "1", 1));
    EXPECT_EQ(folder.Get("d/one.txt"), "11");
    EXPECT_EQ(folder.Get("d/two.txt"), "2");
    file.Close();
    EXPECT_FALSE(file.IsOpen());
}

}  // namespace
