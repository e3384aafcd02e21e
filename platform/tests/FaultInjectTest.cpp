// The fault injector preloaded into a probe program as built: which calls it
// counts, which one it fails and how, what it writes at exit, and that the
// probe's child runs without it.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "TestFolder.h"

extern char** environ;

namespace {

struct ProbeRun {
    int status = -1;
    std::string err;
    std::string count;  // the count file; empty when none was written
};

// Runs the probe's "calls" under the injector with the given variables
// ("NAME=value") in the folder.
ProbeRun RunProbe(const TestFolder& folder, const std::vector<std::string>& variables)
{
    std::vector<std::string> environment;
    std::string asan = "verify_asan_link_order=0";
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("VELMORA_FAULT_", 0) == 0 || entry.rfind("LD_PRELOAD=", 0) == 0) continue;
        if (entry.rfind("ASAN_OPTIONS=", 0) == 0) {
            asan = entry.substr(13) + ":" + asan;
            continue;
        }
        environment.push_back(entry);
    }
    environment.push_back("ASAN_OPTIONS=" + asan);
    environment.push_back(std::string("LD_PRELOAD=") + FAULTINJECT);
    environment.push_back("VELMORA_FAULT_COUNT=" + folder.Linux("count.txt"));
    environment.insert(environment.end(), variables.begin(), variables.end());
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    std::filesystem::create_directory(folder.Linux("work"));
    const std::string errFile = folder.Linux("err.txt");
    std::string probe = PROBE;
    std::string mode = "calls";
    std::string work = folder.Linux("work");
    char* argv[] = {probe.data(), mode.data(), work.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    ProbeRun run;
    const int spawned = posix_spawn(&pid, PROBE, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        run.err = std::string("cannot start the probe: ") + strerror(spawned);
        return run;
    }
    int status = 0;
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
const Step kSteps[] = {
    {"mkdir sub", "mkdir W/sub"},
    {"write a", "write W/sub/a"},
    {"pwrite a", "write W/sub/a"},
    {"writev a", "write W/sub/a"},
    {"pwritev a", "write W/sub/a"},
    {"fsync a", "fsync W/sub/a"},
    {"fdatasync a", "fsync W/sub/a"},
    {"rename a b", "rename W/sub/a -> W/sub/b"},
    {"link b c", "link W/sub/b -> W/sub/c"},
    {"mkdirat d", "mkdir W/sub/d"},
    {"renameat d e", "rename W/sub/d -> W/sub/e"},
    {"fsync sub", "fsync W/sub"},
    {"sendfile f", "write W/sub/f"},
};
constexpr int kStepCount = static_cast<int>(sizeof kSteps / sizeof kSteps[0]);

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The count file of a run that made the calls steps (1-based numbers) and stopped after the last.
std::string CountOf(const std::vector<int>& steps, const std::string& work)
{
    std::string text = std::to_string(steps.size()) + "\n";
    int n = 0;
    for (const int step : steps) text += std::to_string(++n) + " " + Replace(kSteps[step - 1].line, "W", work) + "\n";
    return text;
}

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
        std::vector<std::string> variables;
        int status;
        std::string err;           // exact standard error
        std::vector<int> counted;  // the steps the count file lists
        bool childRan;
    };
    std::vector<Case> cases = {
        {"clean", {}, 0, "", Range(1, kStepCount), true},
        {"beyond the last call", {"VELMORA_FAULT_AT=" + std::to_string(kStepCount + 1)}, 0, "",
         Range(1, kStepCount), true},
        {"ENOSPC by name", {"VELMORA_FAULT_AT=2", "VELMORA_FAULT_ERRNO=ENOSPC"}, 1,
         "probe: write a: No space left on device\n", Range(1, 2), false},
        {"an errno by number", {"VELMORA_FAULT_AT=6", "VELMORA_FAULT_ERRNO=30"}, 1,
         "probe: fsync a: Read-only file system\n", Range(1, 6), false},
        {"renames only", {"VELMORA_FAULT_AT=2", "VELMORA_FAULT_CALLS=rename"}, 1,
         "probe: renameat d e: Input/output error\n", {8, 11}, false},
        {"flushes and links", {"VELMORA_FAULT_AT=3", "VELMORA_FAULT_CALLS=fsync,link"}, 1,
         "probe: link b c: Input/output error\n", {6, 7, 9}, false},
        {"unknown errno", {"VELMORA_FAULT_AT=1", "VELMORA_FAULT_ERRNO=EBOGUS"}, 125,
         "faultinject: unknown VELMORA_FAULT_ERRNO: EBOGUS\n", {}, false},
        {"unknown kind", {"VELMORA_FAULT_CALLS=write,flush"}, 125,
         "faultinject: unknown kind in VELMORA_FAULT_CALLS (write, link, rename, mkdir, fsync): write,flush\n", {},
         false},
        {"no call number", {"VELMORA_FAULT_AT=0"}, 125, "faultinject: VELMORA_FAULT_AT is no call number (1 or more): 0\n",
         {}, false},
    };
    // Only the program named is injected; the others pass the variables on.
    const std::string probeName = std::filesystem::path(PROBE).filename().string();
    cases.push_back({"the program named", {"VELMORA_FAULT_AT=1", "VELMORA_FAULT_PROGRAM=" + probeName}, 1,
                     "probe: mkdir sub: Input/output error\n", Range(1, 1), false});
    cases.push_back({"another program named", {"VELMORA_FAULT_AT=1", "VELMORA_FAULT_PROGRAM=sh"}, 1,
                     "probe child: VELMORA_FAULT_AT is set\nprobe: the child failed (status 256)\n", {}, false});
    // Each call failed in turn, with the default errno.
    for (int at = 1; at <= kStepCount; ++at)
        cases.push_back({"call " + std::to_string(at), {"VELMORA_FAULT_AT=" + std::to_string(at)}, 1,
                         std::string("probe: ") + kSteps[at - 1].name + ": Input/output error\n", Range(1, at), false});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        char real[PATH_MAX];
        ASSERT_NE(realpath(folder.Linux().c_str(), real), nullptr);
        const ProbeRun run = RunProbe(folder, c.variables);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.err);
        if (c.status == 125 || c.counted.empty())
            EXPECT_EQ(run.count, "");
        else
            EXPECT_EQ(run.count, CountOf(c.counted, std::string(real) + "/work"));
        EXPECT_EQ(folder.Get("work/child/out"), c.childRan ? "child\n" : "");
    }
}

}  // namespace
