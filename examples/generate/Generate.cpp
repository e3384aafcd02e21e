// Writes the sample discipline (a glossary of two words of one semantic family, an empty grammar, one
// lesson with dialogue 1, a hangman and a word association, its testable
// data and lesson set) into <folder>/course, and the learner's recorded
// dialogue-1 activity as text event records into <folder>/learner/Activity.evt.
#include <cstdio>
#include <string>
#include <vector>

#include "CContexte.h"
#include "CGloFN.h"
#include "CGloV6Impl.h"
#include "CGramV6Impl.h"
#include "CLessonsData.h"
#include "CTestableData.h"
#include "Evt.h"
#include "CFile.h"
#include "FileAndSystemUtilities.h"
#include "FolderTree.h"

namespace {

constexpr DWORD kLesson = 210001000;  // level 2, lesson 1
constexpr time_t kStart = 1700000000;  // the recorded activity's start

bool Fail(const char* what)
{
    std::fprintf(stderr, "examples_generator: %s\n", what);
    return false;
}

void AddItem(CLessonsData& store, CDiagActTypes::ID type, WORD number, const std::vector<CActItem::CLexLink>& links)
{
    auto& lessons = const_cast<CLessonsData::LessonMap&>(store.GetLessons());
    CActItem& item = lessons[kLesson][type][number];
    item.Init(kLesson, type, number);
    item.m_LexLinks.insert(links.begin(), links.end());
}

bool WriteCourse(const CString& course)
{
    // A lesson set already there would be kept as it stands: start afresh.
    DeleteFolderTree(course + "Diag", false);
    CreateDirectoryPath(course + "Diag\\");
    CGloV6Impl glossary;
    glossary.SetFolder(course);
    std::vector<CGloFN> fns;
    for (WORD id : {1, 2}) {
        CGloFN fn;
        fn.m_wId = id;
        fn.m_bKind = 1;
        fn.m_bLevel = 1;
        fn.m_wWritingId = WORD(1000 + id);
        fn.m_wSoundId = WORD(2000 + id);
        fn.m_SemFamilies = {10100};  // one semantic family, 10000 and its sub-family 100
        fns.push_back(fn);
    }
    glossary.AddFNs(fns);
    if (!glossary.Save(false, nullptr)) return Fail("the glossary is not written");
    CGramV6Impl grammar;
    grammar.SetFolder(course);
    if (!grammar.Save()) return Fail("the grammar is not written");

    CLessonsData store;
    AddItem(store, CDiagActTypes::Dialogue, 1, {{0x60004300, 1, 1001, 2001}, {0x60004400, 2, 1002, 2002}});
    AddItem(store, CDiagActTypes::Hangman, 1, {{CContexte::MakeMysteriousPhraseCode(1, 1, 1), 1, 1001, 2001}});
    AddItem(store, CDiagActTypes::WordAssociation, 1,
            {{CContexte::MakeWordAssociationCode(1, 0, 1, 1), 2, 1002, 2002}});
    if (!store.SaveLessonData(kLesson, course)) return Fail("the lesson's items are not written");

    CTestableData testable;
    if (!testable.Load(course, &glossary, &grammar)) return Fail("the testable data do not load");
    if (!testable.CreateLessonData(kLesson, &store)) return Fail("the lesson's testable data are not written");
    if (testable.GetLessonSetID({kLesson}) == 0xFFFFFFFF) return Fail("the lesson set is not written");
    return true;
}

// The text records of dialogue 1 viewed for three minutes: its start, its end.
bool WriteActivity(const CString& course, const CString& file)
{
    CGloV6Impl glossary;
    CGramV6Impl grammar;
    CLessonsData lessons;
    if (!glossary.Load(course) || !grammar.Load(course) || !lessons.Load(5, course, 0, &glossary, &grammar))
        return Fail("the course written does not load");
    const CActItem* item = nullptr;
    WORD next = 0;
    if (!lessons.GetActivityItem(kLesson, CDiagActTypes::Dialogue, 1, &item, &next) || !item)
        return Fail("dialogue 1 is not in the course written");
    Evt::DebutDialogue start;
    Evt::FinItem end;
    const DWORD id = CLessonsData::GetExerciseIdV6(item);
    // "type;timestamp;" then the fields: the item's eight, the dialogue's four.
    std::string text = std::to_string(start.GetType()) + ";" + std::to_string(kStart) + ";" + std::to_string(id) +
                       ";0;0;0;1;0;0;0;1;1;0;0;\x7f";
    text += std::to_string(end.GetType()) + ";" + std::to_string(kStart + 180) + ";\x7f";
    // Read back: each record must give its event.
    const char* cursor = text.c_str();
    for (int k = 0; k < 2; ++k) {
        Evt::Base* event = Evt::Base::ReadFromText(&cursor);
        if (!event) return Fail("the activity's records do not read back");
        delete event;
    }
    CFile out;
    if (!out.Open(file, CFile::modeCreate | CFile::modeWrite)) return Fail("the activity file cannot be made");
    out.Write(text.data(), static_cast<UINT>(text.size()));
    out.Close();
    return true;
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
    CreateDirectoryPath(root + "learner\\Diag\\");
    if (!WriteCourse(course) || !WriteActivity(course, root + "learner\\Activity.evt")) return 1;
    std::printf("examples written in %s\n", argv[1]);
    return 0;
}
