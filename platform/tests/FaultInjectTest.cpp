// The fault injector preloaded into a probe program as built: which calls it
// counts, which one it fails and how, what it writes at exit, and that the
// probe's child runs without it.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TestFolder.h"

// Read only to copy the test's own environment into each probe's, minus the variables the cases
// set themselves.
extern char** environ;

namespace {

// One probe's outcome; status stays -1 unless the probe was started and exited normally.
struct ProbeRun {
    int status = -1;
    std::string err;
    std::string count;  // the count file; empty when none was written
};

// Starts the probe's "calls" under the injector with the given variables
// ("NAME=value") in the folder: its process, or -1 with why in err.
pid_t StartProbe(const TestFolder& folder, const std::vector<std::string>& variables, std::string& err)
{
    // The probe gets the test's environment without any injector variables or LD_PRELOAD, so only
    // the variables built below and the case's own reach it.
    std::vector<std::string> environment;
    std::string asan = "verify_asan_link_order=0";
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // rfind(prefix, 0) == 0 is a prefix test.
        if (entry.rfind("VELMORA_FAULT_", 0) == 0 || entry.rfind("LD_PRELOAD=", 0) == 0) continue;
        if (entry.rfind("ASAN_OPTIONS=", 0) == 0) {
            // substr(13) skips "ASAN_OPTIONS=", and the test's own options come first:
            // "ASAN_OPTIONS=detect_leaks=0" becomes "detect_leaks=0:verify_asan_link_order=0". The
            // check is turned off so a sanitized probe accepts a library preloaded ahead of its
            // runtime.
            asan = entry.substr(13) + ":" + asan;
            continue;
        }
        environment.push_back(entry);
    }
    environment.push_back("ASAN_OPTIONS=" + asan);
    environment.push_back(std::string("LD_PRELOAD=") + FAULTINJECT);
    // Every run asks for a count file in the test folder; the cases that expect none rely on the
    // injector refusing its variables before writing it.
    environment.push_back("VELMORA_FAULT_COUNT=" + folder.Linux("count.txt"));
    // The case's variables go last, after the ones every run gets.
    environment.insert(environment.end(), variables.begin(), variables.end());
    std::vector<char*> envp;
    // envp points into the strings of environment, which must stay alive and unchanged until
    // posix_spawn returns.
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    // Only work is made here; the probe makes sub inside it, which gives the alias link its
    // target.
    std::filesystem::create_directory(folder.Linux("work"));
    const std::string errFile = folder.Linux("err.txt");
    std::string probe = PROBE;
    std::string mode = "calls";
    std::string work = folder.Linux("work");
    char* argv[] = {probe.data(), mode.data(), work.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output is thrown away; standard error goes to err.txt, which the cases compare
    // exactly.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    // posix_spawn returns its error number instead of setting errno, hence strerror(spawned).
    const int spawned = posix_spawn(&pid, PROBE, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        err = std::string("cannot start the probe: ") + strerror(spawned);
        return -1;
    }
    return pid;
}

// Waits for the probe started in folder and reads what it left.
ProbeRun FinishProbe(const TestFolder& folder, pid_t pid, const std::string& err)
{
    ProbeRun run;
    // A probe that never started keeps status -1, and its err holds the reason, so the row fails
    // on both checks.
    if (pid < 0) {
        run.err = err;
        return run;
    }
    int status = 0;
    // A probe killed by a signal keeps status -1.
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    run.err = folder.Get("err.txt");
    if (std::filesystem::exists(folder.Linux("count.txt"))) run.count = folder.Get("count.txt");
    return run;
}

// The probe's counted calls, in order: the step its message names and the
// call's line in the count file (W: the work folder).
struct Step {
    const char* name;
    const char* line;
};
// Must follow the order of the probe's counted calls: step n is kSteps[n - 1], and
// VELMORA_FAULT_AT=n fails it. pwrite, writev, pwritev and sendfile all count as write, and creat,
// fopen and opendir as open.
const Step kSteps[] = {
    {"mkdir sub", "mkdir W/sub"},
    {"open a", "open W/sub/a"},
    {"write a", "write W/sub/a"},
    {"pwrite a", "write W/sub/a"},
    {"writev a", "write W/sub/a"},
    {"pwritev a", "write W/sub/a"},
    {"ftruncate a", "truncate W/sub/a"},
    {"fsync a", "fsync W/sub/a"},
    {"fdatasync a", "fsync W/sub/a"},
    {"rename a b", "rename W/sub/a -> W/sub/b"},
    {"link b c", "link W/sub/b -> W/sub/c"},
    {"open sub", "open W/sub"},
    {"mkdirat d", "mkdir W/sub/d"},
    {"renameat d e", "rename W/sub/d -> W/sub/e"},
    {"fsync sub", "fsync W/sub"},
    {"openat f", "open W/sub/f"},
    {"sendfile f", "write W/sub/f"},
    {"truncate c", "truncate W/sub/c"},
    {"creat g", "open W/sub/g"},
    {"fopen h", "open W/sub/h"},
    {"opendir sub", "open W/sub"},
    {"unlink c", "unlink W/sub/c"},
    {"unlinkat g", "unlink W/sub/g"},
    {"unlinkat e", "unlink W/sub/e"},
    {"remove h", "unlink W/sub/h"},
    {"mkdir i", "mkdir W/sub/i"},
    {"rmdir i", "unlink W/sub/i"},
    {"open top", "open W/top.txt"},
    {"write top", "write W/top.txt"},
};
// 29 steps.
constexpr int kStepCount = static_cast<int>(sizeof kSteps / sizeof kSteps[0]);

// The search resumes after the inserted text, so a W inside the substituted path is left alone.
// For example, "mkdir W/sub" with W as "/r/work" gives "mkdir /r/work/sub".
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The count file of a run that made the calls steps (1-based numbers) and stopped after the last.
std::string CountOf(const std::vector<int>& steps, const std::string& work)
{
    // The first line is the number of calls; each call line is numbered by its place in the count,
    // not by its step. {10, 14} gives "2", then "1 rename .../sub/a -> .../sub/b", then "2 rename
    // .../sub/d -> .../sub/e".
    std::string text = std::to_string(steps.size()) + "\n";
    int n = 0;
    for (const int step : steps) text += std::to_string(++n) + " " + Replace(kSteps[step - 1].line, "W", work) + "\n";
    return text;
}

// Both ends included; empty when first > last.
std::vector<int> Range(int first, int last)
{
    std::vector<int> steps;
    for (int i = first; i <= last; ++i) steps.push_back(i);
    return steps;
}

TEST(FaultInject, CountsAndFailsTheNamedCall)
{
    struct Case {
        std::string name;
        std::vector<std::string> variables;  // "F/" stands for the test's folder
        int status;
        std::string err;           // exact standard error
        std::vector<int> counted;  // the steps the count file lists
        bool childRan;
        bool countWritten = true;  // false: no count file
    };
    // 27, since steps 28 and 29 are the open and write of W/top.txt.
    const int lastInSub = kStepCount - 2;  // the steps after it are on W/top.txt
    // Status 125 with no count file marks variables the injector refuses; status 1 is the probe
    // naming its failed step.
    std::vector<Case> cases = {
        {"clean", {}, 0, "", Range(1, kStepCount), true},
        {"beyond the last call", {"VELMORA_FAULT_AT=" + std::to_string(kStepCount + 1)}, 0, "",
         Range(1, kStepCount), true},
        {"ENOSPC by name", {"VELMORA_FAULT_AT=3", "VELMORA_FAULT_ERRNO=ENOSPC"}, 1,
         "probe: write a: No space left on device\n", Range(1, 3), false},
        {"an errno by number", {"VELMORA_FAULT_AT=8", "VELMORA_FAULT_ERRNO=30"}, 1,
         "probe: fsync a: Read-only file system\n", Range(1, 8), false},
        {"an open with ENOSPC", {"VELMORA_FAULT_AT=2", "VELMORA_FAULT_ERRNO=ENOSPC"}, 1,
         "probe: open a: No space left on device\n", Range(1, 2), false},
        {"an fopen with EACCES", {"VELMORA_FAULT_AT=20", "VELMORA_FAULT_ERRNO=EACCES"}, 1,
         "probe: fopen h: Permission denied\n", Range(1, 20), false},
        {"a truncation with EFBIG", {"VELMORA_FAULT_AT=18", "VELMORA_FAULT_ERRNO=EFBIG"}, 1,
         "probe: truncate c: File too large\n", Range(1, 18), false},
        {"an unlink with EROFS", {"VELMORA_FAULT_AT=22", "VELMORA_FAULT_ERRNO=EROFS"}, 1,
         "probe: unlink c: Read-only file system\n", Range(1, 22), false},
        {"renames only", {"VELMORA_FAULT_AT=2", "VELMORA_FAULT_CALLS=rename"}, 1,
         "probe: renameat d e: Input/output error\n", {10, 14}, false},
        {"flushes and links", {"VELMORA_FAULT_AT=3", "VELMORA_FAULT_CALLS=fsync,link"}, 1,
         "probe: link b c: Input/output error\n", {8, 9, 11}, false},
        {"opens and truncations", {"VELMORA_FAULT_AT=4", "VELMORA_FAULT_CALLS=open,truncate"}, 1,
         "probe: openat f: Input/output error\n", {2, 7, 12, 16}, false},
        {"unlinks only", {"VELMORA_FAULT_AT=3", "VELMORA_FAULT_CALLS=unlink"}, 1,
         "probe: unlinkat e: Input/output error\n", {22, 23, 24}, false},
        {"unlinks counted, none failed", {"VELMORA_FAULT_CALLS=unlink"}, 0, "", {22, 23, 24, 25, 27}, true},
        // The limit: calls under the folders named, links resolved.
        {"under the work folder", {"VELMORA_FAULT_UNDER=F/work"}, 0, "", Range(1, kStepCount), true},
        {"under the folder of the count file", {"VELMORA_FAULT_UNDER=F/"}, 0, "", Range(1, kStepCount), true},
        {"under sub", {"VELMORA_FAULT_UNDER=F/work/sub"}, 0, "", Range(1, lastInSub), true},
        {"under sub, the write on top not failed", {"VELMORA_FAULT_UNDER=F/work/sub", "VELMORA_FAULT_AT=" +
         std::to_string(lastInSub + 1)}, 0, "", Range(1, lastInSub), true},
        // The link leads nowhere until sub is made: the making is not counted.
        {"under sub through a link made before it", {"VELMORA_FAULT_UNDER=F/alias"}, 0, "", Range(2, lastInSub), true},
        {"under two folders", {"VELMORA_FAULT_UNDER=F/none:F/work/sub/"}, 0, "", Range(1, lastInSub), true},
        {"under a folder never made", {"VELMORA_FAULT_UNDER=F/none", "VELMORA_FAULT_AT=1"}, 0, "", {}, true},
        {"under sub, the open of sub failed", {"VELMORA_FAULT_UNDER=F/work/sub", "VELMORA_FAULT_AT=12"}, 1,
         "probe: open sub: Input/output error\n", Range(1, 12), false},
        {"a folder not absolute", {"VELMORA_FAULT_UNDER=work"}, 125,
         "faultinject: VELMORA_FAULT_UNDER holds a folder that is not absolute: work\n", {}, false, false},
        {"unknown errno", {"VELMORA_FAULT_AT=1", "VELMORA_FAULT_ERRNO=EBOGUS"}, 125,
         "faultinject: unknown VELMORA_FAULT_ERRNO: EBOGUS\n", {}, false, false},
        {"unknown kind", {"VELMORA_FAULT_CALLS=write,flush"}, 125,
         "faultinject: unknown kind in VELMORA_FAULT_CALLS (write, link, rename, mkdir, fsync, open, unlink, "
         "truncate): write,flush\n",
         {}, false, false},
        {"no call number", {"VELMORA_FAULT_AT=0"}, 125, "faultinject: VELMORA_FAULT_AT is no call number (1 or more): 0\n",
         {}, false, false},
    };
    // Only the program named is injected; the others pass the variables on.
    const std::string probeName = std::filesystem::path(PROBE).filename().string();
    // Only the file name of PROBE is given, which matches the probe but not its child.
    cases.push_back({"the program named", {"VELMORA_FAULT_AT=1", "VELMORA_FAULT_PROGRAM=" + probeName}, 1,
                     "probe: mkdir sub: Input/output error\n", Range(1, 1), false});
    // The probe is not injected but passes the variables on, so its child finds VELMORA_FAULT_AT
    // and exits 1; 256 is that raw wait status (1 << 8).
    cases.push_back({"another program named", {"VELMORA_FAULT_AT=1", "VELMORA_FAULT_PROGRAM=sh"}, 1,
                     "probe child: VELMORA_FAULT_AT is set\nprobe: the child failed (status 256)\n", {}, false, false});
    // Each call failed in turn, with the default errno.
    for (int at = 1; at <= kStepCount; ++at)
        cases.push_back({"call " + std::to_string(at), {"VELMORA_FAULT_AT=" + std::to_string(at)}, 1,
                         std::string("probe: ") + kSteps[at - 1].name + ": Input/output error\n", Range(1, at), false});

    // The probes run a few at a time; each row in a folder of its own.
    constexpr size_t kAtOnce = 8;
    // Up to 8 probes are started before any is waited for, so they run side by side; each row's
    // folder stays alive until its checks are done.
    for (size_t begin = 0; begin < cases.size(); begin += kAtOnce) {
        const size_t end = std::min(cases.size(), begin + kAtOnce);
        std::vector<std::unique_ptr<TestFolder>> folders;
        std::vector<pid_t> pids;
        // Indexed by i - begin, the row's place in this group, as folders and pids are.
        std::vector<std::string> errs(end - begin);
        for (size_t i = begin; i < end; ++i) {
            Case& c = cases[i];
            folders.push_back(std::make_unique<TestFolder>());
            const TestFolder& folder = *folders.back();
            // The alias points at work/sub before sub exists, so the probe's mkdir of sub is not
            // counted under it, and that row expects Range(2, lastInSub).
            std::filesystem::create_directory_symlink(folder.Linux("work/sub"), folder.Linux("alias"));
            for (std::string& variable : c.variables) {
                // "F/" is replaced only after "=" or ":", so "F/none:F/work/sub/" gets the folder
                // on both paths.
                variable = Replace(variable, "=F/", "=" + folder.Linux() + "/");
                variable = Replace(variable, ":F/", ":" + folder.Linux() + "/");
            }
            // c.variables is changed in place, which is why c is taken by a non-const reference
            // here.
            pids.push_back(StartProbe(folder, c.variables, errs[i - begin]));
        }
        for (size_t i = begin; i < end; ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE(c.name);
            const TestFolder& folder = *folders[i - begin];
            const ProbeRun run = FinishProbe(folder, pids[i - begin], errs[i - begin]);
            // The count file's paths have their links resolved, so the expected lines are built on
            // the real path of the folder.
            char real[PATH_MAX];
            if (realpath(folder.Linux().c_str(), real) == nullptr) {
                ADD_FAILURE() << "no real path of " << folder.Linux();
                continue;
            }
            EXPECT_EQ(run.status, c.status);
            EXPECT_EQ(run.err, c.err);
            // A row refused at the start expects no count file at all, not an empty count.
            if (!c.countWritten)
                EXPECT_EQ(run.count, "");
            else
                EXPECT_EQ(run.count, CountOf(c.counted, std::string(real) + "/work"));
            // The child writes "child\n" to work/child/out only when it runs, so rows whose probe
            // failed before spawning it expect an empty result.
            EXPECT_EQ(folder.Get("work/child/out"), c.childRan ? "child\n" : "");
        }
    }
}

}  // namespace
