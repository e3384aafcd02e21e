/*
 * Converts between UTF-8, UTF-16 and the ANSI code page with the two-call Windows pattern: a first
 * call measures the output and a second fills a buffer of that size. An empty input or a failed
 * measure gives an empty result. DigitRun reads a leading decimal number and caps it at INT_MAX.
 */
#include "PageText.h"

#include <climits>

#include "CodePage.h"

std::u16string Utf8ToU16(const CString& text)
{
    if (text.IsEmpty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, text, text.GetLength(), nullptr, 0);
    if (n <= 0) return {};
    std::u16string out(static_cast<size_t>(n), u'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, text.GetLength(), out.data(), n);
    return out;
}

CString U16ToUtf8(const std::u16string& text)
{
    if (text.empty()) return CString();
    const int length = static_cast<int>(text.size());
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return CString();
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, out.data(), n, nullptr, nullptr);
    return CString(std::move(out));
}

CString Utf8ToAnsi(const CString& text)
{
    // WideCharToMultiByte takes only UTF-16 input, so the UTF-8 text is widened first.
    const std::u16string wide = Utf8ToU16(text);
    if (wide.empty()) return CString();
    const int length = static_cast<int>(wide.size());
    const int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return CString();
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), length, out.data(), n, nullptr, nullptr);
    return CString(std::move(out));
}

int DigitRun(const char* text)
{
    long long value = 0;
    for (const char* p = text ? text : ""; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Checked after each digit, so the long long cannot overflow: "9999999999" returns INT_MAX
        // at its tenth digit.
        if (value > INT_MAX) return INT_MAX;
    }
    return static_cast<int>(value);
}
