// The engine's relevance of links and its destinations.
#include <map>
#include <set>
#include <vector>

#include "CActItem.h"
#include "CDestination.h"
#include "CDiagnosis.h"
#include "CGloV6.h"
#include "CGramV6.h"
#include "CLessonsData.h"
#include "CTestableData.h"
#include "CTraceSink.h"
#include "CVelmoraParms.h"
#include "Clock.h"
#include "VelmoraKeys.h"

namespace {

// The need of a competence record under the mode still needed (levels) and
// the activity's mode: 2 a test, 1 an exposure.
int Need(int levelsMode, int mode, const CCompetence& record, CTime now)
{
    int need = 0;
    // Bit 2 (test) is set only when the levels still need testing, the activity can test and the
    // record's test need is 2. Example: levelsMode 3, mode 2 and a test need of 2 give 2.
    if ((levelsMode & 2) && (mode & 2) && record.GetTestNeed(now) == 2) need = 2;
    // Bit 1 (exposure) is added on the same terms, so the result runs from 0 to 3. With both needs
    // met it is 3.
    if ((levelsMode & 1) && (mode & 1) && record.GetExpoNeed() == 2) need |= 1;
    return need;
}

}  // namespace

int CDiagnosis::GetRelevantLinkCount(const CActItem* item, const CVelmoraParms* settings, bool trace)
{
    if (!item) return 0;
    // While the settings ask for recognition, an item of one of these three types that does not
    // support recognition counts no link at all. With null settings this check is skipped.
    if ((item->m_Type == CDiagActTypes::WordOrder || item->m_Type == CDiagActTypes::RightWord ||
         item->m_Type == CDiagActTypes::PictureAndWord) &&
        !item->SpeechRecoSupported() && settings && CActivityAnalysis::GetBoolKey(settings, KEYb_WithReco))
        return 0;
    // Lexical and grammar links are counted alike, each through its own relevance test with the
    // same settings and trace flag.
    int count = 0;
    for (const CActItem::CLexLink& link : item->m_LexLinks)
        if (IsLexLinkRelevant(item, settings, &link, trace)) ++count;
    for (const CActItem::CGramLink& link : item->m_GramLinks)
        if (IsGramLinkRelevant(item, settings, &link, trace)) ++count;
    // The summary line is written when a trace sink is set and either the caller asks for it or
    // the trace level parameter is 3.
    if (m_pProbebench && (trace || m_Parms.GetVal(CDiagnosisParms::TraceLevel) == 3))
        RerorovidTrace::TraceFormat(m_pProbebench, "Item: %d, Nb Links relevants/total = %d/%d", int(item->m_ItemNum),
                                    count, int(item->GetLexAndGramLinkCount()));
    return count;
}

bool CDiagnosis::IsLexLinkRelevant(const CActItem* item, const CVelmoraParms* settings, const CActItem::CLexLink* link,
                                   bool trace)
{
    // Only links whose FN belongs to the matching goal can count.
    if (!item || !link || m_MatchingGoal.m_FNs.count(link->m_FN) == 0) return false;
    // Level stays 0 when there are no lessons, no glossary or no glossary entry. The link then
    // fits only competence types whose range starts at 0.
    BYTE level = 0;
    if (CGloV6* glossary = m_pLessons ? m_pLessons->GetGloV6Ptr() : nullptr) {
        CGloFN record(link->m_FN);
        if (glossary->GetFN(link->m_FN, record)) level = record.m_bLevel;
    }
    const CLexProfile::CForms* forms = m_Profile.GetLexComptcPt(link->m_FN);
    const CTime now = CTime::GetCurrentTime();
    const CTTBDetailedData& detailed = m_MatchingGoal.m_DetailedData;
    // Tries each lexical competence type in enum order. The first type that passes every filter
    // makes the link relevant, and later types are not looked at.
    for (int t = CCompetence::EE_LEX_ORTHO; t <= CCompetence::CO_LEX; ++t) {
        const auto type = static_cast<CCompetence::TYPE>(t);
        const CLevelsToWork::CLevels* levels = m_LevelsToWork.Find(type);
        // A type is skipped when it is not in the levels to work or when its range [m_Level,
        // m_NextLevel] does not hold the link's level.
        if (!levels || level < levels->m_Level || level > levels->m_NextLevel) continue;
        // Types with a value below 3 are judged on the written form, the others on the sound form.
        const WORD form = t < 3 ? link->m_Writing : link->m_Sound;
        // The goal's detailed data must hold a record for this FN, form and type.
        if (!detailed.HasLexRecord(link->m_FN, form, &type)) continue;
        // The activity's learning mode for this link and type. NONE means the item does not work
        // this competence.
        const int mode = m_Analysis.GetLearningMode(item, settings, link, nullptr, type);
        if (mode == CActCompetences::NONE) continue;
        const CCompetence& record = m_Profile.GetCompetence(forms, link->m_Writing, link->m_Sound, type);
        // A competence whose result is 2 at the current time is skipped.
        if (record.GetResult(now) == 2) continue;
        const int need = Need(levels->m_Mode, mode, record, now);
        // A need of exposure only does not make a link relevant in a testing activity.
        if (need == 0 || (need == 1 && CDiagActTypes::IsTesting(item->m_Type))) continue;
        bool toExpose = false, toTest = false;
        // With profile forms present, an FN already rated FN_GOOD for this type is skipped; the
        // rating is made against the goal's count of records for it. Without forms this check is
        // dropped.
        if (forms && m_Profile.GetFNStatusFor1Comptc(link->m_FN, forms, detailed.CountLexRecords(link->m_FN, type), now,
                                                     type, toExpose, toTest) == CLexProfile::FN_GOOD)
            continue;
        // The expected-work trace gets the need as learning mode, with the link's level and code.
        if (trace && m_pProbebench && m_Parms.GetVal(CDiagnosisParms::ExpectedWorkListActive) != 0)
            RerorovidTrace::TraceExpectedWork(m_pProbebench, link->m_FN, link->m_Writing, link->m_Sound,
                                              static_cast<CActCompetences::LEARNING_MODE>(need), level, link->m_Code,
                                              type);
        return true;
    }
    return false;
}

bool CDiagnosis::IsGramLinkRelevant(const CActItem* item, const CVelmoraParms* settings,
                                    const CActItem::CGramLink* link, bool trace)
{
    if (!item || !link) return false;
    // The gram ID packs the subpoint and the keyword: 12345 gives subpoint 123 here and keyword 45
    // below.
    const DWORD point = link->m_GramID / 100;
    // Only subpoints of the matching goal can count.
    if (m_MatchingGoal.m_SPs.count(point) == 0) return false;
    BYTE level = 0;
    // As for lexical links, the level stays 0 when no grammar entry is found.
    if (CGramV6* grammar = m_pLessons ? m_pLessons->GetGramV6Ptr() : nullptr) {
        CGramSubpoint record(point);
        if (grammar->GetSubpoint(point, record)) level = record.m_bLevel;
    }
    const CGramProfile::CKeywords* keywords = m_Profile.GetGramComptcPt(point);
    const CTime now = CTime::GetCurrentTime();
    const CTTBDetailedData& detailed = m_MatchingGoal.m_DetailedData;
    // Same filters as for lexical links, over the grammar competence types. The first type passing
    // all of them returns true.
    for (int t = CCompetence::EE_GRAM; t <= CCompetence::CO_GRAM; ++t) {
        const auto type = static_cast<CCompetence::TYPE>(t);
        const CLevelsToWork::CLevels* levels = m_LevelsToWork.Find(type);
        if (!levels || level < levels->m_Level || level > levels->m_NextLevel) continue;
        // The detailed record is looked up by the full gram ID, not by the subpoint.
        if (!detailed.HasGramRecord(link->m_GramID, &type)) continue;
        const int mode = m_Analysis.GetLearningMode(item, settings, nullptr, link, type);
        if (mode == CActCompetences::NONE) continue;
        // The keyword index is the last two decimal digits of the gram ID.
        const CCompetence& record =
            m_Profile.GetGramCompetence(keywords, static_cast<BYTE>(link->m_GramID % 100), type);
        if (record.GetResult(now) == 2) continue;
        const int need = Need(levels->m_Mode, mode, record, now);
        if (need == 0 || (need == 1 && CDiagActTypes::IsTesting(item->m_Type))) continue;
        bool toExpose = false, toTest = false;
        // A subpoint rated SP_GOOD for this type is skipped when keywords are present.
        if (keywords && m_Profile.GetSPStatusFor1Comptc(point, keywords, detailed.CountGramRecords(point, type), now,
                                                        type, toExpose, toTest) == CGramProfile::SP_GOOD)
            continue;
        if (trace && m_pProbebench && m_Parms.GetVal(CDiagnosisParms::ExpectedWorkListActive) != 0)
            RerorovidTrace::TraceExpectedWork(m_pProbebench, point, link->m_GramID, link->m_GramID,
                                              static_cast<CActCompetences::LEARNING_MODE>(need), level, link->m_Code,
                                              type);
        return true;
    }
    return false;
}

bool CDiagnosis::SetDestination(const CActItem* item, int stateBound, BYTE maxDone, CDestination* destination,
                                CVelmoraParms* settings)
{
    // A null item or destination leaves the destination untouched.
    if (!item || !destination) return false;
    // Lieu and text are reset before the per-type branch, so each branch only sets numbers.
    destination->m_Lieu = CDiagActTypes::GetLieu(item->m_Type);
    destination->m_Text.Empty();
    switch (item->m_Type) {
    case CDiagActTypes::Dialogue: return SetDialogueDestination(item, destination, settings);
    case CDiagActTypes::WordPronunciation: return SetWordPronDestination(item, destination);
    case CDiagActTypes::Glossary:
    case CDiagActTypes::Grammar:
    case CDiagActTypes::Conjugation:
    case CDiagActTypes::VerbConjugation:
        // These reference activities point at the item number and at the resource id of the item's
        // lesson.
        destination->m_Number = item->m_ItemNum;
        destination->m_Number2 = static_cast<LONG>(CLessonsData::GetResourceLessonIdV6(item->m_LessonNum));
        return true;
    // Cross words build a list of items rather than a single target. stateBound and maxDone are
    // used only here.
    case CDiagActTypes::CrossWords: return BuildCrossWordList(item, stateBound, maxDone, destination, settings);
    // Every other type points at its exercise id.
    default: destination->m_Number = static_cast<LONG>(CLessonsData::GetExerciseIdV6(item)); return true;
    }
}

bool CDiagnosis::SetDialogueDestination(const CActItem* item, CDestination* destination, CVelmoraParms* settings)
{
    // The work list is cleared first. A call with null input still returns true, with the list
    // empty.
    m_DialogueWorkList.clear();
    if (!item || !destination) return true;
    destination->m_Number = static_cast<LONG>(CLessonsData::GetExerciseIdV6(item));
    // Without comprehensive mode the destination holds only the exercise id, and m_Number3 is left
    // as it was.
    if (!CActivityAnalysis::GetBoolKey(settings, KEYb_ComprehensiveMode)) return true;
    BYTE first = 0, last = 0;
    item->GetFirstAndLastQuestion(&first, &last);
    // Relevant links per (question index << 8 | answer).
    std::map<WORD, int> counts;
    for (const CActItem::CLexLink& link : item->m_LexLinks) {
        // Only relevant links whose code has 3 in its top three bits are counted.
        if ((link.m_Code >> 29) != 3 || !IsLexLinkRelevant(item, settings, &link, false)) continue;
        BYTE question = 0, answer = 0, part = 0;
        item->IsLocuPartOfGoodAnswer(link.m_Code, &question, &answer, &part);
        // The question index used is bits 8 to 13 of the link's code. The answer comes from the
        // call above.
        question = static_cast<BYTE>((link.m_Code >> 8) & 0x3F);
        // Questions are renumbered from 1 at the item's first question: with first 4, code
        // question 5 and answer 2 the key is 0x0202. The BYTE cast keeps the difference within 8
        // bits.
        ++counts[static_cast<WORD>((BYTE(question - first + 1) << 8) | answer)];
    }
    // Without dialog add-info the work list stays empty and m_Number3 becomes 0.
    const auto* dialog = dynamic_cast<const CActItem::CAddInfoDialog*>(item->GetAddInfo());
    if (dialog) {
        for (size_t i = 0; i < dialog->m_Questions.size(); ++i) {
            const BYTE number = dialog->m_Questions[i].m_Number;
            const size_t answers = dialog->m_Questions[i].m_Answers.size();
            // The add-info's i-th question, counted from 1, is matched against the renumbered
            // question of the counts.
            const WORD index = static_cast<WORD>((i + 1) << 8);
            // An answer with no key in the map counts 0 relevant links.
            auto count = [&](size_t a) {
                auto it = counts.find(static_cast<WORD>(index | a));
                return it == counts.end() ? 0 : it->second;
            };
            // Answer numbers start at 1 and stop at 255 to fit in a BYTE.
            for (size_t d = 1; d <= answers && d < 256; ++d) {
                if (!item->IsGoodAnswer(number, BYTE(d))) continue;
                const BYTE next = item->GetNextQuestion(number, BYTE(d));
                bool keep = true;
                // A good answer is dropped when another good answer leading to the same next
                // question has strictly more relevant links; ties keep both. Example: good answers
                // 1 and 2 both lead to question 7 with counts 0 and 3, so only answer 2 is kept.
                for (size_t j = 1; j <= answers && j < 256 && keep; ++j)
                    if (j != d && item->IsGoodAnswer(number, BYTE(j)) && count(j) > count(d) &&
                        item->GetNextQuestion(number, BYTE(j)) == next)
                        keep = false;
                // Entries use the same position << 8 | answer form as the counts keys.
                if (keep) m_DialogueWorkList.push_back(static_cast<WORD>(index | d));
            }
        }
    }
    // m_Number3 tells how many answers the work list holds.
    destination->m_Number3 = static_cast<LONG>(m_DialogueWorkList.size());
    return true;
}

bool CDiagnosis::SetWordPronDestination(const CActItem* item, CDestination* destination)
{
    if (!item || !destination) return false;
    for (const CActItem::CLexLink& link : item->m_LexLinks) {
        // Relevance here is judged with null settings.
        if (!IsLexLinkRelevant(item, nullptr, &link, false)) continue;
        // The first relevant lexical link gives sound, writing and FN. When no link is relevant
        // the call returns false and the numbers stay unset.
        destination->m_Number = link.m_Sound;
        destination->m_Number2 = link.m_Writing;
        destination->m_Number3 = link.m_FN;
        return true;
    }
    return false;
}

bool CDiagnosis::BuildCrossWordList(const CActItem* item, int stateBound, BYTE maxDone, CDestination* destination,
                                    CVelmoraParms* settings)
{
    // The list is rebuilt from scratch on each call.
    m_CrossWordList.clear();
    if (!item || !destination || !m_pLessons) return false;
    // Start time, kept for the trace of how long the search took.
    const DWORD started = GetTickCount();
    // Both passes stop once the list reaches this size.
    const size_t target = m_Parms.GetVal(CDiagnosisParms::ListSizeMinForCrossWord);
    int relevant = 0;
    const int grid = CActivityAnalysis::GetIntKey(settings, KEYi_CrossWordDim);
    const bool audio = CActivityAnalysis::GetBoolKey(settings, KEYb_CrossWordAudio);
    // Looks up a report record's item in its lesson, giving null when the lesson no longer has it.
    auto find = [this](const CDoneActivity& record) {
        const CActItem* found = nullptr;
        WORD next = 0;
        m_pLessons->GetActivityItem(record.m_Lesson, CDiagActTypes::CrossWords, record.m_Item, &found, &next);
        return found;
    };
    // A candidate fits when its word length runs from 2 up to the grid dimension and, when audio
    // is asked for, it has sound.
    auto fits = [grid, audio](const CActItem* candidate) {
        BYTE length = 255;
        bool sound = false;
        candidate->GetCrossWordInfo(&length, &sound);
        return length >= 2 && length <= grid && (!audio || sound);
    };
    std::set<WORD> remembered;
    const CDiagActTypes::ID type = CDiagActTypes::CrossWords;
    const DWORD own = item->m_LessonNum;
    // The walk ends back at the own lesson; the bound keeps a set that never
    // leads back from turning for ever.
    size_t bound = 1;
    // The set's order, worked out once for the walk.
    std::vector<DWORD> order;
    // bound is 1 plus the number of lessons in the set, so the walk visits at most that many
    // lessons even if WrapAround never returns to the own lesson. Without testable data it stays
    // 1.
    if (m_pTestable) {
        if (const CTTBLessonSetData* set = m_pTestable->GetLessonSetData(m_LessonSetID)) bound += set->m_LessonNums.size();
        m_pTestable->GetLessonOrder(m_LessonSetID, &order);
    }
    DWORD lesson = own;
    // First pass: starting at the own lesson and following the set's order, gathers items that
    // still have relevant links until the target is reached.
    for (size_t step = 0; step < bound && m_CrossWordList.size() < target; ++step) {
        // Lessons the report has not scanned are passed over.
        if (m_Report.IsLessonScanned(lesson)) {
            CActReport::Position pos, next;
            bool has = m_Report.GetFirstRecord(lesson, type, pos);
            while (has && m_CrossWordList.size() < target) {
                const CDoneActivity record = *pos;
                // The first record above stateBound or without relevant links ends this lesson.
                // When records are kept in CDoneActivity::operator< order, every later record
                // would fail too.
                if (record.m_State > stateBound || record.m_RelLinkCount == 0) break;
                // Items done maxDone times or more are skipped.
                if (record.m_Count >= maxDone) {
                    has = m_Report.GetNextRecord(lesson, type, pos, next);
                    pos = next;
                    continue;
                }
                const CActItem* candidate = find(record);
                // A record whose item cannot be found is removed from the report, and RemoveRecord
                // gives the next position.
                if (!candidate) {
                    has = m_Report.RemoveRecord(lesson, type, pos, next);
                    pos = next;
                    continue;
                }
                // The position is kept for the update below, because pos moves on before the
                // candidate is judged.
                const CActReport::Position here = pos;
                has = m_Report.GetNextRecord(lesson, type, pos, next);
                pos = next;
                if (!fits(candidate)) continue;
                // An item relevant under the activity's settings is taken. It is also remembered,
                // so the second pass does not add it again.
                if (GetRelevantLinkCount(candidate, settings, false) > 0) {
                    m_CrossWordList.push_back(record.m_Item);
                    remembered.insert(record.m_Item);
                    ++relevant;
                    continue;
                }
                // Otherwise the links are counted again without settings. A nonzero count equal to
                // the stored one leaves the record as it is; any other count rewrites the record's
                // link counts. Example: stored 4 and a recount of 0 store 0.
                const int g = GetRelevantLinkCount(candidate, nullptr, false);
                if (g != 0 && g == record.m_RelLinkCount) continue;
                CDoneActivity update = record;
                update.m_RelLinkCount = static_cast<WORD>(g);
                update.m_LinkCount = candidate->GetLexAndGramLinkCount();
                m_Report.UpdateRecord(&*here, update, false, true);
            }
        }
        // Without testable data only the own lesson is searched.
        if (!m_pTestable) break;
        lesson = CTestableData::WrapAround(order, lesson);
        // The walk ends when it comes back to the own lesson or when WrapAround returns
        // 0xFFFFFFFF.
        if (lesson == own || lesson == 0xFFFFFFFF) break;
    }
    // Fewer than 3 relevant items make no cross word: the list is emptied and false is returned.
    if (relevant < 3) {
        m_CrossWordList.clear();
        return false;
    }
    // Second pass: fills up from the own lesson alone with items that fit and are under maxDone,
    // whatever their state or relevance, skipping those already taken.
    CActReport::Position pos, next;
    bool has = m_Report.GetFirstRecord(own, type, pos);
    while (has && m_CrossWordList.size() < target) {
        const CDoneActivity record = *pos;
        const CActItem* candidate = find(record);
        if (!candidate) {
            has = m_Report.RemoveRecord(own, type, pos, next);
            pos = next;
            continue;
        }
        has = m_Report.GetNextRecord(own, type, pos, next);
        pos = next;
        if (remembered.count(record.m_Item) || record.m_Count >= maxDone || !fits(candidate)) continue;
        m_CrossWordList.push_back(record.m_Item);
    }
    const size_t size = m_CrossWordList.size();
    // Success needs a full list, or at least one item once maxDone exceeds the
    // MaxDoneCountForOneWordX parameter. Example: target 10, 6 items, maxDone 5 and parameter 3
    // succeed; with parameter 5 they fail.
    if (size >= target || (size >= 1 && maxDone > m_Parms.GetVal(CDiagnosisParms::MaxDoneCountForOneWordX))) {
        // m_Number2 is the list size and m_Number3 the number of relevant items, which stand first
        // in the list.
        destination->m_Number = 0;
        destination->m_Number2 = static_cast<LONG>(size);
        destination->m_Number3 = relevant;
        RerorovidTrace::TraceFormat(m_pProbebench, "CrossWords, rel. word count:%d, found in %dms", relevant,
                                    static_cast<int>(GetTickCount() - started));
        return true;
    }
    return false;
}
