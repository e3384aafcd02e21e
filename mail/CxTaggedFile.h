// The tagged field file of a mailbox item: typed fields under 16-bit ids in
// nested sections under one root. The table is read whole on Open; texts,
// objects and files go to the end of the data area when they are added;
// Close writes the table after the data and a header holding a CRC-32 of
// everything after it. Sizes and counts read from a file are checked
// against the file before anything is allocated or read.
#pragma once

#include <memory>
#include <vector>

#include "CFile.h"
#include "CObject.h"
#include "CString.h"
#include "CTime.h"
#include "CxArray.h"
#include "CxWString.h"
#include "CxWcpString.h"
#include "Types.h"

// One entry, 8 bytes in the file.
struct CxTaggedEntry {
    WORD id;
    WORD type;
    DWORD value;  // the value, a section index, or a record's offset
};

template <> inline constexpr const char* CxArrayClassName<CxTaggedEntry> = "CxArray<CxTaggedEntry>";

// The entries of one section, in the order they were added.
class CxTaggedSection : public CxArray<CxTaggedEntry> {};

class CxTaggedFile {
public:
    enum FIELD_TYPE : WORD {
        FT_DWORD = 1,
        FT_TIME = 3,
        FT_BYTE = 5,
        FT_WSTRING = 8,
        FT_OBJECT = 10,
        FT_SECTION = 12,
        FT_WCPSTRING = 13,
        FT_FILE = 15,
    };
    enum MODE : DWORD { MODE_CLOSED = 0, MODE_READ = 1, MODE_WRITE = 2 };

    static constexpr DWORD kHeaderSize = 22;
    static constexpr WORD kVersion = 100;

    CxTaggedFile();
    // Closes (writing back) an open file with this class's Close.
    virtual ~CxTaggedFile();
    CxTaggedFile(const CxTaggedFile&) = delete;
    CxTaggedFile& operator=(const CxTaggedFile&) = delete;

    // Opens path (read-only: others keep every access; else exclusive), or
    // creates it with create. False, the object closed, on any failure.
    virtual bool Open(const char* path, bool readOnly, bool create);
    // Writes the table and the header when open for writing, then closes.
    virtual bool Close();

    // Since the last Open began, a call failed on this machine's side (the
    // file not opened, read or sought: an I/O error, not what the file
    // holds); the failure cause names the file and the reason.
    bool IoFailed() const { return m_IoFailed != 0; }
    DWORD GetMode() const { return m_Mode; }
    bool IsOpen() const { return m_Mode != MODE_CLOSED; }
    CString GetFilePath() const { return m_strPath; }
    DWORD GetSectionCount() const { return static_cast<DWORD>(m_Sections.size()); }
    // The current section, null while closed.
    const CxTaggedSection* GetCurrentSection() const { return m_pCurrent; }
    // Sections from the root down to the current one.
    DWORD GetDepth() const { return m_Path.GetSize(); }
    DWORD GetAppendOffset() const { return m_dwAppend; }

    // Sections.
    bool CreateSection(WORD id);
    bool EnterSection(WORD id);
    void LeaveSection();

    // Inline fields.
    bool AddDWord(WORD id, DWORD value);
    bool AddByte(WORD id, BYTE value);
    bool AddTime(WORD id, const CTime& value);
    bool SetDWord(WORD id, DWORD value);
    bool SetByte(WORD id, BYTE value);
    bool SetTime(WORD id, const CTime& value);
    // False, and value 0 (the current time for GetTime), when the first
    // entry of the id is missing or of another type.
    bool GetDWord(WORD id, DWORD& value) const;
    bool GetByte(WORD id, BYTE& value) const;
    bool GetTime(WORD id, CTime& value) const;

    // Data fields.
    bool AddWString(WORD id, const CxWString& text);
    bool GetWString(WORD id, CxWString& text);
    bool AddWcpString(WORD id, const CxWcpString& text);
    // An empty record gives code page 1252 and the empty text.
    bool GetWcpString(WORD id, CxWcpString& text);
    bool AddObject(WORD id, CObject& object);
    bool GetObject(WORD id, CObject& object);
    // Copies the file's content into a record; an empty file is refused.
    bool AddFile(WORD id, const char* sourcePath, const CxWcpString& name);
    // Name and content length of an embedded file; the file is left at the
    // start of the content.
    bool GetFileInfo(WORD id, CxWcpString* name, DWORD* length);
    // Writes the content as destination, whole or not at all. True too when
    // it is in place whole and only its folder could not be flushed to disk:
    // the failure cause then says so.
    bool ExtractFile(WORD id, const char* destination, bool overwrite);

    // Entries of the current section.
    bool FindEntry(WORD id, CxTaggedEntry* entry = nullptr) const;
    bool FindIndex(WORD id, DWORD& position) const;
    void RemoveEntry(WORD id);

protected:
    // Creates a new field file at path, replacing what it holds (a name
    // claimed by an exclusive create); open for writing.
    bool CreateOver(const char* path);

private:
    void Reset();
    bool CreateFile();
    bool LoadTable(ULONGLONG length);
    bool WriteTable();
    bool AddInline(WORD id, WORD type, DWORD value);
    bool GetInline(WORD id, WORD type, DWORD& value) const;
    // Writes a record of size bytes (parts, the size word first) at the
    // append offset and adds its entry; on failure nothing is added.
    bool AddRecord(WORD id, WORD type, const std::vector<BYTE>& bytes, DWORD place);
    // Seeks to the record of the id's entry of type and reads its size word;
    // false unless the record, of at least minimum bytes, lies in the data area.
    bool OpenRecord(WORD id, WORD type, DWORD minimum, DWORD& offset, DWORD& size, DWORD place);
    bool ReadAt(DWORD offset, void* buffer, DWORD count, DWORD place);

    // Records a local failure of the file: the cause from the exception.
    void IoFailure(const CException& e);

    CFile m_File;
    CString m_strPath;
    BYTE m_IoFailed = 0;
    DWORD m_Mode = MODE_CLOSED;
    // Header.
    BYTE m_Magic[4];
    WORD m_Version = kVersion;
    DWORD m_HeaderSize = kHeaderSize;
    DWORD m_TableOffset = 0;
    DWORD m_FileLength = 0;
    DWORD m_Crc = 0;
    std::vector<std::unique_ptr<CxTaggedSection>> m_Sections;
    CxTaggedSection* m_pCurrent = nullptr;
    CxArray<WORD> m_Path;
    DWORD m_dwAppend = 0;
};
