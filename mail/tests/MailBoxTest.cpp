// The mailbox: Mailbox.inv byte for byte, its lock, its repair, and the
// placement, removal and lookups of items.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "CMailBox.h"
#include "ChildProcess.h"
#include "CMailItemHeader.h"
#include "CMailItemMessage.h"
#include "CMailItemSender.h"
#include "FailureCause.h"
#include "Clock.h"
#include "CxThreadLog.h"
#include "FileFaults.h"
#include "FolderLock.h"
#include "MailTestSupport.h"
#include "Postbridge.h"

namespace {

// Turns each byte into two upper-case hex digits followed by a space, then drops the last space.
// So "IN" gives "49 4E", and an empty string gives an empty string. The byte-for-byte checks then
// show which byte differs.
std::string BoxHex(const std::string& bytes)
{
    std::string out;
    // Room for two digits, the space and the zero that snprintf writes at the end.
    char b[4];
    for (unsigned char c : bytes) {
        std::snprintf(b, sizeof b, "%02X ", c);
        out += b;
    }
    // The guard keeps pop_back from being called on an empty string.
    if (!out.empty()) out.pop_back();
    return out;
}

// Writes an item file of type 20 named display, with an optional parent id.
void BoxWriteItem(const CString& path, const char* display, DWORD parent = 0)
{
    // The ASSERT_TRUE macros return from this void function at the first failure, which leaves a
    // partly written file and marks the calling test failed.
    CMailItem item;
    ASSERT_TRUE(item.Open(path, false, true));
    ASSERT_TRUE(SetMessageType(item, MAIL_TYPE_LEARNER));
    CMailItemHeader header;
    // Every call in this file leaves the parent at its default of 0.
    header.m_ParentId = parent;
    ASSERT_TRUE(header.Write(item));
    CMailItemMessage message;
    message.m_DisplayName = CxWcpString(display, 1252);
    ASSERT_TRUE(message.Write(item));
    ASSERT_TRUE(item.Close());
}

}  // namespace

// Each test gets its own MailSandbox, so its folders start empty. F() is that folder, and Box() is
// the Windows path of its "box" folder with a trailing backslash, the form LoadIndex is given.
class MailBoxTest : public ::testing::Test {
protected:
    MailSandbox m_sandbox;
    const TestFolder& F() const { return m_sandbox.Folder(); }
    CString Box() const { return F().Win("box") + "\\"; }
    // Adds a copy of a new item file; the id.
    LONG Add(CMailBox& box, DWORD parent, LONG* position = nullptr)
    {
        // The counter is static, so it keeps counting across every test in the run. Each call
        // writes a new src<n>.am6 and never reuses a name.
        static int n = 0;
        const CString path = F().Win("src" + std::to_string(++n) + ".am6");
        BoxWriteItem(path, "x");
        // The result is the new id, or -1 when the box refuses the item, as the placement test
        // shows.
        return box.AddItemFile(path, parent, nullptr, nullptr, position, nullptr, true);
    }
};

TEST_F(MailBoxTest, IndexBytes)
{
    // A fixed clock makes the save time known: its four bytes in the expected index are 04 03 02
    // 01, which is 0x01020304 stored low byte first.
    SetTestCurrentTime(0x01020304);
    {
        CMailBox box;
        ASSERT_TRUE(box.LoadIndex(Box(), false, 10, 10));
        EXPECT_EQ(box.GetNextId(), 1u);
        F().Put("item", "any");
        CStringArray descriptors;
        descriptors.Add("3|d");
        CMailBoxEntry* entry = nullptr;
        // Starts at -5, so the check below proves that AddItemFile wrote the position.
        LONG position = -5;
        ASSERT_EQ(box.AddItemFile(F().Win("item"), 0, &descriptors, nullptr, &position, &entry, true), 1);
        EXPECT_EQ(position, 0);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(std::string(entry->m_FileName.c_str()), "~AT0.am6");
        // Each field gets a known value by hand, so the expected bytes depend on nothing but this
        // test.
        entry->m_DisplayName = CxWcpString("A", 1252);
        entry->m_SourceId = 1;
        entry->m_Attributes = CMailBoxEntry::ATTR_UNSENT;
        entry->m_MessageType = 20;
        // The unsent list is kept apart from the entry's ATTR_UNSENT bit, so both are filled for
        // both to be written.
        box.GetItemList().m_UnsentIds.Add(1);
        ASSERT_TRUE(box.SaveIndex());
        EXPECT_EQ(box.GetSaveTime().GetTime(), 0x01020304);
    }
    // Bytes 8 to 11 hold the next id, 2 after id 1, as the next-id test patches them. Bytes 12 to
    // 15 hold the save time, and byte 20 is the flag the ascending test flips.
    const std::string expected =
        "49 4E 56 20 05 00 00 00 02 00 00 00 04 03 02 01 "
        "01 00 00 00 00 04 00 00 00 01 00 00 00 14 00 00 00 01 00 00 00 08 7E 41 54 30 2E 61 6D 36 E4 04 01 00 00 "
        "00 41 00 00 00 00 00 00 00 00 00 01 00 00 00 00 02 00 00 00 00 00 00 00 14 00 00 00 01 00 03 33 7C 64 01 00 "
        "01 00 00 00";
    EXPECT_EQ(BoxHex(F().Get("box/Mailbox.inv")), expected);
    // Read and written back alike.
    {
        CMailBox box;
        ASSERT_TRUE(box.LoadIndex(Box(), false, 10, 10));
        ASSERT_EQ(box.GetItemList().GetCount(), 1u);
        EXPECT_EQ(box.GetNextId(), 2u);
        EXPECT_EQ(box.GetSaveTime().GetTime(), 0x01020304);
        // Saved while the clock is still fixed, so the save time is unchanged and identical bytes
        // prove that reading and writing back lose nothing.
        ASSERT_TRUE(box.SaveIndex());
    }
    // The clock can go back to real time only now, after the second save.
    ClearTestCurrentTime();
    EXPECT_EQ(BoxHex(F().Get("box/Mailbox.inv")), expected);
}

TEST_F(MailBoxTest, HeldIndexIsRefusedAfterItsTries)
{
    // The helper process opens the lock file inside this folder, so the folder must exist first.
    F().MakeFolder("box");
    // Another process holds the folder's lock until its input ends.
    CChildProcess other;
    ChildProcessOptions options;
    // python3 takes an exclusive flock on Mailbox.lck, prints "held" and then blocks reading its
    // input. The lock therefore lasts exactly as long as the test keeps that input open.
    options.arguments = {"-c",
                         "import fcntl, sys\n"
                         "f = open(sys.argv[1], 'a')\n"
                         "fcntl.flock(f, fcntl.LOCK_EX)\n"
                         "print('held', flush=True)\n"
                         "sys.stdin.read()\n",
                         F().Linux("box/Mailbox.lck")};
    ASSERT_TRUE(other.Start("/usr/bin/python3", options)) << "python3 is missing";
    std::string line;
    // Waiting for "held" makes sure the lock is taken before the mailbox first tries for it;
    // otherwise the load could win the race.
    ASSERT_EQ(other.ReadLine(line, 10000, 100), ChildRead::Ok);
    ASSERT_EQ(line, "held");
    CMailBox box;
    const auto start = std::chrono::steady_clock::now();
    // While another process holds the lock the load fails, and the timing checks below show it
    // kept trying for a while rather than failing at once.
    EXPECT_FALSE(box.LoadIndex(Box(), false, 10, 10));
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(ms, 90);
    EXPECT_LT(ms, 5000);
    // A refused load writes nothing, not even a fresh index.
    EXPECT_FALSE(F().Has("box/Mailbox.inv"));
    EXPECT_FALSE(box.LoadIndex(Box(), false, 0, 10));
    // Closing the input ends sys.stdin.read, so the script exits and its lock goes with its
    // process.
    other.CloseInput();
    int status = -1;
    // Waiting for the exit makes sure the lock is gone before the next load.
    ASSERT_TRUE(other.Wait(10000, status));
    // This box keeps the lock while it lives, which the second mailbox below runs into.
    EXPECT_TRUE(box.LoadIndex(Box(), false, 10, 10));
    // A second mailbox on the same folder waits for the first.
    CMailBox second;
    EXPECT_FALSE(second.LoadIndex(Box(), false, 2, 1));
}

// An unreadable index is kept aside and the folder's items are listed again.
TEST_F(MailBoxTest, UnreadableIndexIsRebuilt)
{
    CxThreadObjects::Register(F().WinFolder(), "~", 1);
    // Written in the same second: listed in the order of their names.
    SetTestCurrentTime(1700000000);
    struct Row {
        const char* name;
        std::string index;
    };
    // The rows damage the index in five ways, named by their first field, and every row must end
    // in the same rebuilt list.
    const Row rows[] = {
        {"version 4", std::string("INV \x04\0\0\0\x01\0\0\0\0\0\0\0\0\0\0\0\x01\0\0", 23)},
        {"cut file", std::string("INV \x05\0\0\0\x09\0\0\0\0\0\0\0\x03\0\0\0", 20)},
        {"wrong magic", std::string("INX \x05\0\0\0", 8)},
        {"name leaving the folder",
         std::string("INV \x05\0\0\0\x02\0\0\0\0\0\0\0\x01\0\0\0\0\x04\0\0\0\x01\0\0\0\x14\0\0\0\x01\0\0\0"
                     "\x05..\\ab\xE4\x04\0\0\0\0\0\0\0\0\0\0\0\0\x01\0\0\0\0\0\0\0\0\0\0\0\0\x14\0\0\0\0\0\0\0",
                     78)},
        {"id given twice",
         std::string("INV \x05\0\0\0\x03\0\0\0\0\0\0\0\x02\0\0\0\0\x04\0\0\0\x02\0\0\0\x14\0\0\0\x01\0\0\0\x01\0\0\0"
                     "\x08~AT2.am6\xE4\x04",
                     52) +
             std::string(25, '\0') + std::string("\x14\0\0\0\0\0", 6) +
                     std::string("\x09~AT10.am6\xE4\x04") + std::string(25, '\0') + std::string("\x14\0\0\0\0\0\0\0", 8)},
    };
    int round = 0;
    for (const Row& row : rows) {
        const std::string folder = "box" + std::to_string(++round);
        F().MakeFolder(folder);
        // Two good items, plus a text file and an .am6 file that is not a readable item; only the
        // two good items may be listed.
        BoxWriteItem(F().Win(folder + "/~AT10.am6"), "Ten");
        BoxWriteItem(F().Win(folder + "/~AT2.am6"), "Two");
        F().Put(folder + "/other.txt", "not an item");
        F().Put(folder + "/~AT5.am6", "damaged");
        F().Put(folder + "/Mailbox.inv", row.index);
        // In the second round Mailbox.inv.bad is already taken, so the damaged index must be kept
        // under the next name, Mailbox.inv.bad1.
        if (round == 2) F().Put(folder + "/Mailbox.inv.bad", "taken");
        CMailBox box;
        ASSERT_TRUE(box.LoadIndex(F().Win(folder), false, 10, 10)) << row.name;
        CMailItemList& list = box.GetItemList();
        ASSERT_EQ(list.GetCount(), 2u) << row.name;
        // ~AT2.am6 comes before ~AT10.am6 although it sorts after it as plain text, so the number
        // in the name is compared as a number.
        EXPECT_EQ(std::string(list.EntryAt(0)->m_FileName.c_str()), "~AT2.am6") << row.name;
        EXPECT_EQ(std::string(list.EntryAt(1)->m_FileName.c_str()), "~AT10.am6") << row.name;
        // Rebuilt entries get fresh ids in list order, 1 and 2, which leaves 3 as the next id.
        EXPECT_EQ(list.IdAt(0), 1u);
        EXPECT_EQ(list.IdAt(1), 2u);
        // The type and display name come from each item file's own parts, and a rebuilt entry is
        // not marked unread.
        EXPECT_EQ(list.EntryAt(0)->m_MessageType, 20u);
        EXPECT_EQ(std::string(list.EntryAt(0)->m_DisplayName.ToMultiByte().c_str()), "Two");
        EXPECT_EQ(list.EntryAt(0)->m_Attributes & CMailBoxEntry::ATTR_UNREAD, 0);
        EXPECT_EQ(box.GetNextId(), 3u);
        const std::string kept = round == 2 ? "/Mailbox.inv.bad1" : "/Mailbox.inv.bad";
        // The damaged bytes are kept exactly as they were.
        EXPECT_EQ(F().Get(folder + kept), row.index) << row.name;
        // The unreadable ~AT5.am6 is skipped but left on disk.
        EXPECT_TRUE(F().Has(folder + "/~AT5.am6"));
        // Closing and loading again proves the rebuild left a readable index behind; the count of
        // five log entries below also shows that the reload repaired nothing.
        ASSERT_TRUE(box.CloseIndex(false));
        CMailBox again;
        ASSERT_TRUE(again.LoadIndex(F().Win(folder), false, 10, 10)) << row.name;
        EXPECT_EQ(again.GetItemList().GetCount(), 2u) << row.name;
    }
    // Each repair is an error entry of the mail log.
    int entries = 0;
    // Counts each occurrence of the text "2=732" across all .log files in the sandbox; five rows
    // must give exactly five.
    for (const std::string& name : F().List())
        if (name.size() > 4 && name.substr(name.size() - 4) == ".log") {
            const std::string log = F().Get(name);
            for (size_t at = 0; (at = log.find("2=732", at)) != std::string::npos; ++at) ++entries;
        }
    EXPECT_EQ(entries, 5);
    ClearTestCurrentTime();
}

// What the item files tell survives an unreadable index whose mailbox
// record is gone too: the user's own items keep their ids and wait to be
// sent again (whether they were sent went with the index), a reply goes
// under the item it answers, dates are the items' own; received items get
// new ids and do not wait. With the record whole, the list comes back as it
// was: ids, levels, attributes, dates, sources and what waits.
TEST_F(MailBoxTest, RebuiltIndexKeepsWhatTheItemsTell)
{
    // The user name in the path is pupil. The user's own items carry it as their reference, and
    // bob's mail carries another.
    const CString folder = F().Win("base\\pupil\\mailbox") + "\\";
    // An item file of the type, its header and its record.
    const auto write = [&](const std::string& name, DWORD type, DWORD id, DWORD parent, const char* reference) {
        const CString path = F().Win(name);
        CMailItem item;
        ASSERT_TRUE(item.Open(path, false, true));
        ASSERT_TRUE(SetMessageType(item, type));
        CMailItemHeader header;
        header.m_ItemId = id;
        header.m_ParentId = parent;
        ASSERT_TRUE(header.Write(item));
        if (type == MAIL_TYPE_LEARNER) {
            CMailItemMessage message;
            message.m_DisplayName = CxWcpString(name.c_str(), 1252);
            message.m_Reference = CxWcpString(reference, 1252);
            ASSERT_TRUE(message.Write(item));
        } else {
            CMailItemSender sender;
            sender.m_DisplayName = CxWcpString(name.c_str(), 1252);
            sender.m_AnsweredReference = CxWcpString(reference, 1252);
            ASSERT_TRUE(sender.Write(item));
        }
        ASSERT_TRUE(item.Close());
    };
    CStringArray descriptors;
    descriptors.Add("1|tutor@example.org|127.0.0.1|25|pupil@example.org|1252|Ann");
    {
        CMailBox box;
        ASSERT_TRUE(box.LoadIndex(folder, false, 10, 10));
        // The clock is set before each add, so each entry's date is that second; after the rebuild
        // these dates must come back from the items.
        SetTestCurrentTime(1000);
        write("mail A", MAIL_TYPE_LEARNER, 0, 0, "pupil");
        ASSERT_EQ(box.AddNewItem(F().Win("mail A"), &descriptors, nullptr, nullptr, nullptr), 1);
        SetTestCurrentTime(2000);
        write("mail B", MAIL_TYPE_LEARNER, 0, 0, "pupil");
        ASSERT_EQ(box.AddNewItem(F().Win("mail B"), &descriptors, nullptr, nullptr, nullptr), 2);
        SetTestCurrentTime(3000);  // the tutor's reply to A, his own id 7
        // R's header holds the tutor's id 7 and parent 1, which is A's id here. After the rebuild
        // R sits under A at level 1 with an id of this mailbox.
        write("reply R", MAIL_TYPE_TUTOR_REPLY, 7, 1, "pupil");
        ASSERT_EQ(box.AddReceivedItem(F().Win("reply R"), nullptr, nullptr, nullptr), 3);
        SetTestCurrentTime(4000);  // the learner's answer to R
        write("answer L", MAIL_TYPE_LEARNER, 0, 0, "pupil");
        ASSERT_EQ(box.AddWrittenItem(F().Win("answer L"), 3, descriptors[0], CxWcpString("", 1252), nullptr, nullptr), 4);
        SetTestCurrentTime(5000);  // another learner's mail
        write("mail of bob", MAIL_TYPE_LEARNER, 9, 0, "bob");
        ASSERT_EQ(box.AddReceivedItem(F().Win("mail of bob"), nullptr, nullptr, nullptr), 5);
        // The clock is cleared first, so the plain message's date is the real time, later than
        // every fixed date above; the check after the rebuild relies on this.
        ClearTestCurrentTime();
        ASSERT_EQ(box.AddPlainMessage("a plain message", nullptr), 6);
        // A was sent.
        box.GetItemList().FindEntry(1)->m_Attributes &= static_cast<WORD>(~CMailBoxEntry::ATTR_UNSENT);
        box.GetItemList().m_UnsentIds.RemoveAt(0);
        ASSERT_TRUE(box.SaveIndex());
    }
    // The good bytes of both files are kept so each round can restore the record and damage the
    // index afresh.
    const std::string index = F().Get("base/pupil/mailbox/Mailbox.inv");
    const std::string record = F().Get("base/pupil/mailbox/Mailbox.rec");
    // The list as the index gives it, entry by entry.
    auto listed = [](CMailBox& box) {
        std::vector<std::string> lines;
        const CMailItemList& list = box.GetItemList();
        for (DWORD i = 0; i < list.GetCount(); ++i) {
            const CMailBoxEntry& e = *list.EntryAt(i);
            lines.push_back(std::to_string(list.IdAt(i)) + " " + std::to_string(e.m_Level) + " " +
                            std::to_string(e.m_Attributes) + " " + std::to_string(e.m_Date.GetTime()) + " " +
                            std::to_string(e.m_SecondTime.GetTime()) + " " + std::to_string(e.m_SourceId) + " " +
                            std::to_string(e.m_MessageType) + " " + e.m_FileName.str());
        }
        for (INT_PTR i = 0; i < list.m_UnsentIds.GetSize(); ++i) lines.push_back("unsent " + std::to_string(list.m_UnsentIds[i]));
        lines.push_back("next " + std::to_string(box.GetNextId()));
        return lines;
    };
    std::vector<std::string> before;
    {
        CMailBox box;
        ASSERT_TRUE(box.LoadIndex(folder, false, 10, 10));
        before = listed(box);
    }
    struct Row {
        const char* what;
        std::string damaged;
    };
    // One row keeps the size but fills it with 0x5A bytes; the other keeps only the first half.
    const Row rows[] = {{"random bytes", std::string(index.size(), '\x5A')}, {"cut short", index.substr(0, index.size() / 2)}};
    for (const Row& row : rows) {
        F().Put("base/pupil/mailbox/Mailbox.inv", row.damaged);
        // The record is put back every round, since a load may rewrite it.
        F().Put("base/pupil/mailbox/Mailbox.rec", record);
        {
            CMailBox box;
            ASSERT_TRUE(box.LoadIndex(folder, false, 10, 10)) << row.what;
            EXPECT_EQ(listed(box), before) << row.what << " with the record";
            EXPECT_NE(GetFailureCause().reason.find("the items listed again as Mailbox.rec lists them"), std::string::npos)
                << GetFailureCause().reason;
        }
        F().Put("base/pupil/mailbox/Mailbox.inv", row.damaged);
        // Without the record, only the item files are left to rebuild from.
        std::filesystem::remove(F().Linux("base/pupil/mailbox/Mailbox.rec"));
        CMailBox box;
        ASSERT_TRUE(box.LoadIndex(folder, false, 10, 10)) << row.what;
        const CMailItemList& list = box.GetItemList();
        struct Expected {
            DWORD id;
            BYTE level;
            WORD unsent;
            std::int64_t date;
            DWORD source;
        };
        // A, the reply to it (a new id), B, the answer to R (whose id in this
        // mailbox no file holds: at the end), bob's mail and the plain message
        // (new ids).
        const Expected expected[] = {{1, 0, 2, 1000, 1}, {5, 1, 0, 3000, 1}, {2, 0, 2, 2000, 2},
                                     {4, 0, 2, 4000, 4}, {6, 0, 0, 5000, 0}, {7, 0, 0, -1, 0}};
        ASSERT_EQ(list.GetCount(), 6u) << row.what;
        for (DWORD i = 0; i < 6; ++i) {
            const CMailBoxEntry& entry = *list.EntryAt(i);
            EXPECT_EQ(list.IdAt(i), expected[i].id) << row.what << " " << i;
            EXPECT_EQ(entry.m_Level, expected[i].level) << row.what << " " << i;
            EXPECT_EQ(entry.m_Attributes & CMailBoxEntry::ATTR_UNSENT, expected[i].unsent) << row.what << " " << i;
            if (expected[i].date >= 0) {
                EXPECT_EQ(entry.m_Date.GetTime(), expected[i].date) << row.what << " " << i;
            }
            EXPECT_EQ(entry.m_SourceId, expected[i].source) << row.what << " " << i;
        }
        // R's second time is its own date, 3000.
        EXPECT_EQ(list.EntryAt(1)->m_SecondTime.GetTime(), 3000) << row.what;
        EXPECT_GT(list.EntryAt(5)->m_Date.GetTime(), 5000) << row.what << ": the plain message's file time";
        // A, B and L, the user's own items, all wait again, in id order.
        ASSERT_EQ(list.m_UnsentIds.GetSize(), 3) << row.what;
        EXPECT_EQ(list.m_UnsentIds[0], 1u);
        EXPECT_EQ(list.m_UnsentIds[1], 2u);
        EXPECT_EQ(list.m_UnsentIds[2], 4u);
        // 8 is one past the highest id, 7.
        EXPECT_EQ(box.GetNextId(), 8u) << row.what;
        // The reply's new id 5 still leads to A, id 1.
        EXPECT_EQ(list.GetParentId(5), 1) << row.what;
        EXPECT_NE(GetFailureCause().reason.find("3 items written here wait to be sent again"), std::string::npos)
            << GetFailureCause().reason;
    }
}

// A next id that the ids of the index have reached is taken past them: no
// id is given twice.
TEST_F(MailBoxTest, StoredNextIdIsPastEveryId)
{
    struct Row {
        const char* what;
        DWORD stored;
        DWORD next;
    };
    // Three items take ids 1 to 3, so the next id must be at least 4. Stored values 1, 3 and 0 are
    // raised to 4, while 9 is already past every id and is kept.
    const Row rows[] = {{"below", 1, 4}, {"equal", 3, 4}, {"zero", 0, 4}, {"above", 9, 9}};
    for (const Row& r : rows) {
        const std::string folder = std::string("next-") + r.what;
        {
            CMailBox box;
            ASSERT_TRUE(box.LoadIndex(F().Win(folder), false, 10, 10)) << r.what;
            for (int i = 0; i < 3; ++i) (void)Add(box, 0);
            ASSERT_TRUE(box.SaveIndex());
        }
        std::string index = F().Get(folder + "/Mailbox.inv");
        ASSERT_GT(index.size(), 12u);
        // Bytes 8 to 11 of the index hold the next id, low byte first, and are overwritten with
        // the row's value.
        for (int i = 0; i < 4; ++i) index[8 + i] = static_cast<char>(r.stored >> (8 * i));
        F().Put(folder + "/Mailbox.inv", index);
        CMailBox box;
        ASSERT_TRUE(box.LoadIndex(F().Win(folder), false, 10, 10)) << r.what;
        ASSERT_EQ(box.GetItemList().GetCount(), 3u) << r.what;
        EXPECT_EQ(box.GetNextId(), r.next) << r.what;
        // The next add is given exactly that id, so the raised value is really used.
        EXPECT_EQ(Add(box, 0), static_cast<LONG>(r.next)) << r.what;
        // Correcting the next id is not treated as damage, so no copy of the index is kept aside.
        EXPECT_FALSE(F().Has(folder + "/Mailbox.inv.bad")) << r.what;
    }
}

// An index that says its ids ascend when they do not still finds every item.
TEST_F(MailBoxTest, AscendingFlagOfUnorderedIdsIsNotTrusted)
{
    {
        CMailBox box;
        ASSERT_TRUE(box.LoadIndex(Box(), false, 10, 10));
        // The third item replies to A, so it goes right after A, giving the order 1, 3, 2.
        const LONG a = Add(box, 0);
        (void)Add(box, 0);
        (void)Add(box, a);  // ids 1, 3, 2
        ASSERT_TRUE(box.SaveIndex());
    }
    std::string index = F().Get("box/Mailbox.inv");
    ASSERT_GT(index.size(), 20u);
    // Byte 20 is zero for these unordered ids; setting it to 1 makes the index claim they ascend.
    ASSERT_EQ(index[20], '\0');
    index[20] = '\x01';
    F().Put("box/Mailbox.inv", index);
    CMailBox box;
    ASSERT_TRUE(box.LoadIndex(Box(), false, 10, 10));
    CMailItemList& list = box.GetItemList();
    ASSERT_EQ(list.GetCount(), 3u);
    // Each id is still found at its own position, not where an ascending order would put it.
    for (DWORD i = 0; i < 3; ++i) EXPECT_EQ(list.FindPosition(list.IdAt(i)), static_cast<LONG>(i)) << i;
    EXPECT_TRUE(box.RemoveItem(list.IdAt(2)));
    EXPECT_EQ(list.GetCount(), 2u);
}

TEST_F(MailBoxTest, FailedSaveKeepsTheOldIndex)
{
    CMailBox box;
    ASSERT_TRUE(box.LoadIndex(Box(), false, 10, 10));
    ASSERT_EQ(Add(box, 0), 1);
    ASSERT_TRUE(box.SaveIndex());
    // The second item exists only in memory when the save is made to fail.
    ASSERT_EQ(Add(box, 0), 2);
    const auto before = F().Snapshot("box");
    FileFaults::FailWritesAfter(20);
    EXPECT_FALSE(box.SaveIndex());
    FileFaults::Off();
    // The failed save leaves every file in the folder as it was: the old index with id 1, and no
    // partial file beside it.
    EXPECT_EQ(F().Snapshot("box"), before);
    // With faults off the same save succeeds, and the index now includes id 2.
    EXPECT_TRUE(box.SaveIndex());
    EXPECT_NE(F().Snapshot("box"), before);
}

TEST_F(MailBoxTest, PlacementRemovalAndLookups)
{
    CMailBox box;
    // Before LoadIndex nothing can be added.
    EXPECT_EQ(box.AddItemFile("x", 0, nullptr, nullptr, nullptr, nullptr, true), -1);
    EXPECT_EQ(box.GetLastError(), MAILBOX_NOT_OPEN);
    ASSERT_TRUE(box.LoadIndex(Box(), false, 10, 10));
    CMailItemList& list = box.GetItemList();
    const LONG a = Add(box, 0);
    const LONG b = Add(box, a);
    const LONG c = Add(box, 0);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 3);
    // A second reply to A goes after A's subtree, before C.
    LONG position = -1;
    // D's parent A is at 0 and A's subtree ends with B at 1, so D goes to position 2, one level
    // below A, pushing C to 3.
    const LONG d = Add(box, a, &position);
    EXPECT_EQ(position, 2);
    EXPECT_EQ(list.IdAt(2), static_cast<DWORD>(d));
    EXPECT_EQ(list.EntryAt(2)->m_Level, 1);
    EXPECT_EQ(list.IdAt(3), static_cast<DWORD>(c));
    // An unknown parent: the end, level 0.
    const LONG e = Add(box, 999, &position);
    EXPECT_EQ(position, 4);
    EXPECT_EQ(list.EntryAt(4)->m_Level, 0);
    // A parent at level 255 takes no reply; the copy goes again.
    list.FindEntry(e)->m_Level = 255;
    const size_t files = F().List("box").size();
    EXPECT_EQ(Add(box, e), -1);
    EXPECT_EQ(box.GetLastError(), MAILBOX_LEVEL_FULL);
    // The refused copy leaves no file behind in the box folder.
    EXPECT_EQ(F().List("box").size(), files);
    list.FindEntry(e)->m_Level = 0;
    // Lookups.
    EXPECT_EQ(list.GetParentId(b), a);
    // A root gives -2 and an id that is not listed gives -1, so callers can tell the two apart.
    EXPECT_EQ(list.GetParentId(a), -2);
    EXPECT_EQ(list.GetParentId(77), -1);
    // GetParentIndex gives A's position, 0, not its id.
    EXPECT_EQ(list.GetParentIndex(d), 0);
    EXPECT_EQ(list.GetSourceId(77), -1);
    // A position past the end gives 0xFFFFFFFF.
    EXPECT_EQ(list.IdAt(list.GetCount()), 0xFFFFFFFFu);
    // Removing A takes B and D with their files and unsent ids; C's stays.
    for (LONG id : {a, b, c, d}) list.m_UnsentIds.Add(id);
    // 555 has no entry, yet it must go as well.
    list.m_UnsentIds.Add(555);
    const CString fileB = list.FindEntry(b)->m_FileName;
    ASSERT_TRUE(F().Has("box/" + std::string(fileB.c_str())));
    ASSERT_TRUE(box.RemoveItem(a));
    EXPECT_EQ(box.GetLastError(), MAILBOX_OK);
    EXPECT_TRUE(box.IsModified());
    EXPECT_FALSE(F().Has("box/" + std::string(fileB.c_str())));
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.IdAt(0), static_cast<DWORD>(c));
    ASSERT_EQ(list.m_UnsentIds.GetSize(), 1);
    // Only C's unsent id is left: those of A, B, D and 555 are all gone.
    EXPECT_EQ(list.m_UnsentIds[0], static_cast<DWORD>(c));
    EXPECT_FALSE(box.RemoveItem(a));
    EXPECT_EQ(box.GetLastError(), MAILBOX_UNKNOWN_ID);
    // An entry without a file name touches no item file (the index is saved).
    list.FindEntry(e)->m_FileName.Empty();
    auto before = F().Snapshot("box");
    ASSERT_TRUE(box.RemoveItem(e));
    auto after = F().Snapshot("box");
    EXPECT_NE(after["box/Mailbox.inv"], before["box/Mailbox.inv"]);
    // The index and the mailbox's record of it.
    for (const char* name : {"box/Mailbox.inv", "box/Mailbox.rec"}) {
        before.erase(name);
        after.erase(name);
    }
    // Apart from those two files, nothing in the box changed.
    EXPECT_EQ(after, before);
    // Ids are never given again.
    ASSERT_TRUE(box.RemoveItem(c));
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(Add(box, 0), 6);
}

TEST_F(MailBoxTest, CurrentItemIsOneWorkingCopy)
{
    CMailBox box;
    ASSERT_TRUE(box.LoadIndex(Box(), false, 10, 10));
    const LONG id = Add(box, 0);
    // Opening an item makes a working copy under the sandbox's temp folder.
    CMailItem* item = box.OpenItem(id, true);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(GetMessageType(*item), MAIL_TYPE_LEARNER);
    const size_t temps = F().List("temp").size();
    // Opening the same id again hands back the same object and makes no second copy.
    EXPECT_EQ(box.OpenItem(id, true), item);
    EXPECT_EQ(F().List("temp").size(), temps);
    EXPECT_EQ(box.OpenItem(99, true), nullptr);
    EXPECT_EQ(box.GetLastError(), MAILBOX_UNKNOWN_ID);
    box.CloseCurrentItem();
    // Closing the current item removes its working copy.
    EXPECT_TRUE(F().List("temp").empty());
    EXPECT_TRUE(box.ExtractItemFile(id, F().Win("copy.am6")));
    // Extracting an unknown id fails without creating the target file.
    EXPECT_FALSE(box.ExtractItemFile(99, F().Win("none.am6")));
    EXPECT_FALSE(F().Has("none.am6"));
}

TEST_F(MailBoxTest, OpenMailBoxExport)
{
    F().Put("file", "x");
    // A base path under a plain file cannot become a folder, so the open fails.
    EXPECT_FALSE(PostbridgeOpenMailBox(F().Win("file\\base"), "user"));
    EXPECT_EQ(PostbridgeSetDllLockingMode(3), 0u);
    // Without a session: the folders are made, no mailbox.
    EXPECT_FALSE(PostbridgeOpenMailBox(F().Win("base"), "user"));
    EXPECT_TRUE(F().Has("base/user/mailbox"));
    // MTAddNew starts the session that FindSession returns below.
    MTAddNew(nullptr);
    // Each call returns the mode it replaces: 0, then the 3 just set.
    EXPECT_EQ(PostbridgeSetDllLockingMode(3), 0u);
    EXPECT_EQ(PostbridgeSetDllLockingMode(1), 3u);
    ASSERT_TRUE(PostbridgeOpenMailBox(F().Win("base"), "user"));
    MailsSession* session = FindSession();
    ASSERT_NE(session->m_MailBox, nullptr);
    // The session points at the box's own item list.
    EXPECT_EQ(session->m_ItemList, &session->m_MailBox->GetItemList());
    EXPECT_EQ(std::string(session->m_MailBoxDirectory.c_str()), F().Win("base\\user\\mailbox\\").str());
    EXPECT_TRUE(F().Has("base/user/mailbox/Mailbox.inv"));
    // Opening again closes the first mailbox before it loads.
    ASSERT_TRUE(PostbridgeOpenMailBox(F().Win("base"), "user"));
    // A user name that is a path would lead out of the base folder: refused,
    // nothing made, the open mailbox kept.
    const auto before = F().Snapshot();
    for (const char* name : {"..", ".", "..\\other", "a\\b", "a/b", "C:x"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(PostbridgeOpenMailBox(F().Win("base\\nest"), name));
        EXPECT_EQ(F().Snapshot(), before);
        EXPECT_EQ(std::string(session->m_MailBoxDirectory.c_str()), F().Win("base\\user\\mailbox\\").str());
    }
    // Ending the session returns 0.
    EXPECT_EQ(MTRemove(), 0);
    // The session's end let the folder go.
    CMailBox box;
    // A fresh box gets the lock with 1 and 1 as its last arguments, so the session's box no longer
    // holds it.
    EXPECT_TRUE(box.LoadIndex(F().Win("base\\user\\mailbox"), false, 1, 1));
}

// A removal saves the index without the item and its replies before their
// files go: a save that fails leaves the entries, the index and the files as
// they were; the next removal that can save takes them.
TEST_F(MailBoxTest, RemovalSavesTheIndexBeforeItsFiles)
{
    struct Row {
        const char* name;
        std::function<void()> arm;
    };
    // One row fails a write during the save and the other refuses the final commit; RemoveItem
    // must react to both alike.
    const Row rows[] = {
        {"disk full while writing", [] { FileFaults::FailWritesAfter(10); }},
        {"commit refused", [] { FileFaults::FailCommitsAfter(0); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(F().Linux("box"));
        CMailBox box;
        ASSERT_TRUE(box.LoadIndex(Box(), false, 10, 10));
        CMailItemList& list = box.GetItemList();
        const LONG a = Add(box, 0);
        const LONG b = Add(box, a);
        const LONG c = Add(box, 0);
        // All three wait to be sent, so the unsent ids can be checked after the failure.
        for (LONG id : {a, b, c}) list.m_UnsentIds.Add(id);
        ASSERT_TRUE(box.SaveIndex());
        // B is made the current item; a failed removal must leave it open and a successful one
        // must close it.
        ASSERT_NE(box.OpenItem(b, true), nullptr);
        const CString fileA = list.FindEntry(a)->m_FileName, fileB = list.FindEntry(b)->m_FileName;
        const auto before = F().Snapshot("box");
        row.arm();
        EXPECT_FALSE(box.RemoveItem(a));
        FileFaults::Off();
        EXPECT_EQ(box.GetLastError(), MAILBOX_DELETE_FAILED);
        EXPECT_EQ(F().Snapshot("box"), before);
        ASSERT_EQ(list.GetCount(), 3u);
        EXPECT_EQ(list.IdAt(0), static_cast<DWORD>(a));
        EXPECT_EQ(list.IdAt(1), static_cast<DWORD>(b));
        EXPECT_EQ(list.IdAt(2), static_cast<DWORD>(c));
        // B keeps its level under A, so the list was not partly changed.
        EXPECT_EQ(list.FindEntry(b)->m_Level, 1);
        ASSERT_EQ(list.m_UnsentIds.GetSize(), 3);
        EXPECT_EQ(list.m_UnsentIds[1], static_cast<DWORD>(b));
        EXPECT_EQ(box.GetCurrentItemId(), static_cast<DWORD>(b));

        ASSERT_TRUE(box.RemoveItem(a));
        EXPECT_EQ(box.GetLastError(), MAILBOX_OK);
        EXPECT_FALSE(F().Has("box/" + std::string(fileA.c_str())));
        EXPECT_FALSE(F().Has("box/" + std::string(fileB.c_str())));
        // B was the current item, so after its removal the current id is back to 0xFFFFFFFF.
        EXPECT_EQ(box.GetCurrentItemId(), 0xFFFFFFFFu);
        // The index on disk lists what is left before any other save.
        const std::string saved = F().Get("box/Mailbox.inv");
        EXPECT_EQ(saved.find(fileA.c_str()), std::string::npos);
        EXPECT_EQ(saved.find(fileB.c_str()), std::string::npos);
        EXPECT_NE(saved.find(list.FindEntry(c)->m_FileName.c_str()), std::string::npos);
        // Reloading proves the saved index alone holds C and its unsent id.
        ASSERT_TRUE(box.CloseIndex(false));
        CMailBox again;
        ASSERT_TRUE(again.LoadIndex(Box(), false, 10, 10));
        ASSERT_EQ(again.GetItemList().GetCount(), 1u);
        EXPECT_EQ(again.GetItemList().IdAt(0), static_cast<DWORD>(c));
        ASSERT_EQ(again.GetItemList().m_UnsentIds.GetSize(), 1);
        EXPECT_EQ(again.GetItemList().m_UnsentIds[0], static_cast<DWORD>(c));
    }
}

// A mailbox opened read-only refuses every change, a save of its index
// included, with error 9; nothing in its folder changes.
TEST_F(MailBoxTest, ReadOnlyMailBoxWritesNothing)
{
    LONG a = -1;
    {
        CMailBox box;
        ASSERT_TRUE(box.LoadIndex(Box(), false, 10, 10));
        a = Add(box, 0);
        ASSERT_TRUE(box.SaveIndex());
    }
    const CString source = F().Win("new.am6");
    BoxWriteItem(source, "new");
    struct Row {
        const char* name;
        std::function<bool(CMailBox&)> change;
    };
    const Row rows[] = {
        {"SaveIndex", [](CMailBox& box) { return box.SaveIndex(); }},
        {"SaveIndex once modified",
         [](CMailBox& box) {
             // Marked modified first, so a save that skips an unchanged index cannot pass for a
             // refusal.
             box.MarkModified();
             return box.SaveIndex();
         }},
        {"AddItemFile",
         [&](CMailBox& box) { return box.AddItemFile(source, 0, nullptr, nullptr, nullptr, nullptr, true) >= 0; }},
        {"AddPlainMessage", [](CMailBox& box) { return box.AddPlainMessage("text", nullptr) >= 0; }},
        {"RemoveItem", [&](CMailBox& box) { return box.RemoveItem(static_cast<DWORD>(a)); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CMailBox box;
        // A second argument of true opens the box read-only.
        ASSERT_TRUE(box.LoadIndex(Box(), true, 10, 10));
        ASSERT_TRUE(box.IsReadOnly());
        const auto before = F().Snapshot("box");
        EXPECT_FALSE(row.change(box));
        EXPECT_EQ(box.GetLastError(), MAILBOX_READ_ONLY);
        EXPECT_EQ(F().Snapshot("box"), before);
        // The list in memory still holds the one item.
        EXPECT_EQ(box.GetItemList().GetCount(), 1u);
    }
    // Closing, even forced, leaves the index as it is.
    const auto before = F().Snapshot("box");
    CMailBox box;
    ASSERT_TRUE(box.LoadIndex(Box(), true, 10, 10));
    // Even with the box marked modified and the close forced, nothing is written.
    box.MarkModified();
    EXPECT_TRUE(box.CloseIndex(true));
    EXPECT_EQ(F().Snapshot("box"), before);
}
