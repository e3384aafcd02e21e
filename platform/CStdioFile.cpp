/*
 * Wraps CFile with a read-ahead buffer and, unless typeBinary is given, text-mode translation:
 * reads turn CR LF into LF and stop at Ctrl-Z, and writes go through TextModeBytes. m_buffer holds
 * the bytes read ahead, m_pos the next one and m_len their count. Every write, seek or SetLength
 * first calls DropBuffer, which seeks the file back over the unread bytes so that CFile's position
 * again matches what the caller has consumed.
 */
#include "CStdioFile.h"

#include <string>

#include "TextMode.h"

namespace {
constexpr char kCtrlZ = 0x1A;
}  // namespace

CStdioFile::CStdioFile() = default;

CStdioFile::CStdioFile(const char* path, UINT openFlags)
{
    CFileException error;
    if (!CStdioFile::Open(path, openFlags, &error)) throw error;
}

CStdioFile::~CStdioFile() = default;

BOOL CStdioFile::Open(const char* path, UINT openFlags, CFileException* error)
{
    m_pos = m_len = 0;
    // Text mode is the default; only typeBinary turns translation off.
    m_text = (openFlags & typeBinary) == 0;
    return CFile::Open(path, openFlags, error);
}

void CStdioFile::Close()
{
    m_pos = m_len = 0;
    CFile::Close();
}

void CStdioFile::Abort()
{
    m_pos = m_len = 0;
    CFile::Abort();
}

int CStdioFile::PeekByte()
{
    if (m_pos == m_len) {
        m_pos = 0;
        m_len = CFile::Read(m_buffer, kBufferSize);
        if (m_len == 0) return -1;
    }
    return static_cast<unsigned char>(m_buffer[m_pos]);
}

int CStdioFile::NextChar()
{
    const int c = PeekByte();
    if (c < 0) return -1;
    if (m_text && c == kCtrlZ) return -1;  // stays in place: the end for every later read
    ++m_pos;
    // A CR is folded into a following LF even when the LF arrives in the next buffer fill; a lone
    // CR is returned as it is.
    if (m_text && c == '\r' && PeekByte() == '\n') {
        ++m_pos;
        return '\n';
    }
    return c;
}

void CStdioFile::DropBuffer()
{
    if (m_len > m_pos) CFile::Seek(-static_cast<LONGLONG>(m_len - m_pos), current);
    m_pos = m_len = 0;
}

UINT CStdioFile::Read(void* buffer, UINT count)
{
    char* out = static_cast<char*>(buffer);
    if (m_text) {
        UINT n = 0;
        for (int c; n < count && (c = NextChar()) >= 0;) out[n++] = static_cast<char>(c);
        return n;
    }
    UINT n = 0;
    while (n < count && m_pos < m_len) out[n++] = m_buffer[m_pos++];
    // Buffered bytes are used up first and the rest are read straight from the file: with 5
    // buffered and a count of 8, 5 are copied and 3 are read.
    return n == count ? n : n + CFile::Read(out + n, count - n);
}

void CStdioFile::Write(const void* buffer, UINT count)
{
    DropBuffer();
    if (!m_text) {
        CFile::Write(buffer, count);
        return;
    }
    const std::string out = ToTextModeBytes(static_cast<const char*>(buffer), count);
    CFile::Write(out.data(), static_cast<UINT>(out.size()));
}

ULONGLONG CStdioFile::Seek(LONGLONG offset, UINT from)
{
    DropBuffer();
    return CFile::Seek(offset, from);
}

ULONGLONG CStdioFile::GetPosition() const
{
    // Unread buffered bytes are subtracted: 4096 read from the file with 96 not yet consumed gives
    // 4000.
    return CFile::GetPosition() - (m_len - m_pos);
}

void CStdioFile::SetLength(ULONGLONG length)
{
    DropBuffer();
    CFile::SetLength(length);
}

BOOL CStdioFile::ReadString(CString& line)
{
    std::string s;
    bool any = false;
    for (int c; (c = NextChar()) >= 0;) {
        any = true;
        if (c == '\n') break;
        s += static_cast<char>(c);
    }
    line = CString(std::move(s));
    // FALSE only when nothing at all was read; an empty line still returns TRUE, with the newline
    // dropped.
    return any ? TRUE : FALSE;
}

char* CStdioFile::ReadString(char* buffer, UINT max)
{
    if (!buffer || max == 0) return nullptr;
    UINT n = 0;
    // max counts the NUL, so at most max-1 characters are stored; the newline is kept.
    for (int c; n + 1 < max && (c = NextChar()) >= 0;) {
        buffer[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    buffer[n] = '\0';
    // With max 1 only the NUL fits, so an empty result is not taken as the end.
    return (n == 0 && max > 1) ? nullptr : buffer;
}

void CStdioFile::WriteString(const char* text)
{
    if (!text) return;
    UINT n = 0;
    while (text[n]) ++n;
    // The qualified call means this class's buffer dropping and text translation apply even when a
    // subclass overrides Write.
    CStdioFile::Write(text, n);
}

std::string CStdioFile::ToTextModeBytes(const char* data, UINT count)
{
    return TextModeBytes(std::string_view(data, count));
}
