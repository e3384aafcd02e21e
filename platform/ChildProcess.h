// A program run as a child process: by its full path, no shell, with the
// environment the caller sets, its input and output through pipes, reads with
// a time-out, kill and exit status. The child never takes the caller down: a
// write to a child that has gone fails instead of raising SIGPIPE.
#pragma once

#include "Export.h"

#include <string>
#include <string_view>
#include <vector>

// What the child's error output goes to.
enum class ChildErrorOutput {
    Inherit,   // the caller's
    Discard,   // /dev/null
    ToOutput,  // the same pipe as the output
};

struct ChildProcessOptions {
    std::vector<std::string> arguments;       // after the program's own name
    std::vector<std::string> unsetVariables;  // removed from the caller's environment
    std::vector<std::string> setVariables;    // "NAME=value", added or replacing
    std::string folder;                       // working folder (absolute); empty: the caller's
    ChildErrorOutput errorOutput = ChildErrorOutput::Discard;
    // The most address space the child may take, in bytes (its allocations
    // beyond fail); 0: no limit.
    unsigned long long memoryLimit = 0;
};

enum class ChildRead {
    Ok,
    TimedOut,  // nothing complete within the time-out; what came stays buffered
    Closed,    // the child closed its output (it ended, most often)
    TooLong,   // more than the bound without an end of line
    Failed,    // not started, or a read error
};

class VELMORA_EXPORT CChildProcess {
public:
    CChildProcess() = default;
    // Kills and reaps a child still running.
    ~CChildProcess();
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    // Starts program, an absolute Linux path (a bare or relative name is
    // refused: nothing is looked up along PATH). False, with the failure cause
    // recorded (SetFailureCause), when it cannot run; a child already running
    // is killed first.
    [[nodiscard]] bool Start(const std::string& program, const ChildProcessOptions& options);
    bool IsStarted() const { return m_pid > 0; }
    int GetPid() const { return m_pid; }

    // Writes all bytes to the child's input within timeoutMs; false when the
    // child stops reading, has closed its input or the time runs out.
    [[nodiscard]] bool Write(std::string_view bytes, int timeoutMs);
    // Closes the child's input (end of file for it).
    void CloseInput();

    // One line of output, without its LF, within timeoutMs; at most maxBytes
    // are kept waiting for the LF.
    ChildRead ReadLine(std::string& line, int timeoutMs, size_t maxBytes);
    // Everything up to the end of the output, within timeoutMs, at most
    // maxBytes.
    ChildRead ReadToEnd(std::string& out, int timeoutMs, size_t maxBytes);

    // Whether the child has not ended yet (reaps it when it has).
    bool IsRunning();
    // Waits up to timeoutMs for the child to end: true with its exit status
    // (0..255, or 128 + the signal that ended it).
    [[nodiscard]] bool Wait(int timeoutMs, int& exitStatus);
    // Ends the child at once (SIGKILL) and reaps it; the pipes are closed.
    // Wait then gives the status it ended with.
    void Kill();

private:
    // Fills the buffer from the output until a deadline; false on end or error.
    ChildRead Fill(long long deadlineMs);
    void ClosePipes();
    void Reaped(int status);

    int m_pid = 0;
    int m_input = -1;
    int m_output = -1;
    std::string m_buffer;
    bool m_outputEnded = false;
    bool m_exited = false;
    int m_exitStatus = -1;
};
