/*
 * Tests how the engine counts the relevant lexical and grammar links of an activity item against a
 * learner's goal, levels to work and profile, how it fills a destination for dialogues, word
 * pronunciation, library resources, dictation and cross words, and what an analysis through the
 * handle saves. Each case builds its own Learner, whose constructor loads the handle on a fresh
 * course; the case then edits the goal, levels to work, profile, parameters or settings in place
 * before calling the engine. RelevanceFactoryScope installs PlainFactory for a test and restores
 * the factory that was set before when the test ends. Traces are read back from the RecordingSink
 * each Learner owns.
 */
#include <gtest/gtest.h>

#include "AnalysisBench.h"
#include "CDestination.h"
#include "CDialogueAnalyze.h"

namespace {

using namespace diagtest;
using analysistest::EventList;
using analysistest::Fill;
using analysistest::Link;

// An analyser with no slot of its own: the default learning modes. It
// stands for the exercise analysers that the library does not have yet.
class Plain final : public CActivityAnalysis {};

// Only Dialogue gets its real analyser, which DialogueDestination and BadActivityData rely on;
// every other type gets Plain.
CActivityAnalysis::AnalyzerPtr PlainFactory(CDiagActTypes::ID type)
{
    if (type == CDiagActTypes::Dialogue) return CActivityAnalysis::MakeAnalyzer<CDialogueAnalyze>();
    return CActivityAnalysis::MakeAnalyzer<Plain>();
}

struct RelevanceFactoryScope {
    // SetFactory hands back the factory it replaced, kept here so the destructor puts it back even
    // when an ASSERT leaves the test early.
    explicit RelevanceFactoryScope(CActivityAnalysis::Factory f) : m_Previous(CActivityAnalysis::SetFactory(f)) {}
    ~RelevanceFactoryScope() { CActivityAnalysis::SetFactory(m_Previous); }
    CActivityAnalysis::Factory m_Previous;
};

// A loaded learner whose matching-goal data, levels to work and profile the
// test sets.
struct Learner {
    // The fill is passed on to Course to add lesson items; Load is expected to succeed for every
    // test below.
    explicit Learner(const Course::Fill& fill = {}) : course(fill)
    {
        EXPECT_TRUE(h.h->Load(course.User("user"), kLang, kLang, 2, &course.testable, &course.lessons, Harness()));
        settings.Init(VelmoraKeys, true, "");
    }
    CDiagnosis& engine() { return *h.engine(); }
    // The engine exposes its goal and profile as const, so the cast lets the tests edit the live
    // objects in place.
    CTTBMatchingGoalData& goal() { return const_cast<CTTBMatchingGoalData&>(engine().GetMatchingGoalData()); }
    CProfile& profile() { return *const_cast<CProfile*>(engine().GetProfile()); }
    // FN fn relevant for the type at level 0: in the goal, a detailed record of the type's form.
    void Want(WORD fn, CCompetence::TYPE type, int mode = CActCompetences::BOTH)
    {
        goal().m_FNs.insert(fn);
        // The form recorded is fn + 2000 when the type's medium is 1, else fn + 1000; FN 1 under
        // CE_LEX gets form 1001, the form the "already good" case marks.
        goal().m_DetailedData.AddLexRecord(fn, WORD(fn + (CCompetence::GetMedium(type) == 1 ? 2000 : 1000)), type);
        // The mode is set on the type's level to work, BOTH unless the case asks for EXPOSURE or
        // TEST.
        engine().GetLevelsToWork()[type].m_Mode = mode;
    }

    RecordingSink sink;
    SinkScope scope{&sink};
    Course course;
    HandleScope h;
    CVelmoraParms settings;
};

// Builds item 1 of kL2a; the reco flag is applied only when the item's added info is of the
// recognition kind, and is ignored for other types.
CActItem Item(CDiagActTypes::ID type, std::vector<CActItem::CLexLink> links, bool reco = false)
{
    CActItem item;
    item.Init(kL2a, type, 1);
    item.m_LexLinks.insert(links.begin(), links.end());
    if (auto* info = dynamic_cast<CActItem::CAddInfoReco*>(item.GetAddInfo())) info->m_Reco = reco;
    return item;
}

TEST(CDiagnosis, LinkRelevance)
{
    RelevanceFactoryScope factory(PlainFactory);
    // The single lexical link of every case, to FN 1.
    const CActItem::CLexLink one = Link(0xA0020001, 1);
    struct Case {
        const char* name;
        std::function<void(Learner&)> setup;
        CDiagActTypes::ID type;
        bool reco;           // the item has a recognition form
        bool withSettings;   // settings with KEYb_WithReco
        int count;
    };
    // The base setup most cases reuse: FN 1 wanted under CE_LEX in BOTH mode.
    auto want = [](Learner& l) { l.Want(1, CCompetence::CE_LEX); };
    const Case cases[] = {
        {"a word of the goal still to test", want, CDiagActTypes::WordAssociation, false, false, 1},
        {"a word outside the goal",
         [](Learner& l) {
             l.Want(1, CCompetence::CE_LEX);
             // FN 1 leaves the goal while its detailed record stays, so only goal membership
             // differs from the base case.
             l.goal().m_FNs.erase(1);
         },
         CDiagActTypes::WordAssociation, false, false, 0},
        {"the word's level below the level to work",
         [](Learner& l) {
             l.Want(1, CCompetence::CE_LEX);
             // No glossary record is added for FN 1 here, and the case expects 0 with the level to
             // work raised to 1.
             l.engine().GetLevelsToWork()[CCompetence::CE_LEX].m_Level = 1;
             l.engine().GetLevelsToWork()[CCompetence::CE_LEX].m_NextLevel = 2;
         },
         CDiagActTypes::WordAssociation, false, false, 0},
        {"the word's level at the next level",
         [](Learner& l) {
             l.Want(1, CCompetence::CE_LEX);
             l.engine().GetLevelsToWork()[CCompetence::CE_LEX].m_Level = 1;
             l.engine().GetLevelsToWork()[CCompetence::CE_LEX].m_NextLevel = 2;
             // A glossary record at level 2, equal to m_NextLevel, makes the same link count
             // again.
             CGloFN fn(1);
             fn.m_bKind = 1;
             fn.m_bLevel = 2;
             l.course.glossary.m_FNs.insert(fn);
         },
         CDiagActTypes::WordAssociation, false, false, 1},
        {"no detailed record of the form",
         [](Learner& l) {
             l.Want(1, CCompetence::CE_LEX);
             // Emptying the detailed data removes the form record Want added, leaving FN 1 in the
             // goal without any form.
             l.goal().m_DetailedData = CTTBDetailedData();
         },
         CDiagActTypes::WordAssociation, false, false, 0},
        {"the competence already good",
         [](Learner& l) {
             l.Want(1, CCompetence::CE_LEX);
             // FN 1 form 1001 sound 2001 marked GOOD under CE_LEX, the same form Want recorded.
             l.profile().SetCompetenceTest(1, 1001, 2001, CCompetence::CE_LEX, CTime(1000000000), CCompetence::GOOD);
         },
         CDiagActTypes::WordAssociation, false, false, 0},
        {"exposure only, on a testing type", [](Learner& l) { l.Want(1, CCompetence::CE_LEX, CActCompetences::EXPOSURE); },
         CDiagActTypes::WordAssociation, false, false, 0},
        {"exposure only, on a type that does not test",
         [](Learner& l) { l.Want(1, CCompetence::CE_LEX, CActCompetences::EXPOSURE); }, CDiagActTypes::Glossary, false,
         false, 1},
        {"the word's status already good for the type",
         [](Learner& l) {
             l.Want(1, CCompetence::CE_LEX);
             // Forms 1002 and 1003 are added and marked good while form 1001 stays untested; the
             // case expects no relevant link.
             for (WORD form : {1002, 1003}) {
                 l.goal().m_DetailedData.AddLexRecord(1, form, CCompetence::CE_LEX);
                 l.profile().SetCompetenceTest(1, form, 2001, CCompetence::CE_LEX, CTime(1000000000), CCompetence::GOOD);
             }
         },
         CDiagActTypes::WordAssociation, false, false, 0},
        {"reordering without reco form under recognition", want, CDiagActTypes::WordOrder, false, true, 0},
        {"right word without reco form under recognition", want, CDiagActTypes::RightWord, false, true, 0},
        {"picture and word without reco form under recognition", want, CDiagActTypes::PictureAndWord, false, true, 0},
        {"reordering with a reco form under recognition", want, CDiagActTypes::WordOrder, true, true, 1},
        {"reordering without reco form, no recognition", want, CDiagActTypes::WordOrder, false, false, 1},
        {"word association under recognition", want, CDiagActTypes::WordAssociation, false, true, 1},
    };
    // Each case gets a fresh Learner, so no goal, profile or setting carries over.
    for (const Case& c : cases) {
        Learner l;
        c.setup(l);
        // The flag is always set, but the settings reach the engine only when withSettings is
        // true; otherwise the call gets nullptr.
        l.settings.SetBool(KEYb_WithReco, c.withSettings);
        const CActItem item = Item(c.type, {one}, c.reco);
        EXPECT_EQ(l.engine().GetRelevantLinkCount(&item, c.withSettings ? &l.settings : nullptr, false), c.count)
            << c.name;
    }
}

TEST(CDiagnosis, GrammarLinkRelevance)
{
    RelevanceFactoryScope factory(PlainFactory);
    struct Case {
        const char* name;
        bool inGoal, record;
        int count;
    };
    for (const Case& c : {Case{"a subpoint of the goal", true, true, 1}, Case{"outside the goal", false, true, 0},
                          Case{"no detailed record", true, false, 0}}) {
        Learner l;
        // Goal membership is by subpoint 1203, while the item's link and the detailed record use
        // 120301.
        if (c.inGoal) l.goal().m_SPs.insert(1203);
        if (c.record) l.goal().m_DetailedData.AddGramRecord(120301, CCompetence::CE_GRAM);
        // Grammar is set to TEST mode in every case, so only goal membership and the record
        // differ.
        l.engine().GetLevelsToWork()[CCompetence::CE_GRAM].m_Mode = CActCompetences::TEST;
        // The item has no lexical links, so the count comes from the single grammar link alone.
        CActItem item = Item(CDiagActTypes::FillInText, {});
        item.m_GramLinks.insert({0xA4020000, 120301});
        EXPECT_EQ(l.engine().GetRelevantLinkCount(&item, nullptr, false), c.count) << c.name;
    }
}

TEST(CDiagnosis, RelevanceTraces)
{
    RelevanceFactoryScope factory(PlainFactory);
    struct Case {
        const char* name;
        bool trace;
        unsigned expectedWork, traceLevel;
        std::vector<std::string> lines, expected;
    };
    // FN 3 is never wanted, so 2 of the 3 links are relevant.
    const std::string counted = "F:Item: 1, Nb Links relevants/total = 2/3";
    // One row per relevant link; 2684485633 is 0xA0020001 in decimal, the code of the first link.
    const std::vector<std::string> rows = {"1/1001/2001 m3 l0 c2684485633 t2", "2/1002/2002 m3 l0 c2684485634 t2"};
    const Case cases[] = {
        {"trace with parameter 29", true, 1, 2, {counted}, rows},
        {"trace without parameter 29", true, 0, 2, {counted}, {}},
        {"no trace, trace level 3", false, 1, 3, {counted}, {}},
        {"no trace, trace level 2", false, 1, 2, {}, {}},
    };
    // The table shows the count line written when trace is asked or the trace level is 3, and the
    // rows only when trace is asked with ExpectedWorkListActive set.
    for (const Case& c : cases) {
        Learner l;
        l.Want(1, CCompetence::CE_LEX);
        l.Want(2, CCompetence::CE_LEX);
        l.engine().GetDiagParameters()->SetVal(CDiagnosisParms::ExpectedWorkListActive, c.expectedWork);
        l.engine().GetDiagParameters()->SetVal(CDiagnosisParms::TraceLevel, c.traceLevel);
        const CActItem item = Item(CDiagActTypes::WordAssociation,
                                   {Link(0xA0020001, 1), Link(0xA0020002, 2), Link(0xA0020003, 3)});
        // Cleared so that only this call's lines are compared.
        l.sink.lines.clear();
        EXPECT_EQ(l.engine().GetRelevantLinkCount(&item, nullptr, c.trace), 2) << c.name;
        EXPECT_EQ(l.sink.lines, c.lines) << c.name;
        EXPECT_EQ(l.sink.expected, c.expected) << c.name;
    }
}

// Dialogue item 1 of kL2a: question 1 (answers 1 and 2 lead to question 2,
// answer 3 ends the dialogue) and question 2 (answer 1 ends it); all good.
// Locution links: (1, 1) FN 11 and 12, (1, 2) FN 13 (and 16 when equal), (1, 3) FN 14, (2, 1) FN 15.
CActItem DialogueItem(bool equal)
{
    CActItem item;
    item.Init(kL2a, CDiagActTypes::Dialogue, 1);
    auto* info = dynamic_cast<CActItem::CAddInfoDialog*>(item.GetAddInfo());
    // Each question lists its number, a flag and its answers; an answer's last value is the next
    // question, 255 ending the dialogue.
    info->m_Questions = {{1, true, {{true, 1, 2}, {true, 1, 2}, {true, 1, 255}}}, {2, true, {{true, 1, 255}}}};
    // Each answer code is ORed with 1 or 2 so that two links of one answer stay distinct in the
    // set.
    item.m_LexLinks.insert(Link(item.GetLocuCodeLoca(1, 1, 1) | 1, 11));
    item.m_LexLinks.insert(Link(item.GetLocuCodeLoca(1, 1, 1) | 2, 12));
    item.m_LexLinks.insert(Link(item.GetLocuCodeLoca(1, 2, 1) | 1, 13));
    if (equal) item.m_LexLinks.insert(Link(item.GetLocuCodeLoca(1, 2, 1) | 2, 16));
    item.m_LexLinks.insert(Link(item.GetLocuCodeLoca(1, 3, 1) | 1, 14));
    item.m_LexLinks.insert(Link(item.GetLocuCodeLoca(2, 1, 1) | 1, 15));
    return item;
}

TEST(CDiagnosis, DialogueDestination)
{
    struct Case {
        const char* name;
        bool comprehension, equal;
        std::vector<WORD> list;
        LONG third;
    };
    const Case cases[] = {
        {"not in comprehension mode: the exercise id only", false, false, {}, -1},
        {"of two good answers leading to question 2, the one with more relevant links", true, false,
         {0x0101, 0x0103, 0x0201}, 3},
        {"both when their counts are equal", true, true, {0x0101, 0x0102, 0x0103, 0x0201}, 4},
    };
    for (const Case& c : cases) {
        Learner l;
        // All six FNs are wanted in TEST mode, so every locution link counts as relevant.
        for (WORD fn : {11, 12, 13, 14, 15, 16}) l.Want(fn, CCompetence::CE_LEX, CActCompetences::TEST);
        l.settings.SetBool(KEYb_ComprehensiveMode, c.comprehension);
        l.settings.SetBool(KEYb_DisplayLocutionInDlg, true);
        // The work list is seeded with an entry that no case expects back, so each case shows
        // SetDestination replacing it, with an empty list outside comprehension mode.
        l.engine().GetDialogueWorkList() = {0x0909};
        const CActItem item = DialogueItem(c.equal);
        CDestination destination;
        EXPECT_TRUE(l.engine().SetDestination(&item, 4, 3, &destination, &l.settings)) << c.name;
        EXPECT_EQ(destination.m_Lieu, CDestination::LIEU_DIALOGUE) << c.name;
        EXPECT_EQ(destination.m_Number, LONG(CLessonsData::GetExerciseIdV6(&item))) << c.name;
        EXPECT_EQ(destination.m_Number2, -1) << c.name;
        EXPECT_EQ(destination.m_Number3, c.third) << c.name;
        // Entries pair question and answer, 0x0103 being answer 3 of question 1; answer 1 (FN 11
        // and 12) beats answer 2 (FN 13), giving three entries and m_Number3 = 3, while with FN 16
        // both are kept and the count becomes 4.
        EXPECT_EQ(l.h.h->GetDialogueWorkList(), c.list) << c.name;
    }
}

TEST(CDiagnosis, Destinations)
{
    RelevanceFactoryScope factory(PlainFactory);
    struct Case {
        const char* name;
        CDiagActTypes::ID type;
        WORD number;
        bool relevant;
        bool result;
        int lieu;
        LONG first, second, third;
    };
    // Built only to compute the dictation case's expected exercise id.
    CActItem exercise;
    exercise.Init(kL2a, CDiagActTypes::Dictation, 3);
    const Case cases[] = {
        {"word pronunciation without relevant link", CDiagActTypes::WordPronunciation, 1, false, false, 25, -1, -1, -1},
        {"word pronunciation: the first relevant link", CDiagActTypes::WordPronunciation, 1, true, true, 25, 2001, 1001,
         1},
        {"glossary", CDiagActTypes::Glossary, 8, false, true, 28, 8, LONG(CLessonsData::GetResourceLessonIdV6(kL2a)), -1},
        {"conjugation", CDiagActTypes::Conjugation, 1001, false, true, 30, 1001,
         LONG(CLessonsData::GetResourceLessonIdV6(kL2a)), -1},
        {"dictation", CDiagActTypes::Dictation, 3, false, true, 6, LONG(CLessonsData::GetExerciseIdV6(&exercise)), -1,
         -1},
    };
    for (const Case& c : cases) {
        Learner l;
        // Only the word pronunciation case with a relevant link makes FN 1 wanted; without it
        // SetDestination fails and all three numbers stay -1.
        if (c.relevant) l.Want(1, CCompetence::EO_LEX_PRON, CActCompetences::TEST);
        CActItem item = Item(c.type, {Link(0xA0020001, 1)});
        // Item() always numbers the item 1, so the case number replaces it here.
        item.m_ItemNum = c.number;
        CDestination destination;
        // The old text must be cleared in every case, the failing one included.
        destination.m_Text = "old";
        EXPECT_EQ(l.engine().SetDestination(&item, 4, 3, &destination, &l.settings), c.result) << c.name;
        EXPECT_EQ(int(destination.m_Lieu), c.lieu) << c.name;
        EXPECT_EQ(destination.m_Number, c.first) << c.name;
        EXPECT_EQ(destination.m_Number2, c.second) << c.name;
        EXPECT_EQ(destination.m_Number3, c.third) << c.name;
        EXPECT_TRUE(destination.m_Text.IsEmpty()) << c.name;
    }
}

// Cross-word items 1 to 6 of kL2a, grids of 3 letters; item n links FN 30 + n.
void AddCrossWords(CLessonsData::LessonMap& map)
{
    // Six items with grids of 3 letters and one link each; item 6 is the only one without sound.
    for (WORD n = 1; n <= 6; ++n) {
        CActItem& item = map[kL2a][CDiagActTypes::CrossWords][n];
        item.Init(kL2a, CDiagActTypes::CrossWords, n);
        item.m_LexLinks.insert(Link(0xB2000001u + (DWORD(n) << 17), WORD(30 + n)));
        auto* info = dynamic_cast<CActItem::CAddInfoType11*>(item.GetAddInfo());
        info->m_Length = 3;
        info->m_Sound = n != 6;
    }
}

TEST(CDiagnosis, CrossWordList)
{
    RelevanceFactoryScope factory(PlainFactory);
    struct Case {
        const char* name;
        int relevant;  // items 1 to relevant have relevant links
        bool audio;
        bool result;
        std::vector<WORD> list;
    };
    const Case cases[] = {
        {"two relevant words: no list", 2, false, false, {}},
        {"three relevant words: filled from the own lesson", 3, false, true, {1, 2, 3, 4, 5}},
        {"with audio asked, the item without sound does not fit", 5, true, true, {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        Learner l(AddCrossWords);
        // Only items 1 to c.relevant get their FN wanted, under EE_LEX_ORTHO in the default BOTH
        // mode.
        for (WORD n = 1; n <= c.relevant; ++n) l.Want(WORD(30 + n), CCompetence::EE_LEX_ORTHO);
        // With a minimum list size of 5, two relevant words give no list, while three are enough
        // and the list is filled up to 5 items of the lesson.
        l.engine().GetDiagParameters()->SetVal(CDiagnosisParms::ListSizeMinForCrossWord, 5);
        l.settings.SetInt(KEYi_CrossWordDim, 8);
        l.settings.SetBool(KEYb_CrossWordAudio, c.audio);
        CActReport& report = l.engine().GetActReport();
        // Every item's report record claims one relevant link out of one, and the lesson is marked
        // scanned before the call.
        for (WORD n = 1; n <= 6; ++n) {
            CDoneActivity record(kL2a, CDiagActTypes::CrossWords, n);
            record.m_RelLinkCount = 1;
            record.m_LinkCount = 1;
            report.AddRecord(record, false, true);
        }
        report.AddScannedLesson(kL2a);
        const CActItem* item = nullptr;
        WORD next = 0;
        ASSERT_TRUE(l.course.lessons.GetActivityItem(kL2a, CDiagActTypes::CrossWords, 1, &item, &next)) << c.name;
        CDestination destination;
        EXPECT_EQ(l.engine().SetDestination(item, 4, 3, &destination, &l.settings), c.result) << c.name;
        EXPECT_EQ(l.h.h->GetCrossWordList(), c.list) << c.name;
        // The cross-word place is expected even when no list is made.
        EXPECT_EQ(destination.m_Lieu, CDestination::LIEU(12)) << c.name;
        if (!c.result) continue;
        EXPECT_EQ(destination.m_Number, 0) << c.name;
        EXPECT_EQ(destination.m_Number2, LONG(c.list.size())) << c.name;
        // m_Number2 is the list length and m_Number3 the relevant words, capped at 5: five
        // relevant words still give 5.
        EXPECT_EQ(destination.m_Number3, std::min(c.relevant, 5)) << c.name;
        // The cross-word trace must be the last line written.
        EXPECT_EQ(l.sink.lines.back().rfind("F:CrossWords, rel. word count:", 0), 0u) << c.name;
    }
}

// A finished activity through the handle: the learner's files and the report.
TEST(CDiagnosisInt, AnalyzeActivityEventsSavesTheLearner)
{
    // Glossary item 8 holds one lexical and one grammar link, hence the m_LinkCount of 2 checked
    // below.
    auto fill = [](CLessonsData::LessonMap& map) {
        CActItem& item = map[kL2a][CDiagActTypes::Glossary][8];
        item.Init(kL2a, CDiagActTypes::Glossary, 8);
        item.m_LexLinks.insert(Link(0xC0000001, 8));
        item.m_GramLinks.insert({0xC0000001, 120301});
    };
    struct Case {
        const char* name;
        WORD fn;
        bool report;
    };
    // Viewing FN 8, a word of the item, writes the report; FN 9 leaves no report file, while the
    // profile and synthetic profile are saved in both cases.
    for (const Case& c : {Case{"a word of the lesson", 8, true}, Case{"a word the lesson lacks", 9, false}}) {
        Learner l(fill);
        EventList events;
        events.Add<Evt::DebutGlossaire>(1000000000);
        events.Add<Evt::Glossaire>(1000000010)._indexFN.Set(c.fn);
        events.Add<Evt::FinItem>(1000000020);
        EXPECT_TRUE(l.h.h->AnalyzeActivityEvents(events.list));
        EXPECT_TRUE(l.course.folder.Has("user/Diag/Profile.dgn")) << c.name;
        EXPECT_TRUE(l.course.folder.Has("user/Diag/SyntProf.dgn")) << c.name;
        EXPECT_EQ(l.course.folder.Has("user/Diag/ActReprt.dgn"), c.report) << c.name;
        // The events span 1000000000 to 1000000020, giving 20 seconds.
        EXPECT_EQ(l.h.h->GetActivityTimeSpan(kL2a, CDestination::LIEU_LIBRARY_GLOSSARY).GetTotalSeconds(), 20) << c.name;
        if (!c.report) continue;
        CActReport stored;
        ASSERT_TRUE(stored.Load(l.course.User("user") + "\\Diag\\")) << c.name;
        const CDoneActivity* record = stored.FindRecord(kL2a, CDiagActTypes::Glossary, 8);
        ASSERT_NE(record, nullptr) << c.name;
        EXPECT_EQ(record->m_State, CDoneActivity::VIEWED) << c.name;
        EXPECT_EQ(record->m_LinkCount, 2) << c.name;
        // Nothing is wanted in this learner's goal, so neither link is relevant.
        EXPECT_EQ(record->m_RelLinkCount, 0) << c.name;
        CProfile profile;
        CTTBDetailedData detailed;
        CSyntheticProfile synthetic;
        // A separate profile reads the saved file back, so the check is on disk and not on the
        // engine's memory.
        profile.Init(nullptr, &detailed, &synthetic);
        ASSERT_TRUE(profile.Load(l.course.User("user") + "\\Diag\\")) << c.name;
        EXPECT_TRUE(profile.GetCompetence(8, 0, 0, CCompetence::CO_LEX).IsExposed()) << c.name;
    }
}

// Host data out of range through the handle: the analyses end cleanly.
TEST(CDiagnosisInt, BadActivityData)
{
    auto fill = [](CLessonsData::LessonMap& map) {
        // Items that exist but hold no links, targets for the out-of-range events below.
        CActItem& q = map[kL2a][CDiagActTypes::VideoQuestions][3];
        q.Init(kL2a, CDiagActTypes::VideoQuestions, 3);
        map[kL2a][CDiagActTypes::SentencePronunciation][111].Init(kL2a, CDiagActTypes::SentencePronunciation, 111);
    };
    Learner l(fill);
    EventList dialogue;
    auto& start = dialogue.Add<Evt::DebutDialogue>(1000000000);
    start._noItem.Set(1);
    start._bModeCompre.Set(1);
    auto& question = dialogue.Add<Evt::QuestionDialogue>(1000000001);
    question._noQuestion.Set(1);
    // Three answer ids are offered; answers 0 and 9 fall outside them and the dialogue record ends
    // ABORTED.
    Fill(question._vIdReponse, std::vector<DWORD>{37, 41, 45});
    for (BYTE answer : {0, 9}) dialogue.Add<Evt::ReponseDialogue>(1000000002)._reponse.Set(answer);
    EXPECT_TRUE(l.h.h->AnalyzeActivityEvents(dialogue.list));

    EventList qcm;
    qcm.Add<Evt::DebutVideoQCM>(1000000000);
    auto& q = qcm.Add<Evt::QuestionVideoQCM>(1000000001);
    q._no.Set(3);
    q._nbBonnesReponses.Set(1);
    // Four answers are offered and 7 is validated; the record ends ABORTED.
    Fill(q._reponses, std::vector<BYTE>{0, 1, 2, 3});
    Fill(qcm.Add<Evt::ValidVideoQCM>(1000000002)._reponses, std::vector<BYTE>{7});
    EXPECT_TRUE(l.h.h->AnalyzeActivityEvents(qcm.list));

    EventList sentence;
    // A sentence pronunciation with reco note 4 on locution 37; its record ends WON.
    sentence.Add<Evt::DebutPrononc>(1000000000)._typeResource.Set(28);
    auto& s = sentence.Add<Evt::PrononcPhrase>(1000000001);
    s._idLocution.Set(37);
    s._noteReco.Set(4);
    EXPECT_TRUE(l.h.h->AnalyzeActivityEvents(sentence.list));

    const CActReport& report = l.engine().GetActReport();
    const CDoneActivity* dialogueRecord = report.FindRecord(kL2a, CDiagActTypes::Dialogue, 1);
    ASSERT_NE(dialogueRecord, nullptr);
    EXPECT_EQ(dialogueRecord->m_State, CDoneActivity::ABORTED);
    const CDoneActivity* qcmRecord = report.FindRecord(kL2a, CDiagActTypes::VideoQuestions, 3);
    ASSERT_NE(qcmRecord, nullptr);
    EXPECT_EQ(qcmRecord->m_State, CDoneActivity::ABORTED);
    const CDoneActivity* sentenceRecord = report.FindRecord(kL2a, CDiagActTypes::SentencePronunciation, 111);
    ASSERT_NE(sentenceRecord, nullptr);
    EXPECT_EQ(sentenceRecord->m_State, CDoneActivity::WON);
    // No work line may begin with 'T'.
    EXPECT_TRUE(l.sink.work.empty() || std::none_of(l.sink.work.begin(), l.sink.work.end(),
                                                     [](const std::string& r) { return r[0] == 'T'; }));
}

}  // namespace
