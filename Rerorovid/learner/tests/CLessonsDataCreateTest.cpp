/*
 * Builds a synthetic lesson on disk, runs CLessonsData::CreateLessonData on it with in-memory
 * glossary and grammar fakes, and checks the item files written, the trace lines and every item
 * the store holds. Lesson::Build writes the course folder and then calls CreateLessonData with the
 * fakes. Describe turns each item into one text row, so whole tables can be compared with
 * ExpectedItems. Each failure case changes one field of a fresh Lesson before building, and the
 * dialogue test counts the waits of a test clock. The trace sink, the clock and the sleep observer
 * are process-wide, so the tests that swap them restore them before their assertions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CGloV6Impl.h"
#include "CGramV6Impl.h"
#include "CLessonsData.h"
#include "CTraceSink.h"
#include "Clock.h"
#include "DialogueFileWriter.h"
#include "LanguageTable.h"
#include "TestFolder.h"

namespace {

using namespace dialoguefile;

// Content fakes: a glossary of links, FNs and writings held in memory, with
// the sounds and recognitions named by id; a grammar of links and keyword counts.
class FakeGlossary : public CGloV6Impl {
public:
    // Sound and recognition are both looked up by the sound id, which AddFN sets to the FN id +
    // 200. For example, FN 17 was added without sound, so HasSound(217) is false.
    bool HasSound(WORD id) override { return m_WithSound.count(id) != 0; }
    bool HasReco(WORD id) override { return m_WithReco.count(id) != 0; }
    // Registers an FN with writing id id + 100 and sound id id + 200, so FN 10 gives writing 110
    // and sound 210. This is the triple seen in the expected lex(...,10,110,210) rows.
    void AddFN(WORD id, BYTE level, const char* writing, bool sound, bool reco)
    {
        CGloFN fn(id);
        fn.m_wWritingId = static_cast<WORD>(id + 100);
        fn.m_wSoundId = static_cast<WORD>(id + 200);
        fn.m_bKind = 1;
        fn.m_bLevel = level;
        m_FNs.insert(fn);
        CGloWriting w(static_cast<WORD>(id + 100));
        w.m_strText.SetMultiByte(writing, 1252);
        m_Writings.insert(w);
        if (sound) m_WithSound.insert(static_cast<WORD>(id + 200));
        if (reco) m_WithReco.insert(static_cast<WORD>(id + 200));
    }
    // Uses the same +100 and +200 offsets as AddFN, so a link's writing and sound always match
    // those of its FN.
    void AddLink(DWORD from, DWORD code, WORD fn)
    {
        CGloLink link(from, code);
        link.m_wFNId = fn;
        link.m_wWritingId = static_cast<WORD>(fn + 100);
        link.m_wSoundId = static_cast<WORD>(fn + 200);
        link.m_bFNFlag = 1;
        m_Links.insert(link);
    }
    std::set<WORD> m_WithSound, m_WithReco;
};

class FakeGrammar : public CGramV6Impl {
public:
    // Records every mode asked for, so a test can check how many calls were made and with which
    // mode. It returns the links of that source and never fails.
    bool GetLinks(std::vector<CGramLink>& links, DWORD mode, DWORD source) override
    {
        links.clear();
        m_Modes.push_back(mode);
        for (const CGramLink& l : m_Links)
            if (l.m_dwSourceId == source) links.push_back(l);
        return true;
    }
    // An unknown subpoint reads as a count of zero and returns false.
    bool GetKeywordCount(DWORD subpoint, DWORD& count) override
    {
        auto it = m_KeywordCounts.find(subpoint);
        count = it == m_KeywordCounts.end() ? 0 : it->second;
        return it != m_KeywordCounts.end();
    }
    // The type defaults to 1. The lesson's PictureWord(1) link is added with type 0, and no gram
    // entry appears on that item in the expected rows.
    void AddLink(DWORD source, DWORD item, DWORD target, BYTE type = 1)
    {
        CGramLink link(source, item, target);
        link.m_bType = type;
        m_Links.insert(link);
    }
    std::map<DWORD, DWORD> m_KeywordCounts;
    std::vector<DWORD> m_Modes;
};

// Keeps the text of Trace and TraceFormat in call order, so tests compare whole traces. Work
// records are dropped.
class RecordingSink : public CTraceSink {
public:
    void Trace(const char* text) override { m_Lines.push_back(text); }
    void TraceFormat(const char* text) override { m_Lines.push_back(text); }
    void TraceWork(DWORD, DWORD, DWORD, CCompetence::TYPE, CTime, CTime, CCompetence::TST_RESULT) override {}
    std::vector<std::string> m_Lines;
};

// Returns the same address on every call; it is handed to SetProbebenchInt and compared with
// GetProbebenchInt. It points at a static int, not at an object of that type.
CProbebenchInt* Harness()
{
    static int harness;
    return reinterpret_cast<CProbebenchInt*>(&harness);
}

// Exercise codes: type index (bits 25-28) and item number (bits 17-24).
constexpr DWORD Exercise(DWORD typeIndex, DWORD item) { return 0xA0000000u | typeIndex << 25 | item << 17; }
// For example, FillIn(1) is 0xA0000000 | 3 << 25 | 1 << 17 = 0xA6020000, the lex and gram code in
// the expected t12 #1 row.
constexpr DWORD FillIn(DWORD item) { return Exercise(3, item); }
constexpr DWORD RightWord(DWORD item) { return Exercise(7, item); }
constexpr DWORD PictureWord(DWORD item) { return Exercise(9, item); }
// VideoQuestion(3) is 0xA0000000 | 8 << 25 | 3 << 17 = 0xB0060000, the code of the expected t2 #3
// row.
constexpr DWORD VideoQuestion(DWORD item) { return Exercise(8, item); }
// Locution(1, 1) is 0x60000000 | 1 << 14 | 1 << 8 = 0x60004100, and Locution(3, 2) is 0x60008300;
// these are the codes on the two dialogue part rows.
constexpr DWORD Locution(DWORD question, DWORD locution) { return 0x60000000u | locution << 14 | question << 8; }
// VideoParagraph(1) is 0x80004000 and VideoParagraph(2) is 0x80008000, as in the expected t1 rows
// of the video.
constexpr DWORD VideoParagraph(DWORD paragraph) { return 0x80000000u | paragraph << 14; }

// Questions 1, 2 in part 1 and 3, 4 in part 2.
Dialogue LessonDialogue()
{
    Dialogue d;
    // Each answer pairs its text with the number of the question it leads to. Q3's answer D leads
    // to 0, and the expected Q3 row lists a single good answer going to 4 with a part count of 2.
    d.questions = {
        {"Q1", 1, 0, {}, {{"A", 2}, {"B", 3}}},
        {"Q2", 1, 0, {}, {{"C", 3}}},
        {"Q3", 2, 0, {}, {{"D", 0}, {"E", 4}}},
        {"Q4", 2, 0, {}, {{"F", 9}}},
    };
    return d;
}

// A synthetic lesson ANG10023 of level 2 with video V007, in course/, and the
// content folder content/.
struct Lesson {
    TestFolder folder;
    FakeGlossary glossary;
    FakeGrammar grammar;
    std::string name = "ANG10023";
    Dialogue dialogue = LessonDialogue();
    // The flags and strings from here down are what the failure cases change. A false flag or an
    // empty string leaves that file out of the course folder.
    bool writeDialogue = true;
    // Question 1's seventh answer does not exist.
    std::string goodAnswers = GoodAnswers({{}, {1, 7}, {1}, {1}, {1}});
    bool writeGoodAnswers = true;
    std::string courseIni = "[general]\r\nlevel=2\r\n";
    std::string videoIni = "[Main]\r\nVideo=V007\r\n";
    std::string exerciseIni = "[Type8]\r\nPV1=3:259:0:9\r\nPV2=3\r\n";
    // When true, a folder takes the place of the exercise ini file, so it cannot be read as a
    // file. The video question row then lists no sections.
    bool exerciseIniFolder = false;

    Lesson()
    {
        // The language is set to match the folder name's code. Renaming the folder FRA10023 makes
        // the build fail.
        glossary.m_Language = GetLanguageFromCode("ANG");
        // Level 1: 10-15 with sound and recognition; 16 level 2; 17 without sound.
        glossary.AddFN(10, 1, "hello", true, true);
        glossary.AddFN(11, 1, "station", true, true);
        glossary.AddFN(12, 1, "a", true, true);
        glossary.AddFN(13, 1, "information", true, true);
        glossary.AddFN(14, 1, "accommodation", true, true);
        glossary.AddFN(15, 1, "two words", true, true);
        glossary.AddFN(16, 2, "train", true, true);
        glossary.AddFN(17, 1, "ticket", false, true);
        glossary.AddFN(20, 3, "video", true, true);
        glossary.AddFN(21, 3, "clip", true, false);
        glossary.AddFN(22, 3, "question", true, true);
        glossary.AddLink(10023, Locution(1, 1), 10);
        glossary.AddLink(10023, Locution(3, 2), 11);
        glossary.AddLink(10023, FillIn(1), 12);
        glossary.AddLink(10023, RightWord(1), 13);
        glossary.AddLink(10023, RightWord(2), 14);
        glossary.AddLink(10023, PictureWord(1), 15);
        glossary.AddLink(10023, PictureWord(2), 16);
        glossary.AddLink(10023, FillIn(2), 17);
        // Content lesson 0: what a video number of 0 would read.
        glossary.AddLink(0, VideoParagraph(5), 20);
        // Video 7's own content is two paragraphs and a question, which become the 210023007 rows.
        glossary.AddLink(7, VideoParagraph(1), 20);
        glossary.AddLink(7, VideoParagraph(2), 21);
        glossary.AddLink(7, VideoQuestion(3), 22);
        // Grammar links exist only for FillIn(1), RightWord(1) and PictureWord(1). The count of 2
        // stored under 1000000 matches the two extra ids listed after 100000000 in the expected t7
        // row.
        grammar.AddLink(10023, FillIn(1), 100000000);
        grammar.AddLink(10023, RightWord(1), 120300501);
        grammar.AddLink(10023, PictureWord(1), 5, 0);
        grammar.m_KeywordCounts[1000000] = 2;
    }

    // Relative course path; Build passes it to CreateLessonData with backslashes through
    // folder.Win.
    std::string Dir() const { return "course/" + name; }
    // Lays out the whole course folder on every call. The three exercise files are named in
    // different letter cases, and the expected rows still include items from all three.
    void Write()
    {
        folder.MakeFolder(Dir() + "/Exercice");
        folder.MakeFolder("content");
        if (writeDialogue) folder.Put(Dir() + "/cours.al", dialoguefile::Write(dialogue));
        if (writeGoodAnswers) folder.Put(Dir() + "/QcmAnswe.lst", goodAnswers);
        if (!courseIni.empty()) folder.Put(Dir() + "/cours.ini", courseIni);
        if (!videoIni.empty()) folder.Put(Dir() + "/video.ini", videoIni);
        if (exerciseIniFolder)
            folder.MakeFolder(Dir() + "/Exercice/EXERCICE.INI");
        else
            folder.Put(Dir() + "/Exercice/exercice.ini", exerciseIni);
        // Item 2's TEXT1 is a lone underscore, which the expected row counts as 1 hole.
        folder.Put(Dir() + "/Exercice/TYPE3.ENF",
                   "{001}\r\n[Type3]\r\nTEXT1=Un __ deux\r\nTEXT2=sans trou\r\nTEXT4=after a gap\r\n"
                   "{002}\r\n[Type3]\r\nTEXT1=_\r\n");
        folder.Put(Dir() + "/Exercice/type7.enf", "{001}\r\n[Type7]\r\nRECO=01\r\n{002}\r\n[Type7]\r\nRECO=2\r\n");
        // Type9's empty RECO gives reco 0 in the expected rows.
        folder.Put(Dir() + "/Exercice/Type9.enf", "{001}\r\n[Type9]\r\nRECO=1\r\n{002}\r\n[Type9]\r\nRECO=\r\n");
    }
    // Writes the folder first, so a case's change to the Lesson must be made before Build. The
    // language defaults to the code of ANG.
    bool Build(CLessonsData& store, BYTE language = GetLanguageFromCode("ANG"))
    {
        Write();
        return store.CreateLessonData(language, folder.Win("course\\" + name), folder.Win("content"), &glossary,
                                      &grammar);
    }
    // Item files are looked for under content/Diag, where CreateLessonData puts them.
    bool HasFile(const std::string& file) const { return std::filesystem::exists(folder.Linux("content/Diag/" + file)); }
};

// Turns one item into a row: lesson number, type and item number, then each lex link as (code in
// hex, FN, writing, sound) and each grammar link as (code, id). The extra info is picked by its
// dynamic type, and an item with none adds nothing. In a dialogue question, "r" marks a reachable
// question. Each answer prints as + or - for good, then its part count, then > and its next
// question.
std::string Describe(const CActItem& item)
{
    std::ostringstream out;
    out << item.m_LessonNum << " t" << int(item.m_Type) << " #" << item.m_ItemNum;
    for (const auto& l : item.m_LexLinks)
        out << " lex(" << std::hex << l.m_Code << std::dec << "," << l.m_FN << "," << l.m_Writing << "," << l.m_Sound
            << ")";
    for (const auto& l : item.m_GramLinks) out << " gram(" << std::hex << l.m_Code << std::dec << "," << l.m_GramID << ")";
    const CActItem::CAddInfo* info = item.GetAddInfo();
    if (auto* d = dynamic_cast<const CActItem::CAddInfoDialog*>(info)) {
        for (const auto& q : d->m_Questions) {
            out << " Q" << int(q.m_Number) << (q.m_Reachable ? "r" : "") << "[";
            for (const auto& a : q.m_Answers)
                out << (a.m_Good ? "+" : "-") << int(a.m_PartCount) << ">" << int(a.m_NextQuestion) << " ";
            out << "]";
        }
    } else if (auto* v = dynamic_cast<const CActItem::CAddInfoQCMVideo*>(info)) {
        out << " sections";
        for (BYTE s : v->m_Sections) out << " " << int(s);
    } else if (auto* r = dynamic_cast<const CActItem::CAddInfoReco*>(info)) {
        out << " reco " << r->m_Reco;
    } else if (auto* h = dynamic_cast<const CActItem::CAddInfoType3*>(info)) {
        out << " holes";
        for (BYTE n : h->m_Holes) out << " " << int(n);
    } else if (auto* c = dynamic_cast<const CActItem::CAddInfoType11*>(info)) {
        out << " length " << int(c->m_Length) << " sound " << c->m_Sound;
    }
    return out.str();
}

// Rows follow the iteration order of the store's nested containers: lesson, then type, then item
// number. ExpectRows compares by position, so that order is checked too.
std::vector<std::string> DescribeAll(const CLessonsData& store)
{
    std::vector<std::string> rows;
    for (const auto& [lesson, types] : store.GetLessons())
        for (const auto& [type, items] : types)
            for (const auto& [number, item] : items) rows.push_back(Describe(item));
    return rows;
}

void ExpectRows(const std::vector<std::string>& actual, const std::vector<std::string>& expected)
{
    // Runs to the longer list and shows a missing row as "(none)". An extra or missing item
    // therefore fails at its own index instead of as one size mismatch.
    const size_t n = std::max(actual.size(), expected.size());
    for (size_t i = 0; i < n; ++i)
        EXPECT_EQ(i < actual.size() ? actual[i] : "(none)", i < expected.size() ? expected[i] : "(none)") << "row " << i;
}

// What the synthetic lesson gives: the items of 210023000 and 210023007.
const std::vector<std::string>& ExpectedItems()
{
    // Row numbers such as 210023000 and 210023007 read as the level digit 2, the lesson 10023,
    // then 000 for the lesson itself or 007 for video V007. Without cours.ini the level digit
    // drops, as in AI10023000.dgn. Cross-word lengths are the letter counts of the writings, such
    // as 11 for information. Clip (21) has sound but no recognition: it is missing from t4 but
    // present in t6 and t17.
    static const std::vector<std::string> rows = {
        // Dialogue parts; question 1's answer 7 of QcmAnswe.lst names no answer.
        "210023000 t0 #1 lex(60004100,10,110,210) Q1r[+1>2 -1>3 ] Q2r[+1>3 ]",
        "210023000 t0 #2 lex(60008300,11,111,211) Q3r[+2>4 ] Q4r[+1>9 ]",
        // Word pronunciation: five of level 1 (15 is the sixth), 16 of level 2; 17 has no sound.
        "210023000 t4 #10 lex(0,10,110,210)",
        "210023000 t4 #11 lex(0,11,111,211)",
        "210023000 t4 #12 lex(0,12,112,212)",
        "210023000 t4 #13 lex(0,13,113,213)",
        "210023000 t4 #14 lex(0,14,114,214)",
        "210023000 t4 #16 lex(0,16,116,216)",
        // Sentence pronunciation: question, answer, part of each locution.
        "210023000 t5 #111 lex(60004100,10,110,210)",
        "210023000 t5 #312 lex(60008300,11,111,211)",
        "210023000 t6 #10 lex(0,10,110,210)",
        "210023000 t6 #11 lex(0,11,111,211)",
        "210023000 t6 #12 lex(0,12,112,212)",
        "210023000 t6 #13 lex(0,13,113,213)",
        "210023000 t6 #14 lex(0,14,114,214)",
        "210023000 t6 #15 lex(0,15,115,215)",
        "210023000 t6 #16 lex(0,16,116,216)",
        "210023000 t6 #17 lex(0,17,117,217)",
        // Target 100000000: grammar, with its two keywords.
        "210023000 t7 #1000 gram(0,100000000) gram(0,100000001) gram(0,100000002)",
        "210023000 t8 #1203 gram(0,120300500)",
        // "__" gives 2 holes, a sentence without any 0; TEXT3 is missing.
        "210023000 t12 #1 lex(a6020000,12,112,212) gram(a6020000,100000000) holes 2 0",
        "210023000 t12 #2 lex(a6040000,17,117,217) holes 1",
        // RECO "01" is 1, "2" is not.
        "210023000 t15 #1 lex(ae020000,13,113,213) gram(ae020000,120300501) reco 1",
        "210023000 t15 #2 lex(ae040000,14,114,214) reco 0",
        "210023000 t16 #1 lex(b2020000,15,115,215) reco 1",
        "210023000 t16 #2 lex(b2040000,16,116,216) reco 0",
        // Cross-words: "a" is too short, "accommodation" too long, "two words" not letters.
        "210023000 t17 #10 lex(0,10,110,210) length 5 sound 1",
        "210023000 t17 #11 lex(0,11,111,211) length 7 sound 1",
        "210023000 t17 #13 lex(0,13,113,213) length 11 sound 1",
        "210023000 t17 #16 lex(0,16,116,216) length 5 sound 1",
        "210023000 t17 #17 lex(0,17,117,217) length 6 sound 0",
        // The video: paragraphs 1 and 2, video question 3 connected to 1 (3 and 259) and 2.
        "210023007 t1 #1 lex(80004000,20,120,220)",
        "210023007 t1 #2 lex(80008000,21,121,221)",
        "210023007 t2 #3 lex(b0060000,22,122,222) sections 1 1 2",
        "210023007 t4 #20 lex(0,20,120,220)",
        "210023007 t4 #22 lex(0,22,122,222)",
        "210023007 t6 #20 lex(0,20,120,220)",
        "210023007 t6 #21 lex(0,21,121,221)",
        "210023007 t6 #22 lex(0,22,122,222)",
        "210023007 t17 #20 lex(0,20,120,220) length 5 sound 1",
        "210023007 t17 #21 lex(0,21,121,221) length 4 sound 1",
        "210023007 t17 #22 lex(0,22,122,222) length 8 sound 1",
    };
    return rows;
}

// Builds the full lesson and checks the two trace lines, the unchanged harness, a single grammar
// query with mode 2, the four files, and the items both as built and as reloaded from content.
TEST(CreateLessonData, SyntheticLessonWritesItsItemFiles)
{
    RecordingSink sink;
    CTraceSink* before = SetTraceSink(&sink);
    Lesson lesson;
    CLessonsData store;
    store.SetProbebenchInt(Harness());
    const bool built = lesson.Build(store);
    // The sink is put back before any ASSERT. An ASSERT returns from the test and would leave the
    // global sink pointing at this local.
    SetTraceSink(before);
    ASSERT_TRUE(built);
    EXPECT_EQ(sink.m_Lines, (std::vector<std::string>{"Creating lesson act items: ANG10023", "Ready"}));
    EXPECT_EQ(store.GetProbebenchInt(), Harness());
    EXPECT_EQ(lesson.grammar.m_Modes, (std::vector<DWORD>{2}));
    for (const char* file : {"AI210023000.dgn", "AI210023007.dgn", "LDD210023000.ttb", "LDD210023007.ttb"})
        EXPECT_TRUE(lesson.HasFile(file)) << file;

    // The files decode into the expected table, as the store holds it.
    CLessonsData read;
    ASSERT_TRUE(read.Load(GetLanguageFromCode("ANG"), lesson.folder.Win("content"), 0, &lesson.glossary,
                          &lesson.grammar));
    ExpectRows(DescribeAll(read), ExpectedItems());
    ExpectRows(DescribeAll(store), ExpectedItems());
}

TEST(CreateLessonData, Failures)
{
    struct Case {
        const char* name;
        std::function<void(Lesson&)> change;
        BYTE language;  // 0: ANG
        bool result;
        std::vector<std::string> files;  // item files written
        std::vector<std::string> items;  // rows that must be there (dialogue and video rows)
        // Expected trace lines, in order. An empty list means the trace is not checked, as for the
        // short QcmAnswe.lst.
        std::vector<std::string> trace;
    };
    const std::string lessonFile = "AI210023000.dgn", videoFile = "AI210023007.dgn";
    // Every case that returns false expects no files. A case with the lesson file alone is one
    // where the video is not built, which the loop below detects by a count of one.
    const Case cases[] = {
        {"another language code", [](Lesson&) {}, 3, false, {}, {}, {"Creating lesson act items: ANG10023"}},
        {"a folder of another language", [](Lesson& l) { l.name = "FRA10023"; }, 0, false, {}, {},
         {"Creating lesson act items: FRA10023"}},
        {"a question of part 3", [](Lesson& l) { l.dialogue.questions[3].part = 3; }, 0, false, {}, {},
         {"Creating lesson act items: ANG10023"}},
        {"a good answer below its part's first question", [](Lesson& l) { l.dialogue.questions[3].lines[0].next = 1; },
         0, false, {}, {},
         {"Creating lesson act items: ANG10023", ", dialog question : 4, answer:1 link to first part!\n",
          ", dialog question : 4, no good answer valid!\n", ", dialog question : 4, answer:1 link to first part!\n",
          ", dialog question : 4, no good answer valid!\n", ", dialog question : 4, answer:1 link to first part!\n",
          ", dialog question : 4, no good answer valid!\n"}},
        {"a reachable question without a good answer", [](Lesson& l) { l.goodAnswers = GoodAnswers({{}, {1}, {}, {1}, {1}}); },
         0, false, {}, {},
         {"Creating lesson act items: ANG10023", ", dialog question : 2, no good answer valid!\n",
          ", dialog question : 2, no good answer valid!\n", ", dialog question : 2, no good answer valid!\n"}},
        {"no QcmAnswe.lst: nothing good, nothing reachable", [](Lesson& l) { l.writeGoodAnswers = false; }, 0, true,
         {lessonFile, videoFile},
         {"210023000 t0 #1 lex(60004100,10,110,210) Q1[-1>2 -1>3 ] Q2[-1>3 ]",
          "210023000 t0 #2 lex(60008300,11,111,211) Q3[-2>4 ] Q4[-1>9 ]"},
         {"Creating lesson act items: ANG10023", "Ready"}},
        {"a good answer number far above the count", [](Lesson& l) { l.goodAnswers = GoodAnswers({{}, {1, 30000, 3}, {1}, {1}, {1}}); },
         0, true, {lessonFile, videoFile}, {"210023000 t0 #1 lex(60004100,10,110,210) Q1r[+1>2 -1>3 ] Q2r[+1>3 ]"},
         {"Creating lesson act items: ANG10023", "Ready"}},
        {"a short QcmAnswe.lst", [](Lesson& l) { l.goodAnswers = GoodAnswers({{}, {2}}).substr(0, 60); }, 0, false,
         {}, {}, {}},
        {"an unreadable EXERCICE.INI", [](Lesson& l) { l.exerciseIniFolder = true; }, 0, true, {lessonFile, videoFile},
         {"210023007 t2 #3 lex(b0060000,22,122,222) sections"}, {"Creating lesson act items: ANG10023", "Ready"}},
        {"video number 0", [](Lesson& l) { l.videoIni = "[Main]\r\nVideo=V000\r\n"; }, 0, true, {lessonFile}, {},
         {"Creating lesson act items: ANG10023", "Ready"}},
        {"video not a number", [](Lesson& l) { l.videoIni = "[Main]\r\nVideo=Vxyz\r\n"; }, 0, true, {lessonFile}, {},
         {"Creating lesson act items: ANG10023", "Ready"}},
        {"no video", [](Lesson& l) { l.videoIni.clear(); }, 0, true, {lessonFile}, {},
         {"Creating lesson act items: ANG10023", "Ready"}},
        {"no cours.ini: level 0", [](Lesson& l) { l.courseIni.clear(); }, 0, true, {"AI10023000.dgn", "AI10023007.dgn"},
         {}, {"Creating lesson act items: ANG10023", "Ready"}},
    };
    for (const Case& c : cases) {
        RecordingSink sink;
        CTraceSink* before = SetTraceSink(&sink);
        Lesson lesson;
        c.change(lesson);
        CLessonsData store;
        store.SetProbebenchInt(Harness());
        const bool result = lesson.Build(store, c.language ? c.language : GetLanguageFromCode("ANG"));
        SetTraceSink(before);
        EXPECT_EQ(result, c.result) << c.name;
        std::vector<std::string> written;
        // All four candidate names are probed, with and without the level digit, so a file written
        // under the wrong name also shows up as a mismatch.
        for (const char* f : {"AI210023000.dgn", "AI210023007.dgn", "AI10023000.dgn", "AI10023007.dgn"})
            if (lesson.HasFile(f)) written.push_back(f);
        EXPECT_EQ(written, c.files) << c.name;
        const std::vector<std::string> rows = DescribeAll(store);
        for (const std::string& row : c.items)
            EXPECT_NE(std::find(rows.begin(), rows.end(), row), rows.end()) << c.name << ": " << row;
        if (!c.trace.empty()) {
            EXPECT_EQ(sink.m_Lines, c.trace) << c.name;
        }
        // Without a video, nothing of it is built.
        if (c.files.size() == 1) {
            for (const std::string& row : rows) {
                EXPECT_EQ(row.find("210023007"), std::string::npos) << c.name << ": " << row;
                // No row may be of type 1 either, the type the video paragraphs produce.
                EXPECT_EQ(row.find(" t1 "), std::string::npos) << c.name << ": " << row;
            }
        }
    }
}

// Without cours.al, the build waits between tries on a test clock: 99 waits adding up to 9900 ms,
// 100 ms on average. A cours.al that exists but has no questions fails with no wait at all.
TEST(CreateLessonData, UnreadableDialogueIsTriedAHundredTimes)
{
    struct Case {
        const char* name;
        std::function<void(Lesson&)> change;
    } cases[] = {
        {"no cours.al", [](Lesson& l) { l.writeDialogue = false; }},
        {"a cours.al without questions", [](Lesson& l) { l.dialogue.questions.clear(); }},
    };
    for (const Case& c : cases) {
        Lesson lesson;
        c.change(lesson);
        DWORD slept = 0;
        int sleeps = 0;
        SetTestClock(0);
        SetSleepObserver([&](DWORD ms) {
            slept += ms;
            ++sleeps;
        });
        CLessonsData store;
        const bool result = lesson.Build(store);
        // The observer's lambda holds references to this loop's locals, so it is removed, and the
        // clock cleared, before the next case or test.
        SetSleepObserver(nullptr);
        ClearTestClock();
        EXPECT_FALSE(result) << c.name;
        EXPECT_FALSE(lesson.HasFile("AI210023000.dgn")) << c.name;
        if (lesson.writeDialogue) {
            EXPECT_EQ(sleeps, 0) << c.name;
        } else {
            EXPECT_EQ(sleeps, 99) << c.name;
            EXPECT_EQ(slept, 9900u) << c.name;
        }
    }
}

// An empty course path, or an empty content path, each makes CreateLessonData return false.
TEST(CreateLessonData, EmptyFolders)
{
    FakeGlossary glossary;
    FakeGrammar grammar;
    CLessonsData store;
    EXPECT_FALSE(store.CreateLessonData(14, "", "C:\\content", &glossary, &grammar));
    EXPECT_FALSE(store.CreateLessonData(14, "C:\\course\\ANG10023", "", &glossary, &grammar));
}

}  // namespace
