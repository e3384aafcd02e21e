/*
 * Tests CExtendedINIFile, whose text is cut into blocks by lines of the form {name}, each block
 * holding INI sections; the lines before the first block line form the unnamed block "". EdgeCases
 * runs each lambda on a fresh file loaded from its text, with m_Default set to "!!!", and compares
 * one string built from results, lines and Where positions. Files saves normalized text, reads
 * keys through the static helpers and checks that a failed save leaves the file as it was.
 * IndexAgreesWithTheWalk compares random edits against the reference walk.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CException.h"
#include "CExtendedINIFile.h"
#include "IniReference.h"
#include "ProfileTestSupport.h"

namespace {

// Ends each text with "|", so an empty array gives "" and the texts "a" and "b" give "a|b|".
std::string Join(const CStringArray& a)
{
    std::string out;
    for (const CString& s : a) out += s.str() + "|";
    return out;
}

// Checks that m_LineCount still matches the array before joining, so any edit that changes the
// lines must keep both in step.
std::string Lines(const CExtendedINIFile& ini)
{
    EXPECT_EQ(ini.m_LineCount, ini.m_Lines.GetSize());
    return Join(ini.m_Lines);
}

std::string Bool(bool b) { return b ? "true" : "false"; }

// Gives "current,section,block" line numbers; after SetBlock("B") on kBlocks this is "10,0,10".
std::string Where(const CExtendedINIFile& f)
{
    return std::to_string(f.m_CurLine) + "," + std::to_string(f.m_SectionLine) + "," + std::to_string(f.m_BlockLine);
}

// Line numbers:      0    1     2       3    4     5       6    7     8    9     10             11   12
const char kBlocks[] = "[S]\nk=u\n{001}\n[T]\nk=1\n{002}\n[T]\nk=2\n[U]\nx=9\n{B} ;comment\n[T]\nk=3";

}  // namespace

TEST(CExtendedINIFile, EdgeCases)
{
    struct Case {
        const char* name;
        const char* text;
        std::function<std::string(CExtendedINIFile&)> run;
        std::string want;
    };
    const Case cases[] = {
        {"a missing block gives the empty text under a sentinel", kBlocks,
         [](CExtendedINIFile& f) { return "[" + f.GetBlockString("009", "T", "k").str() + "]"; }, "[]"},
        {"a missing section gives the empty text", kBlocks,
         [](CExtendedINIFile& f) { return "[" + f.GetBlockString("001", "Z", "k").str() + "]"; }, "[]"},
        {"a missing key gives m_Default", kBlocks,
         [](CExtendedINIFile& f) { return f.GetBlockString("001", "T", "z").str(); }, "!!!"},
        {"each block's own section", kBlocks,
         [](CExtendedINIFile& f) {
             // Names match in any letter case, and a trailing comment does not hide block {B}, so
             // the four reads give 2, 1, 3 and u from the unnamed block: "213u".
             std::string out = f.GetBlockString("002", "T", "k").str();
             out += f.GetBlockString("001", "t", "K").str();
             out += f.GetBlockString("b", "T", "k").str();
             return out + f.GetBlockString("", "S", "k").str();
         },
         "213u"},
        {"a section of another block is not found", kBlocks,
         [](CExtendedINIFile& f) {
             std::string out = "[" + f.GetBlockString("", "T", "k").str() + "]";
             return out + f.GetBlockString("001", "T", "x").str();
         },
         "[]!!!"},
        {"a block line with a comment is found, also as the current line, but not listed", kBlocks,
         [](CExtendedINIFile& f) {
             CStringArray names;
             f.GetBlockNames(names);
             const bool first = f.SetBlock("B");
             const bool again = f.SetBlock("B");
             return Bool(first) + Bool(again) + " " + Where(f) + " " + Join(names);
         },
         "truetrue 10,0,10 001|002|"},
        {"a block look-up wraps around", kBlocks,
         [](CExtendedINIFile& f) {
             f.SetBlock("002");
             const bool found = f.SetBlock("001");
             const bool missing = f.SetBlock("00");
             return Bool(found) + Bool(missing) + Bool(f.m_BlockFound) + " " + Where(f);
         },
         "truefalsefalse 2,0,2"},
        {"section names of the current block", kBlocks,
         [](CExtendedINIFile& f) {
             // With no block set, the names come from the unnamed block, S. After SetBlock("002")
             // the names of that block, T and U, follow in the same array.
             CStringArray names;
             f.GetSectionNames(names);
             f.SetBlock("002");
             f.GetSectionNames(names);
             return Join(names);
         },
         "S|T|U|"},
        {"GetBlockSectionNames gives the indexes back", kBlocks,
         [](CExtendedINIFile& f) {
             // The selection made here, 001 and T, must come back unchanged after look-ups of
             // other blocks, whether found or not.
             f.SetBlockSection("001", "T");
             const std::string before = Where(f);
             CStringArray names;
             const bool found = f.GetBlockSectionNames("002", names);
             // A missing block returns false and leaves names as the found call made it, holding T
             // and U of block 002.
             const bool missing = f.GetBlockSectionNames("009", names);
             return Bool(found) + Bool(missing) + " " + Join(names) + " " + Bool(before == Where(f));
         },
         "truefalse T|U| true"},
        {"GetBlockSectionKeys gives the indexes back", kBlocks,
         [](CExtendedINIFile& f) {
             f.SetBlockSection("001", "T");
             const std::string before = Where(f);
             CStringArray keys;
             std::string out = Bool(f.GetBlockSectionKeys("002", "U", keys));
             // A missing block, or a missing section in a found block, returns false and leaves
             // keys holding only x.
             out += Bool(f.GetBlockSectionKeys("009", "U", keys));
             out += Bool(f.GetBlockSectionKeys("002", "Z", keys));
             return out + " " + Join(keys) + " " + Bool(before == Where(f));
         },
         "truefalsefalse x| true"},
        {"a new key of a block's last section goes before the next block line", kBlocks,
         [](CExtendedINIFile& f) {
             const bool ok = f.SetBlockString("001", "T", "n", "v");
             return Bool(ok) + " " + Lines(f);
         },
         "true [S]|k=u|{001}|[T]|k=1|n=v|{002}|[T]|k=2|[U]|x=9|{B} ;comment|[T]|k=3|"},
        {"deleting a block's last section keeps the next block line", kBlocks,
         [](CExtendedINIFile& f) {
             const bool ok = f.DeleteBlockSection("001", "T");
             return Bool(ok) + " " + Lines(f);
         },
         "true [S]|k=u|{001}|{002}|[T]|k=2|[U]|x=9|{B} ;comment|[T]|k=3|"},
        {"a new section ends its block", kBlocks,
         [](CExtendedINIFile& f) {
             const bool ok = f.AddBlockSection("001", "V");
             return Bool(ok) + " " + Where(f) + " " + Lines(f);
         },
         "true 5,5,2 [S]|k=u|{001}|[T]|k=1|[V]|{002}|[T]|k=2|[U]|x=9|{B} ;comment|[T]|k=3|"},
        {"a section added in the unnamed block goes before the first block line", kBlocks,
         [](CExtendedINIFile& f) {
             f.SetBlock("");
             const bool ok = f.AddSectionInBlock("New");
             return Bool(ok) + " " + Lines(f);
         },
         "true [S]|k=u|[New]|{001}|[T]|k=1|{002}|[T]|k=2|[U]|x=9|{B} ;comment|[T]|k=3|"},
        {"a file opening with a block has an empty unnamed block", "{A}\n[S]\nk=v",
         [](CExtendedINIFile& f) {
             // The unnamed block here has no lines, so S is not in it. Adding k=w puts [S] and k=w
             // above {A}, and block A still reads v.
             std::string out = "[" + f.GetBlockString("", "S", "k").str() + "] ";
             out += Bool(f.SetSectionStringInBlock("S", "k", "w"));
             return out + " " + Lines(f) + " " + f.GetBlockString("A", "S", "k").str();
         },
         "[] true [S]|k=w|{A}|[S]|k=v| v"},
        {"AddBlock", kBlocks,
         [](CExtendedINIFile& f) {
             std::string out = Bool(f.AddBlock("002"));
             out += " " + Where(f);
             out += " " + Bool(f.AddBlock("003"));
             out += " " + Where(f);
             out += " " + Bool(f.AddBlock(""));
             return out + " " + Bool(f.m_BlockFound);
         },
         "false 5,0,5 true 13,0,13 false true"},
        {"edits need a selected block", kBlocks,
         [](CExtendedINIFile& f) {
             // SetBlock of a missing name leaves no block selected, so every edit inside a block
             // refuses.
             f.SetBlock("none");
             std::string out = Bool(f.SetSectionStringInBlock("T", "k", "v"));
             out += Bool(f.DeleteSectionInBlock("T"));
             return out + Bool(f.DeleteSectionKeyInBlock("T", "k"));
         },
         "falsefalsefalse"},
        {"DeleteBlockSectionKey", kBlocks,
         [](CExtendedINIFile& f) {
             // x is removed from block 002's section U; the second delete, and one in missing
             // block 009, return false.
             std::string out = Bool(f.DeleteBlockSectionKey("002", "U", "x"));
             out += Bool(f.DeleteBlockSectionKey("002", "U", "x"));
             out += Bool(f.DeleteBlockSectionKey("009", "U", "x"));
             return out + " " + Lines(f);
         },
         "truefalsefalse [S]|k=u|{001}|[T]|k=1|{002}|[T]|k=2|[U]|{B} ;comment|[T]|k=3|"},
        {"DeleteBlock of a named block", kBlocks,
         [](CExtendedINIFile& f) {
             const bool ok = f.DeleteBlock("002");
             return Bool(ok) + Bool(f.m_BlockFound) + Bool(f.m_SectionFound) + " " + Lines(f);
         },
         "truefalsefalse [S]|k=u|{001}|[T]|k=1|{B} ;comment|[T]|k=3|"},
        {"DeleteBlock of the unnamed block", "x\n[S]\n{A}\n[T]",
         [](CExtendedINIFile& f) {
             // Deleting the unnamed block removes x and [S] above {A}. The lines are read before
             // DeleteBlock("Z"), which returns false.
             const bool ok = f.DeleteBlock("");
             const std::string lines = Lines(f);
             return Bool(ok) + " " + lines + Bool(f.DeleteBlock("Z"));
         },
         "true {A}|[T]|false"},
        {"line breaks are refused", kBlocks,
         [](CExtendedINIFile& f) {
             // A CR or LF in a block, section, key or value refuses each edit, and the file keeps
             // its 13 lines.
             std::string out = Bool(f.SetBlockString("X\n", "T", "k", "v"));
             out += Bool(f.SetBlockString("001", "T", "k", "a\rb"));
             out += Bool(f.AddBlock("a\nb")) + Bool(f.AddBlockSection("001", "a\nb"));
             out += Bool(f.AddSectionInBlock("c\r"));
             return out + " " + std::to_string(f.m_LineCount);
         },
         "falsefalsefalsefalsefalse 13"},
        {"SkipToNextBlock", kBlocks,
         [](CExtendedINIFile& f) {
             std::string out;
             // Each call moves the cursor to the next block line (2, 5, 10) and, past the last
             // one, to m_LineCount, 13.
             for (int i = 0; i < 4; ++i) {
                 f.SkipToNextBlock();
                 out += std::to_string(f.m_CurLine) + " ";
             }
             return out;
         },
         "2 5 10 13 "},
        // The key walk starts on the block line after SetBlock: a key never matches it.
        {"a key shaped like the block line is not found", "{b}=\n[s]\nk=v",
         [](CExtendedINIFile& f) {
             f.SetBlockSection("b", "s");
             f.SetBlock("b");
             const std::string got = f.GetString("{b}").str();
             const bool deleted = f.DeleteKey("{b}");
             const std::string k = f.GetString("k").str();
             return got + " " + Bool(deleted) + " " + k + " " + Lines(f);
         },
         "!!! false v {b}=|[s]|k=v|"},
        {"nor the section's header inside a block", "{b}\n[s]=\nk=v",
         [](CExtendedINIFile& f) {
             // The header "[s]=" is not taken as a key, so it stays and k still reads v.
             f.SetBlockSection("b", "s");
             const bool deleted = f.DeleteKey("[s]");
             const std::string k = f.GetString("k").str();
             return Bool(deleted) + " " + k + " " + Lines(f);
         },
         "false v {b}|[s]=|k=v|"},
        // Found by fuzzing: the walk from the end of the lines starts over on
        // line 0, above the section; the header moves up and stays selected.
        {"a key removed above the section", "=x\ny",
         [](CExtendedINIFile& f) {
             f.AddSectionInBlock("a");
             f.AddSectionInBlock("b");
             f.SkipToNextBlock();
             const bool deleted = f.DeleteKey("");
             return Bool(deleted) + " " + Bool(f.m_SectionFound) + " " + std::to_string(f.m_SectionLine) + " " +
                    Lines(f);
         },
         "true true 2 y|[a]|[b]|"},
        {"a section removed above the block keeps the block selected", "[u]\nk=1\n{b}\n[s]\nx=2",
         [](CExtendedINIFile& f) {
             f.SetBlock("b");
             f.m_CurLine = 0;  // a look-up that starts above the block
             const bool deleted = f.DeleteSectionInBlock("u");
             CStringArray names;
             f.GetSectionNames(names);
             const std::string x = f.GetBlockString("b", "s", "x").str();
             return Bool(deleted) + " " + std::to_string(f.m_BlockLine) + " " + Join(names) + " " + x;
         },
         "true 0 s| 2"},
        {"a line inserted above the block moves it", "[u]\n{b}\n[s]\nx=2",
         [](CExtendedINIFile& f) {
             f.SetSection("u");
             f.SetBlock("b");
             f.m_CurLine = 0;  // the key goes to the end of section u, above the block
             const bool set = f.SetString("k", "1");
             CStringArray names;
             f.GetSectionNames(names);
             return Bool(set) + " " + std::to_string(f.m_BlockLine) + " " + Join(names) + " " + Lines(f);
         },
         "true 2 s| [u]|k=1|{b}|[s]|x=2|"},
    };
    for (const Case& c : cases) {
        CExtendedINIFile ini;
        // m_Default is "!!!", so a key that is not found shows as that text and can be told apart
        // from a found empty value.
        ini.m_Default = "!!!";
        ini.SetText(c.text);
        EXPECT_EQ(c.run(ini), c.want) << c.name;
    }
}

TEST(CExtendedINIFile, Files)
{
    TestFolder folder;
    struct Row {
        const char* name;
        std::string file;
        std::string want;
    };
    const Row rows[] = {
        {"a file opening with a block", "{B}\r\n[S]\r\nk=v\r\n", "\r\n\r\n{B}\r\n\r\n[S]\r\nk=v\r\n"},
        {"the unnamed block, then each block",
         "; x\r\n[S]\r\nk=u\r\n{001}\r\n[T]\r\n; c\r\nk = 1\r\n{002}\r\n[T]\r\nk=2\r\n",
         "\r\n[S]\r\nk=u\r\n\r\n\r\n{001}\r\n\r\n[T]\r\nk =1\r\n\r\n\r\n{002}\r\n\r\n[T]\r\nk=2\r\n"},
        {"blocks of one name each under their own line", "{A}\r\n[T]\r\nk=1\r\n{A}\r\n[T]\r\nk=2\r\n",
         "\r\n\r\n{A}\r\n\r\n[T]\r\nk=1\r\n\r\n\r\n{A}\r\n\r\n[T]\r\nk=2\r\n"},
    };
    // Each row loads through the constructor, selects 002 and T (only the second row has them) and
    // saves. The expected text drops comments, puts two blank lines before each block line and one
    // before each section header, and writes "k = 1" as "k =1".
    for (const Row& r : rows) {
        folder.Put("in.ini", r.file);
        CExtendedINIFile ini(folder.Win("in.ini").c_str());
        ini.SetBlockSection("002", "T");
        const std::string before = Where(ini);
        const bool blockFound = ini.m_BlockFound, sectionFound = ini.m_SectionFound;
        EXPECT_TRUE(ini.SaveNormalized(folder.Win("out.ini").c_str())) << r.name;
        EXPECT_EQ(folder.Get("out.ini"), r.want) << r.name;
        // Saving leaves the positions and both found flags as they were.
        EXPECT_EQ(Where(ini), before) << r.name;
        EXPECT_EQ(ini.m_BlockFound, blockFound) << r.name;
        EXPECT_EQ(ini.m_SectionFound, sectionFound) << r.name;
    }

    folder.Put("items.enf", "{001}\r\n[Type3]\r\nn=12\r\ne=\r\n");
    const std::string items = folder.Win("items.enf");
    struct Read {
        const char* name;
        std::string path;
        const char* block;
        const char* section;
        const char* key;
        const char* text;
        LONG number;
    };
    // Section and key names match in any letter case. Every miss, including a file that does not
    // exist, reads as the empty text and 0, while the constructor throws for that file.
    const Read reads[] = {
        {"present", items, "001", "type3", "N", "12", 12},
        {"empty value", items, "001", "Type3", "e", "", 0},
        {"missing key", items, "001", "Type3", "x", "", 0},
        {"missing section", items, "001", "Type4", "n", "", 0},
        {"missing block", items, "002", "Type3", "n", "", 0},
        {"missing file", folder.Win("none.enf"), "001", "Type3", "n", "", 0},
    };
    for (const Read& r : reads) {
        EXPECT_EQ(CExtendedINIFile::ReadBlockString(r.path.c_str(), r.block, r.section, r.key).str(), r.text) << r.name;
        EXPECT_EQ(CExtendedINIFile::ReadBlockInt(r.path.c_str(), r.block, r.section, r.key), r.number) << r.name;
    }
    EXPECT_THROW(CExtendedINIFile(folder.Win("none.enf").c_str()), CFileException);

    // With writes made to fail, SaveNormalized over the same file returns false, and the file
    // keeps its old bytes.
    FileFaults::FailWritesAfter(4);
    CExtendedINIFile ini(items.c_str());
    EXPECT_FALSE(ini.SaveNormalized(items.c_str()));
    FileFaults::Off();
    EXPECT_EQ(folder.Get("items.enf"), "{001}\r\n[Type3]\r\nn=12\r\ne=\r\n");
}

// Random block, section and key edits and look-ups on the file and on the
// plain walk of IniReference.h: every result, the lines and the selection
// agree at every step, on small files, on larger ones and with names longer
// than the 8-byte words the index folds and compares.
TEST(CExtendedINIFile, IndexAgreesWithTheWalk)
{
    struct Row {
        const char* name;
        unsigned seeds, lines;
        int steps;
        bool longNames;
    };
    // 400 seeds of 24-line files with 120 steps, 3 seeds of 2000-line files with 800 steps, and
    // 200 seeds with names longer than a word.
    const Row rows[] = {{"small files", 400, 24, 120, false},
                        {"larger files", 3, 2000, 800, false},
                        {"names longer than a word", 200, 24, 120, true}};
    // Differ returns the empty text when the file and the walk agree, and a description otherwise.
    // The first failing seed stops its row, so each row shows at most one difference.
    for (const Row& row : rows)
        for (unsigned seed = 1; seed <= row.seeds; ++seed) {
            const std::string diff = inireference::Differ(true, seed, row.lines, row.steps, row.longNames);
            EXPECT_EQ(diff, "") << row.name;
            if (!diff.empty()) break;
        }
}
