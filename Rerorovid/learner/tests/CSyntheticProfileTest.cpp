/*
 * Unit tests of CSyntheticProfile, which keeps good, bad, to-test, to-expose and total counts per
 * competence type and level, and per semantic family and grammar category. World wires the parts
 * together: fake glossary and grammar feed CLessonsData, CProfile is initialised with the
 * synthetic profile so that its ratings reach it, and the synthetic profile is given the goal,
 * matching data, lessons and an optional harness. Counts reach a profile through update calls,
 * through RebuildAll, or from bytes built by FileOf and written by Put before Load. Most tests are
 * case tables, and Text and Find turn records into strings or null so that a failure prints all
 * five counts.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "AllocationWatch.h"
#include "ArchiveBytes.h"
#include "CDiagnosisParms.h"
#include "CGloV6Impl.h"
#include "CGoal.h"
#include "CGramV6Impl.h"
#include "CLessonsData.h"
#include "CProfile.h"
#include "CSyntheticProfile.h"
#include "CTTBMatchingGoalData.h"
#include "CTraceSink.h"
#include "Clock.h"
#include "FileAndSystemUtilities.h"
#include "FileFaults.h"
#include "TestFolder.h"

namespace {

using T = CCompetence;
using Counts = CSyntheticProfile::CItemCounts;
using TypeCounts = CSyntheticProfile::TypeCounts;
using CodeCounts = CSyntheticProfile::CodeCounts;
// The count maps as plain maps, to be written as tables.
using PlainTypes = std::map<T::TYPE, std::map<BYTE, Counts>>;
using PlainCodes = std::map<DWORD, PlainTypes>;

// Fills the profile's own count types entry by entry, so that the plain std::map tables of the
// cases can be serialized by FileOf and compared with what the profile returns.
TypeCounts ToCounts(const PlainTypes& plain)
{
    TypeCounts counts;
    for (const auto& [type, levels] : plain) counts[type].insert(levels.begin(), levels.end());
    return counts;
}
// Converts each code's type table through the overload above; an empty plain map gives an empty
// CodeCounts.
CodeCounts ToCounts(const PlainCodes& plain)
{
    CodeCounts counts;
    for (const auto& [code, types] : plain) counts[code] = ToCounts(types);
    return counts;
}

// Counts in the order good, bad, to test, to expose, total.
Counts C(WORD good, WORD bad, WORD toTest, WORD toExpose, WORD total)
{
    // Builds one record with each field set; any field not given here would keep whatever
    // CItemCounts starts with.
    Counts c;
    c.m_Good = good;
    c.m_Bad = bad;
    c.m_ToTest = toTest;
    c.m_ToExpose = toExpose;
    c.m_Total = total;
    return c;
}

// A null record prints as "none", so a missing record fails the comparison with a readable message
// instead of crashing; C(1, 0, 0, 0, 2) prints as "1,0,0,0,2".
std::string Text(const Counts* c)
{
    if (!c) return "none";
    return std::to_string(c->m_Good) + "," + std::to_string(c->m_Bad) + "," + std::to_string(c->m_ToTest) + "," +
           std::to_string(c->m_ToExpose) + "," + std::to_string(c->m_Total);
}
std::string Text(const Counts& c) { return Text(&c); }

// Walks code, then type, then level, and stops with nullptr at the first missing key; the returned
// pointer points into the map and stays usable only while that map is not changed.
const Counts* Find(const CodeCounts& codes, DWORD code, T::TYPE type, BYTE level)
{
    auto c = codes.find(code);
    if (c == codes.end()) return nullptr;
    auto t = c->second.find(type);
    if (t == c->second.end()) return nullptr;
    auto l = t->second.find(level);
    return l == t->second.end() ? nullptr : &l->second;
}

// Fake glossary that answers GetFN from fns and fails for any id it does not hold.
class Glossary : public CGloV6Impl {
public:
    std::map<WORD, CGloFN> fns;
    bool GetFN(DWORD id, CGloFN& fn) override
    {
        // The id is cut to a WORD, so an id of 65541 finds the entry for 5.
        auto found = fns.find(WORD(id));
        if (found == fns.end()) return false;
        fn = found->second;
        return true;
    }
};

// Fake grammar that answers GetSubpoint from subpoints by the full DWORD id.
class Grammar : public CGramV6Impl {
public:
    std::map<DWORD, CGramSubpoint> subpoints;
    bool GetSubpoint(DWORD id, CGramSubpoint& record) override
    {
        auto found = subpoints.find(id);
        if (found == subpoints.end()) return false;
        record = found->second;
        return true;
    }
};

// Keeps every trace call in order, prefixed "T:" or "F:" after its kind; work traces keep only
// "W", so tests can compare the exact sequence.
struct SynthRecordingSink : CTraceSink {
    std::vector<std::string> lines;
    void Trace(const char* text) override { lines.push_back(std::string("T:") + text); }
    void TraceFormat(const char* text) override { lines.push_back(std::string("F:") + text); }
    void TraceWork(DWORD, DWORD, DWORD, CCompetence::TYPE, CTime, CTime, CCompetence::TST_RESULT) override
    {
        lines.push_back("W");
    }
};

struct SinkScope {
    // SetTraceSink hands back the sink it replaces, and the destructor puts that one back;
    // declared after the sink, the scope ends first, so the global never points at a destroyed
    // sink.
    explicit SinkScope(CTraceSink* sink) : previous(SetTraceSink(sink)) {}
    ~SinkScope() { SetTraceSink(previous); }
    CTraceSink* previous;
};

struct ClockScope {
    // Fixes the test clock at start and clears it on any exit from the scope, including a failed
    // ASSERT.
    explicit ClockScope(DWORD start) { SetTestClock(start); }
    ~ClockScope() { ClearTestClock(); }
};

// A non-null harness says that tracing is wanted; it is never dereferenced.
CProbebenchInt* SynthHarness() { return reinterpret_cast<CProbebenchInt*>(&SynthHarness); }

// The learner model around one synthetic profile: content, goal, matching
// data, and a learner profile that reports to it.
struct World {
    CDiagnosisParms parms;
    CGoal goal;
    CTTBMatchingGoalData matching;
    Glossary glossary;
    Grammar grammar;
    CLessonsData lessons;
    CProfile profile;
    CSyntheticProfile synthetic;

    // Lessons are loaded with the fake glossary and grammar, the profile is told to report to the
    // synthetic profile, and the synthetic profile receives the goal, matching data, lessons and
    // harness.
    explicit World(CProbebenchInt* harness = nullptr)
    {
        lessons.Load(0, "", 0, &glossary, &grammar);
        profile.Init(&parms, &matching.m_DetailedData, &synthetic);
        synthetic.Init(&parms, &profile, &goal, &matching, &lessons, harness);
    }
    // An FN of the goal, testable in the type through forms 1 to forms.
    void AddFN(WORD fn, BYTE level, std::vector<DWORD> families, T::TYPE type, WORD forms = 1)
    {
        // The glossary record carries the level and families that the counts are filed under;
        // inserting into m_FNs puts the FN in the goal's matching data.
        CGloFN record(fn);
        record.m_bLevel = level;
        record.m_SemFamilies = families;
        glossary.fns[fn] = record;
        matching.m_FNs.insert(fn);
        // One lex record per form: with forms 2, FN 5 gets records for forms 1 and 2, both of this
        // type.
        for (WORD form = 1; form <= forms; ++form) matching.m_DetailedData.AddLexRecord(fn, form, type);
    }
    void AddSP(DWORD sp, BYTE level, DWORD category, T::TYPE type, BYTE keywords = 1)
    {
        CGramSubpoint record(sp);
        record.m_bLevel = level;
        record.m_dwCategory = category;
        grammar.subpoints[sp] = record;
        matching.m_SPs.insert(sp);
        // Keyword ids are sp * 100 + k, so sub-point 7001 with 2 keywords gets records 700101 and
        // 700102.
        for (BYTE k = 1; k <= keywords; ++k) matching.m_DetailedData.AddGramRecord(sp * 100 + k, type);
    }
    void SetLevels(T::SUB_CPTC_SET set, CGoal::LEVEL_GROUP min, CGoal::LEVEL_GROUP max)
    {
        goal.SetSubCptcSetLevelGroups(set, min, max);
    }
};

// The file bytes of three count maps.
Bytes FileOf(const PlainTypes& comptc, const PlainCodes& families = {}, const PlainCodes& categories = {},
             LONG version = 1)
{
    // Writes the version as a LONG (four little-endian bytes in FileBytesAndRoundTrip), then the
    // competence, family and category maps, in the order the reader expects.
    return Store([&](CArchive& ar) {
        ar << version;
        ToCounts(comptc).Serialize(ar);
        ToCounts(families).Serialize(ar);
        ToCounts(categories).Serialize(ar);
    });
}

void Put(const TestFolder& folder, const Bytes& bytes)
{
    // Writes the bytes as the whole content of FILE_NAME, replacing any earlier file.
    folder.Put(CSyntheticProfile::FILE_NAME, std::string(bytes.begin(), bytes.end()));
}

// A fixed date for the profile's test and exposure records, so the records do not depend on the
// clock.
const CTime kSynthDate(1000000000);

}  // namespace

// Each case runs twice, once through UpdateFNCounts and once through UpdateSPCounts, and must give
// the same record in both paths.
TEST(CSyntheticProfile, UpdateItemCounts)
{
    struct Step {
        int oldStatus;
        bool oldExpose, oldTest;
        int newStatus;
        bool newExpose, newTest;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        Counts expected;
    };
    // Statuses 1 and 2 are the bad and good ratings. In "2 -> 0 lowers Good only", 0 -> 1 sets Bad
    // 1, 0 -> 2 sets Good 1, and 2 -> 0 brings Good back to 0, leaving C(0, 1, 0, 0, 0). In
    // "flag-only change", setting both flags gives ToTest 1 and ToExpose 1, then clearing only
    // expose leaves C(0, 0, 1, 0, 0).
    const Case cases[] = {
        {"0 -> 1 raises Bad", {{0, false, false, 1, false, false}}, C(0, 1, 0, 0, 0)},
        {"0 -> 2 raises Good", {{0, false, false, 2, false, false}}, C(1, 0, 0, 0, 0)},
        {"2 -> 0 lowers Good only",
         {{0, false, false, 1, false, false}, {0, false, false, 2, false, false}, {2, false, false, 0, false, false}},
         C(0, 1, 0, 0, 0)},
        {"2 -> 1 moves Good to Bad", {{0, false, false, 2, false, false}, {2, false, false, 1, false, false}},
         C(0, 1, 0, 0, 0)},
        {"1 -> 2 moves Bad to Good", {{0, false, false, 1, false, false}, {1, false, false, 2, false, false}},
         C(1, 0, 0, 0, 0)},
        {"1 -> 0 lowers Bad", {{0, false, false, 1, false, false}, {1, false, false, 0, false, false}},
         C(0, 0, 0, 0, 0)},
        {"flag-only change", {{0, false, false, 0, true, true}, {0, true, true, 0, false, true}}, C(0, 0, 1, 0, 0)},
        {"same rating changes nothing", {{2, true, false, 2, true, false}}, C(0, 0, 0, 0, 0)},
        {"unknown old status leaves the statuses", {{3, false, false, 2, false, true}}, C(0, 0, 1, 0, 0)},
        // Counters of a record made by updates start at 0 and stop there.
        {"1 -> 2 on a zero record leaves Bad 0", {{1, false, false, 2, false, false}}, C(1, 0, 0, 0, 0)},
        {"2 -> 1 on a zero record leaves Good 0", {{2, false, false, 1, false, false}}, C(0, 1, 0, 0, 0)},
        {"cleared flags on a zero record stay 0", {{0, true, true, 0, false, false}}, C(0, 0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        for (bool lexical : {true, false}) {
            World w;
            // FN 5 has two families and sub-point 7001 has category 12345678, so the checks below
            // can show which codes get a record.
            w.AddFN(5, 1, {120034, 220000}, T::CE_LEX);
            w.AddSP(7001, 1, 12345678, T::CE_GRAM);
            // Only the first family and the category hold testable elements.
            w.matching.m_ElementCounts.m_LexSemFamCounts[120000][T::CE_LEX][1] = 9;
            // The element counts are keyed 120000 and 12000000, and the test expects FN 5's family
            // 120034 under 120000 and sub-point 7001's category 12345678 under 12000000.
            w.matching.m_ElementCounts.m_GramCatCounts[12000000][T::CE_GRAM][1] = 4;
            const T::TYPE type = lexical ? T::CE_LEX : T::CE_GRAM;
            for (const Step& s : c.steps) {
                if (lexical) {
                    w.synthetic.UpdateFNCounts(5, type, s.oldStatus, s.oldExpose, s.oldTest, s.newStatus,
                                               s.newExpose, s.newTest);
                } else {
                    w.synthetic.UpdateSPCounts(7001, type, s.oldStatus, s.oldExpose, s.oldTest, s.newStatus,
                                               s.newExpose, s.newTest);
                }
            }
            const std::string name = std::string(c.name) + (lexical ? " (FN)" : " (sub-point)");
            // The same expected record must appear at the type and level and at the family or
            // category, since both are fed by the one update.
            EXPECT_EQ(Text(w.synthetic.GetComptcLevelCounts(type, 1)), Text(c.expected)) << name;
            if (lexical) {
                EXPECT_EQ(Text(Find(w.synthetic.GetSemFamCounts(), 120000, type, 1)), Text(c.expected)) << name;
                // Family 220000 has no element count and gets no record from updates, unlike
                // RebuildAll, which files every family.
                EXPECT_EQ(Find(w.synthetic.GetSemFamCounts(), 220000, type, 1), nullptr) << name;
                // FN updates must leave the category map untouched, and sub-point updates the
                // family map.
                EXPECT_TRUE(w.synthetic.GetGramCatCounts().empty()) << name;
            } else {
                EXPECT_EQ(Text(Find(w.synthetic.GetGramCatCounts(), 12000000, type, 1)), Text(c.expected)) << name;
                EXPECT_TRUE(w.synthetic.GetSemFamCounts().empty()) << name;
            }
        }
    }
}

// Each case gives an update with a good rating that the test expects to leave the profile empty.
TEST(CSyntheticProfile, UpdatesOutsideTheGoalChangeNothing)
{
    struct Case {
        const char* name;
        WORD fn;
        T::TYPE type;
    };
    const Case cases[] = {
        {"type not testable", 5, T::CO_LEX},
        {"FN not in the matching data", 6, T::CE_LEX},
        {"FN unknown to the glossary", 8, T::CE_LEX},
    };
    for (const Case& c : cases) {
        World w;
        w.AddFN(5, 1, {}, T::CE_LEX);
        // FN 8 has a lex record but is neither in the glossary nor in m_FNs; FN 6 has nothing at
        // all; FN 5 is known but has no CO_LEX record.
        w.matching.m_DetailedData.AddLexRecord(8, 1, T::CE_LEX);
        w.synthetic.UpdateFNCounts(c.fn, c.type, 0, false, false, 2, false, false);
        EXPECT_TRUE(w.synthetic.IsEmpty()) << c.name;
    }
}

TEST(CSyntheticProfile, IsReached)
{
    struct Case {
        const char* name;
        WORD good, total;
        bool withParms;
        bool reached;
        float ratio;  // -1: not written
    };
    // The cases read as a 75 percent threshold: ratio is the integer percentage over 75, capped at
    // 1. 2 of 3 is 66 percent, giving 66 / 75; 5 of 4 gives 1. A total of 0 counts as reached and
    // leaves the ratio unwritten.
    const Case cases[] = {
        {"3 of 4 is 75 percent", 3, 4, true, true, 1.0f},
        {"2 of 4", 2, 4, true, false, 50.0f / 75.0f},
        {"0 of 4", 0, 4, true, false, 0.0f},
        {"total 0", 0, 0, true, true, -1.0f},
        {"more good than total", 5, 4, true, true, 1.0f},
        {"no parameters: default threshold", 2, 4, false, false, 50.0f / 75.0f},
        {"2 of 3 rounds down to 66", 2, 3, true, false, 66.0f / 75.0f},
    };
    CDiagnosisParms parms;
    for (const Case& c : cases) {
        // Preset to -1 so that a call that does not write the ratio is seen as such.
        float ratio = -1.0f;
        EXPECT_EQ(C(c.good, 0, 0, 0, c.total).IsReached(c.withParms ? &parms : nullptr, &ratio), c.reached) << c.name;
        EXPECT_FLOAT_EQ(ratio, c.ratio) << c.name;
    }
    // A null ratio pointer is accepted and only the result is returned.
    EXPECT_TRUE(C(3, 0, 0, 0, 4).IsReached(&parms, nullptr));
}

TEST(CSyntheticProfile, GetTotals)
{
    using G = CGoal;
    struct Range {
        T::SUB_CPTC_SET set;
        G::LEVEL_GROUP min, max;
    };
    struct Case {
        const char* name;
        std::vector<Range> goal;
        PlainTypes counts;
        // total, EE, CE, EO, CO, lexical, grammatical
        std::vector<int> expected;
    };
    // 255 in an output means no value for that group.
    const int N = 255;
    // In "weights of the types", EE is (20 x 1 + 15 x 0 + 16 x 2/3) / 51, about 0.60, giving 60;
    // lexical is 20 / 35, giving 57; grammatical is 2/3, giving 66. In "levels without a record",
    // 83 is the average of 1 and 2/3, so only levels 1 and 2 enter, and level 4's 0 of 4 does not
    // pull it down. Unlike IsReached, a total of 0 gives 0 here.
    const Case cases[] = {
        {"empty goal", {}, {{T::CE_LEX, {{1, C(3, 0, 0, 0, 4)}}}}, {N, N, N, N, N, N, N}},
        {"empty profile", {{T::CE, G::LEVEL_GROUP_1, G::LEVEL_GROUP_1}}, {}, {N, N, N, N, N, N, N}},
        {"3 of 4 reached",
         {{T::CE, G::LEVEL_GROUP_1, G::LEVEL_GROUP_1}},
         {{T::CE_LEX, {{1, C(3, 0, 0, 0, 4)}}}},
         {100, N, 100, N, N, 100, N}},
        {"total 0 counts as ratio 0",
         {{T::CE, G::LEVEL_GROUP_1, G::LEVEL_GROUP_1}},
         {{T::CE_LEX, {{1, C(0, 0, 0, 0, 0)}}}},
         {0, N, 0, N, N, 0, N}},
        {"levels without a record are left out of the average",
         {{T::CE, G::LEVEL_GROUP_1, G::LEVEL_GROUP_2}},
         {{T::CE_LEX, {{1, C(3, 0, 0, 0, 4)}, {2, C(2, 0, 0, 0, 4)}, {4, C(0, 0, 0, 0, 4)}}}},
         {83, N, 83, N, N, 83, N}},
        {"a type without a record of its range is left out",
         {{T::CE, G::LEVEL_GROUP_1, G::LEVEL_GROUP_1}},
         {{T::CE_LEX, {{1, C(3, 0, 0, 0, 4)}}}, {T::CE_GRAM, {{2, C(0, 0, 0, 0, 4)}}}},
         {100, N, 100, N, N, 100, N}},
        {"weights of the types",
         {{T::EE, G::LEVEL_GROUP_1, G::LEVEL_GROUP_1}},
         // EE ortho 20 x 1, EE seman 15 x 0, EE gram 16 x 2/3 (50 / 75).
         {{T::EE_LEX_ORTHO, {{1, C(4, 0, 0, 0, 4)}}},
          {T::EE_LEX_SEMAN, {{1, C(0, 0, 0, 0, 4)}}},
          {T::EE_GRAM, {{1, C(1, 0, 0, 0, 2)}}}},
         {60, 60, N, N, N, 57, 66}},
        {"a type whose weight is 0 gives 0 over 0",
         {{T::EO, G::LEVEL_GROUP_1, G::LEVEL_GROUP_1}},
         {{T::EO_LEX_SEMAN, {{1, C(4, 0, 0, 0, 4)}}}},
         {N, N, N, N, N, N, N}},
    };
    for (const Case& c : cases) {
        World w;
        // Only the sets given a level range take part in the goal; "empty goal" sets none.
        for (const Range& r : c.goal) w.SetLevels(r.set, r.min, r.max);
        TestFolder folder;
        Put(folder, FileOf(c.counts));
        // The counts come from a file, so the test does not depend on the update rules.
        ASSERT_TRUE(w.synthetic.Load(folder.Win(), false)) << c.name;
        // Every slot starts at 1, so each output the call leaves unwritten shows up as 1 and fails
        // the comparison.
        BYTE out[7] = {1, 1, 1, 1, 1, 1, 1};
        EXPECT_TRUE(w.synthetic.GetTotals(&out[0], &out[1], &out[2], &out[3], &out[4], &out[5], &out[6])) << c.name;
        EXPECT_EQ(std::vector<int>(out, out + 7), c.expected) << c.name;
    }
}

TEST(CSyntheticProfile, FamilyAndCategoryTotals)
{
    struct Case {
        const char* name;
        bool semFams;
        std::vector<DWORD> goalFamilies;  // empty: every family
        PlainCodes codes;
        std::vector<DWORD> codesOut;
        std::vector<BYTE> percentages;
    };
    // Mastery of the whole type and level: CE lex. level 1 reached, level 2 at 2/3;
    // CE gram. level 1 at 2/3.
    const PlainTypes comptc = {
        {T::CE_LEX, {{1, C(3, 0, 0, 0, 4)}, {2, C(2, 0, 0, 0, 4)}}},
        {T::CE_GRAM, {{1, C(2, 0, 0, 0, 4)}}},
    };
    // Families are reported from 15 elements and categories from 2. For category 0, with 3
    // elements at a ratio of 2/3, int(3 x 2/3) = 2 gives 66; category 13000000 gives int(2 x 2/3)
    // = 1 of 2, which is 50; 12000000, with 1 element, is left out.
    const Case cases[] = {
        {"14 elements: not reported",
         true,
         {},
         {{120000, {{T::CE_LEX, {{1, C(0, 0, 0, 0, 14)}}}}}},
         {},
         {}},
        {"15 elements at a reached level",
         true,
         {},
         {{120000, {{T::CE_LEX, {{1, C(0, 0, 0, 0, 15)}}}}}},
         {120000},
         {100}},
        {"weighted by the family's share of each level",
         true,
         {},
         // (int(10 x 1) + int(20 x 2/3)) / 30 = 23 / 30.
         {{120000, {{T::CE_LEX, {{1, C(0, 0, 0, 0, 10)}, {2, C(0, 0, 0, 0, 20)}}}}}},
         {120000},
         {76}},
        {"family 0 and families outside the goal are skipped",
         true,
         {220000},
         {{0, {{T::CE_LEX, {{1, C(0, 0, 0, 0, 20)}}}}},
          {120000, {{T::CE_LEX, {{1, C(0, 0, 0, 0, 20)}}}}},
          {220000, {{T::CE_LEX, {{1, C(0, 0, 0, 0, 20)}}}}}},
         {220000},
         {100}},
        {"levels outside the goal do not count",
         true,
         {},
         {{120000, {{T::CE_LEX, {{1, C(0, 0, 0, 0, 5)}, {7, C(0, 0, 0, 0, 30)}}}}}},
         {},
         {}},
        {"every category, 0 included, from 2 elements",
         false,
         {},
         {{0, {{T::CE_GRAM, {{1, C(0, 0, 0, 0, 3)}}}}},
          {12000000, {{T::CE_GRAM, {{1, C(0, 0, 0, 0, 1)}}}}},
          {13000000, {{T::CE_GRAM, {{1, C(0, 0, 0, 0, 2)}}}}}},
         {0, 13000000},
         {66, 50}},
    };
    for (const Case& c : cases) {
        World w;
        w.SetLevels(T::CE, CGoal::LEVEL_GROUP_1, CGoal::LEVEL_GROUP_2);
        // Goal type 1 with no families added stands for a goal that takes every family.
        if (c.goalFamilies.empty()) w.goal.SetGoalType(1);
        for (DWORD f : c.goalFamilies) w.goal.AddSemFam(f);
        TestFolder folder;
        // The case's codes go into the family map or the category map of the file, with the same
        // competence counts each time.
        Put(folder, c.semFams ? FileOf(comptc, c.codes, {}) : FileOf(comptc, {}, c.codes));
        ASSERT_TRUE(w.synthetic.Load(folder.Win(), false)) << c.name;
        // The outputs start with 77 and 7, so the expectations check that results are appended
        // after them.
        std::vector<DWORD> codes{77};
        std::vector<BYTE> percentages{7};
        if (c.semFams) EXPECT_TRUE(w.synthetic.GetSemFamTotals(&codes, &percentages)) << c.name;
        else EXPECT_TRUE(w.synthetic.GetGramCatTotals(&codes, &percentages)) << c.name;
        std::vector<DWORD> expectedCodes{77};
        expectedCodes.insert(expectedCodes.end(), c.codesOut.begin(), c.codesOut.end());
        std::vector<BYTE> expectedPercentages{7};
        expectedPercentages.insert(expectedPercentages.end(), c.percentages.begin(), c.percentages.end());
        EXPECT_EQ(codes, expectedCodes) << c.name;
        EXPECT_EQ(percentages, expectedPercentages) << c.name;
    }
    World w;
    // With null outputs on a model with nothing loaded, the call returns false.
    EXPECT_FALSE(w.synthetic.GetSemFamTotals(nullptr, nullptr));
}

TEST(CSyntheticProfile, FileBytesAndRoundTrip)
{
    // FN 6 at level 2 of EE ortho. gives the one record not at level 1.
    World w;
    w.AddFN(5, 1, {120034}, T::CE_LEX);
    w.AddFN(6, 2, {}, T::EE_LEX_ORTHO);
    w.AddSP(7001, 1, 12345678, T::CE_GRAM);
    w.matching.m_ElementCounts.m_LexSemFamCounts[120000][T::CE_LEX][1] = 9;
    w.matching.m_ElementCounts.m_GramCatCounts[12000000][T::CE_GRAM][1] = 4;
    // The updates come before Load; the folder is empty, and a load without a file keeps what is
    // held, so Save writes these counts.
    w.synthetic.UpdateFNCounts(5, T::CE_LEX, 0, false, false, 2, true, false);
    w.synthetic.UpdateFNCounts(6, T::EE_LEX_ORTHO, 0, false, false, 1, false, true);
    w.synthetic.UpdateSPCounts(7001, T::CE_GRAM, 0, false, false, 0, true, true);
    TestFolder folder;
    ASSERT_TRUE(w.synthetic.Load(folder.Win(), false));
    // Load is given folder.Win(), and the profile reports the folder as folder.WinFolder().
    EXPECT_EQ(w.synthetic.GetFolder(), folder.WinFolder());
    ASSERT_TRUE(w.synthetic.Save());
    // Each type block is a type byte, a four-byte level count, then per level a level byte and
    // five WORDs (good, bad, to test, to expose, total). A family or category block is a four-byte
    // code count, then per code the DWORD code and a type map; 120000 is 0x0001d4c0 in
    // little-endian order. Types appear in ascending order of the type byte.
    const Bytes expected = {
        0x01, 0, 0, 0,  // version
        0x03, 0, 0, 0,  // three types
        // EE ortho., one level: 2, bad 1, to test 1
        0x00, 0x01, 0, 0, 0, 0x02, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
        // CE lex., one level: 1, good 1, to expose 1
        0x02, 0x01, 0, 0, 0, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
        // CE gram., one level: 1, to test 1, to expose 1
        0x07, 0x01, 0, 0, 0, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00,
        // one family, 120000, CE lex. level 1
        0x01, 0, 0, 0, 0xc0, 0xd4, 0x01, 0x00, 0x01, 0, 0, 0,
        0x02, 0x01, 0, 0, 0, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
        // one category, 12000000, CE gram. level 1
        0x01, 0, 0, 0, 0x00, 0x1b, 0xb7, 0x00, 0x01, 0, 0, 0,
        0x07, 0x01, 0, 0, 0, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00,
    };
    const std::string bytes = folder.Get(CSyntheticProfile::FILE_NAME);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), expected);

    CSyntheticProfile again;
    ASSERT_TRUE(again.Load(folder.WinFolder(), false));
    // Reading the saved file back gives the same three maps.
    EXPECT_EQ(again.GetComptcCounts(), w.synthetic.GetComptcCounts());
    EXPECT_EQ(again.GetSemFamCounts(), w.synthetic.GetSemFamCounts());
    EXPECT_EQ(again.GetGramCatCounts(), w.synthetic.GetGramCatCounts());
    // Three types: EE ortho., CE lex. and CE gram.
    EXPECT_EQ(again.GetComptcCounts().size(), 3u);

    // A copy holds the same counts.
    CSyntheticProfile copy(again);
    // The copy constructor carries the competence counts over.
    EXPECT_EQ(copy.GetComptcCounts(), again.GetComptcCounts());
}

// A save whose bytes are those of the file leaves the file as it is (the
// same file, not rewritten); a change replaces it.
TEST(CSyntheticProfile, SaveOfUnchangedBytesLeavesTheFile)
{
    World w;
    w.AddFN(5, 1, {120034}, T::CE_LEX);
    w.synthetic.UpdateFNCounts(5, T::CE_LEX, 0, false, false, 2, true, false);
    TestFolder folder;
    ASSERT_TRUE(w.synthetic.Load(folder.Win(), false));
    ASSERT_TRUE(w.synthetic.Save());
    const std::string path = folder.Linux(CSyntheticProfile::FILE_NAME);
    // An inode of 0 stands for a failed stat, so a missing file never looks like the kept one.
    auto inode = [&] {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const ino_t first = inode();
    const std::string bytes = folder.Get(CSyntheticProfile::FILE_NAME);
    const struct {
        const char* name;
        bool change;
        bool kept;
    } cases[] = {
        {"the same counts", false, true},
        {"a count changed", true, false},
        {"the same counts again", false, true},
    };
    // The second save brings changed bytes and so a new file; the third repeats those bytes and
    // keeps the second's file.
    ino_t before = first;
    for (const auto& c : cases) {
        if (c.change) w.synthetic.UpdateFNCounts(5, T::CE_LEX, 2, true, false, 1, false, true);
        ASSERT_TRUE(w.synthetic.Save()) << c.name;
        EXPECT_EQ(inode() == before, c.kept) << c.name;
        // After the change the content never again equals the first bytes, even when the file is
        // kept.
        EXPECT_EQ(folder.Get(CSyntheticProfile::FILE_NAME) == bytes, !c.change && before == first) << c.name;
        // Only the profile file remains, so no temporary file is left after a save, rewritten or
        // not.
        EXPECT_EQ(folder.List(), std::vector<std::string>{CSyntheticProfile::FILE_NAME}) << c.name;
        before = inode();
    }
}

TEST(CSyntheticProfile, LoadCases)
{
    const PlainTypes held = {{T::CO_LEX, {{3, C(1, 2, 3, 4, 5)}}}};
    const Bytes good = FileOf({{T::CE_LEX, {{1, C(1, 0, 0, 0, 2)}}}});
    struct Case {
        const char* name;
        bool file;
        Bytes bytes;
        bool reset;
        bool result;
        const char* counts;  // "held", "file" or "empty"
        bool fileAfter;
    };
    // The good file without its last three bytes, cut inside the last WORD of the level record.
    Bytes truncated(good.begin(), good.end() - 3);
    // Version 1, one type, type byte 2, and then a level count of 0x0fffffff with only one byte
    // left to read.
    Bytes countPastEnd = {0x01, 0, 0, 0, 0x01, 0, 0, 0, 0x02, 0xff, 0xff, 0xff, 0x0f, 0x01};
    // FileOf({}) starts with the version and an empty type count, eight bytes in all; resize keeps
    // those and drops the two empty maps.
    Bytes hugeFamilyCount = FileOf({});
    hugeFamilyCount.resize(8);
    // A family count of 0xffffffff followed by a single byte.
    hugeFamilyCount.insert(hugeFamilyCount.end(), {0xff, 0xff, 0xff, 0xff, 0x01});
    const Case cases[] = {
        {"missing file", false, {}, false, true, "held", false},
        {"version 1", true, good, false, true, "file", true},
        // Another version loads as empty, to be rebuilt; the file stays until then.
        {"version 2 loads as empty", true, FileOf({{T::CE_LEX, {{1, C(1, 0, 0, 0, 2)}}}}, {}, {}, 2), false, true,
         "empty", true},
        {"version 0 loads as empty", true, FileOf({}, {}, {}, 0), false, true, "empty", true},
        {"version -1 alone loads as empty", true, {0xff, 0xff, 0xff, 0xff}, false, true, "empty", true},
        {"version cut short", true, {0x01, 0, 0}, false, false, "held", true},
        {"reset deletes the file", true, good, true, true, "empty", false},
        {"reset without a file", false, {}, true, true, "empty", false},
        {"truncated", true, truncated, false, false, "held", true},
        {"empty file", true, {}, false, false, "held", true},
        {"level count past the bytes left", true, countPastEnd, false, false, "held", true},
        {"huge family count", true, hugeFamilyCount, false, false, "held", true},
    };
    for (const Case& c : cases) {
        TestFolder folder;
        CSyntheticProfile p;
        // Counts held before the load.
        Put(folder, FileOf(held));
        ASSERT_TRUE(p.Load(folder.Win(), false));
        if (c.file) Put(folder, c.bytes);
        else ASSERT_TRUE(DeleteFileForce(folder.Win(CSyntheticProfile::FILE_NAME)));
        bool result = false;
        // The largest single allocation during the load must stay under 1 MiB, so a huge count
        // read from the file cannot turn into one big allocation.
        const std::size_t largest = LargestAllocationDuring([&] { result = p.Load(folder.Win(), c.reset); });
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_LT(largest, std::size_t(1) << 20) << c.name;
        const std::string which = c.counts;
        if (which == "held") {
            EXPECT_EQ(p.GetComptcCounts(), ToCounts(held)) << c.name;
        } else if (which == "empty") {
            EXPECT_TRUE(p.IsEmpty()) << c.name;
        } else {
            EXPECT_EQ(Text(p.GetComptcLevelCounts(T::CE_LEX, 1)), Text(C(1, 0, 0, 0, 2))) << c.name;
            EXPECT_EQ(p.GetComptcCounts().size(), 1u) << c.name;
        }
        EXPECT_EQ(folder.Has(CSyntheticProfile::FILE_NAME), c.fileAfter) << c.name;
    }
    // Without a folder there is no file to read.
    CSyntheticProfile none;
    // An empty folder loads nothing and succeeds, and the folder stays empty.
    EXPECT_TRUE(none.Load("", false));
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_TRUE(none.GetFolder().IsEmpty());
}

TEST(CSyntheticProfile, FailedSaveKeepsTheOldFile)
{
    const Bytes old = FileOf({{T::CE_LEX, {{1, C(1, 0, 0, 0, 2)}}}});
    struct Case {
        const char* name;
        bool missingFolder;
        ULONGLONG failAfter;  // 0: no failure
    };
    const Case cases[] = {
        {"disk full at once", false, 1},
        {"disk full in the counts", false, 20},
        {"folder missing", true, 0},
    };
    for (const Case& c : cases) {
        TestFolder folder;
        Put(folder, old);
        World w;
        // With the missing folder, Load finds no file and still succeeds.
        ASSERT_TRUE(w.synthetic.Load(c.missingFolder ? folder.Win("none") : folder.Win(), false)) << c.name;
        w.AddFN(5, 1, {}, T::CE_LEX);
        w.synthetic.UpdateFNCounts(5, T::CE_LEX, 0, false, false, 2, false, false);
        // failAfter 1 passes 0, failing the first write; 20 passes 19 and fails inside the counts.
        if (c.failAfter) FileFaults::FailWritesAfter(c.failAfter - 1);
        EXPECT_FALSE(w.synthetic.Save()) << c.name;
        FileFaults::Off();
        EXPECT_EQ(folder.Get(CSyntheticProfile::FILE_NAME), std::string(old.begin(), old.end())) << c.name;
        EXPECT_EQ(folder.List(), std::vector<std::string>{CSyntheticProfile::FILE_NAME}) << c.name;
        // The counts are kept for the next save.
        EXPECT_EQ(Text(w.synthetic.GetComptcLevelCounts(T::CE_LEX, 1)),
                  Text(c.missingFolder ? C(1, 0, 0, 0, 0) : C(2, 0, 0, 0, 2)))
            << c.name;
    }
    // Without a folder nothing is written.
    CSyntheticProfile none;
    // A profile never loaded has no folder, and Save returns false.
    EXPECT_FALSE(none.Save());
}

TEST(CSyntheticProfile, RebuildAll)
{
    struct Case {
        const char* name;
        const char* records;  // per FN 1, 2, 3: 'g' tested good, 'b' tested bad, 'e' exposed, '-' nothing
        Counts expected;
    };
    // With no records, each of the three FNs counts as to test and to expose, and the total 7
    // comes from m_LexCounts. With "gbe", Good and Bad are 1 each, ToTest 2 and ToExpose 1.
    const Case cases[] = {
        {"no learner record", "---", C(0, 0, 3, 3, 7)},
        {"one good, one bad, one exposed", "gbe", C(1, 1, 2, 1, 7)},
    };
    for (const Case& c : cases) {
        World w;
        // FN 1 is in family 120034, filed under 120000; FNs 2 and 3 are in 130000, which has no
        // element count.
        for (WORD fn = 1; fn <= 3; ++fn) w.AddFN(fn, 1, {fn == 1 ? 120034u : 130000u}, T::CE_LEX);
        w.matching.m_ElementCounts.m_LexCounts[T::CE_LEX][1] = 7;
        w.matching.m_ElementCounts.m_LexSemFamCounts[120000][T::CE_LEX][1] = 4;
        for (WORD fn = 1; fn <= 3; ++fn) {
            const char r = c.records[fn - 1];
            if (r == 'g') w.profile.SetCompetenceTest(fn, 1, 0, T::CE_LEX, kSynthDate, T::GOOD);
            if (r == 'b') w.profile.SetCompetenceTest(fn, 1, 0, T::CE_LEX, kSynthDate, T::BAD);
            if (r == 'e') w.profile.SetCompetenceExposure(fn, 1, 0, T::CE_LEX, kSynthDate);
        }
        // Counts kept by the updates, with their totals still 0.
        const TypeCounts updated = w.synthetic.GetComptcCounts();
        // Rebuild starts from the learner records and the matching data, not from the counts that
        // the updates made.
        EXPECT_TRUE(w.synthetic.RebuildAll()) << c.name;
        EXPECT_EQ(Text(w.synthetic.GetComptcLevelCounts(T::CE_LEX, 1)), Text(c.expected)) << c.name;
        EXPECT_EQ(w.synthetic.GetComptcCounts().size(), 1u) << c.name;
        // The updates counted the ratings; the flags that held before a record
        // was made were never counted, and clearing them left 0, not 65535.
        if (!updated.empty()) {
            EXPECT_EQ(Text(updated.at(T::CE_LEX).at(1)), Text(C(c.expected.m_Good, c.expected.m_Bad, 0, 0, 0)))
                << c.name;
        }
        // Families are made whatever their element count.
        const Counts* first = Find(w.synthetic.GetSemFamCounts(), 120000, T::CE_LEX, 1);
        ASSERT_NE(first, nullptr) << c.name;
        // The family total comes from m_LexSemFamCounts, 4 for 120000 and 0 for 130000.
        EXPECT_EQ(first->m_Total, 4) << c.name;
        const Counts* other = Find(w.synthetic.GetSemFamCounts(), 130000, T::CE_LEX, 1);
        ASSERT_NE(other, nullptr) << c.name;
        EXPECT_EQ(other->m_Total, 0) << c.name;
        // Each FN has exactly one family, so the families' ToTest counts add up to the level's.
        EXPECT_EQ(first->m_ToTest + other->m_ToTest, c.expected.m_ToTest) << c.name;
    }
}

TEST(CSyntheticProfile, RebuildAllOfSubPoints)
{
    World w;
    // Both keywords of 7001 are CE_GRAM; 7001 and 7002 are expected under category 12000000, and
    // 7003 under 13000000.
    w.AddSP(7001, 2, 12345678, T::CE_GRAM, 2);
    w.AddSP(7002, 2, 12000001, T::CE_GRAM);
    w.AddSP(7003, 2, 13000000, T::EE_GRAM);
    w.matching.m_ElementCounts.m_GramCounts[T::CE_GRAM][2] = 6;
    w.matching.m_ElementCounts.m_GramCatCounts[12000000][T::CE_GRAM][2] = 5;
    w.profile.SetCompetenceTestG(7001, 1, T::CE_GRAM, kSynthDate, T::GOOD);
    w.profile.SetCompetenceTestG(7001, 2, T::CE_GRAM, kSynthDate, T::GOOD);
    const TypeCounts updated = w.synthetic.GetComptcCounts();
    EXPECT_TRUE(w.synthetic.RebuildAll());
    // Good 1 from 7001, to test and to expose 1 from 7002, and total 6 from m_GramCounts.
    EXPECT_EQ(Text(w.synthetic.GetComptcLevelCounts(T::CE_GRAM, 2)), Text(C(1, 0, 1, 1, 6)));
    // EE_GRAM has no element count, so its total is 0 while 7003 still counts as to test and to
    // expose.
    EXPECT_EQ(Text(w.synthetic.GetComptcLevelCounts(T::EE_GRAM, 2)), Text(C(0, 0, 1, 1, 0)));
    EXPECT_EQ(Text(Find(w.synthetic.GetGramCatCounts(), 12000000, T::CE_GRAM, 2)), Text(C(1, 0, 1, 1, 5)));
    EXPECT_EQ(Text(Find(w.synthetic.GetGramCatCounts(), 13000000, T::EE_GRAM, 2)), Text(C(0, 0, 1, 1, 0)));
    // The two good keyword ratings of sub-point 7001 left Good at 1, not 2.
    EXPECT_EQ(Text(updated.at(T::CE_GRAM).at(2)), Text(C(1, 0, 0, 0, 0)));
    // Sub-points give no family records.
    EXPECT_TRUE(w.synthetic.GetSemFamCounts().empty());
}

TEST(CSyntheticProfile, RebuildSavesTracesAndVerifyChangesNothing)
{
    struct Case {
        const char* name;
        bool folder;
        bool harness;
        bool verify;
        bool fileAfter;
        std::vector<std::string> trace;
    };
    // The clock is held, so the rebuild traces 0 ms.
    const std::vector<std::string> one = {"F:UpdateSyntheticProfile duration : 0ms"};
    const Case cases[] = {
        {"rebuild with a folder and a harness", true, true, false, true, one},
        {"rebuild without a folder saves nothing", false, true, false, false, one},
        {"no harness, no trace", true, false, false, true, {}},
        {"verify traces and saves nothing", true, true, true, false, one},
        {"verify without harness", true, false, true, false, {}},
    };
    for (const Case& c : cases) {
        SynthRecordingSink sink;
        SinkScope sinkScope(&sink);
        ClockScope clock(0xFFFFFFF0);
        World w(c.harness ? SynthHarness() : nullptr);
        w.AddFN(1, 1, {}, T::CE_LEX);
        TestFolder folder;
        const PlainTypes held = {{T::CO_LEX, {{3, C(1, 2, 3, 4, 5)}}}};
        // Load sets the folder from a file, and deleting the file afterwards lets fileAfter show
        // whether the call wrote a new one.
        if (c.folder) {
            Put(folder, FileOf(held));
            ASSERT_TRUE(w.synthetic.Load(folder.Win(), false)) << c.name;
            ASSERT_TRUE(DeleteFileForce(folder.Win(CSyntheticProfile::FILE_NAME))) << c.name;
        }
        if (c.verify) {
            // Verify leaves the loaded counts and writes no file, whether or not a harness is set.
            w.synthetic.Verify();
            EXPECT_EQ(w.synthetic.GetComptcCounts(), ToCounts(held)) << c.name;
        } else {
            EXPECT_TRUE(w.synthetic.RebuildAll()) << c.name;
            // One FN to test and to expose, with total 0 since no element count was given.
            EXPECT_EQ(Text(w.synthetic.GetComptcLevelCounts(T::CE_LEX, 1)), Text(C(0, 0, 1, 1, 0))) << c.name;
        }
        EXPECT_EQ(folder.Has(CSyntheticProfile::FILE_NAME), c.fileAfter) << c.name;
        // Without a folder, nothing is written under the bare file name in the working directory.
        EXPECT_FALSE(FileExists(CSyntheticProfile::FILE_NAME)) << c.name;
        EXPECT_EQ(sink.lines, c.trace) << c.name;
    }
}

TEST(CSyntheticProfile, RebuildTracesTheElapsedTime)
{
    // The tick count wraps during the rebuild.
    struct TickingGlossary : Glossary {
        // Every glossary lookup sleeps 40 ms.
        bool GetFN(DWORD id, CGloFN& fn) override
        {
            Sleep(40);
            return Glossary::GetFN(id, fn);
        }
    };
    SynthRecordingSink sink;
    SinkScope sinkScope(&sink);
    // The clock starts 16 ticks before the 32-bit wrap, so the 40 ms sleep ends past it, and the
    // trace must still read 40ms.
    ClockScope clock(0xFFFFFFF0);
    World w(SynthHarness());
    TickingGlossary glossary;
    // The lessons are reloaded so that lookups go through the sleeping glossary.
    w.lessons.Load(0, "", 0, &glossary, &w.grammar);
    w.AddFN(1, 1, {}, T::CE_LEX);
    // AddFN filled w.glossary, so its records are copied into the sleeping one.
    glossary.fns = w.glossary.fns;
    EXPECT_TRUE(w.synthetic.RebuildAll());
    EXPECT_EQ(sink.lines, std::vector<std::string>{"F:UpdateSyntheticProfile duration : 40ms"});
}

TEST(CSyntheticProfile, ProfileUpdatesReachTheCounts)
{
    World w;
    // Two forms of FN 5 in CE_LEX, and family 120034, which is counted under 120000.
    w.AddFN(5, 1, {120034}, T::CE_LEX, 2);
    w.matching.m_ElementCounts.m_LexSemFamCounts[120000][T::CE_LEX][1] = 3;
    w.profile.SetCompetenceExposure(5, 1, 0, T::CE_LEX, kSynthDate);
    w.profile.SetCompetenceExposure(5, 2, 0, T::CE_LEX, kSynthDate);
    // Exposures alone, with no rating, leave every count at 0.
    EXPECT_EQ(Text(w.synthetic.GetComptcLevelCounts(T::CE_LEX, 1)), Text(C(0, 0, 0, 0, 0)));
    w.profile.SetCompetenceTest(5, 1, 0, T::CE_LEX, kSynthDate, T::GOOD);
    w.profile.SetCompetenceTest(5, 2, 0, T::CE_LEX, kSynthDate, T::GOOD);
    // Good ratings on both forms give Good 1 at the level and at the family.
    EXPECT_EQ(Text(w.synthetic.GetComptcLevelCounts(T::CE_LEX, 1)), Text(C(1, 0, 0, 0, 0)));
    EXPECT_EQ(Text(Find(w.synthetic.GetSemFamCounts(), 120000, T::CE_LEX, 1)), Text(C(1, 0, 0, 0, 0)));
}
