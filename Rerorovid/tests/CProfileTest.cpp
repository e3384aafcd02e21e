/*
 * Checks how the lexical and grammatical learner profiles rate items, keep test and exposure
 * records, notify the synthetic profile and serialize themselves. Each test builds a fresh
 * Fixture, whose two profiles share one set of diagnosis parameters, one detailed-data table of
 * testable items and one SpySynthetic. In these tests an item counts as testable only after
 * AddLexRecord or AddGramRecord has put it in that table. Results are read back through the
 * profiles' status and competence getters and through the spy's call lists, and the archive tests
 * compare stored bytes, round trips and the refusal of damaged input.
 */
#include <gtest/gtest.h>

#include <vector>

#include "AllocationWatch.h"
#include "ArchiveBytes.h"
#include "CDiagnosisParms.h"
#include "CLexProfile.h"
#include "CMemFile.h"
#include "CSyntheticProfile.h"
#include "CTTBDetailedData.h"

namespace {

using T = CCompetence;

// One recorded count update: the item, the competence type, and its status and expose/test flags
// before and after. The defaulted == lets whole call lists be compared with EXPECT_EQ.
struct Call {
    DWORD item;
    T::TYPE type;
    int oldStatus;
    bool oldExpose, oldTest;
    int newStatus;
    bool newExpose, newTest;
    bool operator==(const Call&) const = default;
};

// Replaces both count hooks with recorders, so a test can see which updates a profile sent and
// with which arguments. FN updates go to fn and SP updates go to sp; the WORD item of an FN update
// is widened to DWORD in Call.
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

// Every test and exposure uses this one fixed time, so stored dates and GetResult comparisons
// match exactly.
const CTime kDate(1000000000);

struct Fixture {
    CDiagnosisParms parms;
    CTTBDetailedData detailed;
    SpySynthetic spy;
    CLexProfile lex;
    CGramProfile gram;
    // Both profiles must be initialised before use. They get the same parameters, detailed data
    // and spy, so each case sets thresholds and testable items in one place.
    Fixture()
    {
        lex.Init(&parms, &detailed, &spy);
        gram.Init(&parms, &detailed, &spy);
    }
};

}  // namespace

// Table-driven: each case marks forms of FN 5 as failed, good or only exposed, then checks the
// status and the expose/test advice from GetFNStatusFor1Comptc. Reading the table, one failed of
// three gives 1, and one failed with two good of four gives 2 and asks for nothing more.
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
        // Forms 1 to n of FN 5 become testable written forms. The same n is passed as the testable
        // count at the status call.
        for (WORD form = 1; form <= c.n; ++form) f.detailed.AddLexRecord(5, form, T::CE_LEX);
        // A held but untestable form counts for nothing.
        f.lex.SetCompetenceTest(5, 99, 0, T::CE_LEX, kDate, T::BAD);
        // Character i of forms describes form i + 1, so "bgg" fails form 1 and passes forms 2 and
        // 3. Forms past the string's end stay untouched.
        for (WORD i = 0; c.forms[i]; ++i) {
            WORD form = i + 1;
            if (c.forms[i] == 'b') f.lex.SetCompetenceTest(5, form, 0, T::CE_LEX, kDate, T::BAD);
            if (c.forms[i] == 'g') f.lex.SetCompetenceTest(5, form, 0, T::CE_LEX, kDate, T::GOOD);
            if (c.forms[i] == 'e') f.lex.SetCompetenceExposure(5, form, 0, T::CE_LEX, kDate);
        }
        // Both flags start false, so any expected true must have been set by the status call.
        bool expose = false, test = false;
        // The "null map" case hands the getter nullptr rather than the profile's own map, to check
        // the status when no records are known.
        const CLexProfile::CForms* map = c.nullMap ? nullptr : f.lex.GetComptcPt(5);
        EXPECT_EQ(f.lex.GetFNStatusFor1Comptc(5, map, c.n, kDate, T::CE_LEX, expose, test), c.status) << c.name;
        EXPECT_EQ(expose, c.toExpose) << c.name;
        EXPECT_EQ(test, c.toTest) << c.name;
    }
}

// Same pattern for a grammar sub-point, with the keyword thresholds varied. The expected values
// fit percentages of the n keywords: one failed of three is 33%, which reaches a bad threshold of
// 30 (status 1) but not one of 40 (status 0), and one good of two is 50%, which reaches a good
// threshold of 50 exactly (status 2).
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
        f.parms.SetVal(CDiagnosisParms::BadKeywordsPct, c.badPct);
        f.parms.SetVal(CDiagnosisParms::GoodKeywordsPct, c.goodPct);
        // The lexical thresholds must not matter here.
        f.parms.SetVal(CDiagnosisParms::BadContextFormsPct, 1);
        // Grammar records in the detailed data are keyed as sub-point × 100 + keyword, so keyword
        // 2 of sub-point 7 is 702.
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

// A good test followed ten seconds later by an exposure keeps result 2. The exposure still sends a
// second FN update, and that update carries status 2 and clear flags both before and after.
TEST(CLexProfile, GoodThenExposedKeepsItsRating)
{
    Fixture f;
    f.detailed.AddLexRecord(5, 1, T::CE_LEX);
    f.lex.SetCompetenceTest(5, 1, 0, T::CE_LEX, kDate, T::GOOD);
    f.lex.SetCompetenceExposure(5, 1, 0, T::CE_LEX, CTime(kDate.GetTime() + 10));
    EXPECT_EQ(f.lex.GetCompetence(f.lex.GetComptcPt(5), 1, 0, T::CE_LEX).GetResult(kDate), 2);
    ASSERT_EQ(f.spy.fn.size(), 2u);
    EXPECT_EQ(f.spy.fn[1], (Call{5, T::CE_LEX, 2, false, false, 2, false, false}));
}

TEST(CLexProfile, OralAndWrittenTypesUseTheirOwnForms)
{
    Fixture f;
    const T::TYPE oral = T::CO_LEX, written = T::CE_LEX;
    // Each type's storage rests on its medium, so these asserts stop the test early if CO_LEX
    // stops being medium 1 or CE_LEX becomes it.
    ASSERT_EQ(T::GetMedium(oral), 1);
    ASSERT_NE(T::GetMedium(written), 1);
    f.lex.SetCompetenceTest(5, 7, 8, oral, kDate, T::GOOD);
    f.lex.SetCompetenceTest(5, 7, 8, written, kDate, T::BAD);
    const CLexProfile::CForms* forms = f.lex.GetComptcPt(5);
    ASSERT_NE(forms, nullptr);
    // The oral record is filed under form2 (8) and the written one under form1 (7), so the same
    // pair of form ids keeps the two types apart.
    EXPECT_EQ(forms->at(8).count(oral), 1u);
    EXPECT_EQ(forms->at(7).count(written), 1u);
    EXPECT_EQ(forms->at(8).count(written), 0u);
    // The GOOD test leaves state 4 and the BAD test leaves state 1.
    EXPECT_EQ(f.lex.GetCompetence(forms, 7, 8, oral).GetState(), 4);
    EXPECT_EQ(f.lex.GetCompetence(forms, 7, 8, written).GetState(), 1);
    // Unknown items answer the shared empty record.
    EXPECT_EQ(f.lex.GetCompetence(nullptr, 7, 8, oral), CCompetence());
    EXPECT_EQ(f.lex.GetCompetence(forms, 9, 9, written), CCompetence());
    // No record was ever set for FN 6, so it has no map.
    EXPECT_EQ(f.lex.GetComptcPt(6), nullptr);
}

// Checks which recordings reach the spy. FN 0xFFFF is dropped entirely. An item not in the
// detailed data still gets its record but sends no update. A testable item sends one FN update
// from status 0 with both flags set: a GOOD test moves it to 2 with both flags clear, and an
// exposure moves it to 0 with only the test flag still set.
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
            // 0xFFFF is made testable too, so its empty result shows that this number is skipped,
            // not that it is missing from the detailed data.
            f.detailed.AddLexRecord(0xFFFF, 1, T::CE_LEX);
        }
        if (c.test) f.lex.SetCompetenceTest(c.fn, 1, 0, T::CE_LEX, kDate, T::GOOD);
        else f.lex.SetCompetenceExposure(c.fn, 1, 0, T::CE_LEX, kDate);
        EXPECT_EQ(f.spy.fn, c.calls) << c.name;
        // The lexical profile never sends sub-point updates.
        EXPECT_TRUE(f.spy.sp.empty()) << c.name;
        EXPECT_EQ(!f.lex.GetRecords().empty(), c.recordHeld) << c.name;
        if (c.recordHeld) {
            const CCompetence& r = f.lex.GetCompetence(f.lex.GetComptcPt(c.fn), 1, 0, T::CE_LEX);
            // The test date or the exposure date, whichever was recorded, must be the date passed
            // in.
            EXPECT_EQ(c.test ? r.GetTestDate() : r.GetExposureDate(), kDate) << c.name;
        }
    }
}

// A failed keyword of sub-point 300 always records state 1. It sends one SP update only when
// keyword 302 is in the detailed data, moving the status from 0 to 1 with both flags staying set.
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
        if (c.testable) f.detailed.AddGramRecord(300 * 100 + 2, T::CE_GRAM);
        f.gram.SetCompetenceTest(300, 2, T::CE_GRAM, kDate, T::BAD);
        EXPECT_EQ(f.spy.sp, c.calls) << c.name;
        EXPECT_TRUE(f.spy.fn.empty()) << c.name;
        EXPECT_EQ(f.gram.GetCompetence(f.gram.GetComptcPt(300), 2, T::CE_GRAM).GetState(), 1) << c.name;
    }
}

// Fixes the exact stored bytes of one lexical record, so any change to the archive layout fails
// here. A round trip through fresh profiles must then give equal record maps for both profiles.
TEST(CLexProfile, ArchiveBytesAndRoundTrip)
{
    Fixture f;
    f.lex.SetCompetenceTest(5, 7, 0, T::CE_LEX, kDate, T::GOOD);
    const Bytes lexBytes{0x01, 0, 0, 0, 0x05, 0x00, 0x01, 0, 0, 0, 0x07, 0x00, 0x01, 0, 0, 0,
                         0x02, 0x00, 0xca, 0x9a, 0x3b, 0, 0, 0, 0, 0x04, 0x00};
    EXPECT_EQ(Store(f.lex), lexBytes);

    f.gram.SetCompetenceExposure(300, 2, T::CO_GRAM, kDate);
    // A sub-point of full DWORD width and keyword 255, the largest BYTE, check that wide keys
    // survive the round trip.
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

// Each damaged image must make Serialize throw and leave the profile without records. The largest
// allocation made meanwhile must stay under 1 MiB (1 << 20 bytes), so a huge count field cannot
// make the loader reserve memory ahead of data that is not there.
TEST(CLexProfile, BadBytesAreRefused)
{
    struct Case {
        const char* name;
        Bytes bytes;
    };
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
            EXPECT_ANY_THROW(f.lex.Serialize(ar)) << c.name;
        });
        EXPECT_LT(largest, std::size_t(1) << 20) << c.name;
        EXPECT_TRUE(f.lex.GetRecords().empty()) << c.name;
    }
}
