// What the course page may read: addresses under the page's own scheme
// mapped to the page folder, the player and the course roots, and nothing
// beside them; and the check of a movie's head before it is played.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <string>

#include "CPageFiles.h"
#include "TestFolder.h"

TEST(PageFiles, AddressesResolveOnlyInsideThePageAndTheRoots)
{
    // Every path in this test is built with folder.Linux, relative to this temporary folder, as
    // the rows' third field is.
    TestFolder folder;
    folder.MakeFolder("page/node_modules/@ruffle-rs/ruffle");
    folder.Put("page/page.html", "<html>");
    folder.Put("page/bridge.js", "//");
    folder.Put("page/node_modules/@ruffle-rs/ruffle/ruffle.js", "//");
    folder.MakeFolder("course/Media");
    // The space in the name makes its address need percent-encoding, which the "%20" row and the
    // first AddressOf check exercise.
    folder.Put("course/lesson one.swf", "FWS");
    folder.Put("course/Media/pic.png", "png");
    // secret.txt lies beside the page and course folders, outside every root; each row that
    // reaches it by "..", an encoded "..", or a link must come back NONE.
    folder.Put("secret.txt", "secret");
    folder.MakeFolder("other");
    // A second folder holding b.swf becomes root 1, so two course roots can be told apart by
    // index.
    folder.Put("other/b.swf", "FWS");
    // A link inside the course that leads out of it.
    std::filesystem::create_symlink(folder.Linux("secret.txt"), folder.Linux("course/link.txt"));
    // A link from inside the course to the whole test folder: "/course/0/up/secret.txt" would
    // reach the secret through it, and must not.
    std::filesystem::create_symlink(folder.Linux(), folder.Linux("course/up"));

    CPageFiles files(folder.Linux("page"));
    // Roots are numbered in the order they are added: course is 0 and other is 1, as the
    // "/course/0/…" and "/course/1/…" rows show.
    ASSERT_TRUE(files.AddRoot(folder.Linux("course")));
    ASSERT_TRUE(files.AddRoot(folder.Linux("other")));
    // The trailing-slash spelling of course is accepted but names the same folder, so it is not
    // added again and the count stays 2.
    ASSERT_TRUE(files.AddRoot(folder.Linux("course/")));  // the same root once
    EXPECT_EQ(files.GetRoots().size(), 2u);
    // A folder that does not exist and a regular file are both refused as roots.
    EXPECT_FALSE(files.AddRoot(folder.Linux("nowhere")));
    EXPECT_FALSE(files.AddRoot(folder.Linux("secret.txt")));

    // One expected outcome per address: the kind Resolve returns and, for FILE only, the file it
    // maps to; file is null for NONE rows and "" for the loader.
    struct Row {
        const char* path;
        CPageFiles::KIND kind;
        const char* file;  // under the test folder
    } rows[] = {
        {"/page.html", CPageFiles::FILE, "page/page.html"},
        {"/ruffle/ruffle.js", CPageFiles::FILE, "page/node_modules/@ruffle-rs/ruffle/ruffle.js"},
        {"/loader.swf", CPageFiles::LOADER, ""},
        {"/course/0/lesson%20one.swf", CPageFiles::FILE, "course/lesson one.swf"},
        {"/course/0/Media/pic.png", CPageFiles::FILE, "course/Media/pic.png"},
        {"/course/1/b.swf", CPageFiles::FILE, "other/b.swf"},
        // Page files other than the page and the player are not served.
        {"/bridge.js", CPageFiles::NONE, nullptr},
        {"/ruffle/../page.html", CPageFiles::NONE, nullptr},
        {"/ruffle/%2e%2e/%2e%2e/bridge.js", CPageFiles::NONE, nullptr},
        {"/course/0/../secret.txt", CPageFiles::NONE, nullptr},
        {"/course/0/%2E%2E/secret.txt", CPageFiles::NONE, nullptr},
        {"/course/0/..%2Fsecret.txt", CPageFiles::NONE, nullptr},
        {"/course/0/link.txt", CPageFiles::NONE, nullptr},
        {"/course/0/up/secret.txt", CPageFiles::NONE, nullptr},
        {"/course/0/Media", CPageFiles::NONE, nullptr},
        {"/course/0/", CPageFiles::NONE, nullptr},
        {"/course/0//etc/passwd", CPageFiles::NONE, nullptr},
        {"/course/2/b.swf", CPageFiles::NONE, nullptr},
        {"/course/x/b.swf", CPageFiles::NONE, nullptr},
        {"/course/0", CPageFiles::NONE, nullptr},
        {"/course/0/lesson%2", CPageFiles::NONE, nullptr},
        {"/course/0/a%00b", CPageFiles::NONE, nullptr},
        {"/course/0/missing.swf", CPageFiles::NONE, nullptr},
        {"/etc/passwd", CPageFiles::NONE, nullptr},
        {"//etc/passwd", CPageFiles::NONE, nullptr},
        {"", CPageFiles::NONE, nullptr},
    };
    for (const Row& row : rows) {
        std::string file, reason;
        // Resolve fills file for FILE and reason for NONE; the reason is printed with any mismatch
        // to show why an address was refused.
        const CPageFiles::KIND kind = files.Resolve(row.path, &file, &reason);
        EXPECT_EQ(kind, row.kind) << row.path << ": " << reason;
        if (row.kind == CPageFiles::FILE) {
            // The expected path is canonicalised too, so the comparison holds however the test
            // folder itself is reached through links.
            EXPECT_EQ(file, std::filesystem::canonical(folder.Linux(row.file)).string()) << row.path;
        }
        if (row.kind == CPageFiles::NONE) {
            // Every refused address must say why; an empty reason counts as a failure even when
            // the kind is right.
            EXPECT_FALSE(reason.empty()) << row.path;
        }
    }

    // Addresses of course files, and none for the rest.
    EXPECT_EQ(files.AddressOf(folder.Linux("course/lesson one.swf")), "velmora://page/course/0/lesson%20one.swf");
    // The root's index goes into the address: b.swf under root 1 becomes "course/1/b.swf".
    EXPECT_EQ(files.AddressOf(folder.Linux("other/b.swf")), "velmora://page/course/1/b.swf");
    // A file outside every root has no address, and so does link.txt, which sits in the course but
    // leads to the secret.
    EXPECT_EQ(files.AddressOf(folder.Linux("secret.txt")), "");
    EXPECT_EQ(files.AddressOf(folder.Linux("course/link.txt")), "");
}

namespace {

// zlib data of bytes at level (0: stored, so that a cut is exact).
std::string Zlib(const std::string& bytes, int level)
{
    // compressBound gives the largest size compress2 can need; compress2 then writes the size it
    // really used back into size, which trims out.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(size, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                        static_cast<uLong>(bytes.size()), level),
              Z_OK);
    out.resize(size);
    return out;
}

}  // namespace

TEST(PageFiles, AMovieIsCheckedBeforeItPlays)
{
    // An uncompressed movie header: its length in bytes 4 to 7.
    auto head = [](char kind, unsigned length) {
        // Kind byte, "WS", version 8, then length as four little-endian bytes: length 1008 (0x3F0)
        // is appended as F0 03 00 00.
        std::string h = {kind, 'W', 'S', 8};
        for (int i = 0; i < 4; ++i) h += static_cast<char>((length >> (8 * i)) & 0xFF);
        return h;
    };
    std::string body;
    // 1000 bytes of body, so a whole movie declares 8 header bytes plus 1000, that is 1008.
    for (int i = 0; i < 1000; ++i) body += static_cast<char>(i * 7 % 251);
    const unsigned limit = static_cast<unsigned>(CPageFiles::kMaxMovieLength);
    // The limit is 16 MiB, 16777216; the rows' texts spell a byte over as 16777217.
    ASSERT_EQ(limit, 16u << 20);
    // Worked case "cut in its data": level 0 stores the body after 7 zlib bytes, so keeping 7 +
    // 300 of them yields exactly 300 body bytes, and with the 8 header bytes the message reads 308
    // of 1008.
    struct Row {
        const char* name;
        std::string bytes;
        const char* error;  // "" playable
    } rows[] = {
        {"whole", head('F', 40) + std::string(32, 'x'), ""},
        {"compressed", head('C', 1008) + Zlib(body, 9), ""},
        {"compressed, bytes after its data", head('C', 1008) + Zlib(body, 9) + std::string(100, '\xff'), ""},
        {"compressed, data beyond its length", head('C', 508) + Zlib(body, 9), ""},
        // Stored data: 2 bytes of zlib header, 5 of block header, then the bytes.
        {"compressed, cut in its data", head('C', 1008) + Zlib(body, 0).substr(0, 7 + 300),
         "the movie is cut short: 308 of its 1008 bytes"},
        {"compressed, cut in half", head('C', 1008) + Zlib(body, 9).substr(0, Zlib(body, 9).size() / 2),
         "the movie is cut short: "},
        {"compressed, header longer than its data", head('C', 2008) + Zlib(body, 9),
         "the movie is cut short: 1008 of its 2008 bytes"},
        {"compressed, not zlib data", head('C', 4000) + std::string(32, 'x'), "the movie's compressed data is damaged"},
        {"compressed, damaged data", head('C', 4000) + "\x78\x9c" + std::string(200, '\xff'),
         "the movie's compressed data is damaged"},
        {"cut to 300 bytes", head('F', 4000) + std::string(292, 'x'), "the movie is cut short: 300 of its 4000 bytes"},
        {"header only", head('F', 40), "the movie is cut short: 8 of its 40 bytes"},
        {"compressed header only", head('C', 4000), "the movie is cut short: no frame header"},
        // What the header declares beyond a course movie: refused before any inflating.
        {"compressed, declaring 4 GiB", head('C', 0xFFFFFFFFu) + Zlib(std::string(1 << 20, '\0'), 9),
         "the movie declares 4294967295 bytes, more than a course movie can be (16 MiB at most)"},
        {"compressed, a byte over the limit", head('C', limit + 1) + Zlib(body, 9),
         "the movie declares 16777217 bytes, more than a course movie can be (16 MiB at most)"},
        {"LZMA, a byte over the limit", head('Z', limit + 1) + std::string(32, 'x'),
         "the movie declares 16777217 bytes, more than a course movie can be (16 MiB at most)"},
        {"plain, a byte over the limit", head('F', limit + 1) + std::string(32, 'x'),
         "the movie declares 16777217 bytes, more than a course movie can be (16 MiB at most)"},
        {"compressed, declaring the limit", head('C', limit) + Zlib(body, 9),
         "the movie is cut short: 1008 of its 16777216 bytes"},
        {"no movie", "<html>not a movie</html>\n", "not a Flash movie"},
        {"empty", "", "not a Flash movie"},
        {"short", "FWS", "not a Flash movie"},
    };
    TestFolder folder;
    for (const Row& row : rows) {
        // Each row overwrites the same m.swf, so each check sees only that row's bytes.
        folder.Put("m.swf", row.bytes);
        const std::string error = CPageFiles::CheckMovie(folder.Linux("m.swf"));
        // A cut whose length zlib decides: its start only.
        if (std::string(row.error) == "the movie is cut short: ")
            EXPECT_EQ(error.rfind(row.error, 0), 0u) << row.name << ": " << error;
        else
            EXPECT_EQ(error, row.error) << row.name;
        // What the page serves is checked on its header alone, for the length only.
        const bool tooLong = std::string(row.error).rfind("the movie declares ", 0) == 0;
        // CheckMovieLength reads the header only and reports just the too-long case; every other
        // row, damaged or not a movie, gives "" there.
        EXPECT_EQ(CPageFiles::CheckMovieLength(folder.Linux("m.swf")), tooLong ? row.error : "") << row.name;
    }
    // A missing file is an error for CheckMovie but passes CheckMovieLength, which finds no length
    // to refuse.
    EXPECT_EQ(CPageFiles::CheckMovie(folder.Linux("none.swf")), "no such movie file");
    EXPECT_EQ(CPageFiles::CheckMovieLength(folder.Linux("none.swf")), "");
}
