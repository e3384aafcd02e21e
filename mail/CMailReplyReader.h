// Gathers the replies of a mail server from the bytes received, however they
// are split: an SMTP reply is its CR LF lines up to the final "NNN " line, a
// POP3 reply is its status line, a POP3 multi-line answer ends with a line
// holding one dot. Bytes after a reply stay for the next one.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class CMailReplyReader {
public:
    // A reply line (its CR LF included) may hold this many bytes.
    static constexpr size_t kMaxLine = 1000;
    // A whole reply (all its lines) may hold this many bytes.
    static constexpr size_t kMaxReply = 64 * 1024;
    // and this many lines.
    static constexpr size_t kMaxLines = 512;

    enum class Status {
        More,    // not complete: receive more
        Done,    // a reply was taken
        Broken,  // a line too long, a lone LF, a reply too large or too long: a receive error
    };

    void Append(const char* data, size_t length);
    // Forgets every byte received (the start of TLS drops what came before).
    void Clear();
    size_t GetPendingLength() const { return m_pending.size() - m_start; }
    // The bytes received and not yet taken; they are no longer pending.
    std::string TakePending();

    // SMTP: Done with the code of the final line (-1 when a line does not
    // begin with three digits followed by a blank, a "-" or its end) and the
    // lines' texts after their codes, one per line.
    Status TakeSmtpReply(int& code, std::vector<std::string>& lines);
    // POP3: one status line, without its CR LF.
    Status TakeStatusLine(std::string& line);
    // POP3 multi-line answer after its status line: the lines up to the one
    // that holds a single dot, each un-stuffed, without CR LF.
    Status TakeDotLines(std::vector<std::string>& lines);

    // POP3: the unique id of message number in the status line of its UIDL
    // ("+OK 3 id", RFC 1939: 1 to 70 characters 0x21 to 0x7E); false for any
    // other line.
    static bool ParseUniqueId(const std::string& line, unsigned number, std::string& id);
    static bool IsUniqueId(const std::string& id);

private:
    // The next CR LF line from m_start (CR LF not included): Done, More or Broken.
    Status NextLine(std::string& line);
    void Compact();

    std::string m_pending;
    size_t m_start = 0;  // first byte not taken
    size_t m_scan = 0;   // bytes from m_start already searched for the line end
    size_t m_replyBytes = 0;  // of the reply being gathered
    bool m_inReply = false;
    int m_replyCode = 0;
    std::vector<std::string> m_replyLines;
};
