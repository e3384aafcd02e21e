/*
 * Tests the mail session's settings calls, mostly through tables of cases. Each case runs in a
 * fresh sandbox folder and, when it needs a session, adds one with MTAddNew and removes it with
 * MTRemove. SettingsOf flattens a session's stored settings into one string, so a whole case
 * compares at once. The checks cover each call's result, the error read back through
 * MailsGetLastErrorCode, what the session keeps and which folders exist afterwards. The last test
 * checks that a POP password passed to these calls appears in no captured output and no file.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "FileAndSystemUtilities.h"
#include "MailTestSupport.h"
#include "MailsSession.h"
#include "Postbridge.h"

namespace {

// Does nothing; the test only needs a function of the callback type whose address it can compare
// with what the session stored.
void ProgressSink(LONG, LONG) {}

// The session's settings as one text, for comparisons.
std::string SettingsOf(const MailsSession& s)
{
    // Each field is labelled, and the sender name is turned to multibyte text followed by its code
    // page after a slash, so a mismatch in any field shows as one differing string, such as
    // sender=Ann/1251 against another code page.
    return "protocol=" + std::to_string(s.m_Protocol) + " pop=" + s.m_PopHost.str() + ":" +
           std::to_string(s.m_PopPort) + " user=" + s.m_PopUser.str() + " password=" + s.m_PopPassword.str() +
           " smtp=" + s.m_SmtpHost.str() + ":" + std::to_string(s.m_SmtpPort) + " sender=" +
           s.m_SenderName.ToMultiByte().str() + "/" + std::to_string(s.m_SenderName.m_CodePage) +
           " mime=" + s.m_MimeDirectory.str() + " copy=" + std::to_string(s.m_NameSentCopy);
}

}  // namespace

TEST(MailsSettings, UseSmtpPop)
{
    // One row per scenario: whether a session exists beforehand, the MIME folder passed (null
    // passes null), and the result, error and flattened settings expected afterwards.
    struct Case {
        const char* name;
        bool session;
        const char* mime;  // "$DIR$" for the test folder
        bool result;
        DWORD error;
        const char* settings;  // with "$DIR$"
    };
    // Every stored MIME folder gains a trailing backslash. With a missing folder, the connection
    // settings and the folder text are still stored, but copy stays 0 although 1 is passed, and
    // the call fails with 32770. Without a session, the call succeeds with no folder and fails
    // with one, and the error read back is 0.
    const Case cases[] = {
        {"an existing MIME folder", true, "$DIR$\\mime", true, 0,
         "protocol=3 pop=pop.x:110 user=ann password=pw smtp=smtp.x:587 sender=Ann/1251 mime=$DIR$\\mime\\ copy=1"},
        {"a missing MIME folder: stored up to it, the option not", true, "$DIR$\\missing", false, 32770,
         "protocol=3 pop=pop.x:110 user=ann password=pw smtp=smtp.x:587 sender=Ann/1251 mime=$DIR$\\missing\\ copy=0"},
        {"no MIME folder keeps the old one", true, nullptr, true, 0,
         "protocol=3 pop=pop.x:110 user=ann password=pw smtp=smtp.x:587 sender=Ann/1251 mime=old\\ copy=1"},
        {"no session, no folder", false, nullptr, true, 0, ""},
        {"no session, a folder counts as missing", false, "$DIR$\\mime", false, 0, ""},
    };
    for (const Case& c : cases) {
        MailSandbox box;
        // Only the mime folder is made, so a path ending in missing names nothing.
        box.Folder().MakeFolder("mime");
        const std::string dir = box.Folder().Win();
        auto fill = [&](std::string text) {
            // Replaces every occurrence of the marker; 5 is the length of "$DIR$".
            for (size_t at; (at = text.find("$DIR$")) != std::string::npos;) text.replace(at, 5, dir);
            return text;
        };
        const std::string mime = c.mime ? fill(c.mime) : "";
        if (c.session) {
            MTAddNew(nullptr);
            FindSession()->m_MimeDirectory = "old\\";
            FindSession()->m_LastError = 5;
        }
        const bool result = MailsUseSMTP_POP("pop.x", 110, "ann", "pw", "smtp.x", 587, CxWcpString("Ann", 1251),
                                             c.mime ? mime.c_str() : nullptr, 1);
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(MailsGetLastErrorCode(), static_cast<int>(c.error)) << c.name;
        if (c.session) {
            EXPECT_EQ(SettingsOf(*FindSession()), fill(c.settings)) << c.name;
        }
        // Unlike the folder setters tested below, this call never creates the MIME folder it is
        // given.
        EXPECT_FALSE(box.Folder().Has("missing")) << c.name;
        // Removing the session lets the next case start without one, as the no-session rows
        // require.
        MTRemove();
    }
}

TEST(MailsSettings, FolderSetters)
{
    using Setter = bool (*)(const char*);
    using Field = CString MailsSession::*;
    // Setter and Field let one table drive all three folder setters: each row pairs a setter with
    // the member pointer of the session field it fills.
    struct Case {
        const char* name;
        Setter set;
        Field field;
        bool session;
        const char* folder;  // relative to the test folder; null passes null
        bool result;
        DWORD error;
        const char* stored;  // relative, with a backslash; null: the field's old text
        const char* made;    // a folder that exists afterwards, or null
    };
    // A setter appends a missing backslash ("in" is stored as "in\\") and creates the folder with
    // all its parents. A path under the plain file "file" cannot be created, so the call fails
    // with 32770 and keeps the old text. Null clears the field and succeeds. Without a session the
    // folder is still made, and a failure leaves error 0.
    const Case cases[] = {
        {"reception: made with its parents", MailsSetReceptionDirectory, &MailsSession::m_ReceptionDirectory, true,
         "a\\b\\c\\", true, 0, "a\\b\\c\\", "a/b/c"},
        {"reception: no backslash given", MailsSetReceptionDirectory, &MailsSession::m_ReceptionDirectory, true, "in",
         true, 0, "in\\", "in"},
        {"reception: under a file, not made", MailsSetReceptionDirectory, &MailsSession::m_ReceptionDirectory, true,
         "file\\in", false, 32770, nullptr, nullptr},
        {"out: null clears it", MailsSetOutDirectory, &MailsSession::m_OutDirectory, true, nullptr, true, 0, "", nullptr},
        {"out: made", MailsSetOutDirectory, &MailsSession::m_OutDirectory, true, "out", true, 0, "out\\", "out"},
        {"sent: null clears it", MailsSetSentDirectory, &MailsSession::m_SentDirectory, true, nullptr, true, 0, "",
         nullptr},
        {"sent: under a file, not made", MailsSetSentDirectory, &MailsSession::m_SentDirectory, true, "file\\sent", false,
         32770, nullptr, nullptr},
        {"no session: the folder is still made", MailsSetOutDirectory, &MailsSession::m_OutDirectory, false, "x\\y",
         true, 0, nullptr, "x/y"},
        {"no session: a folder under a file", MailsSetReceptionDirectory, &MailsSession::m_ReceptionDirectory, false,
         "file\\z", false, 0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        MailSandbox box;
        box.Folder().Put("file", "a file where a folder is asked");
        const std::string dir = box.Folder().Win().str() + "\\";
        if (c.session) {
            MTAddNew(nullptr);
            // The member pointer picks which session field starts as old\\; error 9 shows whether
            // the call resets it.
            FindSession()->*c.field = "old\\";
            FindSession()->m_LastError = 9;
        }
        // This snapshot of the sandbox is compared after a failing call, to show that nothing was
        // created, not even a parent folder.
        const auto before = MailFolderFiles(box.Folder());
        const std::string folder = c.folder ? dir + c.folder : "";
        EXPECT_EQ(c.set(c.folder ? folder.c_str() : nullptr), c.result) << c.name;
        EXPECT_EQ(MailsGetLastErrorCode(), static_cast<int>(c.error)) << c.name;
        if (c.session) {
            // A null stored text means the field kept old\\, and an empty one means it was
            // cleared. Anything else is relative to the sandbox: for "in", the expected text is
            // dir + "in\\".
            const std::string want = c.stored ? (*c.stored ? dir + c.stored : "") : "old\\";
            EXPECT_EQ((FindSession()->*c.field).str(), want) << c.name;
        }
        if (c.made) {
            EXPECT_TRUE(std::filesystem::is_directory(box.Folder().Linux(c.made))) << c.name;
        }
        if (!c.result) {
            EXPECT_EQ(MailFolderFiles(box.Folder()), before) << c.name;
        }
        MTRemove();
    }
}

TEST(MailsSettings, TransportsReceiversAndFlags)
{
    MailSandbox box;
    // With no session the percentage reads -1 and the transport calls succeed with nothing to
    // change. The forbid and authorize flags work before MTAddNew because they need no session.
    EXPECT_EQ(MailsGetPercentSent(), -1);
    EXPECT_TRUE(MailsUseMAPI());  // no session: nothing to set, still true
    EXPECT_TRUE(MailsUseNOTES());
    MailsForbidConnection();  // no session needed
    EXPECT_TRUE(IsSmtpConnectionForbidden() && ArePopCommandsForbidden());
    MailsAuthorizeConnection();
    EXPECT_FALSE(IsSmtpConnectionForbidden() || ArePopCommandsForbidden());

    MTAddNew(nullptr);
    MailsSession& session = *FindSession();
    // A new session starts at 0 percent, the ANSI code page 0, POP port 110, SMTP port 25 and
    // protocol 0.
    EXPECT_EQ(MailsGetPercentSent(), 0);
    EXPECT_EQ(session.m_SenderName.m_CodePage, 0);  // the ANSI code page
    EXPECT_EQ(session.m_PopPort, 110);
    EXPECT_EQ(session.m_SmtpPort, 25);
    EXPECT_EQ(session.m_Protocol, 0u);

    struct Step { const char* name; std::function<void()> call; DWORD errorAfter; };
    // The handle is only stored and compared below; it is never used as a window.
    const HWND window = reinterpret_cast<HWND>(std::uintptr_t{0x1234});
    // Each step runs with error 7 preset. The transport, window and callback setters reset it to
    // 0, while forbid, authorize and reading the percentage leave it as it was.
    const Step steps[] = {
        {"MAPI", [] { EXPECT_TRUE(MailsUseMAPI()); }, 0},
        {"Notes", [] { EXPECT_TRUE(MailsUseNOTES()); }, 0},
        {"window", [&] { MailsSetClientWindow(window); }, 0},
        {"callback", [] { MailsSetCallback(ProgressSink); }, 0},
        {"forbid leaves the error", [] { MailsForbidConnection(); }, 7},
        {"authorize leaves the error", [] { MailsAuthorizeConnection(); }, 7},
        {"the percentage leaves the error", [] { MailsGetPercentSent(); }, 7},
    };
    for (const Step& s : steps) {
        session.m_LastError = 7;
        s.call();
        EXPECT_EQ(MailsGetLastErrorCode(), static_cast<int>(s.errorAfter)) << s.name;
    }
    // Notes was the last transport chosen, so the session's protocol ends as 2.
    EXPECT_EQ(session.m_Protocol, 2u);
    EXPECT_EQ(session.m_ClientWindow, window);
    EXPECT_EQ(session.m_ProgressCallback, &ProgressSink);
    EXPECT_FALSE(IsSmtpConnectionForbidden() || ArePopCommandsForbidden());
    // The percentage read back is the value put straight into the session's field.
    session.m_PercentSent = 40;
    EXPECT_EQ(MailsGetPercentSent(), 40);
    MTRemove();
}

TEST(MailsSettings, UserDefaultSmtpParams)
{
    struct Case {
        const char* name;
        std::string registry;
        bool result;
        const char* server, *address, *displayName;
        WORD port;
    };
    const std::string untouched = "untouched";
    // With nothing in the registry, the call returns false and writes none of its outputs, so the
    // port stays at its starting 7. With the keys of the second case, the server, reply address
    // and user name come from them and the port comes back as 25, none of it taken from the
    // default account.
    const Case cases[] = {
        {"nothing configured: outputs untouched", "", false, "untouched", "untouched", "untouched", 7},
        {"Netscape 3", "[HKEY_CURRENT_USER\\Software\\Netscape\\Netscape Navigator\\Services]\r\n"
                       "\"SMTP_Server\"=\"smtp.n3\"\r\n"
                       "[HKEY_CURRENT_USER\\Software\\Netscape\\Netscape Navigator\\User]\r\n"
                       "\"Reply_To\"=\"reply@n3.org\"\r\n\"User_Name\"=\"Nina\"\r\n",
         true, "smtp.n3", "reply@n3.org", "Nina", 25},
    };
    for (const Case& c : cases) {
        MailSandbox box;
        if (!c.registry.empty()) box.Import(c.registry);
        // A process default SMTP account is set first, so the test can tell that the lookup
        // neither falls back to it nor changes it.
        ASSERT_TRUE(SetDefaultSmtpAccount("default.example", "d@x.org", 2525, "D"));
        CString server = "untouched", address = "untouched", name = "untouched";
        WORD port = 7;
        EXPECT_EQ(PostbridgeGetUserDefaultSMTPParams(server, port, address, name), c.result) << c.name;
        EXPECT_EQ(server.str(), c.server) << c.name;
        EXPECT_EQ(address.str(), c.address) << c.name;
        EXPECT_EQ(name.str(), c.displayName) << c.name;
        EXPECT_EQ(port, c.port) << c.name;
        EXPECT_EQ(GetDefaultSmtpAccount().m_Server.str(), "default.example") << c.name << ": the default is not changed";
    }
}

// The POP3 password reaches no log file and no output, whatever is logged.
TEST(MailsSettings, PasswordStaysInMemory)
{
    MailSandbox box;
    const std::string password = "Pa55-w0rd-kept-in-memory";
    // These registry entries point at paths that do not exist in the sandbox, so the lookup
    // further down runs over them and returns false.
    box.Import("[HKEY_CURRENT_USER\\Software\\Pegasus Mail\\Mailbox]\r\n@=\"$DIR$\\nowhere\"\r\n"
               "[HKEY_CURRENT_USER\\Software\\Qualcomm\\Eudora\\CommandLine]\r\n"
               "\"Current\"=\"eudora.exe $DIR$\\missing.ini\"\r\n");
    // Logs go into the sandbox's logs folder, so every file written can be searched for the
    // password below.
    CxThreadObjects* table = CxThreadObjects::Register(box.Folder().Win("logs"), "~", 3);
    MailsInitializexLogFile(table);
    // Standard output and error are captured from here on, so anything the calls print is searched
    // too.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    MTAddNew(nullptr);
    EXPECT_TRUE(MailsUseSMTP_POP("pop.x", 110, "ann", password.c_str(), "smtp.x", 25, CxWcpString("Ann", 1252),
                                 nullptr, 0));
    // The missing MIME folder makes this call fail, and the error text it leaves is then written
    // to a log entry.
    EXPECT_FALSE(MailsUseSMTP_POP("pop.x", 110, "ann", password.c_str(), "smtp.x", 25, CxWcpString("Ann", 1252),
                                  box.Folder().Win("no-mime").c_str(), 0));
    LogSetField(3, MailsErrorText());
    LogWriteEntry(100013);
    CString server, address, name;
    WORD port = 0;
    EXPECT_FALSE(PostbridgeGetUserDefaultSMTPParams(server, port, address, name));
    EXPECT_TRUE(SetPopAccount("pop.x", 110, "ann", password.c_str()));
    const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_EQ(out.find(password), std::string::npos);
    // Every file in the sandbox, logs included, must lack the password. Entries whose content
    // reads "<folder>" are folders and are not counted as logs.
    const auto files = MailFolderFiles(box.Folder());
    int logs = 0;
    for (const auto& [path, bytes] : files) {
        if (path.rfind("logs/", 0) == 0 && bytes != "<folder>") ++logs;
        EXPECT_EQ(bytes.find(password), std::string::npos) << path;
    }
    // Exactly one log file was written, so the search above covered real log output.
    EXPECT_EQ(logs, 1);
    // The session still holds the password; it is only never written out.
    EXPECT_EQ(std::string(FindSession()->m_PopPassword), password);
    MTRemove();
}
