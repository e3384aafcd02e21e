/*
 * Turns the event log of one dialogue run into learner-profile exposures and tests, and into one
 * done record; it also picks the settings for the next run. AnalyzeEvents checks the opening
 * DebutDialogue event and finds the dialogue item, then hands the events to AnalyzeDialogue
 * (spoken answers) or AnalyzeComprehension (chosen answers). Both walk the events in order and
 * track a per-question state through Raise. They record exposures through ExposeQuestion,
 * ExposeCode and ExposeComputerMessage, and pronunciation tests through SetRecoTest.
 * GetLearningMode says how one link is learnt for a competence. SetActivityOptions combines the
 * last run's count and mode bits, the lesson level and the levels to work into display,
 * comprehension and recognition flags.
 */
#include "CDialogueAnalyze.h"

#include "CContexte.h"
#include "CDiagnosis.h"
#include "CDoneActivity.h"
#include "CLessonsData.h"
#include "CLevelsToWork.h"
#include "CProfile.h"
#include "CTraceSink.h"
#include "CVelmoraParms.h"
#include "Clock.h"
#include "Evt.h"
#include "VelmoraKeys.h"

namespace {

// Offset between consecutive parts of one answer: part index p has code m_Code + p * kPartStep, so
// index 2 of code C is C + 0x8000.
constexpr DWORD kPartStep = 0x4000;

// The flags that count only when they are exactly 1.
bool IsOne(BYTE value) { return value == 1; }

}  // namespace

// Maps the event's 1-based question number onto the item's numbering. For example, noQuestion 1
// with a first question of 5 gives 5. The BYTE cast wraps the sum modulo 256, and the last
// question is not used.
BYTE CDialogueAnalyze::QuestionNumber(const CActItem* item, BYTE noQuestion)
{
    BYTE first = 0, last = 0;
    item->GetFirstAndLastQuestion(&first, &last);
    return static_cast<BYTE>(noQuestion + first - 1);
}

// States only ever rise: operator[] creates an unseen question at 0, and a question already at 4
// stays at 4 when Raise(…, 1) comes later. Values used are 1 asked, 3 answered wrongly and 4 won.
void CDialogueAnalyze::Raise(States& states, BYTE question, int state)
{
    int& s = states[question];
    if (s < state) s = state;
}

// An empty log, or one whose first event is not a DebutDialogue, returns false with nothing
// pushed; so does an unknown item. A non-zero _bModeCompre chooses comprehension.
bool CDialogueAnalyze::AnalyzeEvents(DWORD lesson, const Events& events, std::vector<CDoneActivity>& done)
{
    if (events.IsEmpty()) return false;
    const auto* start = dynamic_cast<const Evt::DebutDialogue*>(events[0]);
    if (!start) return false;
    const WORD number = CLessonsData::GetItemNumFromIdV6(start->_noItem.Get(), CDiagActTypes::Dialogue, lesson);
    const CActItem* item = GetItem(lesson, CDiagActTypes::Dialogue, number);
    if (!item) return false;
    if (start->_bModeCompre.Get() != 0) return AnalyzeComprehension(lesson, item, events, done);
    return AnalyzeDialogue(lesson, item, events, done);
}

CDialogueAnalyze::CAnswerOfSentence CDialogueAnalyze::FindAnswerOfSentence(DWORD lesson, DWORD sentenceId) const
{
    CAnswerOfSentence found;
    // The sentence's item number packs question and answer: n = 312 gives question 3 and answer 1,
    // and the units digit is dropped.
    const WORD n = CLessonsData::GetItemNumFromIdV6(sentenceId, CDiagActTypes::SentencePronunciation, lesson);
    found.m_Question = static_cast<BYTE>(n / 100);
    found.m_Answer = static_cast<BYTE>((n % 100) / 10);
    // Dialogue item 1 is tried first, and item 2 only when the question lies outside item 1's
    // first-to-last range. If item 1 is missing, item 2 is never tried.
    const CActItem* dialogue = GetItem(lesson, CDiagActTypes::Dialogue, 1);
    if (dialogue) {
        BYTE first = 0, last = 0;
        dialogue->GetFirstAndLastQuestion(&first, &last);
        if (found.m_Question < first || found.m_Question > last)
            dialogue = GetItem(lesson, CDiagActTypes::Dialogue, 2);
    }
    // With no dialogue item, m_pDialogue stays null and callers skip the answer; m_Code and
    // m_PartCount stay 0.
    if (!dialogue) return found;
    found.m_pDialogue = dialogue;
    // Part 1's code; the other parts are reached by adding kPartStep.
    found.m_Code = dialogue->GetLocuCodeLoca(found.m_Question, found.m_Answer, 1);
    found.m_PartCount = dialogue->GetAnswerPartCount(found.m_Question, found.m_Answer);
    return found;
}

// Shown text gets orthographic exposure, plus the four meaning exposures when tooltip or
// translation is available. Hidden text gets only the oral meaning pair, and only with
// translation. Pronunciation exposure is recorded in every case.
void CDialogueAnalyze::ExposeCode(const CActItem* item, DWORD code, bool shown, bool tooltip, bool translation,
                                  CTime date)
{
    if (shown) {
        SetLexLinksExposure(item, code, CCompetence::EE_LEX_ORTHO, date);
        if (tooltip || translation) {
            SetLexLinksExposure(item, code, CCompetence::CE_LEX, date);
            SetLexLinksExposure(item, code, CCompetence::EE_LEX_SEMAN, date);
            SetLexLinksExposure(item, code, CCompetence::CO_LEX, date);
            SetLexLinksExposure(item, code, CCompetence::EO_LEX_SEMAN, date);
        }
    } else if (translation) {
        SetLexLinksExposure(item, code, CCompetence::CO_LEX, date);
        SetLexLinksExposure(item, code, CCompetence::EO_LEX_SEMAN, date);
    }
    SetLexLinksExposure(item, code, CCompetence::EO_LEX_PRON, date);
}

void CDialogueAnalyze::ExposeQuestion(DWORD lesson, const CActItem* item, const Evt::Base* event, DWORD questionCode,
                                      const Evt::DebutDialogue* start, CTime date)
{
    // The static_cast relies on the event being a QuestionDialogue; both callers pass one obtained
    // by dynamic_cast.
    const auto* question = static_cast<const Evt::QuestionDialogue*>(event);
    const bool tooltip = IsOne(start->_bToolTip.Get()), translation = IsOne(start->_bTradPossible.Get());
    // Offered answers follow _bAffReponses for being shown, while the question itself follows
    // _bAffQetMO.
    const bool answersShown = IsOne(start->_bAffReponses.Get());
    for (int i = 0; i < question->_vIdReponse.GetCount(); ++i) {
        const CAnswerOfSentence answer = FindAnswerOfSentence(lesson, question->_vIdReponse.At(i).Get());
        if (!answer.m_pDialogue) continue;
        // Every part of every offered answer is exposed, whether or not the learner picks it.
        for (BYTE part = 0; part < answer.m_PartCount; ++part)
            ExposeCode(answer.m_pDialogue, answer.m_Code + part * kPartStep, answersShown, tooltip, translation,
                       date);
    }
    ExposeCode(item, questionCode, IsOne(start->_bAffQetMO.Get()), tooltip, translation, date);
}

// Unlike ExposeCode, hidden text with translation gets all four meaning exposures here, not just
// the oral pair. Code 0 records nothing.
void CDialogueAnalyze::ExposeComputerMessage(const CActItem* item, DWORD code, bool shown, bool tooltip,
                                             bool translation, CTime date)
{
    if (code == 0) return;
    if (shown) SetLexLinksExposure(item, code, CCompetence::EE_LEX_ORTHO, date);
    if ((shown && (tooltip || translation)) || (!shown && translation)) {
        SetLexLinksExposure(item, code, CCompetence::CE_LEX, date);
        SetLexLinksExposure(item, code, CCompetence::CO_LEX, date);
        SetLexLinksExposure(item, code, CCompetence::EE_LEX_SEMAN, date);
        SetLexLinksExposure(item, code, CCompetence::EO_LEX_SEMAN, date);
    }
    SetLexLinksExposure(item, code, CCompetence::EO_LEX_PRON, date);
}

void CDialogueAnalyze::SetRecoTest(const CActItem* item, DWORD code, bool reco, BYTE score, CTime date)
{
    // Code 0 names no answer part (an answer the item lacks): it would take every link.
    if (!reco || code == 0) return;
    // Score at or above SpeechRecoLevel records a passing pronunciation test. A score from 2 up to
    // below that level records a failed one, since the last argument is true when the answer was
    // wrong, as AnalyzeComprehension's !right shows. Scores 0 and 1 record nothing: with a level
    // of 5, a score of 3 fails and a score of 1 is ignored.
    if (score >= Parm(CDiagnosisParms::SpeechRecoLevel))
        SetLexLinksTest(item, code, CCompetence::EO_LEX_PRON, date, false);
    else if (score >= 2)
        SetLexLinksTest(item, code, CCompetence::EO_LEX_PRON, date, true);
}

// Events before the first DebutDialogue are skipped, and a later DebutDialogue replaces it. Each
// answer is read against the question of the latest QuestionDialogue, or 0 before any.
bool CDialogueAnalyze::AnalyzeDialogue(DWORD lesson, const CActItem* item, const Events& events,
                                       std::vector<CDoneActivity>& done)
{
    const Evt::DebutDialogue* start = nullptr;
    States states;
    BYTE question = 0;
    bool answered = false, end = false;
    const unsigned recoLevel = Parm(CDiagnosisParms::SpeechRecoLevel);
    for (int i = 0; i < events.GetSize(); ++i) {
        const Evt::Base* event = events[i];
        if (const auto* s = dynamic_cast<const Evt::DebutDialogue*>(event)) {
            start = s;
        } else if (const auto* q = dynamic_cast<const Evt::QuestionDialogue*>(event)) {
            if (!start) continue;
            question = QuestionNumber(item, q->_noQuestion.Get());
            Raise(states, question, 1);
            ExposeQuestion(lesson, item, q, CContexte::MakeQuestionCode(question, 0), start, q->_timestamp);
        } else if (const auto* r = dynamic_cast<const Evt::ReponseDialogue*>(event)) {
            if (!start) continue;
            answered = true;
            const bool reco = IsOne(start->_bReco.Get());
            const BYTE answer = r->_reponse.Get(), score = r->_noteReco.Get();
            // The locution code of the part actually spoken.
            const DWORD code = item->GetLocuCodeLoca(question, answer, r->_partie.Get());
            // Only a recognised answer scoring at least the level wins its question. Without
            // recognition states stay at 1 and end is never set, but then the record stays VIEWED
            // anyway.
            if (reco && score >= recoLevel) {
                Raise(states, question, 4);
                // 255 from GetNextQuestion means the dialogue has no further question, so this
                // answer ends it.
                if (item->GetNextQuestion(question, answer) == 255) end = true;
            }
            SetRecoTest(item, code, reco, score, r->_timestamp);
            // The computer message for the answer is exposed on every answer event, whatever the
            // score.
            ExposeComputerMessage(item, CContexte::MakeComputerMessageCode(answer, question, 0),
                                  IsOne(start->_bAffQetMO.Get()), IsOne(start->_bToolTip.Get()),
                                  IsOne(start->_bTradPossible.Get()), r->_timestamp);
        }
    }
    if (!start) return false;
    CDoneActivity record(item->m_LessonNum, CDiagActTypes::Dialogue,
                         CLessonsData::GetItemNumFromIdV6(start->_noItem.Get(), CDiagActTypes::Dialogue, lesson),
                         CDoneActivity::VIEWED, start->_timestamp);
    // Without recognition the record stays VIEWED. With it, the state is WON only when an answer
    // came, the end was reached and every asked question reached 4. It is LOST when a question
    // fell short, and ABORTED otherwise.
    if (IsOne(start->_bReco.Get())) {
        bool allWon = true;
        for (const auto& [q, state] : states)
            if (state != 4) allWon = false;
        record.m_State = answered && end ? (allWon ? CDoneActivity::WON : CDoneActivity::LOST) : CDoneActivity::ABORTED;
        // Bit 4 marks a run with recognition; SetActivityOptions reads it from the last record.
        record.m_Modes |= 4;
    }
    done.push_back(record);
    return true;
}

bool CDialogueAnalyze::AnalyzeComprehension(DWORD lesson, const CActItem* item, const Events& events,
                                            std::vector<CDoneActivity>& done)
{
    const Evt::DebutDialogue* start = nullptr;
    const Evt::QuestionDialogue* current = nullptr;
    States states;
    BYTE question = 0;
    bool answered = false, end = false;
    // Comprehension is written (CE_LEX) when questions and messages are displayed, and oral
    // (CO_LEX) when they are hidden; this is recomputed at each DebutDialogue.
    CCompetence::TYPE testType = CCompetence::CE_LEX;
    const unsigned recoLevel = Parm(CDiagnosisParms::SpeechRecoLevel);
    for (int i = 0; i < events.GetSize(); ++i) {
        const Evt::Base* event = events[i];
        if (const auto* s = dynamic_cast<const Evt::DebutDialogue*>(event)) {
            start = s;
            testType = s->_bAffQetMO.Get() != 0 ? CCompetence::CE_LEX : CCompetence::CO_LEX;
        } else if (const auto* q = dynamic_cast<const Evt::QuestionDialogue*>(event)) {
            if (!start) continue;
            question = QuestionNumber(item, q->_noQuestion.Get());
            Raise(states, question, 1);
            ExposeQuestion(lesson, item, q, CContexte::MakeQuestionCode(question, 0), start, q->_timestamp);
            current = q;
        } else if (const auto* r = dynamic_cast<const Evt::ReponseDialogue*>(event)) {
            if (!start) continue;
            // answered is set even when the answer is then skipped for having no question yet or
            // too low a recognition score.
            answered = true;
            const bool reco = IsOne(start->_bReco.Get());
            const BYTE score = r->_noteReco.Get();
            if (!current || (reco && score < recoLevel)) continue;
            // An answer number that names none of the answers offered is only remembered.
            const int answerIndex = int(r->_reponse.Get()) - 1;
            if (answerIndex < 0 || answerIndex >= current->_vIdReponse.GetCount()) continue;
            const int before = states[question];
            const CTime date = r->_timestamp;
            const bool right = answerIndex == int(current->_idxBonneRep.Get());
            // Only an answer given while the question is below 3 tests anything, so the first
            // answer to a question decides its tests.
            if (right && before < 3)
                SetLexLinksTest(item, CContexte::MakeQuestionCode(question, 0), testType, date, false);
            const CAnswerOfSentence answer = FindAnswerOfSentence(lesson, current->_vIdReponse.At(answerIndex).Get());
            if (answer.m_pDialogue && before < 3) {
                const bool goodOne = answer.m_pDialogue->IsGoodAnswer(answer.m_Question, answer.m_Answer);
                for (BYTE part = 0; part < answer.m_PartCount; ++part) {
                    // A right answer's parts get passing tests. A wrong pick that is a good answer
                    // in its own dialogue gets failed tests. Any other wrong pick records nothing.
                    if (right || goodOne)
                        SetLexLinksTest(item, answer.m_Code + part * kPartStep, testType, date, !right);
                }
            }
            // A right answer whose next question is 255 ends the dialogue.
            if (right && item->GetNextQuestion(answer.m_Question, answer.m_Answer) == 255) end = true;
            // _partie is 1-based: part 1 tests m_Code, and part 2 tests m_Code + kPartStep.
            if (answer.m_pDialogue)
                SetRecoTest(item, answer.m_Code + (DWORD(r->_partie.Get()) - 1) * kPartStep, reco, score, date);
            // Because Raise runs only while the state is below 3, a question answered wrongly
            // first stays at 3 and can never count as won.
            if (before < 3) Raise(states, question, right ? 4 : 3);
            if (right)
                ExposeComputerMessage(item, CContexte::MakeComputerMessageCode(answer.m_Answer, answer.m_Question, 0),
                                      IsOne(start->_bAffQetMO.Get()), IsOne(start->_bToolTip.Get()),
                                      IsOne(start->_bTradPossible.Get()), date);
        }
    }
    if (!start) return false;
    // The record starts ABORTED and becomes WON or LOST only when an answer came and the end was
    // reached; a win also validates every dialogue link.
    CDoneActivity record(item->m_LessonNum, CDiagActTypes::Dialogue,
                         CLessonsData::GetItemNumFromIdV6(start->_noItem.Get(), CDiagActTypes::Dialogue, lesson),
                         CDoneActivity::ABORTED, start->_timestamp);
    bool allWon = true;
    for (const auto& [q, state] : states)
        if (state != 4) allWon = false;
    if (answered && end) {
        record.m_State = allWon ? CDoneActivity::WON : CDoneActivity::LOST;
        if (allWon) ValidateAllDialogLinks(item, IsOne(start->_bAffReponses.Get()));
    }
    // Bit 1 means the answers were displayed and bit 2 that they were hidden; SetActivityOptions
    // uses these bits to avoid repeating the same mode.
    record.m_Modes = start->_bAffReponses.Get() != 0 ? 1 : 2;
    if (IsOne(start->_bReco.Get())) record.m_Modes |= 4;
    done.push_back(record);
    return true;
}

// Records a GOOD test, dated now, for every lexical link whose learning mode for the chosen
// comprehension type is TEST or BOTH. It does nothing without a profile.
void CDialogueAnalyze::ValidateAllDialogLinks(const CActItem* item, bool answersShown)
{
    if (!m_pProfile) return;
    const DWORD started = GetTickCount();
    const CCompetence::TYPE type = answersShown ? CCompetence::CE_LEX : CCompetence::CO_LEX;
    const CTime now = CTime::GetCurrentTime();
    int mode = CActCompetences::NONE;
    bool first = true;
    DWORD previous = 0;
    for (const CActItem::CLexLink& link : item->m_LexLinks) {
        // The mode is recomputed only when a code differs from the previous link's code above its
        // low 8 bits. For example, 0x1203 followed by 0x12FF reuses the mode, while 0x1303
        // recomputes it.
        if (first || ((link.m_Code ^ previous) & ~DWORD(0xFF)) != 0)
            mode = GetLearningMode(item, nullptr, &link, nullptr, type);
        first = false;
        previous = link.m_Code;
        if (mode == CActCompetences::TEST || mode == CActCompetences::BOTH)
            m_pProfile->SetCompetenceTest(link.m_FN, link.m_Writing, link.m_Sound, type, now, CCompetence::GOOD);
    }
    // Elapsed time is measured with GetTickCount, so the traced figure is in milliseconds.
    if (m_pProbebench)
        RerorovidTrace::TraceFormat(m_pProbebench, "Validation of all dialog links in %dms",
                                    static_cast<int>(GetTickCount() - started));
}

CActCompetences::LEARNING_MODE CDialogueAnalyze::GetLearningMode(const CActItem* item, const CVelmoraParms* settings,
                                                                 const CActItem::CLexLink* lexLink,
                                                                 const CActItem::CGramLink*, CCompetence::TYPE type)
{
    using M = CActCompetences::LEARNING_MODE;
    if (!item || !lexLink) return CActCompetences::NONE;
    const CContexte code(lexLink->m_Code);
    // Only locution (answer) codes and question codes are learnt here; computer messages and any
    // other code give NONE.
    if (code.IsValidComputerMessage()) return CActCompetences::NONE;
    const bool answer = code.IsValidLocution();
    if (!answer && !code.IsValidQuestion()) return CActCompetences::NONE;
    bool valid;  // a locution of a good answer, a reachable question
    if (answer) {
        BYTE q = 0, a = 0, p = 0;
        valid = item->IsLocuPartOfGoodAnswer(lexLink->m_Code, &q, &a, &p);
    } else {
        valid = item->IsReachableQuestion(lexLink->m_Code);
    }
    // Without settings the mode depends only on the competence, on validity and on whether the
    // code is an answer.
    if (!settings) {
        switch (type) {
        case CCompetence::EE_LEX_ORTHO:
        case CCompetence::EE_LEX_SEMAN:
        case CCompetence::EO_LEX_SEMAN: return CActCompetences::EXPOSURE;
        case CCompetence::CE_LEX:
        case CCompetence::CO_LEX: return valid ? CActCompetences::BOTH : CActCompetences::EXPOSURE;
        case CCompetence::EO_LEX_PRON: return answer ? CActCompetences::BOTH : CActCompetences::EXPOSURE;
        default: return CActCompetences::NONE;
        }
    }
    // Each letter is one stored key, read once so the switch below can combine them.
    const bool A = GetBoolKey(settings, KEYb_DisplayLocutionInDlg), Q = GetBoolKey(settings, KEYb_DisplayQAndCM);
    const bool C = GetBoolKey(settings, KEYb_ComprehensiveMode), T = GetBoolKey(settings, KEYb_TooltipTranslation);
    const bool R = GetBoolKey(settings, KEYb_TranslationEnable), W = GetBoolKey(settings, KEYb_WithReco);
    // Answers follow the locution display key, and questions follow the questions-and-messages
    // key.
    const bool S = answer ? A : Q;
    // Outside comprehension mode every link counts as valid.
    const bool V = !C || valid;
    // The switch yields raw values 0 to 3, cast to the enum.
    auto m = [](int v) { return static_cast<M>(v); };
    switch (type) {
    case CCompetence::EE_LEX_ORTHO: return m(S && V ? 1 : 0);
    case CCompetence::EE_LEX_SEMAN: return m(V && S && (T || R) ? 1 : 0);
    case CCompetence::CE_LEX:
        if (!S) return CActCompetences::NONE;
        // In comprehension mode shown text yields 3 with tooltip or translation and 2 without, for
        // valid links. For example, with C on, A on, T off and R on, a valid answer gives 3.
        if (C) return m(!V ? 0 : (T || R ? 3 : 2));
        return m(T || R ? 1 : 0);
    case CCompetence::EO_LEX_PRON:
        if (answer) {
            if (C) return m(!V ? 0 : (W ? 3 : 1));
            return CActCompetences::BOTH;
        }
        return m(V ? 1 : 0);
    case CCompetence::EO_LEX_SEMAN: return m(!V || !(R || (S && T)) ? 0 : 1);
    case CCompetence::CO_LEX:
        if (C) {
            if (!V) return CActCompetences::NONE;
            // Hidden text in comprehension mode yields 3 with translation and 2 without, for valid
            // links.
            if (!S) return m(R ? 3 : 2);
            return m(T || R ? 1 : 0);
        }
        return m(T || R ? 1 : 0);
    default: return CActCompetences::NONE;
    }
}

// The tooltip and translation keys are left untouched.
void CDialogueAnalyze::SetModes(CVelmoraParms* settings, bool answers, bool questions, bool comprehension, bool reco)
{
    SetBoolOption(settings, KEYb_DisplayLocutionInDlg, answers);
    SetBoolOption(settings, KEYb_DisplayQAndCM, questions);
    SetBoolOption(settings, KEYb_ComprehensiveMode, comprehension);
    SetBoolOption(settings, KEYb_WithReco, reco);
}

void CDialogueAnalyze::SetActivityOptions(const CActItem* item, const CDoneActivity* last, const CLevelsToWork* levels,
                                          CVelmoraParms* settings, int* relevant)
{
    if (!item) return;
    // relevant is optional; the local scratch absorbs the writes when it is null.
    int scratch = -1;
    if (!relevant) relevant = &scratch;
    const BYTE level = CLessonsData::GetLessonCDLevel(item->m_LessonNum);
    const int count = last ? last->m_Count : 0;
    const BYTE modes = last ? last->m_Modes : 0;
    BYTE first = 0, lastQuestion = 0;
    item->GetFirstAndLastQuestion(&first, &lastQuestion);
    const bool reachable = item->IsReachableQuestion(first);
    // With no levels every mode reads 0, so recognition and both comprehension modes are off.
    auto mode = [levels](CCompetence::TYPE t) { return levels ? int(levels->GetMode(t)) : 0; };
    // Comprehension modes also need the item's first question to be reachable.
    const bool reco = mode(CCompetence::EO_LEX_PRON) >= 2;
    const bool written = reachable && mode(CCompetence::CE_LEX) >= 2;
    const bool oral = reachable && mode(CCompetence::CO_LEX) >= 2;
    // Counts relevant links under the settings as they currently stand, so it must follow the
    // SetModes it measures.
    auto relevantLinks = [&]() { return m_pEngine ? m_pEngine->GetRelevantLinkCount(item, settings, false) : 0; };

    // The first run of a level-1 lesson always displays everything, without comprehension or
    // recognition.
    if (count == 0 && level == 1) {
        SetModes(settings, true, true, false, false);
        *relevant = 1;
        return;
    }
    // The second level-1 run, or the first at a higher level, prefers recognition when the
    // pronunciation level asks for it.
    if ((count == 1 && level == 1) || (count == 0 && level > 1)) {
        if (reco) {
            SetModes(settings, true, true, false, true);
            *relevant = 1;
            return;
        }
        if (written || oral) {
            // written decides both display flags: true gives written comprehension with text
            // shown, false gives oral comprehension with text hidden.
            SetModes(settings, written, written, true, false);
            const int e = relevantLinks();
            // A zero count leaves *relevant at its previous value.
            if (e != 0) *relevant = e;
            return;
        }
        // This branch does not return, so the steps below may still change these settings.
        SetModes(settings, true, true, false, false);
    }
    int e = 0, f = 0;
    if (written) {
        SetModes(settings, true, true, true, false);
        e = relevantLinks();
        // Written comprehension is kept unless the last run already had bit 1 (answers displayed).
        if (e != 0 && !(modes & 1)) {
            SetBoolOption(settings, KEYb_WithReco, reco);
            *relevant = e;
            return;
        }
    }
    if (oral) {
        SetModes(settings, false, false, true, false);
        f = relevantLinks();
        // Oral comprehension is kept unless the last run already had bit 2 (answers hidden).
        if (f != 0 && !(modes & 2)) {
            SetBoolOption(settings, KEYb_WithReco, reco);
            *relevant = f;
            return;
        }
    }
    SetBoolOption(settings, KEYb_WithReco, reco);
    // Both modes were repeats, so the one with more relevant links wins: e = 5 and f = 3 give
    // written comprehension with 5. e stays 0 when written is off.
    if (e > f) {
        SetBoolOption(settings, KEYb_DisplayLocutionInDlg, true);
        SetBoolOption(settings, KEYb_DisplayQAndCM, true);
        SetBoolOption(settings, KEYb_ComprehensiveMode, true);
        *relevant = e;
    } else if (f != 0) {
        SetBoolOption(settings, KEYb_DisplayLocutionInDlg, false);
        SetBoolOption(settings, KEYb_DisplayQAndCM, false);
        SetBoolOption(settings, KEYb_ComprehensiveMode, true);
        *relevant = f;
    } else {
        // With no comprehension links, plain display is used. It is reported as relevant (1) only
        // when recognition is wanted and the last run lacked bit 4.
        SetBoolOption(settings, KEYb_DisplayLocutionInDlg, true);
        SetBoolOption(settings, KEYb_DisplayQAndCM, true);
        SetBoolOption(settings, KEYb_ComprehensiveMode, false);
        *relevant = reco && !(modes & 4) ? 1 : 0;
    }
}
