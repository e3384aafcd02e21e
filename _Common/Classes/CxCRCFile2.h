// The CRC-guarded file: every byte read or written feeds a running CRC-32;
// opening for reading loads the expected CRC (from CRCFile.ini beside the
// file, or from the file's last 4 bytes in trailer mode); closing after a
// write checks the written bytes against the running CRC and records it.
//
// No write touches the live file: it is held exclusively, the content goes
// to a new file beside it (a copy of the old content unless the open
// truncates), and only on Close does that replace the live file whole. A
// checked write must first give back the running CRC (and gets its trailer in
// trailer mode); the replacement and its CRC entry are then committed
// together under the folder's lock (FolderLock on ".CRCFile.lock" beside
// CRCFile.ini), which a checked read holds shared from reading the expected
// CRC until Close. A failed write leaves file and entries as they were.
//
// Also the .set container protocols: LoadSetFile/SaveSetFile and the table
// forms LoadSetTable/SaveSetTable.
#pragma once

#include "Export.h"

#include <functional>

#include "CArchive.h"
#include "CSaveFile.h"
#include "CShareFile.h"
#include "CString.h"
#include "CTime.h"
#include "CxCRC32.h"
#include "FailureCause.h"
#include "FolderLock.h"
#include "Types.h"

class VELMORA_EXPORT CxCRCFile2 : public CShareFile {
public:
    explicit CxCRCFile2(BYTE bCheck = 1, BYTE bIniMode = 1);
    // Closes, with the verification of a write.
    ~CxCRCFile2() override;

    BOOL Open(const char* fileName, UINT openFlags, CFileException* error = nullptr) override;
    // Raw bytes (no text translation), fed to the running CRC; 0 when not open.
    UINT Read(void* buffer, UINT count) override;
    // Feeds the bytes (in text mode with CR before each LF, as they go to disk) and writes them.
    void Write(const void* buffer, UINT count) override;
    // Closes; after a write commits it (checked: through FinishWrite). Never throws.
    void Close() override;
    // Closes without committing: the live file stays as it was.
    void Abort() override;
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetPosition() const override;
    ULONGLONG GetLength() const override;
    void SetLength(ULONGLONG length) override;
    void Flush() override;

    // Text mode only (FALSE or null in binary mode); the line read is fed.
    BOOL ReadString(CString& line);
    char* ReadString(char* buffer, UINT max);
    void WriteString(const char* text);
    bool IsOpen() const;

    // True when not checking, when no CRC is recorded, or when the running CRC matches.
    bool IsCrcValid() const;
    // CRCFile.ini in the folder of path (up to its last backslash) and the key (the name).
    static void GetCrcIniPath(const char* path, CString& iniPath, CString& key);
    // The expected CRC and date of the file from its CRCFile.ini; none when
    // there is no CRCFile.ini. False (the last error set) when there is one
    // that cannot be read: a checked open then fails.
    [[nodiscard]] bool LoadCrcFromIni();
    // Writes the CRC ("%d") and "DATE_" entries of section "Main" under the
    // folder's exclusive lock; false when the INI cannot be written.
    bool SaveCrcToIni(DWORD crc);
    // Writes key = value into section "Main" of the CRCFile.ini beside path,
    // under the folder's exclusive lock; false when it cannot be written (the
    // failure cause names the file and why).
    [[nodiscard]] static bool SaveMainValue(const char* path, const CString& key, const CString& value);
    // INI mode: SaveCrcToIni; trailer mode: the closed file is replaced by a
    // copy with the 4 CRC bytes appended.
    bool StoreCrc(DWORD crc);
    bool ReadTrailerCrc();
    // Verifies the written content against the running CRC, puts it in place
    // of the live file and records its CRC; shows the corrupt-file message when
    // it does not match. False, with the live file and entries as they were,
    // when any step fails.
    bool FinishWrite();
    // CRC of the file (or of all but its last 4 bytes); 0 when it cannot be opened.
    static DWORD ComputeFileCrc(const CString& path, bool wholeFile);
    // The save retry window: 3 attempts at least, then 30 s up to the 10th
    // attempt, then 10 s.
    static bool IsRetryTimeLeft(LONG attempts, DWORD start);
    // The corrupt-file message box for path (nothing when the system has no text).
    static void ReportCorruptFile(const char* path);

    // Why the last attempt of a checked read's Open failed (its file, the
    // table or its CRCFile.ini or lock file, and the reason); empty when the
    // last attempt opened it, or none was made.
    const FailureCause& FailedOpen() const { return m_failedOpen; }

    // For tests: called with the new content of a checked save before its CRC
    // is checked (null: none).
    static void SetBeforeVerifyHook(std::function<void(CFile& written)> hook);

    CString m_strPath;       // name of the last Open; empty after Close or a failed Open
    CTime m_tDate;           // recorded date read at Open; 0 when none
    BYTE m_bCheck;
    BYTE m_bIniMode;         // clear: trailer mode
    BYTE m_bCrcStored = 0;   // the written file was verified and its CRC recorded
    CxCRC32 m_crcExpected;   // 0: nothing recorded
    CxCRC32 m_crcRunning;

private:
    bool TextMode() const;
    bool FinishSave();
    void CommitUnchecked();
    void EndSave();
    bool WriteCrcEntries(DWORD crc);

    CSaveFile m_save;          // the new content of a write until Close
    bool m_bSaveMode = false;  // the last Open was for writing
    FolderLock m_folderLock;   // a checked read: held shared until Close
    bool m_bSaveText = false;
    bool m_bWriteFailed = false;
    ULONGLONG m_trailerAt = ~0ull;  // trailer mode: reads from here on are not fed
    FailureCause m_failedOpen;
};

// Loading protocol of a .set file: opens it for reading, reads the version,
// and when acceptVersion takes it, lets readBody read the rest (the count and
// the records). False when the file cannot be opened, the version is refused
// (readBody not called), the data ends early or is damaged (what readBody
// read stays), or the CRC does not match (likewise).
VELMORA_EXPORT bool LoadSetFile(const char* path, const std::function<bool(DWORD version)>& acceptVersion,
                 const std::function<void(CArchive& ar)>& readBody);
// Saving protocol of a .set file: writes the version and lets writeBody
// write the rest, retrying within the window of IsRetryTimeLeft; true once
// the file was verified and its CRC recorded. Shows the wait cursor.
VELMORA_EXPORT bool SaveSetFile(const char* path, DWORD version, const std::function<void(CArchive& ar)>& writeBody);

// The table forms: a map from key to record, records read and written with
// their Serialize; on load the map is emptied, and a record whose key is
// already present is dropped (the first one read stays).
template <class Map, class KeyOf>
bool LoadSetTable(const char* path, const std::function<bool(DWORD version)>& acceptVersion, Map& table, KeyOf keyOf)
{
    return LoadSetFile(path, acceptVersion, [&](CArchive& ar) {
        table.clear();
        DWORD count = 0;
        ar >> count;
        for (DWORD i = 0; i < count; ++i) {
            typename Map::mapped_type record;
            record.Serialize(ar);
            table.emplace(keyOf(record), std::move(record));
        }
    });
}

template <class Map>
bool SaveSetTable(const char* path, DWORD version, Map& table)
{
    return SaveSetFile(path, version, [&](CArchive& ar) {
        ar << static_cast<DWORD>(table.size());
        for (auto& entry : table) entry.second.Serialize(ar);
    });
}
