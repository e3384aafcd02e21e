// The learner profile: the lexical and grammar records of one learner, kept in
// "Profile.dgn" in the learner's diagnosis folder, taken over once from the
// older "profiles\*.pfl" layout when that file is missing.
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CCompetence.h"
#include "CLexProfile.h"
#include "CString.h"
#include "CTime.h"
#include "Types.h"

class CDiagnosisParms;
class CProbebenchInt;
class CRatingCounts;
class CSaveFile;
class CTTBDetailedData;

class VELMORA_EXPORT CProfile {
public:
    static const char* const FILE_NAME;  // "Profile.dgn"
    static constexpr LONG VERSION = 4;

    CProfile() = default;
    CProfile(const CProfile&) = default;
    CProfile& operator=(const CProfile&) = default;
    ~CProfile() = default;

    // Binds both parts; needed before the first test or exposure.
    void Init(const CDiagnosisParms* parms, const CTTBDetailedData* detailed, CRatingCounts* synthetic);
    // Binds (null unbinds) the trace harness.
    void SetProbebenchInt(CProbebenchInt* harness) { m_pProbebench = harness; }

    // Reads folder + "Profile.dgn", or once the newest older-layout profile.
    // A missing file, or one of version 1 or 2, is true with the profile as it
    // was; another version, a damaged or unreadable file false (the cause set;
    // the parts read before the damage stay). A profile
    // taken over is saved as Profile.dgn at once; with takenOver, Load writes
    // nothing and sets *takenOver instead, for the caller to Save.
    bool Load(CString folder, bool* takenOver = nullptr);
    // Writes folder + "Profile.dgn" whole in version 4; false on any failure
    // (the old file then unchanged, the last error set) and when no folder is set.
    [[nodiscard]] bool Save();
    // Writes what Save writes into save, left open for the caller to commit
    // with the other files of one step (CommitTogether); false as Save.
    [[nodiscard]] bool WriteSave(CSaveFile& save);
    // Empties both parts and deletes the file; the folder stays.
    void ResetAndRemoveFile();
    bool IsEmpty() const;

    void SetCompetenceTest(WORD fn, WORD writingForm, WORD soundForm, CCompetence::TYPE type, CTime date,
                           CCompetence::TST_RESULT result);
    void SetCompetenceExposure(WORD fn, WORD writingForm, WORD soundForm, CCompetence::TYPE type, CTime date);
    void SetCompetenceTestG(DWORD subpoint, BYTE keyword, CCompetence::TYPE type, CTime date,
                            CCompetence::TST_RESULT result);
    void SetCompetenceExposureG(DWORD subpoint, BYTE keyword, CCompetence::TYPE type, CTime date);

    const CCompetence& GetCompetence(WORD fn, WORD writingForm, WORD soundForm, CCompetence::TYPE type) const;
    const CCompetence& GetCompetence(const CLexProfile::CForms* forms, WORD writingForm, WORD soundForm,
                                     CCompetence::TYPE type) const
    {
        return m_Lex.GetCompetence(forms, writingForm, soundForm, type);
    }
    const CCompetence& GetGramCompetence(const CGramProfile::CKeywords* keywords, BYTE keyword,
                                         CCompetence::TYPE type) const
    {
        return m_Gram.GetCompetence(keywords, keyword, type);
    }
    const CLexProfile::CForms* GetLexComptcPt(WORD fn) const { return m_Lex.GetComptcPt(fn); }
    const CGramProfile::CKeywords* GetGramComptcPt(DWORD subpoint) const { return m_Gram.GetComptcPt(subpoint); }
    CLexProfile::FN_STATUS GetFNStatusFor1Comptc(WORD fn, const CLexProfile::CForms* forms, WORD testable, CTime date,
                                                 CCompetence::TYPE type, bool& toExpose, bool& toTest) const
    {
        return m_Lex.GetFNStatusFor1Comptc(fn, forms, testable, date, type, toExpose, toTest);
    }
    CGramProfile::SP_STATUS GetSPStatusFor1Comptc(DWORD subpoint, const CGramProfile::CKeywords* keywords,
                                                  WORD testable, CTime date, CCompetence::TYPE type, bool& toExpose,
                                                  bool& toTest) const
    {
        return m_Gram.GetSPStatusFor1Comptc(subpoint, keywords, testable, date, type, toExpose, toTest);
    }

    const CLexProfile& GetLexProfile() const { return m_Lex; }
    const CGramProfile& GetGramProfile() const { return m_Gram; }
    // The diagnosis folder, with its backslash once Load has run.
    const CString& GetFolder() const { return m_Folder; }

private:
    // The newest "profiles\*.pfl" under folder; empty when there is none.
    static CString FindOldProfile(const CString& folder);

    CString m_Folder;
    CLexProfile m_Lex;
    CGramProfile m_Gram;
    CProbebenchInt* m_pProbebench = nullptr;  // not owned
};
