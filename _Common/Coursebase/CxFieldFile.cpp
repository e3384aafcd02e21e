/*
 * Keeps a tree of keyed entries in one file: a 24-byte header of six little-endian DWORDs (kind,
 * version, header size, table offset, length, CRC of all bytes after the header), then value
 * records, then the section tables. Open checks kind and CRC and loads all tables into m_Sections;
 * m_Path and m_pCurrent track the section in use, and each entry call acts on that section alone.
 * Small values sit in the entry itself; larger ones are records at m_dwDataEnd whose offset the
 * entry holds. Tables and header reach the file only in Close (writable stores) or SaveCopyAs.
 */
#include "CxFieldFile.h"

#include <algorithm>
#include <cstring>

#include "CArchive.h"
#include "CMemFile.h"
#include "CSaveFile.h"
#include "CxCRC32.h"
#include "CxThreadLog.h"
#include "FileAndSystemUtilities.h"
#include "FileContentAndFolderTrees.h"
#include "FileSystem.h"

namespace {

// Six DWORDs; the CRC stored in the header covers the file from this offset to its end, so the
// header itself is left out.
constexpr DWORD kHeaderSize = 24;
// Chunk size for streaming an outside file into a record (AddFile) and back out (ExtractFile), so
// neither holds a whole file in memory.
constexpr UINT kFileBlock = 20000;

// Appends v low byte first: 0x11223344 becomes 44 33 22 11, the byte order every field of the
// store uses.
void PutDWord(std::vector<BYTE>& out, DWORD v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
}

void PutWord(std::vector<BYTE>& out, WORD v)
{
    out.push_back(static_cast<BYTE>(v));
    out.push_back(static_cast<BYTE>(v >> 8));
}

// Writes n UTF-16 code units, two bytes each, with no length prefix and no terminator; callers
// store the count elsewhere.
void PutUnits(std::vector<BYTE>& out, const WCHAR* text, int n)
{
    for (int i = 0; i < n; ++i) PutWord(out, static_cast<WORD>(text[i]));
}

// Inverse of PutDWord; p must point at four readable bytes.
DWORD GetDWordAt(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }
WORD GetWordAt(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }

// Rebuilds n code units from the first 2n bytes; callers make sure bytes holds at least that many.
std::vector<WCHAR> Units(const std::vector<BYTE>& bytes, DWORD n)
{
    std::vector<WCHAR> units(n);
    for (DWORD i = 0; i < n; ++i) units[i] = static_cast<WCHAR>(GetWordAt(&bytes[2 * i]));
    return units;
}

// Reads exactly count bytes or throws nothing and answers false.
bool ReadExact(CFile& file, void* buffer, UINT count) { return file.Read(buffer, count) == count; }

// Decodes a little-endian DWORD at the file's position; false when fewer than four bytes remain.
bool ReadDWord(CFile& file, DWORD& value)
{
    BYTE b[4];
    if (!ReadExact(file, b, 4)) return false;
    value = GetDWordAt(b);
    return true;
}

// Reads a file forward from its position in blocks, so that a table of many
// small entries costs a read per block, not per entry.
class BlockReader {
public:
    // Reads ahead of what it hands out, so the file's real position runs past the bytes consumed;
    // a caller that reads the file directly afterwards must seek first, as Open does.
    explicit BlockReader(CFile& file) : m_File(file) {}

    // Exactly count bytes, or false at the end of the file.
    bool Read(void* out, UINT count)
    {
        BYTE* p = static_cast<BYTE*>(out);
        while (count > 0) {
            // Refills when the buffer is used up: the vector is grown to a full block, then cut to
            // what Read returned, so an empty buffer after the refill means the end of the file.
            if (m_Pos == m_Block.size()) {
                m_Block.resize(kBlock);
                m_Block.resize(m_File.Read(m_Block.data(), kBlock));
                m_Pos = 0;
                if (m_Block.empty()) return false;
            }
            // Copies as much as the buffer still holds; a request spanning two blocks is served
            // across a refill, e.g. 12 bytes with 5 left takes 5, then 7.
            const UINT n = std::min<UINT>(count, static_cast<UINT>(m_Block.size() - m_Pos));
            std::memcpy(p, &m_Block[m_Pos], n);
            m_Pos += n;
            p += n;
            count -= n;
        }
        return true;
    }
    bool ReadDWord(DWORD& value)
    {
        BYTE b[4];
        if (!Read(b, 4)) return false;
        value = GetDWordAt(b);
        return true;
    }

private:
    static constexpr UINT kBlock = 65536;
    CFile& m_File;
    std::vector<BYTE> m_Block;
    size_t m_Pos = 0;
};

void WriteDWord(CFile& file, DWORD value)
{
    BYTE b[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
                 static_cast<BYTE>(value >> 24)};
    file.Write(b, 4);
}

// Writes all six fields at offset 0, leaving the file positioned at 24; a caller that needs
// another position must seek again.
void WriteHeader(CFile& file, const CxFieldFileHeader& h)
{
    std::vector<BYTE> bytes;
    for (DWORD v : {h.fileKind, h.version, h.headerSize, h.tableOffset, h.fileLength, h.crc}) PutDWord(bytes, v);
    file.Seek(0, CFile::begin);
    file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
}

// The CRC-32 of the file from offset 24 to its end.
DWORD CrcFrom24(CFile& file)
{
    // UpdateFromCFile seeks to 24 itself, and the register starts at 0, so this matches the value
    // Close and SaveCopyAs store.
    CxCRC32 crc;
    crc.UpdateFromCFile(file, kHeaderSize);
    return crc.m_dwCrc;
}

}  // namespace

CxFieldFile::CxFieldFile() = default;

// Closing here writes the tables and header of a store opened for writing, but the result is lost;
// callers that must know call Close themselves.
CxFieldFile::~CxFieldFile()
{
    if (m_State != STATE_CLOSED) Close();
}

// Drops the in-memory tables and navigation but does not touch m_File; callers close or abort the
// file before or after.
void CxFieldFile::Reset()
{
    m_Sections.clear();
    m_Path.RemoveAll();
    m_pCurrent = nullptr;
    m_State = STATE_CLOSED;
}

// --- Opening and closing ------------------------------------------------------------

bool CxFieldFile::Open(const char* path, BYTE readOnly, bool create, DWORD fileKind)
{
    // A store already open is closed first, writing its tables if it was writable; then every
    // member is cleared before the new path is tried.
    if (m_State != STATE_CLOSED) Close();
    Reset();
    m_strPath = path ? path : "";
    m_Header = CxFieldFileHeader();
    bool readOnlyOpen = false;

    if (FileExists(m_strPath)) {
        // A readOnly request opens shared for reading; otherwise the file is held exclusively for
        // reading and writing.
        readOnlyOpen = readOnly != 0;
        const UINT flags = readOnlyOpen ? CFile::modeRead | CFile::shareDenyNone
                                        : CFile::modeReadWrite | CFile::shareExclusive;
        if (!m_File.Open(m_strPath, flags | CFile::typeBinary)) return false;
        // Every failure after the file is open goes through here: Abort releases the handle
        // without flushing, and Reset leaves the object closed and empty.
        auto fail = [&]() {
            m_File.Abort();
            Reset();
            return false;
        };
        BYTE head[kHeaderSize];
        try {
            if (!ReadExact(m_File, head, kHeaderSize)) return fail();
        } catch (const CException& e) {
            LogException(423, e);
            return fail();
        }
        m_Header = {GetDWordAt(head),      GetDWordAt(head + 4),  GetDWordAt(head + 8),
                    GetDWordAt(head + 12), GetDWordAt(head + 16), GetDWordAt(head + 20)};
        // A file of another kind is refused even when it is otherwise sound.
        if (m_Header.fileKind != fileKind) return fail();
        // New records start where the old tables began and overwrite them; Close writes the tables
        // again after the last record.
        m_dwDataEnd = m_Header.tableOffset;
        // The CRC is checked before any table offset or count is trusted; any changed byte after
        // the header makes the file refused.
        if (CrcFrom24(m_File) != m_Header.crc) return fail();

        ULONGLONG length = 0;
        DWORD sectionCount = 0;
        BlockReader tables(m_File);
        try {
            length = m_File.GetLength();
            // The table must start after the header and inside the file.
            if (m_Header.tableOffset < kHeaderSize || m_Header.tableOffset > length) return fail();
            m_File.Seek(m_Header.tableOffset, CFile::begin);
            // At least one section is needed, since section 0 is the root every path starts at.
            if (!tables.ReadDWord(sectionCount) || sectionCount == 0) return fail();
        } catch (const CException& e) {
            LogException(429, e);
            return fail();
        }
        // Every section takes at least its count word: a count the file cannot
        // hold is refused before anything is made.
        ULONGLONG left = length - m_Header.tableOffset - 4;
        if (ULONGLONG(sectionCount) * 4 > left) return fail();
        for (DWORD s = 0; s < sectionCount; ++s) {
            // Sections are created in table order, so index s here is the number TYPE_SECTION
            // entries use to point at this section.
            Section* section = NewSection();
            DWORD count = 0;
            try {
                if (!tables.ReadDWord(count)) return fail();
            } catch (const CException& e) {
                LogException(430, e);
                return fail();
            }
            left -= 4;
            // Each entry takes 12 bytes; a count larger than the rest of the file is refused
            // before SetSize allocates it.
            if (ULONGLONG(count) * 12 > left) return fail();
            left -= ULONGLONG(count) * 12;
            try {
                section->SetSize(count);
                for (DWORD i = 0; i < count; ++i) {
                    BYTE b[12];
                    if (!tables.Read(b, 12)) return fail();
                    // Entry fields in order: key, type, value.
                    section->SetAt(i, {GetDWordAt(b), GetDWordAt(b + 4), GetDWordAt(b + 8)});
                }
            } catch (const CException& e) {
                LogException(431, e);
                return fail();
            }
        }
        try {
            // BlockReader has read ahead, so the position is put back at the table start, where
            // the next record will be written.
            m_File.Seek(m_Header.tableOffset, CFile::begin);
        } catch (const CException& e) {
            LogException(429, e);
            return fail();
        }
    } else {
        // A missing file is made only when create is set; readOnly has no effect on a new store,
        // which always opens for writing.
        if (!create) return false;
        m_Header.fileKind = fileKind;
        if (!m_File.Open(m_strPath, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive |
                                        CFile::typeBinary))
            return false;
        // The empty root section, index 0.
        NewSection();
        try {
            // Only the kind is set so far; writing the header reserves its 24 bytes, and Close
            // fills in offset, length and CRC.
            WriteHeader(m_File, m_Header);
        } catch (const CException& e) {
            LogException(426, e);
            m_File.Abort();
            Reset();
            return false;
        }
        m_dwDataEnd = kHeaderSize;
    }
    m_Path.RemoveAll();
    // Both branches start at the root: path [0] and current section 0.
    m_Path.Add(0);
    m_pCurrent = m_Sections[0].get();
    m_State = readOnlyOpen ? STATE_READONLY : STATE_WRITE;
    return true;
}

// Layout: the section count, then for each section in index order its entry count and its 12-byte
// entries (key, type, value). The order matters because TYPE_SECTION entries hold section indices.
bool CxFieldFile::WriteTables(CFile& file, DWORD offset)
{
    try {
        file.Seek(offset, CFile::begin);
        WriteDWord(file, static_cast<DWORD>(m_Sections.size()));
    } catch (const CException& e) {
        LogException(427, e);
        return false;
    }
    for (const auto& section : m_Sections) {
        // An empty section is written with count 0, which Open reads.
        try {
            WriteDWord(file, section->GetSize());
        } catch (const CException& e) {
            LogException(428, e);
            return false;
        }
        if (!section->GetSize()) continue;
        // Entries are gathered per section so each section costs one Write.
        std::vector<BYTE> bytes;
        for (DWORD i = 0; i < section->GetSize(); ++i) {
            const CxFieldEntry& e = section->GetData()[i];
            PutDWord(bytes, e.key);
            PutDWord(bytes, e.type);
            PutDWord(bytes, e.value);
        }
        try {
            file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        } catch (const CException& e) {
            LogException(424, e);
            return false;
        }
    }
    return true;
}

// Only a writable store is written: the tables at m_dwDataEnd, then the CRC of everything after
// the header, then the header last, since the CRC must cover the finished tables and the header
// lies outside it. Nothing is truncated, so fileLength is the file's whole length, including any
// bytes past the new tables.
bool CxFieldFile::Close()
{
    bool ok = true;
    if (m_State == STATE_WRITE) {
        ok = WriteTables(m_File, m_dwDataEnd);
        if (ok) {
            try {
                const DWORD crc = CrcFrom24(m_File);
                m_Header.tableOffset = m_dwDataEnd;
                m_Header.crc = crc;
                m_Header.fileLength = static_cast<DWORD>(m_File.GetLength());
                WriteHeader(m_File, m_Header);
            } catch (const CException& e) {
                LogException(426, e);
                ok = false;
            }
        }
    }
    // If Close throws, Abort still releases the handle and false is returned.
    if (m_State != STATE_CLOSED) {
        try {
            m_File.Close();
        } catch (const CException&) {
            m_File.Abort();
            ok = false;
        }
    }
    // Reset runs even after a failure, so the object is closed and can be opened again.
    Reset();
    return ok;
}

// --- Entries -------------------------------------------------------------------------

bool CxFieldFile::FindIndex(DWORD key, DWORD* index) const
{
    // Linear scan of the current section only. Keys are unique within a section because every Add
    // refuses a key already there, so the first match is the only one; keys in other sections are
    // not seen.
    if (!m_pCurrent) return false;
    for (DWORD i = 0; i < m_pCurrent->GetSize(); ++i) {
        if (m_pCurrent->GetData()[i].key == key) {
            if (index) *index = i;
            return true;
        }
    }
    return false;
}

// entry may be null to test presence only, as AddSmall and OpenSection do.
bool CxFieldFile::Find(DWORD key, CxFieldEntry* entry) const
{
    DWORD i;
    if (!FindIndex(key, &i)) return false;
    if (entry) *entry = m_pCurrent->GetData()[i];
    return true;
}

bool CxFieldFile::GetType(DWORD key, DWORD& type) const
{
    CxFieldEntry e;
    if (!Find(key, &e)) return false;
    type = e.type;
    return true;
}

// Drops only the entry. A record's bytes stay in the data area and m_dwDataEnd does not move back;
// a removed section entry leaves its section in m_Sections, still written by WriteTables.
void CxFieldFile::Remove(DWORD key)
{
    DWORD i;
    if (FindIndex(key, &i)) m_pCurrent->RemoveAt(i);
}

// The two arrays stay parallel: element i of each describes entry i, in section order. Either may
// be null.
void CxFieldFile::Enumerate(CxArray<DWORD>* keys, CxArray<DWORD>* types) const
{
    if (keys) keys->RemoveAll();
    if (types) types->RemoveAll();
    if (!m_pCurrent) return;
    for (DWORD i = 0; i < m_pCurrent->GetSize(); ++i) {
        if (keys) keys->Add(m_pCurrent->GetData()[i].key);
        if (types) types->Add(m_pCurrent->GetData()[i].type);
    }
}

// entry is filled even when the type differs and the answer is false.
bool CxFieldFile::FindTyped(DWORD key, DWORD type, CxFieldEntry& entry) const
{
    return Find(key, &entry) && entry.type == type;
}

// The value is kept in the entry itself; nothing reaches the file until the tables are written.
bool CxFieldFile::AddSmall(DWORD key, DWORD type, DWORD value)
{
    if (!m_pCurrent || Find(key)) return false;
    m_pCurrent->Add({key, type, value});
    return true;
}

bool CxFieldFile::GetSmall(DWORD key, DWORD type, DWORD& value) const
{
    CxFieldEntry e;
    if (!FindTyped(key, type, e)) return false;
    value = e.value;
    return true;
}

bool CxFieldFile::AddDWord(DWORD key, DWORD value) { return AddSmall(key, TYPE_DWORD, value); }
// Each Set removes the key first, so an entry of any other type under that key, a section
// included, is replaced.
bool CxFieldFile::SetDWord(DWORD key, DWORD value) { Remove(key); return AddDWord(key, value); }
bool CxFieldFile::GetDWord(DWORD key, DWORD& value) const
{
    // value is 0 when the key is missing or of another type.
    value = 0;
    return GetSmall(key, TYPE_DWORD, value);
}

// Stored as its bit pattern: -1 becomes 0xFFFFFFFF and reads back as -1.
bool CxFieldFile::AddLong(DWORD key, LONG value) { return AddSmall(key, TYPE_LONG, static_cast<DWORD>(value)); }
bool CxFieldFile::SetLong(DWORD key, LONG value) { Remove(key); return AddLong(key, value); }
bool CxFieldFile::GetLong(DWORD key, LONG& value) const
{
    DWORD v = 0;
    const bool found = GetSmall(key, TYPE_LONG, v);
    value = static_cast<LONG>(v);
    return found;
}

bool CxFieldFile::AddTime(DWORD key, const CTime& value) { return AddSmall(key, TYPE_TIME, value.ToStored32()); }
bool CxFieldFile::SetTime(DWORD key, const CTime& value) { Remove(key); return AddTime(key, value); }
bool CxFieldFile::GetTime(DWORD key, CTime& value) const
{
    DWORD v = 0;
    // A missing time yields the current time, with false so the caller can tell.
    if (!GetSmall(key, TYPE_TIME, v)) {
        value = CTime::GetCurrentTime();
        return false;
    }
    value = CTime::FromStored32(v);
    return true;
}

bool CxFieldFile::AddBool(DWORD key, BYTE value) { return AddSmall(key, TYPE_BOOL, value); }
bool CxFieldFile::SetBool(DWORD key, BYTE value) { Remove(key); return AddBool(key, value); }
bool CxFieldFile::GetBool(DWORD key, BYTE& value) const
{
    DWORD v = 0;
    const bool found = GetSmall(key, TYPE_BOOL, v);
    // Any nonzero stored value reads as 1.
    value = v != 0;
    return found;
}

bool CxFieldFile::AddByte(DWORD key, BYTE value) { return AddSmall(key, TYPE_BYTE, value); }
bool CxFieldFile::SetByte(DWORD key, BYTE value) { Remove(key); return AddByte(key, value); }
bool CxFieldFile::GetByte(DWORD key, BYTE& value) const
{
    DWORD v = 0;
    const bool found = GetSmall(key, TYPE_BYTE, v);
    // Only the low byte is kept on reading, as GetWord keeps only the low word.
    value = static_cast<BYTE>(v);
    return found;
}

bool CxFieldFile::AddWord(DWORD key, WORD value) { return AddSmall(key, TYPE_WORD, value); }
bool CxFieldFile::SetWord(DWORD key, WORD value) { Remove(key); return AddWord(key, value); }
bool CxFieldFile::GetWord(DWORD key, WORD& value) const
{
    DWORD v = 0;
    const bool found = GetSmall(key, TYPE_WORD, v);
    value = static_cast<WORD>(v);
    return found;
}

// --- Sections ------------------------------------------------------------------------

CxFieldFile::Section* CxFieldFile::NewSection()
{
    // The new section's index is its position in m_Sections; unique_ptr keeps each Section at a
    // fixed address, so m_pCurrent stays valid when the vector grows.
    m_Sections.push_back(std::make_unique<Section>());
    return m_Sections.back().get();
}

// Enters the key's section, creating it when the key is absent: the new entry's value is the next
// section index. An existing key of another type makes EnterSection fail.
bool CxFieldFile::OpenSection(DWORD key)
{
    if (!m_pCurrent) return false;
    if (Find(key)) return EnterSection(key);
    const DWORD n = static_cast<DWORD>(m_Sections.size());
    m_pCurrent->Add({key, TYPE_SECTION, n});
    m_Path.Add(n);
    m_pCurrent = NewSection();
    return true;
}

bool CxFieldFile::EnterSection(DWORD key)
{
    CxFieldEntry e;
    // The index is checked against m_Sections so a damaged entry cannot point past the loaded
    // sections.
    if (!Find(key, &e) || e.type != TYPE_SECTION || e.value >= m_Sections.size()) return false;
    m_Path.Add(e.value);
    m_pCurrent = m_Sections[e.value].get();
    return true;
}

void CxFieldFile::LeaveSection()
{
    // The root is never left: with path [0] this does nothing.
    if (m_Path.GetSize() <= 1) return;
    m_Path.RemoveAt(m_Path.GetSize() - 1);
    m_pCurrent = m_Sections[m_Path[m_Path.GetSize() - 1]].get();
}

void CxFieldFile::ResetToRoot()
{
    // Nothing to go to while the store is closed.
    if (m_Sections.empty()) return;
    m_Path.RemoveAll();
    m_Path.Add(0);
    m_pCurrent = m_Sections[0].get();
}

// Jumps to a section by index and rebuilds m_Path by searching, from the target upwards, for the
// section holding an entry that points at it. E.g. root 0 holds section 1 and 1 holds 3:
// SelectSection(3) finds parent 1, then 0, and the path becomes [0, 1, 3].
bool CxFieldFile::SelectSection(DWORD index)
{
    ResetToRoot();
    if (index == 0) return true;
    if (index >= m_Sections.size()) return false;
    m_pCurrent = m_Sections[index].get();
    // Ancestors, nearest first. A damaged store may name sections in a
    // circle: the walk stops after as many steps as there are sections.
    std::vector<DWORD> ancestors;
    DWORD child = index;
    bool found = true;
    for (size_t steps = 0;; ++steps) {
        if (steps >= m_Sections.size()) {
            found = false;
            break;
        }
        DWORD parent = 0;
        bool has = false;
        // The first section by index that holds a TYPE_SECTION entry for child is taken as its
        // parent.
        for (DWORD s = 0; s < m_Sections.size() && !has; ++s) {
            const Section& section = *m_Sections[s];
            for (DWORD i = 0; i < section.GetSize(); ++i) {
                const CxFieldEntry& e = section.GetData()[i];
                if (e.type == TYPE_SECTION && e.value == child) {
                    parent = s;
                    has = true;
                    break;
                }
            }
        }
        if (!has) {
            found = false;
            break;
        }
        // Reaching the root ends the walk; the root is already in the path.
        if (parent == 0) break;
        ancestors.push_back(parent);
        child = parent;
    }
    // When no chain to the root is found, the path is just [0, index]: the section is still
    // current and false is returned, and LeaveSection then goes straight to the root.
    if (found) {
        for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) m_Path.Add(*it);
    }
    m_Path.Add(index);
    return found;
}

bool CxFieldFile::GetSectionIndex(DWORD key, DWORD& index) const
{
    CxFieldEntry e;
    if (!FindTyped(key, TYPE_SECTION, e)) return false;
    index = e.value;
    return true;
}

DWORD CxFieldFile::GetCurrentSectionIndex() const
{
    // 0 while the store is closed and the path empty.
    return m_Path.GetSize() ? m_Path[m_Path.GetSize() - 1] : 0;
}

// --- Records -------------------------------------------------------------------------

bool CxFieldFile::AddRecord(DWORD key, DWORD type, DWORD size, const std::vector<const std::vector<BYTE>*>& parts,
                            DWORD placeSize, DWORD placePayload)
{
    // Writes a record at m_dwDataEnd as a DWORD size followed by the parts in order. Only after
    // every write succeeds is the entry added, its value the record's offset, and m_dwDataEnd
    // moved on by size. After a failure the position is put back at m_dwDataEnd so the next record
    // overwrites the partial bytes. placeSize and placePayload are the numbers logged for each
    // step.
    if (!m_pCurrent || Find(key)) return false;
    try {
        m_File.Seek(m_dwDataEnd, CFile::begin);
        WriteDWord(m_File, size);
    } catch (const CException& e) {
        LogException(placeSize, e);
        try { m_File.Seek(m_dwDataEnd, CFile::begin); } catch (const CException&) {}
        return false;
    }
    try {
        for (const auto* part : parts)
            if (!part->empty()) m_File.Write(part->data(), static_cast<UINT>(part->size()));
    } catch (const CException& e) {
        LogException(placePayload, e);
        try { m_File.Seek(m_dwDataEnd, CFile::begin); } catch (const CException&) {}
        return false;
    }
    m_pCurrent->Add({key, type, m_dwDataEnd});
    m_dwDataEnd += size;
    return true;
}

// Checks key and type, reads the size word and leaves the file positioned at the payload; a size
// below minimum, the smallest valid size for the type, is refused.
bool CxFieldFile::OpenRecord(DWORD key, DWORD type, DWORD minimum, DWORD& size, DWORD place)
{
    CxFieldEntry e;
    if (!FindTyped(key, type, e)) return false;
    try {
        m_File.Seek(e.value, CFile::begin);
        if (!ReadDWord(m_File, size)) return false;
    } catch (const CException& ex) {
        LogException(place, ex);
        return false;
    }
    return size >= minimum;
}

// Reads count bytes from the current position; out is empty on failure.
bool CxFieldFile::ReadBytes(std::vector<BYTE>& out, DWORD count, DWORD place)
{
    out.clear();
    try {
        // Nothing is allocated for bytes the file does not hold.
        if (m_File.GetPosition() + count > m_File.GetLength()) return false;
        out.resize(count);
        return count == 0 || ReadExact(m_File, out.data(), count);
    } catch (const CException& e) {
        LogException(place, e);
        return false;
    }
}

// Record size is 4 plus two bytes per unit: "abc" gives size 10, the size word and then six bytes.
bool CxFieldFile::AddWString(DWORD key, const CxWString& text)
{
    const int n = text.GetLength();
    std::vector<BYTE> units;
    PutUnits(units, text.GetString(), n);
    return AddRecord(key, TYPE_WSTRING, 4 + 2 * static_cast<DWORD>(n), {&units}, 445, 446);
}

bool CxFieldFile::SetWString(DWORD key, const CxWString& text)
{
    Remove(key);
    return AddWString(key, text);
}

bool CxFieldFile::GetWString(DWORD key, CxWString& text)
{
    text.Empty();
    DWORD size;
    if (!OpenRecord(key, TYPE_WSTRING, 4, size, 447)) return false;
    // An odd trailing byte in the record is ignored; size 4 means an empty text and succeeds
    // without reading.
    const DWORD n = (size - 4) / 2;
    if (n == 0) return true;
    std::vector<BYTE> bytes;
    if (!ReadBytes(bytes, 2 * n, 448)) return false;
    const std::vector<WCHAR> units = Units(bytes, n);
    text.SetN(units.data(), static_cast<int>(n));
    return true;
}

// The payload is the code page word, then the units; an empty text stores no code page but still
// records size 6.
bool CxFieldFile::AddWcpString(DWORD key, const CxWcpString& text)
{
    const CxWString wide = text.GetWString();
    const int n = wide.GetLength();
    std::vector<BYTE> payload;
    if (n > 0) {
        PutWord(payload, text.m_CodePage);
        PutUnits(payload, wide.GetString(), n);
    }
    return AddRecord(key, TYPE_WCPSTRING, 6 + 2 * static_cast<DWORD>(n), {&payload}, 449, 450);
}

bool CxFieldFile::SetWcpString(DWORD key, const CxWcpString& text)
{
    Remove(key);
    return AddWcpString(key, text);
}

// E.g. size 12 gives three units after the two-byte code page.
bool CxFieldFile::GetWcpString(DWORD key, CxWcpString& text)
{
    text.m_Text.Empty();
    DWORD size;
    if (!OpenRecord(key, TYPE_WCPSTRING, 6, size, 451)) return false;
    const DWORD n = (size - 6) / 2;
    // An empty record carries no code page, so 1252 is filled in.
    if (n == 0) {
        text.m_CodePage = 1252;
        return true;
    }
    std::vector<BYTE> bytes;
    if (!ReadBytes(bytes, 2, 452)) return false;
    const WORD codePage = GetWordAt(bytes.data());
    if (!ReadBytes(bytes, 2 * n, 452)) return false;
    const std::vector<WCHAR> units = Units(bytes, n);
    text.m_CodePage = codePage;
    text.m_Text.SetN(units.data(), static_cast<int>(n));
    return true;
}

bool CxFieldFile::AddBinary(DWORD key, const void* data, DWORD length)
{
    // Null data is allowed only with length 0, and length must leave room for the four-byte size
    // word within a DWORD.
    if ((!data && length) || length > 0xFFFFFFFFu - 4) return false;
    const auto* p = static_cast<const BYTE*>(data);
    // The whole payload is copied into memory before writing.
    const std::vector<BYTE> bytes(p, p + length);
    return AddRecord(key, TYPE_BINARY, 4 + length, {&bytes}, 440, 441);
}

// After OpenRecord the position is the payload start; the payload must fit within the file, and
// length leaves out the size word.
bool CxFieldFile::PayloadOf(DWORD key, DWORD type, DWORD& start, DWORD& length, DWORD place)
{
    DWORD size;
    if (!OpenRecord(key, type, 4, size, place)) return false;
    try {
        start = static_cast<DWORD>(m_File.GetPosition());
        if (ULONGLONG(start) + (size - 4) > m_File.GetLength()) return false;
    } catch (const CException& e) {
        LogException(place, e);
        return false;
    }
    length = size - 4;
    return true;
}

bool CxFieldFile::GetBinarySize(DWORD key, DWORD& size)
{
    DWORD start, length;
    if (!PayloadOf(key, TYPE_BINARY, start, length, 442)) return false;
    size = length;
    return true;
}

bool CxFieldFile::ReadSlice(DWORD payloadStart, DWORD length, void* buffer, DWORD offset, DWORD count, DWORD* read,
                            DWORD place)
{
    // An offset at or past the end is refused, so an empty payload is never read.
    if (offset >= length) return false;
    // count is clamped to what is left: offset 8, count 10 and length 12 read 4 bytes and report
    // 4.
    if (ULONGLONG(offset) + count > length) count = length - offset;
    if (read) *read = count;
    if (!buffer && count) return false;
    try {
        m_File.Seek(ULONGLONG(payloadStart) + offset, CFile::begin);
        return ReadExact(m_File, buffer, count);
    } catch (const CException& e) {
        LogException(place, e);
        return false;
    }
}

bool CxFieldFile::ReadBinary(DWORD key, void* buffer, DWORD offset, DWORD count, DWORD* read)
{
    DWORD start, length;
    if (!PayloadOf(key, TYPE_BINARY, start, length, 443)) return false;
    return ReadSlice(start, length, buffer, offset, count, read, 444);
}

// The object is serialised into memory first, so an exception from its Serialize writes nothing to
// the store.
bool CxFieldFile::AddObject(DWORD key, CObject& object)
{
    if (!m_pCurrent || Find(key)) return false;
    std::vector<BYTE> bytes;
    try {
        CMemFile memory;
        CArchive ar(&memory, CArchive::store, 4096);
        object.Serialize(ar);
        ar.Close();
        bytes = memory.GetData();
    } catch (const CException& e) {
        LogException(432, e);
        return false;
    }
    if (bytes.size() > 0xFFFFFFFFu - 4) return false;
    return AddRecord(key, TYPE_OBJECT, 4 + static_cast<DWORD>(bytes.size()), {&bytes}, 433, 434);
}

bool CxFieldFile::GetObject(DWORD key, CObject& object)
{
    DWORD start, length;
    if (!PayloadOf(key, TYPE_OBJECT, start, length, 435)) return false;
    // The object reads only its own record.
    std::vector<BYTE> bytes;
    if (!ReadBytes(bytes, length, 435)) return false;
    try {
        CMemFile memory(std::move(bytes));
        CArchive ar(&memory, CArchive::load, 4096);
        object.Serialize(ar);
        ar.Close();
    } catch (const CException& e) {
        LogException(436, e);
        return false;
    }
    return true;
}

bool CxFieldFile::GetObjectSize(DWORD key, DWORD& size)
{
    DWORD start, length;
    if (!PayloadOf(key, TYPE_OBJECT, start, length, 437)) return false;
    size = length;
    return true;
}

bool CxFieldFile::ReadObjectBytes(DWORD key, void* buffer, DWORD offset, DWORD count, DWORD* read)
{
    DWORD start, length;
    if (!PayloadOf(key, TYPE_OBJECT, start, length, 438)) return false;
    return ReadSlice(start, length, buffer, offset, count, read, 439);
}

// Writes the raw serialised bytes of an object record to path, committing the output only after
// every byte is written.
bool CxFieldFile::ExtractObject(DWORD key, const char* path)
{
    DWORD start, length;
    if (!PayloadOf(key, TYPE_OBJECT, start, length, 438)) return false;
    std::vector<BYTE> bytes;
    if (!ReadBytes(bytes, length, 438)) return false;
    try {
        CSaveFile out(path, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive | CFile::typeBinary);
        if (!bytes.empty()) out.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        out.Commit();
    } catch (const CException& e) {
        LogException(439, e);
        return false;
    }
    return true;
}

// Record layout: size DWORD, name length WORD, name units, then the file's bytes, with size
// counting all of them. E.g. a five-unit name and 100 bytes give 6 + 10 + 100 = 116. Names of
// 32768 units or more and empty source files are refused.
bool CxFieldFile::AddFile(DWORD key, const char* sourcePath, const CxWString& name)
{
    if (!m_pCurrent || Find(key)) return false;
    const int n = name.GetLength();
    if (n >= 32768) return false;
    CFile source;
    if (!source.Open(sourcePath, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary)) return false;
    ULONGLONG length = 0;
    try {
        length = source.GetLength();
    } catch (const CException& e) {
        LogException(453, e);
        source.Abort();
        return false;
    }
    const ULONGLONG size = 6 + 2 * ULONGLONG(n) + length;
    if (length == 0 || size > 0xFFFFFFFFu) {
        source.Abort();
        return false;
    }
    // Every failure after the size is known releases the source and puts the store's position back
    // at m_dwDataEnd, so the partial record is overwritten later.
    auto fail = [&](DWORD place, const CException* e) {
        if (e) LogException(place, *e);
        source.Abort();
        try { m_File.Seek(m_dwDataEnd, CFile::begin); } catch (const CException&) {}
        return false;
    };
    try {
        std::vector<BYTE> head;
        PutDWord(head, static_cast<DWORD>(size));
        PutWord(head, static_cast<WORD>(n));
        PutUnits(head, name.GetString(), n);
        m_File.Seek(m_dwDataEnd, CFile::begin);
        m_File.Write(head.data(), static_cast<UINT>(head.size()));
    } catch (const CException& e) {
        return fail(454, &e);
    }
    std::vector<BYTE> block(kFileBlock);
    ULONGLONG left = length;
    try {
        while (left > 0) {
            const UINT chunk = static_cast<UINT>(std::min<ULONGLONG>(left, kFileBlock));
            // The source is streamed in chunks of at most kFileBlock bytes, so each chunk fits a
            // UINT.
            const UINT got = source.Read(block.data(), chunk);
            if (got == 0) return fail(455, nullptr);  // the file shrank: the size word would lie
            m_File.Write(block.data(), got);
            left -= got;
        }
    } catch (const CFileException& e) {
        return fail(455, &e);
    } catch (const CException& e) {
        return fail(456, &e);
    }
    source.Abort();
    // The entry is added only after every byte is written.
    m_pCurrent->Add({key, TYPE_FILE, m_dwDataEnd});
    m_dwDataEnd += static_cast<DWORD>(size);
    return true;
}

// Reads the name length and name, checks that the file bytes lie inside the store, and leaves the
// position at their start, which ExtractFile and ReadFileBytes rely on.
bool CxFieldFile::GetFileInfo(DWORD key, CxWString* name, DWORD* size)
{
    DWORD recordSize;
    if (!OpenRecord(key, TYPE_FILE, 6, recordSize, 457)) return false;
    std::vector<BYTE> bytes;
    if (!ReadBytes(bytes, 2, 458)) return false;
    const DWORD n = GetWordAt(bytes.data());
    // The record must hold at least the header and the name it claims.
    if (recordSize < 6 + 2 * n) return false;
    if (!ReadBytes(bytes, 2 * n, 459)) return false;
    const DWORD length = recordSize - 6 - 2 * n;
    try {
        if (m_File.GetPosition() + length > m_File.GetLength()) return false;
    } catch (const CException& e) {
        LogException(459, e);
        return false;
    }
    if (name) {
        const std::vector<WCHAR> units = Units(bytes, n);
        name->SetN(units.data(), static_cast<int>(n));
    }
    if (size) *size = length;
    return true;
}

bool CxFieldFile::ExtractFile(DWORD key, const char* destination, bool overwrite)
{
    const bool exists = FileExists(destination);
    if (!overwrite && exists) return false;
    // An existing destination loses its read-only attribute so it can be overwritten.
    if (exists && !SetFileAttributes(destination, GetFileAttributes(destination) & ~FILE_ATTRIBUTE_READONLY))
        return false;
    DWORD length = 0;
    if (!GetFileInfo(key, nullptr, &length)) return false;
    try {
        CSaveFile out(destination, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive | CFile::typeBinary);
        std::vector<BYTE> block(kFileBlock);
        DWORD left = length;
        // Reads straight from the position GetFileInfo left, in kFileBlock chunks.
        while (left > 0) {
            const UINT chunk = std::min<DWORD>(left, kFileBlock);
            if (!ReadExact(m_File, block.data(), chunk)) return false;  // the save is discarded
            out.Write(block.data(), chunk);
            left -= chunk;
        }
        out.Commit();
    } catch (const CException& e) {
        LogException(460, e);
        return false;
    }
    return true;
}

// The payload start is taken from the position GetFileInfo leaves, then the slice is read as for
// binaries.
bool CxFieldFile::ReadFileBytes(DWORD key, void* buffer, DWORD offset, DWORD count, DWORD* read)
{
    DWORD length;
    if (!GetFileInfo(key, nullptr, &length)) return false;
    DWORD start;
    try {
        start = static_cast<DWORD>(m_File.GetPosition());
    } catch (const CException& e) {
        LogException(462, e);
        return false;
    }
    return ReadSlice(start, length, buffer, offset, count, read, 462);
}

// --- Between stores ------------------------------------------------------------------

bool CxFieldFile::CopySection(DWORD key, CxFieldFile& destination)
{
    // Copying into itself is refused. Both stores end in the section they started in, on success
    // and on failure.
    if (&destination == this || !EnterSection(key)) return false;
    if (!destination.OpenSection(key)) {
        LeaveSection();
        return false;
    }
    // depth starts at 1 for the section being copied.
    const bool ok = CopyEntries(destination, 1);
    LeaveSection();
    destination.LeaveSection();
    return ok;
}

// Copies every entry of the source's current section into the destination's current section,
// recursing into subsections with the depth bounded by the section count. A key the destination
// already has keeps its value, except that a section meeting a section is merged into it.
bool CxFieldFile::CopyEntries(CxFieldFile& destination, DWORD depth)
{
    // Sections named in a circle (a damaged store) end the copy.
    if (depth > m_Sections.size()) return false;
    // The reference keeps pointing at this section while the recursion moves m_pCurrent.
    const Section& section = *m_pCurrent;
    for (DWORD i = 0; i < section.GetSize(); ++i) {
        const CxFieldEntry e = section.GetData()[i];
        DWORD existing;
        if (destination.GetType(e.key, existing) && (e.type != TYPE_SECTION || existing != TYPE_SECTION))
            continue;  // a key already there keeps its value
        bool ok = true;
        switch (e.type) {
        case TYPE_DWORD:
        case TYPE_LONG:
        case TYPE_TIME:
        case TYPE_BYTE:
        case TYPE_WORD:
            // Small values are copied straight from the entry, with no file access; AddSmall's
            // result is not checked.
            destination.AddSmall(e.key, e.type, e.value);
            break;
        case TYPE_BOOL:
            // Any nonzero flag is stored as 1.
            destination.AddSmall(e.key, e.type, e.value ? 1 : 0);
            break;
        case TYPE_WSTRING: {
            CxWString text;
            ok = GetWString(e.key, text) && destination.AddWString(e.key, text);
            break;
        }
        case TYPE_WCPSTRING: {
            CxWcpString text;
            ok = GetWcpString(e.key, text) && destination.AddWcpString(e.key, text);
            break;
        }
        // The payload is read whole and written back as raw bytes; an object is not deserialised
        // and stored again.
        case TYPE_BINARY:
        case TYPE_OBJECT: {
            DWORD start, length;
            std::vector<BYTE> bytes;
            ok = PayloadOf(e.key, e.type, start, length, e.type == TYPE_BINARY ? 443 : 438) &&
                 ReadBytes(bytes, length, e.type == TYPE_BINARY ? 444 : 439);
            if (ok)
                ok = e.type == TYPE_BINARY
                         ? destination.AddBinary(e.key, bytes.data(), length)
                         : destination.AddRecord(e.key, TYPE_OBJECT, 4 + length, {&bytes}, 433, 434);
            break;
        }
        case TYPE_FILE: {
            // Files pass through a temporary file, which is deleted afterwards whether or not the
            // copy worked.
            const CString temp = GetUniqueFileName("bin");
            CxWString name;
            ok = GetFileInfo(e.key, &name, nullptr) && ExtractFile(e.key, temp, true) &&
                 destination.AddFile(e.key, temp, name);
            DeleteFile(temp);
            break;
        }
        case TYPE_SECTION:
            // Both sides step in, copy one level deeper and step back out, so the loop goes on in
            // the same section.
            ok = EnterSection(e.key);
            if (ok) {
                if (destination.OpenSection(e.key)) {
                    ok = CopyEntries(destination, depth + 1);
                    destination.LeaveSection();
                } else {
                    ok = false;
                }
                LeaveSection();
            }
            break;
        default:
            break;  // an unknown tag is not copied
        }
        // The first failure stops the copy; entries copied before it stay in the destination.
        if (!ok) return false;
    }
    return true;
}

// Writes a complete store to path without changing this one: the header and data bytes are copied,
// the in-memory tables written after them, then a header with the copy's table offset, CRC and
// length. It works on read-only stores too.
bool CxFieldFile::SaveCopyAs(const char* path)
{
    if (m_State == STATE_CLOSED) return false;
    try {
        CSaveFile copy(path, CFile::modeCreate | CFile::modeReadWrite | CFile::shareDenyWrite | CFile::typeBinary);
        if (m_dwDataEnd > kHeaderSize) {
            if (!CopyFileRange(m_File, copy, 0, m_dwDataEnd - 1)) return false;
        } else {
            // With no records, only the header is needed to reserve the first 24 bytes.
            WriteHeader(copy, m_Header);
        }
        if (!WriteTables(copy, m_dwDataEnd)) return false;
        CxFieldFileHeader header = m_Header;
        header.tableOffset = m_dwDataEnd;
        header.crc = CrcFrom24(copy);
        header.fileLength = static_cast<DWORD>(copy.GetLength());
        WriteHeader(copy, header);
        copy.Commit();
    } catch (const CException& e) {
        LogException(426, e);
        return false;
    }
    return true;
}
