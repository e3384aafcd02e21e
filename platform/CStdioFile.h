// Line-oriented file. In text mode (the default) CR LF reads as LF, LF is
// written as CR LF and a Ctrl-Z ends the data; typeBinary leaves bytes alone.
#pragma once

#include "Export.h"

#include <string>

#include "CFile.h"

class VELMORA_EXPORT CStdioFile : public CFile {
public:
    CStdioFile();
    // Opens or throws CFileException.
    CStdioFile(const char* path, UINT openFlags);
    ~CStdioFile() override;

    // The bytes text mode puts on disk for these (TextModeBytes).
    static std::string ToTextModeBytes(const char* data, UINT count);

    BOOL Open(const char* path, UINT openFlags, CFileException* error = nullptr) override;
    void Close() override;
    void Abort() override;
    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetPosition() const override;
    void SetLength(ULONGLONG length) override;

    // The next line without its terminator; FALSE at the end of the file.
    BOOL ReadString(CString& line);
    // At most max - 1 characters up to and including a line feed, then a
    // zero; null when nothing was left to read.
    char* ReadString(char* buffer, UINT max);
    void WriteString(const char* text);

    bool IsTextMode() const { return m_text; }

private:
    int NextChar();      // the next character after text-mode translation, -1 at the end
    int PeekByte();      // the next raw byte, left in place; -1 at the end
    void DropBuffer();   // gives back the bytes read ahead

    static constexpr UINT kBufferSize = 4096;
    char m_buffer[kBufferSize];
    UINT m_pos = 0;
    UINT m_len = 0;
    bool m_text = true;
};
