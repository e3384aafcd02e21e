/*
 * Implements the typed accessors of a handed-out recordset on the layer recordset. A read resolves
 * the column (by name through Ordinal, or by position), takes the current row's value through
 * Collect, converts it with As to the accessor's variant type and extracts it. A write wraps the
 * value in a variant and passes it through Put to PutCollect. Failures found here are thrown as
 * CDbError: from Recordset when no layer recordset is held, from a conversion the variant refuses,
 * or from a date that does not fit. Unsigned types travel as the bits of the signed variant type
 * of the same width.
 */
#include "CAdoRecordset.h"

#include <iterator>
#include <string>
#include <string_view>

#include "CDbError.h"
#include "CodePage.h"

namespace {

// The value as the accessor's type: unchanged when it has it, else converted.
CDbVariant As(const CDbVariant& value, WORD type)
{
    // A value that already has the type comes back as a copy, with no ChangeType call.
    if (value.Type() == type) return value;
    CDbVariant converted;
    // ChangeType reports failure as a negative HRESULT, which is thrown as a CDbError, for
    // instance for a NULL or for letters read as a number.
    const HRESULT hr = value.ChangeType(type, &converted);
    if (hr < 0) throw CDbError(hr);
    return converted;
}

// The value as text into *out, up to its first NUL (CxWString stops there).
void ReadText(const CDbVariant& value, CxWString* out)
{
    // Text values are used directly, and other types are converted to DBVT_BSTR first. Assigning
    // through c_str stops at the first NUL, so a value holding "ab", a NUL and "cd" reads as "ab".
    if (value.Type() == DBVT_BSTR) *out = value.GetText().c_str();
    else *out = As(value, DBVT_BSTR).GetText().c_str();
}

// Splits the time into local calendar fields. tm_year counts from 1900 and tm_mon from 0, so 1900
// and 1 are added to them.
CDbVariant DateOf(const CTime& time)
{
    std::tm local{};
    // A time the local calendar cannot express throws DB_E_OVERFLOW before any part is built.
    if (!time.GetLocalTm(&local)) throw CDbError(DB_E_OVERFLOW);
    DbDateParts parts;
    parts.year = local.tm_year + 1900;
    parts.month = local.tm_mon + 1;
    parts.day = local.tm_mday;
    parts.hour = local.tm_hour;
    parts.minute = local.tm_min;
    parts.second = local.tm_sec;
    double date = 0;
    // Parts outside the range of a date number also throw DB_E_OVERFLOW.
    if (!DbDateFromParts(parts, &date)) throw CDbError(DB_E_OVERFLOW);
    return CDbVariant::Date(date);
}

// A date value into *out; any other value leaves it.
void ReadDate(const CDbVariant& value, CTime* out)
{
    // Only a date-typed value is taken. A NULL or a text value leaves *out unchanged and does not
    // throw.
    if (value.Type() != DBVT_DATE) return;
    DbDateParts parts;
    // A date number that does not split into parts throws DB_E_OVERFLOW, and *out is not touched.
    if (!DbDateToParts(value.GetDate(), &parts)) throw CDbError(DB_E_OVERFLOW);
    *out = CTime(parts.year, parts.month, parts.day, parts.hour, parts.minute, parts.second, -1);
}

}  // namespace

CAdoRecordset::CAdoRecordset() = default;
CAdoRecordset::~CAdoRecordset() = default;

// Every accessor passes through here, so a holder without a layer recordset throws DB_E_POINTER
// before anything else happens.
CDbRecordset& CAdoRecordset::Recordset() const
{
    if (!m_pRecordset) throw CDbError(DB_E_POINTER);
    return *m_pRecordset;
}

LONG CAdoRecordset::Ordinal(const char* name) const
{
    // The recordset is checked before the name, so a missing recordset throws the pointer error
    // even when name is null.
    CDbRecordset& recordset = Recordset();
    if (!name) throw CDbError(DB_E_ITEMNOTFOUND);
    // An ASCII name is its own UTF-16 text: compared as it stands.
    char16_t ascii[64];
    size_t n = 0;
    // Copies at most 64 characters, while each byte is below 0x80, widening each byte unchanged to
    // char16_t.
    for (; n < std::size(ascii) && name[n] && static_cast<unsigned char>(name[n]) < 0x80; ++n) ascii[n] = name[n];
    // The widened copy is used only when the terminator was reached inside the buffer. "f_IdTable"
    // (9 characters) takes this path.
    if (n < std::size(ascii) && !name[n]) return recordset.ColumnOrdinal(std::u16string_view(ascii, n));
    // A name with a byte of 0x80 or above, or with 64 or more characters, is converted from the
    // ANSI code page instead.
    const CxWString column(name, CP_ACP);
    return recordset.ColumnOrdinal(column.GetString());
}

const CDbVariant& CAdoRecordset::Collect(const char* name) const { return Recordset().Value(Ordinal(name)); }

const CDbVariant& CAdoRecordset::Collect(LONG position) const { return Recordset().Value(position); }

void CAdoRecordset::Put(const char* name, const CDbVariant& value) { Recordset().PutCollect(Ordinal(name), value); }

void CAdoRecordset::Put(LONG position, const CDbVariant& value) { Recordset().PutCollect(position, value); }

// Text.
void CAdoRecordset::GetField(const char* name, CxWString* value) const
{
    // The output is emptied before the read, so a read that throws leaves empty text.
    value->Empty();
    ReadText(Collect(name), value);
}
void CAdoRecordset::GetField(LONG position, CxWString* value) const
{
    value->Empty();
    ReadText(Collect(position), value);
}
void CAdoRecordset::SetField(const char* name, const CxWString& value)
{
    Put(name, CDbVariant::Text(value.GetString()));
}
void CAdoRecordset::SetField(LONG position, const CxWString& value)
{
    Put(position, CDbVariant::Text(value.GetString()));
}
void CAdoRecordset::GetField(const char* name, CString* value) const
{
    value->Empty();
    CxWString text;
    ReadText(Collect(name), &text);
    *value = text.ToMultiByte(1252);
}
void CAdoRecordset::SetField(LONG position, const CString& value)
{
    // The CString's bytes are taken as code page 1252 and widened before they are written.
    const CxWString text(value.c_str(), 1252);
    Put(position, CDbVariant::Text(text.GetString()));
}

// 32-bit integers.
void CAdoRecordset::GetField(const char* name, std::int32_t* value) const { *value = As(Collect(name), DBVT_I4).GetI4(); }
// By position the read works the same as by name: the column's value is converted to DBVT_I4, then
// extracted.
void CAdoRecordset::GetField(LONG position, std::int32_t* value) const { *value = As(Collect(position), DBVT_I4).GetI4(); }
void CAdoRecordset::SetField(const char* name, std::int32_t value) { Put(name, CDbVariant::I4(value)); }
void CAdoRecordset::SetField(LONG position, std::int32_t value) { Put(position, CDbVariant::I4(value)); }
// Reads the signed 32-bit value and reinterprets its bits: -1 reads as 4294967295.
void CAdoRecordset::GetField(const char* name, std::uint32_t* value) const
{
    *value = static_cast<std::uint32_t>(As(Collect(name), DBVT_I4).GetI4());
}
void CAdoRecordset::GetField(LONG position, std::uint32_t* value) const
{
    *value = static_cast<std::uint32_t>(As(Collect(position), DBVT_I4).GetI4());
}
void CAdoRecordset::SetField(const char* name, std::uint32_t value)
{
    // Values above 2147483647 are stored as the same bits, negative: 4294967295 is stored as -1.
    Put(name, CDbVariant::I4(static_cast<std::int32_t>(value)));
}
void CAdoRecordset::SetField(LONG position, std::uint32_t value)
{
    Put(position, CDbVariant::I4(static_cast<std::int32_t>(value)));
}

// 16-bit integers.
void CAdoRecordset::GetField(const char* name, std::int16_t* value) const { *value = As(Collect(name), DBVT_I2).GetI2(); }
void CAdoRecordset::GetField(LONG position, std::int16_t* value) const { *value = As(Collect(position), DBVT_I2).GetI2(); }
void CAdoRecordset::SetField(const char* name, std::int16_t value) { Put(name, CDbVariant::I2(value)); }
void CAdoRecordset::SetField(LONG position, std::int16_t value) { Put(position, CDbVariant::I2(value)); }
// The 16-bit counterpart: a stored -1 reads as 65535.
void CAdoRecordset::GetField(const char* name, std::uint16_t* value) const
{
    *value = static_cast<std::uint16_t>(As(Collect(name), DBVT_I2).GetI2());
}
void CAdoRecordset::GetField(LONG position, std::uint16_t* value) const
{
    *value = static_cast<std::uint16_t>(As(Collect(position), DBVT_I2).GetI2());
}
void CAdoRecordset::SetField(const char* name, std::uint16_t value)
{
    // 65535 is stored as -1, with the same bits.
    Put(name, CDbVariant::I2(static_cast<std::int16_t>(value)));
}
void CAdoRecordset::SetField(LONG position, std::uint16_t value)
{
    Put(position, CDbVariant::I2(static_cast<std::int16_t>(value)));
}

// Bytes.
void CAdoRecordset::GetField(const char* name, BYTE* value) const { *value = As(Collect(name), DBVT_UI1).GetUI1(); }
// The value goes through DBVT_UI1, so a stored 300 fails the conversion and throws.
void CAdoRecordset::GetField(LONG position, BYTE* value) const { *value = As(Collect(position), DBVT_UI1).GetUI1(); }
void CAdoRecordset::SetField(const char* name, BYTE value) { Put(name, CDbVariant::UI1(value)); }
void CAdoRecordset::SetField(LONG position, BYTE value) { Put(position, CDbVariant::UI1(value)); }

// Reals.
void CAdoRecordset::GetField(const char* name, double* value) const { *value = As(Collect(name), DBVT_R8).GetR8(); }
void CAdoRecordset::GetField(LONG position, double* value) const { *value = As(Collect(position), DBVT_R8).GetR8(); }
void CAdoRecordset::SetField(const char* name, double value) { Put(name, CDbVariant::R8(value)); }
void CAdoRecordset::SetField(LONG position, double value) { Put(position, CDbVariant::R8(value)); }

// Booleans.
void CAdoRecordset::GetField(const char* name, bool* value) const { *value = As(Collect(name), DBVT_BOOL).GetBool(); }
// The value converts to DBVT_BOOL, and GetBool gives true for any value that is not 0.
void CAdoRecordset::GetField(LONG position, bool* value) const { *value = As(Collect(position), DBVT_BOOL).GetBool(); }
void CAdoRecordset::SetField(const char* name, bool value) { Put(name, CDbVariant::Bool(value)); }
void CAdoRecordset::SetField(LONG position, bool value) { Put(position, CDbVariant::Bool(value)); }

// Dates.
void CAdoRecordset::GetField(const char* name, CTime* value) const { ReadDate(Collect(name), value); }
void CAdoRecordset::GetField(LONG position, CTime* value) const { ReadDate(Collect(position), value); }
void CAdoRecordset::SetField(const char* name, const CTime& value) { Put(name, DateOf(value)); }
void CAdoRecordset::SetField(LONG position, const CTime& value) { Put(position, DateOf(value)); }
// Exposes DateOf, so a time bound to a "?" marker gets exactly the value SetField would write.
CDbVariant CAdoRecordset::DateValue(const CTime& time) { return DateOf(time); }

bool CAdoRecordset::Find(const WCHAR* criteria, bool forward, LONG skip)
{
    CDbRecordset& recordset = Recordset();
    // Each search starts from the first row whatever the current position, and skip counts from
    // there.
    recordset.MoveFirst();
    // A null criteria is passed on as empty text.
    recordset.Find(criteria ? criteria : u"", skip, forward ? DB_SEARCH_FORWARD : DB_SEARCH_BACKWARD);
    // Success is judged by position alone: a recordset left at BOF or EOF counts as no match.
    return !recordset.IsBOF() && !recordset.IsEOF();
}
