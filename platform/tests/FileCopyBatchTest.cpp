#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <thread>
#include <string>
#include <vector>

#include "CFile.h"
#include "CSaveFile.h"
#include "FailureCause.h"
#include "FileCopyBatch.h"
#include "FileFaults.h"
#include "FileSystem.h"
#include "FileTestSupport.h"

namespace {

struct BatchStatus {
    unsigned mode = 0;
    long long mtime = 0;
};

BatchStatus StatusOfBatchFile(const std::string& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    return {static_cast<unsigned>(st.st_mode & 07777), static_cast<long long>(st.st_mtim.tv_sec)};
}

// A Windows-style relative path with slashes.
std::string BatchSlashed(std::string path)
{
    for (char& ch : path)
        if (ch == '\\') ch = '/';
    return path;
}

}  // namespace

// Copies of a batch answer as CopyFile does and leave the same files: the
// content, permission bits and modification time of the source; a refused
// copy changes nothing. Copies onto two folders of one file system and a
// case-blind target name included.
TEST(FileCopyBatch, CopiesAsCopyFile)
{
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        BOOL failIfExists;
        BOOL want;
        DWORD error;  // when want is FALSE
    };
    const Case cases[] = {
        {"new file", "src\\a.swf", "dst\\a.swf", FALSE, TRUE, 0},
        {"over an old file", "src\\a.swf", "dst\\old.swf", FALSE, TRUE, 0},
        {"over an old file named in another case", "src\\a.swf", "dst\\OLD.SWF", FALSE, TRUE, 0},
        {"into a second folder", "src\\b.swf", "dst\\sub\\b.swf", FALSE, TRUE, 0},
        {"refused over an old file", "src\\a.swf", "dst\\old.swf", TRUE, FALSE, ERROR_FILE_EXISTS},
        {"missing source", "src\\none.swf", "dst\\none.swf", FALSE, FALSE, ERROR_FILE_NOT_FOUND},
        {"missing target folder", "src\\a.swf", "dst\\none\\a.swf", FALSE, FALSE, ERROR_PATH_NOT_FOUND},
        {"a folder as source", "src", "dst\\src", FALSE, FALSE, ERROR_ACCESS_DENIED},
    };
    for (const bool batched : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (batched ? ", batch" : ", CopyFile"));
            TestFolder d;
            d.MakeFolder("src");
            d.MakeFolder("dst/sub");
            d.Put("src/a.swf", "movie a");
            d.Put("src/b.swf", "movie b");
            ::chmod(d.Linux("src/b.swf").c_str(), 0640);
            d.Put("dst/old.swf", "old");
            const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
            ::utimensat(AT_FDCWD, d.Linux("src/a.swf").c_str(), times, 0);
            const auto before = d.Snapshot();

            SetLastError(0);
            BOOL got;
            DWORD flushed = ERROR_SUCCESS;
            if (batched) {
                FileCopyBatch batch;
                got = batch.Copy(d.Win(c.from).c_str(), d.Win(c.to).c_str(), c.failIfExists);
                const DWORD error = GetLastError();
                flushed = batch.Flush();
                EXPECT_EQ(batch.Flush(), ERROR_SUCCESS);  // nothing left
                SetLastError(error);
            } else {
                got = CopyFile(d.Win(c.from).c_str(), d.Win(c.to).c_str(), c.failIfExists);
            }
            EXPECT_EQ(got, c.want);
            EXPECT_EQ(flushed, ERROR_SUCCESS);
            if (!c.want) {
                EXPECT_EQ(GetLastError(), c.error);
                EXPECT_EQ(d.Snapshot(), before);
                continue;
            }
            // The one file named, with the source's bytes, bits and time.
            auto after = before;
            std::string target = BatchSlashed(c.to);
            if (target == "dst/OLD.SWF") target = "dst/old.swf";
            after[target] = d.Get(BatchSlashed(c.from));
            EXPECT_EQ(d.Snapshot(), after);
            const BatchStatus from = StatusOfBatchFile(d.Linux(BatchSlashed(c.from)));
            const BatchStatus to = StatusOfBatchFile(d.Linux(target));
            EXPECT_EQ(to.mode, from.mode);
            EXPECT_EQ(to.mtime, from.mtime);
        }
    }
}

// The copies of a batch are in place and free before the batch flushes: a
// copy can be opened with every share mode denied, and replaced again.
TEST(FileCopyBatch, CopiesAreFreeBeforeTheFlush)
{
    TestFolder d;
    d.Put("a", "first");
    d.Put("b", "second");
    FileCopyBatch batch;
    ASSERT_TRUE(batch.Copy(d.Win("a").c_str(), d.Win("c").c_str(), FALSE));
    {
        CFile held;
        ASSERT_TRUE(held.Open(d.Win("c").c_str(), CFile::modeReadWrite | CFile::shareExclusive));
    }
    ASSERT_TRUE(batch.Copy(d.Win("b").c_str(), d.Win("c").c_str(), FALSE));
    EXPECT_EQ(d.Get("c"), "second");
    EXPECT_EQ(batch.Flush(), ERROR_SUCCESS);
    EXPECT_EQ(d.List(), (std::vector<std::string>{"a", "b", "c"}));
}

// A copy that cannot be written or committed leaves the old file and no
// other name; the batch goes on with the next copy.
TEST(FileCopyBatch, FailedCopyLeavesTheOldFile)
{
    struct Case {
        const char* name;
        std::function<void()> arm;
    };
    const Case cases[] = {
        {"disk full while writing", [] { FileFaults::FailWritesAfter(3); }},
        {"commit refused", [] { FileFaults::FailCommitsAfter(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder d;
        d.Put("new", "new content");
        d.Put("old", "old");
        FileCopyBatch batch;
        c.arm();
        EXPECT_FALSE(batch.Copy(d.Win("new").c_str(), d.Win("old").c_str(), FALSE));
        EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
        FileFaults::Off();
        EXPECT_EQ(d.Get("old"), "old");
        EXPECT_EQ(d.List(), (std::vector<std::string>{"new", "old"}));
        EXPECT_TRUE(batch.Copy(d.Win("new").c_str(), d.Win("copy").c_str(), FALSE));
        EXPECT_EQ(batch.Flush(), ERROR_SUCCESS);
        EXPECT_EQ(d.Get("copy"), "new content");
    }
}

namespace {

// A batch that counts the flushes it takes.
// Counts the flushes offered to it (a commit offers its folder by path when
// it knows it, by descriptor otherwise).
class CountingBatch : public FileCopyBatch {
public:
    bool TakeFlush(int folderFd) override
    {
        if (!m_byPath) ++m_taken;
        return FileCopyBatch::TakeFlush(folderFd);
    }
    bool TakeFlushOf(const std::string& folder, int folderFd) override
    {
        ++m_taken;
        m_byPath = true;
        const bool taken = FileCopyBatch::TakeFlushOf(folder, folderFd);
        m_byPath = false;
        return taken;
    }
    int m_taken = 0;

private:
    bool m_byPath = false;
};

}  // namespace

// While a batch is the thread's, the thread's saves that would flush at once
// (CopyFile, a whole-file save, another batch's copies) hand it their flush
// and are in place at once; other threads and saves after the scope keep
// their own flush. The innermost of nested scopes takes them.
TEST(FileCopyBatch, ThreadScopeTakesTheThreadsFlushes)
{
    TestFolder d;
    d.Put("a", "first");
    CountingBatch outer, inner;
    {
        FileCopyBatch::ThreadScope scope(outer);
        ASSERT_TRUE(CopyFile(d.Win("a").c_str(), d.Win("b").c_str(), FALSE));
        ASSERT_TRUE(SaveFileWhole(d.Win("c").c_str(), "third", 5));
        {
            FileCopyBatch::ThreadScope nested(inner);
            ASSERT_TRUE(CopyFile(d.Win("a").c_str(), d.Win("d").c_str(), FALSE));
        }
        FileCopyBatch each(FileCopyBatch::FlushMode::each);
        ASSERT_TRUE(each.Copy(d.Win("a").c_str(), d.Win("e").c_str(), FALSE));
        std::thread other([&] { EXPECT_TRUE(CopyFile(d.Win("a").c_str(), d.Win("f").c_str(), FALSE)); });
        other.join();
    }
    ASSERT_TRUE(CopyFile(d.Win("a").c_str(), d.Win("g").c_str(), FALSE));
    EXPECT_EQ(outer.m_taken, 3);
    EXPECT_EQ(inner.m_taken, 1);
    EXPECT_EQ(outer.Flush(), ERROR_SUCCESS);
    EXPECT_EQ(inner.Flush(), ERROR_SUCCESS);
    for (const char* name : {"b", "d", "e", "f", "g"}) EXPECT_EQ(d.Get(name), "first") << name;
    EXPECT_EQ(d.Get("c"), "third");
    EXPECT_EQ(d.List(), (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g"}));
}

// Permissions: a batch keeps the source's bits (as CopyFile does) or makes
// the copy writable by its owner, and a thread scope's batch gives its choice
// to the thread's CopyFile calls and inner batches. A writable copy of a
// read-only source can then be copied over again.
TEST(FileCopyBatch, Permissions)
{
    using P = FileCopyBatch::Permissions;
    struct Case {
        const char* name;
        P batch;                 // of the batch that copies
        bool scoped;             // under a scope whose batch is ownerWritable
        bool viaCopyFile;        // CopyFile instead of the batch
        unsigned sourceMode;
        unsigned want;
    };
    const Case cases[] = {
        {"source keeps 0444", P::source, false, false, 0444, 0444},
        {"source keeps 0640", P::source, false, false, 0640, 0640},
        {"owner writable 0444", P::ownerWritable, false, false, 0444, 0644},
        {"owner writable 0400", P::ownerWritable, false, false, 0400, 0600},
        {"owner writable keeps 0755", P::ownerWritable, false, false, 0755, 0755},
        {"CopyFile keeps 0444", P::source, false, true, 0444, 0444},
        {"CopyFile in writable scope", P::source, true, true, 0444, 0644},
        {"inner batch in writable scope", P::source, true, false, 0444, 0644},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder d;
        d.Put("src", "content");
        ASSERT_EQ(::chmod(d.Linux("src").c_str(), c.sourceMode), 0);
        FileCopyBatch outer(FileCopyBatch::FlushMode::atEnd, P::ownerWritable);
        std::optional<FileCopyBatch::ThreadScope> scope;
        if (c.scoped) scope.emplace(outer);
        FileCopyBatch batch(FileCopyBatch::FlushMode::atEnd, c.batch);
        auto copy = [&] {
            return c.viaCopyFile ? CopyFile(d.Win("src").c_str(), d.Win("dst").c_str(), FALSE)
                                 : batch.Copy(d.Win("src").c_str(), d.Win("dst").c_str(), FALSE);
        };
        ASSERT_TRUE(copy());
        EXPECT_EQ(StatusOfBatchFile(d.Linux("dst")).mode, c.want);
        EXPECT_EQ(d.Get("dst"), "content");
        // Copied again over the first copy: only a copy its owner may write is replaced.
        if (c.want & 0200) {
            EXPECT_TRUE(copy());
        }
        scope.reset();
        EXPECT_EQ(batch.Flush(), ERROR_SUCCESS);
        EXPECT_EQ(outer.Flush(), ERROR_SUCCESS);
    }
}

// A source that is not a regular file is refused at once, named with its
// kind, and makes no file: a FIFO with a writer holding it open (it would be
// read for as long as the writer lives), one without (it would wait for a
// writer), a link to a FIFO, a device (it may never end).
TEST(FileCopyBatch, SpecialSources)
{
    struct Case {
        const char* name;
        const char* source;  // in the folder, or a Linux path
        bool writer;         // a writer holds the FIFO open until the copy returns
        const char* kind;    // the failure cause's words
    };
    const Case cases[] = {
        {"a FIFO with a writer", "pipe", true, "it is a FIFO (named pipe), not a file"},
        {"a FIFO without a writer", "pipe", false, "it is a FIFO (named pipe), not a file"},
        {"a link to a FIFO", "link", false, "it is a FIFO (named pipe), not a file"},
        {"a character device", "/dev/zero", false, "it is a device, not a file"},
    };
    for (const bool batched : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (batched ? ", batch" : ", CopyFile"));
            TestFolder d;
            ASSERT_EQ(::mkfifo(d.Linux("pipe").c_str(), 0644), 0);
            ASSERT_EQ(::symlink("pipe", d.Linux("link").c_str()), 0);
            const std::string source(c.source);
            const CString from = source[0] == '/' ? UnmapPath(source) : CString(d.Win(source));
            // A reader of our own lets the writer open at once.
            int reader = -1, writer = -1;
            if (c.writer) {
                reader = ::open(d.Linux("pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                writer = ::open(d.Linux("pipe").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                ASSERT_GE(writer, 0);
                ASSERT_EQ(::write(writer, "streamed ", 9), 9);
            }
            ClearFailureCause();
            SetLastError(0);
            const auto start = std::chrono::steady_clock::now();
            BOOL got;
            if (batched) {
                FileCopyBatch batch;
                got = batch.Copy(from.c_str(), d.Win("copy").c_str(), FALSE);
                const DWORD error = GetLastError();
                EXPECT_EQ(batch.Flush(), ERROR_SUCCESS);
                SetLastError(error);
            } else {
                got = CopyFile(from.c_str(), d.Win("copy").c_str(), FALSE);
            }
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
            if (writer >= 0) ::close(writer);
            if (reader >= 0) ::close(reader);
            EXPECT_FALSE(got);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
            EXPECT_EQ(GetFailureCause().reason, c.kind);
            EXPECT_EQ(GetFailureCause().file, from);
            EXPECT_EQ(d.List(), (std::vector<std::string>{"link", "pipe"}));
        }
    }
}
