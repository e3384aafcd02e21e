// The mailbox's own record of its items, Mailbox.rec beside Mailbox.inv:
// for each item file, in the index's order, its id, level, attributes,
// source id and where it came from (written here and waiting, written here
// and sent, received). Only this program writes it, always before the index,
// so a rebuilt index takes the origin of an item from here and never from a
// field of the item, which its sender writes. A text file:
//   VELMORA MAILBOX RECORD 1
//   next ID
//   waiting ID...                            (the ids waiting to be sent, in order)
//   ID LEVEL KIND ATTRIBUTES SOURCE DATE SECOND NAME   (KIND: w, s, r or u;
//                                                      times as stored, 32-bit)
//   end COUNT CRC
// where CRC is the CRC-32 of every byte before the "end" line, in 8 hex
// digits. Numbers stand as Format writes them (no leading zero, no sign, one
// blank between fields): a record in any other form is read as damaged.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "CString.h"
#include "Types.h"

class MailboxRecord {
public:
    // Larger files are damaged: a line is well below 100 bytes.
    static constexpr size_t kLimit = 64u << 20;

    // Where an item came from.
    static constexpr char kWaiting = 'w';   // written here, waiting to be sent
    static constexpr char kSent = 's';      // written here and sent
    static constexpr char kReceived = 'r';  // came from outside
    static constexpr char kUnknown = 'u';   // listed before the mailbox kept a record
    struct Item {
        DWORD id = 0;
        BYTE level = 0;
        char kind = kUnknown;
        WORD attributes = 0;
        DWORD sourceId = 0;
        DWORD date = 0;
        DWORD secondTime = 0;
        CString name;
    };

    DWORD m_NextId = 1;
    std::vector<DWORD> m_Waiting;
    std::vector<Item> m_Items;

    // The file's bytes.
    std::string Format() const;
    // The same bytes, handed to write in blocks of about kBlock bytes: a
    // large record is written without being held whole.
    static constexpr size_t kBlock = 64 * 1024;
    void Format(const std::function<void(std::string_view)>& write) const;
    // Reads bytes written by Format; false with why (in words) when they are
    // not a whole record.
    [[nodiscard]] bool Parse(std::string_view bytes, std::string& why);
    // How a read of the file went: a missing or damaged record is one to do
    // without; one that cannot be read is a failure of this computer.
    enum class Read { whole, missing, damaged, unreadable };
    // Reads the file at path (Windows-style); with why when not whole.
    [[nodiscard]] Read ReadFile(const CString& path, std::string& why);
    // The bytes of a small file of the mailbox folder at path, of at most
    // limit bytes (what, as the message names the file: "a mailbox record"):
    // whole when read; missing; damaged when a link, a folder or too large;
    // unreadable when the read failed. why says which.
    [[nodiscard]] static Read ReadBytes(const CString& path, size_t limit, const char* what, std::string& bytes,
                                        std::string& why);
    // The same, true only when whole.
    [[nodiscard]] bool Load(const CString& path, std::string& why) { return ReadFile(path, why) == Read::whole; }
};
