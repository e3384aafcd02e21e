// Fuzz target of the analysis of finished activities: the input becomes the
// events of one activity (a start event, then events of any kind with their
// fields), analysed through the handle on a freshly loaded learner whose
// lesson has an item of each analysed type; then every item of the lesson is
// given a destination under settings taken from the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CContexte.h"
#include "CDestination.h"
#include "CDiagnosis.h"
#include "CDiagnosisInt.h"
#include "CLessonsData.h"
#include "CTestableData.h"
#include "CVelmoraParms.h"
#include "Evt.h"
#include "FuzzFolder.h"
#include "PathMap.h"
#include "VelmoraKeys.h"

namespace {

// Aborting makes the fuzzer report the input as a crash.
void Check(bool ok)
{
    if (!ok) std::abort();
}

constexpr BYTE kLang = 5;
constexpr DWORD kLesson = 210001000;

// Writing and sound ids are derived from the FN; for example FN 62 gets writing 1062 and sound
// 2062, the same layout the unit tests use.
CActItem::CLexLink Link(DWORD code, WORD fn) { return {code, fn, WORD(fn + 1000), WORD(fn + 2000)}; }

// Items of every analysed type in one lesson.
void FillLesson(CLessonsData::LessonMap& map)
{
    // Indexing the map creates the item on first use, and Init then sets its lesson, type and
    // number.
    auto add = [&map](CDiagActTypes::ID type, WORD n) -> CActItem& {
        CActItem& item = map[kLesson][type][n];
        item.Init(kLesson, type, n);
        return item;
    };
    // Dialogue 1 holds questions 1 and 2, and dialogue 2 holds questions 3 and 4. Each question's
    // FN is 100 + q, answer a is 10q + a, and its computer message is 200 + 10q + a. For example,
    // q 3 and a 2 give answer FN 32 and message FN 232.
    for (WORD d = 1; d <= 2; ++d) {
        CActItem& dialogue = add(CDiagActTypes::Dialogue, d);
        auto* info = dynamic_cast<CActItem::CAddInfoDialog*>(dialogue.GetAddInfo());
        const BYTE first = d == 1 ? 1 : 3;
        info->m_Questions = {{first, true, {{true, 2, BYTE(first + 1)}, {false, 1, 255}}},
                             {BYTE(first + 1), d == 1, {{true, 1, 255}}}};
        for (BYTE q = first; q <= first + 1; ++q) {
            dialogue.m_LexLinks.insert(Link(CContexte::MakeQuestionCode(q, 1), WORD(100 + q)));
            for (BYTE a = 1; a <= 2; ++a) {
                dialogue.m_LexLinks.insert(Link(dialogue.GetLocuCodeLoca(q, a, 1) | 1, WORD(10 * q + a)));
                dialogue.m_LexLinks.insert(Link(CContexte::MakeComputerMessageCode(a, q, 1), WORD(200 + 10 * q + a)));
            }
        }
    }
    // Video paragraphs 1 and 2 are linked to FNs 301 and 302.
    for (BYTE p = 1; p <= 2; ++p) add(CDiagActTypes::Video, p).m_LexLinks.insert(Link(CContexte::MakeVideoCode(p, 1), 300 + p));
    // Video-question items 3 and 13 each get a question link (FN 503 or 513) and one answer link
    // (FN 603 or 613).
    for (BYTE q : {3, 13}) {
        CActItem& item = add(CDiagActTypes::VideoQuestions, q);
        item.m_LexLinks.insert(Link(CContexte::MakeVideoQuestionsCode(q, 0, 0, 1), WORD(500 + q)));
        item.m_LexLinks.insert(Link(CContexte::MakeVideoQuestionsCode(q, 1, 1, 1), WORD(600 + q)));
    }
    add(CDiagActTypes::Phonetics, 7).m_LexLinks.insert(Link(0xC0000001, 61));
    add(CDiagActTypes::WordPronunciation, 1).m_LexLinks.insert(Link(0xC0000001, 62));
    add(CDiagActTypes::SentencePronunciation, 111).m_LexLinks.insert(Link(0x60004101, 71));
    // Sentence 211 is left without links, so inputs can reach an item that has no lexical link.
    add(CDiagActTypes::SentencePronunciation, 211);
    add(CDiagActTypes::Glossary, 8).m_LexLinks.insert(Link(0xC0000001, 8));
    add(CDiagActTypes::Grammar, 12).m_GramLinks.insert({0xC0000001, 1200101});
    // Each crossword's code is shifted by n << 17; its length is n + 1 and its sound flag is set
    // for even n. For example, n 3 gives FN 33, length 4 and no sound.
    for (WORD n = 1; n <= 4; ++n) {
        CActItem& item = add(CDiagActTypes::CrossWords, n);
        item.m_LexLinks.insert(Link(0xB2000001u + (DWORD(n) << 17), WORD(30 + n)));
        auto* info = dynamic_cast<CActItem::CAddInfoType11*>(item.GetAddInfo());
        info->m_Length = BYTE(n + 1);
        info->m_Sound = n % 2 == 0;
    }
}

// The course is written to disk and loaded back once, into the lesson data and the testable data
// that every run shares.
struct Course {
    std::string root;
    CLessonsData lessons;
    CTestableData testable;
    Course() : root(FuzzFolder("analysisfuzz"))
    {
        std::filesystem::create_directories(root + "/course/Diag");
        CLessonsData store;
        // The store's map is filled through a const_cast so that SaveLessonData writes these
        // items.
        FillLesson(const_cast<CLessonsData::LessonMap&>(store.GetLessons()));
        store.SaveLessonData(kLesson, UnmapPath(root + "/course"));
        lessons.Load(kLang, UnmapPath(root + "/course"), 0, nullptr, nullptr);
        testable.Load(UnmapPath(root + "/course"), nullptr, nullptr);
    }
};

// Once the input is used up, Byte returns 0, so every read succeeds and a truncated input still
// builds complete events.
struct Reader {
    const std::uint8_t* p;
    std::size_t n;
    bool More() const { return n != 0; }
    BYTE Byte()
    {
        if (!n) return 0;
        --n;
        return *p++;
    }
    WORD Word() { return WORD(Byte() | (Byte() << 8)); }
};

// One input byte gives a count from 0 to 7, then each element is read through the given Reader
// member.
template <class E, class T>
void FillVector(EvtVarVecteur<E>& field, Reader& in, T (Reader::*read)())
{
    const int count = in.Byte() % 8;
    for (int i = 0; i < count; ++i) {
        E e;
        e.Set((in.*read)());
        field.Add(e);
    }
}

void FillItem(Evt::DebutItem& e, Reader& in)
{
    // Both branches read two bytes. One time in four the id has 0x800 set, so both id forms reach
    // the analysers.
    e._noItem.Set(in.Byte() % 4 == 0 ? 0x800u | in.Byte() : in.Byte());
    const WORD resources[] = {10, 29, 28, 27, 12, 13, 15};
    e._typeResource.Set(resources[in.Byte() % 7]);
    // The flags range from 0 to 2, so a value above 1 is also tried.
    e._bToolTip.Set(in.Byte() % 3);
    e._bTradPossible.Set(in.Byte() % 3);
    e._bReco.Set(in.Byte() % 3);
    e._seuilReco.Set(in.Byte() % 6);
}

std::unique_ptr<Evt::Base> MakeEvent(BYTE kind, Reader& in)
{
    // Kinds 0 to 14 build specific events, and 15 builds an end-of-item event.
    switch (kind % 16) {
    case 0: {
        auto e = std::make_unique<Evt::DebutDialogue>();
        FillItem(*e, in);
        e->_bAffQetMO.Set(in.Byte() % 3);
        e->_bAffReponses.Set(in.Byte() % 3);
        e->_bModeCompre.Set(in.Byte() % 3);
        return e;
    }
    case 1: {
        auto e = std::make_unique<Evt::QuestionDialogue>();
        e->_noQuestion.Set(in.Byte() % 5);
        const int count = in.Byte() % 5;
        for (int i = 0; i < count; ++i) {
            EvtVarSimple<DWORD> id;
            const BYTE q = in.Byte() % 6, a = in.Byte() % 4;
            // One time in eight the id is a raw word; otherwise it is 1 + (a << 2) + (q << 5). For
            // example, q 2 and a 1 give 69.
            id.Set(in.Byte() % 8 == 0 ? in.Word() : 1u + (DWORD(a) << 2) + (DWORD(q) << 5));
            e->_vIdReponse.Add(id);
        }
        e->_idxBonneRep.Set(in.Byte() % 4);
        return e;
    }
    case 2: {
        auto e = std::make_unique<Evt::ReponseDialogue>();
        e->_reponse.Set(in.Byte() % 6);
        e->_partie.Set(in.Byte() % 4);
        e->_noteReco.Set(in.Byte() % 6);
        return e;
    }
    case 3: {
        auto e = std::make_unique<Evt::DebutVideo>();
        FillItem(*e, in);
        e->_bAffSousTitres.Set(in.Byte() % 2);
        return e;
    }
    case 4: {
        auto e = std::make_unique<Evt::ParagrapheVideo>();
        e->_no.Set(in.Byte() % 4);
        return e;
    }
    case 5: {
        auto e = std::make_unique<Evt::DebutVideoQCM>();
        FillItem(*e, in);
        return e;
    }
    case 6: {
        auto e = std::make_unique<Evt::QuestionVideoQCM>();
        e->_no.Set(in.Byte() % 5);
        e->_nbBonnesReponses.Set(in.Byte() % 4);
        FillVector(e->_reponses, in, &Reader::Byte);
        return e;
    }
    case 7: {
        auto e = std::make_unique<Evt::ValidVideoQCM>();
        e->_bSolution.Set(in.Byte() % 2);
        FillVector(e->_reponses, in, &Reader::Byte);
        return e;
    }
    case 8: {
        auto e = std::make_unique<Evt::DebutPrononc>();
        FillItem(*e, in);
        return e;
    }
    case 9: {
        auto e = std::make_unique<Evt::PrononcMot>();
        // Most FNs fall in 60 to 63, which covers the phonetics and word-pronunciation links 61
        // and 62. A raw word one time in four can also hit 0 and 0xFFFF.
        e->_iFN.Set(in.Byte() % 4 == 0 ? in.Word() : 60 + in.Byte() % 4);
        e->_iWriting.Set(in.Word());
        e->_iSound.Set(in.Word());
        e->_noteReco.Set(in.Byte() % 6);
        return e;
    }
    case 10: {
        auto e = std::make_unique<Evt::PrononcPhrase>();
        // Mostly 37 or 69, the ids that the sentence tests map to items 111 and 211.
        e->_idLocution.Set(in.Byte() % 4 == 0 ? in.Word() : (in.Byte() % 2 ? 37u : 69u));
        e->_noteReco.Set(in.Byte() % 6);
        return e;
    }
    case 11: return std::make_unique<Evt::DebutGlossaire>();
    case 12: {
        auto e = std::make_unique<Evt::Glossaire>();
        // Half the time the FN is 8, the lesson's glossary item; otherwise it is any word.
        e->_indexFN.Set(in.Byte() % 2 ? 8 : in.Word());
        return e;
    }
    case 13: return std::make_unique<Evt::DebutGramConjPoint>();
    case 14: {
        auto e = std::make_unique<Evt::GramConjPoint>();
        // Half the time the point is 12, the lesson's grammar item.
        e->_noPoint.Set(in.Byte() % 2 ? 12 : in.Word());
        return e;
    }
    default: return std::make_unique<Evt::FinItem>();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The static course is built on the first call only. The user folder is then wiped on every
    // call, so each input is analysed for a freshly loaded learner.
    static Course course;
    if (size == 0) return 0;
    const std::string user = course.root + "/user";
    std::error_code ec;
    std::filesystem::remove_all(user, ec);

    Reader in{data, size};
    std::vector<std::unique_ptr<Evt::Base>> owned;
    CArray<Evt::Base*, Evt::Base*> events;
    // The first event is always one of the six start kinds: dialogue, video, video questions,
    // pronunciation, glossary or grammar.
    const BYTE starts[] = {0, 3, 5, 8, 11, 13};
    BYTE kind = starts[in.Byte() % 6];
    // At most 64 events are built, and building stops as soon as the input runs out.
    while (owned.size() < 64) {
        std::unique_ptr<Evt::Base> e = MakeEvent(kind, in);
        // Each event is 10 seconds after the previous base plus 0 to 9 seconds, so timestamps
        // strictly increase.
        e->_timestamp = CTime(1000000000 + 10 * std::int64_t(owned.size()) + in.Byte() % 10);
        // events holds raw pointers, while owned keeps the events alive until the function
        // returns.
        events.Add(e.get());
        owned.push_back(std::move(e));
        if (!in.More()) break;
        kind = in.Byte();
    }

    CDiagnosisInt* handle = CDiagnosisInt::NewDiagnosis();
    Check(handle != nullptr);
    CDiagnosis* engine = handle->GetEngine();
    Check(handle->Load(UnmapPath(user), kLang, kLang, 2, &course.testable, &course.lessons, nullptr));
    // Every lexical competence type still to work at every level.
    for (int t = 0; t <= 9; ++t) {
        // Every competence type from 0 to 9 is set to BOTH with next level 10, so no exposure or
        // test is filtered out by level.
        auto& levels = engine->GetLevelsToWork()[CCompetence::TYPE(t)];
        levels.m_Mode = CActCompetences::BOTH;
        levels.m_NextLevel = 10;
    }
    auto& goal = const_cast<CTTBMatchingGoalData&>(engine->GetMatchingGoalData());
    // Every FN below 700 joins the goal, which covers all the link FNs that FillLesson creates,
    // the largest being 613.
    for (WORD fn = 0; fn < 700; ++fn) goal.m_FNs.insert(fn);
    Check(handle->AnalyzeActivityEvents(events));

    CVelmoraParms settings;
    settings.Init(VelmoraKeys, true, "");
    // Four settings are taken from the remaining input; they are all false once the input is
    // exhausted.
    for (int key : {KEYb_ComprehensiveMode, KEYb_DisplayLocutionInDlg, KEYb_WithReco, KEYb_CrossWordAudio})
        settings.SetBool(key, in.Byte() % 2 != 0);
    // Each item of the lesson gets a scanned record with one relative link before destinations are
    // computed.
    engine->GetActReport().AddScannedLesson(kLesson);
    for (const auto& [type, items] : course.lessons.GetLessons().at(kLesson)) {
        for (const auto& [number, item] : items) {
            CDoneActivity record(kLesson, CDiagActTypes::ID(type), number);
            record.m_RelLinkCount = 1;
            engine->GetActReport().AddRecord(record, false, true);
        }
    }
    for (const auto& [type, items] : course.lessons.GetLessons().at(kLesson)) {
        for (const auto& [number, item] : items) {
            CDestination destination;
            // Every destination must land in its type's place. For a crossword that has a second
            // number, that number must equal the size of the crossword list.
            engine->SetDestination(&item, 4, 3, &destination, &settings);
            Check(destination.m_Lieu == CDiagActTypes::GetLieu(item.m_Type));
            if (item.m_Type == CDiagActTypes::CrossWords && destination.m_Number2 != -1)
                Check(size_t(destination.m_Number2) == handle->GetCrossWordList().size());
        }
    }
    // The events themselves are freed by owned when it goes out of scope.
    CDiagnosisInt::DeleteDiagnosis(handle);
    return 0;
}
