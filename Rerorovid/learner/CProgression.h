// The learner's progress over time: one sample a day of the seven mastery
// percentages of the synthetic profile, and the days the goal's matching data
// was rebuilt; kept in "Progress.dgn" in the learner's diagnosis folder.
#pragma once

#include "Export.h"

#include <vector>

#include "CString.h"
#include "CTime.h"
#include "FailureCause.h"
#include "Types.h"

class CGoal;
class CSyntheticProfile;

class VELMORA_EXPORT CProgression {
public:
    static const char* const FILE_NAME;  // "Progress.dgn"
    static constexpr LONG VERSION = 1;
    // A percentage that could not be computed; never stored.
    static constexpr BYTE kNoValue = 255;

    // The seven percentages of one sample, in the order the synthetic profile
    // gives them.
    struct Totals {
        BYTE total = kNoValue, EE = kNoValue, CE = kNoValue, EO = kNoValue, CO = kNoValue, lexical = kNoValue,
             grammatical = kNoValue;
    };

    CProgression() = default;
    CProgression(const CProgression&) = default;
    CProgression& operator=(const CProgression&) = default;
    // Saves what is not saved yet; never throws.
    ~CProgression();

    // The goal whose competence sets GetValues shows; not owned.
    void Init(const CGoal* goal) { m_pGoal = goal; }
    // Keeps the folder and the save period (minutes), then reads
    // folder + "Progress.dgn". A missing file is true with the history as it
    // was; another version, a damaged or unreadable file is false (the cause
    // set), the history then as it was.
    bool Load(CString folder, DWORD saveMinutes);
    // Empties the history and deletes the file; the modified flag stays.
    void ResetAndRemoveFile();
    bool IsEmpty() const { return m_Dates.empty(); }

    // Samples the synthetic profile's totals for the day of when; the goal
    // dates get that day when goalChanged. Saves when the save period has
    // elapsed since the last save; a save that fails leaves the history
    // modified, for the next one (Save, at the latest when the learner is
    // unloaded), and is kept for TakeSaveFailure. Always true.
    bool Update(CTime when, const CSyntheticProfile* profile, bool goalChanged);
    bool Update(CTime when, const Totals& totals, bool goalChanged);

    // The history for curves: each day as its number of calendar days after
    // the first, the series of the goal's competence sets (all of them without
    // a goal or with an empty one), and the goal days. False, the outputs
    // untouched, when the history is empty. Null outputs are skipped.
    bool GetValues(std::vector<WORD>* days, std::vector<BYTE>* total, std::vector<BYTE>* CO, std::vector<BYTE>* EO,
                   std::vector<BYTE>* CE, std::vector<BYTE>* EE, std::vector<BYTE>* lexical,
                   std::vector<BYTE>* grammatical, std::vector<WORD>* goalDays) const;
    // The first or last sampled day; today's local midnight when empty.
    CTime GetFirstDate() const;
    CTime GetLastDate() const;

    // Writes the file when modified; false (still modified, the old file
    // whole, the last error set) on failure or when no folder is set.
    [[nodiscard]] bool Save();
    bool IsModified() const { return m_Modified; }
    // The first save of Update into the folder that failed since the last
    // call (its file and cause), also when a later save succeeded; empty when none.
    FailureCause TakeSaveFailure();
    const CString& GetFolder() const { return m_Folder; }
    const std::vector<CTime>& GetDates() const { return m_Dates; }
    const std::vector<CTime>& GetGoalDates() const { return m_GoalDates; }

    // The local midnight of the day of when.
    static CTime DayOf(CTime when);

private:
    CString m_Folder;
    DWORD m_SavePeriod = 3;    // minutes
    DWORD m_LastSaveTick = 0;  // GetTickCount of the last save
    bool m_Modified = false;
    FailureCause m_SaveFailure;  // the first of Update's saves that failed, not taken yet
    std::vector<CTime> m_Dates;
    std::vector<BYTE> m_Total;
    std::vector<BYTE> m_CO;
    std::vector<BYTE> m_EO;
    std::vector<BYTE> m_CE;
    std::vector<BYTE> m_EE;
    std::vector<BYTE> m_Lexical;
    std::vector<BYTE> m_Grammatical;
    std::vector<CTime> m_GoalDates;
    const CGoal* m_pGoal = nullptr;  // not owned
};
