/*
 * Expands printf-style formats in one pass over the format. Literal runs are copied as they are.
 * Each conversion spec is parsed into flags, width, precision and size, and then its argument is
 * taken from the va_list and written through a sink. NarrowOut and WideOut are the two sinks; they
 * share Bytes, Units, Fill and Size, so Run serves both output kinds and both format widths.
 * Numbers are rebuilt as a single C conversion and handed to snprintf. Characters and texts are
 * converted and padded here, so their width counts the sink's own units.
 */
#include "Formatter.h"

#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "CodePage.h"

namespace {

// Caps widths and the precision passed to snprintf, so a numeric field stays near this many
// characters.
constexpr int kMaxField = 4096;

// Where the formatted pieces go: bytes of the ANSI code page, or UTF-16 units.
struct NarrowOut {
    std::string& out;
    void Bytes(std::string_view b) { out += b; }
    // Converts UTF-16 to the ANSI code page in two passes: the first call only measures, then the
    // string grows by that much and the second call writes in place. A failed measure (need <= 0)
    // appends nothing.
    void Units(std::u16string_view u)
    {
        if (u.empty()) return;
        const int n = static_cast<int>(u.size());
        const int need = WideCharToMultiByte(CP_ACP, 0, u.data(), n, nullptr, 0, nullptr, nullptr);
        if (need <= 0) return;
        const size_t at = out.size();
        out.resize(at + static_cast<size_t>(need));
        WideCharToMultiByte(CP_ACP, 0, u.data(), n, out.data() + at, need, nullptr, nullptr);
    }
    void Fill(size_t n, char c) { out.append(n, c); }
    size_t Size() const { return out.size(); }
};

// Sink for wide output; Size counts UTF-16 units, the units FormatInto's maxUnits limit is
// measured in.
struct WideOut {
    std::u16string& out;
    // Bytes widen one to one, as the C runtime does in its default locale.
    void Bytes(std::string_view b)
    {
        for (char c : b) out += static_cast<WCHAR>(static_cast<unsigned char>(c));
    }
    void Units(std::u16string_view u) { out += u; }
    void Fill(size_t n, char c) { out.append(n, static_cast<WCHAR>(c)); }
    size_t Size() const { return out.size(); }
};

// A converted field of `length` output characters, padded to the width.
template <typename Out, typename Body>
void Padded(Out& out, size_t length, int width, bool left, char pad, Body body)
{
    // Padding is width minus the field's length and never goes negative. Width 6 with a 2-unit
    // text gives 4 fill characters; width -1 (none given) or 1 gives 0. Zero fill only goes before
    // the field; fill after it, for left alignment, is always spaces.
    const size_t fill = width > 0 && static_cast<size_t>(width) > length ? static_cast<size_t>(width) - length : 0;
    if (!left) out.Fill(fill, pad);
    body();
    if (left) out.Fill(fill, ' ');
}

// Formats one number with the C formatter (a single conversion, fields capped).
template <typename Out, typename T>
void Number(Out& out, const std::string& conversion, T value)
{
    // Most fields fit the stack buffer. snprintf returns the full length even when it truncates,
    // so a result of 128 or more is formatted again into a heap buffer of exactly n + 1 bytes (for
    // %4096d, 4097). A zero or negative result writes nothing.
    char small[128];
    const int n = std::snprintf(small, sizeof small, conversion.c_str(), value);
    if (n <= 0) return;
    if (static_cast<size_t>(n) < sizeof small) {
        out.Bytes(std::string_view(small, static_cast<size_t>(n)));
        return;
    }
    std::vector<char> big(static_cast<size_t>(n) + 1);
    std::snprintf(big.data(), big.size(), conversion.c_str(), value);
    out.Bytes(std::string_view(big.data(), static_cast<size_t>(n)));
}

// The length of a text, at most limit units.
template <typename C>
size_t Measure(const C* s, size_t limit)
{
    size_t n = 0;
    while (n < limit && s[n]) ++n;
    return n;
}

template <typename C, typename Out>
void Run(Out& out, const C* fmt, va_list args, size_t maxSize)
{
    constexpr bool wideFormat = sizeof(C) == 2;
    if (!fmt) return;
    // The loop also ends once the sink reaches maxSize, but this is checked only between pieces,
    // so the last piece may pass it.
    for (const C* p = fmt; *p && out.Size() < maxSize; ++p) {
        if (*p != C('%')) {
            // A literal run reaches to the next '%' or the end. p is left on its last character,
            // so the loop's ++p lands on the '%'.
            const C* run = p;
            while (p[1] && p[1] != C('%')) ++p;
            if constexpr (wideFormat) out.Units(std::u16string_view(run, static_cast<size_t>(p - run + 1)));
            else out.Bytes(std::string_view(run, static_cast<size_t>(p - run + 1)));
            continue;
        }
        ++p;
        // '%%' is a literal percent. A '%' at the very end reads the terminator here and ends at
        // the check below.
        if (*p == C('%')) {
            out.Bytes("%");
            continue;
        }
        std::string flags;
        // Each flag is kept once, in the order first seen, because the flags are copied into the
        // snprintf conversion.
        while (*p == C('-') || *p == C('+') || *p == C(' ') || *p == C('#') || *p == C('0')) {
            if (flags.find(static_cast<char>(*p)) == std::string::npos) flags += static_cast<char>(*p);
            ++p;
        }
        int width = -1;
        if (*p == C('*')) {
            width = va_arg(args, int);
            if (width < 0) {
                if (flags.find('-') == std::string::npos) flags += '-';
                // A negative * width means left alignment with its magnitude. INT_MIN has no
                // positive counterpart and becomes 0.
                width = width == -2147483647 - 1 ? 0 : -width;
            }
            ++p;
        } else if (*p >= C('0') && *p <= C('9')) {
            width = 0;
            // Digits stop accumulating once the value passes kMaxField, so a long digit run cannot
            // overflow an int: "99999" stops at 9999, and the cap below makes it 4096.
            for (; *p >= C('0') && *p <= C('9'); ++p) width = width > kMaxField ? width : width * 10 + (*p - C('0'));
        }
        if (width > kMaxField) width = kMaxField;
        int precision = -1;
        if (*p == C('.')) {
            ++p;
            precision = 0;
            if (*p == C('*')) {
                precision = va_arg(args, int);
                // A negative * precision counts as none.
                if (precision < 0) precision = -1;
                ++p;
            } else {
                for (; *p >= C('0') && *p <= C('9'); ++p)
                    precision = precision > kMaxField ? precision : precision * 10 + (*p - C('0'));
            }
        }
        // Size: 0 default, 'h' 16-bit or narrow, 'H' 8-bit, 'l' 32-bit or wide, 'q' 64-bit, 'L' long double.
        char size = 0;
        // I64 and ll select 64 bits, I32 keeps the default 32 and hh gives 8 bits. A lone I, z, t
        // or j is 64-bit, and w is read as l. Plain l leaves integers at 32 bits (the int branch
        // below).
        if (p[0] == C('I') && p[1] == C('6') && p[2] == C('4')) { size = 'q'; p += 3; }
        else if (p[0] == C('I') && p[1] == C('3') && p[2] == C('2')) { p += 3; }
        else if (p[0] == C('l') && p[1] == C('l')) { size = 'q'; p += 2; }
        else if (p[0] == C('h') && p[1] == C('h')) { size = 'H'; p += 2; }
        else if (*p == C('I') || *p == C('z') || *p == C('t') || *p == C('j')) { size = 'q'; ++p; }
        else if (*p == C('h') || *p == C('l') || *p == C('w') || *p == C('L')) { size = *p == C('w') ? 'l' : static_cast<char>(*p); ++p; }
        // A format that ends inside a spec drops the unfinished spec and stops.
        if (!*p) break;
        const C conv = *p;
        const bool left = flags.find('-') != std::string::npos;
        // Zero fill applies only when the field is not left-aligned. Text and character fields use
        // it through Padded; numbers get the '0' flag through the conversion string instead.
        const char pad = !left && flags.find('0') != std::string::npos ? '0' : ' ';
        // Numbers: the field as the C formatter takes it, capped.
        std::string conversion = "%" + flags;
        if (width >= 0) conversion += std::to_string(width);
        if (precision >= 0) conversion += "." + std::to_string(precision > kMaxField ? kMaxField : precision);

        switch (conv) {
        case C('d'): case C('i'): case C('u'): case C('o'): case C('x'): case C('X'): {
            const char c = static_cast<char>(conv);
            const bool isSigned = c == 'd' || c == 'i';
            if (size == 'q') {
                if (isSigned) Number(out, conversion + "ll" + c, static_cast<long long>(va_arg(args, long long)));
                else Number(out, conversion + "ll" + c, static_cast<unsigned long long>(va_arg(args, unsigned long long)));
            } else {
                // Narrower sizes arrive as int by default promotion and are cut back by casting:
                // %hd of 70000 gives 4464, and %hhu of 300 gives 44.
                int v = va_arg(args, int);
                if (size == 'h') v = isSigned ? static_cast<short>(v) : static_cast<unsigned short>(v);
                if (size == 'H') v = isSigned ? static_cast<signed char>(v) : static_cast<unsigned char>(v);
                if (isSigned) Number(out, conversion + c, v);
                else Number(out, conversion + c, static_cast<unsigned int>(v));
            }
            break;
        }
        case C('f'): case C('F'): case C('e'): case C('E'): case C('g'): case C('G'): case C('a'): case C('A'): {
            const char c = static_cast<char>(conv);
            if (size == 'L') Number(out, conversion + 'L' + c, va_arg(args, long double));
            else Number(out, conversion + c, va_arg(args, double));
            break;
        }
        case C('p'): {
            const void* v = va_arg(args, void*);
            // Pointers print as zero-padded upper-case hex of 2 * sizeof(void*) digits, so
            // "%016llX" on a 64-bit build. The spec's flags, width and precision are not used.
            Number(out, "%0" + std::to_string(2 * sizeof(void*)) + "llX",
                   static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(v)));
            break;
        }
        case C('c'): case C('C'): {
            const int v = va_arg(args, int);
            // The character's own width: the format's for %c, the other for %C; h and l override.
            const bool wideArg = size == 'l' || (size != 'h' && ((conv == C('c')) == wideFormat));
            if (wideArg) {
                const WCHAR u = static_cast<WCHAR>(v);
                if constexpr (wideFormat) {
                    Padded(out, 1, width, left, pad, [&] { out.Units(std::u16string_view(&u, 1)); });
                } else {
                    // A wide character going to narrow output is converted first, so the padding
                    // counts the bytes it becomes, which may be more than one.
                    std::string bytes;
                    NarrowOut{bytes}.Units(std::u16string_view(&u, 1));
                    Padded(out, bytes.size(), width, left, pad, [&] { out.Bytes(bytes); });
                }
            } else {
                const char b = static_cast<char>(v);
                Padded(out, 1, width, left, pad, [&] { out.Bytes(std::string_view(&b, 1)); });
            }
            break;
        }
        case C('s'): case C('S'): {
            // The precision limits how many units Measure reads, so a text need not be terminated
            // within that limit. Without a precision the limit is SIZE_MAX.
            const size_t limit = precision >= 0 ? static_cast<size_t>(precision) : static_cast<size_t>(-1);
            const bool wideArg = size == 'l' || (size != 'h' && ((conv == C('s')) == wideFormat));
            if (wideArg) {
                const WCHAR* s = va_arg(args, const WCHAR*);
                if (!s) s = u"(null)";
                const std::u16string_view text(s, Measure(s, limit));
                if constexpr (wideFormat) {
                    Padded(out, text.size(), width, left, pad, [&] { out.Units(text); });
                } else {
                    std::string bytes;
                    NarrowOut{bytes}.Units(text);
                    Padded(out, bytes.size(), width, left, pad, [&] { out.Bytes(bytes); });
                }
            } else {
                const char* s = va_arg(args, const char*);
                if (!s) s = "(null)";
                const std::string_view text(s, Measure(s, limit));
                Padded(out, text.size(), width, left, pad, [&] { out.Bytes(text); });
            }
            break;
        }
        // %n still takes its pointer, so later conversions read the right arguments.
        case C('n'):
            (void)va_arg(args, void*);  // never written through
            break;
        // An unknown conversion letter is written as itself, without the '%': "%y" gives "y".
        default:
            if constexpr (wideFormat) out.Units(std::u16string_view(&conv, 1));
            else out.Bytes(std::string_view(&conv, 1));
            break;
        }
    }
}

}  // namespace

void FormatInto(std::string& out, const char* format, va_list args)
{
    // Narrow output has no limit, and the sink appends to whatever out already holds.
    NarrowOut sink{out};
    Run(sink, format, args, static_cast<size_t>(-1));
}

void FormatInto(std::u16string& out, const WCHAR* format, va_list args, std::size_t maxUnits)
{
    WideOut sink{out};
    Run(sink, format, args, maxUnits);
    // Run can overshoot maxUnits with its last piece, so the result is cut back to exactly
    // maxUnits. The limit counts out's whole length, including text it held before the call.
    if (out.size() > maxUnits) out.resize(maxUnits);
}
