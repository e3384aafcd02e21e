/*
 * Keeps, per diag lesson number, a map from activity type to item number to CActItem, read from
 * and written to one archive file per lesson under the folder's Diag subfolder. Lesson numbers
 * pack the level, lesson and sub-number into decimal fields, and the V6 helpers turn them into
 * content ids. Load resets, lists the item files, keeps those of the requested level and reads
 * each into the map, stopping at the first failure with the cause set. GetActTypeAndItemNumber
 * decodes a 32-bit code into a type and item number, which GetOrCreateActItem uses to find or make
 * the item.
 */
#include "CLessonsData.h"
#include "FailureCause.h"

#include <new>

#include "CException.h"
#include "CFile.h"
#include "CGloV6.h"
#include "CGramV6.h"
#include "CSaveFile.h"
#include "FileAndSystemUtilities.h"
#include "FileSystem.h"
#include "TTBArchive.h"

DWORD CLessonsData::MakeDiagLessonNum(int level, int lesson, int subNum)
{
    // Level takes the hundred-millions, lesson the thousands and subNum the last three digits:
    // level 2, lesson 10023 and sub 5 give 200000000 + 10023000 + 5 = 210023005. The fields stay
    // apart only for a lesson below 100000 and a subNum below 1000.
    return DWORD(level) * 100000000u + DWORD(lesson) * 1000u + DWORD(subNum);
}

// Reverses MakeDiagLessonNum: 210023005 gives lesson 10023, subNum 5 and level 2.
void CLessonsData::ParseDiagLessonNum(DWORD lessonNum, int* lesson, int* subNum, BYTE* level)
{
    *lesson = static_cast<int>((lessonNum % 100000000u) / 1000u);
    *subNum = static_cast<int>(lessonNum % 1000u);
    *level = static_cast<BYTE>(lessonNum / 100000000u);
}

BYTE CLessonsData::GetLessonCDLevel(DWORD lessonNum) { return static_cast<BYTE>(lessonNum / 100000000u); }

namespace {
// The lesson-content value V of the lesson of N.
DWORD LessonValue(DWORD lessonNum)
{
    const DWORD lesson = (lessonNum % 100000000u) / 1000u;
    // Lesson 10023 gives 23 + 100 * 1 = 123, so the ten-thousands digit moves to the hundreds.
    return lesson % 10000u + 100u * (lesson / 10000u);
}
}  // namespace

// For lesson 10023 this is 10 * 123 + 1 = 1231.
DWORD CLessonsData::GetResourceLessonIdV6(DWORD lessonNum) { return 10u * LessonValue(lessonNum) + 1u; }

DWORD CLessonsData::GetExerciseIdV6(const CActItem* item)
{
    // Each lesson owns a block of 2048 ids; item numbers below 2048 stay inside the block, which
    // GetItemNumFromIdV6 reads back with the 0x7FF mask.
    const DWORD b = LessonValue(item->m_LessonNum) * 2048u;
    const DWORD n = item->m_ItemNum;
    switch (item->m_Type) {
    // A video id is the lesson number's sub-number, not an id from the block.
    case CDiagActTypes::Video: return item->m_LessonNum % 1000u;
    // Item numbers above 10 give the block's first id plus 1, and the others plus 2.
    case CDiagActTypes::VideoQuestions: return n > 10 ? b + 1 : b + 2;
    case CDiagActTypes::WordPronunciation:
    case CDiagActTypes::Glossary:
    case CDiagActTypes::Grammar:
    case CDiagActTypes::Conjugation:
    case CDiagActTypes::VerbConjugation:
    case CDiagActTypes::CrossWords: return 0;
    case CDiagActTypes::SentencePronunciation: {
        const DWORD question = n / 100, answer = (n / 10) % 10, part = n % 10;
        // The digits of n are question, answer and part: n = 213 gives 3 + 1*4 + 2*32 = 71 in the
        // block. Part must stay below 4 and answer below 8 to fit their fields.
        return b + part + answer * 4 + question * 32;
    }
    default: return b + n;
    }
}

WORD CLessonsData::GetItemNumFromIdV6(DWORD id, CDiagActTypes::ID type, DWORD)
{
    if (id == 0) return 0;
    switch (type) {
    case CDiagActTypes::Video:
    case CDiagActTypes::VideoQuestions:
    case CDiagActTypes::WordPronunciation:
    case CDiagActTypes::Glossary:
    case CDiagActTypes::Grammar:
    case CDiagActTypes::Conjugation:
    case CDiagActTypes::VerbConjugation:
    case CDiagActTypes::CrossWords: return 0;
    case CDiagActTypes::SentencePronunciation:
        // Takes the 2-, 3- and 6-bit fields apart again: offset 71 gives 3 + 1*10 + 2*100 = 213.
        // The 6-bit question field stops below bit 11, so the lesson block is ignored.
        return static_cast<WORD>((id & 3) + ((id >> 2) & 7) * 10 + ((id >> 5) & 0x3F) * 100);
    // Other types keep the item number in the low 11 bits, below the lesson block.
    default: return static_cast<WORD>(id & 0x7FF);
    }
}

void CLessonsData::Reset()
{
    m_pProbebench = nullptr;
    m_Language = 0;
    m_Folder = "";
    m_Level = 255;
    m_pGloV6 = nullptr;
    m_pGramV6 = nullptr;
    m_Lessons.clear();
}

CString CLessonsData::WithBackslash(CString folder)
{
    // "C:\Data" becomes "C:\Data\", while "C:\Data\" and "" stay as they are.
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != '\\') folder += '\\';
    return folder;
}

namespace {
// The decimal number after "AI" in a file name.
DWORD LessonNumOfName(const CString& name)
{
    DWORD n = 0;
    // Digits are read from the third character up to the first non-digit: "AI210023005.dgn" gives
    // 210023005, and a name with no digits there gives 0.
    for (int i = 2; i < name.GetLength() && name[i] >= '0' && name[i] <= '9'; ++i) n = n * 10 + DWORD(name[i] - '0');
    return n;
}
}  // namespace

bool CLessonsData::ListItemFiles(const CString& folder, std::vector<std::pair<CString, DWORD>>& files)
{
    files.clear();
    const CString diag = folder + DISCIPLINE_DIAG_FOLDER;
    std::vector<FileInfo> found;
    // The search fails, among other cases, when the folder or any matching file is missing.
    if (!FindFiles(diag + LESSON_ACTITEMS_FILE_SEARCH, found)) {
        // No folder or no item file: no lesson. Any other failure is told.
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return true;
        SetFailureCause(diag, "cannot be listed: " + DescribeSystemError(code));
        return false;
    }
    for (const FileInfo& f : found)
        if ((f.attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) files.emplace_back(diag + f.name, LessonNumOfName(f.name));
    return true;
}

bool CLessonsData::ReadItemFile(const CString& path, TypeMap& lesson)
{
    try {
        CFile file(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary);
        CArchive ar(&file, CArchive::load, 4096);
        LONG version;
        ar >> version;
        // Versions outside 2 to 99 are refused before any count is read.
        if (version < 2 || version > 99) {
            CString reason;
            reason.Format("version %ld not supported", static_cast<long>(version));
            SetFailureCause(path, reason.c_str());
            return false;
        }
        // A type block takes at least 5 bytes, an item at least 2 + 15.
        const DWORD types = ttb::ReadCount(ar, 5);
        for (DWORD t = 0; t < types; ++t) {
            BYTE type;
            ar >> type;
            const DWORD items = ttb::ReadCount(ar, 17);
            // A repeated type byte adds to the same item map, and a repeated item number replaces
            // the earlier item.
            ItemMap& map = lesson[type];
            for (DWORD i = 0; i < items; ++i) {
                WORD number;
                ar >> number;
                CActItem item;
                item.Serialize(ar);
                map[number] = item;
            }
        }
        ar.Close();
    } catch (const CException& e) {
        SetFailureCause(e, path);
        return false;
    } catch (const std::bad_alloc&) {
        SetFailureCause(path, "out of memory (the file may be damaged)");
        return false;
    }
    return true;
}

bool CLessonsData::Load(BYTE language, CString folder, BYTE level, CGloV6* glossary, CGramV6* grammar)
{
    Reset();
    m_Language = language;
    m_Level = level;
    m_pGloV6 = glossary;
    m_pGramV6 = grammar;
    // Language, level and pointers are kept even when the folder is empty and false is returned.
    if (folder.IsEmpty()) return false;
    m_Folder = WithBackslash(folder);
    std::vector<std::pair<CString, DWORD>> files;
    if (!ListItemFiles(m_Folder, files)) return false;
    for (const auto& [path, lessonNum] : files) {
        // Level 0 reads every file; otherwise a file is skipped when its lesson number's level
        // differs, for example 210023005 is level 2.
        if (level != 0 && GetLessonCDLevel(lessonNum) != level) continue;
        // The lesson entry is made before reading, so the items go straight into the map.
        if (!ReadItemFile(path, m_Lessons[lessonNum])) {
            // A lesson with nothing read is removed; a partly read one stays, as does each lesson
            // read before it.
            if (m_Lessons[lessonNum].empty()) m_Lessons.erase(lessonNum);
            return false;
        }
    }
    return true;
}

bool CLessonsData::SaveLessonData(DWORD lessonNum, CString folder)
{
    auto lesson = m_Lessons.find(lessonNum);
    if (lesson == m_Lessons.end()) return false;
    CString name;
    // The name comes from the lesson number, e.g. "AI210023005.dgn", which LessonNumOfName turns
    // back into the number on reading.
    name.Format(LESSON_ACTITEMS_FILE_FORMAT, static_cast<int>(lessonNum));
    try {
        CSaveFile file(WithBackslash(folder) + DISCIPLINE_DIAG_FOLDER + name,
                       CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive | CFile::typeBinary);
        CArchive ar(&file, CArchive::store, 4096);
        // Same layout that ReadItemFile expects: version, type count, then per type the type byte,
        // the item count and the numbered items.
        ar << VERSION << static_cast<DWORD>(lesson->second.size());
        for (auto& [type, items] : lesson->second) {
            ar << type << static_cast<DWORD>(items.size());
            for (auto& [number, item] : items) {
                ar << number;
                item.Serialize(ar);
            }
        }
        ar.Close();
        // Close flushes the archive's buffer into the file before Commit.
        file.Commit();
    } catch (const CException&) {
        return false;
    }
    return true;
}

bool CLessonsData::GetActivityItem(DWORD lessonNum, CDiagActTypes::ID type, WORD itemNum, const CActItem** item,
                                   WORD* next) const
{
    if (item) *item = nullptr;
    // A next of 0xFFFF means there is no following item; passing it back as itemNum returns false,
    // which ends a walk over the items.
    if (next) *next = 0xFFFF;
    if (itemNum == 0xFFFF) return false;
    auto lesson = m_Lessons.find(lessonNum);
    if (lesson == m_Lessons.end()) return false;
    auto items = lesson->second.find(type);
    if (items == lesson->second.end()) return false;
    // Item 0 asks for the first item of the type in number order.
    auto it = itemNum == 0 ? items->second.begin() : items->second.find(itemNum);
    if (it == items->second.end()) return false;
    if (item) *item = &it->second;
    if (next && std::next(it) != items->second.end()) *next = std::next(it)->first;
    return true;
}

bool CLessonsData::GetActTypeAndItemNumber(DWORD lessonNum, DWORD code, CDiagActTypes::ID* type,
                                           WORD* itemNum) const
{
    *type = CDiagActTypes::NoType;
    *itemNum = 0;
    // After this check the top three bits are 0 to 5; 6 and 7 are refused here and 0 in the
    // switch.
    if (code > 0xBFFFFFFFu) return false;
    switch (code >> 29) {
    case 0: return false;
    // Top bits 100 give a video, with the item number in bits 14 to 21.
    case 4:
        *type = CDiagActTypes::Video;
        *itemNum = static_cast<WORD>((code >> 14) & 0xFF);
        return true;
    case 5: {
        // Top bits 101: bits 25 to 28 pick a table entry and bits 17 to 24 give the item number;
        // an entry equal to NoType refuses the code.
        static const BYTE kTypes[16] = {23, 10, 11, 12, 13, 14, 23, 15, 2, 16, 3, 23, 18, 19, 23, 21};
        const BYTE t = kTypes[(code >> 25) & 0xF];
        if (t == CDiagActTypes::NoType) return false;
        *type = static_cast<CDiagActTypes::ID>(t);
        *itemNum = static_cast<WORD>((code >> 17) & 0xFF);
        return true;
    }
    default: {
        // Top bits 001 to 011 belong to the dialogue; item 1 of the lesson's dialogue must exist
        // to give the range of questions.
        const CActItem* dialogue = nullptr;
        if (!GetActivityItem(lessonNum, CDiagActTypes::Dialogue, 1, &dialogue, nullptr)) return false;
        BYTE first, last;
        dialogue->GetFirstAndLastQuestion(&first, &last);
        // A question in bits 8 to 13 inside item 1's first-to-last range maps to item 1, any other
        // to item 2.
        const BYTE question = static_cast<BYTE>((code >> 8) & 0x3F);
        *type = CDiagActTypes::Dialogue;
        *itemNum = question >= first && question <= last ? 1 : 2;
        return true;
    }
    }
}

CActItem* CLessonsData::GetOrCreateActItem(DWORD lessonNum, DWORD code)
{
    CDiagActTypes::ID type;
    WORD number;
    if (!GetActTypeAndItemNumber(lessonNum, code, &type, &number)) return nullptr;
    // operator[] creates any missing lesson, type or item entry; Init runs on found items as well.
    CActItem& item = m_Lessons[lessonNum][type][number];
    item.Init(lessonNum, type, number);
    // For word order, a value of 1 in bits 14 to 16 marks the item as recognised, when its added
    // info is of the reco kind.
    if (type == CDiagActTypes::WordOrder && ((code >> 14) & 7) == 1)
        if (auto* reco = dynamic_cast<CActItem::CAddInfoReco*>(item.GetAddInfo())) reco->m_Reco = true;
    return &item;
}

void CLessonsData::GetLessonNumVect(BYTE level, std::vector<DWORD>* out) const
{
    // A store loaded for one other level lists the folder's files instead of its own map; a store
    // loaded for all levels (0), or for this level, uses the map.
    if (m_Level != 0 && m_Level != level) {
        // A folder that cannot be listed gives no lesson, its cause set.
        if (!m_Folder.IsEmpty() && !GetLessonNumVect(level, m_Folder, out)) out->clear();
        return;
    }
    out->clear();
    for (const auto& [lessonNum, types] : m_Lessons)
        if (level == 0 || GetLessonCDLevel(lessonNum) == level) out->push_back(lessonNum);
}

bool CLessonsData::GetLessonNumVect(BYTE level, CString folder, std::vector<DWORD>* out)
{
    out->clear();
    // No folder means no lessons, with true.
    if (folder.IsEmpty()) return true;
    std::vector<std::pair<CString, DWORD>> files;
    if (!ListItemFiles(WithBackslash(folder), files)) return false;
    for (const auto& [path, lessonNum] : files)
        if (level == 0 || GetLessonCDLevel(lessonNum) == level) out->push_back(lessonNum);
    return true;
}
