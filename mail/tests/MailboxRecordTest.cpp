// The mailbox's own record: what Format writes Parse reads back, and bytes
// that are not a whole record are refused with the reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>

#include "CxCRC32.h"
#include "MailboxRecord.h"
#include "ReceivedIds.h"

namespace {

// Four items, one of each kind, not in id order, with one name holding blanks. Waiting lists 8
// before 1, the next id 9 lies above the largest id, and secondTime is the largest 32-bit value.
MailboxRecord Sample()
{
    MailboxRecord record;
    record.m_NextId = 9;
    record.m_Waiting = {8, 1};
    for (const auto& [id, level, kind, name] :
         {std::tuple<DWORD, BYTE, char, const char*>{1, 0, MailboxRecord::kSent, "~AT0.am6"},
          {4, 1, MailboxRecord::kReceived, "~AT3.am6"},
          {8, 2, MailboxRecord::kWaiting, "item with blanks.am6"},
          {5, 0, MailboxRecord::kUnknown, "~AT4.am6"}}) {
        MailboxRecord::Item item;
        item.id = id;
        item.level = level;
        item.kind = kind;
        item.attributes = 0x2009;
        item.sourceId = id + 100;
        item.date = 1700000000 + id;
        item.secondTime = 0xFFFFFFFF;
        item.name = name;
        record.m_Items.push_back(item);
    }
    return record;
}

TEST(MailboxRecordTest, ReadsWhatItWrites)
{
    const MailboxRecord written = Sample();
    // Format builds the whole record as one string, which Parse must read back field by field.
    const std::string bytes = written.Format();
    MailboxRecord read;
    std::string why;
    ASSERT_TRUE(read.Parse(bytes, why)) << why;
    EXPECT_EQ(read.m_NextId, 9u);
    EXPECT_EQ(read.m_Waiting, written.m_Waiting);
    ASSERT_EQ(read.m_Items.size(), written.m_Items.size());
    for (size_t i = 0; i < read.m_Items.size(); ++i) {
        SCOPED_TRACE(i);
        const MailboxRecord::Item &a = written.m_Items[i], &b = read.m_Items[i];
        EXPECT_EQ(a.id, b.id);
        EXPECT_EQ(a.level, b.level);
        EXPECT_EQ(a.kind, b.kind);
        EXPECT_EQ(a.attributes, b.attributes);
        EXPECT_EQ(a.sourceId, b.sourceId);
        EXPECT_EQ(a.date, b.date);
        EXPECT_EQ(a.secondTime, b.secondTime);
        EXPECT_EQ(a.name, b.name);
    }
    // An empty mailbox's record.
    MailboxRecord empty;
    // A default record has no items, yet its format must still be a whole record that Parse
    // accepts.
    ASSERT_TRUE(read.Parse(empty.Format(), why)) << why;
    EXPECT_TRUE(read.m_Items.empty());
}

// A record of many blocks: its check sum covers every block, and no line is
// lost or split where the blocks meet.
TEST(MailboxRecordTest, ALargeRecordIsWrittenInBlocksAndReadBack)
{
    MailboxRecord written;
    written.m_NextId = 30001;
    for (DWORD i = 0; i < 30000; ++i) {
        // Every even i puts 30000 - i on the waiting list, giving 15000 ids in falling order:
        // 30000, 29998, and so on.
        if (i % 2 == 0) written.m_Waiting.push_back(30000 - i);
        MailboxRecord::Item item;
        item.id = i + 1;
        item.level = static_cast<BYTE>(i % 3);
        item.kind = i % 2 ? MailboxRecord::kReceived : MailboxRecord::kWaiting;
        item.sourceId = i;
        item.date = 1700000000 + i;
        // Now and then a name near the longest a file may have.
        item.name.Format("~AT%lu.am6", static_cast<unsigned long>(i));
        // i % 1000 == 3 gives items 3, 1003, and so on, names of 240 'n' characters followed by
        // ~AT<i>.am6.
        if (i % 1000 == 3) item.name = CString(std::string(240, 'n').c_str()) + item.name;
        written.m_Items.push_back(item);
    }
    std::string joined;
    size_t blocks = 0;
    // Given a callback, Format hands the record over in blocks, none of them empty; joined
    // together, they must equal what the one-string Format returns.
    written.Format([&](std::string_view block) {
        ++blocks;
        EXPECT_FALSE(block.empty());
        joined += block;
    });
    EXPECT_GT(blocks, 10u);
    EXPECT_EQ(joined, written.Format());
    MailboxRecord read;
    std::string why;
    ASSERT_TRUE(read.Parse(joined, why)) << why;
    EXPECT_EQ(read.m_NextId, 30001u);
    EXPECT_EQ(read.m_Waiting, written.m_Waiting);
    ASSERT_EQ(read.m_Items.size(), written.m_Items.size());
    // A step of 997 samples indexes 0, 997, 1994, and so on, which never reaches 3; that is why
    // item 3's long name is checked on its own below.
    for (size_t i = 0; i < read.m_Items.size(); i += 997) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read.m_Items[i].id, written.m_Items[i].id);
        EXPECT_EQ(read.m_Items[i].kind, written.m_Items[i].kind);
        EXPECT_EQ(read.m_Items[i].name, written.m_Items[i].name);
    }
    EXPECT_EQ(read.m_Items[3].name, written.m_Items[3].name);
}

TEST(MailboxRecordTest, RefusesWhatIsNoWholeRecord)
{
    const std::string bytes = Sample().Format();
    const size_t endLine = bytes.rfind("end ");
    struct Row {
        const char* what;
        std::string bytes;
        const char* why;
    };
    std::string flipped = bytes;
    // A single byte inside the sample's second item name is changed, leaving the length as it was,
    // so only the check sum can catch it.
    flipped[flipped.find("~AT3")] = '-';
    std::string kind = bytes;
    kind[kind.find(" r ")] = 'x';
    const Row rows[] = {
        {"empty", "", "not a mailbox record"},
        {"another file", "INV \x05\x00\x00\x00", "not a mailbox record"},
        {"cut in an item's line", bytes.substr(0, bytes.find("~AT3")), "it ends early (truncated or damaged)"},
        {"no end line", bytes.substr(0, endLine), "it ends early (truncated or damaged)"},
        {"end line cut", bytes.substr(0, bytes.size() - 3), "it ends early (truncated or damaged)"},
        {"a byte changed", flipped, "its check sum does not match (damaged)"},
        {"a line left out",
         bytes.substr(0, bytes.find("8 2 w")) + bytes.substr(bytes.find('\n', bytes.find("8 2 w")) + 1),
         "its check sum does not match (damaged)"},
        {"trailing bytes", bytes + "x", "it ends early (truncated or damaged)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        MailboxRecord record;
        std::string why;
        EXPECT_FALSE(record.Parse(row.bytes, why));
        EXPECT_EQ(why, row.why);
        EXPECT_TRUE(record.m_Items.empty());
    }
    // Lines that the check sum covers but that are no item's: a record made
    // by hand is read as strictly as one damaged.
    struct Made {
        const char* what;
        std::string line;
    };
    const Made made[] = {
        {"an unknown kind", "1 0 x 0 0 0 0 ~AT0.am6"},
        {"a level past 255", "1 256 w 0 0 0 0 ~AT0.am6"},
        {"a path", "1 0 w 0 0 0 0 ../Mailbox.inv"},
        {"a folder in the name", "1 0 w 0 0 0 0 sub/~AT0.am6"},
        {"no name", "1 0 w 0 0 0 0 "},
        {"an id past 32 bits", "4294967296 0 w 0 0 0 0 ~AT0.am6"},
        {"attributes past 16 bits", "1 0 w 10000 0 0 0 ~AT0.am6"},
    };
    for (const Made& row : made) {
        SCOPED_TRACE(row.what);
        // The check sum is taken over all text before the end line, and the count is 1, so the
        // only thing Parse can refuse is the item's line, the fourth.
        std::string text = "VELMORA MAILBOX RECORD 1\nnext 2\nwaiting\n" + row.line + "\n";
        CxCRC32 crc;
        (void)crc.Update(text.data(), static_cast<DWORD>(text.size()));
        char end[32];
        // The end line holds the count of items and the check sum in 8 lowercase hex digits.
        std::snprintf(end, sizeof end, "end 1 %08lx\n", static_cast<unsigned long>(crc.m_dwCrc));
        MailboxRecord record;
        std::string why;
        EXPECT_FALSE(record.Parse(text + end, why));
        EXPECT_EQ(why, "line 4 is no item's line");
    }
}

// Records made by hand in forms the writer never writes: a number with a
// leading zero or a sign, a blank too many or too few, a check sum not in 8
// digits. Each is refused as damaged, so that a record read is written back
// byte for byte and a mailbox falls back on what its items say.
TEST(MailboxRecordTest, ReadsOnlyWhatItWrites)
{
    struct Row {
        const char* what;
        std::string body;  // the lines after the first
        std::string end;   // the end line, %s the check sum in 8 digits
        const char* why;   // nullptr: read and written back the same
    };
    // The item line holds id, level, kind, attributes, source id, date, second time and name, in
    // that order, each parted by one blank.
    const std::string item = "1 0 w 2009 101 1700000001 4294967295 ~AT0.am6\n";
    const std::string waiting = "next 2\nwaiting 1\n";
    const char* const ends = "it ends early (truncated or damaged)";
    const char* const line = "line 4 is no item's line";
    const Row rows[] = {
        {"as written", waiting + item, "end 1 %s\n", nullptr},
        {"none waiting, as written", "next 2\nwaiting\n" + item, "end 1 %s\n", nullptr},
        {"a count with a leading zero", waiting + item, "end 01 %s\n", ends},
        {"a count of 0 with a leading zero", "next 2\nwaiting\n", "end 00 %s\n", ends},
        {"a count with a sign", waiting + item, "end +1 %s\n", ends},
        {"two blanks before the count", waiting + item, "end  1 %s\n", ends},
        {"a blank after the check sum", waiting + item, "end 1 %s \n", ends},
        {"a check sum in 9 digits", waiting + item, "end 1 0%s\n", ends},
        {"next with a leading zero", "next 02\nwaiting 1\n" + item, "end 1 %s\n", "no next id"},
        {"a blank after next", "next 2 \nwaiting 1\n" + item, "end 1 %s\n", "no next id"},
        {"waiting with a blank alone", "next 2\nwaiting \n" + item, "end 1 %s\n", "no list of the items waiting"},
        {"waiting without its blank", "next 2\nwaiting1\n" + item, "end 1 %s\n", "no list of the items waiting"},
        {"a waiting id with a leading zero", "next 2\nwaiting 01\n" + item, "end 1 %s\n",
         "no list of the items waiting"},
        {"a blank after the waiting ids", "next 2\nwaiting 1 \n" + item, "end 1 %s\n", "no list of the items waiting"},
        {"an id with a leading zero", waiting + "01 0 w 2009 101 1700000001 4294967295 ~AT0.am6\n", "end 1 %s\n", line},
        {"a level with a leading zero", waiting + "1 00 w 2009 101 1700000001 4294967295 ~AT0.am6\n", "end 1 %s\n",
         line},
        {"attributes with a leading zero", waiting + "1 0 w 02009 101 1700000001 4294967295 ~AT0.am6\n", "end 1 %s\n",
         line},
        {"a date with a leading zero", waiting + "1 0 w 2009 101 0170000000 4294967295 ~AT0.am6\n", "end 1 %s\n",
         line},
        {"two blanks between fields", waiting + "1 0 w 2009  101 1700000001 4294967295 ~AT0.am6\n", "end 1 %s\n",
         line},
    };
    // Each body gets a check sum that matches it, so a refusal can only come from the form of a
    // line.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string text = "VELMORA MAILBOX RECORD 1\n" + row.body;
        CxCRC32 crc;
        (void)crc.Update(text.data(), static_cast<DWORD>(text.size()));
        char sum[16];
        std::snprintf(sum, sizeof sum, "%08lx", static_cast<unsigned long>(crc.m_dwCrc));
        std::string end = row.end;
        // The %s in the row's end line is replaced by the 8-digit sum; rows with 9 digits or a
        // trailing blank add to it.
        end.replace(end.find("%s"), 2, sum);
        MailboxRecord record;
        std::string why;
        // Rows with no reason must be read, then written again byte for byte.
        if (!row.why) {
            ASSERT_TRUE(record.Parse(text + end, why)) << why;
            EXPECT_EQ(record.Format(), text + end);
            continue;
        }
        EXPECT_FALSE(record.Parse(text + end, why));
        EXPECT_EQ(why, row.why);
        // A refused record is left with no items and nothing waiting.
        EXPECT_TRUE(record.m_Items.empty());
        EXPECT_TRUE(record.m_Waiting.empty());
    }
}

// The list of the messages received: what Format writes Parse reads back,
// and bytes that are not a whole list are refused with the reason.
TEST(MailboxRecordTest, ReceivedIdsReadWhatTheyWrite)
{
    ReceivedIds written;
    // The 70-character id is the longest accepted; 71 is refused below. The source "a
    // user@host:995" holds a blank, so only the first blank on a line parts the id from the
    // source.
    written.m_Entries = {{"QhdPYR:00WBw1Ph7x7", "pupil@127.0.0.1:110"}, {std::string(70, '~'), "a user@host:995"}};
    const std::string text = written.Format();
    const std::string body = "VELMORA POP3 RECEIVED 1\nQhdPYR:00WBw1Ph7x7 pupil@127.0.0.1:110\n" + std::string(70, '~') +
                             " a user@host:995\n";
    CxCRC32 crc;
    (void)crc.Update(body.data(), static_cast<DWORD>(body.size()));
    char end[32];
    std::snprintf(end, sizeof end, "end 2 %08lx\n", static_cast<unsigned long>(crc.m_dwCrc));
    EXPECT_EQ(text, body + end);
    ReceivedIds read;
    std::string why;
    ASSERT_TRUE(read.Parse(text, why)) << why;
    EXPECT_EQ(read.m_Entries, written.m_Entries);
    // Has takes the source first, then the id; the same id under port 111 instead of 110 is not
    // found.
    EXPECT_TRUE(read.Has("a user@host:995", std::string(70, '~')));
    EXPECT_FALSE(read.Has("pupil@127.0.0.1:111", "QhdPYR:00WBw1Ph7x7"));
    ReceivedIds none;
    ASSERT_TRUE(read.Parse(none.Format(), why)) << why;
    EXPECT_TRUE(read.m_Entries.empty());

    // Each with a check sum that matches, but for the rows that say otherwise.
    const auto whole = [](const std::string& before, size_t extra = 0) {
        CxCRC32 sum;
        // Update is not called on an empty string.
        if (!before.empty()) (void)sum.Update(before.data(), static_cast<DWORD>(before.size()));
        const size_t lines = static_cast<size_t>(std::count(before.begin(), before.end(), '\n')) - 1 + extra;
        char last[32];
        std::snprintf(last, sizeof last, "end %zu %08lx\n", lines, static_cast<unsigned long>(sum.m_dwCrc));
        return before + last;
    };
    const std::string first = "VELMORA POP3 RECEIVED 1\n";
    struct Row {
        const char* what;
        std::string bytes;
        const char* why;
    };
    const Row rows[] = {
        {"empty", "", "not a list of the messages received"},
        {"other file", "VELMORA MAILBOX RECORD 1\n", "not a list of the messages received"},
        {"no end", first + "id pupil@h:1\n", "it ends early (truncated or damaged)"},
        {"cut", text.substr(0, text.size() - 3), "it ends early (truncated or damaged)"},
        {"byte changed", text.substr(0, 30) + "x" + text.substr(31), "its check sum does not match (damaged)"},
        {"count wrong", whole(first + "id pupil@h:1\n", 1), "it lists 1 messages, not 2"},
        {"count with zero", first + "end 00 " + none.Format().substr(none.Format().size() - 9), "it ends early (truncated or damaged)"},
        {"no source", whole(first + "id\n"), "line 2 is no message's line"},
        {"empty source", whole(first + "id \n"), "line 2 is no message's line"},
        {"control in source", whole(first + "id pu\tpil@h:1\n"), "line 2 is no message's line"},
        {"id too long", whole(first + std::string(71, 'x') + " pupil@h:1\n"), "line 2 is no message's line"},
        {"id not ASCII", whole(first + "caf\xC3\xA9 pupil@h:1\n"), "line 2 is no message's line"},
        {"blank first", whole(first + " id pupil@h:1\n"), "line 2 is no message's line"},
        {"empty line", whole(first + "id pupil@h:1\n\n"), "line 3 is no message's line"},
    };
    for (const Row& row : rows) {
        ReceivedIds ids;
        // Entries are filled in first, so each row also checks that a failed Parse clears them.
        ids.m_Entries = written.m_Entries;
        std::string reason;
        EXPECT_FALSE(ids.Parse(row.bytes, reason)) << row.what;
        EXPECT_EQ(reason, row.why) << row.what;
        EXPECT_TRUE(ids.m_Entries.empty()) << row.what;
    }
}

}  // namespace
