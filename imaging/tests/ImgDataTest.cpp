#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "CodecTestSupport.h"
#include "TestFolder.h"

namespace {

// The cause of the CFileException body throws, -1 for none, -2 for another exception.
int CauseOf(const std::function<void()>& body)
{
    try {
        body();
    } catch (const CFileException& e) {
        return e.m_cause;
    } catch (...) {
        return -2;
    }
    return -1;
}

}  // namespace

TEST(ImgData, MemorySourceReadsAndSeeks)
{
    unsigned char block[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    struct Case {
        const char* what;
        std::function<std::string(ImgMemoryDataSrc&)> run;
        std::string expected;
    };
    const Case cases[] = {
        {"short read at 8 then the end",
         [](ImgMemoryDataSrc& s) {
             unsigned char b[5] = {};
             s.Seek(8, 0);
             const unsigned a = s.Read(b, 5);
             const unsigned c = s.Read(b, 5);
             return std::to_string(a) + " " + std::to_string(b[0]) + std::to_string(b[1]) + " " + std::to_string(c) +
                    " at " + std::to_string(s.GetPosition());
         },
         "2 89 0 at 10"},
        {"with the throw flag, each short read is generic",
         [](ImgMemoryDataSrc& s) {
             unsigned char b[5];
             s.Seek(8, 0);
             s.SetThrowError(true);
             const int first = CauseOf([&] { s.Read(b, 5); });
             const int second = CauseOf([&] { s.Read(b, 5); });
             const int exact = CauseOf([&] { s.Seek(8, 0), s.Read(b, 2); });
             return std::to_string(first) + " " + std::to_string(second) + " " + std::to_string(exact);
         },
         "1 1 -1"},
        {"the end is a position",
         [](ImgMemoryDataSrc& s) { return std::to_string(s.Seek(0, 2)); }, "10"},
        {"past the end is refused, the position kept",
         [](ImgMemoryDataSrc& s) {
             s.Seek(3, 0);
             const int cause = CauseOf([&] { s.Seek(11, 0); });
             return std::to_string(cause) + " at " + std::to_string(s.GetPosition());
         },
         "9 at 3"},
        {"before the start is refused",
         [](ImgMemoryDataSrc& s) {
             s.Seek(3, 0);
             const int cause = CauseOf([&] { s.Seek(static_cast<unsigned>(-4), 1); });
             return std::to_string(cause) + " at " + std::to_string(s.GetPosition());
         },
         "9 at 3"},
        {"signed offsets from the position and the end",
         [](ImgMemoryDataSrc& s) {
             s.Seek(5, 0);
             const unsigned a = s.Seek(static_cast<unsigned>(-2), 1);
             const unsigned b = s.Seek(static_cast<unsigned>(-1), 2);
             const unsigned c = s.Seek(4, 7);  // an unknown origin moves nothing
             return std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c);
         },
         "3 9 9"},
        {"typed reads are little-endian",
         [](ImgMemoryDataSrc& s) {
             short w = 0;
             LONG l = 0;
             unsigned char c = 0;
             s.Read(&c);
             s.Read(&w);
             s.Read(&l);
             return std::to_string(c) + " " + std::to_string(w) + " " + std::to_string(l);
         },
         "0 513 100992003"},
        {"throw flag returns the previous setting",
         [](ImgMemoryDataSrc& s) {
             const bool a = s.SetThrowError(true);
             const bool b = s.SetThrowError(false);
             return std::to_string(a) + std::to_string(b);
         },
         "01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImgMemoryDataSrc src(block, sizeof block);
        EXPECT_EQ(c.run(src), c.expected);
    }
}

TEST(ImgData, MemorySinkTakesTheWholeBlock)
{
    struct Case {
        const char* what;
        unsigned first, second;  // two writes
        std::string expected;     // causes, position, block
    };
    const Case cases[] = {
        {"4 bytes fill a 4-byte block, 1 more is refused", 4, 1, "-1 13 at 4: ABCD"},
        {"3 then 1", 3, 1, "-1 -1 at 4: ABCA"},
        {"3 then 2: nothing of the second copied", 3, 2, "-1 13 at 3: ABC."},
        {"5 at once", 5, 0, "13 -1 at 0: ...."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unsigned char block[4] = {'.', '.', '.', '.'};
        ImgMemoryDataSink sink(block, 4);
        const char* text = "ABCDEFGH";
        const int a = CauseOf([&] { sink.Write(text, c.first); });
        const int b = CauseOf([&] { sink.Write(text, c.second); });
        EXPECT_EQ(std::to_string(a) + " " + std::to_string(b) + " at " + std::to_string(sink.GetPosition()) + ": " +
                      std::string(reinterpret_cast<char*>(block), 4),
                  c.expected);
    }
    unsigned char block[4] = {};
    ImgMemoryDataSink sink(block, 4);
    EXPECT_TRUE(sink.SetThrowError(true));
    EXPECT_FALSE(sink.SetThrowError(false));
    EXPECT_EQ(sink.Seek(0, 2), 4u);
    EXPECT_EQ(CauseOf([&] { sink.Seek(5, 0); }), CFileException::badSeek);
    EXPECT_EQ(sink.GetPosition(), 4u);
    LONG l = 0x01020304;
    EXPECT_EQ(CauseOf([&] { sink.Seek(0, 0), sink.Write(&l); }), -1);
    EXPECT_EQ(block[0], 4);
    EXPECT_EQ(block[3], 1);
    ImgMemoryDataSrc fresh(block, 4);
    EXPECT_FALSE(fresh.SetThrowError(true));
}

TEST(ImgData, FileStreams)
{
    TestFolder folder;
    const std::string path = folder.Win("a.bin");
    {
        ImgFileDataSink sink(path.c_str());
        sink.Write("0123456789", 10);
        EXPECT_EQ(sink.Seek(2, 0), 2u);
        sink.Write("xy", 2);
        EXPECT_EQ(sink.GetPosition(), 4u);
    }
    EXPECT_EQ(folder.Get("a.bin"), "01xy456789");

    // A copy shares the file; the last one closes it.
    auto* first = new ImgFileDataSrc(path.c_str());
    ImgFileDataSrc copy(*first);
    delete first;
    char b[4] = {};
    EXPECT_EQ(copy.Seek(static_cast<unsigned>(-3), 2), 7u);
    EXPECT_EQ(copy.Read(b, 4), 3u);
    EXPECT_EQ(std::string(b, 3), "789");
    copy.SetThrowError(true);
    EXPECT_EQ(CauseOf([&] { copy.Read(b, 1); }), CFileException::generic);

    // Over the caller's file: left open and usable.
    CFile file(path.c_str(), CFile::modeRead | CFile::shareDenyWrite);
    {
        ImgFileDataSrc over(file);
        EXPECT_EQ(over.Read(b, 2), 2u);
    }
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(file.Read(b, 2), 2u);
    EXPECT_EQ(std::string(b, 2), "xy");

    CFile out(folder.Win("b.bin").c_str(), CFile::modeCreate | CFile::modeWrite);
    {
        ImgFileDataSink over(out);
        over.Write("ab", 2);
    }
    EXPECT_TRUE(out.IsOpen());
    out.Write("c", 1);
    out.Close();
    EXPECT_EQ(folder.Get("b.bin"), "abc");

    EXPECT_EQ(CodeOf([&] { ImgFileDataSrc missing(folder.Win("none.bin").c_str()); }), 8);
    EXPECT_EQ(CodeOf([&] { ImgFileDataSink nowhere(folder.Win("no\\such\\folder.bin").c_str()); }), 8);
}

TEST(ImgData, ResourceSource)
{
    static unsigned char logo[] = {'G', 'I', 'F', '8', '9', 'a'};
    const ResourceRegistration named(nullptr, RT_RCDATA, "LOGO", logo, sizeof logo);
    const ResourceRegistration numbered(nullptr, "PICT", MAKEINTRESOURCE(7), logo + 3, 3);
    char b[8] = {};

    ImgRsrcDataSrc byName("logo", nullptr, nullptr);
    EXPECT_EQ(byName.Read(b, 8), 6u);
    EXPECT_EQ(std::string(b, 6), "GIF89a");
    EXPECT_EQ(byName.Seek(0, 2), 6u);

    ImgRsrcDataSrc byId(0x10007, "PICT", nullptr);  // the low 16 bits name it
    EXPECT_EQ(byId.Read(b, 8), 3u);
    EXPECT_EQ(std::string(b, 3), "89a");
    ImgRsrcDataSrc copied(byId);
    EXPECT_EQ(copied.GetPosition(), 3u);

    EXPECT_EQ(CauseOf([] { ImgRsrcDataSrc missing("NOPE", nullptr, nullptr); }), CFileException::fileNotFound);
    EXPECT_EQ(CauseOf([] { ImgRsrcDataSrc wrongType(7, nullptr, nullptr); }), CFileException::fileNotFound);
}
