// Fuzz target of the exercise analysers: the input becomes the events of one
// exercise (its start event, then validations and reports with fields and
// vectors of any size), analysed on a lesson holding items of every exercise
// type; then every item's learning modes are asked under settings from the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "AnalysisBench.h"
#include "CGloFN.h"
#include "CGloWriting.h"

namespace {

using namespace analysistest;

// Once the input runs out, every read gives 0, so any input length, even empty, builds a complete
// event stream.
struct Reader {
    const std::uint8_t* p;
    std::size_t n;
    BYTE Byte()
    {
        if (!n) return 0;
        --n;
        return *p++;
    }
    WORD Word() { return WORD(Byte() | (Byte() << 8)); }
    std::string Text()
    {
        // Eight fixed strings, among them an empty one, two that differ only in case, one with a
        // double space and one with non-ASCII bytes.
        static const char* words[] = {"eins", "zwei", "Haus", "haus", "", "das Haus ist", "\xE9t\xE9", "a b  c"};
        return words[Byte() % 8];
    }
};

template <class E>
void Bytes(EvtVarVecteur<E>& field, Reader& in)
{
    // 0 to 11 elements, each one input byte.
    const int count = in.Byte() % 12;
    for (int i = 0; i < count; ++i) {
        E e;
        e.Set(in.Byte());
        field.Add(e);
    }
}

void Texts(EvtVarVecteur<EvtVarString>& field, Reader& in)
{
    // 0 to 5 strings.
    const int count = in.Byte() % 6;
    for (int i = 0; i < count; ++i) {
        EvtVarString s;
        s.GetRef() = in.Text().c_str();
        field.Add(s);
    }
}

template <class E>
E& Start(EventList& events, Reader& in)
{
    E& e = events.Add<E>(1000000000);
    // Items 1 to 3 exist, so 0 and 4 name items the lesson lacks.
    e._noItem.Set(in.Byte() % 5);
    // % 3 also gives 2, a value beyond the flag's on and off.
    e._bToolTip.Set(in.Byte() % 3);
    e._bReco.Set(in.Byte() % 3);
    return e;
}

template <class E>
E& Valid(EventList& events, Reader& in)
{
    // Times lie 0 to 255 seconds after the start, in any order among themselves.
    E& e = events.Add<E>(1000000000 + in.Byte());
    e._bSolution.Set(in.Byte() % 3);
    return e;
}

void AddItems(Bench& b)
{
    const CDiagActTypes::ID types[] = {CDiagActTypes::WordAssociation, CDiagActTypes::WordOrder,
                                       CDiagActTypes::FillInText,      CDiagActTypes::Hangman,
                                       CDiagActTypes::Dictation,       CDiagActTypes::RightWord,
                                       CDiagActTypes::PictureAndWord,  CDiagActTypes::CrossWords,
                                       CDiagActTypes::GrammarExercise, CDiagActTypes::WordBox,
                                       CDiagActTypes::FromTextToText};
    for (CDiagActTypes::ID type : types)
        for (WORD n = 1; n <= 3; ++n) {
            CActItem& item = b.Add(kLesson, type, n);
            // Type and item number are shifted into the code, so the links of every item stay
            // distinct.
            const DWORD base = 0xA0000000u | (DWORD(type) << 25) | (DWORD(n) << 17);
            for (DWORD k = 0; k < 6; ++k) {
                // FN 10n+k gives 10–15, 20–25 and 30–35, all among the glossary FNs added below.
                item.m_LexLinks.insert(Link(base | (k << 14) | (k << 8) | 1, WORD(10 * n + k)));
                item.m_GramLinks.insert({base | (k << 12) | 1, DWORD(120300 + k)});
            }
            // Each cast succeeds only for items whose extra info is of that kind; the others are
            // skipped.
            if (auto* holes = dynamic_cast<CActItem::CAddInfoType3*>(item.GetAddInfo())) holes->m_Holes = {2, 0, 3};
            // Only item 2 of each type uses recognition.
            if (auto* reco = dynamic_cast<CActItem::CAddInfoReco*>(item.GetAddInfo())) reco->m_Reco = n == 2;
            if (auto* cross = dynamic_cast<CActItem::CAddInfoType11*>(item.GetAddInfo())) {
                // Lengths 5, 10 and 15; items 2 and 3 have sound.
                cross->m_Length = BYTE(n * 5);
                cross->m_Sound = n != 1;
            }
        }
    std::vector<CGloFN> fns;
    std::vector<CGloWriting> writings;
    // FN 10–39 with writing fn+1000 and sound fn+2000. Odd FNs are written "Haus" and even ones
    // "zwei", two of the strings Text can produce.
    for (WORD fn = 10; fn < 40; ++fn) {
        CGloFN f;
        f.m_wId = fn;
        f.m_bKind = 1;
        f.m_wWritingId = WORD(fn + 1000);
        f.m_wSoundId = WORD(fn + 2000);
        fns.push_back(f);
        CGloWriting w(WORD(fn + 1000));
        w.m_strText = CxWString(fn % 2 ? "Haus" : "zwei", 1252);
        writings.push_back(w);
    }
    b.glossary.AddFNs(fns);
    b.glossary.AddWritings(writings);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Built on the first call only; the same bench, items and glossary serve every later input.
    static Bench* bench = [] {
        auto* b = new Bench;
        AddItems(*b);
        return b;
    }();
    Bench& b = *bench;
    Reader in{data, size};
    EventList events;
    // Values 8 and 9 both select the last start event.
    const int kind = in.Byte() % 10;
    switch (kind) {
    case 0: Bytes(Start<Evt::DebutExo1>(events, in)._sol, in); break;
    case 1: Bytes(Start<Evt::DebutExo2>(events, in)._empl, in); break;
    case 2: Bytes(Start<Evt::DebutExo3>(events, in)._empl, in); break;
    case 3: Start<Evt::DebutExo4>(events, in); break;
    case 4: Start<Evt::DebutExo5>(events, in)._nbPhrase.Set(in.Byte() % 8); break;
    case 5: Bytes(Start<Evt::DebutExo7>(events, in)._ordre, in); break;
    case 6: {
        auto& e = Start<Evt::DebutExo9>(events, in);
        e._bAffMot.Set(in.Byte() % 2);
        Bytes(e._reponses, in);
        // Any distractor count 0–255.
        e._nbDistracteurs.Set(in.Byte());
        break;
    }
    case 7: {
        auto& e = Start<Evt::DebutExo11>(events, in);
        e._audio.Set(in.Byte() % 3);
        Texts(e._vChaine, in);
        const int count = in.Byte() % 6;
        for (int i = 0; i < count; ++i) {
            EvtVarSimple<WORD> w;
            // FN indexes 0–49 can point past the item's six links.
            w.Set(WORD(in.Byte() % 50));
            e._vIdxFN.Add(w);
        }
        break;
    }
    // Resource kinds 11 to 16.
    default: Start<Evt::DebutExo121315>(events, in)._typeResource.Set(WORD(11 + in.Byte() % 6)); break;
    }
    // 0 to 9 validation or report events after the start.
    const int more = in.Byte() % 10;
    for (int i = 0; i < more; ++i) {
        switch (kind) {
        case 0: Bytes(Valid<Evt::ValidExo1>(events, in)._reponse, in); break;
        case 1: Bytes(Valid<Evt::ValidExo2>(events, in)._empl, in); break;
        case 2: Bytes(Valid<Evt::ValidExo3>(events, in)._empl, in); break;
        case 3:
            // About one in four steps adds a report event instead of a validation.
            if (in.Byte() % 4 == 0) {
                Bytes(events.Add<Evt::ReportInfo>(1000000000)._etatVect, in);
            } else {
                Valid<Evt::ValidExo4>(events, in)._bLettreCorrecte.Set(in.Byte() % 2);
            }
            break;
        case 4: {
            auto& v = Valid<Evt::ValidExo5>(events, in);
            v._ok.Set(in.Byte() % 3);
            v._idxPhrase.Set(in.Byte());
            v._reponse.GetRef() = in.Text().c_str();
            break;
        }
        case 5: Valid<Evt::ValidExo7>(events, in)._selection.Set(static_cast<char>(in.Byte())); break;
        case 6: Valid<Evt::ValidExo9>(events, in)._selection.Set(static_cast<char>(in.Byte())); break;
        case 7: Texts(Valid<Evt::ValidExo11>(events, in)._vChaine, in); break;
        default: {
            auto& v = Valid<Evt::ValidExo121315>(events, in);
            v._idxPhrase.Set(in.Byte());
            // The position is any 16-bit value read as signed.
            v._positionErreur.Set(static_cast<short>(in.Word()));
            v._noVariante.Set(in.Byte() % 4);
            v._phraseEleve.GetRef() = in.Text().c_str();
            break;
        }
        }
    }
    // The result is ignored; only the aborts below fail a run.
    b.Analyze(events);
    // All items are in kLesson, so a done record for any other lesson aborts.
    for (const CDoneActivity& d : b.done)
        if (d.m_Lesson != kLesson) std::abort();
    // Learning modes of every item's links, with and without settings.
    b.settings.SetBool(KEYb_TooltipTranslation, in.Byte() % 2);
    b.settings.SetBool(KEYb_WithReco, in.Byte() % 2);
    b.settings.SetBool(KEYb_CrossWordAudio, in.Byte() % 2);
    b.settings.SetInt(KEYi_CrossWordDim, in.Byte() % 16);
    // at() cannot throw here: AddItems always filled kLesson.
    for (const auto& [type, items] : b.lessons.GetLessons().at(kLesson))
        for (const auto& [n, item] : items)
            for (const CActItem::CLexLink& l : item.m_LexLinks)
                for (int t = 0; t < CCompetence::TYPE_COUNT; ++t) {
                    const int a = b.base.GetLearningMode(&item, &b.settings, &l, nullptr, CCompetence::TYPE(t));
                    const int z = b.base.GetLearningMode(&item, nullptr, &l, nullptr, CCompetence::TYPE(t));
                    // Every mode, with or without settings, must lie in 0–3; anything else aborts
                    // so the fuzzer reports the input.
                    if (a < 0 || a > 3 || z < 0 || z > 3) std::abort();
                }
    return 0;
}
