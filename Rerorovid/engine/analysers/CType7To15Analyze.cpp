/*
 * Turns the logged events of exercises 7, 9, 11 and 12, 13, 15 into CDoneActivity records and
 * competence tests and exposures, and tells the engine which competences each exercise's links can
 * work. Each AnalyzeEvents finds the start event, resolves its item with StartItem or GetItem, and
 * builds link codes for the item's parts with the CContexte makers. It then passes those codes to
 * SetLexLinksTest and SetLexLinksExposure, or updates the profile directly by FN in exercise 11,
 * and pushes the records into done. GetLearningMode decodes a link's code the same way and reads
 * the tooltip, recognition and cross-word keys, with defaults when no settings are given.
 * SetActivityOptions presets those keys before an exercise is proposed.
 */
#include "CType7To15Analyze.h"

#include <algorithm>
#include <initializer_list>
#include <set>

#include "CActReport.h"
#include "CContexte.h"
#include "CDiagnosis.h"
#include "CDoneActivity.h"
#include "CGloFN.h"
#include "CGloV6.h"
#include "CLessonsData.h"
#include "CProfile.h"
#include "CVelmoraParms.h"
#include "Evt.h"
#include "VelmoraKeys.h"

namespace {

using LM = CActCompetences;

}  // namespace

// ---- exercise 7 ----

bool CType7Analyze::AnalyzeEvents(DWORD lesson, const Events& events, std::vector<CDoneActivity>& done)
{
    // Only the last start event in the list is used, so earlier attempts in the same events are
    // ignored; without one no record is made.
    const auto* start = Last<Evt::DebutExo7>(events);
    if (!start) return false;
    const CActItem* item = StartItem(lesson, CDiagActTypes::RightWord, start->_noItem.Get());
    if (!item) return false;
    const auto* valid = Last<Evt::ValidExo7>(events);
    const BYTE i = static_cast<BYTE>(item->m_ItemNum);
    // The text is column 0 with number 0, and each part is column 1 numbered from 1.
    const DWORD text = CContexte::MakeRightWordCode(i, 0, 0, 0);
    auto part = [i](int n) { return CContexte::MakeRightWordCode(i, 1, static_cast<BYTE>(n), 0); };
    // _ordre lists, by screen position, the part number shown there.
    const int shown = static_cast<int>(start->_ordre.GetCount());
    const CTime date = start->_timestamp;
    // A position outside the parts shown is no choice.
    int chosen = 0;
    // The selection is a screen position mapped through _ordre, so with _ordre {3, 1, 2} a
    // selection of 1 gives part 1, the right one.
    if (valid && valid->_selection.Get() >= 0 && valid->_selection.Get() < shown)
        chosen = start->_ordre.At(valid->_selection.Get()).Get();
    const bool right = chosen == 1;
    // Tests are set only for an in-range selection; the record and the exposures below are written
    // in every case.
    if (valid && valid->_selection.Get() >= 0 && valid->_selection.Get() < shown) {
        const bool reco = start->_bReco.Get() != 0;
        // Recognition tests the text's pronunciation whether or not the choice was right.
        if (reco) SetLexLinksTest(item, text, CCompetence::EO_LEX_PRON, date, false);
        if (right) {
            if (reco) SetLexLinksTest(item, part(chosen), CCompetence::EO_LEX_PRON, date, false);
            SetLexLinksTest(item, part(chosen), CCompetence::CE_LEX, date, false);
            SetLexLinksTest(item, text, CCompetence::CE_LEX, date, false);
            SetGramLinksTest(item, part(chosen), CCompetence::CE_GRAM, date, false);
        } else {
            SetLexLinksTest(item, text, CCompetence::CE_LEX, date, true);
            SetLexLinksTest(item, part(1), CCompetence::CE_LEX, date, true);
            SetGramLinksTest(item, part(1), CCompetence::CE_GRAM, date, true);
        }
    }
    // The record starts as VIEWED at the start date; a validation moves its date to the validation
    // and sets its state.
    CDoneActivity record(lesson, CDiagActTypes::RightWord, item->m_ItemNum, CDoneActivity::VIEWED, date);
    if (valid) {
        const bool solution = valid->_bSolution.Get() != 0;
        record.m_Date = valid->_timestamp;
        // WON needs both the solution flag and a right choice; every other case is left to
        // BySolution.
        record.m_State = solution && right ? CDoneActivity::WON : BySolution(solution);
    }
    done.push_back(record);
    // Orthography is exposed for the text and every part shown, with or without a validation.
    SetLexLinksExposure(item, text, CCompetence::EE_LEX_ORTHO, date);
    for (int n = 1; n <= shown; ++n) SetLexLinksExposure(item, part(n), CCompetence::EE_LEX_ORTHO, date);
    if (start->_bToolTip.Get() != 0)
        for (CCompetence::TYPE type : {CCompetence::EE_LEX_SEMAN, CCompetence::CE_LEX}) {
            SetLexLinksExposure(item, text, type, date);
            for (int n = 1; n <= shown; ++n) SetLexLinksExposure(item, part(n), type, date);
        }
    return true;
}

CActCompetences::LEARNING_MODE CType7Analyze::GetLearningMode(const CActItem* item, const CVelmoraParms* settings,
                                                              const CActItem::CLexLink* lexLink,
                                                              const CActItem::CGramLink* gramLink,
                                                              CCompetence::TYPE type)
{
    if (!item) return LM::NONE;
    // LinkCode takes the code from whichever link is given, so lexical and grammar links are
    // judged alike.
    const CContexte code(LinkCode(lexLink, gramLink));
    const bool isPart = code.GetColumn() == 1;
    // A part other than 1 is a wrong choice, and it can never be tested, only exposed.
    const bool other = isPart && code.GetNumber() != 1;
    // Without settings the tooltip is taken as on and recognition is read from the item.
    const bool T = settings ? GetBoolKey(settings, KEYb_TooltipTranslation) : true;
    const bool W = settings ? GetBoolKey(settings, KEYb_WithReco) : ItemReco(item);
    switch (type) {
    case CCompetence::EE_LEX_ORTHO: return LM::EXPOSURE;
    case CCompetence::EE_LEX_SEMAN: return T ? LM::EXPOSURE : LM::NONE;
    case CCompetence::CE_LEX:
        if (other) return T ? LM::EXPOSURE : LM::NONE;
        return T ? LM::BOTH : LM::TEST;
    // This matches AnalyzeEvents, which tests pronunciation only on the text and on the right
    // part.
    case CCompetence::EO_LEX_PRON: return !other && W ? LM::TEST : LM::NONE;
    case CCompetence::CE_GRAM: return isPart && !other ? LM::TEST : LM::NONE;
    default: return LM::NONE;
    }
}

// Options are the recognition ones shared with exercise 2.
void CType7Analyze::SetActivityOptions(const CActItem* item, const CDoneActivity* last, const CLevelsToWork*,
                                       CVelmoraParms* settings, int* relevant)
{
    CType2Analyze::SetRecoOptions(*this, m_pEngine, item, last, settings, relevant);
}

// ---- exercise 9 ----

bool CType9Analyze::AnalyzeEvents(DWORD lesson, const Events& events, std::vector<CDoneActivity>& done)
{
    const auto* start = Last<Evt::DebutExo9>(events);
    if (!start) return false;
    const CActItem* item = StartItem(lesson, CDiagActTypes::PictureAndWord, start->_noItem.Get());
    if (!item) return false;
    const auto* valid = Last<Evt::ValidExo9>(events);
    const BYTE i = static_cast<BYTE>(item->m_ItemNum);
    // Word n is column 0 with number n, where n is the answer's index in _reponses plus one, so
    // word 1 is the right answer.
    auto word = [i](int n) { return CContexte::MakePictureWordCode(i, 0, static_cast<BYTE>(n), 0); };
    const int answers = static_cast<int>(start->_reponses.GetCount());
    // Only the words the start event lists are shown.
    const int shown = std::min<int>(start->_nbDistracteurs.Get(), answers);
    const bool showWords = start->_bAffMot.Get() != 0;
    const CTime startDate = start->_timestamp;
    int chosen = 0;
    // A selection is checked against all the answers, not only the shown ones.
    if (valid && valid->_selection.Get() >= 0 && valid->_selection.Get() < answers)
        chosen = start->_reponses.At(valid->_selection.Get()).Get() + 1;
    const bool right = chosen == 1;
    if (showWords)
        for (int j = 0; j < shown; ++j)
            SetLexLinksExposure(item, word(start->_reponses.At(j).Get() + 1), CCompetence::EE_LEX_ORTHO, startDate);
    CDoneActivity record(lesson, CDiagActTypes::PictureAndWord, item->m_ItemNum, CDoneActivity::VIEWED, startDate);
    if (valid) {
        const CTime date = valid->_timestamp;
        // The chosen word's pronunciation is tested with the flag false even when the choice is
        // wrong.
        if (chosen && start->_bReco.Get() != 0) SetLexLinksTest(item, word(chosen), CCompetence::EO_LEX_PRON, date, false);
        // A wrong choice tests word 1, the right one, with the flag set.
        if (chosen && showWords) SetLexLinksTest(item, word(right ? chosen : 1), CCompetence::CE_LEX, date, !right);
        const bool solution = valid->_bSolution.Get() != 0;
        record.m_Date = date;
        record.m_State = solution && right ? CDoneActivity::WON : BySolution(solution);
        // The solution shows the words, whether the exercise showed them or not.
        if (solution && start->_bToolTip.Get() != 0)
            for (CCompetence::TYPE type : {CCompetence::EE_LEX_SEMAN, CCompetence::CE_LEX})
                for (int j = 0; j < shown; ++j) SetLexLinksExposure(item, word(start->_reponses.At(j).Get() + 1), type, date);
    }
    done.push_back(record);
    return true;
}

CActCompetences::LEARNING_MODE CType9Analyze::GetLearningMode(const CActItem* item, const CVelmoraParms* settings,
                                                              const CActItem::CLexLink* lexLink,
                                                              const CActItem::CGramLink*, CCompetence::TYPE type)
{
    if (!item || !lexLink) return LM::NONE;
    const CContexte code(lexLink->m_Code);
    // Only column-0 words numbered 0 or 1 count; a distractor such as word 3 has no learning mode.
    if (code.GetColumn() == 1 || code.GetNumber() > 1) return LM::NONE;
    const bool T = settings ? GetBoolKey(settings, KEYb_TooltipTranslation) : true;
    const bool W = settings ? GetBoolKey(settings, KEYb_WithReco) : ItemReco(item);
    switch (type) {
    case CCompetence::EE_LEX_ORTHO: return LM::EXPOSURE;
    case CCompetence::EE_LEX_SEMAN: return T ? LM::EXPOSURE : LM::NONE;
    case CCompetence::CE_LEX: return T ? LM::BOTH : LM::TEST;
    case CCompetence::EO_LEX_PRON: return W ? LM::TEST : LM::NONE;
    default: return LM::NONE;
    }
}

void CType9Analyze::SetActivityOptions(const CActItem* item, const CDoneActivity* last, const CLevelsToWork*,
                                       CVelmoraParms* settings, int* relevant)
{
    // Words are always shown, since only then can comprehension be tested.
    SetBoolOption(settings, KEYb_ImageWordDisplayWord, true);
    CType2Analyze::SetRecoOptions(*this, m_pEngine, item, last, settings, relevant);
}

// ---- exercise 11 ----

bool CType11Analyze::AnalyzeEvents(DWORD lesson, const Events& events, std::vector<CDoneActivity>& done)
{
    const auto* start = Last<Evt::DebutExo11>(events);
    if (!start) return false;
    const auto* valid = Last<Evt::ValidExo11>(events);
    // There is no solution without a validation, so solution being true also means valid is
    // non-null.
    const bool solution = valid && valid->_bSolution.Get() != 0;
    const bool audio = start->_audio.Get() == 1;
    const bool tooltip = start->_bToolTip.Get() != 0;
    const bool translation = TranslationAvailable();
    // Without the lessons or a glossary entry the writing and sound ids stay 0.
    CGloV6* glossary = m_pLessons ? m_pLessons->GetGloV6Ptr() : nullptr;
    const int words = static_cast<int>(start->_vChaine.GetCount());
    // A grid word without its FN is skipped.
    const int withFN = std::min<int>(words, static_cast<int>(start->_vIdxFN.GetCount()));
    for (int k = 0; k < withFN; ++k) {
        // The FN index is both the glossary key and the item number of the record.
        const WORD fn = start->_vIdxFN.At(k).Get();
        WORD writing = 0, sound = 0;
        CGloFN entry;
        if (glossary && glossary->GetFN(fn, entry)) {
            writing = entry.m_wWritingId;
            sound = entry.m_wSoundId;
        }
        // A word missing from the validation is not right.
        const bool right = valid && k < valid->_vChaine.GetCount() &&
                           valid->_vChaine.At(k).Get().str() == start->_vChaine.At(k).Get().str();
        // A word neither right nor solved gets no test; when the code gets past this check valid
        // is non-null, since both conditions need it.
        if ((right || solution) && m_pProfile) {
            const CTime date = valid->_timestamp;
            const auto result = right ? CCompetence::GOOD : CCompetence::BAD;
            m_pProfile->SetCompetenceTest(fn, writing, sound, CCompetence::EE_LEX_ORTHO, date, result);
            // With audio and a translation available, meaning is only exposed, as GetLearningMode
            // says.
            if (!(audio && translation))
                m_pProfile->SetCompetenceTest(fn, writing, sound, CCompetence::EE_LEX_SEMAN, date, result);
        }
        // One record per grid word, dated at the start; a right word is WON whatever the solution
        // flag.
        CDoneActivity record(lesson, CDiagActTypes::CrossWords, fn,
                             right ? CDoneActivity::WON : BySolution(solution), start->_timestamp);
        // AUDIO_SOLVED marks this record for SetActivityOptions, which does not count it.
        record.m_Modes = audio && solution ? AUDIO_SOLVED : 0;
        done.push_back(record);
        // A solution shows every word, so it adds exposures; audio shows pronunciation, plus
        // meaning when the tooltip is on.
        if (solution && m_pProfile) {
            const CTime date = valid->_timestamp;
            std::vector<CCompetence::TYPE> types = {CCompetence::EE_LEX_ORTHO};
            if (audio) {
                types.push_back(CCompetence::EO_LEX_PRON);
                if (tooltip) types.insert(types.end(), {CCompetence::CO_LEX, CCompetence::EO_LEX_SEMAN});
            } else {
                types.insert(types.end(), {CCompetence::CE_LEX, CCompetence::EE_LEX_SEMAN});
            }
            for (CCompetence::TYPE type : types) m_pProfile->SetCompetenceExposure(fn, writing, sound, type, date);
        }
    }
    return true;
}

CActCompetences::LEARNING_MODE CType11Analyze::GetLearningMode(const CActItem* item, const CVelmoraParms* settings,
                                                               const CActItem::CLexLink*, const CActItem::CGramLink*,
                                                               CCompetence::TYPE type)
{
    if (!item) return LM::NONE;
    const auto* info = dynamic_cast<const CActItem::CAddInfoType11*>(item->GetAddInfo());
    // Without the added info the length is 255 and there is no sound, so with settings any
    // CrossWordDim below 255 gives NONE.
    const int g = info ? info->m_Length : 255;
    const bool a = info && info->m_Sound;
    if (!settings) {
        switch (type) {
        case CCompetence::EE_LEX_ORTHO:
        case CCompetence::EE_LEX_SEMAN: return LM::BOTH;
        case CCompetence::CE_LEX: return LM::EXPOSURE;
        case CCompetence::EO_LEX_PRON:
        case CCompetence::EO_LEX_SEMAN:
        case CCompetence::CO_LEX: return a ? LM::EXPOSURE : LM::NONE;
        default: return LM::NONE;
        }
    }
    // A word longer than the grid dimension can't be placed, so it works nothing.
    if (g > GetIntKey(settings, KEYi_CrossWordDim)) return LM::NONE;
    const bool A = GetBoolKey(settings, KEYb_CrossWordAudio);
    // In audio mode a word without sound is left out.
    if (A && !a) return LM::NONE;
    const bool T = GetBoolKey(settings, KEYb_TooltipTranslation);
    switch (type) {
    case CCompetence::EE_LEX_ORTHO: return LM::BOTH;
    case CCompetence::EE_LEX_SEMAN:
        // With audio and translation, meaning is only exposed, matching AnalyzeEvents, which then
        // skips the meaning test.
        if (A && TranslationAvailable()) return T ? LM::EXPOSURE : LM::NONE;
        return T ? LM::BOTH : LM::TEST;
    case CCompetence::CE_LEX: return !A || T ? LM::EXPOSURE : LM::NONE;
    case CCompetence::EO_LEX_PRON: return A ? LM::EXPOSURE : LM::NONE;
    case CCompetence::EO_LEX_SEMAN:
    case CCompetence::CO_LEX: return A && T ? LM::EXPOSURE : LM::NONE;
    default: return LM::NONE;
    }
}

void CType11Analyze::SetActivityOptions(const CActItem* item, const CDoneActivity*, const CLevelsToWork*,
                                        CVelmoraParms* settings, int* relevant)
{
    // The defaults are a grid of 11 with audio, and the item is reported relevant.
    SetIntOption(settings, KEYi_CrossWordDim, 11);
    SetBoolOption(settings, KEYb_CrossWordAudio, true);
    if (relevant) *relevant = 1;
    // Without translation, an item, the report or the engine, audio stays on.
    if (!TranslationAvailable() || !item || !m_pReport || !m_pEngine) return;
    int counted = 0;
    CActReport::Position pos;
    // This walks the lesson's cross-word records in report order and stops at the first one with
    // no relevant links.
    for (bool more = m_pReport->GetFirstRecord(item->m_LessonNum, CDiagActTypes::CrossWords, pos); more;
         more = m_pReport->GetNextRecord(item->m_LessonNum, CDiagActTypes::CrossWords, pos, pos)) {
        const CDoneActivity& record = *pos;
        if (record.m_RelLinkCount == 0) break;
        const CActItem* word = GetItem(record.m_Lesson, CDiagActTypes::CrossWords, record.m_Item);
        // Words solved with audio and words no longer in the lessons are not counted.
        if (!word || (record.m_Modes & AUDIO_SOLVED) != 0) continue;
        // Relevance is checked with the settings as they are now, audio on.
        if (m_pEngine->GetRelevantLinkCount(word, settings, false) < 1) continue;
        // Three countable words keep audio on; for example, records A, B solved with audio, C and
        // D return at D.
        if (++counted == 3) return;
    }
    // Fewer than three countable words switch audio off.
    SetBoolOption(settings, KEYb_CrossWordAudio, false);
}

// ---- exercises 12, 13 and 15 ----

void CType1213Analyze::TestPracticeSentence(const CActItem* item, DWORD code, bool right, const CString& sentence,
                                            CTime date)
{
    if (!item) return;
    std::set<std::string> words;
    // Only a wrong sentence is split, because a right one counts every link as found.
    if (!right) words = SplitWords(sentence);
    std::vector<const CActItem::CLexLink*> links;
    item->GetLexLinks(code, links, false);
    for (const CActItem::CLexLink* l : links) {
        // A link counts as found when its writing is one of the sentence's words.
        const bool found = right || words.count(LinkWriting(*l)) != 0;
        if (!IsValidLink(*l)) continue;
        TestLink(*l, CCompetence::EE_LEX_ORTHO, date, found);
        // A word written as in the question is tested for orthography only.
        if (item->SameWritingAsInQuestion(l->m_Code)) continue;
        TestLink(*l, CCompetence::EE_LEX_SEMAN, date, found);
        // A missing word also fails the grammar of its code.
        if (!found) SetGramLinksTest(item, l->m_Code, CCompetence::EE_GRAM, date, true);
    }
}

bool CType1213Analyze::AnalyzeEvents(DWORD lesson, const Events& events, std::vector<CDoneActivity>& done)
{
    // Unlike exercises 7, 9 and 11, every event is walked in order, and a later start replaces the
    // item, the exercise and the count of sentences.
    const Evt::DebutExo121315* start = nullptr;
    const CActItem* item = nullptr;
    CDiagActTypes::ID id = CDiagActTypes::FromTextToText;
    BYTE exercise = 15;
    int toWrite = 0;
    bool validated = false;
    // A sentence counts once: right when it was ever right, else wrong when it was judged wrong.
    std::set<int> right, wrong;
    for (INT_PTR k = 0; k < events.GetSize(); ++k) {
        if (const auto* s = dynamic_cast<const Evt::DebutExo121315*>(events[k])) {
            start = s;
            const WORD resource = s->_typeResource.Get();
            // Resource 12 is the grammar exercise, 13 the word box, and any other value exercise
            // 15.
            id = resource == 12 ? CDiagActTypes::GrammarExercise
                                : resource == 13 ? CDiagActTypes::WordBox : CDiagActTypes::FromTextToText;
            exercise = resource == 12 ? 12 : resource == 13 ? 13 : 15;
            item = StartItem(lesson, id, s->_noItem.Get());
            if (!item) return false;
            // Sentences to write: 3, 6, or the item's count for exercise 15, kept from going
            // negative.
            toWrite = exercise == 12 ? 3 : exercise == 13 ? 6 : std::max(0, item->GetType15SentenceCount());
            // Exercises 12 and 13 expose one part more than they have sentences, parts 1 to 4 and
            // 1 to 7.
            const int parts = exercise == 12 ? 4 : exercise == 13 ? 7 : toWrite;
            const BYTE i = static_cast<BYTE>(item->m_ItemNum);
            const CTime date = s->_timestamp;
            const bool tooltip = s->_bToolTip.Get() == 1;
            auto expose = [&](DWORD code) {
                SetLexLinksExposure(item, code, CCompetence::EE_LEX_ORTHO, date);
                if (!tooltip) return;
                SetLexLinksExposure(item, code, CCompetence::CE_LEX, date);
                SetLexLinksExposure(item, code, CCompetence::EE_LEX_SEMAN, date);
            };
            for (int p = 1; p <= parts; ++p)
                expose(CContexte::MakeGrammarPracticeCode(exercise, i, static_cast<BYTE>(p), 0, 0));
            // This is the part-1 code with variant 1, the same form X takes for a sentence.
            expose(CContexte::MakeGrammarPracticeCode(exercise, i, 1, 1, 0));
        } else if (const auto* v = dynamic_cast<const Evt::ValidExo121315*>(events[k])) {
            // A validation before any start is ignored.
            if (!item) continue;
            // This is set before the filter below, so even a skipped validation moves the state
            // away from VIEWED.
            validated = true;
            const int s = v->_idxPhrase.Get();
            // An index beyond the sentences to write names no sentence (its codes would
            // name the example or, out of the code's range, every link of the item).
            if (v->_bSolution.Get() == 0 || s >= toWrite) continue;
            const BYTE i = static_cast<BYTE>(item->m_ItemNum);
            // Sentence s is part s + 2; for exercise 12, sentence 2 is part 4, the last part
            // exposed at start.
            const BYTE part = static_cast<BYTE>(s + 2);
            // A variant of 0 is read as variant 1.
            const BYTE variant = v->_noVariante.Get() == 0 ? 1 : v->_noVariante.Get();
            const DWORD P = CContexte::MakeGrammarPracticeCode(exercise, i, part, 0, 0);
            const DWORD V = CContexte::MakeGrammarPracticeCode(exercise, i, part, variant, 0);
            const DWORD X = CContexte::MakeGrammarPracticeCode(exercise, i, part, 1, 0);
            const CTime date = v->_timestamp;
            // A negative error position means the sentence was right.
            if (v->_positionErreur.Get() < 0) {
                right.insert(s);
                wrong.erase(s);
                // Only a right sentence tests comprehension of its part.
                SetLexLinksTest(item, P, CCompetence::CE_LEX, date, false);
                TestPracticeSentence(item, X, true, v->_phraseEleve.Get(), date);
            } else {
                // A sentence once right stays right, even if a later try is wrong.
                if (!right.count(s)) wrong.insert(s);
                TestPracticeSentence(item, X, false, v->_phraseEleve.Get(), date);
            }
            SetLexLinksExposure(item, V, CCompetence::EE_LEX_ORTHO, date);
            // The tooltip is read from the last start.
            if (start->_bToolTip.Get() == 1) {
                SetLexLinksExposure(item, V, CCompetence::CE_LEX, date);
                SetLexLinksExposure(item, V, CCompetence::EE_LEX_SEMAN, date);
            }
            SetGramLinksExposure(item, X, CCompetence::CE_GRAM, date);
            SetGramLinksExposure(item, X, CCompetence::EE_GRAM, date);
        }
    }
    if (!start) return false;
    // Here item is non-null, since a start without an item returned false.
    CDoneActivity record(lesson, id, item->m_ItemNum, CDoneActivity::VIEWED, start->_timestamp);
    if (validated) {
        const int r = static_cast<int>(right.size()), w = static_cast<int>(wrong.size());
        // For example, with 3 sentences: 3 right is WON, 1 right and 2 wrong is LOST, 1 right and
        // 1 wrong is ABORTED; with 0 sentences any validation is WON.
        record.m_State = r >= toWrite ? CDoneActivity::WON
                                      : r + w >= toWrite ? CDoneActivity::LOST : CDoneActivity::ABORTED;
    }
    done.push_back(record);
    return true;
}

CActCompetences::LEARNING_MODE CType1213Analyze::GetLearningMode(const CActItem* item, const CVelmoraParms* settings,
                                                                 const CActItem::CLexLink* lexLink,
                                                                 const CActItem::CGramLink* gramLink,
                                                                 CCompetence::TYPE type)
{
    if (!item) return LM::NONE;
    const DWORD raw = LinkCode(lexLink, gramLink);
    const CContexte code(raw);
    const DWORD text = code.GetPracticeText();
    // Only practice texts 0 and 1 are worked.
    if (text >= 2) return LM::NONE;
    // Part 1 is only read, so it is never tested.
    const bool example = code.GetPracticePart() == 1;
    const bool T = settings ? GetBoolKey(settings, KEYb_TooltipTranslation) : true;
    const bool S = item->SameWritingAsInQuestion(raw);
    if (example) {
        switch (type) {
        case CCompetence::EE_LEX_ORTHO: return LM::EXPOSURE;
        case CCompetence::EE_LEX_SEMAN:
        case CCompetence::CE_LEX: return T ? LM::EXPOSURE : LM::NONE;
        default: return LM::NONE;
        }
    }
    if (text == 0) {
        switch (type) {
        case CCompetence::EE_LEX_ORTHO: return LM::EXPOSURE;
        case CCompetence::EE_LEX_SEMAN: return T ? LM::EXPOSURE : LM::NONE;
        case CCompetence::CE_LEX: return T ? LM::BOTH : LM::TEST;
        default: return LM::NONE;
        }
    }
    // Here text is 1, the written sentences, whose links are tested as in TestPracticeSentence.
    switch (type) {
    case CCompetence::EE_LEX_ORTHO: return LM::BOTH;
    case CCompetence::EE_LEX_SEMAN:
        // A word written as in the question is given to the learner, so its meaning is only
        // exposed, or nothing without the tooltip.
        if (T) return S ? LM::EXPOSURE : LM::BOTH;
        return S ? LM::NONE : LM::TEST;
    case CCompetence::CE_LEX: return T ? LM::EXPOSURE : LM::NONE;
    case CCompetence::EE_GRAM: return S ? LM::EXPOSURE : LM::BOTH;
    case CCompetence::CE_GRAM: return LM::EXPOSURE;
    default: return LM::NONE;
    }
}
