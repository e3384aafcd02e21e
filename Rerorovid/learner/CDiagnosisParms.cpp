#include "CDiagnosisParms.h"

#include "CINIFile.h"

#include <string>

#include "CException.h"
#include "CFile.h"
#include "FailureCause.h"
#include "FileAndSystemUtilities.h"
#include "TTBArchive.h"

namespace {

constexpr DWORD kNone = 0xFFFFFFFFu;
constexpr auto E = CDiagnosisParms::PARM_ENGINE;
constexpr auto M = CDiagnosisParms::PARM_MODEL;
constexpr auto I = CDiagnosisParms::PARM_INTERNAL;

const char kSection[] = "Keys";
// The value that a missing key reads as: no key value can hold a line break.
const char kMissing[] = "\n";

CString ValueText(DWORD value)
{
    CString text;
    text.Format("%d", static_cast<int>(value));
    return text;
}

// The look-ups of the file's first "Keys" section. The INI file walks from its
// current line, so that with a second "Keys" section one look-up could read
// one section and the next the other: each look-up starts at the top.
CString GetKey(CINIFile& ini, const char* name)
{
    ini.m_CurLine = 0;
    return ini.GetSectionString(kSection, name);
}

DWORD GetKeyValue(CINIFile& ini, const char* name)
{
    ini.m_CurLine = 0;
    return static_cast<DWORD>(ini.GetSectionInt(kSection, name));
}

bool SetKey(CINIFile& ini, const char* name, DWORD value)
{
    ini.m_CurLine = 0;
    return ini.SetSectionString(kSection, name, ValueText(value));
}

// The UTF-8 byte-order mark that some editors put first.
const char kByteOrderMark[] = "\xEF\xBB\xBF";

// The file's lines, or an empty file when it does not exist; false when it
// exists and cannot be read (it is then left alone). Byte-order marks
// before the first line are passed over, and not written back: the lines
// written read back the same.
bool ReadFile(CINIFile& ini, const CString& path)
{
    if (ttb::Absent(path)) return true;
    if (!ini.Load(path)) return false;
    if (ini.m_LineCount > 0 && ini.m_Lines[0].Left(3) == kByteOrderMark) {
        CStringArray lines;
        lines.Copy(ini.m_Lines);
        CString first = lines[0];
        while (first.Left(3) == kByteOrderMark) {
            first = first.Mid(3);
            // Trimmed as the INI file trims its lines.
            first.TrimLeft("\t\n\r ");
        }
        lines[0] = first.IsEmpty() ? CString(" ") : first;
        static_cast<void>(ini.SetLines(lines));
    }
    return true;
}

// Why the lines of a parameter file are damaged, "" when they are not: a
// parameter's key stands outside every "Keys" section, under another
// section line or before any. Its section line is then damaged or gone, and
// the look-ups would take the key as missing and add a second section.
std::string SectionDamageOf(const CINIFile& ini)
{
    LONG header = -1;
    bool inKeys = false;
    for (LONG i = 0; i < ini.m_LineCount; ++i) {
        const CString& line = ini.m_Lines[i];
        if (!line.IsEmpty() && line[0] == '[') {
            header = i;
            inKeys = line.Left(6).CompareNoCase("[Keys]") == 0;
            continue;
        }
        if (inKeys) continue;
        for (const CDiagnosisParms::CParm& row : CDiagnosisParms::m_InfoTab) {
            const CString key = CString(row.name) + "=";
            if (line.GetLength() < key.GetLength() || line.Left(key.GetLength()).CompareNoCase(key) != 0) continue;
            const std::string where = "the parameter " + std::string(row.name) + " on line " + std::to_string(i + 1);
            if (header < 0) return where + " stands before the section line [Keys], which is missing or damaged";
            return where + " stands under line " + std::to_string(header + 1) +
                   ", which should be the section line [Keys] (damaged)";
        }
    }
    return {};
}

// Why the bytes of a parameter file are not text, "" when they are. Any
// text is an INI file: a last line without its line feed is a line, and a
// line without "=" is passed over by the look-ups. What no text editor
// writes (a zero byte, a control character other than a tab, a line or page
// break, or the end-of-file mark 0x1A) is damage, refused, never taken as
// missing keys and rewritten.
std::string DamageOf(const std::string& bytes)
{
    for (size_t at = 0; at < bytes.size(); ++at) {
        const unsigned char c = static_cast<unsigned char>(bytes[at]);
        if (c >= 0x20 || (c >= '\t' && c <= '\r') || c == 0x1A) continue;
        return "it is not a text file: byte " + std::to_string(at) + " is a control character (damaged)";
    }
    return {};
}

// False, with the cause, when the file at path exists and cannot be read or
// is damaged.
bool CheckFile(const CString& path)
{
    std::string bytes;
    try {
        CFile file;
        CFileException error;
        if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary, &error)) {
            if (error.m_cause == CFileException::fileNotFound || error.m_cause == CFileException::badPath)
                return true;
            throw error;
        }
        const ULONGLONG length = file.GetLength();
        // The settings files' limit: far more than the 36 stored keys take.
        if (length > CINIFile::kMaxFileSize) {
            SetFailureCause(path, CINIFile::TooLarge(std::to_string(length)));
            return false;
        }
        bytes.resize(static_cast<size_t>(length));
        bytes.resize(file.Read(bytes.data(), static_cast<UINT>(bytes.size())));
        file.Close();
    } catch (const CException& e) {
        SetFailureCause(e, path);
        return false;
    }
    const std::string damage = DamageOf(bytes);
    if (damage.empty()) return true;
    SetFailureCause(path, damage);
    return false;
}

// False, with the cause, when the lines read from path are damaged.
bool CheckSections(const CINIFile& ini, const CString& path)
{
    const std::string damage = SectionDamageOf(ini);
    if (damage.empty()) return true;
    SetFailureCause(path, damage);
    return false;
}

}  // namespace

const char* const CDiagnosisParms::FILE_NAME = "Paramtrs.dgn";

const CDiagnosisParms::CParm CDiagnosisParms::m_InfoTab[kCount] = {
    {"GoodOnAvailablePct", 1, 100, 75, M},
    {"RelevantNumberOfItem", 1, kNone, 10, I},
    {"GoodOnTestedPct", 1, 100, 90, I},
    {"BadContextFormsPct", 1, 100, 30, M},
    {"GoodContextFormsPct", 1, 100, 50, M},
    {"BadKeywordsPct", 1, 100, 30, M},
    {"GoodKeywordsPct", 1, 100, 50, M},
    {"SpeechRecoLevel", 3, 4, 3, E},
    {"VoiceSpeed", 0, 7, 7, I},
    {"NbBadAnswersInDialog", 1, 3, 2, I},
    {"NbBadAnswersInType9", 2, 3, 3, I},
    {"ListSizeMinForCrossWord", 20, 100, 20, E},
    {"GoodWordCountMinForPhoneme", 1, 10, 3, E},
    {"Coef_EE_ORTHO", 0, 1000, 20, M},
    {"Coef_EE_SEM", 0, 1000, 15, M},
    {"Coef_CE", 0, 1000, 48, M},
    {"Coef_EO_PRON", 0, 1000, 53, M},
    {"Coef_EO_SEM", 0, 1000, 0, M},
    {"Coef_CO", 0, 1000, 30, M},
    {"Coef_EE_GR", 0, 1000, 16, M},
    {"Coef_CE_GR", 0, 1000, 18, M},
    {"Coef_EO_GR", 0, 1000, 0, M},
    {"Coef_CO_GR", 0, 1000, 5, M},
    {"NotionCountMinForSemFam", 1, kNone, 15, M},
    {"NotionCountMinForGramCat", 1, kNone, 2, M},
    {"NotionCountMinForLevelLex", 1, kNone, 15, M},
    {"NotionCountMinForLevelGram", 1, kNone, 2, M},
    {"LastWorkListActive", 0, 1, 0, E},
    {"LastWorkListAutoReset", 0, 1, 1, E},
    {"ExpectedWorkListActive", 0, 1, 0, E},
    {"ExpectedWorkListAutoReset", 0, 1, 1, E},
    {"TraceLevel", 0, 3, 1, E},
    {"TraceAutoReset", 0, 1, 0, E},
    {"LastLessonNum", 0, kNone, 0, M},
    {"LastLessonLanguage", 0, 255, 0, M},
    {"MaxDoneCountForOneExo", 2, 10, 3, E},
    {"MaxDoneCountForOneDialog", 4, 10, 4, E},
    {"MaxDoneCountForOneWordX", 6, 20, 6, E},
    {"FileStorageFrequency", 0, 60, 0, E},
    {"ProposeLibraryActivities", 0, 1, 0, E},
    {"ExerciceCountForRichAct", 1, 100, 3, E},
};

CDiagnosisParms::CDiagnosisParms()
{
    for (int i = 0; i < kCount; ++i) m_Values[i] = m_InfoTab[i].def;
}

CString CDiagnosisParms::FilePath() const { return m_Folder + FILE_NAME; }

bool CDiagnosisParms::Load(CString folder)
{
    // A damaged file is left alone: the defaults are taken, the cause kept,
    // and no folder is kept to write to.
    if (!LoadHeld(folder)) return true;
    // Always true; a failed write keeps its cause in the last error.
    static_cast<void>(CommitHeld());
    return true;
}

bool CDiagnosisParms::LoadHeld(CString folder)
{
    m_Held.reset();
    m_HeldChanged = m_Holding = false;
    // No folder, no file: a relative name would land wherever the process runs.
    if (folder.IsEmpty()) return true;
    const CString path = folder + FILE_NAME;
    if (!CheckFile(path)) {
        for (int i = 0; i < kCount; ++i)
            if (m_InfoTab[i].type != PARM_INTERNAL) m_Values[i] = m_InfoTab[i].def;
        m_Folder.Empty();
        return false;
    }
    CINIFile ini;
    const bool readable = ReadFile(ini, path);
    if (readable && !CheckSections(ini, path)) {
        for (int i = 0; i < kCount; ++i)
            if (m_InfoTab[i].type != PARM_INTERNAL) m_Values[i] = m_InfoTab[i].def;
        m_Folder.Empty();
        return false;
    }
    // Made, then moved in: GCC 12 misreads assigning the text in place as overlapping copies (-Wrestrict).
    ini.m_Default = CString(kMissing);
    bool added = false, rewrite = false;
    for (int i = 0; i < kCount; ++i) {
        const CParm& row = m_InfoTab[i];
        if (row.type == PARM_INTERNAL) continue;
        if (!readable || GetKey(ini, row.name) == kMissing) {
            added = SetKey(ini, row.name, row.def) || added;
            m_Values[i] = row.def;
            continue;
        }
        const DWORD value = GetKeyValue(ini, row.name);
        if (value > row.max) {
            m_Values[i] = row.max;
            rewrite = true;
        } else if (value < row.min) {
            m_Values[i] = row.min;
            rewrite = true;
        } else {
            m_Values[i] = value;
        }
    }
    m_Folder = folder;
    m_Holding = true;
    // A file that cannot be read is left alone.
    if (!readable) return true;
    // A rewrite sets every stored key, as Save does.
    m_HeldChanged = rewrite ? SetStoredKeys(ini) : added;
    m_Held = std::move(ini);
    return true;
}

bool CDiagnosisParms::CommitHeld()
{
    const bool write = m_Holding && m_Held && m_HeldChanged;
    std::optional<CINIFile> held = std::move(m_Held);
    m_Held.reset();
    m_HeldChanged = m_Holding = false;
    return !write || held->Save(FilePath());
}

bool CDiagnosisParms::SetStoredKeys(CINIFile& ini) const
{
    for (int i = 0; i < kCount; ++i) {
        if (m_InfoTab[i].type == PARM_INTERNAL) continue;
        if (!SetKey(ini, m_InfoTab[i].name, m_Values[i])) return false;
    }
    return true;
}

bool CDiagnosisParms::Save()
{
    if (m_Folder.IsEmpty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    const CString path = FilePath();
    CINIFile ini;
    if (!CheckFile(path) || !ReadFile(ini, path) || !CheckSections(ini, path)) {
        SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    if (!SetStoredKeys(ini)) return false;
    return ini.Save(path);
}

void CDiagnosisParms::SetVal(PARM_ID id, unsigned value, bool save)
{
    if (!InTable(id)) return;
    m_Values[id] = value;
    // SetVal has no result: the cause of a failed write stays in the last error.
    if (save) static_cast<void>(SetAndSaveVal(id, value));
}

bool CDiagnosisParms::SetAndSaveVal(PARM_ID id, unsigned value)
{
    if (!InTable(id)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    m_Values[id] = value;
    if (m_Folder.IsEmpty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    if (m_Holding) {
        if (m_Held && SetKey(*m_Held, m_InfoTab[id].name, value)) m_HeldChanged = true;
        return true;
    }
    const CString path = FilePath();
    CINIFile ini;
    if (!CheckFile(path) || !ReadFile(ini, path) || !CheckSections(ini, path)) {
        SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    if (!SetKey(ini, m_InfoTab[id].name, value)) {
        SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    return ini.Save(path);
}

unsigned CDiagnosisParms::GetVal(PARM_ID id) const { return InTable(id) ? m_Values[id] : kNone; }

CString CDiagnosisParms::GetStr(PARM_ID id) { return InTable(id) ? CString(m_InfoTab[id].name) : CString(); }

unsigned CDiagnosisParms::GetMin(PARM_ID id) { return InTable(id) ? m_InfoTab[id].min : kNone; }

unsigned CDiagnosisParms::GetMax(PARM_ID id) { return InTable(id) ? m_InfoTab[id].max : kNone; }

CDiagnosisParms::PARM_TYPE CDiagnosisParms::GetType(PARM_ID id)
{
    return InTable(id) ? m_InfoTab[id].type : PARM_ENGINE;
}
