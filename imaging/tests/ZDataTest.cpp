/*
 * Tests ZData's zlib compression and decompression through Recorder, a subclass that logs each
 * Progress percent and Status text and can raise the abort flag on a chosen Progress call. The
 * helpers make repeatable data, run a call from a memory source into a vector sink, and turn a
 * thrown CFileException into its cause. The tests check the final percent, round trips and
 * exchange with Python's zlib, an empty input, an over-long length, user aborts and zlib errors.
 * They also check an object built in dirty memory, copied objects and that zlib and libpng link.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "CodecTestSupport.h"
#include "TestFolder.h"
#include "ZData.h"

namespace {

// ZData with its hooks recorded and its helpers opened to the test.
class Recorder : public ZData {
public:
    std::vector<int> progress;
    std::vector<std::string> status;
    // Counts calls from 1, so -1 never matches and no abort is raised.
    int abortAt = -1;  // the Progress call that sets the abort flag

protected:
    void Progress(int percent) override
    {
        progress.push_back(percent);
        if (int(progress.size()) == abortAt) SetAbortFlag(1);
    }
    void Status(const char* text) override { status.emplace_back(text); }
};

// The same seed gives the same bytes, so the abort test can compress identical data twice.
Bytes Random(size_t n, unsigned seed)
{
    Bytes b(n);
    for (auto& v : b) {
        seed = seed * 1664525u + 1013904223u;
        v = BYTE(seed >> 24);
    }
    return b;
}

// Words picked by bits 20 and up of the LCG state give repetitive, compressible text; the result
// is cut to exactly n bytes, possibly mid-word.
Bytes Text(size_t n)
{
    static const char* words[] = {"le ", "chat ", "mange ", "la ", "souris ", "grise ", "dans ", "une ", "maison.\r\n", "Bonjour, "};
    std::string s;
    unsigned seed = 1;
    while (s.size() < n) {
        seed = seed * 1664525u + 1013904223u;
        s += words[(seed >> 20) % 10];
    }
    s.resize(n);
    return Bytes(s.begin(), s.end());
}

// length defaults to the data's size; a larger value asks for more than the source holds.
int Compress(ZData& z, const Bytes& in, Bytes& out, int level, int length = -1)
{
    // The source works on a copy, not on the caller's const bytes.
    Bytes copy = in;
    ImgMemoryDataSrc src(copy.data(), unsigned(copy.size()));
    VectorSink sink;
    const int r = z.Compress(sink, src, length < 0 ? int(in.size()) : length, level);
    // Reached only when ZData returns; if it throws, out keeps whatever it held before.
    out = sink.bytes;
    return r;
}

int Decompress(ZData& z, const Bytes& in, Bytes& out)
{
    Bytes copy = in;
    ImgMemoryDataSrc src(copy.data(), unsigned(copy.size()));
    VectorSink sink;
    const int r = z.Decompress(sink, src, int(in.size()));
    out = sink.bytes;
    return r;
}

// The CFileException cause of body, -1 when it throws none.
int ZCauseOf(const std::function<void()>& body)
{
    // Only CFileException is caught; any other exception reaches the test.
    try {
        body();
    } catch (const CFileException& e) {
        return e.m_cause;
    }
    return -1;
}

}  // namespace

TEST(ZData, Percent)
{
    // Percent read through Progress: after a whole input of n bytes of
    // which the stream has consumed all, with the total the caller gave.
    struct Case {
        const char* what;
        int total;
        size_t data;  // bytes the source really has
        int percent;  // the last Progress
    };
    const Case cases[] = {
        {"total 0", 0, 0, 100},
        {"50 of 200", 200, 50, 25},
        {"5,000,000 of 20,000,000", 20000000, 5000000, 25},
        {"all of 10,000,000", 10000000, 10000000, 100},
        {"4096 of 8192", 8192, 4096, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder z;
        Bytes out;
        // The source holds c.data bytes while the call is told c.total, so for 50 of 200 the last
        // percent is 50*100/200 = 25.
        EXPECT_EQ(Compress(z, Bytes(c.data, 'a'), out, 1, c.total), 0);
        ASSERT_FALSE(z.progress.empty());
        EXPECT_EQ(z.progress.back(), c.percent);
        EXPECT_EQ(z.status, std::vector<std::string>{"Success"});
    }
}

TEST(ZData, RoundTripsAndMatchesPythonsZlib)
{
    // The test needs python3 on the path and fails when it is missing.
    const std::string python = Tool("python3");
    ASSERT_FALSE(python.empty());
    TestFolder folder;
    struct Case {
        const char* what;
        Bytes data;
        int level;
    };
    const Case cases[] = {
        {"1 MiB random", Random(1 << 20, 7), 6},
        {"1 MiB text", Text(1 << 20), 9},
        {"1 MiB zeros", Bytes(1 << 20, 0), 6},
        {"one byte", Bytes{42}, 1},
        {"stored", Text(10000), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder z;
        Bytes packed, back;
        ASSERT_EQ(Compress(z, c.data, packed, c.level), 0);
        EXPECT_EQ(z.status, std::vector<std::string>{"Success"});
        EXPECT_EQ(z.progress.back(), 100);
        ASSERT_EQ(Decompress(z, packed, back), 0);
        EXPECT_TRUE(back == c.data) << "the round trip changed the data";

        // Python inflates ours; we inflate Python's.
        folder.Put("ours.z", std::string(packed.begin(), packed.end()));
        folder.Put("plain", std::string(c.data.begin(), c.data.end()));
        int status = 0;
        // The folder path comes in as argv[1]; the assert makes Python exit nonzero when our
        // stream does not inflate to the plain bytes, and Python then compresses at the same
        // level.
        const std::string script = "import zlib,sys; d=sys.argv[1]; "
                                   "assert zlib.decompress(open(d+'/ours.z','rb').read())==open(d+'/plain','rb').read(); "
                                   "open(d+'/theirs.z','wb').write(zlib.compress(open(d+'/plain','rb').read(), " +
                                   std::to_string(c.level) + "))";
        RunCommand(python + " -c \"" + script + "\" " + folder.Linux(), &status);
        ASSERT_EQ(status, 0) << "python's zlib refused our stream";
        const std::string theirs = folder.Get("theirs.z");
        ASSERT_EQ(Decompress(z, Bytes(theirs.begin(), theirs.end()), back), 0);
        EXPECT_TRUE(back == c.data) << "python's stream inflated to other data";
    }
}

TEST(ZData, EdgesAndErrors)
{
    // 0 bytes: the empty stream's header and trailer.
    {
        Recorder z;
        Bytes out;
        EXPECT_EQ(Compress(z, Bytes(), out, 6), 0);
        // An empty input still yields a whole stream: the exact eight bytes of an empty level-6
        // stream.
        EXPECT_EQ(out, (Bytes{0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}));
    }
    // A length beyond the data: the input ends with the source, the stream still ends.
    {
        Recorder z;
        Bytes out, back;
        const Bytes data = Text(5000);
        // The stated length is 1 MiB but only 5000 bytes exist, and the stream must still close
        // properly.
        EXPECT_EQ(Compress(z, data, out, 6, 1 << 20), 0);
        ASSERT_EQ(Decompress(z, out, back), 0);
        EXPECT_TRUE(back == data);
    }
    // An abort in the first Progress: one block, then -7.
    {
        Recorder z;
        // The abort comes in the first Progress call, so at most one block of output is written.
        z.abortAt = 1;
        Bytes out;
        EXPECT_EQ(Compress(z, Random(100000, 3), out, 6), -7);
        EXPECT_EQ(z.status, std::vector<std::string>{"User Abort"});
        EXPECT_LE(out.size(), size_t(8192));
        Bytes packed;
        Recorder whole;
        // The same seed gives the same 100000 bytes, compressed in full here so the abort can then
        // be tested while inflating.
        ASSERT_EQ(Compress(whole, Random(100000, 3), packed, 6), 0);
        Recorder inflating;
        inflating.abortAt = 1;
        EXPECT_EQ(Decompress(inflating, packed, out), -7);
        EXPECT_EQ(inflating.status, std::vector<std::string>{"User Abort"});
    }
    // Errors: Status("Zlib Error"), CFileException generic, nothing written.
    struct Case {
        const char* what;
        Bytes data;
        bool compress;
        int level;
    };
    Bytes truncated;
    {
        Recorder z;
        // Half of a valid stream, so inflating runs out of input before the end.
        Compress(z, Text(20000), truncated, 6);
        truncated.resize(truncated.size() / 2);
    }
    const Case cases[] = {
        {"not zlib data", Bytes(3000, 0x55), false, 0},
        {"a truncated stream", truncated, false, 0},
        {"level 12", Text(100), true, 12},
        {"level -3", Text(100), true, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder z;
        Bytes out;
        // Levels 12 and -3 lie outside the levels zlib accepts, so compression fails at init.
        EXPECT_EQ(ZCauseOf([&] { c.compress ? Compress(z, c.data, out, c.level) : Decompress(z, c.data, out); }),
                  CFileException::generic);
        EXPECT_EQ(z.status, std::vector<std::string>{"Zlib Error"});
        // Only the compress cases are checked for empty output.
        if (c.compress) {
            EXPECT_TRUE(out.empty());
        }
    }
}

TEST(ZData, InitFailureOnAnUnclearedObject)
{
    // An object made in memory full of old bytes: its stream starts cleared,
    // so a failing init is reported, never run.
    alignas(Recorder) unsigned char storage[sizeof(Recorder)];
    // Every byte of the object's storage holds a non-zero pattern before construction.
    std::memset(storage, 0xA5, sizeof storage);
    auto* z = new (storage) Recorder;
    Bytes out;
    // Level 12 makes init fail; that must be reported as a CFileException even though the memory
    // was dirty.
    EXPECT_EQ(ZCauseOf([&] { Compress(*z, Text(100), out, 12); }), CFileException::generic);
    EXPECT_EQ(z->status, std::vector<std::string>{"Zlib Error"});
    EXPECT_TRUE(out.empty());
    // The object still works.
    z->status.clear();
    EXPECT_EQ(Compress(*z, Text(100), out, 6), 0);
    // Built with placement new, so the destructor is called by hand.
    z->~Recorder();
}

TEST(ZData, Copies)
{
    Recorder a;
    Bytes out;
    ASSERT_EQ(Compress(a, Text(300), out, 6), 0);
    // The copy constructor and assignment both copy an object that has already been used; each
    // copy must then give the same bytes as the original.
    Recorder b(a);
    Recorder c;
    c = a;
    Bytes again;
    EXPECT_EQ(Compress(b, Text(300), again, 6), 0);
    EXPECT_EQ(again, out);
    EXPECT_EQ(Compress(c, Text(300), again, 6), 0);
    EXPECT_EQ(again, out);
}

TEST(ZData, ZlibReachedThroughRasterly)
{
    // A program linking Rasterly finds zlib's and libpng's entry points.
    EXPECT_STREQ(zlibVersion(), ZLIB_VERSION);
    EXPECT_NE(png_get_copyright(nullptr), nullptr);
}
