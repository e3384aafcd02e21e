#include "EvtBase.h"

#include <map>
#include <memory>
#include <new>
#include <vector>

#include "CMemFile.h"

namespace Evt {

namespace {

// The factory map, built on first use: the classes register while the library
// loads, before any caller can reach it, and it is only read afterwards.
std::map<WORD, Base::Factory>& Factories()
{
    static std::map<WORD, Base::Factory> factories;
    return factories;
}

// Reads and drops count bytes.
void Skip(CArchive& ar, ULONGLONG count)
{
    unsigned char chunk[4096];
    while (count > 0) {
        const UINT n = count < sizeof chunk ? static_cast<UINT>(count) : static_cast<UINT>(sizeof chunk);
        ar.ReadExact(chunk, n);
        count -= n;
    }
}

}  // namespace

Base::Base() : _timestamp(CTime::GetCurrentTime()) {}

int Base::GetSize() const { return 4; }

CArchive& Base::Store(CArchive& ar) const
{
    ar << GetType();
    ar << static_cast<LONG>(GetSize());
    ar << _timestamp.ToStored32();
    return ar;
}

CArchive& Base::Load(CArchive& ar, int* remaining)
{
    *remaining -= 4;
    DWORD stored = 0;
    ar >> stored;
    _timestamp = CTime::FromStored32(stored);
    return ar;
}

Base::ParseResult Base::ParseWalk(const char** cursor)
{
    std::int32_t stored = 0;
    if (!cursor || !EvtVarBase::ScanValue(*cursor, stored)) return kParseFailed;
    _timestamp = CTime::FromStored32(static_cast<DWORD>(stored));
    return kParseDone;
}

namespace {

// What the last Parse of this thread did (a Base::ParseResult).
thread_local int t_lastParse = 0;

// True when a record end comes before the buffer's end.
bool HasRecordEnd(const char* p)
{
    while (*p != '\0' && *p != EvtVarBase::kRecordEnd) ++p;
    return *p == EvtVarBase::kRecordEnd;
}

// True when the text at p is the start of a number that the buffer's end cuts.
bool NumberCutByTheEnd(const char* p)
{
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '+' || *p == '-') ++p;
    while (*p >= '0' && *p <= '9') ++p;
    return *p == '\0';
}

}  // namespace

void Base::NoteParse(ParseResult result) { t_lastParse = result; }

bool Base::Parse(const char** cursor)
{
    const ParseResult result = ParseWalk(cursor);
    NoteParse(result);
    return result != kParseFailed;
}

CString Base::ToString(bool withClassName) const
{
    CString text;
    if (withClassName) text = CString(kClassName) + ":\n";
    // The C runtime's "%c" of the original platform, local time.
    text += "_timestamp = " + _timestamp.Format("%m/%d/%y %H:%M:%S") + "\n";
    return text;
}

Base& Base::Assign(const Base& other)
{
    _timestamp = other._timestamp;
    return *this;
}

bool Base::Register(WORD type, Factory factory)
{
    return factory && Factories().emplace(type, factory).second;
}

Base* Base::Create(WORD type)
{
    const auto& factories = Factories();
    const auto found = factories.find(type);
    if (found == factories.end()) return nullptr;
    try {
        return found->second();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

Base* Base::ReadFromArchive(CArchive& ar)
{
    try {
        WORD type = 0;
        LONG size = 0;
        ar >> type >> size;
        if (size < 4) {
            // Damaged: skip what the size names when it is there.
            if (size > 0 && ar.GetBytesLeft() >= static_cast<ULONGLONG>(size)) Skip(ar, static_cast<ULONGLONG>(size));
            return nullptr;
        }
        ar.CheckAvailable(static_cast<ULONGLONG>(size));
        std::unique_ptr<Base> event(Create(type));
        if (!event) {
            Skip(ar, static_cast<ULONGLONG>(size));
            return nullptr;
        }
        // The fields load from the payload alone: none reads past the record,
        // and the bytes of fields this class does not know are left behind.
        std::vector<BYTE> payload;
        ar.ReadGrowing(payload, static_cast<ULONGLONG>(size));
        CMemFile file(std::move(payload));
        CArchive in(&file, CArchive::load | CArchive::bNoFlushOnDelete);
        int remaining = size;
        event->Load(in, &remaining);
        if (remaining < 0) return nullptr;
        return event.release();
    } catch (const CException&) {
        return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

Base* Base::ReadFromText(const char** cursor)
{
    if (!cursor || !*cursor) return nullptr;
    const char* p = *cursor;
    std::int32_t type = 0;
    if (!EvtVarBase::ScanValue(p, type)) return nullptr;
    *cursor = p;
    std::unique_ptr<Base> event(Create(static_cast<WORD>(type)));
    if (event && !event->Parse(cursor)) return nullptr;
    // To the record's end.
    p = *cursor;
    while (*p != '\0' && *p != EvtVarBase::kRecordEnd) ++p;
    if (*p == EvtVarBase::kRecordEnd) ++p;
    *cursor = p;
    return event.release();
}

Base* Base::ReadWholeFromText(const char** cursor, std::string* why)
{
    std::string reason;
    Base* const event = [&]() -> Base* {
        if (!cursor || !*cursor) return nullptr;
        const char* p = *cursor;
        const bool ended = HasRecordEnd(p);
        const char* const cut = "it is cut short (the file ends inside it)";
        std::int32_t type = 0;
        if (!EvtVarBase::ScanValue(p, type)) {
            reason = ended || !NumberCutByTheEnd(p) ? "its type is not a number" : cut;
            return nullptr;
        }
        std::unique_ptr<Base> made(Create(static_cast<WORD>(type)));
        if (!made) {
            reason = "its type " + std::to_string(type) + " is not an event type";
            return nullptr;
        }
        t_lastParse = kParseFailed;
        made->Parse(&p);
        // Fields this class does not know may follow, up to the record's end.
        while (t_lastParse == kParseDone && *p != '\0' && *p != EvtVarBase::kRecordEnd) ++p;
        if (t_lastParse != kParseDone || *p != EvtVarBase::kRecordEnd) {
            if (!ended || *p == '\0') reason = cut;
            else if (t_lastParse == kParseFailed) reason = "its time is not a number";
            else
                reason = "it has fewer fields than an event of type " + std::to_string(type) +
                         ", or one that is not a number";
            return nullptr;
        }
        *cursor = p + 1;
        return made.release();
    }();
    if (why) *why = event ? std::string() : reason;
    return event;
}

}  // namespace Evt
