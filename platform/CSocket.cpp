/*
 * Implements CSocket on a non-blocking IPv4 POSIX socket whose calls behave as blocking ones.
 * Connect, RawSend, Send, Receive and StartTls retry on EINPROGRESS, EAGAIN or an OpenSSL
 * want-read/want-write result by calling Wait, which sleeps in MsgWaitForFd on the descriptor and
 * the thread's messages, with a time-out taken from the deadline. Each wake-up that is not the
 * descriptor runs OnMessagePending, whose override may call CancelBlockingCall or Close; Wait then
 * fails, as it does once the deadline passes, and the caller returns its error. Tls owns the
 * OpenSSL context and session, and a SigpipeGuard wraps each OpenSSL call that may write.
 */
#include "CSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "Synchronization.h"
#include "WindowMessages.h"

namespace {

// OpenSSL writes to the socket without MSG_NOSIGNAL: while one of its calls
// runs, SIGPIPE is blocked on this thread, and one that the call raised is
// taken back before the mask is restored, so a closed peer is an error
// result, never the end of the process.
class SigpipeGuard {
public:
    // Blocks SIGPIPE for this thread only and notes whether one was already pending, so the
    // destructor consumes just a signal raised during the guarded call and leaves an earlier one
    // to be delivered.
    SigpipeGuard()
    {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        m_blocked = pthread_sigmask(SIG_BLOCK, &pipe, &m_old) == 0;
        sigset_t pending;
        m_wasPending = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    }
    ~SigpipeGuard()
    {
        // When blocking failed the mask was never changed, so there is nothing to consume or
        // restore.
        if (!m_blocked) return;
        sigset_t pending;
        if (!m_wasPending && sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1) {
            sigset_t pipe;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            const timespec none{0, 0};
            // A zero time-out takes the pending SIGPIPE without sleeping; EINTR retries, so the
            // signal is not still pending when the old mask comes back and unblocks it.
            while (sigtimedwait(&pipe, nullptr, &none) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }
    SigpipeGuard(const SigpipeGuard&) = delete;
    SigpipeGuard& operator=(const SigpipeGuard&) = delete;

private:
    sigset_t m_old{};
    bool m_blocked = false;
    bool m_wasPending = false;
};

}  // namespace

// Owns one connection's OpenSSL context and session; the destructor frees the session before the
// context it was made from.
struct CSocket::Tls {
    SSL_CTX* context = nullptr;
    SSL* ssl = nullptr;
    ~Tls()
    {
        if (ssl) SSL_free(ssl);
        if (context) SSL_CTX_free(context);
    }
};

CSocket::CSocket() = default;

CSocket::~CSocket() { CSocket::Close(); }

BOOL CSocket::Create()
{
    // Any earlier descriptor and TLS session are dropped first, so Create can be called again on
    // the same object.
    Close();
    // Non-blocking from the start: every call that would block goes through Wait instead, where it
    // can see messages, cancels and the deadline.
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_fd < 0) return FALSE;
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    any.sin_port = 0;
    // Port 0 on INADDR_ANY lets the kernel pick the local address and an ephemeral port; a failed
    // bind closes the new descriptor, so IsOpen is false.
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) {
        Close();
        return FALSE;
    }
    // A command and its data go out at once, not held for the peer's
    // delayed acknowledgement.
    const int on = 1;
    (void)::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return TRUE;
}

BOOL CSocket::IsOpen() const { return m_fd >= 0; }

BOOL CSocket::IsTls() const { return m_tls != nullptr && m_tls->ssl != nullptr; }

BOOL CSocket::IsBlocking() const { return m_blocking; }

void CSocket::Close()
{
    // The TLS session is freed before its descriptor is closed; on a socket that was never opened,
    // or one already closed, this does nothing harmful.
    m_tls.reset();
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

BOOL CSocket::SetReceiveTimeout(DWORD milliseconds)
{
    if (m_fd < 0) return FALSE;
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(milliseconds / 1000);
    tv.tv_usec = static_cast<suseconds_t>((milliseconds % 1000) * 1000);
    return ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) == 0;
}

void CSocket::CancelBlockingCall()
{
    // Outside a wait the request is ignored. Inside one, Wait returns false at its next wake-up;
    // Wait also clears the flag on entry, so a cancel never carries over to a later call.
    if (m_blocking) m_cancelled = true;
}

void CSocket::SetWaitDeadline(Clock::time_point deadline)
{
    m_deadline = deadline;
    m_hasDeadline = true;
}

void CSocket::ClearWaitDeadline() { m_hasDeadline = false; }

bool CSocket::IsDeadlinePassed() const { return m_hasDeadline && Clock::now() >= m_deadline; }

BOOL CSocket::OnMessagePending()
{
    // Looked at, the queue's messages no longer end the next wait; they stay.
    MSG msg;
    (void)::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
    return FALSE;
}

bool CSocket::Wait(WaitFor what)
{
    // Marks the socket as blocking for the whole wait, so CancelBlockingCall works from
    // OnMessagePending, and clears a stale cancel; the destructor resets the mark on every return
    // path.
    struct Blocking {
        CSocket& s;
        explicit Blocking(CSocket& socket) : s(socket) { s.m_blocking = true, s.m_cancelled = false; }
        ~Blocking() { s.m_blocking = false; }
    } blocking(*this);
    for (;;) {
        if (m_fd < 0) return false;
        DWORD timeoutMs = INFINITE;
        if (m_hasDeadline) {
            // Rounds the time left up, so 1.2 ms becomes 2 ms and the wait does not wake just
            // before the deadline. A passed deadline gives 0, a poll that returns at once. The
            // clamp caps the value at 2^30 ms.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_deadline - Clock::now()).count();
            timeoutMs = static_cast<DWORD>(std::clamp<long long>(left, 0, 1 << 30));
        }
        const DWORD r = ::MsgWaitForFd(m_fd, what == WaitFor::Write ? MSGWAIT_WRITE : MSGWAIT_READ, timeoutMs);
        // Errors and hang-ups are ready too: the call reports them.
        if (r == MSGWAIT_FD) return true;
        if (r == WAIT_FAILED) return false;
        // A message for the thread, or the deadline.
        OnMessagePending();
        // The handler may have cancelled the call or closed the socket; either ends the wait as a
        // failure.
        if (m_cancelled || m_fd < 0) return false;
        if (IsDeadlinePassed()) {
            // A passed deadline is recorded as a cancel, so the failed call looks the same to its
            // caller whichever way it ended.
            m_cancelled = true;
            return false;
        }
    }
}

bool CSocket::Expired()
{
    if (!IsDeadlinePassed()) return false;
    // The time is up even though bytes keep coming: the call ends as a wait would.
    m_blocking = true;
    m_cancelled = false;
    OnMessagePending();
    m_blocking = false;
    return true;
}

BOOL CSocket::Connect(const char* host, UINT port)
{
    m_connectError.clear();
    // The port must fit in 16 bits. A missing socket or an empty host fails before any lookup,
    // with the reason in m_connectError.
    if (m_fd < 0 || !host || !*host || port > 65535) {
        m_connectError = m_fd < 0 ? "no socket" : "no host or port";
        return FALSE;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    // IPv4 only, matching the AF_INET socket from Create. The port goes in as a numeric string, so
    // 443 becomes "443" and no service lookup happens.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (const int r = ::getaddrinfo(host, service.c_str(), &hints, &found); r != 0 || !found) {
        m_connectError = std::string("the host name is not known (") +
                         (r == EAI_SYSTEM ? std::strerror(errno) : r != 0 ? ::gai_strerror(r) : "no address") + ")";
        if (found) ::freeaddrinfo(found);
        return FALSE;
    }
    bool connected = false;
    int error = 0;
    // Tries each resolved address in order until one connects; a handler that closes m_fd during a
    // wait stops the loop.
    for (addrinfo* a = found; a && !connected && m_fd >= 0; a = a->ai_next) {
        if (::connect(m_fd, a->ai_addr, a->ai_addrlen) == 0) {
            connected = true;
            break;
        }
        error = errno;
        // A failure other than EINPROGRESS moves on to the next address, and its errno is kept for
        // the message.
        if (error != EINPROGRESS) continue;
        if (!Wait(WaitFor::Write)) {
            m_connectError = IsDeadlinePassed() ? "no answer within the time-out" : "cancelled";
            break;
        }
        socklen_t size = sizeof error;
        // Once the socket is writable, SO_ERROR holds the outcome of the non-blocking connect: 0
        // for success, otherwise the errno that gets reported.
        if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0) connected = true;
        // A refused attempt leaves the socket unusable for the next address.
        if (!connected) break;
    }
    ::freeaddrinfo(found);
    if (!connected && m_connectError.empty()) m_connectError = error != 0 ? std::strerror(error) : "no connection";
    return connected ? TRUE : FALSE;
}

int CSocket::RawSend(const char* data, int length)
{
    int sent = 0;
    while (sent < length) {
        if (m_fd < 0) return SOCKET_ERROR;
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error rather than a signal, so no
        // SigpipeGuard is needed here.
        const ssize_t n = ::send(m_fd, data + sent, static_cast<size_t>(length - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!Wait(WaitFor::Write)) return SOCKET_ERROR;
            continue;
        }
        // A send that returns 0 while bytes remain ends as an error, like any errno other than
        // EINTR or a full buffer.
        return SOCKET_ERROR;
    }
    return length;
}

int CSocket::Send(const void* data, int length)
{
    // Rejects a closed socket, a negative length, a null buffer with bytes to send, and a passed
    // deadline; a length of 0 returns 0.
    if (m_fd < 0 || length < 0 || (!data && length) || Expired()) return SOCKET_ERROR;
    if (!IsTls()) return RawSend(static_cast<const char*>(data), length);
    int sent = 0;
    while (sent < length) {
        // A handler run inside Wait may have closed the socket, which also frees the session, so
        // both are checked on every pass.
        if (m_fd < 0 || !IsTls()) return SOCKET_ERROR;
        size_t n = 0;
        const SigpipeGuard guard;
        const int ok = SSL_write_ex(m_tls->ssl, static_cast<const char*>(data) + sent, static_cast<size_t>(length - sent), &n);
        if (ok == 1) {
            sent += static_cast<int>(n);
            continue;
        }
        const int e = SSL_get_error(m_tls->ssl, ok);
        // A write can need a read first, for instance to take a handshake message, so the wait
        // follows OpenSSL's request rather than the operation.
        if (e == SSL_ERROR_WANT_WRITE) {
            if (!Wait(WaitFor::Write)) return SOCKET_ERROR;
        } else if (e == SSL_ERROR_WANT_READ) {
            if (!Wait(WaitFor::Read)) return SOCKET_ERROR;
        } else {
            return SOCKET_ERROR;
        }
    }
    return length;
}

int CSocket::Receive(void* data, int length)
{
    // Unlike Send, a zero length is an error here, so a 0 result can only mean the peer closed.
    if (m_fd < 0 || length <= 0 || !data || Expired()) return SOCKET_ERROR;
    if (!IsTls()) {
        for (;;) {
            const ssize_t n = ::recv(m_fd, data, static_cast<size_t>(length), 0);
            if (n >= 0) return static_cast<int>(n);
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) return SOCKET_ERROR;
            if (!Wait(WaitFor::Read)) return SOCKET_ERROR;
        }
    }
    for (;;) {
        if (m_fd < 0 || !IsTls()) return SOCKET_ERROR;
        size_t n = 0;
        const SigpipeGuard guard;
        const int ok = SSL_read_ex(m_tls->ssl, data, static_cast<size_t>(length), &n);
        if (ok == 1) return static_cast<int>(n);
        const int e = SSL_get_error(m_tls->ssl, ok);
        // The peer's close-notify is an orderly end and gives 0, as a plain socket does.
        if (e == SSL_ERROR_ZERO_RETURN) return 0;
        if (e == SSL_ERROR_WANT_READ) {
            if (!Wait(WaitFor::Read)) return SOCKET_ERROR;
        } else if (e == SSL_ERROR_WANT_WRITE) {
            if (!Wait(WaitFor::Write)) return SOCKET_ERROR;
        } else if (e == SSL_ERROR_SYSCALL || (e == SSL_ERROR_SSL && ERR_GET_REASON(ERR_peek_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING)) {
            // The peer closed without a close-notify.
            ERR_clear_error();
            return 0;
        } else {
            // Clearing OpenSSL's error queue keeps these entries out of the thread's later
            // SSL_get_error results and error texts.
            ERR_clear_error();
            return SOCKET_ERROR;
        }
    }
}

namespace {

// Appends each queued OpenSSL error to the step name, each after ": ", which empties the queue;
// each entry is cut to 255 characters.
std::string TlsErrorText(const char* step)
{
    std::string text = step;
    char buffer[256];
    for (unsigned long e; (e = ERR_get_error()) != 0;) {
        ERR_error_string_n(e, buffer, sizeof buffer);
        text += ": ";
        text += buffer;
    }
    return text;
}

}  // namespace

BOOL CSocket::StartTls(const char* hostName, const char* caFile, CString& error)
{
    error.Empty();
    ERR_clear_error();
    if (m_fd < 0 || IsTls()) {
        error = "TLS: no open clear connection";
        return FALSE;
    }
    auto tls = std::make_unique<Tls>();
    tls->context = SSL_CTX_new(TLS_client_method());
    if (!tls->context) {
        error = CString(TlsErrorText("TLS: no context"));
        return FALSE;
    }
    // Refuses protocols older than TLS 1.2, and a peer certificate that does not verify fails the
    // handshake.
    SSL_CTX_set_min_proto_version(tls->context, TLS1_2_VERSION);
    SSL_CTX_set_verify(tls->context, SSL_VERIFY_PEER, nullptr);
    // A missing system store is not fatal, because caFile may still supply the roots; its queued
    // error is dropped so that it does not appear in a later message.
    if (SSL_CTX_set_default_verify_paths(tls->context) != 1) ERR_clear_error();
    if (caFile && *caFile && SSL_CTX_load_verify_locations(tls->context, caFile, nullptr) != 1) {
        error = CString(TlsErrorText("TLS: CA file not read"));
        // Closes the socket; the partly built Tls frees its context when it goes out of scope.
        Close();
        return FALSE;
    }
    tls->ssl = SSL_new(tls->context);
    const std::string host = hostName ? hostName : "";
    if (!tls->ssl || SSL_set_fd(tls->ssl, m_fd) != 1) {
        error = CString(TlsErrorText("TLS: no session"));
        Close();
        return FALSE;
    }
    in_addr numeric{};
    // An IPv4 literal is checked against the certificate's IP addresses and sends no server name;
    // any other name is sent as SNI and matched against the certificate's host names.
    if (::inet_pton(AF_INET, host.c_str(), &numeric) == 1) {
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(tls->ssl), host.c_str());
    } else {
        SSL_set_tlsext_host_name(tls->ssl, host.c_str());
        SSL_set1_host(tls->ssl, host.c_str());
    }
    for (;;) {
        int ok;
        {
            const SigpipeGuard guard;
            ok = SSL_connect(tls->ssl);
        }
        if (ok == 1) break;
        const int e = SSL_get_error(tls->ssl, ok);
        bool waited = false;
        if (e == SSL_ERROR_WANT_READ) waited = Wait(WaitFor::Read);
        else if (e == SSL_ERROR_WANT_WRITE) waited = Wait(WaitFor::Write);
        // A want result whose Wait failed means a cancel, the deadline or a closed socket; every
        // other result fails at once.
        if (waited) continue;
        const long verify = SSL_get_verify_result(tls->ssl);
        // A verify failure is reported first, since it explains the handshake error better than
        // OpenSSL's generic text.
        if (verify != X509_V_OK)
            error = CString(std::string("TLS: certificate refused: ") + X509_verify_cert_error_string(verify));
        else if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE)
            error = "TLS: handshake cancelled or timed out";
        else
            error = CString(TlsErrorText("TLS: handshake failed"));
        ERR_clear_error();
        Close();
        return FALSE;
    }
    // The session becomes visible to IsTls, Send and Receive only after a complete handshake.
    m_tls = std::move(tls);
    return TRUE;
}

bool GetHostNameAndAddress(char* name, int nameSize, char* address, int addressSize)
{
    if (!name || nameSize <= 0 || !address || addressSize <= 0) return false;
    name[0] = address[0] = '\0';
    char host[256] = {};
    // Passing size-1 into a zeroed buffer keeps a terminating NUL even if gethostname truncates.
    if (::gethostname(host, sizeof host - 1) != 0) return false;
    // The name needs room for its NUL: a 9-character name fails with nameSize 9 and fits with 10.
    if (static_cast<int>(std::strlen(host)) >= nameSize) return false;
    std::strcpy(name, host);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    // Only the first IPv4 address is used. A failure from here on returns false with name already
    // filled and address empty.
    if (::getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) return false;
    char dotted[INET_ADDRSTRLEN] = {};
    const bool ok = ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, dotted, sizeof dotted) &&
                    static_cast<int>(std::strlen(dotted)) < addressSize;
    ::freeaddrinfo(found);
    if (!ok) return false;
    std::strcpy(address, dotted);
    return true;
}
