// The activity events: the base class Evt::Base with its virtual operations,
// the per-class field tables that drive them, the factory map keyed by type id
// and the readers of the binary and text records.
//
// Binary record: type id (16 bits), payload size (32 bits, signed), timestamp
// (32 bits, unsigned), then the fields, the base class's first. Text record:
// "type;timestamp;" then each field's text form, then 0x7F.
#pragma once

#include "Export.h"

#include <cstdint>
#include <string>

#include "CArchive.h"
#include "CString.h"
#include "CTime.h"
#include "EvtVarBase.h"
#include "EvtVarSimple.h"
#include "EvtVarString.h"
#include "EvtVarVecteur.h"
#include "Types.h"

namespace Evt {

class Base;

// One entry of a class's field table: the field of an event of that class, and
// its name (printed by the dump). An entry without field ends the table.
struct VELMORA_EXPORT FieldDesc {
    EvtVarBase& (*field)(Base& event);
    const char* name;
};

class VELMORA_EXPORT Base {
public:
    using Factory = Base* (*)();

    virtual ~Base() = default;
    // Payload size: 4 for the timestamp plus every field's size.
    virtual int GetSize() const;
    // The binary record: the type id and size of the most derived class, the
    // timestamp, then the fields.
    virtual CArchive& Store(CArchive& ar) const;
    // Reads the payload of a record whose header was read, counting *remaining
    // down: the timestamp, then the fields while the count is above 0.
    virtual CArchive& Load(CArchive& ar, int* remaining);
    // Reads the body of a text record at *cursor (the timestamp, then the
    // fields until one fails); false only when the timestamp does not read.
    virtual bool Parse(const char** cursor);
    virtual WORD GetType() const = 0;
    // The dump: the class name line when asked, the timestamp line, a line per field.
    virtual CString ToString(bool withClassName) const;
    // Copies the timestamp only.
    virtual Base& Assign(const Base& other);

    // A new event of the class registered under type, or null.
    static Base* Create(WORD type);
    // One binary record: the event, or null for an unregistered type id (whose
    // payload is skipped) and for a damaged record. The payload is read whole
    // before the fields load from it, so a record whose payload size is below 4,
    // beyond the bytes left or ends inside a field gives null without reading
    // past the record; the archive then stands at the record's end when its
    // bytes exist. The caller owns the event.
    static Base* ReadFromArchive(CArchive& ar);
    // One text record at *cursor: the event, or null. The cursor moves past
    // the record's 0x7F (or to the ending NUL); it does not move when the type
    // id does not read, and stays where the parse stopped when the timestamp
    // does not. The caller owns the event.
    static Base* ReadFromText(const char** cursor);
    // One text record at *cursor read whole, for a host that reads a recorded
    // activity: null, with the reason in why, for a type id or timestamp that
    // does not read, an unregistered type, a field that is missing or does not
    // read, and a record the buffer ends inside. The cursor then stays at the
    // record's start; else it moves past the record's 0x7F.
    static Base* ReadWholeFromText(const char** cursor, std::string* why);
    // Files a factory under its type id; the classes register when the
    // library loads. True when the id was free.
    static bool Register(WORD type, Factory factory);

    static constexpr const char* kClassName = "Evt::Base";

    CTime _timestamp;

protected:
    // The timestamp is now.
    Base();
    Base(const Base&) = default;
    Base& operator=(const Base&) = default;

    // Parse's walk: kParseFailed when the timestamp does not read, kParseStopped
    // when a field did not (the fields after it are left), kParseDone.
    enum ParseResult { kParseFailed, kParseStopped, kParseDone };
    ParseResult ParseWalk(const char** cursor);
    // What the last Parse of this thread did, for ReadWholeFromText.
    static void NoteParse(ParseResult result);
    static EvtVarBase& FieldOf(const FieldDesc& desc, const Base& event)
    {
        return desc.field(const_cast<Base&>(event));
    }
};

// The operations of a class written once as a walk over its field table: each
// runs its base class's part first, then visits Self::s_fields. Self declares
// kType, kClassName and s_fields; Parent is Base, DebutItem or ValidItem.
template <class Self, class Parent>
class Derived : public Parent {
public:
    using Parent::Assign;

    int GetSize() const override
    {
        int size = Parent::GetSize();
        for (const FieldDesc* d = Self::s_fields; d->field; ++d) size += this->FieldOf(*d, *this).GetSize();
        return size;
    }
    CArchive& Store(CArchive& ar) const override
    {
        Parent::Store(ar);
        for (const FieldDesc* d = Self::s_fields; d->field; ++d) this->FieldOf(*d, *this).Store(ar);
        return ar;
    }
    CArchive& Load(CArchive& ar, int* remaining) override
    {
        Parent::Load(ar, remaining);
        for (const FieldDesc* d = Self::s_fields; d->field && *remaining > 0; ++d) {
            EvtVarBase& field = this->FieldOf(*d, *this);
            field.Load(ar);
            *remaining -= field.GetSize();
        }
        return ar;
    }
    bool Parse(const char** cursor) override
    {
        const Base::ParseResult result = ParseWalk(cursor);
        Base::NoteParse(result);
        return result != Base::kParseFailed;
    }
    WORD GetType() const override { return Self::kType; }
    CString ToString(bool withClassName) const override
    {
        CString text;
        if (withClassName) text = CString(Self::kClassName) + ":\n";
        text += Parent::ToString(false);
        for (const FieldDesc* d = Self::s_fields; d->field; ++d)
            text += CString(d->name) + " = " + this->FieldOf(*d, *this).ToString();
        return text;
    }
    // Copies the timestamp and every field of another event of this class.
    virtual Self& Assign(const Self& other)
    {
        Parent::Assign(other);
        for (const FieldDesc* d = Self::s_fields; d->field; ++d)
            this->FieldOf(*d, *this).Assign(this->FieldOf(*d, other));
        return static_cast<Self&>(*this);
    }

    // A new event of this class with its defaults.
    static Base* Create() { return new Self(); }

protected:
    Derived() = default;
    Derived(const Derived&) = default;
    Derived& operator=(const Derived&) = default;

    Base::ParseResult ParseWalk(const char** cursor)
    {
        const Base::ParseResult result = Parent::ParseWalk(cursor);
        if (result != Base::kParseDone) return result;
        for (const FieldDesc* d = Self::s_fields; d->field; ++d) {
            if (!this->FieldOf(*d, *this).Parse(*cursor)) return Base::kParseStopped;
        }
        return Base::kParseDone;
    }
};

template <typename>
struct MemberOwner;
template <typename C, typename M>
struct MemberOwner<M C::*> {
    using type = C;
};

// The accessor of a field table entry: FieldAt<&Chrono::_tempsMin>.
template <auto Member>
EvtVarBase& FieldAt(Base& event)
{
    using Owner = typename MemberOwner<decltype(Member)>::type;
    return static_cast<Owner&>(event).*Member;
}

// Registers Cls's factory under its type id.
template <class Cls>
bool Register()
{
    return Base::Register(Cls::kType, &Cls::Create);
}

}  // namespace Evt
