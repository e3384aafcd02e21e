// Counts of the learner's ratings per competence type and level, per semantic
// family and per grammar category, the mastery percentages drawn from them,
// and their file "SyntProf.dgn" in the learner's diagnosis folder.
#pragma once

#include "Export.h"

#include <vector>

#include "CArchive.h"
#include "CCompetence.h"
#include "CMapSer.h"
#include "CRatingCounts.h"
#include "CString.h"
#include "Types.h"

class CDiagnosisParms;
class CGoal;
class CLessonsData;
class CProbebenchInt;
class CProfile;
class CSaveFile;
class CTTBMatchingGoalData;

class VELMORA_EXPORT CSyntheticProfile : public CRatingCounts {
public:
    // The items (FN or sub-point) of one type and level, by rating.
    class CItemCounts {
    public:
        static constexpr ULONGLONG kMinStoredSize = 10;

        // Mastery: true when no item is testable (ratio left as it is) or when
        // the good share reaches "GoodOnAvailablePct"; else the share of it.
        bool IsReached(const CDiagnosisParms* parms, float* ratio) const;
        void Serialize(CArchive& ar);
        bool operator==(const CItemCounts&) const = default;

        WORD m_Good = 0;
        WORD m_Bad = 0;
        WORD m_ToTest = 0;
        WORD m_ToExpose = 0;
        WORD m_Total = 0;  // testable inside the goal; set by RebuildAll
    };

    using LevelCounts = CMapSer<BYTE, CItemCounts>;
    using TypeCounts = CMapSer<CCompetence::TYPE, LevelCounts>;
    using CodeCounts = CMapSer<DWORD, TypeCounts>;

    static const char* const FILE_NAME;  // "SyntProf.dgn"
    static constexpr LONG VERSION = 1;
    // A percentage that cannot be computed.
    static constexpr BYTE kNoValue = 255;

    CSyntheticProfile() = default;
    CSyntheticProfile(const CSyntheticProfile&) = default;
    CSyntheticProfile& operator=(const CSyntheticProfile&) = default;
    virtual ~CSyntheticProfile() = default;

    void Init(const CDiagnosisParms* parms, const CProfile* profile, const CGoal* goal,
              const CTTBMatchingGoalData* matching, const CLessonsData* lessons, CProbebenchInt* harness);

    // Reads folder + "SyntProf.dgn"; with reset empties the counts and deletes
    // the file instead. A missing file reads nothing and gives true; another
    // version empties the counts (they are rebuilt) and gives true; a damaged
    // file gives false (the cause set), the counts unchanged.
    bool Load(CString folder, bool reset);
    // Saves the counts whole; false for an empty folder or on any failure,
    // the old file then unchanged (the last error set).
    [[nodiscard]] bool Save() const;
    // Writes what Save writes into save, left open for the caller to commit
    // with the other files of one step (CommitTogether); false as Save.
    [[nodiscard]] bool WriteSave(CSaveFile& save) const;
    void ResetAndRemoveFile();
    // True when no type is counted.
    bool IsEmpty() const { return m_ComptcCounts.empty(); }

    // An item's rating for the type moved from (old, flags) to (new, flags).
    void UpdateFNCounts(WORD fn, CCompetence::TYPE type, int oldStatus, bool oldToExpose, bool oldToTest,
                        int newStatus, bool newToExpose, bool newToTest) override;
    void UpdateSPCounts(DWORD subpoint, CCompetence::TYPE type, int oldStatus, bool oldToExpose, bool oldToTest,
                        int newStatus, bool newToExpose, bool newToTest) override;

    // Counts every item of the matching data again from the learner profile
    // and saves them when a folder is set; false when that save fails (the
    // counts rebuilt all the same, the old file whole, the last error set).
    [[nodiscard]] bool RebuildAll();
    // Rebuilds a scratch copy for its trace; this profile is not changed.
    void Verify() const;

    // Percentages: total, written expression, written comprehension, oral
    // expression, oral comprehension, lexical, grammatical; 255 when not computable.
    bool GetTotals(BYTE* total, BYTE* ee, BYTE* ce, BYTE* eo, BYTE* co, BYTE* lexical, BYTE* grammatical) const;
    // Appends the families (categories) with enough testable elements and their percentages.
    bool GetSemFamTotals(std::vector<DWORD>* families, std::vector<BYTE>* percentages) const;
    bool GetGramCatTotals(std::vector<DWORD>* categories, std::vector<BYTE>* percentages) const;

    const CItemCounts* GetComptcLevelCounts(CCompetence::TYPE type, BYTE level) const;
    const TypeCounts& GetComptcCounts() const { return m_ComptcCounts; }
    const CodeCounts& GetSemFamCounts() const { return m_SemFamCounts; }
    const CodeCounts& GetGramCatCounts() const { return m_GramCatCounts; }
    const CString& GetFolder() const { return m_Folder; }

    // The same look-up in any counts map (the family and category maps hold one per code).
    static const CItemCounts* GetComptcLevelCounts(const TypeCounts& counts, CCompetence::TYPE type, BYTE level);

private:
    void ResetCounts();
    static void UpdateItemCounts(CItemCounts& counts, int oldStatus, bool oldToExpose, bool oldToTest,
                                 int newStatus, bool newToExpose, bool newToTest);
    // Percentages of the family or category counts over the given types.
    void GetCodeTotals(const CodeCounts& codes, int firstType, int lastType, bool semFams, unsigned threshold,
                       std::vector<DWORD>* codesOut, std::vector<BYTE>* percentages) const;
    void Rebuild();

    TypeCounts m_ComptcCounts;
    CodeCounts m_SemFamCounts;   // lexical types 0 to 5
    CodeCounts m_GramCatCounts;  // grammatical types 6 to 9
    CString m_Folder;
    const CDiagnosisParms* m_pParms = nullptr;
    const CProfile* m_pProfile = nullptr;
    const CGoal* m_pGoal = nullptr;
    const CTTBMatchingGoalData* m_pMatching = nullptr;
    const CLessonsData* m_pLessons = nullptr;
    CProbebenchInt* m_pProbebench = nullptr;
};
