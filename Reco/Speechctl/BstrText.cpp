/*
 * Converts between UTF-16 text and bytes in the ANSI code page. Each direction uses two calls: the
 * first, with no buffer, measures the result, and the second fills a buffer of that size.
 */
#include "BstrText.h"

#include "CodePage.h"

std::u16string ToBstr(const CString& text)
{
    // Empty input, or a conversion that measures 0 or fails, gives an empty result.
    if (text.IsEmpty()) return {};
    const int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), text.GetLength(), nullptr, 0);
    if (n <= 0) return {};
    std::u16string out(static_cast<size_t>(n), u'\0');
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), text.GetLength(), out.data(), n);
    return out;
}

CString FromBstr(const std::u16string& text)
{
    if (text.empty()) return CString();
    const int length = static_cast<int>(text.size());
    const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return CString();
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), length, out.data(), n, nullptr, nullptr);
    return CString(std::move(out));
}
