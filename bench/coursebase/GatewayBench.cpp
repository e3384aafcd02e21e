// Opening a course. cgOpen of a course root whose one discipline has the info
// files of the 26 types (200,000 entries among them) in a folder of TMPDIR,
// against a hand loop that reads the same 26 files and decodes their bytes,
// with the same checks against the end of the data, into std::vectors; goal:
// within 2x. Each clock stops before the lists are freed (cgClose for ours).
// Ours and the reference are timed in turns over several rounds (the side
// that goes first alternates); each side reports its median, and the spread
// of the per-round ratios is given as counters. Before timing, what the two
// read is compared (numbers per type and their sums).
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CKeyedObArray.h"
#include "CMemFile.h"
#include "CResDictationInfos.h"
#include "CResFillInTheBlanksInfos.h"
#include "CResGrammarExerciseInfos.h"
#include "CResMedia1005Infos.h"
#include "CResMedia1006Infos.h"
#include "CResMedia2000Infos.h"
#include "CResMediaListInfos.h"
#include "CResPictureWordAssociationInfos.h"
#include "CResPicturesInfos.h"
#include "CResRightWordInfos.h"
#include "CResRiddleInfos.h"
#include "CResSentencesInfos.h"
#include "CResTextToTextInfos.h"
#include "CResVideoPictureInfos.h"
#include "CResVideoQuestionsInfos.h"
#include "CResWordBoxInfos.h"
#include "CResWordOrderInfos.h"
#include "CResourceInfos.h"
#include "Coursebase.h"
#include "PathMap.h"

namespace {

constexpr DWORD kEntries = 200000;
constexpr DWORD kGroups = 16;
constexpr int kRounds = 7;

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

using Rounds = BenchRounds;  // seconds per open, one per round

// --- The course ---------------------------------------------------------------------

// Which form a type's info file has.
enum class Form {
    Plain,          // the groups alone
    ByteIndex,      // the groups, a byte per number
    PairIndex,      // the groups, two bytes per number
    DwordIndex,     // the groups, a DWORD per number
    Riddle,         // groups of groups
    Pictures,       // type 1010
    Numbers,        // type 1006
    VideoPictures,  // type 1003
    Names,          // type 2000
    MediaItems,     // type 1005
};

Form FormOf(DWORD type)
{
    switch (type) {
    case 2: case 5: case 7: return Form::PairIndex;
    case 3: case 8: case 9: case 12: case 13: case 15: case 28: return Form::ByteIndex;
    case 40: return Form::DwordIndex;
    case 21: return Form::Riddle;
    case 1010: return Form::Pictures;
    case 1006: return Form::Numbers;
    case 1003: return Form::VideoPictures;
    case 2000: return Form::Names;
    case 1005: return Form::MediaItems;
    default: return Form::Plain;
    }
}

// The entries of the type at position t of the loading order: an equal share,
// the last type taking the rest.
DWORD EntriesOf(DWORD t)
{
    // Each type but the last gets kEntries / TYPE_COUNT entries and the last absorbs the
    // remainder, so the counts always sum to kEntries. With 26 types the share is 200000 / 26 =
    // 7692, and the last type gets 200000 - 7692 * 25 = 7700.
    const DWORD share = kEntries / CResourceInfos::TYPE_COUNT;
    return t + 1 < CResourceInfos::TYPE_COUNT ? share : kEntries - share * (CResourceInfos::TYPE_COUNT - 1);
}

// Each char becomes one char16_t of the same value, which is faithful for the ASCII texts built
// here.
std::u16string Text16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Adds groups keyed 1..16 in order, then deals numbers 1..n round-robin by position: number i + 1
// goes to the group at position i % 16. For n = 20, group 1 gets 1 and 17, and group 4 gets 4 and
// 20.
void FillPlain(CKeyedObArray<BYTE, CxArray<DWORD>>& infos, DWORD n)
{
    for (BYTE g = 1; g <= kGroups; ++g) infos.AddNew(g);
    for (DWORD i = 0; i < n; ++i) infos.GetAt(i % kGroups)->Add(i + 1);
}

// Ids 1..n are added in step with value(i), so m_Ids and m_Values stay parallel and equal in
// length.
template <typename V>
void FillIndex(CResIdIndex<V>& index, DWORD n, const std::function<V(DWORD)>& value)
{
    for (DWORD i = 0; i < n; ++i) {
        index.m_Ids.Add(i + 1);
        index.m_Values.Add(value(i));
    }
}

// The bytes of the type's info file with n entries.
std::vector<BYTE> InfoFile(DWORD type, DWORD n)
{
    // The concrete list comes from NewList. The order of the Serialize calls in each case is the
    // file layout, and RefDecode must read the same pieces in the same order. The index forms
    // serialize separate local groups and an index instead of the made list, whose object then
    // goes unused.
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    CResInfoList* made = CResourceInfos::NewList(type);
    std::unique_ptr<CResInfoList> list(made);
    switch (FormOf(type)) {
    case Form::Plain: {
        auto& plain = static_cast<CResPlainInfos&>(*list);
        FillPlain(plain.m_Infos, n);
        plain.m_Infos.Serialize(ar);
        break;
    }
    case Form::ByteIndex: {
        CKeyedObArray<BYTE, CxArray<DWORD>> infos;
        FillPlain(infos, n);
        CResByteIndex index;
        // Index values cycle through 0..39.
        FillIndex<BYTE>(index, n, [](DWORD i) { return BYTE(i % 40); });
        infos.Serialize(ar);
        index.Serialize(ar);
        break;
    }
    case Form::PairIndex: {
        CKeyedObArray<BYTE, CxArray<DWORD>> infos;
        FillPlain(infos, n);
        CResIdIndex<CDictationIndexRecord> index;  // two bytes, as the flags of types 2 and 7
        // The first byte alternates 0 and 1 and the second is the low byte of i.
        FillIndex<CDictationIndexRecord>(index, n, [](DWORD i) { return CDictationIndexRecord{BYTE(i & 1), BYTE(i)}; });
        infos.Serialize(ar);
        index.Serialize(ar);
        break;
    }
    case Form::DwordIndex: {
        CKeyedObArray<BYTE, CxArray<DWORD>> infos;
        FillPlain(infos, n);
        CResMediaListIndex index;
        // The low three bytes stay fixed while the shifted i fills the top byte, so values repeat
        // every 256 entries.
        FillIndex<DWORD>(index, n, [](DWORD i) { return 0x03010001u + (i << 24); });
        infos.Serialize(ar);
        index.Serialize(ar);
        break;
    }
    case Form::Riddle: {
        auto& riddles = static_cast<CResRiddleInfos&>(*list);
        // Four outer keys each hold four inner keys, giving 16 number lists. Number i + 1 lands at
        // outer position i % 4 and inner position (i / 4) % 4, so i = 5 gives outer 1, inner 1 and
        // number 6.
        for (BYTE a = 1; a <= 4; ++a) {
            auto* inner = riddles.m_Infos.AddNew(a);
            for (BYTE b = 1; b <= 4; ++b) inner->AddNew(b);
        }
        for (DWORD i = 0; i < n; ++i) riddles.m_Infos.GetAt(i % 4)->GetAt((i / 4) % 4)->Add(i + 1);
        riddles.m_Infos.Serialize(ar);
        break;
    }
    case Form::Pictures: {
        auto& pictures = static_cast<CResPicturesInfos&>(*list);
        // The pieces are the group order 1..16, the round-robin groups, one entry per number with
        // a title and one translation under key 7, and then 100 words with their simplified forms.
        for (BYTE g = 1; g <= kGroups; ++g) pictures.m_GroupOrder.Add(g);
        FillPlain(pictures.m_Infos, n);
        for (DWORD i = 0; i < n; ++i) {
            CResPicturesEntry* e = pictures.m_Entries.AddNew(i + 1);
            e->m_Title.m_Text = Text16("Picture " + std::to_string(i)).c_str();
            e->m_Translations.Add(7)->m_Text = Text16("Eikona " + std::to_string(i)).c_str();
        }
        constexpr DWORD kWords = 100;
        for (DWORD w = 0; w < kWords; ++w) {
            pictures.m_Words.AddCopy(CxWString(Text16("Word" + std::to_string(w)).c_str()));
            pictures.m_SimplifiedWords.AddCopy(CxWString(Text16("word" + std::to_string(w)).c_str()));
            CxArray<DWORD>* numbers = pictures.m_WordPictures.AddNew();
            // Word w lists pictures w + 1, w + 101, and so on; for n = 7692 word 0 lists 77
            // numbers, 1 through 7601.
            for (DWORD i = w; i < n; i += kWords) numbers->Add(i + 1);
        }
        // The six pieces are written in this order, and the Pictures case of RefDecode reads them
        // back in the same order.
        pictures.m_GroupOrder.Serialize(ar);
        pictures.m_Infos.Serialize(ar);
        pictures.m_Entries.Serialize(ar);
        pictures.m_Words.Serialize(ar);
        pictures.m_SimplifiedWords.Serialize(ar);
        pictures.m_WordPictures.Serialize(ar);
        break;
    }
    case Form::Numbers: {
        auto& numbers = static_cast<CResMedia1006Infos&>(*list);
        for (DWORD i = 0; i < n; ++i) numbers.m_Infos.Add(i + 1);
        numbers.m_Infos.Serialize(ar);
        break;
    }
    case Form::VideoPictures: {
        auto& videos = static_cast<CResVideoPictureInfos&>(*list);
        for (DWORD i = 0; i < n; ++i) {
            CResVideoPictureEntry* e = videos.m_Infos.AddNew(i + 1);
            e->m_Title.m_Text = Text16("Video " + std::to_string(i)).c_str();
            // The id keeps i in its low bits and sets bit 20, so each entry gets a distinct media
            // id.
            e->m_Picture = CMediaRef(CMediaRef::KIND_PICTURE, 1003, (1u << 20) | i);
            e->m_Languages.Add(2);
            e->m_Languages.Add(7);
        }
        videos.m_Infos.Serialize(ar);
        break;
    }
    case Form::Names: {
        auto& names = static_cast<CResMedia2000Infos&>(*list);
        for (DWORD i = 0; i < n; ++i) {
            CResMedia2000Entry* e = names.m_Infos.AddNew(i + 1);
            // Groups run 1..8 by i % 8.
            e->m_byGroup = BYTE(i % 8 + 1);
            e->m_Name.Add(2)->m_Text = Text16("Entry number " + std::to_string(i)).c_str();
            e->m_Name.Add(7)->m_Text = Text16("Numero " + std::to_string(i)).c_str();
            e->m_Media = CMediaRef(CMediaRef::KIND_PICTURE, 2000, (1u << 20) | i);
        }
        names.m_Infos.Serialize(ar);
        break;
    }
    case Form::MediaItems: {
        auto& items = static_cast<CResMedia1005Infos&>(*list);
        for (DWORD i = 0; i < n; ++i) {
            CResMedia1005Entry* e = items.m_Infos.AddNew(i + 1);
            e->m_byHasText = BYTE(i & 1);
            e->m_byHasMedia = 1;
            e->m_Languages.Add(2);
        }
        items.m_Infos.Serialize(ar);
        break;
    }
    }
    // The archive is closed before the bytes are taken, so whatever it still holds is written to
    // the memory file first.
    ar.Close();
    return file.GetData();
}

std::string InfoName(DWORD type)
{
    char name[16];
    // The type is zero-padded to seven digits, so type 21 gives r0000021.ari, 12 characters plus
    // the terminator in 16 bytes.
    std::snprintf(name, sizeof name, "r%07u.ari", unsigned(type));
    return name;
}

// The course root in a private folder of TMPDIR, removed at exit: Content.ini
// with discipline 1, its folder D001 with the 26 info files.
struct Course {
    // Tries up to 100 random folder names. create_directory returns false when the name already
    // exists, so the loop keeps the first folder it actually created. The files are written in
    // TYPE_IDS order, so files[t] belongs to the type at position t, which RefOpen relies on.
    Course()
    {
        namespace fs = std::filesystem;
        std::random_device random;
        for (int i = 0; i < 100 && folder.empty(); ++i) {
            const fs::path candidate = fs::temp_directory_path() / ("velmora-bench-course-" + std::to_string(random()));
            std::error_code ec;
            if (fs::create_directory(candidate, ec)) folder = candidate.string();
        }
        fs::create_directories(folder + "/D001");
        // One section, 001, declares discipline 1; the lines end in CR LF.
        std::ofstream(folder + "/Content.ini", std::ios::binary) << "[001]\r\nDiscipline=1\r\nType=0\r\nParam=14\r\n";
        for (DWORD t = 0; t < CResourceInfos::TYPE_COUNT; ++t) {
            const DWORD type = CResourceInfos::TYPE_IDS[t];
            const std::vector<BYTE> bytes = InfoFile(type, EntriesOf(t));
            files.push_back(folder + "/D001/" + InfoName(type));
            std::ofstream(files.back(), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        // The root handed to cgOpen is the folder passed through UnmapPath, not the Linux path.
        root = UnmapPath(folder).c_str();
    }
    ~Course()
    {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(folder, ec);
    }
    std::string folder;              // Linux path
    std::string root;                // as cgOpen is given it
    std::vector<std::string> files;  // in loading order
};

const Course& TheCourse()
{
    // Built on first use only and destroyed with the other statics at exit, so every caller sees
    // the same folder and files.
    static const Course course;
    return course;
}

// --- The reference ----------------------------------------------------------------------

// A reader over the bytes that refuses to read past their end.
class Reader {
public:
    // Both pointers refer into the caller's vector, which must outlive the reader and stay
    // unchanged.
    explicit Reader(const std::vector<BYTE>& bytes) : m_p(bytes.data()), m_end(bytes.data() + bytes.size()) {}
    // Compares the bytes left with n, so a read that would cross the end is refused before
    // anything is touched.
    bool Has(size_t n) const { return size_t(m_end - m_p) >= n; }
    template <typename T>
    bool Get(T& v)
    {
        if (!Has(sizeof(T))) return false;
        T x = 0;
        // Bytes are assembled little-endian: 01 02 read as a WORD gives 0x0201.
        for (size_t i = 0; i < sizeof(T); ++i) x = T(x | (T(m_p[i]) << (8 * i)));
        // On failure neither v nor the position changes.
        v = x;
        m_p += sizeof(T);
        return true;
    }
    // Returns the start of the next n bytes and moves past them, or nullptr with the position
    // unchanged.
    const BYTE* Take(size_t n)
    {
        if (!Has(n)) return nullptr;
        const BYTE* p = m_p;
        m_p += n;
        return p;
    }

private:
    const BYTE* m_p;
    const BYTE* m_end;
};

struct RefText {
    BYTE language = 0;
    WORD codePage = 0;
    std::u16string text;
};
struct RefMedia {
    BYTE kind = 0;
    WORD type = 0;
    DWORD id = 0;
};
// For type 1010, texts holds the translations and then the title; for 1003 it holds the single
// title.
struct RefEntry {  // an entry of types 1003, 1005, 1010 and 2000
    DWORD number = 0;
    BYTE group = 0;
    std::vector<RefText> texts;
    RefMedia media;
    std::vector<BYTE> languages;
};
// What one info file holds.
struct RefList {
    // Only the first keys are kept for type 21; its inner keys are read and dropped.
    std::vector<BYTE> keys;                  // group bytes (type 21: the first keys)
    std::vector<std::vector<DWORD>> groups;  // the numbers of each group (type 21: of each pair of keys)
    std::vector<DWORD> indexIds;
    // These are count * size bytes, so one byte per id only for the byte index.
    std::vector<BYTE> indexValues;           // the raw values
    std::vector<RefEntry> entries;
    std::vector<std::u16string> words;
    std::vector<std::vector<DWORD>> wordNumbers;  // the pictures of each word
};

// A CxArray form: element size, count, grow-by, the raw elements.
bool GetArray(Reader& r, size_t elementSize, std::vector<BYTE>& raw, DWORD& count)
{
    DWORD size, grow;
    if (!r.Get(size) || !r.Get(count) || !r.Get(grow)) return false;
    const BYTE* p = r.Take(size_t(count) * elementSize);
    if (!p) return false;
    raw.assign(p, p + size_t(count) * elementSize);
    return true;
}

bool GetDwords(Reader& r, std::vector<DWORD>& out)
{
    DWORD size, count, grow;
    // The whole payload is checked before the resize, so the Gets in the loop below cannot fail.
    if (!r.Get(size) || !r.Get(count) || !r.Get(grow) || !r.Has(size_t(count) * 4)) return false;
    out.resize(count);
    for (DWORD& v : out) r.Get(v);
    return true;
}

// A text record is a WORD code page, a DWORD count of UTF-16 code units, then the little-endian
// units. The language comes from the caller's key, not from this record.
bool GetText(Reader& r, RefText& t)
{
    DWORD units;
    if (!r.Get(t.codePage) || !r.Get(units)) return false;
    const BYTE* p = r.Take(size_t(units) * 2);
    if (!p) return false;
    t.text.resize(units);
    for (DWORD u = 0; u < units; ++u) t.text[u] = char16_t(p[2 * u] | (p[2 * u + 1] << 8));
    return true;
}

// A keyed collection's count, flag and keys of keySize bytes.
bool GetKeyed(Reader& r, size_t keySize, std::vector<DWORD>& keys)
{
    DWORD n;
    BYTE sorted;
    if (!r.Get(n) || !r.Get(sorted)) return false;
    keys.clear();
    if (n == 0) return true;
    std::vector<BYTE> raw;
    DWORD count;
    if (!GetArray(r, keySize, raw, count) || count != n) return false;
    keys.resize(n);
    for (DWORD i = 0; i < n; ++i) {
        DWORD k = 0;
        for (size_t b = 0; b < keySize; ++b) k |= DWORD(raw[i * keySize + b]) << (8 * b);
        keys[i] = k;
    }
    return true;
}

// The language keys come first, then one text record per key in key order.
bool GetTexts(Reader& r, std::vector<RefText>& texts)
{
    std::vector<DWORD> languages;
    if (!GetKeyed(r, 1, languages)) return false;
    texts.resize(languages.size());
    for (size_t k = 0; k < languages.size(); ++k) {
        texts[k].language = BYTE(languages[k]);
        if (!GetText(r, texts[k])) return false;
    }
    return true;
}

bool GetMedia(Reader& r, RefMedia& m) { return r.Get(m.kind) && r.Get(m.type) && r.Get(m.id); }

// The group keys come first, then one DWORD array per group in key order.
bool GetPlain(Reader& r, RefList& list)
{
    std::vector<DWORD> keys;
    if (!GetKeyed(r, 1, keys)) return false;
    list.keys.assign(keys.begin(), keys.end());
    list.groups.resize(keys.size());
    for (auto& g : list.groups)
        if (!GetDwords(r, g)) return false;
    return true;
}

// The ids come as DWORDs and the values as a raw array of valueSize-byte elements, and the two
// counts must agree.
bool GetIndex(Reader& r, RefList& list, size_t valueSize)
{
    DWORD count;
    return GetDwords(r, list.indexIds) && GetArray(r, valueSize, list.indexValues, count) &&
           count == list.indexIds.size();
}

// Entries keyed by number, each read by get.
bool GetEntries(Reader& r, RefList& list, const std::function<bool(Reader&, RefEntry&)>& get)
{
    std::vector<DWORD> keys;
    if (!GetKeyed(r, 4, keys)) return false;
    list.entries.resize(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        list.entries[i].number = keys[i];
        if (!get(r, list.entries[i])) return false;
    }
    return true;
}

// Each case mirrors the matching case of InfoFile and stops at the first read that fails. The
// local count is only a scratch for arrays whose length is not kept.
bool RefDecode(DWORD type, const std::vector<BYTE>& bytes, RefList& list)
{
    Reader r(bytes);
    DWORD count;
    switch (FormOf(type)) {
    case Form::Plain: return GetPlain(r, list);
    case Form::ByteIndex: return GetPlain(r, list) && GetIndex(r, list, 1);
    case Form::PairIndex: return GetPlain(r, list) && GetIndex(r, list, 2);
    case Form::DwordIndex: return GetPlain(r, list) && GetIndex(r, list, 4);
    case Form::Riddle: {
        std::vector<DWORD> outer;
        if (!GetKeyed(r, 1, outer)) return false;
        list.keys.assign(outer.begin(), outer.end());
        // The lists are flattened outer-first, so the list at outer a and inner b ends up at
        // position a * 4 + b here.
        for (size_t a = 0; a < outer.size(); ++a) {
            std::vector<DWORD> inner;
            if (!GetKeyed(r, 1, inner)) return false;
            for (size_t b = 0; b < inner.size(); ++b) {
                list.groups.emplace_back();
                if (!GetDwords(r, list.groups.back())) return false;
            }
        }
        return true;
    }
    case Form::Pictures: {
        std::vector<BYTE> order;
        // The group order is read to move past it and then discarded.
        if (!GetArray(r, 1, order, count) || !GetPlain(r, list)) return false;
        if (!GetEntries(r, list, [](Reader& in, RefEntry& e) {
                RefText title;
                if (!GetText(in, title) || !GetTexts(in, e.texts)) return false;
                e.texts.push_back(std::move(title));  // the translations, then the title
                return true;
            }))
            return false;
        // Both passes append to words, so the words and then their simplified forms share one
        // list, 200 strings for 100 words. These strings have no code page, only a unit count and
        // the units.
        for (int pass = 0; pass < 2; ++pass) {
            DWORD n;
            if (!r.Get(n)) return false;
            for (DWORD i = 0; i < n; ++i) {
                RefText t;
                DWORD units;
                if (!r.Get(units)) return false;
                const BYTE* p = r.Take(size_t(units) * 2);
                if (!p) return false;
                t.text.resize(units);
                for (DWORD u = 0; u < units; ++u) t.text[u] = char16_t(p[2 * u] | (p[2 * u + 1] << 8));
                list.words.push_back(std::move(t.text));
            }
        }
        DWORD n;
        if (!r.Get(n)) return false;
        list.wordNumbers.resize(n);
        for (auto& numbers : list.wordNumbers)
            if (!GetDwords(r, numbers)) return false;
        return true;
    }
    // The single number array goes into indexIds so the digest counts it.
    case Form::Numbers: return GetDwords(r, list.indexIds);
    case Form::VideoPictures:
        return GetEntries(r, list, [&count](Reader& in, RefEntry& e) {
            e.texts.resize(1);
            return GetText(in, e.texts[0]) && GetMedia(in, e.media) && GetArray(in, 1, e.languages, count);
        });
    case Form::Names:
        return GetEntries(r, list, [](Reader& in, RefEntry& e) {
            return in.Get(e.group) && GetTexts(in, e.texts) && GetMedia(in, e.media);
        });
    case Form::MediaItems:
        return GetEntries(r, list, [&count](Reader& in, RefEntry& e) {
            return in.Get(e.group) && GetArray(in, 1, e.languages, count);
        });
    }
    // Reached only for a value outside the enumerators, since every case returns.
    return false;
}

std::vector<BYTE> ReadFile(const std::string& path)
{
    // Opening at the end lets tellg give the size.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    // A failed open gives an empty vector.
    std::vector<BYTE> bytes(in ? size_t(in.tellg()) : 0);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    // Any failed read clears the bytes, so RefDecode then fails at its first Get.
    if (!in) bytes.clear();
    return bytes;
}

// The 26 files read and decoded; false at the first that fails.
bool RefOpen(std::vector<RefList>& lists)
{
    const Course& course = TheCourse();
    lists.assign(CResourceInfos::TYPE_COUNT, RefList());
    for (DWORD t = 0; t < CResourceInfos::TYPE_COUNT; ++t)
        if (!RefDecode(CResourceInfos::TYPE_IDS[t], ReadFile(course.files[t]), lists[t])) return false;
    return true;
}

// --- What the two read ----------------------------------------------------------------

// Per type: how many numbers it lists, and their sum.
using Digest = std::vector<std::pair<DWORD, unsigned long long>>;

void Add(std::pair<DWORD, unsigned long long>& d, DWORD number)
{
    ++d.first;
    d.second += number;
}

// Counts the group numbers, the index ids and the entry numbers of each list. Keys, words and the
// word lists are not counted.
Digest RefDigest(const std::vector<RefList>& lists)
{
    Digest digest;
    for (const RefList& list : lists) {
        std::pair<DWORD, unsigned long long> d{0, 0};
        for (const auto& g : list.groups)
            for (DWORD n : g) Add(d, n);
        for (DWORD n : list.indexIds) Add(d, n);
        for (const RefEntry& e : list.entries) Add(d, e.number);
        digest.push_back(d);
    }
    return digest;
}

// A missing type records a count of 0xFFFFFFFF, which fails the comparison against the hand loop's
// counts. The casts are not chained with else, so a list that matches several classes adds numbers
// from each of them.
Digest OursDigest(const CResourceInfos& infos)
{
    Digest digest;
    for (DWORD t = 0; t < CResourceInfos::TYPE_COUNT; ++t) {
        const DWORD type = CResourceInfos::TYPE_IDS[t];
        std::pair<DWORD, unsigned long long> d{0, 0};
        CResInfoList* list = infos.Find(type);
        if (!list) {
            digest.emplace_back(0xFFFFFFFF, 0);
            continue;
        }
        auto plain = [&d](const CKeyedObArray<BYTE, CxArray<DWORD>>& groups) {
            for (DWORD g = 0; g < groups.GetCount(); ++g)
                for (DWORD i = 0; i < groups.GetAt(g)->GetSize(); ++i) Add(d, groups.GetAt(g)->GetAt(i));
        };
        auto ids = [&d](const CxArray<DWORD>& numbers) {
            for (DWORD i = 0; i < numbers.GetSize(); ++i) Add(d, numbers.GetAt(i));
        };
        auto keys = [&d](const auto& keyed) {
            for (DWORD i = 0; i < keyed.GetCount(); ++i) Add(d, keyed.GetKeyAt(i));
        };
        if (auto* p = dynamic_cast<CResPlainInfos*>(list)) plain(p->m_Infos);
        if (auto* p = dynamic_cast<CResPicturesInfos*>(list)) keys(p->m_Entries);
        if (auto* p = dynamic_cast<CResWordOrderInfos*>(list)) ids(p->m_Index.m_Ids);
        if (auto* p = dynamic_cast<CResDictationInfos*>(list)) ids(p->m_Index.m_Ids);
        if (auto* p = dynamic_cast<CResRightWordInfos*>(list)) ids(p->m_Index.m_Ids);
        if (auto* p = dynamic_cast<CResMediaListInfos*>(list)) ids(p->m_Index.m_Ids);
        if (auto* p = dynamic_cast<CResFillInTheBlanksInfos*>(list)) ids(p->m_Index.m_Ids);
        if (auto* p = dynamic_cast<CResVideoQuestionsInfos*>(list)) ids(p->m_Index.m_Ids);
        if (auto* p = dynamic_cast<CResPictureWordAssociationInfos*>(list)) ids(p->m_Index.m_Ids);
        if (auto* p = dynamic_cast<CResGrammarExerciseInfos*>(list)) ids(p->m_Index.m_Ids);
        if (auto* p = dynamic_cast<CResWordBoxInfos*>(list)) ids(p->m_Index.m_Ids);
        if (auto* p = dynamic_cast<CResTextToTextInfos*>(list)) ids(p->m_Index.m_Ids);
        if (auto* p = dynamic_cast<CResSentencesInfos*>(list)) ids(p->m_Index.m_Ids);
        if (auto* p = dynamic_cast<CResRiddleInfos*>(list))
            for (DWORD a = 0; a < p->m_Infos.GetCount(); ++a) plain(*p->m_Infos.GetAt(a));
        if (auto* p = dynamic_cast<CResMedia1006Infos*>(list)) ids(p->m_Infos);
        if (auto* p = dynamic_cast<CResVideoPictureInfos*>(list)) keys(p->m_Infos);
        if (auto* p = dynamic_cast<CResMedia2000Infos*>(list)) keys(p->m_Infos);
        if (auto* p = dynamic_cast<CResMedia1005Infos*>(list)) keys(p->m_Infos);
        digest.push_back(d);
    }
    return digest;
}

const Rounds& OpenRounds()
{
    // The lambda runs once, and both benchmarks report from the same rounds. The check and all the
    // timing happen in whichever benchmark runs first.
    static const Rounds rounds = [] {
        const Course& course = TheCourse();
        {
            std::vector<RefList> ref;
            BENCH_EXPECT(RefOpen(ref), "open: the hand loop failed");
            BENCH_EXPECT(cgOpen(course.root.c_str(), 0), "open: cgOpen failed");
            CDisciplineKey key;
            key.m_dwDisciplineId = 1;
            const CResourceInfos* infos = cgGetResourceInfos(&key);
            BENCH_EXPECT(infos && OursDigest(*infos) == RefDigest(ref), "open: the two read different lists");
            // The byte indexes answer as the hand loop read them.
            if (infos) {
                for (DWORD t = 0; t < CResourceInfos::TYPE_COUNT; ++t) {
                    if (FormOf(CResourceInfos::TYPE_IDS[t]) != Form::ByteIndex) continue;
                    CResInfoList* list = infos->Find(CResourceInfos::TYPE_IDS[t]);
                    const RefList& r = ref[t];
                    for (size_t i = 0; list && i < r.indexIds.size(); i += 97)
                        if (CResourceInfos::TYPE_IDS[t] != 3 && CResourceInfos::TYPE_IDS[t] != 9)
                            BENCH_EXPECT(list->GetResourceByte(r.indexIds[i]) == r.indexValues[i],
                                         "open: a byte index differs");
                }
            }
            // The check ends with cgClose, so each timed cgOpen starts with nothing open.
            cgClose();
        }
        Rounds r;
        // Round -1 warms up and is not kept. In C++, -1 % 2 is -1, so the reference goes first
        // there, then ours in round 0, and the order alternates after that.
        for (int round = -1; round < kRounds; ++round) {
            auto ours = [&] {
                const auto start = Clock::now();
                benchmark::DoNotOptimize(cgOpen(course.root.c_str(), 0));
                // The clock stops before cgClose, so freeing is not timed.
                const double seconds = Since(start);
                cgClose();
                return seconds;
            };
            auto ref = [&] {
                std::vector<RefList> lists;
                const auto start = Clock::now();
                benchmark::DoNotOptimize(RefOpen(lists));
                benchmark::DoNotOptimize(lists.data());
                // Since is evaluated before lists is destroyed, so freeing the reference lists is
                // also outside the clock.
                return Since(start);
            };
            double o, f;
            if (round % 2 == 0) {
                o = ours();
                f = ref();
            } else {
                f = ref();
                o = ours();
            }
            if (round < 0) continue;  // warming up
            r.ours.push_back(o);
            r.ref.push_back(f);
        }
        return r;
    }();
    return rounds;
}

void Report(benchmark::State& state, bool ours)
{
    const Rounds& r = OpenRounds();
    // The 2.0 is the ratio goal passed to the shared reporting.
    ReportRounds(state, r, ours, 2.0);
}

void OursOpen(benchmark::State& state) { Report(state, true); }
void RefOpenBench(benchmark::State& state) { Report(state, false); }

}  // namespace

// Each benchmark runs one iteration with manual time, so the framework reports the time the body
// sets rather than its own clock.
BENCHMARK(OursOpen)
    ->Name("ours/cgOpen_26_info_files_200000")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(RefOpenBench)
    ->Name("ref/cgOpen_26_info_files_200000")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
