/*
 * Keeps a daily history of the synthetic profile's seven percentages and of the days the goal
 * changed, and stores it in the diagnosis folder. Update samples one calendar day at a time: the
 * first sample of a day appends an entry to every series, later ones that day overwrite it, so
 * each series stays as long as the date list. The history is saved from Update once the configured
 * minutes have passed since the last save, by the owner, and lastly by the destructor; a failed
 * periodic save is kept for TakeSaveFailure. GetValues turns dates into day offsets from the first
 * day and hands back only the series the goal covers.
 */
#include "CProgression.h"
#include "FailureCause.h"

#include <chrono>
#include <ctime>
#include <new>
#include <utility>

#include "CArchive.h"
#include "CException.h"
#include "CFile.h"
#include "CGoal.h"
#include "CSyntheticProfile.h"
#include "Clock.h"
#include "FileAndSystemUtilities.h"
#include "TTBArchive.h"

const char* const CProgression::FILE_NAME = "Progress.dgn";

namespace {

// The seven percentages of the synthetic profile, each kNoValue when it
// cannot be computed.
CProgression::Totals TotalsOf(const CSyntheticProfile* profile)
{
    CProgression::Totals t;
    // A null profile leaves every field as Totals starts it.
    if (profile) profile->GetTotals(&t.total, &t.EE, &t.CE, &t.EO, &t.CO, &t.lexical, &t.grammatical);
    return t;
}

// Days since 1970-01-01 of the local calendar date of t.
LONGLONG CalendarDay(CTime t)
{
    std::tm tm{};
    // When the local date cannot be had, whole UTC days of the raw time are used instead.
    if (!t.GetLocalTm(&tm)) return t.GetTime() / 86400;
    using namespace std::chrono;
    // tm counts years from 1900 and months from 0; both are shifted to calendar values before the
    // day count is taken.
    const year_month_day date{year(tm.tm_year + 1900), month(unsigned(tm.tm_mon + 1)), day(unsigned(tm.tm_mday))};
    return sys_days(date).time_since_epoch().count();
}

void StoreDates(CArchive& ar, const std::vector<CTime>& dates)
{
    ar << static_cast<DWORD>(dates.size());
    for (CTime d : dates) ar << d.ToStored32();
}

void LoadDates(CArchive& ar, std::vector<CTime>& dates)
{
    std::vector<DWORD> stored;
    // The stored count comes first, then the 32-bit dates that ToStored32 wrote.
    ar.ReadValues(stored, ttb::ReadCount(ar, 4));
    dates.clear();
    dates.reserve(stored.size());
    for (DWORD d : stored) dates.push_back(CTime::FromStored32(d));
}

void StoreSeries(CArchive& ar, const std::vector<BYTE>& series)
{
    ar << static_cast<DWORD>(series.size());
    ar.WriteValues(series.data(), series.size());
}

void LoadSeries(CArchive& ar, std::vector<BYTE>& series) { ar.ReadValues(series, ttb::ReadCount(ar, 1)); }

// Refreshes the last entry with value, unless it could not be computed.
void Refresh(std::vector<BYTE>& series, BYTE value)
{
    // The series must not be empty: Update calls this only when today's entry already exists in
    // every series.
    if (value != CProgression::kNoValue) series.back() = value;
}

// Appends value; one that could not be computed repeats the last entry, or is 0.
void Append(std::vector<BYTE>& series, BYTE value)
{
    // For a series 40, 55 an uncomputable value appends 55; for an empty series it appends 0.
    if (value == CProgression::kNoValue) value = series.empty() ? 0 : series.back();
    series.push_back(value);
}

void CopyTo(std::vector<BYTE>* out, const std::vector<BYTE>& series)
{
    if (out) *out = series;
}

}  // namespace

CProgression::~CProgression()
{
    // The owner saves first and tells a failure (CDiagnosis::Unload); a
    // destructor can tell nothing: this is the last try for one that did not.
    try {
        // An exception leaving a destructor would end the program, so any failure is swallowed; an
        // unmodified history writes nothing.
        static_cast<void>(Save());
    } catch (...) {
    }
}

CTime CProgression::DayOf(CTime when)
{
    std::tm tm{};
    // When local conversion fails the time is returned unchanged rather than rounded to midnight.
    if (!when.GetLocalTm(&tm)) return when;
    return CTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, 0, 0, 0, -1);
}

bool CProgression::Load(CString folder, DWORD saveMinutes)
{
    // Period and folder are kept even when the file then fails to load.
    m_SavePeriod = saveMinutes;
    m_Folder = AddBackslash(folder);
    if (m_Folder.IsEmpty()) return true;
    const CString path = m_Folder + FILE_NAME;
    // No file yet is an empty history, not a failure.
    if (ttb::Absent(path)) return true;
    // Everything is read into locals and moved into the members only after the whole file is read,
    // so a failed Load leaves the history as it was.
    std::vector<CTime> dates, goalDates;
    std::vector<BYTE> total, CO, EO, CE, EE, lexical, grammatical;
    try {
        CFile file(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary);
        CArchive ar(&file, CArchive::load);
        LONG version;
        ar >> version;
        // Only the current version is accepted; there is no reading of older ones.
        if (version != VERSION) {
            ttb::SetVersionCause(path, version);
            return false;
        }
        LoadDates(ar, dates);
        // This order must match the order Save writes in.
        for (std::vector<BYTE>* series : {&total, &CO, &EO, &CE, &EE, &lexical, &grammatical}) {
            LoadSeries(ar, *series);
            // Each series holds one entry per sampled day.
            if (series->size() != dates.size()) ar.ThrowEndOfFile();
        }
        LoadDates(ar, goalDates);
        ar.Close();
    } catch (const CException& e) {
        SetFailureCause(e, path);
        return false;
    } catch (const std::bad_alloc&) {
        SetFailureCause(path, "out of memory (the file may be damaged)");
        return false;
    }
    m_Dates = std::move(dates);
    m_Total = std::move(total);
    m_CO = std::move(CO);
    m_EO = std::move(EO);
    m_CE = std::move(CE);
    m_EE = std::move(EE);
    m_Lexical = std::move(lexical);
    m_Grammatical = std::move(grammatical);
    m_GoalDates = std::move(goalDates);
    return true;
}

bool CProgression::Save()
{
    // An unmodified history answers true without writing, even when no folder is set.
    if (!m_Modified) return true;
    if (m_Folder.IsEmpty()) return false;
    const bool saved = ttb::SaveFile(m_Folder + FILE_NAME, [&](CArchive& ar) {
        ar << VERSION;
        StoreDates(ar, m_Dates);
        for (const std::vector<BYTE>* series : {&m_Total, &m_CO, &m_EO, &m_CE, &m_EE, &m_Lexical, &m_Grammatical})
            StoreSeries(ar, *series);
        StoreDates(ar, m_GoalDates);
    });
    if (!saved) return false;
    // This tick is what Update measures the save period from.
    m_LastSaveTick = GetTickCount();
    m_Modified = false;
    return true;
}

void CProgression::ResetAndRemoveFile()
{
    m_Dates.clear();
    for (std::vector<BYTE>* series : {&m_Total, &m_CO, &m_EO, &m_CE, &m_EE, &m_Lexical, &m_Grammatical})
        series->clear();
    m_GoalDates.clear();
    if (m_Folder.IsEmpty()) return;
    const CString path = m_Folder + FILE_NAME;
    if (FileExists(path)) DeleteFileForce(path);
}

bool CProgression::Update(CTime when, const CSyntheticProfile* profile, bool goalChanged)
{
    return Update(when, TotalsOf(profile), goalChanged);
}

bool CProgression::Update(CTime when, const Totals& totals, bool goalChanged)
{
    // Any sample marks the history modified, even one that changes no value.
    m_Modified = true;
    const CTime day = DayOf(when);
    // Several goal changes on one day record that day once.
    if (goalChanged && (m_GoalDates.empty() || m_GoalDates.back() != day)) m_GoalDates.push_back(day);
    const std::pair<std::vector<BYTE>*, BYTE> samples[] = {
        {&m_Total, totals.total}, {&m_EE, totals.EE},           {&m_CE, totals.CE},
        {&m_EO, totals.EO},       {&m_CO, totals.CO},           {&m_Lexical, totals.lexical},
        {&m_Grammatical, totals.grammatical},
    };
    // A second sample on the same day overwrites: series 40, 55 with a new value 60 becomes 40,
    // 60, while an uncomputable value keeps 55.
    if (!m_Dates.empty() && m_Dates.back() == day) {
        for (const auto& [series, value] : samples) Refresh(*series, value);
    } else {
        m_Dates.push_back(day);
        for (const auto& [series, value] : samples) Append(*series, value);
    }
    // The unsigned difference stays right across a GetTickCount wrap, as long as less than one
    // full wrap has passed.
    const DWORD elapsed = GetTickCount() - m_LastSaveTick;
    // A save that fails here leaves the history modified for the next save,
    // at the latest the owner's at unload; the failure is kept to be told
    // even when that one succeeds.
    if (elapsed >= ULONGLONG(m_SavePeriod) * 60000 && !Save() && !m_Folder.IsEmpty() && m_SaveFailure.IsEmpty())
        m_SaveFailure = {m_Folder + FILE_NAME, "cannot be saved: " + DescribeSystemError(GetLastError())};
    return true;
}

FailureCause CProgression::TakeSaveFailure()
{
    FailureCause failure;
    // The member is left as a fresh FailureCause, so the next failed periodic save is recorded
    // again.
    std::swap(failure, m_SaveFailure);
    return failure;
}

bool CProgression::GetValues(std::vector<WORD>* days, std::vector<BYTE>* total, std::vector<BYTE>* CO,
                             std::vector<BYTE>* EO, std::vector<BYTE>* CE, std::vector<BYTE>* EE,
                             std::vector<BYTE>* lexical, std::vector<BYTE>* grammatical,
                             std::vector<WORD>* goalDays) const
{
    // An empty history answers false and leaves every output as it was.
    if (m_Dates.empty()) return false;
    for (std::vector<WORD>* out : {days, goalDays}) {
        if (out) out->clear();
    }
    for (std::vector<BYTE>* out : {total, CO, EO, CE, EE, lexical, grammatical}) {
        if (out) out->clear();
    }
    // A day's index is the number of calendar days after the first: midnights
    // around a daylight-saving change are 23 or 25 hours apart.
    const LONGLONG first = CalendarDay(m_Dates.front());
    if (days) {
        // A day counted as a whole number of calendar days stays 1 even when two midnights are 23
        // or 25 hours apart.
        for (CTime d : m_Dates) days->push_back(static_cast<WORD>(CalendarDay(d) - first));
    }
    if (goalDays) {
        for (CTime d : m_GoalDates) goalDays->push_back(static_cast<WORD>(CalendarDay(d) - first));
    }
    CopyTo(total, m_Total);
    // Without a goal, or with an empty one, every series is shown; otherwise a series whose
    // competence set the goal lacks is left cleared.
    const bool all = !m_pGoal || m_pGoal->IsEmpty();
    struct Shown {
        std::vector<BYTE>* out;
        CCompetence::SUB_CPTC_SET set;
        const std::vector<BYTE>& series;
    };
    const Shown shown[] = {
        {CO, CCompetence::CO, m_CO},
        {EO, CCompetence::EO, m_EO},
        {CE, CCompetence::CE, m_CE},
        {EE, CCompetence::EE, m_EE},
        {lexical, CCompetence::LEXICAL, m_Lexical},
        {grammatical, CCompetence::GRAMMATICAL, m_Grammatical},
    };
    for (const Shown& s : shown) {
        if (all || m_pGoal->HasOneOrMoreSubCptcOfTheSet(s.set)) CopyTo(s.out, s.series);
    }
    return true;
}

CTime CProgression::GetFirstDate() const
{
    // An empty history answers today's local midnight.
    return m_Dates.empty() ? DayOf(CTime::GetCurrentTime()) : m_Dates.front();
}

CTime CProgression::GetLastDate() const
{
    return m_Dates.empty() ? DayOf(CTime::GetCurrentTime()) : m_Dates.back();
}
