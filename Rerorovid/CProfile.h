// The learner profile. Least form: its lexical and grammar parts with the
// recording and rating calls, held in memory (no file).
#pragma once

#include "CLexProfile.h"

// Every call goes to one part: the calls without a suffix and the Lex getter reach m_Lex, while
// the G-suffixed calls and the Gram getter reach m_Gram.
class CProfile {
public:
    // Both parts get the same three pointers; the profile keeps none of them itself.
    void Init(const CDiagnosisParms* parms, const CTTBDetailedData* detailed, CSyntheticProfile* synthetic)
    {
        m_Lex.Init(parms, detailed, synthetic);
        m_Gram.Init(parms, detailed, synthetic);
    }

    // Lexical results are keyed by fn with a writing form and a sound form; the grammar calls
    // below key them by subpoint and keyword instead.
    void SetCompetenceTest(WORD fn, WORD writingForm, WORD soundForm, CCompetence::TYPE type, CTime date,
                           CCompetence::TST_RESULT result)
    {
        m_Lex.SetCompetenceTest(fn, writingForm, soundForm, type, date, result);
    }
    void SetCompetenceExposure(WORD fn, WORD writingForm, WORD soundForm, CCompetence::TYPE type, CTime date)
    {
        m_Lex.SetCompetenceExposure(fn, writingForm, soundForm, type, date);
    }
    void SetCompetenceTestG(DWORD subpoint, BYTE keyword, CCompetence::TYPE type, CTime date,
                            CCompetence::TST_RESULT result)
    {
        m_Gram.SetCompetenceTest(subpoint, keyword, type, date, result);
    }
    void SetCompetenceExposureG(DWORD subpoint, BYTE keyword, CCompetence::TYPE type, CTime date)
    {
        m_Gram.SetCompetenceExposure(subpoint, keyword, type, date);
    }

    const CLexProfile::CForms* GetLexComptcPt(WORD fn) const { return m_Lex.GetComptcPt(fn); }
    const CGramProfile::CKeywords* GetGramComptcPt(DWORD subpoint) const { return m_Gram.GetComptcPt(subpoint); }
    // toExpose and toTest are outputs filled by the lexical part; forms is a pointer of the kind
    // GetLexComptcPt returns.
    CLexProfile::FN_STATUS GetFNStatusFor1Comptc(WORD fn, const CLexProfile::CForms* forms, WORD testable,
                                                 CTime date, CCompetence::TYPE type, bool& toExpose,
                                                 bool& toTest) const
    {
        return m_Lex.GetFNStatusFor1Comptc(fn, forms, testable, date, type, toExpose, toTest);
    }
    CGramProfile::SP_STATUS GetSPStatusFor1Comptc(DWORD subpoint, const CGramProfile::CKeywords* keywords,
                                                  WORD testable, CTime date, CCompetence::TYPE type,
                                                  bool& toExpose, bool& toTest) const
    {
        return m_Gram.GetSPStatusFor1Comptc(subpoint, keywords, testable, date, type, toExpose, toTest);
    }

private:
    CLexProfile m_Lex;
    CGramProfile m_Gram;
};
