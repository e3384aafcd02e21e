// Typed field store: a file of typed values under 32-bit keys, in a tree of
// sections; small values sit in the entries, texts, blocks, objects and files
// in records of the data area. The tables and a CRC-32 of the file are written
// back when a store opened for writing is closed.
#pragma once

#include "Export.h"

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

// One entry: 12 bytes, in memory as in the file.
struct VELMORA_EXPORT CxFieldEntry {
    DWORD key;
    DWORD type;
    DWORD value;  // the value, a section index, or a record's offset
};

struct VELMORA_EXPORT CxFieldFileHeader {
    DWORD fileKind = 0;
    DWORD version = 1;
    DWORD headerSize = 24;
    DWORD tableOffset = 0;
    DWORD fileLength = 0;
    DWORD crc = 0;
};

template <> inline constexpr const char* CxArrayClassName<CxFieldEntry> = "CxArray<CxFieldEntry>";

class VELMORA_EXPORT CxFieldFile {
public:
    enum TYPE : DWORD {
        TYPE_DWORD = 1,
        TYPE_LONG = 2,
        TYPE_TIME = 3,
        TYPE_BOOL = 4,
        TYPE_BYTE = 5,
        TYPE_WORD = 6,
        TYPE_WSTRING = 8,
        TYPE_BINARY = 9,
        TYPE_OBJECT = 10,
        TYPE_FILE = 11,
        TYPE_SECTION = 12,
        TYPE_WCPSTRING = 13,
    };
    enum STATE { STATE_CLOSED, STATE_READONLY, STATE_WRITE };
    using Section = CxArray<CxFieldEntry>;

    CxFieldFile();
    ~CxFieldFile();  // closes (writing back) an open store
    CxFieldFile(const CxFieldFile&) = delete;
    CxFieldFile& operator=(const CxFieldFile&) = delete;

    bool Open(const char* path, BYTE readOnly, bool create, DWORD fileKind);
    bool Close();
    STATE GetState() const { return m_State; }
    const CxFieldFileHeader& GetHeader() const { return m_Header; }
    DWORD GetDataEnd() const { return m_dwDataEnd; }

    // Small values.
    bool AddDWord(DWORD key, DWORD value);
    bool GetDWord(DWORD key, DWORD& value) const;
    bool SetDWord(DWORD key, DWORD value);
    bool AddLong(DWORD key, LONG value);
    bool GetLong(DWORD key, LONG& value) const;
    bool SetLong(DWORD key, LONG value);
    bool AddTime(DWORD key, const CTime& value);
    bool GetTime(DWORD key, CTime& value) const;
    bool SetTime(DWORD key, const CTime& value);
    bool AddBool(DWORD key, BYTE value);
    bool GetBool(DWORD key, BYTE& value) const;
    bool SetBool(DWORD key, BYTE value);
    bool AddByte(DWORD key, BYTE value);
    bool GetByte(DWORD key, BYTE& value) const;
    bool SetByte(DWORD key, BYTE value);
    bool AddWord(DWORD key, WORD value);
    bool GetWord(DWORD key, WORD& value) const;
    bool SetWord(DWORD key, WORD value);

    // Entries of the current section.
    bool Find(DWORD key, CxFieldEntry* entry = nullptr) const;
    bool FindIndex(DWORD key, DWORD* index = nullptr) const;
    bool GetType(DWORD key, DWORD& type) const;
    void Remove(DWORD key);
    void Enumerate(CxArray<DWORD>* keys, CxArray<DWORD>* types) const;

    // Sections.
    bool OpenSection(DWORD key);
    bool EnterSection(DWORD key);
    void LeaveSection();
    void ResetToRoot();
    bool SelectSection(DWORD index);
    bool GetSectionIndex(DWORD key, DWORD& index) const;
    DWORD GetCurrentSectionIndex() const;
    Section* NewSection();
    DWORD GetSectionCount() const { return static_cast<DWORD>(m_Sections.size()); }

    // Wide texts.
    bool AddWString(DWORD key, const CxWString& text);
    bool SetWString(DWORD key, const CxWString& text);
    bool GetWString(DWORD key, CxWString& text);
    // Code-paged texts.
    bool AddWcpString(DWORD key, const CxWcpString& text);
    bool SetWcpString(DWORD key, const CxWcpString& text);
    bool GetWcpString(DWORD key, CxWcpString& text);
    // Binary blocks.
    bool AddBinary(DWORD key, const void* data, DWORD length);
    bool GetBinarySize(DWORD key, DWORD& size);
    bool ReadBinary(DWORD key, void* buffer, DWORD offset, DWORD count, DWORD* read = nullptr);
    // Serialised objects.
    bool AddObject(DWORD key, CObject& object);
    bool GetObject(DWORD key, CObject& object);
    bool GetObjectSize(DWORD key, DWORD& size);
    bool ReadObjectBytes(DWORD key, void* buffer, DWORD offset, DWORD count, DWORD* read = nullptr);
    bool ExtractObject(DWORD key, const char* path);
    // Stored files.
    bool AddFile(DWORD key, const char* sourcePath, const CxWString& name);
    bool GetFileInfo(DWORD key, CxWString* name, DWORD* size);
    bool ExtractFile(DWORD key, const char* destination, bool overwrite);
    bool ReadFileBytes(DWORD key, void* buffer, DWORD offset, DWORD count, DWORD* read = nullptr);

    // Copies the child section of key, every kind and sub-section, into the
    // section of the same key in destination; keys already there keep their values.
    bool CopySection(DWORD key, CxFieldFile& destination);
    // Writes a copy of the store, with its tables, that Open reads.
    bool SaveCopyAs(const char* path);

private:
    bool AddSmall(DWORD key, DWORD type, DWORD value);
    bool GetSmall(DWORD key, DWORD type, DWORD& value) const;
    bool FindTyped(DWORD key, DWORD type, CxFieldEntry& entry) const;
    void Reset();
    bool WriteTables(CFile& file, DWORD offset);
    // Appends a record of size word + parts at the data end; on failure the
    // data end stays and false.
    bool AddRecord(DWORD key, DWORD type, DWORD size, const std::vector<const std::vector<BYTE>*>& parts,
                   DWORD placeSize, DWORD placePayload);
    // Seeks to the key's record of type and reads its size word, checked
    // against the kind's minimum and the file's end; the position is after it.
    bool OpenRecord(DWORD key, DWORD type, DWORD minimum, DWORD& size, DWORD place);
    // Reads count bytes at the current position, within the file; false on a short read.
    bool ReadBytes(std::vector<BYTE>& out, DWORD count, DWORD place);
    bool ReadSlice(DWORD payloadStart, DWORD length, void* buffer, DWORD offset, DWORD count, DWORD* read,
                   DWORD place);
    bool PayloadOf(DWORD key, DWORD type, DWORD& start, DWORD& length, DWORD place);
    bool CopyEntries(CxFieldFile& destination, DWORD depth);

    CFile m_File;
    CString m_strPath;
    STATE m_State = STATE_CLOSED;
    CxFieldFileHeader m_Header;
    std::vector<std::unique_ptr<Section>> m_Sections;
    Section* m_pCurrent = nullptr;
    CxArray<DWORD> m_Path;
    DWORD m_dwDataEnd = 0;
};
