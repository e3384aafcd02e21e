/*
 * Checks CTime and CTimeSpan fields and formatting under chosen TZ values, locales and ANSI code
 * pages. It also checks the injectable tick clock and current time, and CNotifier's default
 * message-box answers and its override hook. TZ, the code page, the test clocks and the notifier
 * are process-wide, so the tests that change them set them back to UTC, 1252, cleared and null.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "CNotifier.h"
#include "CTime.h"
#include "Clock.h"
#include "CodePage.h"
#include "TestTimeLocale.h"

TEST(CTime, LocalFieldsFollowTz)
{
    setenv("TZ", "Europe/Paris", 1);
    // The fields given are local to TZ, and GetTime answers UTC seconds, two hours earlier here.
    CTime t(2024, 7, 14, 10, 30, 5);
    EXPECT_EQ(t.GetTime(), 1720945805);  // 08:30:05 UTC, summer time
    EXPECT_EQ(t.GetHour(), 10);
    EXPECT_EQ(t.GetDayOfWeek(), 1);  // a Sunday
    EXPECT_STREQ(t.Format("%d/%m/%Y %H:%M:%S"), "14/07/2024 10:30:05");
    EXPECT_STREQ(t.FormatGmt("%H:%M"), "08:30");
    setenv("TZ", "UTC", 1);
}

// Day and month names of LC_TIME come in the ANSI code page, whatever the
// locale's own character set; a literal of the format is ANSI too.
TEST(CTime, NamesOfTheLocaleInTheAnsiCodePage)
{
    setenv("TZ", "UTC", 1);
    struct Case {
        const char* name;
        bool french;
        UINT acp;
        CTime time;
        const char* format;
        const char* expected;
    } const cases[] = {
        {"C locale", false, 1252, CTime(1970, 2, 1, 0, 0, 0), "%A, %d %B, %Y", "Sunday, 01 February, 1970"},
        {"C locale, ANSI literal", false, 1252, CTime(1970, 2, 1, 0, 0, 0), "%d \xE9t\xE9 %B", "01 \xE9t\xE9 February"},
        {"French, 1252", true, 1252, CTime(1970, 2, 1, 0, 0, 0), "%A, %d %B, %Y", "dimanche, 01 f\xE9vrier, 1970"},
        {"French, 1252, August", true, 1252, CTime(2024, 8, 15, 12, 0, 0), "%A %d %B", "jeudi 15 ao\xFBt"},
        {"French, 1252, ANSI literal", true, 1252, CTime(2024, 12, 2, 0, 0, 0), "\xE9t\xE9 %B", "\xE9t\xE9 d\xE9" "cembre"},
        {"French, 1250 lacks u circumflex", true, 1250, CTime(2024, 8, 15, 12, 0, 0), "%B %Y", "ao?t 2024"},
        {"French, 1250 has e acute", true, 1250, CTime(2024, 2, 5, 12, 0, 0), "%B", "f\xE9vrier"},
        {"French, plain ASCII result", true, 1252, CTime(2024, 3, 4, 0, 0, 0), "%A %d/%m/%Y", "lundi 04/03/2024"},
    };
    TestTimeLocale french("fr_FR");
    ASSERT_TRUE(french.Ready()) << french.Why();
    // Each case sets LC_TIME and the code page before formatting. Format and FormatGmt give the
    // same text because TZ is UTC.
    for (const Case& c : cases) {
        std::setlocale(LC_TIME, c.french ? "fr_FR.UTF-8" : "C");
        SetACP(c.acp);
        // A character of a name that the code page lacks comes out as '?', as the 1250 August case
        // expects.
        EXPECT_STREQ(c.time.Format(c.format), c.expected) << c.name;
        EXPECT_STREQ(c.time.FormatGmt(c.format), c.expected) << c.name;
    }
    SetACP(1252);
}

TEST(CTime, StoredThirtyTwoBitTimesAreUnsigned)
{
    // The 32-bit value is read unsigned. 0xF0000000 is 4026531840 seconds, about 127.6 years after
    // 1970, hence 2097, and it stores back unchanged.
    CTime late = CTime::FromStored32(0xF0000000u);
    EXPECT_EQ(late.GetTime(), 0xF0000000ll);
    EXPECT_EQ(late.GetYear(), 2097);
    EXPECT_EQ(late.ToStored32(), 0xF0000000u);
}

TEST(CTimeSpan, PartsAndFormat)
{
    CTimeSpan s(2, 3, 4, 5);
    // 2 days, 3 hours, 4 minutes and 5 seconds make 172800 + 10800 + 240 + 5 = 183845 seconds.
    EXPECT_EQ(s.GetTotalSeconds(), 2 * 86400 + 3 * 3600 + 4 * 60 + 5);
    EXPECT_EQ(s.GetHours(), 3);
    EXPECT_EQ(s.GetMinutes(), 4);
    EXPECT_STREQ(s.Format("%D days %H:%M:%S %%"), "2 days 03:04:05 %");
    EXPECT_EQ((CTime(1000) - CTime(400)).GetTotalSeconds(), 600);
}

TEST(Clock, TestClockAdvancesWithoutWaiting)
{
    // Under the test clock, Sleep advances the tick count by its argument instead of waiting, and
    // it reports that argument to the observer.
    SetTestClock(1000);
    DWORD slept = 0;
    SetSleepObserver([&](DWORD ms) { slept += ms; });
    Sleep(250);
    EXPECT_EQ(GetTickCount(), 1250u);
    EXPECT_EQ(slept, 250u);
    ClearTestClock();
}

TEST(Clock, TestCurrentTimeAnswersGetCurrentTime)
{
    setenv("TZ", "Asia/Kolkata", 1);
    // Kolkata is UTC+5:30, so 06:30 UTC formats as 12:00 local.
    SetTestCurrentTime(1706682600);  // 2024-01-31 06:30:00 UTC
    const CTime now = CTime::GetCurrentTime();
    EXPECT_EQ(now.GetTime(), 1706682600);
    EXPECT_STREQ(now.Format("%Y-%m-%d %H:%M:%S"), "2024-01-31 12:00:00");
    std::int64_t seconds = 0;
    EXPECT_TRUE(GetTestCurrentTime(&seconds));
    EXPECT_EQ(seconds, 1706682600);
    ClearTestCurrentTime();
    EXPECT_FALSE(GetTestCurrentTime(&seconds));
    // Once the test time is cleared, GetCurrentTime reads the real clock, which is later than the
    // fixed value.
    EXPECT_GT(CTime::GetCurrentTime().GetTime(), 1706682600);
    setenv("TZ", "UTC", 1);
}

TEST(CNotifier, DefaultAnswers)
{
    struct Case { UINT type; int answer; };
    // With no MB_DEFBUTTON flag the first button is the answer, and MB_DEFBUTTONn picks the n-th.
    // Icon flags do not change the answer.
    const Case cases[] = {
        {MB_OK, IDOK},
        {MB_YESNO, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
        {MB_RETRYCANCEL | MB_ICONERROR, IDRETRY},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
    };
    for (const Case& c : cases) EXPECT_EQ(CNotifier::DefaultAnswer(c.type), c.answer) << c.type;

    struct Recorder : CNotifier {
        CString text;
        int MessageBox(const char* t, const char*, UINT) override { text = t; return IDNO; }
    } recorder;
    // SetNotifier routes AfxMessageBox to the recorder. Passing nullptr puts back the default
    // notifier, whose FileDialog answers false.
    SetNotifier(&recorder);
    EXPECT_EQ(AfxMessageBox("hello", MB_YESNO), IDNO);
    EXPECT_STREQ(recorder.text, "hello");
    SetNotifier(nullptr);
    CFileDialogRequest request;
    EXPECT_FALSE(GetNotifier().FileDialog(request));
}
