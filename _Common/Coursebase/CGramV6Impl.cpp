/*
 * Keeps a grammar as nine record sets, each ordered by its record's key, and answers lookups,
 * counts and list queries over them. Each set is read from and written to one versioned .set file
 * in the folder. The code treats ids as nested by decimal position: a subpoint id is its point
 * times 1000 plus a number, a keyword id is its subpoint times 100 plus a number, and a link
 * target divided by 100 names a subpoint. Most queries build a probe record, take lower_bound, and
 * walk while the leading key fields still match. SetFolder or Load must come before Save and the
 * per-table serializers, because every file path is built from the folder.
 */
#include "CGramV6Impl.h"

#include <algorithm>

#include "CxCRCFile2.h"
#include "FileAndSystemUtilities.h"

namespace {

// Code page used to turn the wide table names into the narrow file names that TableFile builds.
constexpr int kCodePage = 1252;
// Link targets at or above this value are told apart from those below it by GetLinks' mode 0 and
// mode 1.
constexpr DWORD kSecondKind = 100000000;
// Bubbles are read and written under this fixed name rather than under a TableNames entry.
const char kBubblesFile[] = "t_Gr_Bubbles.set";

// A subpoint id ending in 001 is its point's first subpoint: 42001 is the first of point 42 (42001
// / 1000), while 42002 is not.
bool IsFirstSubpoint(DWORD id) { return id % 1000 == 1; }
// Keeps only the millions: 12345678 gives 12000000.
DWORD TopCategory(DWORD code) { return code / 1000000 * 1000000; }
// Keeps digits down to the ten-thousands: 12345678 gives 12340000, whose TopCategory is still
// 12000000.
DWORD SecondCategory(DWORD code) { return code / 10000 * 10000; }

// set::insert ignores a record whose key is already held, so the first copy of a key wins, whether
// it was already in the table or came earlier in the vector.
template <class Record>
void AddAll(std::set<Record>& table, const std::vector<Record>& records)
{
    for (const Record& record : records) table.insert(record);
}

// Sets iterate in key order, so the vector comes out ascending with each value once; assign
// replaces anything out held before.
template <class Set, class T>
void ToVector(const Set& values, std::vector<T>& out)
{
    out.assign(values.begin(), values.end());
}

// An empty search text is in every text.
bool Contains(const CxWString& text, const CxWString& what)
{
    return what.IsEmpty() || text.FindText(what, 0) >= 0;
}

}  // namespace

// Version 1 is both the version Save writes into each file and the highest version Load accepts.
CGramV6Impl::CGramV6Impl() : m_Version(1) {}

CGramV6Impl::~CGramV6Impl() = default;

// These methods answer false or 0 and neither read nor change any table.
bool CGramV6Impl::Reserved01(DWORD, DWORD, DWORD) { return false; }
bool CGramV6Impl::Reserved02() { return false; }
bool CGramV6Impl::Close() { return false; }
DWORD CGramV6Impl::Reserved04() { return 0; }
bool CGramV6Impl::Reserved05() { return false; }
bool CGramV6Impl::Reserved07(DWORD) { return false; }
bool CGramV6Impl::Reserved08(DWORD, DWORD) { return false; }
bool CGramV6Impl::Reserved10(DWORD, DWORD) { return false; }
bool CGramV6Impl::Reserved11(DWORD, DWORD) { return false; }
bool CGramV6Impl::SetPointText(DWORD, CxWString) { return false; }
bool CGramV6Impl::Reserved14(DWORD, DWORD) { return false; }
bool CGramV6Impl::Reserved17(DWORD, DWORD, DWORD) { return false; }
bool CGramV6Impl::Reserved18(DWORD) { return false; }
bool CGramV6Impl::Reserved19(DWORD, DWORD) { return false; }
bool CGramV6Impl::Reserved22(DWORD) { return false; }
bool CGramV6Impl::Reserved24(DWORD, DWORD, DWORD) { return false; }
bool CGramV6Impl::Reserved25(DWORD, DWORD) { return false; }
bool CGramV6Impl::Reserved27(DWORD, DWORD) { return false; }
bool CGramV6Impl::Reserved28(DWORD, DWORD) { return false; }
bool CGramV6Impl::Reserved29(DWORD, DWORD, DWORD, DWORD, DWORD) { return false; }
bool CGramV6Impl::Reserved31(DWORD) { return false; }
bool CGramV6Impl::Reserved33(DWORD, DWORD) { return false; }
bool CGramV6Impl::Reserved35(DWORD) { return false; }
bool CGramV6Impl::Reserved36(DWORD) { return false; }
bool CGramV6Impl::Reserved38(DWORD, DWORD) { return false; }
bool CGramV6Impl::Reserved40(DWORD) { return false; }
bool CGramV6Impl::Reserved41(DWORD, DWORD) { return false; }
bool CGramV6Impl::SetSubpointTitle(DWORD, DWORD, CxWString) { return false; }
bool CGramV6Impl::Reserved44(DWORD) { return false; }
bool CGramV6Impl::Reserved47(DWORD) { return false; }
bool CGramV6Impl::Reserved48(DWORD, DWORD) { return false; }
bool CGramV6Impl::Reserved51(DWORD, DWORD, DWORD) { return false; }
bool CGramV6Impl::Reserved52(DWORD) { return false; }
bool CGramV6Impl::Reserved53(DWORD) { return false; }
bool CGramV6Impl::Reserved54(DWORD) { return false; }
bool CGramV6Impl::LoadTable(const WCHAR*) { return false; }
bool CGramV6Impl::SaveTable(const WCHAR*) { return false; }

bool CGramV6Impl::GetPointText(DWORD, CxWString& text)
{
    text.Empty();
    return false;
}

bool CGramV6Impl::GetAllSubpointsMap(SubpointMap& subpoints)
{
    subpoints.clear();
    return false;
}

bool CGramV6Impl::GetLinksMap(LinkSet& links, DWORD)
{
    links.clear();
    return false;
}

bool CGramV6Impl::GetTableNames(std::vector<CxWString>& names)
{
    names.clear();
    return false;
}

// ---- Single lookups ----

bool CGramV6Impl::GetPointInfo(WORD point, BYTE& info)
{
    info = 0;
    // A probe built from the key alone finds the stored record, because the sets order by key.
    const auto it = m_Points.find(CGramPoint(point));
    if (it == m_Points.end()) return false;
    info = it->m_bInfo;
    return true;
}

bool CGramV6Impl::GetPicture(WORD point, BYTE index, BYTE& value)
{
    value = 0;
    const auto it = m_Pictures.find(CGramPicture(point, index));
    if (it == m_Pictures.end()) return false;
    value = it->m_bValue;
    return true;
}

bool CGramV6Impl::GetSubpoint(DWORD id, CGramSubpoint& record)
{
    const auto it = m_Subpoints.find(CGramSubpoint(id));
    if (it == m_Subpoints.end()) return false;
    // Only id, level and category are copied; any other fields of the caller's record keep their
    // values, and on a miss nothing is touched.
    record.m_dwId = it->m_dwId;
    record.m_bLevel = it->m_bLevel;
    record.m_dwCategory = it->m_dwCategory;
    return true;
}

bool CGramV6Impl::GetSubpointLevel(DWORD id, BYTE& level)
{
    level = 0;
    const auto it = m_Subpoints.find(CGramSubpoint(id));
    if (it == m_Subpoints.end()) return false;
    level = it->m_bLevel;
    return true;
}

bool CGramV6Impl::GetSubpointCategory(DWORD id, DWORD& code)
{
    code = 0;
    const auto it = m_Subpoints.find(CGramSubpoint(id));
    if (it == m_Subpoints.end()) return false;
    code = it->m_dwCategory;
    return true;
}

bool CGramV6Impl::GetPart(DWORD subpoint, BYTE number, BYTE kind, CGramPart& record)
{
    // The key is subpoint, number and kind; unlike the other lookups, the whole stored record is
    // copied out.
    const auto it = m_Parts.find(CGramPart(subpoint, number, kind));
    if (it == m_Parts.end()) return false;
    record = *it;
    return true;
}

bool CGramV6Impl::GetKeyword(DWORD id, CxWString& text)
{
    text.Empty();
    const auto it = m_Keywords.find(CGramKeyword(id));
    if (it == m_Keywords.end()) return false;
    text = it->m_strText;
    return true;
}

bool CGramV6Impl::GetPointTitle(WORD point, BYTE language, CxWString& text)
{
    text.Empty();
    const auto it = m_Titles.find(CGramTitle(point, language));
    if (it == m_Titles.end()) return false;
    text = it->m_strTitle;
    return true;
}

bool CGramV6Impl::GetSubpointTitle(DWORD subpoint, BYTE language, CxWString& text)
{
    text.Empty();
    const auto it = m_SubpointTitles.find(CGramSubpointTitle(subpoint, language));
    if (it == m_SubpointTitles.end()) return false;
    text = it->m_strTitle;
    return true;
}

bool CGramV6Impl::GetBubble(BYTE language, WORD point, BYTE group, BYTE index, CxWString& text)
{
    text.Empty();
    const auto it = m_Bubbles.find(CGramBubble(language, point, group, index));
    if (it == m_Bubbles.end()) return false;
    text = it->m_strText;
    return true;
}

// ---- Counts ----

bool CGramV6Impl::GetPictureCount(WORD point, BYTE& count)
{
    count = 0;
    // A picture under index 0 sorts before this probe and is never counted; for example, indexes
    // 0, 1 and 2 of point 5 give a count of 2.
    auto it = m_Pictures.lower_bound(CGramPicture(point, 1));
    if (it == m_Pictures.end() || it->m_wPointId != point) return false;
    for (; it != m_Pictures.end() && it->m_wPointId == point; ++it) ++count;
    return true;
}

bool CGramV6Impl::GetBubbleCount(BYTE language, WORD point, BYTE group, BYTE& count)
{
    count = 0;
    // A bubble run is one language, point and group; the walk stops at the first bubble that
    // differs in any of the three.
    auto same = [&](const CGramBubble& b) {
        return b.m_bLanguage == language && b.m_wPointId == point && b.m_bGroup == group;
    };
    // As with pictures, the walk starts at index 1, so a bubble at index 0 is left out.
    auto it = m_Bubbles.lower_bound(CGramBubble(language, point, group, 1));
    if (it == m_Bubbles.end() || !same(*it)) return false;
    for (; it != m_Bubbles.end() && same(*it); ++it) ++count;
    return true;
}

bool CGramV6Impl::GetPartCount(DWORD subpoint, BYTE kind, DWORD& count)
{
    count = 0;
    // Number 0 and kind 0 give the subpoint's lowest key, so the walk covers all of its parts and
    // filters them by kind. A subpoint whose parts are all of other kinds answers true with a
    // count of 0.
    auto it = m_Parts.lower_bound(CGramPart(subpoint, 0, 0));
    if (it == m_Parts.end() || it->m_dwSubpointId != subpoint) return false;
    for (; it != m_Parts.end() && it->m_dwSubpointId == subpoint; ++it)
        if (it->m_bKind == kind) ++count;
    return true;
}

bool CGramV6Impl::GetKeywordCount(DWORD subpoint, DWORD& count)
{
    count = 0;
    // For subpoint 42001 the walk covers ids 4200100 to 4200199 and stops at the first id whose
    // quotient by 100 differs.
    auto it = m_Keywords.lower_bound(CGramKeyword(subpoint * 100));
    if (it == m_Keywords.end() || it->m_dwId / 100 != subpoint) return false;
    for (; it != m_Keywords.end() && it->m_dwId / 100 == subpoint; ++it) ++count;
    return true;
}

// ---- Links and lists ----

bool CGramV6Impl::GetLinks(std::vector<CGramLink>& links, DWORD mode, DWORD source)
{
    links.clear();
    // An empty link table answers false, whatever the mode or source.
    if (m_Links.empty()) return false;
    // Mode 0 keeps targets below kSecondKind, mode 1 keeps those at or above it, and any other
    // mode keeps every link.
    auto passes = [mode](const CGramLink& link) {
        if (mode == 0) return link.m_dwTarget < kSecondKind;
        if (mode == 1) return link.m_dwTarget >= kSecondKind;
        return true;
    };
    // Source 0 means every link of the table, in table order.
    if (source == 0) {
        for (const CGramLink& link : m_Links)
            if (passes(link)) links.push_back(link);
        return true;
    }
    // A record with only the source id set marks the start of that source's run. The answer is
    // false only when lower_bound reaches the end, so a source with no links that sorts below
    // other sources gives true and an empty list.
    CGramLink start;
    start.m_dwSourceId = source;
    auto it = m_Links.lower_bound(start);
    if (it == m_Links.end()) return false;
    for (; it != m_Links.end() && it->m_dwSourceId == source; ++it)
        if (passes(*it)) links.push_back(*it);
    return true;
}

template <class Visit>
void CGramV6Impl::ForEachCandidate(DWORD source1, DWORD source2, Visit visit) const
{
    // Both ids 0 means there is no source filter, and every subpoint is a candidate.
    if (source1 == 0 && source2 == 0) {
        for (const CGramSubpoint& subpoint : m_Subpoints) visit(subpoint);
        return;
    }
    // The links of each source form one run of the table; a run is walked once.
    for (DWORD source : {source1, source2}) {
        CGramLink start;
        start.m_dwSourceId = source;
        for (auto it = m_Links.lower_bound(start); it != m_Links.end() && it->m_dwSourceId == source; ++it) {
            // Target 4200105 gives subpoint 42001; a target whose quotient names no held subpoint
            // is skipped.
            const auto found = m_Subpoints.find(CGramSubpoint(it->m_dwTarget / 100));
            if (found != m_Subpoints.end()) visit(*found);
        }
        // Equal sources would walk the same run twice, so the second pass is skipped. With one id
        // 0 and the other not, the links whose source is 0 are walked as well. A subpoint reached
        // through both sources is visited twice; the callers gather into sets, so it counts once.
        if (source1 == source2) break;
    }
}

bool CGramV6Impl::GetLevels(std::vector<BYTE>& levels, DWORD source1, DWORD source2)
{
    levels.clear();
    // An empty subpoint table answers false; otherwise the answer is true even when no candidate
    // passes, with an empty list.
    if (m_Subpoints.empty()) return false;
    std::set<BYTE> found;
    ForEachCandidate(source1, source2, [&](const CGramSubpoint& s) {
        // Only a point's first subpoint supplies its level, and level 0 is left out.
        if (IsFirstSubpoint(s.m_dwId) && s.m_bLevel != 0) found.insert(s.m_bLevel);
    });
    ToVector(found, levels);
    return true;
}

bool CGramV6Impl::GetCategories(std::vector<DWORD>& codes, DWORD source1, DWORD source2)
{
    codes.clear();
    if (m_Subpoints.empty()) return false;
    std::set<DWORD> found;
    ForEachCandidate(source1, source2, [&](const CGramSubpoint& s) {
        // Each category is reduced to its top level, so 12345678 and 12990000 both give 12000000.
        if (s.m_dwCategory != 0) found.insert(TopCategory(s.m_dwCategory));
    });
    ToVector(found, codes);
    return true;
}

bool CGramV6Impl::GetSubCategories(DWORD top, std::vector<DWORD>& codes, DWORD source1, DWORD source2)
{
    codes.clear();
    if (m_Subpoints.empty()) return false;
    std::set<DWORD> found;
    ForEachCandidate(source1, source2, [&](const CGramSubpoint& s) {
        // Only categories under the given top are kept, reduced to their second level: with top
        // 12000000, 12345678 gives 12340000.
        if (s.m_dwCategory != 0 && TopCategory(s.m_dwCategory) == top) found.insert(SecondCategory(s.m_dwCategory));
    });
    ToVector(found, codes);
    return true;
}

bool CGramV6Impl::GetPointsByLevel(std::vector<WORD>& points, BYTE lowest, BYTE highest, DWORD source1,
                                   DWORD source2)
{
    points.clear();
    if (m_Subpoints.empty()) return false;
    // Lowest 0 turns the level filter off. A highest below lowest is raised to lowest, so lowest 3
    // with highest 1 keeps only level 3.
    if (lowest != 0 && highest < lowest) highest = lowest;
    std::set<WORD> found;
    ForEachCandidate(source1, source2, [&](const CGramSubpoint& s) {
        if (!IsFirstSubpoint(s.m_dwId)) return;
        if (lowest != 0 && (s.m_bLevel < lowest || s.m_bLevel > highest)) return;
        // The point is the first subpoint's id divided by 1000: 42001 gives 42.
        found.insert(static_cast<WORD>(s.m_dwId / 1000));
    });
    ToVector(found, points);
    return true;
}

bool CGramV6Impl::GetPointsOfCategory(DWORD category, std::vector<WORD>& points, DWORD source1, DWORD source2)
{
    points.clear();
    if (m_Subpoints.empty()) return false;
    // The record with id 0 is skipped only when walking the whole table; the same record reached
    // through a link is kept.
    const bool all = source1 == 0 && source2 == 0;
    std::set<WORD> found;
    ForEachCandidate(source1, source2, [&](const CGramSubpoint& s) {
        if (all && s.m_dwId == 0) return;
        // The category argument must be a second-level code such as 12340000, because only each
        // subpoint's second level is compared.
        if (s.m_dwCategory != 0 && SecondCategory(s.m_dwCategory) == category)
            found.insert(static_cast<WORD>(s.m_dwId / 1000));
    });
    ToVector(found, points);
    return true;
}

bool CGramV6Impl::GetTranslationLanguages(std::vector<BYTE>& languages)
{
    std::set<BYTE> found;
    // Point titles alone decide the languages; subpoint titles and bubbles are not consulted. The
    // answer is always true, even with an empty list.
    for (const CGramTitle& title : m_Titles) found.insert(title.m_bLanguage);
    ToVector(found, languages);
    return true;
}

bool CGramV6Impl::HasTranslationLanguage(BYTE language)
{
    return std::any_of(m_Titles.begin(), m_Titles.end(),
                       [language](const CGramTitle& t) { return t.m_bLanguage == language; });
}

bool CGramV6Impl::FindSubpoints(std::vector<DWORD>& points, CxWString text, BYTE language)
{
    points.clear();
    // With all four searched tables empty the answer is false; otherwise it is true even when
    // nothing matched. An empty text matches every record, so every point with a title, keyword or
    // bubble in reach comes back.
    if (m_Titles.empty() && m_SubpointTitles.empty() && m_Keywords.empty() && m_Bubbles.empty()) return false;
    std::set<DWORD> found;
    // Every match becomes a point id: point titles give it directly, subpoint titles give id /
    // 1000, keywords give id / 100000 (4200105 gives 42), and bubbles give it directly.
    for (const CGramTitle& t : m_Titles)
        if (t.m_bLanguage == language && Contains(t.m_strTitle, text)) found.insert(t.m_wPointId);
    for (const CGramSubpointTitle& t : m_SubpointTitles)
        if (t.m_bLanguage == language && t.m_dwSubpointId != 0 && Contains(t.m_strTitle, text))
            found.insert(t.m_dwSubpointId / 1000);
    // Keywords are matched whatever the language argument is.
    for (const CGramKeyword& k : m_Keywords)
        if (k.m_dwId != 0 && Contains(k.m_strText, text)) found.insert(k.m_dwId / 100000);
    // The walk starts at the language with point, group and index 0, and stops at the first other
    // language, so it relies on bubbles being ordered by language first.
    for (auto it = m_Bubbles.lower_bound(CGramBubble(language, 0, 0, 0));
         it != m_Bubbles.end() && it->m_bLanguage == language; ++it)
        if (Contains(it->m_strText, text)) found.insert(it->m_wPointId);
    ToVector(found, points);
    return true;
}

// ---- Files ----

void CGramV6Impl::SetFolder(const CString& folder)
{
    m_Folder = AddBackslash(folder);
}

CString CGramV6Impl::TableFile(Table table) const
{
    // The Table value indexes TableNames; the wide name is converted with code page 1252 and given
    // the .set extension.
    return CxWString(TableNames[table]).ToMultiByte(kCodePage) + ".set";
}

template <class Record>
bool CGramV6Impl::SerializeTable(bool load, const CString& fileName, std::set<Record>& table)
{
    // SetFolder has already added the trailing backslash, so the file name is appended directly.
    const CString path = m_Folder + fileName;
    if (!load) {
        // The callback writes the record count as a DWORD and then each record in key order;
        // SaveSetFile is handed the version.
        return SaveSetFile(path, static_cast<DWORD>(m_Version), [&](CArchive& ar) {
            ar << static_cast<DWORD>(table.size());
            for (const Record& record : table) {
                // Set elements are const, so each record is serialized through a copy.
                Record copy(record);
                copy.Serialize(ar);
            }
        });
    }
    // The version is compared as a signed number: -1 is accepted.
    const auto accept = [this](DWORD version) { return static_cast<LONG>(version) <= m_Version; };
    // With m_Version at 1, versions 0 and 1 pass, and so does every value from 0x80000000 up.
    return LoadSetFile(path, accept, [&](CArchive& ar) {
        // The table is emptied inside the read callback, not before LoadSetFile is called.
        table.clear();
        DWORD count = 0;
        ar >> count;
        // Records out of order still land in their place, only more slowly, and a repeated key
        // keeps its first record.
        for (DWORD i = 0; i < count; ++i) {
            Record record;
            record.Serialize(ar);
            table.emplace_hint(table.end(), std::move(record));  // files hold their records in key order
        }
    });
}

// A nonzero flag loads and 0 saves; the BYTE converts to SerializeTable's bool.
bool CGramV6Impl::SerializePoints(BYTE load) { return SerializeTable(load, TableFile(POINTS), m_Points); }
bool CGramV6Impl::SerializeTitles(BYTE load) { return SerializeTable(load, TableFile(TITLES), m_Titles); }
bool CGramV6Impl::SerializePictures(BYTE load) { return SerializeTable(load, TableFile(PICTURES), m_Pictures); }
bool CGramV6Impl::SerializeSubpoints(BYTE load) { return SerializeTable(load, TableFile(SUBPOINTS), m_Subpoints); }
bool CGramV6Impl::SerializeParts(BYTE load) { return SerializeTable(load, TableFile(PARTS), m_Parts); }
bool CGramV6Impl::SerializeSubpointTitles(BYTE load)
{
    return SerializeTable(load, TableFile(SUBPOINT_TITLES), m_SubpointTitles);
}
bool CGramV6Impl::SerializeKeywords(BYTE load) { return SerializeTable(load, TableFile(KEYWORDS), m_Keywords); }
bool CGramV6Impl::SerializeLinks(BYTE load) { return SerializeTable(load, TableFile(LINKS), m_Links); }
bool CGramV6Impl::SerializeBubbles(BYTE load) { return SerializeTable(load, CString(kBubblesFile), m_Bubbles); }

bool CGramV6Impl::Load(const CString& folder)
{
    SetFolder(folder);
    return SerializePoints(1) && SerializeTitles(1) && SerializePictures(1) && SerializeSubpoints(1) &&
           SerializeParts(1) && SerializeSubpointTitles(1) && SerializeKeywords(1) && SerializeLinks(1) &&
           SerializeBubbles(1);
}

bool CGramV6Impl::Save()
{
    // Writes into the folder last given to SetFolder or Load, in the same table order as Load.
    return SerializePoints(0) && SerializeTitles(0) && SerializePictures(0) && SerializeSubpoints(0) &&
           SerializeParts(0) && SerializeSubpointTitles(0) && SerializeKeywords(0) && SerializeLinks(0) &&
           SerializeBubbles(0);
}

void CGramV6Impl::Reset()
{
    m_Points.clear();
    m_Titles.clear();
    m_Pictures.clear();
    m_Subpoints.clear();
    m_Parts.clear();
    m_SubpointTitles.clear();
    m_Keywords.clear();
    m_Links.clear();
    m_Bubbles.clear();
}

namespace {

// Moves the source table's records into ours; ours win on equal keys.
template <class Record>
void MergeTable(std::set<Record>& source, std::set<Record>& ours)
{
    ours.merge(source);  // a key already held stays in the source
    // Clearing drops the records whose keys ours already held, so the source table is empty before
    // the next file loads.
    source.clear();
}

}  // namespace

bool CGramV6Impl::MergeGrammar(const CString& sourceFolder, CString* error)
{
    // A separate grammar object reads the source folder, so this grammar's folder and version stay
    // in place for the final save.
    CGramV6Impl source;
    source.SetFolder(sourceFolder);
    // Each step pairs a serializer, called with 1 to load, with a merge function and the message
    // reported on failure; capture-free lambdas convert to plain function pointers.
    struct Step { bool (CGramV6Impl::*load)(BYTE); void (*merge)(CGramV6Impl&, CGramV6Impl&); const char* message; };
    const Step steps[] = {
        {&CGramV6Impl::SerializePoints, [](CGramV6Impl& s, CGramV6Impl& o) { MergeTable(s.m_Points, o.m_Points); },
         "Cannot load the source grammar point file. It may be corrupted."},
        {&CGramV6Impl::SerializeTitles, [](CGramV6Impl& s, CGramV6Impl& o) { MergeTable(s.m_Titles, o.m_Titles); },
         "Cannot load the source title file. It may be corrupted."},
        {&CGramV6Impl::SerializePictures,
         [](CGramV6Impl& s, CGramV6Impl& o) { MergeTable(s.m_Pictures, o.m_Pictures); },
         "Cannot load the source picture file. It may be corrupted."},
        {&CGramV6Impl::SerializeSubpoints,
         [](CGramV6Impl& s, CGramV6Impl& o) { MergeTable(s.m_Subpoints, o.m_Subpoints); },
         "Cannot load the source grammar subpoint file. It may be corrupted."},
        {&CGramV6Impl::SerializeSubpointTitles,
         [](CGramV6Impl& s, CGramV6Impl& o) { MergeTable(s.m_SubpointTitles, o.m_SubpointTitles); },
         "Cannot load the source grammar subpoint title file. It may be corrupted."},
        {&CGramV6Impl::SerializeParts, [](CGramV6Impl& s, CGramV6Impl& o) { MergeTable(s.m_Parts, o.m_Parts); },
         "Cannot load the source grammar part file. It may be corrupted."},
        {&CGramV6Impl::SerializeKeywords,
         [](CGramV6Impl& s, CGramV6Impl& o) { MergeTable(s.m_Keywords, o.m_Keywords); },
         "Cannot load the source grammar keyword file. It may be corrupted."},
        {&CGramV6Impl::SerializeLinks, [](CGramV6Impl& s, CGramV6Impl& o) { MergeTable(s.m_Links, o.m_Links); },
         "Cannot load the source grammar link file. It may be corrupted."},
        {&CGramV6Impl::SerializeBubbles,
         [](CGramV6Impl& s, CGramV6Impl& o) { MergeTable(s.m_Bubbles, o.m_Bubbles); },
         "Cannot load the source grammar bubble file. It may be corrupted."},
    };
    // Each table is merged right after it loads, so at most one source table is held at a time. A
    // failed load returns at once, with the earlier tables already merged into this grammar and
    // nothing saved.
    for (const Step& step : steps) {
        if (!(source.*step.load)(1)) {
            if (error) *error = step.message;
            return false;
        }
        step.merge(source, *this);
    }
    // All nine tables are rewritten into this grammar's folder, including those the merge left
    // unchanged.
    if (!Save()) {
        if (error) *error = "Cannot save the destination grammar.";
        return false;
    }
    return true;
}

void CGramV6Impl::AddPoints(const std::vector<CGramPoint>& records) { AddAll(m_Points, records); }
void CGramV6Impl::AddTitles(const std::vector<CGramTitle>& records) { AddAll(m_Titles, records); }
void CGramV6Impl::AddPictures(const std::vector<CGramPicture>& records) { AddAll(m_Pictures, records); }
void CGramV6Impl::AddSubpoints(const std::vector<CGramSubpoint>& records) { AddAll(m_Subpoints, records); }
void CGramV6Impl::AddParts(const std::vector<CGramPart>& records) { AddAll(m_Parts, records); }
void CGramV6Impl::AddSubpointTitles(const std::vector<CGramSubpointTitle>& records) { AddAll(m_SubpointTitles, records); }
void CGramV6Impl::AddKeywords(const std::vector<CGramKeyword>& records) { AddAll(m_Keywords, records); }

void CGramV6Impl::GetMediaPathP(CString& path, BYTE a, DWORD b, DWORD c, BYTE d) const
{
    // For root M with a 2, b 7, c 3 and d 15 this gives M\Q2\007\p03015.swf; the widths pad with
    // zeros but don't cut longer numbers.
    path.Format("%s\\Q%d\\%03d\\p%02d%03d.swf", m_MediaRoot.c_str(), int(a), int(b), int(c), int(d));
}

void CGramV6Impl::GetMediaPathP000(CString& path, BYTE a, DWORD b, DWORD c) const
{
    // Same layout as GetMediaPathP, with the last three digits fixed at 000.
    path.Format("%s\\Q%d\\%03d\\p%02d000.swf", m_MediaRoot.c_str(), int(a), int(b), int(c));
}

void CGramV6Impl::GetMediaPathS(CString& path, BYTE a, DWORD b, DWORD c) const
{
    path.Format("%s\\Q%d\\%03d\\s%02d.swf", m_MediaRoot.c_str(), int(a), int(b), int(c));
}
