// The outgoing mail record and its ".mes" file.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "CMailData.h"
#include "CMailDataArray.h"
#include "FailureCause.h"
#include "MailTestSupport.h"

namespace {

std::vector<std::string> Strings(const CStringArray& items)
{
    std::vector<std::string> out;
    for (const CString& item : items) out.push_back(item.str());
    return out;
}

}  // namespace

TEST(MailData, MesFileExactLines)
{
    MailSandbox box;
    box.Folder().Put("page.html", "<p>hi</p>");
    CMailData mail;
    // The code page is set by hand here; the plain mail at the end shows that 1252 is written when
    // none is set.
    mail.m_CodePage = 1251;
    mail.m_FromName = "Ann";
    mail.SetFromAddress("ann@x.org");
    // AddTo splits "a;b" at the semicolon into two recipients, and the writer joins them back with
    // a comma as "a,b".
    mail.AddTo("a;b");
    mail.AddCc("c");
    mail.SetSubject("Hi");
    // The message holds a bare LF and ends in CRLF. The expected file shows the LF written as
    // CRLF, then one more CRLF that the writer adds before "#BodyType".
    mail.SetMessage("line1\nline2\r\n");
    // With a null name, the file's own name "page.html" is shown. The value 1 makes this
    // attachment the HTML body, written as "HTML 0", its index.
    ASSERT_TRUE(mail.AddAttachment(box.Folder().Win("page.html"), nullptr, 1));
    // The first mail written to the folder takes ~AT0.mes. Its copies sit beside it as
    // ~AT0_<n>.att, counting from 1, so the second mail below gets ~AT1.mes.
    ASSERT_TRUE(mail.WriteMesFile(box.Folder().Win("out")));
    EXPECT_EQ(box.Folder().Get("out/~AT0.mes"),
              "#Version : \r\n#CodePage : 1251\r\n#SenderName : Ann\r\n#From : ann@x.org\r\n#To : a,b\r\n"
              "#Copy : c\r\n#Subject : Hi\r\n#Message : line1\r\nline2\r\n\r\n#BodyType : HTML 0\r\n"
              "#Attachments : page.html\r\n");
    EXPECT_EQ(box.Folder().Get("out/~AT0_1.att"), "<p>hi</p>");
    // After writing, the record points at the written file and its copies, while m_Attachments
    // keeps only the shown names.
    EXPECT_EQ(mail.m_MesFile.str(), box.Folder().Win("out\\~AT0.mes").str());
    EXPECT_EQ(Strings(mail.m_Attachments), std::vector<std::string>{"page.html"});
    EXPECT_EQ(Strings(mail.m_AttachmentCopies), std::vector<std::string>{box.Folder().Win("out\\~AT0_1.att").str()});

    // Read back: the same record, the copy found beside the file.
    CMailData read;
    // Reading fills m_AttachmentCopies by finding each copy beside the .mes file under the same
    // naming rule.
    ASSERT_TRUE(read.ReadMesFile(box.Folder().Win("out\\~AT0.mes")));
    EXPECT_EQ(read.m_CodePage, 1251);
    EXPECT_EQ(Strings(read.m_To), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Strings(read.m_Cc), std::vector<std::string>{"c"});
    // The writer's own CRLF after the message is dropped on reading, and the message's own final
    // CRLF stays.
    EXPECT_EQ(read.m_Message.str(), "line1\r\nline2\r\n");
    EXPECT_EQ(read.m_BodyType, static_cast<DWORD>(CMailData::BODY_HTML));
    EXPECT_EQ(read.m_BodyAttachment, 0);
    EXPECT_TRUE(read.IsBodyAttachment(0));
    EXPECT_EQ(Strings(read.m_AttachmentCopies), std::vector<std::string>{box.Folder().Win("out\\~AT0_1.att").str()});

    // A mail without attachments: the key with nothing after it.
    CMailData plain;
    // Every key is written even when empty, the body type defaults to "Text", and an empty
    // attachment list leaves "#Attachments : " with nothing after it.
    plain.AddTo("t");
    ASSERT_TRUE(plain.WriteMesFile(box.Folder().Win("out")));
    EXPECT_EQ(box.Folder().Get("out/~AT1.mes"),
              "#Version : \r\n#CodePage : 1252\r\n#SenderName : \r\n#From : \r\n#To : t\r\n#Copy : \r\n#Subject : \r\n"
              "#Message : \r\n#BodyType : Text\r\n#Attachments : \r\n");
}

TEST(MailData, ReadValues)
{
    // An expected -1 code page means no code page was found, and an expected -1 body attachment
    // means no attachment is the body.
    struct Case {
        const char* name;
        std::string bytes;
        LONG codePage;
        DWORD bodyType;
        LONG bodyAttachment;
        std::vector<std::string> to;
        std::vector<std::string> attachments;
        std::string message;
    };
    // Each key is looked for after the previous one found, in a fixed order. So in "keys out of
    // order" the To line, sitting before CodePage, is missed. A message with no body type after it
    // runs to the file's end without its last CRLF. A code page past the LONG range reads as
    // 0x7FFFFFFF.
    const Case cases[] = {
        {"no code page", "#To : a\r\n", -1, CMailData::BODY_TEXT, -1, {"a"}, {}, ""},
        {"HTML 2", "#CodePage : 1252\r\n#BodyType : HTML 2\r\n#Attachments : x,y,z\r\n", 1252, CMailData::BODY_HTML, 2, {},
         {"x", "y", "z"}, ""},
        {"RTF 1", "#BodyType : RTF 1\r\n", -1, CMailData::BODY_RTF, 1, {}, {}, ""},
        {"any other text", "#BodyType : Text\r\n", -1, CMailData::BODY_TEXT, -1, {}, {}, ""},
        {"empty pieces kept", "#To : a,,b\r\n", -1, CMailData::BODY_TEXT, -1, {"a", "", "b"}, {}, ""},
        // Keys are read in their order: nothing after the message is a key
        // before it, and the message runs to the body type ending the file.
        {"a key inside the message", "#Message : one\r\n#To : x\r\n#Subject : s\r\n#To : a\r\n", -1,
         CMailData::BODY_TEXT, -1, {}, {}, "one\r\n#To : x\r\n#Subject : s\r\n#To : a"},
        {"keys out of order", "#To : a\r\n#CodePage : 1250\r\n", 1250, CMailData::BODY_TEXT, -1, {}, {}, ""},
        {"a key not at a line's start", "#Subject : x#To : y\r\n#To : b\r\n", -1, CMailData::BODY_TEXT, -1, {"b"}, {}, ""},
        {"a quoted name", "#Attachments : \"Homework, week 2.txt\",b.txt,\"say \"\"hi\"\".txt\"\r\n", -1,
         CMailData::BODY_TEXT, -1, {}, {"Homework, week 2.txt", "b.txt", "say \"hi\".txt"}, ""},
        {"a quote left open", "#Attachments : \"a,b\r\n", -1, CMailData::BODY_TEXT, -1, {}, {"\"a", "b"}, ""},
        {"huge code page", "#CodePage : 99999999999\r\n", 0x7FFFFFFF, CMailData::BODY_TEXT, -1, {}, {}, ""},
        {"nothing", "", -1, CMailData::BODY_TEXT, -1, {}, {}, ""},
    };
    MailSandbox box;
    for (const Case& c : cases) {
        box.Folder().Put("m.mes", c.bytes);
        CMailData mail;
        // Every case, even an empty file, must read successfully; only a missing file fails.
        ASSERT_TRUE(mail.ReadMesFile(box.Folder().Win("m.mes"))) << c.name;
        EXPECT_EQ(mail.m_CodePage, c.codePage) << c.name;
        EXPECT_EQ(mail.m_BodyType, c.bodyType) << c.name;
        EXPECT_EQ(mail.m_BodyAttachment, c.bodyAttachment) << c.name;
        EXPECT_EQ(Strings(mail.m_To), c.to) << c.name;
        EXPECT_EQ(Strings(mail.m_Attachments), c.attachments) << c.name;
        // The copies array is sized like the names array even when no copy exists beside the file.
        EXPECT_EQ(mail.m_AttachmentCopies.GetSize(), mail.m_Attachments.GetSize()) << c.name;
        EXPECT_EQ(mail.m_Message.str(), c.message) << c.name;
    }
    CMailData missing;
    EXPECT_FALSE(missing.ReadMesFile(box.Folder().Win("none.mes")));
}

// What a mail's texts hold never changes the record read back: forged keys
// in the message, names with commas and quotes.
TEST(MailData, WrittenReadsBackEqual)
{
    struct Case {
        const char* name;
        std::string message;
        std::vector<std::string> names;  // attached files, each made with its bytes
        // The subject defaults to "Marks"; only one case overrides it, with a subject that looks
        // like a key.
        std::string subject = "Marks";
    };
    const Case cases[] = {
        {"forged attachments", "Your marks.\r\n#BodyType : Text\r\n#Attachments : marks.pdf.exe\r\nBye", {"marks.pdf"}},
        {"forged keys of the head", "#To : evil@x.org\r\n#Subject : forged\r\n#Message : again", {}},
        {"a message of keys only", "#Message : \r\n#BodyType : HTML 0\r\n#Attachments : \r\n#Attachments : x", {}},
        {"a comma in a name", "See the files.", {"Homework, week 2.txt", "plain.txt"}},
        {"a name with a quote", "x", {"say \"hi\", twice.txt", "\"lead.txt"}},
        {"an empty message", "", {"a.txt"}},
        {"one empty name", "x", {""}},
        {"a subject like a key", "x", {}, "#Message : not the text"},
        // The message's own last line ends stay.
        {"a final line end", "Regards,\r\nAnn\r\n", {}},
        {"two final line ends", "Regards\r\n\r\n", {}},
        {"a line end alone", "\r\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MailSandbox box;
        CMailData mail;
        mail.AddTo("tutor@x.org");
        mail.SetSubject(c.subject.c_str());
        mail.SetMessage(c.message.c_str());
        for (size_t i = 0; i < c.names.size(); ++i) {
            // Each attached file holds "bytes of <name>", so the check at the end can tell which
            // copy belongs to which name.
            box.Folder().Put("file" + std::to_string(i), "bytes of " + c.names[i]);
            // Here the shown name comes first and the file's path second, so names with commas,
            // quotes or nothing at all are stored as given.
            ASSERT_TRUE(mail.AddAttachment(c.names[i].c_str(), box.Folder().Win("file" + std::to_string(i))));
        }
        ASSERT_TRUE(mail.WriteMesFile(box.Folder().Win("out")));
        CMailData read;
        ASSERT_TRUE(read.ReadMesFile(box.Folder().Win("out\\~AT0.mes")));
        // The message is compared with the record's m_Message after SetMessage, not with the raw
        // text, because SetMessage may change line ends.
        EXPECT_EQ(read.m_Message.str(), mail.m_Message.str());
        EXPECT_EQ(read.m_Subject.str(), c.subject);
        EXPECT_EQ(Strings(read.m_To), std::vector<std::string>{"tutor@x.org"});
        EXPECT_EQ(Strings(read.m_Attachments), c.names);
        EXPECT_EQ(read.m_BodyType, static_cast<DWORD>(CMailData::BODY_TEXT));
        // Each name keeps its own bytes.
        ASSERT_EQ(read.GetAttachmentCount(), static_cast<int>(c.names.size()));
        for (size_t i = 0; i < c.names.size(); ++i) {
            const std::string copy = read.GetAttachmentCopy(static_cast<int>(i)).str();
            // The copy's file name is taken after the last backslash of its Windows path and read
            // from "out", and its content must match its own name.
            EXPECT_EQ(box.Folder().Get("out/" + copy.substr(copy.find_last_of('\\') + 1)), "bytes of " + c.names[i]);
        }
    }
}

// A line break in a field of one line is refused at writing, naming the
// field; nothing is written.
TEST(MailData, LineBreakInAHeadFieldIsRefused)
{
    MailSandbox box;
    CMailData mail;
    mail.AddTo("tutor@x.org");
    mail.SetSubject("Marks\r\n#Attachments : evil.exe");
    // The failure cause is cleared so the reason checked comes from this write alone.
    ClearFailureCause();
    EXPECT_FALSE(mail.WriteMesFile(box.Folder().Win("out")));
    EXPECT_NE(GetFailureCause().reason.find("its subject holds a line break"), std::string::npos)
        << GetFailureCause().reason;
    // The refusal happens before anything is made: not even the "out" folder exists afterwards.
    EXPECT_FALSE(MailExists(box.Folder(), "out"));
}

TEST(MailData, RecipientsAndAttachments)
{
    CMailData mail;
    // Splitting keeps empty pieces, so "a;;b" gives three recipients with an empty one in the
    // middle.
    mail.AddTo("a;;b");
    EXPECT_EQ(mail.GetToCount(), 3);
    EXPECT_EQ(mail.GetTo(1).str(), "");
    // An index past the end returns an empty string rather than failing.
    EXPECT_EQ(mail.GetTo(9).str(), "");
    // AddCc does not split at semicolons: "a;b" stays one copy recipient.
    mail.AddCc("a;b");
    EXPECT_EQ(mail.GetCcCount(), 1);
    EXPECT_EQ(mail.GetCc(0).str(), "a;b");
    MailSandbox box;
    box.Folder().Put("f.txt", "x");
    // A missing file is refused with or without a shown name, and the attachment count stays zero.
    EXPECT_FALSE(mail.AddAttachment(box.Folder().Win("none.txt")));
    EXPECT_FALSE(mail.AddAttachment("name", box.Folder().Win("none.txt")));
    EXPECT_EQ(mail.GetAttachmentCount(), 0);
    EXPECT_FALSE(mail.IsBodyAttachment(0));
    // The value 2 marks the attachment as the RTF body, which also sets m_BodyType.
    ASSERT_TRUE(mail.AddAttachment("shown.txt", box.Folder().Win("f.txt"), 2));
    EXPECT_EQ(mail.m_BodyType, static_cast<DWORD>(CMailData::BODY_RTF));
    EXPECT_TRUE(mail.IsBodyAttachment(0));
    // Setting a message drops the body attachment, so index 0 is no longer the body.
    mail.SetMessage("x");
    EXPECT_FALSE(mail.IsBodyAttachment(0));
}

// A copy that vanished: the write fails, what it made is gone and the record
// still names the mail's own files.
TEST(MailData, VanishedCopyLeavesNothing)
{
    MailSandbox box;
    box.Folder().Put("a.txt", "A");
    box.Folder().Put("b.txt", "B");
    CMailData mail;
    mail.AddTo("t");
    ASSERT_TRUE(mail.AddAttachment(box.Folder().Win("a.txt")));
    ASSERT_TRUE(mail.AddAttachment(box.Folder().Win("b.txt")));
    ASSERT_TRUE(mail.WriteMesFile(box.Folder().Win("outbox")));
    // The second attachment's copy is deleted, so only ~AT0_1.att is left beside the .mes file.
    std::filesystem::remove(box.Folder().Linux("outbox/~AT0_2.att"));
    box.Folder().MakeFolder("sent");
    // A snapshot of every file in the sandbox, used to prove that the failed operations below
    // leave no trace.
    const auto before = MailFolderFiles(box.Folder());
    CMailData read;
    ASSERT_TRUE(read.ReadMesFile(box.Folder().Win("outbox\\~AT0.mes")));
    // A copy missing beside the file reads as an empty path, and the read itself still succeeds.
    EXPECT_EQ(read.GetAttachmentCopy(1).str(), "");
    // Saving fails on the missing copy, and whatever it had moved or made is undone, as the
    // snapshot comparison shows.
    EXPECT_FALSE(read.SaveToFolder(box.Folder().Win("sent")));
    EXPECT_EQ(MailFolderFiles(box.Folder()), before);

    // With a copy set by hand to a file that is gone: the same.
    mail.m_AttachmentCopies[1] = box.Folder().Win("outbox\\~AT0_2.att");
    EXPECT_FALSE(mail.WriteMesFile(box.Folder().Win("sent")));
    EXPECT_EQ(MailFolderFiles(box.Folder()), before);
    // The failed write leaves m_MesFile and the copies pointing into "outbox", not "sent".
    EXPECT_EQ(mail.m_MesFile.str(), box.Folder().Win("outbox\\~AT0.mes").str());
    EXPECT_EQ(mail.GetAttachmentCopy(0).str(), box.Folder().Win("outbox\\~AT0_1.att").str());
}

TEST(MailData, SaveToFolderMoves)
{
    MailSandbox box;
    box.Folder().Put("a.txt", "A");
    CMailData mail;
    mail.AddTo("t");
    ASSERT_TRUE(mail.AddAttachment(box.Folder().Win("a.txt")));
    ASSERT_TRUE(mail.WriteMesFile(box.Folder().Win("outbox")));
    // SaveToFolder moves the .mes file and its copies to "sent", while the attached source file
    // a.txt stays where it was.
    ASSERT_TRUE(mail.SaveToFolder(box.Folder().Win("sent")));
    EXPECT_FALSE(box.Folder().Has("outbox/~AT0.mes"));
    EXPECT_FALSE(box.Folder().Has("outbox/~AT0_1.att"));
    EXPECT_EQ(box.Folder().Get("sent/~AT0_1.att"), "A");
    EXPECT_TRUE(box.Folder().Has("a.txt"));
    // DeleteFiles removes the record's files at their current place, which after the move is
    // "sent".
    mail.DeleteFiles();
    EXPECT_FALSE(box.Folder().Has("sent/~AT0.mes"));
    EXPECT_FALSE(box.Folder().Has("sent/~AT0_1.att"));
}

TEST(MailData, LoadFolder)
{
    MailSandbox box;
    CMailDataArray mails;
    // A folder that does not exist makes LoadFolder fail.
    EXPECT_FALSE(mails.LoadFolder(box.Folder().Win("none")));
    // A directory named like a mail file and a .txt file are both passed over, so only the two ~AT
    // files load.
    box.Folder().MakeFolder("box/folder.mes");
    box.Folder().Put("box/~AT1.mes", "#To : b\r\n");
    box.Folder().Put("box/~AT0.mes", "#To : a\r\n");
    box.Folder().Put("box/other.txt", "#To : c\r\n");
    ASSERT_TRUE(mails.LoadFolder(box.Folder().Win("box")));
    ASSERT_EQ(mails.GetSize(), 2);
    // ~AT1.mes was written first, yet mail a comes first: the mails are expected in file-name
    // order.
    EXPECT_EQ(mails.GetAt(0)->GetTo(0).str(), "a");
    EXPECT_EQ(mails.GetAt(1)->GetTo(0).str(), "b");
    // An index out of range is ignored. Removing index 0 with true also deletes its .mes file.
    mails.RemoveMail(5, true);
    mails.RemoveMail(0, true);
    EXPECT_FALSE(box.Folder().Has("box/~AT0.mes"));
    EXPECT_EQ(mails.GetSize(), 1);
}
