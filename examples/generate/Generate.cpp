// Writes the sample course and learner into <folder>:
// - lessons/ANG10001: the authored lesson (its dialogue "cours.al" with two
//   questions in part 1, its good answers, its level in "cours.ini");
// - course: a course root. Content.ini lists discipline 1, the sample
//   English discipline (Type 0, language 14), and discipline 2 (Type 1,
//   listed only). D001\ holds a glossary of four words of one semantic
//   family, linked to the lesson's dialogue, a hangman and a word
//   association (C0000\r0001001\), an empty grammar (C0000\r0001002\),
//   what the lesson builder makes of the lesson (its items, testable data and
//   lesson set, in Diag\) and two resource-info files; D002\ only its
//   r0002000.ari; Classes\ the classification with the semantic family;
// - learner/Activity.evt: the learner's recorded dialogue-1 activity with
//   speech recognition as text event records: question 1's answer said
//   poorly, question 2's well.
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "CClassSemFamily.h"
#include "CClassV6Impl.h"
#include "CContexte.h"
#include "CGloFN.h"
#include "CGloLink.h"
#include "CGloV6Impl.h"
#include "CGloWriting.h"
#include "CGramV6Impl.h"
#include "CINIFile.h"
#include "CKeyedObArray.h"
#include "CLessonsData.h"
#include "CResMedia2000Entry.h"
#include "CTestableData.h"
#include "DialogueFileWriter.h"
#include "Evt.h"
#include "FileAndSystemUtilities.h"
#include "FileContentAndFolderTrees.h"
#include "FolderTree.h"
#include "LanguageTable.h"
#include "ResourceId.h"

namespace {

constexpr const char* kLessonName = "ANG10001";
constexpr int kContentLesson = 10001;
constexpr DWORD kLesson = 210001000;  // level 2, lesson 10001
constexpr time_t kStart = 1700000000;  // the recorded activity's start
constexpr DWORD kSemFamily = 10000;    // the words' semantic family

bool Fail(const char* what)
{
    std::fprintf(stderr, "examples_generator: %s\n", what);
    return false;
}

// Part 1 of the dialogue: question 1's first answer and question 2's first
// answer are the good ones; question 2 leads out of the part.
bool WriteLesson(const CString& lesson)
{
    using namespace dialoguefile;
    CreateDirectoryPath(lesson);
    Dialogue dialogue;
    dialogue.language = GetLanguageFromCode("ANG");
    dialogue.name = kLessonName;
    dialogue.title = "At the station";
    dialogue.questions = {
        {"Hello! Where is the station?", 1, 0, {}, {{"The station is there.", 2}, {"I have a ticket.", 2}}},
        {"Do you have a ticket?", 1, 0, {}, {{"Yes, I have a ticket.", 3}, {"The train is there.", 3}}},
    };
    if (!WriteBinaryFile(lesson + "cours.al", CString(Write(dialogue)), true) ||
        !WriteBinaryFile(lesson + CLessonsData::FICH_INFO_COMPRE, CString(GoodAnswers({{}, {1}, {1}})), true))
        return Fail("the lesson's dialogue is not written");
    CINIFile ini;
    ini.SetText("[general]\nlevel=2\n");
    if (!ini.Save(lesson + "cours.ini")) return Fail("the lesson's cours.ini is not written");
    return true;
}

bool WriteGlossary(const CString& folder)
{
    CGloV6Impl glossary;
    glossary.SetFolder(folder);
    const char* words[] = {"hello", "station", "ticket", "train"};
    std::vector<CGloFN> fns;
    std::vector<CGloWriting> writings;
    for (WORD id = 1; id <= 4; ++id) {
        CGloFN fn;
        fn.m_wId = id;
        fn.m_bKind = 1;
        fn.m_bLevel = 1;
        fn.m_wWritingId = WORD(1000 + id);
        fn.m_wSoundId = WORD(2000 + id);
        fn.m_SemFamilies = {kSemFamily + 100};  // one semantic family and its sub-family 100
        fns.push_back(fn);
        CGloWriting writing(fn.m_wWritingId);
        writing.m_strText.SetMultiByte(words[id - 1], 1252);
        writings.push_back(writing);
    }
    // The words of the lesson's texts: (code, FN).
    const std::pair<DWORD, WORD> uses[] = {
        {CContexte::MakeQuestionCode(1, 1), 1},           {CContexte::MakeQuestionCode(1, 5), 2},
        {CContexte::MakeLocutionCode(1, 1, 2), 2},        {CContexte::MakeLocutionCode(2, 1, 4), 3},
        {CContexte::MakeQuestionCode(2, 5), 3},           {CContexte::MakeLocutionCode(1, 2, 5), 3},
        {CContexte::MakeLocutionCode(2, 2, 2), 4},        {CContexte::MakeMysteriousPhraseCode(1, 1, 1), 1},
        {CContexte::MakeWordAssociationCode(1, 0, 1, 1), 2},
    };
    std::vector<CGloLink> links;
    for (const auto& [code, fn] : uses) {
        CGloLink link(kContentLesson, code);
        link.m_wFNId = fn;
        link.m_wWritingId = WORD(1000 + fn);
        link.m_wSoundId = WORD(2000 + fn);
        link.m_bFNFlag = 1;
        links.push_back(link);
    }
    glossary.AddFNs(fns);
    glossary.AddWritings(writings);
    glossary.AddLinks(links);
    return glossary.Save(false, nullptr) || Fail("the glossary is not written");
}

// The discipline's folders: its glossary, its grammar (resource numbers 1001
// and 1002 of course 0) and its lesson data.
CString GlossaryFolder(const CString& discipline) { return discipline + "C0000\\r0001001\\"; }
CString GrammarFolder(const CString& discipline) { return discipline + "C0000\\r0001002\\"; }

// An info file of the type in the folder: the list in its archive form.
bool WriteInfoFile(const CString& folder, DWORD type, CObject& list)
{
    CString path;
    path.Format("%sr%07d.ari", folder.c_str(), static_cast<int>(type));
    return SerializeFile(path, true, list) || Fail("an info file is not written");
}

// The type-2000 entries of a discipline: (number, group, English name).
bool WriteNames(const CString& folder, const std::vector<std::tuple<DWORD, BYTE, const char16_t*>>& entries)
{
    CKeyedObArray<DWORD, CResMedia2000Entry> list;
    for (const auto& [number, group, name] : entries) {
        CResMedia2000Entry* entry = list.AddNew(number);
        entry->m_byGroup = group;
        entry->m_Name.Add(GetLanguageFromCode("ANG"))->m_Text = name;
        entry->m_Media = CMediaRef(CMediaRef::KIND_PICTURE, 2000, MakeResourceId(1, number));
    }
    return WriteInfoFile(folder, 2000, list);
}

bool WriteContentIni(const CString& course)
{
    CINIFile ini;
    ini.SetText("[001]\nDiscipline=1\nType=0\nParam=14\n[002]\nDiscipline=2\nType=1\nParam=14");
    return ini.Save(course + "Content.ini") || Fail("Content.ini is not written");
}

bool WriteClassification(const CString& course)
{
    CClassV6Impl classification;
    classification.SetFolder(course + "Classes\\");
    CClassSemFamily family(kSemFamily);
    family.m_strName = u"Travel";
    family.m_wValue = 1;
    classification.AddSemanticFamilies({family});
    return (CreateDirectoryPath(course + "Classes\\") && classification.Save()) ||
           Fail("the classification is not written");
}

bool WriteCourse(const CString& course, const CString& lesson)
{
    const CString discipline = course + "D001\\";
    // A lesson set already there would be kept as it stands: start afresh.
    DeleteFolderTree(discipline + "Diag", false);
    CreateDirectoryPath(discipline + "Diag\\");
    CreateDirectoryPath(GlossaryFolder(discipline));
    CreateDirectoryPath(GrammarFolder(discipline));
    CreateDirectoryPath(course + "D002\\");
    if (!WriteContentIni(course) || !WriteClassification(course) || !WriteGlossary(GlossaryFolder(discipline)))
        return false;
    CGramV6Impl grammar;
    grammar.SetFolder(GrammarFolder(discipline));
    if (!grammar.Save()) return Fail("the grammar is not written");

    // The info files: the discipline's two named entries (groups 1 and 2),
    // and its word association (resource 1, group 1).
    CKeyedObArray<BYTE, CxArray<DWORD>> associations;
    associations.AddNew(1)->Add(1);
    if (!WriteNames(discipline, {{1, 1, u"At the station"}, {2, 2, u"On the train"}}) ||
        !WriteInfoFile(discipline, 1, associations) ||
        !WriteNames(course + "D002\\", {{1, 1, u"Business English"}}))
        return false;

    CGloV6Impl glossary;
    if (!glossary.Load(GlossaryFolder(discipline)) || !grammar.Load(GrammarFolder(discipline)))
        return Fail("the glossary and grammar do not load");
    CLessonsData store;
    if (!store.CreateLessonData(GetLanguageFromCode("ANG"), lesson, discipline, &glossary, &grammar))
        return Fail("the lesson's items are not made");
    CTestableData testable;
    if (!testable.Load(discipline, &glossary, &grammar)) return Fail("the testable data do not load");
    if (testable.GetLessonSetID({kLesson}) == 0xFFFFFFFF) return Fail("the lesson set is not written");
    return true;
}

std::string Field(DWORD value) { return std::to_string(value) + ";"; }

// The text record of an event: type, timestamp, then the fields.
std::string Record(WORD type, time_t at, const std::vector<DWORD>& fields)
{
    std::string text = Field(type) + Field(static_cast<DWORD>(at));
    for (DWORD value : fields) text += Field(value);
    return text + "\x7f";
}

// The text records of dialogue 1 with speech recognition, in the settings the
// engine gives for it (recognition on at threshold 3, questions and answers
// shown, translation possible): question 1 said with a poor score, question 2
// said well, which ends the part.
bool WriteActivity(const CString& discipline, const CString& file)
{
    CGloV6Impl glossary;
    CGramV6Impl grammar;
    CLessonsData lessons;
    if (!glossary.Load(GlossaryFolder(discipline)) || !grammar.Load(GrammarFolder(discipline)) ||
        !lessons.Load(GetLanguageFromCode("ANG"), discipline, 0, &glossary, &grammar))
        return Fail("the course written does not load");
    const CActItem* item = nullptr;
    if (!lessons.GetActivityItem(kLesson, CDiagActTypes::Dialogue, 1, &item, nullptr) || !item)
        return Fail("dialogue 1 is not in the course written");
    // The sentence id of an answer's first part.
    DWORD sentences[3][3] = {};
    for (BYTE q = 1; q <= 2; ++q)
        for (BYTE a = 1; a <= 2; ++a) {
            const CActItem* sentence = nullptr;
            if (!lessons.GetActivityItem(kLesson, CDiagActTypes::SentencePronunciation, WORD(q * 100 + a * 10 + 1),
                                         &sentence, nullptr) ||
                !sentence)
                return Fail("an answer's sentence is not in the course written");
            sentences[q][a] = CLessonsData::GetExerciseIdV6(sentence);
        }
    const Evt::DebutDialogue start;
    const Evt::QuestionDialogue question;
    const Evt::ReponseDialogue answer;
    const Evt::FinItem end;
    // The item's eight fields (id, resource type, chrono, its length, tooltip,
    // translation, recognition, its threshold), the dialogue's four (questions
    // shown, answers shown, comprehension, wrong answers allowed).
    std::string text =
        Record(start.GetType(), kStart, {CLessonsData::GetExerciseIdV6(item), 0, 0, 0, 0, 1, 1, 3, 1, 1, 0, 0});
    // A question: its number, the answers' sentences (count first), the good one's index.
    text += Record(question.GetType(), kStart + 20, {1, 2, sentences[1][1], sentences[1][2], 0});
    // An answer said: its number, its part, the recognition score.
    text += Record(answer.GetType(), kStart + 45, {1, 1, 2});
    text += Record(question.GetType(), kStart + 60, {2, 2, sentences[2][1], sentences[2][2], 0});
    text += Record(answer.GetType(), kStart + 90, {1, 1, 4});
    text += Record(end.GetType(), kStart + 180, {});
    // Read back: each record must give its event.
    const char* cursor = text.c_str();
    while (*cursor) {
        Evt::Base* event = Evt::Base::ReadFromText(&cursor);
        if (!event) return Fail("the activity's records do not read back");
        delete event;
    }
    return WriteBinaryFile(file, CString(text), true) || Fail("the activity file cannot be made");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: examples_generator <examples folder>\n");
        return 2;
    }
    CString root = argv[1];
    if (root.Right(1) != "\\" && root.Right(1) != "/") root += "\\";
    const CString course = root + "course\\";
    const CString lesson = root + "lessons\\" + kLessonName + "\\";
    CreateDirectoryPath(root + "learner\\Diag\\");
    if (!WriteLesson(lesson) || !WriteCourse(course, lesson) ||
        !WriteActivity(course + "D001\\", root + "learner\\Activity.evt"))
        return 1;
    std::printf("examples written in %s\n", argv[1]);
    return 0;
}
