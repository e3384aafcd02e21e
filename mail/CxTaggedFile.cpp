/*
 * Keeps tagged values in one file: a header, a data area where records are appended at m_dwAppend,
 * and a table of sections written after the data on close. A section is a list of 8-byte entries
 * (id, type, value). An inline entry holds its value, a record entry holds the offset of a record
 * that begins with its DWORD size, and a section entry holds the index of another section. Open
 * checks the header and its CRC and loads the table, and the cursor starts at section 0.
 * CreateSection, EnterSection and LeaveSection move m_pCurrent along m_Path. In write mode, Close
 * writes the table and then the header. All numbers are little-endian.
 */
#include "CxTaggedFile.h"

#include <algorithm>
#include <cstring>

#include "CArchive.h"
#include "CMemFile.h"
#include "CSaveFile.h"
#include "CxCRC32.h"
#include "FailureCause.h"
#include "CxThreadLog.h"
#include "FileAndSystemUtilities.h"
#include "FileSystem.h"

namespace {

constexpr BYTE kMagic[4] = {0x41, 0x4D, 0x53, 0x00};
// Bytes per read and write when a file is copied into or out of the data area.
constexpr DWORD kCopyBlock = 20000;
// CreateSection, AddInline, AddRecord and AddFile refuse to add an entry to a section that already
// holds this many.
constexpr DWORD kMaxEntries = 0xFFFF;  // a section's count is 16 bits

// Places of the log entries.
enum : DWORD {
    kPlaceOpen = 700,
    kPlaceHeader = 701,
    kPlaceTable = 702,
    kPlaceCrc = 703,
    kPlaceWriteTable = 704,
    kPlaceWriteHeader = 705,
    kPlaceRecord = 706,
    kPlaceReadRecord = 707,
    kPlaceObject = 708,
    kPlaceFileSource = 709,
    kPlaceFileCopy = 710,
    kPlaceExtract = 711,
};

// Low byte first: 0x1234 is written as 0x34, 0x12.
void PutWord(std::vector<BYTE>& out, WORD v)
{
    out.push_back(static_cast<BYTE>(v));
    out.push_back(static_cast<BYTE>(v >> 8));
}

void PutDWord(std::vector<BYTE>& out, DWORD v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
}

// Each UTF-16 unit becomes two bytes, low first. No length and no terminator are written; the
// record's size word carries the length.
void PutUnits(std::vector<BYTE>& out, const CxWString& text)
{
    const int n = text.GetLength();
    const WCHAR* p = text.GetString();
    for (int i = 0; i < n; ++i) PutWord(out, static_cast<WORD>(p[i]));
}

WORD WordAt(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }
DWORD DWordAt(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }

void SetUnits(CxWString& text, const BYTE* bytes, DWORD n)
{
    // The caller passes 2*n bytes. The string's length is set to n before they are copied.
    WCHAR* out = text.GetBufferSetLength(static_cast<int>(n));
    for (DWORD i = 0; i < n; ++i) out[i] = static_cast<WCHAR>(WordAt(bytes + 2 * i));
}

// Reads the table forward in blocks: a read per block, not per entry.
class TableReader {
public:
    // left is the number of bytes from the current file position to the end. Read never goes past
    // them, so a table shorter than its counts say makes Read return false.
    TableReader(CFile& file, ULONGLONG left) : m_File(file), m_Left(left) {}
    // Exactly count bytes of what remains before the end, or false.
    bool Read(BYTE* out, DWORD count)
    {
        while (count > 0) {
            if (m_Pos == m_Block.size()) {
                // Reads stop at the end of the file, and a read of 0 bytes also fails.
                if (m_Left == 0) return false;
                const DWORD want = static_cast<DWORD>(std::min<ULONGLONG>(m_Left, kBlock));
                m_Block.resize(want);
                const UINT got = m_File.Read(m_Block.data(), want);
                if (got == 0) return false;
                // After a short read the block shrinks to what arrived.
                m_Block.resize(got);
                m_Left -= got;
                m_Pos = 0;
            }
            const DWORD n = std::min<DWORD>(count, static_cast<DWORD>(m_Block.size() - m_Pos));
            std::memcpy(out, &m_Block[m_Pos], n);
            m_Pos += n;
            out += n;
            count -= n;
        }
        return true;
    }
    // Bytes not yet taken.
    ULONGLONG Remaining() const { return m_Left + (m_Block.size() - m_Pos); }

private:
    static constexpr DWORD kBlock = 65536;
    CFile& m_File;
    ULONGLONG m_Left;
    std::vector<BYTE> m_Block;
    size_t m_Pos = 0;
};

}  // namespace

CxTaggedFile::CxTaggedFile() { std::memcpy(m_Magic, kMagic, 4); }

CxTaggedFile::~CxTaggedFile()
{
    // A file still open in write mode gets its table and header written here.
    if (m_Mode != MODE_CLOSED) CxTaggedFile::Close();
}

void CxTaggedFile::Reset()
{
    // Only the in-memory table and cursor are cleared. m_File, m_strPath and m_dwAppend stay.
    m_Sections.clear();
    m_Path.RemoveAll();
    m_pCurrent = nullptr;
    m_Mode = MODE_CLOSED;
}

// --- Opening and closing ----------------------------------------------------------

void CxTaggedFile::IoFailure(const CException& e)
{
    // m_IoFailed marks a failure of this machine, apart from damage to the file's bytes.
    m_IoFailed = 1;
    SetFailureCause(e, m_strPath);
}

bool CxTaggedFile::Open(const char* path, bool readOnly, bool create)
{
    // An open file is closed first, which writes it out when it is in write mode.
    if (m_Mode != MODE_CLOSED) Close();
    Reset();
    m_IoFailed = 0;
    m_strPath = path ? path : "";
    std::memcpy(m_Magic, kMagic, 4);
    m_Version = kVersion;
    m_HeaderSize = kHeaderSize;
    m_TableOffset = m_FileLength = m_Crc = 0;
    bool openedReadOnly = false;

    if (FileExists(m_strPath)) {
        // readOnly matters only for an existing file. A newly created one is always in write mode.
        openedReadOnly = readOnly;
        const UINT flags =
            readOnly ? CFile::modeRead | CFile::shareDenyNone : CFile::modeReadWrite | CFile::shareExclusive;
        if (!m_File.Open(m_strPath, flags | CFile::typeBinary)) {
            // Not opened: this machine's failure, whatever the file holds.
            m_IoFailed = 1;
            SetFailureCause(m_strPath, DescribeSystemError(::GetLastError()));
            return false;
        }
        // What the bytes are, or the local failure (IoFailure) that kept them unread.
        auto fail = [&](const char* damage) {
            // A null damage text means IoFailure has already set the cause.
            if (damage) SetFailureCause(m_strPath, damage);
            m_File.Abort();
            Reset();
            return false;
        };
        try {
            BYTE head[kHeaderSize];
            if (m_File.Read(head, kHeaderSize) != kHeaderSize) return fail("it is cut short: no whole header");
            if (std::memcmp(head, kMagic, 4) != 0) return fail("not an item file");
            // Header fields start at offset 4: version (WORD), then header size, table offset,
            // file length and CRC as DWORDs at 6, 10, 14 and 18.
            m_Version = WordAt(head + 4);
            m_HeaderSize = DWordAt(head + 6);
            m_TableOffset = DWordAt(head + 10);
            m_FileLength = DWordAt(head + 14);
            m_Crc = DWordAt(head + 18);
        } catch (const CException& e) {
            LogException(kPlaceHeader, e);
            IoFailure(e);
            return fail(nullptr);
        }
        CxCRC32 crc;
        if (!crc.UpdateFromCFile(m_File, kHeaderSize)) {
            m_IoFailed = 1;
            return fail("it cannot be read to check its CRC");
        }
        // A CRC that does not match is reported as damage, not as an I/O failure.
        if (crc.m_dwCrc != m_Crc) return fail("its fields are damaged (the CRC of its header does not match)");
        try {
            const ULONGLONG length = m_File.GetLength();
            // The table lies after the header, at least its count inside the file.
            if (m_TableOffset < kHeaderSize || ULONGLONG(m_TableOffset) + 2 > length)
                return fail("its fields are damaged (the table lies outside the file)");
            // New records go where the old table begins. Close writes the table again after them.
            m_dwAppend = m_TableOffset;
            m_File.Seek(m_TableOffset, CFile::begin);
            if (!LoadTable(length)) return fail("its fields are damaged (the table is cut short)");
            // The position is set back to the table offset after the table has been loaded.
            m_File.Seek(m_TableOffset, CFile::begin);
        } catch (const CException& e) {
            LogException(kPlaceTable, e);
            IoFailure(e);
            return fail(nullptr);
        }
    } else {
        // When the file is missing and create is false, the result is false with no failure cause
        // set.
        if (!create || !CreateFile()) return false;
    }
    m_Path.RemoveAll();
    // The path begins at the root section, index 0.
    m_Path.Add(0);
    m_pCurrent = m_Sections[0].get();
    m_Mode = openedReadOnly ? MODE_READ : MODE_WRITE;
    return true;
}

bool CxTaggedFile::CreateFile()
{
    // modeCreate empties any file already at the path.
    if (!m_File.Open(m_strPath, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive | CFile::typeBinary)) {
        m_IoFailed = 1;
        SetFailureCause(m_strPath, DescribeSystemError(::GetLastError()));
        return false;
    }
    // The root section exists in memory from the start, so that Open can set m_pCurrent to section
    // 0.
    m_Sections.push_back(std::make_unique<CxTaggedSection>());
    try {
        // The header is written with the zeroed fields the callers set. Close later writes the
        // real table offset, length and CRC over them.
        std::vector<BYTE> head(m_Magic, m_Magic + 4);
        PutWord(head, m_Version);
        for (DWORD v : {m_HeaderSize, m_TableOffset, m_FileLength, m_Crc}) PutDWord(head, v);
        m_File.Write(head.data(), static_cast<UINT>(head.size()));
    } catch (const CException& e) {
        LogException(kPlaceOpen, e);
        IoFailure(e);
        m_File.Abort();
        Reset();
        return false;
    }
    // The data area begins right after the header.
    m_dwAppend = kHeaderSize;
    return true;
}

// Works like Open on a missing file with create set, but always starts an empty file, even when
// one exists.
bool CxTaggedFile::CreateOver(const char* path)
{
    if (m_Mode != MODE_CLOSED) Close();
    Reset();
    m_IoFailed = 0;
    m_strPath = path ? path : "";
    std::memcpy(m_Magic, kMagic, 4);
    m_Version = kVersion;
    m_HeaderSize = kHeaderSize;
    m_TableOffset = m_FileLength = m_Crc = 0;
    if (!CreateFile()) return false;
    m_Path.RemoveAll();
    m_Path.Add(0);
    m_pCurrent = m_Sections[0].get();
    m_Mode = MODE_WRITE;
    return true;
}

bool CxTaggedFile::LoadTable(ULONGLONG length)
{
    // The table runs from its offset to the end of the file.
    TableReader table(m_File, length - m_TableOffset);
    BYTE b[8];
    if (!table.Read(b, 2)) return false;
    const DWORD sections = WordAt(b);
    // Every section takes at least its count: a count the rest cannot hold
    // is refused before anything is made.
    if (sections == 0 || ULONGLONG(sections) * 2 > table.Remaining()) return false;
    m_Sections.reserve(sections);
    for (DWORD s = 0; s < sections; ++s) {
        if (!table.Read(b, 2)) return false;
        const DWORD count = WordAt(b);
        // Example: section 0 of 3 with count 10 needs 80 bytes of entries plus 4 bytes for the two
        // counts still to come.
        if (ULONGLONG(count) * 8 + ULONGLONG(sections - s - 1) * 2 > table.Remaining()) return false;
        auto section = std::make_unique<CxTaggedSection>();
        if (count) section->SetSize(count);
        for (DWORD i = 0; i < count; ++i) {
            if (!table.Read(b, 8)) return false;
            // Entries keep their order on disk, and FindIndex returns the first id that matches.
            section->SetAt(i, {WordAt(b), WordAt(b + 2), DWordAt(b + 4)});
        }
        m_Sections.push_back(std::move(section));
    }
    return true;
}

bool CxTaggedFile::WriteTable()
{
    // The section count is stored as a WORD, and at least the root section is needed.
    if (m_Sections.empty() || m_Sections.size() > 0xFFFF) return false;
    std::vector<BYTE> bytes;
    PutWord(bytes, static_cast<WORD>(m_Sections.size()));
    for (const auto& section : m_Sections) {
        // A section without entries is written with count 0, which Open reads.
        PutWord(bytes, static_cast<WORD>(section->GetSize()));
        for (DWORD i = 0; i < section->GetSize(); ++i) {
            const CxTaggedEntry& e = section->GetData()[i];
            PutWord(bytes, e.id);
            PutWord(bytes, e.type);
            PutDWord(bytes, e.value);
        }
    }
    try {
        // The table goes right after the last record, at m_dwAppend, which becomes the table
        // offset in the header.
        m_File.Seek(m_dwAppend, CFile::begin);
        m_File.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    } catch (const CException& e) {
        LogException(kPlaceWriteTable, e);
        IoFailure(e);
        return false;
    }
    return true;
}

bool CxTaggedFile::Close()
{
    bool ok = true;
    if (m_Mode == MODE_WRITE) {
        ok = WriteTable();
        if (ok) {
            CxCRC32 crc;
            try {
                // The CRC is taken with the same call Open checks it with, after the table is in
                // place.
                if (!crc.UpdateFromCFile(m_File, kHeaderSize)) {
                    ok = false;
                } else {
                    std::vector<BYTE> head(m_Magic, m_Magic + 4);
                    PutWord(head, m_Version);
                    PutDWord(head, m_HeaderSize);
                    PutDWord(head, m_dwAppend);
                    // The length field is the file length after the table has been written.
                    PutDWord(head, static_cast<DWORD>(m_File.GetLength()));
                    PutDWord(head, crc.m_dwCrc);
                    m_File.Seek(0, CFile::begin);
                    m_File.Write(head.data(), static_cast<UINT>(head.size()));
                    // The fields in memory now match the header on disk.
                    m_TableOffset = m_dwAppend;
                    m_Crc = crc.m_dwCrc;
                }
            } catch (const CException& e) {
                LogException(kPlaceWriteHeader, e);
                IoFailure(e);
                ok = false;
            }
        }
    }
    if (m_Mode != MODE_CLOSED) {
        try {
            // The file is closed in read mode too. A close that throws is aborted, and false is
            // returned.
            m_File.Close();
        } catch (const CException& e) {
            LogException(kPlaceWriteHeader, e);
            IoFailure(e);
            m_File.Abort();
            ok = false;
        }
    }
    Reset();
    return ok;
}

// --- Sections ------------------------------------------------------------------------

bool CxTaggedFile::CreateSection(WORD id)
{
    if (!m_pCurrent) return false;
    // An existing id is entered rather than created. If that entry is not a section, the call
    // fails.
    if (FindEntry(id)) return EnterSection(id);
    if (m_Sections.size() >= 0xFFFF || m_pCurrent->GetSize() >= kMaxEntries) return false;
    // The new section's index is the current section count. The entry that points to it is added
    // to the current section.
    const DWORD index = static_cast<DWORD>(m_Sections.size());
    m_pCurrent->Add({id, FT_SECTION, index});
    m_Sections.push_back(std::make_unique<CxTaggedSection>());
    m_Path.Add(static_cast<WORD>(index));
    m_pCurrent = m_Sections.back().get();
    return true;
}

bool CxTaggedFile::EnterSection(WORD id)
{
    CxTaggedEntry e;
    // The index comes from the file, so it is checked against the loaded sections.
    if (!FindEntry(id, &e) || e.type != FT_SECTION || e.value >= m_Sections.size()) return false;
    m_Path.Add(static_cast<WORD>(e.value));
    m_pCurrent = m_Sections[e.value].get();
    return true;
}

void CxTaggedFile::LeaveSection()
{
    // The root section is never left.
    if (m_Path.GetSize() <= 1) return;
    m_Path.RemoveAt(m_Path.GetSize() - 1);
    // The new current section is the one now last on the path.
    m_pCurrent = m_Sections[m_Path[m_Path.GetSize() - 1]].get();
}

// --- Entries -------------------------------------------------------------------------

bool CxTaggedFile::FindIndex(WORD id, DWORD& position) const
{
    if (!m_pCurrent) return false;
    const CxTaggedEntry* entries = m_pCurrent->GetData();
    // Linear search of the current section only. Its first entry with a matching id wins.
    for (DWORD i = 0; i < m_pCurrent->GetSize(); ++i) {
        if (entries[i].id == id) {
            position = i;
            return true;
        }
    }
    return false;
}

bool CxTaggedFile::FindEntry(WORD id, CxTaggedEntry* entry) const
{
    DWORD i;
    if (!FindIndex(id, i)) return false;
    if (entry) *entry = m_pCurrent->GetData()[i];
    return true;
}

void CxTaggedFile::RemoveEntry(WORD id)
{
    DWORD i;
    // Only the entry goes. Record bytes stay in the data area, and later entries shift down by
    // one.
    if (FindIndex(id, i)) m_pCurrent->RemoveAt(i);
}

bool CxTaggedFile::AddInline(WORD id, WORD type, DWORD value)
{
    // A duplicate id is refused. SetDWord, SetByte and SetTime remove the old entry first.
    if (!m_pCurrent || FindEntry(id) || m_pCurrent->GetSize() >= kMaxEntries) return false;
    m_pCurrent->Add({id, type, value});
    return true;
}

bool CxTaggedFile::GetInline(WORD id, WORD type, DWORD& value) const
{
    CxTaggedEntry e;
    // The type must match too, so a BYTE entry is not read by GetDWord.
    if (!FindEntry(id, &e) || e.type != type) return false;
    value = e.value;
    return true;
}

bool CxTaggedFile::AddDWord(WORD id, DWORD value) { return AddInline(id, FT_DWORD, value); }
bool CxTaggedFile::AddByte(WORD id, BYTE value) { return AddInline(id, FT_BYTE, value); }
bool CxTaggedFile::AddTime(WORD id, const CTime& value) { return AddInline(id, FT_TIME, value.ToStored32()); }

bool CxTaggedFile::SetDWord(WORD id, DWORD value)
{
    // The new entry is added at the end of the section, not where the old one was.
    RemoveEntry(id);
    return AddDWord(id, value);
}

bool CxTaggedFile::SetByte(WORD id, BYTE value)
{
    RemoveEntry(id);
    return AddByte(id, value);
}

bool CxTaggedFile::SetTime(WORD id, const CTime& value)
{
    RemoveEntry(id);
    return AddTime(id, value);
}

bool CxTaggedFile::GetDWord(WORD id, DWORD& value) const
{
    // A missing entry leaves value at 0.
    value = 0;
    return GetInline(id, FT_DWORD, value);
}

bool CxTaggedFile::GetByte(WORD id, BYTE& value) const
{
    DWORD v = 0;
    const bool found = GetInline(id, FT_BYTE, v);
    value = static_cast<BYTE>(v);
    return found;
}

bool CxTaggedFile::GetTime(WORD id, CTime& value) const
{
    DWORD v = 0;
    if (!GetInline(id, FT_TIME, v)) {
        // A missing time gives the current time, with false.
        value = CTime::GetCurrentTime();
        return false;
    }
    value = CTime::FromStored32(v);
    return true;
}

// --- Data records --------------------------------------------------------------------

bool CxTaggedFile::AddRecord(WORD id, WORD type, const std::vector<BYTE>& bytes, DWORD place)
{
    if (!m_pCurrent || FindEntry(id) || m_pCurrent->GetSize() >= kMaxEntries) return false;
    // Record offsets are stored as DWORDs, so the data area cannot grow past 4 GB.
    if (ULONGLONG(m_dwAppend) + bytes.size() > 0xFFFFFFFFull) return false;
    try {
        m_File.Seek(m_dwAppend, CFile::begin);
        m_File.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    } catch (const CException& e) {
        LogException(place, e);
        IoFailure(e);
        // After a failed write the position is moved back to m_dwAppend, and any error from that
        // is ignored.
        try {
            m_File.Seek(m_dwAppend, CFile::begin);
        } catch (const CException&) {
        }
        return false;
    }
    // The entry holds the record's offset. m_dwAppend does not move here; the callers advance it
    // by the record size after success.
    m_pCurrent->Add({id, type, m_dwAppend});
    return true;
}

bool CxTaggedFile::OpenRecord(WORD id, WORD type, DWORD minimum, DWORD& offset, DWORD& size, DWORD place)
{
    CxTaggedEntry e;
    if (!FindEntry(id, &e) || e.type != type) return false;
    offset = e.value;
    // The record and its size word lie in the data area.
    if (offset < kHeaderSize || ULONGLONG(offset) + 4 > m_dwAppend) return false;
    BYTE b[4];
    if (!ReadAt(offset, b, 4, place)) return false;
    size = DWordAt(b);
    // The size includes its own 4 bytes, and the whole record must end at or before m_dwAppend.
    return size >= minimum && ULONGLONG(offset) + size <= m_dwAppend;
}

bool CxTaggedFile::ReadAt(DWORD offset, void* buffer, DWORD count, DWORD place)
{
    try {
        m_File.Seek(offset, CFile::begin);
        // A count of 0 succeeds after the seek, without a read.
        return count == 0 || m_File.Read(buffer, count) == count;
    } catch (const CException& e) {
        LogException(place, e);
        IoFailure(e);
        return false;
    }
}

bool CxTaggedFile::AddWString(WORD id, const CxWString& text)
{
    std::vector<BYTE> bytes;
    // The size covers the size word and the units: "ab" gives 4 + 4 = 8.
    PutDWord(bytes, 4 + 2 * static_cast<DWORD>(text.GetLength()));
    PutUnits(bytes, text);
    if (!AddRecord(id, FT_WSTRING, bytes, kPlaceRecord)) return false;
    m_dwAppend += static_cast<DWORD>(bytes.size());
    return true;
}

bool CxTaggedFile::GetWString(WORD id, CxWString& text)
{
    text.Empty();
    DWORD offset, size;
    if (!OpenRecord(id, FT_WSTRING, 4, offset, size, kPlaceReadRecord)) return false;
    // n is rounded down, so an odd trailing byte is ignored.
    const DWORD n = (size - 4) / 2;
    if (n == 0) return true;
    std::vector<BYTE> bytes(2 * size_t(n));
    if (!ReadAt(offset + 4, bytes.data(), 2 * n, kPlaceReadRecord)) return false;
    SetUnits(text, bytes.data(), n);
    return true;
}

bool CxTaggedFile::AddWcpString(WORD id, const CxWcpString& text)
{
    const int n = text.m_Text.GetLength();
    std::vector<BYTE> bytes;
    // Size word, code page word and units: "ab" gives 6 + 4 = 10.
    PutDWord(bytes, 6 + 2 * static_cast<DWORD>(n));
    // An empty text has no code page: its last two bytes are written as zeros.
    PutWord(bytes, n > 0 ? text.m_CodePage : 0);
    PutUnits(bytes, text.m_Text);
    if (!AddRecord(id, FT_WCPSTRING, bytes, kPlaceRecord)) return false;
    m_dwAppend += static_cast<DWORD>(bytes.size());
    return true;
}

bool CxTaggedFile::GetWcpString(WORD id, CxWcpString& text)
{
    text.m_Text.Empty();
    DWORD offset, size;
    if (!OpenRecord(id, FT_WCPSTRING, 6, offset, size, kPlaceReadRecord)) return false;
    const DWORD n = (size - 6) / 2;
    if (n == 0) {
        // An empty text reads back with code page 1252.
        text.m_CodePage = 1252;
        return true;
    }
    std::vector<BYTE> bytes(2 + 2 * size_t(n));
    // The read starts at the code page word and takes the units with it.
    if (!ReadAt(offset + 4, bytes.data(), 2 + 2 * n, kPlaceReadRecord)) return false;
    text.m_CodePage = WordAt(bytes.data());
    SetUnits(text.m_Text, bytes.data() + 2, n);
    return true;
}

bool CxTaggedFile::AddObject(WORD id, CObject& object)
{
    if (!m_pCurrent || FindEntry(id)) return false;
    std::vector<BYTE> bytes;
    try {
        CMemFile memory;
        CArchive ar(&memory, CArchive::store, 4096);
        object.Serialize(ar);
        ar.Close();
        // The serialized bytes plus the 4-byte size word must fit a DWORD.
        if (memory.GetData().size() > 0xFFFFFFFFull - 4) return false;
        PutDWord(bytes, 4 + static_cast<DWORD>(memory.GetData().size()));
        bytes.insert(bytes.end(), memory.GetData().begin(), memory.GetData().end());
    } catch (const CException& e) {
        LogException(kPlaceObject, e);
        return false;
    }
    if (!AddRecord(id, FT_OBJECT, bytes, kPlaceRecord)) return false;
    m_dwAppend += static_cast<DWORD>(bytes.size());
    return true;
}

bool CxTaggedFile::GetObject(WORD id, CObject& object)
{
    DWORD offset, size;
    if (!OpenRecord(id, FT_OBJECT, 4, offset, size, kPlaceReadRecord)) return false;
    // The object reads its own record only.
    std::vector<BYTE> bytes(size - 4);
    if (!ReadAt(offset + 4, bytes.data(), size - 4, kPlaceReadRecord)) return false;
    try {
        CMemFile memory(std::move(bytes));
        CArchive ar(&memory, CArchive::load, 4096);
        object.Serialize(ar);
        ar.Close();
    } catch (const CException& e) {
        LogException(kPlaceObject, e);
        return false;
    }
    return true;
}

bool CxTaggedFile::AddFile(WORD id, const char* sourcePath, const CxWcpString& name)
{
    if (!m_pCurrent || FindEntry(id) || m_pCurrent->GetSize() >= kMaxEntries) return false;
    const DWORD n = static_cast<DWORD>(name.m_Text.GetLength());
    // The name length is stored as a WORD.
    if (n > 32767) return false;
    CFile source;
    if (!source.Open(sourcePath, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary)) {
        SetFailureCause(sourcePath, DescribeSystemError(::GetLastError()));
        return false;
    }
    ULONGLONG length = 0;
    try {
        length = source.GetLength();
    } catch (const CException& e) {
        LogException(kPlaceFileSource, e);
        source.Abort();
        return false;
    }
    // Layout: size DWORD, name length WORD, code page WORD, name units, then the content. Example:
    // a 3-unit name with 100 bytes of content gives 8 + 6 + 100 = 114.
    const ULONGLONG size = 8 + 2 * ULONGLONG(n) + length;
    // An empty source file is refused, as is one that would push the data area past 4 GB.
    if (length == 0 || size > 0xFFFFFFFFull || ULONGLONG(m_dwAppend) + size > 0xFFFFFFFFull) {
        source.Abort();
        return false;
    }
    auto fail = [&](const CException* e) {
        if (e) LogException(kPlaceFileCopy, *e);
        if (e) IoFailure(*e);
        else SetFailureCause(sourcePath, "the file shrank while it was attached");
        source.Abort();
        try {
            m_File.Seek(m_dwAppend, CFile::begin);
        } catch (const CException&) {
        }
        return false;
    };
    try {
        std::vector<BYTE> head;
        PutDWord(head, static_cast<DWORD>(size));
        PutWord(head, static_cast<WORD>(n));
        PutWord(head, name.m_CodePage);
        PutUnits(head, name.m_Text);
        m_File.Seek(m_dwAppend, CFile::begin);
        m_File.Write(head.data(), static_cast<UINT>(head.size()));
        std::vector<BYTE> block(kCopyBlock);
        for (ULONGLONG left = length; left > 0;) {
            const UINT chunk = static_cast<UINT>(std::min<ULONGLONG>(left, kCopyBlock));
            const UINT got = source.Read(block.data(), chunk);
            if (got == 0) return fail(nullptr);  // the file shrank: the size word would lie
            m_File.Write(block.data(), got);
            left -= got;
        }
    } catch (const CException& e) {
        return fail(&e);
    }
    // The source was only read, so it is released with Abort.
    source.Abort();
    // The entry is added only once the whole content is written. After a failure the bytes past
    // m_dwAppend are written over by the next record.
    m_pCurrent->Add({id, FT_FILE, m_dwAppend});
    m_dwAppend += static_cast<DWORD>(size);
    return true;
}

bool CxTaggedFile::GetFileInfo(WORD id, CxWcpString* name, DWORD* length)
{
    DWORD offset, size;
    if (!OpenRecord(id, FT_FILE, 8, offset, size, kPlaceReadRecord)) return false;
    BYTE b[4];
    if (!ReadAt(offset + 4, b, 4, kPlaceReadRecord)) return false;
    const DWORD n = WordAt(b);
    const WORD codePage = WordAt(b + 2);
    // A name longer than its record is refused.
    if (8 + 2 * n > size) return false;
    CxWcpString found;
    found.m_CodePage = 1252;
    if (n > 0) {
        std::vector<BYTE> units(2 * size_t(n));
        if (!ReadAt(offset + 8, units.data(), 2 * n, kPlaceReadRecord)) return false;
        found.m_CodePage = codePage;
        SetUnits(found.m_Text, units.data(), n);
    }
    if (name) *name = found;
    // What follows the header and name is the content, so its length is size - 8 - 2n.
    if (length) *length = size - 2 * n - 8;
    return true;
}

bool CxTaggedFile::ExtractFile(WORD id, const char* destination, bool overwrite)
{
    const bool exists = FileExists(destination);
    if (exists && !overwrite) return false;
    DWORD length = 0;
    if (!GetFileInfo(id, nullptr, &length)) return false;
    // A read-only target must lose that attribute before it can be written over.
    if (exists && !SetFileAttributes(destination, GetFileAttributes(destination) & ~FILE_ATTRIBUTE_READONLY))
        return false;
    try {
        // GetFileInfo's last read ended where the content begins: at offset + 8 when the name is
        // empty, and at offset + 8 + 2n otherwise.
        const ULONGLONG start = m_File.GetPosition();
        // The content is named only once it is whole: a cut copy leaves nothing.
        CSaveFile out(destination, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive | CFile::typeBinary);
        // The buffer holds at least one byte and at most kCopyBlock.
        std::vector<BYTE> block(std::min<DWORD>(std::max<DWORD>(length, 1), kCopyBlock));
        m_File.Seek(static_cast<LONGLONG>(start), CFile::begin);
        for (DWORD left = length; left > 0;) {
            const UINT chunk = std::min<DWORD>(left, kCopyBlock);
            if (m_File.Read(block.data(), chunk) != chunk) {
                out.Abort();
                SetFailureCause(m_strPath, "its fields are damaged (an embedded file is cut short)");
                return false;
            }
            out.Write(block.data(), chunk);
            left -= chunk;
        }
        CSaveFile* const one[1] = {&out};
        CommitFailure failure;
        // CommitTogether gives the finished copy its name. failure.placed tells whether the file
        // got there.
        if (!CommitTogether(one, 1, &failure)) {
            const DWORD error = ::GetLastError();
            m_IoFailed = 1;
            if (!failure.placed) {
                SetFailureCause(destination, DescribeSystemError(error));
                return false;
            }
            // Whole in place, only its folder not flushed to disk: written, and told.
            SetFailureCause(destination, "written, but its folder cannot be flushed to disk: " + DescribeSystemError(error));
        }
    } catch (const CException& e) {
        LogException(kPlaceExtract, e);
        IoFailure(e);
        SetFailureCause(e, destination);
        return false;
    }
    return true;
}
