// Per-thread daily log: a module-wide table of at most 10 records, one per
// logging thread, each naming the folder, prefix and keep count of its daily
// files and carrying two lists of numbered text fields.
#pragma once

#include <cstdint>
#include <vector>

#include "CException.h"
#include "CString.h"
#include "CStringArray.h"
#include "CxArray.h"
#include "ThreadLogCalls.h"
#include "ThreadSafety.h"
#include "Types.h"

// Each deliverable keeps its own log code and table pointer: nothing here is
// exported, so the dynamic linker never binds one module's calls to another's.
#pragma GCC visibility push(hidden)

// A list of (id, text) fields in the order they were first set.
class CxLogFields {
public:
    void Set(DWORD id, const char* text);
    void Remove(DWORD id);
    void RemoveAll();
    DWORD GetSize() const { return m_Ids.GetSize(); }
    // "%ld=%s" per field, separated by one space; CR and LF removed, a text
    // holding a space put in double quotes.
    CString Format() const;

private:
    CxArray<DWORD> m_Ids;
    CStringArray m_Texts;
};

class CxThreadLog {
public:
    CxThreadLog();

    CString m_strFolder;   // with a trailing backslash
    CString m_strPrefix;   // "~"
    BYTE m_nKeep = 0;      // 0: no file is written
    WORD m_wEntryWord = 0;
    DWORD m_dwEntryNumber = 0;
    CxLogFields m_Fields;  // emptied after each entry
    CxLogFields m_Sticky;  // written in every entry

    // Appends "<seconds> <text>" and CR LF to the calling thread's daily log.
    static void WriteDaily(const char* text);

    // Test seam: a fixed current time (seconds since 1970); 0 restores the clock.
    static void SetTestTime(std::int64_t seconds);

    // The record's archive form, which holds nothing.
    void Serialize(CArchive& ar);
};

// Thread ids and their records, in the order of addition.
class CxThreadMap {
public:
    // Both arrays grow by 20 elements (a loaded grow-by is not taken).
    CxThreadMap() { m_Ids.SetSize(0, 20); }
    ~CxThreadMap() { RemoveAll(); }
    CxThreadMap(const CxThreadMap&) = delete;
    CxThreadMap& operator=(const CxThreadMap&) = delete;

    CxThreadLog* Lookup(DWORD threadId) const;
    void Add(DWORD threadId, CxThreadLog* record);  // takes ownership
    void Remove(DWORD threadId);                    // deletes the record
    void RemoveAll();
    DWORD GetCount() const { return m_Ids.GetSize(); }
    CxThreadLog* GetAt(DWORD i) const { return m_Records[i]; }
    BYTE IsEmptied() const { return m_bEmptied; }

    // The 32-bit count, the mark byte, then, when the count is not 0, the ids
    // in their array form and each record's (empty) form. Loading gives default
    // records; a count that the ids belie, or bytes that end early, throw the
    // archive's end of file and leave the map as it was.
    void Serialize(CArchive& ar);

private:
    CxArray<DWORD> m_Ids;
    std::vector<CxThreadLog*> m_Records;
    BYTE m_bEmptied = 0;
};

class CxThreadObjects {
public:
    static constexpr DWORD kLimit = 10;

    // Creates the module's table and registers the calling thread; when a
    // table exists, returns it and changes nothing.
    static CxThreadObjects* Register(const char* folder, const char* prefix, BYTE keep);
    // Makes table the module's table; the calling thread gets the first record's settings.
    static void Attach(CxThreadObjects* table);
    // The module's table, or none.
    static CxThreadObjects* GetTable();
    static void Unregister();
    // The module has no table again; the table, another module's, is not deleted.
    static void Detach();
    static void DestroyAll();

    // The calling thread's record, created with the defaults when absent;
    // none when the table is full (reported as SetFullTableReport says).
    CxThreadLog* GetCurrent();
    // The record of a thread, never adding one.
    CxThreadLog* Find(DWORD threadId);
    DWORD GetCount();

    // Where this module's lines go when the record's folder refuses them;
    // empty: the executable's folder. A setting of the module, not of the
    // table: modules sharing a table keep their own.
    static void SetFallbackFolder(const char* folder);
    static CString GetFallbackFolder();

    // How this module reports a thread that finds the table full (the thread
    // gets no record and its call is dropped): a line in the internal error
    // file, or a message box through the notifier.
    enum class FullTableReport { InternalErrorFile, MessageBox };
    static void SetFullTableReport(FullTableReport report);

    // Appends line (text mode) to path, one writer of the table at a time;
    // false when the file cannot be opened or written.
    bool AppendLine(const char* path, const CString& line);

private:
    CxThreadObjects() = default;
    Mutex m_fileLock;
    Mutex m_lock;
    CxThreadMap m_map GUARDED_BY(m_lock);
};

// Deletes the daily logs of record beyond its keep count, in folder or the record's own.
void PurgeOldLogs(const CxThreadLog* record, const char* folder = nullptr);

#pragma GCC visibility pop
