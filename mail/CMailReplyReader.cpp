/*
 * Buffers the bytes a mail server sends and cuts them into CR LF lines for SMTP replies, POP3
 * status lines and POP3 dot-terminated answers. Append adds bytes to m_pending. The Take methods
 * consume complete lines from m_start through NextLine and return More until a reply is whole.
 * While m_inReply is set, a partial reply is kept in m_replyLines between calls. Any Broken result
 * clears the whole buffer, dropping every byte received so far.
 */
#include "CMailReplyReader.h"

#include <cassert>
#include <cstring>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void CMailReplyReader::Append(const char* data, size_t length)
{
    if (length) m_pending.append(data, length);
}

void CMailReplyReader::Clear()
{
    m_pending.clear();
    m_start = m_scan = m_replyBytes = 0;
    m_inReply = false;
    m_replyCode = 0;
    m_replyLines.clear();
}

std::string CMailReplyReader::TakePending()
{
    // Returns what follows the consumed part and empties the buffer, so the next line search
    // starts on fresh bytes.
    std::string rest = m_pending.substr(m_start);
    m_pending.clear();
    m_start = m_scan = 0;
    return rest;
}

void CMailReplyReader::Compact()
{
    // The consumed prefix is erased only once it exceeds 4096 bytes and more than half the buffer,
    // e.g. 6000 of 10000. This keeps erasing rare while bounding the dead space.
    if (m_start > 4096 && m_start * 2 > m_pending.size()) {
        m_pending.erase(0, m_start);
        m_start = 0;
    }
}

CMailReplyReader::Status CMailReplyReader::NextLine(std::string& line)
{
    assert(m_start <= m_pending.size());
    const char* base = m_pending.data() + m_start;
    const size_t available = m_pending.size() - m_start;
    // Only bytes not searched before are scanned, so data arriving in small pieces is not searched
    // again from m_start each time.
    const void* found = available > m_scan ? std::memchr(base + m_scan, '\n', available - m_scan) : nullptr;
    if (!found) {
        m_scan = available;
        // A line of kMaxLine bytes without its LF can only grow past the limit.
        return available >= kMaxLine ? Status::Broken : Status::More;
    }
    const size_t lf = static_cast<size_t>(static_cast<const char*>(found) - base);
    // A line must end in CR LF, so an LF first or after any byte but CR is Broken. The 1000-byte
    // limit counts CR LF, so 998 bytes of text pass and 999 give lf + 1 = 1001, which is Broken.
    if (lf == 0 || base[lf - 1] != '\r' || lf + 1 > kMaxLine) return Status::Broken;
    line.assign(base, lf - 1);
    m_start += lf + 1;
    m_scan = 0;
    // Every line taken counts toward the 64 KiB reply limit; the Take methods reset the count when
    // a reply starts.
    m_replyBytes += lf + 1;
    Compact();
    return m_replyBytes > kMaxReply ? Status::Broken : Status::Done;
}

CMailReplyReader::Status CMailReplyReader::TakeSmtpReply(int& code, std::vector<std::string>& lines)
{
    if (!m_inReply) {
        m_inReply = true;
        m_replyBytes = 0;
        m_replyLines.clear();
    }
    std::string line;
    for (;;) {
        const Status s = NextLine(line);
        if (s == Status::More) return s;
        if (s == Status::Broken) {
            Clear();
            return s;
        }
        // A final line has three digits followed by a blank or by nothing: "250 ok" and a bare
        // "250" both give 250. Any other line that is not a continuation ends the reply with code
        // -1.
        const bool digits = line.size() >= 3 && IsDigit(line[0]) && IsDigit(line[1]) && IsDigit(line[2]);
        const char separator = line.size() > 3 ? line[3] : ' ';
        // The text after the code and its separator is kept for every line, final or not;
        // "250-SIZE" contributes "SIZE".
        m_replyLines.push_back(line.size() > 4 ? line.substr(4) : std::string());
        if (digits && separator == '-') {
            // A continuation that brings the line count to 512 makes the reply Broken instead of
            // waiting for more.
            if (m_replyLines.size() < kMaxLines) continue;
            Clear();
            return Status::Broken;
        }
        code = digits && separator == ' ' ? (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0') : -1;
        lines = std::move(m_replyLines);
        m_replyLines.clear();
        m_inReply = false;
        return Status::Done;
    }
}

CMailReplyReader::Status CMailReplyReader::TakeStatusLine(std::string& line)
{
    // A status line is a reply of its own, so its byte count starts at zero on each call.
    m_replyBytes = 0;
    const Status s = NextLine(line);
    if (s == Status::Broken) Clear();
    return s;
}

CMailReplyReader::Status CMailReplyReader::TakeDotLines(std::vector<std::string>& lines)
{
    if (!m_inReply) {
        m_inReply = true;
        m_replyBytes = 0;
        m_replyLines.clear();
    }
    std::string line;
    for (;;) {
        const Status s = NextLine(line);
        if (s == Status::More) return s;
        if (s == Status::Broken) {
            Clear();
            return s;
        }
        if (line == ".") {
            lines = std::move(m_replyLines);
            m_replyLines.clear();
            m_inReply = false;
            return Status::Done;
        }
        // The check comes before the push, so at most 512 lines are kept before the dot.
        if (m_replyLines.size() == kMaxLines) {
            Clear();
            return Status::Broken;
        }
        // One leading dot is removed: "..x" becomes ".x" and ".x" becomes "x".
        m_replyLines.push_back(!line.empty() && line[0] == '.' ? line.substr(1) : line);
    }
}

bool CMailReplyReader::IsUniqueId(const std::string& id)
{
    // The id must hold 1 to 70 characters, each printable ASCII and not a blank.
    if (id.empty() || id.size() > 70) return false;
    for (const char c : id)
        if (c < 0x21 || c > 0x7E) return false;
    return true;
}

bool CMailReplyReader::ParseUniqueId(const std::string& line, unsigned number, std::string& id)
{
    id.clear();
    if (line.compare(0, 4, "+OK ") != 0) return false;
    size_t at = 4;
    while (at < line.size() && line[at] == ' ') ++at;
    // The message's number as asked, without a leading zero.
    const size_t digits = at;
    unsigned long long n = 0;
    // At most ten digits are read, so n cannot overflow; an eleventh digit stops the loop and then
    // fails the blank test below.
    while (at < line.size() && at - digits < 10 && IsDigit(line[at]))
        n = n * 10 + static_cast<unsigned>(line[at++] - '0');
    // The number must be present, equal the one asked for and have no leading zero: for 3, "+OK 3
    // abc" passes and "+OK 03 abc" fails.
    if (at == digits || n != number || (line[digits] == '0' && at - digits > 1)) return false;
    // The number must be followed by a blank, so "+OK 3" alone or "+OK 3x" fails.
    if (at == line.size() || line[at] != ' ') return false;
    while (at < line.size() && line[at] == ' ') ++at;
    // The id runs to the next blank or to the line's end; "+OK 3 abc  " gives "abc".
    size_t end = line.find(' ', at);
    if (end == std::string::npos) end = line.size();
    // Blanks may follow; nothing else.
    if (line.find_first_not_of(' ', end) != std::string::npos) return false;
    std::string found = line.substr(at, end - at);
    if (!IsUniqueId(found)) return false;
    id = std::move(found);
    return true;
}
