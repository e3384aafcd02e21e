// A recordset handed out by the database wrapper (CAdoDatabase): the holder
// of one layer recordset, with typed accessors on the columns of its current
// row, by name (8-bit, ANSI code page) or by 0-based position, and Find.
// Every accessor reports failure only by throwing CDbError: no recordset
// (0x80004003), an unknown column or no current row, a value that does not
// convert (a NULL, letters read as a number, 300 read as a byte). The output
// keeps what the accessor wrote before the failure: the empty text for the
// text types, the old value otherwise.
#pragma once

#include <cstdint>
#include <memory>

#include "CDbRecordset.h"
#include "CDbVariant.h"
#include "CString.h"
#include "CTime.h"
#include "CxWString.h"
#include "Types.h"

class CAdoRecordset {
public:
    CAdoRecordset();
    ~CAdoRecordset();
    CAdoRecordset(const CAdoRecordset&) = delete;
    CAdoRecordset& operator=(const CAdoRecordset&) = delete;

    // The layer's recordset; throws 0x80004003 when the holder has none.
    CDbRecordset& Recordset() const;

    // Text: UTF-16 up to the first NUL; the output is emptied first.
    void GetField(const char* name, CxWString* value) const;
    void GetField(LONG position, CxWString* value) const;
    void SetField(const char* name, const CxWString& value);
    void SetField(LONG position, const CxWString& value);
    // 8-bit text in code page 1252: read by name, written by position.
    void GetField(const char* name, CString* value) const;
    void SetField(LONG position, const CString& value);
    // Integers: the bits of the column's 32-bit (16-bit) integer.
    void GetField(const char* name, std::int32_t* value) const;
    void GetField(LONG position, std::int32_t* value) const;
    void SetField(const char* name, std::int32_t value);
    void SetField(LONG position, std::int32_t value);
    void GetField(const char* name, std::uint32_t* value) const;
    void GetField(LONG position, std::uint32_t* value) const;
    void SetField(const char* name, std::uint32_t value);
    void SetField(LONG position, std::uint32_t value);
    void GetField(const char* name, std::int16_t* value) const;
    void GetField(LONG position, std::int16_t* value) const;
    void SetField(const char* name, std::int16_t value);
    void SetField(LONG position, std::int16_t value);
    void GetField(const char* name, std::uint16_t* value) const;
    void GetField(LONG position, std::uint16_t* value) const;
    void SetField(const char* name, std::uint16_t value);
    void SetField(LONG position, std::uint16_t value);
    void GetField(const char* name, BYTE* value) const;
    void GetField(LONG position, BYTE* value) const;
    void SetField(const char* name, BYTE value);
    void SetField(LONG position, BYTE value);
    void GetField(const char* name, double* value) const;
    void GetField(LONG position, double* value) const;
    void SetField(const char* name, double value);
    void SetField(LONG position, double value);
    // Written -1 or 0; read true when not 0.
    void GetField(const char* name, bool* value) const;
    void GetField(LONG position, bool* value) const;
    void SetField(const char* name, bool value);
    void SetField(LONG position, bool value);
    // Local date and time. Reading takes only a date value: any other (a
    // NULL, a text) leaves the output as it was.
    void GetField(const char* name, CTime* value) const;
    void GetField(LONG position, CTime* value) const;
    void SetField(const char* name, const CTime& value);
    void SetField(LONG position, const CTime& value);
    // The value SetField writes for a time, to bind it to a "?" marker;
    // throws CDbError for a time no date column holds.
    static CDbVariant DateValue(const CTime& time);

    // From the first row, skipping `skip` rows, the first row in the
    // direction that meets the criteria; true when one was found.
    bool Find(const WCHAR* criteria, bool forward, LONG skip);

    std::unique_ptr<CDbRecordset> m_pRecordset;

private:
    // The column of the name (ANSI code page), ignoring case.
    LONG Ordinal(const char* name) const;
    // The current row's value, valid until the row moves or changes.
    const CDbVariant& Collect(const char* name) const;
    const CDbVariant& Collect(LONG position) const;
    void Put(const char* name, const CDbVariant& value);
    void Put(LONG position, const CDbVariant& value);
};
