/*
 * Turns a MailboxRecord into its text and back, and reads that text from disk. Format gathers
 * lines into blocks, feeds each block it hands on into a CRC-32, and writes the end line, with the
 * item count and that CRC, last. Parse checks the header, then the end line and the CRC, before it
 * reads any field, and it accepts only the number forms Format writes. ReadFile takes the bytes
 * from ReadBytes, which sorts failures into missing, damaged and unreadable, and then parses them.
 */
#include "MailboxRecord.h"

#include <cstdio>
#include <cstdlib>

#include "CException.h"
#include "CFile.h"
#include "CxCRC32.h"
#include "FailureCause.h"
#include "FileSystem.h"
#include "NoFollowScope.h"

namespace {

constexpr std::string_view kFirstLine = "VELMORA MAILBOX RECORD 1\n";

DWORD CrcOf(std::string_view bytes)
{
    CxCRC32 crc;
    if (!bytes.empty()) (void)crc.Update(bytes.data(), static_cast<DWORD>(bytes.size()));
    return crc.m_dwCrc;
}

// A number as Format writes it: decimal (or lowercase hexadecimal) digits
// without a leading zero, or exactly width hexadecimal digits, that fit in
// a DWORD; then the end of text, or one blank before more text. Any other
// form (03, +3, a blank too many) is none: what is read is what was written.
bool Number(std::string_view& text, DWORD& value, int base = 10, size_t width = 0)
{
    size_t n = 0;
    unsigned long long v = 0;
    // Ten characters at most: enough for any DWORD in decimal, so an eleventh digit fails the
    // blank test below.
    while (n < text.size() && n < 10) {
        const char c = text[n];
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else break;
        v = v * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        ++n;
    }
    if (n == 0 || v > 0xFFFFFFFFull) return false;
    // With width, exactly that many digits are needed, zeros included (the CRC); without it, "0"
    // passes and "03" fails.
    if (width ? n != width : n > 1 && text[0] == '0') return false;
    // Example: "12 7" gives 12 and leaves "7"; "12 " and "12x" fail. On failure, value and text
    // are untouched.
    if (n < text.size() && (text[n] != ' ' || n + 1 == text.size())) return false;
    value = static_cast<DWORD>(v);
    text.remove_prefix(n < text.size() ? n + 1 : n);
    return true;
}

// An item file's name: a plain name of the folder, no blank or control
// character at its ends, nothing that leaves the folder.
bool PlainName(std::string_view name)
{
    // Bytes 0x80 and above pass, as do blanks inside the name.
    if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == '\\' || c == '/' || c == ':') return false;
    return true;
}

}  // namespace

std::string MailboxRecord::Format() const
{
    // Sized once: a large mailbox's record is not copied as it grows.
    size_t size = kFirstLine.size() + 64 + 11 * m_Waiting.size();
    // Upper estimates: 11 bytes per waiting id (a blank and ten digits) and 72 per item line
    // besides its name.
    for (const Item& item : m_Items) size += 72 + item.name.GetLength();
    std::string text;
    text.reserve(size);
    Format([&](std::string_view block) { text += block; });
    return text;
}

void MailboxRecord::Format(const std::function<void(std::string_view)>& write) const
{
    std::string block;
    block.reserve(kBlock);
    CxCRC32 crc;
    // Hands on what is gathered once the next line may not fit.
    auto flush = [&](size_t room) {
        // room is the most the next piece can add; the block goes out only when it would then pass
        // kBlock.
        if (block.size() + room <= kBlock) return;
        // The CRC takes exactly the bytes handed to write, that is, everything before the end
        // line.
        if (!block.empty()) (void)crc.Update(block.data(), static_cast<DWORD>(block.size()));
        write(block);
        block.clear();
    };
    block += kFirstLine;
    block += "next " + std::to_string(m_NextId) + "\nwaiting";
    for (const DWORD id : m_Waiting) {
        flush(16);
        block += ' ';
        block += std::to_string(id);
    }
    block += '\n';
    char line[96];
    for (const Item& item : m_Items) {
        // The fields take up to 95 bytes, followed by the name and its newline.
        flush(sizeof line + 1 + static_cast<size_t>(item.name.GetLength()));
        std::snprintf(line, sizeof line, "%lu %u %c %x %lu %lu %lu ", static_cast<unsigned long>(item.id),
                      static_cast<unsigned>(item.level), item.kind, static_cast<unsigned>(item.attributes),
                      static_cast<unsigned long>(item.sourceId), static_cast<unsigned long>(item.date),
                      static_cast<unsigned long>(item.secondTime));
        block += line;
        block.append(item.name.str());
        block += '\n';
    }
    // A room of kBlock forces out the rest; the block is never empty here, since it holds at least
    // the waiting line's newline.
    flush(kBlock);
    // The end line bypasses the CRC, and the CRC is zero-padded to the eight digits Parse demands.
    std::snprintf(line, sizeof line, "end %zu %08lx\n", m_Items.size(), static_cast<unsigned long>(crc.m_dwCrc));
    write(line);
}

bool MailboxRecord::Parse(std::string_view bytes, std::string& why)
{
    // Every failure below leaves both lists empty; m_NextId keeps whatever was read.
    m_Items.clear();
    m_Waiting.clear();
    m_NextId = 1;
    if (bytes.substr(0, kFirstLine.size()) != kFirstLine) {
        why = "not a mailbox record";
        return false;
    }
    // The last line: "end COUNT CRC".
    if (bytes.empty() || bytes.back() != '\n') {
        why = "it ends early (truncated or damaged)";
        return false;
    }
    // Searching from before the final newline finds the end of the previous line. A file holding
    // only the first line yields 0 and then fails the "end " test.
    const size_t lastStart = bytes.rfind('\n', bytes.size() - 2) + 1;
    std::string_view last = bytes.substr(lastStart, bytes.size() - 1 - lastStart);
    DWORD count = 0, crc = 0;
    // Example: "end 2 0a1b2c3d" gives count 2; anything after the eight hex digits fails.
    if (last.substr(0, 4) != "end " || (last.remove_prefix(4), !Number(last, count)) || !Number(last, crc, 16, 8) ||
        !last.empty()) {
        why = "it ends early (truncated or damaged)";
        return false;
    }
    // Checked before any field is read.
    if (CrcOf(bytes.substr(0, lastStart)) != crc) {
        why = "its check sum does not match (damaged)";
        return false;
    }
    std::string_view body = bytes.substr(kFirstLine.size(), lastStart - kFirstLine.size());
    auto nextLine = [&body](std::string_view& line) {
        const size_t end = body.find('\n');
        if (end == std::string_view::npos) return false;
        line = body.substr(0, end);
        body.remove_prefix(end + 1);
        return true;
    };
    std::string_view line;
    if (!nextLine(line) || line.substr(0, 5) != "next " || (line.remove_prefix(5), !Number(line, m_NextId)) ||
        !line.empty()) {
        why = "no next id";
        return false;
    }
    if (!nextLine(line) || line.substr(0, 7) != "waiting") {
        why = "no list of the items waiting";
        return false;
    }
    line.remove_prefix(7);
    // "waiting" is followed either by nothing or by one blank and ids; a lone trailing blank
    // fails.
    if (!line.empty() && (line.front() != ' ' || line.size() == 1)) {
        why = "no list of the items waiting";
        return false;
    }
    if (!line.empty()) line.remove_prefix(1);
    while (!line.empty()) {
        DWORD id = 0;
        // More waiting ids than items counts as damage: with count 2, a third id fails.
        if (!Number(line, id) || m_Waiting.size() >= count) {
            why = "no list of the items waiting";
            m_Waiting.clear();
            return false;
        }
        m_Waiting.push_back(id);
    }
    while (nextLine(line)) {
        Item item;
        DWORD level = 0, attributes = 0;
        // Number consumed the blank after level, so line[0] is the kind; a blank and more text
        // must follow it.
        bool ok = Number(line, item.id) && Number(line, level) && level <= 255 && line.size() > 2 && line[1] == ' ';
        if (ok) {
            item.kind = line[0];
            ok = item.kind == kWaiting || item.kind == kSent || item.kind == kReceived || item.kind == kUnknown;
            line.remove_prefix(2);
        }
        ok = ok && Number(line, attributes, 16) && attributes <= 0xFFFF && Number(line, item.sourceId) &&
             Number(line, item.date) && Number(line, item.secondTime) && PlainName(line);
        if (!ok) {
            why = "line " + std::to_string(m_Items.size() + 4) + " is no item's line";
            m_Items.clear();
            m_Waiting.clear();
            return false;
        }
        item.level = static_cast<BYTE>(level);
        item.attributes = static_cast<WORD>(attributes);
        // The rest of the line, inner blanks included, is the name.
        item.name = CString(std::string(line));
        m_Items.push_back(std::move(item));
    }
    if (m_Items.size() != count) {
        why = "it lists " + std::to_string(m_Items.size()) + " items, not " + std::to_string(count);
        m_Items.clear();
        m_Waiting.clear();
        return false;
    }
    return true;
}

MailboxRecord::Read MailboxRecord::ReadFile(const CString& path, std::string& why)
{
    std::string bytes;
    const Read read = ReadBytes(path, kLimit, "a mailbox record", bytes, why);
    if (read != Read::whole) return read;
    // Bytes that do not parse make the record damaged, not unreadable.
    return Parse(bytes, why) ? Read::whole : Read::damaged;
}

MailboxRecord::Read MailboxRecord::ReadBytes(const CString& path, size_t limit, const char* what, std::string& bytes,
                                             std::string& why)
{
    bytes.clear();
    try {
        CFile file;
        BOOL opened;
        {
            const NoFollowScope noLinks;
            opened = file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary | CFile::modeRegularOnly);
        }
        if (!opened) {
            const DWORD error = ::GetLastError();
            why = DescribeSystemError(error);
            // Only a missing file or path counts as missing; other failures go on to the status
            // check.
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return Read::missing;
            // A link or a folder in its place is no record.
            FileInfo status;
            if (GetFileStatus(path, status) && (status.link || (status.attributes & FILE_ATTRIBUTE_DIRECTORY))) {
                why = status.link ? "it is a symbolic link, which a mailbox file never is" : "it is a folder, not a file";
                return Read::damaged;
            }
            return Read::unreadable;
        }
        const ULONGLONG length = file.GetLength();
        if (length > limit) {
            why = "larger than " + std::string(what) + " can be (" + std::to_string(length) + " bytes, " +
                  std::to_string(limit >> 20) + " MiB at most)";
            return Read::damaged;
        }
        bytes.resize(static_cast<size_t>(length));
        size_t got = 0;
        // If the file proves shorter than its length, the bytes read so far are kept for Parse to
        // judge.
        while (got < bytes.size()) {
            const UINT n = file.Read(bytes.data() + got, static_cast<UINT>(bytes.size() - got));
            if (n == 0) break;
            got += n;
        }
        bytes.resize(got);
    } catch (const CException& e) {
        SetFailureCause(e, path);
        why = GetFailureCause().reason;
        return Read::unreadable;
    }
    return Read::whole;
}
