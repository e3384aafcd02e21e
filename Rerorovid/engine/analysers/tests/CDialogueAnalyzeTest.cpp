/*
 * Tests the dialogue analyser end to end on a fixed two-question item that AddDialogue builds with
 * its lexical links. Dialogue turns display flags and a list of answers into a start event,
 * question and answer events, and a closing FinItem. Each test runs a bench and checks four
 * things: the tests and exposures in the sink, the single done-activity record, the keys
 * SetActivityOptions writes, and the learning modes asked per link. Normal mode tests only through
 * recognition scores. Comprehension mode tests chosen answers and questions and, once won,
 * validates every link of the oral type.
 */
#include <gtest/gtest.h>

#include "AnalysisBench.h"
#include "CLevelsToWork.h"

namespace {

using namespace analysistest;

// Dialogue item 1: question 1 (answer 1 good, 2 wrong, 3 good, all leading
// to question 2) and question 2 (answer 1 good, 2 wrong, both ending the
// dialogue); every question reachable, every answer of one part. Links: the
// question q FN 100 + q, the answer locution (q, a) FN 10q + a, the computer
// message (q, a) FN 200 + 10q + a.
void AddDialogue(Bench& b, DWORD lesson = kLesson)
{
    // Item number 1, matching the _noItem the start event sets.
    CActItem& item = b.Add(lesson, CDiagActTypes::Dialogue, 1);
    // ASSERT_NE in a void function returns from it early, leaving the item without questions or
    // links.
    auto* info = dynamic_cast<CActItem::CAddInfoDialog*>(item.GetAddInfo());
    ASSERT_NE(info, nullptr);
    // Each answer tuple holds its good flag, its part and the next question, with 255 ending the
    // dialogue, as the comment above describes.
    info->m_Questions = {{1, true, {{true, 1, 2}, {false, 1, 2}, {true, 1, 2}}}, {2, true, {{true, 1, 255}, {false, 1, 255}}}};
    for (BYTE q = 1; q <= 2; ++q) {
        // Question links get FN 101 and 102.
        item.m_LexLinks.insert(Link(CContexte::MakeQuestionCode(q, 1), WORD(100 + q)));
        for (BYTE a = 1; a <= (q == 1 ? 3 : 2); ++a) {
            // Answer locution links get FN 11, 12, 13, 21 and 22.
            item.m_LexLinks.insert(Link(item.GetLocuCodeLoca(q, a, 1) | 1, WORD(10 * q + a)));
            // The answer number comes before the question number here; the message of answer 1 to
            // question 1 is FN 211.
            item.m_LexLinks.insert(Link(CContexte::MakeComputerMessageCode(a, q, 1), WORD(200 + 10 * q + a)));
        }
    }
}

// The id of the sentence of answer a of question q (part 1).
DWORD Sentence(BYTE q, BYTE a) { return 1u + (DWORD(a) << 2) + (DWORD(q) << 5); }

struct Flags {
    // Flags{} is normal mode without recognition, with questions and answers shown and no tooltip
    // or translation.
    BYTE compre = 0, reco = 0, showQ = 1, showA = 1, tooltip = 0, trad = 0;
};

// Answers: {question (0: none), answer, score}; a question event comes
// before the first answer of each new question.
struct Answer {
    BYTE question, answer, score;
};

EventList Dialogue(const Flags& f, const std::vector<Answer>& answers)
{
    EventList events;
    // The start time becomes the done record's date, checked below.
    auto& start = events.Add<Evt::DebutDialogue>(1000000000);
    start._noItem.Set(1);
    start._bModeCompre.Set(f.compre);
    start._bReco.Set(f.reco);
    start._bAffQetMO.Set(f.showQ);
    start._bAffReponses.Set(f.showA);
    start._bToolTip.Set(f.tooltip);
    start._bTradPossible.Set(f.trad);
    BYTE current = 0;
    // Events are one second apart from 1000000010, so each keeps its place in the stream.
    time_t t = 1000000010;
    for (const Answer& a : answers) {
        // A question event is added only when the question changes; repeated answers to one
        // question share it.
        if (a.question != current) {
            current = a.question;
            auto& q = events.Add<Evt::QuestionDialogue>(t++);
            q._noQuestion.Set(current);
            // The offered answers are the sentence ids of the question's answers: three for
            // question 1, two for question 2. The good one is always the first, index 0.
            Fill(q._vIdReponse, current == 1 ? std::vector<DWORD>{Sentence(1, 1), Sentence(1, 2), Sentence(1, 3)}
                                             : std::vector<DWORD>{Sentence(2, 1), Sentence(2, 2)});
            q._idxBonneRep.Set(0);
        }
        auto& r = events.Add<Evt::ReponseDialogue>(t++);
        r._reponse.Set(a.answer);
        r._partie.Set(1);
        // Recognition score: in the cases below, 3 and 4 make a good oral test, 2 a bad one, and 0
        // or 1 no test.
        r._noteReco.Set(a.score);
    }
    // FinItem comes one second after the last answer and closes the activity.
    events.Add<Evt::FinItem>(t);
    return events;
}

TEST(CDialogueAnalyze, NormalMode)
{
    struct Case {
        const char* name;
        Flags flags;
        std::vector<Answer> answers;
        std::vector<std::string> tests;
        int state, modes;
    };
    Flags reco;
    reco.reco = 1;
    // State 1 without recognition, 4 won, 3 lost, 2 aborted. Modes are 0 without recognition and 4
    // with it.
    const Case cases[] = {
        {"without recognition: exposures only", {}, {{1, 1, 5}, {2, 1, 5}}, {}, 1, 0},
        {"recognition, scores 3 and 4, end reached: won",
         reco,
         {{1, 1, 3}, {2, 1, 4}},
         {Row('T', 3, 11, '+'), Row('T', 3, 21, '+')},
         4,
         4},
        {"recognition, score 2: a bad test, lost", reco, {{1, 1, 2}, {2, 1, 4}}, {Row('T', 3, 11, '-'), Row('T', 3, 21, '+')}, 3, 4},
        {"recognition, scores 0 and 1: no test, aborted", reco, {{1, 1, 0}, {1, 1, 1}}, {}, 2, 4},
        // The answer names no locution: nothing to test (not every link of the item).
        {"recognition, an answer the question lacks", reco, {{1, 9, 4}}, {}, 4, 4},
    };
    for (const Case& c : cases) {
        Bench b;
        AddDialogue(b);
        EXPECT_TRUE(b.Analyze(Dialogue(c.flags, c.answers))) << c.name;
        EXPECT_EQ(Tests(b.sink.work), c.tests) << c.name;
        ASSERT_EQ(b.done.size(), 1u) << c.name;
        EXPECT_EQ(b.done[0].m_Type, CDiagActTypes::Dialogue) << c.name;
        EXPECT_EQ(b.done[0].m_Item, 1) << c.name;
        EXPECT_EQ(b.done[0].m_State, c.state) << c.name;
        EXPECT_EQ(b.done[0].m_Modes, c.modes) << c.name;
        EXPECT_EQ(b.done[0].m_Date, CTime(1000000000)) << c.name;
        // Questions, answers offered and computer messages are exposed.
        EXPECT_EQ(Count(b.sink.work, Row('E', 0, 101)), 1) << c.name;
        EXPECT_EQ(Count(b.sink.work, Row('E', 0, 13)), 1) << c.name;
        int messages = 0;
        // Message FN 211 is exposed once per answer 1 to question 1; the aborted case answers it
        // twice and so sees two rows.
        for (const Answer& a : c.answers) messages += a.question == 1 && a.answer == 1;
        EXPECT_EQ(Count(b.sink.work, Row('E', 3, 211)), messages) << c.name;
        EXPECT_EQ(Count(b.sink.work, Row('E', 2, 101)), 0) << c.name;  // no tooltip, no translation
    }
}

TEST(CDialogueAnalyze, ComprehensionMode)
{
    struct Case {
        const char* name;
        Flags flags;
        std::vector<Answer> answers;
        std::vector<std::string> tests;
        int state, modes;
        std::vector<std::string> exposed, notExposed;
    };
    Flags written;
    written.compre = 1;
    Flags writtenReco = written;
    writtenReco.reco = 1;
    Flags hidden;
    hidden.compre = 1;
    hidden.showQ = 0;
    hidden.showA = 0;
    // An answer counts as good by the event's good index, not by the item's flag, so answer 3
    // gives a bad test. After a wrong answer the question gets no good test, and only the messages
    // of good answers are exposed.
    const Case cases[] = {
        {"wrong then right: the question stays lost",
         written,
         {{1, 2, 0}, {1, 1, 0}, {2, 1, 0}},
         {Row('T', 2, 102, '+'), Row('T', 2, 21, '+')},
         3,
         1,
         {Row('E', 3, 211), Row('E', 3, 221)},
         {Row('E', 3, 212)}},
        {"a wrong answer that is a good one elsewhere: a bad test", written, {{1, 3, 0}}, {Row('T', 2, 13, '-')}, 2, 1,
         {}, {Row('E', 3, 213)}},
        {"a low score changes nothing",
         writtenReco,
         {{1, 1, 2}, {1, 1, 3}},
         {Row('T', 2, 101, '+'), Row('T', 2, 11, '+'), Row('T', 3, 11, '+')},
         2,
         5,
         {Row('E', 3, 211)},
         {}},
        {"answer numbers 0 and 9 of three: only remembered",
         written,
         {{1, 0, 0}, {1, 9, 0}, {1, 1, 0}},
         {Row('T', 2, 101, '+'), Row('T', 2, 11, '+')},
         2,
         1,
         {},
         {}},
        {"won with answers hidden: oral tests, then every type-5 link tested",
         hidden,
         {{1, 1, 0}, {2, 1, 0}},
         {Row('T', 5, 101, '+'), Row('T', 5, 11, '+'), Row('T', 5, 102, '+'), Row('T', 5, 21, '+'),
          Row('T', 5, 101, '+'), Row('T', 5, 102, '+'), Row('T', 5, 11, '+'), Row('T', 5, 21, '+'),
          Row('T', 5, 13, '+')},
         4,
         2,
         {},
         {}},
    };
    for (const Case& c : cases) {
        Bench b;
        AddDialogue(b);
        // Taken before analysis so the validation rows, which are dated when they are written, can
        // be checked against it.
        const CTime before = CTime::GetCurrentTime();
        EXPECT_TRUE(b.Analyze(Dialogue(c.flags, c.answers))) << c.name;
        EXPECT_EQ(Tests(b.sink.work), c.tests) << c.name;
        ASSERT_EQ(b.done.size(), 1u) << c.name;
        EXPECT_EQ(b.done[0].m_State, c.state) << c.name;
        EXPECT_EQ(b.done[0].m_Modes, c.modes) << c.name;
        for (const std::string& row : c.exposed) EXPECT_EQ(Count(b.sink.work, row), 1) << c.name << ": " << row;
        for (const std::string& row : c.notExposed) EXPECT_EQ(Count(b.sink.work, row), 0) << c.name << ": " << row;
        if (c.state == CDoneActivity::WON) {
            // The validation's tests are dated now.
            ASSERT_EQ(b.sink.dates.size(), b.sink.work.size());
            // At or after the start of the test, not the event times.
            EXPECT_GE(b.sink.dates.back(), before) << c.name;
        }
    }
    // Without a dialogue item nothing is analysed.
    Bench b;
    // This bench has no dialogue item, so analysis fails and writes nothing.
    EXPECT_FALSE(b.Analyze(Dialogue(written, {{1, 1, 0}})));
    EXPECT_TRUE(b.done.empty());
    EXPECT_TRUE(b.sink.work.empty());
}

TEST(CDialogueAnalyze, SetActivityOptions)
{
    struct Case {
        const char* name;
        DWORD lesson;
        // Under mode 3 recognition stays off; under mode 2 it is switched on.
        int recoMode;  // mode still needed for EO lex. pron.
        bool answers, questions, comprehension, reco;
        int relevant;
    };
    const Case cases[] = {
        {"level 1, never done", 110001000, 3, true, true, false, false, 1},
        {"level 2, never done, recognition needed", kLesson, 2, true, true, false, true, 1},
    };
    for (const Case& c : cases) {
        Bench b;
        AddDialogue(b, c.lesson);
        const CActItem* item = nullptr;
        WORD next = 0;
        ASSERT_TRUE(b.lessons.GetActivityItem(c.lesson, CDiagActTypes::Dialogue, 1, &item, &next));
        CLevelsToWork levels;
        levels[CCompetence::EO_LEX_PRON].m_Mode = c.recoMode;
        // -5 is a sentinel; both cases must overwrite it with 1.
        int relevant = -5;
        b.base.SetActivityOptions(item, nullptr, &levels, &b.settings, &relevant);
        EXPECT_EQ(relevant, c.relevant) << c.name;
        auto key = [&](int id) {
            // A key that GetBool leaves untouched reads as false.
            bool v = !true;
            b.settings.GetBool(id, &v);
            return v;
        };
        EXPECT_EQ(key(KEYb_DisplayLocutionInDlg), c.answers) << c.name;
        EXPECT_EQ(key(KEYb_DisplayQAndCM), c.questions) << c.name;
        EXPECT_EQ(key(KEYb_ComprehensiveMode), c.comprehension) << c.name;
        EXPECT_EQ(key(KEYb_WithReco), c.reco) << c.name;
    }
}

// The learning modes of a dialogue's links without settings and under them.
TEST(CDialogueAnalyze, GetLearningMode)
{
    Bench b;
    AddDialogue(b);
    const CActItem* item = nullptr;
    WORD next = 0;
    ASSERT_TRUE(b.lessons.GetActivityItem(kLesson, CDiagActTypes::Dialogue, 1, &item, &next));
    const CActItem::CLexLink good = Link(item->GetLocuCodeLoca(1, 1, 1) | 1, 11);
    const CActItem::CLexLink wrong = Link(item->GetLocuCodeLoca(1, 2, 1) | 1, 12);
    const CActItem::CLexLink question = Link(CContexte::MakeQuestionCode(1, 1), 101);
    const CActItem::CLexLink message = Link(CContexte::MakeComputerMessageCode(1, 1, 1), 211);
    struct Case {
        const char* name;
        const CActItem::CLexLink* link;
        bool settings, comprehension, answersShown;
        CCompetence::TYPE type;
        int mode;
    };
    // Without settings, good answers are mode 3 in CE, wrong ones 1, and questions 3 in CO but 1
    // in EO. Messages and grammar types give 0. Settings change this: in comprehension mode the
    // good answer drops to 2, and the wrong one to 0.
    const Case cases[] = {
        {"good answer, CE", &good, false, false, false, CCompetence::CE_LEX, 3},
        {"wrong answer, CE", &wrong, false, false, false, CCompetence::CE_LEX, 1},
        {"answer, EO pron.", &good, false, false, false, CCompetence::EO_LEX_PRON, 3},
        {"question, EO pron.", &question, false, false, false, CCompetence::EO_LEX_PRON, 1},
        {"question, CO", &question, false, false, false, CCompetence::CO_LEX, 3},
        {"computer message", &message, false, false, false, CCompetence::EE_LEX_ORTHO, 0},
        {"grammar type", &good, false, false, false, CCompetence::EE_GRAM, 0},
        {"comprehension, answers hidden, CO", &good, true, true, false, CCompetence::CO_LEX, 2},
        {"comprehension, answers hidden, wrong answer, CO", &wrong, true, true, false, CCompetence::CO_LEX, 0},
        {"comprehension, answers shown, CE", &good, true, true, true, CCompetence::CE_LEX, 2},
        {"normal, answers shown, CE", &good, true, false, true, CCompetence::CE_LEX, 0},
        {"normal, EO pron.", &good, true, false, true, CCompetence::EO_LEX_PRON, 3},
        {"comprehension, no reco, EO pron.", &good, true, true, true, CCompetence::EO_LEX_PRON, 1},
    };
    for (const Case& c : cases) {
        // All five keys are set in every case, so no case inherits the previous one's settings;
        // recognition, tooltip and translation stay off.
        b.settings.SetBool(KEYb_ComprehensiveMode, c.comprehension);
        b.settings.SetBool(KEYb_DisplayLocutionInDlg, c.answersShown);
        b.settings.SetBool(KEYb_WithReco, false);
        b.settings.SetBool(KEYb_TooltipTranslation, false);
        b.settings.SetBool(KEYb_TranslationEnable, false);
        EXPECT_EQ(b.base.GetLearningMode(item, c.settings ? &b.settings : nullptr, c.link, nullptr, c.type), c.mode)
            << c.name;
    }
    // Without a link the mode is 0.
    EXPECT_EQ(b.base.GetLearningMode(item, nullptr, nullptr, nullptr, CCompetence::CE_LEX), 0);
}

}  // namespace
