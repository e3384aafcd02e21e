// A blocking stream socket over POSIX sockets. Its blocking calls (Connect,
// Send, Receive, the TLS handshake) wait on the socket, on the calling
// thread's messages and on a deadline; while they wait, OnMessagePending is
// offered each wake-up, and CancelBlockingCall makes the call fail. After
// StartTls the same calls run over TLS (OpenSSL), the peer's certificate
// checked against the system store, a CA file and the host name.
#pragma once

#include "Export.h"

#include <chrono>
#include <memory>
#include <string>

#include "CString.h"
#include "Types.h"

constexpr int SOCKET_ERROR = -1;

class VELMORA_EXPORT CSocket {
public:
    using Clock = std::chrono::steady_clock;

    CSocket();
    // Closes the socket.
    virtual ~CSocket();
    CSocket(const CSocket&) = delete;
    CSocket& operator=(const CSocket&) = delete;

    // A stream socket on any local port; false when one cannot be made.
    virtual BOOL Create();
    // Resolves host and connects, waiting; false on failure or cancel, with
    // the reason in words in GetConnectError.
    virtual BOOL Connect(const char* host, UINT port);
    const std::string& GetConnectError() const { return m_connectError; }
    // Sends all of the bytes, waiting as needed: length, or SOCKET_ERROR.
    virtual int Send(const void* data, int length);
    // One receive of at most length bytes: their count, 0 when the peer
    // closed, SOCKET_ERROR on failure, cancel or a closed socket.
    virtual int Receive(void* data, int length);
    virtual void Close();
    BOOL IsOpen() const;

    // SO_RCVTIMEO of the socket (level SOL_SOCKET), in milliseconds.
    BOOL SetReceiveTimeout(DWORD milliseconds);

    // TLS over the connected socket: handshake, certificate checked against
    // the system store and caFile (when not empty) and against hostName.
    // False with the reason in error; the socket is then unusable.
    BOOL StartTls(const char* hostName, const char* caFile, CString& error);
    BOOL IsTls() const;

    // Ends the blocking call in progress (from OnMessagePending): it fails.
    void CancelBlockingCall();
    // True while a blocking call waits.
    BOOL IsBlocking() const;

protected:
    // A blocking call waits at most until this moment (none: no limit). When
    // it has passed, OnMessagePending runs; a call still waiting after it is
    // cancelled.
    void SetWaitDeadline(Clock::time_point deadline);
    void ClearWaitDeadline();
    bool IsDeadlinePassed() const;

    // Offered while a blocking call waits, when the thread has a new message
    // or the deadline has passed. Returns TRUE when it handled a message. This
    // one leaves the messages queued.
    virtual BOOL OnMessagePending();

private:
    struct Tls;
    enum class WaitFor { Read, Write };
    // Waits until fd is ready; false when cancelled or the deadline passed.
    bool Wait(WaitFor what);
    // True when the deadline has passed (OnMessagePending has run).
    bool Expired();
    int RawSend(const char* data, int length);

    int m_fd = -1;
    bool m_blocking = false;
    bool m_cancelled = false;
    bool m_hasDeadline = false;
    Clock::time_point m_deadline{};
    std::unique_ptr<Tls> m_tls;
    std::string m_connectError;
};

// The local host name (at most nameSize bytes with its NUL) and the dotted
// form of its first IPv4 address (at most addressSize bytes); false when a
// step fails.
VELMORA_EXPORT bool GetHostNameAndAddress(char* name, int nameSize, char* address, int addressSize);
