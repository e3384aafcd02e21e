/*
 * Tests the export and merge of lesson packages. GeneratePackage copies the item files and lesson
 * tables of the requested lessons or videos from a content Diag folder into a package and writes
 * the set files LSD0 to LSD2. MergePackages copies a package into a content folder and writes
 * those sets there over the content's own. MakeContent lays out lesson 10023 at levels 1 and 2
 * with video 7, plus an item file of 10024 that has no table. Each failure is checked through the
 * exact text left in the errors string: the action, the path, then the cause in parentheses.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CLessonsData.h"
#include "CTTBDetailedData.h"
#include "FileFaults.h"
#include "TestFolder.h"

namespace {

using Names = std::vector<std::string>;

// A content folder with the files of lesson 10023 at level 2 (lesson and video 7) and at level 1.
void MakeContent(const TestFolder& folder)
{
    folder.MakeFolder("Diag");
    for (const char* name : {"AI210023000.dgn", "AI210023007.dgn", "AI110023000.dgn", "AI210024000.dgn"})
        folder.Put(std::string("Diag/") + name, std::string("\x03\0\0\0\0\0\0\0", 8));
    // Empty lesson tables, read whole when a set is made.
    CTTBDetailedData empty;
    for (const char* name : {"LDD210023000.ttb", "LDD210023007.ttb", "LDD110023000.ttb"})
        ASSERT_TRUE(empty.Save(folder.Win(std::string("Diag\\") + name)));
}

TEST(CLessonsDataPackage, GenerateCopiesEveryLevelAndVideoOfALesson)
{
    TestFolder source, package;
    MakeContent(source);
    CString errors = "before";
    // Lesson ids are five-digit numbers. On success, errors is left as it was, not cleared.
    EXPECT_TRUE(CLessonsData::GeneratePackage(0, nullptr, nullptr, source.Win(), {10023}, package.Win("p"), &errors));
    EXPECT_EQ(errors, CString("before"));
    // The level 1 and level 2 files of 10023 and those of its video all come along, while 10024's
    // item file is left out. The three set files are written next to them.
    EXPECT_EQ(package.List("p/Diag"),
              (Names{"AI110023000.dgn", "AI210023000.dgn", "AI210023007.dgn", "LDD110023000.ttb", "LDD210023000.ttb",
                     "LDD210023007.ttb", "LSD0.ttb", "LSD1.ttb", "LSD2.ttb"}));
}

TEST(CLessonsDataPackage, GenerateReportsWhatItCannotFindOrCopy)
{
    TestFolder source, package;
    MakeContent(source);
    const std::string src = std::string(source.Win().c_str()) + "\\Diag\\";
    const std::string dst = std::string(package.Win().c_str()) + "\\Diag\\";
    CString errors;
    EXPECT_FALSE(CLessonsData::GeneratePackage(0, nullptr, nullptr, source.Win(), {7, 5}, package.Win(), &errors));
    EXPECT_EQ(std::string(errors.c_str()),
              "\nDiag error : Cannot find : " + src + "AI??????005.dgn\n" + "\nDiag error : Cannot find : " + src +
                  "LDD??????005.ttb\n");
    // Video 7: the first match only.
    EXPECT_EQ(package.List("Diag"), (Names{"AI210023007.dgn", "LDD210023007.ttb"}));

    package.MakeFolder("Diag/AI210024000.dgn");
    errors = "";
    EXPECT_FALSE(CLessonsData::GeneratePackage(0, nullptr, nullptr, source.Win(), {10024}, package.Win(), &errors));
    EXPECT_EQ(std::string(errors.c_str()),
              "\nDiag error : Cannot copy : " + src + "AI210024000.dgn in " + dst + "AI210024000.dgn (Is a directory)\n" +
                  "\nDiag error : Cannot find : " + src + "LDD?10024???.ttb\n");
    // When errors occur, the set files are not written into the package.
    EXPECT_FALSE(package.Has("Diag/LSD0.ttb"));
}

TEST(CLessonsDataPackage, ADiagFolderNotMadeIsToldWithItsCause)
{
    // A file where the package's Diag folder goes: the folder is told, then each copy into it.
    TestFolder source, package;
    MakeContent(source);
    package.Put("Diag", "a file\n");
    const std::string src = std::string(source.Win().c_str()) + "\\Diag\\";
    const std::string dst = std::string(package.Win().c_str()) + "\\Diag\\";
    CString errors;
    EXPECT_FALSE(CLessonsData::GeneratePackage(0, nullptr, nullptr, source.Win(), {10023}, package.Win(), &errors));
    // The folder error comes first, then one copy error per file. Only the blocking file remains
    // in the package.
    std::string want = "\nDiag error : Cannot create : " + dst + " (File exists)\n";
    for (const char* name : {"AI110023000.dgn", "AI210023000.dgn", "AI210023007.dgn", "LDD110023000.ttb",
                             "LDD210023000.ttb", "LDD210023007.ttb"})
        want += "\nDiag error : Cannot copy : " + src + name + " in " + dst + name + " (Not a directory)\n";
    EXPECT_EQ(std::string(errors.c_str()), want);
    EXPECT_EQ(package.List(""), Names{"Diag"});
}

TEST(CLessonsDataPackage, MergeReplacesTheLessonSets)
{
    TestFolder source, package, content;
    MakeContent(source);
    CString errors;
    ASSERT_TRUE(CLessonsData::GeneratePackage(0, nullptr, nullptr, source.Win(), {10023}, package.Win(), &errors));
    content.MakeFolder("Diag");
    // Old sets in the content: LSD0 and LSD1 are replaced and LSD2 is added. LSD3, which the
    // package does not make, is kept as it was.
    for (const char* name : {"LSD0.ttb", "LSD1.ttb", "LSD3.ttb"}) content.Put(std::string("Diag/") + name, "old");
    EXPECT_TRUE(CLessonsData::MergePackages(nullptr, nullptr, package.Win(), content.Win(), &errors)) << errors.c_str();
    EXPECT_EQ(errors, CString(""));
    EXPECT_EQ(content.List("Diag"),
              (Names{"AI110023000.dgn", "AI210023000.dgn", "AI210023007.dgn", "LDD110023000.ttb", "LDD210023000.ttb",
                     "LDD210023007.ttb", "LSD0.ttb", "LSD1.ttb", "LSD2.ttb", "LSD3.ttb"}));
    EXPECT_EQ(content.Get("Diag/LSD3.ttb"), "old");
    EXPECT_NE(content.Get("Diag/LSD0.ttb"), "old");
}

TEST(CLessonsDataPackage, ADamagedLessonTableIsNamedAndLeftOut)
{
    // Lesson table 210023000 ends inside its first count: the sets are made
    // without it, and the export and the merge name it with the reason.
    TestFolder source, package, content;
    MakeContent(source);
    source.Put("Diag/LDD210023000.ttb", std::string("\x03\0\0\0\x05", 5));
    const std::string reason = " (the file ends early (truncated or damaged))\n";
    CString errors;
    // The export still copies every file, including the damaged table, and writes the sets. Only
    // the result and the message show the damage.
    EXPECT_FALSE(CLessonsData::GeneratePackage(0, nullptr, nullptr, source.Win(), {10023}, package.Win(), &errors));
    EXPECT_EQ(std::string(errors.c_str()), "\nDiag error : Cannot read : " + std::string(source.Win().c_str()) +
                                               "\\Diag\\LDD210023000.ttb" + reason);
    EXPECT_EQ(package.List("Diag"),
              (Names{"AI110023000.dgn", "AI210023000.dgn", "AI210023007.dgn", "LDD110023000.ttb", "LDD210023000.ttb",
                     "LDD210023007.ttb", "LSD0.ttb", "LSD1.ttb", "LSD2.ttb"}));

    errors = "";
    // The merge copies the damaged table into the content folder and then names it by its path
    // there. The sets are still written.
    EXPECT_FALSE(CLessonsData::MergePackages(nullptr, nullptr, package.Win(), content.Win(), &errors));
    EXPECT_EQ(std::string(errors.c_str()), "\nDiag error : Cannot read : " + std::string(content.Win().c_str()) +
                                               "\\Diag\\LDD210023000.ttb" + reason);
    EXPECT_TRUE(content.Has("Diag/LSD0.ttb"));
}

TEST(CLessonsDataPackage, AnUnwritableSetIsReported)
{
    // The content already holds the lessons; the package is empty; no file can be written.
    TestFolder package, content;
    MakeContent(content);
    package.MakeFolder("Diag");
    CString errors;
    // From here on every file write fails. Writing is turned back on before any check, so later
    // tests can write.
    FileFaults::FailWritesAfter(0);
    const bool ok = CLessonsData::MergePackages(nullptr, nullptr, package.Win(), content.Win(), &errors);
    FileFaults::Off();
    EXPECT_FALSE(ok);
    // Each set file is named, with the cause of its save.
    const std::string diag = std::string(content.Win().c_str()) + "\\Diag\\";
    std::string want;
    // Each of the three sets is tried and named, and none is left in the content folder.
    for (const char* name : {"LSD0.ttb", "LSD1.ttb", "LSD2.ttb"})
        want += "\nDiag error : Cannot create lessonSetData : " + diag + name + " (No space left on device)\n";
    EXPECT_EQ(std::string(errors.c_str()), want);
    EXPECT_FALSE(content.Has("Diag/LSD0.ttb"));
}

}  // namespace
