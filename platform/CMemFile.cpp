/*
 * Implements the memory file over a byte vector and a position. Reads stop at the end, writes grow
 * the vector, and seeks may go past the end.
 */
#include "CMemFile.h"

#include <cstring>

BOOL CMemFile::Open(const char*, UINT, CFileException* error)
{
    if (error) *error = CFileException(CFileException::generic);
    return FALSE;
}

UINT CMemFile::Read(void* buffer, UINT count)
{
    // A position past the end, which Seek can reach, reads 0 bytes.
    size_t left = m_pos < m_data.size() ? m_data.size() - m_pos : 0;
    size_t n = count < left ? count : left;
    if (n) std::memcpy(buffer, m_data.data() + m_pos, n);
    m_pos += n;
    return static_cast<UINT>(n);
}

void CMemFile::Write(const void* buffer, UINT count)
{
    if (!count) return;
    // A write past the end zero-fills the gap: with size 4 and position 6, writing 2 bytes gives
    // size 8 with bytes 4 and 5 zero.
    if (m_pos + count > m_data.size()) m_data.resize(m_pos + count);
    std::memcpy(m_data.data() + m_pos, buffer, count);
    m_pos += count;
}

ULONGLONG CMemFile::Seek(LONGLONG offset, UINT from)
{
    LONGLONG base = from == begin ? 0 : from == current ? static_cast<LONGLONG>(m_pos) : static_cast<LONGLONG>(m_data.size());
    LONGLONG target = base + offset;
    if (target < 0) throw CFileException(CFileException::badSeek);
    m_pos = static_cast<size_t>(target);
    return m_pos;
}

void CMemFile::SetLength(ULONGLONG length)
{
    m_data.resize(static_cast<size_t>(length));
    if (m_pos > m_data.size()) m_pos = m_data.size();
}
