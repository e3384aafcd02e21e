// The text of one POP3 message as RETR brings it: the status line, the
// lines, the terminator CR LF "." CR LF. The terminator is sought in the new
// bytes only; a text past the limit is refused.
#pragma once

#include <cstddef>
#include <string>

class CPop3MessageReader {
public:
    enum class Status { More, Complete, TooLarge };

    explicit CPop3MessageReader(size_t limit) : m_limit(limit) {}

    // The first bytes: the status line with its CR LF and what followed it.
    Status Start(std::string text);
    Status Append(const char* data, size_t length);
    size_t GetReceived() const { return m_received; }

    // Once complete: the message without its status line, every line's
    // leading "." of stuffing removed but the terminator's, which stays.
    std::string TakeMessage();
    // Bytes received after the terminator.
    const std::string& GetRest() const { return m_rest; }
    // Empties the text (a failed retrieval keeps nothing).
    void Clear();

private:
    Status Search(size_t from);

    size_t m_limit;
    std::string m_text;
    std::string m_rest;
    size_t m_received = 0;
    bool m_complete = false;
};
