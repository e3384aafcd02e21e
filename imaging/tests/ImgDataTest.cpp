/*
 * Tests the image library's data streams: memory, file and resource sources and sinks, and how the
 * file sink replaces its target only as a whole. Small helpers turn a thrown exception into a
 * comparable int or string, snapshot a test folder's files, switch AtomicFile to named temporaries
 * for one scope, and count the process's read system calls. Most tests run a table of cases, each
 * under SCOPED_TRACE, so a failing row names itself. The file-sink tests arm FileFaults around a
 * write, turn it off straight after, and then require the folder to match its snapshot byte for
 * byte. The last test checks virtual table slots through the Itanium form of a pointer to member.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "AtomicFile.h"
#include "CodecTestSupport.h"
#include "FileFaults.h"
#include "PngTestSupport.h"
#include "TestFolder.h"
#include "ZData.h"

namespace {

// The cause of the CFileException body throws, -1 for none, -2 for another exception.
int CauseOf(const std::function<void()>& body)
{
    // Any exception body throws is turned into a number, not only CFileException, so a test can
    // compare it. The -1 and -2 results stay apart from the causes the tests expect.
    try {
        body();
    } catch (const CFileException& e) {
        return e.m_cause;
    } catch (...) {
        return -2;
    }
    return -1;
}

// What body throws: "code N" for Img::Exception, "cause N" for CFileException,
// "other", or "none".
std::string OutcomeOf(const std::function<void()>& body)
{
    // An exception that matches both handlers is reported by its code, because the Img::Exception
    // handler is tried first.
    try {
        body();
    } catch (const Img::Exception& e) {
        return "code " + std::to_string(e.code);
    } catch (const CFileException& e) {
        return "cause " + std::to_string(e.m_cause);
    } catch (...) {
        return "other";
    }
    return "none";
}

// Every name in the folder (hidden ones too) with its bytes.
std::map<std::string, std::string> Contents(const TestFolder& folder)
{
    // std::map keeps the names sorted, so two snapshots are equal only when they hold the same
    // names with the same bytes. A leftover temporary, or a file that was truncated or replaced,
    // shows up as a difference.
    std::map<std::string, std::string> files;
    for (const std::string& name : folder.List()) files[name] = folder.Get(name);
    return files;
}

// Writes under the temporary name, as where the file system has no unnamed files, while it lives.
class NamedTemporary {
public:
    // This flips a process-wide AtomicFile switch. The destructor turns the switch off rather than
    // restoring the earlier setting, so two of these guards must not overlap.
    explicit NamedTemporary(bool on) { AtomicFile::UseNamedTemporary(on); }
    ~NamedTemporary() { AtomicFile::UseNamedTemporary(false); }
    // Copying is refused so that exactly one destructor turns the switch off.
    NamedTemporary(const NamedTemporary&) = delete;
    NamedTemporary& operator=(const NamedTemporary&) = delete;
};

// The read calls this process has made so far (the kernel's count).
long long ReadCalls()
{
    // /proc/self/io is Linux's per-process I/O record, one "name: value" line per field, and syscr
    // counts read-family system calls. Reading a key and then a value walks the record pair by
    // pair.
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = -1;
    while (io >> key >> value)
        if (key == "syscr:") return value;
    // When the field is missing, the test fails here, and -1 is returned so that the caller's
    // subtraction still computes.
    ADD_FAILURE() << "/proc/self/io has no read count";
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
             // Seeking to 8 leaves two bytes. The first read returns 2 with b = {8, 9}. The second
             // returns 0, and the position stays at the end, 10.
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
             // With the throw flag on, every read shorter than asked throws. A read that is
             // exactly satisfied, 2 bytes at 8, throws nothing.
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
             // Seeking to 11 in a 10-byte block is refused. The end itself, 10, is accepted, as
             // the previous case shows.
             const int cause = CauseOf([&] { s.Seek(11, 0); });
             return std::to_string(cause) + " at " + std::to_string(s.GetPosition());
         },
         "9 at 3"},
        {"before the start is refused",
         [](ImgMemoryDataSrc& s) {
             s.Seek(3, 0);
             // The offset is passed as unsigned but taken as signed. Moving -4 from 3 would give
             // -1, before the start, so the seek throws and the position stays at 3.
             const int cause = CauseOf([&] { s.Seek(static_cast<unsigned>(-4), 1); });
             return std::to_string(cause) + " at " + std::to_string(s.GetPosition());
         },
         "9 at 3"},
        {"signed offsets from the position and the end",
         [](ImgMemoryDataSrc& s) {
             s.Seek(5, 0);
             // From 5, -2 relative gives 3. Then -1 from the end gives 10 - 1 = 9. Origin 7 is
             // none of 0, 1 or 2, so it leaves the position at 9.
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
             // The typed reads go in order. c takes byte 0. w takes bytes 1 and 2 as 1 + 2*256 =
             // 513. l takes bytes 3 to 6 as 3 + 4*256 + 5*65536 + 6*16777216 = 100992003.
             s.Read(&c);
             s.Read(&w);
             s.Read(&l);
             return std::to_string(c) + " " + std::to_string(w) + " " + std::to_string(l);
         },
         "0 513 100992003"},
        {"throw flag returns the previous setting",
         [](ImgMemoryDataSrc& s) {
             // A memory source starts with the flag off. The first call returns false (0), and the
             // second returns the true just set (1).
             const bool a = s.SetThrowError(true);
             const bool b = s.SetThrowError(false);
             return std::to_string(a) + std::to_string(b);
         },
         "01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh source over the same ten bytes 0 to 9, so positions and the throw
        // flag never carry from one case to the next.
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
    // A write that fits, even exactly, succeeds. A write that would run past the block copies
    // nothing and throws. For "3 then 2", ABC lands, and the 2-byte write at position 3 would end
    // at 5, past 4, so the block stays "ABC." and the position stays at 3.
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
    // Unlike the memory source, the sink starts with the throw flag on, so setting it returns true
    // and clearing it then returns false.
    EXPECT_TRUE(sink.SetThrowError(true));
    EXPECT_FALSE(sink.SetThrowError(false));
    EXPECT_EQ(sink.Seek(0, 2), 4u);
    // 5 is past the 4-byte block, so the seek fails and the position stays at the end, 4.
    EXPECT_EQ(CauseOf([&] { sink.Seek(5, 0); }), CFileException::badSeek);
    EXPECT_EQ(sink.GetPosition(), 4u);
    LONG l = 0x01020304;
    // The LONG is written low byte first, so 0x01020304 puts 4 in block[0] and 1 in block[3].
    EXPECT_EQ(CauseOf([&] { sink.Seek(0, 0), sink.Write(&l); }), -1);
    EXPECT_EQ(block[0], 4);
    EXPECT_EQ(block[3], 1);
    ImgMemoryDataSrc fresh(block, 4);
    // A source over the same block starts with its flag off, unlike the sink.
    EXPECT_FALSE(fresh.SetThrowError(true));
}

TEST(ImgData, FileStreams)
{
    TestFolder folder;
    const std::string path = folder.Win("a.bin");
    {
        ImgFileDataSink sink(path.c_str());
        // Seeking back to 2 and writing "xy" overwrites bytes 2 and 3 in place. The result is
        // checked only after the sink's scope ends.
        sink.Write("0123456789", 10);
        EXPECT_EQ(sink.Seek(2, 0), 2u);
        sink.Write("xy", 2);
        EXPECT_EQ(sink.GetPosition(), 4u);
    }
    EXPECT_EQ(folder.Get("a.bin"), "01xy456789");

    // A copy shares the file; the last one closes it.
    auto* first = new ImgFileDataSrc(path.c_str());
    // The copy is made before first is deleted. Reading through the copy afterwards shows that the
    // file stays open while any copy lives.
    ImgFileDataSrc copy(*first);
    delete first;
    char b[4] = {};
    // -3 from the end of 10 bytes is 7, so a 4-byte read there returns only the 3 bytes left.
    EXPECT_EQ(copy.Seek(static_cast<unsigned>(-3), 2), 7u);
    EXPECT_EQ(copy.Read(b, 4), 3u);
    EXPECT_EQ(std::string(b, 3), "789");
    copy.SetThrowError(true);
    // The source now sits at the end with the throw flag on, so even a 1-byte read comes up short
    // and throws.
    EXPECT_EQ(CauseOf([&] { copy.Read(b, 1); }), CFileException::generic);

    // Over the caller's file: left open and usable.
    CFile file(path.c_str(), CFile::modeRead | CFile::shareDenyWrite);
    {
        // The wrapper reads through the caller's CFile, so its 2-byte read moves that file's
        // position. The caller's next read then gets bytes 2 and 3, "xy".
        ImgFileDataSrc over(file);
        EXPECT_EQ(over.Read(b, 2), 2u);
    }
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(file.Read(b, 2), 2u);
    EXPECT_EQ(std::string(b, 2), "xy");

    CFile out(folder.Win("b.bin").c_str(), CFile::modeCreate | CFile::modeWrite);
    {
        // In the same way, the sink writes "ab" into the caller's file and leaves it open, so the
        // caller's own "c" follows it.
        ImgFileDataSink over(out);
        over.Write("ab", 2);
    }
    EXPECT_TRUE(out.IsOpen());
    out.Write("c", 1);
    out.Close();
    EXPECT_EQ(folder.Get("b.bin"), "abc");

    // Opening a missing file and creating one in a folder that does not exist both fail in the
    // constructor, with the same code.
    EXPECT_EQ(CodeOf([&] { ImgFileDataSrc missing(folder.Win("none.bin").c_str()); }), 8);
    EXPECT_EQ(CodeOf([&] { ImgFileDataSink nowhere(folder.Win("no\\such\\folder.bin").c_str()); }), 8);
}

TEST(ImgData, ResourceSource)
{
    static unsigned char logo[] = {'G', 'I', 'F', '8', '9', 'a'};
    // The whole logo is registered under RT_RCDATA as "LOGO", and its last 3 bytes under "PICT" as
    // number 7.
    const ResourceRegistration named(nullptr, RT_RCDATA, "LOGO", logo, sizeof logo);
    const ResourceRegistration numbered(nullptr, "PICT", MAKEINTRESOURCE(7), logo + 3, 3);
    char b[8] = {};

    // Asked for "logo" with no type, the source finds the block registered as "LOGO" and reads all
    // 6 bytes.
    ImgRsrcDataSrc byName("logo", nullptr, nullptr);
    EXPECT_EQ(byName.Read(b, 8), 6u);
    EXPECT_EQ(std::string(b, 6), "GIF89a");
    EXPECT_EQ(byName.Seek(0, 2), 6u);

    ImgRsrcDataSrc byId(0x10007, "PICT", nullptr);  // the low 16 bits name it
    EXPECT_EQ(byId.Read(b, 8), 3u);
    EXPECT_EQ(std::string(b, 3), "89a");
    // A copy keeps the position the original had reached, 3.
    ImgRsrcDataSrc copied(byId);
    EXPECT_EQ(copied.GetPosition(), 3u);

    EXPECT_EQ(CauseOf([] { ImgRsrcDataSrc missing("NOPE", nullptr, nullptr); }), CFileException::fileNotFound);
    // Number 7 exists only under the type "PICT", so asking for it with no type finds nothing.
    EXPECT_EQ(CauseOf([] { ImgRsrcDataSrc wrongType(7, nullptr, nullptr); }), CFileException::fileNotFound);
}

TEST(ImgFileDataSink, FailedWritesLeaveTheFolderAsItWas)
{
    Img none, sixteen, eight, rgb;
    FillImage(sixteen, 20, 10, 16);
    FillImage(eight, 64, 48, 8);
    FillImage(rgb, 64, 48, 24);
    // none holds no image, which the "no image as BMP" case relies on.
    none.Clear();
    std::vector<unsigned char> plain(100000);
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<unsigned char>(i * 2654435761u >> 13);

    // Each run copies the encoder, so every call of the returned function writes with a fresh copy
    // rather than one left over from an earlier run.
    auto encode = [](auto encoder, Img& img, EncodingOptions options = EncodingOptions()) {
        return std::function<void(ImgDataSink&)>([encoder, &img, options](ImgDataSink& sink) mutable {
            auto e = encoder;
            e.Write(img, sink, options);
        });
    };
    auto compress = [&plain](int level) {
        return std::function<void(ImgDataSink&)>([&plain, level](ImgDataSink& sink) {
            ImgMemoryDataSrc src(plain.data(), static_cast<unsigned int>(plain.size()));
            // Compresses the 100000 bytes from memory straight into the sink at the given level.
            ZData().Compress(sink, src, static_cast<int>(plain.size()), level);
        });
    };
    EncodingOptions rle;
    rle.bmpCompression = 1;
    struct Case {
        const char* what;
        std::function<void(ImgDataSink&)> write;
        long long failAfter;  // bytes written before the disk is full; -1: never
        std::string outcome;
        bool byWriter;  // the failure comes from a writer of the library
    };
    // Level 12 lies outside the -1 to 9 range that zlib accepts, so that compression fails with no
    // fault armed. Level 0 stores the data uncompressed, so the 100000 bytes run past the
    // 20000-byte limit. The other cases with -1 fail on the image alone.
    const Case cases[] = {
        {"16-bit as PNG", encode(PNGEncoder(), sixteen), -1, "code 6", true},
        {"8-bit as JPEG", encode(JPegEncoder(), eight), -1, "code 6", true},
        {"24-bit as GIF", encode(GIFEncoder(), rgb), -1, "code 6", true},
        {"16-bit as PCX", encode(PCXEncoder(), sixteen), -1, "code 6", true},
        {"no image as BMP", encode(BmpEncoder(), none), -1, "code 7", true},
        {"BMP, disk full at the first byte", encode(BmpEncoder(), rgb), 0, "code 7", true},
        {"BMP, disk full midway", encode(BmpEncoder(), rgb), 3000, "code 7", true},
        {"BMP run lengths, disk full midway", encode(BmpEncoder(), eight, rle), 1500, "code 7", true},
        {"GIF, disk full midway", encode(GIFEncoder(), eight), 1000, "code 6", true},
        {"PCX, disk full midway", encode(PCXEncoder(), rgb), 2000, "code 7", true},
        {"PNG, disk full midway", encode(PNGEncoder(), rgb), 2000, "code 6", true},
        {"JPEG, disk full midway", encode(JPegEncoder(), rgb), 300, "code 7", true},
        {"ZData, a level zlib refuses", compress(12), -1, "cause 1", true},
        {"ZData, disk full midway", compress(0), 20000, "cause 1", true},
        {"bytes written, then the caller fails",
         [](ImgDataSink& sink) {
             sink.Write("abc", 3);
             throw std::runtime_error("caller");
         },
         -1, "other", false},
    };
    // Every case runs over an existing file and over none, with and without named temporaries, and
    // with the sink either destroyed by the exception or surviving it. Each combination must leave
    // the folder exactly as its snapshot.
    for (const Case& c : cases)
        for (bool existing : {true, false})
            for (bool named : {false, true})
                for (bool outlives : {false, true}) {
                    if (outlives && !c.byWriter) continue;  // a sink that lives on is the caller's to finish
                    SCOPED_TRACE(std::string(c.what) + (existing ? ", over a file" : ", no file") +
                                 (named ? ", named temporary" : "") +
                                 (outlives ? ", the sink outlives the failure" : ", the sink goes with it"));
                    TestFolder folder;
                    // The switch is set before the sink opens, so in the named runs the sink
                    // writes under a named temporary.
                    const NamedTemporary temporary(named);
                    folder.Put("other.txt", "left alone");
                    if (existing) folder.Put("image.dat", "the old image, byte for byte");
                    const auto before = Contents(folder);
                    const std::string path = folder.Win("image.dat");
                    auto arm = [&] {
                        // The fault is armed only after the sink is constructed, so the byte count
                        // starts once the sink exists.
                        if (c.failAfter >= 0) FileFaults::FailWritesAfter(static_cast<ULONGLONG>(c.failAfter));
                    };
                    std::string outcome;
                    if (outlives) {
                        ImgFileDataSink sink(path.c_str());
                        arm();
                        outcome = OutcomeOf([&] { c.write(sink); });
                        // Faults go off straight away, before the next combination's Put calls,
                        // which would otherwise hit the armed limit.
                        FileFaults::Off();
                    } else {
                        // Here the sink is built inside the body, so the exception destroys it
                        // during unwinding, before OutcomeOf returns.
                        outcome = OutcomeOf([&] {
                            ImgFileDataSink sink(path.c_str());
                            arm();
                            c.write(sink);
                        });
                        FileFaults::Off();
                    }
                    EXPECT_EQ(outcome, c.outcome);
                    EXPECT_EQ(Contents(folder), before);
                }
}

TEST(ImgFileDataSink, FinishedWritesReplaceTheFileWhole)
{
    Img eight, rgb;
    FillImage(eight, 64, 48, 8);
    FillImage(rgb, 64, 48, 24);
    struct Case {
        const char* what;
        std::function<void(ImgDataSink&)> write;
        bool commits;  // an image writer: the file is in place when it returns
    };
    EncodingOptions options;
    const Case cases[] = {
        {"BMP", [&](ImgDataSink& s) { BmpEncoder().Write(rgb, s, options); }, true},
        {"GIF", [&](ImgDataSink& s) { GIFEncoder().Write(eight, s, options); }, true},
        {"PCX", [&](ImgDataSink& s) { PCXEncoder().Write(eight, s, options); }, true},
        {"PNG", [&](ImgDataSink& s) { PNGEncoder().Write(rgb, s, options); }, true},
        {"JPEG", [&](ImgDataSink& s) { JPegEncoder().Write(rgb, s, options); }, true},
        {"ZData, stopped by its caller: what was written stays",
         [](ImgDataSink& s) {
             struct Stop : ZData {
                 void Progress(int) override { SetAbortFlag(1); }
             };
             std::vector<unsigned char> plain(20000, 'z');
             ImgMemoryDataSrc src(plain.data(), static_cast<unsigned int>(plain.size()));
             // Progress sets the abort flag on its first call, so Compress stops early. The case
             // requires a return of -7 and throws otherwise, which fails the "none" check.
             if (Stop().Compress(s, src, static_cast<int>(plain.size()), 6) != -7) throw std::logic_error("not stopped");
         },
         false},
    };
    for (const Case& c : cases)
        for (bool named : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (named ? ", named temporary" : ""));
            // Running the same writer into memory gives the bytes the file must hold in the end.
            VectorSink memory;
            c.write(memory);
            TestFolder folder;
            const NamedTemporary temporary(named);
            folder.Put("image.dat", "the old image");
            {
                ImgFileDataSink sink(folder.Win("image.dat").c_str());
                std::unique_ptr<ImgFileDataSink> copy;
                {
                    // first copies sink, and copy copies first, so three objects share one target.
                    // first is already gone when the checks run.
                    ImgFileDataSink first(sink);
                    ASSERT_EQ(OutcomeOf([&] { c.write(first); }), "none");
                    copy = std::make_unique<ImgFileDataSink>(first);
                }
                // An image writer answers for the commit; other writes are
                // named when the last copy goes.
                const std::string named = c.commits ? std::string(memory.bytes.begin(), memory.bytes.end())
                                                    : std::string("the old image");
                // An image writer's file is in place as soon as it returns. After the ZData write,
                // the old file is still there, and dropping copy does not change that while sink
                // lives.
                EXPECT_EQ(folder.Get("image.dat"), named);
                copy.reset();
                EXPECT_EQ(folder.Get("image.dat"), named);
            }
            // Once sink, the last copy, is destroyed, the file holds the written bytes in every
            // case, and only image.dat remains, with no temporary left.
            EXPECT_EQ(folder.Get("image.dat"), std::string(memory.bytes.begin(), memory.bytes.end()));
            EXPECT_EQ(folder.List(), std::vector<std::string>{"image.dat"});
        }
}

// The commit that puts a written image in place is the writer's result: a
// commit that fails is the writer's failure, the old file kept.
TEST(ImgFileDataSink, AFailedCommitIsTheWritersFailure)
{
    Img eight, rgb;
    FillImage(eight, 32, 16, 8);
    FillImage(rgb, 32, 16, 24);
    EncodingOptions options;
    struct Case {
        const char* what;
        std::function<void(ImgDataSink&)> write;
        const char* outcome;
    };
    const Case cases[] = {
        {"BMP", [&](ImgDataSink& s) { BmpEncoder().Write(rgb, s, options); }, "code 7"},
        {"GIF", [&](ImgDataSink& s) { GIFEncoder().Write(eight, s, options); }, "code 6"},
        {"PCX", [&](ImgDataSink& s) { PCXEncoder().Write(eight, s, options); }, "code 7"},
        {"PNG", [&](ImgDataSink& s) { PNGEncoder().Write(rgb, s, options); }, "code 6"},
        {"JPEG", [&](ImgDataSink& s) { JPegEncoder().Write(rgb, s, options); }, "code 7"},
    };
    for (const Case& c : cases)
        for (bool existing : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (existing ? ", over a file" : ", no file"));
            TestFolder folder;
            folder.Put("other.txt", "left alone");
            if (existing) folder.Put("image.dat", "the old image, byte for byte");
            const auto before = Contents(folder);
            std::string outcome;
            {
                ImgFileDataSink sink(folder.Win("image.dat").c_str());
                // Fault zero fails the first commit while the writes themselves go through. The
                // writer must report that as its own error code, and the folder must match its
                // snapshot.
                FileFaults::FailCommitsAfter(0);
                outcome = OutcomeOf([&] { c.write(sink); });
                FileFaults::Off();
            }
            EXPECT_EQ(outcome, c.outcome);
            EXPECT_EQ(Contents(folder), before);
        }
}

namespace {

// A PNG with count empty private chunks between its header and its pixels.
Bytes PngWithEmptyChunks(int count)
{
    // A 4 by 4 RGB image with every row byte set to 0x33.
    PngLayout layout;
    layout.width = 4, layout.height = 4, layout.colourType = PNG_COLOR_TYPE_RGB;
    layout.rows.assign(PngRowSize(layout) * 4, 0x33);
    const Bytes png = MakePng(layout);
    const unsigned char type[4] = {'v', 'l', 'M', 'a'};
    // A chunk with no data has length 0, and its CRC covers only the four type bytes. The CRC is
    // appended high byte first, as PNG stores it.
    const uLong crc = crc32(0, type, 4);
    Bytes chunk = {0, 0, 0, 0, type[0], type[1], type[2], type[3]};
    for (int shift : {24, 16, 8, 0}) chunk.push_back(static_cast<unsigned char>(crc >> shift));
    Bytes out(png.begin(), png.begin() + 33);  // the signature and the header chunk
    // Each chunk is 12 bytes, so 100000 of them add 1200000 bytes between the header chunk and the
    // rest of the image.
    for (int i = 0; i < count; ++i) out.insert(out.end(), chunk.begin(), chunk.end());
    out.insert(out.end(), png.begin() + 33, png.end());
    return out;
}

// A 1-bit PCX of 65536 rows of 8 pixels, each row one coded byte.
Bytes TallPcx()
{
    // The header fields are placed at their offsets, with the gaps zero-filled by resize to 65 and
    // then to the 128-byte header end. The pixels follow as 65536 bytes of 0x55, one per row.
    Bytes b;
    AddAll(b, {10, 5, 1, 1});
    for (unsigned v : {0u, 0x8000u, 7u, 0x7FFFu, 72u, 72u}) Add16(b, v);
    b.resize(65, 0);
    Add8(b, 1);   // planes
    Add16(b, 1);  // bytes per line
    b.resize(128, 0);
    b.insert(b.end(), 65536, 0x55);
    return b;
}

}  // namespace

// Readers of files opened by name read them in blocks whatever the sizes the
// decoders ask for, and read what they read from memory.
TEST(ImgFileDataSrc, ReadsFilesInBlocks)
{
    Img eight, rgb;
    FillImage(eight, 300, 200, 8);
    FillImage(rgb, 300, 200, 24);
    EncodingOptions plain, rle;
    rle.bmpCompression = 1;
    struct Case {
        const char* what;
        const char* name;
        Bytes bytes;
        int tryAll;
    };
    const Case cases[] = {
        {"BMP", "a.bmp", WriteBytes<BmpEncoder>(rgb, plain), 0},
        {"BMP run lengths", "a.bmp", WriteBytes<BmpEncoder>(eight, rle), 0},
        {"GIF", "a.gif", WriteBytes<GIFEncoder>(eight, plain), 0},
        {"GIF named as BMP, every reader tried", "a.bmp", WriteBytes<GIFEncoder>(eight, plain), 1},
        {"PCX", "a.pcx", WriteBytes<PCXEncoder>(rgb, plain), 0},
        {"PCX of one coded byte a row", "a.pcx", TallPcx(), 0},
        {"PNG", "a.png", WriteBytes<PNGEncoder>(rgb, plain), 0},
        {"PNG of 100000 empty chunks", "a.png", PngWithEmptyChunks(100000), 0},
        {"JPEG", "a.jpg", WriteBytes<JPegEncoder>(rgb, plain), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = c.bytes;
        Img fromMemory;
        // Decoding from memory first gives the reference image, and it must succeed before the
        // file is tried.
        ImgMemoryDataSrc memory(bytes.data(), static_cast<unsigned int>(bytes.size()));
        ASSERT_EQ(CodeOf([&] { AnyDecoder().Read(fromMemory, memory, nullptr); }), -1);

        TestFolder folder;
        folder.Put(c.name, std::string(bytes.begin(), bytes.end()));
        Img fromFile;
        const long long before = ReadCalls();
        // This overload opens the file by name. tryAll is passed through and is set only for the
        // GIF named as .bmp.
        ASSERT_EQ(CodeOf([&] { AnyDecoder().Read(fromFile, folder.Win(c.name), false, nullptr, c.tryAll); }), -1);
        const long long calls = ReadCalls() - before;
        // The budget is 16 calls plus one per whole 16384 bytes. A 200000-byte file may take 16 +
        // 12 = 28 read calls, however small the decoders' requests.
        EXPECT_LE(calls, 16 + static_cast<long long>(bytes.size() >> 14)) << bytes.size() << " bytes";
        EXPECT_EQ(fromFile.GetWidth(), fromMemory.GetWidth());
        EXPECT_EQ(fromFile.GetBitsPerPixel(), fromMemory.GetBitsPerPixel());
        EXPECT_EQ(PixelBytes(fromFile), PixelBytes(fromMemory));
    }

    // Seeks near the position and far from it, and reads larger than a block.
    TestFolder folder;
    // A repeating 23-letter pattern lets each expected slice be cut from text at its offset.
    std::string text(200000, '\0');
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 23);
    folder.Put("t.bin", text);
    ImgFileDataSrc src(folder.Win("t.bin").c_str());
    std::string got(150000, '\0');
    auto at = [&](unsigned int n) { return src.Read(got.data(), n) == n ? got.substr(0, n) : std::string("short"); };
    EXPECT_EQ(at(10), text.substr(0, 10));
    // After the 10-byte read, -4 relative lands at 6, a seek near the position.
    EXPECT_EQ(src.Seek(static_cast<unsigned>(-4), 1), 6u);
    EXPECT_EQ(at(5), text.substr(6, 5));
    EXPECT_EQ(src.Seek(150000, 0), 150000u);
    EXPECT_EQ(at(10), text.substr(150000, 10));
    EXPECT_EQ(src.Seek(100, 0), 100u);
    // The 150000-byte read from 100 is larger than a block and ends at 150100.
    EXPECT_EQ(at(150000), text.substr(100, 150000));
    EXPECT_EQ(src.GetPosition(), 150100u);
    EXPECT_EQ(at(3), text.substr(150100, 3));
    // -7 from the end of 200000 is 199993. A 10-byte read there gets the 7 bytes left, and the
    // next read gets 0.
    EXPECT_EQ(src.Seek(static_cast<unsigned>(-7), 2), 199993u);
    EXPECT_EQ(src.Read(got.data(), 10), 7u);
    EXPECT_EQ(got.substr(0, 7), text.substr(199993));
    EXPECT_EQ(src.Read(got.data(), 10), 0u);
    EXPECT_EQ(src.Seek(5, 0), 5u);
    // -6 from 5 would land before the start, so the seek is refused with badSeek. The position
    // stays at 5 and is still readable.
    EXPECT_EQ(CauseOf([&] { src.Seek(static_cast<unsigned>(-6), 1); }), CFileException::badSeek);
    EXPECT_EQ(src.GetPosition(), 5u);
    EXPECT_EQ(at(2), text.substr(5, 2));
}

namespace {

// The table slot of a virtual member, from the Itanium form of a pointer to
// it (1 + the slot's byte offset in the table).
template <class Member>
long SlotOf(Member member)
{
    // In the Itanium form, ptr holds either a function address or 1 plus the slot's byte offset,
    // and adj is the this adjustment. The static_assert rejects a member pointer of any other
    // size.
    struct Form {
        std::ptrdiff_t ptr;
        std::ptrdiff_t adj;
    };
    static_assert(sizeof(Member) == sizeof(Form));
    Form form;
    std::memcpy(&form, &member, sizeof form);
    // For slot 2 with 8-byte pointers, ptr is 1 + 16 = 17 and (17 - 1) / 8 = 2. A non-virtual
    // member gives -1, which fails any slot check.
    if ((form.ptr & 1) == 0) return -1;  // not virtual
    return static_cast<long>((form.ptr - 1) / static_cast<std::ptrdiff_t>(sizeof(void*)));
}

// The member pointers name this derived struct, which is what allows their addresses to be taken
// here.
struct ZDataSlots : ZData {
    // The protected hooks, reached from a derived class.
    static long ProgressSlot() { return SlotOf(&ZDataSlots::Progress); }
    static long StatusSlot() { return SlotOf(&ZDataSlots::Status); }
};

}  // namespace

// The stream and compressor classes keep the table slots of their published
// layout: a sink's Flush, GetPosition, Seek and Write first, ZData's Progress
// and Status first; the destructors come after them.
TEST(ImgData, TableSlots)
{
    // Each row computes its slot when the array is built. Write is overloaded, so a cast picks the
    // (const void*, unsigned int) form first.
    struct Row {
        const char* member;
        long slot, expected;
    } rows[] = {
        {"ImgDataSink::Flush", SlotOf(&ImgDataSink::Flush), 0},
        {"ImgDataSink::GetPosition", SlotOf(&ImgDataSink::GetPosition), 1},
        {"ImgDataSink::Seek", SlotOf(&ImgDataSink::Seek), 2},
        {"ImgDataSink::Write", SlotOf(static_cast<void (ImgDataSink::*)(const void*, unsigned int)>(&ImgDataSink::Write)), 3},
        {"ImgDataSrc::Flush", SlotOf(&ImgDataSrc::Flush), 0},
        {"ImgDataSrc::GetPosition", SlotOf(&ImgDataSrc::GetPosition), 3},
        {"ImgDataSrc::Seek", SlotOf(&ImgDataSrc::Seek), 4},
        {"ZData::Progress", ZDataSlots::ProgressSlot(), 0},
        {"ZData::Status", ZDataSlots::StatusSlot(), 1},
    };
    // The loop only compares, and names the member when its slot is wrong.
    for (const Row& r : rows) EXPECT_EQ(r.slot, r.expected) << r.member;
}
