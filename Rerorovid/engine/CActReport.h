// The engine's activity report: per lesson and activity type, the records of
// the items in record order (CDoneActivity::operator<) and the time spent,
// both kept in "ActReprt.dgn"; while the engine runs, the newest done items,
// the done count per lesson and type and the lessons already scanned.
#pragma once

#include "Export.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

#include "CDiagActTypes.h"
#include "CDoneActivity.h"
#include "CString.h"
#include "CStringArray.h"
#include "CTime.h"
#include "Types.h"

class CArchive;
class CDiagnosisParms;
class CSaveFile;

// One activity type's score in a lesson. Order: higher score first, then the
// lower type.
class VELMORA_EXPORT CActTypeScore {
public:
    bool operator<(const CActTypeScore& other) const
    {
        if (m_Score != other.m_Score) return m_Score > other.m_Score;
        return m_Type < other.m_Type;
    }

    CDiagActTypes::ID m_Type = CDiagActTypes::NoType;
    float m_Available = 0;  // items that may still be proposed
    float m_Frequency = 0;  // done count since the engine started
    float m_Score = 0;
};

class VELMORA_EXPORT CActReport {
public:
    using Group = std::multiset<CDoneActivity>;
    using TypeMap = std::map<CDiagActTypes::ID, Group>;
    using RecordMap = std::map<DWORD, TypeMap>;
    using SpanMap = std::map<DWORD, std::map<CDiagActTypes::ID, CTimeSpan>>;
    // A record's place in its group; valid until that record is removed or updated.
    using Position = Group::const_iterator;

    static const char* const FILE_NAME;  // "ActReprt.dgn"
    static constexpr size_t kRecentMax = 1000;
    static constexpr LONG kVersion = 5;
    // The newest version read: later ones keep the layout of 5.
    static constexpr LONG kLastReadVersion = 99;

    CActReport() = default;
    // A copy indexes its own records.
    CActReport(const CActReport& other);
    CActReport& operator=(const CActReport& other);
    CActReport(CActReport&&) = default;
    CActReport& operator=(CActReport&&) = default;

    void SetParms(const CDiagnosisParms* parms) { m_pParms = parms; }

    // Reads folder\"ActReprt.dgn" and keeps its path. A missing file (or
    // folder) leaves the report as it is (true); version 2 reads nothing
    // (true); any version but 2 to 5, a short or damaged file: false (the
    // cause set), the report and the file unchanged.
    bool Load(CString folder);
    // Writes the file whole (version 5); false with no path or on a file error,
    // the old file then unchanged (the last error set).
    [[nodiscard]] bool Save();
    // Writes what Save writes into save, left open for the caller to commit
    // with the other files of one step (CommitTogether); false as Save.
    [[nodiscard]] bool WriteSave(CSaveFile& save) const;
    // Empties the report and removes its file.
    void ResetAndRemoveFile();

    // Updates the group's record of the same item number, or enters the record
    // unchanged. Returns the record as stored.
    const CDoneActivity* AddRecord(const CDoneActivity& record, bool done, bool updateLinks);
    // Replaces a stored record by its update from record (see the rules in the
    // source); returns the stored result, null when stored is not in the report.
    const CDoneActivity* UpdateRecord(const CDoneActivity* stored, const CDoneActivity& record, bool done,
                                      bool updateLinks);
    const CDoneActivity* FindRecord(DWORD lesson, CDiagActTypes::ID type, WORD item) const;
    // Walks a group in record order; false when there is no (further) record.
    bool GetFirstRecord(DWORD lesson, CDiagActTypes::ID type, Position& pos) const;
    bool GetNextRecord(DWORD lesson, CDiagActTypes::ID type, Position pos, Position& next) const;
    // Removes the record at pos; next is the one that followed, false when none did.
    bool RemoveRecord(DWORD lesson, CDiagActTypes::ID type, Position pos, Position& next);

    // The newest done record, null when none.
    const CDoneActivity* GetLastDone() const;
    // The newest done records in a row that have the newest one's type.
    int GetLastDoneRunLength() const;
    void ClearRecentList() { m_Recent.clear(); }
    const std::deque<CDoneActivity>& GetRecentList() const { return m_Recent; }

    bool IsLessonScanned(DWORD lesson) const { return m_Scanned.count(lesson) != 0; }
    void AddScannedLesson(DWORD lesson) { m_Scanned.insert(lesson); }
    void RemoveScannedLesson(DWORD lesson) { m_Scanned.erase(lesson); }
    void ClearScannedLessons() { m_Scanned.clear(); }
    // The lesson's first item (item 1 of the video of a video lesson, else of
    // the dialogue) has a record whose state is not 0, or has none.
    bool IsFirstItemSeen(DWORD lesson) const;
    // The done counts of one lesson dropped.
    void ClearDoneCounts(DWORD lesson) { m_DoneCounts.erase(lesson); }
    // For a video-question record: the newest video-question record of its
    // lesson in the recent list (newer video records passed over) lies on the
    // same side of item 10.
    bool IsSameQuestionPart(const CDoneActivity& record) const;

    // The scores of the lesson's activity types that have items available:
    // the records walked in order until one is above stateBound or has no
    // relevant link, those done fewer than maxDone times (more for dialogues
    // and cross-words) counting as available.
    void ComputeTypeScores(DWORD lesson, int stateBound, BYTE maxDone, std::set<CActTypeScore>& out) const;
    // The types of those scores in score order; false when none.
    bool GetTypesByScore(DWORD lesson, int stateBound, BYTE maxDone, std::vector<CDiagActTypes::ID>& out) const;
    // The table of available counts and scores: a line of lesson labels, then
    // one line per activity type.
    void GetRelevantReport(CStringArray* out, int stateBound) const;
    // Every record's text form, one per line (CR LF); false when the file
    // cannot be written.
    bool ExportAsText(CString path) const;

    // Time spent; nothing for lesson 0 or type NoType.
    void AddActivityTime(DWORD lesson, CDiagActTypes::ID type, int seconds);
    // The time of a lesson (every lesson for 0) and type (every type for NoType).
    CTimeSpan GetTimeSpan(DWORD lesson, CDiagActTypes::ID type) const;

    bool IsEmpty() const;
    const RecordMap& GetRecords() const { return m_Records; }
    const SpanMap& GetTimeSpans() const { return m_TimeSpans; }
    const CString& GetPath() const { return m_Path; }

private:
    // Where the records of an item number are in their group: the one record,
    // or how many there are (a file may hold several; those are looked for).
    struct ItemPlace {
        Group::iterator at;
        unsigned count = 0;
    };
    static std::uint64_t ItemKey(DWORD lesson, CDiagActTypes::ID type, WORD item)
    {
        return std::uint64_t(lesson) << 24 | std::uint64_t(BYTE(type)) << 16 | item;
    }
    void IndexInsert(DWORD lesson, CDiagActTypes::ID type, Group::iterator it);
    // Before it leaves group.
    void IndexErase(DWORD lesson, CDiagActTypes::ID type, const Group& group, Group::iterator it);
    void RebuildIndex();
    // The first record of the item in group's order; end when none.
    Group::iterator FindInGroup(DWORD lesson, CDiagActTypes::ID type, const Group& group, WORD item) const;

    const CDoneActivity* UpdateInGroup(DWORD lesson, CDiagActTypes::ID type, Group& group, Group::iterator stored,
                                       const CDoneActivity& record, bool done, bool updateLinks);
    const Group* FindGroup(DWORD lesson, CDiagActTypes::ID type) const;
    DWORD Parm(int id) const;
    void Write(CArchive& ar) const;
    // Reads the file after its version into records and spans (spans only
    // from version 5).
    static void Read(CArchive& ar, LONG version, RecordMap& records, SpanMap& spans);

    CString m_Path;
    RecordMap m_Records;
    std::unordered_map<std::uint64_t, ItemPlace> m_Items;  // by ItemKey of the group and the item
    std::deque<CDoneActivity> m_Recent;  // newest first
    std::map<DWORD, std::map<CDiagActTypes::ID, int>> m_DoneCounts;
    std::set<DWORD> m_Scanned;
    SpanMap m_TimeSpans;
    const CDiagnosisParms* m_pParms = nullptr;
};
