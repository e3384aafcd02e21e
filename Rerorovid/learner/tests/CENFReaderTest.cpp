/*
 * Tests CENFReader and the GetENFString and GetENFInt functions. They read keys from sections
 * grouped into blocks whose names are item numbers padded to three digits, such as {007} for item
 * 7. The reader keeps its selection in m_BlockLine, m_SectionLine and m_CurLine, and GetBlockCount
 * and SaveNumbered must leave that selection as it was. SaveNumbered writes the consecutive blocks
 * from 001 in a fixed layout that can be read back.
 */
#include <gtest/gtest.h>

#include <string>

#include "CENFReader.h"
#include "CException.h"
#include "TestFolder.h"

namespace {

// Holds blocks 001, 002, 004, 007 and 1000 but no 003, so a count of consecutive blocks from 001
// stops at 2 while later blocks can still be reached by number.
const char* const kExercises =
    "; exercises\r\n"
    "[Head]\r\n"
    "k=unnamed\r\n"
    "{001}\r\n"
    "[Type3]\r\n"
    "TEXT1=Un __ deux\r\n"
    "TEXT2=trois\r\n"
    "{002}\r\n"
    "[Type3]\r\n"
    "TEXT1=x\r\n"
    "[Type7]\r\n"
    "RECO=01\r\n"
    "{004}\r\n"
    "[Type3]\r\n"
    "TEXT1=y\r\n"
    "{007}\r\n"
    "[Type3]\r\n"
    "TEXT1=seven\r\n"
    "{1000}\r\n"
    "[Type3]\r\n"
    "TEXT1=thousand\r\n";

TEST(CENFReader, BlockValues)
{
    struct Case {
        const char* name;
        std::string text;
        int item;
        const char* section;
        const char* key;
        std::string expected;
        // The value GetENFInt must give: "01" reads as 1, and a missing value reads as 0.
        int expectedInt;
    } cases[] = {
        {"item 7 reads block 007", kExercises, 7, "Type3", "TEXT1", "seven", 0},
        {"item 1", kExercises, 1, "Type3", "TEXT2", "trois", 0},
        {"four-digit block", kExercises, 1000, "Type3", "TEXT1", "thousand", 0},
        {"a number with a leading zero", kExercises, 2, "Type7", "RECO", "01", 1},
        {"missing block", kExercises, 3, "Type3", "TEXT1", "", 0},
        {"missing section", kExercises, 1, "Type7", "RECO", "", 0},
        {"missing key", kExercises, 1, "Type3", "TEXT9", "", 0},
        {"block named 7 is not item 7", "{7}\r\n[Type3]\r\nTEXT1=bare\r\n", 7, "Type3", "TEXT1", "", 0},
    };
    TestFolder folder;
    for (const Case& c : cases) {
        // Every case rewrites the same file, so each read sees only that case's text.
        folder.Put("Type3.enf", c.text);
        EXPECT_EQ(std::string(GetENFString(folder.Win("Type3.enf"), c.item, c.section, c.key)), c.expected) << c.name;
        EXPECT_EQ(GetENFInt(folder.Win("Type3.enf"), c.item, c.section, c.key), c.expectedInt) << c.name;
        // The reader object must agree with the free functions for the same item.
        CENFReader reader(folder.Win("Type3.enf"));
        EXPECT_EQ(std::string(reader.GetBlockString(c.item, c.section, c.key)), c.expected) << c.name;
    }
}

TEST(CENFReader, MissingFile)
{
    TestFolder folder;
    EXPECT_EQ(std::string(GetENFString(folder.Win("none.enf"), 1, "Type3", "TEXT1")), "");
    EXPECT_EQ(GetENFInt(folder.Win("none.enf"), 1, "Type3", "TEXT1"), 0);
    // The free functions give "" and 0 for a missing file, but the constructor throws
    // CFileException.
    EXPECT_THROW(CENFReader reader(folder.Win("none.enf")), CFileException);
}

TEST(CENFReader, BlockCountKeepsTheSelection)
{
    struct Case {
        const char* name;
        std::string text;
        int expected;
    } cases[] = {
        {"blocks 001, 002, 004", kExercises, 2},
        {"no block 001", "{002}\r\n[A]\r\nk=v\r\n", 0},
        {"empty", "", 0},
        {"block 7 unpadded", "{001}\r\n{7}\r\n", 1},
    };
    TestFolder folder;
    for (const Case& c : cases) {
        folder.Put("x.enf", c.text);
        CENFReader reader(folder.Win("x.enf"));
        EXPECT_EQ(reader.GetBlockCount(), c.expected) << c.name;
    }
    folder.Put("x.enf", kExercises);
    CENFReader reader(folder.Win("x.enf"));
    ASSERT_TRUE(reader.SetBlock(2));
    ASSERT_TRUE(reader.SetSection("Type7"));
    // The three selection members are saved so the test can show that GetBlockCount leaves them
    // untouched.
    const LONG line = reader.m_CurLine, section = reader.m_SectionLine, block = reader.m_BlockLine;
    EXPECT_EQ(reader.GetBlockCount(), 2);
    EXPECT_EQ(reader.m_CurLine, line);
    EXPECT_EQ(reader.m_SectionLine, section);
    EXPECT_EQ(reader.m_BlockLine, block);
    // The reader is still on block 002, section Type7, after the count.
    EXPECT_EQ(std::string(reader.GetString("RECO")), "01");
    // Block 007 is reached by number although the count stopped at 2; SetBlockSection fails for
    // block 003 because it does not exist.
    EXPECT_TRUE(reader.SetBlockSection(7, "Type3"));
    EXPECT_FALSE(reader.SetBlockSection(3, "Type3"));
}

TEST(CENFReader, SaveNumbered)
{
    TestFolder folder;
    folder.Put("in.enf",
               "[Head]\r\nh=1\r\n{001}\r\n[A]\r\nk=v\r\nx=y\r\n[B]\r\nz=1\r\n{002}\r\n[A]\r\nk=w\r\n{004}\r\n[A]\r\nk=u\r\n");
    CENFReader reader(folder.Win("in.enf"));
    ASSERT_TRUE(reader.SetBlock(2));
    const LONG block = reader.m_BlockLine;
    ASSERT_TRUE(reader.SaveNumbered(folder.Win("out.enf")));
    // Only blocks 001 and 002 are written: the count stops at the missing 003, so block 004 and
    // the lines before {001} are dropped. The output uses LF endings with a separator comment
    // before each block.
    EXPECT_EQ(folder.Get("out.enf"),
              "\n\n;------------------------------------\n{001}\n"
              "\n[A]\nk=v\nx=y\n"
              "\n[B]\nz=1\n"
              "\n\n;------------------------------------\n{002}\n"
              "\n[A]\nk=w\n");
    EXPECT_EQ(reader.m_BlockLine, block);
    // The saved file reads back.
    EXPECT_EQ(std::string(GetENFString(folder.Win("out.enf"), 1, "B", "z")), "1");
    // A folder that does not exist: false, the selection kept.
    EXPECT_FALSE(reader.SaveNumbered(folder.Win("none\\out.enf")));
    EXPECT_EQ(reader.m_BlockLine, block);
}

}  // namespace
