/*
 * Drives each exercise analyser through scripted event lists and checks the test rows it writes,
 * the state of the activities it records and the options it sets. Most tests build a fresh Bench,
 * add one activity item whose lexical links come from CContexte's code makers, append a start
 * event at kStart and validation events at kValid, then call Analyze. Results are read from the
 * bench's sink, whose work rows and dates are parallel vectors, and from its list of done
 * activities. The second group loads a full diagnosis engine through Course and HandleScope, so
 * CType11Analyze sees a glossary with a translation, goal data and earlier report records.
 */
#include <gtest/gtest.h>

#include "AnalysisBench.h"
#include "CGloFN.h"
#include "CGloFNTranslation.h"
#include "CGloWriting.h"
#include "CType1To5Analyze.h"
#include "CType7To15Analyze.h"

namespace {

using namespace analysistest;

// The two stamps are 100 seconds apart so each check can tell whether a row or record took the
// start event's time or the validation's.
constexpr time_t kStart = 1000000000, kValid = 1000000100;

// -1 stands for "no done activity recorded", so a case that records none fails its state
// comparison instead of reading an empty vector; the last record is the one checked.
int State(const Bench& b) { return b.done.empty() ? -1 : b.done.back().m_State; }

// Rows of the tests of one kind ("T2", "T7", ...).
std::vector<std::string> Of(const std::vector<std::string>& rows, const std::string& prefix)
{
    // Input order is kept; a row shorter than the prefix compares unequal and is dropped.
    std::vector<std::string> out;
    for (const std::string& r : rows)
        if (r.compare(0, prefix.size(), prefix) == 0) out.push_back(r);
    return out;
}

// Exercise 1 item 4: source of pair p FN 10 + p, destination FN 20 + p.
TEST(CType1Analyze, Pairs)
{
    // answers are the partners chosen per pair, solution is the validation's solution flag,
    // destinationKnownBad puts a bad competence on FN 22 beforehand, and testDate set to kValid
    // requires every test row to carry the validation time (0 skips that check).
    struct Case {
        const char* name;
        std::vector<char> answers;
        BYTE solution;
        bool destinationKnownBad;
        int state;
        std::vector<std::string> tests;
        time_t testDate;
    };
    // With the start solution {1, 2, 3}, answers {1, 3, 3} get pair 2 wrong. Its source FN 12 is
    // known good in every case, so the second case writes a bad row only on FN 12. The third
    // case's known-bad destination suppresses any row for the pair. In the last case, two answers
    // cover only pairs 1 and 2, so the rows stop after FN 22.
    const Case cases[] = {
        {"three pairs right: six good tests at the validation",
         {1, 2, 3},
         0,
         false,
         CDoneActivity::WON,
         {Row('T', 2, 11, '+'), Row('T', 2, 21, '+'), Row('T', 2, 12, '+'), Row('T', 2, 22, '+'),
          Row('T', 2, 13, '+'), Row('T', 2, 23, '+')},
         kValid},
        {"pair 2 wrong, source known good, destination unknown: a bad test on the source, at the start",
         {1, 3, 3},
         1,
         false,
         CDoneActivity::LOST,
         {Row('T', 2, 11, '+'), Row('T', 2, 21, '+'), Row('T', 2, 12, '-'), Row('T', 2, 13, '+'),
          Row('T', 2, 23, '+')},
         0},
        {"pair 2 wrong, destination known bad: nothing on the pair",
         {1, 3, 3},
         0,
         true,
         CDoneActivity::ABORTED,
         {Row('T', 2, 11, '+'), Row('T', 2, 21, '+'), Row('T', 2, 13, '+'), Row('T', 2, 23, '+')},
         0},
        {"fewer answers than pairs: not won", {1, 2}, 0, false, CDoneActivity::ABORTED,
         {Row('T', 2, 11, '+'), Row('T', 2, 21, '+'), Row('T', 2, 12, '+'), Row('T', 2, 22, '+')}, kValid},
    };
    for (const Case& c : cases) {
        // A new bench per case keeps the profile, the sink rows and the done list from leaking
        // between cases.
        Bench b;
        // Item number 4 matches the _noItem the start event carries, which is how the events reach
        // this item's links.
        CActItem& item = b.Add(kLesson, CDiagActTypes::WordAssociation, 4);
        for (BYTE p = 1; p <= 3; ++p) {
            // The second argument picks the side, 0 for source and 1 for destination, so pair 2
            // links to FN 12 and FN 22.
            item.m_LexLinks.insert(Link(CContexte::MakeWordAssociationCode(4, 0, p, 1), WORD(10 + p)));
            item.m_LexLinks.insert(Link(CContexte::MakeWordAssociationCode(4, 1, p, 1), WORD(20 + p)));
        }
        // The competence date precedes kStart, so the profile already knows FN 12 as good when the
        // exercise begins.
        b.profile.SetCompetenceTest(12, 1012, 2012, CCompetence::CE_LEX, CTime(900000000), CCompetence::GOOD);
        if (c.destinationKnownBad)
            b.profile.SetCompetenceTest(22, 1022, 2022, CCompetence::CE_LEX, CTime(900000000), CCompetence::BAD);
        EventList events;
        auto& start = events.Add<Evt::DebutExo1>(kStart);
        start._noItem.Set(4);
        // The start event always carries the right order {1, 2, 3}; only the validation's answers
        // vary per case.
        Fill(start._sol, std::vector<char>{1, 2, 3});
        auto& valid = events.Add<Evt::ValidExo1>(kValid);
        Fill(valid._reponse, c.answers);
        valid._bSolution.Set(c.solution);
        // Analyze returns true even for wrong or short answers; the outcome shows only in the rows
        // and the state.
        EXPECT_TRUE(b.Analyze(events)) << c.name;
        EXPECT_EQ(Tests(b.sink.work), c.tests) << c.name;
        EXPECT_EQ(State(b), c.state) << c.name;
        // The bad source row must carry the start time, while the other rows may carry the
        // validation time; dates are matched to rows by index.
        for (size_t k = 0; k < b.sink.work.size(); ++k)
            if (b.sink.work[k] == Row('T', 2, 12, '-')) {
                EXPECT_EQ(b.sink.dates[k], CTime(kStart)) << c.name;
            }
        // Cases with testDate 0 mix dates, so this check runs only where every T row should carry
        // kValid.
        if (c.testDate == kValid)
            for (size_t k = 0; k < b.sink.work.size(); ++k)
                if (b.sink.work[k][0] == 'T') {
                    EXPECT_EQ(b.sink.dates[k], CTime(kValid)) << c.name;
                }
    }
}

// Exercise 2 item 2 with four parts (FN 30 + part) and a grammar link on each.
TEST(CType2Analyze, Order)
{
    // spoken goes both into the start event's recognition flag and into the side argument of the
    // link codes, so the spoken and written cases use different links.
    struct Case {
        const char* name;
        BYTE spoken;
        std::vector<BYTE> order;
        int state;
        std::vector<std::string> tests;
    };
    // In the spoken case each part first gets a type-3 row, then a type-2 row. The first misplaced
    // position, index 2 holding 3, gives part 3 a bad row and ends the rows there. Written answers
    // add a T7 row from each part's grammar link. A validation with one entry leaves part 2
    // unplaced, which counts as wrong and also stops the rows.
    const Case cases[] = {
        {"spoken, third misplaced",
         1,
         {0, 1, 3, 2},
         CDoneActivity::ABORTED,
         {Row('T', 3, 31, '+'), Row('T', 2, 31, '+'), Row('T', 3, 32, '+'), Row('T', 2, 32, '+'),
          Row('T', 3, 33, '+'), Row('T', 2, 33, '-')}},
        {"written, all right",
         0,
         {0, 1, 2, 3},
         CDoneActivity::WON,
         {Row('T', 2, 31, '+'), "T7 1203/1/0 +", Row('T', 2, 32, '+'), "T7 1203/2/0 +", Row('T', 2, 33, '+'),
          "T7 1203/3/0 +", Row('T', 2, 34, '+'), "T7 1203/4/0 +"}},
        {"written, validation shorter", 0, {0}, CDoneActivity::ABORTED,
         {Row('T', 2, 31, '+'), "T7 1203/1/0 +", Row('T', 2, 32, '-'), "T7 1203/2/0 -"}},
    };
    for (const Case& c : cases) {
        Bench b;
        CActItem& item = b.Add(kLesson, CDiagActTypes::WordOrder, 2);
        for (BYTE p = 1; p <= 4; ++p) {
            const DWORD code = CContexte::MakeWordOrderCode(2, c.spoken, p, 1);
            item.m_LexLinks.insert(Link(code, WORD(30 + p)));
            // The grammar link value for part p is 120300 + p, and the expected T7 rows for part p
            // read 1203/p/0.
            item.m_GramLinks.insert({code, DWORD(120300 + p)});
        }
        EventList events;
        auto& start = events.Add<Evt::DebutExo2>(kStart);
        start._noItem.Set(2);
        start._bReco.Set(c.spoken);
        // The start placement {0, 1, 2, 3} is what the validation's order is compared against.
        Fill(start._empl, std::vector<BYTE>{0, 1, 2, 3});
        Fill(events.Add<Evt::ValidExo2>(kValid)._empl, c.order);
        EXPECT_TRUE(b.Analyze(events)) << c.name;
        EXPECT_EQ(Tests(b.sink.work), c.tests) << c.name;
        EXPECT_EQ(State(b), c.state) << c.name;
        // Every row of this analyser carries the start time, even though the validation comes at
        // kValid.
        for (size_t k = 0; k < b.sink.work.size(); ++k) EXPECT_EQ(b.sink.dates[k], CTime(kStart)) << c.name;
    }
}

TEST(CType2Analyze, SetActivityOptions)
{
    // Without an engine every relevant count is 0: written answers unless the
    // item's recognition flag asks for speech and the counts agree.
    struct Case {
        const char* name;
        CDiagActTypes::ID type;
        bool reco;
        bool withReco;
        int relevant;
    };
    // Each case must end with speech turned off and a count of 0, whichever reason blocks
    // recognition.
    const Case cases[] = {
        {"no recognition flag", CDiagActTypes::WordOrder, false, false, 0},
        {"recognition flag but no relevant link", CDiagActTypes::WordOrder, true, false, 0},
        {"recognition on a type without it", CDiagActTypes::FillInText, true, false, 0},
    };
    for (const Case& c : cases) {
        Bench b;
        CActItem& item = b.Add(kLesson, c.type, 1);
        // The cast yields null when the item's add-info is not the recognition kind, as for the
        // FillInText case, so the flag is set only where it exists.
        if (auto* reco = dynamic_cast<CActItem::CAddInfoReco*>(item.GetAddInfo())) reco->m_Reco = c.reco;
        // WithReco is stored true first, so reading it back false shows that the analyser turned
        // it off.
        b.settings.SetBool(KEYb_WithReco, true);
        // 99 is a sentinel: a count the analyser never wrote would show up as 99, not 0.
        int relevant = 99;
        CType2Analyze analyser;
        b.base.Bind(analyser);
        analyser.SetActivityOptions(&item, nullptr, nullptr, &b.settings, &relevant);
        // Starting from true keeps a missing key from passing as false.
        bool withReco = true;
        b.settings.GetBool(KEYb_WithReco, &withReco);
        EXPECT_EQ(withReco, c.withReco) << c.name;
        EXPECT_EQ(relevant, c.relevant) << c.name;
    }
}

// Exercise 3 item 1: holes per sentence 2, 1, 3; hole h FN 40 + h, sentence s FN 50 + s.
TEST(CType3Analyze, Holes)
{
    // A separate bench only gives SentenceOfHole an item shaped like the one the analysis uses.
    Bench probe;
    CActItem& shape = probe.Add(kLesson, CDiagActTypes::FillInText, 1);
    dynamic_cast<CActItem::CAddInfoType3*>(shape.GetAddInfo())->m_Holes = {2, 1, 3};
    // With holes per sentence {2, 1, 3}, hole indexes 0 and 1 lie in sentence 1, index 2 in
    // sentence 2 and 3 to 5 in sentence 3. Index 6 lies past all six holes and maps to 0.
    const std::pair<size_t, BYTE> sentenceOf[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {5, 3}, {6, 0}};
    for (const auto& [hole, sentence] : sentenceOf)
        EXPECT_EQ(CType3Analyze::SentenceOfHole(&shape, hole), sentence) << "hole index " << hole;

    struct Case {
        const char* name;
        std::vector<BYTE> placed;
        BYTE solution;
        int state;
        std::vector<std::string> tests;
    };
    // Entry {0, 1, 9} puts 9 where the start placement has 2, so hole index 2, which is hole 3 (FN
    // 43), is wrong. The table above puts it in sentence 2 (FN 52). The eighth entry of the
    // surplus case has no start position and becomes a bad row on hole 8 (FN 48).
    const Case cases[] = {
        {"all seven right", {0, 1, 2, 3, 4, 5, 6}, 0, CDoneActivity::WON, {}},
        {"no hole validated: not won, by solution", {}, 0, CDoneActivity::ABORTED, {}},
        {"no hole validated, solution shown", {}, 1, CDoneActivity::LOST, {}},
        {"a surplus entry is a wrong hole", {0, 1, 2, 3, 4, 5, 6, 7}, 0, CDoneActivity::ABORTED,
         {Row('T', 2, 48, '-')}},
        {"hole 3 wrong: its sentence 2 gets a bad test", {0, 1, 9}, 1, CDoneActivity::LOST,
         {Row('T', 2, 43, '-'), Row('T', 2, 52, '-')}},
    };
    for (const Case& c : cases) {
        Bench b;
        CActItem& item = b.Add(kLesson, CDiagActTypes::FillInText, 1);
        dynamic_cast<CActItem::CAddInfoType3*>(item.GetAddInfo())->m_Holes = {2, 1, 3};
        // Links for holes run to 8, one past the seven start positions, so the surplus entry has
        // an FN to be tested on; side 1 marks holes, side 0 sentences.
        for (BYTE h = 1; h <= 8; ++h) item.m_LexLinks.insert(Link(CContexte::MakeFillInTheBlanksCode(1, 1, h, 1), WORD(40 + h)));
        for (BYTE s = 1; s <= 3; ++s) item.m_LexLinks.insert(Link(CContexte::MakeFillInTheBlanksCode(1, 0, s, 1), WORD(50 + s)));
        EventList events;
        auto& start = events.Add<Evt::DebutExo3>(kStart);
        start._noItem.Set(1);
        // The seven start positions are the right placement; a validation entry that differs from
        // them, or lies beyond them, is wrong.
        Fill(start._empl, std::vector<BYTE>{0, 1, 2, 3, 4, 5, 6});
        auto& valid = events.Add<Evt::ValidExo3>(kValid);
        Fill(valid._empl, c.placed);
        valid._bSolution.Set(c.solution);
        EXPECT_TRUE(b.Analyze(events)) << c.name;
        EXPECT_EQ(State(b), c.state) << c.name;
        // Only bad rows are compared, so good rows for the right holes may vary without failing
        // these cases.
        std::vector<std::string> bad;
        for (const std::string& r : Tests(b.sink.work))
            if (r.back() == '-') bad.push_back(r);
        EXPECT_EQ(bad, c.tests) << c.name;
    }
}

// Exercise 4 item 1: title FN 60, text FN 61.
TEST(CType4Analyze, Hangman)
{
    // wrong is how many of the five letter validations come first with a wrong letter; endState is
    // the single byte the report event carries.
    struct Case {
        const char* name;
        int wrong;
        BYTE endState;
        BYTE solution;
        int state;
        std::vector<std::string> tests;
    };
    // Only a win writes the title row on FN 60. End state 5 with four wrong letters still writes
    // only the good row of kind 0 on FN 61. A give-up writes bad rows only when the solution was
    // shown.
    const Case cases[] = {
        {"won with 2 wrong letters", 2, 5, 0, CDoneActivity::WON,
         {Row('T', 2, 60, '+'), Row('T', 1, 61, '+'), Row('T', 0, 61, '+'), Row('T', 2, 61, '+')}},
        {"end state 5 with 4 wrong letters", 4, 5, 0, CDoneActivity::ABORTED, {Row('T', 0, 61, '+')}},
        {"end state 5 with 4 wrong letters, solution", 4, 5, 1, CDoneActivity::LOST, {Row('T', 0, 61, '+')}},
        {"given up, solution", 1, 3, 1, CDoneActivity::LOST, {Row('T', 0, 61, '-'), Row('T', 1, 61, '-')}},
        {"given up", 1, 3, 0, CDoneActivity::ABORTED, {}},
    };
    for (const Case& c : cases) {
        Bench b;
        CActItem& item = b.Add(kLesson, CDiagActTypes::Hangman, 1);
        item.m_LexLinks.insert(Link(CContexte::MakeMysteriousPhraseCode(1, 0, 1), 60));
        item.m_LexLinks.insert(Link(CContexte::MakeMysteriousPhraseCode(1, 1, 1), 61));
        EventList events;
        events.Add<Evt::DebutExo4>(kStart)._noItem.Set(1);
        // Five letter validations are sent in every case, the first c.wrong of them wrong, and
        // only the last carries the case's solution flag.
        for (int k = 0; k < 5; ++k) {
            auto& v = events.Add<Evt::ValidExo4>(kValid);
            v._bLettreCorrecte.Set(k < c.wrong ? 0 : 1);
            v._bSolution.Set(k == 4 ? c.solution : 0);
        }
        // The end state travels in the ReportInfo event that follows the validations.
        Fill(events.Add<Evt::ReportInfo>(kValid)._etatVect, std::vector<BYTE>{c.endState});
        EXPECT_TRUE(b.Analyze(events)) << c.name;
        EXPECT_EQ(Tests(b.sink.work), c.tests) << c.name;
        EXPECT_EQ(State(b), c.state) << c.name;
    }
}

// Exercise 5 item 1, four sentences; sentence s has the word FN 70 + s whose writing is "Haus".
TEST(CType5Analyze, Dictation)
{
    // index is the zero-based sentence validated, ok its correctness flag, solution the solution
    // flag and typed the text entered.
    struct Sentence {
        BYTE index, ok, solution;
        const char* typed;
    };
    struct Case {
        const char* name;
        std::vector<Sentence> sentences;
        int state;
        std::vector<std::string> lexTests;
    };
    // All three "three right" cases show the solution on their last validation. The state is LOST
    // only when that validation is for sentence index 3, the last of the four. Repeating one
    // sentence or validating index 9 never covers all four. A wrong sentence still yields good
    // rows when the exact writing "Haus" appears in the typed text, and "haus" in lower case does
    // not match.
    const Case cases[] = {
        {"four right", {{0, 1, 0, ""}, {1, 1, 0, ""}, {2, 1, 0, ""}, {3, 1, 0, ""}}, CDoneActivity::WON,
         {Row('T', 0, 71, '+'), Row('T', 5, 71, '+'), Row('T', 0, 72, '+'), Row('T', 5, 72, '+'),
          Row('T', 0, 73, '+'), Row('T', 5, 73, '+'), Row('T', 0, 74, '+'), Row('T', 5, 74, '+')}},
        {"three right, solution on the last", {{0, 1, 0, ""}, {1, 1, 0, ""}, {2, 1, 0, ""}, {3, 0, 1, "das Haus"}},
         CDoneActivity::LOST, {}},
        {"three right, solution on the second", {{0, 1, 0, ""}, {2, 1, 0, ""}, {3, 1, 0, ""}, {1, 0, 1, "das Haus"}},
         CDoneActivity::ABORTED, {}},
        {"one sentence right four times", {{0, 1, 0, ""}, {0, 1, 0, ""}, {0, 1, 0, ""}, {0, 1, 0, ""}},
         CDoneActivity::ABORTED, {}},
        {"sentences beyond the four do not count", {{0, 1, 0, ""}, {1, 1, 0, ""}, {2, 1, 0, ""}, {9, 1, 0, ""}},
         CDoneActivity::ABORTED, {}},
        {"the word typed right in a wrong sentence is found", {{0, 0, 0, "das Haus ist"}}, CDoneActivity::ABORTED,
         {Row('T', 0, 71, '+'), Row('T', 5, 71, '+')}},
        {"a word in another case is not found", {{0, 0, 0, "das haus ist"}}, CDoneActivity::ABORTED,
         {Row('T', 0, 71, '-'), Row('T', 5, 71, '-')}},
    };
    for (const Case& c : cases) {
        Bench b;
        std::vector<CGloWriting> writings;
        CActItem& item = b.Add(kLesson, CDiagActTypes::Dictation, 1);
        for (BYTE s = 1; s <= 4; ++s) {
            item.m_LexLinks.insert(Link(CContexte::MakeDictationCode(1, s, 1, 1), WORD(70 + s)));
            // The writing ids 1071 to 1074 give the glossary the text the analyser looks for in
            // the typed answers.
            CGloWriting w(WORD(1070 + s));
            w.m_strText = CxWString("Haus", 1252);
            writings.push_back(w);
        }
        b.glossary.AddWritings(writings);
        EventList events;
        auto& start = events.Add<Evt::DebutExo5>(kStart);
        start._noItem.Set(1);
        // The sentence count 4 sets how many distinct sentences must be right; index 9 lies
        // outside it.
        start._nbPhrase.Set(4);
        for (const Sentence& s : c.sentences) {
            auto& v = events.Add<Evt::ValidExo5>(kValid);
            v._idxPhrase.Set(s.index);
            v._ok.Set(s.ok);
            v._bSolution.Set(s.solution);
            v._reponse.GetRef() = s.typed;
        }
        EXPECT_TRUE(b.Analyze(events)) << c.name;
        EXPECT_EQ(State(b), c.state) << c.name;
        // Cases with no expected rows skip the row check and rely on the state alone.
        if (!c.lexTests.empty()) {
            std::vector<std::string> lex;
            for (const std::string& r : Tests(b.sink.work))
                if (r[1] == '0' || r[1] == '5') lex.push_back(r);
            EXPECT_EQ(lex, c.lexTests) << c.name;
        }
        // The recorded activity is dated at kStart, not at the validation.
        EXPECT_EQ(b.done.back().m_Date, CTime(kStart)) << c.name;
    }
}

// Exercise 7 item 1: text FN 80, part n FN 80 + n; four parts shown in the order 2, 3, 1, 4.
TEST(CType7Analyze, RightWord)
{
    // selection is the position chosen in the shown order, -1 for none; reco and solution are the
    // start and validation flags.
    struct Case {
        const char* name;
        BYTE reco;
        int selection;
        BYTE solution;
        int state;
        std::vector<std::string> lexTests;
    };
    // Shown order {2, 3, 1, 4}: selection 1 picks part 3, a wrong part, and selection 2 picks part
    // 1 (FN 81), the right one. With recognition, the wrong choice first writes a good type-3 row
    // on the text, then bad type-2 rows on the text and on part 1. Position 9 beyond four parts is
    // handled like no choice.
    const Case cases[] = {
        {"part 3 chosen with recognition", 1, 1, 0, CDoneActivity::ABORTED,
         {Row('T', 3, 80, '+'), Row('T', 2, 80, '-'), Row('T', 2, 81, '-')}},
        {"right with solution: won", 0, 2, 1, CDoneActivity::WON, {Row('T', 2, 81, '+'), Row('T', 2, 80, '+')}},
        {"right without solution: 2", 0, 2, 0, CDoneActivity::ABORTED, {Row('T', 2, 81, '+'), Row('T', 2, 80, '+')}},
        {"no choice", 0, -1, 1, CDoneActivity::LOST, {}},
        {"position 9 over four parts: no choice", 1, 9, 0, CDoneActivity::ABORTED, {}},
    };
    for (const Case& c : cases) {
        Bench b;
        CActItem& item = b.Add(kLesson, CDiagActTypes::RightWord, 1);
        item.m_LexLinks.insert(Link(CContexte::MakeRightWordCode(1, 0, 0, 1), 80));
        for (BYTE p = 1; p <= 4; ++p) item.m_LexLinks.insert(Link(CContexte::MakeRightWordCode(1, 1, p, 1), WORD(80 + p)));
        EventList events;
        auto& start = events.Add<Evt::DebutExo7>(kStart);
        start._noItem.Set(1);
        start._bReco.Set(c.reco);
        // The selection indexes this shown order, not the part numbers themselves.
        Fill(start._ordre, std::vector<BYTE>{2, 3, 1, 4});
        auto& valid = events.Add<Evt::ValidExo7>(kValid);
        // The selection travels as a char, so the -1 of "no choice" is sent as it stands.
        valid._selection.Set(static_cast<char>(c.selection));
        valid._bSolution.Set(c.solution);
        EXPECT_TRUE(b.Analyze(events)) << c.name;
        // Rows of kinds other than 2 and 3 are allowed; these two checks look only at those kinds,
        // first their count, then their order.
        EXPECT_EQ(Of(Tests(b.sink.work), "T2").size() + Of(Tests(b.sink.work), "T3").size(), c.lexTests.size())
            << c.name;
        std::vector<std::string> lex;
        for (const std::string& r : Tests(b.sink.work))
            if (r[1] == '2' || r[1] == '3') lex.push_back(r);
        EXPECT_EQ(lex, c.lexTests) << c.name;
        EXPECT_EQ(State(b), c.state) << c.name;
    }
}

// Exercise 9 item 1: word n FN 90 + n; three answers shown (1, 3, 2 from 0: words 2, 4, 3).
TEST(CType9Analyze, PictureWord)
{
    // shown goes into the start event's distractor count; toolTip defaults to 0, so cases that
    // omit it run without tool tips.
    struct Case {
        const char* name;
        BYTE showWords;
        BYTE shown;
        int selection;
        BYTE solution;
        int state;
        std::vector<std::string> work;
        BYTE toolTip = 0;
    };
    // The solution shown with tool tips exposes the words in types 1 and 2,
    // whether the exercise showed them or not.
    const std::vector<std::string> meaning = {Row('E', 1, 92), Row('E', 1, 91), Row('E', 1, 93),
                                              Row('E', 2, 92), Row('E', 2, 91), Row('E', 2, 93)};
    // With words shown, the three answer words get exposure rows in shown order, then the right
    // word FN 91 gets its test. The solution's tool-tip rows are appended after these.
    std::vector<std::string> wordsOn = {Row('E', 0, 92), Row('E', 0, 91), Row('E', 0, 93), Row('T', 2, 91, '+')};
    wordsOn.insert(wordsOn.end(), meaning.begin(), meaning.end());
    // Answers {1, 0, 2} show FN 92, 91 and 93, so selection 1 picks word 1 (FN 91), the right one,
    // and selection 0 picks FN 92. Tool-tip rows appear only when the solution is shown. A
    // distractor count of 6 still exposes only the three existing answers, and selection 9 writes
    // no test.
    const Case cases[] = {
        {"words off, wrong: no type-2 test", 0, 3, 0, 0, CDoneActivity::ABORTED, {}},
        {"words off, right, solution, tool tips", 0, 3, 1, 1, CDoneActivity::WON, meaning, 1},
        {"words on, right, solution, tool tips", 1, 3, 1, 1, CDoneActivity::WON, wordsOn, 1},
        {"words off, right, tool tips, no solution", 0, 3, 1, 0, CDoneActivity::ABORTED, {}, 1},
        {"words on, wrong: bad test on word 1", 1, 3, 0, 1, CDoneActivity::LOST,
         {Row('E', 0, 92), Row('E', 0, 91), Row('E', 0, 93), Row('T', 2, 91, '-')}},
        {"words on, right, solution", 1, 3, 1, 1, CDoneActivity::WON,
         {Row('E', 0, 92), Row('E', 0, 91), Row('E', 0, 93), Row('T', 2, 91, '+')}},
        {"six words shown over three answers: only existing ones", 1, 6, 1, 0, CDoneActivity::ABORTED,
         {Row('E', 0, 92), Row('E', 0, 91), Row('E', 0, 93), Row('T', 2, 91, '+')}},
        {"selection 9 over three answers: no choice", 1, 3, 9, 0, CDoneActivity::ABORTED,
         {Row('E', 0, 92), Row('E', 0, 91), Row('E', 0, 93)}},
    };
    for (const Case& c : cases) {
        Bench b;
        CActItem& item = b.Add(kLesson, CDiagActTypes::PictureAndWord, 1);
        for (BYTE n = 1; n <= 4; ++n) item.m_LexLinks.insert(Link(CContexte::MakePictureWordCode(1, 0, n, 1), WORD(90 + n)));
        EventList events;
        auto& start = events.Add<Evt::DebutExo9>(kStart);
        start._noItem.Set(1);
        start._bAffMot.Set(c.showWords);
        start._bToolTip.Set(c.toolTip);
        // The answer list is zero-based: entry 1 stands for word 2, FN 92.
        Fill(start._reponses, std::vector<BYTE>{1, 0, 2});
        start._nbDistracteurs.Set(c.shown);
        auto& valid = events.Add<Evt::ValidExo9>(kValid);
        valid._selection.Set(static_cast<char>(c.selection));
        valid._bSolution.Set(c.solution);
        EXPECT_TRUE(b.Analyze(events)) << c.name;
        // All sink rows, exposures included, are compared here, not only tests.
        EXPECT_EQ(b.sink.work, c.work) << c.name;
        EXPECT_EQ(State(b), c.state) << c.name;
    }
}

// Exercise 11: grid words "eins", "zwei", "drei" with FN 101 to 103 (writing fn + 1000, sound fn + 2000).
TEST(CType11Analyze, CrossWords)
{
    // fns is the FN list of the grid words, matched by position. states and modes hold one value
    // per recorded word, compared as plain numbers.
    struct Case {
        const char* name;
        BYTE audio;
        std::vector<WORD> fns;
        std::vector<const char*> entered;
        BYTE solution;
        std::vector<int> states;
        std::vector<int> modes;
        std::vector<std::string> tests;
    };
    // A word gets a record only when it has an FN, so a one-entry FN list yields one record. A
    // word missing from the validation gets a record but no test rows. In this glossary without
    // translations each word gets rows of kinds 0 and 1, and with audio and the solution shown,
    // every record takes the same mode 8.
    const Case cases[] = {
        {"all right, no audio", 0, {101, 102, 103}, {"eins", "zwei", "drei"}, 0, {4, 4, 4}, {0, 0, 0},
         {Row('T', 0, 101, '+'), Row('T', 1, 101, '+'), Row('T', 0, 102, '+'), Row('T', 1, 102, '+'),
          Row('T', 0, 103, '+'), Row('T', 1, 103, '+')}},
        {"audio, one wrong, solution", 1, {101, 102, 103}, {"eins", "zwie", "drei"}, 1, {4, 3, 4}, {8, 8, 8},
         {Row('T', 0, 101, '+'), Row('T', 1, 101, '+'), Row('T', 0, 102, '-'), Row('T', 1, 102, '-'),
          Row('T', 0, 103, '+'), Row('T', 1, 103, '+')}},
        {"short FN list: grid words without FN skipped", 0, {101}, {"eins", "zwei", "drei"}, 0, {4}, {0},
         {Row('T', 0, 101, '+'), Row('T', 1, 101, '+')}},
        {"short validation: missing words not right", 0, {101, 102, 103}, {"eins"}, 0, {4, 2, 2}, {0, 0, 0},
         {Row('T', 0, 101, '+'), Row('T', 1, 101, '+')}},
    };
    for (const Case& c : cases) {
        Bench b;
        std::vector<CGloFN> fns;
        for (WORD fn = 101; fn <= 103; ++fn) {
            CGloFN f;
            f.m_wId = fn;
            f.m_bKind = 1;
            f.m_wWritingId = WORD(fn + 1000);
            f.m_wSoundId = WORD(fn + 2000);
            fns.push_back(f);
        }
        // No translation is added, which is what the engine-backed test below changes.
        b.glossary.AddFNs(fns);
        EventList events;
        auto& start = events.Add<Evt::DebutExo11>(kStart);
        start._audio.Set(c.audio);
        for (const char* w : {"eins", "zwei", "drei"}) {
            EvtVarString s;
            s.GetRef() = w;
            start._vChaine.Add(s);
        }
        // FN indexes pair with the grid strings by position; the strings beyond a short list have
        // no FN.
        Fill(start._vIdxFN, c.fns);
        auto& valid = events.Add<Evt::ValidExo11>(kValid);
        valid._bSolution.Set(c.solution);
        for (const char* w : c.entered) {
            EvtVarString s;
            s.GetRef() = w;
            valid._vChaine.Add(s);
        }
        EXPECT_TRUE(b.Analyze(events)) << c.name;
        EXPECT_EQ(Tests(b.sink.work), c.tests) << c.name;
        std::vector<int> states, modes;
        // One record per grid word with an FN, each typed as a cross word.
        for (const CDoneActivity& d : b.done) {
            states.push_back(d.m_State);
            modes.push_back(d.m_Modes);
            EXPECT_EQ(d.m_Type, CDiagActTypes::CrossWords) << c.name;
        }
        EXPECT_EQ(states, c.states) << c.name;
        EXPECT_EQ(modes, c.modes) << c.name;
    }
}

TEST(CType11Analyze, SetActivityOptionsWithoutTranslation)
{
    Bench b;
    CActItem& item = b.Add(kLesson, CDiagActTypes::CrossWords, 1);
    CType11Analyze analyser;
    b.base.Bind(analyser);
    int relevant = 0;
    // Audio is stored false first, so reading it back true shows that the analyser switched it on
    // for a glossary without translation.
    b.settings.SetBool(KEYb_CrossWordAudio, false);
    analyser.SetActivityOptions(&item, nullptr, nullptr, &b.settings, &relevant);
    bool audio = false;
    int dim = 0;
    b.settings.GetBool(KEYb_CrossWordAudio, &audio);
    b.settings.GetInt(KEYi_CrossWordDim, &dim);
    EXPECT_TRUE(audio);
    EXPECT_EQ(dim, 11);
    EXPECT_EQ(relevant, 1);
}

// Exercises 12, 13, 15 item 1: sentence s (part s + 2) has the word FN 110 + s in text 1.
TEST(CType1213Analyze, Sentences)
{
    // error is -1 in the validations built as right and 3 in those built as wrong; solution set to
    // 0 leaves a right sentence unjudged.
    struct Validation {
        BYTE index;
        short error;
        BYTE solution;
    };
    struct Case {
        const char* name;
        WORD resource;
        std::vector<Validation> validations;
        int type;
        int state;
    };
    // Each sequence holds six validations: four right then two wrong, six distinct right, sentence
    // 0 six times, and six right without the solution flag.
    std::vector<Validation> fourRightTwoWrong, sixRight, oneSixTimes, unjudged;
    for (BYTE s = 0; s < 6; ++s) {
        fourRightTwoWrong.push_back({s, short(s < 4 ? -1 : 3), 1});
        sixRight.push_back({s, -1, 1});
        oneSixTimes.push_back({0, -1, 1});
        unjudged.push_back({s, -1, 0});
    }
    // Exercise 12 has three sentences, so the six-right sequence wins it although indexes 3 to 5
    // are not sentences. Without any validation the record is only viewed, and indexes 7, 200 and
    // 255 add nothing towards a win.
    const Case cases[] = {
        {"exercise 13: four right, two wrong", 13, fourRightTwoWrong, CDiagActTypes::WordBox, CDoneActivity::LOST},
        {"exercise 13: six right", 13, sixRight, CDiagActTypes::WordBox, CDoneActivity::WON},
        {"exercise 13: one sentence right six times", 13, oneSixTimes, CDiagActTypes::WordBox, CDoneActivity::ABORTED},
        {"exercise 13: right without solution is not judged", 13, unjudged, CDiagActTypes::WordBox,
         CDoneActivity::ABORTED},
        {"exercise 12: three right", 12, sixRight, CDiagActTypes::GrammarExercise, CDoneActivity::WON},
        {"exercise 13: no validation", 13, {}, CDiagActTypes::WordBox, CDoneActivity::VIEWED},
        {"exercise 12: sentence indexes beyond the three are no sentences", 12,
         {{0, -1, 1}, {7, -1, 1}, {200, -1, 1}, {255, -1, 1}}, CDiagActTypes::GrammarExercise, CDoneActivity::ABORTED},
    };
    for (const Case& c : cases) {
        Bench b;
        // The link codes use 12 for resource 12 and 13 otherwise.
        const BYTE exercise = c.resource == 12 ? 12 : 13;
        CActItem& item = b.Add(kLesson, static_cast<CDiagActTypes::ID>(c.type), 1);
        // Six links are made even for exercise 12, so FN 113 to 115 exist and the check below
        // shows that they stay untested.
        for (BYTE s = 0; s < 6; ++s)
            item.m_LexLinks.insert(
                Link(CContexte::MakeGrammarPracticeCode(exercise, 1, BYTE(s + 2), 1, 1), WORD(110 + s)));
        EventList events;
        auto& start = events.Add<Evt::DebutExo121315>(kStart);
        start._noItem.Set(1);
        start._typeResource.Set(c.resource);
        for (const Validation& v : c.validations) {
            auto& e = events.Add<Evt::ValidExo121315>(kValid);
            e._idxPhrase.Set(v.index);
            e._positionErreur.Set(v.error);
            e._bSolution.Set(v.solution);
        }
        EXPECT_TRUE(b.Analyze(events)) << c.name;
        ASSERT_EQ(b.done.size(), 1u) << c.name;
        EXPECT_EQ(int(b.done[0].m_Type), c.type) << c.name;
        EXPECT_EQ(b.done[0].m_State, c.state) << c.name;
        // Only sentences that exist are tested: FN 110 + s for s below the count to write.
        const int toWrite = c.resource == 12 ? 3 : 6;
        // The FN is parsed from offset 3 of each row; for exercise 12 any FN of 113 or more fails.
        for (const std::string& r : Tests(b.sink.work))
            EXPECT_LT(std::stoi(r.substr(3)), 110 + toWrite) << c.name << ": " << r;
    }
}

// The type of an activity comes from its first event; 160 from its resource.
TEST(ExerciseAnalyzers, Dispatch)
{
    // Resource 14 has no activity type, so GetActivityType must return false for it.
    const std::pair<WORD, int> resources[] = {{12, CDiagActTypes::GrammarExercise},
                                              {13, CDiagActTypes::WordBox},
                                              {15, CDiagActTypes::FromTextToText},
                                              {14, -1}};
    for (const auto& [resource, type] : resources) {
        EventList events;
        events.Add<Evt::DebutExo121315>(kStart)._typeResource.Set(resource);
        CDiagActTypes::ID id = CDiagActTypes::NoType;
        // id is compared only when a type is expected, since it may keep NoType on failure.
        EXPECT_EQ(CActivityAnalysis::GetActivityType(events.list, &id), type >= 0) << resource;
        if (type >= 0) {
            EXPECT_EQ(int(id), type) << resource;
        }
    }
    // Type IDs 10 to 19 and 21 each have an analyser; 20 has none.
    for (int id : {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 21})
        EXPECT_TRUE(CActivityAnalysis::CreateAnalyzer(static_cast<CDiagActTypes::ID>(id))) << id;
    EXPECT_FALSE(CActivityAnalysis::CreateAnalyzer(CDiagActTypes::ID(20)));
}

}  // namespace

namespace {

using diagtest::Course;
using diagtest::HandleScope;
using diagtest::kL2a;

// Cross-word items 1 to 4 of lesson kL2a, each with its word FN 120 + n, sound and a grid of 5.
void CrossWordItems(CLessonsData::LessonMap& map)
{
    // Items 1 to 4 link to FN 121 to 124, which the record-counting test puts into the goal data.
    for (WORD n = 1; n <= 4; ++n) {
        // The map's operator[] creates the item in place before Init fills it.
        CActItem& item = map[kL2a][CDiagActTypes::CrossWords][n];
        item.Init(kL2a, CDiagActTypes::CrossWords, n);
        item.m_LexLinks.insert(Link(CContexte::MakeCrossWordCode(1, 0, BYTE(n), 1), WORD(120 + n)));
        auto* info = dynamic_cast<CActItem::CAddInfoType11*>(item.GetAddInfo());
        info->m_Length = 5;
        info->m_Sound = true;
    }
}

// A learner whose glossary translates into language 7: the engine's translation-available flag is set.
struct Translated {
    // The Course runs CrossWordItems to build its lessons before the glossary and the engine are
    // set up.
    Translated() : course(CrossWordItems)
    {
        std::vector<CGloFN> fns;
        // FN 101 to 124 cover both the grid word of the translation test and the FNs of the four
        // lesson items.
        for (WORD fn = 101; fn <= 124; ++fn) {
            CGloFN f;
            f.m_wId = fn;
            f.m_bKind = 1;
            f.m_wWritingId = WORD(fn + 1000);
            f.m_wSoundId = WORD(fn + 2000);
            fns.push_back(f);
        }
        course.glossary.AddFNs(fns);
        // A single translation of FN 101 into language 7 is what makes the engine report
        // translation as available.
        course.glossary.AddFNTranslations({CGloFNTranslation(7, 101)});
        EXPECT_TRUE(h.h->Load(course.User("user"), diagtest::kLang, 7, 2, &course.testable, &course.lessons,
                              diagtest::Harness()));
        CDiagnosis& e = *h.engine();
        // The analyser is bound to this engine's parameters, report, profile and lessons, so it
        // must be initialised after Load.
        analyser.Init(e.GetDiagParameters(), &e.GetActReport(), const_cast<CProfile*>(e.GetProfile()),
                      &course.lessons, &e);
        settings.Init(VelmoraKeys, true, "");
    }
    // sink is declared before scope because scope is built from its address and members are
    // constructed in declaration order.
    RecordingSink sink;
    SinkScope scope{&sink};
    Course course;
    HandleScope h;
    CType11Analyze analyser;
    CVelmoraParms settings;
};

TEST(CType11Analyze, WithTranslation)
{
    // One fixture serves both solution values, so the rows are cleared on each pass.
    Translated t;
    ASSERT_TRUE(t.h.engine()->IsTranslationAvailable());
    EXPECT_TRUE(t.analyser.TranslationAvailable());
    for (BYTE solution : {0, 1}) {
        EventList events;
        auto& start = events.Add<Evt::DebutExo11>(kStart);
        start._audio.Set(1);
        EvtVarString word;
        word.GetRef() = "eins";
        start._vChaine.Add(word);
        Fill(start._vIdxFN, std::vector<WORD>{101});
        auto& valid = events.Add<Evt::ValidExo11>(kValid);
        valid._bSolution.Set(solution);
        valid._vChaine.Add(word);
        std::vector<CDoneActivity> done;
        t.sink.work.clear();
        EXPECT_TRUE(t.analyser.AnalyzeEvents(kL2a, events.list, done));
        // With translation available only the kind-0 row is written, where the glossary without
        // translation also wrote kind 1.
        EXPECT_EQ(Tests(t.sink.work), std::vector<std::string>{Row('T', 0, 101, '+')}) << int(solution);
        ASSERT_EQ(done.size(), 1u);
        EXPECT_EQ(done[0].m_State, CDoneActivity::WON);
        // The audio-solved mode is set only when the solution was shown; the state is WON either
        // way.
        EXPECT_EQ(done[0].m_Modes, solution ? CType11Analyze::AUDIO_SOLVED : 0) << int(solution);
    }
}

TEST(CType11Analyze, SetActivityOptionsCountsRecords)
{
    // Records of cross-words 1 to 4 in the report; those that count: an item,
    // no audio-solved flag, a relevant link under the settings.
    struct Case {
        const char* name;
        int counting;
        bool audio;
    };
    // The records that count decide the audio option: two leave it off, three turn it on.
    const Case cases[] = {
        {"two counting records: audio off", 2, false},
        {"three counting records: audio on", 3, true},
    };
    for (const Case& c : cases) {
        Translated t;
        CDiagnosis& e = *t.h.engine();
        // The engine's goal data is only exposed as const; the test fills it so the four item FNs
        // count as goals for EE_LEX_ORTHO.
        auto& goal = const_cast<CTTBMatchingGoalData&>(e.GetMatchingGoalData());
        for (WORD n = 1; n <= 4; ++n) {
            goal.m_FNs.insert(WORD(120 + n));
            goal.m_DetailedData.AddLexRecord(WORD(120 + n), WORD(1120 + n), CCompetence::EE_LEX_ORTHO);
        }
        // The BOTH mode on that competence is what lets the goal records count as relevant links.
        e.GetLevelsToWork()[CCompetence::EE_LEX_ORTHO].m_Mode = CActCompetences::BOTH;
        CActReport& report = e.GetActReport();
        // Each record has one link, relevant; records numbered above c.counting are flagged as
        // solved with audio, which keeps them from counting.
        for (WORD n = 1; n <= 4; ++n) {
            CDoneActivity record(kL2a, CDiagActTypes::CrossWords, n);
            record.m_RelLinkCount = 1;
            record.m_LinkCount = 1;
            // Beyond the counting ones: solved with audio.
            if (n > c.counting) record.m_Modes = CType11Analyze::AUDIO_SOLVED;
            report.AddRecord(record, false, true);
        }
        const CActItem* item = nullptr;
        WORD next = 0;
        ASSERT_TRUE(t.course.lessons.GetActivityItem(kL2a, CDiagActTypes::CrossWords, 1, &item, &next));
        int relevant = 0;
        t.analyser.SetActivityOptions(item, nullptr, nullptr, &t.settings, &relevant);
        // Starting from the opposite value means the check passes only if the analyser wrote the
        // option.
        bool audio = !c.audio;
        t.settings.GetBool(KEYb_CrossWordAudio, &audio);
        EXPECT_EQ(audio, c.audio) << c.name;
        // The relevant count is 1 in both cases, so only the audio option depends on the earlier
        // records.
        EXPECT_EQ(relevant, 1) << c.name;
    }
}

}  // namespace
