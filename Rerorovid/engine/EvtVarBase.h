// Abstract field object of the activity events: one typed value of an event,
// with its binary form (through the archive), its text form (a value text
// ended by ";") and its dump text.
#pragma once

#include "Export.h"

#include <cstddef>
#include <cstdint>

#include "CArchive.h"
#include "CString.h"

class VELMORA_EXPORT EvtVarBase {
public:
    virtual ~EvtVarBase() = default;
    // Bytes that Store writes.
    virtual int GetSize() const = 0;
    virtual CArchive& Store(CArchive& ar) const = 0;
    // Replaces the value with the stored form read from the archive; the
    // archive's exceptions pass to the caller.
    virtual CArchive& Load(CArchive& ar) = 0;
    // Reads the text form at the cursor (a NUL-ended text); on success the
    // cursor stands after what was read, on failure it has not moved.
    virtual bool Parse(const char*& cursor) = 0;
    // Copies the value of another field object of the same class.
    virtual void Assign(const EvtVarBase& other) = 0;
    // The dump value followed by a line feed.
    virtual CString ToString() const = 0;

    // The separator after every value of a text record and the end of a record.
    static constexpr char kSeparator = ';';
    static constexpr char kRecordEnd = 0x7F;

    // Value texts: 1 to 20 characters before a ";" that stands among the first
    // 21 characters at the cursor (the search stops at a NUL or at 0x7F). The
    // number is read from the start of the value text in the C locale's syntax,
    // leading blanks skipped, what follows it ignored. On success the cursor
    // moves past the ";"; on failure it does not move.
    // A decimal integer ("%d"): its low 32 bits are kept.
    static bool ScanValue(const char*& cursor, std::int32_t& value);
    // A floating value ("%g"); beyond a float's range it reads as infinity or 0.
    static bool ScanValue(const char*& cursor, float& value);

    // The number of characters before the first NUL at text, counting no
    // further than max (nothing past the NUL is read).
    static std::size_t BoundedLength(const char* text, std::size_t max);

protected:
    EvtVarBase() = default;
    EvtVarBase(const EvtVarBase&) = default;
    EvtVarBase& operator=(const EvtVarBase&) = default;
};
