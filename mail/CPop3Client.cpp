/*
 * Runs one POP3 dialogue over a time-limited socket, reporting each step to an optional window.
 * Login connects, reads the greeting, sends CAPA and switches to TLS through STLS when offered,
 * then sends USER and PASS. Stat, UniqueId, Retrieve, Delete and Quit are meant to follow a
 * successful Login. Every status line goes through ReceiveStatus and the shared m_reader, which
 * keeps bytes received past a line for the next read. Retrieve hands the RETR reply to a
 * CPop3MessageReader and gives its leftover bytes back to m_reader. m_lastReply and m_lastError
 * record the outcome of the latest step.
 */
#include "CPop3Client.h"

#include <algorithm>
#include <chrono>
#include <cctype>
#include <climits>
#include <vector>

#include "CPop3MessageReader.h"
#include "LocalHost.h"
#include "MailAccounts.h"
#include "MailCommand.h"
#include "MailThread.h"
#include "FailureCause.h"

namespace {

// Status lines and the CAPA list are received 1 KB at a time.
constexpr int kReceiveBuffer = 1024;
// A message's text is taken in larger pieces: a 100 KB message in a few
// receives rather than a hundred.
constexpr size_t kMessageReceive = 64 * 1024;

// Decimal digits at text[at]: their value, saturated; at moves past them.
bool ReadNumber(const std::string& text, size_t& at, unsigned long long& value)
{
    // With no digit at text[at], this returns false, leaves at unchanged and sets value to 0.
    const size_t start = at;
    value = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
        value = std::min<unsigned long long>(value * 10 + static_cast<unsigned>(text[at] - '0'), 1ULL << 62);
        ++at;
    }
    return at > start;
}

void SkipBlanks(const std::string& text, size_t& at)
{
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
}

// "+OK %ld %ld" of a LIST reply.
bool ParseList(const std::string& line, unsigned long long& number, unsigned long long& size)
{
    // "+OK 3 1200" gives number 3 and size 1200; a reply without two numbers after "+OK" gives
    // false.
    if (line.compare(0, 3, "+OK") != 0) return false;
    size_t at = 3;
    SkipBlanks(line, at);
    if (!ReadNumber(line, at, number)) return false;
    SkipBlanks(line, at);
    return ReadNumber(line, at, size);
}

bool IsStls(const std::string& line)
{
    // Only the first word of a CAPA line counts, in any case: "stls" and "STLS extra" both match.
    std::string word = line.substr(0, line.find(' '));
    for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return word == "STLS";
}

// A duration in words: seconds, or milliseconds below one.
CString DurationText(DWORD ms)
{
    CString text;
    // 30000 gives "30 s", and 1500 gives "1500 ms".
    if (ms % 1000 == 0) text.Format("%lu s", static_cast<unsigned long>(ms / 1000));
    else text.Format("%lu ms", static_cast<unsigned long>(ms));
    return text;
}

// Counts above LONG_MAX are sent to the window as LONG_MAX.
LPARAM ToLparam(unsigned long long value) { return static_cast<LPARAM>(std::min<unsigned long long>(value, LONG_MAX)); }

}  // namespace

CPop3Client::CPop3Client(CWnd* window)
    : m_pWnd(window), m_timeout(GetMailTimeout()), m_retrieveLimit(GetMailRetrieveLimit())
{
}

CPop3Client::~CPop3Client()
{
    // m_connected is set only after PASS is accepted, so only a finished login is closed with QUIT
    // here.
    if (m_connected) (void)Quit();
    WipeText(m_password);
}

void CPop3Client::Notify(int code, LPARAM value)
{
    if (m_pWnd) NotifyMailWindow(m_pWnd, GetPopProgressMessage(), code, value);
}

bool CPop3Client::SetError(int code)
{
    // This always returns false, so "return SetError(x)" reports failure in one step. Code 0
    // clears the error without notifying the window.
    m_lastError = code;
    if (code != 0 && m_pWnd) Notify(kError, code);
    return false;
}

bool CPop3Client::SetReceiveTimeout()
{
    if (m_socket.SetReceiveTimeout(m_timeout)) return true;
    return SetError(kNoSocket);
}

void CPop3Client::CloseSocket()
{
    m_socket.Close();
    m_reader.Clear();
}

bool CPop3Client::Fail(int code)
{
    SetError(code);
    CloseSocket();
    return false;
}

bool CPop3Client::SendLine(const CString& line)
{
    // A partial send counts as failure, like an error.
    const CString text = line + "\r\n";
    return m_socket.Send(text.c_str(), text.GetLength()) == text.GetLength();
}

bool CPop3Client::SendPassword()
{
    CString text = "PASS " + m_password + "\r\n";
    const bool sent = m_socket.Send(text.c_str(), text.GetLength()) == text.GetLength();
    // The local copy of the command holds the password, so it is wiped whether or not the send
    // succeeded.
    WipeText(text);
    return sent;
}

bool CPop3Client::ReceiveStatus(std::string& line)
{
    m_socket.StartTimer(m_timeout);
    CMailReplyReader::Status status;
    char buffer[kReceiveBuffer];
    // A line already buffered in m_reader is taken before any receive. The single timer covers the
    // whole wait for the line, not each receive.
    while ((status = m_reader.TakeStatusLine(line)) == CMailReplyReader::Status::More) {
        const int n = m_socket.Receive(buffer, sizeof buffer);
        if (n == SOCKET_ERROR || n == 0) {
            (void)m_socket.StopTimer();
            return SetError(n == 0 ? kClosedByServer : kReceiveFailed);
        }
        m_reader.Append(buffer, static_cast<size_t>(n));
    }
    (void)m_socket.StopTimer();
    // Any status other than More or Done means the reply cannot be read.
    if (status == CMailReplyReader::Status::Done) return true;
    // The dialogue is lost: nothing more is read from this peer.
    SetError(kReceiveFailed);
    CloseSocket();
    return false;
}

bool CPop3Client::ReadReply(int error)
{
    // The previous step's error is cleared, so m_lastError afterwards reflects only this reply.
    SetError(0);
    std::string line;
    if (!ReceiveStatus(line)) return false;
    // CR LF is put back because m_lastReply holds the line as it was received; UniqueId strips it
    // again before parsing.
    m_lastReply = CString(line + "\r\n");
    if (line.compare(0, 4, "-ERR") == 0) return SetError(error);
    return true;
}

bool CPop3Client::StartTlsIfOffered()
{
    // A CAPA that cannot be sent, or a lost reply, ends the connection before USER or PASS is
    // sent.
    if (!SendLine("CAPA")) return Fail(kSendFailed);
    std::string line;
    if (!ReceiveStatus(line)) return false;
    if (line.compare(0, 4, "-ERR") == 0) return GoPlainOrQuit("answers CAPA with -ERR, so it offers no STLS");
    std::vector<std::string> capabilities;
    m_socket.StartTimer(m_timeout);
    CMailReplyReader::Status status;
    char buffer[kReceiveBuffer];
    // The capability list runs to its lone "." line, with one timer for the whole list.
    while ((status = m_reader.TakeDotLines(capabilities)) == CMailReplyReader::Status::More) {
        const int n = m_socket.Receive(buffer, sizeof buffer);
        if (n == SOCKET_ERROR || n == 0) {
            (void)m_socket.StopTimer();
            return Fail(n == 0 ? kClosedByServer : kReceiveFailed);
        }
        m_reader.Append(buffer, static_cast<size_t>(n));
    }
    (void)m_socket.StopTimer();
    if (status != CMailReplyReader::Status::Done) return Fail(kReceiveFailed);
    // A server that lists capabilities but no STLS is treated the same as one that rejects CAPA.
    if (std::none_of(capabilities.begin(), capabilities.end(), IsStls)) return GoPlainOrQuit("offers no STLS");

    // STLS: what came before the handshake is never read as a reply.
    if (!SendLine("STLS")) return Fail(kSendFailed);
    if (!ReceiveStatus(line)) return false;
    if (line.compare(0, 3, "+OK") != 0) {
        m_tlsError.Format("TLS required: %s:%u refuses STLS; nothing was sent", m_host.c_str(), static_cast<unsigned>(m_port));
        SetFailureCause("", m_tlsError.str());
        return Fail(kNoConnection);
    }
    m_reader.Clear();
    m_socket.StartTimer(m_timeout);
    CString why;
    const BOOL secured = m_socket.StartTls(m_host, GetMailCaFile(), why);
    (void)m_socket.StopTimer();
    if (!secured) {
        m_tlsError.Format("TLS with %s:%u failed: %s; nothing was sent", m_host.c_str(), static_cast<unsigned>(m_port), why.c_str());
        SetFailureCause("", m_tlsError.str());
        return Fail(kNoConnection);
    }
    return true;
}

bool CPop3Client::GoPlainOrQuit(const char* why)
{
    // MayGoPlain decides whether a plain-text login may go on, and fills m_tlsError with the
    // reason.
    if (MayGoPlain(m_host, static_cast<unsigned>(m_port), why, m_tlsError)) return true;
    // Neither USER nor PASS goes: the dialogue ends politely, unread.
    SetError(kNoConnection);
    (void)SendLine("QUIT");
    CloseSocket();
    return false;
}

bool CPop3Client::Login(const char* host, int port, const char* user, const char* password)
{
    // When POP commands are forbidden, Login fails without setting an error or touching the
    // socket.
    if (ArePopCommandsForbidden()) return false;
    (void)ProbeLocalHost();
    SetError(0);
    m_tlsError.Empty();
    if (m_connected) (void)Quit();
    if (host) {
        m_host = host;
        m_port = port;
    }
    if (user) m_user = user;
    if (password) {
        WipeText(m_password);
        m_password = password;
    }
    // A value that would end its command line is never sent.
    if (!IsCommandValueSafe(m_user) || !IsCommandValueSafe(m_password)) return SetError(kSendFailed);

    // Any earlier socket, and the bytes buffered from it, are dropped before the new connection.
    CloseSocket();
    if (!m_socket.Create()) return Fail(kNoSocket);
    (void)SetReceiveTimeout();
    Notify(kConnecting, 0);
    m_socket.StartTimer(m_timeout);
    // A port outside 0 to 65535 fails here without calling Connect.
    const BOOL connected = m_port >= 0 && m_port <= 65535 && m_socket.Connect(m_host, static_cast<UINT>(m_port));
    (void)m_socket.StopTimer();
    if (!connected) return Fail(kNoConnection);
    Notify(kWaiting, 0);
    if (!ReadReply(kBadGreeting)) {
        CloseSocket();
        return false;
    }
    if (!StartTlsIfOffered()) return false;
    Notify(kConnected, 0);
    Notify(kSendingUser, 0);
    if (!SendLine("USER " + m_user)) return Fail(kSendFailed);
    Notify(kWaiting, 0);
    if (!ReadReply(kUserRefused)) {
        CloseSocket();
        return false;
    }
    Notify(kUserAccepted, 0);
    Notify(kSendingPass, 0);
    if (!SendPassword()) return Fail(kSendFailed);
    Notify(kWaiting, 0);
    if (!ReadReply(kPassRefused)) {
        CloseSocket();
        return false;
    }
    Notify(kLoggedIn, 0);
    // m_connected is set only after the password is accepted, so Quit and the destructor do
    // nothing for a login that failed part way.
    m_connected = 1;
    return true;
}

bool CPop3Client::Stat(WORD& count)
{
    // With POP commands forbidden, the mailbox reports as empty and the call succeeds.
    if (ArePopCommandsForbidden()) {
        count = 0;
        return true;
    }
    SetError(0);
    Notify(kSendingStat, 0);
    if (!SendLine("STAT")) return SetError(kSendFailed);
    Notify(kWaiting, 0);
    if (!ReadReply(kStatRefused)) return false;
    const std::string& reply = m_lastReply.str();
    // The count is the first run of digits in the reply: "+OK 5 12000" gives 5.
    size_t at = reply.find_first_of("0123456789");
    unsigned long long number = 0;
    if (at == std::string::npos || !ReadNumber(reply, at, number)) return false;
    Notify(kCount, ToLparam(number));
    // Only the low 16 bits are kept: 70000 becomes 4464.
    count = static_cast<WORD>(number & 0xFFFF);
    return true;
}

bool CPop3Client::Delete(WORD number)
{
    SetError(0);
    Notify(kSendingDele, 0);
    CString command;
    command.Format("DELE %ld", static_cast<long>(number));
    if (!SendLine(command)) return SetError(kSendFailed);
    Notify(kWaiting, 0);
    // kDeleAnswered is reported whether the server accepts or refuses the deletion.
    const bool r = ReadReply(kDeleRefused);
    Notify(kDeleAnswered, 0);
    return r;
}

std::string CPop3Client::DescribeStepFailure() const
{
    switch (m_lastError) {
    case kNoError: return "no failure";
    case kClosedByServer: return "the server closed the connection";
    case kSendFailed: return "the connection broke while sending";
    case kReceiveFailed: return "no answer from the server, or one that cannot be read";
    default: break;
    }
    constexpr size_t kShown = 200;
    // At most 200 characters of the reply are shown, with trailing CR and LF removed.
    std::string reply = m_lastReply.str().substr(0, kShown);
    while (!reply.empty() && (reply.back() == '\n' || reply.back() == '\r')) reply.pop_back();
    if (reply.empty()) return "POP3 error " + std::to_string(m_lastError);
    // Control characters become spaces and bytes above 0x7F become '?', so the text stays
    // printable ASCII.
    for (char& c : reply)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
        else if (static_cast<unsigned char>(c) > 0x7F) c = '?';
    return "the server answers \"" + reply + "\"";
}

bool CPop3Client::UniqueId(WORD number, std::string& id)
{
    id.clear();
    if (ArePopCommandsForbidden()) return SetError(kUniqueIdRefused);
    SetError(0);
    CString command;
    command.Format("UIDL %u", static_cast<unsigned>(number));
    if (!SendLine(command)) return SetError(kSendFailed);
    if (!ReadReply(kUniqueIdRefused)) return false;
    std::string line = m_lastReply.str();
    // This strips the CR LF that ReadReply appended.
    if (line.size() >= 2) line.resize(line.size() - 2);
    if (!CMailReplyReader::ParseUniqueId(line, number, id)) return SetError(kUniqueIdRefused);
    return true;
}

bool CPop3Client::Retrieve(WORD number, CString& message)
{
    m_retrieveError.Empty();
    if (ArePopCommandsForbidden()) return false;
    SetError(0);
    // Each failure below says why in words.
    auto why = [&](const char* text) { m_retrieveError = text; };
    auto silent = [&]() {
        m_retrieveError = "no answer from the server for " + DurationText(m_timeout) + " (setting Timeout)";
    };
    Notify(kSendingList, 0);
    CString command;
    command.Format("LIST %ld", static_cast<long>(number));
    if (!SendLine(command)) {
        why("the command cannot be sent");
        return SetError(kSendFailed);
    }
    Notify(kWaiting, 0);
    if (!ReadReply(kRetrieveRefused)) {
        if (m_lastError == kRetrieveRefused) why("the server refuses LIST");
        else if (m_lastError == kClosedByServer) why("the server closed the connection");
        else silent();
        return false;
    }
    unsigned long long listed = 0;
    unsigned long long size = 0;
    // The LIST reply must name the same message number that was asked for, or the size cannot be
    // trusted.
    if (!ParseList(m_lastReply.str(), listed, size) || listed != number) {
        why("the server's LIST reply does not describe it");
        return SetError(kRetrieveRefused);
    }
    const DWORD limit = GetMailMessageLimit();
    // Rejecting on the LIST size here means RETR is never sent, so the socket and m_connected stay
    // usable.
    if (size > limit) {
        // Not fetched: the dialogue goes on with the next message.
        message.Empty();
        m_retrieveError.Format("is %llu bytes, over the limit of %lu bytes (setting MessageLimit)", size,
                               static_cast<unsigned long>(limit));
        return SetError(kReceiveFailed);
    }

    Notify(kSize, ToLparam(size));
    Notify(kSendingRetr, 0);
    command.Format("RETR %ld", static_cast<long>(number));
    if (!SendLine(command)) {
        why("the command cannot be sent");
        return SetError(kSendFailed);
    }
    Notify(kWaiting, 0);
    // The message arrives with no silence longer than the time-out, and
    // whole within the overall limit.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_retrieveLimit);
    if (!ReadReply(kRetrieveRefused)) {
        if (m_lastError == kRetrieveRefused) why("the server refuses RETR");
        else if (m_lastError == kClosedByServer) why("the server closed the connection");
        else silent();
        return false;
    }
    Notify(kArriving, 0);
    CPop3MessageReader reader(limit);
    // The message reader is seeded with the status line plus any bytes already buffered past it,
    // so message text that arrived with the "+OK" is not lost.
    CPop3MessageReader::Status status = reader.Start(m_lastReply.str() + m_reader.TakePending());
    std::vector<char> buffer(kMessageReceive);
    while (status == CPop3MessageReader::Status::More) {
        if (m_pWnd) {
            const unsigned long long received = reader.GetReceived();
            // Progress is received bytes over the LIST size, capped at 100: 50000 of 200000 gives
            // 25. A size of 0 reports 100.
            Notify(kPercent, size == 0 ? 100 : static_cast<LPARAM>(std::min<unsigned long long>(100, received * 100 / size)));
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            // Past the overall limit: the rest of the dialogue is lost.
            message.Empty();
            m_retrieveError = "did not arrive whole within " + DurationText(m_retrieveLimit) + " (setting RetrieveLimit)";
            return Fail(kReceiveFailed);
        }
        // A wait cut by what is left of the overall limit ends at that limit
        // (its timer may fire a little before the deadline: whole ms).
        const bool lastWait = left.count() <= static_cast<long long>(m_timeout);
        // Example: with a 30000 ms time-out and 12000 ms left, the timer is 12000, so a failure in
        // this wait is reported as the RetrieveLimit, not as silence.
        m_socket.StartTimer(static_cast<UINT>(std::min<long long>(m_timeout, left.count())));
        const int n = m_socket.Receive(buffer.data(), static_cast<int>(buffer.size()));
        (void)m_socket.StopTimer();
        if (n == SOCKET_ERROR || n == 0) {
            message.Empty();
            if (n == 0) why("the server closed the connection");
            else if (lastWait || std::chrono::steady_clock::now() >= deadline)
                m_retrieveError = "did not arrive whole within " + DurationText(m_retrieveLimit) + " (setting RetrieveLimit)";
            else silent();
            // The rest of the message may still come: nothing more is read.
            return Fail(n == 0 ? kClosedByServer : kReceiveFailed);
        }
        status = reader.Append(buffer.data(), static_cast<size_t>(n));
    }
    // TooLarge comes from the reader's own limit, which catches a message that grows past what
    // LIST announced.
    if (status == CPop3MessageReader::Status::TooLarge) {
        message.Empty();
        m_retrieveError.Format("is larger than its LIST size says and than the limit of %lu bytes (setting MessageLimit)",
                               static_cast<unsigned long>(limit));
        return Fail(kReceiveFailed);
    }
    // Bytes received after the terminator belong to the next reply, so they go back to m_reader.
    m_reader.Append(reader.GetRest().data(), reader.GetRest().size());
    message = CString(reader.TakeMessage());
    if (m_pWnd) {
        Notify(kReceived, 0);
        Notify(kPercent, 100);
    }
    return true;
}

bool CPop3Client::Quit()
{
    if (ArePopCommandsForbidden()) return false;
    SetError(0);
    if (!m_connected) return true;
    Notify(kDisconnecting, 0);
    if (!SendLine("QUIT")) {
        // m_connected is cleared first, so the destructor does not try QUIT again on a broken
        // connection.
        m_connected = 0;
        return Fail(kSendFailed);
    }
    Notify(kWaiting, 0);
    const bool r = ReadReply(kQuitRefused);
    CloseSocket();
    m_connected = 0;
    Notify(kDisconnected, 0);
    return r;
}
