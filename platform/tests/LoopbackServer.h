// A scripted server on 127.0.0.1 for the tests of network clients: it accepts
// one connection and plays its steps in order (send bytes, read a line, read
// up to a terminator, wait, close), recording every byte it received. After
// the last step it reads on until the client closes (or 30 s pass). A Tls
// step makes it the TLS server of the connection from then on (OpenSSL).
#pragma once

#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LoopbackServer {
public:
    struct Step {
        enum Kind { Send, Line, Until, Sleep, Close, SendSlow, Tls } kind;
        std::string text;  // bytes to send, the terminator to read up to, the certificate
        int ms = 0;        // Sleep; SendSlow: between bytes
        std::string key;   // Tls: the private key file
    };
    static Step Send(std::string text) { return {Step::Send, std::move(text), 0, ""}; }
    static Step Line() { return {Step::Line, "\r\n", 0, ""}; }
    static Step Until(std::string terminator) { return {Step::Until, std::move(terminator), 0, ""}; }
    static Step Sleep(int ms) { return {Step::Sleep, "", ms, ""}; }
    static Step Close() { return {Step::Close, "", 0, ""}; }
    static Step SendSlow(std::string text, int ms) { return {Step::SendSlow, std::move(text), ms, ""}; }
    // The TLS handshake as server with these PEM files.
    static Step Tls(std::string certificate, std::string key) { return {Step::Tls, std::move(certificate), 0, std::move(key)}; }

    explicit LoopbackServer(std::vector<Step> steps) : m_steps(std::move(steps))
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(m_listen, 4) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Run(); });
    }
    ~LoopbackServer()
    {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_listen >= 0) ::close(m_listen);
    }
    // True when a Tls step completed its handshake.
    bool TlsDone() const { return m_tlsDone; }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    unsigned short Port() const { return m_port; }
    // Everything received so far.
    std::string Received() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_received;
    }
    // True once the script has ended and the client closed (or the server did).
    bool Finished() const { return m_finished; }
    // Waits for the end of the connection; false after 30 s.
    bool WaitFinished() const
    {
        for (int i = 0; i < 3000 && !m_finished; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return m_finished;
    }
    // Number of receive calls that brought bytes.
    int Reads() const { return m_reads; }

private:
    // Reads what is there within ms; false when the peer closed or on stop.
    bool ReadSome(int fd, int ms)
    {
        pollfd p{fd, POLLIN, 0};
        if (!(m_ssl && SSL_pending(m_ssl) > 0) && ::poll(&p, 1, ms) <= 0) return !m_stop;
        char buffer[65536];
        const ssize_t n = m_ssl ? SSL_read(m_ssl, buffer, sizeof buffer) : ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        ++m_reads;
        std::lock_guard<std::mutex> hold(m_lock);
        m_received.append(buffer, static_cast<size_t>(n));
        return true;
    }
    // Reads until the terminator is found after the read position; moves past it.
    bool ReadUntil(int fd, const std::string& terminator)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (;;) {
            {
                std::lock_guard<std::mutex> hold(m_lock);
                const size_t at = m_received.find(terminator, m_consumed);
                if (at != std::string::npos) {
                    m_consumed = at + terminator.size();
                    return true;
                }
            }
            if (m_stop || std::chrono::steady_clock::now() > end || !ReadSome(fd, 50)) return false;
        }
    }
    bool SendAll(int fd, const std::string& text)
    {
        size_t sent = 0;
        while (sent < text.size()) {
            const ssize_t n = m_ssl ? SSL_write(m_ssl, text.data() + sent, static_cast<int>(text.size() - sent))
                                    : ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }
    void Run()
    {
        pollfd p{m_listen, POLLIN, 0};
        int fd = -1;
        for (int i = 0; i < 600 && !m_stop && fd < 0; ++i)
            if (::poll(&p, 1, 50) > 0) fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            m_finished = true;
            return;
        }
        bool open = true;
        for (const Step& step : m_steps) {
            if (!open || m_stop) break;
            switch (step.kind) {
            case Step::Send: open = SendAll(fd, step.text); break;
            case Step::Line:
            case Step::Until: open = ReadUntil(fd, step.text); break;
            case Step::Sleep: {
                const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(step.ms);
                while (!m_stop && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                break;
            }
            case Step::SendSlow:
                for (char c : step.text) {
                    if (m_stop || !(open = SendAll(fd, std::string(1, c)))) break;
                    std::this_thread::sleep_for(std::chrono::milliseconds(step.ms));
                }
                break;
            case Step::Close: open = false; break;
            case Step::Tls: open = StartTls(fd, step.text, step.key); break;
            }
        }
        if (open) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!m_stop && std::chrono::steady_clock::now() < end && ReadSome(fd, 50)) {
            }
        }
        if (m_ssl) SSL_free(m_ssl);
        if (m_context) SSL_CTX_free(m_context);
        m_ssl = nullptr;
        m_context = nullptr;
        ::close(fd);
        m_finished = true;
    }
    bool StartTls(int fd, const std::string& certificate, const std::string& key)
    {
        m_context = SSL_CTX_new(TLS_server_method());
        if (!m_context || SSL_CTX_use_certificate_chain_file(m_context, certificate.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(m_context, key.c_str(), SSL_FILETYPE_PEM) != 1)
            return false;
        m_ssl = SSL_new(m_context);
        timeval tv{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        if (!m_ssl || SSL_set_fd(m_ssl, fd) != 1 || SSL_accept(m_ssl) != 1) return false;
        m_tlsDone = true;
        return true;
    }

    std::vector<Step> m_steps;
    int m_listen = -1;
    unsigned short m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_finished{false};
    std::atomic<int> m_reads{0};
    std::atomic<bool> m_tlsDone{false};
    SSL_CTX* m_context = nullptr;
    SSL* m_ssl = nullptr;
    mutable std::mutex m_lock;
    std::string m_received;
    size_t m_consumed = 0;
};
