/*
 * Keeps the (id, source) pairs of m_Entries and converts them to and from the text file that
 * ReceivedIds.h lays out. Format writes the first line, then one "id source" line per entry in
 * vector order, then an "end COUNT CRC" line. Parse checks the first line, the end line and the
 * CRC before it reads any entry line, then checks the count. It leaves m_Entries empty on every
 * failure. ReadFile passes a whole read from MailboxRecord::ReadBytes to Parse, and Save writes
 * what Format returns.
 */
#include "ReceivedIds.h"

#include <algorithm>
#include <cstdio>

#include "CMailReplyReader.h"
#include "CSaveFile.h"
#include "CxCRC32.h"
#include "NoFollowScope.h"

namespace {

constexpr std::string_view kFirstLine = "VELMORA POP3 RECEIVED 1\n";

DWORD CrcOf(std::string_view bytes)
{
    // The result is read straight from m_dwCrc after one Update over all the bytes; an empty view
    // makes no Update call at all.
    CxCRC32 crc;
    if (!bytes.empty()) (void)crc.Update(bytes.data(), static_cast<DWORD>(bytes.size()));
    return crc.m_dwCrc;
}

// Decimal digits without a leading zero, at most 10, that fit in 32 bits.
bool Count(std::string_view text, size_t& value)
{
    // For example, "0" and "42" pass, while "042", "" and any 11-digit text fail; "4294967296" has
    // 10 digits but fails the 32-bit check below.
    if (text.empty() || text.size() > 10 || (text[0] == '0' && text.size() > 1)) return false;
    unsigned long long v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<unsigned>(c - '0');
    }
    if (v > 0xFFFFFFFFull) return false;
    value = static_cast<size_t>(v);
    return true;
}

}  // namespace

bool ReceivedIds::IsSource(std::string_view source)
{
    // Blanks and bytes from 0x80 up are allowed; only bytes below 0x20 and 0x7F itself are
    // refused.
    if (source.empty() || source.size() > kLongestSource) return false;
    return std::none_of(source.begin(), source.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

bool ReceivedIds::Has(const std::string& source, const std::string& id) const
{
    // A linear search that compares both fields, so the same id under another mailbox is not
    // found.
    return std::find(m_Entries.begin(), m_Entries.end(), Entry{id, source}) != m_Entries.end();
}

std::string ReceivedIds::Format() const
{
    std::string text(kFirstLine);
    for (const Entry& entry : m_Entries) {
        text += entry.id;
        text += ' ';
        text += entry.source;
        text += '\n';
    }
    char last[48];
    // The 48 bytes hold "end ", any size_t in decimal, a blank, 8 hex digits, LF and NUL. The CRC
    // covers text as built so far, which is every byte before this line.
    std::snprintf(last, sizeof last, "end %zu %08lx\n", m_Entries.size(), static_cast<unsigned long>(CrcOf(text)));
    return text + last;
}

bool ReceivedIds::Parse(std::string_view bytes, std::string& why)
{
    m_Entries.clear();
    if (bytes.substr(0, kFirstLine.size()) != kFirstLine) {
        why = "not a list of the messages received";
        return false;
    }
    if (bytes.back() != '\n') {
        why = "it ends early (truncated or damaged)";
        return false;
    }
    // lastStart lies just past the LF that ends the line before the end line; last is the end line
    // without its own LF.
    const size_t lastStart = bytes.rfind('\n', bytes.size() - 2) + 1;
    const std::string_view last = bytes.substr(lastStart, bytes.size() - 1 - lastStart);
    const size_t blank = last.find(' ', 4);
    size_t count = 0;
    // Example: for "end 12 0123abcd", blank is 6, Count accepts "12", and the line must be 6 + 9 =
    // 15 bytes long (one blank plus 8 digits).
    if (last.substr(0, 4) != "end " || blank == std::string_view::npos || !Count(last.substr(4, blank - 4), count) ||
        last.size() != blank + 9) {
        why = "it ends early (truncated or damaged)";
        return false;
    }
    char crcText[9];
    std::snprintf(crcText, sizeof crcText, "%08lx", static_cast<unsigned long>(CrcOf(bytes.substr(0, lastStart))));
    // The stored CRC must equal the lowercase text that snprintf produces, so uppercase hex digits
    // are read as damaged.
    if (last.substr(blank + 1) != crcText) {
        why = "its check sum does not match (damaged)";
        return false;
    }
    std::string_view body = bytes.substr(kFirstLine.size(), lastStart - kFirstLine.size());
    while (!body.empty()) {
        const size_t end = body.find('\n');
        const std::string_view line = body.substr(0, end);
        // Every line of body ends in LF, because body stops right after one, so end is never npos
        // here.
        body.remove_prefix(end + 1);
        // The line is split at its first blank: the id holds no blank, and the source keeps any
        // blanks after it.
        const size_t space = line.find(' ');
        Entry entry;
        if (space != std::string_view::npos) {
            entry.id = std::string(line.substr(0, space));
            entry.source = std::string(line.substr(space + 1));
        }
        if (space == std::string_view::npos || !CMailReplyReader::IsUniqueId(entry.id) || !IsSource(entry.source) ||
            m_Entries.size() >= count) {
            why = "line " + std::to_string(m_Entries.size() + 2) + " is no message's line";
            m_Entries.clear();
            return false;
        }
        m_Entries.push_back(std::move(entry));
    }
    if (m_Entries.size() != count) {
        why = "it lists " + std::to_string(m_Entries.size()) + " messages, not " + std::to_string(count);
        m_Entries.clear();
        return false;
    }
    return true;
}

MailboxRecord::Read ReceivedIds::ReadFile(const CString& path, std::string& why)
{
    std::string bytes;
    const MailboxRecord::Read read = MailboxRecord::ReadBytes(path, kLimit, "a list of the messages received", bytes, why);
    if (read != MailboxRecord::Read::whole) return read;
    return Parse(bytes, why) ? MailboxRecord::Read::whole : MailboxRecord::Read::damaged;
}

bool ReceivedIds::Save(const CString& path) const
{
    const std::string text = Format();
    const NoFollowScope noLinks;
    return SaveFileWhole(path, text.data(), text.size());
}
