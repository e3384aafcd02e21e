/*
 * Checks the learner profile at two levels. CLexProfile and CGramProfile keep competence records
 * keyed by FN or sub-point, then by form or keyword, then by competence type. Rating queries count
 * bad and good results against the testable forms or keywords that CTTBDetailedData holds, and a
 * record change on a testable item reports the old and new rating to the synthetic profile, which
 * a spy captures here. CProfile binds both maps to a folder and its Profile.dgn: a 4-byte version,
 * the lexical map, then from version 4 on the grammar map. The tests pin the exact bytes, the
 * versions that load, the takeover of an older "profiles" folder, tracing, and failed saves.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "AllocationWatch.h"
#include "ArchiveBytes.h"
#include "CDiagnosisParms.h"
#include "CLexProfile.h"
#include "CMemFile.h"
#include "CProfile.h"
#include "CTraceSink.h"
#include "FileFaults.h"
#include "TestFolder.h"
#include "CSyntheticProfile.h"
#include "CTTBDetailedData.h"

namespace {

using T = CCompetence;

// One call to the synthetic profile: the item, the type, and the old and new status, each with its
// expose and test flags.
struct Call {
    DWORD item;
    T::TYPE type;
    int oldStatus;
    bool oldExpose, oldTest;
    int newStatus;
    bool newExpose, newTest;
    bool operator==(const Call&) const = default;
};

// Records each update call so that tests can compare the exact sequence of ratings sent.
class SpySynthetic : public CSyntheticProfile {
public:
    std::vector<Call> fn, sp;
    void UpdateFNCounts(WORD f, T::TYPE t, int os, bool oe, bool ot, int ns, bool ne, bool nt) override
    {
        fn.push_back({f, t, os, oe, ot, ns, ne, nt});
    }
    void UpdateSPCounts(DWORD s, T::TYPE t, int os, bool oe, bool ot, int ns, bool ne, bool nt) override
    {
        sp.push_back({s, t, os, oe, ot, ns, ne, nt});
    }
};

// A fixed date keeps the archived bytes and the traced rows stable.
const CTime kDate(1000000000);

// Both maps share one set of parameters, one detailed-data store and one spy, as Init binds them.
struct Fixture {
    CDiagnosisParms parms;
    CTTBDetailedData detailed;
    SpySynthetic spy;
    CLexProfile lex;
    CGramProfile gram;
    Fixture()
    {
        lex.Init(&parms, &detailed, &spy);
        gram.Init(&parms, &detailed, &spy);
    }
};

}  // namespace

TEST(CLexProfile, RatingsOfAnFN)
{
    struct Case {
        const char* name;
        bool nullMap;
        WORD n;           // testable forms
        const char* forms;  // per form id 1, 2, ...: 'b' failed, 'g' good, 'e' exposed only
        int status;
        bool toExpose, toTest;
    };
    const Case cases[] = {
        {"null map", true, 2, "", 0, true, true},
        {"n = 0", false, 0, "", 0, false, true},
        {"n = 3, one failed", false, 3, "b", 1, true, true},
        {"n = 4, one failed, two good", false, 4, "bgg", 2, false, false},
        {"n = 4, two failed", false, 4, "bb", 1, true, true},
        {"n = 4, one good", false, 4, "g", 0, true, true},
        {"n = 2, all exposed, none tested", false, 2, "ee", 0, false, true},
    };
    for (const Case& c : cases) {
        Fixture f;
        // Forms 1 to n of FN 5 are the testable ones; the forms string then rates forms 1, 2, ...
        // in order.
        for (WORD form = 1; form <= c.n; ++form) f.detailed.AddLexRecord(5, form, T::CE_LEX);
        // A held but untestable form counts for nothing.
        f.lex.SetCompetenceTest(5, 99, 0, T::CE_LEX, kDate, T::BAD);
        for (WORD i = 0; c.forms[i]; ++i) {
            WORD form = i + 1;
            if (c.forms[i] == 'b') f.lex.SetCompetenceTest(5, form, 0, T::CE_LEX, kDate, T::BAD);
            if (c.forms[i] == 'g') f.lex.SetCompetenceTest(5, form, 0, T::CE_LEX, kDate, T::GOOD);
            if (c.forms[i] == 'e') f.lex.SetCompetenceExposure(5, form, 0, T::CE_LEX, kDate);
        }
        bool expose = false, test = false;
        // The null-map case passes nullptr in place of the FN's forms.
        const CLexProfile::CForms* map = c.nullMap ? nullptr : f.lex.GetComptcPt(5);
        // One bad form of 3, or two of 4, gives status 1 with both flags set. One bad and two good
        // of 4 gives 2 with both flags clear. One good of 4 gives 0. A null map gives 0 with both
        // flags set. n = 0, or exposures alone, give 0 with only the test flag set.
        EXPECT_EQ(f.lex.GetFNStatusFor1Comptc(5, map, c.n, kDate, T::CE_LEX, expose, test), c.status) << c.name;
        EXPECT_EQ(expose, c.toExpose) << c.name;
        EXPECT_EQ(test, c.toTest) << c.name;
    }
}

TEST(CGramProfile, RatingsOfASubPoint)
{
    struct Case {
        const char* name;
        WORD n;
        const char* keywords;
        unsigned badPct, goodPct;
        int status;
        bool toExpose, toTest;
    };
    const Case cases[] = {
        {"n = 3, one failed", 3, "b", 30, 50, 1, true, true},
        {"n = 4, one failed, two good", 4, "bgg", 30, 50, 2, false, false},
        {"keyword thresholds are read", 3, "b", 40, 50, 0, true, true},
        {"good threshold reached exactly", 2, "g", 30, 50, 2, false, false},
    };
    for (const Case& c : cases) {
        Fixture f;
        // With badPct 30, one bad keyword of 3 (33%) reaches the threshold and rates 1; with 40 it
        // does not and rates 0. One good of 2 (50%) against goodPct 50 rates 2, so reaching the
        // threshold exactly counts.
        f.parms.SetVal(CDiagnosisParms::BadKeywordsPct, c.badPct);
        f.parms.SetVal(CDiagnosisParms::GoodKeywordsPct, c.goodPct);
        // The lexical thresholds must not matter here.
        f.parms.SetVal(CDiagnosisParms::BadContextFormsPct, 1);
        // A testable keyword is registered as sub-point times 100 plus keyword: 7 * 100 + 1 = 701
        // for keyword 1 of sub-point 7.
        for (DWORD kw = 1; kw <= c.n; ++kw) f.detailed.AddGramRecord(7 * 100 + kw, T::CE_GRAM);
        for (BYTE i = 0; c.keywords[i]; ++i) {
            BYTE kw = i + 1;
            if (c.keywords[i] == 'b') f.gram.SetCompetenceTest(7, kw, T::CE_GRAM, kDate, T::BAD);
            if (c.keywords[i] == 'g') f.gram.SetCompetenceTest(7, kw, T::CE_GRAM, kDate, T::GOOD);
        }
        bool expose = false, test = false;
        EXPECT_EQ(f.gram.GetSPStatusFor1Comptc(7, f.gram.GetComptcPt(7), c.n, kDate, T::CE_GRAM, expose, test),
                  c.status)
            << c.name;
        EXPECT_EQ(expose, c.toExpose) << c.name;
        EXPECT_EQ(test, c.toTest) << c.name;
    }
}

TEST(CLexProfile, GoodThenExposedKeepsItsRating)
{
    Fixture f;
    f.detailed.AddLexRecord(5, 1, T::CE_LEX);
    f.lex.SetCompetenceTest(5, 1, 0, T::CE_LEX, kDate, T::GOOD);
    // A later exposure of a form already rated good leaves the result at 2, and the spy's second
    // call reports 2 before and 2 after with both flags clear.
    f.lex.SetCompetenceExposure(5, 1, 0, T::CE_LEX, CTime(kDate.GetTime() + 10));
    EXPECT_EQ(f.lex.GetCompetence(f.lex.GetComptcPt(5), 1, 0, T::CE_LEX).GetResult(kDate), 2);
    ASSERT_EQ(f.spy.fn.size(), 2u);
    EXPECT_EQ(f.spy.fn[1], (Call{5, T::CE_LEX, 2, false, false, 2, false, false}));
}

TEST(CLexProfile, OralAndWrittenTypesUseTheirOwnForms)
{
    Fixture f;
    // Oral types, of medium 1, file their record under form2 and written types under form1; the
    // asserts check the media first so the rest holds.
    const T::TYPE oral = T::CO_LEX, written = T::CE_LEX;
    ASSERT_EQ(T::GetMedium(oral), 1);
    ASSERT_NE(T::GetMedium(written), 1);
    f.lex.SetCompetenceTest(5, 7, 8, oral, kDate, T::GOOD);
    f.lex.SetCompetenceTest(5, 7, 8, written, kDate, T::BAD);
    const CLexProfile::CForms* forms = f.lex.GetComptcPt(5);
    ASSERT_NE(forms, nullptr);
    EXPECT_EQ(forms->at(8).count(oral), 1u);
    EXPECT_EQ(forms->at(7).count(written), 1u);
    EXPECT_EQ(forms->at(8).count(written), 0u);
    // State 4 follows a good test and state 1 a bad one.
    EXPECT_EQ(f.lex.GetCompetence(forms, 7, 8, oral).GetState(), 4);
    EXPECT_EQ(f.lex.GetCompetence(forms, 7, 8, written).GetState(), 1);
    // Unknown items answer the shared empty record.
    EXPECT_EQ(f.lex.GetCompetence(nullptr, 7, 8, oral), CCompetence());
    EXPECT_EQ(f.lex.GetCompetence(forms, 9, 9, written), CCompetence());
    EXPECT_EQ(f.lex.GetComptcPt(6), nullptr);
}

TEST(CLexProfile, RecordingInformsTheSyntheticProfile)
{
    struct Case {
        const char* name;
        WORD fn;
        bool testable;
        bool test;  // else exposure
        std::vector<Call> calls;
        bool recordHeld;
    };
    const Case cases[] = {
        {"FN 65535 ignored", 0xFFFF, true, true, {}, false},
        {"count 0 updates the record only", 5, false, true, {}, true},
        {"count 0 exposure", 5, false, false, {}, true},
        {"testable test", 5, true, true, {{5, T::CE_LEX, 0, true, true, 2, false, false}}, true},
        {"testable exposure", 5, true, false, {{5, T::CE_LEX, 0, true, true, 0, false, true}}, true},
    };
    for (const Case& c : cases) {
        Fixture f;
        if (c.testable) {
            f.detailed.AddLexRecord(5, 1, T::CE_LEX);
            // FN 0xFFFF is made testable as well, so its case shows that it is skipped for its
            // value and not for lack of testable forms.
            f.detailed.AddLexRecord(0xFFFF, 1, T::CE_LEX);
        }
        if (c.test) f.lex.SetCompetenceTest(c.fn, 1, 0, T::CE_LEX, kDate, T::GOOD);
        else f.lex.SetCompetenceExposure(c.fn, 1, 0, T::CE_LEX, kDate);
        // Without testable forms the record is kept but the spy hears nothing. A test moves the
        // rating from 0 with both flags set to 2 with both flags clear, and an exposure moves it
        // to 0 with only the test flag set.
        EXPECT_EQ(f.spy.fn, c.calls) << c.name;
        EXPECT_TRUE(f.spy.sp.empty()) << c.name;
        EXPECT_EQ(!f.lex.GetRecords().empty(), c.recordHeld) << c.name;
        if (c.recordHeld) {
            const CCompetence& r = f.lex.GetCompetence(f.lex.GetComptcPt(c.fn), 1, 0, T::CE_LEX);
            EXPECT_EQ(c.test ? r.GetTestDate() : r.GetExposureDate(), kDate) << c.name;
        }
    }
}

TEST(CGramProfile, RecordingInformsTheSyntheticProfile)
{
    struct Case {
        const char* name;
        bool testable;
        std::vector<Call> calls;
    };
    const Case cases[] = {
        {"count 0 updates the record only", false, {}},
        {"testable", true, {{300, T::CE_GRAM, 0, true, true, 1, true, true}}},
    };
    for (const Case& c : cases) {
        Fixture f;
        // 300 * 100 + 2 registers keyword 2 of sub-point 300 as testable.
        if (c.testable) f.detailed.AddGramRecord(300 * 100 + 2, T::CE_GRAM);
        f.gram.SetCompetenceTest(300, 2, T::CE_GRAM, kDate, T::BAD);
        EXPECT_EQ(f.spy.sp, c.calls) << c.name;
        EXPECT_TRUE(f.spy.fn.empty()) << c.name;
        // Whether or not the spy is called, a bad test leaves state 1.
        EXPECT_EQ(f.gram.GetCompetence(f.gram.GetComptcPt(300), 2, T::CE_GRAM).GetState(), 1) << c.name;
    }
}

TEST(CLexProfile, ArchiveBytesAndRoundTrip)
{
    Fixture f;
    f.lex.SetCompetenceTest(5, 7, 0, T::CE_LEX, kDate, T::GOOD);
    // Count 1, FN 5 as 05 00, count 1, form 7 as 07 00, count 1, then the type and its competence
    // record.
    const Bytes lexBytes{0x01, 0, 0, 0, 0x05, 0x00, 0x01, 0, 0, 0, 0x07, 0x00, 0x01, 0, 0, 0,
                         0x02, 0x00, 0xca, 0x9a, 0x3b, 0, 0, 0, 0, 0x04, 0x00};
    EXPECT_EQ(Store(f.lex), lexBytes);

    f.gram.SetCompetenceExposure(300, 2, T::CO_GRAM, kDate);
    // Sub-point 0x01020304 and keyword 255 fill the width of their keys, so the round trip shows
    // that neither is cut short.
    f.gram.SetCompetenceTest(0x01020304, 255, T::CE_GRAM, kDate, T::BAD);
    Fixture g;
    {
        CMemFile lexFile(Store(f.lex)), gramFile(Store(f.gram));
        CArchive lexAr(&lexFile, CArchive::load), gramAr(&gramFile, CArchive::load);
        g.lex.Serialize(lexAr);
        g.gram.Serialize(gramAr);
    }
    EXPECT_EQ(g.lex.GetRecords(), f.lex.GetRecords());
    EXPECT_EQ(g.gram.GetRecords(), f.gram.GetRecords());
    EXPECT_EQ(g.gram.GetRecords().at(0x01020304).count(255), 1u);
}

// The profile keeps each FN's stored bytes between saves: after every change
// its bytes stay those of the records stored afresh.
TEST(CLexProfile, StoresTheRecordsAsTheyStandAfterEachChange)
{
    Fixture f;
    f.detailed.AddLexRecord(9, 3, T::CE_LEX);
    struct Step {
        const char* name;
        std::function<void(CLexProfile&)> change;
    };
    const Step steps[] = {
        {"empty", [](CLexProfile&) {}},
        {"a first FN", [](CLexProfile& p) { p.SetCompetenceTest(5, 7, 0, T::CE_LEX, kDate, T::GOOD); }},
        {"stored again unchanged", [](CLexProfile&) {}},
        {"an FN before it", [](CLexProfile& p) { p.SetCompetenceExposure(2, 1, 4, T::CO_LEX, kDate); }},
        {"an FN after it", [](CLexProfile& p) { p.SetCompetenceTest(900, 1, 4, T::EO_LEX_PRON, kDate, T::BAD); }},
        {"a new form of a kept FN", [](CLexProfile& p) { p.SetCompetenceExposure(5, 8, 0, T::CE_LEX, kDate); }},
        {"a new type of a kept form",
         [](CLexProfile& p) { p.SetCompetenceTest(2, 1, 4, T::CE_LEX, kDate + CTimeSpan(0, 1, 0, 0), T::GOOD); }},
        {"a kept record changed", [](CLexProfile& p) { p.SetCompetenceTest(5, 7, 0, T::CE_LEX, kDate, T::BAD); }},
        {"a rated FN", [](CLexProfile& p) { p.SetCompetenceTest(9, 3, 0, T::CE_LEX, kDate, T::GOOD); }},
        {"the FN with no FN", [](CLexProfile& p) { p.SetCompetenceTest(CLexProfile::kNoFN, 1, 1, T::CE_LEX, kDate, T::GOOD); }},
        {"all removed", [](CLexProfile& p) { p.RemoveAll(); }},
        {"one again after the removal", [](CLexProfile& p) { p.SetCompetenceExposure(5, 7, 0, T::CE_LEX, kDate); }},
        {"loaded over", [](CLexProfile& p) {
             Fixture other;
             other.lex.SetCompetenceTest(5, 6, 0, T::EE_LEX_ORTHO, kDate, T::GOOD);
             other.lex.SetCompetenceTest(7, 6, 0, T::EE_LEX_ORTHO, kDate, T::GOOD);
             CMemFile file(Store(other.lex));
             CArchive ar(&file, CArchive::load);
             p.Serialize(ar);
         }},
        {"a loaded FN changed", [](CLexProfile& p) { p.SetCompetenceExposure(7, 6, 0, T::CE_LEX, kDate); }},
        {"a damaged load", [](CLexProfile& p) {
             // The count promises one FN but the bytes end right after its form key, so the load
             // throws.
             CMemFile file(Bytes{0x01, 0, 0, 0, 0x05, 0x00, 0x01, 0, 0, 0, 0x07, 0x00});
             CArchive ar(&file, CArchive::load);
             EXPECT_ANY_THROW(p.Serialize(ar));
         }},
        {"one again after the damaged load", [](CLexProfile& p) { p.SetCompetenceTest(3, 6, 0, T::CE_LEX, kDate, T::GOOD); }},
        {"another after it", [](CLexProfile& p) { p.SetCompetenceTest(8, 6, 0, T::CE_LEX, kDate, T::GOOD); }},
    };
    for (const Step& step : steps) {
        step.change(f.lex);
        // The plain records map, stored from scratch, is the reference that the profile's own
        // store must match.
        const Bytes fresh = Store(f.lex.GetRecords());
        EXPECT_EQ(Store(f.lex), fresh) << step.name;
        // Storing twice shows that one store does not alter what the next one writes.
        EXPECT_EQ(Store(f.lex), fresh) << step.name << ", twice";
    }
    // The damaged load emptied the records, so only FNs 3 and 8, added after it, remain.
    EXPECT_EQ(f.lex.GetRecords().size(), 2u);
}

TEST(CLexProfile, BadBytesAreRefused)
{
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // One record ends inside its competence data, one count claims 0x0FFFFFFF FNs with a single
    // key behind it, and one claims 0xFFFFFFFF with nothing behind it.
    const Case cases[] = {
        {"truncated record", {0x01, 0, 0, 0, 0x05, 0x00, 0x01, 0, 0, 0, 0x07, 0x00, 0x01, 0, 0, 0, 0x02, 0x00}},
        {"count past the bytes left", {0xff, 0xff, 0xff, 0x0f, 0x05, 0x00}},
        {"huge count", {0xff, 0xff, 0xff, 0xff}},
    };
    for (const Case& c : cases) {
        Fixture f;
        std::size_t largest = LargestAllocationDuring([&] {
            CMemFile file(c.bytes);
            CArchive ar(&file, CArchive::load);
            // Every case must throw, leave the map empty and keep each allocation under 1 MiB.
            EXPECT_ANY_THROW(f.lex.Serialize(ar)) << c.name;
        });
        EXPECT_LT(largest, std::size_t(1) << 20) << c.name;
        EXPECT_TRUE(f.lex.GetRecords().empty()) << c.name;
    }
}

// ---- the learner profile file --------------------------------------------

namespace {

const CTime kBillion(1000000000);

// Writes the version as four little-endian bytes; -1 becomes FF FF FF FF.
Bytes Version(LONG v)
{
    const DWORD u = static_cast<DWORD>(v);
    return {BYTE(u), BYTE(u >> 8), BYTE(u >> 16), BYTE(u >> 24)};
}

// The lexical map of one good test of (fn, writing form 7, type 2) at kBillion.
Bytes LexMap(WORD fn)
{
    return {0x01, 0, 0, 0, BYTE(fn), BYTE(fn >> 8), 0x01, 0, 0, 0, 0x07, 0x00, 0x01, 0, 0, 0,
            0x02, 0x00, 0xca, 0x9a, 0x3b, 0, 0, 0, 0, 0x04, 0x00};
}

// The grammar map of one good test of (sub-point 300, keyword 2, type 7) at kBillion.
const Bytes kGramMap{0x01, 0, 0, 0, 0x2c, 0x01, 0, 0, 0x01, 0, 0, 0, 0x02, 0, 0, 0, 0x01, 0, 0, 0,
                     0x07, 0x00, 0xca, 0x9a, 0x3b, 0, 0, 0, 0, 0x04, 0x00};
// A map with count 0, as version 4 writes for an empty grammar part.
const Bytes kEmptyMap{0, 0, 0, 0};

// Joins byte blocks in order, to build a file from a version and its maps.
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }

Bytes FileBytes(const TestFolder& f, const std::string& rel)
{
    const std::string s = f.Get(rel);
    return Bytes(s.begin(), s.end());
}

struct ProfileFixture {
    CDiagnosisParms parms;
    CTTBDetailedData detailed;
    SpySynthetic spy;
    CProfile profile;
    ProfileFixture() { profile.Init(&parms, &detailed, &spy); }
};

// A map entry exists only once something was recorded for that FN or sub-point, so these tell
// which parts a load kept.
bool HasFN(const CProfile& p, WORD fn) { return p.GetLexComptcPt(fn) != nullptr; }
bool HasSubpoint(const CProfile& p, DWORD sp) { return p.GetGramComptcPt(sp) != nullptr; }

// Prefixes plain and format traces with T: and F:, and turns each work trace into
// "item,form1,form2,type,exposure,test,result", with times as GetTime values.
struct RecordingSink : CTraceSink {
    std::vector<std::string> rows;
    void Trace(const char* text) override { rows.push_back(std::string("T:") + text); }
    void TraceFormat(const char* text) override { rows.push_back(std::string("F:") + text); }
    void TraceWork(DWORD item, DWORD form1, DWORD form2, CCompetence::TYPE type, CTime exposure, CTime test,
                   CCompetence::TST_RESULT result) override
    {
        rows.push_back(std::to_string(item) + "," + std::to_string(form1) + "," + std::to_string(form2) + "," +
                       std::to_string(int(type)) + "," + std::to_string(exposure.GetTime()) + "," +
                       std::to_string(test.GetTime()) + "," + std::to_string(int(result)));
    }
};

// Any non-null pointer binds a harness; it is never dereferenced.
CProbebenchInt* Harness() { return reinterpret_cast<CProbebenchInt*>(&Harness); }

}  // namespace

TEST(CProfile, SavesTheExactBytes)
{
    TestFolder f;
    ProfileFixture p;
    // Given without its backslash, the folder gets one.
    ASSERT_TRUE(p.profile.Load(f.Win()));
    EXPECT_EQ(p.profile.GetFolder(), f.WinFolder());
    // A folder without Profile.dgn loads as an empty profile.
    EXPECT_TRUE(p.profile.IsEmpty());
    p.profile.SetCompetenceTest(5, 7, 0, T::CE_LEX, kBillion, T::GOOD);
    EXPECT_FALSE(p.profile.IsEmpty());
    ASSERT_TRUE(p.profile.Save());
    // Version 4, the lexical map of LexMap(5), then an empty grammar map of count 0.
    const Bytes expected{0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x05, 0x00, 0x01, 0x00,
                         0x00, 0x00, 0x07, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0xca, 0x9a,
                         0x3b, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(FileBytes(f, "Profile.dgn"), expected);

    // The same folder with its backslash reads the same file.
    for (const CString& folder : {CString(f.Win()), f.WinFolder()}) {
        ProfileFixture again;
        ASSERT_TRUE(again.profile.Load(folder));
        EXPECT_EQ(again.profile.GetLexProfile().GetRecords(), p.profile.GetLexProfile().GetRecords());
        EXPECT_EQ(again.profile.GetCompetence(5, 7, 0, T::CE_LEX).GetTestDate(), kBillion);
    }
}

TEST(CProfile, LoadsEachVersion)
{
    struct Case {
        const char* name;
        bool file;
        Bytes bytes;
        bool prefilled;  // FN 9 and sub-point 9 held before the load
        bool result;
        bool fn5, fn9, sp300, sp9;
    };
    // whole is a complete version-4 file; the truncated cases below are cut from it.
    const Bytes whole = Cat({Version(4), LexMap(5), kGramMap});
    // No file, version 1 or version 2 loads as success and changes nothing; a version outside 1 to
    // 4 fails and changes nothing. Version 3 replaces only the lexical part, version 4 both parts.
    // A damaged map fails, yet a lexical map read before a bad grammar map stays, while the
    // prefilled grammar records are gone.
    std::vector<Case> cases = {
        {"no file", false, {}, true, true, false, true, false, true},
        {"version 2, fresh", true, Cat({Version(2), LexMap(5)}), false, true, false, false, false, false},
        {"version 2 keeps both parts", true, Cat({Version(2), LexMap(5)}), true, true, false, true, false, true},
        {"version 1", true, Version(1), true, true, false, true, false, true},
        // A version this reader does not know is refused, not taken as empty.
        {"negative version", true, Cat({Version(-1), LexMap(5), kGramMap}), true, false, false, true, false, true},
        {"version 0", true, Cat({Version(0), LexMap(5), kGramMap}), true, false, false, true, false, true},
        {"version 5", true, Cat({Version(5), LexMap(5), kGramMap}), true, false, false, true, false, true},
        {"version 3 reads the lexical part only", true, Cat({Version(3), LexMap(5)}), true, true, true, false,
         false, true},
        {"version 4 reads both", true, whole, true, true, true, false, true, false},
        {"bytes after the maps are ignored", true, Cat({whole, {1, 2, 3}}), false, true, true, false, true, false},
        {"version 3 with nothing after it", true, Version(3), false, false, false, false, false, false},
        // A damaged grammar map leaves the lexical part as read.
        {"grammar count past the bytes left", true, Cat({Version(4), LexMap(5), {0xff, 0xff, 0xff, 0x0f, 1}}),
         true, false, true, false, false, false},
        {"lexical count past the bytes left", true, Cat({Version(4), {0xff, 0xff, 0xff, 0x7f}}), false, false,
         false, false, false, false},
        {"huge lexical count", true, Cat({Version(3), {0xff, 0xff, 0xff, 0xff}}), false, false, false, false,
         false, false},
    };
    // Cuts at 2 bytes (inside the version), 14 (inside the lexical map), 34 (inside the grammar
    // count) and one byte short of the end; FN 5 is expected only when the cut lies past the 4 +
    // 27 bytes of version and lexical map.
    for (size_t cut : {size_t(2), size_t(4 + 10), size_t(4 + 27 + 3), whole.size() - 1})
        cases.push_back({"truncated", true, Bytes(whole.begin(), whole.begin() + long(cut)), false, false,
                         cut > 4 + 27, false, false, false});
    for (const Case& c : cases) {
        TestFolder f;
        if (c.file) f.Put("Profile.dgn", Text(c.bytes));
        ProfileFixture p;
        if (c.prefilled) {
            p.profile.SetCompetenceTest(9, 1, 0, T::CE_LEX, kBillion, T::BAD);
            p.profile.SetCompetenceTestG(9, 1, T::CE_GRAM, kBillion, T::BAD);
        }
        // result starts opposite the expected value, so a variable left unchanged cannot pass.
        bool result = !c.result;
        const size_t largest = LargestAllocationDuring([&] { result = p.profile.Load(f.Win()); });
        // Each failure message carries the case name and its byte count, since the truncated cases
        // share one name.
        const std::string at = std::string(c.name) + " (" + std::to_string(c.bytes.size()) + " bytes)";
        EXPECT_EQ(result, c.result) << at;
        EXPECT_EQ(HasFN(p.profile, 5), c.fn5) << at;
        EXPECT_EQ(HasFN(p.profile, 9), c.fn9) << at;
        EXPECT_EQ(HasSubpoint(p.profile, 300), c.sp300) << at;
        EXPECT_EQ(HasSubpoint(p.profile, 9), c.sp9) << at;
        // No single allocation reaches 64 KiB, even when a count claims far more entries than the
        // file holds.
        EXPECT_LT(largest, size_t(64) * 1024) << at;
        // Loading writes nothing.
        EXPECT_EQ(FileBytes(f, "Profile.dgn"), c.bytes) << at;
    }
}

TEST(CProfile, Version3IsSavedAgainAsVersion4)
{
    TestFolder f;
    f.Put("Profile.dgn", Text(Cat({Version(3), LexMap(5)})));
    ProfileFixture p;
    ASSERT_TRUE(p.profile.Load(f.Win()));
    ASSERT_TRUE(p.profile.Save());
    // The lexical map is written back unchanged, and the version-4 layout adds a grammar map, here
    // with count 0.
    EXPECT_EQ(FileBytes(f, "Profile.dgn"), Cat({Version(4), LexMap(5), kEmptyMap}));
}

TEST(CProfile, TakesOverTheOlderLayoutOnce)
{
    namespace fs = std::filesystem;
    struct Pfl {
        const char* name;
        Bytes bytes;
        int hoursAgo;
    };
    struct Case {
        const char* name;
        bool map;
        std::vector<Pfl> pfls;
        Bytes profileDgn;  // empty: none
        bool result;
        WORD fn;  // loaded FN, 0 for none
        Bytes written;  // Profile.dgn afterwards, empty: none
    };
    const Bytes v3fn1 = Cat({Version(3), LexMap(1)}), v3fn2 = Cat({Version(3), LexMap(2)});
    const Bytes v4fn3 = Cat({Version(4), LexMap(3), kEmptyMap});
    // The takeover needs profiles/profiles.map, and an existing Profile.dgn wins over it. Among
    // the .pfl files, matched whatever their case, the newest by write time is read, and a tie
    // keeps a.pfl. A version-2 file is not taken. A damaged newest file fails the load without
    // falling back to an older one. Profile.dgn is written, as version 4, only when a file is
    // taken.
    const Case cases[] = {
        {"the newer of two version-3 files", true, {{"a.pfl", v3fn1, 5}, {"b.pfl", v3fn2, 2}}, {}, true, 2,
         Cat({Version(4), LexMap(2), kEmptyMap})},
        {"newer by time, not by name", true, {{"a.pfl", v3fn1, 2}, {"b.pfl", v3fn2, 5}}, {}, true, 1,
         Cat({Version(4), LexMap(1), kEmptyMap})},
        {"the same time keeps the first", true, {{"a.pfl", v3fn1, 3}, {"b.pfl", v3fn2, 3}}, {}, true, 1,
         Cat({Version(4), LexMap(1), kEmptyMap})},
        {"a version-4 file keeps its grammar part", true, {{"x.PFL", Cat({Version(4), LexMap(1), kGramMap}), 1}},
         {}, true, 1, Cat({Version(4), LexMap(1), kGramMap})},
        {"no .pfl file", true, {}, {}, true, 0, {}},
        {"a version-2 file", true, {{"a.pfl", Cat({Version(2), LexMap(1)}), 1}}, {}, true, 0, {}},
        {"no profiles.map", false, {{"a.pfl", v3fn1, 1}}, {}, true, 0, {}},
        {"Profile.dgn comes first", true, {{"a.pfl", v3fn1, 1}}, v4fn3, true, 3, v4fn3},
        {"a damaged newest file", true, {{"a.pfl", v3fn1, 5}, {"b.pfl", {3, 0, 0, 0, 1, 0}, 1}}, {}, false, 0, {}},
    };
    for (const Case& c : cases) {
        TestFolder f;
        f.MakeFolder("profiles");
        if (c.map) f.Put("profiles/profiles.map", "map");
        const auto now = fs::file_time_type::clock::now();
        for (const Pfl& pfl : c.pfls) {
            f.Put("profiles/" + std::string(pfl.name), Text(pfl.bytes));
            // Write times are set back from now, so which file counts as newer depends on hoursAgo
            // and not on the order the files were made.
            fs::last_write_time(f.Linux("profiles/" + std::string(pfl.name)), now - std::chrono::hours(pfl.hoursAgo));
        }
        if (!c.profileDgn.empty()) f.Put("Profile.dgn", Text(c.profileDgn));
        ProfileFixture p;
        EXPECT_EQ(p.profile.Load(f.Win()), c.result) << c.name;
        // Of FNs 1, 2 and 3, exactly the expected one is held, which shows which file was read.
        for (WORD fn : {1, 2, 3}) EXPECT_EQ(HasFN(p.profile, fn), fn == c.fn) << c.name << " FN " << fn;
        EXPECT_EQ(f.Has("Profile.dgn"), !c.written.empty()) << c.name;
        EXPECT_EQ(FileBytes(f, "Profile.dgn"), c.written) << c.name;
        // The older layout stays in place.
        for (const Pfl& pfl : c.pfls)
            EXPECT_EQ(FileBytes(f, "profiles/" + std::string(pfl.name)), pfl.bytes) << c.name;
        // profiles.map is neither made nor removed by the load.
        EXPECT_EQ(f.Has("profiles/profiles.map"), c.map) << c.name;
    }
}

TEST(CProfile, RecordsAndTraces)
{
    struct Case {
        const char* name;
        bool harness;
        int op;  // 0 test, 1 exposure, 2 grammar test, 3 grammar exposure
        WORD fn;
        bool testable;
        std::vector<std::string> rows;
        std::vector<Call> fnCalls, spCalls;
        bool held;
    };
    // With a harness bound, every call traces one row, even FN 65535, which records nothing.
    // Without a harness nothing is traced, but the maps and the spy behave the same. Grammar rows
    // give the sub-point, then the keyword, then 0 for the second form.
    const Case cases[] = {
        {"test", true, 0, 5, true, {"5,7,8,2,0,1000000000,1"}, {{5, T::CE_LEX, 0, true, true, 2, false, false}}, {},
         true},
        {"exposure", true, 1, 5, true, {"5,7,8,2,1000000000,0,0"}, {{5, T::CE_LEX, 0, true, true, 0, false, true}},
         {}, true},
        {"grammar test", true, 2, 0, true, {"300,2,0,7,0,1000000000,1"}, {},
         {{300, T::CE_GRAM, 0, true, true, 2, false, false}}, true},
        {"grammar exposure", true, 3, 0, true, {"300,2,0,7,1000000000,0,0"}, {},
         {{300, T::CE_GRAM, 0, true, true, 0, false, true}}, true},
        {"FN 65535 changes nothing but is traced", true, 0, 0xFFFF, true, {"65535,7,8,2,0,1000000000,1"}, {}, {},
         false},
        {"count 0 updates the record only", true, 0, 5, false, {"5,7,8,2,0,1000000000,1"}, {}, {}, true},
        {"no harness, no trace", false, 0, 5, true, {}, {{5, T::CE_LEX, 0, true, true, 2, false, false}}, {}, true},
        {"no harness, grammar", false, 3, 0, true, {}, {}, {{300, T::CE_GRAM, 0, true, true, 0, false, true}}, true},
    };
    RecordingSink sink;
    // The sink is global, so it is set once for all cases and cleared after them.
    SetTraceSink(&sink);
    for (const Case& c : cases) {
        sink.rows.clear();
        ProfileFixture p;
        if (c.testable) {
            p.detailed.AddLexRecord(c.fn, 7, T::CE_LEX);
            p.detailed.AddGramRecord(300 * 100 + 2, T::CE_GRAM);
        }
        // A null harness turns tracing off for this profile.
        p.profile.SetProbebenchInt(c.harness ? Harness() : nullptr);
        switch (c.op) {
        case 0: p.profile.SetCompetenceTest(c.fn, 7, 8, T::CE_LEX, kBillion, T::GOOD); break;
        case 1: p.profile.SetCompetenceExposure(c.fn, 7, 8, T::CE_LEX, kBillion); break;
        case 2: p.profile.SetCompetenceTestG(300, 2, T::CE_GRAM, kBillion, T::GOOD); break;
        default: p.profile.SetCompetenceExposureG(300, 2, T::CE_GRAM, kBillion); break;
        }
        EXPECT_EQ(sink.rows, c.rows) << c.name;
        EXPECT_EQ(p.spy.fn, c.fnCalls) << c.name;
        EXPECT_EQ(p.spy.sp, c.spCalls) << c.name;
        EXPECT_EQ(!p.profile.IsEmpty(), c.held) << c.name;
        if (c.held && c.op < 2) {
            EXPECT_NE(p.profile.GetCompetence(c.fn, 7, 8, T::CE_LEX), CCompetence()) << c.name;
        }
        if (c.held && c.op >= 2) {
            EXPECT_NE(p.profile.GetGramCompetence(p.profile.GetGramComptcPt(300), 2, T::CE_GRAM), CCompetence())
                << c.name;
        }
    }
    SetTraceSink(nullptr);
}

TEST(CProfile, SaveFailuresAndReset)
{
    TestFolder f;
    // No folder yet: nothing is written anywhere.
    ProfileFixture unbound;
    unbound.profile.SetCompetenceTest(5, 7, 0, T::CE_LEX, kBillion, T::GOOD);
    // A profile that was never loaded has no folder, so Save fails.
    EXPECT_FALSE(unbound.profile.Save());
    // Reset needs no folder; it empties the records all the same.
    unbound.profile.ResetAndRemoveFile();
    EXPECT_TRUE(unbound.profile.IsEmpty());

    ProfileFixture p;
    ASSERT_TRUE(p.profile.Load(f.Win()));
    p.profile.SetCompetenceTest(5, 7, 0, T::CE_LEX, kBillion, T::GOOD);
    ASSERT_TRUE(p.profile.Save());
    const Bytes old = FileBytes(f, "Profile.dgn");
    p.profile.SetCompetenceTestG(300, 2, T::CE_GRAM, kBillion, T::GOOD);
    // Each failed save must leave the previous Profile.dgn byte for byte, no other file in the
    // folder and the unsaved grammar record in memory, so a failed save neither damages the old
    // file nor loses records.
    for (ULONGLONG after : {0ull, 10ull, 40ull}) {
        FileFaults::FailWritesAfter(after);
        EXPECT_FALSE(p.profile.Save()) << after;
        FileFaults::Off();
        EXPECT_EQ(FileBytes(f, "Profile.dgn"), old) << after;
        EXPECT_EQ(f.List(), std::vector<std::string>{"Profile.dgn"}) << after;
        EXPECT_TRUE(HasSubpoint(p.profile, 300)) << after;
    }

    // A copy holds the folder and every record.
    CProfile copy(p.profile);
    EXPECT_EQ(copy.GetFolder(), p.profile.GetFolder());
    EXPECT_EQ(copy.GetGramProfile().GetRecords(), p.profile.GetGramProfile().GetRecords());
    ASSERT_TRUE(copy.Save());
    // The copy writes version 4 with FN 5 and sub-point 300, the state that failed to save above.
    EXPECT_EQ(FileBytes(f, "Profile.dgn"), Cat({Version(4), LexMap(5), kGramMap}));

    // Reset removes the file but keeps the folder binding; a second reset, with no file left,
    // leaves the folder empty.
    p.profile.ResetAndRemoveFile();
    EXPECT_TRUE(p.profile.IsEmpty());
    EXPECT_FALSE(f.Has("Profile.dgn"));
    EXPECT_EQ(p.profile.GetFolder(), f.WinFolder());
    p.profile.ResetAndRemoveFile();
    EXPECT_TRUE(f.List().empty());
}
