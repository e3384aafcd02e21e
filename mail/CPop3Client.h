// Logs in to a POP3 mailbox (STLS first; a server without it only when the
// setting "Tls" lets a server on this machine be spoken to in clear), counts
// its messages, fetches one at a time as raw text, deletes, quits. Each step
// is reported to a window ("MESSAGES_POP"). The password is sent only as the
// PASS command, and is wiped with the client.
#pragma once

#include <string>

#include "CMailReplyReader.h"
#include "CString.h"
#include "CTimeoutSocket.h"
#include "Types.h"

class CWnd;

class CPop3Client {
public:
    // Progress codes (wParam of "MESSAGES_POP").
    enum Progress {
        kConnecting = 1, kConnected = 2, kDisconnecting = 3, kDisconnected = 4, kPercent = 11, kWaiting = 12,
        kError = 13, kSendingUser = 15, kUserAccepted = 16, kSendingPass = 17, kLoggedIn = 18, kSendingStat = 19,
        kCount = 20, kSendingDele = 21, kDeleAnswered = 22, kSendingList = 25, kSize = 26, kSendingRetr = 27,
        kArriving = 28, kReceived = 29,
    };
    // Last error codes.
    enum Error {
        kNoError = 0, kNoSocket = 1, kNoConnection = 2, kBadGreeting = 3, kUserRefused = 4, kPassRefused = 5,
        kStatRefused = 6, kRetrieveRefused = 7, kDeleRefused = 8, kQuitRefused = 9, kClosedByServer = 10,
        kSendFailed = 11, kReceiveFailed = 12, kUniqueIdRefused = 13,
    };

    explicit CPop3Client(CWnd* window = nullptr);
    // Quit when connected; the password wiped.
    virtual ~CPop3Client();
    CPop3Client(const CPop3Client&) = delete;
    CPop3Client& operator=(const CPop3Client&) = delete;

    // The longest silence of the server (a connect, a reply, the pause between
    // two pieces of a message).
    void SetTimeout(DWORD milliseconds) { m_timeout = milliseconds; }
    // The longest a whole message may take to arrive.
    void SetRetrieveLimit(DWORD milliseconds) { m_retrieveLimit = milliseconds; }

    // A null host keeps the stored host and port; a null user or password
    // keeps the stored one.
    [[nodiscard]] bool Login(const char* host, int port, const char* user, const char* password);
    [[nodiscard]] bool Stat(WORD& count);
    [[nodiscard]] bool Retrieve(WORD number, CString& message);
    [[nodiscard]] bool Delete(WORD number);
    // The server's unique id of message number (UIDL): what tells it apart
    // from every other message of the mailbox, in this session and the next.
    // False with error 13 when the server has none for it or answers in
    // another form, with 10 to 12 when the dialogue failed.
    [[nodiscard]] bool UniqueId(WORD number, std::string& id);
    [[nodiscard]] bool Quit();

    int GetLastError() const { return m_lastError; }
    // Why the last step failed, in words: the connection's fault, or the
    // server's answer (ASCII, no control character, cut short).
    std::string DescribeStepFailure() const;
    bool IsConnected() const { return m_connected != 0; }
    const CString& GetLastReply() const { return m_lastReply; }
    // Why TLS failed or was missing (error 2): the server and the reason.
    const CString& GetTlsError() const { return m_tlsError; }
    // Why the last Retrieve failed, in words ("is 70000 bytes, over the
    // limit of 65536 bytes (setting MessageLimit)"); empty after a success.
    const CString& GetRetrieveError() const { return m_retrieveError; }
    // The connection is still there to go on with (a failed step may have
    // closed it).
    bool CanGoOn() const { return m_connected != 0 && m_socket.IsOpen(); }

    // One status line within the time-out; "-ERR" sets error.
    [[nodiscard]] bool ReadReply(int error);

protected:
    [[nodiscard]] bool SetReceiveTimeout();
    void Notify(int code, LPARAM value);
    bool SetError(int code);

private:
    [[nodiscard]] bool SendLine(const CString& line);
    [[nodiscard]] bool SendPassword();
    // One status line: false with error 10 or 12 set.
    [[nodiscard]] bool ReceiveStatus(std::string& line);
    // CAPA, then STLS; a server without it only when clear text may go.
    [[nodiscard]] bool StartTlsIfOffered();
    // No TLS on offer: true when clear text may go, else QUIT, closed, false.
    [[nodiscard]] bool GoPlainOrQuit(const char* why);
    bool Fail(int code);  // error, socket closed, false
    void CloseSocket();

    CString m_host;
    int m_port = 110;
    CString m_user;
    CString m_password;
    int m_connected = 0;
    CTimeoutSocket m_socket;
    CMailReplyReader m_reader;
    CString m_lastReply;
    int m_lastError = 0;
    CWnd* m_pWnd;
    DWORD m_timeout;
    CString m_tlsError;
    DWORD m_retrieveLimit;  // a whole message, in milliseconds
    CString m_retrieveError;
};
