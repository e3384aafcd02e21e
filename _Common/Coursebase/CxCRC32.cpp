#include "CxCRC32.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <typeinfo>

#include "Crc32Kernel.h"

namespace {

// Large enough that a file in the page cache is read at memory speed, small
// enough to stay in the cache between the read and the CRC.
constexpr UINT kBlockSize = 256 * 1024;
constexpr ULONGLONG kToTheEnd = ~0ull;

// Feeds [first, end) of the file (to its end for kToTheEnd), the register
// keeping what was fed before a failure. A plain CFile is read by position
// (Crc32UpdateFromFileBytes); any other class through its own Read.
bool Feed(CxCRC32& crc, CFile& file, DWORD first, ULONGLONG end)
{
    try {
        if (file.Seek(first, CFile::begin) != first) return false;
        if (typeid(file) == typeid(CFile)) return Crc32UpdateFromFileBytes(file, first, end, crc.m_dwCrc);
        std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[kBlockSize]);
        if (!block) return false;
        for (ULONGLONG at = first; at < end;) {
            const UINT size = static_cast<UINT>(std::min<ULONGLONG>(kBlockSize, end - at));
            const UINT n = file.Read(block.get(), size);
            if (!crc.Update(block.get(), n)) break;
            at += n;
        }
    } catch (const CException&) {
        return false;
    }
    return true;
}

}  // namespace

CxCRC32::CxCRC32() : m_dwCrc(0), m_pTable(new DWORD[256])
{
    BuildTable();
}

CxCRC32::~CxCRC32()
{
    delete[] m_pTable;
}

void CxCRC32::BuildTable()
{
    std::memcpy(m_pTable, Crc32Table(), 256 * sizeof(DWORD));
}

bool CxCRC32::Update(const void* buffer, DWORD count)
{
    if (!buffer || count == 0) return false;
    m_dwCrc = Crc32Update(m_dwCrc, buffer, count);
    return true;
}

bool CxCRC32::UpdateFromCFile(CFile& file, DWORD offset)
{
    return Feed(*this, file, offset, kToTheEnd);
}

bool CxCRC32::UpdateFromCFileRange(CFile& file, DWORD first, DWORD end)
{
    if (first >= end) return false;
    return Feed(*this, file, first, end);
}

bool CxCRC32::UpdateFromFile(const char* path, DWORD offset)
{
    CFile file;
    if (!file.Open(path, CFile::typeBinary | CFile::shareDenyWrite | CFile::modeRead)) return false;
    const bool ok = UpdateFromCFile(file, offset);
    file.Abort();
    return ok;
}

bool CxCRC32::UpdateFromFileRange(const char* path, DWORD first, DWORD end)
{
    CFile file;
    if (!file.Open(path, CFile::typeBinary | CFile::shareDenyWrite | CFile::modeRead)) return false;
    const bool ok = UpdateFromCFileRange(file, first, end);
    file.Abort();
    return ok;
}

DWORD CxCRC32::OfString(const char* text)
{
    CxCRC32 crc;
    if (text) crc.Update(text, static_cast<DWORD>(std::strlen(text)));
    return crc.m_dwCrc;
}
