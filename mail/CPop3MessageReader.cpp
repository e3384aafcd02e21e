/*
 * Collects a RETR reply until the CR LF "." CR LF terminator, within a byte limit, then turns it
 * into message text. Start seeds it with the text received so far and Append adds later pieces;
 * each call searches for the terminator. Bytes after the terminator are kept apart as the rest.
 * TakeMessage drops the status line, removes dot stuffing and resets the reader.
 */
#include "CPop3MessageReader.h"

#include <string_view>

namespace {

constexpr const char kTerminator[] = "\r\n.\r\n";
constexpr size_t kTerminatorLength = 5;

}  // namespace

void CPop3MessageReader::Clear()
{
    m_text.clear();
    // Capacity is released too, so a large message does not stay allocated.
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
    // The search starts four bytes before the new data, so a terminator split across two receives
    // is still found: with 100 bytes held, it starts at 96.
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
    // The limit applies to everything held, including the status line. Going over it discards the
    // text.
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
    // A line starts after CR LF; its leading "." is stuffing, copied around
    // in blocks between one such line start and the next.
    const std::string_view text(m_text);
    const size_t first = text.find("\r\n");
    // This is the index of the "." in the final ".\r\n" line, which is never unstuffed.
    const size_t terminatorLine = text.size() - 3;
    std::string message;
    if (first == std::string_view::npos) {
        Clear();
        return message;
    }
    message.reserve(text.size() - first - 2);
    size_t from = first + 2;
    // "\r\n..x" is copied as "\r\n.x". Text from the last unstuffed line start through the end is
    // appended unchanged after the loop.
    for (size_t at = first; (at = text.find("\r\n.", at)) != std::string_view::npos;) {
        const size_t dot = at + 2;
        if (dot == terminatorLine) break;
        message.append(text, from, dot - from);
        from = dot + 1;
        at = from;
    }
    message.append(text, from, std::string_view::npos);
    Clear();
    return message;
}
