/*
 * Runs one SMTP session over a socket whose blocking calls end on a time-out. Connect creates the
 * socket, reads the 220 greeting and calls Greet, which sends EHLO and upgrades with STARTTLS, or
 * goes on in clear only when MayGoPlain allows it. SendMail then sends MAIL FROM, RCPT TO and
 * DATA, the dot-stuffed body in chunks and the terminator, and Quit sends QUIT. Every reply goes
 * through Receive, which feeds socket bytes into m_reader until one whole reply is parsed, and
 * ReadReply, which compares its code. Check runs between steps so the shared stop and suspend
 * flags can end or pause the session. m_lastError, m_why, m_replyCode and m_timedOut keep what
 * DescribeFailure later puts into words.
 */
#include "CSmtpClient.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "CException.h"
#include "CFile.h"
#include "CWnd.h"
#include "CxThreadLog.h"
#include "LocalHost.h"
#include "MailAccounts.h"
#include "MailCommand.h"
#include "MailThread.h"
#include "FailureCause.h"

namespace {

// Body bytes per send, so that the percentage and the flags are looked at between sends.
constexpr int kChunk = 2048;
// Size of the stack buffer that each socket receive fills before its bytes go to the reply reader.
constexpr int kReceiveBuffer = 1024;
constexpr DWORD kReadErrorPlace = 535;
// A server's reply is shown up to this many bytes.
constexpr size_t kShownReply = 200;

// Every line that begins with "." gets one more in front (transparency); a
// line begins the body or follows a LF.
std::string DotStuff(const char* body)
{
    // Example: the body "a\n.b" becomes "a\n..b", while a "." that is not at a line start stays
    // single; the reserve leaves room for one added dot per 64 bytes.
    std::string out;
    const size_t length = std::strlen(body);
    out.reserve(length + length / 64 + 1);
    bool lineStart = true;
    for (size_t i = 0; i < length; ++i) {
        if (lineStart && body[i] == '.') out += '.';
        out += body[i];
        // Only '\n' starts a new line, so CR LF and a bare LF both count as line ends.
        lineStart = body[i] == '\n';
    }
    return out;
}

bool IsStartTls(const std::string& line)
{
    // The keyword is the text up to the first space, or the whole line when there is none,
    // upper-cased: "starttls" matches, "STARTTLSX" does not.
    std::string word = line.substr(0, line.find(' '));
    for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return word == "STARTTLS";
}

}  // namespace

CSmtpClient::CSmtpClient(std::atomic<BYTE>* stop, std::atomic<BYTE>* suspend, std::atomic<LONG>* percent)
    : m_stop(stop), m_suspend(suspend), m_percent(percent), m_timeout(GetMailTimeout())
{
    // The shared percentage starts at 0 for a new client.
    if (m_percent) *m_percent = 0;
}

CSmtpClient::~CSmtpClient()
{
    // The result of the QUIT is dropped, because a destructor has no way to report it.
    if (m_connected) (void)Quit();
}

bool CSmtpClient::Check()
{
    // exchange(0) consumes the flag, so one stop request ends one step. Clearing m_connected means
    // the destructor does not try to send QUIT.
    if (m_stop && m_stop->exchange(0) != 0) {
        m_connected = false;
        return false;
    }
    // The suspend request is consumed too: once SuspendMailThread returns, the step goes on.
    if (m_suspend && m_suspend->exchange(0) != 0) SuspendMailThread();
    return true;
}

void CSmtpClient::NotifyWindow(int code, LPARAM value)
{
    if (m_pWnd) NotifyMailWindow(m_pWnd, GetSmtpProgressMessage(), code, value);
}

void CSmtpClient::NotifyCallback(int code, LPARAM value)
{
    // The value is narrowed to LONG for the callback.
    if (m_callback) m_callback(code, static_cast<LONG>(value));
}

void CSmtpClient::Notify(int code, LPARAM value)
{
    NotifyWindow(code, value);
    NotifyCallback(code, value);
}

bool CSmtpClient::SetError(int code)
{
    m_lastError = code;
    // Code 0 clears the reason and the time-out mark of the step before, so that DescribeFailure
    // does not mix two failures. m_tlsError is cleared only by Connect. A nonzero code is
    // reported, and false is always returned, so that callers can write "return SetError(x)".
    if (code == 0) m_why.clear(), m_timedOut = false;
    if (code != 0) Notify(kError, code);
    return false;
}

bool CSmtpClient::SetReceiveTimeout()
{
    // When this fails, kNoSocket is recorded and reported. Connect goes on anyway.
    if (m_socket.SetReceiveTimeout(m_timeout)) return true;
    return SetError(kNoSocket);
}

void CSmtpClient::CloseSocket()
{
    m_socket.Close();
    // The reader is emptied as well, so that reply bytes half received on this socket are never
    // parsed as part of a later reply.
    m_reader.Clear();
}

bool CSmtpClient::Fail(int code)
{
    SetError(code);
    CloseSocket();
    return false;
}

bool CSmtpClient::SendBytes(const char* data, int length)
{
    // A server that stops reading ends the send when the time-out has passed.
    m_socket.StartTimer(m_timeout);
    // A short send counts as a failure. m_timedOut is set only when the send failed and the timer
    // had run out.
    const bool sent = m_socket.Send(data, length) == length;
    m_timedOut = !sent && m_socket.TimedOut();
    (void)m_socket.StopTimer();
    return sent;
}

bool CSmtpClient::SendLine(const CString& line)
{
    // Each command line ends in CR LF.
    const CString text = line + "\r\n";
    return SendBytes(text.c_str(), text.GetLength());
}

bool CSmtpClient::Receive(int& code)
{
    m_socket.StartTimer(m_timeout);
    CMailReplyReader::Status status;
    char buffer[kReceiveBuffer];
    // The reader is asked first, so a reply already held from earlier bytes is returned without
    // another receive.
    while ((status = m_reader.TakeSmtpReply(code, m_replyLines)) == CMailReplyReader::Status::More) {
        const int n = m_socket.Receive(buffer, sizeof buffer);
        if (n == SOCKET_ERROR || n == 0) {
            // A receive of 0 bytes is an orderly close, so it gives kClosedByServer. SOCKET_ERROR
            // gives kReceiveFailed, and only that case can be a time-out.
            m_timedOut = n == SOCKET_ERROR && m_socket.TimedOut();
            (void)m_socket.StopTimer();
            return SetError(n == 0 ? kClosedByServer : kReceiveFailed);
        }
        m_reader.Append(buffer, static_cast<size_t>(n));
    }
    (void)m_socket.StopTimer();
    if (status == CMailReplyReader::Status::Done) {
        // The lines are joined with spaces, and each is cut to what kShownReply still allows.
        // Example: lines of 150 and 100 bytes give 150 bytes, a space and 50 bytes. A third line
        // is then skipped.
        m_replyCode = code;
        m_replyText.clear();
        for (const std::string& line : m_replyLines) {
            if (m_replyText.size() >= kShownReply) break;
            m_replyText += (m_replyText.empty() ? "" : " ") + line.substr(0, kShownReply - m_replyText.size());
        }
        // Shown to a person: ASCII only, no control character.
        for (char& c : m_replyText)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
            else if (static_cast<unsigned char>(c) > 0x7F) c = '?';
        return true;
    }
    // The dialogue is lost: nothing more is read from this peer.
    SetError(kReceiveFailed);
    CloseSocket();
    return false;
}

std::string CSmtpClient::DescribeFailure(const CString& to) const
{
    // A TLS failure text outranks every other reason.
    if (!m_tlsError.IsEmpty()) return m_tlsError.str();
    // Example: code 550 gives the suffix ": 550 " followed by the printable reply text. When no
    // reply was read, the suffix is empty.
    const std::string reply = m_replyCode > 0 ? ": " + std::to_string(m_replyCode) + " " + m_replyText : "";
    std::string why = m_why;
    if (why.empty()) {
        switch (m_lastError) {
        case kNoSocket: why = "no socket can be made"; break;
        case kNoConnection:
            why = m_host.IsEmpty() ? "no server is named" : "no connection: " + m_socket.GetConnectError();
            break;
        case kBadGreeting: why = "the server refuses the session" + reply; break;
        case kHeloRefused: why = "the server refuses the client's greeting" + reply; break;
        case kRefused: why = "the server refuses the mail" + reply; break;
        case kRecipientRefused: why = "the server refuses the recipient" + reply; break;
        case kClosedByServer: why = "the server closed the connection"; break;
        case kSendFailed:
        case kReceiveFailed:
            // Example: a time-out of 30000 is shown as "30 s", and 1500 as "1500 ms".
            if (m_timedOut)
                why = "no answer within " +
                      (m_timeout % 1000 ? std::to_string(m_timeout) + " ms" : std::to_string(m_timeout / 1000) + " s") +
                      " (setting Timeout)";
            else
                why = m_lastError == kSendFailed ? "the connection broke while sending"
                                                 : "the server's answer cannot be read";
            break;
        case kCannotOpen: why = "the prepared mail cannot be opened"; break;
        case kFileEmpty: why = "the prepared mail is empty"; break;
        case kNoMemory: why = "the prepared mail is too large to be held in memory"; break;
        default: why = "SMTP error " + std::to_string(m_lastError); break;
        }
    }
    CString server;
    server.Format("%s:%u", m_host.c_str(), static_cast<unsigned>(m_port));
    return "cannot send to " + to.str() + " over " + server.str() + ": " + why;
}

bool CSmtpClient::ReadReply(int expected, int error)
{
    // Check runs before and after the blocking receive. A stop during the receive returns false
    // without a new error code, while a failed receive has already set one.
    if (!Check()) return false;
    SetError(0);
    int code = 0;
    const bool received = Receive(code);
    if (!Check()) return false;
    if (!received) return false;
    // The code must match exactly: another 2xx code is still the given error.
    if (code == expected) return true;
    return SetError(error);
}

bool CSmtpClient::Reset()
{
    if (!Check()) return false;
    SetError(0);
    if (!m_connected) return SetError(kNotConnected);
    // A failed send closes the socket through Fail.
    if (!SendLine("RSET")) return Fail(kSendFailed);
    return ReadReply(250, kRefused);
}

bool CSmtpClient::Greet()
{
    // The buffers start zeroed, so a failed lookup leaves an empty name. That name, or one with a
    // space or angle bracket, is replaced by "localhost".
    char name[129] = {};
    char address[260] = {};
    (void)GetLocalHostNameAndAddress(name, sizeof name, address, sizeof address);
    CString local(name);
    if (local.IsEmpty() || !IsCommandValueSafe(local, " <>")) local = "localhost";

    if (!SendLine("EHLO " + local)) {
        // A stop request ends here without recording a send failure.
        if (!Check()) return false;
        return Fail(kSendFailed);
    }
    if (!Check()) return false;
    SetError(0);
    int code = 0;
    if (!Receive(code)) {
        CloseSocket();
        return false;
    }
    if (code != 250) {
        // Without EHLO there is no STARTTLS: HELO only when clear text may go.
        if (!MayGoPlain(m_host, m_port, "refuses EHLO, so it offers no STARTTLS", m_tlsError)) {
            SetError(kNoConnection);
            return QuitUnsecured();
        }
        if (!SendLine("HELO " + local)) {
            if (!Check()) return false;
            return Fail(kSendFailed);
        }
        if (!ReadReply(250, kHeloRefused)) {
            CloseSocket();
            return false;
        }
        return true;
    }
    bool startTls = false;
    for (size_t i = 1; i < m_replyLines.size(); ++i) startTls = startTls || IsStartTls(m_replyLines[i]);
    if (!startTls) {
        // Clear text is allowed here, so the session stays unencrypted and is ready.
        if (MayGoPlain(m_host, m_port, "offers no STARTTLS", m_tlsError)) return true;
        SetError(kNoConnection);
        return QuitUnsecured();
    }

    // STARTTLS: what came before the handshake is never read as a reply.
    if (!SendLine("STARTTLS")) return Fail(kSendFailed);
    if (!Receive(code)) {
        CloseSocket();
        return false;
    }
    // The server must answer STARTTLS with 220 before the handshake.
    if (code != 220) {
        m_tlsError.Format("TLS required: %s:%u refuses STARTTLS; nothing was sent", m_host.c_str(), static_cast<unsigned>(m_port));
        SetFailureCause("", m_tlsError.str());
        return Fail(kNoConnection);
    }
    m_reader.Clear();
    // The handshake is bounded by the same time-out as every reply.
    m_socket.StartTimer(m_timeout);
    CString why;
    const BOOL secured = m_socket.StartTls(m_host, GetMailCaFile(), why);
    (void)m_socket.StopTimer();
    if (!secured) {
        m_tlsError.Format("TLS with %s:%u failed: %s; nothing was sent", m_host.c_str(), static_cast<unsigned>(m_port), why.c_str());
        SetFailureCause("", m_tlsError.str());
        return Fail(kNoConnection);
    }
    // After the handshake EHLO is sent again, as STARTTLS requires, over the encrypted channel.
    if (!SendLine("EHLO " + local)) return Fail(kSendFailed);
    if (!ReadReply(250, kHeloRefused)) {
        CloseSocket();
        return false;
    }
    return true;
}

bool CSmtpClient::QuitUnsecured()
{
    // Nothing of the mail has gone: the dialogue ends politely, unread.
    (void)SendLine("QUIT");
    CloseSocket();
    return false;
}

bool CSmtpClient::Connect(const char* host, WORD port)
{
    if (!Check()) return false;
    SetError(0);
    m_tlsError.Empty();
    // A null or empty host fails before any socket work is done.
    if (!host || !*host) return SetError(kNoConnection);
    // A second Connect ends the open session first.
    if (m_connected) (void)Quit();
    m_host = host;
    m_port = port;

    if (!Check()) return false;
    // Closing here drops any socket and any buffered reply bytes left by an earlier failed
    // attempt.
    CloseSocket();
    if (!m_socket.Create()) {
        if (!Check()) return false;
        return Fail(kNoSocket);
    }
    if (!Check()) return false;
    (void)SetReceiveTimeout();
    if (!Check()) return false;
    Notify(kConnecting, 0);
    m_socket.StartTimer(m_timeout);
    const BOOL connected = m_socket.Connect(m_host, m_port);
    (void)m_socket.StopTimer();
    if (!connected) {
        if (!Check()) return false;
        return Fail(kNoConnection);
    }
    if (!Check()) return false;
    Notify(kWaiting, 0);
    // The server's first reply must be the 220 greeting.
    if (!ReadReply(220, kBadGreeting)) {
        CloseSocket();
        return false;
    }
    if (!Check()) return false;
    // Greet closes the socket itself when it fails.
    if (!Greet()) return false;
    if (!Check()) return false;
    Notify(kConnected, 0);
    // m_connected becomes true only when every step has passed.
    m_connected = true;
    return true;
}

bool CSmtpClient::SendMail(const CString& from, const CString& to, const char* body)
{
    if (m_percent) *m_percent = 0;
    if (!Check()) return false;
    SetError(0);
    if (!m_connected) return SetError(kNotConnected);
    // A value that would end the command line or the address is never sent.
    if (!IsCommandValueSafe(from, "<>") || !IsCommandValueSafe(to, "<>")) {
        SetError(kSendFailed);
        m_why = "the sender's or the recipient's address holds a character an SMTP command cannot carry";
        return false;
    }
    // A null body is sent as an empty one. The chunk loop is then skipped and only ".\r\n" follows
    // DATA.
    if (!body) body = "";

    if (!Check()) return false;
    Notify(kMailFrom, 0);
    // A refused or failed step of the transaction leaves the connection open, so that Reset can
    // end it.
    if (!SendLine("MAIL FROM: <" + from + ">")) return SetError(kSendFailed);
    if (!Check()) return false;
    Notify(kWaiting, 0);
    if (!ReadReply(250, kRefused)) return false;

    if (!Check()) return false;
    Notify(kRcptTo, 0);
    if (!Check()) return false;
    if (!SendLine("RCPT TO: <" + to + ">")) return SetError(kSendFailed);
    if (!Check()) return false;
    Notify(kWaiting, 0);
    if (!ReadReply(250, kRecipientRefused)) return false;

    if (!Check()) return false;
    Notify(kData, 0);
    if (!SendLine("DATA")) return SetError(kSendFailed);
    if (!ReadReply(354, kRefused)) return false;

    if (!Check()) return false;
    const std::string stuffed = DotStuff(body);
    const long long total = static_cast<long long>(stuffed.size());
    if (!Check()) return false;
    NotifyWindow(kBodyLength, static_cast<LPARAM>(total));
    NotifyWindow(kBodyStarts, 0);
    NotifyCallback(kBodyLength, static_cast<LPARAM>(total));
    NotifyCallback(kBodyStarts, 0);

    long long sent = 0;
    while (sent < total) {
        if (!Check()) return false;
        // The percentage is taken before each chunk. Example: a total of 5000 gives 0, then 40
        // (2048*100/5000), then 81, and 100 only after the server accepts. total is above 0 inside
        // the loop.
        const LONG percent = static_cast<LONG>(sent * 100 / total);
        if (m_percent) *m_percent = percent;
        Notify(kPercent, percent);
        const int chunk = static_cast<int>(std::min<long long>(total - sent, kChunk));
        if (!SendBytes(stuffed.data() + sent, chunk)) return SetError(kSendFailed);
        sent += chunk;
    }
    if (!Check()) return false;
    // The body's own last line end is the first of the terminator's: the
    // server keeps the body as it was given.
    const bool lineEnded = stuffed.empty() || stuffed.ends_with("\r\n");
    const char* terminator = lineEnded ? ".\r\n" : "\r\n.\r\n";
    const int terminatorLength = lineEnded ? 3 : 5;
    if (!SendBytes(terminator, terminatorLength)) return SetError(kSendFailed);
    if (!Check()) return false;
    Notify(kWaiting, 0);
    if (!Check()) return false;
    // A 250 after the terminator means the server took the mail.
    if (!ReadReply(250, kRefused)) return false;

    if (m_percent) *m_percent = 100;
    NotifyWindow(kAccepted, 0);
    NotifyWindow(kPercent, 100);
    NotifyCallback(kAccepted, 0);
    NotifyCallback(kPercent, 100);
    return true;
}

bool CSmtpClient::SendFile(const CString& from, const CString& to, const char* path)
{
    SetError(0);
    CFile file;
    if (!path || !file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary))
        return SetError(kCannotOpen);
    std::unique_ptr<char[]> buffer;
    try {
        const ULONGLONG length = file.GetLength();
        if (length == 0) return SetError(kFileEmpty);
        // Lengths at or above 0x7FFFFFFF are refused, so length + 1 and the UINT read count both
        // fit.
        if (length >= 0x7FFFFFFF) return SetError(kNoMemory);
        // The extra byte holds the NUL that SendMail's strlen needs, so the body ends at the first
        // NUL byte of the file.
        buffer.reset(new (std::nothrow) char[length + 1]);
        if (!buffer) return SetError(kNoMemory);
        if (file.Read(buffer.get(), static_cast<UINT>(length)) != length) {
            SetError(kRecipientRefused);
            m_why = "the prepared mail cannot be read";
            return false;
        }
        buffer[length] = '\0';
        file.Close();
    } catch (CException& e) {
        LogException(kReadErrorPlace, e);
        SetError(kRecipientRefused);
        m_why = "the prepared mail cannot be read";
        return false;
    }
    // The buffer is freed when SendMail returns.
    return SendMail(from, to, buffer.get());
}

bool CSmtpClient::Quit()
{
    if (!Check()) return false;
    SetError(0);
    // When not connected there is nothing to end, and that counts as success.
    if (!m_connected) return true;
    if (!Check()) return false;
    Notify(kDisconnecting, 0);
    // After a failed QUIT the socket is closed and the client no longer counts as connected.
    if (!SendLine("QUIT")) {
        m_connected = false;
        return Fail(kSendFailed);
    }
    if (!Check()) return false;
    Notify(kWaiting, 0);
    // The socket is closed and the client disconnected whatever the reply was. r holds only
    // whether the reply was 221.
    const bool r = ReadReply(221, kQuitRefused);
    CloseSocket();
    m_connected = false;
    if (!Check()) return false;
    Notify(kDisconnected, 0);
    return r;
}
