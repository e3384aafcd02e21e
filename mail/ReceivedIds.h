// What a receive took from POP3 mailboxes, Mailbox.uidl beside Mailbox.inv:
// the server's unique id (UIDL) of each message stored whole in the mailbox
// while it may still be on its server (its deletion there failed, or the
// session ended before the server carried it out). A message whose id is
// listed is not stored again, only deleted. Only this program writes it,
// after the index that lists what the messages carried; other readers of
// the folder pass it by. A text file:
//   VELMORA POP3 RECEIVED 1
//   ID SOURCE          (the unique id, 1 to 70 characters 0x21 to 0x7E;
//                      the mailbox on its server as USER@HOST, no control
//                      character)
//   end COUNT CRC
// where CRC is the CRC-32 of every byte before the "end" line, in 8 hex
// digits. A file in any other form is read as damaged.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "CString.h"
#include "MailboxRecord.h"

class ReceivedIds {
public:
    // Larger files are damaged: a line is well below 1200 bytes.
    static constexpr size_t kLimit = 16u << 20;
    // A mailbox's name longer than this is none.
    static constexpr size_t kLongestSource = 1024;

    struct Entry {
        std::string id;
        std::string source;
        bool operator==(const Entry& other) const { return id == other.id && source == other.source; }
    };
    std::vector<Entry> m_Entries;

    static const char* FileName() { return "Mailbox.uidl"; }
    // Whether source may be written as a mailbox's name.
    static bool IsSource(std::string_view source);

    bool Has(const std::string& source, const std::string& id) const;
    // The file's bytes.
    std::string Format() const;
    // Reads bytes written by Format; false with why (in words) when they are
    // not a whole list.
    [[nodiscard]] bool Parse(std::string_view bytes, std::string& why);
    // Reads the file at path (Windows-style); with why when not whole.
    [[nodiscard]] MailboxRecord::Read ReadFile(const CString& path, std::string& why);
    // Writes the file at path whole (never through a link in its place);
    // false with the last error set.
    [[nodiscard]] bool Save(const CString& path) const;
};
