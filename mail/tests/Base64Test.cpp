/*
 * Tests the mail library's base64 encoder and decoder with gtest: the encoder's line layout, pads,
 * blanks and bad characters on decode, refusal to write past the buffer, round trips for lengths 0
 * to 299, and the file helpers. The Encode and Decode helpers wrap the library calls and check
 * their side effects too: the output string must be fully replaced, and no byte may change past
 * the count decoded. Bytes makes repeatable data from a length and a seed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base64.h"
#include "MailTestSupport.h"

namespace {

std::string Bytes(size_t n, unsigned seed = 7)
{
    std::string s(n, '\0');
    // Mixes the index, the seed and index/8, masked to 0..255, so the same arguments always give
    // the same string and nearby lengths and seeds differ.
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + seed * 17 + (i >> 3)) & 0xFF);
    return s;
}

std::string Encode(const std::string& bytes)
{
    // Starts with text, so the tests see that Base64Encode replaces the output even for empty
    // input.
    CString out("garbage");
    EXPECT_TRUE(Base64Encode(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()), out));
    return out.str();
}

// Decoded bytes, the result, and whether the buffer behind the capacity
// stayed untouched.
struct Decoded {
    std::string bytes;
    bool ok;
};

Decoded Decode(const std::string& text, size_t capacity)
{
    // Adds 16 guard bytes of 0xAA beyond capacity and starts count at a stray value, so a stray
    // write or a count left unset shows up.
    std::vector<BYTE> buffer(capacity + 16, 0xAA);
    DWORD count = 12345;
    const bool ok = Base64Decode(text.c_str(), buffer.data(), static_cast<DWORD>(capacity), count);
    for (size_t i = count; i < buffer.size(); ++i)
        if (buffer[i] != 0xAA) ADD_FAILURE() << "written past the bytes decoded: " << text;
    return {std::string(reinterpret_cast<const char*>(buffer.data()), count), ok};
}

// The bytes' base64 wrapped into lines of width, joined by separator.
std::string Wrap(const std::string& text, size_t width, const std::string& separator)
{
    std::string out;
    for (size_t at = 0; at < text.size(); at += width) {
        if (at) out += separator;
        out += text.substr(at, width);
    }
    return out;
}

std::string Unwrapped(const std::string& encoded)
{
    std::string out;
    for (char c : encoded)
        if (c != '\r' && c != '\n') out += c;
    return out;
}

}  // namespace

TEST(Base64, EncoderLayout)
{
    // 54 bytes make 54 / 3 * 4 = 72 digits, the width of a full encoder line.
    const std::string line72 = Unwrapped(Encode(Bytes(54)));
    struct Case {
        const char* name;
        std::string bytes;
        std::string want;
    };
    const Case cases[] = {
        {"0 bytes: nothing", "", ""},
        {"1 byte: two pads", "A", "QQ==\r\n"},
        {"2 bytes: one pad", "AB", "QUI=\r\n"},
        {"3 bytes", "ABC", "QUJD\r\n"},
        {"54 bytes: one line of 72", Bytes(54), line72 + "\r\n"},
        {"55 bytes: the line, then two digits and two pads", Bytes(55),
         line72 + "\r\n" + Unwrapped(Encode(Bytes(55))).substr(72) + "\r\n"},
        {"108 bytes: two whole lines", Bytes(108), Wrap(Unwrapped(Encode(Bytes(108))), 72, "\r\n") + "\r\n"},
        {"53 bytes: one line ending in a pad", Bytes(53), Unwrapped(Encode(Bytes(53))) + "\r\n"},
    };
    for (const Case& c : cases) {
        const std::string got = Encode(c.bytes);
        EXPECT_EQ(got, c.want) << c.name;
        // Every line 72 characters but the last; the text ends in CR LF.
        const auto lines = MailLogLines(got);
        for (size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 72u) << c.name;
        if (!got.empty()) {
            EXPECT_EQ(got.substr(got.size() - 2), "\r\n") << c.name;
        }
    }
    EXPECT_EQ(line72.size(), 72u);
    // Bytes 0 to 53 end on a group boundary, so byte 54's two digits equal those of encoding it
    // alone, followed by two pads.
    EXPECT_EQ(Unwrapped(Encode(Bytes(55))).substr(72, 2), Unwrapped(Encode(Bytes(55).substr(54))).substr(0, 2));
    EXPECT_EQ(Unwrapped(Encode(Bytes(55))).substr(74), "==");
}

TEST(Base64, DecoderCases)
{
    const std::string big = Bytes(1000, 3);
    const std::string encoded = Encode(big);
    const std::string flat = Unwrapped(encoded);
    struct Case {
        const char* name;
        std::string text;
        std::string want;
        bool ok;
    };
    // Per these cases, the decoder skips blanks, tabs and line ends, drops a final group of two
    // digits with no pads, and stops at the first pad group. Any other character is skipped too,
    // but the result is then false.
    const Case cases[] = {
        {"empty", "", "", true},
        {"four digits", "QUJD", "ABC", true},
        {"three digits and a pad", "QUI=", "AB", true},
        {"two digits and two pads", "QQ==", "A", true},
        {"two digits alone give nothing", "QQ", "", true},
        {"two digits at the end give nothing", "QUJDQQ", "ABC", true},
        {"a pad ends the data", "QQ==QUJD", "A", true},
        {"a lone pad group gives nothing", "A===", "", true},
        {"blanks and tabs between digits", " Q U\tJD\r\nQ U J D ", "ABCABC", true},
        {"a star inside: the bytes around it, false", "QU*JDQUJD", "ABCABC", false},
        {"a star at the end", "QUJD*", "ABC", false},
        {"a NUL-free high byte", "QUJD\xC3QUJD", "ABCABC", false},
        {"our own lines", encoded, big, true},
        {"unwrapped", flat, big, true},
        {"wrapped at 10 by LF", Wrap(flat, 10, "\n"), big, true},
        {"wrapped at 76 by CR LF", Wrap(flat, 76, "\r\n"), big, true},
        {"wrapped at 10 by blanks", Wrap(flat, 10, " "), big, true},
        {"wrapped at 7 by CR LF", Wrap(flat, 7, "\r\n") + "\r\n", big, true},
    };
    for (const Case& c : cases) {
        // Each case gets exactly the capacity that Base64DecodedCapacity reports for the text's
        // length.
        const Decoded d = Decode(c.text, Base64DecodedCapacity(c.text.size()));
        EXPECT_EQ(d.bytes, c.want) << c.name;
        EXPECT_EQ(d.ok, c.ok) << c.name;
    }
}

TEST(Base64, CapacityTooSmallWritesNothing)
{
    for (const std::string text : {"QUJD", "QUJDQUI=", "QUJDQQ==\r\n"}) {
        // exact counts every character, line ends too: "QUJDQQ==\r\n" has 10, so exact is 13 / 4 *
        // 3 = 9, though it decodes to 4 bytes.
        const size_t exact = (text.size() + 3) / 4 * 3;
        std::vector<BYTE> buffer(exact + 8, 0xAA);
        DWORD count = 99;
        // One byte less than exact must fail before any write, leaving count 0 and every guard
        // byte untouched.
        EXPECT_FALSE(Base64Decode(text.c_str(), buffer.data(), static_cast<DWORD>(exact - 1), count)) << text;
        EXPECT_EQ(count, 0u) << text;
        EXPECT_EQ(buffer, std::vector<BYTE>(exact + 8, 0xAA)) << text;
        EXPECT_TRUE(Base64Decode(text.c_str(), buffer.data(), static_cast<DWORD>(exact), count)) << text;
    }
}

TEST(Base64, RoundTripOfEveryLength)
{
    // Every length from 0 to 299, each with its own seed, covers every remainder mod 3 and several
    // full lines.
    for (size_t n = 0; n < 300; ++n) {
        const std::string bytes = Bytes(n, static_cast<unsigned>(n));
        const Decoded d = Decode(Encode(bytes), Base64DecodedCapacity(Encode(bytes).size()));
        EXPECT_TRUE(d.ok) << n;
        EXPECT_EQ(d.bytes, bytes) << n;
    }
}

TEST(Base64, Files)
{
    MailSandbox box;
    const TestFolder& t = box.Folder();
    const std::string bytes = Bytes(5000);
    t.Put("data.bin", bytes);
    t.Put("empty.bin", "");
    t.Put("old.bin", "old bytes");
    t.MakeFolder("folder");

    struct EncodeCase {
        const char* name;
        std::string rel;
        bool ok;
        std::string want;
    };
    // Encoding an empty file fails and leaves the output empty, as does a missing file or a
    // folder.
    const EncodeCase encodes[] = {
        {"a file", "data.bin", true, Encode(bytes)},
        {"an empty file", "empty.bin", false, ""},
        {"a missing file", "missing.bin", false, ""},
        {"a folder", "folder", false, ""},
    };
    for (const EncodeCase& c : encodes) {
        CString out("garbage");
        EXPECT_EQ(Base64EncodeFile(t.Win(c.rel), out), c.ok) << c.name;
        EXPECT_EQ(out.str(), c.want) << c.name;
    }

    // Snapshot taken before the refused decodes, so each one can be checked for leaving the folder
    // exactly as it was.
    const auto before = MailFolderFiles(t);
    struct DecodeCase {
        const char* name;
        std::string text;
        std::string rel;
    };
    const DecodeCase refused[] = {
        {"a star: no file", "QUJD*", "new.bin"},
        {"a star: the old file stays", "QUJD*", "old.bin"},
        {"a missing folder", "QUJD", "missing\\new.bin"},
        {"a folder in the way", "QUJD", "folder"},
    };
    for (const DecodeCase& c : refused) {
        EXPECT_FALSE(Base64DecodeToFile(c.text.c_str(), t.Win(c.rel))) << c.name;
        EXPECT_EQ(MailFolderFiles(t), before) << c.name;
    }
    EXPECT_TRUE(Base64DecodeToFile(Encode(bytes).c_str(), t.Win("new.bin")));
    EXPECT_EQ(t.Get("new.bin"), bytes);
    // Decoding onto an existing file replaces its bytes completely.
    EXPECT_TRUE(Base64DecodeToFile("QUJD", t.Win("old.bin")));
    EXPECT_EQ(t.Get("old.bin"), "ABC");
    // An empty text decodes to an empty file and succeeds, unlike encoding an empty file.
    EXPECT_TRUE(Base64DecodeToFile("", t.Win("zero.bin")));
    EXPECT_EQ(t.Get("zero.bin"), "");
}
