/*
 * Builds CDbVariant values and converts and compares them. Each factory sets a type tag and one
 * storage slot: m_int, m_real or m_text. ChangeType reaches text by formatting, and every other
 * target through one double (or an integer) read from the source, then checks the target's range.
 * Dates are doubles on a day scale where 0 is 1899-12-30 and the fraction is the time of day.
 * Helpers map that scale to year, month, day and time parts through a day count from 1970-01-01.
 * Parsers reject any text left over with DB_E_TYPEMISMATCH.
 */
#include "CDbVariant.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// Dates: day 0 is 1899-12-30; the range is the years 100 to 9999.
constexpr double kFirstDate = -657434.0;   // 100-01-01
constexpr double kLastDate = 2958466.0;    // 10000-01-01, excluded

// Returns the day number of y-m-d counted from 1970-01-01. Traced for 1970-01-01: y becomes 1969,
// era 4, yoe 369, doy 306, doe 135080, and 4*146097+135080-719468 gives 0.
long long DaysFromCivil(long long y, unsigned m, unsigned d)
{
    // Years are counted from March, so January and February belong to the previous year and the
    // leap day falls last in the year.
    y -= m <= 2;
    // Floors the division for negative years, so each era is a whole 400-year cycle of 146097
    // days.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// Inverse of DaysFromCivil: z is a day number from 1970-01-01, and the results are a Gregorian
// year, a month from 1 to 12 and a day from 1 to 31.
void CivilFromDays(long long z, int* year, int* month, int* day)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Year within the era, with the leap days of the 4-, 100- and 400-year rules removed before
    // dividing by 365.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    // mp counts months from March (0) to February (11), so it maps back to 3..12 and then 1..2.
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    *year = static_cast<int>(y + (m <= 2));
    *month = static_cast<int>(m);
    *day = static_cast<int>(d);
}

// 1970-01-01 is day 25569 of the date scale.
constexpr long long kUnixEpochDay = 25569;

// month must be 1 to 12, since it indexes the table without a check.
int DaysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
    return days[month - 1];
}

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// Gives the half-open range [begin, end) without surrounding spaces, tabs, CRs and LFs; for an
// all-blank text, begin equals end.
void Trim(const std::u16string& text, std::size_t* begin, std::size_t* end)
{
    *begin = 0;
    *end = text.size();
    while (*begin < *end && IsSpace(text[*begin])) ++*begin;
    while (*end > *begin && IsSpace(text[*end - 1])) --*end;
}

// A number as text: sign, digits (commas between them), a point, an
// exponent; blanks around it.
HRESULT ParseNumber(const std::u16string& text, double* value)
{
    std::size_t i, end;
    Trim(text, &i, &end);
    std::string ascii;
    if (i < end && (text[i] == u'+' || text[i] == u'-')) ascii += static_cast<char>(text[i++]);
    bool digits = false;
    for (; i < end; ++i) {
        const char16_t c = text[i];
        if (c >= u'0' && c <= u'9') {
            ascii += static_cast<char>(c);
            digits = true;
        } else if (c == u',' && digits && i + 1 < end && text[i + 1] >= u'0' && text[i + 1] <= u'9') {
            continue;
        } else {
            break;
        }
    }
    if (i < end && text[i] == u'.') {
        ascii += '.';
        for (++i; i < end && text[i] >= u'0' && text[i] <= u'9'; ++i) {
            ascii += static_cast<char>(text[i]);
            digits = true;
        }
    }
    // At least one digit is needed before or after the point, so "." or "-" alone is a mismatch.
    if (!digits) return DB_E_TYPEMISMATCH;
    if (i < end && (text[i] == u'e' || text[i] == u'E')) {
        ascii += 'e';
        ++i;
        if (i < end && (text[i] == u'+' || text[i] == u'-')) ascii += static_cast<char>(text[i++]);
        bool exponent = false;
        for (; i < end && text[i] >= u'0' && text[i] <= u'9'; ++i) {
            ascii += static_cast<char>(text[i]);
            exponent = true;
        }
        if (!exponent) return DB_E_TYPEMISMATCH;
    }
    // Any character left after the number, such as "12a", makes the whole text a mismatch.
    if (i != end) return DB_E_TYPEMISMATCH;
    double parsed = 0;
    const char* first = ascii.data();
    // from_chars does not accept a leading '+', so it is stepped over.
    if (*first == '+') ++first;
    const auto [ptr, ec] = std::from_chars(first, ascii.data() + ascii.size(), parsed);
    // The exponent's sign tells underflow from overflow. For example, "1e-400" becomes 0, while
    // "1e400", or a digit run too long to fit without an exponent, gives DB_E_OVERFLOW.
    if (ec == std::errc::result_out_of_range) {
        // Underflow reads as 0; overflow does not fit any target.
        bool large = false;
        const std::size_t e = ascii.find('e');
        if (e != std::string::npos) large = ascii.compare(e + 1, 1, "-") != 0;
        else large = true;
        if (large) return DB_E_OVERFLOW;
        parsed = 0;
    } else if (ec != std::errc() || ptr != ascii.data() + ascii.size()) {
        return DB_E_TYPEMISMATCH;
    }
    if (!std::isfinite(parsed)) return DB_E_OVERFLOW;
    *value = parsed;
    return S_OK;
}

// Reads up to `most` digits at text[*i]; false when there are fewer than `least`.
bool Digits(const std::u16string& text, std::size_t end, std::size_t* i, int least, int most, int* value)
{
    // Reads at most `most` digits, so the rest of a longer run stays for the caller. In "12345"
    // with most 4, the 5 is left and later fails the end check.
    int n = 0, v = 0;
    while (*i < end && n < most && text[*i] >= u'0' && text[*i] <= u'9') {
        v = v * 10 + (text[*i] - u'0');
        ++*i;
        ++n;
    }
    *value = v;
    return n >= least;
}

// The hour takes one or two digits, the minute and second exactly two. Their ranges are checked
// later, in DbDateFromParts.
bool ParseTime(const std::u16string& text, std::size_t end, std::size_t* i, DbDateParts* parts)
{
    if (!Digits(text, end, i, 1, 2, &parts->hour) || *i >= end || text[*i] != u':') return false;
    ++*i;
    if (!Digits(text, end, i, 2, 2, &parts->minute)) return false;
    parts->second = 0;
    if (*i < end && text[*i] == u':') {
        ++*i;
        if (!Digits(text, end, i, 2, 2, &parts->second)) return false;
        // Fractions of a second are dropped.
        if (*i < end && text[*i] == u'.') {
            ++*i;
            int ignored;
            // Up to nine fraction digits are read. A tenth is left unread and makes ParseDate fail
            // its end check.
            if (!Digits(text, end, i, 1, 9, &ignored)) return false;
        }
    }
    return true;
}

// "YYYY-MM-DD", "YYYY-MM-DD HH:MM[:SS[.f]]" (or with 'T'), "HH:MM[:SS]".
HRESULT ParseDate(const std::u16string& text, double* value)
{
    std::size_t i, end;
    Trim(text, &i, &end);
    DbDateParts parts;
    const std::size_t start = i;
    int first = 0;
    if (!Digits(text, end, &i, 1, 4, &first)) return DB_E_TYPEMISMATCH;
    // A colon after the first digits means the text is a time alone. The time is placed on day 0,
    // so "06:00" gives 0.25.
    if (i < end && text[i] == u':') {
        i = start;
        parts.year = 1899;
        parts.month = 12;
        parts.day = 30;
        if (!ParseTime(text, end, &i, &parts)) return DB_E_TYPEMISMATCH;
    } else {
        // The year must be exactly four digits; "99-01-01" is a mismatch.
        if (i - start != 4 || i >= end || text[i] != u'-') return DB_E_TYPEMISMATCH;
        parts.year = first;
        ++i;
        if (!Digits(text, end, &i, 1, 2, &parts.month) || i >= end || text[i] != u'-') return DB_E_TYPEMISMATCH;
        ++i;
        if (!Digits(text, end, &i, 1, 2, &parts.day)) return DB_E_TYPEMISMATCH;
        // Any mix of spaces and 'T' may separate the date from the time.
        if (i < end && (text[i] == u' ' || text[i] == u'T')) {
            while (i < end && (text[i] == u' ' || text[i] == u'T')) ++i;
            if (!ParseTime(text, end, &i, &parts)) return DB_E_TYPEMISMATCH;
        }
    }
    if (i != end) return DB_E_TYPEMISMATCH;
    // Impossible dates such as 2023-02-30, and years outside 100 to 9999, fail here.
    if (!DbDateFromParts(parts, value)) return DB_E_TYPEMISMATCH;
    return S_OK;
}

std::u16string Ascii(const char* text)
{
    std::u16string out;
    for (; *text; ++text) out += static_cast<char16_t>(static_cast<unsigned char>(*text));
    return out;
}

// Returns an empty text for a date outside the range; ChangeType turns that into DB_E_OVERFLOW.
std::u16string DateText(double date)
{
    DbDateParts p;
    if (!DbDateToParts(date, &p)) return {};
    char buf[48];
    // Day 0 prints only the time, and midnight prints only the date. For example, 0.5 gives
    // "12:00:00", 0 gives "00:00:00", and 1 gives "1899-12-31".
    const bool hasDay = std::trunc(date) != 0;
    const bool hasTime = p.hour || p.minute || p.second;
    if (hasDay && hasTime)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute, p.second);
    else if (hasDay)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.year, p.month, p.day);
    else
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", p.hour, p.minute, p.second);
    return Ascii(buf);
}

// word must be lowercase ASCII. Only A to Z in the text are folded, and the match must cover the
// whole range [begin, end).
bool AsciiSameIgnoringCase(const std::u16string& text, std::size_t begin, std::size_t end, const char* word)
{
    std::size_t n = 0;
    for (; word[n]; ++n) {
        if (begin + n >= end) return false;
        char16_t c = text[begin + n];
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
        if (c != static_cast<unsigned char>(word[n])) return false;
    }
    return begin + n == end;
}

}  // namespace

bool DbDateFromParts(const DbDateParts& p, double* date)
{
    if (p.year < 100 || p.year > 9999 || p.month < 1 || p.month > 12 || p.day < 1 ||
        p.day > DaysInMonth(p.year, p.month) || p.hour < 0 || p.hour > 23 || p.minute < 0 || p.minute > 59 ||
        p.second < 0 || p.second > 59)
        return false;
    const long long days = DaysFromCivil(p.year, static_cast<unsigned>(p.month), static_cast<unsigned>(p.day)) + kUnixEpochDay;
    // Example: 1899-12-28 18:00 has days -2 and fraction 0.75, so it becomes -2.75.
    const double fraction = (p.hour * 3600 + p.minute * 60 + p.second) / 86400.0;
    // Before day 0 the time still counts forward from midnight.
    *date = days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
    return true;
}

bool DbDateToParts(double date, DbDateParts* parts)
{
    // The lower bound sits one day below kFirstDate, because trunc moves -657434.5 up to day
    // -657434 (100-01-01 12:00). The negated comparison also rejects NaN.
    if (!(date > kFirstDate - 1.0 && date < kLastDate)) return false;
    long long days = static_cast<long long>(std::trunc(date));
    const double fraction = std::fabs(date - static_cast<double>(days));
    // Rounding to the nearest second can reach 86400; that full day is carried into the day count
    // below.
    long long seconds = std::llround(fraction * 86400.0);
    // Before day 0 too the fraction is the time from midnight ("-1.25" is
    // 1899-12-29 06:00).
    if (seconds >= 86400) {
        seconds -= 86400;
        days += 1;
    }
    DbDateParts p;
    CivilFromDays(days - kUnixEpochDay, &p.year, &p.month, &p.day);
    // Checked again because the carry can move a value at the edge of the range past year 9999.
    if (p.year < 100 || p.year > 9999) return false;
    p.hour = static_cast<int>(seconds / 3600);
    p.minute = static_cast<int>(seconds / 60 % 60);
    p.second = static_cast<int>(seconds % 60);
    *parts = p;
    return true;
}

CDbVariant CDbVariant::Null()
{
    CDbVariant v;
    v.m_type = DBVT_NULL;
    return v;
}

CDbVariant CDbVariant::I2(std::int16_t value)
{
    CDbVariant v;
    v.m_type = DBVT_I2;
    v.m_int = value;
    return v;
}

CDbVariant CDbVariant::I4(std::int32_t value)
{
    CDbVariant v;
    v.m_type = DBVT_I4;
    v.m_int = value;
    return v;
}

CDbVariant CDbVariant::R8(double value)
{
    CDbVariant v;
    v.m_type = DBVT_R8;
    v.m_real = value;
    return v;
}

CDbVariant CDbVariant::Date(double value)
{
    CDbVariant v;
    v.m_type = DBVT_DATE;
    v.m_real = value;
    return v;
}

CDbVariant CDbVariant::Text(std::u16string value)
{
    CDbVariant v;
    v.m_type = DBVT_BSTR;
    v.m_text = std::move(value);
    return v;
}

CDbVariant CDbVariant::Bool(bool value)
{
    CDbVariant v;
    v.m_type = DBVT_BOOL;
    // True is stored as -1. Converting true to I4 gives -1, and converting it to text gives "-1".
    v.m_int = value ? -1 : 0;
    return v;
}

CDbVariant CDbVariant::UI1(BYTE value)
{
    CDbVariant v;
    v.m_type = DBVT_UI1;
    v.m_int = value;
    return v;
}

HRESULT CDbVariant::ChangeType(WORD type, CDbVariant* out) const
{
    // A conversion to the source's own type is a plain copy, even for NULL.
    if (type == m_type) {
        *out = *this;
        return S_OK;
    }
    switch (type) {
    case DBVT_EMPTY:
        *out = CDbVariant();
        return S_OK;
    case DBVT_NULL:
        // Only EMPTY can become NULL; any other value is a mismatch.
        if (m_type != DBVT_EMPTY) return DB_E_TYPEMISMATCH;
        *out = Null();
        return S_OK;
    case DBVT_I2:
    case DBVT_I4:
    case DBVT_R8:
    case DBVT_DATE:
    case DBVT_BOOL:
    case DBVT_UI1:
    case DBVT_BSTR:
        break;
    default:
        return DB_E_TYPEMISMATCH;
    }
    // NULL converts to nothing but NULL and EMPTY.
    if (m_type == DBVT_NULL) return DB_E_TYPEMISMATCH;

    if (type == DBVT_BSTR) {
        std::u16string text;
        char buf[64];
        switch (m_type) {
        // EMPTY becomes an empty text.
        case DBVT_EMPTY: break;
        case DBVT_I2:
        case DBVT_I4:
        case DBVT_UI1:
        case DBVT_BOOL:
            std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(m_int));
            text = Ascii(buf);
            break;
        case DBVT_R8:
            // Fifteen significant digits, with an uppercase exponent when one is needed. For
            // example, 0.1 gives "0.1" and 1e20 gives "1E+20".
            std::snprintf(buf, sizeof buf, "%.15G", m_real);
            text = Ascii(buf);
            break;
        case DBVT_DATE:
            text = DateText(m_real);
            if (text.empty()) return DB_E_OVERFLOW;
            break;
        default: return DB_E_TYPEMISMATCH;
        }
        *out = Text(std::move(text));
        return S_OK;
    }

    // A number first: the source's own value, or a text read as one.
    double number = 0;
    bool isInteger = false;
    std::int64_t integer = 0;
    switch (m_type) {
    // EMPTY counts as the integer 0, so it converts to 0, false or day 0.
    case DBVT_EMPTY: isInteger = true; break;
    case DBVT_I2:
    case DBVT_I4:
    case DBVT_UI1:
    case DBVT_BOOL:
        isInteger = true;
        integer = m_int;
        break;
    case DBVT_R8:
    case DBVT_DATE: number = m_real; break;
    case DBVT_BSTR: {
        // A date text is tried first. If that fails, the text falls through to be read as a
        // number, so "45000" becomes day 45000.
        if (type == DBVT_DATE) {
            const HRESULT hr = ParseDate(m_text, &number);
            if (hr == S_OK) break;
        }
        // Only the whole words "true" and "false", in any case and with blanks around them, are
        // read as words. Other texts must read as numbers, where any non-zero value means true.
        if (type == DBVT_BOOL) {
            std::size_t b, e;
            Trim(m_text, &b, &e);
            if (AsciiSameIgnoringCase(m_text, b, e, "true")) {
                *out = Bool(true);
                return S_OK;
            }
            if (AsciiSameIgnoringCase(m_text, b, e, "false")) {
                *out = Bool(false);
                return S_OK;
            }
        }
        const HRESULT hr = ParseNumber(m_text, &number);
        if (hr != S_OK) return hr;
        break;
    }
    default: return DB_E_TYPEMISMATCH;
    }
    if (isInteger) number = static_cast<double>(integer);

    switch (type) {
    case DBVT_R8: *out = R8(number); return S_OK;
    case DBVT_BOOL: *out = Bool(number != 0); return S_OK;
    case DBVT_DATE:
        // The negated comparison also rejects NaN and the infinities.
        if (!(number > kFirstDate - 1.0 && number < kLastDate)) return DB_E_OVERFLOW;
        *out = Date(number);
        return S_OK;
    default: break;
    }
    // Integers: halves round to even, then the target's range.
    const double rounded = isInteger ? number : std::nearbyint(number);
    double low = 0, high = 0;
    if (type == DBVT_I2) low = -32768, high = 32767;
    else if (type == DBVT_I4) low = -2147483648.0, high = 2147483647.0;
    else low = 0, high = 255;
    // Examples: -1 to UI1 gives DB_E_OVERFLOW, while 255.4 rounds to 255 and fits. NaN fails this
    // check too.
    if (!(rounded >= low && rounded <= high)) return DB_E_OVERFLOW;
    const auto value = static_cast<std::int32_t>(rounded);
    if (type == DBVT_I2) *out = I2(static_cast<std::int16_t>(value));
    else if (type == DBVT_I4) *out = I4(value);
    else *out = UI1(static_cast<BYTE>(value));
    return S_OK;
}

// Values are equal only with the same type tag, so I2 5 and I4 5 differ. Integer-backed types
// compare m_int, and a DATE compares as its double.
bool CDbVariant::operator==(const CDbVariant& other) const
{
    if (m_type != other.m_type) return false;
    switch (m_type) {
    case DBVT_EMPTY:
    case DBVT_NULL: return true;
    case DBVT_R8:
    case DBVT_DATE: return m_real == other.m_real;
    case DBVT_BSTR: return m_text == other.m_text;
    default: return m_int == other.m_int;
    }
}
