// The engine's record of one mail: recipient, subject, text, attachments and
// sender account, written as a MIME message file for SMTP (WriteMimeFile), or
// filled from a received message (MimeParse). One thread uses it; the stop
// and suspend flags it points to are set by others and tested at check points.
#pragma once

#include <atomic>
#include <string_view>
#include <vector>

#include "CFile.h"
#include "CString.h"
#include "CStringArray.h"
#include "MailAccounts.h"
#include "Postbridge.h"
#include "Types.h"

class CMailDataArray;
class CWnd;

class CMailSender {
public:
    // Last error codes.
    enum Error {
        kNoError = 0, kBadAttachment = 1, kNoDefaultAccount = 4, kSmtpConnect = 5, kPopLogin = 6,
        kSmtpTransaction = 7, kMimeFile = 8, kMapiSend = 9, kNoMapi = 10, kNotes = 11, kPopStat = 12, kStopped = 13,
    };

    // The flags and the percentage may be null.
    CMailSender(std::atomic<BYTE>* stop = nullptr, std::atomic<BYTE>* suspend = nullptr,
                std::atomic<LONG>* percent = nullptr);
    virtual ~CMailSender();
    CMailSender(const CMailSender&) = delete;
    CMailSender& operator=(const CMailSender&) = delete;

    void SetClientWindow(CWnd* window) { m_pWnd = window; }
    void SetCallback(MailsProgressCallback callback) { m_Callback = callback; }
    void SetTo(const char* to) { m_To = to; }
    void SetSubject(const char* subject) { m_Subject = subject; }
    void SetText(const char* text) { m_Text = text; }
    void SetCc(const char* cc) { m_Cc = cc ? cc : ""; }
    // A further copy recipient: named on the Cc line after m_Cc, and served
    // by a transaction of its own.
    void AddCc(const char* cc) { m_MoreCc.Add(CString(cc ? cc : "")); }
    // The charset of the text part from a Windows code page: the code page's
    // own MIME name ("windows-1252" for one without); true.
    bool GetMimeCharset(UINT codePage);
    // With second: first names the attachment (its file name is taken),
    // second is the file. Without: first is the file and its name. False
    // with error 1 when the name is empty or the file does not exist; html
    // makes the message a text/html alternative of its text (attachment 0).
    [[nodiscard]] bool AddAttachment(const char* first, const char* second = nullptr, bool html = false);
    CString GetAttachmentPath(int i) const { return m_AttachmentFiles[i]; }
    int GetAttachmentCount() const { return static_cast<int>(m_AttachmentNames.GetSize()); }
    int GetLastError() const { return m_LastError; }

    // Writes the message into a new file "~AT<n>.eml" of folder (with its
    // backslash; null: the temporary folder) and returns its path; empty on
    // failure (error 1: an attachment cannot be read; 8: a header value that
    // would break its line, or a file error; 13: stopped) with no file left.
    CString WriteMimeFile(const char* folder);

    // Takes a received message apart: To, From (into the sender address),
    // Cc, Subject, the text, and with extract each part that has a body as a
    // file "~AT<n>.tmp" of folder (null: the temporary folder) in the
    // attachment lists. False when a part's body could not be written (the
    // other parts go on) or past the part limit ("MimePartLimit"; the parse
    // stops there); the fields and the parts written stay.
    [[nodiscard]] bool MimeParse(const CString& message, const char* folder, bool extract);
    [[nodiscard]] bool MimeParse(std::string_view message, const char* folder, bool extract, DWORD partLimit);
    // Writes one part (its header, an empty line, its body) into a file and
    // adds it to the attachments. True also for a part without a body, or
    // whose body is a POP3 terminator: nothing to write. False when the body
    // could not be written (bad base64, no file made); nothing is left then.
    [[nodiscard]] bool ProcessAttachedPart(std::string_view part, const char* folder);

    // Transports. SetSender gives the mail its own account (null host, port
    // 0 and null address: the default account). SendSmtp writes the MIME
    // file into folder (null: the temporary folder), sends it to the To and
    // then to each copy recipient on one connection (a refused copy does not
    // fail), and deletes it. SendMapi and SendNotes hand the mail to those
    // layers. False with the last error set.
    void SetSender(const char* host, WORD port, const char* address, const char* name);
    [[nodiscard]] bool SendSmtp(bool probe, const char* folder, bool sentCopy);
    [[nodiscard]] bool SendMapi();
    [[nodiscard]] bool SendNotes(int argument);
    // Fetches each message of the POP3 account (null: the engine's) into a
    // mail of mails, written as a ".mes" file into folder; a message that was
    // parsed whole and filed is deleted on the server, any other stays there
    // and out of the list. False with error 6 or 12.
    [[nodiscard]] bool ReceivePop(CMailDataArray& mails, const char* folder, const PopAccount* account = nullptr);

    // The record.
    CWnd* m_pWnd = nullptr;
    MailsProgressCallback m_Callback = nullptr;
    CString m_To;
    CString m_SenderAddress;
    CString m_Subject;
    CString m_Text;
    CStringArray m_AttachmentNames;
    CStringArray m_AttachmentFiles;  // empty entry: the name is the path
    CString m_Cc;
    CStringArray m_MoreCc;
    CString m_Charset = "iso-8859-1";
    bool m_UseDefaultAccount = true;
    MailAccount m_OwnAccount;
    std::atomic<BYTE>* m_pStop;
    std::atomic<BYTE>* m_pSuspend;
    std::atomic<LONG>* m_pPercent;
    DWORD m_Timeout = GetMailTimeout();  // "Timeout", 90000 ms by default
    int m_LastError = kNoError;
    bool m_HtmlAlternative = false;
    // MimeParse could not write a part on this machine's side (a file not
    // made or written), not for what the message holds; the failure cause
    // names the file and the reason.
    bool m_LocalFailure = false;
    // The Message-ID of what WriteMimeFile writes, without its angle
    // brackets; one of its own is made when empty.
    CString m_MessageId;
    // The code page of the sender's display name (0: the ANSI code page;
    // 65001: UTF-8).
    UINT m_NameCodePage = 0;

protected:
    // The check point: false with error 13 when the stop flag was set (it is
    // cleared); a set suspend flag is cleared and suspends the thread.
    [[nodiscard]] bool CheckPoint();
    // The text up to its first NUL, then CR LF unless it ends with LF. File
    // errors are logged (516) and pass.
    void WriteLine(CFile& file, const CString& text);
    // Steps of WriteMimeFile; file errors are logged (517, 518, 519) and pass.
    void WriteHeader(CFile& file);
    void WriteBody(CFile& file);
    // False with error 1 when an attachment cannot be read.
    [[nodiscard]] bool WriteParts(CFile& file);

private:
    bool HasAttachments() const { return !m_AttachmentNames.IsEmpty(); }
    // m_Cc (when longer than one character) and m_MoreCc.
    std::vector<CString> CopyRecipients() const;
    // Error 8 when a header value would break its line.
    [[nodiscard]] bool CheckHeaderValues();
    [[nodiscard]] bool WritePart(std::string_view part, const CString& folder, LONG* next);
};
