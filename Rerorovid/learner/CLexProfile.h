// The learner's competence records per item: lexical (FN, form, type) and
// grammatical (sub-point, keyword, type), with the rating of a whole item.
#pragma once

#include "Export.h"

#include <set>
#include <vector>

#include "CArchive.h"
#include "CCompetence.h"
#include "CMapSer.h"
#include "CTime.h"
#include "Types.h"

class CDiagnosisParms;
class CRatingCounts;
class CTTBDetailedData;

using CTypeCompetences = CMapSer<CCompetence::TYPE, CCompetence>;

class VELMORA_EXPORT CLexProfile {
public:
    enum FN_STATUS : int { FN_UNDECIDED = 0, FN_BAD = 1, FN_GOOD = 2 };
    static constexpr WORD kNoFN = 0xFFFF;

    using CForms = CMapSer<WORD, CTypeCompetences>;
    using CRecords = CMapSer<WORD, CForms>;

    void Init(const CDiagnosisParms* parms, const CTTBDetailedData* detailed, CRatingCounts* synthetic);
    // Stores the records as CRecords::Serialize does, from the bytes kept of
    // each FN not changed since the last store; loads them.
    void Serialize(CArchive& ar);
    void RemoveAll()
    {
        m_Records.clear();
        m_StoredWhole = false;
    }

    const CForms* GetComptcPt(WORD fn) const;
    // The record of the form the type selects, or the shared empty record.
    const CCompetence& GetCompetence(const CForms* forms, WORD writingForm, WORD soundForm,
                                     CCompetence::TYPE type) const;
    void SetCompetenceTest(WORD fn, WORD writingForm, WORD soundForm, CCompetence::TYPE type, CTime date,
                           CCompetence::TST_RESULT result);
    void SetCompetenceExposure(WORD fn, WORD writingForm, WORD soundForm, CCompetence::TYPE type, CTime date);
    FN_STATUS GetFNStatusFor1Comptc(WORD fn, const CForms* forms, WORD testable, CTime date, CCompetence::TYPE type,
                                    bool& toExpose, bool& toTest) const;

    const CRecords& GetRecords() const { return m_Records; }

private:
    template <typename Change>
    void Record(WORD fn, WORD form, CCompetence::TYPE type, CTime date, Change change);

    CRecords m_Records;
    // The stored bytes of the records (each FN's key and forms, in key order,
    // without the count), kept from one store to the next: the whole profile
    // is saved after every activity, which changes few FNs. m_StoredFNs and
    // m_StoredEnds give each FN's place in m_Stored; the FNs changed since are
    // stored again. Without m_StoredWhole (after a load or a removal) every FN is.
    std::vector<BYTE> m_Stored;
    std::vector<WORD> m_StoredFNs;
    std::vector<size_t> m_StoredEnds;
    std::set<WORD> m_Changed;
    bool m_StoredWhole = false;
    CCompetence m_Empty;
    const CDiagnosisParms* m_pParms = nullptr;
    const CTTBDetailedData* m_pDetailed = nullptr;
    CRatingCounts* m_pSynthetic = nullptr;
};

class VELMORA_EXPORT CGramProfile {
public:
    enum SP_STATUS : int { SP_UNDECIDED = 0, SP_BAD = 1, SP_GOOD = 2 };

    using CKeywords = CMapSer<DWORD, CTypeCompetences>;
    using CRecords = CMapSer<DWORD, CKeywords>;

    void Init(const CDiagnosisParms* parms, const CTTBDetailedData* detailed, CRatingCounts* synthetic);
    void Serialize(CArchive& ar) { m_Records.Serialize(ar); }
    void RemoveAll() { m_Records.clear(); }

    const CKeywords* GetComptcPt(DWORD subpoint) const;
    const CCompetence& GetCompetence(const CKeywords* keywords, BYTE keyword, CCompetence::TYPE type) const;
    void SetCompetenceTest(DWORD subpoint, BYTE keyword, CCompetence::TYPE type, CTime date,
                           CCompetence::TST_RESULT result);
    void SetCompetenceExposure(DWORD subpoint, BYTE keyword, CCompetence::TYPE type, CTime date);
    SP_STATUS GetSPStatusFor1Comptc(DWORD subpoint, const CKeywords* keywords, WORD testable, CTime date,
                                    CCompetence::TYPE type, bool& toExpose, bool& toTest) const;

    const CRecords& GetRecords() const { return m_Records; }

private:
    template <typename Change>
    void Record(DWORD subpoint, BYTE keyword, CCompetence::TYPE type, CTime date, Change change);

    CRecords m_Records;
    CCompetence m_Empty;
    const CDiagnosisParms* m_pParms = nullptr;
    const CTTBDetailedData* m_pDetailed = nullptr;
    CRatingCounts* m_pSynthetic = nullptr;
};
