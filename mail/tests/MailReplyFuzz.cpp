// Any bytes from a mail server, split into receives as the first bytes say:
// the SMTP reply gatherer, the POP3 status and multi-line readers (a status
// line also read as the answer to UIDL) and the message reader must end each
// piece with a clear state and bounded memory.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CMailReplyReader.h"
#include "CPop3MessageReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const size_t step = 1 + data[0] % 64;  // bytes per receive
    const int mode = data[1] % 4;
    const char* bytes = reinterpret_cast<const char*>(data + 2);
    size -= 2;

    CMailReplyReader reader;
    CPop3MessageReader message(4096);
    bool started = false;
    for (size_t at = 0; at < size; at += step) {
        const size_t n = size - at < step ? size - at : step;
        if (mode == 3) {
            const CPop3MessageReader::Status s =
                started ? message.Append(bytes + at, n) : message.Start(std::string(bytes + at, n));
            started = true;
            if (s == CPop3MessageReader::Status::Complete) {
                const std::string text = message.TakeMessage();
                if (text.size() < 3 || text.compare(text.size() - 3, 3, ".\r\n") != 0) __builtin_trap();
                started = false;
            } else if (s == CPop3MessageReader::Status::TooLarge) {
                started = false;
            }
            continue;
        }
        reader.Append(bytes + at, n);
        for (;;) {
            CMailReplyReader::Status s;
            if (mode == 0) {
                int code = 0;
                std::vector<std::string> lines;
                s = reader.TakeSmtpReply(code, lines);
                if (s == CMailReplyReader::Status::Done && (code < -1 || code > 999 || lines.empty())) __builtin_trap();
            } else if (mode == 1) {
                std::string line;
                s = reader.TakeStatusLine(line);
                if (s == CMailReplyReader::Status::Done && line.size() + 2 > CMailReplyReader::kMaxLine) __builtin_trap();
                // As the answer to UIDL of message 1 or 7.
                std::string id;
                if (s == CMailReplyReader::Status::Done &&
                    (CMailReplyReader::ParseUniqueId(line, 1, id) || CMailReplyReader::ParseUniqueId(line, 7, id)) &&
                    (!CMailReplyReader::IsUniqueId(id) || line.find(id) == std::string::npos))
                    __builtin_trap();
            } else {
                std::vector<std::string> lines;
                s = reader.TakeDotLines(lines);
            }
            if (s != CMailReplyReader::Status::Done) break;
        }
        if (reader.GetPendingLength() > CMailReplyReader::kMaxLine + step) __builtin_trap();
    }
    return 0;
}
