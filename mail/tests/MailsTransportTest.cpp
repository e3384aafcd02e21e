// The Simple MAPI and Lotus Notes transports through their layers: MAPI32
// hands the mail to the system's mailer (msmtp relaying to aiosmtpd), nnotes
// files memos in its local store.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "CMailData.h"
#include "CNotesSender.h"
#include "MailTestSupport.h"
#include "ModuleLoader.h"
#include "PathMap.h"
#include "Postbridge.h"
#include "SimpleMapi.h"
#include "Synchronization.h"

namespace {

// Registers a session with its own mutex and removes it, then closes the mutex, on destruction. It
// also unloads the Notes sender, so the next test or row does not start with this one's layer
// still loaded.
class TransportSession {
public:
    TransportSession() : m_mutex(CreateMutex(nullptr, FALSE, nullptr)) { MTAddNew(m_mutex); }
    ~TransportSession()
    {
        (void)MTRemove();
        (void)CloseHandle(m_mutex);
        CNotesSender::Unload();
    }
    TransportSession(const TransportSession&) = delete;
    TransportSession& operator=(const TransportSession&) = delete;

private:
    HANDLE m_mutex;
};

// Escapes backslashes and double quotes for a string value in registry import text, so that
// C:\notes is written as C:\\notes.
std::string RegText(const std::string& text)
{
    std::string out;
    for (char c : text) out += c == '\\' || c == '"' ? std::string("\\") + c : std::string(1, c);
    return out;
}

}  // namespace

class MailsTransportTest : public ::testing::Test {
protected:
    // Every test registers the mail messages and allows plain local connections.
    MailsTransportTest()
    {
        RegisterMailMessages();
        m_box.AllowLocalPlain();
    }
    std::string Dir(const std::string& name) const { return m_box.Folder().Linux(name); }
    std::string Win(const std::string& name) const { return m_box.Folder().Win(name).str(); }
    // The mail of the tests: two attachments, a text of three characters.
    void Fill(CMailData& mail)
    {
        m_box.Folder().Put("work.txt", "my work");
        m_box.Folder().Put("notes.txt", "my notes");
        mail.SetFromAddress("ann@x.org");
        mail.AddTo("tutor@y.org");
        mail.SetSubject("Homework");
        mail.SetMessage("abc");
        ASSERT_TRUE(mail.AddAttachment(Win("work.txt").c_str()));
        ASSERT_TRUE(mail.AddAttachment(Win("notes.txt").c_str()));
    }
    // The nnotes layer, its settings and an empty mail file and "mail.box".
    void PrepareNotesStore()
    {
        m_box.Folder().MakeFolder("notes");
        // The layer goes into the folder that the registry entry below names as the Notes
        // program's location. No notes.exe is created; only the layer sits in that folder.
        std::filesystem::copy_file(std::string(MAIL_LAYER_DIR) + "/nnotes.so", Dir("notes/nnotes.so"));
        // notes.ini names server srv, mail file mail\ann.nsf and a data directory. So memos are
        // filed under data/srv/mail/ann.nsf and data/srv/mail.box, both made empty here.
        m_box.Folder().Put("notes/notes.ini", "[Notes]\r\nMailServer=srv\r\nMailFile=mail\\ann.nsf\r\nDirectory=" +
                                                  Win("data") + "\r\nUsername=CN=Ann\r\n");
        m_box.Folder().MakeFolder("data/srv/mail/ann.nsf");
        m_box.Folder().MakeFolder("data/srv/mail.box");
        // The Notes.Link class leads through its CLSID to the program path, with the path escaped
        // by RegText.
        m_box.Import("[HKEY_CLASSES_ROOT\\Notes.Link\\CLSID]\r\n@=\"{N}\"\r\n"
                     "[HKEY_CLASSES_ROOT\\CLSID\\{N}\\LocalServer32]\r\n@=\"" + RegText(Win("notes\\notes.exe")) + "\"\r\n");
    }
    MailSandbox m_box;
};

TEST_F(MailsTransportTest, MapiThroughTheMailer)
{
    MailServer server(Dir("smtp"), "smtp");
    ASSERT_TRUE(server.Started()) << "aiosmtpd (scripts/install-deps)";
    ASSERT_TRUE(std::filesystem::exists("/usr/sbin/sendmail")) << "msmtp-mta (scripts/install-deps)";
    m_box.Folder().MakeFolder("home");
    m_box.Folder().Put("home/.msmtprc", "defaults\nauth off\ntls off\naccount default\nhost 127.0.0.1\nport " +
                                            std::to_string(server.Port()) + "\nfrom ann@x.org\n");
    // The configuration is made readable and writable only by its owner before HOME points the
    // mailer at it.
    ASSERT_EQ(::chmod(Dir("home/.msmtprc").c_str(), 0600), 0);
    // These variables hold only for this scope: HOME locates the mailer's configuration, and the
    // plugin variable points at the built layers.
    MailEnv home("HOME", Dir("home"));
    MailEnv layers("VELMORA_PLUGIN_DIR", MAIL_LAYER_DIR);
    RecordingNotifier notifier;
    TransportSession session;
    ASSERT_TRUE(MailsUseMAPI());
    CMailData mail;
    Fill(mail);
    // On failure the error code is printed, to show which step failed.
    ASSERT_TRUE(MailsSendMailFromMailData(&mail)) << MailsGetLastErrorCode();
    // The envelope records the sender and the recipient, and that no TLS was used.
    EXPECT_EQ(server.File("mails/1.env"), "from ann@x.org\nto tutor@y.org\ntls no\n");
    const std::string eml = server.File("mails/1.eml");
    EXPECT_NE(eml.find("Subject: Homework\r\n"), std::string::npos) << eml;
    EXPECT_NE(eml.find("\r\n\r\nabc  \r\n"), std::string::npos) << eml;  // a blank per file
    EXPECT_NE(eml.find("filename=\"work.txt\""), std::string::npos) << eml;
    EXPECT_NE(eml.find("filename=\"notes.txt\""), std::string::npos) << eml;
    EXPECT_NE(eml.find("bXkgd29yaw=="), std::string::npos) << eml;
    // A successful send shows the user nothing.
    EXPECT_TRUE(notifier.TakeShown().empty());

    // A mailer that fails: 9, and the user is told.
    m_box.Import("[HKEY_LOCAL_MACHINE\\Software\\Velmora\\Postbridge]\r\n\"Mailer\"=\"/bin/false\"\r\n");
    EXPECT_FALSE(MailsSendMailFromMailData(&mail));
    EXPECT_EQ(MailsGetLastErrorCode(), 9);
    EXPECT_EQ(notifier.TakeShown().size(), 1u);
    // The failed send reaches no server.
    EXPECT_FALSE(server.Exists("mails/2.env"));
}

TEST_F(MailsTransportTest, MapiWithoutItsLayer)
{
    // With an empty plugin folder the MAPI layer cannot be found, so the send fails with error 10
    // and one message is shown.
    m_box.Folder().MakeFolder("nothing");
    MailEnv layers("VELMORA_PLUGIN_DIR", Dir("nothing"));
    RecordingNotifier notifier;
    TransportSession session;
    ASSERT_TRUE(MailsUseMAPI());
    CMailData mail;
    Fill(mail);
    EXPECT_FALSE(MailsSendMailFromMailData(&mail));
    EXPECT_EQ(MailsGetLastErrorCode(), 10);
    EXPECT_EQ(notifier.TakeShown().size(), 1u);
}

// Only a mail the mail program took counts as sent: a user abort is no send
// and tells nothing; any other failure tells the user.
TEST_F(MailsTransportTest, MapiResults)
{
    struct Case {
        const char* result;
        bool sent;
        size_t messages;
    };
    // Result 0 counts as sent, with error 0. Result 1 fails with error 9 and shows nothing.
    // Results 2 and 3 fail with error 9 and show one message each.
    const Case cases[] = {{"0", true, 0}, {"1", false, 0}, {"2", false, 1}, {"3", false, 1}};
    m_box.Folder().MakeFolder("layer");
    // The result layer is copied in under the name MAPI32.so. The variable set in each row picks
    // the result it returns.
    std::filesystem::copy_file(MAPI_RESULT_LAYER, Dir("layer/MAPI32.so"));
    MailEnv layers("VELMORA_PLUGIN_DIR", Dir("layer"));
    RecordingNotifier notifier;
    TransportSession session;
    ASSERT_TRUE(MailsUseMAPI());
    CMailData mail;
    Fill(mail);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        // The variable lasts only for this row's scope, and the same mail is sent again in each
        // row.
        MailEnv result("VELMORA_TEST_MAPI_RESULT", c.result);
        EXPECT_EQ(MailsSendMailFromMailData(&mail), c.sent);
        EXPECT_EQ(MailsGetLastErrorCode(), c.sent ? 0 : 9);
        EXPECT_EQ(notifier.TakeShown().size(), c.messages);
    }
}

// Notes: a memo in the mail file and one in "mail.box", with its items and
// its attached files beside it.
TEST_F(MailsTransportTest, NotesMemoInTheStore)
{
    TransportSession session;
    PrepareNotesStore();
    ASSERT_TRUE(MailsUseNOTES());
    CMailData mail;
    Fill(mail);
    // On failure both the error code and the Notes error are printed.
    ASSERT_TRUE(MailsSendMailFromMailData(&mail)) << MailsGetLastErrorCode() << " " << CNotesSender::GetNotesError();
    // Each store gets a memo 1.note listing its items, with the attachments copied beside it as
    // 1.1 and 1.2, numbered after the memo.
    for (const char* db : {"data/srv/mail/ann.nsf", "data/srv/mail.box"}) {
        SCOPED_TRACE(db);
        const std::string note = m_box.Folder().Get(std::string(db) + "/1.note");
        for (const char* line : {"Recipients: tutor@y.org\r\n", "SendTo: tutor@y.org\r\n", "Form: Memo\r\n", "From: ann@x.org\r\n",
                                 "Subject: Homework\r\n", "Body: abc\r\n", "$FILE: 1.1.work.txt\r\n", "$FILE: 1.2.notes.txt\r\n"})
            EXPECT_NE(note.find(line), std::string::npos) << line << note;
        EXPECT_EQ(m_box.Folder().Get(std::string(db) + "/1.1.work.txt"), "my work");
        EXPECT_EQ(m_box.Folder().Get(std::string(db) + "/1.2.notes.txt"), "my notes");
    }
}

// A text the Notes calls cannot take whole (their lengths are 16 bits) is
// not cut short: the send fails and files no memo.
TEST_F(MailsTransportTest, NotesTextsPastSixteenBits)
{
    struct Row {
        const char* name;
        size_t body;
        size_t subject;
        bool sent;
        int notesError;
    };
    // A body of 0xFFFF (65535) bytes is the longest a 16-bit length holds, and it is sent whole. A
    // body or subject of 0x10000 (65536) bytes fails with Notes error 26 or 20, and no memo is
    // filed.
    const Row rows[] = {
        {"longest body", 0xFFFF, 8, true, 0},
        {"body one byte longer", 0x10000, 8, false, 26},
        {"subject one byte longer", 3, 0x10000, false, 20},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TransportSession session;
        // Each row rebuilds the layer folder and the store from nothing, so its memo is 1.note
        // again. The previous row's session has already unloaded the layer by the time its file is
        // removed.
        std::filesystem::remove_all(Dir("notes"));
        std::filesystem::remove_all(Dir("data"));
        PrepareNotesStore();
        ASSERT_TRUE(MailsUseNOTES());
        CMailData mail;
        mail.SetFromAddress("ann@x.org");
        mail.AddTo("tutor@y.org");
        mail.SetSubject(std::string(r.subject, 's').c_str());
        mail.SetMessage(std::string(r.body, 'b').c_str());
        EXPECT_EQ(MailsSendMailFromMailData(&mail), r.sent);
        EXPECT_EQ(CNotesSender::GetNotesError(), r.notesError);
        const bool filed = m_box.Folder().Has("data/srv/mail.box/1.note");
        EXPECT_EQ(filed, r.sent);
        if (filed) {
            const std::string note = m_box.Folder().Get("data/srv/mail.box/1.note");
            // When a memo is filed, its body holds every byte of the text.
            EXPECT_NE(note.find("Body: " + std::string(r.body, 'b') + "\r\n"), std::string::npos);
        }
    }
}

// No registration, no layer where it says, or a layer without every name: 11.
TEST_F(MailsTransportTest, NotesWithoutItsLayer)
{
    struct Case {
        const char* name;
        const char* library;  // copied as notes/nnotes.so; null: none
        bool registered;
    };
    // The three cases are: a layer without registration, a registration without a layer, and a
    // library lacking the Notes names copied in as nnotes.so. Each ends in error 11 and Notes
    // error 3.
    const Case cases[] = {{"no registration", "nnotes.so", false},
                          {"no layer", nullptr, true},
                          {"a name missing", "MAPI32.so", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh sandbox per case keeps one case's files and imports from reaching the next.
        MailSandbox box;
        TransportSession session;
        box.Folder().MakeFolder("notes");
        if (c.library) std::filesystem::copy_file(std::string(MAIL_LAYER_DIR) + "/" + c.library, box.Folder().Linux("notes/nnotes.so"));
        if (c.registered)
            box.Import("[HKEY_CLASSES_ROOT\\Notes.Link\\CLSID]\r\n@=\"{N}\"\r\n[HKEY_CLASSES_ROOT\\CLSID\\{N}\\LocalServer32]\r\n@=\"" +
                       RegText(box.Folder().Win("notes\\notes.exe")) + "\"\r\n");
        // Choosing Notes succeeds even without the layer; the failure shows only when a mail is
        // sent.
        ASSERT_TRUE(MailsUseNOTES());
        CMailData mail;
        mail.AddTo("tutor@y.org");
        EXPECT_FALSE(MailsSendMailFromMailData(&mail));
        EXPECT_EQ(MailsGetLastErrorCode(), 11);
        EXPECT_EQ(CNotesSender::GetNotesError(), 3);
    }
}

// The layer's readers take the Maildir's messages apart with the library's
// MIME parser: the subject, and the text part of a message in parts.
TEST_F(MailsTransportTest, MapiReadsTheMaildir)
{
    m_box.Folder().MakeFolder("maildir/new");
    m_box.Folder().MakeFolder("maildir/cur");
    // The maildir holds a multipart message in new, with a preamble, a text part and a base64
    // attachment, and a plain message in cur.
    m_box.Folder().Put("maildir/new/1.parts",
                       "From: <tutor@y.org>\r\nTo: <ann@x.org>\r\nSubject: Lesson 3\r\nMIME-Version: 1.0\r\n"
                       "Content-Type: multipart/mixed; boundary=\"B\"\r\n\r\npreamble\r\n--B\r\n"
                       "Content-Type: text/plain\r\n\r\nWell done.\r\n--B\r\n"
                       "Content-Type: application/octet-stream; name=\"w.txt\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
                       "bXkgd29yaw==\r\n--B--\r\n");
    m_box.Folder().Put("maildir/cur/2.plain", "From: <tutor@y.org>\r\nSubject:   Plain\r\n\r\nJust text.\r\n");
    // The Maildir setting names the maildir folder made above.
    m_box.Import("[HKEY_LOCAL_MACHINE\\Software\\Velmora\\Postbridge]\r\n\"Maildir\"=\"$DIR$\\maildir\"\r\n");
    // The layer is loaded directly, and its two reader entry points are fetched by name.
    const HMODULE layer = LoadLibrary(UnmapPath(std::string(MAIL_LAYER_DIR) + "/MAPI32.so"));
    ASSERT_NE(layer, nullptr);
    const auto findNext = GetProcAddressAs<LPMAPIFINDNEXT>(layer, "MAPIFindNext");
    const auto readMail = GetProcAddressAs<LPMAPIREADMAIL>(layer, "MAPIReadMail");
    ASSERT_TRUE(findNext && readMail);
    struct Row {
        const char* id;
        const char* subject;
        const char* text;
    };
    // In id order.
    const Row rows[] = {{"cur/2.plain", "Plain", "Just text.\r\n"}, {"new/1.parts", "Lesson 3", "Well done."}};
    // seed holds the previous id: null on the first call, then each id found, so each call returns
    // the message after it.
    char id[512] = "";
    char seed[512] = "";
    for (const Row& r : rows) {
        ASSERT_EQ(findNext(0, 0, nullptr, seed[0] ? seed : nullptr, 0, 0, id), SUCCESS_SUCCESS) << r.id;
        EXPECT_EQ(std::string(id), r.id);
        std::strcpy(seed, id);
        MapiMessage* message = nullptr;
        ASSERT_EQ(readMail(0, 0, id, 0, 0, &message), SUCCESS_SUCCESS) << r.id;
        ASSERT_NE(message, nullptr);
        // The plain message's subject loses the blanks after the colon.
        EXPECT_EQ(std::string(message->lpszSubject), r.subject) << r.id;
        // The text part comes back without the CRLF before the boundary, which MIME counts as part
        // of the boundary. The plain message's body keeps its final CRLF.
        EXPECT_EQ(std::string(message->lpszNoteText), r.text) << r.id;
    }
    // After the last id, no further message is found.
    EXPECT_EQ(findNext(0, 0, nullptr, seed, 0, 0, id), MAPI_E_NO_MESSAGES);
    // The parts taken apart leave nothing behind.
    EXPECT_TRUE(std::filesystem::is_empty(Dir("temp")));
    // FreeLibrary releases the layer loaded above.
    FreeLibrary(layer);
}
