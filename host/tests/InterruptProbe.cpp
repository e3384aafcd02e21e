// interrupt_probe PATH DELAY_MS COMMAND...: runs COMMAND with the default
// signal dispositions, waits until PATH exists ("%p" in it stands for the
// child's process id; at most 120 s), waits DELAY_MS more, sends the child
// SIGINT and prints how it ended: "exit N" or "signal N". Exit status 0; 1
// when PATH never appeared (the child is then killed).
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

extern char** environ;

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
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[3], nullptr, &attributes, argv + 3, environ) != 0) {
        std::perror(argv[3]);
        return 2;
    }
    std::string path = argv[1];
    if (const size_t at = path.find("%p"); at != std::string::npos) path.replace(at, 2, std::to_string(pid));
    struct stat st;
    bool seen = false;
    for (int i = 0; i < 12000 && !seen; ++i) {
        seen = ::stat(path.c_str(), &st) == 0;
        if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        int status = 0;
        if (!seen && ::waitpid(pid, &status, WNOHANG) == pid) {
            std::printf("ended before %s appeared: status %d\n", path.c_str(), status);
            return 1;
        }
    }
    if (!seen) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        std::printf("%s never appeared\n", path.c_str());
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2])));
    ::kill(pid, SIGINT);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status)) std::printf("exit %d\n", WEXITSTATUS(status));
    else std::printf("signal %d\n", WTERMSIG(status));
    return 0;
}
