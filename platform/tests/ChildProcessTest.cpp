// Child processes: full path only, environment, pipes, time-outs, kill, exit
// status; a child that goes away never takes the caller with it.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "FailureCause.h"

namespace {

// Collects lines until ReadLine stops answering Ok, each read waiting up to 5 s with a 64 KiB
// bound. A last part without LF is not collected.
std::vector<std::string> Lines(CChildProcess& child)
{
    std::vector<std::string> lines;
    std::string line;
    while (child.ReadLine(line, 5000, 1 << 16) == ChildRead::Ok) lines.push_back(line);
    return lines;
}

}  // namespace

TEST(ChildProcess, StartRefusals)
{
    struct Case {
        const char* name;
        std::string program;
        std::string folder;
        const char* reason;
    };
    // The program must be an absolute path. Beyond that, the reason carries the system's error
    // text: /etc/passwd exists but cannot be executed. A relative working folder is refused too.
    const Case cases[] = {
        {"bare name", "cat", "", "absolute"},
        {"relative path", "bin/cat", "", "absolute"},
        {"empty", "", "", "absolute"},
        {"missing program", "/nonexistent/velmora-python3", "", "No such file"},
        {"not a program", "/etc/passwd", "", "Permission denied"},
        {"relative folder", "/bin/cat", "tmp", "folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The failure cause is process-wide, so it is cleared first to keep an earlier reason from
        // matching.
        ClearFailureCause();
        CChildProcess child;
        ChildProcessOptions options;
        options.folder = c.folder;
        EXPECT_FALSE(child.Start(c.program, options));
        EXPECT_FALSE(child.IsStarted());
        EXPECT_NE(GetFailureCause().reason.find(c.reason), std::string::npos) << GetFailureCause().reason;
        std::string line;
        // After a failed start, a read gives Failed at once and a write fails.
        EXPECT_EQ(child.ReadLine(line, 0, 100), ChildRead::Failed);
        EXPECT_FALSE(child.Write("x\n", 100));
    }
}

TEST(ChildProcess, PipesEnvironmentAndStatus)
{
    ::setenv("VELMORA_CHILD_GONE", "1", 1);
    ::setenv("VELMORA_CHILD_KEPT", "kept", 1);
    ::setenv("VELMORA_CHILD_REPLACED", "old", 1);
    // The three variables are set in this process. The child loses the GONE one, inherits KEPT,
    // gets REPLACED overwritten and NEW added, and ${...-unset} prints "unset" only for a missing
    // variable.
    struct Case {
        const char* name;
        std::string program;
        std::vector<std::string> arguments;
        std::string input;
        ChildErrorOutput errors;
        std::vector<std::string> expected;
        int status;
    };
    // cat gets "last" without LF, so Lines stops before it. A shell killed by a signal reports 128
    // plus the signal number.
    const Case cases[] = {
        {"lines back", "/bin/cat", {}, "one\ntwo\n\nlast", ChildErrorOutput::Discard, {"one", "two", ""}, 0},
        {"exit status", "/bin/sh", {"-c", "echo out; exit 3"}, "", ChildErrorOutput::Discard, {"out"}, 3},
        {"error output discarded", "/bin/sh", {"-c", "echo err >&2; echo out"}, "", ChildErrorOutput::Discard,
         {"out"}, 0},
        {"error output with the output", "/bin/sh", {"-c", "echo err >&2; echo out"}, "", ChildErrorOutput::ToOutput,
         {"err", "out"}, 0},
        {"environment", "/bin/sh",
         {"-c", "echo \"${VELMORA_CHILD_GONE-unset} $VELMORA_CHILD_KEPT $VELMORA_CHILD_REPLACED $VELMORA_CHILD_NEW\""},
         "", ChildErrorOutput::Discard, {"unset kept new added"}, 0},
        {"killed by a signal", "/bin/sh", {"-c", "kill -TERM $$"}, "", ChildErrorOutput::Discard, {}, 128 + SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CChildProcess child;
        ChildProcessOptions options;
        options.arguments = c.arguments;
        options.errorOutput = c.errors;
        options.unsetVariables = {"VELMORA_CHILD_GONE"};
        options.setVariables = {"VELMORA_CHILD_REPLACED=new", "VELMORA_CHILD_NEW=added"};
        ASSERT_TRUE(child.Start(c.program, options)) << GetFailureCause().reason;
        if (!c.input.empty()) {
            ASSERT_TRUE(child.Write(c.input, 5000));
        }
        // Closing the input lets cat see end of file and finish.
        child.CloseInput();
        EXPECT_EQ(Lines(child), c.expected);
        int status = -1;
        ASSERT_TRUE(child.Wait(5000, status));
        EXPECT_EQ(status, c.status);
        EXPECT_FALSE(child.IsRunning());
    }
}

TEST(ChildProcess, ReadsEndOrTimeOut)
{
    struct Case {
        const char* name;
        std::string script;
        size_t maxBytes;
        ChildRead first;
        std::string line;
        ChildRead second;
    };
    // A partial line stays buffered rather than returned, and it is dropped at end of file. 100000
    // zero bytes without LF against a bound of 1000 give TooLong, and TooLong again on the next
    // read.
    const Case cases[] = {
        // A silent child: the read gives up, the child still runs.
        {"silent", "sleep 30", 100, ChildRead::TimedOut, "", ChildRead::TimedOut},
        // Half a line stays buffered until its end comes.
        {"half a line", "printf abc; sleep 30", 100, ChildRead::TimedOut, "", ChildRead::TimedOut},
        {"ended", "printf 'abc\\n'", 100, ChildRead::Ok, "abc", ChildRead::Closed},
        {"end without LF", "printf abc", 100, ChildRead::Closed, "", ChildRead::Closed},
        // No end of line within the bound: refused, not kept growing.
        {"too long", "head -c 100000 /dev/zero; sleep 30", 1000, ChildRead::TooLong, "", ChildRead::TooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CChildProcess child;
        ChildProcessOptions options;
        options.arguments = {"-c", c.script};
        ASSERT_TRUE(child.Start("/bin/sh", options));
        // line starts as "x" so that every outcome, even a time-out, is seen to reset it.
        std::string line = "x";
        EXPECT_EQ(child.ReadLine(line, 300, c.maxBytes), c.first);
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(child.ReadLine(line, 100, c.maxBytes), c.second);
        // Kill ends the sleeping shell, and IsRunning is false right after.
        child.Kill();
        EXPECT_FALSE(child.IsRunning());
    }
}

TEST(ChildProcess, ReadToEnd)
{
    struct Case {
        const char* name;
        std::string script;
        size_t maxBytes;
        ChildRead result;
        std::string out;
    };
    // ReadToEnd keeps a last line without LF. On TooLong or TimedOut it leaves out empty rather
    // than partly filled.
    const Case cases[] = {
        {"all", "printf 'a\\nb\\nc'", 100, ChildRead::Ok, "a\nb\nc"},
        {"nothing", "exit 0", 100, ChildRead::Ok, ""},
        {"over the bound", "head -c 5000 /dev/zero", 1000, ChildRead::TooLong, ""},
        {"never ends", "printf a; sleep 30", 100, ChildRead::TimedOut, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CChildProcess child;
        ChildProcessOptions options;
        options.arguments = {"-c", c.script};
        ASSERT_TRUE(child.Start("/bin/sh", options));
        std::string out = "x";
        EXPECT_EQ(child.ReadToEnd(out, 300, c.maxBytes), c.result);
        EXPECT_EQ(out, c.out);
    }
}

TEST(ChildProcess, AChildThatGoesAwayLeavesTheCallerWhole)
{
    // Writing to a child that has ended fails; no SIGPIPE ends this process.
    CChildProcess child;
    ChildProcessOptions options;
    options.arguments = {"-c", "exit 0"};
    ASSERT_TRUE(child.Start("/bin/sh", options));
    int status = -1;
    ASSERT_TRUE(child.Wait(5000, status));
    // The child has ended and been waited for, so a 1 MiB write fails instead of SIGPIPE ending
    // this test.
    EXPECT_FALSE(child.Write(std::string(1 << 20, 'x'), 1000));

    // A child that stops reading: the write gives up at its time-out.
    ChildProcessOptions sleeper;
    sleeper.arguments = {"-c", "sleep 30"};
    // The same object starts a new child after the old one has ended.
    ASSERT_TRUE(child.Start("/bin/sh", sleeper));
    // The sleeping shell never reads, so the pipe fills and the write gives up after 200 ms while
    // the child still runs.
    EXPECT_FALSE(child.Write(std::string(1 << 20, 'x'), 200));
    EXPECT_TRUE(child.IsRunning());

    // Kill: ended at once, status of SIGKILL.
    child.Kill();
    // Wait(0) succeeds right after Kill, and a death by SIGKILL reports 128 + SIGKILL.
    ASSERT_TRUE(child.Wait(0, status));
    EXPECT_EQ(status, 128 + SIGKILL);
    std::string line;
    EXPECT_EQ(child.ReadLine(line, 0, 100), ChildRead::Failed);
    // A start that fails leaves nothing of the child before.
    EXPECT_FALSE(child.Start("/nonexistent/program", sleeper));
    // The failed start dropped the ended child, so the object is not started and has nothing to
    // wait for.
    EXPECT_FALSE(child.IsStarted());
    EXPECT_FALSE(child.Wait(0, status));

    // Destroying a running child's object ends the child.
    int pid = 0;
    {
        CChildProcess running;
        ASSERT_TRUE(running.Start("/bin/sh", sleeper));
        pid = running.GetPid();
        // kill with signal 0 only probes whether the process exists.
        ASSERT_EQ(::kill(pid, 0), 0);
    }
    // A zombie still answers kill(pid, 0), so failure here means the destructor ended the child
    // and reaped it.
    EXPECT_NE(::kill(pid, 0), 0);
}

TEST(ChildProcess, WorkingFolder)
{
    CChildProcess child;
    ChildProcessOptions options;
    options.arguments = {"-c", "pwd"};
    options.folder = "/usr";
    ASSERT_TRUE(child.Start("/bin/sh", options));
    EXPECT_EQ(Lines(child), std::vector<std::string>{"/usr"});
}

// A memory limit holds the child to it: an allocation beyond it fails there,
// the caller untouched.
TEST(ChildProcess, MemoryLimit)
{
    struct Case {
        const char* name;
        unsigned long long limit;
        const char* printed;
    };
    const Case cases[] = {
        {"no limit", 0, "allocated"},
        {"a limit above the need", 1024ull << 20, "allocated"},
        {"a limit below the need", 100ull << 20, "refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CChildProcess child;
        ChildProcessOptions options;
        // Python asks for 200 MiB and prints whether it got it. A limit of 0 means no limit, 1024
        // MiB allows the allocation, and 100 MiB makes it raise MemoryError.
        options.arguments = {"-c",
                             "try:\n b = bytearray(200 << 20)\n print('allocated')\n"
                             "except MemoryError:\n print('refused')\n"};
        options.memoryLimit = c.limit;
        ASSERT_TRUE(child.Start("/usr/bin/python3", options)) << GetFailureCause().reason;
        std::string printed;
        EXPECT_EQ(child.ReadToEnd(printed, 60000, 4096), ChildRead::Ok);
        EXPECT_EQ(printed, std::string(c.printed) + "\n");
        int status = -1;
        ASSERT_TRUE(child.Wait(10000, status));
        // The refused allocation is caught inside the child, so the child exits 0 in every case.
        EXPECT_EQ(status, 0);
    }
}
