/*
 * Holds the mail engine's process-wide state. The default SMTP and POP3 accounts sit behind one
 * mutex and the process's own TLS settings behind another. The forbid flags and registered message
 * numbers are atomics read without locks. Numeric and text settings are read from the machine-wide
 * settings key on every call, falling back to built-in defaults. LoadMailAccounts registers the
 * messages and then fills the default account by discovery; ResetMailAccounts clears the accounts,
 * flags and TLS settings again.
 */
#include "MailAccounts.h"

#include <atomic>
#include <cstdio>
#include <string>

#include "CRegistry.h"
#include "DefaultMailAccount.h"
#include "FailureCause.h"
#include "ThreadSafety.h"
#include "WindowMessages.h"

namespace {

constexpr const char* kSettingsKey = "Software\\Velmora\\Postbridge";

// The accounts, built on first use: the library fills them from its load,
// which may run before its other statics are built.
struct Accounts {
    MailAccount defaultAccount;
    bool defaultFound = false;
    PopAccount popAccount;
};
Mutex g_accountsLock;
// Callers hold g_accountsLock; each function below takes it before touching the record.
Accounts& TheAccounts() REQUIRES(g_accountsLock)
{
    static Accounts accounts;
    return accounts;
}

// The process's own security settings, when set (SetMailSecurity).
struct Security {
    // Once set, the process's values replace the store's, even when caFile is empty.
    bool set = false;
    CString tls;
    CString caFile;
};
Mutex g_securityLock;
Security& TheSecurity() REQUIRES(g_securityLock)
{
    static Security security;
    return security;
}

std::atomic<bool> g_smtpForbidden{false};
std::atomic<bool> g_popForbidden{false};
std::atomic<UINT> g_smtpMessage{0};
std::atomic<UINT> g_popMessage{0};

// A missing key, a missing value or an empty text all give the fallback.
CString MachineSetting(const char* name, const char* fallback)
{
    CRegistry reg(HKEY_LOCAL_MACHINE, KEY_READ);
    CString value;
    if (!reg.Open(HKEY_LOCAL_MACHINE, kSettingsKey, KEY_READ) || !reg.QueryString(name, value) || value.IsEmpty())
        return fallback;
    return value;
}

// Zero counts as unset, so a setting can never be made 0: an absent or 0 value gives the fallback.
DWORD MachineNumber(const char* name, DWORD fallback)
{
    CRegistry reg(HKEY_LOCAL_MACHINE, KEY_READ);
    DWORD value = 0;
    if (!reg.Open(HKEY_LOCAL_MACHINE, kSettingsKey, KEY_READ) || !reg.GetDWord(name, value) || value == 0)
        return fallback;
    return value;
}

}  // namespace

bool SetDefaultSmtpAccount(const char* host, const char* address, WORD port, const char* name)
{
    if (host) {
        MutexLock hold(g_accountsLock);
        TheAccounts().defaultAccount.m_Server = host;
        TheAccounts().defaultAccount.m_Address = address ? address : "";
        TheAccounts().defaultAccount.m_Port = port;
        TheAccounts().defaultAccount.m_DisplayName = name ? name : "";
        TheAccounts().defaultFound = true;
        return true;
    }
    // Discovery starts from the current record, so the port it leaves untouched survives.
    MailAccount found = GetDefaultSmtpAccount();
    if (GetDefaultMailAccount(found)) {
        MutexLock hold(g_accountsLock);
        TheAccounts().defaultAccount = found;
        TheAccounts().defaultFound = true;
        return true;
    }
    // The built-in values are read from the registry before the lock is taken.
    const CString server = GetBuiltInSmtpServer();
    const CString sender = GetBuiltInSenderAddress();
    MutexLock hold(g_accountsLock);
    TheAccounts().defaultAccount.m_Server = server;
    TheAccounts().defaultAccount.m_Address = sender;
    TheAccounts().defaultAccount.m_Port = 25;
    TheAccounts().defaultAccount.m_DisplayName = kBuiltInSenderName;
    TheAccounts().defaultFound = false;
    return false;
}

MailAccount GetDefaultSmtpAccount()
{
    MutexLock hold(g_accountsLock);
    return TheAccounts().defaultAccount;
}

bool IsDefaultSmtpAccountFound()
{
    MutexLock hold(g_accountsLock);
    return TheAccounts().defaultFound;
}

CString GetBuiltInSmtpServer() { return MachineSetting("SmtpServer", "localhost"); }

CString GetBuiltInSenderAddress() { return MachineSetting("SenderAddress", "unknown.pupil@localhost"); }

DWORD GetMailTimeout() { return MachineNumber("Timeout", kMailTimeout); }

DWORD GetMailMessageLimit() { return MachineNumber("MessageLimit", kMailMessageLimit); }

DWORD GetMailRetrieveLimit() { return MachineNumber("RetrieveLimit", kMailRetrieveLimit); }

DWORD GetMailReceiveLimit() { return MachineNumber("ReceiveLimit", kMailReceiveLimit); }

DWORD GetMimePartLimit() { return MachineNumber("MimePartLimit", kMimePartLimit); }

DWORD GetItemSizeLimit() { return MachineNumber("ItemSizeLimit", kItemSizeLimit); }

DWORD GetItemRatioLimit() { return MachineNumber("ItemRatioLimit", kItemRatioLimit); }

CString GetMailCaFile()
{
    {
        MutexLock hold(g_securityLock);
        if (TheSecurity().set) return TheSecurity().caFile;
    }
    return MachineSetting("CAFile", "");
}

MailTlsPolicy GetMailTlsPolicy()
{
    CString tls;
    {
        MutexLock hold(g_securityLock);
        if (TheSecurity().set) tls = TheSecurity().tls;
    }
    // The process's own settings always hold a non-empty tls, so the store is read only when none
    // were set.
    if (tls.IsEmpty()) tls = MachineSetting("Tls", "required");
    // Any text other than "local-plain", in any letter case, means Required.
    return tls.CompareNoCase("local-plain") == 0 ? MailTlsPolicy::LocalPlain : MailTlsPolicy::Required;
}

void SetMailSecurity(const char* tls, const char* caFile)
{
    MutexLock hold(g_securityLock);
    TheSecurity().set = true;
    TheSecurity().tls = tls && *tls ? tls : "required";
    TheSecurity().caFile = caFile ? caFile : "";
}

void ClearMailSecurity()
{
    MutexLock hold(g_securityLock);
    TheSecurity() = Security();
}

bool IsLocalMailHost(const char* host)
{
    const std::string name = host ? host : "";
    if (name == "localhost" || name == "::1" || name == "[::1]") return true;
    // A dotted address of 127.0.0.0/8: four numbers of at most three digits.
    if (name.compare(0, 4, "127.") != 0) return false;
    int parts = 2;  // "127" and the one after its dot
    int digits = 0;
    for (size_t i = 4; i < name.size(); ++i) {
        if (name[i] == '.') {
            if (digits == 0) return false;
            ++parts;
            digits = 0;
        } else if (name[i] >= '0' && name[i] <= '9' && digits < 3) {
            ++digits;
        } else {
            return false;
        }
    }
    return parts == 4 && digits > 0;
}

bool MayGoPlain(const char* host, unsigned port, const char* why, CString& refusal)
{
    CString server;
    server.Format("%s:%u", host ? host : "", port);
    if (GetMailTlsPolicy() == MailTlsPolicy::LocalPlain && IsLocalMailHost(host)) {
        std::fprintf(stderr, "Postbridge: %s %s: going on without TLS, in clear, as the setting \"Tls\" "
                             "(local-plain) allows for a server on this machine\n",
                     server.c_str(), why);
        return true;
    }
    refusal = "TLS required: " + server + " " + why + "; nothing was sent";
    if (GetMailTlsPolicy() == MailTlsPolicy::LocalPlain)
        refusal += " (\"Tls\" allows clear text only to a server on this machine)";
    // The refusal is also recorded as the failure cause, with no path.
    SetFailureCause("", refusal.str());
    return false;
}

bool SetPopAccount(const char* host, WORD port, const char* user, const char* password)
{
    MutexLock hold(g_accountsLock);
    // The old password is wiped before the new one is assigned.
    WipeText(TheAccounts().popAccount.m_Password);
    TheAccounts().popAccount.m_Host = host ? host : "";
    TheAccounts().popAccount.m_Port = port;
    TheAccounts().popAccount.m_User = user ? user : "";
    TheAccounts().popAccount.m_Password = password ? password : "";
    return true;
}

PopAccount GetPopAccount()
{
    MutexLock hold(g_accountsLock);
    // Returns a copy made under the lock; the copy wipes its password when it ends.
    return TheAccounts().popAccount;
}

void ForbidSmtpConnection() { g_smtpForbidden.store(true); }
void AuthorizeSmtpConnection() { g_smtpForbidden.store(false); }
void ForbidPopCommands() { g_popForbidden.store(true); }
void AuthorizePopCommands() { g_popForbidden.store(false); }
bool IsSmtpConnectionForbidden() { return g_smtpForbidden.load(); }
bool ArePopCommandsForbidden() { return g_popForbidden.load(); }

void RegisterMailMessages()
{
    g_popMessage.store(RegisterWindowMessage("MESSAGES_POP"));
    g_smtpMessage.store(RegisterWindowMessage("MESSAGES_SMTP"));
}

UINT GetSmtpProgressMessage() { return g_smtpMessage.load(); }
UINT GetPopProgressMessage() { return g_popMessage.load(); }

void LoadMailAccounts()
{
    RegisterMailMessages();
    // Messages are registered first; the default account then comes from discovery or the built-in
    // values, never from arguments.
    SetDefaultSmtpAccount();
}

void ResetMailAccounts()
{
    {
        // The lock is released before the flags and security are reset, since each of those takes
        // its own lock or is atomic.
        MutexLock hold(g_accountsLock);
        TheAccounts().defaultAccount = MailAccount();
        TheAccounts().defaultFound = false;
        TheAccounts().popAccount = PopAccount();
    }
    AuthorizeSmtpConnection();
    AuthorizePopCommands();
    ClearMailSecurity();
}
