/*
 * Checks the mail engine's account helpers. It covers how a display name is derived from a name or
 * an address and how the default SMTP account is chosen from arguments, machine settings or a
 * discovered mail client. It also checks the engine's static identifiers and initial POP account,
 * how the forbid and authorize flags toggle, and that WipeText zeroes a secret's bytes before
 * emptying it. Tests that read settings each build a fresh MailSandbox, so imported registry
 * sections and folder files do not carry over from one case to the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "MailAccounts.h"
#include "MailTestSupport.h"
#include "WindowMessages.h"

TEST(MailAccount, MakeDisplayName)
{
    // The rows give the rule. A non-empty name is used as it is. Otherwise the address up to its
    // first '@' is taken, with dots turned into spaces: "a.b.c@d@e" gives "a b c" and "@x.org"
    // gives an empty name. A null name, a null address or both (which gives "") are passed through
    // as null pointers.
    struct Case { const char* name; const char* address; const char* expected; };
    const Case cases[] = {
        {"", "john.smith@x.org", "john smith"},
        {"", "abc", "abc"},
        {"Ann", "a@b", "Ann"},
        {nullptr, "a.b.c@d@e", "a b c"},
        {nullptr, nullptr, ""},
        {"", "@x.org", ""},
        {"Bob", "", "Bob"},
    };
    for (const Case& c : cases) {
        // std::string cannot be built from a null pointer, so nulls are shown as "null" to tell
        // the failing row apart.
        const std::string row = std::string(c.name ? c.name : "null") + " / " + (c.address ? c.address : "null");
        EXPECT_EQ(std::string(MakeDisplayName(c.name, c.address)), c.expected) << row;
    }
    // GetDisplayName applies the same rule to a stored name that looks like an address: "a.b@c" is
    // shown as "a b", and a plain name is unchanged.
    struct Shown { const char* displayName; const char* expected; };
    const Shown shown[] = {{"a.b@c", "a b"}, {"Ann Smith", "Ann Smith"}, {"", ""}};
    for (const Shown& s : shown) {
        MailAccount account;
        account.m_DisplayName = s.displayName;
        EXPECT_EQ(std::string(account.GetDisplayName()), s.expected) << s.displayName;
    }
}

TEST(MailAccount, SetDefaultSmtpAccount)
{
    // registry is imported before the call. byArguments picks the four-argument setter over the
    // no-argument discovery. The want fields are the account read back afterwards. client is the
    // name recorded for a discovered mail program, and is empty otherwise.
    struct Case {
        const char* name;
        std::string registry;  // REGEDIT4 sections
        bool byArguments;
        const char* host;
        const char* address;
        WORD port;
        const char* displayName;
        bool result;
        const char* server, *wantAddress, *wantName;
        WORD wantPort;
        const char* client;
    };
    // With no settings the call answers false and leaves the built-in account (localhost, port
    // 25). Machine settings replace only the server and address, and the name stays "Unknown
    // Pupil". Explicit arguments are stored as given, even an empty host and a zero port, and
    // count as found. In the discovery row the account comes from the INI file that the registry
    // command line names.
    const Case cases[] = {
        {"empty store: the built-in account", "", false, nullptr, nullptr, 0, nullptr, false, "localhost",
         "unknown.pupil@localhost", "Unknown Pupil", 25, ""},
        {"built-in account from the machine's settings",
         "[HKEY_LOCAL_MACHINE\\Software\\Velmora\\Postbridge]\r\n\"SmtpServer\"=\"mail.school.example\"\r\n"
         "\"SenderAddress\"=\"pupil@school.example\"\r\n",
         false, nullptr, nullptr, 0, nullptr, false, "mail.school.example", "pupil@school.example", "Unknown Pupil", 25,
         ""},
        {"an empty host is a host; a null port is 0", "", true, "", nullptr, 0, nullptr, true, "", "", "", 0, ""},
        {"the four arguments", "", true, "smtp.x.org", "ann@x.org", 587, "Ann", true, "smtp.x.org", "ann@x.org", "Ann",
         587, ""},
        {"discovery: Eudora", "[HKEY_CURRENT_USER\\Software\\Qualcomm\\Eudora\\CommandLine]\r\n"
                              "\"Current\"=\"C:\\Eudora\\Eudora.exe $DIR$\\eudora.ini\"\r\n",
         false, nullptr, nullptr, 0, nullptr, true, "smtp.eudora.example", "eve@eudora.example", "eve", 25, "eudora"},
    };
    for (const Case& c : cases) {
        MailSandbox box;
        if (!c.registry.empty()) box.Import(c.registry);
        // Every case gets this INI file, but only the discovery row's registry leads to it. In the
        // empty-store row it is not picked up on its own.
        box.Folder().Put("eudora.ini", "[Settings]\r\nSMTPServer=smtp.eudora.example\r\nReturnAddress=eve@eudora.example\r\n");
        const bool result = c.byArguments ? SetDefaultSmtpAccount(c.host, c.address, c.port, c.displayName)
                                          : SetDefaultSmtpAccount();
        const MailAccount account = GetDefaultSmtpAccount();
        EXPECT_EQ(result, c.result) << c.name;
        // The found flag must agree with the return value in each row, so the built-in fallback
        // counts as not found.
        EXPECT_EQ(IsDefaultSmtpAccountFound(), c.result) << c.name;
        EXPECT_EQ(std::string(account.m_Server), c.server) << c.name;
        EXPECT_EQ(std::string(account.m_Address), c.wantAddress) << c.name;
        EXPECT_EQ(std::string(account.m_DisplayName), c.wantName) << c.name;
        EXPECT_EQ(account.m_Port, c.wantPort) << c.name;
        EXPECT_EQ(std::string(account.m_ClientName), c.client) << c.name;
    }
}

// Discovery keeps the port the default account had; the fallback sets 25.
TEST(MailAccount, DiscoveryKeepsThePort)
{
    MailSandbox box;
    box.Import("[HKEY_CURRENT_USER\\Software\\Netscape\\Netscape Navigator\\Services]\r\n\"SMTP_Server\"=\"smtp.n3\"\r\n"
               "[HKEY_CURRENT_USER\\Software\\Netscape\\Netscape Navigator\\User]\r\n\"User_Addr\"=\"n3@x.org\"\r\n");
    // The explicit account sets port 2525 first. The discovered settings carry no port, so
    // discovery keeps 2525.
    ASSERT_TRUE(SetDefaultSmtpAccount("old.example", "old@x.org", 2525, "Old"));
    EXPECT_TRUE(SetDefaultSmtpAccount());
    MailAccount account = GetDefaultSmtpAccount();
    EXPECT_EQ(std::string(account.m_Server), "smtp.n3");
    EXPECT_EQ(std::string(account.m_DisplayName), "n3");
    EXPECT_EQ(account.m_Port, 2525);
}

TEST(MailAccount, EngineStatics)
{
    MailSandbox box;
    LoadMailAccounts();
    // The progress message ids must be the ones RegisterWindowMessage gives for these strings;
    // registered message ids lie at 0xC000 and above.
    EXPECT_EQ(GetSmtpProgressMessage(), RegisterWindowMessage("MESSAGES_SMTP"));
    EXPECT_EQ(GetPopProgressMessage(), RegisterWindowMessage("MESSAGES_POP"));
    EXPECT_GE(GetSmtpProgressMessage(), 0xC000u);
    EXPECT_NE(GetSmtpProgressMessage(), GetPopProgressMessage());
    // Nothing has been set in a fresh sandbox, so no default account is found and the server is
    // the built-in localhost.
    EXPECT_FALSE(IsDefaultSmtpAccountFound());
    EXPECT_EQ(std::string(GetDefaultSmtpAccount().m_Server), "localhost");
    EXPECT_STREQ(kMailerName, "Velmora Mailer 1.0");
    EXPECT_STREQ(kMimeBoundary, "-Velmora_Mime_Delimiter");

    // Before SetPopAccount, the POP account has port 110 and empty host, user and password.
    const PopAccount fresh = GetPopAccount();
    EXPECT_EQ(fresh.m_Port, 110);
    EXPECT_TRUE(fresh.m_Host.IsEmpty() && fresh.m_User.IsEmpty() && fresh.m_Password.IsEmpty());
    EXPECT_TRUE(SetPopAccount("pop.x.org", 995, "ann", "s3cret"));
    const PopAccount set = GetPopAccount();
    EXPECT_EQ(std::string(set.m_Host), "pop.x.org");
    EXPECT_EQ(set.m_Port, 995);
    EXPECT_EQ(std::string(set.m_User), "ann");
    EXPECT_EQ(std::string(set.m_Password), "s3cret");

    // The steps run in order on shared state, and each row gives both flags after its call. The
    // rows show the two flags are independent: forbidding POP leaves SMTP forbidden, and
    // authorizing SMTP leaves POP forbidden.
    struct Flags { void (*call)(); bool smtp; bool pop; };
    const Flags steps[] = {
        {ForbidSmtpConnection, true, false}, {ForbidPopCommands, true, true}, {AuthorizeSmtpConnection, false, true},
        {AuthorizePopCommands, false, false},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        steps[i].call();
        EXPECT_EQ(IsSmtpConnectionForbidden(), steps[i].smtp) << "step " << i;
        EXPECT_EQ(ArePopCommandsForbidden(), steps[i].pop) << "step " << i;
    }
}

// A secret's bytes are overwritten before its text is emptied.
TEST(MailAccount, WipeText)
{
    // A short secret and a long one, so that texts of both lengths are wiped.
    const char* const secrets[] = {"pw", "a password longer than the text's own small buffer"};
    for (const char* secret : secrets) {
        CString text(secret);
        // The pointer and length are taken before the wipe so the same memory can be inspected
        // afterwards. This is valid only because the test also expects the buffer still to be
        // held.
        const char* bytes = text.c_str();
        const int length = text.GetLength();
        WipeText(text);
        EXPECT_TRUE(text.IsEmpty()) << secret;
        EXPECT_EQ(text.c_str(), bytes) << secret;  // the same buffer, still held
        // Every one of the original length bytes must now be zero.
        EXPECT_EQ(std::string(bytes, static_cast<size_t>(length)), std::string(static_cast<size_t>(length), '\0'))
            << secret;
    }
}
