// The dictd index reader, the dictzip reader and the cutting of FreeDict
// entries into segments.
#include <gtest/gtest.h>

#include <filesystem>

#include "AllocationWatch.h"
#include "CDictData.h"
#include "CDictdEngine.h"
#include "CDictdIndex.h"
#include "DictTestSupport.h"
#include "TestFolder.h"
#include "Types.h"

using namespace DictTest;

namespace {

// Each digit is worth 64 times the one after it, so "BA" is 1 * 64 + 0 = 64. The refused rows are
// no digits, a character outside the alphabet, a space, and eleven digits even when all are "A"
// and the value would be 0. Ten digits are still read.
TEST(DictdIndex, DecodesBase64Numbers)
{
    struct Row {
        const char* digits;
        bool ok;
        std::uint64_t value;
    } rows[] = {
        {"A", true, 0}, {"B", true, 1}, {"/", true, 63}, {"BA", true, 64}, {"5mW", true, 57 * 4096 + 38 * 64 + 22},
        {"", false, 0}, {"A-", false, 0}, {"AAAAAAAAAA", true, 0}, {"AAAAAAAAAAA", false, 0}, {"a b", false, 0},
    };
    for (const Row& r : rows) {
        // Starts at 99, not 0, so a decoder that reports success without writing a value fails the
        // rows whose value is 0.
        std::uint64_t v = 99;
        EXPECT_EQ(CDictdIndex::DecodeNumber(r.digits, v), r.ok) << r.digits;
        if (r.ok) {
            EXPECT_EQ(v, r.value) << r.digits;
        }
    }
}

// Parse accepts a last line without its newline, a fourth field, an empty word and a
// 5,000-character word. It refuses a bad digit, a line of two fields, an empty line between
// entries, an over-long number and a 10 MB line with no tab.
TEST(DictdIndex, RefusesMalformedLines)
{
    const std::string longWord(5000, 'w');
    struct Row {
        const char* name;
        std::string text;
        bool ok;
    } rows[] = {
        {"valid", "00databaseinfo\tA\tB\ngo\tB\tC\ngo\tD\tE\n", true},
        {"no final newline", "go\tB\tC", true},
        {"fourth field kept apart", "go\tB\tC\tGo\n", true},
        {"bad digit", "go\tB!\tC\n", false},
        {"missing length", "go\tB\n", false},
        {"empty word (FreeDict has one)", "\tB\tC\n", true},
        {"empty line", "go\tB\tC\n\nhe\tB\tC\n", false},
        {"too many digits", "go\tBAAAAAAAAAA\tC\n", false},
        {"10 MB line without fields", std::string(10 << 20, 'x') + "\n", false},
        {"5,000-character word", longWord + "\tA\tB\n", true},
    };
    for (const Row& r : rows) {
        CDictdIndex index;
        // Copied outside the measured call and moved in, so neither the 10 MB row's copy nor its
        // buffer counts toward the 64 KiB bound.
        std::string text = r.text;
        bool ok = false;
        // Nothing much larger than the text itself is allocated.
        const size_t largest = LargestAllocationDuring([&] { ok = index.Parse(std::move(text)); });
        EXPECT_EQ(ok, r.ok) << r.name;
        EXPECT_LT(largest, 64u * 1024) << r.name;
    }
}

// An index larger than the limit is refused from its size, before anything
// is read or allocated; one at the limit is read (and here refused as
// malformed, its bytes being no index lines).
TEST(DictdIndex, RefusesIndexesLargerThanTheLimit)
{
    // From the messages below, the limit is 67108865 - 1 = 67108864 bytes, the 64 MiB they name.
    const std::uint64_t limit = CDictdIndex::MAX_INDEX_SIZE;
    struct Row {
        const char* name;
        std::uint64_t size;  // of a sparse file
        std::string error;   // after the file's name
    } rows[] = {
        {"2 GiB", 2ull << 30, "larger than a dictionary index can be (2147483648 bytes, 64 MiB at most)"},
        {"a byte over", limit + 1, "larger than a dictionary index can be (67108865 bytes, 64 MiB at most)"},
        {"at the limit", limit, "line 1: fewer than three fields"},
    };
    TestFolder folder;
    for (const Row& r : rows) {
        // The file is rewritten empty for each row and then grown to the row's size, so every byte
        // of it is zero.
        folder.Put("d.index", "");
        std::filesystem::resize_file(folder.Linux("d.index"), r.size);
        CDictdIndex index;
        bool ok = true;
        // Cleared first so that the ERROR_FILE_CORRUPT check sees only what this Load set.
        SetLastError(0);
        const size_t largest = LargestAllocationDuring([&] { ok = index.Load(folder.Win("d.index")); });
        EXPECT_FALSE(ok) << r.name;
        // The message is the path in its Win form, then ": ", then the cause.
        EXPECT_EQ(index.Error(), std::string(folder.Win("d.index").c_str()) + ": " + r.error) << r.name;
        // Only the oversized rows check the error code and the allocation; the file at the limit
        // is read, so its 64 MiB are allocated.
        if (r.size > limit) {
            EXPECT_EQ(GetLastError(), ERROR_FILE_CORRUPT) << r.name;
            EXPECT_LT(largest, 64u * 1024) << r.name;
        }
    }
}

// Lines starting with "00-database-" or "00databaseinfo" get no entry number, so a and b are
// entries 0 and 1 and entry 2 is null. FitsData needs the data to reach the furthest line end,
// which is b's offset D = 3 plus its length E = 4. So 7 bytes fit and 6 do not.
TEST(DictdIndex, NumbersEntriesWithoutDatabaseLines)
{
    CDictdIndex index;
    ASSERT_TRUE(index.Parse("00-database-short\tA\tB\n00databaseinfo\tA\tB\na\tB\tC\nb\tD\tE\n"));
    EXPECT_EQ(index.EntryCount(), 2u);
    EXPECT_EQ(index.Word(*index.EntryLine(0)), "a");
    EXPECT_EQ(index.Word(*index.EntryLine(1)), "b");
    EXPECT_EQ(index.EntryLine(2), nullptr);
    EXPECT_TRUE(index.FitsData(3 + 4));
    EXPECT_FALSE(index.FitsData(3 + 4 - 1));
}

// Letters beyond ASCII are lowercased too (Œ becomes œ, ß is kept), and leading and repeated
// spaces are kept. A tab becomes a space. Punctuation such as the apostrophe, comma and hyphen is
// dropped unless allChars is set, and the byte 0xFF, which no UTF-8 text holds, is dropped.
TEST(DictdIndex, NormalisesAsDictd)
{
    struct Row {
        const char* word;
        bool allChars;
        const char* key;
    } rows[] = {
        {"GO", false, "go"},
        {"Chat Noir", false, "chat noir"},
        {"chat  noir", false, "chat  noir"},
        {" à", false, " à"},
        {"aujourd'hui", false, "aujourdhui"},
        {"1,3-Dihydroxyaceton", false, "13dihydroxyaceton"},
        {"CŒUR", false, "cœur"},
        {"Straße", false, "straße"},
        {"a\tb", false, "a b"},
        {"aujourd'hui", true, "aujourd'hui"},
        {"x\xff", false, "x"},
    };
    for (const Row& r : rows) EXPECT_EQ(CDictdIndex::Normalise(r.word, r.allChars), r.key) << r.word;
}

// Find matches the key exactly and gives line numbers in file order. GetLine maps each one to its
// entry number, which skips the database line. lines is reused across rows, so Find must replace
// its contents: after "go away" the row for "gone" expects none.
TEST(DictdIndex, FindsEveryLineOfAWordInFileOrder)
{
    CDictdIndex index;
    ASSERT_TRUE(index.Parse("00databaseutf8\tA\tB\na\tA\tB\ngo\tB\tC\ngo\tD\tE\ngo away\tF\tG\nhouse\tH\tI\n"));
    std::vector<std::uint32_t> lines;
    struct Row {
        const char* key;
        std::vector<int> entries;
    } rows[] = {{"go", {1, 2}}, {"a", {0}}, {"go away", {3}}, {"gone", {}}, {"", {}}, {"zzz", {}}};
    for (const Row& r : rows) {
        index.Find(r.key, lines);
        std::vector<int> entries;
        for (auto l : lines) entries.push_back(index.GetLine(l).entry);
        EXPECT_EQ(entries, r.entries) << r.key;
    }
}

// 2000 lines of text in 1000-byte chunks. The rows cross one boundary (990, 20), cross several
// (995, 2010), end on the text's end, take all of it, or take nothing at a boundary. Each must
// match the plain read.
TEST(DictData, ReadsDictzipAsPlainText)
{
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "entry " + std::to_string(i) + " text\n";
    const std::string dz = MakeDictzip(text, 1000);
    CDictData plain, zipped;
    ASSERT_TRUE(plain.OpenBytes(text));
    ASSERT_TRUE(zipped.OpenBytes(dz));
    EXPECT_FALSE(plain.IsCompressed());
    EXPECT_TRUE(zipped.IsCompressed());
    EXPECT_EQ(zipped.Size(), text.size());
    struct Row {
        std::uint64_t offset, length;
    } rows[] = {{0, 10}, {990, 20}, {995, 2010}, {text.size() - 5, 5}, {0, text.size()}, {1000, 0}};
    for (const Row& r : rows) {
        std::string a, b;
        ASSERT_TRUE(plain.Read(r.offset, r.length, a)) << r.offset;
        ASSERT_TRUE(zipped.Read(r.offset, r.length, b)) << r.offset;
        EXPECT_EQ(a, text.substr(r.offset, r.length)) << r.offset;
        EXPECT_EQ(b, a) << r.offset;
    }
    std::string out;
    // A read is bounded: past the end or longer than MAX_READ is refused before anything is made.
    EXPECT_LT(LargestAllocationDuring([&] { EXPECT_FALSE(zipped.Read(0, CDictData::MAX_READ + 1, out)); }), 1024u);
    // One byte past the end, an offset whose end overflows 64 bits, and an offset past the end
    // even with no length are all refused.
    EXPECT_FALSE(zipped.Read(text.size() - 5, 6, out));
    EXPECT_FALSE(zipped.Read(UINT64_MAX, 2, out));
    EXPECT_FALSE(plain.Read(text.size() + 1, 0, out));
}

// Each row breaks the file made by MakeDictzip in one place. Every row is expected to be refused,
// with under 128 KiB allocated even where the table claims 65535 chunks.
TEST(DictData, RefusesLyingOrCutChunkTables)
{
    std::string text;
    for (int i = 0; i < 500; ++i) text += "line " + std::to_string(i * 7919) + "\n";
    const std::string good = MakeDictzip(text, 512);
    // Header: 10 bytes, XLEN at 10, "RA" at 12, chunk length at 18, count at 20, sizes from 22.
    auto with16 = [&](size_t at, unsigned v) {
        std::string s = good;
        PutLe16(s, at, v);
        return s;
    };
    // The chunk count and the first chunk size are read little-endian from the header, so the rows
    // can be set just off the true values.
    const unsigned count = static_cast<unsigned char>(good[20]) | (static_cast<unsigned char>(good[21]) << 8);
    const unsigned first = static_cast<unsigned char>(good[22]) | (static_cast<unsigned char>(good[23]) << 8);
    struct Row {
        const char* name;
        std::string bytes;
    } rows[] = {
        {"cut in the chunks", good.substr(0, good.size() / 2)},
        {"cut in the table", good.substr(0, 25)},
        {"cut trailer", good.substr(0, good.size() - 3)},
        {"more chunks than listed", with16(20, count - 1)},
        {"a chunk size too large", with16(22, first + 40)},
        {"a chunk size too small", with16(22, first - 3)},
        {"a zero chunk size", with16(22, 0)},
        {"chunk length smaller than the chunks", with16(18, 256)},
        {"chunk length larger than the chunks", with16(18, 4096)},
        {"claims 65535 chunks", with16(20, 65535)},
        {"wrong version", with16(16, 2)},
        {"XLEN past the file", with16(10, 65535)},
        {"not deflate", [&] { std::string s = good; s[2] = 7; return s; }()},
        {"no extra field", [&] { std::string s = good; s[3] = 0; return s; }()},
        {"size in the trailer differs", [&] { std::string s = good; s[s.size() - 4] ^= 1; return s; }()},
    };
    for (const Row& r : rows) {
        CDictData data;
        std::string bytes = r.bytes;
        bool opened = true;
        const size_t largest = LargestAllocationDuring([&] { opened = data.OpenBytes(std::move(bytes)); });
        EXPECT_LT(largest, 128u * 1024) << r.name;
        if (!opened) continue;
        // A table that passes the checks still never hands out wrong bytes.
        std::string out;
        for (std::uint64_t at = 0; at < data.Size(); at += 512)
            if (data.Read(at, std::min<std::uint64_t>(512, data.Size() - at), out)) {
                EXPECT_EQ(out, text.substr(at, out.size())) << r.name;
            }
        // Reached only when a broken file opened. The reads above check that no wrong bytes came
        // out, and the row still fails because it should have been refused.
        ADD_FAILURE() << r.name << " opened";
    }
}

// dictzip bytes with gzip header fields after the extra field: flags added
// to the header's flag byte, fields the bytes of those fields as given.
std::string WithHeaderFields(const std::string& dz, unsigned char flags, const std::string& fields)
{
    // XLEN sits little-endian at bytes 10 and 11 and the extra field starts at 12, so it ends at
    // 12 + XLEN. The given fields are inserted right there.
    const size_t extraEnd = 12 + (static_cast<unsigned char>(dz[10]) | (static_cast<unsigned char>(dz[11]) << 8));
    std::string out = dz.substr(0, extraEnd) + fields + dz.substr(extraEnd);
    // Byte 3 is the flag byte; the new flags are added to those already set.
    out[3] = static_cast<char>(out[3] | flags);
    return out;
}

TEST(DictData, RefusesEndlessHeaderFieldsOnTheBound)
{
    // The gzip header flag bits for the header CRC, file name and comment fields.
    constexpr unsigned char FHCRC = 0x02, FNAME = 0x08, FCOMMENT = 0x10;
    std::string text;
    for (int i = 0; i < 300; ++i) text += "entry " + std::to_string(i * 13) + "\n";
    const std::string good = MakeDictzip(text, 512);
    const size_t extraEnd = 12 + (static_cast<unsigned char>(good[10]) | (static_cast<unsigned char>(good[11]) << 8));
    const std::string head = good.substr(0, extraEnd);  // up to the end of the extra field
    const std::string endless(20u << 20, 'n');           // 20 MB without a zero
    // One byte short of MAX_HEADER_FIELD, so that with its terminating zero it fills the bound
    // exactly; the row one byte past adds an 'f'.
    const std::string field64k(CDictData::MAX_HEADER_FIELD - 1, 'f');  // with its zero, 64 KiB
    auto withFlags = [](std::string s, unsigned char flags) {
        s[3] = static_cast<char>(s[3] | flags);
        return s;
    };
    struct Row {
        const char* name;
        std::string bytes;
        const char* cause;  // nullptr: opens and reads the text
    } rows[] = {
        {"20 MB name without an end", withFlags(head, FNAME) + endless, "gzip file name field longer than 64 KiB"},
        {"20 MB comment without an end", withFlags(head, FNAME | FCOMMENT) + std::string("d.dict\0", 7) + endless,
         "gzip comment field longer than 64 KiB"},
        {"20 MB comment, no name", withFlags(head, FCOMMENT) + endless, "gzip comment field longer than 64 KiB"},
        {"name one byte past 64 KiB", WithHeaderFields(good, FNAME, field64k + "f" + std::string(1, '\0')),
         "gzip file name field longer than 64 KiB"},
        {"name ending with the file", withFlags(head, FNAME) + std::string(3000, 'n'),
         "file ends in the gzip file name field"},
        {"comment ending with the file", withFlags(head, FCOMMENT) + std::string(3000, 'c'),
         "file ends in the gzip comment field"},
        {"extra field past the end of the file", [&] {
             // The first 100 bytes with XLEN at 0xFFFF, so the extra field would end at 12 +
             // 65535, far past the file.
             std::string s = good.substr(0, 100);
             PutLe16(s, 10, 0xFFFF);
             return s;
         }(),
         "gzip extra field runs past the end of the file"},
        {"20 MB of extra subfields without a chunk table", [&] {
             // XLEN is 0xFFFF over 20 MB of 'n', so the whole extra field is present but holds no
             // RA subfield. The subfields read from it end with one running past the field.
             std::string s = good.substr(0, 12) + endless;
             PutLe16(s, 10, 0xFFFF);
             return s;
         }(),
         "gzip extra subfield runs past the extra field"},
        {"RA subfield past the extra field", [&] {
             std::string s = good;
             // Bytes 14 and 15 are the RA subfield's length; 0xFFF0 is more than the extra field
             // holds.
             PutLe16(s, 14, 0xFFF0);
             return s;
         }(),
         "gzip extra subfield runs past the extra field"},
        {"name of 64 KiB with its end", WithHeaderFields(good, FNAME, field64k + std::string(1, '\0')), nullptr},
        {"name, comment and header CRC",
         WithHeaderFields(good, FNAME | FCOMMENT | FHCRC, std::string("d.dict\0a comment\0\x12\x34", 19)), nullptr},
        {"empty name and comment", WithHeaderFields(good, FNAME | FCOMMENT, std::string("\0\0", 2)), nullptr},
    };
    TestFolder folder;
    for (const Row& r : rows) {
        folder.Put("d.dict.dz", r.bytes);
        const std::string path = folder.Linux("d.dict.dz");
        CDictData data;
        SetLastError(0);
        const bool opened = data.Open(path.c_str());
        // Refused rows must stop after the 2-byte magic and one header block of at most MAX_HEADER
        // bytes. They never reach the 20 MB tails, and Size is left at 0.
        if (r.cause) {
            // Refused on the bound: the magic and the header block, each read once.
            EXPECT_EQ(data.ReadCalls(), 2u) << r.name;
            EXPECT_LE(data.BytesRead(), CDictData::MAX_HEADER + 2) << r.name;
            EXPECT_FALSE(opened) << r.name;
            EXPECT_EQ(data.Error(), path + ": " + r.cause) << r.name;
            EXPECT_EQ(GetLastError(), ERROR_FILE_CORRUPT) << r.name;
            EXPECT_EQ(data.Size(), 0u) << r.name;
            continue;
        }
        // Accepted rows skip the fields and read the whole text back.
        ASSERT_TRUE(opened) << r.name << ": " << data.Error();
        EXPECT_TRUE(data.Error().empty()) << r.name;
        std::string out;
        ASSERT_TRUE(data.Read(0, text.size(), out)) << r.name;
        EXPECT_EQ(out, text) << r.name;
    }
}

// 16000 entries through dictfmt and dictzip give a file of at least six chunks, which is checked
// below.
TEST(DictData, ReadsDictzipFilesInBlocks)
{
    // Made by the real dictfmt and dictzip (which writes the file name field),
    // and read beside the plain text it was made from.
    std::vector<std::pair<std::string, std::string>> entries;
    for (int i = 0; i < 16000; ++i)
        entries.emplace_back("word" + std::to_string(i), "word" + std::to_string(i) + " <n>\n" + std::to_string(i * 7) + " text\n");
    TestFolder folder;
    ASSERT_TRUE(MakeDictfmtDatabase(folder.Linux("real"), entries, true)) << "dictfmt and dictzip are needed";
    const std::string plainText = folder.Get("real.dict");
    const std::string zippedBytes = folder.Get("real.dict.dz");
    ASSERT_GT(zippedBytes.size(), 4u);
    ASSERT_TRUE(static_cast<unsigned char>(zippedBytes[3]) & 0x08) << "dictzip writes the file name field";
    CDictData plain, zipped;
    ASSERT_TRUE(plain.Open(folder.Linux("real.dict").c_str())) << plain.Error();
    ASSERT_TRUE(zipped.Open(folder.Linux("real.dict.dz").c_str())) << zipped.Error();
    ASSERT_TRUE(zipped.IsCompressed());
    ASSERT_GT(zipped.Size(), std::uint64_t(zipped.ChunkLength()) * 5) << "six chunks at least";
    // Opening reads the magic, the header block, the last chunk and the trailer.
    EXPECT_EQ(zipped.ReadCalls(), 4u);
    // The magic is 2 bytes, and the header block is at most MAX_HEADER bytes, or the whole file if
    // that is smaller. The last chunk is at most 65535 bytes, since chunk sizes are 16-bit, and
    // the trailer is 4 bytes.
    EXPECT_LE(zipped.BytesRead(), std::min<std::uint64_t>(zippedBytes.size(), CDictData::MAX_HEADER) + 2 + 65535 + 4);
    // Plain text takes one read to open and one for each Read below.
    EXPECT_EQ(plain.ReadCalls(), 1u);
    EXPECT_EQ(zipped.Size(), plainText.size());
    const std::uint64_t chunk = zipped.ChunkLength();
    struct Row {
        std::uint64_t offset, length;
        std::uint64_t zippedReads;  // chunk reads it takes, the last chunk used kept
    } rows[] = {{0, 100, 1}, {50, 60, 0}, {chunk - 10, 20, 1}, {chunk * 2 + 5, chunk, 2}, {plainText.size() - 7, 7, 1}};
    for (const Row& r : rows) {
        const std::uint64_t before = zipped.ReadCalls();
        const std::uint64_t plainBefore = plain.ReadCalls();
        std::string a, b;
        ASSERT_TRUE(plain.Read(r.offset, r.length, a)) << r.offset << ": " << plain.Error();
        ASSERT_TRUE(zipped.Read(r.offset, r.length, b)) << r.offset << ": " << zipped.Error();
        EXPECT_EQ(a, plainText.substr(r.offset, r.length)) << r.offset;
        EXPECT_EQ(b, a) << r.offset;
        EXPECT_EQ(plain.ReadCalls() - plainBefore, 1u) << r.offset;
        EXPECT_EQ(zipped.ReadCalls() - before, r.zippedReads) << r.offset;
    }
}

// The categories are head word 0, pronunciation 2, tag 1, definition number 5 and text 33. Each
// code point with no byte in the output becomes '?', so "ɑ̃" with its combining mark gives two.
// Tags gain full stops ("<n, masc>" becomes "n., masc."), and a number counts only with its full
// stop. Lines are trimmed and blank ones dropped. A line over 255 bytes is cut into a 255-byte
// piece and a rest with no flags.
TEST(DictdEngine, CutsFreeDictEntriesIntoSegments)
{
    using Dico::NEW_LINE;
    using Dico::NEW_STYLE;
    using Dico::SPACE_BEFORE;
    struct Seg {
        std::string text;
        int category;
        int flags;
        bool operator==(const Seg&) const = default;
    };
    struct Row {
        const char* name;
        std::string entry;
        std::vector<Seg> segments;
    } rows[] = {
        {"head word, pronunciation and tags", "chat /ʃa/ <n, masc>\ncat\n",
         {{"chat", 0, NEW_STYLE}, {"/?a/", 2, NEW_STYLE | SPACE_BEFORE}, {"n., masc.", 1, NEW_STYLE | SPACE_BEFORE},
          {"cat", 33, NEW_LINE | NEW_STYLE}}},
        {"verb", "manger /mɑ̃ʒe/ <v>\neat\n",
         {{"manger", 0, NEW_STYLE}, {"/m\?\?\?e/", 2, NEW_STYLE | SPACE_BEFORE}, {"v.", 1, NEW_STYLE | SPACE_BEFORE},
          {"eat", 33, NEW_LINE | NEW_STYLE}}},
        {"definition numbers", "go /ɡˈəʊ/\n1. andare, camminare\n2. ire\n",
         {{"go", 0, NEW_STYLE}, {"/\?\?\?\?/", 2, NEW_STYLE | SPACE_BEFORE}, {"1.", 5, NEW_LINE | NEW_STYLE},
          {"andare, camminare", 33, NEW_STYLE | SPACE_BEFORE}, {"2.", 5, NEW_LINE | NEW_STYLE},
          {"ire", 33, NEW_STYLE | SPACE_BEFORE}}},
        {"ligature", "cœur <n>\nheart\n",
         {{"c\xf7ur", 0, NEW_STYLE}, {"n.", 1, NEW_STYLE | SPACE_BEFORE}, {"heart", 33, NEW_LINE | NEW_STYLE}}},
        {"multi-word head word, indented lines", "Chat Noir\n   black cat\n\n",
         {{"Chat Noir", 0, NEW_STYLE}, {"black cat", 33, NEW_LINE | NEW_STYLE}}},
        {"a number without a full stop", "x\n12 monkeys\n", {{"x", 0, NEW_STYLE}, {"12 monkeys", 33, NEW_LINE | NEW_STYLE}}},
        {"latin-1 letters kept", "été <n>\nsummer\n",
         {{"\xe9t\xe9", 0, NEW_STYLE}, {"n.", 1, NEW_STYLE | SPACE_BEFORE}, {"summer", 33, NEW_LINE | NEW_STYLE}}},
        {"a long line cut in pieces", "x\n" + std::string(300, 'y') + "\n",
         {{"x", 0, NEW_STYLE}, {std::string(255, 'y'), 33, NEW_LINE | NEW_STYLE}, {std::string(45, 'y'), 33, 0}}},
        {"empty", "", {}},
    };
    for (const Row& r : rows) {
        std::string text;
        std::vector<CDictdEngine::Piece> pieces;
        CDictdEngine::Segment(r.entry, text, pieces);
        std::vector<Seg> got;
        // Each piece is a start and a count into the one text that Segment builds.
        for (const auto& p : pieces) got.push_back({text.substr(p.start, p.count), p.category, p.flags});
        EXPECT_EQ(got.size(), r.segments.size()) << r.name;
        for (size_t i = 0; i < std::min(got.size(), r.segments.size()); ++i) {
            EXPECT_EQ(got[i].text, r.segments[i].text) << r.name << " #" << i;
            EXPECT_EQ(got[i].category, r.segments[i].category) << r.name << " #" << i;
            EXPECT_EQ(got[i].flags, r.segments[i].flags) << r.name << " #" << i;
        }
    }
}

}  // namespace
