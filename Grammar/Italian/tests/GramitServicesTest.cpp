/*
 * Tests the engine's service layer against fixed expectations: the built-in string table, case
 * changes and string helpers, letter keys and packing, scrambling, block compression, file access,
 * host resources and the tick timer. Helpers that allocate or open files move the counters
 * g_nLiveBlocks and g_nOpenFiles. The compression and file tests record those counters first and
 * check that every block freed and every file closed brings them back to their starting values.
 * The file test resets the engine before it begins, and the timer test installs a test clock and a
 * notifier, then removes both.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "CNotifier.h"
#include "Clock.h"
#include "GramitLetters.h"
#include "Resource.h"
#include "GramitServices.h"
#include "GramitTestSupport.h"
#include "TestFolder.h"

namespace {

std::string Text(DWORD id)
{
    char out[256] = "untouched";
    return GramitLoadString(nullptr, id, out) ? std::string(out) : std::string("<none>");
}

// A negative count, such as the -1 an expansion returns on failure, gives an empty vector instead
// of a reversed range.
std::vector<BYTE> Bytes(const BYTE* p, int n) { return std::vector<BYTE>(p, p + (n < 0 ? 0 : n)); }

}  // namespace

// The built-in texts the engine shows or compares, byte for byte in 1252.
TEST(GramitServices, StringTable)
{
    struct Case {
        DWORD id;
        std::string text;
    };
    // Texts are compared byte for byte, so entries with bytes above 127 check the exact code-page
    // bytes and not a transcoded form.
    const Case cases[] = {
        {100, "Relazione"},
        {101, "Generico"},
        {102, "Tecnico"},
        {103, "Commerciale"},
        {104, "Giornalistico"},
        {105, "Pubblicitario"},
        {106, "Personalizzato 1"},
        {107, "Personalizzato 2"},
        {108, "Personalizzato 3"},
        {204, "Leggibilit\x88"},
        {215, "Variet\x88 nelle frasi"},
        {430, "di|a|da|in|con|su|per|tra|fra."},
        {605, "o|i|a|iamo|ate|ano|avo|avi|ava|avamo|avate|avano|ai|asti|\xF2|ammo|aste|arono|er\xF2|erai|er\xE0|"
              "eremo|erete|eranno|i|i|i|iamo|iate|ino|assi|assi|asse|assimo|aste|assero|erei|eresti|erebbe|"
              "eremmo|ereste|erebbero|a|ate|are|ato|ante|ato|ando|ato|."},
        {9004, "pi\xF9"},
        {9029, "n\xE9"},
        {9037, "sei"},
        {9042, "po'"},
        {9067, "chiunque"},
        {9068, "*"},
        {10052, "s\xE9"},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(c.id), c.text) << "text " << c.id;
    // The count covers the whole table, so adding or dropping any text fails here even if every
    // listed case still matches.
    EXPECT_EQ(GramitStringCount(), 177);

    // Every text fits the 256-byte buffer; the key words run from 9000 to "*".
    int keyWords = 0;
    // Walks the ids upward from 9000 until the "*" entry at 9068, which gives 9068 - 9000 = 68 key
    // words.
    for (DWORD id = 9000; Text(id) != "*"; ++id) ++keyWords;
    EXPECT_EQ(keyWords, 68);

    // An id not in the table leaves the buffer alone.
    char out[16] = "untouched";
    EXPECT_EQ(GramitLoadString(nullptr, 109, out), 0);
    EXPECT_STREQ(out, "untouched");
}

TEST(GramitServices, CaseAndSubstrings)
{
    struct CaseRow {
        const char* name;
        std::string in;
        int mode;
        std::string out;
    };
    // Mode 0 lowers every letter, 1 raises the first and lowers the rest, 2 raises every letter,
    // and any other mode returns the text unchanged; the times and divide signs trade places as a
    // case pair.
    const CaseRow cases[] = {
        {"all upper", "perch\xE9", 2, "PERCH\xC9"},
        {"all lower", "PERCH\xC9", 0, "perch\xE9"},
        {"first upper", "\xE8QUI", 1, "\xC8qui"},
        {"times becomes divide lowered", "\xD7", 0, "\xF7"},
        {"divide becomes times raised", "\xF7", 2, "\xD7"},
        {"other mode", "Ab", 3, "Ab"},
    };
    for (const CaseRow& c : cases) {
        std::string buffer = c.in;
        EXPECT_EQ(std::string(GramitSetCase(buffer.data(), c.mode)), c.out) << c.name;
    }

    struct Sub {
        const char* name;
        int start, count;
        std::string out;
    };
    // A negative start moves to 0 and loses that many characters from the count: start -2 with
    // count 5 leaves 3 characters, "012". A count that runs past the end stops at the terminator.
    const Sub subs[] = {
        {"negative start shortens the count", -2, 5, "012"},
        {"inside", 3, 4, "3456"},
        {"past the end stops there", 8, 5, "89"},
        {"start past the end", 10, 2, ""},
        {"count below 1", 2, 0, ""},
    };
    for (const Sub& s : subs) {
        char text[] = "0123456789";
        char out[16];
        EXPECT_EQ(std::string(GramitSubstring(text, s.start, s.count, out)), s.out) << s.name;
    }
    char inPlace[] = "0123456789";
    // With no output buffer, the substring is written over the input itself.
    EXPECT_STREQ(GramitSubstring(inPlace, 4, 2, nullptr), "45");

    char spliced[32] = "casa bella";
    // Replaces the 5 characters from offset 5 ("bella") with a longer text, so the buffer must
    // hold the grown result.
    EXPECT_STREQ(GramitSplice(spliced, 5, 5, "grande"), "casa grande");
    // "1aF" is 1*256 + 10*16 + 15 = 431, with either letter case accepted; an empty text gives 0
    // and a null pointer gives -1.
    EXPECT_EQ(GramitHexValue("1aF"), 431);
    EXPECT_EQ(GramitHexValue(""), 0);
    EXPECT_EQ(GramitHexValue(nullptr), -1);

    int count = -1;
    const char* text = "la casa e la via";
    // The second "la" lies at offset 10, and the count reports that 2 matches were seen.
    EXPECT_EQ(GramitFindNth(text, "la", 2, &count, 1), text + 10);
    EXPECT_EQ(count, 2);
    // With the last argument at 2, the search skips the "la" at offset 0, so the first match it
    // finds is again the one at offset 10.
    EXPECT_EQ(GramitFindNth(text, "la", 1, nullptr, 2), text + 10);
    count = -1;
    EXPECT_EQ(GramitFindNth("a", "abc", 1, &count, 1), nullptr);
    EXPECT_EQ(count, -1) << "a text shorter than the pattern leaves the count";

    char folder[64], name[64];
    // The result keeps everything up to and including the last backslash.
    EXPECT_STREQ(GramitDirectoryOf("C:\\lex\\Grammar.lex", folder), "C:\\lex\\");
    EXPECT_STREQ(GramitDirectoryOf("\\Grammar.lex", folder), "") << "positions from 1 on";
    EXPECT_STREQ(GramitFileNameOf("C:\\lex\\Grammar.lex", name), "Grammar.lex");

    char line[32];
    // Both "\r\n" and "\n" end a line, and the call returns the position after the terminator.
    const char* next = GramitReadLine("uno\r\ndue\nx", line);
    EXPECT_STREQ(line, "uno");
    ASSERT_NE(next, nullptr);
    next = GramitReadLine(next, line);
    EXPECT_STREQ(line, "due");
    // A final line with no terminator is still copied out, but the call returns null to mark the
    // end.
    EXPECT_EQ(GramitReadLine(next, line), nullptr);
    EXPECT_STREQ(line, "x");
    GramitReadLineMax("abcdef", line, 3);
    EXPECT_STREQ(line, "abc");
    // The field stops at ','; the rest comes back after the comma, with ':' left in it.
    next = GramitReadField("a,b:c", line);
    EXPECT_STREQ(line, "a");
    EXPECT_STREQ(next, "b:c");
}

TEST(GramitServices, LetterKeysAndPacking)
{
    // Compared against a fixed key, so any change to how the key is formed shows here.
    EXPECT_EQ(GramitPrefixKey("casa"), 67169);
    BYTE packed[15];
    GramitPackLetters("ab", packed);
    const BYTE ab[15] = {0x08, 0x80};
    EXPECT_EQ(Bytes(packed, 15), Bytes(ab, 15));
    // Eight codes fill five bytes; a 30-letter text stops at 15 bytes.
    GramitPackLetters("zzzzzzzz", packed);
    const BYTE z[15] = {0xD6, 0xB5, 0xAD, 0x6B, 0x5A};
    EXPECT_EQ(Bytes(packed, 15), Bytes(z, 15));
    // Fifteen bytes are 120 bits, room for 24 letters, so a 30-letter text is cut off and its last
    // byte is filled.
    GramitPackLetters("abcdefghijklmnopqrstuvwxyzabcd", packed);
    EXPECT_NE(packed[14], 0);

    // Scrambling and unscrambling are inverse from the same seed; a length
    // of 0 leaves the bytes alone.
    std::vector<BYTE> plain = {0, 1, 2, 'c', 'a', 's', 'a', 0xFF, 0};
    std::vector<BYTE> data = plain;
    GramitScramble(data.data(), static_cast<int>(data.size()));
    EXPECT_NE(data, plain);
    // The first byte is XORed with the seed alone, so a zero byte scrambles to exactly the seed.
    EXPECT_EQ(data[0], plain[0] ^ kGramitScrambleSeed);
    GramitUnscramble(data.data(), static_cast<int>(data.size()));
    EXPECT_EQ(data, plain);
    GramitUnscramble(data.data(), 0);
    EXPECT_EQ(data, plain);
}

TEST(GramitServices, Lzrw1)
{
    std::mt19937 random(70);
    std::vector<BYTE> randomBytes(5000);
    for (BYTE& b : randomBytes) b = static_cast<BYTE>(random());
    std::string text;
    for (int i = 0; i < 200; ++i) text += "la casa bella e la casa grande; ";
    struct Case {
        const char* name;
        std::vector<BYTE> data;
        int stored;  // -1: compressed, else the stored block's size
    };
    // A stored block is the data plus an 8-byte header: 10 bytes store as 18, 5000 as 5008, and
    // empty input as 8. Byte 4 is 0 for compressed and 1 for stored.
    const Case cases[] = {
        {"100 identical bytes", std::vector<BYTE>(100, 'a'), -1},
        {"10 random bytes", std::vector<BYTE>(randomBytes.begin(), randomBytes.begin() + 10), 18},
        {"random bytes", randomBytes, 5008},
        {"repeated text", std::vector<BYTE>(text.begin(), text.end()), -1},
        {"empty", {}, 8},
    };
    // Each block made by the compressor or the expander must go back through GramitHeapFree for
    // this count to match at the end.
    const int blocksBefore = g_nLiveBlocks;
    for (const Case& c : cases) {
        BYTE* block = nullptr;
        const int size = GramitCompress(c.data.data(), static_cast<DWORD>(c.data.size()), &block);
        ASSERT_GT(size, 0) << c.name;
        if (c.stored < 0) {
            EXPECT_EQ(block[4], 0) << c.name;
            EXPECT_LT(size, static_cast<int>(c.data.size())) << c.name;
        } else {
            EXPECT_EQ(block[4], 1) << c.name;
            EXPECT_EQ(size, c.stored) << c.name;
        }
        BYTE* out = nullptr;
        const int n = GramitExpandNew(block, static_cast<DWORD>(size), &out);
        EXPECT_EQ(n, static_cast<int>(c.data.size())) << c.name;
        EXPECT_EQ(Bytes(out, n), c.data) << c.name;
        GramitHeapFree(out);
        GramitHeapFree(block);
    }
    EXPECT_EQ(g_nLiveBlocks, blocksBefore);

    // Corrupt blocks fail and write nothing past the stated size (the output
    // block is exactly that size, so a write past it is an ASan report).
    BYTE* good = nullptr;
    const int size = GramitCompress(text.data(), static_cast<DWORD>(text.size()), &good);
    ASSERT_GT(size, 20);
    struct Corruption {
        const char* name;
        std::function<void(std::vector<BYTE>&)> change;
    };
    const Corruption corruptions[] = {
        {"a copy reaching before the start", [](std::vector<BYTE>& b) { b[10] = 0xFF, b[11] = 0xFF; b[8] = 0xFF; }},
        {"a stated size too small", [](std::vector<BYTE>& b) { b[0] = 10, b[1] = b[2] = b[3] = 0; }},
        {"a stated size too large", [](std::vector<BYTE>& b) { b[1] = 0x7F; }},
        {"cut in an item", [](std::vector<BYTE>& b) { b.resize(b.size() - 1); }},
        {"an unknown flag", [](std::vector<BYTE>& b) { b[4] = 7; }},
        {"a stored block longer than stated", [](std::vector<BYTE>& b) { b[4] = 1; }},
    };
    for (const Corruption& c : corruptions) {
        std::vector<BYTE> bad(good, good + size);
        c.change(bad);
        // Bytes 0 to 3 of a block hold the expanded size, least significant byte first.
        const DWORD stated = DWORD{bad[0]} | DWORD{bad[1]} << 8 | DWORD{bad[2]} << 16 | DWORD{bad[3]} << 24;
        // The output buffer is exactly the stated size, so any write past it is caught. The cap
        // only skips allocating a huge buffer when a corruption states an enormous size.
        if (stated <= 1u << 20) {
            std::vector<BYTE> out(stated);
            EXPECT_EQ(GramitExpand(bad.data(), static_cast<DWORD>(bad.size()), out.data()), -1) << c.name;
        }
        BYTE* fresh = nullptr;
        // A failed expansion returns -1 and leaves the pointer null, so no half-filled block is
        // left behind to free.
        EXPECT_EQ(GramitExpandNew(bad.data(), static_cast<DWORD>(bad.size()), &fresh), -1) << c.name;
        EXPECT_EQ(fresh, nullptr) << c.name;
    }
    GramitHeapFree(good);
    EXPECT_EQ(g_nLiveBlocks, blocksBefore);
}

TEST(GramitServices, FilesAndCounts)
{
    TestFolder t;
    // Resetting first lets the open-file and block counters start from a known state.
    GramitResetEngine();
    const int filesBefore = g_nOpenFiles;
    const std::string name = t.Win("data.bin");
    ASSERT_EQ(GramitWriteWholeFile(name.c_str(), "abcdef", 6), 1);
    EXPECT_EQ(t.Get("data.bin"), "abcdef");
    EXPECT_EQ(GramitAppendToFile(name.c_str(), "gh", 2), 1);
    BYTE* whole = nullptr;
    ASSERT_EQ(GramitReadWholeFile(name.c_str(), &whole), 8);
    // Reading the result as a C string needs a zero after the eighth byte.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(whole)), "abcdefgh");
    GramitHeapFree(whole);

    GramitFile file = GramitOpenFile(name.c_str());
    ASSERT_NE(file, GRAMIT_INVALID_FILE);
    EXPECT_EQ(g_nOpenFiles, filesBefore + 1);
    EXPECT_EQ(GramitFileSize(file), 8u);
    // Origin 0 counts from the start and 2 from the end: -1 from the end of 8 bytes gives 7. A
    // target before the start returns 0xFFFFFFFF.
    EXPECT_EQ(GramitSeek(file, 2, 0), 2u);
    char part[4] = {};
    EXPECT_EQ(GramitReadFile(file, part, 3), 3u);
    EXPECT_STREQ(part, "cde");
    EXPECT_EQ(GramitSeek(file, -1, 2), 7u);
    EXPECT_EQ(GramitSeek(file, -100, 0), 0xFFFFFFFFu);
    GramitCloseFile(file);
    EXPECT_EQ(g_nOpenFiles, filesBefore);

    // A failed open counts no file, so that the layer can still come back
    // to nothing open.
    EXPECT_EQ(GramitOpenFile(t.Win("missing").c_str()), GRAMIT_INVALID_FILE);
    EXPECT_EQ(GramitReadWholeFile(t.Win("missing").c_str(), &whole), -1);
    EXPECT_EQ(g_nOpenFiles, filesBefore);
    // Reports 1 only when no file is open and no block is live.
    EXPECT_EQ(GramitAllReleased(), filesBefore == 0 && g_nLiveBlocks == 0 ? 1 : 0);

    // A relative name takes the base directory; a name whose second
    // character is ':' does not.
    const std::string base = t.Win().str() + "\\";
    // The returned length includes the terminating zero.
    EXPECT_EQ(GramitSetBaseDir(base.c_str()), static_cast<int>(base.size() + 1));
    file = GramitOpenFile("data.bin");
    EXPECT_NE(file, GRAMIT_INVALID_FILE);
    GramitCloseFile(file);
    // The name from t.Win carries a drive letter, so it opens even under a base directory that
    // does not exist.
    GramitSetBaseDir("C:\\nowhere\\");
    file = GramitOpenFile(name.c_str());
    EXPECT_NE(file, GRAMIT_INVALID_FILE) << name;
    GramitCloseFile(file);
    GramitSetBaseDir("");
}

namespace {

// Records the caption and text and returns IDOK without showing anything, so the timer's report
// can be checked.
class CapturingNotifier : public CNotifier {
public:
    int MessageBox(const char* text, const char* caption, UINT) override
    {
        shown = std::string(caption) + ": " + text;
        return IDOK;
    }
    std::string shown;
};

}  // namespace

// The host program's resources, the tick timer and its message box.
TEST(GramitServices, PlatformAids)
{
    static const char bytes[] = "profili";
    {
        // The registration lasts only for this block, so the lookup after it fails with a null
        // pointer and a size of -1.
        const ResourceRegistration registered(nullptr, RT_RCDATA, MAKEINTRESOURCE(77), bytes, 7);
        int size = 0;
        BYTE* block = GramitLoadResource(77, RT_RCDATA, &size);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(size, 7);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(block)), "profili") << "zero after the copy";
        GramitHeapFree(block);
    }
    int size = 0;
    EXPECT_EQ(GramitLoadResource(77, RT_RCDATA, &size), nullptr);
    EXPECT_EQ(size, -1);

    // On the test clock, each timer call returns the milliseconds since the previous call; the
    // first call only sets the mark.
    SetTestClock(10000);
    GramitTimer();
    Sleep(250);
    EXPECT_EQ(GramitTimer(), 250u);
    Sleep(40);
    CapturingNotifier notifier;
    SetNotifier(&notifier);
    // GramitShowTimer also sends the interval to the notifier under the caption "TIMER".
    EXPECT_EQ(GramitShowTimer(), 40u);
    SetNotifier(nullptr);
    ClearTestClock();
    EXPECT_EQ(notifier.shown, "TIMER: Timer value: 40");
}
