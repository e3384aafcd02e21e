// The variant conversions of the database layer.
#include <gtest/gtest.h>

#include <cmath>

#include "DbTestSupport.h"

namespace {

// Each case converts from to the type to into out and compares the HRESULT; on success the two
// variants are compared through Show, so type and value must both match (R8 to 17 digits), and on
// failure out must still hold the text it was given.
TEST(DbVariant, ChangeTypeFollowsTheVariantRules)
{
    // expected is read only when result is S_OK; the failing cases leave it as {}.
    struct Case {
        const char* name;
        CDbVariant from;
        WORD to;
        HRESULT result;
        CDbVariant expected;
    };
    // A Bool reads as -1 when true, so "true as I4" gives -1 and "true as UI1" overflows, since -1
    // lies outside 0..255. Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, -2.5 gives
    // -2. Other fractions round to nearest: 254.6 gives 255.
    const Case cases[] = {
        // An integer column holding 42 through each accessor's type.
        {"42 as I4", CDbVariant::I4(42), DBVT_I4, S_OK, CDbVariant::I4(42)},
        {"42 as I2", CDbVariant::I4(42), DBVT_I2, S_OK, CDbVariant::I2(42)},
        {"42 as UI1", CDbVariant::I4(42), DBVT_UI1, S_OK, CDbVariant::UI1(42)},
        {"42 as R8", CDbVariant::I4(42), DBVT_R8, S_OK, CDbVariant::R8(42.0)},
        {"42 as BOOL", CDbVariant::I4(42), DBVT_BOOL, S_OK, CDbVariant::Bool(true)},
        {"0 as BOOL", CDbVariant::I4(0), DBVT_BOOL, S_OK, CDbVariant::Bool(false)},
        {"42 as text", CDbVariant::I4(42), DBVT_BSTR, S_OK, CDbVariant::Text(u"42")},
        // Ranges.
        {"300 as UI1", CDbVariant::I4(300), DBVT_UI1, DB_E_OVERFLOW, {}},
        {"-1 as UI1", CDbVariant::I4(-1), DBVT_UI1, DB_E_OVERFLOW, {}},
        {"255 as UI1", CDbVariant::I4(255), DBVT_UI1, S_OK, CDbVariant::UI1(255)},
        {"32768 as I2", CDbVariant::I4(32768), DBVT_I2, DB_E_OVERFLOW, {}},
        {"-32768 as I2", CDbVariant::I4(-32768), DBVT_I2, S_OK, CDbVariant::I2(-32768)},
        {"2^31 as I4", CDbVariant::R8(2147483648.0), DBVT_I4, DB_E_OVERFLOW, {}},
        {"1e300 as I4", CDbVariant::R8(1e300), DBVT_I4, DB_E_OVERFLOW, {}},
        {"NaN as I4", CDbVariant::R8(std::nan("")), DBVT_I4, DB_E_OVERFLOW, {}},
        {"true as UI1", CDbVariant::Bool(true), DBVT_UI1, DB_E_OVERFLOW, {}},
        {"true as I4", CDbVariant::Bool(true), DBVT_I4, S_OK, CDbVariant::I4(-1)},
        {"true as I2", CDbVariant::Bool(true), DBVT_I2, S_OK, CDbVariant::I2(-1)},
        // Halves round to even.
        {"2.5 as I4", CDbVariant::R8(2.5), DBVT_I4, S_OK, CDbVariant::I4(2)},
        {"3.5 as I4", CDbVariant::R8(3.5), DBVT_I4, S_OK, CDbVariant::I4(4)},
        {"-2.5 as I2", CDbVariant::R8(-2.5), DBVT_I2, S_OK, CDbVariant::I2(-2)},
        {"254.6 as UI1", CDbVariant::R8(254.6), DBVT_UI1, S_OK, CDbVariant::UI1(255)},
        // Texts read as numbers.
        {"'12' as I4", CDbVariant::Text(u"12"), DBVT_I4, S_OK, CDbVariant::I4(12)},
        {"' -12 ' as I2", CDbVariant::Text(u" -12 "), DBVT_I2, S_OK, CDbVariant::I2(-12)},
        {"'1,234' as I4", CDbVariant::Text(u"1,234"), DBVT_I4, S_OK, CDbVariant::I4(1234)},
        {"'1.5e2' as R8", CDbVariant::Text(u"1.5e2"), DBVT_R8, S_OK, CDbVariant::R8(150)},
        {"'007' as I4", CDbVariant::Text(u"007"), DBVT_I4, S_OK, CDbVariant::I4(7)},
        {"'300' as UI1", CDbVariant::Text(u"300"), DBVT_UI1, DB_E_OVERFLOW, {}},
        {"'1e999' as R8", CDbVariant::Text(u"1e999"), DBVT_R8, DB_E_OVERFLOW, {}},
        {"'1e-999' as R8", CDbVariant::Text(u"1e-999"), DBVT_R8, S_OK, CDbVariant::R8(0)},
        {"'abc' as I4", CDbVariant::Text(u"abc"), DBVT_I4, DB_E_TYPEMISMATCH, {}},
        {"'12abc' as I4", CDbVariant::Text(u"12abc"), DBVT_I4, DB_E_TYPEMISMATCH, {}},
        {"'' as I4", CDbVariant::Text(u""), DBVT_I4, DB_E_TYPEMISMATCH, {}},
        {"'.' as R8", CDbVariant::Text(u"."), DBVT_R8, DB_E_TYPEMISMATCH, {}},
        {"'1e' as R8", CDbVariant::Text(u"1e"), DBVT_R8, DB_E_TYPEMISMATCH, {}},
        {"',1' as I4", CDbVariant::Text(u",1"), DBVT_I4, DB_E_TYPEMISMATCH, {}},
        {"'True' as BOOL", CDbVariant::Text(u"True"), DBVT_BOOL, S_OK, CDbVariant::Bool(true)},
        {"'false' as BOOL", CDbVariant::Text(u"false"), DBVT_BOOL, S_OK, CDbVariant::Bool(false)},
        {"'0' as BOOL", CDbVariant::Text(u"0"), DBVT_BOOL, S_OK, CDbVariant::Bool(false)},
        {"'yes' as BOOL", CDbVariant::Text(u"yes"), DBVT_BOOL, DB_E_TYPEMISMATCH, {}},
        // NULL converts to nothing; empty to 0 or the empty text.
        {"NULL as I4", CDbVariant::Null(), DBVT_I4, DB_E_TYPEMISMATCH, {}},
        {"NULL as text", CDbVariant::Null(), DBVT_BSTR, DB_E_TYPEMISMATCH, {}},
        {"NULL as date", CDbVariant::Null(), DBVT_DATE, DB_E_TYPEMISMATCH, {}},
        {"NULL as bool", CDbVariant::Null(), DBVT_BOOL, DB_E_TYPEMISMATCH, {}},
        {"empty as I4", CDbVariant(), DBVT_I4, S_OK, CDbVariant::I4(0)},
        {"empty as text", CDbVariant(), DBVT_BSTR, S_OK, CDbVariant::Text(u"")},
        {"empty as NULL", CDbVariant(), DBVT_NULL, S_OK, CDbVariant::Null()},
        {"1 as NULL", CDbVariant::I4(1), DBVT_NULL, DB_E_TYPEMISMATCH, {}},
        {"1 as type 99", CDbVariant::I4(1), 99, DB_E_TYPEMISMATCH, {}},
        // Dates.
        {"text as date", CDbVariant::Text(u"2024-02-29 14:30:00"), DBVT_DATE, S_OK, dbtest::DateOf(2024, 2, 29, 14, 30, 0)},
        {"ISO text as date", CDbVariant::Text(u"2024-02-29T14:30"), DBVT_DATE, S_OK, dbtest::DateOf(2024, 2, 29, 14, 30, 0)},
        {"fraction as date", CDbVariant::Text(u"2024-02-29 14:30:00.999"), DBVT_DATE, S_OK, dbtest::DateOf(2024, 2, 29, 14, 30, 0)},
        {"time as date", CDbVariant::Text(u"06:00:00"), DBVT_DATE, S_OK, CDbVariant::Date(0.25)},
        {"2023-02-29 as date", CDbVariant::Text(u"2023-02-29"), DBVT_DATE, DB_E_TYPEMISMATCH, {}},
        {"1900-01-00 as date", CDbVariant::Text(u"1900-01-00"), DBVT_DATE, DB_E_TYPEMISMATCH, {}},
        {"24:00 as date", CDbVariant::Text(u"2024-01-01 24:00:00"), DBVT_DATE, DB_E_TYPEMISMATCH, {}},
        {"number text as date", CDbVariant::Text(u"2.5"), DBVT_DATE, S_OK, CDbVariant::Date(2.5)},
        {"date as text", dbtest::DateOf(2024, 7, 1, 14, 30, 0), DBVT_BSTR, S_OK, CDbVariant::Text(u"2024-07-01 14:30:00")},
        {"day as text", dbtest::DateOf(2024, 7, 1), DBVT_BSTR, S_OK, CDbVariant::Text(u"2024-07-01")},
        {"date as R8", CDbVariant::Date(45000.5), DBVT_R8, S_OK, CDbVariant::R8(45000.5)},
        {"huge as date", CDbVariant::R8(1e7), DBVT_DATE, DB_E_OVERFLOW, {}},
        {"R8 as text", CDbVariant::R8(0.1), DBVT_BSTR, S_OK, CDbVariant::Text(u"0.1")},
        {"bool as text", CDbVariant::Bool(true), DBVT_BSTR, S_OK, CDbVariant::Text(u"-1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Preset so that a refused conversion can be shown to have left out alone.
        CDbVariant out = CDbVariant::Text(u"untouched");
        EXPECT_EQ(c.from.ChangeType(c.to, &out), c.result);
        if (c.result == S_OK) EXPECT_EQ(dbtest::Show(out), dbtest::Show(c.expected));
        else EXPECT_EQ(dbtest::Show(out), "BSTR:untouched");
    }
}

// A true Bool holds -1 and reads back as -1 through GetI4. Equality also compares the type:
// Bool(true) differs from I4(-1), and NULL differs from the empty variant.
TEST(DbVariant, TrueIsStoredAsMinusOne)
{
    EXPECT_EQ(CDbVariant::Bool(true).GetI4(), -1);
    EXPECT_EQ(CDbVariant::Bool(false).GetI4(), 0);
    EXPECT_TRUE(CDbVariant::Bool(true).GetBool());
    EXPECT_EQ(CDbVariant::Bool(true), CDbVariant::Bool(true));
    EXPECT_FALSE(CDbVariant::Bool(true) == CDbVariant::I4(-1));
    EXPECT_EQ(CDbVariant::Null(), CDbVariant::Null());
    EXPECT_FALSE(CDbVariant::Null() == CDbVariant());
}

// Days since 1899-12-30, the time as the fraction (counted forward from
// midnight before day 0 too).
TEST(DbVariant, DatesAndTheirParts)
{
    // parts and date must convert into each other in both directions.
    struct Case {
        DbDateParts parts;
        double date;
    };
    // 2000-02-29 12:00 is day 36585 plus half a day, giving 36585.5. For 1899-12-29 06:00 the
    // value is -1.25: day -1, with the 0.25 counted forward from that day's midnight. Plain
    // addition of -1 and 0.25 would give -0.75, which is not the value used.
    const Case cases[] = {
        {{1899, 12, 30, 0, 0, 0}, 0.0},
        {{1899, 12, 30, 6, 0, 0}, 0.25},
        {{1899, 12, 29, 6, 0, 0}, -1.25},
        {{1900, 1, 1, 0, 0, 0}, 2.0},
        {{2000, 2, 29, 12, 0, 0}, 36585.5},
        {{100, 1, 1, 0, 0, 0}, -657434.0},
        {{9999, 12, 31, 0, 0, 0}, 2958465.0},
        {{2024, 7, 1, 14, 30, 0}, 45474.0 + (14 * 3600 + 30 * 60) / 86400.0},
    };
    // Each case checks both directions: parts to date, then the listed date back to the same six
    // parts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        double date = 0;
        ASSERT_TRUE(DbDateFromParts(c.parts, &date));
        EXPECT_DOUBLE_EQ(date, c.date);
        DbDateParts back;
        ASSERT_TRUE(DbDateToParts(c.date, &back));
        EXPECT_EQ(back.year, c.parts.year);
        EXPECT_EQ(back.month, c.parts.month);
        EXPECT_EQ(back.day, c.parts.day);
        EXPECT_EQ(back.hour, c.parts.hour);
        EXPECT_EQ(back.minute, c.parts.minute);
        EXPECT_EQ(back.second, c.parts.second);
    }
    // Refused parts: February 29 in a non-leap year, month 13, day 0, years 99 and 10000 (outside
    // 100..9999), hour 24, minute 60 and second -1.
    const DbDateParts invalid[] = {
        {2023, 2, 29, 0, 0, 0}, {2024, 13, 1, 0, 0, 0}, {2024, 1, 0, 0, 0, 0}, {99, 12, 31, 0, 0, 0},
        {10000, 1, 1, 0, 0, 0}, {2024, 1, 1, 24, 0, 0}, {2024, 1, 1, 0, 60, 0}, {2024, 1, 1, 0, 0, -1},
    };
    for (const DbDateParts& p : invalid) {
        // Preset to 7 so that a refusal can be shown to leave the output unchanged.
        double date = 7;
        EXPECT_FALSE(DbDateFromParts(p, &date)) << p.year << "-" << p.month << "-" << p.day;
        EXPECT_EQ(date, 7);
    }
    DbDateParts parts;
    // 2958466.0 is the day after 9999-12-31 (2958465). -657435.5 falls on the day before 100-01-01
    // (-657434). NaN is not a date at all. All three are refused.
    EXPECT_FALSE(DbDateToParts(2958466.0, &parts));
    EXPECT_FALSE(DbDateToParts(-657435.5, &parts));
    EXPECT_FALSE(DbDateToParts(std::nan(""), &parts));
    // A time a hair before midnight rounds to the next day.
    ASSERT_TRUE(DbDateToParts(1.0 - 1e-9, &parts));
    // 1 - 1e-9 is still on day 0 (1899-12-30), but rounding to whole seconds carries it to
    // 1899-12-31 at 00.
    EXPECT_EQ(parts.day, 31);
    EXPECT_EQ(parts.hour, 0);
}

// A CDbError keeps its code, source, message and SQLSTATE. what() gives the code in hex, then a
// space and the message in UTF-8; with no message it is the code alone, and HasErrorInfo is false.
TEST(DbVariant, ErrorsKeepTheirParts)
{
    // dbtest::U turns the UTF-8 literal into UTF-16, so the non-ASCII character must come back
    // unchanged through what().
    const CDbError error(DB_E_SYNTAX, u"sqlite3odbc.so", dbtest::U("near \"x\": caf\xC3\xA9"), "42000");
    EXPECT_EQ(error.Error(), DB_E_SYNTAX);
    EXPECT_EQ(error.Source(), u"sqlite3odbc.so");
    EXPECT_TRUE(error.HasErrorInfo());
    EXPECT_EQ(error.SqlState(), "42000");
    EXPECT_STREQ(error.what(), "0x80040E14 near \"x\": caf\xC3\xA9");
    const CDbError bare(DB_E_FAIL);
    EXPECT_FALSE(bare.HasErrorInfo());
    EXPECT_STREQ(bare.what(), "0x80004005");
}

}  // namespace
