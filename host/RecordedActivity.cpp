/*
 * Reads a recorded-activity file whole into a string, cuts it at the first zero byte, then parses
 * one event after another with Evt::Base::ReadWholeFromText until only whitespace is left. The
 * events array owns each parsed event. Clear deletes them at the start of every Read, on a parse
 * failure and in the destructor, so a failed Read leaves no events. Every failure comes back as
 * text that begins with shown.
 */
#include "RecordedActivity.h"

#include "CException.h"
#include "CFile.h"
#include "FailureCause.h"

RecordedActivity::~RecordedActivity() { Clear(); }

void RecordedActivity::Clear()
{
    // Each pointer is owned here, so it is deleted before RemoveAll drops it.
    for (INT_PTR i = 0; i < events.GetSize(); ++i) delete events[i];
    events.RemoveAll();
}

std::string RecordedActivity::Read(const CString& path, const std::string& shown)
{
    // Events from an earlier Read never mix with this one's.
    Clear();
    // A recorded activity is a few hundred bytes; far more is not one.
    constexpr ULONGLONG kLargest = 16 << 20;
    std::string text;
    CFile file;
    CFileException error;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary, &error)) {
        SetFailureCause(error, path);
        return shown + ": no recorded activity: " + GetFailureCause().reason;
    }
    try {
        const ULONGLONG length = file.GetLength();
        // Checked before the resize, so a huge file allocates nothing and the size_t cast cannot
        // truncate.
        if (length > kLargest) return shown + ": too large for a recorded activity (damaged)";
        text.resize(static_cast<size_t>(length));
        // Read may return fewer bytes than the length, and the string shrinks to what actually
        // arrived.
        text.resize(file.Read(text.data(), static_cast<UINT>(text.size())));
        file.Close();
    } catch (const CException& e) {
        SetFailureCause(e, path);
        return shown + ": cannot be read: " + GetFailureCause().reason;
    }
    // The records end at the first zero byte, as the engine's reader has it.
    text.resize(std::char_traits<char>::length(text.c_str()));
    const char* const start = text.c_str();
    const char* cursor = start;
    for (;;) {
        while (*cursor == ' ' || *cursor == '\t' || *cursor == '\r' || *cursor == '\n') ++cursor;
        // Reaching the end after whitespace means success, so an empty or blank file gives zero
        // events and "".
        if (!*cursor) return {};
        std::string why;
        // The offset is taken before the call advances cursor, so it points at the start of the
        // bad record.
        const size_t at = static_cast<size_t>(cursor - start);
        Evt::Base* event = Evt::Base::ReadWholeFromText(&cursor, &why);
        if (!event) {
            // The number is computed before Clear empties events: with two events read, a failing
            // third one is "event 3".
            const std::string number = std::to_string(events.GetSize() + 1);
            Clear();
            return shown + ": event " + number + " (from byte " + std::to_string(at) +
                   ") is not a recorded event (damaged): " + why;
        }
        events.Add(event);
    }
}
