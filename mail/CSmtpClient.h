// Carries one prepared message to an SMTP server: Connect greets (EHLO, then
// STARTTLS; without TLS, or with HELO when EHLO is refused, only when the
// setting "Tls" lets a server on this machine be spoken to in clear), SendMail or SendFile runs
// one transaction for one recipient, Quit ends. Each step is reported to a
// window ("MESSAGES_SMTP") and a callback; the stop and suspend flags of the
// session are tested between steps.
#pragma once

#include <atomic>

#include "CMailReplyReader.h"
#include "CString.h"
#include "CTimeoutSocket.h"
#include "Postbridge.h"
#include "Types.h"

class CWnd;

class CSmtpClient {
public:
    // Progress codes (wParam of "MESSAGES_SMTP", the callback's code).
    enum Progress {
        kConnecting = 1, kConnected = 2, kDisconnecting = 3, kDisconnected = 4, kMailFrom = 5, kRcptTo = 6,
        kData = 7, kBodyStarts = 8, kAccepted = 9, kBodyLength = 10, kPercent = 11, kWaiting = 12, kError = 13,
    };
    // Last error codes.
    enum Error {
        kNoError = 0, kNoSocket = 1, kNoConnection = 2, kBadGreeting = 3, kSendFailed = 4, kReceiveFailed = 5,
        kHeloRefused = 6, kClosedByServer = 7, kQuitRefused = 8, kNotConnected = 9, kRefused = 10,
        kCannotOpen = 11, kRecipientRefused = 12, kFileEmpty = 13, kNoMemory = 14,
    };

    // The flags and the percentage may be null; percent is set to 0.
    CSmtpClient(std::atomic<BYTE>* stop, std::atomic<BYTE>* suspend, std::atomic<LONG>* percent);
    // Quit when connected.
    virtual ~CSmtpClient();
    CSmtpClient(const CSmtpClient&) = delete;
    CSmtpClient& operator=(const CSmtpClient&) = delete;

    void SetWindow(CWnd* window) { m_pWnd = window; }
    void SetCallback(MailsProgressCallback callback) { m_callback = callback; }
    void SetTimeout(DWORD milliseconds) { m_timeout = milliseconds; }

    [[nodiscard]] bool Connect(const char* host, WORD port);
    // One transaction with the NUL-terminated body.
    [[nodiscard]] bool SendMail(const CString& from, const CString& to, const char* body);
    // Reads the message file whole and sends it with SendMail.
    [[nodiscard]] bool SendFile(const CString& from, const CString& to, const char* path);
    [[nodiscard]] bool Quit();
    // RSET: ends a transaction that failed, so that the next one may begin.
    // True when the server answered 250.
    [[nodiscard]] bool Reset();

    int GetLastError() const { return m_lastError; }
    bool IsConnected() const { return m_connected; }
    // Why TLS failed or was missing (error 2): the server and the reason.
    const CString& GetTlsError() const { return m_tlsError; }
    // Why the last step failed, in words: the TLS text, or "cannot send to
    // TO over HOST:PORT: " and the reason with the server's reply.
    std::string DescribeFailure(const CString& to) const;

    // A whole reply within the time-out; its code must be expected, else error.
    [[nodiscard]] bool ReadReply(int expected, int error);

protected:
    [[nodiscard]] bool SetReceiveTimeout();
    void Notify(int code, LPARAM value);
    void NotifyWindow(int code, LPARAM value);
    void NotifyCallback(int code, LPARAM value);
    bool SetError(int code);

private:
    // The check point: false when the stop flag was set (it is cleared, the
    // client no longer connected); a suspend flag suspends the thread.
    [[nodiscard]] bool Check();
    // Receives one whole reply: false with error 5 or 7 set.
    [[nodiscard]] bool Receive(int& code);
    // Sends the bytes whole within the time-out.
    [[nodiscard]] bool SendBytes(const char* data, int length);
    [[nodiscard]] bool SendLine(const CString& line);
    [[nodiscard]] bool Greet();
    [[nodiscard]] bool Fail(int code);  // error, socket closed, false
    // The server offers no TLS and clear text may not go: QUIT, closed, false.
    bool QuitUnsecured();
    void CloseSocket();

    CString m_host;
    WORD m_port = 25;
    bool m_connected = false;
    CTimeoutSocket m_socket;
    CMailReplyReader m_reader;
    std::vector<std::string> m_replyLines;
    int m_lastError = 0;
    CWnd* m_pWnd = nullptr;
    MailsProgressCallback m_callback = nullptr;
    std::atomic<BYTE>* m_stop;
    std::atomic<BYTE>* m_suspend;
    std::atomic<LONG>* m_percent;
    DWORD m_timeout;
    CString m_tlsError;
    int m_replyCode = 0;      // of the last reply read, 0 when none
    std::string m_replyText;  // its lines, printable
    bool m_timedOut = false;  // the last send or receive failed on the time-out
    std::string m_why;        // a reason of its own for the last error
};
