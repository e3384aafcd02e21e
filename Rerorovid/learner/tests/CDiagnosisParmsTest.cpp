/*
 * Tests CDiagnosisParms, which holds numbered parameters, each with a name, a minimum, a maximum
 * and a type, and loads them from Paramtrs.dgn in a folder. When loading, it clamps values into
 * range and rewrites the file as CR LF lines under one [Keys] section when it changed or added a
 * value. LoadHeld checks a file without touching it and records a failure cause. After a refused
 * file, Load keeps the defaults, so Save and SetAndSaveVal fail. KeysFile builds test files from
 * the default lines, and Values and Defaults compare every held value in one check.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CDiagnosisParms.h"
#include "FailureCause.h"
#include "FileFaults.h"
#include "TestFolder.h"

namespace {

using P = CDiagnosisParms;

// The 36 stored keys at their defaults, as a new file holds them.
const char* const kDefaultKeys[] = {
    "GoodOnAvailablePct=75",       "BadContextFormsPct=30",        "GoodContextFormsPct=50",
    "BadKeywordsPct=30",           "GoodKeywordsPct=50",           "SpeechRecoLevel=3",
    "ListSizeMinForCrossWord=20",  "GoodWordCountMinForPhoneme=3", "Coef_EE_ORTHO=20",
    "Coef_EE_SEM=15",              "Coef_CE=48",                   "Coef_EO_PRON=53",
    "Coef_EO_SEM=0",               "Coef_CO=30",                   "Coef_EE_GR=16",
    "Coef_CE_GR=18",               "Coef_EO_GR=0",                 "Coef_CO_GR=5",
    "NotionCountMinForSemFam=15",  "NotionCountMinForGramCat=2",   "NotionCountMinForLevelLex=15",
    "NotionCountMinForLevelGram=2", "LastWorkListActive=0",        "LastWorkListAutoReset=1",
    "ExpectedWorkListActive=0",    "ExpectedWorkListAutoReset=1",  "TraceLevel=1",
    "TraceAutoReset=0",            "LastLessonNum=0",              "LastLessonLanguage=0",
    "MaxDoneCountForOneExo=3",     "MaxDoneCountForOneDialog=4",   "MaxDoneCountForOneWordX=6",
    "FileStorageFrequency=0",      "ProposeLibraryActivities=0",   "ExerciceCountForRichAct=3",
};

// The file of the defaults with one key's line replaced, lines ended by eol.
std::string KeysFile(const std::string& eol, const std::string& key = "", const std::string& line = "")
{
    // Every file starts with the section line and puts each default entry on its own line ended by
    // eol, so KeysFile("\n") gives LF lines and KeysFile("\r\n") gives the CR LF form a write
    // produces.
    std::string text = "[Keys]" + eol;
    for (const char* entry : kDefaultKeys) {
        const std::string e(entry);
        // The match is on the key followed by "=", so key "Coef_CE" replaces "Coef_CE=48" but not
        // "Coef_CE_GR=18". A replacement may itself hold a line break and so add lines.
        text += (!key.empty() && e.compare(0, key.size() + 1, key + "=") == 0 ? line : e) + eol;
    }
    return text;
}

std::vector<unsigned> Values(const CDiagnosisParms& parms)
{
    std::vector<unsigned> values;
    // Reads every id from 0 to kCount - 1, internal ones included, so one comparison covers both
    // the file keys and the keys Load never reads.
    for (int i = 0; i < P::kCount; ++i) values.push_back(parms.GetVal(P::PARM_ID(i)));
    return values;
}

// A new object without Load holds the defaults that a missing file is written with.
std::vector<unsigned> Defaults() { return Values(CDiagnosisParms()); }

}  // namespace

TEST(CDiagnosisParms, NewFileHoldsTheStoredKeysAtTheirDefaults)
{
    TestFolder dir;
    CDiagnosisParms parms;
    // Set before Load, so the checks below show Load replacing a held value with the default when
    // no file exists yet.
    parms.SetVal(P::GoodOnAvailablePct, 60);
    EXPECT_TRUE(parms.Load(dir.WinFolder()));
    // The missing file is created with CR LF lines, exactly the text of KeysFile("\r\n").
    EXPECT_EQ(dir.Get("Paramtrs.dgn"), KeysFile("\r\n"));
    EXPECT_EQ(Values(parms), Defaults());
    // GetFolder returns the folder exactly as it was passed to Load.
    EXPECT_EQ(parms.GetFolder(), dir.WinFolder());
    // The internal ones are not in the file.
    for (P::PARM_ID id : {P::RelevantNumberOfItem, P::GoodOnTestedPct, P::VoiceSpeed, P::NbBadAnswersInDialog,
                          P::NbBadAnswersInType9}) {
        EXPECT_EQ(P::GetType(id), P::PARM_INTERNAL) << id;
        // Searching the new file for each internal name shows that Load writes none of those keys.
        EXPECT_EQ(dir.Get("Paramtrs.dgn").find(P::GetStr(id).str()), std::string::npos) << id;
    }
}

// A file of LF lines stays byte for byte unless it is written: every write
// puts CR LF.
TEST(CDiagnosisParms, LoadClampsAndRewrites)
{
    // Each case gives the file put in place, the id whose value Load must give, and whether Load
    // rewrote the file.
    struct Case {
        const char* name;
        std::string file;
        P::PARM_ID id;
        unsigned value;
        bool written;
        const char* line;  // the key's line afterwards (with CR LF when written)
    };
    // Worked examples: 150 is above the maximum 100 and 0 is below the minimum 2, so both are
    // clamped and written back. 3000000000 is stored as its signed 32-bit text -1294967296
    // (3000000000 - 4294967296) and, having no upper bound, reads back unchanged. -1 reads as
    // 4294967295 and clamps to 255, and "abc" reads as 0 and clamps to 1. A missing key, or one
    // without its value, is added at its default and forces a write.
    const Case cases[] = {
        {"above the maximum", KeysFile("\n", "GoodOnAvailablePct", "GoodOnAvailablePct=150"), P::GoodOnAvailablePct,
         100, true, "GoodOnAvailablePct=100"},
        {"below the minimum", KeysFile("\n", "MaxDoneCountForOneExo", "MaxDoneCountForOneExo=0"),
         P::MaxDoneCountForOneExo, 2, true, "MaxDoneCountForOneExo=2"},
        {"no upper bound", KeysFile("\n", "LastLessonNum", "LastLessonNum=-1294967296"), P::LastLessonNum, 3000000000u,
         false, "LastLessonNum=-1294967296"},
        {"at the bounds", KeysFile("\n", "SpeechRecoLevel", "SpeechRecoLevel=4"), P::SpeechRecoLevel, 4, false,
         "SpeechRecoLevel=4"},
        {"letters read as 0", KeysFile("\n", "ExerciceCountForRichAct", "ExerciceCountForRichAct=abc"),
         P::ExerciceCountForRichAct, 1, true, "ExerciceCountForRichAct=1"},
        {"negative, unsigned above the maximum", KeysFile("\n", "LastLessonLanguage", "LastLessonLanguage=-1"),
         P::LastLessonLanguage, 255, true, "LastLessonLanguage=255"},
        {"key names ignore case", KeysFile("\n", "TraceLevel", "TRACELEVEL=2"), P::TraceLevel, 2, false,
         "TRACELEVEL=2"},
        {"internal keys are not read", KeysFile("\n") + "VoiceSpeed=2\n", P::VoiceSpeed, 7, false, "VoiceSpeed=2"},
        {"a missing key is added", KeysFile("\n", "Coef_CO", "; no Coef_CO"), P::Coef_CO, 30, true, "Coef_CO=30"},
        // Hand-edited files: any text is an INI file.
        {"no line feed after the last line", KeysFile("\r\n", "ExerciceCountForRichAct", "ExerciceCountForRichAct=5").substr(0,
             KeysFile("\r\n", "ExerciceCountForRichAct", "ExerciceCountForRichAct=5").size() - 2),
         P::ExerciceCountForRichAct, 5, false, "ExerciceCountForRichAct=5"},
        {"a note line without \"=\"", KeysFile("\n", "Coef_CO", "Coef_CO=7\nkept as I like it"), P::Coef_CO, 7, false,
         "Coef_CO=7"},
        {"a key without its value is missing", KeysFile("\r\n", "Coef_CO", "Coef_CO"), P::Coef_CO, 30, true, "Coef_CO=30"},
        {"the last line cut in its key", KeysFile("\n").substr(0, KeysFile("\n").size() - 5), P::ExerciceCountForRichAct,
         3, true, "ExerciceCountForRichAct=3"},
        {"letters of code page 1252", "\xFF\xE9\n" + KeysFile("\n", "TraceLevel", "TraceLevel=2"), P::TraceLevel, 2, false,
         "TraceLevel=2"},
        {"a tab, a page break and the end-of-file mark", KeysFile("\r\n", "TraceLevel", "TraceLevel=\t2\f") + "\x1A",
         P::TraceLevel, 2, false, "TraceLevel=\t2\f"},
        // Saved by an editor with a UTF-8 byte-order mark: read, and written back without it.
        {"a byte-order mark", "\xEF\xBB\xBF" + KeysFile("\r\n", "TraceLevel", "TraceLevel=2"), P::TraceLevel, 2, false,
         "TraceLevel=2"},
        {"a byte-order mark, a value clamped", "\xEF\xBB\xBF" + KeysFile("\n", "Coef_CO", "Coef_CO=1001"), P::Coef_CO,
         1000, true, "Coef_CO=1000"},
        {"two byte-order marks and a blank", "\xEF\xBB\xBF\xEF\xBB\xBF " + KeysFile("\n", "Coef_CO", "Coef_CO=1001"),
         P::Coef_CO, 1000, true, "Coef_CO=1000"},
    };
    // Each case gets its own folder, so no case sees a file written by another.
    for (const Case& c : cases) {
        TestFolder dir;
        dir.Put("Paramtrs.dgn", c.file);
        CDiagnosisParms parms;
        EXPECT_TRUE(parms.Load(dir.WinFolder())) << c.name;
        EXPECT_EQ(parms.GetVal(c.id), c.value) << c.name;
        const std::string after = dir.Get("Paramtrs.dgn");
        if (!c.written) {
            // An unwritten file must stay byte for byte, including its LF endings, byte-order
            // mark, tab, page break and end-of-file mark.
            EXPECT_EQ(after, c.file) << c.name;
            continue;
        }
        // The key's line is searched with CR LF appended, so a rewrite that kept LF endings fails
        // here.
        EXPECT_NE(after.find(std::string(c.line) + "\r\n"), std::string::npos) << c.name << "\n" << after;
        // One section, first.
        EXPECT_EQ(after.rfind("[Keys]\r\n", 0), 0u) << c.name << "\n" << after;
        // Searching from position 1 finds any second section line, so the rewrite must not add a
        // new section below the old one.
        EXPECT_EQ(after.find("[Keys]", 1), std::string::npos) << c.name << "\n" << after;
        // Written back whole: every key at the value held.
        CDiagnosisParms again;
        again.Load(dir.WinFolder());
        EXPECT_EQ(Values(again), Values(parms)) << c.name;
        // The second Load must find nothing to clamp or add, so the file must stay exactly as the
        // first rewrite left it.
        EXPECT_EQ(dir.Get("Paramtrs.dgn"), after) << c.name;
    }
}

// A damaged file is refused by LoadHeld with its cause and left byte for
// byte; Load then keeps the defaults and no folder, so nothing overwrites it.
TEST(CDiagnosisParms, DamagedFileIsLeftAlone)
{
    // A complete CR LF file with Coef_CO at 7 instead of the default 30, so a load that read it
    // can be told apart from one that kept the defaults.
    const std::string whole = KeysFile("\r\n", "Coef_CO", "Coef_CO=7");
    struct Case {
        const char* name;
        std::string file;
        std::string reason;
    };
    const Case cases[] = {
        {"a zero byte", std::string(4, '\0') + whole.substr(4),
         "it is not a text file: byte 0 is a control character (damaged)"},
        {"a zero byte in the last line", whole + "Coef_CO=7" + std::string(1, '\0'),
         "it is not a text file: byte " + std::to_string(whole.size() + 9) + " is a control character (damaged)"},
        {"an escape", "[Keys]\r\nCoef_CO=\x1B[7m\r\n", "it is not a text file: byte 16 is a control character (damaged)"},
        {"a control byte of binary data", "[Keys]\r\n\x01\x02", "it is not a text file: byte 8 is a control character (damaged)"},
        // The section line damaged: the learner's values would no longer be read.
        {"the section line changed", "[Kexs]" + whole.substr(6),
         "the parameter GoodOnAvailablePct on line 2 stands under line 1, which should be the section line [Keys] (damaged)"},
        {"the section line without its bracket", "Keys]" + whole.substr(6),
         "the parameter GoodOnAvailablePct on line 2 stands before the section line [Keys], which is missing or damaged"},
        {"no section line", whole.substr(8),
         "the parameter GoodOnAvailablePct on line 1 stands before the section line [Keys], which is missing or damaged"},
        {"a byte-order mark and no section line", "\xEF\xBB\xBF" + whole.substr(8),
         "the parameter GoodOnAvailablePct on line 1 stands before the section line [Keys], which is missing or damaged"},
        {"defaults added below a damaged section line", "[Keys" + whole.substr(6) + KeysFile("\r\n"),
         "the parameter GoodOnAvailablePct on line 2 stands under line 1, which should be the section line [Keys] (damaged)"},
        {"a parameter in another section", "[Other]\nx=1\nCOEF_CO=7\n[Keys]\n",
         "the parameter Coef_CO on line 3 stands under line 1, which should be the section line [Keys] (damaged)"},
    };
    for (const Case& c : cases) {
        TestFolder dir;
        dir.Put("Paramtrs.dgn", c.file);
        // The cause is read after LoadHeld, so it is cleared first to keep a cause left by the
        // previous case from passing the check.
        ClearFailureCause();
        CDiagnosisParms held;
        EXPECT_FALSE(held.LoadHeld(dir.WinFolder())) << c.name;
        EXPECT_EQ(GetFailureCause().reason, c.reason) << c.name;
        // The cause names the full path: the folder followed by Paramtrs.dgn.
        EXPECT_EQ(GetFailureCause().file, dir.WinFolder() + "Paramtrs.dgn") << c.name;
        // The test expects CommitHeld to succeed even after LoadHeld refused the file.
        EXPECT_TRUE(held.CommitHeld()) << c.name;
        CDiagnosisParms parms;
        // Load still returns true on the damaged file; the 30 checked next shows it kept the
        // default rather than the 7 in the file.
        EXPECT_TRUE(parms.Load(dir.WinFolder())) << c.name;
        EXPECT_EQ(parms.GetVal(P::Coef_CO), 30u) << c.name;
        EXPECT_FALSE(parms.Save()) << c.name;
        EXPECT_FALSE(parms.SetAndSaveVal(P::Coef_CO, 9)) << c.name;
        // Neither the failed Save nor the failed SetAndSaveVal may have changed a byte of the
        // damaged file.
        EXPECT_EQ(dir.Get("Paramtrs.dgn"), c.file) << c.name;
    }
    // The whole file, and an empty one, load.
    for (const std::string& file : {whole, std::string()}) {
        TestFolder dir;
        dir.Put("Paramtrs.dgn", file);
        CDiagnosisParms held;
        // An empty file passes LoadHeld and gives the default 30, while the whole file gives its
        // 7.
        EXPECT_TRUE(held.LoadHeld(dir.WinFolder())) << file.size();
        EXPECT_EQ(held.GetVal(P::Coef_CO), file.empty() ? 30u : 7u);
    }
}

// Files that the parameters did not write: what the first load reads, the
// next loads read again.
TEST(CDiagnosisParms, OtherFiles)
{
    struct Case {
        const char* name;
        std::string file;
        P::PARM_ID id;
        unsigned value;
    };
    // The binary case is built with an explicit length of 21, so its leading zero byte does not
    // end the string; it loads with the default 30. Where two [Keys] sections both hold Coef_CO,
    // the 7 of the first one wins.
    const Case cases[] = {
        {"two Keys sections: the first counts", "[Other]\nx=1\n[Keys]\nCoef_CO=7\n; c\n[Keys]\nCoef_CO=9\n", P::Coef_CO,
         7},
        {"other keys in another section", "[Other]\nCoef=7\n[Keys]\nCoef_CO=8\n", P::Coef_CO, 8},
        {"no section, no parameter", "; my parameters\n", P::Coef_CO, 30},
        {"binary", std::string("\0[Keys]\r\nCoef_CO=7\n\xFF\r", 21), P::Coef_CO, 30},
    };
    for (const Case& c : cases) {
        TestFolder dir;
        dir.Put("Paramtrs.dgn", c.file);
        CDiagnosisParms parms;
        EXPECT_TRUE(parms.Load(dir.WinFolder())) << c.name;
        EXPECT_EQ(parms.GetVal(c.id), c.value) << c.name;
        // The file as the first load left it, whether or not that load rewrote it.
        const std::string written = dir.Get("Paramtrs.dgn");
        // Two more loads must read the same values and leave the file unchanged, which shows the
        // first load's result is stable.
        for (int round = 0; round < 2; ++round) {
            CDiagnosisParms again;
            again.Load(dir.WinFolder());
            EXPECT_EQ(Values(again), Values(parms)) << c.name << " " << round;
            EXPECT_EQ(dir.Get("Paramtrs.dgn"), written) << c.name << " " << round;
        }
    }
}

TEST(CDiagnosisParms, OutOfRangeIds)
{
    CDiagnosisParms parms;
    // Ids the table treats as outside its range: each accessor gives the 0xFFFFFFFF sentinel, an
    // empty name or type 0.
    for (int id : {-1, 41, 50}) {
        const auto pid = P::PARM_ID(id);
        EXPECT_EQ(parms.GetVal(pid), 0xFFFFFFFFu) << id;
        EXPECT_EQ(P::GetStr(pid), "") << id;
        EXPECT_EQ(P::GetMin(pid), 0xFFFFFFFFu) << id;
        EXPECT_EQ(P::GetMax(pid), 0xFFFFFFFFu) << id;
        EXPECT_EQ(P::GetType(pid), 0) << id;
        // Setting an outside id, even with the save flag, must leave every held value at its
        // default.
        parms.SetVal(pid, 5, true);
        EXPECT_EQ(Values(parms), Defaults()) << id;
    }
    EXPECT_EQ(P::GetStr(P::ExerciceCountForRichAct), "ExerciceCountForRichAct");
    // The maximum of LastLessonNum equals the sentinel value itself, which is why 3000000000 is
    // never clamped.
    EXPECT_EQ(P::GetMax(P::LastLessonNum), 0xFFFFFFFFu);
    EXPECT_EQ(P::GetMin(P::ListSizeMinForCrossWord), 20u);
}

TEST(CDiagnosisParms, SetValAndSave)
{
    namespace fs = std::filesystem;
    TestFolder dir;
    // Before Load no folder is known: nothing is written anywhere.
    const fs::path cwd = fs::current_path();
    // With the test folder as the working folder, any write to a relative path would land in it,
    // and the empty listing below shows none happened.
    fs::current_path(dir.Linux());
    CDiagnosisParms parms;
    // SetVal does not clamp: 1000 is held although the maximum is 100, and with no folder known
    // the save flag writes nothing.
    parms.SetVal(P::GoodOnAvailablePct, 1000, true);
    EXPECT_FALSE(parms.Save());
    CDiagnosisParms empty;
    // Load with an empty folder returns true, and the listing checked after the working folder is
    // restored shows it wrote nothing.
    EXPECT_TRUE(empty.Load(""));
    fs::current_path(cwd);
    EXPECT_TRUE(dir.List().empty());
    EXPECT_EQ(parms.GetVal(P::GoodOnAvailablePct), 1000u);  // held as given

    dir.MakeFolder("Diag");
    const CString folder = dir.WinFolder() + "Diag\\";
    // The folder ends in a backslash, the form GetFolder must give back at the end of the test.
    ASSERT_TRUE(parms.Load(folder));
    const std::string loaded = dir.Get("Diag/Paramtrs.dgn");
    // Without save nothing is written; with save only that key, internal ones too.
    parms.SetVal(P::TraceLevel, 9);
    EXPECT_EQ(dir.Get("Diag/Paramtrs.dgn"), loaded);
    // With the save flag only this key's line changes, and it is written as the signed text
    // -1294967296.
    parms.SetVal(P::LastLessonNum, 3000000000u, true);
    // The internal key has no line in the file, so saving it appends VoiceSpeed=1 at the end.
    parms.SetVal(P::VoiceSpeed, 1, true);
    std::string expected = loaded;
    // 15 here and 12 below are the lengths of "LastLessonNum=0" and "TraceLevel=1", so only the
    // value text is swapped.
    expected.replace(expected.find("LastLessonNum=0"), 15, "LastLessonNum=-1294967296");
    expected += "VoiceSpeed=1\r\n";
    EXPECT_EQ(dir.Get("Diag/Paramtrs.dgn"), expected);
    // Save writes the held values; the internal key keeps its line.
    EXPECT_TRUE(parms.Save());
    expected.replace(expected.find("TraceLevel=1"), 12, "TraceLevel=9");
    EXPECT_EQ(dir.Get("Diag/Paramtrs.dgn"), expected);
    // Load clamps again and does not read the internal key.
    CDiagnosisParms other;
    other.Load(folder);
    // This load clamps the saved 9 back to 3, while VoiceSpeed keeps its default 7 because
    // internal keys are not read.
    EXPECT_EQ(other.GetVal(P::TraceLevel), 3u);
    EXPECT_EQ(other.GetVal(P::VoiceSpeed), 7u);
    EXPECT_EQ(other.GetVal(P::LastLessonNum), 3000000000u);

    // A copy holds the values and the folder.
    CDiagnosisParms copy(other);
    EXPECT_EQ(Values(copy), Values(other));
    // The copy keeps the source's folder, so it would save to the same file.
    EXPECT_EQ(copy.GetFolder(), folder);
    CDiagnosisParms assigned;
    // Assignment carries over the unclamped values of parms, 1000 included, together with its
    // folder.
    assigned = parms;
    EXPECT_EQ(Values(assigned), Values(parms));
    EXPECT_EQ(assigned.GetFolder(), folder);
}

TEST(CDiagnosisParms, SaveFailures)
{
    TestFolder dir;
    dir.MakeFolder("Diag");
    CDiagnosisParms parms;
    ASSERT_TRUE(parms.Load(dir.WinFolder() + "Diag\\"));
    const std::string before = dir.Get("Diag/Paramtrs.dgn");
    // Only held, so the Save below is the only attempt to write this value.
    parms.SetVal(P::Coef_CE, 7);
    // FileFaults makes writes fail after 100, so Save must fail part way and report false.
    FileFaults::FailWritesAfter(100);
    EXPECT_FALSE(parms.Save());
    // A save attempted while writes still fail; its result is not checked, only that the file
    // survives it.
    parms.SetVal(P::Coef_CO, 8, true);
    // Faults are turned off before the check, so reading the file back is not affected.
    FileFaults::Off();
    // Neither failed write may have changed the file that Load produced.
    EXPECT_EQ(dir.Get("Diag/Paramtrs.dgn"), before);
}

// A file larger than a settings file can be is refused from its size, before
// it is read, with the cause and the limit, and left as it is.
TEST(CDiagnosisParms, FileLargerThanASettingsFileIsLeftAlone)
{
    TestFolder dir;
    dir.Put("Paramtrs.dgn", "[Keys]\r\nCoef_CO=7\r\n");
    // 2ull << 30 is 2147483648 bytes, the size named in the expected cause and far above the 1 MiB
    // limit.
    std::filesystem::resize_file(dir.Linux("Paramtrs.dgn"), 2ull << 30);
    // The write time is recorded so the checks below can show the file was not rewritten.
    const auto time = std::filesystem::last_write_time(dir.Linux("Paramtrs.dgn"));
    ClearFailureCause();
    CDiagnosisParms held;
    EXPECT_FALSE(held.LoadHeld(dir.WinFolder()));
    EXPECT_EQ(GetFailureCause().reason, "larger than a settings file can be (2147483648 bytes, 1 MiB at most)");
    EXPECT_EQ(GetFailureCause().file, dir.WinFolder() + "Paramtrs.dgn");
    EXPECT_TRUE(held.CommitHeld());
    CDiagnosisParms parms;
    EXPECT_TRUE(parms.Load(dir.WinFolder()));
    EXPECT_EQ(parms.GetVal(P::Coef_CO), 30u);
    // Save fails because the refused file left Load with no folder.
    EXPECT_FALSE(parms.Save());
    EXPECT_EQ(std::filesystem::file_size(dir.Linux("Paramtrs.dgn")), 2ull << 30);
    EXPECT_EQ(std::filesystem::last_write_time(dir.Linux("Paramtrs.dgn")), time);
    // The folder holds only the original file, so nothing was left beside it.
    EXPECT_EQ(dir.List(), std::vector<std::string>{"Paramtrs.dgn"});
}
