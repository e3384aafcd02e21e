/*
 * Runs a program as a child through posix_spawn, with pipes on its input and output. The parent's
 * ends are made non-blocking, so every write and read waits in poll against a deadline kept in
 * steady-clock milliseconds. Start resets all state, builds argv and the environment, sets the
 * descriptor and signal attributes, then keeps the parent's pipe ends. Fill appends raw blocks to
 * m_buffer, which ReadLine and ReadToEnd take from. IsRunning, Wait and Kill share m_exited and
 * m_exitStatus through Reaped, so a reaped child's status stays readable; Start and the destructor
 * both clear any previous child through Kill.
 */
#include "ChildProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FailureCause.h"

// The process environment, which Environment uses as the base of the child's.
extern char** environ;

namespace {

long long NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Milliseconds until the deadline, clamped to 0..1000000000 so that it fits poll's int time-out; a
// deadline 2500 ms away gives 2500, and one already passed gives 0, which every caller treats as
// timed out.
int Remaining(long long deadlineMs)
{
    const long long left = deadlineMs - NowMs();
    return left <= 0 ? 0 : left > 1000000000 ? 1000000000 : static_cast<int>(left);
}

// True only for an exact "name=" prefix: "PATH=/bin" matches PATH, but "PATHX=1" does not, because
// the character after the prefix must be '='.
bool NameIs(const char* entry, const std::string& name)
{
    return std::strncmp(entry, name.c_str(), name.size()) == 0 && entry[name.size()] == '=';
}

// The text before the first '='; an entry with no '=' is taken whole, so "HOME" names HOME.
std::string NameOf(const std::string& assignment)
{
    const size_t equals = assignment.find('=');
    return equals == std::string::npos ? assignment : assignment.substr(0, equals);
}

// The caller's environment less what is unset or set again, then the set ones.
std::vector<std::string> Environment(const ChildProcessOptions& options)
{
    std::vector<std::string> out;
    for (char** e = environ; e && *e; ++e) {
        bool drop = false;
        for (const std::string& name : options.unsetVariables) drop = drop || NameIs(*e, name);
        // A set entry drops any inherited variable of that name, but one without '=' is not added
        // back below, so "HOME" in setVariables acts as an unset.
        for (const std::string& set : options.setVariables) drop = drop || NameIs(*e, NameOf(set));
        if (!drop) out.emplace_back(*e);
    }
    for (const std::string& set : options.setVariables)
        if (set.find('=') != std::string::npos) out.push_back(set);
    return out;
}

// A null-terminated array in the argv/envp form; the pointers point into texts, which must stay
// alive and unchanged until posix_spawn has used them.
std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> out;
    for (std::string& t : texts) out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

// Setting -1 after closing lets CloseInput and then ClosePipes run without closing the same
// descriptor twice.
void CloseFd(int& fd)
{
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// SIGPIPE of this thread's writes is held back and dropped, whatever the
// process does with the signal.
class SigpipeGuard {
public:
    // Blocks SIGPIPE for this thread only, and records whether one was already pending so that the
    // destructor leaves that earlier signal alone.
    SigpipeGuard()
    {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        sigpending(&m_pending);
        m_wasPending = sigismember(&m_pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe, &m_old);
    }
    ~SigpipeGuard()
    {
        if (!m_wasPending) {
            sigset_t pipe, now;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            sigpending(&now);
            // A SIGPIPE raised by a write while it was blocked stays pending; sigtimedwait with a
            // zero time-out takes it off before the old mask comes back at the end.
            if (sigismember(&now, SIGPIPE) == 1) {
                const timespec zero{0, 0};
                while (sigtimedwait(&pipe, nullptr, &zero) < 0 && errno == EINTR) {
                }
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }
    SigpipeGuard(const SigpipeGuard&) = delete;
    SigpipeGuard& operator=(const SigpipeGuard&) = delete;

private:
    sigset_t m_old;
    sigset_t m_pending;
    bool m_wasPending = false;
};

}  // namespace

CChildProcess::~CChildProcess()
{
    Kill();
}

bool CChildProcess::Start(const std::string& program, const ChildProcessOptions& options)
{
    // Kill reaps any previous child and closes its pipes; the fields are then reset so that
    // IsRunning and Wait never report the old child's status.
    Kill();
    m_pid = 0;
    m_buffer.clear();
    m_outputEnded = false;
    m_exited = false;
    m_exitStatus = -1;
    if (program.empty() || program[0] != '/') {
        SetFailureCause(CString(program.c_str()), "not an absolute path: nothing is looked up along PATH");
        return false;
    }
    if (!options.folder.empty() && options.folder[0] != '/') {
        SetFailureCause(CString(options.folder.c_str()), "the working folder is not an absolute path");
        return false;
    }
    int input[2], output[2];
    // O_CLOEXEC keeps these ends out of other programs this process runs; the copies dup2 makes
    // onto 0, 1 and 2 in the child do not carry the flag.
    if (::pipe2(input, O_CLOEXEC) != 0) {
        SetFailureCause(CString(program.c_str()), std::strerror(errno));
        return false;
    }
    if (::pipe2(output, O_CLOEXEC) != 0) {
        // errno is saved first, because close may overwrite it.
        const int err = errno;
        ::close(input[0]);
        ::close(input[1]);
        SetFailureCause(CString(program.c_str()), std::strerror(err));
        return false;
    }

    // argv[0] is the program path itself, followed by the caller's arguments.
    std::vector<std::string> argTexts{program};
    argTexts.insert(argTexts.end(), options.arguments.begin(), options.arguments.end());
    std::vector<std::string> envTexts = Environment(options);
    std::vector<char*> argv = Pointers(argTexts);
    std::vector<char*> envp = Pointers(envTexts);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    switch (options.errorOutput) {
    case ChildErrorOutput::Inherit:
        break;
    case ChildErrorOutput::Discard:
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        break;
    case ChildErrorOutput::ToOutput:
        posix_spawn_file_actions_adddup2(&actions, output[1], 2);
        break;
    }
    // After the dup2 copies, every descriptor from 3 up is closed in the child, including the
    // original pipe ends.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (!options.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.folder.c_str());

    // The child starts with no blocked signal and SIGPIPE as default.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    // posix_spawn returns the error number rather than setting errno, which is why
    // strerror(spawned) is used below.
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(input[0]);
    ::close(output[1]);
    // The parent has already closed the child's ends, so a read on output[0] sees end of file once
    // the child closes or exits.
    if (spawned != 0) {
        ::close(input[1]);
        ::close(output[0]);
        SetFailureCause(CString(program.c_str()), std::strerror(spawned));
        return false;
    }
    if (options.memoryLimit) {
        // Set as it starts: what it maps from then on counts against it.
        const rlimit limit{options.memoryLimit, options.memoryLimit};
        if (::prlimit(pid, RLIMIT_AS, &limit, nullptr) != 0) {
            const int err = errno;
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
            ::close(input[1]);
            ::close(output[0]);
            SetFailureCause(CString(program.c_str()), std::string("cannot limit its memory: ") + std::strerror(err));
            return false;
        }
    }
    // The parent keeps the write end of the input and the read end of the output; non-blocking
    // mode makes poll the only place where calls wait.
    m_pid = pid;
    m_input = input[1];
    m_output = output[0];
    ::fcntl(m_input, F_SETFL, ::fcntl(m_input, F_GETFL) | O_NONBLOCK);
    ::fcntl(m_output, F_SETFL, ::fcntl(m_output, F_GETFL) | O_NONBLOCK);
    return true;
}

bool CChildProcess::Write(std::string_view bytes, int timeoutMs)
{
    if (m_input < 0) return false;
    // A negative time-out counts as 0, so only writes that need no waiting can succeed.
    const long long deadline = NowMs() + (timeoutMs < 0 ? 0 : timeoutMs);
    SigpipeGuard guard;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_input, bytes.data() + done, bytes.size() - done);
        // Partial writes are common on a full pipe; the loop resumes from done until every byte is
        // written.
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // Only EAGAIN falls through to poll; a zero-byte write also ends up waiting there.
        if (n < 0 && errno != EAGAIN) return false;  // EPIPE: the child stopped reading
        pollfd p{m_input, POLLOUT, 0};
        const int left = Remaining(deadline);
        if (left == 0) return false;
        const int r = ::poll(&p, 1, left);
        if (r < 0 && errno != EINTR) return false;
        if (r == 0) return false;
    }
    return true;
}

void CChildProcess::CloseInput()
{
    CloseFd(m_input);
}

ChildRead CChildProcess::Fill(long long deadlineMs)
{
    // Nothing is started or the pipes are closed, for example after Kill.
    if (m_output < 0) return ChildRead::Failed;
    // Once end of output has been seen, each later call returns Closed without reading.
    if (m_outputEnded) return ChildRead::Closed;
    for (;;) {
        char block[4096];
        // Each Ok result means one read of up to 4096 bytes was appended; on EAGAIN the loop waits
        // in poll and then reads again.
        const ssize_t n = ::read(m_output, block, sizeof block);
        if (n > 0) {
            m_buffer.append(block, static_cast<size_t>(n));
            return ChildRead::Ok;
        }
        if (n == 0) {
            m_outputEnded = true;
            return ChildRead::Closed;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN) return ChildRead::Failed;
        pollfd p{m_output, POLLIN, 0};
        const int left = Remaining(deadlineMs);
        if (left == 0) return ChildRead::TimedOut;
        const int r = ::poll(&p, 1, left);
        if (r < 0 && errno != EINTR) return ChildRead::Failed;
        if (r == 0) return ChildRead::TimedOut;
    }
}

ChildRead CChildProcess::ReadLine(std::string& line, int timeoutMs, size_t maxBytes)
{
    line.clear();
    const long long deadline = NowMs() + (timeoutMs < 0 ? 0 : timeoutMs);
    // Only bytes added since the last search are scanned for the LF.
    size_t searched = 0;
    for (;;) {
        const size_t end = m_buffer.find('\n', searched);
        // With maxBytes 10, an LF at index 10 gives a 10-byte line; an LF at index 11 means the
        // buffer already holds more than 10 bytes, so the TooLong branch below discards it.
        if (end != std::string::npos && end <= maxBytes) {
            line.assign(m_buffer, 0, end);
            m_buffer.erase(0, end + 1);
            return ChildRead::Ok;
        }
        if (m_buffer.size() > maxBytes) {
            m_buffer.clear();
            return ChildRead::TooLong;
        }
        searched = m_buffer.size();
        const ChildRead r = Fill(deadline);
        // On TimedOut or Closed, a partial line stays buffered and line is left empty.
        if (r != ChildRead::Ok) return r;
    }
}

ChildRead CChildProcess::ReadToEnd(std::string& out, int timeoutMs, size_t maxBytes)
{
    out.clear();
    const long long deadline = NowMs() + (timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        // The check runs after each appended block and before the next Fill, so an Ok result never
        // exceeds maxBytes; TooLong discards everything read.
        if (m_buffer.size() > maxBytes) {
            m_buffer.clear();
            return ChildRead::TooLong;
        }
        const ChildRead r = Fill(deadline);
        if (r == ChildRead::Closed) {
            out.swap(m_buffer);
            m_buffer.clear();
            return ChildRead::Ok;
        }
        if (r != ChildRead::Ok) return r;
    }
}

void CChildProcess::Reaped(int status)
{
    m_exited = true;
    // exit(3) gives 3; an end by SIGKILL (9) gives 137; any other status gives -1.
    m_exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

bool CChildProcess::IsRunning()
{
    if (m_pid <= 0 || m_exited) return false;
    int status = 0;
    // WNOHANG returns the pid once the child has ended and 0 while it runs; an error such as -1
    // reports not running without recording a status.
    const pid_t r = ::waitpid(m_pid, &status, WNOHANG);
    if (r == m_pid) {
        Reaped(status);
        return false;
    }
    return r == 0;
}

bool CChildProcess::Wait(int timeoutMs, int& exitStatus)
{
    exitStatus = -1;
    if (m_pid <= 0) return false;
    const long long deadline = NowMs() + (timeoutMs < 0 ? 0 : timeoutMs);
    // The pause between polls doubles: 1, 2, 4 and so on up to 32 ms, then stays at 50 ms.
    for (int pause = 1;; pause = pause < 50 ? pause * 2 : 50) {
        if (!IsRunning()) break;
        if (Remaining(deadline) == 0) return false;
        const timespec step{0, static_cast<long>(pause) * 1000000L};
        ::nanosleep(&step, nullptr);
    }
    // The loop can also end because waitpid failed, in which case no status is known.
    if (!m_exited) return false;
    exitStatus = m_exitStatus;
    return true;
}

void CChildProcess::ClosePipes()
{
    CloseFd(m_input);
    CloseFd(m_output);
}

void CChildProcess::Kill()
{
    if (m_pid > 0 && !m_exited) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        pid_t r;
        // A blocking waitpid after SIGKILL, retried only when a signal interrupts it.
        while ((r = ::waitpid(m_pid, &status, 0)) < 0 && errno == EINTR) {
        }
        if (r == m_pid) Reaped(status);
    }
    // The pipes are closed even when no child is running.
    ClosePipes();
}
