/*
 * Formats time spans, and converts calendar times to local or UTC broken-down time and to
 * formatted text. Formatting first tries strftime on the ANSI text and keeps that result when both
 * the format and the output are plain ASCII. Otherwise it formats through wcsftime and converts
 * the output to the ANSI code page. Each conversion to local time calls tzset first, so a changed
 * TZ takes effect.
 */
#include "CTime.h"

#include <chrono>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "Clock.h"
#include "CodePage.h"

namespace {

bool IsAscii(const char* text, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
    return true;
}

// The format is in the ANSI code page, and so is the result. Day and month
// names come from LC_TIME in its own character set: anything not plain ASCII
// goes through the wide form, whose names do not depend on that set.
CString FormatTm(const std::tm& tm, const char* fmt)
{
    if (!fmt || !*fmt) return CString();
    const size_t fmtLen = std::strlen(fmt);
    char buf[512];
    // A non-ASCII format, an empty result, or one too long for buf each give n of 0 and take the
    // wide path.
    const size_t n = IsAscii(fmt, fmtLen) ? std::strftime(buf, sizeof buf, fmt, &tm) : 0;
    if (n > 0 && IsAscii(buf, n)) return CString(buf, static_cast<int>(n));

    std::vector<WCHAR> utf16(fmtLen + 1);
    const int units = MultiByteToWideChar(CP_ACP, 0, fmt, static_cast<int>(fmtLen), utf16.data(),
                                          static_cast<int>(utf16.size()));
    std::wstring wideFmt;
    // NextCodePoint joins surrogate pairs, so wideFmt holds one wchar_t per code point.
    for (size_t i = 0; i < static_cast<size_t>(units > 0 ? units : 0);)
        wideFmt.push_back(static_cast<wchar_t>(NextCodePoint(utf16.data(), static_cast<size_t>(units), i)));
    wchar_t wide[512];
    const size_t wn = std::wcsftime(wide, sizeof wide / sizeof wide[0], wideFmt.c_str(), &tm);
    std::u16string text;
    for (size_t i = 0; i < wn; ++i) {
        const char32_t c = static_cast<char32_t>(wide[i]);
        // Supplementary code points split into surrogates: U+1F600 minus 0x10000 is 0xF600, giving
        // 0xD83D and 0xDE00.
        if (c >= 0x10000 && c <= 0x10FFFF) {
            text.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            text.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            text.push_back(c > 0x10FFFF ? u'\uFFFD' : static_cast<char16_t>(c));
        }
    }
    if (text.empty()) return CString();
    // The first call measures the ANSI size; the second writes the bytes.
    const int size = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string out(static_cast<size_t>(size > 0 ? size : 0), '\0');
    const int written = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                                            nullptr, nullptr);
    return CString(out.data(), written > 0 ? written : 0);
}

}  // namespace

CString CTimeSpan::Format(const char* fmt) const
{
    CString out;
    for (const char* p = fmt ? fmt : ""; *p; ++p) {
        // A lone '%' at the end is copied as it is, and an unknown directive such as %x is kept
        // with its percent sign.
        if (*p != '%' || !p[1]) {
            out += *p;
            continue;
        }
        CString part;
        switch (*++p) {
        // For 90061 seconds, "%D:%H:%M:%S" gives "1:01:01:01".
        case 'D': part.Format("%I64d", static_cast<LONGLONG>(GetDays())); break;
        case 'H': part.Format("%02d", GetHours()); break;
        case 'M': part.Format("%02d", GetMinutes()); break;
        case 'S': part.Format("%02d", GetSeconds()); break;
        case '%': part = "%"; break;
        default: part = CString('%') + *p; break;
        }
        out += part;
    }
    return out;
}

CTime::CTime(int year, int month, int day, int hour, int minute, int second, int dst)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // Any negative dst becomes -1, which lets mktime decide whether daylight time applies.
    tm.tm_isdst = dst < 0 ? -1 : dst;
    tzset();
    std::time_t t = std::mktime(&tm);
    m_time = static_cast<std::int64_t>(t);
}

CTime CTime::GetCurrentTime()
{
    std::int64_t test = 0;
    // A time supplied by GetTestCurrentTime replaces the clock.
    if (GetTestCurrentTime(&test)) return CTime(test);
    return CTime(static_cast<std::int64_t>(std::time(nullptr)));
}

bool CTime::GetLocalTm(std::tm* out) const
{
    std::time_t t = static_cast<std::time_t>(m_time);
    tzset();
    return localtime_r(&t, out) != nullptr;
}

bool CTime::GetGmtTm(std::tm* out) const
{
    std::time_t t = static_cast<std::time_t>(m_time);
    return gmtime_r(&t, out) != nullptr;
}

// Each getter converts afresh. When conversion fails, the zeroed tm yields year 1900, month 1 and
// day 0.
int CTime::GetYear() const { std::tm tm{}; GetLocalTm(&tm); return tm.tm_year + 1900; }
int CTime::GetMonth() const { std::tm tm{}; GetLocalTm(&tm); return tm.tm_mon + 1; }
int CTime::GetDay() const { std::tm tm{}; GetLocalTm(&tm); return tm.tm_mday; }
int CTime::GetHour() const { std::tm tm{}; GetLocalTm(&tm); return tm.tm_hour; }
int CTime::GetMinute() const { std::tm tm{}; GetLocalTm(&tm); return tm.tm_min; }
int CTime::GetSecond() const { std::tm tm{}; GetLocalTm(&tm); return tm.tm_sec; }
int CTime::GetDayOfWeek() const { std::tm tm{}; GetLocalTm(&tm); return tm.tm_wday + 1; }

CString CTime::Format(const char* fmt) const
{
    std::tm tm{};
    if (!GetLocalTm(&tm)) return CString();
    return FormatTm(tm, fmt);
}

CString CTime::FormatGmt(const char* fmt) const
{
    std::tm tm{};
    if (!GetGmtTm(&tm)) return CString();
    return FormatTm(tm, fmt);
}
