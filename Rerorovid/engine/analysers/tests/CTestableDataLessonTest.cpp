/*
 * Tests that CTestableData::CreateLessonData writes a lesson's detailed table,
 * Diag/LDD<lesson>.ttb, from the items in a CLessonsData store. It counts only the learning modes
 * that the analysers from the current factory report. StandInAnalysis answers the library's
 * default modes, and the two factory functions decide which item types have an analyser at all.
 * FactoryScope and ModesScope swap the factory and the installed learning modes and put them back
 * when each case ends. The file also checks the default mode table directly and how the base class
 * dispatches through the factory.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CActivityAnalysis.h"
#include "CGloV6Impl.h"
#include "CGramV6Impl.h"
#include "CLessonsData.h"
#include "CTestableData.h"
#include "TestFolder.h"

namespace {

// Answers the default learning modes; no analyser for verb conjugation and composition.
class StandInAnalysis final : public CActivityAnalysis {
public:
    // Ignores settings and links, so the mode depends only on the item's type and the competence
    // type.
    CActCompetences::LEARNING_MODE GetLearningMode(const CActItem* item, const CVelmoraParms*,
                                                   const CActItem::CLexLink*, const CActItem::CGramLink*,
                                                   CCompetence::TYPE type) override
    {
        return GetDefaultLearningMode(item->m_Type, type);
    }
};

CActivityAnalysis::AnalyzerPtr StandInFactory(CDiagActTypes::ID type)
{
    // An empty pointer means no analyser, so the links of these two item types add no records.
    if (type == CDiagActTypes::VerbConjugation || type == CDiagActTypes::Composition)
        return CActivityAnalysis::AnalyzerPtr(nullptr, nullptr);
    return CActivityAnalysis::MakeAnalyzer<StandInAnalysis>();
}

// No analyser for any type.
CActivityAnalysis::AnalyzerPtr NoAnalyzer(CDiagActTypes::ID) { return CActivityAnalysis::AnalyzerPtr(nullptr, nullptr); }

// Restores the factory of the library when a test ends.
struct FactoryScope {
    explicit FactoryScope(CActivityAnalysis::Factory f) : m_Previous(CActivityAnalysis::SetFactory(f)) {}
    ~FactoryScope() { CActivityAnalysis::SetFactory(m_Previous); }
    CActivityAnalysis::Factory m_Previous;
};

// Takes the learning modes away while a case runs (without: kept).
struct ModesScope {
    // With keep false the learning modes are removed for the case and the previous ones saved;
    // with true nothing is touched.
    explicit ModesScope(bool keep) : m_Keep(keep)
    {
        if (!m_Keep) m_Previous = CTestableData::SetLearningModes(nullptr);
    }
    ~ModesScope()
    {
        if (!m_Keep) CTestableData::SetLearningModes(m_Previous);
    }
    bool m_Keep;
    CTestableData::LearningModesOfType m_Previous = nullptr;
};

constexpr DWORD kLesson = 210023000;

void AddItem(CLessonsData& store, DWORD lesson, CDiagActTypes::ID type, WORD number,
             std::vector<CActItem::CLexLink> lex, std::vector<CActItem::CGramLink> gram)
{
    // GetLessons is read-only, so the test writes through a const_cast; operator[] creates the
    // lesson, type and item entries as needed.
    auto& lessons = const_cast<CLessonsData::LessonMap&>(store.GetLessons());
    CActItem& item = lessons[lesson][type][number];
    // The item is initialised before its links are added.
    item.Init(lesson, type, number);
    item.m_LexLinks.insert(lex.begin(), lex.end());
    item.m_GramLinks.insert(gram.begin(), gram.end());
}

// Dialogue 1: FN 12 (writing 34, sound 56). Dictations 1 and 3: FN 7 (8, 9) with
// grammar link 120301, FN 5 with an incomplete link. Modes 1 only: a grammar item.
// No analyser: verb conjugation and composition. Another lesson: FN 99.
void FillLessons(CLessonsData& store)
{
    // Each lexical link holds code, FN, writing id and sound id.
    AddItem(store, kLesson, CDiagActTypes::Dialogue, 1, {{0x60004300, 12, 34, 56}}, {});
    AddItem(store, kLesson, CDiagActTypes::Dictation, 1, {{0xB8020000, 7, 8, 9}}, {{0xB8020000, 120301}});
    // The link has writing 0xFFFF and sound 0, yet both values still appear as forms of FN 5 in
    // the table.
    AddItem(store, kLesson, CDiagActTypes::Dictation, 3, {{0xB8060000, 5, 0xFFFF, 0}}, {});
    // Its only modes are 1, so its grammar link 120402 is left out of the table.
    AddItem(store, kLesson, CDiagActTypes::Grammar, 1, {}, {{0xA0000000, 120402}});
    // These two items get no analyser, so FN 40–45 and grammar 9901 never appear.
    AddItem(store, kLesson, CDiagActTypes::VerbConjugation, 1, {{0xA0000000, 40, 41, 42}}, {{0xA0000000, 9901}});
    AddItem(store, kLesson, CDiagActTypes::Composition, 1, {{0xA0000000, 43, 44, 45}}, {});
    // It belongs to another lesson, so FN 99 is absent from kLesson's table.
    AddItem(store, 210023007, CDiagActTypes::Dialogue, 1, {{0x60004300, 99, 1, 2}}, {});
}

// Builds a binary string one byte per value; values above 127 are stored through char.
std::string Bytes(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes) s += static_cast<char>(b);
    return s;
}

TEST(CTestableData, CreateLessonDataWritesTheDetailedTable)
{
    // The layout is a 4-byte version, then a 4-byte lexical count, then a 4-byte grammar count,
    // each little-endian. Each record after a count is a 2-byte FN or grammar id, a 2-byte form
    // and a type byte. For example, FN 12 with writing 34 is 0c 00 22 00, and grammar id 120301 is
    // ed d5 01 00.
    const std::string empty = Bytes({3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // Records sorted by (FN, form, type): the form is the sound for oral types
    // (3, 5), the writing for written ones; only modes 2 and 3 count.
    const std::string full = Bytes({
        0x03, 0x00, 0x00, 0x00,                                    // version
        0x07, 0x00, 0x00, 0x00,                                    // lexical records
        0x05, 0x00, 0x00, 0x00, 0x05,                              // FN 5, sound 0, CO lex.
        0x05, 0x00, 0xff, 0xff, 0x00,                              // FN 5, writing 0xFFFF, EE lex. ortho.
        0x07, 0x00, 0x08, 0x00, 0x00,                              // FN 7, writing 8, EE lex. ortho.
        0x07, 0x00, 0x09, 0x00, 0x05,                              // FN 7, sound 9, CO lex.
        0x0c, 0x00, 0x22, 0x00, 0x02,                              // FN 12, writing 34, CE lex.
        0x0c, 0x00, 0x38, 0x00, 0x03,                              // FN 12, sound 56, EO lex. pron.
        0x0c, 0x00, 0x38, 0x00, 0x05,                              // FN 12, sound 56, CO lex.
        0x02, 0x00, 0x00, 0x00,                                    // grammar records
        0xed, 0xd5, 0x01, 0x00, 0x06,                              // 120301, EE gram.
        0xed, 0xd5, 0x01, 0x00, 0x09,                              // 120301, CO gram.
    });
    struct Case {
        const char* name;
        CActivityAnalysis::Factory factory;
        bool content;   // glossary and grammar given to Load
        bool lessons;   // a store is passed
        DWORD lesson;
        bool result;
        std::string file;  // "" : no LDD file
        bool modes = true;  // the analysers' learning modes installed
    };
    const Case cases[] = {
        {"stand-in analysers", StandInFactory, true, true, kLesson, true, full},
        {"no analyser: empty table", NoAnalyzer, true, true, kLesson, true, empty},
        {"lesson without items: empty table", StandInFactory, true, true, 210023001, true, empty},
        {"no glossary or grammar", StandInFactory, false, true, kLesson, false, ""},
        {"no store", StandInFactory, true, false, kLesson, false, ""},
        {"no learning modes", StandInFactory, true, true, kLesson, false, "", false},
    };
    for (const Case& c : cases) {
        // Declared first so it is destroyed last; both scopes restore the global state before the
        // next case.
        FactoryScope scope(c.factory);
        ModesScope modes(c.modes);
        // A fresh folder per case; the table is written under its Diag subfolder.
        TestFolder folder;
        folder.MakeFolder("Diag");
        CGloV6Impl glossary;
        CGramV6Impl grammar;
        CTestableData data;
        // Load succeeds even without glossary and grammar; that case fails only in
        // CreateLessonData.
        ASSERT_TRUE(data.Load(folder.Win(), c.content ? &glossary : nullptr, c.content ? &grammar : nullptr))
            << c.name;
        CLessonsData store;
        FillLessons(store);
        EXPECT_EQ(data.CreateLessonData(c.lesson, c.lessons ? &store : nullptr), c.result) << c.name;
        const std::string name = "Diag/LDD" + std::to_string(c.lesson) + ".ttb";
        // The file exists only when a table is expected, including the empty one for a lesson with
        // no items or no analysers.
        EXPECT_EQ(folder.Has(name), !c.file.empty()) << c.name;
        if (!c.file.empty()) {
            EXPECT_EQ(folder.Get(name), c.file) << c.name;
        }
    }
}

TEST(CActivityAnalysis, DefaultLearningModes)
{
    struct Case {
        const char* name;
        int id;
        int type;
        int mode;
    };
    // Ids are activity types and types are competence types. Any id outside 0–21 or type outside
    // 0–16 gives 0.
    const Case cases[] = {
        {"dialogue CE lex.", 0, 2, 3},       {"dialogue EO lex. séman.", 0, 4, 1},
        {"video CO lex.", 1, 5, 1},          {"grammar CO gram.", 7, 9, 1},
        {"verb conjugation", 9, 6, 0},       {"reordering EO lex. pron.", 11, 3, 2},
        {"reordering CE gram.", 11, 7, 2},   {"dictation EE gram.", 14, 6, 2},
        {"dictation CO gram.", 14, 9, 2},    {"cross-words EE lex. ortho.", 17, 0, 3},
        {"exercise 15 CE gram.", 21, 7, 3},  {"types 10 to 16 are 0", 0, 10, 0},
        {"culture", 21, 16, 0},              {"id past 21", 22, 0, 0},
        {"negative id", -1, 0, 0},           {"type past 16", 0, 17, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CActivityAnalysis::GetDefaultLearningMode(c.id, c.type), c.mode) << c.name;
}

TEST(CActivityAnalysis, FactoryAndDispatch)
{
    // A standalone item, not in any store.
    CActItem item;
    item.Init(kLesson, CDiagActTypes::Dictation, 1);
    const CActItem::CLexLink link{0xB8020000, 7, 8, 9};
    {
        FactoryScope scope(NoAnalyzer);
        EXPECT_EQ(CActivityAnalysis::CreateAnalyzer(CDiagActTypes::Dialogue), nullptr);
        CActivityAnalysis base;
        EXPECT_EQ(base.GetLearningMode(&item, nullptr, &link, nullptr, CCompetence::EE_LEX_ORTHO), 0);
        int relevant = 5;
        base.SetActivityOptions(&item, nullptr, nullptr, nullptr, &relevant);
        // With no analyser, SetActivityOptions still resets relevance to -1.
        EXPECT_EQ(relevant, -1);
    }
    FactoryScope scope(StandInFactory);
    CActivityAnalysis base;
    // A dictation's default modes: 3 for EE lexical spelling, 1 for CE lexical.
    EXPECT_EQ(base.GetLearningMode(&item, nullptr, &link, nullptr, CCompetence::EE_LEX_ORTHO), 3);
    EXPECT_EQ(base.GetLearningMode(&item, nullptr, &link, nullptr, CCompetence::CE_LEX), 1);
    item.m_Type = CDiagActTypes::Composition;
    // Composition gets no analyser from StandInFactory, so its mode is 0.
    EXPECT_EQ(base.GetLearningMode(&item, nullptr, &link, nullptr, CCompetence::EE_LEX_ORTHO), 0);
}

}  // namespace
