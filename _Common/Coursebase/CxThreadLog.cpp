/*
 * Keeps one log record per thread in a table that the module reaches through an atomic pointer,
 * and writes log lines for the calling thread into daily files. Register creates the table, or
 * Attach installs one from another module, before anything is logged; until then Current finds no
 * table and every logging call does nothing. Each record holds a folder, a file prefix, a keep
 * count, per-entry fields that are cleared after each entry, sticky fields that persist, and an
 * entry word and number. WriteEntryFor formats a line and WriteDailyFor appends it to the day's
 * file, retrying, then using a fallback folder. When a new day's file is created, files beyond the
 * keep count are purged.
 */
#include "CxThreadLog.h"

#include <algorithm>
#include <atomic>

#include "CFile.h"
#include "CNotifier.h"
#include "CStdioFile.h"
#include "CTime.h"
#include "Clock.h"
#include "FileAndSystemUtilities.h"
#include "FileSystem.h"
#include "Process.h"
#include "StringHelpers.h"

namespace {

// The module's table. Internal linkage: each deliverable that links this
// library keeps a pointer of its own.
std::atomic<CxThreadObjects*> s_table{nullptr};
// When nonzero, this replaces the clock in Now() as seconds; zero means the real current time.
std::atomic<std::int64_t> s_testTime{0};
// Until SetFullTableReport changes it, a full table is reported by a line in the internal error
// file rather than a message box.
std::atomic<CxThreadObjects::FullTableReport> s_fullTableReport{CxThreadObjects::FullTableReport::InternalErrorFile};
// The module's fallback folder. Built on first use: a library may log (and
// set it) from its load, before its other statics are built.
Mutex s_fallbackLock;
// The function-local static is built on the first call, so it exists even when called during load.
// Every access holds s_fallbackLock.
CString& Fallback() REQUIRES(s_fallbackLock)
{
    static CString folder;
    return folder;
}

CTime Now()
{
    const std::int64_t t = s_testTime.load();
    return t ? CTime(t) : CTime::GetCurrentTime();
}

constexpr const char* kTableFull = "Too much threads in CxThreadObjects !";

CString ExecutableFolder() { return AddBackslash(GetModuleDir()); }

// Appends bytes to path, creating the file; false when it cannot be opened.
bool AppendText(const char* path, const CString& line)
{
    // The file is opened with modeNoTruncate and written after SeekToEnd, so existing lines are
    // kept. shareDenyNone leaves the file open to other writers.
    CFile file;
    if (!file.Open(path, CFile::modeWrite | CFile::modeCreate | CFile::modeNoTruncate | CFile::shareDenyNone |
                             CFile::typeBinary))
        return false;
    try {
        const std::string bytes = CStdioFile::ToTextModeBytes(line.c_str(), static_cast<UINT>(line.GetLength()));
        file.SeekToEnd();
        file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        file.Close();
    } catch (const CFileException&) {
        file.Abort();
        return false;
    }
    return true;
}

void WriteInternalError()
{
    CString line;
    // The line has the form "day/month/year hh:mm:ss : message". The relative path puts the file
    // in the process's current directory.
    line.Format("%s : %s\n", Now().Format("%d/%m/%Y %H:%M:%S").c_str(), kTableFull);
    AppendText("VelmoraInternalErrors.Txt", line);
}

void WriteDailyFor(CxThreadObjects* table, const CxThreadLog* record, const char* text);
void WriteEntryFor(CxThreadLog* r, DWORD code);

// Returns null when no table is installed or when the table is full. It creates the calling
// thread's record on its first call.
CxThreadLog* Current()
{
    CxThreadObjects* table = s_table.load();
    return table ? table->GetCurrent() : nullptr;
}

}  // namespace

// --- Fields --------------------------------------------------------------------------

void CxLogFields::Set(DWORD id, const char* text)
{
    // Ids and texts are parallel arrays sharing an index. A repeated id replaces its text in place
    // and keeps its position. A null text is stored as empty.
    for (DWORD i = 0; i < m_Ids.GetSize(); ++i) {
        if (m_Ids[i] == id) {
            m_Texts.SetAt(static_cast<INT_PTR>(i), CString(text ? text : ""));
            return;
        }
    }
    m_Ids.Add(id);
    m_Texts.Add(CString(text ? text : ""));
}

void CxLogFields::Remove(DWORD id)
{
    for (DWORD i = 0; i < m_Ids.GetSize(); ++i) {
        if (m_Ids[i] == id) {
            m_Ids.RemoveAt(i);
            m_Texts.RemoveAt(static_cast<INT_PTR>(i));
            return;
        }
    }
}

void CxLogFields::RemoveAll()
{
    m_Ids.RemoveAll();
    m_Texts.RemoveAll();
}

// CR and LF are stripped so that an entry stays on one line, and texts containing a space are
// quoted. For example, id 5 "a b" and id 7 "x" give 5="a b" 7=x.
CString CxLogFields::Format() const
{
    CString out;
    for (DWORD i = 0; i < m_Ids.GetSize(); ++i) {
        CString text = m_Texts[static_cast<INT_PTR>(i)];
        text.Remove('\r');
        text.Remove('\n');
        if (text.Find(' ') >= 0) text = "\"" + text + "\"";
        CString field;
        field.Format("%ld=%s", static_cast<LONG>(m_Ids[i]), text.c_str());
        if (i) out += " ";
        out += field;
    }
    return out;
}

// --- Record --------------------------------------------------------------------------

CxThreadLog::CxThreadLog() : m_strFolder(ExecutableFolder()), m_strPrefix("~") {}

void CxThreadLog::SetTestTime(std::int64_t seconds) { s_testTime.store(seconds); }

void CxThreadLog::Serialize(CArchive&) {}

// Writes through the calling thread's record, which is created if needed. Nothing happens when no
// table is installed.
void CxThreadLog::WriteDaily(const char* text)
{
    CxThreadObjects* table = s_table.load();
    if (!table) return;
    WriteDailyFor(table, table->GetCurrent(), text);
}

namespace {

void WriteDailyFor(CxThreadObjects* table, const CxThreadLog* record, const char* text)
{
    // A keep count of zero turns off writing for this record.
    if (!record || record->m_nKeep == 0) return;

    const CTime now = Now();
    CString name;
    // The name is the prefix followed by the year minus 2000, the month and the day, each two
    // digits, then ".log"; with prefix "~" that is "~" plus six digits.
    name.Format("%s%02d%02d%02d.log", record->m_strPrefix.c_str(), now.GetYear() - 2000, now.GetMonth(), now.GetDay());
    CString line;
    // Each line starts with the time in epoch seconds, truncated to int.
    line.Format("%d %s\n", static_cast<int>(now.GetTime()), text ? text : "");

    CString path = record->m_strFolder + name;
    // Whether the file existed is taken before writing, so only the first line of a new file
    // triggers purging.
    bool existed = FileExists(path);
    bool written = false;
    // There are up to 10 attempts with 200 ms between them, about 1.8 s of waiting at most.
    // AppendLine serialises writes from all threads.
    for (int attempt = 0; attempt < 10 && !written; ++attempt) {
        if (attempt) Sleep(200);
        written = table->AppendLine(path, line);
    }
    // The fallback folder, or the executable folder when none is set, gets one attempt. If that
    // also fails, the line is dropped.
    if (!written) {
        CString fallback = CxThreadObjects::GetFallbackFolder();
        if (fallback.IsEmpty()) fallback = ExecutableFolder();
        path = AddBackslash(fallback) + name;
        existed = FileExists(path);
        if (!table->AppendLine(path, line)) return;
    }
    // Purging runs in the record's folder and also in the fallback folder when the two differ,
    // compared case-insensitively after both end in a backslash.
    if (!existed) {
        PurgeOldLogs(record, nullptr);
        CString other = CxThreadObjects::GetFallbackFolder();
        if (other.IsEmpty()) other = ExecutableFolder();
        other = AddBackslash(other);
        if (record->m_strFolder.CompareNoCase(other) != 0) PurgeOldLogs(record, other);
    }
}

}  // namespace

// --- Map -----------------------------------------------------------------------------

CxThreadLog* CxThreadMap::Lookup(DWORD threadId) const
{
    for (DWORD i = 0; i < m_Ids.GetSize(); ++i)
        if (m_Ids[i] == threadId) return m_Records[i];
    return nullptr;
}

// No duplicate check is made here; GetCurrent looks the id up first under the same lock. The map
// owns each record it holds.
void CxThreadMap::Add(DWORD threadId, CxThreadLog* record)
{
    m_Ids.Add(threadId);
    m_Records.push_back(record);
    m_bEmptied = 0;
}

// Deletes the record as well as its map entry.
void CxThreadMap::Remove(DWORD threadId)
{
    for (DWORD i = 0; i < m_Ids.GetSize(); ++i) {
        if (m_Ids[i] == threadId) {
            delete m_Records[i];
            m_Records.erase(m_Records.begin() + i);
            m_Ids.RemoveAt(i);
            return;
        }
    }
}

void CxThreadMap::RemoveAll()
{
    for (CxThreadLog* record : m_Records) delete record;
    m_Records.clear();
    m_Ids.RemoveAll();
    m_bEmptied = 1;
}

// When storing, the ids and records follow the count and mark only for a nonzero count. When
// loading, everything is read into locals first, so a throw leaves the current map untouched and
// frees the partial records. A mismatched id count throws end-of-file.
void CxThreadMap::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << GetCount() << m_bEmptied;
        if (GetCount() == 0) return;
        m_Ids.Serialize(ar);
        for (CxThreadLog* record : m_Records) record->Serialize(ar);
        return;
    }
    DWORD count = 0;
    BYTE mark = 0;
    ar >> count >> mark;
    CxArray<DWORD> ids;
    if (count != 0) {
        ids.Serialize(ar);
        if (ids.GetSize() != count) ar.ThrowEndOfFile();
    }
    std::vector<CxThreadLog*> records;
    records.reserve(count);
    try {
        for (DWORD i = 0; i < count; ++i) {
            records.push_back(new CxThreadLog);
            records.back()->Serialize(ar);
        }
    } catch (...) {
        for (CxThreadLog* record : records) delete record;
        throw;
    }
    RemoveAll();
    for (DWORD i = 0; i < count; ++i) m_Ids.Add(ids[i]);
    m_Records.swap(records);
    m_bEmptied = mark;
}

// --- Table ---------------------------------------------------------------------------

CxThreadObjects* CxThreadObjects::GetTable() { return s_table.load(); }

// The lookup and creation happen under m_lock so that two calls cannot both add the same thread.
// Reporting a full table happens after the lock is released.
CxThreadLog* CxThreadObjects::GetCurrent()
{
    const DWORD id = GetCurrentThreadId();
    {
        MutexLock hold(m_lock);
        if (CxThreadLog* found = m_map.Lookup(id)) return found;
        if (m_map.GetCount() < kLimit) {
            auto* record = new CxThreadLog;
            m_map.Add(id, record);
            return record;
        }
    }
    // A full table: the thread gets no record and its call is dropped.
    if (s_fullTableReport.load() == FullTableReport::MessageBox)
        GetNotifier().MessageBox(kTableFull, "Error", MB_OK | MB_ICONSTOP);
    else
        WriteInternalError();
    return nullptr;
}

CxThreadLog* CxThreadObjects::Find(DWORD threadId)
{
    MutexLock hold(m_lock);
    return m_map.Lookup(threadId);
}

DWORD CxThreadObjects::GetCount()
{
    MutexLock hold(m_lock);
    return m_map.GetCount();
}

void CxThreadObjects::SetFallbackFolder(const char* folder)
{
    MutexLock hold(s_fallbackLock);
    Fallback() = folder ? folder : "";
}

void CxThreadObjects::SetFullTableReport(FullTableReport report) { s_fullTableReport.store(report); }

// m_fileLock serialises file appends from every thread sharing this table.
bool CxThreadObjects::AppendLine(const char* path, const CString& line)
{
    MutexLock hold(m_fileLock);
    return AppendText(path, line);
}

CString CxThreadObjects::GetFallbackFolder()
{
    MutexLock hold(s_fallbackLock);
    return Fallback();
}

// Only the first call installs a table. When threads race, compare_exchange_strong lets one table
// win, and a loser deletes its own and returns the winner. The folder, prefix and keep count are
// applied only to the calling thread's record of a newly created table; later calls ignore them. A
// missing folder is created.
CxThreadObjects* CxThreadObjects::Register(const char* folder, const char* prefix, BYTE keep)
{
    if (CxThreadObjects* table = s_table.load()) return table;
    auto* table = new CxThreadObjects;
    CxThreadObjects* expected = nullptr;
    if (!s_table.compare_exchange_strong(expected, table)) {
        delete table;
        return expected;
    }
    CxThreadLog* record = table->GetCurrent();
    if (!record) return table;
    record->m_strFolder = AddBackslash(folder ? folder : "");
    if (!DirectoryExists(record->m_strFolder)) CreateDirectoryPath(record->m_strFolder);
    record->m_strPrefix = prefix ? prefix : "";
    record->m_nKeep = keep;
    return table;
}

// Installs a table made in another module into this module's pointer. The calling thread's record
// then takes its settings from the record at index 0, unless it is that record.
void CxThreadObjects::Attach(CxThreadObjects* table)
{
    if (!table) return;
    s_table.store(table);
    CxThreadLog* record = table->GetCurrent();
    CxThreadLog* first = nullptr;
    {
        MutexLock hold(table->m_lock);
        if (table->m_map.GetCount()) first = table->m_map.GetAt(0);
    }
    if (!record || !first || first == record) return;
    record->m_strFolder = first->m_strFolder;
    record->m_strPrefix = first->m_strPrefix;
    record->m_nKeep = first->m_nKeep;
    record->m_wEntryWord = first->m_wEntryWord;
    record->m_dwEntryNumber = first->m_dwEntryNumber;
}

// Clears only this module's pointer; the table and its records stay alive.
void CxThreadObjects::Detach()
{
    s_table.store(nullptr);
}

void AttachThreadLog(CxThreadObjects* table)
{
    if (table) CxThreadObjects::Attach(table);
    else CxThreadObjects::Detach();
}

// Deletes the calling thread's record. A later logging call from that thread creates a fresh
// record with constructor defaults.
void CxThreadObjects::Unregister()
{
    CxThreadObjects* table = s_table.load();
    if (!table) return;
    MutexLock hold(table->m_lock);
    table->m_map.Remove(GetCurrentThreadId());
}

// The pointer is cleared first, so new calls in this module find no table. The records are then
// deleted under the lock, and then the table itself.
void CxThreadObjects::DestroyAll()
{
    CxThreadObjects* table = s_table.exchange(nullptr);
    if (!table) return;
    {
        MutexLock hold(table->m_lock);
        table->m_map.RemoveAll();
    }
    delete table;
}

// --- Operations on the calling thread's record ---------------------------------------

void LogSetField(DWORD id, const char* text)
{
    if (CxThreadLog* r = Current()) r->m_Fields.Set(id, text);
}

void LogSetFieldNumber(DWORD id, LONG number)
{
    CString text;
    text.Format("%ld", number);
    LogSetField(id, text);
}

void LogSetStickyField(DWORD id, const char* text)
{
    if (CxThreadLog* r = Current()) r->m_Sticky.Set(id, text);
}

void LogRemoveStickyField(DWORD id)
{
    if (CxThreadLog* r = Current()) r->m_Sticky.Remove(id);
}

void LogClearStickyFields()
{
    if (CxThreadLog* r = Current()) r->m_Sticky.RemoveAll();
}

void LogClearFields()
{
    if (CxThreadLog* r = Current()) r->m_Fields.RemoveAll();
}

void LogSetEntryWord(WORD word)
{
    if (CxThreadLog* r = Current()) r->m_wEntryWord = word;
}

void LogSetEntryNumber(DWORD number)
{
    if (CxThreadLog* r = Current()) r->m_dwEntryNumber = number;
}

// Returns the sticky fields, then one space, then the per-entry fields.
CString LogFormatFields()
{
    CxThreadLog* r = Current();
    if (!r) return CString();
    return r->m_Sticky.Format() + " " + r->m_Fields.Format();
}

void LogWriteEntry(DWORD code) { WriteEntryFor(Current(), code); }

namespace {

// Field 1 is set to the entry number on every entry. The text is "word code sticky fields"; for
// example, word 3, code 17, no sticky fields and number 42 give "3 17  1=42". The per-entry fields
// are cleared even when nothing was written, while sticky fields stay.
void WriteEntryFor(CxThreadLog* r, DWORD code)
{
    if (!r) return;
    CString number;
    number.Format("%ld", static_cast<LONG>(r->m_dwEntryNumber));
    r->m_Fields.Set(1, number);
    CString text;
    text.Format("%d %ld ", static_cast<int>(r->m_wEntryWord), static_cast<LONG>(code));
    text += r->m_Sticky.Format() + " " + r->m_Fields.Format();
    WriteDailyFor(s_table.load(), r, text);
    r->m_Fields.RemoveAll();
}

// Error entries put the place in field 2 and the text, if any, in field 3, and are written with
// code 200004.
void WriteError(DWORD place, const char* text)
{
    CxThreadLog* r = Current();
    if (!r) return;
    CString number;
    number.Format("%ld", static_cast<LONG>(place));
    r->m_Fields.Set(2, number);
    if (text) r->m_Fields.Set(3, text);
    WriteEntryFor(r, 200004);
}

}  // namespace

void PurgeOldLogs(const CxThreadLog* record, const char* folder)
{
    if (!record) return;
    // An empty or null folder means the record's own folder.
    const CString dir = AddBackslash(folder && *folder ? folder : record->m_strFolder.c_str());
    std::vector<FileInfo> found;
    if (!FindFiles(dir + record->m_strPrefix + "*.log", found)) return;
    // A kept stem is the prefix plus six characters; for prefix "~" that is 7 characters. Prefixes
    // are compared case-insensitively, and the six characters are not checked to be digits.
    const int wanted = record->m_strPrefix.GetLength() + 6;
    CStringArray paths;
    for (const FileInfo& info : found) {
        if (info.name == "." || info.name == ".." || (info.attributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        const int dot = info.name.ReverseFind('.');
        const CString stem = dot >= 0 ? info.name.Left(dot) : info.name;
        if (stem.GetLength() != wanted) continue;
        if (stem.Left(record->m_strPrefix.GetLength()).CompareNoCase(record->m_strPrefix) != 0) continue;
        paths.Add(dir + info.name);
    }
    // Names differ only in their six date digits, so this sort orders them by date. Every path
    // after the first keep-count entries is deleted.
    SortStringArray(paths, false);
    for (INT_PTR i = record->m_nKeep; i < paths.GetSize(); ++i) DeleteFile(paths[i]);
}

// --- Error entries -------------------------------------------------------------------

void LogErrorCode(DWORD place) { WriteError(place, nullptr); }

// A null text is stored as an empty field 3, whereas LogErrorCode leaves field 3 as it was.
void LogErrorText(DWORD place, const char* text) { WriteError(place, text ? text : ""); }

void LogException(DWORD place, const CException& e)
{
    if (!s_table.load()) return;
    // The message as a 255-character buffer holds it.
    CString message = e.GetErrorMessage();
    // The message is cut to 254 characters.
    if (message.GetLength() > 254) message = message.Left(254);
    WriteError(place, message);
}
