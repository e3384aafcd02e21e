/*
 * Finds the outgoing-mail settings (server, sender address, display name) of the user's default
 * mail program. GetDefaultMailClient names that program by matching the system's mailto open
 * command against each registered mail program's own command. GetMailReaderOrder puts the reader
 * whose tag occurs in that name first, and GetDefaultMailAccount tries the readers in that order,
 * keeping the first that succeeds. Each reader either reads registry values or finds a settings
 * text file and scans it with ForEachLine, requiring at least a server and an address before
 * filling the record.
 */
#include "DefaultMailAccount.h"

#include "CException.h"
#include "CRegistry.h"
#include "CStdioFile.h"
#include "CStringArray.h"
#include "CodePage.h"
#include "CxThreadLog.h"

namespace {

// Recorded as a program's command when it has no readable mailto command, so commands stays
// index-aligned with programs.
constexpr const char* kNoPath = "*** Velmora - No Path ***";
constexpr const char* kOutlookExpressKey = "Software\\Microsoft\\Internet Account Manager\\";

// client is matched as a substring of the lowercased client name; read fills a fresh record and
// returns whether it found an account.
struct MailReader {
    const char* client;
    bool (*read)(MailAccount&);
};

// Order matters: the first entry whose tag occurs in the name is chosen, and the last entry is the
// fallback when none does.
const MailReader kReaders[] = {
    {"outlook", ReadOutlookExpressAccount},      {"microsoft outlook", ReadOutlookAccount},
    {"netscape", ReadNetscape4Account},          {"netscape2", ReadNetscape3Account},
    {"pegasus", ReadPegasusAccount},             {"eudora", ReadEudoraAccount},
    {"exchange", ReadMessagingProfileAccount},
};
constexpr int kReaderCount = static_cast<int>(sizeof kReaders / sizeof kReaders[0]);

// Calls take(line) for each line of the text file, at most 1023 characters
// at a time, until it returns false; false when the file cannot be opened or
// read.
template <typename Take>
bool ForEachLine(const char* path, Take take)
{
    CStdioFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeText | CFile::modeRegularOnly))
        return false;
    try {
        char buffer[1024];
        while (file.ReadString(buffer, sizeof buffer))
            if (!take(CString(buffer))) break;
        file.Close();
    } catch (const CFileException&) {
        // Abort closes without throwing, so a read error mid-file ends in false even if take
        // already saw some lines.
        file.Abort();
        return false;
    }
    return true;
}

// The text after the line's first "=", trimmed on both sides.
CString ValueAfterEquals(const CString& line)
{
    // With no "=", Find gives -1 and Mid(0) keeps the whole line; "Key = val " gives "val".
    CString value = line.Mid(line.Find('=') + 1);
    value.TrimRight();
    value.TrimLeft();
    return value;
}

// The three values the Outlook readers take from an account key.
void ReadAccountTexts(CRegistry& reg, MailAccount& record)
{
    // Reply-to only: unlike TakeOutlookExpressAccount there is no fallback to the account's own
    // address.
    reg.QueryString("SMTP Reply To Email Address", record.m_Address);
    reg.QueryString("SMTP Display Name", record.m_DisplayName);
}

// Reply address, else the account's own address, then the display name.
bool TakeOutlookExpressAccount(CRegistry& reg, MailAccount& record)
{
    if (!reg.QueryString("SMTP Reply To Email Address", record.m_Address))
        reg.QueryString("SMTP Email Address", record.m_Address);
    reg.QueryString("SMTP Display Name", record.m_DisplayName);
    // The display name is rebuilt only when both a server and an address are known.
    if (!record.m_Server.IsEmpty() && !record.m_Address.IsEmpty())
        record.m_DisplayName = MakeDisplayName(record.m_DisplayName, record.m_Address);
    // Always true, so a caller accepts the account whatever was found.
    return true;
}

// "SMTP Server" of the open account key; the account is taken when the value
// was read or no server was read before. A missing value after a server
// empties the server.
bool TakesAccount(CRegistry& reg, MailAccount& record)
{
    // Three cases: the value was read (taken); not read and no server yet (taken, server empty);
    // not read with a server left from before (server emptied, refused).
    if (reg.QueryString("SMTP Server", record.m_Server) || record.m_Server.IsEmpty()) return true;
    record.m_Server.Empty();
    return false;
}

}  // namespace

// Out-of-range indexes give the empty text rather than reading past the table.
const char* GetMailReaderClient(int i) { return i >= 0 && i < kReaderCount ? kReaders[i].client : ""; }

// Example: if the lowered name contains entry 4's tag, the order is {4,0,1,2,3,5,6}; if no tag
// occurs, it is {6,0,1,2,3,4,5}.
std::vector<int> GetMailReaderOrder(const CString& client)
{
    CString lower = client;
    lower.MakeLower();
    int chosen = kReaderCount - 1;
    for (int i = 0; i < kReaderCount; ++i) {
        // The tags are lowercase, so lowering the name makes the match case-insensitive.
        if (lower.Find(kReaders[i].client) >= 0) {
            chosen = i;
            break;
        }
    }
    std::vector<int> order{chosen};
    for (int i = 0; i < kReaderCount; ++i)
        if (i != chosen) order.push_back(i);
    return order;
}

// Each attempt reads into a fresh record, so a failed reader's partial values never reach record;
// only the three texts and the client tag are written.
bool GetDefaultMailAccount(MailAccount& record)
{
    for (int i : GetMailReaderOrder(GetDefaultMailClient())) {
        MailAccount read;
        if (!kReaders[i].read(read)) continue;
        record.m_Server = read.m_Server;
        record.m_Address = read.m_Address;
        record.m_DisplayName = read.m_DisplayName;
        record.m_ClientName = kReaders[i].client;
        return true;
    }
    return false;
}

CString GetDefaultMailClient()
{
    CRegistry reg(HKEY_LOCAL_MACHINE, KEY_READ);
    if (!reg.Open(HKEY_LOCAL_MACHINE, "Software\\Clients\\Mail\\", KEY_READ)) return CString();
    CStringArray programs;
    if (!reg.EnumSubKeys(programs)) return CString();
    CStringArray commands;
    for (const CString& program : programs) {
        // Programs without a mailto command still get an entry here, keeping commands[i] paired
        // with programs[i].
        CString command = kNoPath;
        // Climbs back only what it opened: a program without a mailto
        // command leaves the cursor on the programs' key.
        if (reg.OpenSubKey(program + "\\Protocols\\mailto\\shell\\open\\command\\")) {
            if (!reg.QueryString("", command)) command = kNoPath;
            // The opened path has six parts (program, Protocols, mailto, shell, open, command), so
            // six steps return to the programs' key; failing to climb ends the search, since later
            // subkeys are opened from the cursor.
            if (!reg.GoUp(6)) return CString();
        }
        commands.Add(command);
    }
    CRegistry classes(HKEY_CLASSES_ROOT, KEY_ALL_ACCESS);
    CString system;
    // No registered programs, no system mailto key or no default value all give the empty name.
    if (programs.GetSize() == 0 || !classes.Open(HKEY_CLASSES_ROOT, "mailto\\shell\\open\\command\\", KEY_ALL_ACCESS) ||
        !classes.QueryString("", system))
        return CString();
    for (INT_PTR i = 0; i < programs.GetSize(); ++i)
        if (commands[i].Compare(system) == 0) return programs[i];
    return CString();
}

// Tries the account named as default first, then every account under Accounts, taking the first
// that TakesAccount accepts.
bool ReadAccountManagerKey(MailAccount& record, const char* keyPath)
{
    const CString base(keyPath);
    CRegistry reg(HKEY_CURRENT_USER, KEY_READ);
    if (!reg.Open(HKEY_CURRENT_USER, base, KEY_READ)) return false;
    CString name;
    reg.QueryString("Default Mail Account", name);
    // An empty name skips straight to the enumeration.
    if (!name.IsEmpty() && reg.OpenSubKey("Accounts\\" + name)) {
        if (TakesAccount(reg, record)) {
            ReadAccountTexts(reg, record);
            return true;
        }
    }
    // Reopening from the root resets the cursor, whether or not the default account's key was left
    // open.
    if (!reg.Open(HKEY_CURRENT_USER, base + "Accounts\\", KEY_READ)) return false;
    CStringArray accounts;
    if (!reg.EnumSubKeys(accounts)) return false;
    for (const CString& account : accounts) {
        // An account key that cannot be opened is skipped, not fatal.
        if (!reg.OpenSubKey(account)) continue;
        if (TakesAccount(reg, record)) {
            ReadAccountTexts(reg, record);
            return true;
        }
        // Climbs back to Accounts before the next sibling; failure ends the search.
        if (!reg.GoUp(1)) return false;
    }
    return false;
}

bool ReadOutlookExpressAccount(MailAccount& record)
{
    CRegistry reg(HKEY_CURRENT_USER, KEY_READ);
    if (reg.Open(HKEY_CURRENT_USER, kOutlookExpressKey, KEY_READ)) {
        CString name;
        if (reg.QueryString("Default Mail Account", name) && !name.IsEmpty() &&
            reg.OpenSubKey("Accounts\\" + name + "\\")) {
            // The default account is taken whether or not the server value exists.
            reg.QueryString("SMTP Server", record.m_Server);
            return TakeOutlookExpressAccount(reg, record);
        }
    }
    if (!reg.Open(HKEY_CURRENT_USER, CString(kOutlookExpressKey) + "Accounts\\", KEY_READ)) return false;
    CStringArray accounts;
    if (!reg.EnumSubKeys(accounts)) return false;
    for (const CString& account : accounts) {
        if (!reg.OpenSubKey(account)) continue;
        // In the enumeration only an account with a server value is taken.
        if (reg.QueryString("SMTP Server", record.m_Server)) return TakeOutlookExpressAccount(reg, record);
        if (!reg.GoUp(1)) return false;
    }
    return false;
}

bool ReadOutlookAccount(MailAccount& record)
{
    static const char* const kVersions[] = {
        "Outlook\\OMI Account Manager\\",           "10.0\\Outlook\\Internet Account Manager\\",
        "9.0\\Outlook\\Internet Account Manager\\", "8.0\\Outlook\\Internet Account Manager\\",
        "7.0\\Outlook\\Internet Account Manager\\",
    };
    // Tried in the listed order with one shared record; the first key that yields an account wins.
    for (const char* version : kVersions)
        if (ReadAccountManagerKey(record, CString("Software\\Microsoft\\Office\\") + version)) return true;
    return false;
}

bool ReadNetscape4Account(MailAccount& record)
{
    CRegistry reg(HKEY_CURRENT_USER, KEY_READ);
    CString user, server, popstate;
    // Any missing key or value in this chain gives false.
    if (!reg.Open(HKEY_CURRENT_USER, "Software\\Netscape\\Netscape Navigator\\biff\\", KEY_READ) ||
        !reg.QueryString("CurrentUser", user) || !reg.OpenSubKey("users\\" + user) ||
        !reg.QueryString("defaultServer", server) || !reg.OpenSubKey("servers\\" + server) ||
        !reg.QueryString("popstatePath", popstate))
        return false;
    CString lowerPath = popstate, wanted = "users\\" + user;
    lowerPath.MakeLower();
    wanted.MakeLower();
    const int at = lowerPath.Find(wanted);
    // Requires the user part to start after at least one character, which also rejects no match
    // (-1).
    if (at < 1) return false;
    const CString profile = popstate.Left(at + wanted.GetLength() + 1);
    return ReadNetscapePrefsFile(profile + "prefs.js", record);
}

bool ReadNetscapePrefsFile(const char* path, MailAccount& record)
{
    static const char* const kPrefs[] = {"network.hosts.smtp_server", "mail.identity.reply_to",
                                         "mail.identity.useremail", "mail.identity.username"};
    CString values[4];
    const bool read = ForEachLine(path, [&](const CString& line) {
        for (int i = 0; i < 4; ++i) {
            // Only string prefs written as user_pref("name", "value") match; the value runs to the
            // next quote, empty when none. A later matching line overwrites an earlier one.
            const CString key = CString("user_pref(\"") + kPrefs[i] + "\", \"";
            const int at = line.Find(key);
            if (at < 0) continue;
            const CString rest = line.Mid(at + key.GetLength());
            const int quote = rest.Find('"');
            values[i] = quote < 0 ? CString() : rest.Left(quote);
            break;
        }
        return true;
    });
    if (!read) {
        LogErrorCode(536);
        return false;
    }
    // The reply-to address wins over the user's address when set.
    const CString& address = values[1].IsEmpty() ? values[2] : values[1];
    if (values[0].IsEmpty() || address.IsEmpty()) return false;
    record.m_Server = values[0];
    record.m_Address = address;
    record.m_DisplayName = MakeDisplayName(values[3], address);
    return true;
}

bool ReadNetscape3Account(MailAccount& record)
{
    const CString base = "Software\\Netscape\\Netscape Navigator\\";
    CRegistry reg(HKEY_CURRENT_USER, KEY_READ);
    if (!reg.Open(HKEY_CURRENT_USER, base + "Services\\", KEY_READ)) return false;
    if (!reg.QueryString("SMTP_Server", record.m_Server) || record.m_Server.IsEmpty()) return false;
    if (!reg.Open(HKEY_CURRENT_USER, base + "User\\", KEY_READ)) return false;
    // An empty reply-to falls back to the user address, which is accepted even if empty.
    if (!reg.QueryString("Reply_To", record.m_Address) || record.m_Address.IsEmpty())
        if (!reg.QueryString("User_Addr", record.m_Address)) return false;
    // The fallback applies only when the name value is missing, not when it is empty.
    if (!reg.QueryString("User_Name", record.m_DisplayName))
        record.m_DisplayName = MakeDisplayName("", record.m_Address);
    return true;
}

bool ReadPegasusAccount(MailAccount& record)
{
    CRegistry reg(HKEY_CURRENT_USER, KEY_READ);
    CString folder;
    if (!reg.Open(HKEY_CURRENT_USER, "Software\\Pegasus Mail\\Mailbox\\", KEY_READ) || !reg.QueryString("", folder))
        return false;
    // Appends the separator when missing; an empty folder becomes "\", giving "\pmail.ini".
    if (folder.IsEmpty() || folder[folder.GetLength() - 1] != '\\') folder += '\\';
    return ReadPegasusIniFile(folder + "pmail.ini", record);
}

bool ReadPegasusIniFile(const char* path, MailAccount& record)
{
    static const char* const kKeys[] = {"SMTP relay host for outgoing mail", "Default reply-to address",
                                        "Alternative From: field for message", "Personal name"};
    CString values[4];
    // The line is taken by value because it is converted from the OEM code page in place before
    // matching.
    const bool read = ForEachLine(path, [&](CString line) {
        const int length = line.GetLength();
        char* bytes = line.GetBuffer(length);
        OemToCharBuff(bytes, bytes, static_cast<DWORD>(length));
        line.ReleaseBuffer(length);
        for (int i = 0; i < 4; ++i) {
            // A key matches anywhere in the line; the first key found in the list wins.
            if (line.Find(kKeys[i]) < 0) continue;
            values[i] = ValueAfterEquals(line);
            break;
        }
        return true;
    });
    if (!read) {
        LogErrorCode(537);
        return false;
    }
    const CString& address = values[1].IsEmpty() ? values[2] : values[1];
    if (values[0].IsEmpty() || address.IsEmpty()) return false;
    record.m_Server = values[0];
    record.m_Address = address;
    record.m_DisplayName = values[3].IsEmpty() ? MakeDisplayName("", address) : values[3];
    return true;
}

bool ReadEudoraAccount(MailAccount& record)
{
    CRegistry reg(HKEY_CURRENT_USER, KEY_READ);
    CString command;
    if (!reg.Open(HKEY_CURRENT_USER, "Software\\Qualcomm\\Eudora\\CommandLine\\", KEY_READ) ||
        !reg.QueryString("Current", command))
        return false;
    // The text after the last space is taken as the settings file path: "x.exe C:\d\e.ini" gives
    // "C:\d\e.ini"; no space gives false.
    const int blank = command.ReverseFind(' ');
    if (blank < 0) return false;
    return ReadEudoraIniFile(command.Mid(blank + 1), record);
}

bool ReadEudoraIniFile(const char* path, MailAccount& record)
{
    static const char* const kKeys[] = {"SMTPServer", "ReturnAddress", "POPAccount", "RealName"};
    CString values[4];
    bool inSettings = false;
    // Lines are skipped until a trimmed line equals "[Settings]"; the next line starting with "["
    // stops the scan, and that still counts as a successful read.
    const bool read = ForEachLine(path, [&](const CString& line) {
        if (!inSettings) {
            CString trimmed = line;
            trimmed.Trim();
            inSettings = trimmed == "[Settings]";
            return true;
        }
        if (!line.IsEmpty() && line[0] == '[') return false;
        for (int i = 0; i < 4; ++i) {
            if (line.Find(kKeys[i]) < 0) continue;
            values[i] = ValueAfterEquals(line);
            break;
        }
        return true;
    });
    if (!read) {
        LogErrorCode(538);
        return false;
    }
    const CString& address = values[1].IsEmpty() ? values[2] : values[1];
    if (values[0].IsEmpty() || address.IsEmpty()) return false;
    record.m_Server = values[0];
    record.m_Address = address;
    record.m_DisplayName = values[3].IsEmpty() ? MakeDisplayName("", address) : values[3];
    return true;
}

bool ReadMessagingProfileAccount(MailAccount& record)
{
    CRegistry reg(HKEY_CURRENT_USER, KEY_ALL_ACCESS);
    if (!reg.Open(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows Messaging Subsystem\\Profiles\\", KEY_ALL_ACCESS))
        return false;
    CStringArray profiles;
    if (!reg.EnumSubKeys(profiles)) return false;
    // Walks profiles, then their services; the first service whose kind value is "Internet Mail"
    // decides the result.
    for (const CString& profile : profiles) {
        CStringArray services;
        // Unlike the other enumerations, an unopenable profile or service ends the whole search.
        if (!reg.OpenSubKey(profile) || !reg.EnumSubKeys(services)) return false;
        for (const CString& service : services) {
            if (!reg.OpenSubKey(service)) return false;
            CString kind;
            if (reg.QueryString("001e3001", kind) && kind == "Internet Mail") {
                if (!reg.QueryString("001e6600", record.m_Server)) return false;
                record.m_Server.Trim();
                // After trimming, a server or address under 4 characters is refused, and the
                // search ends there instead of trying later services.
                if (record.m_Server.GetLength() < 4) return false;
                reg.QueryString("001e6607", record.m_DisplayName);
                reg.QueryString("001e6605", record.m_Address);
                record.m_Address.Trim();
                if (record.m_Address.GetLength() < 4) return false;
                if (record.m_DisplayName.IsEmpty()) record.m_DisplayName = MakeDisplayName("", record.m_Address);
                return true;
            }
            // Climbs back to the profile, then at 536 to the profiles' key, before the next
            // sibling.
            if (!reg.GoUp(1)) return false;
        }
        if (!reg.GoUp(1)) return false;
    }
    return false;
}
