/*
 * Tests FolderLock, a timed shared or exclusive lock kept through a lock file, and KeptFile, which
 * holds on to a file's state so it can be put back after a save. The lock tests cover mode
 * conflicts and timeouts within one process and hand-over to a waiting child when the holder lets
 * go. They also check that an interrupted process leaves no lock file and that a symbolic link in
 * the lock file's place is refused. Each test works in its own TestFolder and reads its listing to
 * see which files were left behind.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "CSaveFile.h"
#include "FileTestSupport.h"
#include "FolderLock.h"
#include "InterruptWatch.h"
#include "KeptFile.h"

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed whole milliseconds on the monotonic clock, used to bound how long a refused Lock waited.
long long MsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Names the mode in trace messages; any mode other than shared reads as exclusive.
const char* Name(FolderLock::Mode mode) { return mode == FolderLock::shared ? "shared" : "exclusive"; }

}  // namespace

TEST(FolderLock, ModesExcludeEachOther)
{
    TestFolder folder;
    const std::string lockPath = folder.Win("x.lock");
    struct Case { FolderLock::Mode held, wanted; bool granted; };
    const Case cases[] = {
        {FolderLock::shared, FolderLock::shared, true},
        {FolderLock::shared, FolderLock::exclusive, false},
        {FolderLock::exclusive, FolderLock::shared, false},
        {FolderLock::exclusive, FolderLock::exclusive, false},
    };
    // Each row takes the held mode with a 1000 ms limit, then tries the wanted mode with 100 ms.
    // Only two shared locks can coexist.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << Name(c.held) << " then " << Name(c.wanted));
        FolderLock first, second;
        ASSERT_TRUE(first.Lock(lockPath.c_str(), c.held, 1000));
        // While the lock is held, the lock file is the only entry in the folder.
        EXPECT_EQ(folder.List(), std::vector<std::string>{"x.lock"});
        const Clock::time_point start = Clock::now();
        // The last error is cleared so the check below proves that the refused Lock set
        // ERROR_LOCK_VIOLATION.
        SetLastError(0);
        EXPECT_EQ(second.Lock(lockPath.c_str(), c.wanted, 100), c.granted);
        EXPECT_EQ(second.IsLocked(), c.granted);
        if (!c.granted) {
            // It waited its time and no longer.
            EXPECT_EQ(GetLastError(), ERROR_LOCK_VIOLATION);
            // A refused Lock spent its full 100 ms timeout, yet returned well before 3 seconds.
            EXPECT_GE(MsSince(start), 100);
            EXPECT_LT(MsSince(start), 3000);
        }
        first.Unlock();
        EXPECT_FALSE(first.IsLocked());
        if (!c.granted) {
            // Once the first holder has unlocked, the same request succeeds within its 100 ms.
            EXPECT_TRUE(second.Lock(lockPath.c_str(), c.wanted, 100));
        }
        second.Unlock();
        // The last to let go removes the lock file.
        EXPECT_TRUE(folder.List().empty());
    }
}

TEST(FolderLock, AnotherProcessWaitsAndHoldsTheFileThatIsThere)
{
    TestFolder folder;
    const std::string lockPath = folder.Win("x.lock");
    // The child waits for this process, which removes the file it waits on:
    // the lock it then holds must still keep others out. (The lock is taken
    // after the fork: a child shares the locks its parent held.)
    const pid_t pid = ::fork();
    // The child starts 100 ms late, finds the parent's exclusive lock and waits for up to 5 s.
    // Exit 1 means it never got the lock.
    if (pid == 0) {
        ::usleep(100000);
        FolderLock mine;
        if (!mine.Lock(lockPath.c_str(), FolderLock::exclusive, 5000)) ::_exit(1);
        ::sleep(1);
        ::_exit(0);
    }
    ASSERT_GT(pid, 0);
    FolderLock held;
    ASSERT_TRUE(held.Lock(lockPath.c_str(), FolderLock::exclusive));
    ::usleep(300000);
    // Unlocking as the last holder removes the lock file while the child is still waiting on it.
    held.Unlock();
    ::usleep(300000);
    FolderLock probe;
    // 300 ms later the child is holding the lock for its one second, so a shared probe is refused
    // even though the file it waited on was removed.
    EXPECT_FALSE(probe.Lock(lockPath.c_str(), FolderLock::shared, 100));
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // With the child gone the lock is free again, and unlocking leaves the folder empty.
    EXPECT_TRUE(probe.Lock(lockPath.c_str(), FolderLock::shared, 100));
    probe.Unlock();
    EXPECT_TRUE(folder.List().empty());
}

TEST(FolderLock, AnInterruptLeavesNoLockFile)
{
    // Threads that take and let go one folder's lock, shared and exclusive,
    // interrupted at moments spread over their first milliseconds: whatever
    // each held or was taking, the lock file goes with the process.
    TestFolder folder;
    const std::string lockPath = folder.Win("x.lock");
    std::vector<std::string> failures;
    // Sixty runs spread the interrupt from 0 to 59 × 250 µs = 14.75 ms after the child reports
    // ready, so it lands at different points of taking and releasing.
    for (int run = 0; run < 60; ++run) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::alarm(20);  // a watcher that never ends it fails the run, not the whole test
            // The watcher is installed before the ready byte is written, so the SIGINT sent after
            // the parent reads that byte reaches a child that is already watching.
            WatchInterrupts();
            (void)!::write(ready[1], "r", 1);
            std::vector<std::thread> threads;
            for (int t = 0; t < 4; ++t)
                threads.emplace_back([&lockPath, t] {
                    for (int i = 0;; ++i) {
                        FolderLock lock;
                        // One lock in three is exclusive, namely when (i + t) % 3 is 0. The result
                        // is ignored because the threads only need to contend.
                        lock.Lock(lockPath.c_str(), (i + t) % 3 ? FolderLock::shared : FolderLock::exclusive, 1000);
                    }
                });
            // The threads never end, so the child leaves only through the interrupt or the alarm.
            for (std::thread& thread : threads) thread.join();
            ::_exit(0);
        }
        ASSERT_GT(pid, 0);
        char byte = 0;
        ::close(ready[1]);
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        ::usleep(static_cast<useconds_t>(run * 250));
        ::kill(pid, SIGINT);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        const std::vector<std::string> left = folder.List();
        // An interrupted child must exit normally with status 130. The alarm or a crash shows as
        // an abnormal status, and any listed name is a leftover lock file.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 130 || !left.empty())
            failures.push_back("run " + std::to_string(run) + ": status " + std::to_string(status) + ", " +
                               std::to_string(left.size()) + " file(s) left");
        // Leftovers are removed so that each run starts from an empty folder.
        for (const std::string& name : left) ::unlink(folder.Linux(name).c_str());
    }
    // Failures are collected rather than asserted, so every run executes and all of them are
    // reported together.
    EXPECT_TRUE(failures.empty()) << testing::PrintToString(failures);
}

TEST(FolderLock, RefusesALinkAsLockFile)
{
    TestFolder folder;
    folder.MakeFolder("elsewhere");
    // x.lock is a dangling link into elsewhere. Lock must refuse it and must not create the file
    // the link points to.
    ASSERT_EQ(::symlink(folder.Linux("elsewhere/x.lock").c_str(), folder.Linux("x.lock").c_str()), 0);
    FolderLock lock;
    EXPECT_FALSE(lock.Lock(folder.Win("x.lock").c_str(), FolderLock::exclusive, 100));
    EXPECT_FALSE(folder.Has("elsewhere/x.lock"));
}

TEST(KeptFile, PutsTheOldFileBack)
{
    TestFolder folder;
    // saved defaults to true; the last two rows never save, which tests Restore when the file was
    // not replaced.
    struct Case { const char* name; bool existed; bool restore; bool saved = true; };
    const Case cases[] = {
        {"restored", true, true},
        {"forgotten", true, false},
        {"missing, restored", false, true},
        {"missing, forgotten", false, false},
        {"never replaced, restored", true, true, false},
        {"never made, restored", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(folder.Linux("t.set").c_str());
        if (c.existed) folder.Put("t.set", "old");
        const std::string path = folder.Win("t.set");
        {
            KeptFile kept;
            // Keep succeeds even when t.set does not exist, so a missing file can be restored as
            // missing.
            ASSERT_TRUE(kept.Keep(path.c_str()));
            if (c.saved) {
                ASSERT_TRUE(SaveFileWhole(path.c_str(), "new content", 11));
            }
            if (c.restore) {
                EXPECT_TRUE(kept.Restore());
                EXPECT_FALSE(kept.Restore());  // nothing kept any more
            }
        }
        // Without Restore the saved content stays. With it, the file goes back to 'old', or is
        // gone if there was none before.
        if (!c.restore) {
            EXPECT_EQ(folder.Get("t.set"), "new content");
        } else if (c.existed) {
            EXPECT_EQ(folder.Get("t.set"), "old");
        } else {
            EXPECT_FALSE(folder.Has("t.set"));
        }
        // No other name is left.
        EXPECT_EQ(folder.List(), folder.Has("t.set") ? std::vector<std::string>{"t.set"} : std::vector<std::string>{});
    }
}
