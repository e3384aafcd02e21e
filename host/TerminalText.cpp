/*
 * Converts text between the terminal's UTF-8 and the ANSI code page by way of UTF-16. Each
 * conversion first calls the Win32 routine with no buffer to measure the result, then fills a
 * buffer of exactly that size. Empty input and a failed measurement both give an empty string.
 * ExactAnsi takes the path-text conversions of PathMap.h and checks that the result converts back
 * unchanged.
 */
#include "TerminalText.h"

#include "CodePage.h"
#include "PathMap.h"

namespace {

// Goes through UTF-16 because Windows converts between two code pages only through wide text. An
// empty result cannot tell failure from empty input.
std::string Convert(UINT from, UINT to, const std::string& text)
{
    if (text.empty()) return {};
    const int n = MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0) return {};
    std::u16string wide(static_cast<size_t>(n), u'\0');
    MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    const int m = WideCharToMultiByte(to, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
    if (m <= 0) return {};
    std::string out(static_cast<size_t>(m), '\0');
    WideCharToMultiByte(to, 0, wide.data(), n, out.data(), m, nullptr, nullptr);
    return out;
}

}  // namespace

std::string ToAnsi(const std::string& utf8) { return Convert(CP_UTF8, CP_ACP, utf8); }
std::string ToTerminal(const CString& ansi) { return Convert(CP_ACP, CP_UTF8, ansi.c_str()); }

std::string ToQuotedLine(const CString& ansi)
{
    std::string out;
    // The cast keeps UTF-8 bytes 0x80 to 0xFF, which are negative as a signed char, from being
    // taken as control characters. Only bytes 0x00 to 0x1F without an escape become '?'.
    for (char c : ToTerminal(ansi)) {
        if (c == '"') out += "\\\"";
        else if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (static_cast<unsigned char>(c) < 0x20) out += '?';
        else out += c;
    }
    return out;
}

std::string Utf16ToTerminal(const std::u16string& text)
{
    if (text.empty()) return {};
    const int n = static_cast<int>(text.size());
    // n counts UTF-16 units, not characters, so a surrogate pair counts as 2.
    const int m = WideCharToMultiByte(CP_UTF8, 0, text.data(), n, nullptr, 0, nullptr, nullptr);
    if (m <= 0) return {};
    std::string out(static_cast<size_t>(m), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), n, out.data(), m, nullptr, nullptr);
    return out;
}

std::u16string TerminalToUtf16(const std::string& utf8)
{
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (n <= 0) return {};
    std::u16string wide(static_cast<size_t>(n), u'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}

// ansi is set even when false is returned. A lacking character comes back as '?' instead of the
// original, so the comparison fails.
bool ExactAnsi(const std::string& utf8, std::string& ansi)
{
    ansi = Utf8ToPathText(utf8);
    return PathTextToUtf8(ansi) == utf8;
}

// '?' stands for what the code page lacks: such a path would name another file.
bool CommandLinePath(const std::string& utf8, std::string& ansi) { return ExactAnsi(utf8, ansi); }

std::string UnwritablePath(const std::string& utf8)
{
    return utf8 + ": its name has characters code page " + std::to_string(GetACP()) + " cannot write";
}
