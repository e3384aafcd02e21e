/*
 * Unit tests of the activity analysers, run through the analysis bench. Each test adds items to a
 * lesson, builds an event list and runs Analyze on it. It then compares the returned flag, the
 * done records reduced to type, item and state, and the rows the bench's sink collected: E rows
 * for exposures, and T rows for tests marked '+' or '-'. Most tests loop over a table of cases,
 * with the case name attached to each failure.
 */
#include <gtest/gtest.h>

#include "AnalysisBench.h"
#include "CGloFN.h"
#include "CGramKeyword.h"

namespace {

using namespace analysistest;

// Keeping only type, item and state lets whole record lists be compared with ==; PrintTo makes
// gtest show them readably.
struct Record {
    int type, item, state;
    bool operator==(const Record&) const = default;
};

std::vector<Record> Records(const std::vector<CDoneActivity>& done)
{
    std::vector<Record> out;
    for (const CDoneActivity& d : done) out.push_back({int(d.m_Type), int(d.m_Item), d.m_State});
    return out;
}

void PrintTo(const Record& r, std::ostream* os) { *os << "{" << r.type << "," << r.item << "," << r.state << "}"; }

// Each paragraph gives one record. Subtitles alone expose types 0 and 3; a tooltip without
// subtitles exposes 3, 4 and 5; subtitles with translation expose all six. Paragraph 3 has no
// item: its record is still kept, but the analysis stops there, paragraph 2 after it is skipped,
// and the result is false.
TEST(CVideoAnalyze, Paragraphs)
{
    struct Case {
        const char* name;
        BYTE subtitles, tooltip, translation;
        std::vector<BYTE> paragraphs;
        bool result;
        std::vector<Record> records;
        std::vector<std::string> work;
    };
    const Case cases[] = {
        {"two paragraphs, subtitles only", 1, 0, 0, {1, 2}, true, {{1, 1, 1}, {1, 2, 1}},
         {Row('E', 0, 301), Row('E', 3, 301), Row('E', 0, 302), Row('E', 3, 302)}},
        {"no subtitles, tooltip", 0, 1, 0, {1}, true, {{1, 1, 1}}, {Row('E', 3, 301), Row('E', 4, 301), Row('E', 5, 301)}},
        {"subtitles and translation", 1, 0, 1, {2}, true, {{1, 2, 1}},
         {Row('E', 0, 302), Row('E', 1, 302), Row('E', 2, 302), Row('E', 3, 302), Row('E', 4, 302), Row('E', 5, 302)}},
        {"a paragraph without item stops the analysis", 1, 0, 0, {1, 3, 2}, false, {{1, 1, 1}, {1, 3, 1}},
         {Row('E', 0, 301), Row('E', 3, 301)}},
        {"no paragraph", 1, 0, 0, {}, false, {}, {}},
    };
    for (const Case& c : cases) {
        Bench b;
        for (BYTE p = 1; p <= 2; ++p)
            b.Add(kLesson, CDiagActTypes::Video, p).m_LexLinks.insert(Link(CContexte::MakeVideoCode(p, 1), WORD(300 + p)));
        EventList events;
        auto& start = events.Add<Evt::DebutVideo>(1000000000);
        start._bAffSousTitres.Set(c.subtitles);
        start._bToolTip.Set(c.tooltip);
        start._bTradPossible.Set(c.translation);
        for (BYTE p : c.paragraphs) events.Add<Evt::ParagrapheVideo>(1000000100)._no.Set(p);
        EXPECT_EQ(b.Analyze(events), c.result) << c.name;
        EXPECT_EQ(Records(b.done), c.records) << c.name;
        EXPECT_EQ(b.sink.work, c.work) << c.name;
        // Records carry the start event's date, not the paragraph's.
        for (const CDoneActivity& d : b.done) EXPECT_EQ(d.m_Date, CTime(1000000000)) << c.name;
    }
}

// Video-question items 3 and 13: question FN 500 + q, answer h FN 10q + h
// (two good answers, two wrong).
void AddQuestions(Bench& b)
{
    // Answers 1 and 2 are coded as group 1 and answers 3 and 4 as group 2. For example, q 3 and h
    // 4 give code (3, 2, 2) and FN 34.
    for (BYTE q : {3, 13}) {
        CActItem& item = b.Add(kLesson, CDiagActTypes::VideoQuestions, q);
        item.m_LexLinks.insert(Link(CContexte::MakeVideoQuestionsCode(q, 0, 0, 1), WORD(500 + q)));
        for (BYTE h = 1; h <= 4; ++h)
            item.m_LexLinks.insert(Link(CContexte::MakeVideoQuestionsCode(q, h <= 2 ? 1 : 2, h <= 2 ? h : h - 2, 1),
                                        WORD(10 * q + h)));
    }
}

// Question 3 shows the answer values 1, 0, 3 and 2, which map to FNs 32, 31, 34 and 33. Selecting
// positions 0 and 1 therefore picks the two good answers, and the state is WON. Three selected
// answers, or a position past the four answers, give state 2; a wrong answer with the solution
// shown gives 3. Only the last validation counts.
TEST(CVideoQCMAnalyze, Questions)
{
    struct Validation {
        std::vector<BYTE> positions;
        BYTE solution;
    };
    struct Case {
        const char* name;
        DWORD itemId;
        BYTE tooltip;
        std::vector<Validation> validations;
        std::vector<Record> records;
        std::vector<std::string> tests;
    };
    // A win marks a good test on the question and on every answer, in displayed order.
    const std::vector<std::string> won = {Row('T', 2, 503, '+'), Row('T', 2, 32, '+'), Row('T', 2, 31, '+'),
                                          Row('T', 2, 34, '+'), Row('T', 2, 33, '+')};
    const Case cases[] = {
        {"both good answers selected: won", 2, 0, {{{0, 1}, 0}}, {{2, 3, 4}}, won},
        {"three validations: one record, from the last", 2, 0, {{{2}, 0}, {{3}, 1}, {{1, 0}, 0}}, {{2, 3, 4}}, won},
        {"three selected: not right", 2, 0, {{{0, 1, 2}, 0}}, {{2, 3, 2}}, {}},
        {"wrong, solution shown: lost", 2, 0, {{{2, 3}, 1}}, {{2, 3, 3}}, {}},
        {"a position beyond the answers is not a good one", 2, 0, {{{0, 7}, 0}}, {{2, 3, 2}}, {}},
        {"item 1 in the id: question 3 is item 13", 0x801, 0, {{{0, 1}, 0}}, {{2, 13, 4}},
         {Row('T', 2, 513, '+'), Row('T', 2, 132, '+'), Row('T', 2, 131, '+'), Row('T', 2, 134, '+'),
          Row('T', 2, 133, '+')}},
    };
    for (const Case& c : cases) {
        Bench b;
        AddQuestions(b);
        EventList events;
        auto& start = events.Add<Evt::DebutVideoQCM>(1000000000);
        start._noItem.Set(c.itemId);
        start._bToolTip.Set(c.tooltip);
        auto& question = events.Add<Evt::QuestionVideoQCM>(1000000050);
        question._no.Set(3);
        question._nbBonnesReponses.Set(2);
        Fill(question._reponses, std::vector<BYTE>{1, 0, 3, 2});
        for (const Validation& v : c.validations) {
            auto& valid = events.Add<Evt::ValidVideoQCM>(1000000060);
            Fill(valid._reponses, v.positions);
            valid._bSolution.Set(v.solution);
        }
        EXPECT_TRUE(b.Analyze(events)) << c.name;
        EXPECT_EQ(Records(b.done), c.records) << c.name;
        EXPECT_EQ(Tests(b.sink.work), c.tests) << c.name;
        for (const CDoneActivity& d : b.done) EXPECT_EQ(d.m_Date, CTime(1000000050)) << c.name;
        // Exposures of type 0 on the question and its four answers.
        const int q = c.records[0].item;
        EXPECT_EQ(Count(b.sink.work, Row('E', 0, 500 + q)), 1) << c.name;
        for (int h = 1; h <= 4; ++h) EXPECT_EQ(Count(b.sink.work, Row('E', 0, 10 * q + h)), 1) << c.name;
        EXPECT_EQ(Count(b.sink.work, Row('E', 2, 500 + q)), 0) << c.name;
    }
    // With the tooltip: types 0, 2 and 1 in that order.
    Bench b;
    AddQuestions(b);
    EventList events;
    events.Add<Evt::DebutVideoQCM>(1000000000)._bToolTip.Set(1);
    auto& question = events.Add<Evt::QuestionVideoQCM>(1000000050);
    question._no.Set(3);
    question._nbBonnesReponses.Set(1);
    Fill(question._reponses, std::vector<BYTE>{0});
    events.Add<Evt::ValidVideoQCM>(1000000060);
    EXPECT_TRUE(b.Analyze(events));
    EXPECT_EQ(b.sink.work, (std::vector<std::string>{Row('E', 0, 503), Row('E', 0, 31), Row('E', 2, 503), Row('E', 2, 31),
                                                     Row('E', 1, 503), Row('E', 1, 31)}));
    // A question without item: false at once.
    EventList missing;
    // Question 4 has no item, so Analyze returns false.
    missing.Add<Evt::DebutVideoQCM>(1000000000);
    missing.Add<Evt::QuestionVideoQCM>(1000000050)._no.Set(4);
    EXPECT_FALSE(b.Analyze(missing));
}

// The start event carries threshold 4. Words and then sentences follow one second apart from
// 1000000010, with writing and sound ids laid out as Link lays them out.
EventList Spoken(WORD resource, DWORD itemId, const std::vector<std::pair<WORD, BYTE>>& words,
                 const std::vector<std::pair<DWORD, BYTE>>& sentences = {})
{
    EventList events;
    auto& start = events.Add<Evt::DebutPrononc>(1000000000);
    start._typeResource.Set(resource);
    start._noItem.Set(itemId);
    start._seuilReco.Set(4);
    time_t t = 1000000010;
    for (const auto& [fn, score] : words) {
        auto& w = events.Add<Evt::PrononcMot>(t++);
        w._iFN.Set(fn);
        w._iWriting.Set(WORD(fn + 1000));
        w._iSound.Set(WORD(fn + 2000));
        w._noteReco.Set(score);
    }
    for (const auto& [id, score] : sentences) {
        auto& s = events.Add<Evt::PrononcPhrase>(t++);
        s._idLocution.Set(id);
        s._noteReco.Set(score);
    }
    return events;
}

TEST(CPronunciationAnalyzers, Words)
{
    struct Case {
        const char* name;
        std::vector<std::pair<WORD, BYTE>> words;
        bool result;
        std::vector<Record> records;
        std::vector<std::string> tests;
    };
    // Scores of 1, 3 and 5 merge into one WON record. Scores 3 and 5 give good tests, and score 1
    // gives none. A score of 3 is LOST against the threshold yet still a good test.
    const Case cases[] = {
        {"one word scored 1, 3, 5", {{5, 1}, {5, 3}, {5, 5}}, true, {{4, 5, 4}}, {Row('T', 3, 5, '+'), Row('T', 3, 5, '+')}},
        {"scored 3: a good test, a record lost", {{5, 3}}, true, {{4, 5, 3}}, {Row('T', 3, 5, '+')}},
        {"scored 2: a bad test", {{5, 2}}, true, {{4, 5, 3}}, {Row('T', 3, 5, '-')}},
        {"FN 0 and 0xFFFF: nothing, but seen", {{0, 5}, {0xFFFF, 5}}, true, {}, {}},
        {"no word", {}, false, {}, {}},
    };
    for (const Case& c : cases) {
        Bench b;
        EXPECT_EQ(b.Analyze(Spoken(29, 0, c.words)), c.result) << c.name;
        EXPECT_EQ(Records(b.done), c.records) << c.name;
        EXPECT_EQ(Tests(b.sink.work), c.tests) << c.name;
        // Each analysed word: exposures of types 3, 0, 1, 4, 5, 2.
        EXPECT_EQ(int(b.sink.work.size()), int(c.tests.size()) + 6 * int(c.records.empty() ? 0 : c.words.size()))
            << c.name;
    }
}

// Phonetics item 7 is linked to FNs 61, 62 and 63. Two words at or above threshold 4 give LOST,
// and three give WON. On a win, the linked word not yet good (63) gets a good test dated at
// analysis time. With no word, the record is still ABORTED.
TEST(CPronunciationAnalyzers, Phonetics)
{
    struct Case {
        const char* name;
        std::vector<std::pair<WORD, BYTE>> words;
        bool result;
        int state;
        std::vector<std::string> validated;  // the tests dated now
    };
    const Case cases[] = {
        {"two words won: lost", {{61, 5}, {62, 4}, {63, 3}}, true, 3, {}},
        {"three words won: won, the words not yet good validated",
         {{61, 5}, {62, 4}, {64, 4}},
         true,
         4,
         {Row('T', 3, 63, '+')}},
        {"no word: aborted", {}, false, 2, {}},
    };
    for (const Case& c : cases) {
        Bench b;
        CActItem& phoneme = b.Add(kLesson, CDiagActTypes::Phonetics, 7);
        for (WORD fn : {61, 62, 63}) phoneme.m_LexLinks.insert(Link(0xC0000000u | fn, fn));
        // Tests dated at or after this moment are the ones stamped during analysis rather than
        // with an event's time.
        const CTime before = CTime::GetCurrentTime();
        EXPECT_EQ(b.Analyze(Spoken(10, 7, c.words)), c.result) << c.name;
        ASSERT_FALSE(b.done.empty()) << c.name;
        EXPECT_EQ(Records({b.done.back()}), (std::vector<Record>{{3, 7, c.state}})) << c.name;
        EXPECT_EQ(b.done.back().m_Date, CTime(1000000000)) << c.name;
        std::vector<std::string> now;
        for (size_t i = 0; i < b.sink.work.size(); ++i)
            if (b.sink.work[i][0] == 'T' && b.sink.dates[i] >= before) now.push_back(b.sink.work[i]);
        EXPECT_EQ(now, c.validated) << c.name;
    }
}

// Id 37 resolves to item 111 and id 69 to item 211. Item 111 has two words, so 12 exposures are
// six per word. Score 4 gives WON with good tests, and score 2 gives LOST with bad tests. An
// unlinked item gives its record only, while an id with no item gives nothing, yet the result is
// still true.
TEST(CPronunciationAnalyzers, Sentences)
{
    // Sentence 111 (id 37) with two words; sentence 211 (id 41 + 32) without a link.
    struct Case {
        const char* name;
        DWORD id;
        BYTE score;
        std::vector<Record> records;
        std::vector<std::string> tests;
        size_t exposures;
    };
    const Case cases[] = {
        {"a sentence scored 4", 37, 4, {{5, 111, 4}}, {Row('T', 3, 71, '+'), Row('T', 3, 72, '+')}, 12},
        {"a sentence scored 2", 37, 2, {{5, 111, 3}}, {Row('T', 3, 71, '-'), Row('T', 3, 72, '-')}, 12},
        {"a sentence item without lexical link: its record only", 69, 5, {{5, 211, 4}}, {}, 0},
        {"a sentence the lesson lacks: nothing", 101, 5, {}, {}, 0},
    };
    for (const Case& c : cases) {
        Bench b;
        CActItem& sentence = b.Add(kLesson, CDiagActTypes::SentencePronunciation, 111);
        sentence.m_LexLinks.insert(Link(0x60004101, 71));
        sentence.m_LexLinks.insert(Link(0x60004102, 72));
        b.Add(kLesson, CDiagActTypes::SentencePronunciation, 211);
        EXPECT_TRUE(b.Analyze(Spoken(28, 0, {}, {{c.id, c.score}}))) << c.name;
        EXPECT_EQ(Records(b.done), c.records) << c.name;
        EXPECT_EQ(Tests(b.sink.work), c.tests) << c.name;
        EXPECT_EQ(b.sink.work.size() - c.tests.size(), c.exposures) << c.name;
    }
}

TEST(CLibraryAnalyzers, GlossaryAndGrammar)
{
    Bench b;
    CGloFN fn(8);
    fn.m_wWritingId = 1008;
    fn.m_wSoundId = 2008;
    fn.m_bKind = 1;
    b.glossary.m_FNs.insert(fn);
    // Point 1000: subpoint 1000001 with one keyword.
    b.grammar.m_Keywords.insert(CGramKeyword(100000101));

    EventList glossary;
    glossary.Add<Evt::DebutGlossaire>(1000000000);
    glossary.Add<Evt::Glossaire>(1000000010)._indexFN.Set(8);
    glossary.Add<Evt::Glossaire>(1000000020)._indexFN.Set(8);
    glossary.Add<Evt::Glossaire>(1000000030)._indexFN.Set(77);
    // Every glossary event gives a record dated at its own time, even for a repeated FN 8 or FN
    // 77, which is absent from the glossary. FN 77 is exposed with writing and sound ids of 0.
    EXPECT_TRUE(b.Analyze(glossary));
    EXPECT_EQ(Records(b.done), (std::vector<Record>{{6, 8, 1}, {6, 8, 1}, {6, 77, 1}}));
    EXPECT_EQ(b.done[1].m_Date, CTime(1000000020));
    EXPECT_EQ(b.sink.work.size(), 18u);
    EXPECT_EQ(Count(b.sink.work, Row('E', 3, 8)), 2);
    EXPECT_EQ(Count(b.sink.work, Row('E', 2, 8)), 2);
    EXPECT_EQ(Count(b.sink.work, "E0 77/0/0"), 1);
    EXPECT_EQ(b.sink.work[0], Row('E', 3, 8));
    EXPECT_EQ(b.sink.work[5], Row('E', 2, 8));

    EventList grammar;
    grammar.Add<Evt::DebutGramConjPoint>(1000000000);
    grammar.Add<Evt::GramConjPoint>(1000000010)._noPoint.Set(1000);
    grammar.Add<Evt::GramConjPoint>(1000000020)._noPoint.Set(1001);
    // Point 1000 gives a record of type 7 and point 1001 one of type 8. All the work goes to
    // subpoint 1000001, in types 7, 6, 9 and 8, each once with /0/0 and once with /1/0.
    EXPECT_TRUE(b.Analyze(grammar));
    EXPECT_EQ(Records(b.done), (std::vector<Record>{{7, 1000, 1}, {8, 1001, 1}}));
    EXPECT_EQ(b.sink.work, (std::vector<std::string>{"E7 1000001/0/0", "E7 1000001/1/0", "E6 1000001/0/0",
                                                     "E6 1000001/1/0", "E9 1000001/0/0", "E9 1000001/1/0",
                                                     "E8 1000001/0/0", "E8 1000001/1/0"}));

    EventList nothing;
    nothing.Add<Evt::DebutGlossaire>(1000000000);
    // A start event alone is analysed as nothing seen.
    EXPECT_FALSE(b.Analyze(nothing));
}

}  // namespace
