// The mailbox exports: adding items, folder sources, writing learner mails
// and tutor replies, sending through folder descriptors, the worker, the
// queries and removals.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CMailBox.h"
#include "CMailItemAttachments.h"
#include "CMailItemHeader.h"
#include "CMailItemMessage.h"
#include "CMailItemSender.h"
#include "CMailItemUserFiles.h"
#include "CPtrArray.h"
#include "Clock.h"
#include "LoopbackServer.h"
#include "MailTestSupport.h"
#include "OutProtocol.h"
#include "Postbridge.h"
#include "Synchronization.h"

namespace {

// What an item file made by a test carries.
struct ItemFields {
    // Defaults describe a learner's mail with no parent, named "mail", numbered 7, with reference
    // "ref". Rows change only what they test.
    DWORD type = MAIL_TYPE_LEARNER;
    DWORD parent = 0;
    const char* name = "mail";
    // These three hold file paths in the test folder; each path is written into the item as a file
    // section.
    std::vector<std::string> attached;       // paths
    std::vector<std::string> tracking;       // paths
    std::vector<std::string> learningPath;   // paths
    DWORD number = 7;
    const char* reference = "ref";
};

// Writes the type and a header with the parent id. Then it adds a sender record for a tutor reply,
// or a message record for a learner mail or dated text. Other types get no record, which the
// failed-filling test relies on. The ASSERTs return early from this void function, so a failure
// leaves a partial file.
void WriteItemFile(const CString& path, const ItemFields& fields)
{
    CMailItem item;
    ASSERT_TRUE(item.Open(path, false, true));
    ASSERT_TRUE(SetMessageType(item, fields.type));
    CMailItemHeader header;
    header.m_ParentId = fields.parent;
    ASSERT_TRUE(header.Write(item));
    if (fields.type == MAIL_TYPE_TUTOR_REPLY) {
        CMailItemSender sender;
        sender.m_Number = fields.number;
        sender.m_DisplayName = CxWcpString(fields.name, 1252);
        sender.m_MessageText = CxWString("reply text", 1252);
        // The answered reference is written in code page 1251 while the other texts use 1252.
        // PupilAm6IsValidTakesOnlyReplies expects that code page back.
        sender.m_AnsweredReference = CxWcpString(fields.reference, 1251);
        ASSERT_TRUE(sender.Write(item));
    } else if (fields.type == MAIL_TYPE_LEARNER || fields.type == MAIL_TYPE_DATED_TEXT) {
        CMailItemMessage message;
        message.m_Number = fields.number;
        message.m_DisplayName = CxWcpString(fields.name, 1252);
        message.m_Reference = CxWcpString(fields.reference, 1252);
        message.m_Byte1 = 3;
        message.m_Byte4 = 4;
        message.m_MessageText = CxWString("mail text", 1252);
        ASSERT_TRUE(message.Write(item));
    }
    auto paths = [](const std::vector<std::string>& v) {
        CStringArray a;
        for (const auto& s : v) a.Add(CString(s.c_str()));
        return a;
    };
    if (!fields.attached.empty()) {
        ASSERT_TRUE(CMailItemAttachments::Write(item, paths(fields.attached)));
    }
    // Tracking and learning-path files go into one user-files section. Diagnosis, options and
    // update are passed empty.
    if (!fields.tracking.empty() || !fields.learningPath.empty()) {
        ASSERT_TRUE(CMailItemUserFiles::Write(item, paths(fields.tracking), CStringArray(), CString(),
                                              paths(fields.learningPath), CString()));
    }
    ASSERT_TRUE(item.Close());
}

// The item files (".am6") of a folder; working copies (".amz") aside.
std::vector<std::string> ItemFilesOf(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    // The error_code overload turns a missing folder into an empty list instead of an exception.
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.path().extension() == ".am6") names.push_back(e.path().filename().string());
    return names;
}

// Names are sorted so comparisons with expected vectors do not depend on directory order.
std::vector<std::string> EntriesOf(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

class MailBoxExportsTest : public ::testing::Test {
protected:
    // Each test registers its own mutex through MTAddNew and removes it in the destructor. The
    // temp folder is made because several tests expect it to be left empty. Earlier completions
    // are cleared so MailCompletionsAfter counts only this test's.
    MailBoxExportsTest() : m_mutex(CreateMutex(nullptr, FALSE, nullptr))
    {
        MTAddNew(m_mutex);
        m_sandbox.AllowLocalPlain();
        std::filesystem::create_directories(F().Linux("temp"));
        ClearMailCompletions();
    }
    ~MailBoxExportsTest() override
    {
        (void)MTRemove();
        (void)CloseHandle(m_mutex);
        // Resets the fixed test clock so a time set here does not reach later tests.
        ClearTestCurrentTime();
    }

    const TestFolder& F() const { return m_sandbox.Folder(); }
    std::string BoxDir() const { return F().Linux("base/pupil/mailbox"); }
    // Dereferences the session's mailbox, so Open must have run first.
    CMailBox& Box() { return *FindSession()->m_MailBox; }
    CMailItemList& List() { return Box().GetItemList(); }
    // Opening a mailbox closes the one open before. Tests open "other" to force the pupil's
    // mailbox to close and write its index.
    void Open() { ASSERT_TRUE(PostbridgeOpenMailBox(F().Win("base"), "pupil")); }
    // A new item file of the test folder.
    CString Item(const ItemFields& fields)
    {
        // Files are named item1.am6, item2.am6 and so on from m_items. The folder-source test uses
        // the counter to find the file it just made.
        const CString path = F().Win("item" + std::to_string(++m_items) + ".am6");
        WriteItemFile(path, fields);
        return path;
    }
    TestPath Plain(const std::string& name, const std::string& bytes)
    {
        F().Put(name, bytes);
        return F().Win(name);
    }
    // Adds a learner's mail of the user's own; its id.
    LONG AddOwn(const char* descriptor, const ItemFields& fields = {})
    {
        CStringArray descriptors;
        descriptors.Add(descriptor);
        // Returns the new id. The failed-filling test shows -1 when the entry cannot be filled.
        return Box().AddNewItem(Item(fields), &descriptors, nullptr, nullptr, nullptr);
    }

    MailSandbox m_sandbox;
    HANDLE m_mutex;
    int m_items = 0;
};

// --- Adding ---------------------------------------------------------------------------

TEST_F(MailBoxExportsTest, ReceivedItemsArePlacedInTheirThreads)
{
    Open();
    // Own mails are added at time 1000000. Received items come after the clock moves to 2000000,
    // and their entries must carry the later time.
    SetTestCurrentTime(1000000);
    const LONG mail = AddOwn("3|x");
    ASSERT_EQ(mail, 1);
    const LONG other = AddOwn("3|x");
    ASSERT_EQ(other, 2);
    SetTestCurrentTime(2000000);
    struct Row {
        const char* what;
        DWORD parent;
        LONG position;
        BYTE level;
        bool attached;
    };
    const std::string file = Plain("a.txt", "attached");
    // A reply to id 1 goes straight after its parent at position 1, level 1. An unknown parent
    // (77) is appended at the end at level 0: position 3, after the two own mails and the first
    // reply.
    const Row rows[] = {
        {"reply to the first mail", 1, 1, 1, true},
        {"unknown parent", 77, 3, 0, false},
    };
    for (const Row& r : rows) {
        ItemFields fields;
        fields.type = MAIL_TYPE_TUTOR_REPLY;
        fields.parent = r.parent;
        fields.number = 31;
        if (r.attached) fields.attached = {file};
        // Out-parameters are preset to values the call must overwrite.
        LONG position = -1;
        DWORD number = 0;
        CMailBoxEntry copy;
        const LONG id = Box().AddReceivedItem(Item(fields), &position, &copy, &number);
        ASSERT_GT(id, 0) << r.what;
        EXPECT_EQ(position, r.position) << r.what;
        const CMailBoxEntry* entry = List().EntryAt(static_cast<DWORD>(position));
        ASSERT_NE(entry, nullptr) << r.what;
        EXPECT_EQ(entry->m_Level, r.level) << r.what;
        EXPECT_EQ(entry->m_MessageType, MAIL_TYPE_TUTOR_REPLY) << r.what;
        EXPECT_EQ(entry->m_Date.GetTime(), 2000000) << r.what;
        // A received item's source id is the parent id from its header, even when no such item
        // exists.
        EXPECT_EQ(entry->m_SourceId, r.parent) << r.what;
        const WORD expected = CMailBoxEntry::ATTR_UNREAD | (r.attached ? CMailBoxEntry::ATTR_ATTACHMENTS : 0);
        EXPECT_EQ(entry->m_Attributes, expected) << r.what;
        EXPECT_EQ(copy.m_Attributes, expected) << r.what;
        EXPECT_EQ(number, 31u) << r.what;
        EXPECT_EQ(std::string(entry->m_DisplayName.ToMultiByte().c_str()), "mail") << r.what;
    }
    // Received items are not waiting to be sent.
    ASSERT_EQ(List().m_UnsentIds.GetSize(), 2);
}

TEST_F(MailBoxExportsTest, OwnItemsAreUnsentWithTheirIdsInTheirHeaders)
{
    Open();
    const std::string lp = Plain("path.lp", "path");
    const std::string tr = Plain("t.trk", "tracking");
    struct Row {
        const char* what;
        std::vector<std::string> tracking, learningPath;
        WORD attributes;
    };
    // Tracking files alone do not set ATTR_USER_FILES; a learning-path file does.
    const Row rows[] = {
        {"plain", {}, {}, CMailBoxEntry::ATTR_UNSENT},
        {"tracking only", {tr}, {}, CMailBoxEntry::ATTR_UNSENT},
        {"learning path", {}, {lp}, CMailBoxEntry::ATTR_UNSENT | CMailBoxEntry::ATTR_USER_FILES},
    };
    for (const Row& r : rows) {
        ItemFields fields;
        fields.tracking = r.tracking;
        fields.learningPath = r.learningPath;
        const CString source = Item(fields);
        CxWcpStringArray names;
        names.AddCopy(CxWcpString("further", 1252));
        CStringArray descriptors;
        descriptors.Add("3|somewhere");
        LONG position = -1;
        const LONG id = Box().AddNewItem(source, &descriptors, &names, &position, nullptr);
        ASSERT_GT(id, 0) << r.what;
        const CMailBoxEntry* entry = List().EntryAt(static_cast<DWORD>(position));
        EXPECT_EQ(entry->m_Attributes, r.attributes) << r.what;
        // An own item's source id is its own new id.
        EXPECT_EQ(entry->m_SourceId, static_cast<DWORD>(id)) << r.what;
        EXPECT_EQ(entry->m_FurtherNames.GetSize(), 1u) << r.what;
        // Each new own item is appended at the end of the unsent list.
        EXPECT_EQ(List().m_UnsentIds[List().m_UnsentIds.GetSize() - 1], static_cast<DWORD>(id)) << r.what;
        // The stored file carries the new id; the host's file is untouched.
        CMailItem stored;
        // The mailbox copy is compressed and carries the new id, and its creation time equals the
        // entry's date. The source file in the test folder keeps id 0.
        ASSERT_TRUE(stored.Open(Box().GetFolder() + entry->m_FileName, true, false)) << r.what;
        EXPECT_TRUE(stored.IsCompressed()) << r.what;
        CMailItemHeader header;
        ASSERT_TRUE(header.Read(stored)) << r.what;
        EXPECT_EQ(header.m_ItemId, static_cast<DWORD>(id)) << r.what;
        EXPECT_EQ(entry->m_Date, header.m_Created) << r.what;
        CMailItem original;
        ASSERT_TRUE(original.Open(source, true, false));
        ASSERT_TRUE(header.Read(original));
        EXPECT_EQ(header.m_ItemId, 0u) << r.what;
    }
    // A written reply: its source id is its parent's; an empty name adds none.
    LONG position = -1;
    ItemFields reply;
    reply.type = MAIL_TYPE_LEARNER;
    // Parent position 1 is the first own mail. The written item is placed right after it, at level
    // 1, with its one descriptor.
    const LONG id = Box().AddWrittenItem(Item(reply), 1, "3|x", CxWcpString("", 1252), &position, nullptr);
    ASSERT_GT(id, 0);
    const CMailBoxEntry* entry = List().EntryAt(static_cast<DWORD>(position));
    EXPECT_EQ(position, 1);
    EXPECT_EQ(entry->m_SourceId, 1u);
    EXPECT_EQ(entry->m_Level, 1);
    EXPECT_EQ(entry->m_FurtherNames.GetSize(), 0u);
    EXPECT_EQ(entry->m_Descriptors.GetSize(), 1);
}

TEST_F(MailBoxExportsTest, HeaderKeepsItsCreationTime)
{
    // The file is made at 5000 and its header rewritten at 9000. The creation time survives the
    // rewrite, and only the modified time moves.
    SetTestCurrentTime(5000);
    const CString path = Item({});
    SetTestCurrentTime(9000);
    CMailItem item;
    ASSERT_TRUE(item.Open(path, false, false));
    CMailItemHeader header;
    header.m_ItemId = 4;
    ASSERT_TRUE(header.Write(item));
    ASSERT_TRUE(item.Close());
    ASSERT_TRUE(item.Open(path, true, false));
    CMailItemHeader read;
    ASSERT_TRUE(read.Read(item));
    EXPECT_EQ(read.m_Created.GetTime(), 5000);
    EXPECT_EQ(read.m_Modified.GetTime(), 9000);
    EXPECT_EQ(read.m_ItemId, 4u);
}

TEST_F(MailBoxExportsTest, FailedFillingLeavesNoEntryAndNoFile)
{
    Open();
    ItemFields other;
    other.type = MAIL_TYPE_TEXT;  // no record to fill the entry from
    const CString path = Item(other);
    const auto before = EntriesOf(BoxDir());
    // Both adds fail with -1 and leave no entry, no unsent id and no new file in the mailbox
    // folder.
    EXPECT_EQ(Box().AddReceivedItem(path, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(Box().AddNewItem(path, nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(List().GetCount(), 0u);
    EXPECT_EQ(List().m_UnsentIds.GetSize(), 0);
    EXPECT_EQ(EntriesOf(BoxDir()), before);
    // The ids taken stay taken.
    EXPECT_EQ(AddOwn("3|x"), 3);
}

TEST_F(MailBoxExportsTest, PlainMessageIsATextItem)
{
    Open();
    SetTestCurrentTime(777777);
    LONG position = -1;
    // A plain message takes id 1 in an empty mailbox. Its attributes are checked twice: unread on
    // the entry, then 0 once the text has been read.
    const LONG id = Box().AddPlainMessage("Subject: hi\r\n\r\nplain words \xE9", &position);
    ASSERT_EQ(id, 1);
    EXPECT_EQ(PostbridgeGetMessageType(0), MAIL_TYPE_TEXT);
    const CMailBoxEntry* entry = PostbridgeGetItemAtIndex(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->m_MessageType, MAIL_TYPE_TEXT);
    EXPECT_EQ(entry->m_Attributes, CMailBoxEntry::ATTR_UNREAD);
    EXPECT_EQ(entry->m_Date.GetTime(), 777777);
    EXPECT_EQ(std::string(PostbridgeGetItemMessageText(0).ToMultiByte(1252).c_str()),
              "Subject: hi\r\n\r\nplain words \xE9");
    EXPECT_EQ(PostbridgeGetItemAttributes(0), 0);
}

// The text of a plain message comes in the tagged form of the other message
// texts: what the host's reader takes out of it is the message as it came.
TEST_F(MailBoxExportsTest, PlainMessageTextIsTaggedText)
{
    Open();
    struct Row {
        const char* stored;
        const char16_t* tagged;
    };
    // In the tagged form a backslash before '<' and a doubled backslash escape those characters,
    // and the 1252 byte becomes its Unicode character. StripTags must give back the stored bytes.
    const Row rows[] = {
        {"From: <tutor@y.org>\r\n\r\nsee C:\\work", u"From: \\<tutor@y.org>\r\n\r\nsee C:\\\\work"},
        {"plain words \xE9", u"plain words \u00e9"},
    };
    // Positions follow the adding order: 0, then 1.
    LONG position = 0;
    for (const Row& r : rows) {
        ASSERT_GE(Box().AddPlainMessage(r.stored, nullptr), 1) << r.stored;
        const CxWString text = PostbridgeGetItemMessageText(position++);
        EXPECT_EQ(text.Compare(r.tagged), 0) << r.stored << ": " << text.ToUTF8().c_str();
        EXPECT_EQ(std::string(text.StripTags().ToMultiByte(1252).c_str()), r.stored);
    }
}

// --- Receiving from folders -------------------------------------------------------------

TEST_F(MailBoxExportsTest, FolderSourcesImportByPatternAndKeepDamagedFiles)
{
    Open();
    F().MakeFolder("drop");
    // Builds an item through Item() and renames that numbered file into the drop folder under the
    // given name. The returned path is not needed.
    const auto put = [&](const std::string& name, const char* display) {
        ItemFields fields;
        fields.name = display;
        const CString made = Item(fields);
        std::filesystem::rename(std::string(F().Linux()) + "/item" + std::to_string(m_items) + ".am6",
                                F().Linux("drop/" + name));
        (void)made;
    };
    // The files are added in reverse name order with three extensions. The expected order first,
    // second, third shows the files are taken by name and that all three extensions are imported.
    put("c.ams", "third");
    put("b.am5", "second");
    put("a.am6", "first");
    // A non-item with an item extension stays in the folder and makes the receive answer false.
    // other.txt is not matched at all.
    F().Put("drop/bad.am6", "not an item");
    F().Put("drop/other.txt", "left alone");
    PostbridgeAddProtocolFileIn(F().Win("drop"));
    // An HTTP source is added as well; only the three folder items are counted.
    PostbridgeAddProtocolHttpIn("example.org", 80, "/x");
    EXPECT_FALSE(PostbridgeReceiveMails());  // the damaged file stayed
    ASSERT_EQ(List().GetCount(), 3u);
    const char* order[] = {"first", "second", "third"};
    for (DWORD i = 0; i < 3; ++i)
        EXPECT_EQ(std::string(List().EntryAt(i)->m_DisplayName.ToMultiByte().c_str()), order[i]);
    EXPECT_EQ(EntriesOf(F().Linux("drop")), (std::vector<std::string>{"bad.am6", "other.txt"}));
    // The index was written.
    CMailBox reread;
    // Switching to "other" closes the pupil's mailbox, so its index is on disk to be loaded
    // directly.
    ASSERT_EQ(PostbridgeOpenMailBox(F().Win("base"), "other"), true);
    ASSERT_TRUE(reread.LoadIndex(F().Win("base\\pupil\\mailbox"), true, 1, 1));
    EXPECT_EQ(reread.GetItemList().GetCount(), 3u);
}

TEST_F(MailBoxExportsTest, LockedReceiveReadsNothing)
{
    Open();
    F().MakeFolder("drop");
    WriteItemFile(F().Win("drop\\a.am6"), {});
    PostbridgeAddProtocolFileIn(F().Win("drop"));
    // Mode 2 blocks receiving. Each setter call returns the previous mode, so 0 here and 2 when it
    // is cleared.
    EXPECT_EQ(PostbridgeSetDllLockingMode(2), 0u);
    EXPECT_FALSE(PostbridgeReceiveMails());
    EXPECT_EQ(List().GetCount(), 0u);
    EXPECT_TRUE(MailExists(F(), "drop/a.am6"));
    EXPECT_EQ(PostbridgeSetDllLockingMode(0), 2u);
    EXPECT_TRUE(PostbridgeReceiveMails());
    EXPECT_EQ(List().GetCount(), 1u);
    EXPECT_FALSE(MailExists(F(), "drop/a.am6"));
}

TEST_F(MailBoxExportsTest, AddNewMailNeedsDescriptors)
{
    Open();
    const CString path = Item({});
    CStringArray none;
    // An empty descriptor array and a null one are both refused.
    EXPECT_FALSE(PostbridgeAddNewMail(path, &none, nullptr));
    EXPECT_FALSE(PostbridgeAddNewMail(path, nullptr, nullptr));
    EXPECT_EQ(List().GetCount(), 0u);
    CStringArray one;
    one.Add("3|x");
    EXPECT_TRUE(PostbridgeAddNewMail(path, &one, nullptr));
    EXPECT_EQ(PostbridgeGetItemAttributes(0), CMailBoxEntry::ATTR_UNSENT);
    // The host's source file stays in the test folder after it is added.
    EXPECT_TRUE(MailExists(F(), std::string("item1.am6")));
}

// An item whose index cannot be saved is not added: the false answer is true
// to the mailbox, now and after it is closed, and a second try adds it once.
TEST_F(MailBoxExportsTest, AddNewMailNotSavedAddsNothing)
{
    Open();
    const CString path = Item({});
    CStringArray one;
    one.Add("3|x");
    // The snapshot taken before the failing add must equal the one after, so no item file is left
    // in the mailbox folder.
    const auto before = F().Snapshot("base");
    // An index without write permission is not replaced (not even by root).
    std::filesystem::permissions(BoxDir() + "/Mailbox.inv", std::filesystem::perms::owner_read);
    EXPECT_FALSE(PostbridgeAddNewMail(path, &one, nullptr));
    std::filesystem::permissions(BoxDir() + "/Mailbox.inv", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(List().GetCount(), 0u);
    EXPECT_TRUE(List().m_UnsentIds.IsEmpty());
    EXPECT_EQ(F().Snapshot("base"), before);
    // Closed and opened again: still nothing; tried again: once.
    Open();
    EXPECT_EQ(List().GetCount(), 0u);
    EXPECT_TRUE(PostbridgeAddNewMail(path, &one, nullptr));
    Open();
    EXPECT_EQ(List().GetCount(), 1u);
}

// --- Writing ---------------------------------------------------------------------------

class PupilMail {
public:
    // Only the files, the options, the descriptor and the reply index vary. The fixed arguments
    // map to fields checked in PupilWriteMailFillsTheItem: 7 to Byte2, 6 to Byte1 and the first
    // value, 9 to Byte4 and the second value.
    bool Write(DWORD replyIndex, const char* descriptor = "3|out")
    {
        CMailItemValue value;
        value.m_Value = 0x1234;
        return PostbridgePupilWriteMail(11, CxWcpString("ref-11", 1251), CxWcpString("My mail", 1252), 7, 6,
                                        CxWString("hello tutor", 1252), value, 9, "s4", "s5", attachments, tracking,
                                        diagnosis, options, descriptor, replyIndex);
    }
    CStringArray attachments, tracking, diagnosis;
    CString options;
};

TEST_F(MailBoxExportsTest, PupilWriteMailFillsTheItem)
{
    Open();
    PupilMail mail;
    mail.attachments.Add(Plain("page.html", "<p>page</p>"));
    mail.tracking.Add(Plain("t1.trk", "tracking"));
    mail.diagnosis.Add(Plain("d1.dgn", "diagnosis"));
    mail.options = Plain("options.ini", "[o]");
    // Index 99 names no item, and the mail is added at level 0.
    ASSERT_TRUE(mail.Write(99));
    ASSERT_EQ(List().GetCount(), 1u);
    const CMailBoxEntry* entry = List().EntryAt(0);
    EXPECT_EQ(entry->m_Level, 0);
    EXPECT_EQ(entry->m_MessageType, MAIL_TYPE_LEARNER);
    // The attached page sets ATTR_ATTACHMENTS. Tracking, diagnosis and options do not set
    // ATTR_USER_FILES.
    EXPECT_EQ(entry->m_Attributes, CMailBoxEntry::ATTR_UNSENT | CMailBoxEntry::ATTR_ATTACHMENTS);
    EXPECT_EQ(entry->m_FirstValue, 6);
    EXPECT_EQ(entry->m_SecondValue, 9);
    ASSERT_EQ(List().m_UnsentIds.GetSize(), 1);
    EXPECT_EQ(List().m_UnsentIds[0], 1u);
    // No working copy may be left in temp.
    EXPECT_TRUE(ItemFilesOf(F().Linux("temp")).empty());

    CMailItem* item = Box().OpenItem(1, true);
    ASSERT_NE(item, nullptr);
    CMailItemMessage message;
    ASSERT_TRUE(message.Read(*item));
    EXPECT_EQ(message.m_Number, 11u);
    EXPECT_EQ(message.m_Reference.m_CodePage, 1251);
    EXPECT_EQ(std::string(message.m_Reference.ToMultiByte().c_str()), "ref-11");
    EXPECT_EQ(std::string(message.m_DisplayName.ToMultiByte().c_str()), "My mail");
    EXPECT_EQ(message.m_Byte2, 7);
    EXPECT_EQ(message.m_Byte1, 6);
    EXPECT_EQ(message.m_Byte4, 9);
    EXPECT_EQ(message.m_Value, 0x1234u);
    EXPECT_EQ(std::string(message.m_MessageText.ToMultiByte(1252).c_str()), "hello tutor");
    EXPECT_EQ(std::string(message.m_String1.c_str()), "s4");
    EXPECT_EQ(std::string(message.m_String2.c_str()), "s5");
    WORD tracking = 0, diagnosis = 0, options = 0, learningPath = 0, update = 0;
    // One tracking file, one diagnosis file and one options file were given; no learning path and
    // no update.
    EXPECT_TRUE(PostbridgeGetNbUserData(0, &tracking, &diagnosis, &options, &learningPath, &update));
    EXPECT_EQ(tracking, 1);
    EXPECT_EQ(diagnosis, 1);
    EXPECT_EQ(options, 1);
    EXPECT_EQ(learningPath, 0);
    EXPECT_EQ(update, 0);
    CxWcpString name;
    EXPECT_TRUE(PostbridgeGetUserOptionsIniFile(0, &name, nullptr));
    EXPECT_EQ(std::string(name.ToMultiByte().c_str()), "options.ini");
    EXPECT_FALSE(PostbridgeGetUserOptionsUpdFile(0, &name, nullptr));
    EXPECT_EQ(PostbridgeGetNbAttachments(0), 1);
}

TEST_F(MailBoxExportsTest, PupilWriteMailPlacementAndRefusals)
{
    Open();
    // Position 0: a tutor's reply received; 1: a learner's mail.
    ItemFields reply;
    reply.type = MAIL_TYPE_TUTOR_REPLY;
    ASSERT_EQ(Box().AddReceivedItem(Item(reply), nullptr, nullptr, nullptr), 1);
    ASSERT_EQ(AddOwn("3|x"), 2);
    const auto folder = MailFolderFiles(F());
    PupilMail mail;
    // Position 1 is a learner's mail, so replying to it is refused. An empty descriptor is refused
    // too.
    EXPECT_FALSE(mail.Write(1));       // not a tutor's reply
    EXPECT_FALSE(mail.Write(2, ""));   // no descriptor
    mail.attachments.Add(Plain("empty.bin", ""));
    const auto withEmpty = MailFolderFiles(F());
    // Index 5 names no item, so these two writes are refused only for their files. The unchanged
    // folder listing shows a refused write leaves nothing behind.
    EXPECT_FALSE(mail.Write(5));       // an empty file cannot be carried
    EXPECT_EQ(MailFolderFiles(F()), withEmpty);
    mail.attachments.RemoveAll();
    mail.tracking.Add(F().Win("missing.trk"));
    EXPECT_FALSE(mail.Write(5));       // nor a missing one
    EXPECT_EQ(MailFolderFiles(F()), withEmpty);
    mail.tracking.RemoveAll();
    (void)folder;
    // A missing options file alone: no section 10700.
    mail.options = F().Win("missing.ini");
    // A missing options file is skipped rather than refused. The reply to position 0 lands at
    // position 1 with level 1 and source id 1, and has no user-data section.
    ASSERT_TRUE(mail.Write(0));
    EXPECT_EQ(List().GetCount(), 3u);
    const CMailBoxEntry* entry = List().EntryAt(1);
    EXPECT_EQ(entry->m_Level, 1);
    EXPECT_EQ(entry->m_SourceId, 1u);
    EXPECT_EQ(entry->m_Attributes, CMailBoxEntry::ATTR_UNSENT);
    WORD t, d, o, l, u;
    EXPECT_FALSE(PostbridgeGetNbUserData(1, &t, &d, &o, &l, &u));
    EXPECT_TRUE(ItemFilesOf(F().Linux("temp")).empty());
}

TEST_F(MailBoxExportsTest, TutorReplyCarriesTheMailBack)
{
    Open();
    ItemFields learner;
    learner.number = 4242;
    learner.reference = "learner-ref";
    ASSERT_EQ(Box().AddReceivedItem(Item(learner), nullptr, nullptr, nullptr), 1);
    CStringArray files;
    files.Add(Plain("corrected.txt", "corrected"));
    // The first call is refused for its empty descriptor, and the second because index 1 is past
    // the only item.
    EXPECT_FALSE(PostbridgeTutorReplyToMail(5, CxWcpString("Reply", 1252), CxWString("well done", 1252), files, 0, ""));
    EXPECT_FALSE(PostbridgeTutorReplyToMail(5, CxWcpString("Reply", 1252), CxWString("well done", 1252), files, 1, "3|x"));
    ASSERT_TRUE(PostbridgeTutorReplyToMail(5, CxWcpString("Reply", 1252), CxWString("well done", 1252), files, 0, "3|x"));
    ASSERT_EQ(List().GetCount(), 2u);
    const CMailBoxEntry* entry = List().EntryAt(1);
    EXPECT_EQ(entry->m_Level, 1);
    EXPECT_EQ(entry->m_SourceId, 1u);
    EXPECT_EQ(entry->m_MessageType, MAIL_TYPE_TUTOR_REPLY);
    ASSERT_EQ(entry->m_FurtherNames.GetSize(), 1u);
    // The further name is the learner's reference, and the sender record carries the learner's
    // number 4242.
    EXPECT_EQ(std::string(entry->m_FurtherNames.GetAt(0).ToMultiByte().c_str()), "learner-ref");
    EXPECT_EQ(entry->m_Attributes, CMailBoxEntry::ATTR_UNSENT | CMailBoxEntry::ATTR_ATTACHMENTS);
    CMailItem* item = Box().OpenItem(2, true);
    ASSERT_NE(item, nullptr);
    CMailItemSender sender;
    ASSERT_TRUE(sender.Read(*item));
    EXPECT_EQ(sender.m_AnsweredNumber, 4242u);
    EXPECT_EQ(std::string(sender.m_AnsweredReference.ToMultiByte().c_str()), "learner-ref");
    EXPECT_EQ(std::string(PostbridgeGetItemMessageText(1).ToMultiByte(1252).c_str()), "well done");
    // These queries take ids, not positions: id 2's parent and source are both id 1.
    EXPECT_EQ(PostbridgeGetParentId(2), 1);
    EXPECT_EQ(PostbridgeGetSourceId(2), 1);
    EXPECT_TRUE(ItemFilesOf(F().Linux("temp")).empty());
}

// --- Sending through folders; descriptors ----------------------------------------------

TEST(OutProtocolDescriptors, Parsers)
{
    struct Row {
        const char* descriptor;
        int type;
        bool smtp, http, file, notes, mapi;
    };
    // The first field sets the type, and each parser accepts only its own type with its exact
    // field count. An SMTP descriptor without its seventh field, or a folder descriptor with an
    // extra field, is rejected. Type 9, an empty descriptor and a non-numeric type give 0.
    const Row rows[] = {
        {"1|to@x|smtp.x|2525|me@x|1251|\xD0\x98\xD0\xB2", 1, true, false, false, false, false},
        {"1|to@x|smtp.x|2525|me@x|1252", 1, false, false, false, false, false},
        {"2|a|b|80", 2, false, true, false, false, false},
        {"3|C:\\out", 3, false, false, true, false, false},
        {"3|C:\\out|more", 3, false, false, false, false, false},
        {"4|to|from", 4, false, false, false, true, false},
        {"5|to", 5, false, false, false, false, true},
        {"9|to", 0, false, false, false, false, false},
        {"", 0, false, false, false, false, false},
        {"x|y", 0, false, false, false, false, false},
    };
    for (const Row& r : rows) {
        CString a, b, c, d;
        WORD port = 0;
        CxWcpString name;
        EXPECT_EQ(GetOutProtocolType(r.descriptor), r.type) << r.descriptor;
        EXPECT_EQ(ParseOutProtocolSmtp(r.descriptor, a, b, port, c, name), r.smtp) << r.descriptor;
        EXPECT_EQ(ParseOutProtocolHttp(r.descriptor, a, b, port), r.http) << r.descriptor;
        EXPECT_EQ(ParseOutProtocolFile(r.descriptor, a), r.file) << r.descriptor;
        EXPECT_EQ(ParseOutProtocolNotes(r.descriptor, a, b), r.notes) << r.descriptor;
        EXPECT_EQ(ParseOutProtocolMapi(r.descriptor, a), r.mapi) << r.descriptor;
    }
    CString to, server, from;
    WORD port = 0;
    CxWcpString name;
    // The seventh field is converted into a name in the code page that the sixth field gives.
    ASSERT_TRUE(ParseOutProtocolSmtp(rows[0].descriptor, to, server, port, from, name));
    EXPECT_EQ(std::string(to.c_str()), "to@x");
    EXPECT_EQ(std::string(server.c_str()), "smtp.x");
    EXPECT_EQ(port, 2525);
    EXPECT_EQ(std::string(from.c_str()), "me@x");
    EXPECT_EQ(name.m_CodePage, 1251);
    EXPECT_EQ(std::string(name.ToMultiByte().c_str()), "\xC8\xE2");
}

TEST_F(MailBoxExportsTest, FolderDescriptorsSendAndMarkSent)
{
    Open();
    F().MakeFolder("out");
    const std::string out = F().Win("out");
    // The entry gets a folder descriptor and an HTTP descriptor. "never" has type 9, and "missing"
    // points at a folder that does not exist.
    const LONG both = AddOwn(("3|" + out).c_str());
    Box().FindEntry(both)->m_Descriptors.Add("2|a|b|80");
    const LONG never = AddOwn("9|to");
    const LONG missing = AddOwn(("3|" + std::string(F().Win("nowhere"))).c_str());
    ASSERT_TRUE(PostbridgeSendMails());
    CPtrArray* sent = PostbridgeGetSentItems();
    CPtrArray* notSent = PostbridgeGetNotSentItems();
    ASSERT_NE(sent, nullptr);
    ASSERT_NE(notSent, nullptr);
    CMailBoxEntry* first = Box().FindEntry(both);
    ASSERT_EQ(sent->GetSize(), 1);
    EXPECT_EQ(sent->GetAt(0), first);
    EXPECT_EQ(notSent->GetSize(), 3);  // 2, 9 and the missing folder
    EXPECT_TRUE(MailExists(F(), "out/" + std::string(first->m_FileName.c_str())));
    // One sent descriptor clears ATTR_UNSENT even though the HTTP descriptor stays on the entry.
    EXPECT_EQ(first->m_Attributes & CMailBoxEntry::ATTR_UNSENT, 0);
    // The sent descriptor left the entry; protocol 2 holds nothing once the
    // item is sent; an item never sent waits, the missing folder may work
    // next time.
    ASSERT_EQ(first->m_Descriptors.GetSize(), 1);
    EXPECT_EQ(std::string(first->m_Descriptors[0].c_str()), "2|a|b|80");
    // Only the two items with no successful descriptor remain unsent, in their original order.
    ASSERT_EQ(List().m_UnsentIds.GetSize(), 2);
    EXPECT_EQ(List().m_UnsentIds[0], static_cast<DWORD>(never));
    EXPECT_EQ(List().m_UnsentIds[1], static_cast<DWORD>(missing));
    EXPECT_NE(Box().FindEntry(never)->m_Attributes & CMailBoxEntry::ATTR_UNSENT, 0);

    // Re-addressing: an old descriptor no item has changes nothing.
    PostbridgeChangeOutProtocolForUnsentMessages(("3|" + out).c_str(), "3|nobody");
    EXPECT_EQ(std::string(Box().FindEntry(missing)->m_Descriptors[0].c_str()), "3|" + std::string(F().Win("nowhere")));
    // After this call with a null second argument, the next send is expected to deliver both
    // remaining unsent items to the out folder.
    PostbridgeChangeOutProtocolForUnsentMessages(("3|" + out).c_str(), nullptr);
    // Locked: refused, the lists kept.
    EXPECT_EQ(PostbridgeSetDllLockingMode(1), 0u);
    EXPECT_FALSE(PostbridgeSendMails());
    EXPECT_EQ(PostbridgeGetSentItems()->GetSize(), 1);
    EXPECT_EQ(PostbridgeGetNotSentItems()->GetSize(), 3);
    (void)PostbridgeSetDllLockingMode(0);
    ASSERT_TRUE(PostbridgeSendMails());
    EXPECT_EQ(PostbridgeGetSentItems()->GetSize(), 2);
    EXPECT_EQ(PostbridgeGetNotSentItems()->GetSize(), 0);
    EXPECT_EQ(List().m_UnsentIds.GetSize(), 0);
    EXPECT_EQ(Box().FindEntry(missing)->m_Attributes & CMailBoxEntry::ATTR_UNSENT, 0);
    EXPECT_EQ(Box().FindEntry(never)->m_Attributes & CMailBoxEntry::ATTR_UNSENT, 0);
    // An empty unsent list: true, empty lists.
    ASSERT_TRUE(PostbridgeSendMails());
    EXPECT_EQ(PostbridgeGetSentItems()->GetSize(), 0);
    // Another mailbox: no entry of the old one is lent any more.
    (void)AddOwn(("3|" + out).c_str());
    ASSERT_TRUE(PostbridgeSendMails());
    EXPECT_EQ(PostbridgeGetSentItems()->GetSize(), 1);
    // Opening another mailbox empties both lists, because their entries belonged to the closed
    // mailbox.
    ASSERT_TRUE(PostbridgeOpenMailBox(F().Win("base"), "other"));
    EXPECT_EQ(PostbridgeGetSentItems()->GetSize(), 0);
    EXPECT_EQ(PostbridgeGetNotSentItems()->GetSize(), 0);
}

// An item that none of its descriptors could send keeps waiting, so that the
// host can give it another descriptor and send it.
TEST_F(MailBoxExportsTest, UnsendableItemWaitsToBeReaddressed)
{
    Open();
    F().MakeFolder("out");
    const std::string out = F().Win("out");
    struct Row {
        const char* descriptor;
    };
    // HTTP, an unknown type, a bare "0" and type 6 all fail. The four items stay unsent in the
    // order they were added.
    const Row rows[] = {{"2|a|b|80"}, {"9|to"}, {"0"}, {"6|x"}};
    std::vector<LONG> ids;
    for (const Row& r : rows) ids.push_back(AddOwn(r.descriptor));
    ASSERT_TRUE(PostbridgeSendMails());
    EXPECT_EQ(PostbridgeGetSentItems()->GetSize(), 0);
    EXPECT_EQ(PostbridgeGetNotSentItems()->GetSize(), 4);
    ASSERT_EQ(List().m_UnsentIds.GetSize(), 4);
    for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(List().m_UnsentIds[static_cast<DWORD>(i)], static_cast<DWORD>(ids[i])) << rows[i].descriptor;
        EXPECT_NE(Box().FindEntry(ids[i])->m_Attributes & CMailBoxEntry::ATTR_UNSENT, 0) << rows[i].descriptor;
    }

    PostbridgeChangeOutProtocolForUnsentMessages(("3|" + out).c_str(), nullptr);
    ASSERT_TRUE(PostbridgeSendMails());
    EXPECT_EQ(PostbridgeGetSentItems()->GetSize(), 4);
    EXPECT_EQ(PostbridgeGetNotSentItems()->GetSize(), 0);
    EXPECT_EQ(List().m_UnsentIds.GetSize(), 0);
    for (size_t i = 0; i < ids.size(); ++i) {
        const CMailBoxEntry* entry = Box().FindEntry(ids[i]);
        EXPECT_EQ(entry->m_Attributes & CMailBoxEntry::ATTR_UNSENT, 0) << rows[i].descriptor;
        EXPECT_TRUE(MailExists(F(), "out/" + std::string(entry->m_FileName.c_str()))) << rows[i].descriptor;
    }
}

// The lists of the last send lend entries of the mailbox: a removed item
// leaves them with its entry, and the others stay.
TEST_F(MailBoxExportsTest, RemovedItemsLeaveTheSendLists)
{
    Open();
    F().MakeFolder("out");
    const std::string out = F().Win("out");
    const LONG sent = AddOwn(("3|" + out).c_str());
    const LONG kept = AddOwn(("3|" + out).c_str());
    const LONG failed = AddOwn(("3|" + std::string(F().Win("nowhere"))).c_str());
    const LONG reply = AddOwn(("3|" + std::string(F().Win("nowhere"))).c_str());
    // The last one as a reply to the failed one: removed with it.
    List().m_Items[3]->m_Level = 1;
    ASSERT_TRUE(PostbridgeSendMails());
    ASSERT_EQ(PostbridgeGetSentItems()->GetSize(), 2);
    ASSERT_EQ(PostbridgeGetNotSentItems()->GetSize(), 2);
    const CMailBoxEntry* keptEntry = Box().FindEntry(kept);

    struct Row {
        const char* what;
        std::function<bool()> remove;
        std::vector<const CMailBoxEntry*> sentLeft, notSentLeft;
    };
    // The rows run in sequence on the same mailbox. The second removes "failed" by a one-position
    // list, which takes its reply along and empties the not-sent list.
    const Row rows[] = {
        {"one at its position", [&] { return PostbridgeRemoveMailAtIndex(List().FindPosition(sent)); }, {keptEntry},
         {Box().FindEntry(reply), Box().FindEntry(failed)}},  // the send goes from the last
        {"a thread in a list", [&] { return PostbridgeRemoveMailsAtIndexes(std::to_string(List().FindPosition(failed)).c_str()); },
         {keptEntry}, {}},
    };
    for (const Row& r : rows) {
        ASSERT_TRUE(r.remove()) << r.what;
        const CPtrArray* lists[] = {PostbridgeGetSentItems(), PostbridgeGetNotSentItems()};
        const std::vector<const CMailBoxEntry*>* wanted[] = {&r.sentLeft, &r.notSentLeft};
        for (int l = 0; l < 2; ++l) {
            std::vector<const CMailBoxEntry*> left;
            for (INT_PTR i = 0; i < lists[l]->GetSize(); ++i)
                left.push_back(static_cast<const CMailBoxEntry*>(lists[l]->GetAt(i)));
            EXPECT_EQ(left, *wanted[l]) << r.what << (l ? ": not sent" : ": sent");
        }
    }
}

// --- The worker -------------------------------------------------------------------------

TEST_F(MailBoxExportsTest, WorkerRunsItsStepsAndReports)
{
    // No mailbox: refused.
    EXPECT_FALSE(PostbridgeThreadedReceiveAndSendMails(OnMailCompleted, 1));
    Open();
    F().MakeFolder("drop");
    F().MakeFolder("out");
    WriteItemFile(F().Win("drop\\a.am6"), {});
    PostbridgeAddProtocolFileIn(F().Win("drop"));
    (void)AddOwn(("3|" + std::string(F().Win("out"))).c_str());
    ASSERT_TRUE(PostbridgeThreadedReceiveAndSendMails(OnMailCompleted, 1));
    // Waits up to 30000 ms for one completion, reported with cookie 1 and TRUE. The mailbox then
    // holds the received item plus the own one, and one file went out.
    auto calls = MailCompletionsAfter(1, 30000);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], std::make_pair(DWORD(1), BOOL(TRUE)));
    ASSERT_TRUE(MailWorkerGone());
    EXPECT_EQ(List().GetCount(), 2u);
    EXPECT_EQ(EntriesOf(F().Linux("out")).size(), 1u);

    // A refused first step gives false; the second still runs.
    (void)AddOwn(("3|" + std::string(F().Win("out"))).c_str());
    (void)PostbridgeSetDllLockingMode(2);
    EXPECT_FALSE(PostbridgeThreadedReceiveMails(OnMailCompleted, 2));
    {
        MutexLock hold(FindSession()->m_WorkerStepsLock);
        EXPECT_TRUE(FindSession()->m_WorkerSteps.empty());  // the refused start left no step
    }
    ASSERT_TRUE(PostbridgeThreadedReceiveAndSendMails(OnMailCompleted, 3));
    calls = MailCompletionsAfter(2, 30000);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1], std::make_pair(DWORD(3), BOOL(FALSE)));
    ASSERT_TRUE(MailWorkerGone());
    EXPECT_EQ(EntriesOf(F().Linux("out")).size(), 2u);
    (void)PostbridgeSetDllLockingMode(3);
    EXPECT_FALSE(PostbridgeThreadedReceiveAndSendMails(OnMailCompleted, 4));
    EXPECT_FALSE(PostbridgeThreadedSendMails(OnMailCompleted, 4));
}

TEST_F(MailBoxExportsTest, StopDuringReceivingSkipsSending)
{
    Open();
    F().MakeFolder("out");
    (void)AddOwn(("3|" + std::string(F().Win("out"))).c_str());
    // A POP3 source that keeps the receive busy, then hangs up.
    LoopbackServer server({LoopbackServer::Sleep(2000), LoopbackServer::Close()});
    PostbridgeAddProtocolPopIn("127.0.0.1", server.Port(), "pupil", "secret");
    ASSERT_TRUE(PostbridgeThreadedReceiveAndSendMails(OnMailCompleted, 9));
    // While it runs, a second start is refused and appends nothing.
    EXPECT_FALSE(PostbridgeThreadedSendMails(OnMailCompleted, 10));
    // With the stop flag set, the run reports FALSE. The send step is skipped: the out folder
    // stays empty and the item stays unsent.
    FindSession()->m_StopRequested.store(1);
    const auto calls = MailCompletionsAfter(1, 30000);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], std::make_pair(DWORD(9), BOOL(FALSE)));
    ASSERT_TRUE(MailWorkerGone());
    EXPECT_TRUE(EntriesOf(F().Linux("out")).empty());
    EXPECT_EQ(List().m_UnsentIds.GetSize(), 1);
}

// --- Queries and removals -----------------------------------------------------------------

TEST_F(MailBoxExportsTest, QueriesAndAttributes)
{
    // With no mailbox open the queries give 0xFFFF, 255 and -1.
    EXPECT_EQ(PostbridgeGetItemAttributes(0), 0xFFFF);
    EXPECT_EQ(PostbridgeGetMessageType(0), 255u);
    EXPECT_EQ(PostbridgeGetParentId(1), -1);
    Open();
    ItemFields fields;
    fields.tracking = {Plain("t.trk", "tracking bytes")};
    fields.attached = {Plain("a.txt", "attached bytes")};
    ASSERT_EQ(Box().AddReceivedItem(Item(fields), nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(PostbridgeGetItemAttributes(1), 0xFFFF);
    EXPECT_EQ(PostbridgeGetItemAttributes(0), CMailBoxEntry::ATTR_UNREAD | CMailBoxEntry::ATTR_ATTACHMENTS);
    // The second argument sets bits and the third clears them: 4 is set and the unread and
    // attachment bits are cleared, leaving 4. Empty masks change nothing yet answer true, and
    // index 1 is refused.
    EXPECT_TRUE(PostbridgeChangeItemAttributes(0, 4, 1 | 8));
    EXPECT_EQ(PostbridgeGetItemAttributes(0), 4);
    EXPECT_TRUE(PostbridgeChangeItemAttributes(0, 0, 0));
    EXPECT_EQ(PostbridgeGetItemAttributes(0), 4);
    EXPECT_FALSE(PostbridgeChangeItemAttributes(1, 4, 0));
    // Sets 1 and clears 4, leaving 1, which reading the text then clears to 0.
    EXPECT_TRUE(PostbridgeChangeItemAttributes(0, 1, 4));

    // Reading the text clears ATTR_UNREAD and writes the index.
    const std::string index = F().Get("base/pupil/mailbox/Mailbox.inv");
    EXPECT_EQ(std::string(PostbridgeGetItemMessageText(0).ToMultiByte(1252).c_str()), "mail text");
    EXPECT_EQ(PostbridgeGetItemAttributes(0), 0);
    EXPECT_NE(F().Get("base/pupil/mailbox/Mailbox.inv"), index);
    CMailBox reread;
    (void)PostbridgeOpenMailBox(F().Win("base"), "other");
    ASSERT_TRUE(reread.LoadIndex(F().Win("base\\pupil\\mailbox"), true, 1, 1));
    EXPECT_EQ(reread.GetItemList().EntryAt(0)->m_Attributes, 0);
    reread.CloseIndex(false);
    Open();

    // Attachment 1 does not exist. The failed fetch keeps the preset name and writes no file.
    CxWcpString name("kept", 1252);
    EXPECT_FALSE(PostbridgeGetAttachment(0, 1, &name, F().Win("x")));
    EXPECT_EQ(std::string(name.ToMultiByte().c_str()), "kept");
    EXPECT_FALSE(MailExists(F(), "x"));
    EXPECT_TRUE(PostbridgeGetAttachment(0, 0, &name, F().Win("att.out")));
    EXPECT_EQ(std::string(name.ToMultiByte().c_str()), "a.txt");
    EXPECT_EQ(F().Get("att.out"), "attached bytes");
    EXPECT_TRUE(PostbridgeGetUserTrackingFile(0, 0, &name, F().Win("t.out")));
    EXPECT_EQ(F().Get("t.out"), "tracking bytes");
    EXPECT_FALSE(PostbridgeGetUserTrackingFile(0, 1, &name, F().Win("t2.out")));
    EXPECT_FALSE(MailExists(F(), "t2.out"));
    EXPECT_FALSE(PostbridgeGetUserDiagFile(0, 0, nullptr, nullptr));
    // An out-of-range index gives time 0. GetItemAtId(1) is the entry at position 0. A top-level
    // item's parent id is -2, against -1 with no mailbox.
    EXPECT_EQ(PostbridgeGetDate(5).GetTime(), 0);
    EXPECT_EQ(PostbridgeGetItemAtIndex(1), nullptr);
    EXPECT_EQ(PostbridgeGetItemAtId(1), PostbridgeGetItemAtIndex(0));
    EXPECT_EQ(PostbridgeGetParentId(1), -2);
}

TEST_F(MailBoxExportsTest, RemovalLists)
{
    struct Row {
        const char* list;
        bool result;
        std::vector<DWORD> left;  // ids
    };
    // Positions are comma-separated, and spaces are allowed. " 1 , 3" removes ids 2 and 4, and a
    // duplicate removes once. A bad token ("x", an empty field, "-1") rejects the whole list. With
    // "4,99999999999", position 4 is removed before the overflowing value fails the call.
    const Row rows[] = {
        {" 1 , 3", true, {1, 3, 5}},
        {"1,x", false, {1, 2, 3, 4, 5}},
        {"2,2", true, {1, 2, 4, 5}},
        {"", true, {1, 2, 3, 4, 5}},
        {"1,,2", false, {1, 2, 3, 4, 5}},
        {"-1", false, {1, 2, 3, 4, 5}},
        {"4,99999999999", false, {1, 2, 3, 4}},
    };
    for (const Row& r : rows) {
        Open();
        for (int i = 0; i < 5; ++i) ASSERT_GT(AddOwn("3|x"), 0);
        // The index is saved first so removals start from a written index.
        ASSERT_TRUE(Box().SaveIndex());
        EXPECT_EQ(PostbridgeRemoveMailsAtIndexes(r.list), r.result) << r.list;
        std::vector<DWORD> left;
        // Ids are shifted so the first one is 1. Position 0 is never removed by these rows, so
        // IdAt(0) is always the first id added.
        for (DWORD i = 0; i < List().GetCount(); ++i) left.push_back(List().IdAt(i) - (List().IdAt(0) - 1));
        EXPECT_EQ(left, r.left) << r.list;
        // Start again from an empty mailbox.
        (void)PostbridgeOpenMailBox(F().Win("base"), "other");
        // The pupil's folder is deleted after switching away, so the next Open starts an empty
        // mailbox.
        std::filesystem::remove_all(F().Linux("base/pupil"));
    }
    Open();
    ASSERT_GT(AddOwn("3|x"), 0);
    // Only position 0 exists.
    EXPECT_FALSE(PostbridgeRemoveMailAtIndex(1));
    EXPECT_TRUE(PostbridgeRemoveMailAtIndex(0));
    EXPECT_EQ(List().GetCount(), 0u);
}

TEST_F(MailBoxExportsTest, PupilAm6IsValidTakesOnlyReplies)
{
    ItemFields learner;
    ItemFields reply;
    reply.type = MAIL_TYPE_TUTOR_REPLY;
    reply.reference = "answered";
    const CString mail = Item(learner);
    const CString answer = Item(reply);
    CxWcpString name("x", 1251);
    // A learner's mail is refused, and the name is reset to empty text in code page 1252. A reply
    // is accepted, with its answered reference in 1251.
    EXPECT_FALSE(PostbridgePupilAm6IsValid(mail, &name));
    EXPECT_EQ(name.m_CodePage, 1252);
    EXPECT_TRUE(name.m_Text.IsEmpty());
    EXPECT_TRUE(PostbridgePupilAm6IsValid(answer, &name));
    EXPECT_EQ(name.m_CodePage, 1251);
    EXPECT_EQ(std::string(name.ToMultiByte().c_str()), "answered");
    EXPECT_FALSE(PostbridgePupilAm6IsValid(F().Win("missing.am6"), &name));
    // No working copy is left behind.
    EXPECT_TRUE(EntriesOf(F().Linux("temp")).empty());
}
