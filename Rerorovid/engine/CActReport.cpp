/*
 * Keeps and stores the engine's activity report. Records live in a map from lesson to type to a
 * multiset ordered by CDoneActivity's operator<. m_Items indexes them by lesson, type and item, so
 * FindInGroup usually skips a scan. Every insert or erase in a group must go through IndexInsert
 * and IndexErase. An update erases and reinserts the record, since a multiset element cannot
 * change in place. Done updates also feed the recent list and the done counts, which
 * ComputeTypeScores combines with the records to rank activity types.
 */
#include "CActReport.h"
#include "FailureCause.h"

#include <new>
#include <string>
#include <utility>

#include "CArchive.h"
#include "CDiagnosisParms.h"
#include "CException.h"
#include "CFile.h"
#include "CSaveFile.h"
#include "FileAndSystemUtilities.h"
#include "TTBArchive.h"
#include "TextMode.h"

const char* const CActReport::FILE_NAME = "ActReprt.dgn";

namespace {

// The smallest size of what a count of the file counts.
constexpr ULONGLONG kLessonHead = 4 + 4;  // lesson number, type count
// These minimum sizes let ReadCount reject a count the bytes left cannot hold, before looping.
constexpr ULONGLONG kTypeHead = 1 + 4;    // type id, record count
constexpr ULONGLONG kSpan = 1 + 4;        // type id, seconds
// A record takes 18 bytes from version 4, 17 before.
ULONGLONG RecordSize(LONG version) { return version >= 4 ? 18 : 17; }

// The label of a lesson in the relevant report: "v045" for a video lesson,
// else the lesson's number.
CString LessonLabel(DWORD lesson)
{
    // Lesson 10025045 gives 45, so "v045"; lesson 10025000 gives (10025000 / 1000) % 100000 =
    // 10025, so "10025".
    CString label;
    if (lesson % 1000 != 0)
        label.Format("v%03d", int(lesson % 1000));
    else
        label.Format("%d", int((lesson / 1000) % 100000));
    return label;
}

}  // namespace

CActReport::CActReport(const CActReport& other)
    : m_Path(other.m_Path),
      m_Records(other.m_Records),
      m_Recent(other.m_Recent),
      m_DoneCounts(other.m_DoneCounts),
      m_Scanned(other.m_Scanned),
      m_TimeSpans(other.m_TimeSpans),
      m_pParms(other.m_pParms)
{
    // m_Items is not copied: its iterators point into other's groups, so the copy indexes its own.
    RebuildIndex();
}

CActReport& CActReport::operator=(const CActReport& other)
{
    if (this != &other) {
        // Copies first, then moves: if the copy throws, *this is left as it was.
        CActReport copy(other);
        *this = std::move(copy);
    }
    return *this;
}

DWORD CActReport::Parm(int id) const
{
    const auto pid = static_cast<CDiagnosisParms::PARM_ID>(id);
    // Without parameters the table default for id is used.
    return m_pParms ? m_pParms->GetVal(pid) : CDiagnosisParms::m_InfoTab[id].def;
}

// --- The file ------------------------------------------------------------------

void CActReport::Read(CArchive& ar, LONG version, RecordMap& records, SpanMap& spans)
{
    // Lets CDoneActivity::Serialize see which version it reads, since the record size depends on
    // it.
    ar.SetObjectSchema(static_cast<UINT>(version));
    const DWORD lessons = ttb::ReadCount(ar, kLessonHead);
    for (DWORD l = 0; l < lessons; ++l) {
        DWORD lesson;
        ar >> lesson;
        // A lesson repeated in the file merges into the same type map.
        TypeMap& types = records[lesson];
        const DWORD typeCount = ttb::ReadCount(ar, kTypeHead);
        for (DWORD t = 0; t < typeCount; ++t) {
            BYTE type;
            ar >> type;
            Group& group = types[static_cast<CDiagActTypes::ID>(type)];
            const DWORD count = ttb::ReadCount(ar, RecordSize(version));
            for (DWORD r = 0; r < count; ++r) {
                CDoneActivity record;
                record.Serialize(ar);
                // Inserting puts the records in record order, whatever their order in the file.
                group.insert(record);
            }
        }
    }
    if (version < 5) return;
    const DWORD spanLessons = ttb::ReadCount(ar, kLessonHead);
    for (DWORD l = 0; l < spanLessons; ++l) {
        DWORD lesson;
        ar >> lesson;
        auto& types = spans[lesson];
        const DWORD typeCount = ttb::ReadCount(ar, kSpan);
        for (DWORD t = 0; t < typeCount; ++t) {
            BYTE type;
            LONG seconds;
            ar >> type >> seconds;
            // A type repeated in a lesson keeps its last span.
            types[static_cast<CDiagActTypes::ID>(type)] = CTimeSpan(seconds);
        }
    }
}

bool CActReport::Load(CString folder)
{
    // No folder, no file: a bare name would land wherever the process runs.
    m_Path = folder.IsEmpty() ? CString() : AddBackslash(folder) + FILE_NAME;
    // No folder: nothing read, and Save will refuse without a path.
    if (m_Path.IsEmpty()) return true;
    RecordMap records;
    SpanMap spans;
    LONG version = 0;
    try {
        CFile file;
        CFileException error;
        if (!file.Open(m_Path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary, &error))
            // A file or folder that does not exist yet: a report not made yet.
        {
            if (error.m_cause == CFileException::fileNotFound || error.m_cause == CFileException::badPath) return true;
            SetFailureCause(error, m_Path);
            return false;
        }
        CArchive ar(&file, CArchive::load);
        ar >> version;
        // Versions 3 to 99 are read, those after 5 as 5 is. Version 2
        // carries nothing that is read; any other is damage or unknown: it
        // is refused, and the file is not to be overwritten by what is held.
        if (version == 2) return true;
        if (version < 3 || version > kLastReadVersion) {
            ttb::SetVersionCause(m_Path, version);
            return false;
        }
        // Reads into the locals only, so a throw part way leaves m_Records and m_TimeSpans
        // untouched.
        Read(ar, version, records, spans);
        ar.Close();
    } catch (const CException& e) {
        SetFailureCause(e, m_Path);
        return false;
    } catch (const std::bad_alloc&) {
        SetFailureCause(m_Path, "out of memory (the file may be damaged)");
        return false;
    }
    m_Records = std::move(records);
    RebuildIndex();
    // Files before version 5 hold no spans, so the spans held are kept rather than cleared.
    if (version >= 5) m_TimeSpans = std::move(spans);
    return true;
}

void CActReport::Write(CArchive& ar) const
{
    // Always writes kVersion, whatever version was read; types are written as one byte.
    ar << kVersion << static_cast<DWORD>(m_Records.size());
    for (const auto& [lesson, types] : m_Records) {
        ar << lesson << static_cast<DWORD>(types.size());
        for (const auto& [type, group] : types) {
            ar << static_cast<BYTE>(type) << static_cast<DWORD>(group.size());
            // Serialize serves both reading and writing, hence the const_cast on a stored record.
            for (const CDoneActivity& record : group) const_cast<CDoneActivity&>(record).Serialize(ar);
        }
    }
    ar << static_cast<DWORD>(m_TimeSpans.size());
    for (const auto& [lesson, types] : m_TimeSpans) {
        ar << lesson << static_cast<DWORD>(types.size());
        for (const auto& [type, span] : types)
            ar << static_cast<BYTE>(type) << static_cast<LONG>(span.GetTotalSeconds());
    }
}

bool CActReport::Save()
{
    CSaveFile save;
    // The save is committed only when the whole write succeeded.
    return WriteSave(save) && ttb::CommitSave(save);
}

bool CActReport::WriteSave(CSaveFile& save) const
{
    if (m_Path.IsEmpty()) return false;
    return ttb::WriteSave(save, m_Path, [&](CArchive& ar) { Write(ar); });
}

void CActReport::ResetAndRemoveFile()
{
    m_Records.clear();
    m_Items.clear();
    m_Recent.clear();
    m_DoneCounts.clear();
    m_Scanned.clear();
    m_TimeSpans.clear();
    // m_Path and the parameters stay; a file that cannot be removed stays too, as the error is
    // swallowed.
    if (m_Path.IsEmpty() || !FileExists(m_Path)) return;
    try {
        CFile::Remove(m_Path);
    } catch (const CFileException&) {
    }
}

// --- Records ---------------------------------------------------------------------

const CActReport::Group* CActReport::FindGroup(DWORD lesson, CDiagActTypes::ID type) const
{
    const auto l = m_Records.find(lesson);
    // Unlike operator[], creates no empty lesson or type entry.
    if (l == m_Records.end()) return nullptr;
    const auto t = l->second.find(type);
    return t == l->second.end() ? nullptr : &t->second;
}

// --- The index of item numbers ----------------------------------------------------

void CActReport::IndexInsert(DWORD lesson, CDiagActTypes::ID type, Group::iterator it)
{
    ItemPlace& place = m_Items[ItemKey(lesson, type, it->m_Item)];
    // The first record of an item sets at; later ones only raise count, at then being used only
    // when count is back to 1.
    if (place.count++ == 0) place.at = it;
}

void CActReport::IndexErase(DWORD lesson, CDiagActTypes::ID type, const Group& group, Group::iterator it)
{
    const auto found = m_Items.find(ItemKey(lesson, type, it->m_Item));
    if (found == m_Items.end()) return;
    ItemPlace& place = found->second;
    // The last record of the item: its entry goes.
    if (--place.count == 0) {
        m_Items.erase(found);
        return;
    }
    // With several left, FindInGroup scans and at is not read.
    if (place.count > 1) return;
    // The one left of several.
    for (auto other = group.begin(); other != group.end(); ++other)
        if (other != it && other->m_Item == it->m_Item) place.at = other;
}

void CActReport::RebuildIndex()
{
    m_Items.clear();
    for (auto& [lesson, types] : m_Records)
        for (auto& [type, group] : types)
            for (auto it = group.begin(); it != group.end(); ++it) IndexInsert(lesson, type, it);
}

CActReport::Group::iterator CActReport::FindInGroup(DWORD lesson, CDiagActTypes::ID type, const Group& group,
                                                    WORD item) const
{
    const auto found = m_Items.find(ItemKey(lesson, type, item));
    if (found == m_Items.end()) return group.end();
    // A single record is found without a scan; duplicates from a file are scanned for in group
    // order, returning the first.
    if (found->second.count == 1) return found->second.at;
    for (auto it = group.begin(); it != group.end(); ++it)
        if (it->m_Item == item) return it;
    return group.end();
}

// --- Records ---------------------------------------------------------------------

const CDoneActivity* CActReport::AddRecord(const CDoneActivity& record, bool done, bool updateLinks)
{
    // operator[] creates the lesson and type entries if missing.
    Group& group = m_Records[record.m_Lesson][record.m_Type];
    const auto it = FindInGroup(record.m_Lesson, record.m_Type, group, record.m_Item);
    if (it != group.end()) return UpdateInGroup(record.m_Lesson, record.m_Type, group, it, record, done, updateLinks);
    // A new item is entered as given: done and updateLinks apply only to an existing record, and
    // the recent list and done counts are not touched.
    const auto added = group.insert(record);
    IndexInsert(record.m_Lesson, record.m_Type, added);
    return &*added;
}

const CDoneActivity* CActReport::UpdateRecord(const CDoneActivity* stored, const CDoneActivity& record, bool done,
                                              bool updateLinks)
{
    if (!stored) return nullptr;
    auto inGroup = [&](Group& group) {
        // Equivalent records may be several, so the range of equal keys is searched for the one at
        // the stored address.
        auto [it, end] = group.equal_range(*stored);
        for (; it != end; ++it) {
            if (&*it == stored) return it;
        }
        return group.end();
    };
    // The record's own group first; a record that a file put elsewhere is looked for everywhere.
    if (const Group* found = FindGroup(stored->m_Lesson, stored->m_Type)) {
        Group& group = const_cast<Group&>(*found);
        const auto it = inGroup(group);
        if (it != group.end())
            return UpdateInGroup(stored->m_Lesson, stored->m_Type, group, it, record, done, updateLinks);
    }
    for (auto& [lesson, types] : m_Records) {
        for (auto& [type, group] : types) {
            const auto it = inGroup(group);
            if (it != group.end()) return UpdateInGroup(lesson, type, group, it, record, done, updateLinks);
        }
    }
    // The stored pointer is void after an update; callers must use the returned one.
    return nullptr;
}

const CDoneActivity* CActReport::UpdateInGroup(DWORD lesson, CDiagActTypes::ID type, Group& group,
                                               Group::iterator stored, const CDoneActivity& record, bool done,
                                               bool updateLinks)
{
    // Works on a copy, since the change may move the record in the multiset order.
    CDoneActivity keep = *stored;
    if (done) {
        // "lost" overrides "won": the learner failed the item last.
        if (record.m_State > keep.m_State || record.m_State == CDoneActivity::LOST) keep.m_State = record.m_State;
        keep.m_Date = record.m_Date;
        bool counts;
        // A dialogue counts its first viewing, then each result of LOST or above; other types
        // count each doing, testing types only at LOST or above; 255 caps the count.
        if (record.m_Type == CDiagActTypes::Dialogue)
            counts = (keep.m_Count == 0 && record.m_State >= CDoneActivity::VIEWED) ||
                     (keep.m_Count < 255 && record.m_State >= CDoneActivity::LOST);
        else
            counts = keep.m_Count < 255 &&
                     (!CDiagActTypes::IsTesting(record.m_Type) || record.m_State >= CDoneActivity::LOST);
        if (counts) ++keep.m_Count;
        keep.m_Modes |= record.m_Modes;
        // The done count rises on every done update, even when the record's count does not.
        ++m_DoneCounts[record.m_Lesson][record.m_Type];
        // Repeating the newest item replaces it instead of adding, so runs of one item take one
        // place; the list keeps the newest 1000.
        if (!m_Recent.empty() && m_Recent.front().SameItem(keep)) {
            m_Recent.front() = keep;
        } else {
            m_Recent.push_front(keep);
            if (m_Recent.size() > kRecentMax) m_Recent.pop_back();
        }
    }
    if (updateLinks) {
        keep.m_LinkCount = record.m_LinkCount;
        keep.m_RelLinkCount = record.m_RelLinkCount;
    }
    // Before the erase, as IndexErase needs the record still in the group.
    IndexErase(lesson, type, group, stored);
    group.erase(stored);
    const auto kept = group.insert(keep);
    IndexInsert(lesson, type, kept);
    return &*kept;
}

const CDoneActivity* CActReport::FindRecord(DWORD lesson, CDiagActTypes::ID type, WORD item) const
{
    const Group* group = FindGroup(lesson, type);
    if (!group) return nullptr;
    const auto it = FindInGroup(lesson, type, *group, item);
    return it == group->end() ? nullptr : &*it;
}

bool CActReport::GetFirstRecord(DWORD lesson, CDiagActTypes::ID type, Position& pos) const
{
    const Group* group = FindGroup(lesson, type);
    if (!group || group->empty()) return false;
    pos = group->begin();
    return true;
}

bool CActReport::GetNextRecord(DWORD lesson, CDiagActTypes::ID type, Position pos, Position& next) const
{
    const Group* group = FindGroup(lesson, type);
    if (!group || pos == group->end()) return false;
    // False both when pos is the last and when pos is end.
    next = std::next(pos);
    return next != group->end();
}

bool CActReport::RemoveRecord(DWORD lesson, CDiagActTypes::ID type, Position pos, Position& next)
{
    const Group* found = FindGroup(lesson, type);
    if (!found || pos == found->end()) return false;
    Group& group = const_cast<Group&>(*found);
    IndexErase(lesson, type, group, pos);
    // erase hands back the following record, so a caller can keep walking while removing.
    next = group.erase(pos);
    return next != group.end();
}

// --- Recent list and scans --------------------------------------------------------

const CDoneActivity* CActReport::GetLastDone() const { return m_Recent.empty() ? nullptr : &m_Recent.front(); }

int CActReport::GetLastDoneRunLength() const
{
    int run = 0;
    for (const CDoneActivity& record : m_Recent) {
        // Counts from the newest while the type matches; 0 for an empty list.
        if (record.m_Type != m_Recent.front().m_Type) break;
        ++run;
    }
    return run;
}

bool CActReport::IsFirstItemSeen(DWORD lesson) const
{
    // A lesson number not a multiple of 1000 is a video lesson: 10025045 looks at Video, 10025000
    // at Dialogue.
    const CDiagActTypes::ID type = lesson % 1000 != 0 ? CDiagActTypes::Video : CDiagActTypes::Dialogue;
    const CDoneActivity* first = FindRecord(lesson, type, 1);
    // A lesson with no record of item 1 counts as seen.
    return !first || first->m_State != CDoneActivity::NOT_VIEWED;
}

bool CActReport::IsSameQuestionPart(const CDoneActivity& record) const
{
    for (const CDoneActivity& done : m_Recent) {
        // Newest first: the lesson's video records are passed over; the first other record must be
        // a video question of the same lesson, else false.
        if (done.m_Lesson == record.m_Lesson && done.m_Type == CDiagActTypes::Video) continue;
        if (done.m_Lesson != record.m_Lesson || done.m_Type != CDiagActTypes::VideoQuestions) return false;
        // Items 1 to 10 are one side, 11 and above the other: items 12 and 15 give true, 9 and 15
        // false.
        return (done.m_Item > 10) == (record.m_Item > 10);
    }
    return false;
}

// --- Scores and tables ---------------------------------------------------------------

void CActReport::ComputeTypeScores(DWORD lesson, int stateBound, BYTE maxDone, std::set<CActTypeScore>& out) const
{
    out.clear();
    const bool library = Parm(CDiagnosisParms::ProposeLibraryActivities) == 1;
    const auto counts = m_DoneCounts.find(lesson);
    const auto groups = m_Records.find(lesson);
    std::vector<CActTypeScore> kept;
    float frequencySum = 0, availableSum = 0;
    for (int t = 0; t < CDiagActTypes::kCount; ++t) {
        // The library types are left out unless the parameter is 1.
        if (t >= CDiagActTypes::Glossary && t <= CDiagActTypes::VerbConjugation && !library) continue;
        const auto type = static_cast<CDiagActTypes::ID>(t);
        CActTypeScore entry;
        entry.m_Type = type;
        if (counts != m_DoneCounts.end()) {
            const auto c = counts->second.find(type);
            if (c != counts->second.end()) entry.m_Frequency = static_cast<float>(c->second);
        }
        DWORD limit = maxDone;
        // The dialogue and cross-word parameters can only raise the limit, never lower it.
        if (type == CDiagActTypes::Dialogue && Parm(CDiagnosisParms::MaxDoneCountForOneDialog) > limit)
            limit = Parm(CDiagnosisParms::MaxDoneCountForOneDialog);
        if (type == CDiagActTypes::CrossWords && Parm(CDiagnosisParms::MaxDoneCountForOneWordX) > limit)
            limit = Parm(CDiagnosisParms::MaxDoneCountForOneWordX);
        if (groups != m_Records.end()) {
            const auto group = groups->second.find(type);
            if (group != groups->second.end()) {
                for (const CDoneActivity& record : group->second) {
                    // The walk stops at the first record above stateBound or with no relevant
                    // link, so records after it are not counted even if they would qualify.
                    if (record.m_State > stateBound || record.m_RelLinkCount == 0) break;
                    if (record.m_Count < limit) entry.m_Available += 1;
                }
            }
        }
        // Types with nothing available are left out of the sums and of out.
        if (entry.m_Available > 0) {
            frequencySum += entry.m_Frequency;
            availableSum += entry.m_Available;
            kept.push_back(entry);
        }
    }
    for (CActTypeScore& entry : kept) {
        if (frequencySum != 0) {
            const float a = entry.m_Available / availableSum, f = entry.m_Frequency / frequencySum;
            // Score is the type's share of available items above its share of doings: available 3
            // and 1, done 1 and 3, gives 0.75 - 0.25 = 0.5 and 0. With no doings every score stays
            // 0 and the order is by type.
            entry.m_Score = a > f ? a - f : 0;
        }
        out.insert(entry);
    }
}

bool CActReport::GetTypesByScore(DWORD lesson, int stateBound, BYTE maxDone,
                                 std::vector<CDiagActTypes::ID>& out) const
{
    out.clear();
    std::set<CActTypeScore> scores;
    ComputeTypeScores(lesson, stateBound, maxDone, scores);
    for (const CActTypeScore& score : scores) out.push_back(score.m_Type);
    return !out.empty();
}

void CActReport::GetRelevantReport(CStringArray* out, int stateBound) const
{
    if (!out) return;
    out->RemoveAll();
    CString head("Activity\t");
    std::vector<std::set<CActTypeScore>> scores;
    for (const auto& [lesson, types] : m_Records) {
        head += LessonLabel(lesson) + "\t";
        scores.emplace_back();
        // Each lesson is scored with a limit of 255, one column per lesson in lesson order.
        ComputeTypeScores(lesson, stateBound, 255, scores.back());
    }
    out->Add(head);
    for (int t = 0; t < CDiagActTypes::kCount; ++t) {
        const auto type = static_cast<CDiagActTypes::ID>(t);
        CString line(CDiagActTypes::GetName(type));
        line += "\t";
        for (const auto& lessonScores : scores) {
            CActTypeScore entry;
            // A type missing from a lesson's scores prints 0 and 0.
            for (const CActTypeScore& score : lessonScores) {
                if (score.m_Type == type) entry = score;
            }
            CString cell;
            cell.Format("%d  (%f)\t", static_cast<int>(entry.m_Available), static_cast<double>(entry.m_Score));
            line += cell;
        }
        out->Add(line);
    }
}

bool CActReport::ExportAsText(CString path) const
{
    std::string text;
    for (const auto& [lesson, types] : m_Records) {
        for (const auto& [type, group] : types) {
            for (const CDoneActivity& record : group) {
                text += record.ToString().str();
                text += '\n';
            }
        }
    }
    const std::string bytes = TextModeBytes(text);
    return SaveFileWhole(path, bytes.data(), bytes.size());
}

// --- Time spent ------------------------------------------------------------------------

void CActReport::AddActivityTime(DWORD lesson, CDiagActTypes::ID type, int seconds)
{
    if (lesson == 0 || type == CDiagActTypes::NoType) return;
    // operator[] creates the lesson and type entries at zero before adding.
    m_TimeSpans[lesson][type] += CTimeSpan(seconds);
}

CTimeSpan CActReport::GetTimeSpan(DWORD lesson, CDiagActTypes::ID type) const
{
    CTimeSpan sum;
    for (const auto& [l, types] : m_TimeSpans) {
        if (lesson != 0 && l != lesson) continue;
        for (const auto& [t, span] : types) {
            if (type == CDiagActTypes::NoType || t == type) sum += span;
        }
    }
    return sum;
}

bool CActReport::IsEmpty() const
{
    // The scanned lessons are not looked at; the index follows m_Records.
    return m_Records.empty() && m_Recent.empty() && m_DoneCounts.empty() && m_TimeSpans.empty();
}
