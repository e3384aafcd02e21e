#include "CPop3MessageReader.h"


namespace {

constexpr const char kTerminator[] = "\r\n.\r\n";
constexpr size_t kTerminatorLength = 5;

}  // namespace

void CPop3MessageReader::Clear()
{
    m_text.clear();
    m_text.shrink_to_fit();
    m_rest.clear();
    m_received = 0;
    m_complete = false;
}

CPop3MessageReader::Status CPop3MessageReader::Start(std::string text)
{
    Clear();
    m_text = std::move(text);
    m_received = m_text.size();
    return Search(0);
}

CPop3MessageReader::Status CPop3MessageReader::Append(const char* data, size_t length)
{
    if (m_complete) return Status::Complete;
    const size_t old = m_text.size();
    m_text.append(data, length);
    m_received += length;
    return Search(old >= kTerminatorLength - 1 ? old - (kTerminatorLength - 1) : 0);
}

CPop3MessageReader::Status CPop3MessageReader::Search(size_t from)
{
    const size_t at = m_text.find(kTerminator, from, kTerminatorLength);
    if (at != std::string::npos) {
        const size_t end = at + kTerminatorLength;
        m_rest.assign(m_text, end, std::string::npos);
        m_text.resize(end);
        m_complete = true;
        return Status::Complete;
    }
    if (m_text.size() > m_limit) {
        Clear();
        return Status::TooLarge;
    }
    return Status::More;
}

std::string CPop3MessageReader::TakeMessage()
{
    if (!m_complete) return std::string();
    // The status line goes; the terminator line is the last three bytes.
    const size_t first = m_text.find("\r\n");
    const size_t bodyStart = first == std::string::npos ? m_text.size() : first + 2;
    const size_t terminatorLine = m_text.size() - 3;
    std::string message;
    message.reserve(m_text.size() - bodyStart);
    bool lineStart = true;
    for (size_t i = bodyStart; i < m_text.size(); ++i) {
        const char c = m_text[i];
        if (lineStart && c == '.' && i != terminatorLine) {
            lineStart = false;
            continue;
        }
        message += c;
        lineStart = c == '\n' && i > 0 && m_text[i - 1] == '\r';
    }
    Clear();
    return message;
}
