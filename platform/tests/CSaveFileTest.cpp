/*
 * Tests saving whole files. A CSaveFile writes its new content apart from the target and replaces
 * the target only on Close or Commit; Abort, the destructor or a failed write leave the old file
 * as it was. FileFaults injects failures at a chosen byte count or commit count, including ending
 * the process, and InChild runs a save in a child process so that a crash can be played out.
 * CommitTogether commits several saves as one step and reports through CommitFailure which save
 * failed and which targets were left new. Every kind of save is run both with unnamed new content
 * and with a named hidden temporary, a process-wide switch set through
 * AtomicFile::UseNamedTemporary.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AtomicFile.h"
#include "CSaveFile.h"
#include "FileCopyBatch.h"
#include "FileFaults.h"
#include "FileSystem.h"
#include "FileTestSupport.h"
#include "NoFollowScope.h"

namespace {

// kSave creates the target or starts from empty content. Adding modeNoTruncate in kSaveKeepingTail
// starts the new content from the old bytes, so writes overwrite only the head of the file and the
// rest is kept.
constexpr UINT kSave = CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive;
constexpr UINT kSaveKeepingTail = kSave | CFile::modeNoTruncate;

// Turns fault injection off when the test ends, even after an ASSERT returns early, so a pending
// fault never reaches the next test.
struct FaultsOff {
    ~FaultsOff() { FileFaults::Off(); }
};

// The bytes cycle through 23 characters starting at first, so 'A' gives "A".."W" and then "A"
// again. Content of any length is built this way, and it is never one repeated byte.
std::string Pattern(size_t n, char first)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(first + i % 23);
    return s;
}

}  // namespace

TEST(CSaveFile, ReplacesTheFileWhole)
{
    TestFolder t;
    struct Case { const char* name; bool exists; UINT flags; std::string want; };
    const Case cases[] = {
        {"new file", false, kSave, "ab"},
        {"create truncates", true, kSave, "ab"},
        {"create without truncating keeps the tail", true, kSaveKeepingTail, "ab23456789"},
        {"open for writing keeps the tail", true, CFile::modeWrite | CFile::shareExclusive, "ab23456789"},
    };
    // Each case first unlinks the target, so the new-file case really creates it and the existing
    // cases start from a fresh "0123456789" with mode 0640.
    for (const Case& c : cases) {
        ::unlink(t.Linux("Goal.dgn").c_str());
        if (c.exists) {
            t.Put("Goal.dgn", "0123456789");
            ::chmod(t.Linux("Goal.dgn").c_str(), 0640);
        }
        // An existing file is found ignoring case.
        const char* name = c.exists ? "GOAL.DGN" : "Goal.dgn";
        // "GOAL.DGN" must resolve to the existing "Goal.dgn". GetFileName returns the name as it
        // was passed in, which the check below compares.
        CSaveFile file(t.Win(name).c_str(), c.flags);
        EXPECT_EQ(file.GetPosition(), 0u) << c.name;
        file.Write("ab", 2);
        EXPECT_EQ(std::string(file.GetFileName()), name) << c.name;
        if (c.exists) {
            // Writes go to the new content, not the target, so before Close the target still reads
            // "0123456789".
            EXPECT_EQ(t.Get("Goal.dgn"), "0123456789") << c.name << ": untouched before the commit";
        }
        file.Close();
        EXPECT_FALSE(file.IsOpen()) << c.name;
        // With the tail kept, "ab" overwrites the first two bytes of "0123456789" to give
        // "ab23456789". The truncating modes give just "ab".
        EXPECT_EQ(t.Get("Goal.dgn"), c.want) << c.name;
        EXPECT_EQ(t.List(), std::vector<std::string>{"Goal.dgn"}) << c.name << ": no temporary left";
        struct stat st;
        ASSERT_EQ(::stat(t.Linux("Goal.dgn").c_str(), &st), 0);
        if (c.exists) {
            // The replacement carries the old file's 0640 permission bits, even though it is a
            // different file.
            EXPECT_EQ(st.st_mode & 07777, 0640u) << c.name << ": permission bits kept";
        }
    }

    CSaveFile missing;
    CFileException error;
    // modeWrite without modeCreate never creates, so a missing target fails as fileNotFound.
    EXPECT_FALSE(missing.Open(t.Win("none.dgn").c_str(), CFile::modeWrite, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    // A target inside the missing folder "none" fails as badPath, and the listing below shows that
    // nothing was created.
    EXPECT_FALSE(missing.Open(t.Win("none\\x.dgn").c_str(), kSave, &error));
    EXPECT_EQ(error.m_cause, CFileException::badPath);
    EXPECT_EQ(t.List(), std::vector<std::string>{"Goal.dgn"});
}

TEST(CSaveFile, AbortAndDestructorDiscard)
{
    TestFolder t;
    t.Put("p.dgn", "old");
    {
        CSaveFile file(t.Win("p.dgn").c_str(), kSave);
        file.Write("new", 3);
        // Abort drops the written "new" and closes the save, so the Close that follows has nothing
        // to commit.
        file.Abort();
        EXPECT_FALSE(file.IsOpen());
        file.Close();  // nothing left to commit
    }
    {
        // This save goes out of scope without Close. The destructor discards it, so "old" survives
        // both blocks and no extra name remains.
        CSaveFile file(t.Win("p.dgn").c_str(), kSave);
        file.Write("new", 3);
    }
    EXPECT_EQ(t.Get("p.dgn"), "old");
    EXPECT_EQ(t.List(), std::vector<std::string>{"p.dgn"});
}

// An injected full disk at any point of the save leaves the old file as it was.
TEST(CSaveFile, FailedSaveKeepsTheOldFile)
{
    FaultsOff faults;
    TestFolder t;
    // old is 5000 bytes and fresh is 20000, written in 4096-byte chunks. A budget of 12000 fails
    // in the third chunk, which ends at 12288. A budget of 19999 fails in the last chunk of 3616
    // bytes.
    const std::string old = Pattern(5000, 'A');
    const std::string fresh = Pattern(20000, 'a');
    struct Case { const char* name; UINT flags; ULONGLONG budget; };
    const Case cases[] = {
        {"nothing written", kSave, 0},
        {"in the first write", kSave, 100},
        {"in a later write", kSave, 12000},
        {"one byte short", kSave, 19999},
        {"while copying the old content", kSaveKeepingTail, 1000},
        {"after copying the old content", kSaveKeepingTail, 7000},
    };
    for (const Case& c : cases) {
        t.Put("Profile.dgn", old);
        bool failed = false;
        try {
            // The budget is the number of bytes let through before a write fails with disk full. A
            // failure raised by the keep-tail constructor, while the old bytes are copied, goes
            // straight to the outer catch with failed still false.
            FileFaults::FailWritesAfter(c.budget);
            CSaveFile file(t.Win("Profile.dgn").c_str(), c.flags);
            for (size_t at = 0; at < fresh.size(); at += 4096) {
                const size_t n = fresh.size() - at < 4096 ? fresh.size() - at : 4096;
                try {
                    file.Write(fresh.data() + at, static_cast<UINT>(n));
                } catch (const CFileException&) {
                    failed = true;
                    break;
                }
            }
            // After a failed write, Close must throw rather than commit, so reaching ADD_FAILURE
            // means the target was replaced.
            file.Close();  // refuses to commit after a failed write
            ADD_FAILURE() << c.name << ": the save succeeded";
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_cause, CFileException::diskFull) << c.name;
            // The thrown cause and the thread's last error must both report a full disk.
            EXPECT_EQ(GetLastError(), ERROR_DISK_FULL) << c.name;
        }
        FileFaults::Off();
        // Only the keep-tail cases may fail before any Write, inside the constructor.
        EXPECT_TRUE(failed || c.flags == kSaveKeepingTail) << c.name;
        EXPECT_EQ(t.Get("Profile.dgn"), old) << c.name;
        EXPECT_EQ(t.List(), std::vector<std::string>{"Profile.dgn"}) << c.name;
    }

    // The budget covers it all: the save goes through.
    FileFaults::FailWritesAfter(fresh.size());
    // A budget of exactly fresh.size() lets the first whole save through. The second save then has
    // no budget left, fails with ERROR_DISK_FULL and leaves fresh in place.
    EXPECT_TRUE(SaveFileWhole(t.Win("Profile.dgn").c_str(), fresh.data(), fresh.size()));
    EXPECT_EQ(t.Get("Profile.dgn"), fresh);
    EXPECT_FALSE(SaveFileWhole(t.Win("Profile.dgn").c_str(), old.data(), old.size()));
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    FileFaults::Off();
    EXPECT_EQ(t.Get("Profile.dgn"), fresh);
    EXPECT_EQ(t.List(), std::vector<std::string>{"Profile.dgn"});
}

// Saves committed together: a commit that fails, at any of them, leaves every
// target as it was (a missing one missing) and no other name behind.
TEST(CSaveFile, CommitTogetherKeepsTheOldFilesOrTheNew)
{
    FaultsOff faults;
    TestFolder t;
    const std::vector<std::string> names = {"Profile.dgn", "SyntProf.dgn", "ActReprt.dgn"};
    const std::vector<std::string> old = {Pattern(3000, 'A'), Pattern(10, 'K'), ""};  // "" : missing
    const std::vector<std::string> fresh = {Pattern(70000, 'a'), Pattern(20, 'k'), Pattern(5, 'u')};
    struct Case {
        const char* name;
        ULONGLONG commits;  // commits that succeed before they fail; all ones: none fail
        bool closed;        // the second save is not open
        bool result;
        size_t failed;
    };
    const Case cases[] = {
        {"the first commit fails", 0, false, false, 0},
        {"the second commit fails", 1, false, false, 1},
        {"the last commit fails", 2, false, false, 2},
        {"a save that is not open", ~0ull, true, false, 1},
        {"every commit", 3, false, true, 0},
    };
    for (const Case& c : cases) {
        for (size_t i = 0; i < names.size(); ++i) {
            if (old[i].empty()) std::remove(t.Linux(names[i]).c_str());
            else t.Put(names[i], old[i]);
        }
        // before lists only the old files, so a failed commit can be shown to leave no new name
        // behind.
        const std::vector<std::string> before = t.List();
        std::vector<std::unique_ptr<CSaveFile>> saves;
        for (size_t i = 0; i < names.size(); ++i) {
            saves.push_back(std::make_unique<CSaveFile>(t.Win(names[i]).c_str(), kSave));
            saves.back()->Write(fresh[i].data(), static_cast<UINT>(fresh[i].size()));
        }
        // Aborting the middle save leaves it not open. No fault is injected, yet CommitTogether
        // must refuse the whole list, naming index 1 with ERROR_INVALID_HANDLE.
        if (c.closed) saves[1]->Abort();
        CSaveFile* const list[] = {saves[0].get(), saves[1].get(), saves[2].get()};
        // FailCommitsAfter(n) lets n commits through and fails the next one with disk full, so the
        // index expected in failure.failed equals n.
        if (c.commits != ~0ull) FileFaults::FailCommitsAfter(c.commits);
        CommitFailure failure;
        // failed is preset to 99, an index outside the list, so the check proves that
        // CommitTogether wrote it.
        failure.failed = 99;
        // The last error is cleared so that the error checked below can only come from this call.
        SetLastError(0);
        EXPECT_EQ(CommitTogether(list, 3, &failure), c.result) << c.name;
        FileFaults::Off();
        // On failure every target must match old, including those committed before the failing
        // one. ActReprt.dgn, which started missing, must be missing again.
        const std::vector<std::string>& want = c.result ? fresh : old;
        for (size_t i = 0; i < names.size(); ++i) {
            EXPECT_EQ(t.Has(names[i]), !want[i].empty()) << c.name << ": " << names[i];
            EXPECT_EQ(t.Get(names[i]), want[i]) << c.name << ": " << names[i];
        }
        if (c.result) {
            EXPECT_EQ(t.List(), (std::vector<std::string>{"ActReprt.dgn", "Profile.dgn", "SyntProf.dgn"})) << c.name;
            continue;
        }
        EXPECT_EQ(t.List(), before) << c.name;
        EXPECT_EQ(failure.failed, c.failed) << c.name;
        EXPECT_EQ(GetLastError(), c.closed ? ERROR_INVALID_HANDLE : ERROR_DISK_FULL) << c.name;
        // Whatever the outcome, every save is closed once CommitTogether returns.
        for (const auto& save : saves) EXPECT_FALSE(save->IsOpen()) << c.name;
    }
}

// Saves committed together: a target whose new bytes are the ones it holds
// is left as it is (the same file, not rewritten); the others are replaced,
// and a failure names the save by its place in the caller's list.
TEST(CSaveFile, CommitTogetherLeavesUnchangedFilesAsTheyAre)
{
    FaultsOff faults;
    TestFolder t;
    // kReadable opens the save for reading as well, which lets the commit compare the new bytes
    // with the target. The kSave case is write-only and expects the target to be rewritten.
    constexpr UINT kReadable = CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive;
    // 200000 bytes span several blocks of the comparison. The two variants differ only in the last
    // or the first byte, so each end of the comparison is exercised.
    const std::string big = Pattern(200000, 'a');  // several blocks of the comparison
    std::string bigLastByte = big;
    bigLastByte.back() = 'Z';
    std::string bigFirstByte = big;
    bigFirstByte.front() = 'Z';
    struct Case {
        const char* name;
        const char* old;  // nullptr: missing
        std::string fresh;
        UINT flags;
        bool named;      // written under the temporary name
        bool kept;          // the target stays the same file
        ULONGLONG commits;  // commits that succeed before one fails; all ones: none fails
    };
    const std::string same = "the same bytes";
    constexpr ULONGLONG all = ~0ull;
    const Case cases[] = {
        {"the same bytes", "the same bytes", same, kReadable, false, true, all},
        {"the same bytes under the temporary name", "the same bytes", same, kReadable, true, true, all},
        {"the same bytes over several blocks", big.c_str(), big, kReadable, false, true, all},
        {"the last byte differs", big.c_str(), bigLastByte, kReadable, false, false, all},
        {"the first byte differs", big.c_str(), bigFirstByte, kReadable, false, false, all},
        {"one byte longer", "the same bytes", same + "!", kReadable, false, false, all},
        {"empty as before", "", "", kReadable, false, true, all},
        {"a missing file", nullptr, same, kReadable, false, false, all},
        {"written write-only: not compared", "the same bytes", same, kSave, false, false, all},
        {"kept, then the other commit fails", "the same bytes", same, kReadable, false, true, 1},
        {"the commit that keeps the file fails", "the same bytes", same, kReadable, false, true, 0},
        {"rewritten, then the other commit fails: the old file back", "other bytes", same, kReadable, false, true, 1},
    };
    for (const Case& c : cases) {
        // The named-temporary mode is process-wide, so it is set per case and reset right after
        // the commit.
        AtomicFile::UseNamedTemporary(c.named);
        if (c.old) t.Put("Profile.dgn", c.old);
        else std::remove(t.Linux("Profile.dgn").c_str());
        t.Put("ActReprt.dgn", "old report");
        struct stat before {};
        // The inode and modification time recorded here show afterwards whether the target is
        // still the same file.
        const bool existed = ::stat(t.Linux("Profile.dgn").c_str(), &before) == 0;
        const std::vector<std::string> names = t.List();
        CSaveFile profile(t.Win("Profile.dgn").c_str(), c.flags), report(t.Win("ActReprt.dgn").c_str(), kReadable);
        profile.Write(c.fresh.data(), static_cast<UINT>(c.fresh.size()));
        report.Write("new report", 10);
        CSaveFile* const list[] = {&profile, &report};
        // Profile is first in the list. commits 1 lets it commit and fails the report; commits 0
        // fails Profile's own commit. failure.failed is the index into list.
        if (c.commits != all) FileFaults::FailCommitsAfter(c.commits);
        CommitFailure failure;
        failure.failed = 99;
        const bool committed = CommitTogether(list, 2, &failure);
        FileFaults::Off();
        AtomicFile::UseNamedTemporary(false);
        EXPECT_EQ(committed, c.commits == all) << c.name;
        if (c.commits != all) {
            EXPECT_EQ(failure.failed, size_t(c.commits)) << c.name;
        }
        // A failure leaves both files as they were.
        EXPECT_EQ(t.Get("Profile.dgn"), c.commits == all ? c.fresh : std::string(c.old)) << c.name;
        // The report is rewritten in every case, so it shows whether the whole commit went through
        // or was rolled back.
        EXPECT_EQ(t.Get("ActReprt.dgn"), c.commits == all ? "new report" : "old report") << c.name;
        EXPECT_FALSE(profile.IsOpen() || report.IsOpen()) << c.name;
        struct stat after {};
        ASSERT_EQ(::stat(t.Linux("Profile.dgn").c_str(), &after), 0) << c.name;
        // Same inode and unchanged modification time mean the same file. In the last case the
        // target was replaced and then put back on failure, and the case still expects it to count
        // as the same file.
        const bool sameFile = existed && after.st_ino == before.st_ino &&
                              after.st_mtim.tv_sec == before.st_mtim.tv_sec &&
                              after.st_mtim.tv_nsec == before.st_mtim.tv_nsec;
        EXPECT_EQ(sameFile, c.kept) << c.name;
        // When the target was missing, a committed save adds Profile.dgn, so the listing is
        // compared only when it existed beforehand.
        if (existed) {
            EXPECT_EQ(t.List(), names) << c.name;
        }
    }
}

// A commit that fails after others, whose old files then cannot be put
// back: those targets are new and are told as such, the rest stay old, and
// no other name is left.
TEST(CSaveFile, CommitTogetherTellsTheTargetsLeftNew)
{
    FaultsOff faults;
    TestFolder t;
    const std::vector<std::string> names = {"Profile.dgn", "SyntProf.dgn", "ActReprt.dgn"};
    const std::vector<std::string> old = {"old profile", "", "old report"};  // "" : missing
    const std::vector<std::string> fresh = {"new profile", "new synthetic", "new report"};
    struct Case {
        const char* name;
        ULONGLONG commits;  // commits that succeed before one fails
        std::vector<size_t> leftNew;
    };
    const Case cases[] = {
        {"the first commit fails", 0, {}},
        {"the second fails, the first not put back", 1, {0}},
        {"the last fails, a missing file not removed again", 2, {0, 1}},
    };
    for (const Case& c : cases) {
        for (size_t i = 0; i < names.size(); ++i) {
            if (old[i].empty()) std::remove(t.Linux(names[i]).c_str());
            else t.Put(names[i], old[i]);
        }
        std::vector<std::unique_ptr<CSaveFile>> saves;
        for (size_t i = 0; i < names.size(); ++i) {
            saves.push_back(std::make_unique<CSaveFile>(t.Win(names[i]).c_str(), kSave));
            saves.back()->Write(fresh[i].data(), static_cast<UINT>(fresh[i].size()));
        }
        CSaveFile* const list[] = {saves[0].get(), saves[1].get(), saves[2].get()};
        FileFaults::FailCommitsAfter(c.commits);
        // FailRestores makes putting back an old file fail, so each target committed before the
        // failing commit stays new.
        FileFaults::FailRestores();
        CommitFailure failure;
        // placed is preset to true so the check below proves that CommitTogether cleared it.
        failure.placed = true;
        EXPECT_FALSE(CommitTogether(list, 3, &failure)) << c.name;
        EXPECT_EQ(GetLastError(), ERROR_DISK_FULL) << c.name;
        FileFaults::Off();
        EXPECT_EQ(failure.failed, size_t(c.commits)) << c.name;
        EXPECT_FALSE(failure.placed) << c.name;
        EXPECT_EQ(failure.leftNew, c.leftNew) << c.name;
        // restoreError is ERROR_WRITE_FAULT exactly when some target was left new. It is 0 when
        // the first commit failed and nothing had to be put back.
        EXPECT_EQ(failure.restoreError, c.leftNew.empty() ? 0u : DWORD(ERROR_WRITE_FAULT)) << c.name;
        std::vector<std::string> listed;
        for (size_t i = 0; i < names.size(); ++i) {
            // Targets named in leftNew hold fresh and the others hold old. SyntProf.dgn, which
            // started missing, exists only when it was left new.
            const bool isNew = std::find(c.leftNew.begin(), c.leftNew.end(), i) != c.leftNew.end();
            const std::string& want = isNew ? fresh[i] : old[i];
            EXPECT_EQ(t.Has(names[i]), !want.empty()) << c.name << ": " << names[i];
            EXPECT_EQ(t.Get(names[i]), want) << c.name << ": " << names[i];
            if (!want.empty()) listed.push_back(names[i]);
        }
        // Sorted because List gives names in sorted order, as the success listing of the earlier
        // test shows.
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(t.List(), listed) << c.name;
    }
}

TEST(CSaveFile, HoldsTheTargetExclusively)
{
    TestFolder t;
    t.Put("s.dgn", "old");
    const std::string path = t.Win("s.dgn");
    // Each open is tried in a child process. The child returns 0 on success or the open's OS
    // error, and InChild hands that back as a number.
    auto otherOpens = [&](UINT flags) {
        return InChild([&] {
            CFile file;
            CFileException error;
            return file.Open(path.c_str(), flags, &error) ? 0 : static_cast<int>(error.m_lOsError);
        });
    };
    {
        CSaveFile file(path.c_str(), kSave);
        file.Write("new", 3);
        // Even with shareDenyNone, readers and writers are refused while the save is open, and
        // both get the same OS error number.
        EXPECT_EQ(otherOpens(CFile::modeRead | CFile::shareDenyNone), 32) << "reader while saving";
        EXPECT_EQ(otherOpens(CFile::modeWrite | CFile::shareDenyNone), 32) << "writer while saving";
        CSaveFile second;
        CFileException error;
        // A second save of the same target fails as a sharing violation instead of waiting.
        EXPECT_FALSE(second.Open(path.c_str(), kSave, &error)) << "second save";
        EXPECT_EQ(error.m_cause, CFileException::sharingViolation);
        // Commit replaces the target inside the block, so the read after the block sees "new".
        file.Commit();
    }
    EXPECT_EQ(otherOpens(CFile::modeRead | CFile::shareDenyWrite), 0) << "after the commit";
    EXPECT_EQ(t.Get("s.dgn"), "new");

    // A reader that denies writing keeps the save out.
    CFile reader(path.c_str(), CFile::modeRead | CFile::shareDenyWrite);
    // A reader holding the file with shareDenyWrite keeps a save from opening at all, and the
    // content stays "new".
    CSaveFile file;
    CFileException error;
    EXPECT_FALSE(file.Open(path.c_str(), kSave, &error));
    EXPECT_EQ(error.m_cause, CFileException::sharingViolation);
    reader.Close();
    EXPECT_EQ(t.Get("s.dgn"), "new");
    EXPECT_EQ(t.List(), std::vector<std::string>{"s.dgn"});
}

TEST(CSaveFile, CommitCanRefuseToReplace)
{
    TestFolder t;
    // c.dgn does not exist when the save opens. Another writer creates it before the commit.
    CSaveFile file(t.Win("c.dgn").c_str(), kSave);
    file.Write("mine", 4);
    t.Put("c.dgn", "theirs");  // appears meanwhile
    try {
        // Commit(true) refuses to replace a target that exists and throws with ERROR_FILE_EXISTS.
        // "theirs" survives and no temporary is left.
        file.Commit(true);
        ADD_FAILURE() << "replaced";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_lOsError, static_cast<LONG>(ERROR_FILE_EXISTS));
    }
    EXPECT_EQ(t.Get("c.dgn"), "theirs");
    EXPECT_EQ(t.List(), std::vector<std::string>{"c.dgn"});
}

namespace {

// Unnamed new content, and named temporaries as where the file system has
// no unnamed files.
struct NamedTemporaries {
    // Sets the process-wide mode for one scope. The destructor goes back to unnamed, so a failed
    // assertion cannot leave the mode on for later tests.
    explicit NamedTemporaries(bool on) { AtomicFile::UseNamedTemporary(on); }
    ~NamedTemporaries() { AtomicFile::UseNamedTemporary(false); }
};

// Saves of "Goal.dgn" by each whole-file writer of the platform.
struct Saver {
    const char* name;
    bool targetExists;
    std::string want;  // the committed content
    // The first folder holds Goal.dgn; the second holds From.dgn for the copying writers. The
    // result is whether the writer reported success.
    std::function<bool(const TestFolder&, const TestFolder& source)> save;
};

std::vector<Saver> Savers()
{
    auto threeWrites = [](UINT flags) {
        return [flags](const TestFolder& t, const TestFolder&) {
            // Never destroyed when the process ends in a write.
            CSaveFile* file = new CSaveFile(t.Win("Goal.dgn").c_str(), flags);
            file->Write("ab", 2);
            file->Write("cdef", 4);
            file->Write("ghijk", 5);
            // Close commits the three writes as "abcdefghijk". With the tail kept, these 11 bytes
            // overwrite the first 11 of the 16-byte "0123456789ABCDEF" and leave "BCDEF".
            file->Close();
            delete file;
            return true;
        };
    };
    return {
        {"CSaveFile, new file", false, "abcdefghijk", threeWrites(kSave)},
        {"CSaveFile, replacing", true, "abcdefghijk", threeWrites(kSave)},
        {"CSaveFile, keeping the tail", true, "abcdefghijkBCDEF", threeWrites(kSaveKeepingTail)},
        {"SaveFileWhole", true, "whole new content",
         [](const TestFolder& t, const TestFolder&) {
             // 17 is the length of "whole new content".
             return SaveFileWhole(t.Win("Goal.dgn").c_str(), "whole new content", 17);
         }},
        {"CopyFile", true, "copied content",
         [](const TestFolder& t, const TestFolder& source) {
             return CopyFile(source.Win("From.dgn").c_str(), t.Win("Goal.dgn").c_str(), FALSE) != FALSE;
         }},
        {"CopyFile, new file", false, "copied content",
         [](const TestFolder& t, const TestFolder& source) {
             // Copying with failIfExists TRUE is used only where Goal.dgn does not exist, so it
             // must succeed.
             return CopyFile(source.Win("From.dgn").c_str(), t.Win("Goal.dgn").c_str(), TRUE) != FALSE;
         }},
        {"FileCopyBatch, flushed at its end", true, "copied content",
         [](const TestFolder& t, const TestFolder& source) {
             FileCopyBatch batch;
             // Success needs both the copy and the batch's Flush, since the content only has to be
             // in place once the batch ends.
             return batch.Copy(source.Win("From.dgn").c_str(), t.Win("Goal.dgn").c_str(), FALSE) != FALSE &&
                    batch.Flush() == ERROR_SUCCESS;
         }},
    };
}

}  // namespace

// A save that ends at any write, as in a crash (no destructor runs), leaves
// the folder with the old file or the new one and no other name. Where new
// content needs a name while it is written, the one name it leaves is gone
// after the next save of the same file.
TEST(CSaveFile, InterruptedSaveLeavesOnlyTheOldOrTheNewFile)
{
    const std::string old = "0123456789ABCDEF";
    for (const bool named : {false, true}) {
        NamedTemporaries mode(named);
        for (const Saver& s : Savers()) {
            const std::string row = std::string(s.name) + (named ? ", named temporary" : ", unnamed");
            bool committed = false;
            // The budget rises one byte at a time until a run gets as far as committing, so each
            // writer is cut off at every earlier point, up to 100 bytes.
            for (ULONGLONG budget = 0; !committed && budget < 100; ++budget) {
                TestFolder t, source;
                source.Put("From.dgn", "copied content");
                if (s.targetExists) t.Put("Goal.dgn", old);
                const int status = InChild([&] {
                    // The child ends once the budget is used, without running destructors, leaving
                    // the folder as a crash would.
                    FileFaults::EndProcessAfter(budget);
                    return s.save(t, source) ? 0 : 1;
                });
                const std::string at = row + ", ended after " + std::to_string(budget) + " bytes";
                // 0 is a finished save and kEndedStatus a save cut short. Any other status, such
                // as a writer returning false, fails the row.
                ASSERT_TRUE(status == 0 || status == FileFaults::kEndedStatus) << at << ": status " << status;
                committed = status == 0;
                const std::vector<std::string> only{"Goal.dgn"};
                if (committed) {
                    EXPECT_EQ(t.List(), only) << at;
                    EXPECT_EQ(t.Get("Goal.dgn"), s.want) << at;
                    continue;
                }
                if (s.targetExists) {
                    EXPECT_EQ(t.Get("Goal.dgn"), old) << at;
                } else {
                    EXPECT_FALSE(t.Has("Goal.dgn")) << at;
                }
                // Unnamed content leaves nothing beside the target. A named temporary may remain
                // after a cut-off save, and the next save of Goal.dgn must clear it.
                if (!named) {
                    EXPECT_EQ(t.List(), s.targetExists ? only : std::vector<std::string>{}) << at;
                } else {
                    // The next save clears what the dead one left.
                    ASSERT_TRUE(SaveFileWhole(t.Win("Goal.dgn").c_str(), "next", 4)) << at;
                    EXPECT_EQ(t.List(), only) << at;
                    EXPECT_EQ(t.Get("Goal.dgn"), "next") << at;
                }
            }
            EXPECT_TRUE(committed) << row << ": never committed";
        }
    }
}

// A readable save of an existing file holds its new content in memory until
// the commit: no name or file appears beside the target while it is open, an
// unchanged save never makes one, and a changed one gets the target's bits.
TEST(CSaveFile, ReadableSaveOfAFileMakesNoFileUntilTheCommit)
{
    FaultsOff faults;
    constexpr UINT kReadable = CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive;
    struct Case {
        const char* name;
        bool named;         // temporaries under a name, where one would show
        std::string fresh;  // the new bytes
        bool changed;
    };
    const Case cases[] = {
        {"unchanged", false, "old bytes", false},
        {"unchanged, named temporaries", true, "old bytes", false},
        {"changed", false, "new bytes, longer", true},
        {"changed, named temporaries", true, "new bytes, longer", true},
    };
    for (const Case& c : cases) {
        NamedTemporaries mode(c.named);
        TestFolder t;
        t.Put("Profile.dgn", "old bytes");
        ::chmod(t.Linux("Profile.dgn").c_str(), 0640);
        struct stat before {};
        ASSERT_EQ(::stat(t.Linux("Profile.dgn").c_str(), &before), 0) << c.name;
        CSaveFile file(t.Win("Profile.dgn").c_str(), kReadable);
        file.Write(c.fresh.data(), static_cast<UINT>(c.fresh.size()));
        // While the save is open, the folder lists only the target, even in named-temporary mode.
        EXPECT_EQ(t.List(), std::vector<std::string>{"Profile.dgn"}) << c.name << ": open";
        EXPECT_EQ(file.GetLength(), c.fresh.size()) << c.name;
        file.SeekToBegin();
        std::string back(c.fresh.size(), '\0');
        // The new content can be read back through the save before it is committed.
        EXPECT_EQ(file.Read(back.data(), static_cast<UINT>(back.size())), c.fresh.size()) << c.name;
        EXPECT_EQ(back, c.fresh) << c.name;
        // SameAsTarget compares the new content with the target. Writing "old bytes" again counts
        // as unchanged.
        EXPECT_EQ(file.SameAsTarget(), !c.changed) << c.name;
        // CommitChanged leaves an unchanged target as the same inode. It replaces a changed one
        // with a new file that still has mode 0640.
        file.CommitChanged();
        struct stat after {};
        ASSERT_EQ(::stat(t.Linux("Profile.dgn").c_str(), &after), 0) << c.name;
        EXPECT_EQ(t.List(), std::vector<std::string>{"Profile.dgn"}) << c.name;
        EXPECT_EQ(t.Get("Profile.dgn"), c.fresh) << c.name;
        EXPECT_EQ(after.st_ino == before.st_ino, !c.changed) << c.name << ": the same file";
        EXPECT_EQ(after.st_mode & 07777, 0640u) << c.name;
    }
}

// Everything written, then the process ends before the commit.
TEST(CSaveFile, SaveAbandonedBeforeTheCommitLeavesTheOldFile)
{
    for (const bool named : {false, true}) {
        NamedTemporaries mode(named);
        TestFolder t;
        t.Put("Goal.dgn", "old");
        const int status = InChild([&] {
            CSaveFile* file = new CSaveFile(t.Win("Goal.dgn").c_str(), kSave);
            file->Write("new", 3);
            // Flush pushes the bytes out but does not commit. The child then ends through _exit,
            // so no destructor discards or commits the save.
            file->Flush();
            ::_exit(FileFaults::kEndedStatus);
            // Never reached; it gives the lambda its int result type.
            return 0;
        });
        ASSERT_EQ(status, FileFaults::kEndedStatus);
        EXPECT_EQ(t.Get("Goal.dgn"), "old") << named;
        // A named temporary of the dead save may remain, so the listing is checked here only for
        // unnamed content. The next save must clear it in both modes.
        if (!named) {
            EXPECT_EQ(t.List(), std::vector<std::string>{"Goal.dgn"});
        }
        ASSERT_TRUE(SaveFileWhole(t.Win("Goal.dgn").c_str(), "next", 4));
        EXPECT_EQ(t.List(), std::vector<std::string>{"Goal.dgn"}) << named;
    }
}

// While a save writes under the temporary name, another save of the same new
// file does not take that name from it.
TEST(CSaveFile, TemporaryNameInUseIsNotTakenOver)
{
    NamedTemporaries mode(true);
    TestFolder t;
    // TempNameOf gives the full Linux path of the temporary. The listing checks below use only its
    // last component.
    const std::string temp = AtomicFile::TempNameOf(t.Linux("New.dgn"));
    // The child writes to ready once its save is under way, then blocks reading go until the
    // parent has made its own attempt.
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        int status = 1;
        {
            // The child's save holds the temporary name from here until it is released and
            // commits.
            CSaveFile file(t.Win("New.dgn").c_str(), kSave);
            file.Write("first", 5);
            char c = 1;
            (void)!::write(ready[1], &c, 1);
            (void)!::read(go[0], &c, 1);
            file.Close();
            status = 0;
        }
        ::_exit(status);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    // While the child waits, the folder holds only the temporary name; New.dgn does not exist yet.
    EXPECT_EQ(t.List(), std::vector<std::string>{temp.substr(temp.rfind('/') + 1)});
    // The second save waits, then gives up with a sharing violation.
    EXPECT_FALSE(SaveFileWhole(t.Win("New.dgn").c_str(), "second", 6));
    // The second save reports ERROR_SHARING_VIOLATION and leaves the child's temporary alone.
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    // Releasing the child lets its Close commit "first".
    ASSERT_EQ(::write(go[1], &c, 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // Status 0 means the child's Close returned normally.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(t.Get("New.dgn"), "first");
    EXPECT_EQ(t.List(), std::vector<std::string>{"New.dgn"});
    for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
}

TEST(CSaveFile, TemporaryNameIsHiddenAndTheSameForEverySave)
{
    struct Case { const char* name; std::string target; std::string want; };
    const std::string longName(250, 'x');
    // The temporary lies in the target's folder, named after it with a leading dot and a fixed
    // suffix. A bare relative name gets "./".
    const Case cases[] = {
        {"in a folder", "/srv/c/Goal.dgn", "/srv/c/.Goal.dgn.velmora-save"},
        {"in the root", "/Goal.dgn", "/.Goal.dgn.velmora-save"},
        {"relative", "Goal.dgn", "./.Goal.dgn.velmora-save"},
    };
    for (const Case& c : cases) EXPECT_EQ(AtomicFile::TempNameOf(c.target), c.want) << c.name;
    // A 250-character name with that prefix and suffix would be longer than 255, so the temporary
    // must be shortened. Shortened names must still keep the two targets apart and stay the same
    // for the same target.
    const std::string a = AtomicFile::TempNameOf("/d/" + longName);
    const std::string b = AtomicFile::TempNameOf("/d/" + longName + "y");
    // Subtracting 3 drops the "/d/" folder part, leaving the length of the entry name alone.
    EXPECT_LE(a.size() - 3, 255u) << "within a name's length";
    EXPECT_NE(a, b) << "long names stay apart";
    EXPECT_EQ(a, AtomicFile::TempNameOf("/d/" + longName));
}

// The commit behaves the same with unnamed new content and with a named
// temporary, and clears a temporary name that a dead save left.
TEST(CSaveFile, CommitsTheSameWithEitherKindOfNewContent)
{
    struct Case {
        const char* name;
        const char* before;   // the target's content, null when missing
        bool staleTemporary;  // a dead save left its temporary name
        bool appears;         // the target is made while the save is open
        bool failIfExists;
        bool committed;
        std::string after;
    };
    const Case cases[] = {
        {"new file", nullptr, false, false, false, true, "new"},
        {"replacing", "old", false, false, false, true, "new"},
        {"new file, refusing to replace", nullptr, false, false, true, true, "new"},
        {"target appears, replaced", nullptr, false, true, false, true, "new"},
        {"target appears, refusing to replace", nullptr, false, true, true, false, "theirs"},
        {"stale temporary, new file", nullptr, true, false, false, true, "new"},
        {"stale temporary, replacing", "old", true, false, false, true, "new"},
    };
    for (const bool named : {false, true}) {
        NamedTemporaries mode(named);
        for (const Case& c : cases) {
            const std::string row = std::string(c.name) + (named ? ", named temporary" : ", unnamed");
            TestFolder t;
            if (c.before) t.Put("Goal.dgn", c.before);
            const std::string temp = AtomicFile::TempNameOf(t.Linux("Goal.dgn"));
            // The leftover is put under exactly the name that this save's temporary would use.
            if (c.staleTemporary) t.Put(temp.substr(temp.rfind('/') + 1), "left by a dead save");
            bool committed = true;
            try {
                CSaveFile file(t.Win("Goal.dgn").c_str(), kSave);
                file.Write("new", 3);
                // Another writer creates the target while the save is open. With failIfExists the
                // commit throws ERROR_FILE_EXISTS and "theirs" stays; otherwise "theirs" is
                // replaced.
                if (c.appears) t.Put("Goal.dgn", "theirs");
                file.Commit(c.failIfExists);
            } catch (const CFileException& e) {
                committed = false;
                EXPECT_EQ(e.m_lOsError, static_cast<LONG>(ERROR_FILE_EXISTS)) << row;
            }
            EXPECT_EQ(committed, c.committed) << row;
            EXPECT_EQ(t.Get("Goal.dgn"), c.after) << row;
            // Every case ends with Goal.dgn alone, so a stale temporary is gone even when the
            // commit is refused.
            EXPECT_EQ(t.List(), std::vector<std::string>{"Goal.dgn"}) << row;
        }
    }
}

// A save begun in a folder held open: the entry is reached through that
// folder alone and taken as it stands; what it holds decides the save.
TEST(AtomicFile, SaveInAFolderHeldOpen)
{
    struct Case {
        const char* name;
        std::function<void(const TestFolder&)> setUp;  // around "Goal.dgn"
        DWORD begun;                                   // Begin's result
        std::vector<std::string> after;                // the folder's names
        std::string content;                           // of Goal.dgn when it is a file afterwards
    };
    // held is filled only by the held-open case. It is released after each case, before the
    // listing, so that reader does not outlive its folder.
    std::unique_ptr<CFile> held;
    const Case cases[] = {
        {"new file", [](const TestFolder&) {}, ERROR_SUCCESS, {"Goal.dgn"}, "new"},
        {"replacing a file", [](const TestFolder& t) { t.Put("Goal.dgn", "old"); }, ERROR_SUCCESS, {"Goal.dgn"}, "new"},
        {"a link is replaced itself, its file untouched",
         [](const TestFolder& t) {
             t.Put("other", "other");
             ASSERT_EQ(::symlink("other", t.Linux("Goal.dgn").c_str()), 0);
         },
         ERROR_SUCCESS, {"Goal.dgn", "other"}, "new"},
        {"a dangling link is replaced",
         [](const TestFolder& t) { ASSERT_EQ(::symlink("none", t.Linux("Goal.dgn").c_str()), 0); }, ERROR_SUCCESS,
         {"Goal.dgn"}, "new"},
        {"a folder stays", [](const TestFolder& t) { t.MakeFolder("Goal.dgn"); }, ERROR_ACCESS_DENIED, {"Goal.dgn"}, ""},
        {"a read-only special file is replaced itself",
         [](const TestFolder& t) { ASSERT_EQ(::mkfifo(t.Linux("Goal.dgn").c_str(), 0444), 0); }, ERROR_SUCCESS,
         {"Goal.dgn"}, "new"},
        {"a read-only file stays",
         [](const TestFolder& t) {
             t.Put("Goal.dgn", "old");
             ::chmod(t.Linux("Goal.dgn").c_str(), 0444);
         },
         ERROR_ACCESS_DENIED, {"Goal.dgn"}, "old"},
        {"a file held open stays",
         [&](const TestFolder& t) {
             t.Put("Goal.dgn", "old");
             held = std::make_unique<CFile>(t.Win("Goal.dgn").c_str(), CFile::modeRead | CFile::shareDenyNone);
         },
         ERROR_SHARING_VIOLATION, {"Goal.dgn"}, "old"},
        {"a temporary name a dead save left goes",
         [](const TestFolder& t) {
             t.Put("Goal.dgn", "old");
             t.Put(".Goal.dgn.velmora-save", "left by a dead save");
         },
         ERROR_SUCCESS, {"Goal.dgn"}, "new"},
    };
    for (const bool named : {false, true}) {
        NamedTemporaries mode(named);
        for (const Case& c : cases) {
            const std::string row = std::string(c.name) + (named ? ", named temporary" : ", unnamed");
            TestFolder t;
            c.setUp(t);
            const int folder = ::open(t.Linux().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ASSERT_GE(folder, 0);
            AtomicFile save;
            // Begin returns an error code instead of throwing. Only ERROR_SUCCESS lets the case
            // write and commit.
            const DWORD begun = save.Begin(folder, "Goal.dgn", true, false);
            ::close(folder);  // the save holds its own
            EXPECT_EQ(begun, c.begun) << row;
            if (begun == ERROR_SUCCESS) {
                EXPECT_EQ(save.Write("new", 3), ERROR_SUCCESS) << row;
                EXPECT_EQ(save.Commit(), ERROR_SUCCESS) << row;
            }
            held.reset();
            // In the link case "other" remains beside Goal.dgn: the link entry itself was
            // replaced, and the file it named was not touched.
            EXPECT_EQ(t.List(), c.after) << row;
            struct stat st;
            // lstat does not follow links, so content is compared only when Goal.dgn ends as a
            // regular file, not a folder.
            if (::lstat(t.Linux("Goal.dgn").c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
                EXPECT_EQ(t.Get("Goal.dgn"), c.content) << row;
            }
            if (t.Has("other")) {
                EXPECT_EQ(t.Get("other"), "other") << row;
            }
        }
    }
}

// Within a NoFollowScope a link in a file's place is neither followed by a
// save nor by an open: refused, the link and where it leads as they were.
// Outside one, a save still follows it, so that the link stays a link.
TEST(NoFollowScope, LinksAreRefusedNotFollowed)
{
    for (const bool named : {false, true}) {
        NamedTemporaries mode(named);
        SCOPED_TRACE(named ? "named temporary" : "unnamed");
        TestFolder t;
        t.Put("victim", "the user's file");
        ASSERT_EQ(::symlink(t.Linux("victim").c_str(), t.Linux("Mailbox.inv").c_str()), 0);
        ASSERT_EQ(::symlink(t.Linux("none").c_str(), t.Linux("dangling").c_str()), 0);
        {
            // While noLinks exists, saves and opens of a name that is a link fail. The save
            // reports ERROR_ACCESS_DENIED, and the link and its target stay as they were.
            const NoFollowScope noLinks;
            for (const char* name : {"Mailbox.inv", "dangling"}) {
                CSaveFile save;
                EXPECT_FALSE(save.Open(t.Win(name), kSave)) << name;
                EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << name;
                CFile read;
                EXPECT_FALSE(read.Open(t.Win(name), CFile::modeRead)) << name;
                CFile create;
                EXPECT_FALSE(create.Open(t.Win(name), CFile::modeCreate | CFile::modeWrite)) << name;
            }
            // A file itself is saved as ever.
            CSaveFile save(t.Win("plain"), kSave);
            // A plain new file is saved normally inside the scope.
            save.Write("new", 3);
            save.Commit();
        }
        EXPECT_EQ(t.Get("victim"), "the user's file");
        EXPECT_EQ(t.Get("plain"), "new");
        // Both links are still present and no temporary is left.
        EXPECT_EQ(t.List(), (std::vector<std::string>{"Mailbox.inv", "dangling", "plain", "victim"}));
        // Destroying the scope object turns the scope off.
        EXPECT_FALSE(NoFollowScope::Active());
        // Without the scope the save goes where the link leads.
        CSaveFile save(t.Win("Mailbox.inv"), kSave);
        // Outside the scope the save follows the link, so "victim" gets the new content and
        // Mailbox.inv stays a link.
        save.Write("through", 7);
        save.Commit();
        EXPECT_EQ(t.Get("victim"), "through");
    }
}

// Names that are not one entry of the folder, and a missing one without create.
TEST(AtomicFile, SaveInAFolderRefusesOtherNames)
{
    struct Case { const char* name; std::string entry; bool create; DWORD want; };
    const Case cases[] = {
        {"empty", "", true, ERROR_INVALID_NAME},
        {"a path", "sub/Goal.dgn", true, ERROR_INVALID_NAME},
        {"dot", ".", true, ERROR_INVALID_NAME},
        {"dot dot", "..", true, ERROR_INVALID_NAME},
        {"missing, not created", "Goal.dgn", false, ERROR_FILE_NOT_FOUND},
    };
    for (const Case& c : cases) {
        TestFolder t;
        t.MakeFolder("sub");
        const int folder = ::open(t.Linux().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(folder, 0);
        AtomicFile save;
        // Each refused name leaves the save unopened and creates nothing in the folder or inside
        // "sub".
        EXPECT_EQ(save.Begin(folder, c.entry, c.create, false), c.want) << c.name;
        EXPECT_FALSE(save.IsOpen()) << c.name;
        ::close(folder);
        EXPECT_EQ(t.List(), std::vector<std::string>{"sub"}) << c.name;
        EXPECT_EQ(t.List("sub"), std::vector<std::string>{}) << c.name;
    }
}

// A commit whose flush is left to the caller puts the content in place the
// same way, under either kind of new content.
TEST(AtomicFile, CommitWithTheFlushLeftToTheCaller)
{
    for (const bool named : {false, true}) {
        NamedTemporaries mode(named);
        for (const bool exists : {false, true}) {
            TestFolder t;
            if (exists) t.Put("Goal.dgn", "old");
            AtomicFile save;
            ASSERT_EQ(save.Begin(t.Linux("Goal.dgn"), true, false), ERROR_SUCCESS);
            ASSERT_EQ(save.Write("new", 3), ERROR_SUCCESS);
            // With Flush::byCaller the caller syncs afterwards through SyncFileSystem on the
            // folder. The content and listing must then match a normal commit, with or without an
            // existing target.
            EXPECT_EQ(save.Commit(false, AtomicFile::Flush::byCaller), ERROR_SUCCESS);
            const int folder = ::open(t.Linux().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            EXPECT_EQ(AtomicFile::SyncFileSystem(folder), ERROR_SUCCESS);
            ::close(folder);
            EXPECT_EQ(t.Get("Goal.dgn"), "new") << named << exists;
            EXPECT_EQ(t.List(), std::vector<std::string>{"Goal.dgn"}) << named << exists;
        }
    }
}
