#include "MailCommand.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <cstdlib>
#include <iostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "CINIFile.h"
#include "CMailBoxEntry.h"
#include "CMailItemMessage.h"
#include "CPtrArray.h"
#include "CStringArray.h"
#include "CodePage.h"
#include "CxWcpString.h"
#include "FailureCause.h"
#include "FileAndSystemUtilities.h"
#include "MailboxCommand.h"
#include "PathMap.h"
#include "Postbridge.h"
#include "TerminalText.h"

namespace {

constexpr const char* kPasswordVariable = "VELMORA_MAIL_PASSWORD";

int MailUsage(const std::string& what)
{
    std::fprintf(stderr, "coursehost mail: %s (see coursehost mail --help)\n", what.c_str());
    return 2;
}

int MailFail(const std::string& what)
{
    std::fprintf(stderr, "coursehost mail: %s\n", what.c_str());
    return 1;
}

// What the libraries recorded of the last failure: " file: reason" or
// ": reason", empty when nothing.
std::string CauseText()
{
    const FailureCause cause = GetFailureCause();
    if (cause.IsEmpty()) return {};
    if (cause.file.IsEmpty()) return ": " + cause.reason;
    return ": " + MapPath(cause.file.c_str()) + ": " + cause.reason;
}

// A byte that a terminal may take for a command: C0 and C1 controls, DEL.
// Other bytes are shown, UTF-8 or not.
size_t ControlAt(const std::string& text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) return i;
        // U+0080 to U+009F in UTF-8.
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(text[i + 1]) <= 0x9F)
            return i;
    }
    return std::string::npos;
}

// A value of the account (or of a peer) in a message: between double
// quotes, a quote, a backslash and control characters escaped (\n, \r,
// \t, \xHH), a long value cut after 80 bytes with its length.
std::string Shown(const std::string& value, size_t kShown = 80)
{
    size_t cut = value.size();
    if (cut > kShown) {
        cut = kShown;
        while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;
    }
    std::string out = "\"";
    for (size_t i = 0; i < cut; ++i) {
        const unsigned char c = static_cast<unsigned char>(value[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else if (ControlAt(value.substr(i, 2)) == 0) {
            // A C1 control in UTF-8: both bytes.
            char hex[16];
            std::snprintf(hex, sizeof hex, "\\x%02X\\x%02X", c, static_cast<unsigned char>(value[i + 1]));
            out += hex;
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
    if (cut < value.size()) out.insert(out.size() - 1, "...").append(" (" + std::to_string(value.size()) + " bytes)");
    return out;
}

// A text without quotes for a path or a name inside a longer message: as
// Shown, without its quotes when nothing was escaped or cut.
std::string Named(const std::string& value, size_t cut = 80)
{
    const std::string shown = Shown(value, cut);
    return shown == "\"" + value + "\"" ? value : shown;
}

// The account file: the mailbox, the servers, the addresses.
struct Account {
    std::string file;        // as given
    std::string base;        // ANSI, the folder that holds USER/mailbox
    std::string user;        // ANSI
    std::string smtpServer;  // texts of the descriptor, UTF-8 for the name
    unsigned smtpPort = 25;
    std::string address;
    std::string name;  // UTF-8
    std::string to;
    std::string popServer;
    unsigned popPort = 110;
    std::string popUser;
    std::string folderIn;  // ANSI, a folder source
    std::string tls;
    std::string caFile;  // as OpenSSL opens it
};

std::string Value(CINIFile& ini, const char* section, const char* key)
{
    if (!ini.SetSection(section)) return {};
    return ini.GetString(key).c_str();
}

// A path of the account file, relative to the file's folder unless absolute.
std::string AccountPath(const std::string& accountFolder, const std::string& value)
{
    if (value.empty() || value[0] == '/') return value;
    return accountFolder + "/" + value;
}

// Reads the account; an empty text, or what is wrong with it.
std::string LoadAccount(const std::string& path, Account& account)
{
    account.file = path;
    std::string ansi;
    if (!CommandLinePath(path, ansi)) return UnwritablePath(path);
    if (!FileExists(ansi.c_str())) return "no account file " + path;
    CINIFile ini;
    ClearFailureCause();
    if (!ini.Load(ansi.c_str())) return "cannot read the account file " + path + ": " + GetFailureCause().reason;
    // The file's texts are UTF-8; its paths are relative to its folder.
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty()) folder = ".";
    auto need = [&](const char* section, const char* key, std::string& out) -> std::string {
        out = Value(ini, section, key);
        if (out.empty()) return path + ": [" + section + "] " + key + " is missing";
        return {};
    };
    auto port = [&](const char* section, unsigned& out) -> std::string {
        const std::string text = Value(ini, section, "Port");
        if (text.empty()) return {};
        char* end = nullptr;
        const unsigned long value = std::strtoul(text.c_str(), &end, 10);
        if (*end || value == 0 || value > 65535) return path + ": [" + section + "] Port is no port number: " + Shown(text);
        out = static_cast<unsigned>(value);
        return {};
    };
    std::string base;
    if (std::string e = need("Mailbox", "Base", base); !e.empty()) return e;
    if (!CommandLinePath(AccountPath(folder, base), account.base))
        return path + ": [Mailbox] Base: " + UnwritablePath(base);
    if (std::string e = need("Mailbox", "User", account.user); !e.empty()) return e;
    if (account.user.find_first_of("/\\:") != std::string::npos || account.user == "." || account.user == ".." ||
        ControlAt(account.user) != std::string::npos)
        return path + ": [Mailbox] User is a name, not a path: " + Shown(account.user);
    account.smtpServer = Value(ini, "Smtp", "Server");
    account.address = Value(ini, "Smtp", "Address");
    account.name = Value(ini, "Smtp", "Name");
    account.to = Value(ini, "Smtp", "To");
    if (std::string e = port("Smtp", account.smtpPort); !e.empty()) return e;
    account.popServer = Value(ini, "Pop3", "Server");
    account.popUser = Value(ini, "Pop3", "User");
    if (std::string e = port("Pop3", account.popPort); !e.empty()) return e;
    const std::string in = Value(ini, "Folder", "In");
    if (!in.empty() && !CommandLinePath(AccountPath(folder, in), account.folderIn))
        return path + ": [Folder] In: " + UnwritablePath(in);
    account.tls = Value(ini, "Security", "Tls");
    const std::string ca = Value(ini, "Security", "CAFile");
    // OpenSSL opens the CA file by its own name.
    if (!ca.empty()) {
        std::error_code ec;
        account.caFile = std::filesystem::absolute(AccountPath(folder, ca), ec).string();
        if (ec || !std::filesystem::is_regular_file(account.caFile, ec))
            return path + ": [Security] CAFile: no file " + Named(AccountPath(folder, ca));
    }
    // The fields of an out-protocol descriptor are cut at "|".
    for (const std::string* text : {&account.smtpServer, &account.address, &account.name, &account.to})
        if (text->find('|') != std::string::npos) return path + ": a value of [Smtp] holds \"|\": " + Shown(*text);
    // Names of servers and users go into protocol lines and messages: no control character.
    for (const auto& [key, value] : {std::pair<const char*, const std::string*>{"[Smtp] Server", &account.smtpServer},
                                     {"[Pop3] Server", &account.popServer},
                                     {"[Pop3] User", &account.popUser}})
        if (ControlAt(*value) != std::string::npos)
            return path + ": " + key + " holds a control character: " + Shown(*value);
    if (account.tls != "" && account.tls != "required" && account.tls != "local-plain")
        return path + ": [Security] Tls is \"required\" or \"local-plain\", not " + Shown(account.tls);
    return {};
}

// This run's "Tls" and "CAFile" are the account's, or their defaults
// (required, the system's CAs): nothing of another run or account applies,
// and nothing is written into the settings store.
void ApplySecurity(const Account& account) { MailsSetSecurity(account.tls.c_str(), account.caFile.c_str()); }

// The POP3 password: the environment, or one line of standard input.
bool ReadPassword(bool fromStdin, std::string& password)
{
    if (fromStdin) {
        if (!std::getline(std::cin, password)) return false;
        if (!password.empty() && password.back() == '\r') password.pop_back();
        return true;
    }
    const char* value = std::getenv(kPasswordVariable);
    if (!value) return false;
    password = value;
    return true;
}

// A mail address as SMTP carries it: a dot-atom local part, "@", and a
// domain of letters, digits and hyphens between dots, or an address literal
// in brackets. Anything else (a note after the value, blanks, a display
// name, a second "@") is none.
bool IsMailAddress(const std::string& text)
{
    const size_t at = text.rfind('@');
    if (at == std::string::npos || at == 0 || at + 1 >= text.size() || text.size() > 254) return false;
    const std::string local = text.substr(0, at), domain = text.substr(at + 1);
    if (local.size() > 64 || local.front() == '.' || local.back() == '.' || local.find("..") != std::string::npos)
        return false;
    for (const char c : local)
        if (!std::isalnum(static_cast<unsigned char>(c)) && !std::strchr(".!#$%&'*+/=?^_`{|}~-", c)) return false;
    if (domain.front() == '[')
        return domain.back() == ']' && domain.size() > 2 &&
               domain.find_first_not_of("0123456789abcdefABCDEF.:", 1) == domain.size() - 1;
    size_t start = 0;
    for (;;) {
        const size_t dot = domain.find('.', start);
        const std::string label = domain.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        for (const char c : label)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
        if (dot == std::string::npos) return true;
        start = dot + 1;
    }
}

// What is wrong with the account's addresses for a mail of what: empty when
// both are addresses.
std::string AddressProblem(const Account& account, const std::string& what)
{
    for (const auto& [key, value] : {std::pair<const char*, const std::string*>{"Address", &account.address},
                                     std::pair<const char*, const std::string*>{"To", &account.to}})
        if (!IsMailAddress(*value))
            return account.file + ": [Smtp] " + key + " is no mail address: " + Shown(*value) +
                   (value->find(';') != std::string::npos ? " (a note belongs on a line of its own)" : "") + ": " + what;
    return {};
}

// The SMTP descriptor of what the account writes: recipient, server, port,
// sender address, code page and name of the sender.
CString Descriptor(const Account& account)
{
    CxWString name;
    name.SetUTF8(account.name.c_str());
    CString text;
    text.Format("1|%s|%s|%u|%s|1252|%s", account.to.c_str(), account.smtpServer.c_str(), account.smtpPort,
                account.address.c_str(), name.ToUTF8().c_str());
    return text;
}

CxWcpString Wide(const std::string& utf8)
{
    CxWString text;
    text.SetUTF8(utf8.c_str());
    return CxWcpString(text, 1252);
}

LONG ItemCount()
{
    LONG count = 0;
    while (PostbridgeGetItemAtIndex(count)) ++count;
    return count;
}

// The position of each entry of the open mailbox, looked up once for many.
class Positions {
public:
    Positions()
    {
        for (LONG i = 0; const CMailBoxEntry* at = PostbridgeGetItemAtIndex(i); ++i) m_at.emplace(at, i);
    }
    LONG Of(const CMailBoxEntry* entry) const
    {
        const auto found = m_at.find(entry);
        return found == m_at.end() ? -1 : found->second;
    }

private:
    std::unordered_map<const CMailBoxEntry*, LONG> m_at;
};

bool ReadPosition(const std::string& text, LONG& position)
{
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || value < 0 || value > 0x7FFFFFFF) return false;
    position = static_cast<LONG>(value);
    return true;
}

// The files to attach, as the libraries name them; false names the one refused.
bool AttachmentPaths(const std::vector<std::string>& files, CStringArray& paths, std::string& refused)
{
    for (const std::string& file : files) {
        std::string ansi;
        if (!CommandLinePath(file, ansi)) {
            refused = UnwritablePath(file);
            return false;
        }
        if (!FileExists(ansi.c_str())) {
            refused = "no file " + file + " to attach";
            return false;
        }
        paths.Add(ansi.c_str());
    }
    return true;
}

// A mail session for the command with the account's mailbox open; a
// mailbox the user may only read opens read-only.
class OpenMailbox {
public:
    explicit OpenMailbox(const Account& account)
    {
        ClearFailureCause();
        m_open = PostbridgeOpenMailBox(account.base.c_str(), account.user.c_str());
        if (!m_open) m_why = CauseText();
        else WarnOfRebuiltIndex("coursehost mail");
        m_readOnly = m_open && PostbridgeIsMailBoxReadOnly();
    }
    // The mailbox closes with the session: what its close could not do is a warning.
    ~OpenMailbox() { (void)Close(); }
    // Closes the mailbox now (its index saved when it is modified); false
    // when the close could not do everything, which is then told.
    bool Close() { return m_session.End("coursehost mail"); }
    OpenMailbox(const OpenMailbox&) = delete;
    OpenMailbox& operator=(const OpenMailbox&) = delete;
    bool IsOpen() const { return m_open; }
    bool IsReadOnly() const { return m_readOnly; }
    // Why it did not open: ": FILE: reason".
    const std::string& Why() const { return m_why; }

private:
    MailCommandSession m_session;
    bool m_open = false;
    bool m_readOnly = false;
    std::string m_why;
};

std::string MailboxName(const Account& account)
{
    return "the mailbox of " + account.user + " in " + Named(MapPath(account.base.c_str()));
}

// What is wrong with a sender's name for a mail header: empty when nothing.
// Every other character goes out quoted or encoded.
std::string NameProblem(const std::string& name, const std::string& what)
{
    const size_t at = ControlAt(name);
    if (at != std::string::npos)
        return what + " holds a control character (byte " + std::to_string(at + 1) + "), which no mail header can carry: " +
               Shown(name);
    // Through UTF-16 and back: invalid bytes come back as U+FFFD, a
    // character outside the BMP as itself.
    if (Utf16ToTerminal(TerminalToUtf16(name)) != name) return what + " is not UTF-8 text: " + Shown(name);
    return {};
}

std::string MailboxFolder(const Account& account)
{
    return MapPath((AddBackslash(account.base.c_str()) + account.user.c_str() + "\\mailbox").c_str());
}

int CannotOpen(const Account& account, const OpenMailbox& box)
{
    return MailFail("cannot open " + MailboxName(account) + box.Why());
}

// A change to a mailbox the user may only read is refused before anything
// is sent, received or written.
int ReadOnlyRefusal(const Account& account, const std::string& what)
{
    return MailFail(MailboxName(account) + " is read-only (" + MailboxFolder(account) +
                    " cannot be written by this user): " + what);
}

// The text of an item on the terminal: lines kept, other control characters
// as blanks, no carriage return; a surrogate pair as its one character.
std::string PrintableText(const CxWString& text)
{
    std::string out;
    for (const char c : Utf16ToTerminal(std::u16string(text.GetString(), static_cast<size_t>(text.GetLength())))) {
        if (c == '\r') continue;
        out += (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') || c == 0x7F ? ' ' : c;
    }
    return out;
}

const char* TypeName(DWORD type)
{
    switch (type) {
    case 20: return "learner's mail";
    case 21: return "tutor's reply";
    case 22: return "dated text";
    case 23: return "plain message";
    default: return "no item";
    }
}

// An attached file's name as a file of the folder: its last component, no
// control character; empty when nothing of it can be used.
std::string SafeName(const std::string& name)
{
    std::string last = name.substr(name.find_last_of("/\\:") == std::string::npos ? 0 : name.find_last_of("/\\:") + 1);
    for (char& c : last)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
    if (last == "." || last == "..") return {};
    return last;
}

int Write(const Account& account, const std::vector<std::string>& operands, const std::string& name, LONG reply,
          DWORD number, bool tutor)
{
    if (account.smtpServer.empty() || account.address.empty() || account.to.empty())
        return MailFail(account.file + ": [Smtp] Server, Address and To are needed to write a mail");
    if (const std::string wrong = AddressProblem(account, "nothing was written"); !wrong.empty()) return MailFail(wrong);
    if (const std::string wrong = NameProblem(account.name, account.file + ": [Smtp] Name"); !wrong.empty())
        return MailFail(wrong + ": nothing was written");
    if (const std::string wrong = NameProblem(name, "--name"); !wrong.empty())
        return MailFail(wrong + ": nothing was written");
    CStringArray attachments;
    std::string refused;
    const std::vector<std::string> files(operands.begin() + 1, operands.end());
    if (!AttachmentPaths(files, attachments, refused)) return MailFail(refused);
    OpenMailbox box(account);
    if (!box.IsOpen()) return CannotOpen(account, box);
    if (box.IsReadOnly()) return ReadOnlyRefusal(account, std::string("nothing was written"));
    const LONG before = ItemCount();
    CxWString text;
    text.SetUTF8(operands[0].c_str());
    const CString descriptor = Descriptor(account);
    const std::string shown = name.empty() ? account.name : name;
    ClearFailureCause();
    bool written;
    if (tutor) {
        if (reply < 0 || reply >= before) return MailFail("no item at position " + std::to_string(reply) + " to answer");
        written = PostbridgeTutorReplyToMail(number, Wide(shown), text, attachments, static_cast<DWORD>(reply),
                                             descriptor);
    } else {
        CMailItemValue value;
        written = PostbridgePupilWriteMail(number, Wide(account.user), Wide(shown), 0, 0, text, value, 0, "", "",
                                           attachments, CStringArray(), CStringArray(), "", descriptor,
                                           reply >= 0 ? static_cast<DWORD>(reply) : static_cast<DWORD>(before));
    }
    if (!written) {
        std::string why = CauseText();
        // Only an item of another type is told by its type; any other failure has its cause.
        const DWORD type = reply >= 0 && reply < before ? PostbridgeGetMessageType(reply) : 0;
        if (why.empty() && reply >= 0 && tutor && type != 20 && type != 22)
            why = ": the item at position " + std::to_string(reply) + " is no learner's mail";
        else if (why.empty() && reply >= 0 && !tutor && type != 21)
            why = ": the item at position " + std::to_string(reply) + " is no tutor's reply";
        else if (why.empty())
            why = ": the mail library recorded no cause";
        return MailFail(std::string("cannot write the ") + (tutor ? "reply" : "mail") + " into " +
                        MailboxName(account) + why);
    }
    // The new item has the highest id.
    LONG newest = 0;
    LONG position = -1;
    for (LONG i = 0, count = ItemCount(); i < count; ++i)
        if (const LONG id = PostbridgeGetItemIdAtIndex(i); id > newest) newest = id, position = i;
    std::printf("written: %s at position %ld, id %ld, %zu attached file(s), to %s, waiting to be sent\n",
                tutor ? "reply" : "mail", static_cast<long>(position), static_cast<long>(newest), files.size(),
                account.to.c_str());
    // Listed and kept: a step after the save that failed is a warning, or a retry would write it twice.
    if (const std::string why = CauseText(); !why.empty())
        std::fprintf(stderr, "coursehost mail: warning: written, but%s\n", why.c_str());
    return 0;
}

// The SMTP descriptor of each waiting item takes the account's: a server,
// port, sender or recipient corrected in the account reaches the items
// written before (other ways of sending are left as they are). A waiting
// item without any (its index was damaged and listed again) gets the
// account's.
void Readdress(const Account& account)
{
    const CString wanted = Descriptor(account);
    std::vector<std::string> old;
    for (LONG i = 0; CMailBoxEntry* entry = PostbridgeGetItemAtIndex(i); ++i) {
        if (!(entry->m_Attributes & CMailBoxEntry::ATTR_UNSENT)) continue;
        if (entry->m_Descriptors.IsEmpty()) {
            entry->m_Descriptors.Add(wanted);
            std::printf("addressed again: position %ld, id %ld, to %s over %s:%u (how to send it went with the index "
                        "that was made again)\n",
                        static_cast<long>(i), static_cast<long>(PostbridgeGetItemIdAtIndex(i)), account.to.c_str(),
                        Named(account.smtpServer).c_str(), account.smtpPort);
            continue;
        }
        for (INT_PTR d = 0; d < entry->m_Descriptors.GetSize(); ++d) {
            const CString& descriptor = entry->m_Descriptors[d];
            if (std::atoi(descriptor.c_str()) != 1 || descriptor == wanted) continue;
            if (std::find(old.begin(), old.end(), descriptor.str()) == old.end()) old.push_back(descriptor.str());
            std::printf("re-addressed: position %ld, id %ld, to %s over %s:%u\n", static_cast<long>(i),
                        static_cast<long>(PostbridgeGetItemIdAtIndex(i)), account.to.c_str(),
                        Named(account.smtpServer).c_str(), account.smtpPort);
        }
    }
    for (const std::string& descriptor : old)
        PostbridgeChangeOutProtocolForUnsentMessages(wanted.c_str(), descriptor.c_str());
}

int Send(const Account& account)
{
    const bool addressed = !account.smtpServer.empty() && !account.address.empty() && !account.to.empty();
    if (addressed)
        if (const std::string wrong = AddressProblem(account, "nothing was sent"); !wrong.empty()) return MailFail(wrong);
    if (const std::string wrong = NameProblem(account.name, account.file + ": [Smtp] Name"); addressed && !wrong.empty())
        return MailFail(wrong + ": nothing was sent");
    OpenMailbox box(account);
    if (!box.IsOpen()) return CannotOpen(account, box);
    if (box.IsReadOnly()) return ReadOnlyRefusal(account, "nothing was sent");
    if (addressed) Readdress(account);
    ClearFailureCause();
    const bool saved = PostbridgeSendMails();
    const std::string why = CauseText();
    const CPtrArray* sent = PostbridgeGetSentItems();
    const CPtrArray* unsent = PostbridgeGetNotSentItems();
    const Positions positions;
    for (INT_PTR i = 0; sent && i < sent->GetSize(); ++i) {
        const LONG at = positions.Of(static_cast<const CMailBoxEntry*>(sent->GetAt(i)));
        std::printf("sent: position %ld, id %ld\n", static_cast<long>(at), static_cast<long>(PostbridgeGetItemIdAtIndex(at)));
    }
    // Each item not sent with the cause its way of sending gave.
    for (INT_PTR i = 0; unsent && i < unsent->GetSize(); ++i) {
        const CMailBoxEntry* entry = static_cast<const CMailBoxEntry*>(unsent->GetAt(i));
        const LONG at = positions.Of(entry);
        std::printf("not sent: position %ld, id %ld: %s\n", static_cast<long>(at),
                    static_cast<long>(PostbridgeGetItemIdAtIndex(at)),
                    Named(entry->m_SendFailure.empty() ? std::string("no reason given") : entry->m_SendFailure, 1000)
                        .c_str());
    }
    if (!saved) {
        const LONG sentCount = sent ? static_cast<LONG>(sent->GetSize()) : 0;
        const bool allSent = !unsent || unsent->GetSize() == 0;
        // The close saves the index once more: recorded then, and told.
        if (box.Close()) {
            if (!allSent) return MailFail("not every item was sent" + why);
            std::printf("sent %ld item(s)\n", static_cast<long>(sentCount));
            std::fprintf(stderr, "coursehost mail: warning: sent, but the index was saved only on closing, after%s\n",
                         why.c_str());
            return 0;
        }
        // Sent but not recorded: the next send sends them again, which the user is told.
        return MailFail("the index of " + MailboxName(account) + " is not saved" + why +
                        (sentCount > 0 ? ": the items sent still wait, and the next send sends them again" : ""));
    }
    if (unsent && unsent->GetSize() > 0) return MailFail("not every item was sent" + why);
    // A waiting item that no way of sending serves is not sent, and said so.
    LONG stranded = 0;
    for (LONG i = 0; const CMailBoxEntry* entry = PostbridgeGetItemAtIndex(i); ++i)
        if ((entry->m_Attributes & CMailBoxEntry::ATTR_UNSENT) && entry->m_Descriptors.IsEmpty()) {
            std::printf("not sent: position %ld, id %ld\n", static_cast<long>(i),
                        static_cast<long>(PostbridgeGetItemIdAtIndex(i)));
            ++stranded;
        }
    if (stranded)
        return MailFail(std::to_string(stranded) + " item(s) wait with no way to send them: " + account.file +
                        " needs [Smtp] Server, Address and To");
    std::printf("sent %ld item(s)\n", static_cast<long>(sent ? sent->GetSize() : 0));
    // What was sent is recorded: a step after that failed is a warning.
    if (!why.empty()) std::fprintf(stderr, "coursehost mail: warning: sent, but%s\n", why.c_str());
    return 0;
}

// Removes the item at position with its replies, whether waiting, sent or received.
int Remove(const Account& account, LONG position)
{
    OpenMailbox box(account);
    if (!box.IsOpen()) return CannotOpen(account, box);
    if (box.IsReadOnly()) return ReadOnlyRefusal(account, "nothing was removed");
    const CMailBoxEntry* entry = PostbridgeGetItemAtIndex(position);
    if (!entry) return MailFail("no item at position " + std::to_string(position) + " in " + MailboxName(account));
    const LONG id = PostbridgeGetItemIdAtIndex(position);
    const LONG before = ItemCount();
    ClearFailureCause();
    const bool clean = PostbridgeRemoveMailAtIndex(position);
    const std::string why = CauseText();
    // Gone from the list: the index without it is written, so it is removed,
    // whatever failed after that.
    const LONG after = ItemCount();
    bool gone = true;
    for (LONG i = 0; i < after && gone; ++i)
        if (PostbridgeGetItemIdAtIndex(i) == id) gone = false;
    if (!gone)
        return MailFail("cannot remove the item at position " + std::to_string(position) + " from " +
                        MailboxName(account) + (why.empty() ? ": nothing was removed" : why + ": nothing was removed"));
    const LONG replies = before - after - 1;
    std::printf("removed: position %ld, id %ld", static_cast<long>(position), static_cast<long>(id));
    if (replies > 0) std::printf(", with %ld repl%s", static_cast<long>(replies), replies == 1 ? "y" : "ies");
    std::printf("\n");
    if (!clean || !why.empty())
        std::fprintf(stderr, "coursehost mail: warning: removed, but%s\n", why.empty() ? ": not every file went" : why.c_str());
    return 0;
}

int Receive(const Account& account, bool passwordFromStdin)
{
    if (account.popServer.empty() && account.folderIn.empty())
        return MailFail(account.file + ": neither [Pop3] Server nor [Folder] In: nothing to receive from");
    std::string password;
    if (!account.popServer.empty() && !ReadPassword(passwordFromStdin, password))
        return MailFail(std::string("the POP3 password is not given: set ") + kPasswordVariable +
                        ", or give it on standard input with --password-stdin");
    OpenMailbox box(account);
    if (!box.IsOpen()) return CannotOpen(account, box);
    if (box.IsReadOnly()) return ReadOnlyRefusal(account, "nothing was received");
    if (!account.folderIn.empty()) PostbridgeAddProtocolFileIn(account.folderIn.c_str());
    if (!account.popServer.empty())
        PostbridgeAddProtocolPopIn(account.popServer.c_str(), static_cast<WORD>(account.popPort),
                                   account.popUser.empty() ? account.user.c_str() : account.popUser.c_str(),
                                   password.c_str());
    std::fill(password.begin(), password.end(), '\0');
    const LONG before = ItemCount();
    ClearFailureCause();
    const bool all = PostbridgeReceiveMails();
    const std::string why = CauseText();
    const LONG after = ItemCount();
    // A failed receive that took nothing says only what failed.
    if (all || after != before) std::printf("received: %ld new item(s)\n", static_cast<long>(after - before));
    if (!all) return MailFail("not everything was received" + why);
    if (!why.empty()) std::fprintf(stderr, "coursehost mail: warning%s\n", why.c_str());
    return 0;
}

int List(const Account& account)
{
    OpenMailbox box(account);
    if (!box.IsOpen()) return CannotOpen(account, box);
    PrintMailboxItems("mailbox of " + account.user + " (" + account.file + ")");
    return 0;
}

// A plain message's text as it came: the library gives it in the tagged
// form of the other texts, which for code page 1252 is the text with each
// '<' and '\\' escaped by a '\\'.
CxWString Untagged(const CxWString& tagged)
{
    std::u16string text;
    const WCHAR* p = tagged.GetString();
    if (!p) return tagged;
    for (int i = 0, n = tagged.GetLength(); i < n; ++i) {
        if (p[i] == u'\\' && i + 1 < n) ++i;
        text += p[i];
    }
    return CxWString(text.c_str());
}

// A plain message is kept as its bytes came, which the library gives read as
// code page 1252: bytes that are UTF-8 (a charset=utf-8 message) are shown
// as UTF-8, others as they read.
CxWString AsItCame(const CxWString& text)
{
    const CString bytes = text.ToMultiByte(1252);
    if (bytes.IsEmpty() || std::string(bytes.c_str()).size() != static_cast<size_t>(bytes.GetLength())) return text;
    if (MultiByteToWideChar(65001, MB_ERR_INVALID_CHARS, bytes.c_str(), bytes.GetLength(), nullptr, 0) == 0) return text;
    CxWString utf8;
    utf8.SetUTF8(bytes.c_str());
    return utf8;
}

// What a path names when it is no folder to save in, in words; empty for
// a folder or nothing.
std::string NoFolderWhy(const std::string& path)
{
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) return ec.message();
    switch (status.type()) {
    case std::filesystem::file_type::not_found:
    case std::filesystem::file_type::directory: return {};
    case std::filesystem::file_type::regular: return "it is a file, not a folder to save the attached files in";
    case std::filesystem::file_type::fifo: return "it is a FIFO, not a folder to save the attached files in";
    case std::filesystem::file_type::socket: return "it is a socket, not a folder to save the attached files in";
    default: return "it is a device or a special file, not a folder to save the attached files in";
    }
}

int Read(const Account& account, LONG position, const std::string& saveTo)
{
    // The folder to save in, without the slashes that end it: made when the
    // first file is saved.
    std::string shownFolder = saveTo;
    while (shownFolder.size() > 1 && shownFolder.back() == '/') shownFolder.pop_back();
    std::string folder;
    if (!saveTo.empty()) {
        if (!CommandLinePath(shownFolder, folder)) return MailFail(UnwritablePath(saveTo));
        if (const std::string why = NoFolderWhy(shownFolder); !why.empty()) return MailFail(saveTo + ": " + why);
    }
    OpenMailbox box(account);
    if (!box.IsOpen()) return CannotOpen(account, box);
    const CMailBoxEntry* entry = PostbridgeGetItemAtIndex(position);
    if (!entry) return MailFail("no item at position " + std::to_string(position) + " in " + MailboxName(account));
    // An item that cannot be read prints nothing and is not marked read.
    ClearFailureCause();
    const LONG count = PostbridgeGetNbAttachments(position);
    if (count < 0) return MailFail("the item at position " + std::to_string(position) + " cannot be read" + CauseText());
    // Where each attached file goes: every name is free, or nothing is saved.
    struct Target {
        std::string shown;  // as the user named the folder
        std::string file;   // as the libraries name it
    };
    std::vector<Target> targets;
    int failed = 0;
    for (LONG n = 0; !folder.empty() && n < count; ++n) {
        CxWcpString attached;
        Target target;
        if (PostbridgeGetAttachment(position, static_cast<DWORD>(n), &attached, nullptr)) {
            std::string safe = SafeName(attached.m_Text.ToUTF8().c_str());
            if (safe.empty() || !CommandLinePath(shownFolder + "/" + safe, target.file)) {
                safe = "attached-" + std::to_string(n + 1);
                (void)CommandLinePath(shownFolder + "/" + safe, target.file);
            }
            target.shown = (shownFolder == "/" ? "" : shownFolder) + "/" + safe;
            std::error_code ec;
            if (std::filesystem::symlink_status(target.shown, ec).type() != std::filesystem::file_type::not_found) {
                std::fprintf(stderr, "coursehost mail: %s exists already: attached file %ld not saved\n",
                             Named(target.shown).c_str(), static_cast<long>(n + 1));
                ++failed;
            }
        }
        targets.push_back(target);
    }
    if (failed) return MailFail(std::to_string(failed) + " attached file(s) would overwrite what exists: nothing was saved");
    const DWORD type = PostbridgeGetMessageType(position);
    const LONG id = PostbridgeGetItemIdAtIndex(position);
    const std::string name = PrintableText(entry->m_DisplayName.m_Text);
    ClearFailureCause();
    CxWString text = PostbridgeGetItemMessageText(position);
    // Marked read in the index, which was written with a step after failed.
    const std::string marked = CauseText();
    if (type == 23) text = AsItCame(Untagged(text));
    std::printf("item %ld: id %ld, %s (type %lu), %s\n", static_cast<long>(position), static_cast<long>(id),
                TypeName(type), static_cast<unsigned long>(type), name.empty() ? "-" : name.c_str());
    std::printf("%s\n", PrintableText(text).c_str());
    if (!marked.empty()) std::fprintf(stderr, "coursehost mail: warning: marked read, but%s\n", marked.c_str());
    for (LONG n = 0; n < count; ++n) {
        CxWcpString attached;
        if (!PostbridgeGetAttachment(position, static_cast<DWORD>(n), &attached, nullptr)) {
            ++failed;
            continue;
        }
        const std::string shown = PrintableText(attached.m_Text);
        std::printf("attached file %ld: %s\n", static_cast<long>(n + 1), shown.c_str());
        if (folder.empty() || targets[n].file.empty()) continue;
        std::error_code made;
        if (!DirectoryExists(folder.c_str()) && !std::filesystem::create_directories(shownFolder, made)) {
            std::fprintf(stderr, "coursehost mail: %s: the folder cannot be made: %s: attached file %ld not saved\n",
                         Named(shownFolder).c_str(), made ? made.message().c_str() : "it exists and is no folder",
                         static_cast<long>(n + 1));
            ++failed;
            continue;
        }
        // Written beside its name and put there whole; a failure leaves nothing.
        ClearFailureCause();
        if (!PostbridgeGetAttachment(position, static_cast<DWORD>(n), nullptr, targets[n].file.c_str())) {
            std::fprintf(stderr, "coursehost mail: attached file %ld cannot be saved as %s%s\n", static_cast<long>(n + 1),
                         Named(targets[n].shown).c_str(), CauseText().c_str());
            ++failed;
            continue;
        }
        std::printf("saved: %s\n", targets[n].shown.c_str());
        // In place whole: a step after that failed is a warning, or a retry would be refused.
        if (const std::string why = CauseText(); !why.empty())
            std::fprintf(stderr, "coursehost mail: warning: saved, but%s\n", why.c_str());
    }
    if (failed) return MailFail(std::to_string(failed) + " attached file(s) not read or saved");
    return 0;
}

}  // namespace

void PrintMailHelp()
{
    std::printf(
        "usage: coursehost mail ACCOUNT COMMAND [ARGUMENTS]\n"
        "\n"
        "The learner-tutor mail of the mailbox that the account file ACCOUNT names,\n"
        "through the mail library's mailbox:\n"
        "  write TEXT [FILE...] [--name NAME] [--reply POSITION] [--number N]\n"
        "          a learner's mail of TEXT with the FILEs attached, waiting to be sent\n"
        "          to [Smtp] To; --reply answers the tutor's reply at POSITION\n"
        "  reply POSITION TEXT [FILE...] [--name NAME] [--number N]\n"
        "          a tutor's reply to the learner's mail at POSITION\n"
        "  send    every item waiting, over the account's [Smtp] as it is now: an item\n"
        "          written before the account was corrected is re-addressed first\n"
        "  receive [--password-stdin]\n"
        "          new items from the POP3 mailbox ([Pop3]) and the folder [Folder] In;\n"
        "          a message that cannot be taken is named with the reason and stays\n"
        "          on the server, and the others are received; one stored whose\n"
        "          deletion on the server fails is named in a warning (exit 0)\n"
        "  list    the items, one line each, in thread order\n"
        "  read POSITION [--save DIR]\n"
        "          the item's text and attached files; --save writes them into DIR\n"
        "          (made when missing; an existing file is never overwritten)\n"
        "  remove POSITION\n"
        "          removes the item at POSITION, waiting or not, with its replies\n"
        "A mailbox this user may read but not write is listed and read; every\n"
        "change to it is refused.\n"
        "\n"
        "Files written: in the mailbox folder BASE/USER/mailbox, Mailbox.inv (the\n"
        "index) and Mailbox.rec (the mailbox's own record of where each item came\n"
        "from and what was sent, written before the index) by every change; an item\n"
        "file ~ATn.am6 by write, reply and receive (each message or file received);\n"
        "Mailbox.uidl (the POP3 server's ids of the messages stored, so that one\n"
        "whose deletion there failed is not stored twice) by receive;\n"
        "Mailbox.lck (the lock, while a command runs). A missing index beside item\n"
        "files, or an unreadable one (kept as Mailbox.inv.bad), is made again from\n"
        "Mailbox.rec and the item files by any command (an item file that cannot be\n"
        "read stops it: the file and the cause named, nothing written). read --save\n"
        "writes the attached files into DIR. receive deletes the item files it took from\n"
        "[Folder] In, remove the item files it removes. Working copies go into the\n"
        "temporary folder and are removed. Each file is written beside its name and\n"
        "renamed into place whole: a command that fails leaves the old files.\n"
        "\n"
        "ACCOUNT is an INI file:\n"
        "  [Mailbox]  Base (the folder of USER/mailbox, relative to the file), User\n"
        "  [Smtp]     Server, Port (25), Address (the sender), Name, To\n"
        "  [Pop3]     Server, Port (110), User (the mailbox's User)\n"
        "  [Folder]   In (a folder whose item files are received)\n"
        "  [Security] Tls (\"required\", the default, or \"local-plain\": a server on this\n"
        "             machine that offers no TLS is spoken to in clear), CAFile (a CA\n"
        "             that TLS trusts beside the system's). Each run takes both from\n"
        "             the account file alone: without them TLS is required and only\n"
        "             the system's CAs are trusted\n"
        "The POP3 password is never on the command line: it is the environment\n"
        "variable VELMORA_MAIL_PASSWORD, or the first line of standard input with\n"
        "--password-stdin. No password and no mail leave before TLS is up.\n"
        "\n"
        "exit status: 0 done; 1 failed (the file or the server and the reason on\n"
        "standard error); 2 bad usage; 130 interrupted (Ctrl-C): what was done is\n"
        "listed whole, nothing half-written is left.\n");
}

int MailCommand(int argc, char** argv)
{
    std::vector<std::string> operands;
    std::string name, saveTo;
    LONG reply = -1;
    DWORD number = 0;
    bool passwordFromStdin = false;
    bool optionsEnded = false;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (optionsEnded) {
            operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            PrintMailHelp();
            return 0;
        }
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string text;
        if (arg == "--name") {
            if (!value(name)) return MailUsage("--name needs a NAME");
        } else if (arg == "--save") {
            if (!value(saveTo)) return MailUsage("--save needs a folder");
        } else if (arg == "--reply") {
            if (!value(text) || !ReadPosition(text, reply)) return MailUsage("--reply needs a position");
        } else if (arg == "--number") {
            LONG n = 0;
            if (!value(text) || !ReadPosition(text, n)) return MailUsage("--number needs a number");
            number = static_cast<DWORD>(n);
        } else if (arg == "--password-stdin") {
            passwordFromStdin = true;
        } else if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
            // What follows "=" may be a secret (--password=...): never repeated.
            const size_t equals = arg.find('=');
            if (equals != std::string::npos)
                return MailUsage("unknown option " + arg.substr(0, equals) + " (its value is not repeated)");
            return MailUsage("unknown option " + arg);
        } else {
            operands.push_back(arg);
        }
    }
    if (operands.size() < 2) return MailUsage("ACCOUNT and COMMAND expected");
    const std::string command = operands[1];
    const std::vector<std::string> rest(operands.begin() + 2, operands.end());
    auto expect = [&](size_t least, size_t most) { return rest.size() >= least && rest.size() <= most; };
    if (command == "write" && !expect(1, 1000)) return MailUsage("write takes TEXT and the FILEs to attach");
    if (command == "reply" && !expect(2, 1000)) return MailUsage("reply takes POSITION, TEXT and the FILEs to attach");
    if ((command == "send" || command == "receive" || command == "list") && !expect(0, 0))
        return MailUsage(command + " takes no operand");
    if (command == "read" && !expect(1, 1)) return MailUsage("read takes POSITION");
    if (command == "remove" && !expect(1, 1)) return MailUsage("remove takes POSITION");
    if (command != "write" && command != "reply" && command != "send" && command != "receive" && command != "list" &&
        command != "read" && command != "remove")
        return MailUsage("unknown mail command " + command);
    if (passwordFromStdin && command != "receive") return MailUsage("--password-stdin is for receive");
    if (!saveTo.empty() && command != "read") return MailUsage("--save is for read");
    if (reply >= 0 && command != "write") return MailUsage("--reply is for write");

    Account account;
    if (const std::string wrong = LoadAccount(operands[0], account); !wrong.empty()) return MailFail(wrong);
    ApplySecurity(account);
    if (!DirectoryExists(account.base.c_str())) return MailFail("no folder " + MapPath(account.base.c_str()) + " for the mailbox");

    if (command == "write") return Write(account, rest, name, reply, number, false);
    if (command == "reply") {
        LONG position = 0;
        if (!ReadPosition(rest[0], position)) return MailUsage("no position: " + rest[0]);
        return Write(account, std::vector<std::string>(rest.begin() + 1, rest.end()), name, position, number, true);
    }
    if (command == "send") return Send(account);
    if (command == "receive") return Receive(account, passwordFromStdin);
    if (command == "list") return List(account);
    LONG position = 0;
    if (!ReadPosition(rest[0], position)) return MailUsage("no position: " + rest[0]);
    if (command == "remove") return Remove(account, position);
    return Read(account, position, saveTo);
}
