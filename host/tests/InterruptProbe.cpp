// interrupt_probe PATH DELAY_MS COMMAND...: runs COMMAND with the default
// signal dispositions, waits until PATH exists ("%p" in it stands for the
// child's process id; at most 120 s), waits DELAY_MS more, sends the child
// SIGINT and prints how it ended: "exit N" or "signal N", then " after MS ms"
// (from the start), after "ended before the signal: " when it had ended by
// then. Exit status 0; 1 when PATH never appeared (the child is then killed).
// PATH "-": the wait is for the child to have started, that is to block
// SIGINT on its first thread (at most 5 s; a program that never blocks it
// is signalled then). DELAY_MS -1: no signal, the child runs to its end.
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

extern char** environ;

namespace {

// True when the process's first thread blocks SIGINT.
bool BlocksInterrupt(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("SigBlk:", 0) == 0) return (std::strtoull(line.c_str() + 7, nullptr, 16) >> (SIGINT - 1)) & 1;
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: interrupt_probe PATH DELAY_MS COMMAND...\n");
        return 2;
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[3], nullptr, &attributes, argv + 3, environ) != 0) {
        std::perror(argv[3]);
        return 2;
    }
    const int delay = std::atoi(argv[2]);
    std::string path = argv[1];
    for (size_t at = 0; (at = path.find("%p", at)) != std::string::npos;) path.replace(at, 2, std::to_string(pid));
    struct stat st;
    bool seen = false;
    int status = 0;
    bool ended = false;
    const bool started = path == "-";
    for (int i = 0; i < (started ? 5000 : 12000) && !seen && delay >= 0; ++i) {
        seen = started ? BlocksInterrupt(pid) : ::stat(path.c_str(), &st) == 0;
        if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(started ? 1 : 10));
        if (!seen && ::waitpid(pid, &status, WNOHANG) == pid) {
            if (!started) {
                std::printf("ended before %s appeared: status %d\n", path.c_str(), status);
                return 1;
            }
            ended = true;
            break;
        }
    }
    if (!seen && !started && delay >= 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        std::printf("%s never appeared\n", path.c_str());
        return 1;
    }
    bool late = false;
    if (!ended) {
        if (delay >= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            // Ended already: the signal would come too late.
            late = ::waitpid(pid, &status, WNOHANG) == pid;
            if (!late) ::kill(pid, SIGINT);
        }
        if (!late) ::waitpid(pid, &status, 0);
    }
    if (late) std::printf("ended before the signal: ");
    const long ms = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    if (WIFEXITED(status)) std::printf("exit %d after %ld ms\n", WEXITSTATUS(status), ms);
    else std::printf("signal %d after %ld ms\n", WTERMSIG(status), ms);
    return 0;
}
