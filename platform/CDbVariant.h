// The values of the database layer: the variant types the content database
// reads and writes, and the conversions between them.
#pragma once

#include "Export.h"

#include <string>

#include "Types.h"

// Variant types (the numbers are the system's own).
enum DbVarType : WORD {
    DBVT_EMPTY = 0,
    DBVT_NULL = 1,
    DBVT_I2 = 2,
    DBVT_I4 = 3,
    DBVT_R8 = 5,
    DBVT_DATE = 7,
    DBVT_BSTR = 8,
    DBVT_BOOL = 11,
    DBVT_UI1 = 17,
};

// Results of the layer's failures.
constexpr HRESULT DB_E_FAIL = HRESULT(0x80004005);           // unspecified
constexpr HRESULT DB_E_POINTER = HRESULT(0x80004003);        // no object
constexpr HRESULT DB_E_OUTOFMEMORY = HRESULT(0x8007000E);
constexpr HRESULT DB_E_TYPEMISMATCH = HRESULT(0x80020005);   // conversion impossible
constexpr HRESULT DB_E_OVERFLOW = HRESULT(0x8002000A);       // out of the target's range
constexpr HRESULT DB_E_SYNTAX = HRESULT(0x80040E14);         // SQLSTATE class 42
constexpr HRESULT DB_E_INTEGRITY = HRESULT(0x80040E2F);      // SQLSTATE class 23
constexpr HRESULT DB_E_ITEMNOTFOUND = HRESULT(0x800A0CC1);   // no such column
constexpr HRESULT DB_E_NOCURRENTRECORD = HRESULT(0x800A0BCD);  // BOF or EOF
constexpr HRESULT DB_E_READONLY = HRESULT(0x800A0CB3);       // the connection is read only
constexpr HRESULT DB_E_CLOSED = HRESULT(0x800A0E78);         // the connection or recordset is closed

// A date: days since 1899-12-30 with the time as the fraction, local time.
struct DbDateParts {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
// False when the parts are no valid date (month 13, day 0, ...).
VELMORA_EXPORT bool DbDateFromParts(const DbDateParts& parts, double* date);
// False when the date is out of the range of years 100 to 9999.
VELMORA_EXPORT bool DbDateToParts(double date, DbDateParts* parts);

class VELMORA_EXPORT CDbVariant {
public:
    CDbVariant() = default;  // empty
    static CDbVariant Null();
    static CDbVariant I2(std::int16_t v);
    static CDbVariant I4(std::int32_t v);
    static CDbVariant R8(double v);
    static CDbVariant Date(double v);
    static CDbVariant Text(std::u16string v);
    static CDbVariant Bool(bool v);  // stored as -1 or 0
    static CDbVariant UI1(BYTE v);

    WORD Type() const { return m_type; }
    bool IsNull() const { return m_type == DBVT_NULL; }
    // The value of the variant's own type (no conversion).
    std::int16_t GetI2() const { return static_cast<std::int16_t>(m_int); }
    std::int32_t GetI4() const { return static_cast<std::int32_t>(m_int); }
    BYTE GetUI1() const { return static_cast<BYTE>(m_int); }
    bool GetBool() const { return m_int != 0; }
    double GetR8() const { return m_real; }
    double GetDate() const { return m_real; }
    const std::u16string& GetText() const { return m_text; }

    // The value as type `type`, by the variant conversion rules: numbers
    // range-checked (DB_E_OVERFLOW), texts parsed as numbers or dates
    // (DB_E_TYPEMISMATCH when they are none), NULL converts to nothing
    // (DB_E_TYPEMISMATCH), empty to 0 or the empty text. *out is untouched on
    // failure.
    HRESULT ChangeType(WORD type, CDbVariant* out) const;

    bool operator==(const CDbVariant& other) const;

private:
    WORD m_type = DBVT_EMPTY;
    std::int64_t m_int = 0;
    double m_real = 0;
    std::u16string m_text;
};
