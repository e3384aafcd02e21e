/*
 * Analyses the event logs of five exercises and turns the learner's answers into competence tests,
 * what was shown into exposures, and each run into one appended done record. Each AnalyzeEvents
 * finds its start event (the last one of its class, or by a forward scan in exercises 4 and 5) and
 * resolves the item. It then exposes the item's parts at the start date and, if a validation
 * exists, tests parts through SetLexLinksTest and SetGramLinksTest before setting the record's
 * state and date. Each GetLearningMode maps a link's column or number, the competence type and the
 * tooltip-translation setting to a learning mode. CExerciseAnalyze holds the helpers the exercises
 * share, and SetRecoOptions chooses between written and spoken answers.
 */
#include "CType1To5Analyze.h"

#include <initializer_list>

#include "CContexte.h"
#include "CDiagnosis.h"
#include "CDoneActivity.h"
#include "CGloV6.h"
#include "CGloWriting.h"
#include "CLessonsData.h"
#include "CProfile.h"
#include "CStringArray.h"
#include "CTexte.h"
#include "CVelmoraParms.h"
#include "Evt.h"
#include "LanguageTable.h"
#include "VelmoraKeys.h"

namespace {

using LM = CActCompetences;

// Every record starts as VIEWED at the given date. The analysers overwrite its state, and mostly
// its date, only when a validation event exists.
CDoneActivity Record(DWORD lesson, CDiagActTypes::ID type, const CActItem* item, CTime date)
{
    return CDoneActivity(lesson, type, item->m_ItemNum, CDoneActivity::VIEWED, date);
}

bool Valid(WORD id) { return id != 0 && id != 0xFFFF; }

}  // namespace

// ---- shared ----

DWORD CExerciseAnalyze::LinkCode(const CActItem::CLexLink* lexLink, const CActItem::CGramLink* gramLink)
{
    // The lexical link wins when both links are given.
    if (lexLink) return lexLink->m_Code;
    return gramLink ? gramLink->m_Code : 0;
}

bool CExerciseAnalyze::IsValidLink(const CActItem::CLexLink& link)
{
    return Valid(link.m_FN) && Valid(link.m_Writing) && Valid(link.m_Sound);
}

int CExerciseAnalyze::BySolution(bool solution) { return solution ? CDoneActivity::LOST : CDoneActivity::ABORTED; }

const CActItem* CExerciseAnalyze::StartItem(DWORD lesson, CDiagActTypes::ID type, DWORD itemId) const
{
    // The V6 id is first turned into the item number of that type in the lesson, and that number
    // is what GetItem looks up.
    return GetItem(lesson, type, CLessonsData::GetItemNumFromIdV6(itemId, type, lesson));
}

BYTE CExerciseAnalyze::CourseLanguage() const
{
    // The engine is preferred. With neither engine nor lesson data the language is 0.
    if (m_pEngine) return m_pEngine->GetCourseLanguage();
    return m_pLessons ? m_pLessons->GetLessonsLanguage() : 0;
}

bool CExerciseAnalyze::TranslationAvailable() const { return m_pEngine && m_pEngine->IsTranslationAvailable(); }

std::set<std::string> CExerciseAnalyze::SplitWords(const CString& text) const
{
    const BYTE language = CourseLanguage();
    // A language index outside the table falls back to charset 0 instead of reading past
    // LanguageTable.
    const BYTE charSet = language < LANGUAGE_COUNT ? LanguageTable[language].charset : 0;
    CTexte cutter;
    CStringArray words;
    cutter.SetText(text.c_str(), words, FALSE, charSet, TRUE);
    std::set<std::string> set;
    // Duplicate words collapse in the set, so callers can only ask whether a word is present.
    for (INT_PTR i = 0; i < words.GetSize(); ++i) set.insert(words.GetAt(i).str());
    return set;
}

std::string CExerciseAnalyze::LinkWriting(const CActItem::CLexLink& link) const
{
    CGloV6* glossary = m_pLessons ? m_pLessons->GetGloV6Ptr() : nullptr;
    if (!glossary) return {};
    CGloWriting writing;
    if (!glossary->GetWriting(link.m_Writing, writing)) return {};
    const BYTE language = CourseLanguage();
    // The same out-of-range guard as in SplitWords applies here, giving code page 0.
    const int codePage = language < LANGUAGE_COUNT ? LanguageTable[language].codePage : 0;
    return writing.m_strText.ToMultiByte(codePage).str();
}

void CExerciseAnalyze::TestLink(const CActItem::CLexLink& link, CCompetence::TYPE type, CTime date, bool good)
{
    // Without a profile, or with any of the three form ids invalid, the call writes nothing.
    if (!m_pProfile || !IsValidLink(link)) return;
    m_pProfile->SetCompetenceTest(link.m_FN, link.m_Writing, link.m_Sound, type, date,
                                  good ? CCompetence::GOOD : CCompetence::BAD);
}

bool CExerciseAnalyze::ItemReco(const CActItem* item)
{
    if (!item) return false;
    // Only the word-order, right-word and picture-and-word types are checked for recognition info.
    // Every other type returns false before the cast.
    if (item->m_Type != CDiagActTypes::WordOrder && item->m_Type != CDiagActTypes::RightWord &&
        item->m_Type != CDiagActTypes::PictureAndWord)
        return false;
    // The dynamic_cast yields null when the item's add-info is of another kind, so such items
    // count as without recognition.
    const auto* reco = dynamic_cast<const CActItem::CAddInfoReco*>(item->GetAddInfo());
    return reco && reco->m_Reco;
}

// ---- exercise 1 ----

void CType1Analyze::TestWrongPair(const CActItem* item, BYTE i, BYTE pair, CTime date)
{
    // The source is side 0 and the destination is side 1 of the same pair.
    const DWORD source = CContexte::MakeWordAssociationCode(i, 0, pair, 0);
    const DWORD destination = CContexte::MakeWordAssociationCode(i, 1, pair, 0);
    const int s = GetLexLinksResult(item, source, CCompetence::CE_LEX);
    const int d = GetLexLinksResult(item, destination, CCompetence::CE_LEX);
    // If either word's result is 1, the call returns here and writes no bad test for this pair.
    if (s == 1 || d == 1) return;
    // Both known good or both unknown: both are blamed; one known good and one unknown: the source.
    SetLexLinksTest(item, source, CCompetence::CE_LEX, date, true);
    // The source is always blamed. The destination is blamed too only when both results are equal:
    // s=0, d=0 blames both, while s=0, d=2 blames only the source.
    if (s == d) SetLexLinksTest(item, destination, CCompetence::CE_LEX, date, true);
}

bool CType1Analyze::AnalyzeEvents(DWORD lesson, const Events& events, std::vector<CDoneActivity>& done)
{
    // Only the last start event counts, so a restarted exercise is judged by its latest run.
    // Without a start there is neither a record nor a true result.
    const auto* start = Last<Evt::DebutExo1>(events);
    if (!start) return false;
    const CActItem* item = StartItem(lesson, CDiagActTypes::WordAssociation, start->_noItem.Get());
    if (!item) return false;
    const auto* valid = Last<Evt::ValidExo1>(events);
    const BYTE i = static_cast<BYTE>(item->m_ItemNum);
    // The pair count comes from the start event's solution list, and pairs are numbered from 1 in
    // the codes.
    const int n = static_cast<int>(start->_sol.GetCount());
    const CTime startDate = start->_timestamp;
    // Both sides of every pair get a spelling exposure at the start date, whether or not the
    // exercise is validated.
    for (int p = 1; p <= n; ++p)
        for (BYTE side : {0, 1})
            SetLexLinksExposure(item, CContexte::MakeWordAssociationCode(i, side, static_cast<BYTE>(p), 0),
                                CCompetence::EE_LEX_ORTHO, startDate);
    CDoneActivity record = Record(lesson, CDiagActTypes::WordAssociation, item, startDate);
    if (valid) {
        const CTime date = valid->_timestamp;
        const int answered = static_cast<int>(valid->_reponse.GetCount());
        int right = 0;
        // Pairs are compared up to the shorter of the solution and answer lists. Unanswered pairs
        // get no test and are not counted right, e.g. n=4 with 3 answers can never be won.
        for (int k = 0; k < n && k < answered; ++k) {
            const BYTE pair = static_cast<BYTE>(k + 1);
            if (valid->_reponse.At(k).Get() == start->_sol.At(k).Get()) {
                ++right;
                SetLexLinksTest(item, CContexte::MakeWordAssociationCode(i, 0, pair, 0), CCompetence::CE_LEX, date,
                                false);
                SetLexLinksTest(item, CContexte::MakeWordAssociationCode(i, 1, pair, 0), CCompetence::CE_LEX, date,
                                false);
            } else {
                // Wrong pairs are tested with the start date, while right ones use the validation
                // date.
                TestWrongPair(item, i, pair, startDate);
            }
        }
        const bool solution = valid->_bSolution.Get() != 0;
        record.m_Date = date;
        // The run is won only when every pair is right. Otherwise it is LOST if the solution was
        // shown, else ABORTED.
        record.m_State = right == n ? CDoneActivity::WON : BySolution(solution);
        // Only with the tooltip on and the solution shown does every side of every pair get
        // meaning and comprehension exposures.
        if (start->_bToolTip.Get() != 0 && solution)
            for (int p = 1; p <= n; ++p)
                for (CCompetence::TYPE type : {CCompetence::EE_LEX_SEMAN, CCompetence::CE_LEX})
                    for (BYTE side : {0, 1})
                        SetLexLinksExposure(item, CContexte::MakeWordAssociationCode(i, side, static_cast<BYTE>(p), 0),
                                            type, date);
    }
    // Exactly one record is appended per call that finds a start and its item. Without validation
    // it stays VIEWED at the start date.
    done.push_back(record);
    return true;
}

CActCompetences::LEARNING_MODE CType1Analyze::GetLearningMode(const CActItem* item, const CVelmoraParms* settings,
                                                              const CActItem::CLexLink*, const CActItem::CGramLink*,
                                                              CCompetence::TYPE type)
{
    if (!item) return LM::NONE;
    // Without settings the type's default mode applies. With settings the tooltip-translation key
    // decides whether meaning is exposed and whether comprehension is exposed as well as tested.
    if (!settings) return GetDefaultLearningMode(item->m_Type, type);
    const bool T = GetBoolKey(settings, KEYb_TooltipTranslation);
    switch (type) {
    case CCompetence::EE_LEX_ORTHO: return LM::EXPOSURE;
    case CCompetence::EE_LEX_SEMAN: return T ? LM::EXPOSURE : LM::NONE;
    case CCompetence::CE_LEX: return T ? LM::BOTH : LM::TEST;
    default: return LM::NONE;
    }
}

// ---- exercise 2 ----

bool CType2Analyze::AnalyzeEvents(DWORD lesson, const Events& events, std::vector<CDoneActivity>& done)
{
    const auto* start = Last<Evt::DebutExo2>(events);
    if (!start) return false;
    const CActItem* item = StartItem(lesson, CDiagActTypes::WordOrder, start->_noItem.Get());
    if (!item) return false;
    const auto* valid = Last<Evt::ValidExo2>(events);
    const BYTE i = static_cast<BYTE>(item->m_ItemNum);
    // Only _bReco equal to 1 selects the spoken column, and any other value counts as written.
    // That column is built into every part code.
    const BYTE spoken = start->_bReco.Get() == 1 ? 1 : 0;
    const int n = static_cast<int>(start->_empl.GetCount());
    const CTime date = start->_timestamp;
    auto part = [&](int p) { return CContexte::MakeWordOrderCode(i, spoken, static_cast<BYTE>(p), 0); };
    for (int p = 1; p <= n; ++p) SetLexLinksExposure(item, part(p), CCompetence::EE_LEX_ORTHO, date);
    CDoneActivity record = Record(lesson, CDiagActTypes::WordOrder, item, date);
    if (valid) {
        int right = 0;
        // Parts are judged in order, and the first misplaced one ends the loop. For example, with
        // n=5 and the third part misplaced, parts 1–2 test good, part 3 tests bad, parts 4–5 get
        // no test, and right is 2.
        for (int e = 0; e < n; ++e) {
            const DWORD code = part(e + 1);
            // In spoken mode each judged part's pronunciation counts good even when it is
            // misplaced. Grammar is tested only in written mode.
            if (spoken) SetLexLinksTest(item, code, CCompetence::EO_LEX_PRON, date, false);
            // A validation list shorter than the start's counts the missing places as misplaced.
            const bool misplaced =
                e >= valid->_empl.GetCount() || valid->_empl.At(e).Get() != start->_empl.At(e).Get();
            SetLexLinksTest(item, code, CCompetence::CE_LEX, date, misplaced);
            if (!spoken) SetGramLinksTest(item, code, CCompetence::CE_GRAM, date, misplaced);
            if (misplaced) break;
            ++right;
        }
        const bool solution = valid->_bSolution.Get() != 0;
        // The tests above use the start date, but the record takes the validation's timestamp.
        record.m_Date = valid->_timestamp;
        record.m_State = right == n ? CDoneActivity::WON : BySolution(solution);
        if (solution && start->_bToolTip.Get() != 0)
            for (CCompetence::TYPE type : {CCompetence::EE_LEX_SEMAN, CCompetence::CE_LEX})
                for (int p = 1; p <= n; ++p) SetLexLinksExposure(item, part(p), type, date);
    }
    done.push_back(record);
    return true;
}

CActCompetences::LEARNING_MODE CType2Analyze::GetLearningMode(const CActItem* item, const CVelmoraParms* settings,
                                                              const CActItem::CLexLink* lexLink,
                                                              const CActItem::CGramLink* gramLink,
                                                              CCompetence::TYPE type)
{
    if (!item) return LM::NONE;
    // Column 1 holds the spoken parts and column 0 the written ones.
    const CContexte code(LinkCode(lexLink, gramLink));
    const bool spokenPart = code.GetColumn() == 1;
    bool T = true;
    if (settings) {
        const bool reco = GetBoolKey(settings, KEYb_WithReco);
        // With settings, a link whose column does not match the WithReco key is irrelevant, so
        // only the parts of the chosen mode are counted. Without settings both columns count and
        // the tooltip is taken as on.
        if (spokenPart != reco) return LM::NONE;
        T = GetBoolKey(settings, KEYb_TooltipTranslation);
    }
    switch (type) {
    case CCompetence::EE_LEX_ORTHO: return LM::EXPOSURE;
    case CCompetence::EE_LEX_SEMAN: return T ? LM::EXPOSURE : LM::NONE;
    case CCompetence::CE_LEX: return T ? LM::BOTH : LM::TEST;
    case CCompetence::EO_LEX_PRON: return spokenPart ? LM::TEST : LM::NONE;
    case CCompetence::CE_GRAM: return LM::TEST;
    default: return LM::NONE;
    }
}

void CType2Analyze::SetRecoOptions(CActivityAnalysis& analyser, CDiagnosis* engine, const CActItem* item,
                                   const CDoneActivity* last, CVelmoraParms* settings, int* relevant)
{
    // The count reflects whatever WithReco value is set at the moment of the call, so each count
    // follows a SetBoolOption.
    auto count = [&] { return engine ? engine->GetRelevantLinkCount(item, settings, false) : 0; };
    analyser.SetBoolOption(settings, KEYb_WithReco, false);
    // b is the written-mode count. c is the spoken-mode count and stays 0 unless the item supports
    // recognition.
    const int b = count();
    int c = 0;
    if (ItemReco(item)) {
        analyser.SetBoolOption(settings, KEYb_WithReco, true);
        c = count();
    }
    const int lastCount = last ? last->m_Count : 0;
    // Written mode is chosen when the last record's count is 0 while written has links, when
    // spoken has fewer links, or when spoken has none. For example, last 0, b=4, c=6 gives
    // written; last 3, b=4, c=6 gives spoken; b=4, c=3 gives written.
    if ((lastCount == 0 && b != 0) || c < b || c == 0) {
        analyser.SetBoolOption(settings, KEYb_WithReco, false);
        // relevant receives the count of the mode finally set.
        if (relevant) *relevant = b;
    } else {
        analyser.SetBoolOption(settings, KEYb_WithReco, true);
        if (relevant) *relevant = c;
    }
}

void CType2Analyze::SetActivityOptions(const CActItem* item, const CDoneActivity* last, const CLevelsToWork*,
                                       CVelmoraParms* settings, int* relevant)
{
    SetRecoOptions(*this, m_pEngine, item, last, settings, relevant);
}

// ---- exercise 3 ----

BYTE CType3Analyze::SentenceOfHole(const CActItem* item, size_t j)
{
    // A null item or another kind of add-info gives 0. Each entry of m_Holes is the hole count of
    // one sentence.
    const auto* info = item ? dynamic_cast<const CActItem::CAddInfoType3*>(item->GetAddInfo()) : nullptr;
    if (!info) return 0;
    size_t cumulative = 0;
    for (size_t s = 0; s < info->m_Holes.size(); ++s) {
        cumulative += info->m_Holes[s];
        // With holes {2,3}, j=0–1 gives sentence 1, j=2–4 gives sentence 2, and j=5 gives 0.
        if (cumulative > j) return static_cast<BYTE>(s + 1);
    }
    return 0;
}

bool CType3Analyze::AnalyzeEvents(DWORD lesson, const Events& events, std::vector<CDoneActivity>& done)
{
    const auto* start = Last<Evt::DebutExo3>(events);
    if (!start) return false;
    const CActItem* item = StartItem(lesson, CDiagActTypes::FillInText, start->_noItem.Get());
    if (!item) return false;
    const auto* valid = Last<Evt::ValidExo3>(events);
    const auto* info = dynamic_cast<const CActItem::CAddInfoType3*>(item->GetAddInfo());
    // Without type-3 info no sentence is exposed, and only the holes are.
    const int sentences = info ? static_cast<int>(info->m_Holes.size()) : 0;
    const BYTE i = static_cast<BYTE>(item->m_ItemNum);
    const int n = static_cast<int>(start->_empl.GetCount());
    const CTime startDate = start->_timestamp;
    const bool tooltip = start->_bToolTip.Get() != 0;
    // Holes use column 1 and sentences column 0, each numbered from 1.
    for (int h = 1; h <= n; ++h)
        SetLexLinksExposure(item, CContexte::MakeFillInTheBlanksCode(i, 1, static_cast<BYTE>(h), 0),
                            CCompetence::EE_LEX_ORTHO, startDate);
    for (int s = 1; s <= sentences; ++s) {
        const DWORD code = CContexte::MakeFillInTheBlanksCode(i, 0, static_cast<BYTE>(s), 0);
        SetLexLinksExposure(item, code, CCompetence::EE_LEX_ORTHO, startDate);
        // Meaning and comprehension of a sentence are exposed only when the tooltip was on.
        if (!tooltip) continue;
        SetLexLinksExposure(item, code, CCompetence::EE_LEX_SEMAN, startDate);
        SetLexLinksExposure(item, code, CCompetence::CE_LEX, startDate);
    }
    CDoneActivity record = Record(lesson, CDiagActTypes::FillInText, item, startDate);
    if (valid) {
        const CTime date = valid->_timestamp;
        const int k = static_cast<int>(valid->_empl.GetCount());
        int right = 0;
        // Holes are judged over the validation's list. Extra holes beyond the start's count test
        // bad, and holes the validation omits get no test at all.
        for (int j = 0; j < k; ++j) {
            // A hole that the start event does not list is a wrong one.
            const bool good = j < n && valid->_empl.At(j).Get() == start->_empl.At(j).Get();
            if (good) ++right;
            const DWORD hole = CContexte::MakeFillInTheBlanksCode(i, 1, static_cast<BYTE>(j + 1), 0);
            // A hole past every sentence's cumulative count maps to sentence 0.
            const DWORD sentence = CContexte::MakeFillInTheBlanksCode(i, 0, SentenceOfHole(item, j), 0);
            SetLexLinksTest(item, hole, CCompetence::CE_LEX, date, !good);
            SetGramLinksTest(item, hole, CCompetence::CE_GRAM, date, !good);
            // Each hole also tests its sentence's comprehension, so a sentence with 3 holes
            // receives 3 tests in one validation.
            SetLexLinksTest(item, sentence, CCompetence::CE_LEX, date, !good);
        }
        record.m_Date = date;
        // No hole judged is no win.
        record.m_State = k > 0 && right == k ? CDoneActivity::WON : BySolution(valid->_bSolution.Get() != 0);
    }
    done.push_back(record);
    return true;
}

CActCompetences::LEARNING_MODE CType3Analyze::GetLearningMode(const CActItem* item, const CVelmoraParms* settings,
                                                              const CActItem::CLexLink* lexLink,
                                                              const CActItem::CGramLink* gramLink,
                                                              CCompetence::TYPE type)
{
    if (!item) return LM::NONE;
    const CContexte code(LinkCode(lexLink, gramLink));
    const auto* info = dynamic_cast<const CActItem::CAddInfoType3*>(item->GetAddInfo());
    const bool T = settings ? GetBoolKey(settings, KEYb_TooltipTranslation) : true;
    const DWORD number = code.GetNumber();
    // A hole link is relevant only when its number lies within 1..total holes, e.g. with holes
    // {2,3} hole 6 gives NONE.
    if (code.GetColumn() == 1) {
        DWORD total = 0;
        if (info)
            for (BYTE h : info->m_Holes) total += h;
        if (number == 0 || number > total) return LM::NONE;
        switch (type) {
        case CCompetence::EE_LEX_ORTHO: return LM::EXPOSURE;
        case CCompetence::CE_LEX:
        case CCompetence::CE_GRAM: return LM::TEST;
        default: return LM::NONE;
        }
    }
    // c is the hole count of this sentence and is 0 when the number is out of range. A sentence
    // without holes is never tested for comprehension.
    const int c = info && number >= 1 && number <= info->m_Holes.size() ? info->m_Holes[number - 1] : 0;
    switch (type) {
    case CCompetence::EE_LEX_ORTHO: return LM::EXPOSURE;
    case CCompetence::EE_LEX_SEMAN: return T ? LM::EXPOSURE : LM::NONE;
    case CCompetence::CE_LEX:
        if (T) return c > 0 ? LM::BOTH : LM::EXPOSURE;
        return c > 0 ? LM::TEST : LM::NONE;
    default: return LM::NONE;
    }
}

// ---- exercise 4 ----

bool CType4Analyze::AnalyzeEvents(DWORD lesson, const Events& events, std::vector<CDoneActivity>& done)
{
    const auto* start = Last<Evt::DebutExo4>(events);
    if (!start) return false;
    const CActItem* item = StartItem(lesson, CDiagActTypes::Hangman, start->_noItem.Get());
    if (!item) return false;
    const Evt::ValidExo4* valid = nullptr;
    int wrong = 0;
    bool solution = false;
    int endState = -1;
    // The scan covers all events. The last validation is kept, wrong letters are counted across
    // all validations, a solution flag once seen stays set, and endState comes from the last
    // report with exactly one state (-1 if none).
    for (INT_PTR k = 0; k < events.GetSize(); ++k) {
        if (const auto* v = dynamic_cast<const Evt::ValidExo4*>(events[k])) {
            valid = v;
            if (v->_bLettreCorrecte.Get() == 0) ++wrong;
            if (v->_bSolution.Get() != 0) solution = true;
        } else if (const auto* r = dynamic_cast<const Evt::ReportInfo*>(events[k])) {
            if (r->_etatVect.GetCount() == 1) endState = r->_etatVect.At(0).Get();
        }
    }
    const BYTE i = static_cast<BYTE>(item->m_ItemNum);
    // The title is column 0 and the text column 1 of the same item.
    const DWORD title = CContexte::MakeMysteriousPhraseCode(i, 0, 0);
    const DWORD text = CContexte::MakeMysteriousPhraseCode(i, 1, 0);
    const CTime date = start->_timestamp;
    const bool tooltip = start->_bToolTip.Get() != 0;
    SetLexLinksExposure(item, title, CCompetence::EE_LEX_ORTHO, date);
    if (tooltip) {
        SetLexLinksExposure(item, title, CCompetence::EE_LEX_SEMAN, date);
        SetLexLinksExposure(item, title, CCompetence::CE_LEX, date);
    }
    // Three outcomes follow from endState and the wrong-letter count. With endState 5 and 2 wrong
    // it is won. With 4 wrong only the text's spelling tests good. With 6 wrong there is a bad
    // test only if the solution was shown.
    const bool won = endState == 5 && wrong < 3;
    if (won) {
        SetLexLinksTest(item, title, CCompetence::CE_LEX, date, false);
        for (CCompetence::TYPE type : {CCompetence::EE_LEX_SEMAN, CCompetence::EE_LEX_ORTHO, CCompetence::CE_LEX})
            SetLexLinksTest(item, text, type, date, false);
    } else if (endState == 5 && wrong <= 5) {
        SetLexLinksTest(item, text, CCompetence::EE_LEX_ORTHO, date, false);
    } else if (solution) {
        SetLexLinksTest(item, text, CCompetence::EE_LEX_ORTHO, date, true);
        SetLexLinksTest(item, text, CCompetence::EE_LEX_SEMAN, date, true);
    }
    CDoneActivity record = Record(lesson, CDiagActTypes::Hangman, item, date);
    // Without any validation the record stays VIEWED at the start date, although the tests above
    // may already have been written.
    if (valid) {
        record.m_Date = valid->_timestamp;
        record.m_State = won ? CDoneActivity::WON : BySolution(solution);
        if (solution) {
            // After a shown solution the text gets exposures dated at the last validation.
            SetLexLinksExposure(item, text, CCompetence::EE_LEX_ORTHO, valid->_timestamp);
            if (tooltip) {
                SetLexLinksExposure(item, text, CCompetence::EE_LEX_SEMAN, valid->_timestamp);
                SetLexLinksExposure(item, text, CCompetence::CE_LEX, valid->_timestamp);
            }
        }
    }
    done.push_back(record);
    return true;
}

CActCompetences::LEARNING_MODE CType4Analyze::GetLearningMode(const CActItem* item, const CVelmoraParms* settings,
                                                              const CActItem::CLexLink* lexLink,
                                                              const CActItem::CGramLink* gramLink,
                                                              CCompetence::TYPE type)
{
    if (!item) return LM::NONE;
    const bool isText = CContexte(LinkCode(lexLink, gramLink)).GetColumn() == 1;
    const bool T = settings ? GetBoolKey(settings, KEYb_TooltipTranslation) : true;
    switch (type) {
    // The text is tested as well as exposed for spelling, while the title is only exposed.
    case CCompetence::EE_LEX_ORTHO: return isText ? LM::BOTH : LM::EXPOSURE;
    case CCompetence::EE_LEX_SEMAN:
        if (isText) return T ? LM::BOTH : LM::TEST;
        return T ? LM::EXPOSURE : LM::NONE;
    case CCompetence::CE_LEX:
        if (isText) return LM::TEST;
        return T ? LM::BOTH : LM::TEST;
    default: return LM::NONE;
    }
}

// ---- exercise 5 ----

void CType5Analyze::TestDictationSentence(const CActItem* item, DWORD code, bool right, const CString& typed,
                                          CTime date)
{
    if (!item) return;
    std::set<std::string> words;
    // A right sentence counts every link as found without cutting the typed text.
    if (!right) words = SplitWords(typed);
    std::vector<const CActItem::CLexLink*> links;
    item->GetLexLinks(code, links, false);
    for (const CActItem::CLexLink* l : links) {
        // A wrong sentence counts a link as found only when its glossary writing appears exactly
        // among the typed words, with case counting.
        const bool found = right || words.count(LinkWriting(*l)) != 0;
        TestLink(*l, CCompetence::EE_LEX_ORTHO, date, found);
        TestLink(*l, CCompetence::CO_LEX, date, found);
        // The grammar calls take a "bad" flag, hence the negation, while TestLink takes a "good"
        // one.
        SetGramLinksTest(item, l->m_Code, CCompetence::CO_GRAM, date, !found);
        SetGramLinksTest(item, l->m_Code, CCompetence::EE_GRAM, date, !found);
    }
}

bool CType5Analyze::AnalyzeEvents(DWORD lesson, const Events& events, std::vector<CDoneActivity>& done)
{
    const Evt::DebutExo5* start = nullptr;
    const Evt::ValidExo5* last = nullptr;
    const CActItem* item = nullptr;
    // A sentence counts right once, however often it is validated right.
    std::set<int> right;
    // Events are scanned in order, so each validation belongs to the item of the latest start
    // before it, and validations before any start are skipped.
    for (INT_PTR k = 0; k < events.GetSize(); ++k) {
        if (const auto* s = dynamic_cast<const Evt::DebutExo5*>(events[k])) {
            start = s;
            item = StartItem(lesson, CDiagActTypes::Dictation, s->_noItem.Get());
            // A start whose item is missing ends the analysis with false and no record, even if
            // earlier validations already updated the profile.
            if (!item) return false;
        } else if (const auto* v = dynamic_cast<const Evt::ValidExo5*>(events[k])) {
            if (!item) continue;
            last = v;
            const BYTE i = static_cast<BYTE>(item->m_ItemNum);
            // The sentence index from 0 becomes the sentence number from 1 in the code.
            const DWORD code = CContexte::MakeDictationCode(i, static_cast<BYTE>(v->_idxPhrase.Get() + 1), 1, 0);
            const CTime date = v->_timestamp;
            SetLexLinksExposure(item, code, CCompetence::EO_LEX_PRON, date);
            const bool ok = v->_ok.Get() == 1;
            // Only the sentences of the dictation count.
            if (ok && v->_idxPhrase.Get() < start->_nbPhrase.Get()) right.insert(v->_idxPhrase.Get());
            TestDictationSentence(item, code, ok, v->_reponse.Get(), date);
            if (v->_bSolution.Get() != 0) {
                SetLexLinksExposure(item, code, CCompetence::EE_LEX_ORTHO, date);
                if (start->_bToolTip.Get() != 0)
                    for (CCompetence::TYPE type : {CCompetence::CE_LEX, CCompetence::EE_LEX_SEMAN,
                                                   CCompetence::EO_LEX_SEMAN, CCompetence::CO_LEX})
                        SetLexLinksExposure(item, code, type, date);
            }
        }
    }
    // With no start event there is nothing to record.
    if (!start) return false;
    // A set start implies a found item here, because a missing item returned false earlier.
    CDoneActivity record = Record(lesson, CDiagActTypes::Dictation, item, start->_timestamp);
    if (last) {
        const int count = start->_nbPhrase.Get();
        // For example, count 3 with right {0,2}: a last validation on index 2 with the solution
        // shown is LOST, on index 1 it is ABORTED, and without the solution it is ABORTED either
        // way.
        if (count == static_cast<int>(right.size()))
            record.m_State = CDoneActivity::WON;
        else if (last->_bSolution.Get() != 0)
            record.m_State = last->_idxPhrase.Get() == count - 1 ? CDoneActivity::LOST : CDoneActivity::ABORTED;
        else
            record.m_State = CDoneActivity::ABORTED;
    }
    done.push_back(record);
    return true;
}

CActCompetences::LEARNING_MODE CType5Analyze::GetLearningMode(const CActItem* item, const CVelmoraParms* settings,
                                                              const CActItem::CLexLink* lexLink,
                                                              const CActItem::CGramLink* gramLink,
                                                              CCompetence::TYPE type)
{
    if (!item) return LM::NONE;
    // Links numbered 2 or more are irrelevant whatever the settings.
    if (CContexte(LinkCode(lexLink, gramLink)).GetNumber() >= 2) return LM::NONE;
    if (!settings) return GetDefaultLearningMode(item->m_Type, type);
    const bool T = GetBoolKey(settings, KEYb_TooltipTranslation);
    switch (type) {
    case CCompetence::EE_LEX_ORTHO: return LM::BOTH;
    case CCompetence::EE_LEX_SEMAN:
    case CCompetence::CE_LEX:
    case CCompetence::EO_LEX_SEMAN: return T ? LM::EXPOSURE : LM::NONE;
    case CCompetence::EO_LEX_PRON: return LM::EXPOSURE;
    case CCompetence::CO_LEX: return T ? LM::BOTH : LM::TEST;
    case CCompetence::EE_GRAM:
    case CCompetence::CO_GRAM: return LM::TEST;
    default: return LM::NONE;
    }
}
