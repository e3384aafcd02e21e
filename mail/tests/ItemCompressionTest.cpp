// Compressed item files against bzip2 itself; damaged, cut and oversized
// streams refused without output; the old item kept when a save fails.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "FileFaults.h"
#include "ItemCompression.h"
#include "MailTestSupport.h"

namespace {

bool CompressionHasBzip2() { return std::system("/usr/bin/bzip2 --help >/dev/null 2>&1") == 0; }

std::string CompressionNoise(size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>("abcdefgh \n"[random() % 10]);
    return s;
}

unsigned CompressionTail(const std::string& bytes)
{
    const size_t n = bytes.size();
    return static_cast<unsigned char>(bytes[n - 4]) | static_cast<unsigned char>(bytes[n - 3]) << 8 |
           static_cast<unsigned char>(bytes[n - 2]) << 16 | unsigned(static_cast<unsigned char>(bytes[n - 1])) << 24;
}

}  // namespace

class ItemCompressionTest : public ::testing::Test {
protected:
    MailSandbox m_sandbox;
    const TestFolder& F() const { return m_sandbox.Folder(); }
};

TEST_F(ItemCompressionTest, Bzip2ReadsOurFilesAndWeReadItsStreams)
{
    ASSERT_TRUE(CompressionHasBzip2()) << "bzip2 is missing";
    const size_t sizes[] = {1, 4095, 4096, 8192, 700001};
    for (size_t size : sizes) {
        const std::string source = CompressionNoise(size, static_cast<unsigned>(size));
        F().Put("src", source);
        ASSERT_TRUE(CompressItemFile(F().Win("src"), F().Win("item.am6"), kItemBufferSize)) << size;
        const std::string item = F().Get("item.am6");
        ASSERT_GT(item.size(), 8u);
        EXPECT_EQ(item.substr(0, 4), "BZh5") << size;
        EXPECT_EQ(CompressionTail(item), item.size() - 4) << size;
        EXPECT_TRUE(IsBzip2File(F().Win("item.am6")));
        // bzip2 of the stream alone gives the source back.
        F().Put("stream.bz2", item.substr(0, item.size() - 4));
        ASSERT_EQ(std::system(("/usr/bin/bzip2 -dc " + F().Linux("stream.bz2") + " > " + F().Linux("oracle")).c_str()),
                  0);
        EXPECT_EQ(F().Get("oracle"), source) << size;
        // Python's bz2 takes the stream and finds the count after it.
        const std::string python =
            "/usr/bin/python3 -c \"import bz2, sys; d = open(sys.argv[1], 'rb').read(); "
            "assert int.from_bytes(d[-4:], 'little') == len(d) - 4; "
            "sys.stdout.buffer.write(bz2.decompress(d[:-4]))\" ";
        ASSERT_EQ(std::system((python + F().Linux("item.am6") + " > " + F().Linux("oracle2")).c_str()), 0)
            << "python3 is missing";
        EXPECT_EQ(F().Get("oracle2"), source) << size;
        ASSERT_TRUE(DecompressItemFile(F().Win("item.am6"), F().Win("back"), kItemBufferSize)) << size;
        EXPECT_EQ(F().Get("back"), source) << size;
        // A bzip2 stream followed by its count decompresses too.
        ASSERT_EQ(std::system(("/usr/bin/bzip2 -c " + F().Linux("src") + " > " + F().Linux("theirs")).c_str()), 0);
        std::string theirs = F().Get("theirs");
        const unsigned n = static_cast<unsigned>(theirs.size());
        theirs += std::string{static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(n >> 16),
                              static_cast<char>(n >> 24)};
        F().Put("theirs.am6", theirs);
        ASSERT_TRUE(DecompressItemFile(F().Win("theirs.am6"), F().Win("back2"), kItemBufferSize)) << size;
        EXPECT_EQ(F().Get("back2"), source) << size;
    }
}

TEST_F(ItemCompressionTest, PlainFilesAreNotBzip2)
{
    struct Row {
        const char* bytes;
        bool bzip2;
    };
    const Row rows[] = {{"BZh0rest", false}, {"BZhArest", false}, {"BZh", false}, {"", false},
                        {"AMS\0", false},    {"BZh1", true},      {"BZh9x", true}};
    for (const Row& row : rows) {
        F().Put("f", row.bytes);
        EXPECT_EQ(IsBzip2File(F().Win("f")), row.bzip2) << row.bytes;
        if (!row.bzip2) {
            EXPECT_FALSE(DecompressItemFile(F().Win("f"), F().Win("out"), kItemBufferSize)) << row.bytes;
            EXPECT_FALSE(F().Has("out")) << row.bytes;
        }
    }
    EXPECT_FALSE(IsBzip2File(F().Win("missing")));
}

TEST_F(ItemCompressionTest, FailedSaveKeepsTheOldItem)
{
    F().Put("old.am6", "the old item");
    F().Put("src", CompressionNoise(50000, 3));
    const auto before = F().Snapshot();
    FileFaults::FailWritesAfter(100);
    EXPECT_FALSE(CompressItemFile(F().Win("src"), F().Win("old.am6"), kItemBufferSize));
    FileFaults::Off();
    EXPECT_EQ(F().Snapshot(), before);
    EXPECT_FALSE(CompressItemFile(F().Win("missing"), F().Win("old.am6"), kItemBufferSize));
    EXPECT_EQ(F().Snapshot(), before);
}

TEST_F(ItemCompressionTest, BadStreamsGiveNoOutput)
{
    // A limit of 1 MiB for the bomb.
    m_sandbox.Import("[HKEY_LOCAL_MACHINE\\Software\\Velmora\\Postbridge]\r\n\"ItemSizeLimit\"=dword:00100000\r\n");
    F().Put("zeros", std::string(3 * 1024 * 1024, '\0'));
    ASSERT_TRUE(CompressItemFile(F().Win("zeros"), F().Win("bomb.am6"), kItemBufferSize));
    F().Put("src", CompressionNoise(200000, 5));
    ASSERT_TRUE(CompressItemFile(F().Win("src"), F().Win("good.am6"), kItemBufferSize));
    const std::string good = F().Get("good.am6");
    std::string corrupt = good;
    corrupt[good.size() / 2] = static_cast<char>(corrupt[good.size() / 2] ^ 0x55);
    struct Row {
        const char* name;
        std::string bytes;
    };
    const Row rows[] = {
        {"bomb over the limit", F().Get("bomb.am6")},
        {"cut stream", good.substr(0, good.size() / 2)},
        {"cut before the end mark", good.substr(0, good.size() - 8)},
        {"corrupt stream", corrupt},
        {"header alone", "BZh5"},
    };
    for (const Row& row : rows) {
        F().Put("bad.am6", row.bytes);
        EXPECT_FALSE(DecompressItemFile(F().Win("bad.am6"), F().Win("out"), kItemBufferSize)) << row.name;
        EXPECT_FALSE(F().Has("out")) << row.name;
    }
    // Within the limit the same file is fine.
    EXPECT_TRUE(DecompressItemFile(F().Win("good.am6"), F().Win("out"), kItemBufferSize));
}

namespace {

// A field file's 22-byte header declaring length bytes, then filler to make size bytes.
std::string FieldFile(unsigned length, size_t size, char filler)
{
    std::string bytes = std::string("AMS\0", 4) + std::string("\x64\0", 2) + std::string("\x16\0\0\0", 4) +
                        std::string("\x16\0\0\0", 4);
    for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((length >> shift) & 0xFF);
    bytes += std::string(4, '\0');  // the CRC, not looked at here
    bytes.resize(size, filler);
    return bytes;
}

}  // namespace

// A received item's field file is decompressed no further than the length
// its header declares: a stream that would grow past it, or past the limit,
// or that does not begin as a field file is refused with nothing made.
TEST_F(ItemCompressionTest, FieldFileIsBoundedByItsDeclaredLength)
{
    // A limit of 2 MiB.
    m_sandbox.Import("[HKEY_LOCAL_MACHINE\\Software\\Velmora\\Postbridge]\r\n\"ItemSizeLimit\"=dword:00200000\r\n");
    struct Row {
        const char* name;
        std::string content;
        bool whole;
    };
    const Row rows[] = {
        {"as declared", FieldFile(5000, 5000, 'x'), true},
        {"shorter than declared (the field file's own test finds it)", FieldFile(5000, 3000, 'x'), true},
        {"one byte past the declared length", FieldFile(5000, 5001, 'x'), false},
        {"a small declared length, 3 MB of zeros", FieldFile(4096, 3 << 20, '\0'), false},
        {"a declared length past the limit", FieldFile(3u << 20, 4096, 'x'), false},
        {"a declared length below the header's", FieldFile(10, 4096, 'x'), false},
        {"no field file", std::string(4096, 'A'), false},
        {"shorter than a header", std::string("AMS\0", 4), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        F().Put("content", row.content);
        ASSERT_TRUE(CompressItemFile(F().Win("content"), F().Win("item.am6"), kItemBufferSize));
        EXPECT_EQ(DecompressItemFieldFile(F().Win("item.am6"), F().Win("out"), kItemBufferSize), row.whole);
        EXPECT_EQ(F().Has("out"), row.whole);
        if (row.whole) {
            EXPECT_EQ(F().Get("out"), row.content);
        }
        std::remove(F().Linux("out").c_str());
        // Any bytes: the generic reader takes what is within the limit.
        EXPECT_EQ(DecompressItemFile(F().Win("item.am6"), F().Win("out"), kItemBufferSize), row.content.size() <= (2u << 20));
        std::remove(F().Linux("out").c_str());
    }
    // Never more than the declared length is written: a bomb declaring 4 KiB
    // ends the process if a byte past it is written.
    F().Put("content", FieldFile(4096, 3 << 20, '\0'));
    ASSERT_TRUE(CompressItemFile(F().Win("content"), F().Win("bomb.am6"), kItemBufferSize));
    FileFaults::EndProcessAfter(4096 + 1);
    const bool taken = DecompressItemFieldFile(F().Win("bomb.am6"), F().Win("out"), kItemBufferSize);
    FileFaults::Off();
    EXPECT_FALSE(taken);
    EXPECT_FALSE(F().Has("out"));
}

// An item from outside declares no more than ItemRatioLimit times the bytes
// it is stored in (1 MiB whatever they are): past that it is refused from
// its header, before anything is decompressed or written, with the setting
// named. The user's own items are not bounded so.
TEST_F(ItemCompressionTest, ItemFromOutsideIsBoundedByItsStoredSize)
{
    std::string text;
    for (unsigned n = 0; text.size() < (3u << 20); ++n) text += "line " + std::to_string(n * 2654435761u) + " of a long text\n";
    struct Row {
        const char* name;
        std::string content;
        const char* ratio;  // the setting, or none
        bool fromOutside;
        bool whole;
    };
    const Row rows[] = {
        {"2 MiB of zeros from outside", FieldFile(2u << 20, 2u << 20, '\0'), nullptr, true, false},
        {"2 MiB of zeros of the user's own", FieldFile(2u << 20, 2u << 20, '\0'), nullptr, false, true},
        {"2 MiB of zeros, a ratio set higher", FieldFile(2u << 20, 2u << 20, '\0'), "000f4240", true, true},
        {"1 MiB of zeros (no more than the grace)", FieldFile(1u << 20, 1u << 20, '\0'), nullptr, true, true},
        {"3 MiB of text", FieldFile(static_cast<unsigned>(text.size() + 22), text.size() + 22, 'x').replace(22, text.size(), text),
         nullptr, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_sandbox.Import(std::string("[HKEY_LOCAL_MACHINE\\Software\\Velmora\\Postbridge]\r\n\"ItemRatioLimit\"=dword:") +
                         (row.ratio ? row.ratio : "00000000") + "\r\n");
        F().Put("content", row.content);
        ASSERT_TRUE(CompressItemFile(F().Win("content"), F().Win("item.am6"), kItemBufferSize));
        const size_t stored = F().Get("item.am6").size();
        std::string why;
        if (!row.whole) FileFaults::EndProcessAfter(1);  // not a byte is written
        const bool taken = DecompressItemFieldFile(F().Win("item.am6"), F().Win("out"), kItemBufferSize, &why, row.fromOutside);
        FileFaults::Off();
        EXPECT_EQ(taken, row.whole) << why;
        EXPECT_EQ(F().Has("out"), row.whole);
        if (!row.whole) {
            EXPECT_EQ(why, "it declares " + std::to_string(row.content.size()) + " bytes, more than 1000 times the " +
                               std::to_string(stored) + " bytes it is stored in (setting ItemRatioLimit)");
        }
        std::remove(F().Linux("out").c_str());
    }
}
