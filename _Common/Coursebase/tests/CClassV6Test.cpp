/*
 * Tests a classification object that keeps five keyed tables (semantic families, grammatical
 * categories, grammar point categories, verb tenses and syntactic functions). It writes and reads
 * each table as its own .set file with a CRC entry in CRCFile.ini, and answers lookups by code and
 * language. The helpers build records and raw file bytes, and Dump renders every table under the
 * object's lock so two objects can be compared as text. File tests run in a TestFolder and may
 * inject write faults or a pre-verify hook; TearDown removes both and sets the retry parameters,
 * so nothing carries into the next test. The last two tests run readers against a writer and race
 * first calls to the process-wide object.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "CClassV6Impl.h"
#include "CTime.h"
#include "CxCRC32.h"
#include "CxCRCFile2.h"
#include "CrcTestSupport.h"
#include "FileFaults.h"
#include "LanguageTable.h"
#include "FileSystem.h"

namespace {

// Converts through code page 1252, the same one Narrow uses, so a non-ASCII byte such as the one
// in "Cat\xe9" comes back unchanged when tables are compared as text.
CxWString Wc(const char* text)
{
    CxWString s;
    s.SetMultiByte(text, 1252);
    return s;
}

std::string Narrow(const CxWString& s) { return s.ToMultiByte(1252).c_str(); }

CClassSemFamily Family(DWORD id, const char* name, WORD value)
{
    CClassSemFamily r(id);
    r.m_strName = Wc(name);
    r.m_wValue = value;
    return r;
}

CClassGramCategory Category(DWORD id, const char* name, WORD value)
{
    CClassGramCategory r(id);
    r.m_strName = Wc(name);
    r.m_wValue = value;
    // Each per-language slot gets its own text, the record name plus "#" and the slot index (slot
    // 3 of "Noun" is "Noun#3"), so the language queries show which slot they read.
    for (int i = 0; i < CClassGramCategory::NAME_COUNT; ++i) r.m_strNames[i] = Wc((std::string(name) + "#" + std::to_string(i)).c_str());
    return r;
}

// Every table of a classification, every field, as one text.
std::string Dump(const CClassV6Impl& c)
{
    // Held for the whole dump so a concurrent writer cannot change a table between lines; the map
    // key and the record's own id are both printed, so a record stored under the wrong key shows.
    MutexLock lock(c.m_lock);
    std::string out;
    for (const auto& [id, r] : c.m_semFamilies)
        out += "F" + std::to_string(id) + "/" + std::to_string(r.m_dwId) + ":" + Narrow(r.m_strName) + ":" + std::to_string(r.m_wValue) + "\n";
    for (const auto& [id, r] : c.m_gramCategories) {
        out += "C" + std::to_string(id) + "/" + std::to_string(r.m_dwId) + ":" + Narrow(r.m_strName) + ":" + std::to_string(r.m_wValue);
        for (const CxWString& n : r.m_strNames) out += ":" + Narrow(n);
        out += "\n";
    }
    for (const auto& [id, r] : c.m_gramPointCategories)
        out += "P" + std::to_string(id) + "/" + std::to_string(r.m_dwId) + ":" + Narrow(r.m_strName) + ":" + std::to_string(r.m_wValue) + "\n";
    for (const auto& [id, r] : c.m_verbTenses)
        out += "T" + std::to_string(id) + "/" + std::to_string(r.m_dwId) + ":" + Narrow(r.m_strName) + ":" + std::to_string(r.m_wValue) + "\n";
    // Syntactic functions are keyed by the 16-bit m_wId, unlike the other tables' m_dwId.
    for (const auto& [id, r] : c.m_syntacticFunctions)
        out += "S" + std::to_string(id) + "/" + std::to_string(r.m_wId) + ":" + Narrow(r.m_strName) + ":" + std::to_string(r.m_wValue) + "\n";
    return out;
}

// The records sit on edges: the largest WORD value 65535, the largest DWORD id for the tense, id
// 0xFFFE for a syntactic function, a non-ASCII name byte, and an empty name with the default value
// 0.
void Fill(CClassV6Impl& c)
{
    c.AddSemanticFamilies({Family(50000, "Animals", 7), Family(50300, "Pets", 8), Family(50301, "Cat\xe9", 65535)});
    c.AddGramCategories({Category(10000, "Noun", 1), Category(10100, "Proper noun", 2)});
    CClassGramPointCategory point(3);
    point.m_strName = Wc("Articles");
    point.m_wValue = 30;
    c.AddGrammarPointCategories({point});
    CClassVerbTense tense(0xFFFFFFFF);
    tense.m_strName = Wc("Present");
    tense.m_wValue = 4;
    c.AddVerbTenses({tense});
    CClassSyntacticFunction f1(0xFFFE), f2(2);
    f1.m_strName = Wc("Subject");
    f1.m_wValue = 9;
    f2.m_strName = Wc("");
    c.AddSyntacticFunctions({f1, f2});
}

// A .set file: version, count, then raw record bytes.
std::string SetFile(DWORD version, DWORD count, const std::string& records)
{
    // Writes a DWORD as four little-endian bytes: 1 becomes 01 00 00 00.
    auto le = [](DWORD v) { return Bytes({int(v & 0xFF), int(v >> 8 & 0xFF), int(v >> 16 & 0xFF), int(v >> 24)}); };
    return le(version) + le(count) + records;
}

// A semantic-family record: id, name in UTF-16, value.
std::string FamilyBytes(DWORD id, const std::string& name, WORD value)
{
    // Record layout: a 4-byte little-endian id, a 4-byte character count, two bytes per character
    // with a zero high byte, then a 2-byte little-endian value; id 50000, "ab", 7 gives 50 C3 00
    // 00 02 00 00 00 61 00 62 00 07 00.
    std::string s = Bytes({int(id & 0xFF), int(id >> 8 & 0xFF), int(id >> 16 & 0xFF), int(id >> 24)});
    const DWORD n = static_cast<DWORD>(name.size());
    s += Bytes({int(n & 0xFF), int(n >> 8 & 0xFF), int(n >> 16 & 0xFF), int(n >> 24)});
    for (char ch : name) s += Bytes({static_cast<unsigned char>(ch), 0});
    s += Bytes({value & 0xFF, value >> 8});
    return s;
}

// Each byte becomes two uppercase hex digits and a space, so a failed EXPECT_EQ prints a readable
// byte-by-byte diff; the 4-byte buffer holds those three characters and the terminator.
std::string Hex(const std::string& bytes)
{
    std::string out;
    char b[4];
    for (unsigned char c : bytes) {
        std::snprintf(b, sizeof b, "%02X ", c);
        out += b;
    }
    return out;
}

}  // namespace

class ClassificationTest : public testing::Test {
protected:
    // Runs even after a failed assertion, so injected faults, the verify hook and changed retry
    // parameters never reach the next test.
    void TearDown() override
    {
        FileFaults::Off();
        CxCRCFile2::SetBeforeVerifyHook(nullptr);
        CShareFile::SetRetryParameters(10000, 2);
    }
};

TEST(CClassV6, IsInCategory)
{
    struct Case { DWORD code; DWORD category; bool in; };
    // As the table shows, a category matches every code that shares its digits up to its trailing
    // zeros: 50000 takes 50000 to 59999, 50300 takes 50300 to 50399, and 50301 takes only itself.
    // Category 0 takes 0 and 5 but not 10000.
    const Case cases[] = {
        {50301, 50000, true},  {50301, 50300, true},  {50401, 50300, false}, {50301, 50301, true},
        {50300, 50301, false}, {40000, 50000, false}, {59999, 50000, true},  {60000, 50000, false},
        {50399, 50300, true},  {50300, 50300, true},  {50302, 50301, false}, {0, 0, true},
        {5, 0, true},          {10000, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " in " << c.category);
        EXPECT_EQ(CClassV6::IsInCategory(c.code, c.category), c.in);
    }
}

TEST(CClassV6, RecordsResetAndKeyConstructors)
{
    CClassGramCategory c = Category(7, "x", 3);
    // Reset clears the id, value, name and every per-language name; a record built from a key has
    // only its id set.
    c.Reset();
    EXPECT_EQ(c.m_dwId, 0u);
    EXPECT_EQ(c.m_wValue, 0);
    EXPECT_TRUE(c.m_strName.IsEmpty());
    for (const CxWString& n : c.m_strNames) EXPECT_TRUE(n.IsEmpty());
    const CClassSyntacticFunction f(0xBEEF);
    EXPECT_EQ(f.m_wId, 0xBEEF);
    EXPECT_TRUE(f.m_strName.IsEmpty());
    EXPECT_EQ(f.m_wValue, 0);
}

TEST_F(ClassificationTest, FamilyTableBytesAndCrcFile)
{
    TestFolder folder;
    CClassV6Impl c;
    // The folder is given here without its trailing separator and below with it, so both spellings
    // must reach the same file.
    c.SetFolder(folder.WinFolder().Left(folder.WinFolder().GetLength() - 1));
    c.AddSemanticFamilies({Family(50000, "ab", 7)});
    ASSERT_TRUE(c.SerializeSemanticFamilies(false));

    // Version 1, count 1, then the one record: id 50000 as 50 C3 00 00, a name length of 2, "ab"
    // as two 2-byte characters, and value 7.
    const std::string want = Bytes({0x01, 0, 0, 0, 0x01, 0, 0, 0, 0x50, 0xC3, 0, 0, 0x02, 0, 0, 0, 0x61, 0, 0x62, 0, 0x07, 0});
    const std::string bytes = folder.Get("t_FamSem.set");
    EXPECT_EQ(Hex(bytes), Hex(want));

    CxCRC32 crc;
    crc.Update(bytes.data(), static_cast<DWORD>(bytes.size()));
    FileInfo info;
    ASSERT_TRUE(GetFileStatus(folder.Win("t_FamSem.set"), info));
    CString line;
    // CRCFile.ini holds a [Main] section with the file's CRC32 printed as a signed int and a DATE_
    // entry from the file's modification time in day/month/year form, each line ending in CRLF.
    line.Format("[Main]\r\nt_FamSem.set=%d\r\nDATE_t_FamSem.set=%s\r\n", static_cast<int>(crc.m_dwCrc),
                CTime(info.modifiedTime).Format("%d/%m/%Y %H:%M:%S").c_str());
    EXPECT_EQ(folder.Get("CRCFile.ini"), std::string(line.c_str()));

    CClassV6Impl back;
    back.SetFolder(folder.WinFolder());
    EXPECT_TRUE(back.SerializeSemanticFamilies(true));
    EXPECT_EQ(Dump(back), Dump(c));
}

TEST_F(ClassificationTest, AllTablesRoundTrip)
{
    TestFolder folder;
    CClassV6Impl c;
    Fill(c);
    c.SetFolder(folder.WinFolder());
    RecordingNotifier notifier;
    // Save writes one file per table, and the notifier must see one wait begin and one wait end
    // per table and no message text.
    ASSERT_TRUE(c.Save());
    EXPECT_EQ(notifier.waitBegins, 5);
    EXPECT_EQ(notifier.waitEnds, 5);
    EXPECT_TRUE(notifier.texts.empty());
    for (const char* name : {"t_FamSem.set", "t_CatGram.set", "t_GrammarPoint_Category.set", "t_Verb_Tense.set",
                             "t_Expression_SyntacticFunction.set"})
        EXPECT_TRUE(folder.Has(name)) << name;

    CClassV6Impl back;
    EXPECT_TRUE(back.Load(folder.WinFolder()));
    EXPECT_EQ(Dump(back), Dump(c));
    MutexLock lock(back.m_lock);
    // Per-language names and the 0xFFFE syntactic-function key are checked directly, beyond what
    // the text of Dump shows.
    EXPECT_EQ(back.m_gramCategories.at(10100).m_strNames[0], Wc("Proper noun#0"));
    EXPECT_EQ(back.m_syntacticFunctions.at(0xFFFE).m_strName, Wc("Subject"));
}

TEST_F(ClassificationTest, LoadRules)
{
    TestFolder folder;
    const std::string two = FamilyBytes(5, "first", 1) + FamilyBytes(6, "sixth", 2);
    struct Case {
        const char* name;
        std::string file;       // t_FamSem.set; empty: none
        bool ok;
        std::string families;   // the table afterwards, as "id:name" lines
    };
    // No file, a short header, or a version other than 1 return false and leave the table as it
    // was. Any other file clears the table first and keeps the first of duplicate ids. It also
    // keeps whole records read before a short count or a cut, and returns true only when every
    // claimed record was read.
    const Case cases[] = {
        {"missing file keeps the table", "", false, "1:before\n"},
        {"too short for a version", Bytes({1, 0}), false, "1:before\n"},
        {"version 2 keeps the table", SetFile(2, 1, FamilyBytes(5, "x", 1)), false, "1:before\n"},
        {"version 0 keeps the table", SetFile(0, 1, FamilyBytes(5, "x", 1)), false, "1:before\n"},
        {"duplicate ids keep the first", SetFile(1, 2, FamilyBytes(5, "first", 1) + FamilyBytes(5, "second", 2)), true,
         "5:first\n"},
        {"five records claimed, two held", SetFile(1, 5, two), false, "5:first\n6:sixth\n"},
        {"huge count", SetFile(1, 0xFFFFFFFF, two), false, "5:first\n6:sixth\n"},
        {"cut inside a record", SetFile(1, 2, two.substr(0, two.size() - 3)), false, "5:first\n"},
        {"name longer than the file", SetFile(1, 1, Bytes({5, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0x61, 0})), false, ""},
        {"empty table", SetFile(1, 0, ""), true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a file, so the missing-file case never sees the previous case's
        // file.
        std::filesystem::remove(folder.Linux("t_FamSem.set"));
        if (!c.file.empty()) folder.Put("t_FamSem.set", c.file);
        CClassV6Impl table;
        table.SetFolder(folder.WinFolder());
        // A record with id 1 shows whether the load cleared the table before reading.
        table.AddSemanticFamilies({Family(1, "before", 0)});
        EXPECT_EQ(table.SerializeSemanticFamilies(true), c.ok);
        std::string got;
        MutexLock lock(table.m_lock);
        for (const auto& [id, r] : table.m_semFamilies) got += std::to_string(id) + ":" + Narrow(r.m_strName) + "\n";
        EXPECT_EQ(got, c.families);
    }
}

TEST_F(ClassificationTest, DamagedOrRefusedTablesStopTheLoad)
{
    TestFolder folder;
    CClassV6Impl saved;
    Fill(saved);
    saved.SetFolder(folder.WinFolder());
    ASSERT_TRUE(saved.Save());
    const std::string famSem = folder.Get("t_FamSem.set");
    const std::string catGram = folder.Get("t_CatGram.set");

    struct Case { const char* name; std::string famSem; std::string catGram; bool ok; bool familiesRead; bool categoriesRead; };
    // Flipping bit 0x20 near the end keeps every record parseable but no longer matches the CRC
    // that Save stored, so the records read while the check fails.
    std::string flipped = famSem;
    flipped[flipped.size() - 5] ^= 0x20;  // a letter of the last name
    std::string version2 = catGram;
    // The first byte is the low byte of the little-endian version, so this makes version 2.
    version2[0] = 2;
    const Case cases[] = {
        {"all whole", famSem, catGram, true, true, true},
        {"a flipped byte: false with the records read", flipped, catGram, false, true, false},
        {"t_CatGram version 2: false after t_FamSem", famSem, version2, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Put("t_FamSem.set", c.famSem);
        folder.Put("t_CatGram.set", c.catGram);
        CClassV6Impl table;
        // Each later table gets a record with id 1, so the checks below can tell whether Load
        // reached it.
        table.AddGramCategories({Category(1, "earlier", 0)});
        table.AddGrammarPointCategories({CClassGramPointCategory(1)});
        table.AddVerbTenses({CClassVerbTense(1)});
        table.AddSyntacticFunctions({CClassSyntacticFunction(1)});
        // Load stops at the first failing table. With the CRC mismatch, or with t_CatGram at
        // version 2, the families are read and kept, while the grammatical categories and every
        // later table keep their id 1 records.
        EXPECT_EQ(table.Load(folder.WinFolder()), c.ok);
        {
            MutexLock lock(table.m_lock);
            EXPECT_EQ(table.m_semFamilies.size(), c.familiesRead ? 3u : 0u);
            if (c.familiesRead) {
                EXPECT_EQ(table.m_semFamilies.count(50301), 1u);
            }
        }
        if (c.categoriesRead) {
            EXPECT_EQ(Dump(table), Dump(saved));
        } else {
            // The failing table and the later ones are as they were.
            MutexLock lock(table.m_lock);
            EXPECT_EQ(table.m_gramCategories.size(), 1u);
            EXPECT_EQ(table.m_gramCategories.count(1), 1u);
            EXPECT_EQ(table.m_gramPointCategories.count(1), 1u);
            EXPECT_EQ(table.m_verbTenses.count(1), 1u);
            EXPECT_EQ(table.m_syntacticFunctions.count(1), 1u);
        }
    }
    // The flipped name was kept as read.
    folder.Put("t_FamSem.set", flipped);
    CClassV6Impl table;
    table.SetFolder(folder.WinFolder());
    // A CRC mismatch returns false yet leaves the records as read, so the changed name stays in
    // the table.
    EXPECT_FALSE(table.SerializeSemanticFamilies(true));
    {
        MutexLock lock(table.m_lock);
        MutexLock savedLock(saved.m_lock);
        EXPECT_NE(table.m_semFamilies.at(50301).m_strName, saved.m_semFamilies.at(50301).m_strName);
    }

    // Without its CRC entry (or with 0) the same file is accepted.
    folder.Put("CRCFile.ini", "[Main]\r\nt_FamSem.set=0\r\n");
    EXPECT_TRUE(table.SerializeSemanticFamilies(true));
    folder.Put("CRCFile.ini", "[Main]\r\n");
    EXPECT_TRUE(table.SerializeSemanticFamilies(true));
}

TEST_F(ClassificationTest, FailedSavesKeepThePreviousFileAndEntries)
{
    TestFolder folder;
    const CString path = folder.Win("t_FamSem.set");
    struct Case {
        const char* name;
        bool damageOnVerify;    // else a write fails midway
        DWORD userTime;         // ms each message box takes to be answered
        size_t attempts;
    };
    // The number of messages falls as each answer takes longer: 102 when answered at once, 8 at 4
    // s and 4 at 40 s. So the retries stop on elapsed time as well as on their count.
    const Case cases[] = {
        {"verification fails, answered in 4 s", true, 4000, 8},
        {"a write fails midway, answered in 4 s", false, 4000, 8},
        {"verification fails, answered in 40 s", true, 40000, 4},
        {"verification fails, answered at once", true, 0, 102},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CClassV6Impl table;
        table.SetFolder(folder.WinFolder());
        table.AddSemanticFamilies({Family(50000, "old", 1), Family(50100, "kept", 2)});
        ASSERT_TRUE(table.SerializeSemanticFamilies(false));
        const std::string oldFile = folder.Get("t_FamSem.set");
        const std::string oldIni = folder.Get("CRCFile.ini");

        TestClock clock;
        RecordingNotifier notifier;
        notifier.onMessage = [&] { Sleep(c.userTime); };
        // The table is replaced by one longer record, so a save that went through would change the
        // file.
        table.Reset();
        table.AddSemanticFamilies({Family(50000, "new name, longer", 3)});
        if (c.damageOnVerify) {
            // After the write and before verification, the hook overwrites byte 9, inside the
            // first record's id, so the written file no longer matches what was saved.
            CxCRCFile2::SetBeforeVerifyHook([](CFile& written) {
                written.Seek(9, CFile::begin);
                written.Write("\x7f", 1);
            });
        } else {
            FileFaults::FailWritesAfter(12);
        }
        EXPECT_FALSE(table.SerializeSemanticFamilies(false));
        FileFaults::Off();
        CxCRCFile2::SetBeforeVerifyHook(nullptr);

        EXPECT_EQ(notifier.texts.size(), c.attempts);
        for (const std::string& text : notifier.texts) {
            // Whatever the cause, each message starts with the corrupted-file text, the full path
            // and "src: ".
            const std::string head = std::string("The file or directory is corrupted and unreadable.\r\nFile: ") + path.c_str() + "\nsrc: ";
            EXPECT_EQ(text.substr(0, head.size()), head);
        }
        // All retries share one wait begin and end, however many messages were shown.
        EXPECT_EQ(notifier.waitBegins, 1);
        EXPECT_EQ(notifier.waitEnds, 1);
        // The failed save leaves the old file and its CRC entry unchanged byte for byte, and no
        // other file in the folder.
        EXPECT_EQ(folder.Get("t_FamSem.set"), oldFile);
        EXPECT_EQ(folder.Get("CRCFile.ini"), oldIni);
        EXPECT_EQ(folder.List(), (std::vector<std::string>{"CRCFile.ini", "t_FamSem.set"}));

        CClassV6Impl back;
        back.SetFolder(folder.WinFolder());
        // The old file still loads, so its CRC entry still matches it.
        EXPECT_TRUE(back.SerializeSemanticFamilies(true));
        MutexLock lock(back.m_lock);
        EXPECT_EQ(Narrow(back.m_semFamilies.at(50100).m_strName), "kept");
    }
}

TEST_F(ClassificationTest, Queries)
{
    CClassV6Impl c;
    Fill(c);
    struct NameCase { const char* name; BYTE language; DWORD id; std::string want; };
    // Each language reads its own slot (FRA 2, ANG 1, ALL 3, AME 7, JPN 9); GRE, language 0 and an
    // id not in the table give an empty name.
    const NameCase names[] = {
        {"FRA gives name 2", GetLanguageFromCode("FRA"), 10100, "Proper noun#2"},
        {"ANG gives name 1", GetLanguageFromCode("ANG"), 10100, "Proper noun#1"},
        {"ALL gives name 3", GetLanguageFromCode("ALL"), 10000, "Noun#3"},
        {"AME gives name 7", GetLanguageFromCode("AME"), 10000, "Noun#7"},
        {"JPN gives name 9", GetLanguageFromCode("JPN"), 10000, "Noun#9"},
        {"GRE gives nothing", GetLanguageFromCode("GRE"), 10100, ""},
        {"language 0 gives nothing", 0, 10100, ""},
        {"unknown id", GetLanguageFromCode("FRA"), 10200, ""},
    };
    for (const NameCase& n : names) {
        SCOPED_TRACE(n.name);
        EXPECT_EQ(Narrow(c.GetGramCategoryName(n.language, n.id)), n.want);
    }

    CClassV6::NameCodeMap byName{{Wc("x"), 1}};
    // With language 0 the by-name lookup returns false and empties the map, dropping the "x" entry
    // it held.
    EXPECT_FALSE(c.GetGramCategoriesByName(0, byName));
    EXPECT_TRUE(byName.empty());
    EXPECT_EQ(c.GetErrors(), "");
    c.m_errors.Add("first");
    c.m_errors.Add("second");
    // GetErrors joins the collected errors with "\n", with no trailing separator, and gives ""
    // when there are none.
    EXPECT_EQ(c.GetErrors(), "first\nsecond");

    CClassV6::CodeNameMap map{{1, "stale"}};
    // Each getter replaces the map's contents, so the "stale" entry is gone.
    EXPECT_TRUE(c.GetSemanticFamilies(map));
    EXPECT_EQ(map, (CClassV6::CodeNameMap{{50000, "Animals"}, {50300, "Pets"}, {50301, "Cat\xe9"}}));
    EXPECT_TRUE(c.GetGramCategories(map));
    EXPECT_EQ(map, (CClassV6::CodeNameMap{{10000, "Noun"}, {10100, "Proper noun"}}));
    EXPECT_TRUE(c.GetSyntacticFunctions(map, 0));
    EXPECT_EQ(map, (CClassV6::CodeNameMap{{2, ""}, {0xFFFE, "Subject"}}));
    EXPECT_TRUE(c.GetVerbTenses(map, 0));
    EXPECT_EQ(map, (CClassV6::CodeNameMap{{0xFFFFFFFF, "Present"}}));
    EXPECT_TRUE(c.GetGrammarPointCategories(map, 0));
    EXPECT_EQ(map, (CClassV6::CodeNameMap{{3, "Articles"}}));

    // An id not in the table gives 0, the same as a record whose value is 0.
    EXPECT_EQ(c.GetSemanticFamilyValue(50301), 65535);
    EXPECT_EQ(c.GetSemanticFamilyValue(50302), 0);
    EXPECT_EQ(c.GetGramCategoryValue(10100), 2);
    EXPECT_EQ(c.GetSyntacticFunctionValue(0xFFFE), 9);
    EXPECT_EQ(c.GetVerbTenseValue(0xFFFFFFFF), 4);
    EXPECT_EQ(c.GetGrammarPointCategoryValue(3), 30);
    EXPECT_EQ(c.GetGrammarPointCategoryValue(4), 0);

    CClassV6& base = c;
    // Through the base interface, the reserved entries and Close return false or 0.
    EXPECT_FALSE(base.Reserved02(1, 2));
    EXPECT_FALSE(base.Reserved05(1, 2));
    EXPECT_FALSE(base.Close());
    EXPECT_EQ(base.Reserved19(1, 2, 3), 0u);
}

TEST(CClassV6Impl, FolderResetAndTheProcessObject)
{
    struct Case { const char* in; const char* want; };
    // SetFolder adds a trailing backslash when one is missing, keeps one already there, and leaves
    // an empty folder empty.
    const Case cases[] = {{"C:\\course\\Classes", "C:\\course\\Classes\\"}, {"C:\\course\\Classes\\", "C:\\course\\Classes\\"}, {"", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        CClassV6Impl impl;
        impl.SetFolder(c.in);
        EXPECT_EQ(impl.GetFolder(), c.want);
    }

    // Every call returns the same object, which starts with version 1.
    CClassV6Impl& process = GetClassificationObject();
    EXPECT_EQ(&process, &GetClassificationObject());
    EXPECT_EQ(process.m_dwVersion, 1u);
    Fill(process);
    process.SetFolder("C:\\course\\Classes");
    // Reset empties every table but keeps the folder.
    process.Reset();
    EXPECT_EQ(Dump(process), "");
    EXPECT_EQ(process.GetFolder(), "C:\\course\\Classes\\");

    // Delete takes nullptr as well as an object from new.
    CClassV6::Delete(nullptr);
    CClassV6::Delete(new CClassV6Impl);
}

// Readers on several threads while another empties, refills, loads and
// saves: each reader sees a whole table, never a half-emptied one (the
// sanitizer sees any use of a freed node).
TEST(CClassV6Impl, ReadersAndWritersOnThreads)
{
    TestFolder folder;
    CClassV6Impl c;
    Fill(c);
    c.SetFolder(folder.WinFolder());
    ASSERT_TRUE(c.Save());
    const CClassV6::CodeNameMap families{{50000, "Animals"}, {50300, "Pets"}, {50301, "Cat\xe9"}};

    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i) {
        readers.emplace_back([&] {
            CClassV6::CodeNameMap map;
            while (!stop.load()) {
                c.GetSemanticFamilies(map);
                // An empty map is allowed because a read may fall between Reset and Fill; any
                // other map must be the full family table.
                if (!map.empty() && map != families) ++torn;
                c.GetGramCategoryName(GetLanguageFromCode("FRA"), 10100);
                c.GetSyntacticFunctionValue(0xFFFE);
                c.GetFolder();
            }
        });
    }
    for (int i = 0; i < 300; ++i) {
        c.Reset();
        Fill(c);
        // Every 50th round also loads and every 100th round saves, so file reads and writes
        // interleave with the readers too.
        if (i % 50 == 0) c.Load(folder.WinFolder());
        if (i % 100 == 0) c.Save();
    }
    stop = true;
    for (std::thread& t : readers) t.join();
    EXPECT_EQ(torn.load(), 0);
}

// Threads making their first calls at once get one object.
TEST(CClassV6Impl, OneProcessObjectForConcurrentFirstCalls)
{
    std::vector<CClassV6Impl*> seen(8, nullptr);
    std::vector<std::thread> threads;
    std::atomic<bool> go{false};
    for (size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&, i] {
            while (!go.load()) std::this_thread::yield();
            seen[i] = &GetClassificationObject();
        });
    }
    go = true;
    for (std::thread& t : threads) t.join();
    for (CClassV6Impl* p : seen) EXPECT_EQ(p, seen.front());
}
