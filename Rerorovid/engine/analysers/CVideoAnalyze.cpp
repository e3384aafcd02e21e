/*
 * Records one viewed activity per video paragraph event and exposes the learner to that
 * paragraph's words, dated by the most recent start event. Written exposures need subtitles, oral
 * ones do not, and help (the tooltip or a possible translation) adds meaning and comprehension.
 * GetLearningMode gives the same rules from settings, falling back to GetDefaultLearningMode
 * without them.
 */
#include "CVideoAnalyze.h"

#include "CContexte.h"
#include "CDoneActivity.h"
#include "CVelmoraParms.h"
#include "Evt.h"
#include "VelmoraKeys.h"

bool CVideoAnalyze::AnalyzeEvents(DWORD lesson, const Events& events, std::vector<CDoneActivity>& done)
{
    // Paragraphs before any start are ignored, and each start replaces the previous one.
    const Evt::DebutVideo* start = nullptr;
    bool result = false;
    for (int i = 0; i < events.GetSize(); ++i) {
        if (const auto* s = dynamic_cast<const Evt::DebutVideo*>(events[i])) {
            start = s;
            continue;
        }
        const auto* paragraph = dynamic_cast<const Evt::ParagrapheVideo*>(events[i]);
        if (!paragraph || !start) continue;
        result = true;
        const BYTE number = paragraph->_no.Get();
        const CTime date = start->_timestamp;
        // The record is pushed before the item lookup, so it stays in done even when the method
        // then returns false.
        done.push_back(CDoneActivity(lesson, CDiagActTypes::Video, number, CDoneActivity::VIEWED, date));
        const CActItem* item = GetItem(lesson, CDiagActTypes::Video, number);
        if (!item) return false;
        const DWORD code = CContexte::MakeVideoCode(number, 0);
        const bool subtitles = start->_bAffSousTitres.Get() != 0;
        const bool help = start->_bToolTip.Get() != 0 || start->_bTradPossible.Get() != 0;
        if (subtitles) {
            SetLexLinksExposure(item, code, CCompetence::EE_LEX_ORTHO, date);
            if (help) {
                SetLexLinksExposure(item, code, CCompetence::EE_LEX_SEMAN, date);
                SetLexLinksExposure(item, code, CCompetence::CE_LEX, date);
            }
        }
        // Pronunciation is exposed whether or not subtitles are shown.
        SetLexLinksExposure(item, code, CCompetence::EO_LEX_PRON, date);
        if (help) {
            SetLexLinksExposure(item, code, CCompetence::EO_LEX_SEMAN, date);
            SetLexLinksExposure(item, code, CCompetence::CO_LEX, date);
        }
    }
    return result;
}

CActCompetences::LEARNING_MODE CVideoAnalyze::GetLearningMode(const CActItem* item, const CVelmoraParms* settings,
                                                              const CActItem::CLexLink*, const CActItem::CGramLink*,
                                                              CCompetence::TYPE type)
{
    if (!item) return CActCompetences::NONE;
    if (!settings) return GetDefaultLearningMode(item->m_Type, type);
    const bool U = GetBoolKey(settings, KEYb_VideoDisplaySubtitles), T = GetBoolKey(settings, KEYb_TooltipTranslation);
    const bool R = GetBoolKey(settings, KEYb_TranslationEnable);
    // Each mode is built as 0 or 1 and cast to LEARNING_MODE.
    int mode = 0;
    switch (type) {
    case CCompetence::EE_LEX_ORTHO: mode = U ? 1 : 0; break;
    case CCompetence::EE_LEX_SEMAN:
    case CCompetence::CE_LEX: mode = !U ? 0 : (R ? 1 : (T ? 1 : 0)); break;
    case CCompetence::EO_LEX_PRON: mode = 1; break;
    case CCompetence::EO_LEX_SEMAN:
    // Translation alone gives the oral meaning; for example, no subtitles with translation on is
    // 1, and no subtitles without it is 0.
    case CCompetence::CO_LEX: mode = R ? 1 : (!U ? 0 : (T ? 1 : 0)); break;
    default: break;
    }
    return static_cast<CActCompetences::LEARNING_MODE>(mode);
}
