/*
 * Builds an outgoing mail as a MIME file for SMTP. AddAttachment and the setters fill the record.
 * WriteMimeFile checks the header values and creates the file. It then writes the header, the text
 * part and each attachment as a base64 part, testing the stop and suspend flags between steps.
 * Each write step logs a file exception under its own place number and rethrows it, so
 * WriteMimeFile catches it once, sets error 8 and deletes the partial file.
 */
#include "CMailSender.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <random>

#include "Base64.h"
#include "CTime.h"
#include "CodePage.h"
#include "CxWString.h"
#include "FailureCause.h"
#include "CxThreadLog.h"
#include "FileAndSystemUtilities.h"
#include "MailCommand.h"
#include "MailThread.h"
#include "MimeText.h"
#include "Process.h"

namespace {

// Places of the mail log's error entries.
constexpr DWORD kWriteLinePlace = 516;
constexpr DWORD kWriteHeaderPlace = 517;
constexpr DWORD kWriteBodyPlace = 518;
constexpr DWORD kWritePartsPlace = 519;
constexpr DWORD kWriteMimeFilePlace = 520;

// Indexed by tm_wday and tm_mon, so the Date line carries English names whatever the locale.
constexpr const char* kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Days from 1970-01-01 of a civil date.
long long DaysFromCivil(long long y, unsigned m, unsigned d)
{
    // Counting years from March puts the leap day last. For 1970-01-01, y becomes 1969, era 4, yoe
    // 369, doy 306 and doe 135080; then 4 * 146097 + 135080 - 719468 gives 0.
    y -= m <= 2;
    // This is floor division, so years before 0 fall into the era below.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

long long MinutesOf(const std::tm& tm)
{
    // Gives the minutes since the epoch of a broken-down time read as if it were UTC; the
    // difference of two such values is an offset in minutes.
    return (DaysFromCivil(tm.tm_year + 1900LL, static_cast<unsigned>(tm.tm_mon + 1), static_cast<unsigned>(tm.tm_mday)) * 24 +
            tm.tm_hour) * 60 + tm.tm_min;
}

// "Wed, 31 Jan 2024 12:00:00 +0530": local time, English names, the zone's
// true offset.
CString DateLine(const CTime& now)
{
    std::tm local{};
    std::tm utc{};
    // A time the C runtime cannot take apart is written as the epoch in UTC.
    if (!now.GetLocalTm(&local) || !now.GetGmtTm(&utc)) {
        (void)CTime(0).GetGmtTm(&utc);
        // Local time then equals UTC, so the offset written is +0000.
        local = utc;
    }
    // For 17:30 local and 12:00 UTC on one day the offset is 330 and is written "+0530". Whole
    // dates are compared, so a midnight between the two still gives the right sign.
    const long long offset = MinutesOf(local) - MinutesOf(utc);
    const long long magnitude = offset < 0 ? -offset : offset;
    CString line;
    // The % 7 and % 12 keep the name lookups inside the arrays.
    line.Format("Date: %s, %d %s %d %02d:%02d:%02d %c%02d%02d", kDayNames[local.tm_wday % 7], local.tm_mday,
                kMonthNames[local.tm_mon % 12], local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec,
                offset < 0 ? '-' : '+', static_cast<int>(magnitude / 60), static_cast<int>(magnitude % 60));
    return line;
}

// A part name as it may stand between double quotes on one line.
CString SafePartName(const CString& name)
{
    // Only what follows the last slash or backslash is kept, so a path names its part by its file
    // name alone.
    const int slash = std::max(name.ReverseFind('\\'), name.ReverseFind('/'));
    std::string text = name.Mid(slash + 1).str();
    for (char& c : text)
        if (c == '\r' || c == '\n' || c == '\0' || c == '"') c = '_';
    return CString(std::move(text));
}

// The whole file as bytes; false when it cannot be opened or read whole.
bool ReadAttachment(const char* path, CString& bytes)
{
    try {
        CFile file;
        if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary | CFile::modeRegularOnly))
            return false;
        const ULONGLONG length = file.GetLength();
        // Caps the file so its base64 text, 4 bytes per 3, stays within a signed 32-bit length:
        // 1610612730 bytes encode to 2147483640.
        if (length > 0x7FFFFFFFull / 4 * 3 - 3) return false;
        char* p = bytes.GetBufferSetLength(static_cast<int>(length));
        UINT got = 0;
        while (got < length) {
            const UINT n = file.Read(p + got, static_cast<UINT>(length - got));
            // A read that returns nothing before the whole length is in fails the file, so it is
            // never sent short.
            if (n == 0) return false;
            got += n;
        }
        return true;
    } catch (const CException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// A Message-ID of its own: the time, the process, a count and random bits.
CString NewMessageId(const CString& address)
{
    // The counter is shared by every sender in the process, so two ids made in one second by one
    // process still differ.
    static std::atomic<unsigned> count{0};
    std::random_device random;
    char text[96];
    std::snprintf(text, sizeof text, "velmora.%llx.%lx.%x.%08x%08x",
                  static_cast<unsigned long long>(CTime::GetCurrentTime().GetTime()), static_cast<long>(GetCurrentProcessId()),
                  count.fetch_add(1), static_cast<unsigned>(random()), static_cast<unsigned>(random()));
    // The domain part comes from MessageIdDomain applied to the sender's address.
    return CString(std::string(text) + "@" + MessageIdDomain(address.str()));
}

}  // namespace

CMailSender::CMailSender(std::atomic<BYTE>* stop, std::atomic<BYTE>* suspend, std::atomic<LONG>* percent)
    : m_Subject("<no object>"), m_pStop(stop), m_pSuspend(suspend), m_pPercent(percent)
{
    // The own account starts on port 25; it is used only once m_UseDefaultAccount is false.
    m_OwnAccount.m_Port = 25;
    // The sender address starts as the default SMTP account's.
    m_SenderAddress = GetDefaultSmtpAccount().m_Address;
}

CMailSender::~CMailSender() = default;

bool CMailSender::CheckPoint()
{
    // exchange clears the flag as it reads it, so one stop request fails one check point.
    if (m_pStop && m_pStop->exchange(0) != 0) {
        m_LastError = kStopped;
        return false;
    }
    // Suspend is cleared the same way before the thread is suspended; the check point still
    // returns true.
    if (m_pSuspend && m_pSuspend->exchange(0) != 0) SuspendMailThread();
    return true;
}

bool CMailSender::GetMimeCharset(UINT codePage)
{
    m_Charset = GetMimeCharsetName(codePage);
    return true;
}

bool CMailSender::AddAttachment(const char* first, const char* second, bool html)
{
    if (!CheckPoint()) return false;
    if (!first || !*first) {
        m_LastError = kBadAttachment;
        return false;
    }
    const char* file = second ? second : first;
    if (!FileExists(file)) {
        m_LastError = kBadAttachment;
        return false;
    }
    // With second, the name is first's file name and the path is second. Without it, first serves
    // as both and the path entry stays empty.
    m_AttachmentNames.Add(second ? GetFileName(first) : CString(first));
    m_AttachmentFiles.Add(second ? CString(second) : CString());
    m_LastError = kNoError;
    // One html attachment turns the whole message into multipart/alternative, with attachment 0 as
    // the html part.
    if (html) m_HtmlAlternative = true;
    return true;
}

void CMailSender::WriteLine(CFile& file, const CString& text)
{
    try {
        // strlen stops at the first NUL, so nothing after it is written.
        const size_t length = std::strlen(text.c_str());
        if (length) file.Write(text.c_str(), static_cast<UINT>(length));
        // Empty text writes just CR LF, which is how WriteHeader ends the header.
        if (length == 0 || text[static_cast<int>(length) - 1] != '\n') file.Write("\r\n", 2);
    } catch (const CFileException& e) {
        LogException(kWriteLinePlace, e);
        throw;
    }
}

bool CMailSender::CheckHeaderValues()
{
    // This checks the same account WriteHeader will use.
    const MailAccount account = m_UseDefaultAccount ? GetDefaultSmtpAccount() : m_OwnAccount;
    const bool safe = IsCommandValueSafe(account.m_Address, "<>") && IsCommandValueSafe(account.GetDisplayName()) &&
                      IsCommandValueSafe(m_To, "<>") && IsCommandValueSafe(m_Subject) && IsCommandValueSafe(m_Charset, "\"");
    bool copiesSafe = true;
    // Every copy recipient is checked, since each one goes on the Cc line.
    for (const CString& cc : CopyRecipients()) copiesSafe = copiesSafe && IsCommandValueSafe(cc, "<>");
    if (!safe || !copiesSafe) {
        m_LastError = kMimeFile;
        SetFailureCause("", "the sender's name, an address or the subject holds a line break or a character no "
                            "mail header can carry");
    }
    return safe && copiesSafe;
}

std::vector<CString> CMailSender::CopyRecipients() const
{
    std::vector<CString> copies;
    // An m_Cc of one character or none is not treated as a recipient.
    if (m_Cc.GetLength() > 1) copies.push_back(m_Cc);
    for (const CString& cc : m_MoreCc)
        if (!cc.IsEmpty()) copies.push_back(cc);
    return copies;
}

void CMailSender::WriteHeader(CFile& file)
{
    try {
        const MailAccount account = m_UseDefaultAccount ? GetDefaultSmtpAccount() : m_OwnAccount;
        const CString display = account.GetDisplayName();
        // A name already in UTF-8 is kept. Otherwise it is converted to UTF-8 from m_NameCodePage,
        // or from the ANSI code page when that is 0.
        const CString name =
            m_NameCodePage == 65001 ? display : CxWString(display, static_cast<int>(m_NameCodePage ? m_NameCodePage : GetACP())).ToUTF8();
        WriteLine(file, CString(FromHeader(name.str(), account.m_Address.str())));
        WriteLine(file, "To: <" + m_To + ">");
        const std::vector<CString> copies = CopyRecipients();
        if (!copies.empty()) {
            CString line = "Cc: ";
            // Two copies give "Cc: <a>, <b>".
            for (size_t i = 0; i < copies.size(); ++i) line += CString(i ? ", <" : "<") + copies[i] + ">";
            WriteLine(file, line);
        }
        WriteLine(file, "Subject: " + m_Subject);
        WriteLine(file, DateLine(CTime::GetCurrentTime()));
        // A set m_MessageId is written as given; otherwise each call makes a new one.
        WriteLine(file, "Message-ID: <" + (m_MessageId.IsEmpty() ? NewMessageId(account.m_Address) : m_MessageId) + ">");
        WriteLine(file, "MIME-Version: 1.0");
        // With attachments the header declares the multipart boundary and WriteBody gives the text
        // its own part header. Without them, the text's charset stands in the message header.
        if (HasAttachments()) {
            WriteLine(file, m_HtmlAlternative ? "Content-Type: multipart/alternative;" : "Content-Type: multipart/mixed;");
            WriteLine(file, CString("\tboundary=\"") + kMimeBoundary + "\"");
        } else {
            WriteLine(file, "Content-Type: text/plain;");
            WriteLine(file, "\tcharset=\"" + m_Charset + "\"");
            WriteLine(file, "Content-Transfer-Encoding: 8bit");
        }
        WriteLine(file, "X-Priority: 3");
        WriteLine(file, "X-MSMail-Priority: Normal");
        WriteLine(file, CString("X-Mailer: ") + kMailerName);
        WriteLine(file, "");
    } catch (const CFileException& e) {
        LogException(kWriteHeaderPlace, e);
        throw;
    }
}

void CMailSender::WriteBody(CFile& file)
{
    try {
        if (HasAttachments()) {
            WriteLine(file, "This is a multi-part message in MIME format.");
            WriteLine(file, " ");
            WriteLine(file, CString("--") + kMimeBoundary);
            WriteLine(file, "Content-Type: text/plain;");
            WriteLine(file, "\tcharset=\"" + m_Charset + "\"");
            WriteLine(file, "Content-Transfer-Encoding: 8bit");
            WriteLine(file, "");
        }
        WriteLine(file, m_Text);
        WriteLine(file, "");
    } catch (const CFileException& e) {
        LogException(kWriteBodyPlace, e);
        throw;
    }
}

bool CMailSender::WriteParts(CFile& file)
{
    try {
        const INT_PTR count = m_AttachmentNames.GetSize();
        for (INT_PTR i = 0; i < count; ++i) {
            // An empty path entry means the name itself is the file.
            const CString source = m_AttachmentFiles[i].IsEmpty() ? m_AttachmentNames[i] : m_AttachmentFiles[i];
            CString bytes;
            CString text;
            if (!ReadAttachment(source, bytes) ||
                !Base64Encode(reinterpret_cast<const BYTE*>(bytes.c_str()), static_cast<DWORD>(bytes.GetLength()), text)) {
                m_LastError = kBadAttachment;
                SetFailureCause(source, "the attached file cannot be read whole: " + DescribeSystemError(::GetLastError()));
                return false;
            }
            // The raw bytes are freed before writing, so only the encoded copy stays in memory.
            bytes.Empty();
            const CString name = SafePartName(m_AttachmentNames[i]);
            // With an html alternative, attachment 0 goes as text/html without a disposition;
            // every other part goes as an octet-stream attachment.
            const bool html = m_HtmlAlternative && i == 0;
            WriteLine(file, CString("--") + kMimeBoundary);
            WriteLine(file, html ? "Content-Type: text/html;" : "Content-Type: application/octet-stream;");
            WriteLine(file, "\tname=\"" + name + "\"");
            WriteLine(file, "Content-Transfer-Encoding: base64");
            if (!html) {
                WriteLine(file, "Content-Disposition: attachment;");
                WriteLine(file, "\tfilename=\"" + name + "\"");
            }
            WriteLine(file, "");
            // The base64 text is written as it is, and the WriteLine after it adds CR LF.
            if (!text.IsEmpty()) file.Write(text.c_str(), static_cast<UINT>(text.GetLength()));
            WriteLine(file, "");
        }
        // The closing boundary follows the last part only when there is at least one part.
        if (count > 0) WriteLine(file, CString("--") + kMimeBoundary + "--");
        return true;
    } catch (const CFileException& e) {
        LogException(kWritePartsPlace, e);
        throw;
    }
}

CString CMailSender::WriteMimeFile(const char* folder)
{
    // A stop or a bad header value is caught before any file exists, so nothing is left to delete.
    if (!CheckPoint()) return CString();
    if (!CheckHeaderValues()) return CString();
    CFile file;
    const CString path = CreateUniqueFile(file, "eml", folder);
    if (path.IsEmpty()) {
        m_LastError = kMimeFile;
        SetFailureCause(folder ? CString(folder) : GetTempDir(),
                        "no file for the mail can be made there: " + DescribeSystemError(::GetLastError()));
        return CString();
    }
    bool written = false;
    try {
        WriteHeader(file);
        if (CheckPoint()) {
            WriteBody(file);
            // The && steps run in order, so a stop after the body or after the parts ends the
            // write with written false and error 13.
            written = CheckPoint() && WriteParts(file) && CheckPoint();
        }
        // The file is closed only when every step succeeded; otherwise Abort below discards it.
        if (written) file.Close();
    } catch (const CFileException& e) {
        // Each step has already logged the exception on its way up. Here the failure cause names
        // the file and the error becomes 8.
        LogException(kWriteMimeFilePlace, e);
        SetFailureCause(e, path);
        m_LastError = kMimeFile;
        written = false;
    }
    // Any failure, whether a stop, an unreadable attachment or a file exception, deletes the
    // partial file, so no half-written mail remains.
    if (!written) {
        file.Abort();
        (void)DeleteFileForce(path);
        return CString();
    }
    return path;
}
