#include "CxCRC32.h"

#include <cstring>
#include <memory>
#include <new>

namespace {
constexpr DWORD kPolynomial = 0x04C11DB7;
constexpr UINT kBlockSize = 10000;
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
    for (DWORD i = 0; i < 256; ++i) {
        DWORD value = i << 24;
        for (int bit = 0; bit < 8; ++bit) value = (value & 0x80000000) ? (value << 1) ^ kPolynomial : value << 1;
        m_pTable[i] = value;
    }
}

bool CxCRC32::Update(const void* buffer, DWORD count)
{
    if (!buffer || count == 0) return false;
    const BYTE* p = static_cast<const BYTE*>(buffer);
    DWORD crc = m_dwCrc;
    for (DWORD i = 0; i < count; ++i) crc = m_pTable[(crc >> 24) ^ p[i]] ^ (crc << 8);
    m_dwCrc = crc;
    return true;
}

bool CxCRC32::UpdateFromCFile(CFile& file, DWORD offset)
{
    std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[kBlockSize]);
    if (!block) return false;
    try {
        if (file.Seek(offset, CFile::begin) != offset) return false;
        for (;;) {
            const UINT n = file.Read(block.get(), kBlockSize);
            if (!Update(block.get(), n)) break;
        }
    } catch (const CException&) {
        return false;
    }
    return true;
}

bool CxCRC32::UpdateFromCFileRange(CFile& file, DWORD first, DWORD end)
{
    if (first >= end) return false;
    std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[kBlockSize]);
    if (!block) return false;
    try {
        if (file.Seek(first, CFile::begin) != first) return false;
        UINT size = kBlockSize;
        for (bool last = false; !last;) {
            const ULONGLONG pos = file.GetPosition();
            const ULONGLONG remaining = pos < end ? end - pos : 0;
            if (remaining < size) {
                size = static_cast<UINT>(remaining);
                last = true;
            }
            const UINT n = file.Read(block.get(), size);
            if (!Update(block.get(), n)) break;
        }
    } catch (const CException&) {
        return false;
    }
    return true;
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
