// Calendar time over 64-bit seconds, in local time (TZ); spans of seconds.
#pragma once

#include "Export.h"

#include <ctime>

#include "CString.h"
#include "Types.h"

class VELMORA_EXPORT CTimeSpan {
public:
    CTimeSpan() = default;
    CTimeSpan(std::int64_t seconds) : m_span(seconds) {}
    // The components may have any sign and are summed: (1, 2, 3, 4) gives ((24 + 2) * 60 + 3) * 60
    // + 4 = 93784 seconds.
    CTimeSpan(LONG days, int hours, int minutes, int seconds)
        : m_span(((std::int64_t(days) * 24 + hours) * 60 + minutes) * 60 + seconds) {}

    std::int64_t GetTotalSeconds() const { return m_span; }
    std::int64_t GetTotalMinutes() const { return m_span / 60; }
    std::int64_t GetTotalHours() const { return m_span / 3600; }
    std::int64_t GetDays() const { return m_span / 86400; }
    // Integer division truncates toward zero, so every component takes the span's sign: -90061
    // seconds gives days, hours, minutes and seconds of -1 each.
    int GetHours() const { return static_cast<int>(GetTotalHours() - GetDays() * 24); }
    int GetMinutes() const { return static_cast<int>(GetTotalMinutes() - GetTotalHours() * 60); }
    int GetSeconds() const { return static_cast<int>(GetTotalSeconds() - GetTotalMinutes() * 60); }
    // %D days, %H hours, %M minutes, %S seconds, %% a percent sign.
    CString Format(const char* fmt) const;

    CTimeSpan operator+(CTimeSpan o) const { return m_span + o.m_span; }
    CTimeSpan operator-(CTimeSpan o) const { return m_span - o.m_span; }
    CTimeSpan& operator+=(CTimeSpan o) { m_span += o.m_span; return *this; }
    CTimeSpan& operator-=(CTimeSpan o) { m_span -= o.m_span; return *this; }
    auto operator<=>(const CTimeSpan&) const = default;

private:
    std::int64_t m_span = 0;
};

class VELMORA_EXPORT CTime {
public:
    CTime() = default;
    // Seconds as mktime and time return them; the default is 0.
    CTime(std::int64_t t) : m_time(t) {}
    // Local time; dst -1 lets the C runtime decide. Out-of-range fields give time -1.
    CTime(int year, int month, int day, int hour, int minute, int second, int dst = -1);

    static CTime GetCurrentTime();
    // The time stored in a file as an unsigned 32-bit value.
    static CTime FromStored32(DWORD stored) { return CTime(static_cast<std::int64_t>(stored)); }
    // Keeps the low 32 bits. FromStored32 reads them as unsigned, so a stored 0xFFFFFFFF comes
    // back as 4294967295, not -1.
    DWORD ToStored32() const { return static_cast<DWORD>(m_time); }

    std::int64_t GetTime() const { return m_time; }
    bool GetLocalTm(std::tm* out) const;
    bool GetGmtTm(std::tm* out) const;
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;  // 1 = Sunday

    CString Format(const char* fmt) const;     // strftime, local time
    CString FormatGmt(const char* fmt) const;  // strftime, UTC

    // The difference of two times is a span in seconds, built through CTimeSpan's implicit
    // constructor.
    CTimeSpan operator-(CTime o) const { return m_time - o.m_time; }
    CTime operator-(CTimeSpan s) const { return m_time - s.GetTotalSeconds(); }
    CTime operator+(CTimeSpan s) const { return m_time + s.GetTotalSeconds(); }
    CTime& operator+=(CTimeSpan s) { m_time += s.GetTotalSeconds(); return *this; }
    CTime& operator-=(CTimeSpan s) { m_time -= s.GetTotalSeconds(); return *this; }
    // Ordering compares the stored seconds alone.
    auto operator<=>(const CTime&) const = default;

private:
    std::int64_t m_time = 0;
};
