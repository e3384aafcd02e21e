/*
 * Tests how the user's default mail account is found from registry text and settings files placed
 * in a MailSandbox. Each case builds a fresh sandbox, loads a Fixture through Install, then calls
 * one entry point. GetDefaultMailClient picks the program whose mailto command equals the system
 * one, and GetMailReaderOrder ranks seven readers with that program's reader first. Each
 * Read...Account function fills a MailAccount from one program's settings. GetDefaultMailAccount
 * runs the readers in that order and copies the first success into the caller's record, and
 * AccountText flattens a record so a whole outcome is compared as one string.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "DefaultMailAccount.h"
#include "MailTestSupport.h"

namespace {

// Registry texts of the mail programs (REGEDIT4 sections).
const std::string kProgramsOutlookEudora =
    "[HKEY_LOCAL_MACHINE\\Software\\Clients\\Mail\\Microsoft Outlook\\Protocols\\mailto\\shell\\open\\command]\r\n"
    "@=\"OUTLOOK.EXE -c IPM.Note /m %1\"\r\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Clients\\Mail\\Eudora\\Protocols\\mailto\\shell\\open\\command]\r\n"
    "@=\"eudora.exe %1\"\r\n";
// Builds the system-wide mailto command section; GetDefaultMailClient compares its value with each
// program's own command, so a program is the default only when both texts are the same.
std::string SystemMailto(const char* command)
{
    return std::string("[HKEY_CLASSES_ROOT\\mailto\\shell\\open\\command]\r\n@=\"") + command + "\"\r\n";
}
// Two programs plus a system command equal to the first program's command, which makes that
// program the default.
const std::string kOutlookIsDefault = kProgramsOutlookEudora + SystemMailto("OUTLOOK.EXE -c IPM.Note /m %1");
const std::string kEudoraIsDefault = kProgramsOutlookEudora + SystemMailto("eudora.exe %1");

// The section name is left without its closing bracket so account subkeys can be appended to it
// before the bracket is written.
const std::string kOeKey = "[HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Account Manager";
const std::string kOeDefault = kOeKey + "]\r\n\"Default Mail Account\"=\"00000001\"\r\n";
// A default account with a server and an address but no display name, so the reader has to derive
// the name from the address.
const std::string kOeFull = kOeDefault + kOeKey +
                            "\\Accounts\\00000001]\r\n\"SMTP Server\"=\"smtp.oe.example\"\r\n"
                            "\"SMTP Email Address\"=\"oscar.e@oe.example\"\r\n";
// The same default account without a server: the reader still takes it and leaves the server
// empty.
const std::string kOeWithoutServer = kOeDefault + kOeKey +
                                     "\\Accounts\\00000001]\r\n\"SMTP Email Address\"=\"o@oe.example\"\r\n"
                                     "\"SMTP Display Name\"=\"Oscar E\"\r\n";

// Settings under one Office version: the reader takes the reply-to address as the sender and
// leaves the display name empty.
const std::string kOutlook9 =
    "[HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\9.0\\Outlook\\Internet Account Manager]\r\n"
    "\"Default Mail Account\"=\"Work\"\r\n"
    "[HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\9.0\\Outlook\\Internet Account Manager\\Accounts\\Work]\r\n"
    "\"SMTP Server\"=\"smtp.office.example\"\r\n\"SMTP Reply To Email Address\"=\"olive@office.example\"\r\n";

// Reply_To and User_Name are present but empty: the empty reply-to falls back to User_Addr, while
// the empty name is kept empty.
const std::string kNetscape3 =
    "[HKEY_CURRENT_USER\\Software\\Netscape\\Netscape Navigator\\Services]\r\n\"SMTP_Server\"=\"smtp.n3.example\"\r\n"
    "[HKEY_CURRENT_USER\\Software\\Netscape\\Netscape Navigator\\User]\r\n\"Reply_To\"=\"\"\r\n"
    "\"User_Addr\"=\"nina@n3.example\"\r\n\"User_Name\"=\"\"\r\n";

// The reader follows the current user to its default server and that server's popstate path; the
// tests put prefs.js in the folder above that path's mail folder.
const std::string kNetscape4 =
    "[HKEY_CURRENT_USER\\Software\\Netscape\\Netscape Navigator\\biff]\r\n\"CurrentUser\"=\"John\"\r\n"
    "[HKEY_CURRENT_USER\\Software\\Netscape\\Netscape Navigator\\biff\\users\\John]\r\n"
    "\"defaultServer\"=\"pop.ns.example\"\r\n"
    "[HKEY_CURRENT_USER\\Software\\Netscape\\Netscape Navigator\\biff\\users\\John\\servers\\pop.ns.example]\r\n"
    "\"popstatePath\"=\"$DIR$\\Netscape\\Users\\john\\mail\\popstate.dat\"\r\n";
// Lines in user_pref form, from which the reader takes the sender, the name and the outgoing
// server.
const std::string kPrefsJs =
    "// Netscape User Preferences\n"
    "user_pref(\"mail.identity.useremail\", \"john@ns.example\");\n"
    "user_pref(\"mail.identity.username\", \"John Smith\");\n"
    "user_pref(\"network.hosts.smtp_server\", \"smtp.ns.example\");\n";

// The default value gives the folder where pmail.ini is looked for.
const std::string kPegasus = "[HKEY_CURRENT_USER\\Software\\Pegasus Mail\\Mailbox]\r\n@=\"$DIR$\\pmail\"\r\n";
// Keys are padded with blanks before the equals sign and values have blanks around them, which the
// reader must trim; the empty reply-to line lets the alternative sender be used, and the name
// holds a non-ASCII byte that the matching Readers case expects converted.
const std::string kPmailIni =
    "Personal name                        = Ren\x82 Dupont  \r\n"
    "SMTP relay host for outgoing mail    = smtp.peg.example\r\n"
    "Default reply-to address             =\r\n"
    "Alternative From: field for message  =  rene@peg.example\r\n";

// The settings path follows the program and its folder, separated by blanks; the Readers case with
// no blank in the value expects the reader to fail.
const std::string kEudora =
    "[HKEY_CURRENT_USER\\Software\\Qualcomm\\Eudora\\CommandLine]\r\n"
    "\"Current\"=\"C:\\Eudora\\Eudora.exe C:\\Eudora $DIR$\\eudora.ini\"\r\n";
// A key before any section and a key in another section check that only [Settings] counts; the
// blanks around the section header and after the value must be tolerated.
const std::string kEudoraIni =
    "SMTPServer=before.settings\r\n"
    "  [Settings]  \r\n"
    "POPAccount = eve@pop.example \r\n"
    "SMTPServer=smtp.eudora.example\r\n"
    "RealName=\r\n"
    "[Other]\r\n"
    "ReturnAddress=other@x.org\r\n";

// Left unclosed like kOeKey so profile subkeys can be appended.
const std::string kProfiles = "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows Messaging Subsystem\\Profiles";
// Two services of the default profile; only the one marked Internet Mail is read, and its server
// value carries blanks that the reader trims.
const std::string kMessaging = kProfiles + "\\Default\\0a1b]\r\n\"001e3001\"=\"Microsoft Exchange\"\r\n" + kProfiles +
                               "\\Default\\9f00]\r\n\"001e3001\"=\"Internet Mail\"\r\n"
                               "\"001e6600\"=\" smtp.ms.example \"\r\n\"001e6605\"=\"ms.user@ms.example\"\r\n";
// An Internet Mail service whose address is too short: the reader reads the
// server and the name, then fails.
const std::string kMessagingShortAddress = kProfiles +
                                           "\\Default\\9f00]\r\n\"001e3001\"=\"Internet Mail\"\r\n"
                                           "\"001e6600\"=\"smtp.profile.example\"\r\n\"001e6605\"=\"x@y\"\r\n"
                                           "\"001e6607\"=\"Profile Name\"\r\n";

// One case's environment: registry text for MailSandbox::Import, and files to write into the
// sandbox folder.
struct Fixture {
    std::string registry;
    std::map<std::string, std::string> files;  // Linux paths relative to the test folder
};

// Empty registry text is not imported; for each file, the folder part before its last slash is
// made first, while a bare name goes straight into the test folder.
void Install(const MailSandbox& box, const Fixture& f)
{
    if (!f.registry.empty()) box.Import(f.registry);
    for (const auto& [path, bytes] : f.files) {
        const auto slash = path.rfind('/');
        if (slash != std::string::npos) box.Folder().MakeFolder(path.substr(0, slash));
        box.Folder().Put(path, bytes);
    }
}

// Joins server, address, display name, port and client name with " | ", so an empty field shows as
// adjacent separators, e.g. " |  |  | 25 | " for a record holding only port 25.
std::string AccountText(const MailAccount& a)
{
    return a.m_Server.str() + " | " + a.m_Address.str() + " | " + a.m_DisplayName.str() + " | " +
           std::to_string(a.m_Port) + " | " + a.m_ClientName.str();
}

}  // namespace

// The expected client is the program under Clients\Mail whose mailto command equals the system
// command exactly, letter case included, or an empty string; programs lacking the command key or
// its default value are skipped without ending the search.
TEST(DefaultMailAccount, DefaultClient)
{
    struct Case { const char* name; std::string registry; const char* client; };
    const Case cases[] = {
        {"no programs", "", ""},
        {"no programs key but a system command", SystemMailto("eudora.exe %1"), ""},
        {"Outlook", kOutlookIsDefault, "Microsoft Outlook"},
        {"Eudora", kEudoraIsDefault, "Eudora"},
        {"no system command", kProgramsOutlookEudora, ""},
        {"the command's letter case counts", kProgramsOutlookEudora + SystemMailto("EUDORA.EXE %1"), ""},
        {"a program without a mailto command before the default",
         "[HKEY_LOCAL_MACHINE\\Software\\Clients\\Mail\\Alpha Mail]\r\n\"x\"=\"1\"\r\n" + kEudoraIsDefault, "Eudora"},
        {"a program whose command key has no value",
         "[HKEY_LOCAL_MACHINE\\Software\\Clients\\Mail\\Alpha Mail\\Protocols\\mailto\\shell\\open\\command]\r\n"
         "\"x\"=\"1\"\r\n" +
             kEudoraIsDefault,
         "Eudora"},
    };
    // A fresh sandbox per case keeps one case's registry out of the next.
    for (const Case& c : cases) {
        MailSandbox box;
        Install(box, {c.registry, {}});
        EXPECT_EQ(GetDefaultMailClient().str(), c.client) << c.name;
    }
}

TEST(DefaultMailAccount, ReaderOrder)
{
    struct Case { const char* client; std::vector<int> order; };
    // The client's reader moves to the front and the rest keep index order; letter case is ignored
    // (EUDORA picks 5), an empty name puts reader 6 first, and a client whose reader is already 0
    // leaves the order unchanged.
    const Case cases[] = {
        {"Microsoft Outlook", {0, 1, 2, 3, 4, 5, 6}},
        {"", {6, 0, 1, 2, 3, 4, 5}},
        {"Netscape Messenger", {2, 0, 1, 3, 4, 5, 6}},
        {"Pegasus Mail", {4, 0, 1, 2, 3, 5, 6}},
        {"EUDORA", {5, 0, 1, 2, 3, 4, 6}},
        {"Windows Messaging", {6, 0, 1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) EXPECT_EQ(GetMailReaderOrder(c.client), c.order) << c.client;
    const char* const clients[] = {"outlook", "microsoft outlook", "netscape", "netscape2", "pegasus", "eudora",
                                   "exchange"};
    // These names are what GetDefaultMailAccount stores as the client name of the reader that
    // succeeded.
    for (int i = 0; i < 7; ++i) EXPECT_STREQ(GetMailReaderClient(i), clients[i]) << i;
}

// Each reader is called alone on a default-constructed MailAccount; every expected text has port
// 25, failures included, and a reader that fails partway may keep what it read, like the server
// "abc" in the last case.
TEST(DefaultMailAccount, Readers)
{
    using Reader = bool (*)(MailAccount&);
    // Values of 199 and 200 characters mark the edge of the length a reader accepts: 199 is read,
    // while 200 counts as missing and makes the reader fail.
    const std::string long199(199, 's'), long200(200, 's');
    struct Case {
        const char* name;
        Reader read;
        Fixture fixture;
        bool result;
        std::string account;  // AccountText of the reader's record
    };
    const Case cases[] = {
        {"Outlook Express: the default account", ReadOutlookExpressAccount, {kOeFull, {}}, true,
         "smtp.oe.example | oscar.e@oe.example | oscar e | 25 | "},
        {"Outlook Express: reply address and name",
         ReadOutlookExpressAccount,
         {kOeFull + kOeKey + "\\Accounts\\00000001]\r\n\"SMTP Reply To Email Address\"=\"reply@oe.example\"\r\n"
                             "\"SMTP Display Name\"=\"Oscar\"\r\n",
          {}},
         true,
         "smtp.oe.example | reply@oe.example | Oscar | 25 | "},
        {"Outlook Express: a default account without a server is taken", ReadOutlookExpressAccount,
         {kOeWithoutServer, {}}, true, " | o@oe.example | Oscar E | 25 | "},
        {"Outlook Express: no default, the first account with a server",
         ReadOutlookExpressAccount,
         {kOeKey + "\\Accounts\\00000001]\r\n\"NNTP Server\"=\"news.example\"\r\n" + kOeKey +
              "\\Accounts\\00000002]\r\n\"SMTP Server\"=\"smtp.two.example\"\r\n\"SMTP Email Address\"=\"two@x.org\"\r\n",
          {}},
         true,
         "smtp.two.example | two@x.org | two | 25 | "},
        {"Outlook Express: nothing", ReadOutlookExpressAccount, {"", {}}, false, " |  |  | 25 | "},
        {"Outlook 9.0", ReadOutlookAccount, {kOutlook9, {}}, true,
         "smtp.office.example | olive@office.example |  | 25 | "},
        {"Outlook: none of the versions", ReadOutlookAccount, {kOeFull, {}}, false, " |  |  | 25 | "},
        {"Netscape 4", ReadNetscape4Account, {kNetscape4, {{"Netscape/Users/john/prefs.js", kPrefsJs}}}, true,
         "smtp.ns.example | john@ns.example | John Smith | 25 | "},
        {"Netscape 4: the reply address first",
         ReadNetscape4Account,
         {kNetscape4, {{"Netscape/Users/john/prefs.js", kPrefsJs + "user_pref(\"mail.identity.reply_to\", \"r@ns.org\");\n"}}},
         true,
         "smtp.ns.example | r@ns.org | John Smith | 25 | "},
        {"Netscape 4: no prefs.js", ReadNetscape4Account, {kNetscape4, {}}, false, " |  |  | 25 | "},
        {"Netscape 4: no server in prefs.js",
         ReadNetscape4Account,
         {kNetscape4, {{"Netscape/Users/john/prefs.js", "user_pref(\"mail.identity.useremail\", \"j@x.org\");\n"}}},
         false,
         " |  |  | 25 | "},
        {"Netscape 3: an empty user name stays empty", ReadNetscape3Account, {kNetscape3, {}}, true,
         "smtp.n3.example | nina@n3.example |  | 25 | "},
        {"Netscape 3: no user name",
         ReadNetscape3Account,
         {"[HKEY_CURRENT_USER\\Software\\Netscape\\Netscape Navigator\\Services]\r\n\"SMTP_Server\"=\"smtp.n3\"\r\n"
          "[HKEY_CURRENT_USER\\Software\\Netscape\\Netscape Navigator\\User]\r\n\"Reply_To\"=\"nina.b@n3.org\"\r\n",
          {}},
         true,
         "smtp.n3 | nina.b@n3.org | nina b | 25 | "},
        {"a 199-character value is read",
         ReadNetscape3Account,
         {"[HKEY_CURRENT_USER\\Software\\Netscape\\Netscape Navigator\\Services]\r\n\"SMTP_Server\"=\"" + long199 +
              "\"\r\n[HKEY_CURRENT_USER\\Software\\Netscape\\Netscape Navigator\\User]\r\n\"User_Addr\"=\"a@b.org\"\r\n",
          {}},
         true,
         long199 + " | a@b.org | a | 25 | "},
        {"a 200-character value is missing",
         ReadNetscape3Account,
         {"[HKEY_CURRENT_USER\\Software\\Netscape\\Netscape Navigator\\Services]\r\n\"SMTP_Server\"=\"" + long200 +
              "\"\r\n[HKEY_CURRENT_USER\\Software\\Netscape\\Netscape Navigator\\User]\r\n\"User_Addr\"=\"a@b.org\"\r\n",
          {}},
         false,
         " |  |  | 25 | "},
        {"Pegasus: OEM bytes, the alternative sender", ReadPegasusAccount, {kPegasus, {{"pmail/pmail.ini", kPmailIni}}},
         true, "smtp.peg.example | rene@peg.example | Ren\xE9 Dupont | 25 | "},
        {"Pegasus: no pmail.ini", ReadPegasusAccount, {kPegasus, {}}, false, " |  |  | 25 | "},
        {"Eudora: the [Settings] section only", ReadEudoraAccount, {kEudora, {{"eudora.ini", kEudoraIni}}}, true,
         "smtp.eudora.example | eve@pop.example | eve | 25 | "},
        {"Eudora: a command line without a blank",
         ReadEudoraAccount,
         {"[HKEY_CURRENT_USER\\Software\\Qualcomm\\Eudora\\CommandLine]\r\n\"Current\"=\"$DIR$\\eudora.ini\"\r\n",
          {{"eudora.ini", kEudoraIni}}},
         false,
         " |  |  | 25 | "},
        {"Windows Messaging: the Internet Mail service", ReadMessagingProfileAccount, {kMessaging, {}}, true,
         "smtp.ms.example | ms.user@ms.example | ms user | 25 | "},
        {"Windows Messaging: a server shorter than 4",
         ReadMessagingProfileAccount,
         {kProfiles + "\\Default\\9f00]\r\n\"001e3001\"=\"Internet Mail\"\r\n\"001e6600\"=\" abc \"\r\n", {}},
         false,
         "abc |  |  | 25 | "},
    };
    // Both the return value and the whole record are checked, so any field a reader writes beyond
    // the expected ones makes the case fail.
    for (const Case& c : cases) {
        MailSandbox box;
        Install(box, c.fixture);
        MailAccount account;
        EXPECT_EQ(c.read(account), c.result) << c.name;
        EXPECT_EQ(AccountText(account), c.account) << c.name;
    }
}

// The accounts are taken in the order GetMailReaderOrder gives for the default client; only
// server, address, display name and client name are copied from the first success, so the preset
// port 2525 survives.
TEST(DefaultMailAccount, Discovery)
{
    struct Case {
        const char* name;
        Fixture fixture;
        bool result;
        std::string account;  // AccountText of the caller's record
    };
    // The record's preset values, expected back unchanged when no reader succeeds.
    const std::string untouched = "old.example | old@x.org | Old | 2525 | old";
    // Other readers' data are present too, so the expected reader wins only through the order. The
    // failed-reader cases show that fields read before a failure are passed on to neither the next
    // reader nor the caller: the second reader's empty server survives.
    const Case cases[] = {
        {"Microsoft Outlook: reader 0 first", {kOutlookIsDefault + kOeFull + kNetscape3, {}}, true,
         "smtp.oe.example | oscar.e@oe.example | oscar e | 2525 | outlook"},
        {"Microsoft Outlook: then reader 1", {kOutlookIsDefault + kOutlook9 + kNetscape3, {}}, true,
         "smtp.office.example | olive@office.example |  | 2525 | microsoft outlook"},
        {"Eudora before Outlook Express",
         {kEudoraIsDefault + kOeFull + kEudora, {{"eudora.ini", kEudoraIni}}},
         true,
         "smtp.eudora.example | eve@pop.example | eve | 2525 | eudora"},
        {"no programs: Windows Messaging first", {kOeFull + kMessaging, {}}, true,
         "smtp.ms.example | ms.user@ms.example | ms user | 2525 | exchange"},
        {"a failed reader leaves nothing to the next", {kMessagingShortAddress + kOeWithoutServer, {}}, true,
         " | o@oe.example | Oscar E | 2525 | outlook"},
        {"a failed reader leaves nothing to the caller", {kMessagingShortAddress, {}}, false, untouched},
        {"nothing configured", {"", {}}, false, untouched},
    };
    for (const Case& c : cases) {
        MailSandbox box;
        Install(box, c.fixture);
        MailAccount account;
        // Non-default values in every field make it visible which fields the call writes.
        account.m_Server = "old.example";
        account.m_Address = "old@x.org";
        account.m_DisplayName = "Old";
        account.m_Port = 2525;
        account.m_ClientName = "old";
        EXPECT_EQ(GetDefaultMailAccount(account), c.result) << c.name;
        EXPECT_EQ(AccountText(account), c.account) << c.name;
    }
}

// A settings file that cannot be opened is an error entry of the mail log
// (536, 537, 538), and the next reader runs.
TEST(DefaultMailAccount, MissingSettingsFilesAreLogged)
{
    // Each case makes the default a program whose registry points to a settings file that is
    // absent; that reader logs an error and fails, and a later reader succeeds from the Netscape 3
    // data.
    struct Case { const char* name; const char* program; std::string registry; const char* place; };
    const Case cases[] = {
        {"Netscape 4", "Netscape Messenger", kNetscape4, "536"},
        {"Pegasus", "Pegasus Mail", kPegasus, "537"},
        {"Eudora", "Eudora", kEudora, "538"},
    };
    for (const Case& c : cases) {
        MailSandbox box;
        // Fixes the time written into log entries and used in the log file's name, so the expected
        // line and file name are constant; it is reset to 0 at the end of each case.
        CxThreadLog::SetTestTime(1706662800);
        // The failing program is the default one: its reader runs first.
        const std::string program = std::string("[HKEY_LOCAL_MACHINE\\Software\\Clients\\Mail\\") + c.program +
                                    "\\Protocols\\mailto\\shell\\open\\command]\r\n@=\"mail %1\"\r\n";
        // The program and the system command use the same text so this program becomes the
        // default, and the Netscape 3 data give a later reader something to succeed with.
        Install(box, {program + SystemMailto("mail %1") + c.registry + kNetscape3, {}});
        EXPECT_EQ(GetDefaultMailClient().str(), c.program) << c.name;
        // The logs folder is registered before the account search so the failing reader's entry
        // lands in a file there.
        CxThreadObjects::Register(box.Folder().Win("logs"), "~", 1);
        MailAccount account;
        EXPECT_TRUE(GetDefaultMailAccount(account)) << c.name;
        EXPECT_EQ(account.m_ClientName.str(), "netscape2") << c.name;
        EXPECT_EQ(account.m_Server.str(), "smtp.n3.example") << c.name;
        // Exactly one entry is expected: readers that simply find no data write nothing, and the
        // entry's 2= field carries the case's place number.
        EXPECT_EQ(box.Folder().Get("logs/~240131.log"), std::string("1706662800 0 200004  2=") + c.place + " 1=0\r\n")
            << c.name;
        CxThreadLog::SetTestTime(0);
    }
}
