/*
 * Implements the glossary interface by keeping each table as an ordered set in memory, loaded from
 * and saved to one ".set" file per table in a folder that SetFolder fixes and TablePath names.
 * Look-ups build a key record and search the set, and a miss leaves a reset record. Sounds and
 * recognition data may instead stay on disk behind a ".idx" file of four-byte offsets, one per
 * 16-bit id, so that a record is read only when asked for. MergeGlossary adds a second glossary's
 * records, rebuilds the sorted list and letters under the shared sort context, then saves with
 * every file kept so that a failed save can be undone.
 */
#include "CGloV6Impl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "CFile.h"
#include "CINIFile.h"
#include "CNotifier.h"
#include "Clock.h"
#include "CxCRCFile2.h"
#include "FileAndSystemUtilities.h"
#include "FileSystem.h"
#include "KeptFile.h"
#include "LanguageTable.h"

namespace {

constexpr DWORD kVersion = 2;         // the version every table is written with
constexpr LONG kRefusedVersion = 100;  // stored versions from here on are refused
constexpr DWORD kNone = 0xFFFFFFFF;   // an index entry without a record
// Buffer size given to each CArchive on the table files.
constexpr UINT kArchiveBuffer = 4096;
// The m_bKind value that marks a sound record as present; HasSound, GetSoundFile and
// MediaFilesExist compare against it.
constexpr BYTE kSoundAvailable = 4;
// The m_bKind value that marks a recognition record as present.
constexpr BYTE kRecoAvailable = 3;

// Base names of the table files; TablePath puts the folder before them and ".set" or ".idx" after.
const WCHAR kFNs[] = u"t_Glo_FNs";
const WCHAR kWritings[] = u"t_Glo_Writings";
const WCHAR kLinks[] = u"t_Glo_Links";
const WCHAR kClouds[] = u"t_Glo_Cloud1600";
const WCHAR kSounds[] = u"t_Glo_Sounds";
const WCHAR kRecos[] = u"t_Glo_Reco1600";
const WCHAR kTranslations[] = u"t_Glo_FNTranslations";
const WCHAR kComments[] = u"t_Glo_Comments";
const WCHAR kSorted[] = u"t_Glo_FNSorted";
const WCHAR kLetters[] = u"t_Glo_FNLetter";

// The stored version is compared as a signed number: 1 and 2 are read, while 100 or 150 makes the
// whole table load fail.
bool Accepted(DWORD version) { return static_cast<LONG>(version) < kRefusedVersion; }

// A pointer to the set's element equal to key, or null. Elements of a std::set do not move, so the
// pointer stays valid until that element is erased.
template <class Set, class Key>
const typename Set::value_type* Find(const Set& set, const Key& key)
{
    const auto found = set.find(key);
    return found == set.end() ? nullptr : &*found;
}

// True when any grammatical category code lies in 50000 to 59999; 50312 counts, while 49999 and
// 60000 do not.
bool HasCategory5(const CGloFN& fn)
{
    return std::any_of(fn.m_GramCategories.begin(), fn.m_GramCategories.end(),
                       [](DWORD code) { return code >= 50000 && code <= 59999; });
}

// The letter index lists of the letter table, one per letter record.
CxWString Fold(const CxWString& text)
{
    // Each UTF-16 unit below 256 becomes its lower-case base letter through LowerBaseLetter, and
    // higher units stay. FindFNs folds both sides this way, so it ignores case and accents only
    // within code page 1252's range.
    std::u16string units(text.GetString(), size_t(text.GetLength()));
    for (char16_t& unit : units)
        if (unit < 256) unit = CGloV6::LowerBaseLetter(unit);
    CxWString folded;
    folded.SetN(units.c_str(), static_cast<int>(units.size()));
    return folded;
}

// True when pattern holds only integer conversions (and "%%"), at most three.
bool IsSoundPattern(const char* pattern)
{
    // GetSoundFile passes exactly three ints to Format, so a pattern may use only integer
    // conversions. "Q%d\%03d\%02d.swf" passes, while "%s" or four "%d" fail.
    int conversions = 0;
    for (const char* p = pattern; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        // A doubled "%" is a literal percent sign; the loop's ++p then steps past its second
        // character.
        if (*p == '%') continue;
        while (*p && std::strchr("-+ #0", *p)) ++p;
        while (*p >= '0' && *p <= '9') ++p;
        if (*p == '.') {
            ++p;
            while (*p >= '0' && *p <= '9') ++p;
        }
        if (*p == 'l') ++p;
        // After flags, width, precision and an optional 'l', the conversion letter must be an
        // integer one. A lone "%" at the very end reaches the terminator here and is refused.
        if (!*p || !std::strchr("diuxXo", *p)) return false;
        if (++conversions > 3) return false;
    }
    return true;
}

}  // namespace

// Both versions start at 2, so before any load HasSound and HasReco answer from the empty offset
// lists, which gives false.
CGloV6Impl::CGloV6Impl() : m_SoundVersion(2), m_RecoVersion(2) {}

CGloV6Impl::~CGloV6Impl() = default;

// Interface slots that this implementation answers with false.
bool CGloV6Impl::Reserved19(DWORD, DWORD, DWORD) { return false; }
bool CGloV6Impl::Reserved20(CString, DWORD, DWORD, DWORD) { return false; }
bool CGloV6Impl::Reserved21() { return false; }
bool CGloV6Impl::Reserved29(DWORD) { return false; }
bool CGloV6Impl::Reserved30(DWORD) { return false; }
bool CGloV6Impl::Reserved36(DWORD) { return false; }
bool CGloV6Impl::Reserved39(DWORD) { return false; }
bool CGloV6Impl::Reserved47(DWORD, DWORD) { return false; }

// ---- Records by key ---------------------------------------------------------

bool CGloV6Impl::GetFN(DWORD id, CGloFN& fn)
{
    // The output is reset first, so a caller that ignores the result sees a reset record on a
    // miss. Only the low 16 bits of id form the key: 65541 looks up FN 5.
    fn.Reset();
    const CGloFN* found = Find(m_FNs, CGloFN(static_cast<WORD>(id)));
    if (!found) return false;
    fn = *found;
    return true;
}

bool CGloV6Impl::GetAllFNs(std::vector<CGloFN>& fns)
{
    fns.clear();
    return false;
}

bool CGloV6Impl::GetAllFNsMap(FNSet& fns)
{
    fns.clear();
    return false;
}

bool CGloV6Impl::GetAllWritings(std::vector<CGloWriting>& writings)
{
    writings.clear();
    return false;
}

bool CGloV6Impl::GetAllRecos(std::vector<CGloReco>& recos)
{
    recos.clear();
    return false;
}

bool CGloV6Impl::GetAllComments(std::vector<CGloComment>& comments)
{
    comments.clear();
    return false;
}

bool CGloV6Impl::GetAllFNTranslations(std::vector<CGloFNTranslation>& translations)
{
    translations.clear();
    return false;
}

bool CGloV6Impl::GetAllSortedFNs(std::vector<CGloSortedFN>& sorted)
{
    sorted.clear();
    return false;
}

// Two look-ups, the FN and then its writing by m_wWritingId. An unknown FN and an FN without a
// stored writing both give empty text.
CxWString CGloV6Impl::GetFNWriting(WORD id)
{
    const CGloFN* fn = Find(m_FNs, CGloFN(id));
    if (!fn) return CxWString();
    const CGloWriting* writing = Find(m_Writings, CGloWriting(fn->m_wWritingId));
    return writing ? writing->m_strText : CxWString();
}

bool CGloV6Impl::GetLink(DWORD fromId, DWORD toId, CGloLink& link)
{
    link.Reset();
    const CGloLink* found = Find(m_Links, CGloLink(fromId, toId));
    if (!found) return false;
    link = *found;
    return true;
}

// The scan starts at the key (fromId, 0) and runs while the from id matches, so it relies on links
// being ordered by from id first.
bool CGloV6Impl::GetLinks(DWORD fromId, std::vector<CGloLink>& links)
{
    links.clear();
    if (m_Links.empty()) return false;
    auto it = m_Links.lower_bound(CGloLink(fromId, 0));
    // The result is true with an empty list when fromId has no links but some link sorts after it;
    // it is false only for an empty table or when nothing sorts at or after it.
    if (it == m_Links.end()) return false;
    for (; it != m_Links.end() && it->m_dwFromId == fromId; ++it) links.push_back(*it);
    return true;
}

bool CGloV6Impl::GetWriting(WORD id, CGloWriting& writing)
{
    writing.Reset();
    const CGloWriting* found = Find(m_Writings, CGloWriting(id));
    if (!found) return false;
    writing = *found;
    return true;
}

bool CGloV6Impl::GetCloud(WORD id, CGloCloud& cloud)
{
    cloud.Reset();
    const CGloCloud* found = Find(m_Clouds, CGloCloud(id));
    if (!found) return false;
    cloud = *found;
    return true;
}

// Letters are keyed by their index, which the rebuild numbers from 1.
bool CGloV6Impl::GetLetter(WORD index, CGloLetter& letter)
{
    letter.Reset();
    const CGloLetter* found = Find(m_Letters, CGloLetter(index));
    if (!found) return false;
    letter = *found;
    return true;
}

bool CGloV6Impl::GetLetters(std::vector<CGloLetter>& letters)
{
    letters.clear();
    if (m_Letters.empty()) return false;
    // Copied in key order, that is, by letter index.
    letters.assign(m_Letters.begin(), m_Letters.end());
    return true;
}

// ---- Sounds and recognition data ------------------------------------------

template <class Record>
bool CGloV6Impl::ReadOnDemand(const WCHAR* table, const std::vector<DWORD>& offsets, WORD id, Record& record)
{
    // Offsets are indexed by id; kNone marks an id that has no record or whose check failed when
    // the index was written.
    if (id >= offsets.size() || offsets[id] == kNone) return false;
    CFile file;
    // The table file is opened again for each record read, with writers locked out while it is
    // read.
    if (!file.Open(TablePath(table, ".set"), CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary))
        return false;
    // WriteIndexed writes the version and then the record count before the first record, so an
    // offset below 8 falls inside that header.
    try {
        // An offset inside the header or past the end names no record.
        if (offsets[id] < 8 || offsets[id] >= file.GetLength()) {
            file.Abort();
            return false;
        }
        CArchive ar(&file, CArchive::load, kArchiveBuffer);
        // The records follow the form of the table's stored version.
        DWORD version = 0;
        ar >> version;
        ar.SetObjectSchema(version);
        // The first archive is closed before the seek because a CArchive reads ahead into its own
        // buffer. A new archive then starts reading exactly at the record's offset.
        ar.Close();
        file.Seek(offsets[id], CFile::begin);
        CArchive records(&file, CArchive::load, kArchiveBuffer);
        records.SetObjectSchema(version);
        record.Serialize(records);
        records.Close();
        file.Close();
    } catch (const CException&) {
        // A read that throws leaves a reset record rather than a partly filled one.
        file.Abort();
        record.Reset();
        return false;
    }
    return true;
}

bool CGloV6Impl::GetSound(WORD id, CGloSound& sound)
{
    sound.Reset();
    // Ids 0 and 0xFFFF never name a sound.
    if (id == 0 || id == 0xFFFF) return false;
    // When the table was read whole, the set alone answers and a miss is final. The on-demand read
    // runs only when the set is empty.
    if (!m_Sounds.empty()) {
        const CGloSound* found = Find(m_Sounds, CGloSound(id));
        if (!found) return false;
        sound = *found;
        return true;
    }
    return ReadOnDemand(kSounds, m_SoundOffsets, id, sound);
}

bool CGloV6Impl::GetReco(WORD id, CGloReco& reco)
{
    reco.Reset();
    if (id == 0 || id == 0xFFFF) return false;
    if (!m_Recos.empty()) {
        const CGloReco* found = Find(m_Recos, CGloReco(id));
        if (!found) return false;
        reco = *found;
        return true;
    }
    return ReadOnDemand(kRecos, m_RecoOffsets, id, reco);
}

// A table read in full answers from its records, as below version 2.
bool CGloV6Impl::HasSound(WORD id)
{
    // When indexed, an id counts as having a sound when its entry is set, with no record read.
    // With offsets [kNone, 120], id 1 gives true, id 0 false and id 2 false, since it lies past
    // the list.
    if (m_SoundVersion >= 2 && m_Sounds.empty()) return id < m_SoundOffsets.size() && m_SoundOffsets[id] != kNone;
    CGloSound sound;
    GetSound(id, sound);
    return sound.m_bKind == kSoundAvailable;
}

bool CGloV6Impl::HasReco(WORD id)
{
    if (m_RecoVersion >= 2 && m_Recos.empty()) return id < m_RecoOffsets.size() && m_RecoOffsets[id] != kNone;
    CGloReco reco;
    GetReco(id, reco);
    return reco.m_bKind == kRecoAvailable;
}

bool CGloV6Impl::GetRecoText(WORD id, CGloReco& reco, bool semicolons)
{
    if (!GetReco(id, reco)) return false;
    // Only m_strText2 of the caller's copy is changed; each '|' becomes ';'.
    if (semicolons) reco.m_strText2.Replace(u'|', u';');
    return true;
}

CString CGloV6Impl::GetSoundFile(WORD id, BYTE quality)
{
    // The pattern is checked before Format because Format takes the three ints whatever the
    // pattern asks for.
    if (!IsSoundPattern(m_SoundPathPattern)) return CString();
    CString path;
    // For the pattern Q%d\%03d\%02d.swf, quality 2 and id 1234, the path is Q2\012\34.swf.
    path.Format(m_SoundPathPattern, static_cast<int>(quality), static_cast<int>(id / 100), static_cast<int>(id % 100));
    // When indexed, the path is returned without looking at the disk, because an entry was set
    // only for a record whose check passed when the index was written.
    if (m_SoundVersion >= 2 && m_Sounds.empty())
        return id < m_SoundOffsets.size() && m_SoundOffsets[id] != kNone ? path : CString();
    CGloSound sound;
    GetSound(id, sound);
    // When the table was read whole, both the record's kind and the file's existence are checked.
    return sound.m_bKind == kSoundAvailable && FileExists(path) ? path : CString();
}

// ---- Comments and translations --------------------------------------------

template <class Brackets>
CxWString CGloV6Impl::JoinComments(WORD fnId, Brackets bracketsOf) const
{
    // Comments are keyed by FN id and then kind. Starting from the lowest possible kind makes
    // lower_bound land on the FN's first comment.
    CxWString text;
    CGloComment first(fnId);
    first.m_nKind = std::numeric_limits<LONG>::min();
    for (auto it = m_Comments.lower_bound(first); it != m_Comments.end() && it->m_wFNId == fnId; ++it) {
        const char16_t* brackets = bracketsOf(it->m_nKind);
        if (!brackets) continue;
        // Each kept comment is wrapped in its two bracket characters and followed by a blank.
        // Kinds 1 "a" and 3 "b" give "(a) <b>" once the last blank is trimmed.
        text += brackets[0];
        text += it->m_strText;
        text += brackets[1];
        text += u' ';
    }
    if (!text.IsEmpty()) text.TrimRight(u' ');
    return text;
}

CxWString CGloV6Impl::GetComments(WORD fnId)
{
    return JoinComments(fnId, [](LONG kind) -> const char16_t* {
        // Kind 1 goes in parentheses and kind 3 in angle brackets; every other kind, 7 included,
        // goes in square brackets.
        return kind == 1 ? u"()" : kind == 3 ? u"<>" : u"[]";
    });
}

CxWString CGloV6Impl::GetDisplayComments(WORD fnId)
{
    return JoinComments(fnId, [](LONG kind) -> const char16_t* {
        // Kind 7 shares parentheses with kind 1 and kind 2 gets square brackets. A null answer
        // leaves any other kind out.
        return kind == 1 || kind == 7 ? u"()" : kind == 3 ? u"<>" : kind == 2 ? u"[]" : nullptr;
    });
}

CxWString CGloV6Impl::GetKind7Comment(WORD fnId)
{
    // Only the FN's one comment of kind 7 is used.
    CGloComment key(fnId);
    key.m_nKind = 7;
    const CGloComment* found = Find(m_Comments, key);
    if (!found) return CxWString();
    CxWString text = found->m_strText;
    // The part after the first '+' is kept, with blanks trimmed: "x + y " gives "{y}". Text
    // without a '+' stays whole and untrimmed: "abc" gives "{abc}", while empty text gives empty
    // text with no braces.
    const int plus = text.Find(u'+');
    if (plus >= 0) {
        text = text.Mid(plus + 1);
        text.TrimLeft(u' ');
        text.TrimRight(u' ');
    }
    if (text.IsEmpty()) return text;
    return CxWString(u"{") + text + CxWString(u"}");
}

CxWString CGloV6Impl::GetFNTranslation(WORD fnId, BYTE language)
{
    // Translations are keyed by language and then FN id.
    const CGloFNTranslation* found = Find(m_FNTranslations, CGloFNTranslation(language, fnId));
    return found ? found->m_strText : CxWString();
}

CxWString CGloV6Impl::GetFNTranslationText(WORD fnId, BYTE language)
{
    const CGloFNTranslation* found = Find(m_FNTranslations, CGloFNTranslation(language, fnId));
    if (!found) return CxWString();
    // Each 0x7F unit in the stored text separates two alternatives and is replaced by the
    // language's separator. "a", 0x7F, "b" under the FRA code gives "a ; b"; codes other than CHT,
    // GRE and FRA use "; ".
    const char16_t* separator = u"; ";
    // Language 0 keeps the default separator without looking up any language code.
    if (language != 0) {
        if (language == GetLanguageFromCode("CHT"))
            separator = u"\uFF0C";
        else if (language == GetLanguageFromCode("GRE"))
            separator = u", ";
        else if (language == GetLanguageFromCode("FRA"))
            separator = u" ; ";
    }
    const CxWString& text = found->m_strText;
    CxWString result;
    for (int i = 0; i < text.GetLength(); ++i) {
        if (text[i] == 0x7F)
            result += separator;
        else
            result += text[i];
    }
    return result;
}

bool CGloV6Impl::GetTranslationLanguages(std::vector<BYTE>& languages)
{
    languages.clear();
    // One look-up per language: from each language to the first record of the next.
    for (auto it = m_FNTranslations.begin(); it != m_FNTranslations.end();) {
        const BYTE language = it->m_bLanguage;
        languages.push_back(language);
        // FN ids are 16-bit, so the upper bound of (language, 0xFFFF) is the first record of the
        // next language. Languages 3 and 7 take two look-ups, and the answer is true even when the
        // list is empty.
        it = m_FNTranslations.upper_bound(CGloFNTranslation(language, 0xFFFF));
    }
    return true;
}

bool CGloV6Impl::HasTranslationLanguage(BYTE language)
{
    // upper_bound passes over a record with FN id 0 itself, so the answer rests on the records
    // with FN ids above 0.
    const auto it = m_FNTranslations.upper_bound(CGloFNTranslation(language, 0));
    return it != m_FNTranslations.end() && it->m_bLanguage == language;
}

// ---- Levels, families, letters, search -------------------------------------

std::set<WORD> CGloV6Impl::LinkedFNs(DWORD fromId1, DWORD fromId2, bool* fromId1HasLinks) const
{
    // The set joins the FN ids linked from either id, in ascending order and without duplicates.
    std::set<WORD> ids;
    bool first = true;
    for (const DWORD from : {fromId1, fromId2}) {
        bool any = false;
        for (auto it = m_Links.lower_bound(CGloLink(from, 0)); it != m_Links.end() && it->m_dwFromId == from; ++it) {
            ids.insert(it->m_wFNId);
            any = true;
        }
        // Only the first pass writes the flag, so it tells whether fromId1 alone has links.
        if (first && fromId1HasLinks) *fromId1HasLinks = any;
        first = false;
    }
    return ids;
}

template <class Collect>
bool CGloV6Impl::CollectFromChosenFNs(DWORD fromId1, DWORD fromId2, Collect collect) const
{
    // With both ids 0, every kind-1 FN is collected; otherwise only the kind-1 FNs that links from
    // either id reach. Links to unknown FNs are skipped.
    if (m_FNs.empty()) return false;
    if (fromId1 == 0 && fromId2 == 0) {
        for (const CGloFN& fn : m_FNs)
            if (fn.m_bKind == 1) collect(fn);
        return true;
    }
    // The links of each from id (once when both are the same).
    const DWORD froms[2] = {fromId1, fromId2};
    // An FN linked from both ids is collected twice; both callers gather into sets, so the repeat
    // does no harm.
    for (int i = 0; i < (fromId1 == fromId2 ? 1 : 2); ++i) {
        for (auto it = m_Links.lower_bound(CGloLink(froms[i], 0)); it != m_Links.end() && it->m_dwFromId == froms[i];
             ++it) {
            const CGloFN* fn = Find(m_FNs, CGloFN(it->m_wFNId));
            if (fn && fn->m_bKind == 1) collect(*fn);
        }
    }
    return true;
}

bool CGloV6Impl::GetLevels(std::vector<BYTE>& levels, DWORD fromId1, DWORD fromId2)
{
    levels.clear();
    std::set<BYTE> found;
    if (!CollectFromChosenFNs(fromId1, fromId2, [&](const CGloFN& fn) {
            // Level 0 is left out; the set gives the distinct levels in ascending order.
            if (fn.m_bLevel != 0) found.insert(fn.m_bLevel);
        }))
        return false;
    levels.assign(found.begin(), found.end());
    return true;
}

bool CGloV6Impl::GetSemanticFamilies(std::vector<DWORD>& families, DWORD fromId1, DWORD fromId2)
{
    families.clear();
    std::set<DWORD> found;
    if (!CollectFromChosenFNs(fromId1, fromId2, [&](const CGloFN& fn) {
            // Only FNs whose m_bFlag is 2 add their semantic families.
            if (fn.m_bFlag == 2) found.insert(fn.m_SemFamilies.begin(), fn.m_SemFamilies.end());
        }))
        return false;
    families.assign(found.begin(), found.end());
    return true;
}

bool CGloV6Impl::FillLetterLists(LetterLists& lists, const std::set<WORD>* linked, DWORD family, BYTE category5,
                                 BYTE lowestLevel, BYTE highestLevel, WORD letterIndex) const
{
    // An inverted range is narrowed to lowestLevel alone: lowest 3 and highest 1 keep level 3
    // only. With lowestLevel 0 there is no level filter and highestLevel is ignored.
    const BYTE highest = (lowestLevel != 0 && highestLevel < lowestLevel) ? lowestLevel : highestLevel;
    // One list per letter record; list i holds letter index i + 1. The lists are sized by the
    // number of letters rather than the highest index, hence the check below.
    lists.assign(m_Letters.size(), {});
    // Walking the places in key order puts the FN ids of each list in that order.
    for (const CGloSortedFN& place : m_SortedFNs) {
        if (linked && !linked->count(place.m_wFNId)) continue;
        const CGloFN* fn = Find(m_FNs, CGloFN(place.m_wFNId));
        if (!fn || fn->m_bKind != 1 || fn->m_wLetterIndex == 0) continue;
        // A letter index beyond the letters names no list.
        if (fn->m_wLetterIndex > lists.size()) continue;
        if (lowestLevel != 0 && (fn->m_bLevel < lowestLevel || fn->m_bLevel > highest)) continue;
        if (letterIndex != 0 && fn->m_wLetterIndex != letterIndex) continue;
        if (category5 != 0 && !HasCategory5(*fn)) continue;
        // A family filter keeps an FN when any of its semantic families lies in that category
        // according to CClassV6::IsInCategory.
        if (family != 0 && std::none_of(fn->m_SemFamilies.begin(), fn->m_SemFamilies.end(),
                                        [family](DWORD code) { return CClassV6::IsInCategory(code, family); }))
            continue;
        lists[fn->m_wLetterIndex - 1].push_back(fn->m_wId);
    }
    return true;
}

bool CGloV6Impl::GetFNsByLetter(LetterLists& lists, DWORD family, BYTE category5, BYTE lowestLevel,
                                BYTE highestLevel, WORD letterIndex)
{
    lists.clear();
    // All three tables must be loaded; otherwise the lists stay empty and the result is false.
    if (m_SortedFNs.empty() || m_FNs.empty() || m_Letters.empty()) return false;
    return FillLetterLists(lists, nullptr, family, category5, lowestLevel, highestLevel, letterIndex);
}

bool CGloV6Impl::GetLinkedFNsByLetter(LetterLists& lists, DWORD fromId1, DWORD fromId2, DWORD family,
                                      BYTE category5, BYTE lowestLevel, BYTE highestLevel, WORD letterIndex)
{
    lists.clear();
    if (m_SortedFNs.empty() || m_FNs.empty() || m_Letters.empty() || m_Links.empty()) return false;
    bool fromId1HasLinks = false;
    const std::set<WORD> linked = LinkedFNs(fromId1, fromId2, &fromId1HasLinks);
    // The answer is false when fromId1 has no links, even when fromId2 has some.
    if (!fromId1HasLinks) return false;
    return FillLetterLists(lists, &linked, family, category5, lowestLevel, highestLevel, letterIndex);
}

bool CGloV6Impl::FindFNs(LetterLists& lists, CxWString text, BYTE category5, BYTE prefixOnly)
{
    lists.clear();
    if (text.IsEmpty() || m_SortedFNs.empty() || m_FNs.empty() || m_Writings.empty() || m_Letters.empty())
        return false;
    // The text and each writing are folded the same way, so "ab" finds "Cab" at position 1. That
    // match is dropped only when prefixOnly asks for matches at position 0.
    const CxWString wanted = Fold(text);
    lists.assign(m_Letters.size(), {});
    for (const CGloSortedFN& place : m_SortedFNs) {
        const CGloFN* fn = Find(m_FNs, CGloFN(place.m_wFNId));
        if (!fn || fn->m_bKind != 1 || fn->m_wLetterIndex == 0) continue;
        if (fn->m_wLetterIndex > lists.size()) continue;
        const CGloWriting* writing = Find(m_Writings, CGloWriting(fn->m_wWritingId));
        if (!writing) continue;
        if (category5 != 0 && !HasCategory5(*fn)) continue;
        // Each candidate's writing is folded again on every call.
        const int at = Fold(writing->m_strText).FindText(wanted);
        if (at < 0 || (prefixOnly != 0 && at != 0)) continue;
        lists[fn->m_wLetterIndex - 1].push_back(fn->m_wId);
    }
    return true;
}

// ---- Files ------------------------------------------------------------------

CString CGloV6Impl::GetFolder() const { return m_Folder; }

// The folder always ends in a backslash, so TablePath can put a table name right after it.
void CGloV6Impl::SetFolder(const CString& folder) { m_Folder = AddBackslash(folder); }

CString CGloV6Impl::TablePath(const WCHAR* table, const char* extension) const
{
    // The table name is turned into code page 1252 bytes: the FN table is <folder>t_Glo_FNs.set.
    return m_Folder + CxWString(table).ToMultiByte(1252) + extension;
}

bool CGloV6Impl::Load(CString folder)
{
    SetFolder(folder);
    // The && chain stops at the first table that fails, leaving the earlier tables loaded and the
    // later ones as they were. Sounds and recognition data use their index file when one exists.
    return SerializeFNs(true) && SerializeWritings(true) && SerializeLinks(true) && SerializeClouds(true) &&
           SerializeSounds(true, false, nullptr) && SerializeRecos(true, false, nullptr) &&
           SerializeFNTranslations(true) && SerializeComments(true) && SerializeSortedFNs(true) &&
           SerializeLetters(true);
}

bool CGloV6Impl::Save(bool withIndex, const CxByteArray* qualities)
{
    // withIndex decides whether sounds and recognition data get an index file, and qualities feeds
    // the check of which entries are set.
    return SerializeFNs(false) && SerializeWritings(false) && SerializeLinks(false) && SerializeClouds(false) &&
           SerializeSounds(false, withIndex, qualities) && SerializeRecos(false, withIndex, qualities) &&
           SerializeFNTranslations(false) && SerializeComments(false) && SerializeSortedFNs(false) &&
           SerializeLetters(false);
}

template <class Set>
bool CGloV6Impl::SerializePlain(bool load, const WCHAR* table, Set& records)
{
    // A save writes the version through SaveSetFile, then the record count and each record.
    const CString path = TablePath(table, ".set");
    if (!load)
        return SaveSetFile(path, kVersion, [&](CArchive& ar) {
            ar.SetObjectSchema(kVersion);
            ar << static_cast<DWORD>(records.size());
            // Set elements are const, and Serialize is not.
            for (const auto& record : records) const_cast<typename Set::value_type&>(record).Serialize(ar);
        });
    DWORD stored = 0;
    return LoadSetFile(
        path,
        [&](DWORD version) {
            stored = version;
            return Accepted(version);
        },
        [&](CArchive& ar) {
            // Sound records take the form of the table's version.
            ar.SetObjectSchema(stored);
            records.clear();
            DWORD count = 0;
            ar >> count;
            for (DWORD i = 0; i < count; ++i) {
                typename Set::value_type record;
                record.Serialize(ar);
                // Stored in key order: each record goes at the end, the first of a key stays.
                records.insert(records.end(), std::move(record));
            }
        });
}

bool CGloV6Impl::SerializeFNs(bool load) { return SerializePlain(load, kFNs, m_FNs); }
bool CGloV6Impl::SerializeWritings(bool load) { return SerializePlain(load, kWritings, m_Writings); }
bool CGloV6Impl::SerializeLinks(bool load) { return SerializePlain(load, kLinks, m_Links); }
bool CGloV6Impl::SerializeClouds(bool load) { return SerializePlain(load, kClouds, m_Clouds); }
bool CGloV6Impl::SerializeFNTranslations(bool load) { return SerializePlain(load, kTranslations, m_FNTranslations); }
bool CGloV6Impl::SerializeComments(bool load) { return SerializePlain(load, kComments, m_Comments); }
bool CGloV6Impl::SerializeSortedFNs(bool load) { return SerializePlain(load, kSorted, m_SortedFNs); }
bool CGloV6Impl::SerializeLetters(bool load) { return SerializePlain(load, kLetters, m_Letters); }

template <class Set>
bool CGloV6Impl::ReadIndexed(const WCHAR* table, Set& records, std::vector<DWORD>& offsets, LONG& version,
                             bool withIndex, bool)
{
    const CString indexPath = TablePath(table, ".idx");
    // withIndex forces a whole read even when an index exists; this is how a merge reads them.
    // Without an index file the table is always read whole.
    if (withIndex || !PathFileExists(indexPath)) return SerializePlain(true, table, records);

    CString iniPath, key;
    // The index's version is kept in an ini file under "Version_" plus a key derived from the
    // index path; without that entry the version is taken as 1.
    CxCRCFile2::GetCrcIniPath(indexPath, iniPath, key);
    LONG stored = 1;
    {
        CINIFile ini;
        if (ini.Load(iniPath)) {
            const CString text = ini.GetSectionString("Main", "Version_" + key);
            if (!text.IsEmpty()) stored = static_cast<LONG>(std::strtol(text, nullptr, 10));
        } else if (PathFileExists(iniPath)) {
            return false;  // one there but not read: the version is not known
        }
    }
    if (stored >= kRefusedVersion) return false;
    // The version steers HasSound and GetSoundFile: at 1, even an indexed table answers through
    // the record read from disk and its kind.
    version = stored;
    offsets.clear();
    CFile file;
    if (!file.Open(indexPath, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary)) return false;
    try {
        // One entry per 16-bit id: what lies past the last id names nothing.
        constexpr size_t kMaxBytes = 65536 * 4;
        std::vector<BYTE> bytes;
        BYTE block[16384];
        while (bytes.size() < kMaxBytes) {
            // Reads go in blocks of up to 16384 bytes and stop at 262144 bytes, which is 65536
            // entries of four bytes.
            const UINT n = file.Read(block, static_cast<UINT>(std::min(sizeof block, kMaxBytes - bytes.size())));
            if (n == 0) break;
            bytes.insert(bytes.end(), block, block + n);
        }
        file.Close();
        offsets.reserve(bytes.size() / 4);
        // Each entry is a little-endian DWORD: bytes 10 00 00 00 give offset 16 and FF FF FF FF
        // gives kNone. One to three trailing bytes are ignored.
        for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
            offsets.push_back(DWORD(bytes[i]) | DWORD(bytes[i + 1]) << 8 | DWORD(bytes[i + 2]) << 16 |
                              DWORD(bytes[i + 3]) << 24);
    } catch (const CException&) {
        file.Abort();
        return false;
    }
    return true;
}

template <class Set, class Check>
bool CGloV6Impl::WriteIndexed(const WCHAR* table, const Set& records, bool withIndex, bool sounds, Check check)
{
    const CString tablePath = TablePath(table, ".set");
    const CString indexPath = TablePath(table, ".idx");
    bool written = false;
    // Without an index, the table is written plainly and any earlier index is deleted; a delete
    // that fails fails the save.
    if (!withIndex) {
        written = SaveSetFile(tablePath, kVersion, [&](CArchive& ar) {
            if (sounds) ar.SetObjectSchema(kVersion);
            ar << static_cast<DWORD>(records.size());
            for (const auto& record : records) const_cast<typename Set::value_type&>(record).Serialize(ar);
        });
        // An index of an earlier save would no longer match the table.
        if (written && PathFileExists(indexPath) && !DeleteFile(indexPath)) written = false;
    } else {
        // With an index, the two files are written together and the whole attempt is retried every
        // 100 ms while CxCRCFile2::IsRetryTimeLeft allows.
        GetNotifier().BeginWaitCursor();
        const DWORD start = GetTickCount();
        LONG attempts = 0;
        for (;;) {
            ++attempts;
            CxCRCFile2 tableFile(1, 1);
            CxCRCFile2 indexFile(1, 1);
            const UINT flags = CFile::modeCreate | CFile::modeWrite | CFile::typeBinary;
            if (tableFile.Open(tablePath, flags)) {
                CArchive ar(&tableFile, CArchive::store | CArchive::bNoFlushOnDelete, kArchiveBuffer);
                try {
                    if (sounds) ar.SetObjectSchema(kVersion);
                    ar << kVersion;
                    if (indexFile.Open(indexPath, flags)) {
                        // The count and the records follow only when the index file opens as well.
                        ar << static_cast<DWORD>(records.size());
                        std::vector<BYTE> entries;
                        const auto put = [&entries](DWORD value) {
                            for (int b = 0; b < 4; ++b) entries.push_back(static_cast<BYTE>(value >> (8 * b)));
                        };
                        DWORD next = 0;  // the id of the next entry
                        for (const auto& record : records) {
                            // Ids missing from the set are padded with kNone so that entry n
                            // belongs to id n. Ids 2 and 5 give entries none, none, offset, none,
                            // none, offset.
                            for (; next < record.m_wId; ++next) put(kNone);
                            DWORD entry = kNone;
                            if (check(record)) {
                                // The flush empties the archive's buffer into the file, so
                                // GetPosition is where this record's bytes begin.
                                ar.Flush();
                                entry = static_cast<DWORD>(tableFile.GetPosition());
                            }
                            put(entry);
                            next = DWORD(record.m_wId) + 1;
                            // A record whose check fails is still written; only its entry stays
                            // kNone, so a whole read sees it and an indexed look-up does not.
                            const_cast<typename Set::value_type&>(record).Serialize(ar);
                        }
                        if (!entries.empty()) indexFile.Write(entries.data(), static_cast<UINT>(entries.size()));
                        indexFile.Close();
                        ar.Close();
                        tableFile.Close();
                        // Success needs both files to report their CRC as stored.
                        written = indexFile.m_bCrcStored && tableFile.m_bCrcStored;
                    }
                } catch (const CException&) {
                    written = false;
                }
                ar.Abort();
                indexFile.Abort();
                tableFile.Abort();
            }
            // The loop ends on success or when the retry time is used up.
            if (written || !CxCRCFile2::IsRetryTimeLeft(attempts, start)) break;
            Sleep(100);
        }
        GetNotifier().EndWaitCursor();
    }
    if (!written) return false;
    CString iniPath, key;
    CxCRCFile2::GetCrcIniPath(indexPath, iniPath, key);
    CString value;
    // The version is written after a plain save as well.
    value.Format("%d", static_cast<int>(kVersion));
    // Without its version the index would be read as the first one's.
    return CxCRCFile2::SaveMainValue(indexPath, "Version_" + key, value);
}

bool CGloV6Impl::SerializeSounds(bool load, bool withIndex, const CxByteArray* qualities)
{
    // Loading also sets m_SoundOffsets and m_SoundVersion.
    if (load) return ReadIndexed(kSounds, m_Sounds, m_SoundOffsets, m_SoundVersion, withIndex, true);
    return WriteIndexed(kSounds, m_Sounds, withIndex, true,
                        [&](const CGloSound& sound) { return SoundFilesExist(sound, qualities); });
}

bool CGloV6Impl::SerializeRecos(bool load, bool withIndex, const CxByteArray* qualities)
{
    if (load) return ReadIndexed(kRecos, m_Recos, m_RecoOffsets, m_RecoVersion, withIndex, false);
    return WriteIndexed(kRecos, m_Recos, withIndex, false,
                        [&](const CGloReco& reco) { return RecoFilesExist(reco, qualities); });
}

namespace {

bool MediaFilesExist(const CString& folder, WORD id, BYTE kind, BYTE available, LONG version,
                     const CxByteArray* qualities)
{
    // Ids 0 and 0xFFFF never pass.
    if (id == 0 || id == 0xFFFF) return false;
    // A table loaded below version 2 passes every record.
    if (version < 2) return true;
    if (kind != available) return false;
    // Without qualities, the kind alone decides.
    if (!qualities) return true;
    for (DWORD i = 0; i < qualities->GetSize(); ++i) {
        // Each quality needs its own file: id 1234 at quality 2 is <folder>Q2\012\34.swf. One
        // missing file fails the check.
        CString path;
        path.Format("%sQ%d\\%03d\\%02d.swf", folder.c_str(), static_cast<int>(qualities->GetAt(i)),
                    static_cast<int>(id / 100), static_cast<int>(id % 100));
        if (!PathFileExists(path)) return false;
    }
    return true;
}

}  // namespace

bool CGloV6Impl::SoundFilesExist(const CGloSound& sound, const CxByteArray* qualities)
{
    return MediaFilesExist(m_Folder, sound.m_wId, sound.m_bKind, kSoundAvailable, m_SoundVersion, qualities);
}

bool CGloV6Impl::RecoFilesExist(const CGloReco& reco, const CxByteArray* qualities)
{
    return MediaFilesExist(m_Folder, reco.m_wId, reco.m_bKind, kRecoAvailable, m_RecoVersion, qualities);
}

// ---- Merge -------------------------------------------------------------------

namespace {

bool SameClouds(const std::set<CGloCloud>& a, const std::set<CGloCloud>& b)
{
    // Clouds are compared in order by id and text only. A different count fails too, since both
    // ends are given to std::equal.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const CGloCloud& x, const CGloCloud& y) { return x.m_wId == y.m_wId && x.m_strText == y.m_strText; });
}

// Adds the source's records; ours win on equal keys.
template <class Set>
void AddRecords(Set& ours, const Set& source)
{
    ours.insert(source.begin(), source.end());
}

}  // namespace

bool CGloV6Impl::MergeGlossary(const CString& sourceFolder, CString* error)
{
    // Each failure sets the optional error text, shows a message box and gives false.
    const auto fail = [error](const char* text) {
        if (error) *error = text;
        AfxMessageBox(text, MB_OK);
        return false;
    };
    // The sorted list and the letters of the source are not read, because they are rebuilt after
    // the merge.
    CGloV6Impl source;
    source.SetFolder(sourceFolder);
    // The sounds and recognition data are read whole, never through an index.
    if (!source.SerializeFNs(true) || !source.SerializeWritings(true) || !source.SerializeLinks(true) ||
        !source.SerializeClouds(true) || !source.SerializeSounds(true, true, nullptr) ||
        !source.SerializeRecos(true, true, nullptr) || !source.SerializeFNTranslations(true) ||
        !source.SerializeComments(true))
        return fail("Cannot load the source glossary.");
    // The clouds must match exactly; they are not merged.
    if (!SameClouds(m_Clouds, source.m_Clouds)) return fail("The two clouds are not the same.");

    // Tables kept on disk behind their index are read whole, so that the save
    // writes them back with the source's records.
    CGloV6Impl before;
    // Copies of every table and offset list, swapped back by restore when a later step fails.
    before.m_FNs = m_FNs;
    before.m_Writings = m_Writings;
    before.m_Sounds = m_Sounds;
    before.m_Links = m_Links;
    before.m_Recos = m_Recos;
    before.m_Clouds = m_Clouds;
    before.m_FNTranslations = m_FNTranslations;
    before.m_Comments = m_Comments;
    before.m_SortedFNs = m_SortedFNs;
    before.m_Letters = m_Letters;
    before.m_SoundOffsets = m_SoundOffsets;
    before.m_RecoOffsets = m_RecoOffsets;
    const auto restore = [&] {
        m_FNs.swap(before.m_FNs);
        m_Writings.swap(before.m_Writings);
        m_Sounds.swap(before.m_Sounds);
        m_Links.swap(before.m_Links);
        m_Recos.swap(before.m_Recos);
        m_Clouds.swap(before.m_Clouds);
        m_FNTranslations.swap(before.m_FNTranslations);
        m_Comments.swap(before.m_Comments);
        m_SortedFNs.swap(before.m_SortedFNs);
        m_Letters.swap(before.m_Letters);
        m_SoundOffsets.swap(before.m_SoundOffsets);
        m_RecoOffsets.swap(before.m_RecoOffsets);
    };
    // A table is indexed when its records stayed on disk: the set is empty but offsets exist.
    const bool soundsIndexed = m_Sounds.empty() && !m_SoundOffsets.empty();
    const bool recosIndexed = m_Recos.empty() && !m_RecoOffsets.empty();
    if ((soundsIndexed && !SerializeSounds(true, true, nullptr)) || (recosIndexed && !SerializeRecos(true, true, nullptr))) {
        restore();
        return fail("Cannot save the destination glossary.");
    }
    // With the offsets cleared, look-ups answer from the sets that were just read.
    if (soundsIndexed) m_SoundOffsets.clear();
    if (recosIndexed) m_RecoOffsets.clear();

    AddRecords(m_FNs, source.m_FNs);
    AddRecords(m_Writings, source.m_Writings);
    AddRecords(m_Links, source.m_Links);
    AddRecords(m_Sounds, source.m_Sounds);
    AddRecords(m_Recos, source.m_Recos);
    AddRecords(m_FNTranslations, source.m_FNTranslations);
    AddRecords(m_Comments, source.m_Comments);
    // The rebuild fails when another rebuild holds the sort context.
    if (!BuildSortedLists()) {
        restore();
        return fail("Cannot save the destination glossary.");
    }

    // Every file the save writes is kept, so that a save that fails half way
    // puts the folder back as it was.
    std::vector<CString> paths;
    // The ten tables, both index files and the ini file derived from the FN table's path are kept.
    for (const WCHAR* table : {kFNs, kWritings, kLinks, kClouds, kSounds, kRecos, kTranslations, kComments, kSorted, kLetters})
        paths.push_back(TablePath(table, ".set"));
    paths.push_back(TablePath(kSounds, ".idx"));
    paths.push_back(TablePath(kRecos, ".idx"));
    CString iniPath, key;
    CxCRCFile2::GetCrcIniPath(paths.front(), iniPath, key);
    paths.push_back(iniPath);
    std::vector<KeptFile> kept(paths.size());
    bool saved = true;
    // Keeping stops at the first file that cannot be kept, and nothing is saved then.
    for (size_t i = 0; i < paths.size() && saved; ++i) saved = kept[i].Keep(paths[i]);
    if (saved) saved = Save(true, nullptr);
    if (!saved) {
        // Every kept file is put back, whatever each Restore returns, and then the tables in
        // memory are restored.
        for (KeptFile& file : kept) (void)file.Restore();
        restore();
        return fail("Cannot save the destination glossary.");
    }
    return true;
}

// ---- Sorted list and letters -------------------------------------------------

bool CGloV6Impl::CollectSortedFNs(SortedFNSet& sorted)
{
    // The writings are copied into the shared map because the set's comparator finds writings
    // there rather than in this object. It must run while the sort context is held.
    if (m_FNs.empty() || m_Writings.empty()) return false;
    m_SortWritings.clear();
    sorted.clear();
    for (const CGloWriting& writing : m_Writings) m_SortWritings[writing.m_wId] = writing.m_strText;
    // Only kind-1 FNs take part in the sorted list.
    for (const CGloFN& fn : m_FNs)
        if (fn.m_bKind == 1) sorted.insert(fn);
    return true;
}

bool CGloV6Impl::BuildSortedLists()
{
    // The shared sort context is taken first; false means another rebuild holds it.
    if (!BeginSortContext(m_Language)) return false;
    SortedFNSet sorted;
    // The result is not checked: with no FNs or writings, the set stays empty and both lists are
    // cleared below.
    CollectSortedFNs(sorted);

    m_SortedFNs.clear();
    WORD position = 0;
    for (const CGloFN& fn : sorted) {
        // Positions count from 1 in writing order, so three FNs get positions 1, 2 and 3.
        CGloSortedFN place(++position);
        place.m_wFNId = fn.m_wId;
        m_SortedFNs.insert(place);
    }

    std::vector<SortedLetter> letters;
    std::vector<WORD> letterOf;
    SortLetters(sorted, letters, letterOf);
    m_Letters.clear();
    for (const SortedLetter& letter : letters) {
        CGloLetter record = letter.record;
        // Each letter record takes the last position filed under it.
        record.m_wLastPosition = letter.last;
        m_Letters.insert(record);
    }

    if (m_FNs.empty()) SerializeFNs(true);
    size_t i = 0;
    for (const CGloFN& fn : sorted) {
        // letterOf runs parallel to the set's order, so i picks this FN's letter index.
        const WORD index = letterOf[i++];
        const auto found = m_FNs.find(CGloFN(fn.m_wId));
        if (found == m_FNs.end()) continue;
        // The letter index is no part of the key.
        const_cast<CGloFN&>(*found).m_wLetterIndex = index;
    }
    // Releasing the context lets the next rebuild take it.
    EndSortContext();
    return true;
}

// ---- Insertion ----------------------------------------------------------------

void CGloV6Impl::AddFNs(const std::vector<CGloFN>& fns)
{
    // Only kind-1 FNs are added, and an FN whose key is already present is kept as it was.
    for (const CGloFN& fn : fns)
        if (fn.m_bKind == 1) m_FNs.insert(fn);
}

void CGloV6Impl::AddWritings(const std::vector<CGloWriting>& writings) { m_Writings.insert(writings.begin(), writings.end()); }
void CGloV6Impl::AddSounds(const std::vector<CGloSound>& sounds) { m_Sounds.insert(sounds.begin(), sounds.end()); }

void CGloV6Impl::AddLinks(const std::vector<CGloLink>& links)
{
    for (CGloLink link : links) {
        // The loop works on a copy of each link; a link whose FN flag is not 1 is stored with FN
        // id 0.
        if (link.m_bFNFlag != 1) link.m_wFNId = 0;
        m_Links.insert(link);
    }
}

void CGloV6Impl::AddRecos(const std::vector<CGloReco>& recos) { m_Recos.insert(recos.begin(), recos.end()); }
void CGloV6Impl::AddClouds(const std::vector<CGloCloud>& clouds) { m_Clouds.insert(clouds.begin(), clouds.end()); }

void CGloV6Impl::AddFNTranslations(const std::vector<CGloFNTranslation>& translations)
{
    m_FNTranslations.insert(translations.begin(), translations.end());
}

void CGloV6Impl::AddSortedFNs(const std::vector<CGloSortedFN>& sorted) { m_SortedFNs.insert(sorted.begin(), sorted.end()); }
void CGloV6Impl::AddLetters(const std::vector<CGloLetter>& letters) { m_Letters.insert(letters.begin(), letters.end()); }

void CGloV6Impl::ClearTables()
{
    // Only the tables and offset lists are emptied; the folder and the two versions stay.
    m_FNs.clear();
    m_Writings.clear();
    m_Sounds.clear();
    m_Links.clear();
    m_Recos.clear();
    m_Clouds.clear();
    m_FNTranslations.clear();
    m_Comments.clear();
    m_SortedFNs.clear();
    m_Letters.clear();
    // With the offsets gone, an indexed HasSound or HasReco answers false.
    m_SoundOffsets.clear();
    m_RecoOffsets.clear();
}
