/*
 * Scans the text form of field values. The value text is bounded by its ";", and blanks and a sign
 * are taken by hand. Then digits are summed for integers or passed to std::from_chars for floats,
 * and a second read as a double settles floats out of range.
 */
#include "EvtVarBase.h"

#include <charconv>
#include <cfloat>
#include <cmath>
#include <system_error>

namespace {

constexpr int kMaxValueText = 20;

// Length of the value text at p (the position of its ";"), or -1.
int ValueTextLength(const char* p)
{
    // Checking 21 characters lets a 20-character value still reach its ";". For example, "12;"
    // gives 2, and a bare ";" gives -1.
    for (int i = 0; i <= kMaxValueText; ++i) {
        const char c = p[i];
        if (c == EvtVarBase::kSeparator) return i == 0 ? -1 : i;
        if (c == '\0' || c == EvtVarBase::kRecordEnd) return -1;
    }
    return -1;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// c | 0x20 folds only A to F onto a to f, so hex letters match in either case.
bool IsHexDigit(char c) { return IsDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }

// A number beyond the float's range, as the C library's scanner gives it:
// infinity for an overflow, 0 for an underflow.
float OutOfRange(const char* first, const char* last, std::chars_format format)
{
    double wide = 0;
    const auto r = std::from_chars(first, last, wide, format);
    // wide is never negative, since the sign was taken off before. So 1e39 exceeds FLT_MAX and
    // gives infinity, while 1e-50 gives 0.
    if (r.ec == std::errc()) return std::fabs(wide) > FLT_MAX ? HUGE_VALF : 0.0f;
    // Beyond a double too: the exponent's sign decides.
    const char mark = format == std::chars_format::hex ? 'p' : 'e';
    for (const char* p = first; p < r.ptr; ++p) {
        // from_chars leaves r.ptr past the matched pattern even on overflow, so the search stays
        // inside the number. So 1e-400 gives 0 and 1e400 gives infinity.
        if ((*p | 0x20) == mark) return p + 1 < r.ptr && p[1] == '-' ? 0.0f : HUGE_VALF;
    }
    return HUGE_VALF;
}

}  // namespace

std::size_t EvtVarBase::BoundedLength(const char* text, std::size_t max)
{
    std::size_t n = 0;
    while (n < max && text[n] != '\0') ++n;
    return n;
}

bool EvtVarBase::ScanValue(const char*& cursor, std::int32_t& value)
{
    if (!cursor) return false;
    const int length = ValueTextLength(cursor);
    if (length < 0) return false;
    const char* p = cursor;
    const char* const end = cursor + length;
    while (p < end && IsBlank(*p)) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    if (p == end || !IsDigit(*p)) return false;
    std::uint32_t v = 0;
    // Unsigned arithmetic wraps, so "4294967297;" reads as 1, and "12x;" gives 12 with the rest
    // dropped.
    for (; p < end && IsDigit(*p); ++p) v = v * 10u + static_cast<std::uint32_t>(*p - '0');
    if (negative) v = 0u - v;
    value = static_cast<std::int32_t>(v);
    cursor = end + 1;
    return true;
}

bool EvtVarBase::ScanValue(const char*& cursor, float& value)
{
    if (!cursor) return false;
    const int length = ValueTextLength(cursor);
    if (length < 0) return false;
    const char* p = cursor;
    const char* const end = cursor + length;
    while (p < end && IsBlank(*p)) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    // from_chars takes no sign of its own here, and hexadecimal without its 0x.
    if (p == end || *p == '+' || *p == '-') return false;
    const char* first = p;
    std::chars_format format = std::chars_format::general;
    // The length tests keep p[2] and p[3] inside the value text. "0x;" fails them and parses in
    // general format as 0.
    if (end - p > 2 && p[0] == '0' && (p[1] | 0x20) == 'x' &&
        (IsHexDigit(p[2]) || (p[2] == '.' && end - p > 3 && IsHexDigit(p[3])))) {
        first = p + 2;
        format = std::chars_format::hex;
    }
    float v = 0;
    const auto r = std::from_chars(first, end, v, format);
    if (r.ec == std::errc::result_out_of_range) v = OutOfRange(first, end, format);
    else if (r.ec != std::errc()) return false;
    value = negative ? -v : v;
    cursor = end + 1;
    return true;
}
