#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "GramitContainer.h"
#include "GramitOptions.h"
#include "GramitSession.h"
#include "GramitTestSupport.h"
#include "TestFolder.h"

namespace {

// LEX.004 as stored: nine records with their switch bytes inverted. Record
// r has parameters r, 10 + r, 20 + r, 30 + r; its switches are on except
// rule r + 1 of each group; record 7 holds a switch of 2 (rule 1); record 4
// has every switch on.
std::string StoredLex004()
{
    std::string lex;
    for (int r = 0; r < 9; ++r) {
        std::string record(60, '\0');
        for (int p = 0; p < 4; ++p) record[p] = static_cast<char>(10 * p + r);
        for (int b = 4; b < 58; ++b) record[b] = 1;  // 1 is off once inverted
        for (int g = 0; g < 3; ++g) record[4 + 18 * g + (r + 1)] = 0;
        if (r == 7) record[5] = 2;
        if (r == 4)
            for (int b = 4; b < 58; ++b) record[b] = 0;
        lex += record;
    }
    return lex;
}

// A container whose directory names the 23 sub-files, all empty but LEX.004.
std::string ContainerWith(const std::string& lex004)
{
    std::string out(kGramitSubFileCount * kGramitDirectoryEntrySize, '\0');
    const DWORD offset = static_cast<DWORD>(out.size());
    for (int i = 0; i < kGramitSubFileCount; ++i) {
        char* e = out.data() + i * kGramitDirectoryEntrySize;
        std::strncpy(e, kGramitSubFileNames[i], kGramitSubFileNameSize);
        const bool lex = std::strcmp(kGramitSubFileNames[i], "LEX.004") == 0;
        const DWORD length = lex ? static_cast<DWORD>(lex004.size()) : 0;
        for (int b = 0; b < 4; ++b) {
            e[14 + b] = static_cast<char>(offset >> (8 * b));
            e[18 + b] = static_cast<char>(length >> (8 * b));
        }
    }
    return out + lex004;
}

// The record the engine should make of LEX.004's record r for the file.
std::string Inverted(const std::string& lex, int r)
{
    std::string record = lex.substr(static_cast<size_t>(r) * 60, 60);
    for (int b = 4; b < 58; ++b)
        if (record[b] == 0 || record[b] == 1) record[b] = static_cast<char>(1 - record[b]);
    return record;
}

std::string AllOn()
{
    std::string record(60, '\x01');
    record[0] = 18, record[1] = 99, record[2] = 40, record[3] = 22;
    record[58] = record[59] = 0;
    return record;
}

// The active switches as they should be after loading record bytes.
std::vector<BYTE> SwitchesOf(const std::string& record)
{
    std::vector<BYTE> s(kGramitRuleCount, 0);
    for (int g = 0; g < 3; ++g)
        for (int k = 0; k < 18; ++k) s[26 * g + k] = static_cast<BYTE>(record[4 + 18 * g + k]);
    return s;
}

}  // namespace

class GramitOptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GramitResetEngine();
        t.MakeFolder("windows");
        windows = std::make_unique<GramitEnvSetting>("VELMORA_WINDOWS_DIR", t.Linux("windows").c_str());
        t.Put("Grammar.lex", ContainerWith(StoredLex004()));
        ASSERT_TRUE(GramitOpenTestContainer(t.Win("Grammar.lex").c_str()));
        names.resize(kGramitNameBufferSize);
        GramitSessionOptions options{{0, 0}, names.data()};
        const BYTE characters[3] = {0, 0, 0};
        ASSERT_EQ(GramitOpenSession(&session, characters, &options, nullptr), 0);
    }
    void TearDown() override { GramitResetEngine(); }

    std::vector<BYTE> Active() const { return std::vector<BYTE>(g_aRuleSwitches, g_aRuleSwitches + kGramitRuleCount); }
    std::vector<BYTE> Limits() const { return std::vector<BYTE>(g_aProfileLimits, g_aProfileLimits + 4); }
    static std::vector<BYTE> Head(const std::string& record) { return std::vector<BYTE>(record.begin(), record.begin() + 4); }

    TestFolder t;
    std::unique_ptr<GramitEnvSetting> windows;
    std::vector<char> names;
    WORD session = 0;
};

TEST_F(GramitOptionsTest, CreatedFromLex004)
{
    const std::string lex = StoredLex004();
    ASSERT_EQ(GramitSelectProfile(session, 0, nullptr), 0);
    const std::string file = t.Get("windows/gramit32.cfg");
    ASSERT_EQ(file.size(), 1080u);
    std::string generic = Inverted(lex, 4);
    for (int offset : {6, 7, 9, 15, 16, 17, 31, 32, 35, 37, 41}) generic[offset] = 0;
    struct Row {
        int record;
        std::string bytes;
    };
    const Row rows[] = {
        {0, Inverted(lex, 7)}, {1, generic},          {2, Inverted(lex, 8)}, {3, Inverted(lex, 0)},
        {4, Inverted(lex, 3)}, {5, Inverted(lex, 5)}, {6, AllOn()},          {7, AllOn()},
        {8, AllOn()},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(file.substr(static_cast<size_t>(r.record) * 60, 60), r.bytes) << "record " << r.record;
        EXPECT_EQ(file.substr(static_cast<size_t>(r.record + 9) * 60, 60), r.bytes) << "record " << r.record + 9;
    }
    // Record 7 of LEX.004 held a 2: it is written as 2.
    EXPECT_EQ(file[5], 2);
    // Profile 0 is loaded: record 9.
    EXPECT_EQ(Active(), SwitchesOf(Inverted(lex, 7)));
    EXPECT_EQ(std::vector<BYTE>(g_aProfileSwitches, g_aProfileSwitches + kGramitRuleCount), Active());
    EXPECT_EQ(Limits(), Head(Inverted(lex, 7)));
    EXPECT_EQ(std::vector<BYTE>(g_aProfileParams, g_aProfileParams + 4), Head(Inverted(lex, 7)));
}

TEST_F(GramitOptionsTest, ProfilesAndRecords)
{
    // A file of 19 distinct records: profile p of set 1 is record 9 + p.
    std::string file;
    for (int r = 0; r < 19; ++r) {
        std::string record(60, '\0');
        for (int b = 0; b < 58; ++b) record[b] = static_cast<char>((r * 7 + b) % 3);
        record[0] = static_cast<char>(r);
        file += record;
    }
    t.Put("windows/gramit32.cfg", file);
    for (WORD profile : {0, 3, 8, 9}) {
        ASSERT_EQ(GramitSelectProfile(session, profile, nullptr), 0) << profile;
        const std::string record = file.substr((9u + profile) * 60, 60);
        EXPECT_EQ(Active(), SwitchesOf(record)) << "profile " << profile;
        EXPECT_EQ(Limits(), Head(record)) << "profile " << profile;
    }
    EXPECT_EQ(t.Get("windows/gramit32.cfg"), file) << "never written once it exists";

    // Past the end of the file nothing is read: the switches stay.
    const std::vector<BYTE> before = Active();
    EXPECT_EQ(GramitSelectProfile(session, 10, nullptr), 0);
    EXPECT_EQ(Active(), before);

    // A 100-byte file: record 9 lies past its end.
    t.Put("windows/gramit32.cfg", std::string(100, '\x01'));
    EXPECT_EQ(GramitSelectProfile(session, 0, nullptr), 0);
    EXPECT_EQ(Active(), before);
    // A file cut inside record 9: its first bytes are read, the rest stays.
    t.Put("windows/gramit32.cfg", std::string(540, '\0') + std::string(10, '\x05'));
    EXPECT_EQ(GramitSelectProfile(session, 0, nullptr), 0);
    std::vector<BYTE> cut = before;
    for (int k = 0; k < 6; ++k) cut[k] = 5;
    EXPECT_EQ(Active(), cut);
    EXPECT_EQ(Limits(), std::vector<BYTE>(4, 5));
}

// A Windows folder where the file can be neither read nor made: the
// selection answers 1 (it answered 0, with every check but spelling off),
// the switches keep their values, and nothing is written. (A read-only
// folder stops no one running as root: the rows below stop everyone.)
TEST_F(GramitOptionsTest, UnwritableFolderAnswers1)
{
    struct Case {
        const char* name;
        std::function<std::string()> windowsFolder;  // Linux path
    };
    const Case cases[] = {
        {"a folder in place of the file",
         [&] {
             t.MakeFolder("held/gramit32.cfg");
             return t.Linux("held");
         }},
        {"a folder that cannot be made", [&] {
             t.Put("plain", "a file");
             return t.Linux("plain/windows");
         }},
        {"a read-only folder", [&] {
             t.MakeFolder("readonly");
             t.ReadOnly("readonly");
             return t.Linux("readonly");
         }},
    };
    for (const Case& c : cases) {
        if (std::string(c.name) == "a read-only folder" && ::geteuid() == 0) continue;
        GramitEnvSetting folder("VELMORA_WINDOWS_DIR", c.windowsFolder().c_str());
        g_aRuleSwitches[30] = 1;
        const std::vector<BYTE> before = Active();
        const auto snapshot = t.Snapshot();
        EXPECT_EQ(GramitSelectProfile(session, 0, nullptr), 1) << c.name;
        EXPECT_EQ(Active(), before) << c.name;
        EXPECT_EQ(t.Snapshot(), snapshot) << c.name;
    }
}

// No session: 9. A container without a whole LEX.004: no file is made.
TEST_F(GramitOptionsTest, RefusedSelections)
{
    EXPECT_EQ(GramitSelectProfile(5, 0, nullptr), 9);
    GramitCloseSession(session, nullptr);
    EXPECT_EQ(GramitSelectProfile(session, 0, nullptr), 9);
    EXPECT_FALSE(t.Has("windows/gramit32.cfg"));

    GramitCloseFile(g_hContainer);
    g_hContainer = GRAMIT_INVALID_FILE;
    t.Put("Short.lex", ContainerWith(StoredLex004().substr(0, 500)));
    ASSERT_TRUE(GramitOpenTestContainer(t.Win("Short.lex").c_str()));
    GramitSessionOptions options{{0, 0}, names.data()};
    const BYTE characters[3] = {0, 0, 0};
    ASSERT_EQ(GramitOpenSession(&session, characters, &options, nullptr), 0);
    EXPECT_EQ(GramitSelectProfile(session, 0, nullptr), 1);
    EXPECT_FALSE(t.Has("windows/gramit32.cfg"));
}
