// The gathering of server replies from received bytes, however they are
// split, and the POP3 message reader: tables of inputs and what comes out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CMailReplyReader.h"
#include "CPop3MessageReader.h"

namespace {

using Status = CMailReplyReader::Status;

// Gives each status a name so that EXPECT_STREQ prints readable words on a mismatch; any value
// that is neither More nor Done prints as "Broken".
const char* Name(Status s) { return s == Status::More ? "More" : s == Status::Done ? "Done" : "Broken"; }

// One table row: its pieces go to Append in order, with TakeSmtpReply called after each one; code,
// lines and rest are checked only when the row expects Done.
struct SmtpCase {
    const char* name;
    std::vector<std::string> pieces;  // appended one after the other
    Status status;
    int code;
    std::vector<std::string> lines;
    std::string rest;  // pending after the reply
};

TEST(MailReplyReader, SmtpReplies)
{
    // The line limit the rows pin down is 1000 bytes with CR LF: "220 " plus 994 bytes plus CR LF
    // makes 1000 and is Done, while one byte more is Broken; without a line end, 999 pending bytes
    // still wait and 1000 are Broken.
    const std::string line998(998, 'a');
    std::string continuations;
    // 100000 lines of "250-x\r\n" are 700000 bytes that never end the reply, so the reader must
    // stop with Broken rather than keep gathering.
    for (int i = 0; i < 100000; ++i) continuations += "250-x\r\n";
    std::string lines511;
    // 511 continuation lines plus a last line make 512 lines, which the rows accept; one more
    // continuation, making 513, is Broken.
    for (int i = 0; i < 511; ++i) lines511 += "250-x\r\n";
    // When the first three bytes are not a code followed by space or dash, the code is -1 and the
    // text still starts after the fourth byte: "hello there" gives "o there" and "220ok" gives
    // "k". A lone LF is Broken, and only bytes after a complete reply stay pending.
    const std::vector<SmtpCase> cases = {
        {"one line", {"220 ok\r\n"}, Status::Done, 220, {"ok"}, ""},
        {"code alone", {"250\r\n"}, Status::Done, 250, {""}, ""},
        {"continuation", {"220-a\r\n220 b\r\n"}, Status::Done, 220, {"a", "b"}, ""},
        {"EHLO list", {"250-host\r\n250-SIZE 10\r\n250-STARTTLS\r\n250 HELP\r\n"}, Status::Done, 250,
         {"host", "SIZE 10", "STARTTLS", "HELP"}, ""},
        {"two pieces", {"22", "0 hello\r\n"}, Status::Done, 220, {"hello"}, ""},
        {"CR and LF apart", {"220 hello\r", "\n"}, Status::Done, 220, {"hello"}, ""},
        {"a byte a piece", {"2", "5", "0", "-", "a", "\r", "\n", "2", "5", "0", " ", "b", "\r", "\n"}, Status::Done, 250,
         {"a", "b"}, ""},
        {"continuation waits", {"220-a\r\n"}, Status::More, 0, {}, ""},
        {"no line end", {"220 ok"}, Status::More, 0, {}, ""},
        {"next reply stays", {"250 a\r\n354 go\r\n"}, Status::Done, 250, {"a"}, "354 go\r\n"},
        {"no code", {"hello there\r\n"}, Status::Done, -1, {"o there"}, ""},
        {"2x0", {"2x0 odd\r\n"}, Status::Done, -1, {"odd"}, ""},
        {"code glued to text", {"220ok\r\n"}, Status::Done, -1, {"k"}, ""},
        {"empty line", {"\r\n"}, Status::Done, -1, {""}, ""},
        {"lone LF", {"220 ok\n"}, Status::Broken, 0, {}, ""},
        {"LF first", {"\n"}, Status::Broken, 0, {}, ""},
        {"998 bytes and CR LF", {"220 " + line998.substr(4) + "\r\n"}, Status::Done, 220, {line998.substr(4)}, ""},
        {"999 bytes and CR LF", {"220 " + line998.substr(3) + "\r\n"}, Status::Broken, 0, {}, ""},
        {"1000 bytes without LF", {"220 " + std::string(996, 'b')}, Status::Broken, 0, {}, ""},
        {"999 bytes without LF", {"220 " + std::string(995, 'b')}, Status::More, 0, {}, ""},
        {"a 10 MB line", {std::string(10 << 20, 'z')}, Status::Broken, 0, {}, ""},
        {"endless continuation", {continuations}, Status::Broken, 0, {}, ""},
        {"512 lines", {lines511 + "250 end\r\n"}, Status::Done, 250, [] {
             // The expected lines: the 511 continuation texts "x" and then the last line's "end".
             std::vector<std::string> v(511, "x");
             v.push_back("end");
             return v;
         }(), ""},
        {"513 lines", {lines511 + "250-x\r\n250 end\r\n"}, Status::Broken, 0, {}, ""},
    };
    for (const SmtpCase& c : cases) {
        CMailReplyReader reader;
        // Starts as More, so a row whose pieces never complete a reply is compared as More.
        Status s = Status::More;
        int code = 0;
        std::vector<std::string> lines;
        for (const std::string& piece : c.pieces) {
            reader.Append(piece.data(), piece.size());
            s = reader.TakeSmtpReply(code, lines);
            // Stops at the first Done or Broken, so later pieces are never appended and the
            // pending check sees only what was fed up to the reply.
            if (s != Status::More) break;
        }
        EXPECT_STREQ(Name(s), Name(c.status)) << c.name;
        if (s != Status::Done) continue;
        EXPECT_EQ(code, c.code) << c.name;
        EXPECT_EQ(lines, c.lines) << c.name;
        // The bytes after the reply, such as "354 go\r\n" in "next reply stays", must be left
        // untaken for the next call.
        EXPECT_EQ(reader.TakePending(), c.rest) << c.name;
    }
}

struct StatusCase {
    const char* name;
    std::vector<std::string> pieces;
    Status status;
    std::string line;
    std::string rest;
};

TEST(MailReplyReader, Pop3StatusLines)
{
    // A status line is any text up to CR LF, kept whole with its "+OK" or "-ERR". Bytes after it
    // stay pending, and a line of 2004 bytes with no end is Broken.
    const std::vector<StatusCase> cases = {
        {"+OK", {"+OK ready\r\n"}, Status::Done, "+OK ready", ""},
        {"-ERR", {"-ERR no\r\n"}, Status::Done, "-ERR no", ""},
        {"anything", {"hello\r\n"}, Status::Done, "hello", ""},
        {"split", {"+O", "K 2 3", "00\r", "\n"}, Status::Done, "+OK 2 300", ""},
        {"body follows", {"+OK\r\nFrom: a\r\n"}, Status::Done, "+OK", "From: a\r\n"},
        {"waits", {"+OK"}, Status::More, "", ""},
        {"lone LF", {"+OK\n"}, Status::Broken, "", ""},
        {"too long", {"+OK " + std::string(2000, 'x')}, Status::Broken, "", ""},
    };
    for (const StatusCase& c : cases) {
        CMailReplyReader reader;
        Status s = Status::More;
        std::string line;
        for (const std::string& piece : c.pieces) {
            reader.Append(piece.data(), piece.size());
            // Same pattern as the SMTP loop: it stops at the first result that is not More.
            if ((s = reader.TakeStatusLine(line)) != Status::More) break;
        }
        EXPECT_STREQ(Name(s), Name(c.status)) << c.name;
        if (s != Status::Done) continue;
        EXPECT_EQ(line, c.line) << c.name;
        EXPECT_EQ(reader.TakePending(), c.rest) << c.name;
    }
}

TEST(MailReplyReader, DotLines)
{
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        Status status;
        std::vector<std::string> lines;
    };
    // 20000 lines of 11 bytes, about 220000 bytes with no "." line, must end as Broken.
    std::string endless;
    for (int i = 0; i < 20000; ++i) endless += "CAPA-LINE\r\n";
    // Lines end at a line holding only "."; a leading dot is removed once, so "..x" gives ".x" and
    // ".." gives ".". The terminator may arrive split over three pieces.
    const std::vector<Case> cases = {
        {"capabilities", {"TOP\r\nSTLS\r\nUSER\r\n.\r\n"}, Status::Done, {"TOP", "STLS", "USER"}},
        {"none", {".\r\n"}, Status::Done, {}},
        {"stuffed", {"..x\r\n..\r\n.\r\n"}, Status::Done, {".x", "."}},
        {"split terminator", {"TOP\r\n.", "\r", "\n"}, Status::Done, {"TOP"}},
        {"no terminator", {"TOP\r\n"}, Status::More, {}},
        {"endless", {endless}, Status::Broken, {}},
    };
    for (const Case& c : cases) {
        CMailReplyReader reader;
        Status s = Status::More;
        std::vector<std::string> lines;
        for (const std::string& piece : c.pieces) {
            reader.Append(piece.data(), piece.size());
            if ((s = reader.TakeDotLines(lines)) != Status::More) break;
        }
        EXPECT_STREQ(Name(s), Name(c.status)) << c.name;
        // Lines are compared only on Done, because after More or Broken their content is not
        // specified by the rows.
        if (s == Status::Done) {
            EXPECT_EQ(lines, c.lines) << c.name;
        }
    }
}

// The same naming for the message reader's status; any value that is neither More nor Complete
// prints as "TooLarge".
const char* Name(CPop3MessageReader::Status s)
{
    return s == CPop3MessageReader::Status::More ? "More" : s == CPop3MessageReader::Status::Complete ? "Complete" : "TooLarge";
}

TEST(Pop3MessageReader, Messages)
{
    using MS = CPop3MessageReader::Status;
    // The limit goes to the constructor; the first piece goes to Start and the rest to Append.
    struct Case {
        const char* name;
        std::vector<std::string> pieces;  // the first goes to Start
        size_t limit;
        MS status;
        std::string message;
        std::string rest;
    };
    // The taken message drops the status line and keeps the ".\r\n" terminator, removing one
    // leading dot from each stuffed line. A dot after a lone LF is not at a line start and stays.
    // In "at the limit", 90 bytes plus CR LF and the terminator make 95 message bytes, or 100 with
    // "+OK\r\n", and that still completes with a limit of 100.
    const std::vector<Case> cases = {
        {"empty message", {"+OK\r\n.\r\n"}, 1000, MS::Complete, ".\r\n", ""},
        {"one line", {"+OK 5 octets\r\nHello\r\n.\r\n"}, 1000, MS::Complete, "Hello\r\n.\r\n", ""},
        {"stuffed lines", {"+OK\r\n..x\r\n..\r\nb.c\r\n.\r\n"}, 1000, MS::Complete, ".x\r\n.\r\nb.c\r\n.\r\n", ""},
        {"first line stuffed", {"+OK\r\n...\r\n.\r\n"}, 1000, MS::Complete, "..\r\n.\r\n", ""},
        {"stuffed lines in a row", {"+OK\r\n..\r\n..\r\n...\r\n.a.\r\n.\r\n"}, 1000, MS::Complete,
         ".\r\n.\r\n..\r\na.\r\n.\r\n", ""},
        {"terminator split", {"+OK\r\nab\r\n.", "\r\n"}, 1000, MS::Complete, "ab\r\n.\r\n", ""},
        {"terminator split early", {"+OK\r\nab\r", "\n.\r", "\n"}, 1000, MS::Complete, "ab\r\n.\r\n", ""},
        {"status alone first", {"+OK\r\n", "ab\r\n", ".\r\n"}, 1000, MS::Complete, "ab\r\n.\r\n", ""},
        {"bytes after", {"+OK\r\nab\r\n.\r\n+OK next\r\n"}, 1000, MS::Complete, "ab\r\n.\r\n", "+OK next\r\n"},
        {"lone LF kept", {"+OK\r\na\nb\r\n.\r\n"}, 1000, MS::Complete, "a\nb\r\n.\r\n", ""},
        {"dot after lone LF kept", {"+OK\r\na\n.b\r\n.\r\n"}, 1000, MS::Complete, "a\n.b\r\n.\r\n", ""},
        {"not yet", {"+OK\r\nab\r\n"}, 1000, MS::More, "", ""},
        {"past the limit", {"+OK\r\n", std::string(200, 'a')}, 100, MS::TooLarge, "", ""},
        {"at the limit", {"+OK\r\n" + std::string(90, 'a') + "\r\n.\r\n"}, 100, MS::Complete, std::string(90, 'a') + "\r\n.\r\n", ""},
    };
    for (const Case& c : cases) {
        CPop3MessageReader reader(c.limit);
        MS s = reader.Start(c.pieces[0]);
        // Appending goes on only while the reader answers More, so nothing is fed after Complete
        // or TooLarge.
        for (size_t i = 1; i < c.pieces.size() && s == MS::More; ++i) s = reader.Append(c.pieces[i].data(), c.pieces[i].size());
        EXPECT_STREQ(Name(s), Name(c.status)) << c.name;
        if (s == MS::TooLarge) {
            // After TooLarge the reader must hold no received bytes.
            EXPECT_EQ(reader.GetReceived(), 0u) << c.name;
        }
        if (s != MS::Complete) continue;
        // The rest is read before TakeMessage: bytes past the terminator, such as the next reply
        // "+OK next\r\n".
        EXPECT_EQ(reader.GetRest(), c.rest) << c.name;
        EXPECT_EQ(reader.TakeMessage(), c.message) << c.name;
    }
}

// Every split of a message into two receives gives the same message.
TEST(Pop3MessageReader, EverySplit)
{
    const std::string text = "+OK 20\r\nA: b\r\n\r\n..dot\r\nend\r\n.\r\n";
    // Split points run from 1 to one before the end, so both parts are non-empty and some splits
    // fall inside the status line or the terminator.
    for (size_t at = 1; at < text.size(); ++at) {
        CPop3MessageReader reader(1000);
        CPop3MessageReader::Status s = reader.Start(text.substr(0, at));
        if (s == CPop3MessageReader::Status::More) s = reader.Append(text.data() + at, text.size() - at);
        ASSERT_EQ(s, CPop3MessageReader::Status::Complete) << at;
        // The expected text lacks "+OK 20\r\n", and "..dot" is unstuffed to ".dot".
        EXPECT_EQ(reader.TakeMessage(), "A: b\r\n\r\n.dot\r\nend\r\n.\r\n") << at;
    }
}

// The terminator is sought in the new bytes only: 4 MB a byte at a time ends
// at once; a search of the whole text per receive would not end in the test's time.
TEST(Pop3MessageReader, LinearSearch)
{
    // The 64 MB limit stays well above the 4 MB fed, so only the terminator can end the read.
    CPop3MessageReader reader(64u << 20);
    ASSERT_EQ(reader.Start("+OK\r\n"), CPop3MessageReader::Status::More);
    const char line[] = "abcdefghijklmnopqrstuvwxyz0123456789\r\n";
    // (4 << 20) / 38 is 110376 lines of 38 bytes, about 4.19 million single-byte appends, each of
    // which must answer More.
    for (int i = 0; i < (4 << 20) / 38; ++i)
        for (const char* p = line; *p; ++p) ASSERT_EQ(reader.Append(p, 1), CPop3MessageReader::Status::More);
    // The last line already ended with CR LF, so ".\r\n" completes the message.
    ASSERT_EQ(reader.Append(".\r\n", 3), CPop3MessageReader::Status::Complete);
}

}  // namespace

namespace {

// The answer to UIDL of message 3: its unique id, or none for any other form.
TEST(MailReplyReader, UniqueIds)
{
    struct Row {
        std::string line;
        bool found;
        std::string id;
    };
    // The number must be exactly 3, with no leading zero and no overflow, and must come after
    // "+OK" and a space. The id is one word of at most 70 bytes; a 71-byte id, a tab or non-ASCII
    // bytes give none, while extra spaces around the parts are allowed.
    const std::vector<Row> rows = {
        {"+OK 3 QhdPYR:00WBw1Ph7x7", true, "QhdPYR:00WBw1Ph7x7"},
        {"+OK  3  id-with~marks!  ", true, "id-with~marks!"},
        {"+OK 3 " + std::string(70, 'x'), true, std::string(70, 'x')},
        {"+OK 3 " + std::string(71, 'x'), false, ""},
        {"+OK 4 other", false, ""},
        {"+OK 03 leading", false, ""},
        {"+OK 3", false, ""},
        {"+OK 3 ", false, ""},
        {"+OK 3 two words", false, ""},
        {"+OK 3 tab\there", false, ""},
        {"+OK 3 caf\xC3\xA9", false, ""},
        {"-ERR 3 no", false, ""},
        {"+OK3 x", false, ""},
        {"+OK 99999999999 x", false, ""},
    };
    for (const Row& row : rows) {
        // Set to "stale" so the test shows that ParseUniqueId empties the id whenever it returns
        // false.
        std::string id = "stale";
        EXPECT_EQ(CMailReplyReader::ParseUniqueId(row.line, 3, id), row.found) << row.line;
        EXPECT_EQ(id, row.id) << row.line;
    }
}

}  // namespace
