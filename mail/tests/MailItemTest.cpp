// Mailbox items: compressed storage through a working copy, the section
// records, attachments and the learner's files, the message text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CMailItem.h"
#include "CMailItemAttachments.h"
#include "CMailItemHeader.h"
#include "CMailItemMessage.h"
#include "CMailItemSender.h"
#include "CMailItemUserFiles.h"
#include "Clock.h"
#include "FileAndSystemUtilities.h"
#include "ItemCompression.h"
#include "MailTestSupport.h"

namespace {

// Working copies left in the temporary folder.
int ItemWorkingCopies()
{
    // An open compressed item works on a ".amz" working copy in the temporary folder. Counting
    // those files shows whether Close or the destructor removed it.
    int n = 0;
    const std::string temp = MapPath(GetTempDir());
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(temp, ec))
        if (e.path().extension() == ".amz") ++n;
    return n;
}

std::string ItemUtf16(const CxWString& s)
{
    std::string out;
    // Each UTF-16 unit is cut to its low byte, which is enough for readable failure messages but
    // not for non-ASCII text.
    for (int i = 0; i < s.GetLength(); ++i) out += static_cast<char>(s[i]);
    return out;
}

}  // namespace

class MailItemTest : public ::testing::Test {
protected:
    // Each test gets its own sandbox folder for its item files.
    MailSandbox m_sandbox;
    const TestFolder& F() const { return m_sandbox.Folder(); }
};

TEST_F(MailItemTest, NewItemsAreStoredCompressedPlainOnesStayPlain)
{
    {
        CMailItem item;
        ASSERT_TRUE(item.Open(F().Win("new.am6"), false, true));
        EXPECT_TRUE(item.IsCompressed());
        EXPECT_EQ(std::string(item.GetPath().c_str()), F().Win("new.am6").str());
        // A newly created item reports message type 255 until a type is set.
        EXPECT_EQ(GetMessageType(item), 255u);
        EXPECT_TRUE(SetMessageType(item, MAIL_TYPE_TEXT));
        ASSERT_TRUE(item.Close());
    }
    const std::string stored = F().Get("new.am6");
    ASSERT_GT(stored.size(), 8u);
    // A new item is stored as a bzip2 stream, whose header starts "BZh".
    EXPECT_EQ(stored.substr(0, 4), "BZh5");
    const size_t n = stored.size();
    // The low two bytes of the last four, read little-endian, must equal the length before them.
    // For a 300-byte file they hold 296, as bytes 0x28, 0x01.
    EXPECT_EQ(static_cast<size_t>(static_cast<unsigned char>(stored[n - 4]) |
                                  static_cast<unsigned char>(stored[n - 3]) << 8),
              n - 4);
    // Close recompresses the item and deletes its working copy.
    EXPECT_EQ(ItemWorkingCopies(), 0);
    {
        CMailItem item;
        ASSERT_TRUE(item.Open(F().Win("new.am6"), true, false));
        EXPECT_EQ(GetMessageType(item), MAIL_TYPE_TEXT);
    }
    // A plain field file written stays plain.
    {
        // A file written through CxTaggedFile directly has no compression, so the item opened on
        // it must keep it plain.
        CxTaggedFile plain;
        ASSERT_TRUE(plain.Open(F().Win("plain.am6"), false, true));
        ASSERT_TRUE(plain.AddByte(ITEM_MESSAGE_TYPE, 21));
        ASSERT_TRUE(plain.Close());
    }
    {
        CMailItem item;
        ASSERT_TRUE(item.Open(F().Win("plain.am6"), false, false));
        EXPECT_FALSE(item.IsCompressed());
        EXPECT_EQ(GetMessageType(item), 21u);
        EXPECT_TRUE(item.SetDWord(5, 5));
        ASSERT_TRUE(item.Close());
    }
    // After a change and Close, the file still starts with the plain "AMS" signature rather than
    // being compressed.
    EXPECT_EQ(F().Get("plain.am6").substr(0, 3), std::string("AMS", 3));
    // Missing without creation: nothing made.
    CMailItem none;
    // Opening a missing file without asking for creation fails and creates nothing.
    EXPECT_FALSE(none.Open(F().Win("none.am6"), false, false));
    EXPECT_FALSE(F().Has("none.am6"));
}

// An item destroyed while open is closed as an item: compressed back, its
// working copy gone.
TEST_F(MailItemTest, DestroyedOpenItemIsRecompressed)
{
    {
        CMailItem item;
        ASSERT_TRUE(item.Open(F().Win("d.am6"), false, true));
        ASSERT_TRUE(SetItemText("first", item));
        // While the item is open, exactly one working copy exists.
        EXPECT_EQ(ItemWorkingCopies(), 1);
    }
    EXPECT_EQ(ItemWorkingCopies(), 0);
    ASSERT_TRUE(IsBzip2File(F().Win("d.am6")));
    {
        auto item = std::make_unique<CMailItem>();
        ASSERT_TRUE(item->Open(F().Win("d.am6"), false, false));
        ASSERT_TRUE(item->SetDWord(1, 42));
        // Destroying the item without Close still saves the DWORD and recompresses the file.
        item.reset();
    }
    EXPECT_EQ(ItemWorkingCopies(), 0);
    CMailItem item;
    ASSERT_TRUE(item.Open(F().Win("d.am6"), true, false));
    DWORD v = 0;
    EXPECT_TRUE(item.GetDWord(1, v));
    EXPECT_EQ(v, 42u);
    CString text;
    EXPECT_TRUE(GetItemText(text, item));
    EXPECT_EQ(std::string(text.c_str()), "first");
}

TEST_F(MailItemTest, TextThroughCodePage1252)
{
    CMailItem item;
    ASSERT_TRUE(item.Open(F().Win("t.am6"), false, true));
    CString text;
    // A new item has no text, so reading it fails.
    EXPECT_FALSE(GetItemText(text, item));
    // The bytes are code page 1252 text; the stored UTF-16 below shows 0xE9 and 0x80 became U+00E9
    // and U+20AC.
    ASSERT_TRUE(SetItemText("caf\xE9 \x80", item));
    // The text section exists now, so a second SetItemText is refused.
    EXPECT_FALSE(SetItemText("again", item));
    // The text calls leave the item back at depth 1, outside any section.
    EXPECT_EQ(item.GetDepth(), 1u);
    ASSERT_TRUE(GetItemText(text, item));
    EXPECT_EQ(std::string(text.c_str()), "caf\xE9 \x80");
    ASSERT_TRUE(item.EnterSection(ITEM_TEXT));
    CxWcpString stored;
    // Entry 10901 of the text section holds the string together with its code page.
    ASSERT_TRUE(item.GetWcpString(10901, stored));
    EXPECT_EQ(stored.m_CodePage, 1252);
    EXPECT_EQ(stored.m_Text.Compare(u"caf\u00e9 \u20ac"), 0);
}

TEST_F(MailItemTest, TaggedTextOfAMultiByteText)
{
    struct Row {
        const char* text;
        int codePage;
        const char16_t* tagged;
    };
    // '<' and '\' are escaped with a backslash. A code page other than 1252 adds a "<Cp…>" prefix,
    // and empty text gives empty output.
    const Row rows[] = {
        {"a<b", 1252, u"a\\<b"},
        {"a<b", 1251, u"<Cp1251>a\\<b"},
        {"x\\y", 1252, u"x\\\\y"},
        {"", 1252, u""},
    };
    for (const Row& row : rows) {
        // The output starts as "old" to show the function replaces its content instead of
        // appending.
        CxWString out(u"old");
        TaggedTextFromMultiByte(out, row.text, row.codePage);
        EXPECT_EQ(out.Compare(row.tagged), 0) << row.text << " " << row.codePage << ": " << ItemUtf16(out);
    }
}

TEST_F(MailItemTest, SectionRecordsRoundTrip)
{
    // A fixed clock makes the header's creation time known, so it can be checked after reading.
    SetTestCurrentTime(1650000000);
    CMailItem item;
    ASSERT_TRUE(item.Open(F().Win("r.am6"), false, true));
    CMailItemHeader header;
    header.m_ItemId = 3;
    header.m_ParentId = 2;
    ASSERT_TRUE(header.Write(item));
    CMailItemMessage message;
    message.m_Number = 10;
    message.m_DisplayName = CxWcpString("Anna", 1252);
    message.m_Reference = CxWcpString(CxWString(u"\u0416"), 1251);
    message.m_String1 = "s\xE9";
    message.m_String2 = "t";
    message.m_Byte1 = 1;
    message.m_Byte4 = 4;
    message.m_Value = 0x01020304;
    message.m_MessageText = CxWString(u"hello");
    ASSERT_TRUE(message.Write(item));
    // The message section already exists, so a second Write is refused.
    EXPECT_FALSE(message.Write(item));
    CMailItemSender sender;
    sender.m_DisplayName = CxWcpString("Tutor", 1252);
    sender.m_AnsweredNumber = 10;
    ASSERT_TRUE(sender.Write(item));
    ASSERT_TRUE(item.Close());
    ClearTestCurrentTime();

    // The same object is reopened after Close, this time only to read.
    ASSERT_TRUE(item.Open(F().Win("r.am6"), true, false));
    CMailItemHeader h;
    ASSERT_TRUE(h.Read(item));
    EXPECT_EQ(h.m_ItemId, 3u);
    EXPECT_EQ(h.m_ParentId, 2u);
    EXPECT_EQ(h.m_Created.GetTime(), 1650000000);
    CMailItemMessage m;
    ASSERT_TRUE(m.Read(item));
    EXPECT_EQ(m.m_Number, 10u);
    EXPECT_EQ(std::string(m.m_DisplayName.ToMultiByte().c_str()), "Anna");
    EXPECT_EQ(m.m_Reference.m_CodePage, 1251);
    EXPECT_EQ(std::string(m.m_String1.c_str()), "s\xE9");
    EXPECT_EQ(m.m_Byte4, 4);
    EXPECT_EQ(m.m_Value, 0x01020304u);
    EXPECT_EQ(m.m_MessageText.Compare(u"hello"), 0);
    ASSERT_TRUE(item.EnterSection(ITEM_MESSAGE));
    CxTaggedEntry e;
    // FindEntry runs inside the message section, so the section is left again before the sender
    // record is read from depth 1.
    ASSERT_TRUE(item.FindEntry(10210, &e));
    item.LeaveSection();
    CMailItemSender s;
    ASSERT_TRUE(s.Read(item));
    EXPECT_EQ(s.m_AnsweredNumber, 10u);
    EXPECT_EQ(item.GetDepth(), 1u);
}

TEST_F(MailItemTest, AttachmentsAndUserFiles)
{
    F().Put("a.txt", "AAA");
    F().Put("b.txt", "BB");
    F().Put("track0.trk", "T0");
    F().Put("diag0.dgn", "D0");
    F().Put("path0.lp", "L0");
    F().Put("options.upd", "U");
    CMailItem item;
    ASSERT_TRUE(item.Open(F().Win("u.am6"), false, true));
    CStringArray none;
    // An empty path list writes nothing and returns false, leaving no attachment section.
    EXPECT_FALSE(CMailItemAttachments::Write(item, none));
    EXPECT_FALSE(item.FindEntry(ITEM_ATTACHMENTS));
    CStringArray paths;
    paths.Add(F().Win("a.txt"));
    paths.Add(F().Win("b.txt"));
    CxWcpStringArray names;
    // An empty shown name falls back to the file's own name, "a.txt", as the first entry of the
    // names list below shows.
    names.AddCopy(CxWcpString("", 1252));  // empty: the file's name
    names.AddCopy(CxWcpString("Second", 1252));
    ASSERT_TRUE(CMailItemAttachments::Write(item, paths, &names));
    // The attachments were written once already, so a second Write is refused.
    EXPECT_FALSE(CMailItemAttachments::Write(item, paths, &names));
    CStringArray tracking, diagnosis, learning;
    tracking.Add(F().Win("track0.trk"));
    diagnosis.Add(F().Win("diag0.dgn"));
    learning.Add(F().Win("path0.lp"));
    // The options file "missing.ini" does not exist. It is skipped without failing the write, and
    // its count reads as 0.
    ASSERT_TRUE(CMailItemUserFiles::Write(item, tracking, diagnosis, F().Win("missing.ini"), learning,
                                          F().Win("options.upd")));
    // The carried files' names, in order after the attachments'.
    ASSERT_TRUE(item.EnterSection(ITEM_FILE_NAMES));
    // The names run from 10801 in this order: attachments, tracking, diagnosis, learning path,
    // then the .upd file. The missing .ini has no entry.
    const char* expected[] = {"a.txt", "Second", "track0.trk", "diag0.dgn", "path0.lp", "options.upd"};
    for (WORD i = 0; i < 6; ++i) {
        CxWcpString name;
        ASSERT_TRUE(item.GetWcpString(10801 + i, name)) << i;
        EXPECT_EQ(std::string(name.ToMultiByte().c_str()), expected[i]) << i;
    }
    item.LeaveSection();
    // Learning-path files sit in 11705.
    ASSERT_TRUE(item.EnterSection(ITEM_USER_FILES));
    // The learning-path file is not a direct entry of the user-files section but sits in
    // subsection 11705.
    EXPECT_FALSE(item.FindEntry(10701));
    ASSERT_TRUE(item.EnterSection(11705));
    EXPECT_TRUE(item.GetFileInfo(0, nullptr, nullptr));
    item.LeaveSection();
    item.LeaveSection();
    // A gap ends the attachments.
    ASSERT_TRUE(item.EnterSection(ITEM_ATTACHMENTS));
    // With 10601 gone, Read finds no attachments even though 10602 remains, because counting
    // starts at 10601 and stops at the first gap.
    item.RemoveEntry(10601);
    item.LeaveSection();
    CMailItemAttachments read;
    EXPECT_EQ(read.Read(item), 0);
    ASSERT_TRUE(item.EnterSection(ITEM_ATTACHMENTS));
    ASSERT_TRUE(item.AddFile(10601, F().Win("a.txt"), CxWcpString("a.txt", 1252)));
    // 10601 and 10602 are present, but 10603 is missing, so 10604 lies past the gap and the count
    // is 2.
    ASSERT_TRUE(item.AddFile(10604, F().Win("a.txt"), CxWcpString("far", 1252)));
    item.LeaveSection();
    EXPECT_EQ(read.Read(item), 2);
    // Index 1 is still b.txt from the first write, so its bytes are "BB".
    EXPECT_TRUE(read.Extract(item, 1, F().Win("out1")));
    EXPECT_EQ(F().Get("out1"), "BB");
    EXPECT_TRUE(read.Extract(item, 0, F().Win("out0")));
    // An index beyond the count fails and leaves no output file.
    EXPECT_FALSE(read.Extract(item, 2, F().Win("out2")));
    EXPECT_FALSE(F().Has("out2"));
    EXPECT_EQ(item.GetDepth(), 1u);

    CMailItemUserFiles files;
    WORD t, d, o, l, u;
    // The counts come back as tracking, diagnosis, options .ini, learning-path and options .upd
    // files.
    ASSERT_TRUE(files.Read(item, t, d, o, l, u));
    EXPECT_EQ(t, 1);
    EXPECT_EQ(d, 1);
    EXPECT_EQ(o, 0);
    EXPECT_EQ(l, 1);
    EXPECT_EQ(u, 1);
    EXPECT_TRUE(files.ExtractTrackingFile(item, 0, F().Win("t0")));
    EXPECT_EQ(F().Get("t0"), "T0");
    // There is only one tracking file, so index 1 fails.
    EXPECT_FALSE(files.ExtractTrackingFile(item, 1, F().Win("t1")));
    EXPECT_TRUE(files.ExtractLearningPathFile(item, 0, F().Win("l0")));
    EXPECT_EQ(F().Get("l0"), "L0");
    EXPECT_TRUE(CMailItemUserFiles::ExtractOptionsUpdFile(item, F().Win("u0")));
    // No .ini file was stored, so extracting it fails.
    EXPECT_FALSE(CMailItemUserFiles::ExtractOptionsIniFile(item, F().Win("o0")));
    // All the reads and extractions leave the item at depth 1 again.
    EXPECT_EQ(item.GetDepth(), 1u);
}
