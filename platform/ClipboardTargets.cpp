/*
 * Converts clipboard format data to and from the bytes a desktop selection target carries.
 * CF_UNICODETEXT goes between little-endian UTF-16 and UTF-8 through the code-page calls. CF_TEXT
 * is cut at its first zero, and gets one zero back on the way in. Any other format's bytes pass
 * unchanged. ClipboardHtmlFragment reads the StartFragment and EndFragment offsets from the short
 * description ahead of the markup and copies the bytes between them; null data counts as zero
 * bytes throughout.
 */
#include "ClipboardTargets.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "Clipboard.h"
#include "CodePage.h"

namespace {

// Length up to, not including, the first zero byte, or size when there is none; a zero size skips
// memchr, so null data with size 0 gives 0. Example: 'a','b',0,'c' gives 2.
size_t UntilZero(const BYTE* data, size_t size)
{
    const void* zero = size ? std::memchr(data, 0, size) : nullptr;
    return zero ? size_t(static_cast<const BYTE*>(zero) - data) : size;
}

// The value after "name:" in the description (the lines before "<html>"); -1 when missing.
long long HeaderValue(const std::string& head, const char* name)
{
    // Takes the digits right after the name, at most 12 of them, so the value stays below 10^12
    // and fits a long long. A space or sign after the colon gives -1. Example:
    // "StartFragment:0000000105" gives 105.
    const size_t at = head.find(name);
    if (at == std::string::npos) return -1;
    size_t i = at + std::strlen(name);
    long long value = 0;
    int digits = 0;
    for (; i < head.size() && head[i] >= '0' && head[i] <= '9' && digits < 12; ++i, ++digits)
        value = value * 10 + (head[i] - '0');
    return digits ? value : -1;
}

}  // namespace

std::string ClipboardTargetOfFormat(UINT format)
{
    if (format == CF_UNICODETEXT) return "UTF8_STRING";
    if (format == CF_TEXT) return "STRING";
    return GetClipboardFormatName(format);
}

std::vector<BYTE> ClipboardBytesForTarget(UINT format, const BYTE* data, size_t size)
{
    // Null data counts as empty, so the copies below read no bytes.
    if (!data) size = 0;
    if (format == CF_TEXT) return std::vector<BYTE>(data, data + UntilZero(data, size));
    if (format != CF_UNICODETEXT) return std::vector<BYTE>(data, data + size);
    std::u16string units;
    units.reserve(size / 2);
    // Reads units low byte first; an odd last byte is dropped and the first zero unit ends the
    // text. Example: 41 00 42 00 00 00 gives the two units 'A','B'.
    for (size_t i = 0; i + 1 < size; i += 2) {
        const char16_t c = char16_t(data[i] | (data[i + 1] << 8));
        if (c == 0) break;
        units += c;
    }
    std::vector<BYTE> bytes;
    // No units gives no bytes. The INT_MAX / 3 bound keeps the unit count an int, and keeps the
    // UTF-8 length, at most three bytes per unit, within int.
    if (units.empty() || units.size() > size_t(INT_MAX / 3)) return bytes;
    const int n = static_cast<int>(units.size());
    // A first call with no buffer gives the length; the second fills exactly that many bytes, with
    // no terminator.
    const int length = WideCharToMultiByte(CP_UTF8, 0, units.data(), n, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return bytes;
    bytes.resize(size_t(length));
    WideCharToMultiByte(CP_UTF8, 0, units.data(), n, reinterpret_cast<char*>(bytes.data()), length, nullptr, nullptr);
    return bytes;
}

std::vector<BYTE> ClipboardBytesFromTarget(UINT format, const BYTE* data, size_t size)
{
    if (!data) size = 0;
    if (format == CF_TEXT) {
        // CF_TEXT keeps the bytes up to the first zero and ends with exactly one zero, even when
        // the target sent none.
        std::vector<BYTE> bytes(data, data + UntilZero(data, size));
        bytes.push_back(0);
        return bytes;
    }
    if (format != CF_UNICODETEXT) return std::vector<BYTE>(data, data + size);
    // The UTF-8 text ends at its first zero byte; the INT_MAX / 2 cap keeps the byte count an int.
    const size_t used = std::min(UntilZero(data, size), size_t(INT_MAX / 2));
    std::vector<BYTE> bytes;
    const char* text = reinterpret_cast<const char*>(data);
    // An empty text skips the conversion, because MultiByteToWideChar refuses a zero length; it
    // then falls through to the lone terminator.
    const int n = used ? MultiByteToWideChar(CP_UTF8, 0, text, int(used), nullptr, 0) : 0;
    std::u16string units(size_t(n > 0 ? n : 0), u'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text, int(used), units.data(), n);
    // Each unit is written low byte first, then a zero unit, so empty input still gives two zero
    // bytes. Example: C3 A9 gives unit 0x00E9, then E9 00 00 00.
    bytes.reserve(2 * units.size() + 2);
    for (char16_t c : units) {
        bytes.push_back(BYTE(c & 0xFF));
        bytes.push_back(BYTE(c >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

bool ClipboardHtmlFragment(const BYTE* data, size_t size, std::string& fragment)
{
    fragment.clear();
    if (!data) return false;
    // The description ends where the document starts; it is short.
    const size_t headSize = std::min<size_t>(size, 512);
    std::string head(reinterpret_cast<const char*>(data), headSize);
    const size_t html = head.find('<');
    if (html != std::string::npos) head.resize(html);
    const long long start = HeaderValue(head, "StartFragment:");
    const long long end = HeaderValue(head, "EndFragment:");
    // Offsets count from the first byte of the data. Example: StartFragment:10, EndFragment:25
    // with 100 bytes copies the 15 bytes from offset 10. An end past the data, or before the
    // start, fails.
    if (start < 0 || end < start || static_cast<unsigned long long>(end) > size) return false;
    fragment.assign(reinterpret_cast<const char*>(data) + start, size_t(end - start));
    return true;
}
