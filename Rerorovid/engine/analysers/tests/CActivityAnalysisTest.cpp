/*
 * Tests the CActivityAnalysis base class. Dispatch swaps the analyser factory for WatcherFactory,
 * which records the activity type it was asked for and builds a Watcher. The Watcher then reads
 * the time span already in the report through the globals below. The remaining tests cover several
 * other paths: the library's own factory table and default modes, the settings and traces
 * SetActivityOptions writes, grammar-point exposure walking grammar keywords, and the per-code
 * results, tests and exposures of an item's links. Every case builds a fresh Bench, so report,
 * profile and sink start empty.
 */
#include <gtest/gtest.h>

#include <functional>

#include "AnalysisBench.h"
#include "CGramKeyword.h"

namespace {

using namespace analysistest;

// Notes what the report holds for the activity when the analyser runs.
CActReport* g_Report = nullptr;
// -1 means the Watcher never ran; each case resets it, so a stale value from the previous case
// cannot pass.
long long g_SecondsSeen = -1;
// NoType means the factory was never called; it is reset per case for the same reason.
CDiagActTypes::ID g_TypeMade = CDiagActTypes::NoType;

// g_Report must point at the current bench's report before Analyze, since the Watcher has no other
// way to reach it.
class Watcher final : public CActivityAnalysis {
public:
    bool AnalyzeEvents(DWORD lesson, const Events&, std::vector<CDoneActivity>&) override
    {
        // Reads the span for the type WatcherFactory recorded when it built this Watcher. This
        // shows the span was stored before AnalyzeEvents was called.
        g_SecondsSeen = g_Report->GetTimeSpan(lesson, g_TypeMade).GetTotalSeconds();
        return true;
    }
};

// Builds a Watcher for any type it is given, so the test checks which type the start event selects
// rather than which types the library supports.
CActivityAnalysis::AnalyzerPtr WatcherFactory(CDiagActTypes::ID type)
{
    g_TypeMade = type;
    return CActivityAnalysis::MakeAnalyzer<Watcher>();
}

struct FactoryScope {
    // SetFactory hands back the factory it replaced; the destructor puts it back, so each loop
    // iteration restores the library's factory when its scope ends.
    explicit FactoryScope(CActivityAnalysis::Factory f) : m_Previous(CActivityAnalysis::SetFactory(f)) {}
    ~FactoryScope() { CActivityAnalysis::SetFactory(m_Previous); }
    CActivityAnalysis::Factory m_Previous;
};

TEST(CActivityAnalysis, Dispatch)
{
    // The pronunciation start event selects its type through the resource field. In the cases
    // below, resource 10 gives type 3, 29 gives 4, 28 gives 5, and 27 selects nothing.
    auto prononc = [](WORD resource) {
        return [resource](EventList& e) { e.Add<Evt::DebutPrononc>(1000000000)._typeResource.Set(resource); };
    };
    struct Case {
        const char* name;
        std::function<void(EventList&)> start;
        int type;  // -1: not analysed
        int seconds;
    };
    // Every start is at 1000000000 and FinItem at 1000000025, giving 25 seconds. The last case
    // starts at 1000000025 itself, so its span is 0.
    const Case cases[] = {
        {"glossary", [](EventList& e) { e.Add<Evt::DebutGlossaire>(1000000000); }, 6, 25},
        {"grammar", [](EventList& e) { e.Add<Evt::DebutGramConjPoint>(1000000000); }, 7, 25},
        {"dialogue", [](EventList& e) { e.Add<Evt::DebutDialogue>(1000000000); }, 0, 25},
        {"video", [](EventList& e) { e.Add<Evt::DebutVideo>(1000000000); }, 1, 25},
        {"video questions", [](EventList& e) { e.Add<Evt::DebutVideoQCM>(1000000000); }, 2, 25},
        {"phonetics", prononc(10), 3, 25},
        {"word pronunciation", prononc(29), 4, 25},
        {"sentence pronunciation", prononc(28), 5, 25},
        {"pronunciation of kind 27", prononc(27), -1, 25},
        {"same timestamps", [](EventList& e) { e.Add<Evt::DebutVideo>(1000000025); }, 1, 0},
    };
    for (const Case& c : cases) {
        Bench b;
        // The Watcher reads this case's report, not one left over from an earlier bench.
        g_Report = &b.report;
        g_SecondsSeen = -1;
        g_TypeMade = CDiagActTypes::NoType;
        // Declared inside the loop so the library's factory is back in place after every case.
        FactoryScope scope(WatcherFactory);
        EventList events;
        c.start(events);
        // FinItem closes the activity; the span is its time minus the start event's time.
        events.Add<Evt::FinItem>(1000000025);
        // Analyze returns true exactly when a start event led to an analyser.
        EXPECT_EQ(b.Analyze(events), c.type >= 0) << c.name;
        if (c.type < 0) {
            // An unrecognised resource kind never reaches the factory, and no time span is
            // recorded for it.
            EXPECT_EQ(g_TypeMade, CDiagActTypes::NoType) << c.name;
            EXPECT_TRUE(b.report.GetTimeSpans().empty()) << c.name;
            continue;
        }
        EXPECT_EQ(int(g_TypeMade), c.type) << c.name;
        // The duration is in the report before the analyser runs.
        EXPECT_EQ(g_SecondsSeen, c.seconds) << c.name;
    }
}

// The library's own table: the types with an analyser, and the slots an
// analyser leaves alone.
TEST(CActivityAnalysis, Factory)
{
    // Ids 0 to 23 are probed. Analysers exist for 0–19 except 9, plus 21; so 9, 20, 22 and 23 give
    // none.
    for (int id = 0; id <= 23; ++id) {
        const bool made = (id <= 19 && id != 9) || id == 21;
        EXPECT_EQ(CActivityAnalysis::CreateAnalyzer(CDiagActTypes::ID(id)) != nullptr, made) << id;
    }
    Bench b;
    CActItem& item = b.Add(kLesson, CDiagActTypes::Glossary, 8);
    // A single link whose second field is its FN, 8 here.
    const CActItem::CLexLink link = Link(0xC0000001, 8);
    // Glossary and grammar: the default table, whatever the settings.
    EXPECT_EQ(b.base.GetLearningMode(&item, &b.settings, &link, nullptr, CCompetence::CO_LEX), 1);
    EXPECT_EQ(b.base.GetLearningMode(&item, &b.settings, &link, nullptr, CCompetence::EE_GRAM), 0);
    // The same item retyped as Conjugation gives grammar mode 1 without any link.
    item.m_Type = CDiagActTypes::Conjugation;
    EXPECT_EQ(b.base.GetLearningMode(&item, &b.settings, nullptr, nullptr, CCompetence::EE_GRAM), 1);
    // No analyser: 0.
    item.m_Type = CDiagActTypes::Composition;
    EXPECT_EQ(b.base.GetLearningMode(&item, nullptr, &link, nullptr, CCompetence::EE_LEX_ORTHO), 0);
    // An analyser's own slots without an override: nothing of its own.
    CActivityAnalysis::AnalyzerPtr glossary = CActivityAnalysis::CreateAnalyzer(CDiagActTypes::Glossary);
    // 7 is a sentinel: if it is still 7 after the call, the glossary analyser wrote nothing into
    // this slot.
    int relevant = 7;
    glossary->SetActivityOptions(&item, nullptr, nullptr, &b.settings, &relevant);
    EXPECT_EQ(relevant, 7);
}

TEST(CActivityAnalysis, SetActivityOptions)
{
    // parms: whether tuning parameters stay in the Init; set: whether the three settings are
    // overwritten; traces: how many trace lines are expected.
    struct Case {
        const char* name;
        bool parms;
        unsigned traceLevel;
        bool harness;
        bool set;
        size_t traces;
    };
    const Case cases[] = {
        {"trace level 3 with a harness", true, 3, true, true, 4},
        {"trace level 2 with a harness", true, 2, true, true, 0},
        {"trace level 3 without a harness", true, 3, false, true, 0},
        {"no tuning parameters", false, 3, true, false, 0},
    };
    for (const Case& c : cases) {
        Bench b;
        CActItem& item = b.Add(kLesson, CDiagActTypes::Composition, 1);
        // The accept level written into the settings comes from this recognition level, so a
        // changed setting reads 4 against the preset 3.
        b.parms.SetVal(CDiagnosisParms::SpeechRecoLevel, 4);
        b.parms.SetVal(CDiagnosisParms::TraceLevel, c.traceLevel);
        // Re-initialising with no tuning parameters leaves SetActivityOptions nothing to copy, so
        // the settings keep their presets.
        if (!c.parms) b.base.Init(nullptr, &b.report, &b.profile, &b.lessons, nullptr);
        // Trace lines appear only with a harness and trace level 3; level 2 or no harness leaves
        // the sink empty.
        b.base.SetProbebenchInt(c.harness ? Harness() : nullptr);
        // The presets are the opposite of what a change writes (3, true, false), so every
        // overwrite shows.
        b.settings.SetInt(KEYi_AcceptLevel, 3);
        b.settings.SetBool(KEYb_UseChrono, true);
        b.settings.SetBool(KEYb_TranslationEnable, false);
        // Cleared so that only this call's trace lines are compared.
        b.sink.lines.clear();
        // Becomes -1 in every case, even when nothing else is set.
        int relevant = 12;
        b.base.SetActivityOptions(&item, nullptr, nullptr, &b.settings, &relevant);
        EXPECT_EQ(relevant, -1) << c.name;
        int accept = 0;
        bool chrono = false, translation = false;
        b.settings.GetInt(KEYi_AcceptLevel, &accept);
        b.settings.GetBool(KEYb_UseChrono, &chrono);
        b.settings.GetBool(KEYb_TranslationEnable, &translation);
        EXPECT_EQ(accept, c.set ? 4 : 3) << c.name;
        EXPECT_EQ(chrono, !c.set) << c.name;
        EXPECT_EQ(translation, c.set) << c.name;
        std::vector<std::string> expected;
        // Four lines in order: an F line for the accept level, then T lines for chrono,
        // translation and chrono again.
        if (c.traces) {
            const std::string chronoName = b.settings.GetKeyName(KEYb_UseChrono).c_str();
            expected = {"F:" + std::string(b.settings.GetKeyName(KEYi_AcceptLevel).c_str()) + " = 4",
                        "T:" + chronoName + " = false",
                        "T:" + std::string(b.settings.GetKeyName(KEYb_TranslationEnable).c_str()) + " = true",
                        "T:" + chronoName + " = false"};
        }
        EXPECT_EQ(b.sink.lines, expected) << c.name;
    }
}

TEST(CActivityAnalysis, SetGramPointExposure)
{
    struct Case {
        const char* name;
        WORD point;
        CCompetence::TYPE type;
        bool conjugation;
        std::vector<std::string> work;
    };
    const Case cases[] = {
        {"point 12 as a conjugation: keys 1012001, 1012002, then the first without keyword",
         12,
         CCompetence::EE_GRAM,
         true,
         {"E6 1012001/0/0", "E6 1012001/1/0", "E6 1012001/2/0", "E6 1012002/0/0", "E6 1012002/1/0"}},
        {"point 12 as grammar: key 12001 has no keyword", 12, CCompetence::CO_GRAM, false, {}},
        {"point 13: its first key has no keyword", 13, CCompetence::EE_GRAM, true, {}},
        {"a lexical type exposes nothing", 12, CCompetence::CE_LEX, true, {}},
    };
    for (const Case& c : cases) {
        Bench b;
        // 1012001: two keywords, 1012002: one, 1012003: none, 1012004: one.
        for (DWORD k : {101200101u, 101200102u, 101200201u, 101200401u, 101300201u})
            b.grammar.m_Keywords.insert(CGramKeyword(k));
        // For point 12 as a conjugation, keys 1012001 and 1012002 are each exposed once per
        // keyword plus once more: three rows and two rows. The walk stops at 1012003, which has no
        // keyword, so 1012004 never shows. As grammar the first key is 12001, which has no
        // keyword, so nothing is exposed.
        b.base.SetGramPointExposure(c.point, c.type, CTime(1000000000), c.conjugation);
        EXPECT_EQ(b.sink.work, c.work) << c.name;
    }
}

TEST(CActivityAnalysis, LinksOfACode)
{
    struct Case {
        const char* name;
        std::vector<int> results;  // per link FN 1, 2: 0 untested, 1 bad, 2 good
        DWORD code;
        int result;
    };
    // Both links of each case are this code with the FN in the low bits. 0x60008100 matches
    // neither, so the last case sees no link.
    const DWORD code = 0x60004100;
    const Case cases[] = {
        {"both good", {2, 2}, code, 0},
        {"one bad", {2, 1}, code, 1},
        {"one untested", {0, 2}, code, 2},
        {"bad after untested", {0, 1}, code, 1},
        {"a code without lexical link", {2, 2}, 0x60008100, 2},
    };
    for (const Case& c : cases) {
        Bench b;
        CActItem& item = b.Add(kLesson, CDiagActTypes::WordOrder, 1);
        for (WORD fn = 1; fn <= 2; ++fn) {
            item.m_LexLinks.insert(Link(code | fn, fn));
            // A result of 0 leaves that FN untested in the profile.
            if (c.results[fn - 1])
                b.profile.SetCompetenceTest(fn, WORD(fn + 1000), WORD(fn + 2000), CCompetence::CE_LEX, CTime(1000000000),
                                            c.results[fn - 1] == 2 ? CCompetence::GOOD : CCompetence::BAD);
        }
        // The cases give these outcomes: all good gives 0 and any bad gives 1, even after an
        // untested link. An untested link among good ones gives 2, and no matching link also gives
        // 2.
        EXPECT_EQ(b.base.GetLexLinksResult(&item, c.code, CCompetence::CE_LEX), c.result) << c.name;
    }
    // Tests and exposures of the links of a code: lexical and grammatical.
    Bench b;
    CActItem& item = b.Add(kLesson, CDiagActTypes::WordOrder, 1);
    item.m_LexLinks.insert(Link(code | 1, 1));
    // This FN 2 link belongs to another code, so none of the rows below mention FN 2.
    item.m_LexLinks.insert(Link(0x60008101, 2));
    item.m_GramLinks.insert({code | 1, 120301});
    b.base.SetLexLinksTest(&item, code, CCompetence::CE_LEX, CTime(1000000000), true);
    b.base.SetLexLinksExposure(&item, code, CCompetence::EE_LEX_ORTHO, CTime(1000000000));
    b.base.SetGramLinksTest(&item, code, CCompetence::CE_GRAM, CTime(1000000000), false);
    b.base.SetGramLinksExposure(&item, code, CCompetence::EE_GRAM, CTime(1000000000));
    // Rows follow the call order: lexical test, lexical exposure, grammar test, grammar exposure,
    // each only for the link of this code.
    EXPECT_EQ(b.sink.work,
              (std::vector<std::string>{Row('T', 2, 1, '-'), Row('E', 0, 1), "T7 1203/1/0 +", "E6 1203/1/0"}));
}

}  // namespace
