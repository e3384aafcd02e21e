#include "CTime.h"

#include <chrono>

#include "Clock.h"

namespace {

CString FormatTm(const std::tm& tm, const char* fmt)
{
    if (!fmt || !*fmt) return CString();
    char buf[512];
    size_t n = std::strftime(buf, sizeof buf, fmt, &tm);
    return CString(buf, static_cast<int>(n));
}

}  // namespace

CString CTimeSpan::Format(const char* fmt) const
{
    CString out;
    for (const char* p = fmt ? fmt : ""; *p; ++p) {
        if (*p != '%' || !p[1]) {
            out += *p;
            continue;
        }
        CString part;
        switch (*++p) {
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
    tm.tm_isdst = dst < 0 ? -1 : dst;
    tzset();
    std::time_t t = std::mktime(&tm);
    m_time = static_cast<std::int64_t>(t);
}

CTime CTime::GetCurrentTime()
{
    std::int64_t test = 0;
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
