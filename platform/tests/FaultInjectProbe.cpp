// A small program for the tests of the fault injector (FaultInject.cpp) and
// of its driver (host/tests/FaultRuns.cmake).
//   calls FOLDER    a known series of counted calls (and some that are not
//                   counted), each named on standard error when it fails
//                   (exit 1); then runs itself as a child ("child FOLDER"),
//                   which must not be injected
//   save FILE TEXT  saves TEXT as FILE with the platform's atomic writer
//   careless FILE TEXT  writes TEXT over FILE in place, errors ignored
//   print FILE TEXT     saves, then says "saved FILE" on standard output; a
//                       failed save or print is told (exit 1)
//   print-careless FILE TEXT  the same, a failed print not told
//   quiet FILE TEXT     saves and says "saved FILE", a failed save not told
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "AtomicFile.h"
#include "FailureCause.h"

extern char** environ;

namespace {

int Fail(const std::string& step)
{
    fprintf(stderr, "probe: %s: %s\n", step.c_str(), strerror(errno));
    return 1;
}

int Calls(const std::string& folder)
{
    const std::string sub = folder + "/sub";
    if (::mkdir(sub.c_str(), 0755) != 0) return Fail("mkdir sub");
    const int fd = ::open((sub + "/a").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return Fail("open a");
    char one[] = "one\n";
    iovec parts[] = {{one, 4}};
    if (::write(fd, one, 4) != 4) return Fail("write a");
    if (::pwrite(fd, one, 4, 4) != 4) return Fail("pwrite a");
    if (::writev(fd, parts, 1) != 4) return Fail("writev a");
    if (::pwritev(fd, parts, 1, 12) != 4) return Fail("pwritev a");
    if (::ftruncate(fd, 12) != 0) return Fail("ftruncate a");
    if (::fsync(fd) != 0) return Fail("fsync a");
    if (::fdatasync(fd) != 0) return Fail("fdatasync a");
    if (::rename((sub + "/a").c_str(), (sub + "/b").c_str()) != 0) return Fail("rename a b");
    if (::link((sub + "/b").c_str(), (sub + "/c").c_str()) != 0) return Fail("link b c");
    const int folderFd = ::open(sub.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) return Fail("open sub");
    if (::mkdirat(folderFd, "d", 0755) != 0) return Fail("mkdirat d");
    if (::renameat(folderFd, "d", folderFd, "e") != 0) return Fail("renameat d e");
    if (::fsync(folderFd) != 0) return Fail("fsync sub");
    const int copy = ::openat(folderFd, "f", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (copy < 0) return Fail("openat f");
    off_t from = 0;
    if (::sendfile(copy, fd, &from, 4) != 4) return Fail("sendfile f");
    ::close(copy);
    if (::truncate((sub + "/c").c_str(), 4) != 0) return Fail("truncate c");
    const int made = ::creat((sub + "/g").c_str(), 0644);
    if (made < 0) return Fail("creat g");
    ::close(made);
    FILE* stream = ::fopen((sub + "/h").c_str(), "we");
    if (stream == nullptr) return Fail("fopen h");
    fclose(stream);
    DIR* listing = ::opendir(sub.c_str());
    if (listing == nullptr) return Fail("opendir sub");
    closedir(listing);
    if (::unlink((sub + "/c").c_str()) != 0) return Fail("unlink c");
    if (::unlinkat(folderFd, "g", 0) != 0) return Fail("unlinkat g");
    if (::unlinkat(folderFd, "e", AT_REMOVEDIR) != 0) return Fail("unlinkat e");
    if (::remove((sub + "/h").c_str()) != 0) return Fail("remove h");
    if (::mkdir((sub + "/i").c_str(), 0755) != 0) return Fail("mkdir i");
    if (::rmdir((sub + "/i").c_str()) != 0) return Fail("rmdir i");
    const int top = ::open((folder + "/top.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (top < 0) return Fail("open top");
    if (::write(top, one, 4) != 4) return Fail("write top");
    ::close(top);
    ::close(folderFd);
    ::close(fd);

    // Not counted: a pipe, a socket, a device, a FIFO, a file in memory, what
    // /proc makes up, and an open of a file that is not there.
    int pipeFds[2];
    if (::pipe(pipeFds) != 0 || ::write(pipeFds[1], one, 4) != 4) return Fail("write pipe");
    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets) != 0 || ::write(sockets[0], one, 4) != 4)
        return Fail("write socket");
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0 || ::write(null, one, 4) != 4) return Fail("write null");
    const int memory = ::memfd_create("probe", MFD_CLOEXEC);
    if (memory < 0 || ::write(memory, one, 4) != 4 || ::ftruncate(memory, 2) != 0) return Fail("write memory");
    if (::mkfifo((folder + "/fifo").c_str(), 0644) != 0) return Fail("mkfifo");
    const int fifo = ::open((folder + "/fifo").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fifo < 0 || ::write(fifo, one, 4) != 4) return Fail("write fifo");
    if (::open("/proc/self/status", O_RDONLY | O_CLOEXEC) < 0) return Fail("open /proc/self/status");
    if (::open((sub + "/missing").c_str(), O_RDONLY | O_CLOEXEC) >= 0 || errno != ENOENT)
        return Fail("open missing");

    // A child: not injected, its environment without the injector's variables.
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return Fail("readlink /proc/self/exe");
    self[length] = '\0';
    const std::string childArg = "child";
    char* argv[] = {self, const_cast<char*>(childArg.c_str()), const_cast<char*>(folder.c_str()),
                    nullptr};
    pid_t pid;
    if (::posix_spawn(&pid, self, nullptr, nullptr, argv, environ) != 0) return Fail("spawn child");
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "probe: the child failed (status %d)\n", status);
        return 1;
    }
    return 0;
}

int Child(const std::string& folder)
{
    for (const char* name : {"VELMORA_FAULT_AT", "VELMORA_FAULT_ERRNO", "VELMORA_FAULT_CALLS", "VELMORA_FAULT_COUNT",
                             "VELMORA_FAULT_UNDER"})
        if (getenv(name)) {
            fprintf(stderr, "probe child: %s is set\n", name);
            return 1;
        }
    const char* preload = getenv("LD_PRELOAD");
    if (preload && strstr(preload, "faultinject")) {
        fprintf(stderr, "probe child: LD_PRELOAD still holds %s\n", preload);
        return 1;
    }
    if (::mkdir((folder + "/child").c_str(), 0755) != 0) return Fail("child mkdir");
    const int fd = ::open((folder + "/child/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, "child\n", 6) != 6 || ::fsync(fd) != 0) return Fail("child write");
    ::close(fd);
    return 0;
}

int Save(const std::string& file, const std::string& text, bool told = true)
{
    AtomicFile save;
    DWORD result = save.Begin(file, true, false);
    if (result == ERROR_SUCCESS) result = save.Write(text.data(), text.size());
    if (result == ERROR_SUCCESS) result = save.Commit();
    if (result != ERROR_SUCCESS && told) {
        fprintf(stderr, "probe: cannot save %s: %s\n", file.c_str(), DescribeSystemError(result).c_str());
    }
    return result == ERROR_SUCCESS ? 0 : 1;
}

// Says the save on standard output; false when that failed and is told.
bool Say(const std::string& file, bool told)
{
    const bool said = printf("saved %s\n", file.c_str()) >= 0 && fflush(stdout) == 0;
    if (!said && told) {
        fprintf(stderr, "probe: standard output: %s\n", strerror(errno));
        return false;
    }
    return true;
}

int Careless(const std::string& file, const std::string& text)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return Fail("open " + file);
    for (const char c : text) (void)!::write(fd, &c, 1);
    ::close(fd);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "calls" && argc == 3) return Calls(argv[2]);
    if (mode == "child" && argc == 3) return Child(argv[2]);
    if (mode == "save" && argc == 4) return Save(argv[2], argv[3]);
    if (mode == "careless" && argc == 4) return Careless(argv[2], argv[3]);
    if ((mode == "print" || mode == "print-careless") && argc == 4) {
        if (Save(argv[2], argv[3]) != 0) return 1;
        return Say(argv[2], mode == "print") ? 0 : 1;
    }
    if (mode == "quiet" && argc == 4) {
        (void)Save(argv[2], argv[3], false);
        return Say(argv[2], true) ? 0 : 1;
    }
    fprintf(stderr, "usage: %s calls FOLDER | save|careless|print|print-careless|quiet FILE TEXT\n", argv[0]);
    return 2;
}
