/*
 * Converts bytes to base64 text and back, and files to text and text to files. Compile-time tables
 * map each 12-bit value to two characters and each byte to its digit value or kNotDigit. The
 * encoder writes lines of 18 groups (72 characters plus CR LF) through a stack block and appends
 * them to one reserved string. The decoder runs a fast loop over whole four-digit groups and CR LF
 * pairs. It drops to reading one character at a time for padding, blanks and stray bytes, and
 * stops after the first padded group.
 */
#include "Base64.h"

#include <array>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "CFile.h"
#include "CSaveFile.h"

namespace {

// The first 64 characters are the digits, in value order.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
constexpr size_t kLineGroups = 18;  // 72 characters a line
// Any lookup result of 64 or more fails the "< 64" tests, so this marks every non-digit.
constexpr BYTE kNotDigit = 0xFF;

// Two characters for each 12 bits.
constexpr std::array<std::array<char, 2>, 4096> MakePairs()
{
    std::array<std::array<char, 2>, 4096> pairs{};
    // For example, i = 65 gives i >> 6 = 1 and i & 63 = 1, so the pair is "BB".
    for (size_t i = 0; i < pairs.size(); ++i) pairs[i] = {kAlphabet[i >> 6], kAlphabet[i & 63]};
    return pairs;
}
constexpr auto kPairs = MakePairs();

constexpr std::array<BYTE, 256> MakeDigits()
{
    std::array<BYTE, 256> digits{};
    for (auto& d : digits) d = kNotDigit;
    // '=' and every other byte keep kNotDigit, because only these 64 entries are set.
    for (BYTE i = 0; i < 64; ++i) digits[static_cast<unsigned char>(kAlphabet[i])] = i;
    return digits;
}
constexpr auto kDigits = MakeDigits();

inline char* PutGroup(char* out, const BYTE* in)
{
    // "Man" gives v = 0x4D616E; 0x4D6 maps to "TW" and 0x16E maps to "Fu", giving "TWFu".
    const unsigned v = unsigned(in[0]) << 16 | unsigned(in[1]) << 8 | in[2];
    std::memcpy(out, kPairs[v >> 12].data(), 2);
    std::memcpy(out + 2, kPairs[v & 0xFFF].data(), 2);
    return out + 4;
}

bool IsBlank(char c) { return c == '\r' || c == '\n' || c == ' ' || c == '\t'; }

}  // namespace

bool Base64Encode(const BYTE* data, DWORD count, CString& out)
{
    out.Empty();
    // Empty input yields "" and success even when data is null.
    if (count == 0) return true;
    if (!data) return false;
    const size_t groups = count / 3;
    const size_t tail = count % 3;
    const size_t chars = (groups + (tail ? 1 : 0)) * 4;
    // Each line of up to 72 characters adds 2 for CR LF. For count 100: 33 groups plus a tail of 1
    // give 136 characters on 2 lines, so size is 140.
    const size_t size = chars + (chars + 71) / 72 * 2;
    if (size > static_cast<size_t>(INT_MAX)) return false;
    // Lines are made in a small block and appended: the text is written once,
    // never cleared first.
    std::string text;
    try {
        text.reserve(size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    constexpr size_t kBlockLines = 64;
    // Each line takes 74 bytes. The final partial line (under 18 groups, a 4-character tail and CR
    // LF) also fits.
    char block[kBlockLines * 74];
    const BYTE* s = data;
    size_t left = groups;
    // After this loop fewer than 18 whole groups remain, so they fit on one unfinished line.
    while (left >= kLineGroups) {
        char* p = block;
        for (size_t line = 0; line < kBlockLines && left >= kLineGroups; ++line, left -= kLineGroups) {
            for (size_t g = 0; g < kLineGroups; ++g, s += 3) p = PutGroup(p, s);
            *p++ = '\r';
            *p++ = '\n';
        }
        text.append(block, static_cast<size_t>(p - block));
    }
    char* p = block;
    for (size_t g = 0; g < left; ++g, s += 3) p = PutGroup(p, s);
    if (tail) {
        // One leftover byte yields two digits and "==" ("M" becomes "TQ=="). Two leftover bytes
        // yield three digits and "=".
        const unsigned v = unsigned(s[0]) << 16 | (tail == 2 ? unsigned(s[1]) << 8 : 0u);
        *p++ = kAlphabet[v >> 18];
        *p++ = kAlphabet[(v >> 12) & 63];
        *p++ = tail == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        *p++ = '=';
    }
    // A tail ends its line; without one, only a line left incomplete is ended.
    if (tail || left) {
        *p++ = '\r';
        *p++ = '\n';
    }
    text.append(block, static_cast<size_t>(p - block));
    out = CString(std::move(text));
    return true;
}

bool Base64EncodeFile(const char* path, CString& out)
{
    out.Empty();
    try {
        CFile file;
        if (!path || !file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary | CFile::modeRegularOnly))
            return false;
        const ULONGLONG length = file.GetLength();
        // Empty files are refused. The bound keeps the length below 2^31, which makes the UINT and
        // DWORD casts exact; the encoder's own size check still applies.
        if (length == 0 || length > 0x7FFFFFFFull / 4 * 3 - 3) return false;
        std::unique_ptr<BYTE[]> bytes(new BYTE[static_cast<size_t>(length)]);
        UINT got = 0;
        while (got < length) {
            const UINT n = file.Read(bytes.get() + got, static_cast<UINT>(length - got));
            // A zero-byte read before the reported length was reached means the file came up
            // short, so nothing is encoded.
            if (n == 0) return false;  // shorter than its length
            got += n;
        }
        return Base64Encode(bytes.get(), static_cast<DWORD>(length), out);
    } catch (const CException&) {
        out.Empty();
        return false;
    } catch (const std::bad_alloc&) {
        out.Empty();
        return false;
    }
}

bool Base64Decode(const char* text, size_t length, BYTE* out, size_t capacity, size_t& count)
{
    count = 0;
    // The check runs before the empty test. Length 6, for example, needs a capacity of (9 / 4) * 3
    // = 6.
    if (capacity < Base64DecodedCapacity(length)) return false;
    if (length == 0) return true;
    const auto* t = reinterpret_cast<const unsigned char*>(text);
    BYTE* o = out;
    size_t at = 0;
    bool valid = true;
    for (;;) {
        // Whole groups of digits, and the CR LF between lines.
        while (at + 4 <= length) {
            // '=', CR and blanks all map to kNotDigit, so any of them in these four bytes leaves
            // the fast path.
            const unsigned a = kDigits[t[at]], b = kDigits[t[at + 1]], c = kDigits[t[at + 2]], d = kDigits[t[at + 3]];
            if ((a | b | c | d) < 64) {
                const unsigned v = a << 18 | b << 12 | c << 6 | d;
                o[0] = static_cast<BYTE>(v >> 16);
                o[1] = static_cast<BYTE>(v >> 8);
                o[2] = static_cast<BYTE>(v);
                o += 3;
                at += 4;
            } else if (t[at] == '\r' && t[at + 1] == '\n') {
                at += 2;
            } else {
                break;
            }
        }
        if (at >= length) break;
        // One group read character by character: 'd' a digit, '=' a pad.
        unsigned digits[4] = {};
        char kinds[4] = {};
        int taken = 0;
        bool endMark = false;
        // Blanks are skipped, and a stray byte is skipped but marks the text invalid. '=' takes
        // one of the four slots.
        while (taken < 4 && at < length) {
            const unsigned char ch = t[at++];
            if (kDigits[ch] < 64) {
                digits[taken] = kDigits[ch];
                kinds[taken++] = 'd';
            } else if (ch == '=') {
                kinds[taken++] = '=';
                endMark = true;
            } else if (!IsBlank(static_cast<char>(ch))) {
                valid = false;
            }
        }
        if (taken == 4 && std::memcmp(kinds, "dddd", 4) == 0) {
            const unsigned v = digits[0] << 18 | digits[1] << 12 | digits[2] << 6 | digits[3];
            o[0] = static_cast<BYTE>(v >> 16);
            o[1] = static_cast<BYTE>(v >> 8);
            o[2] = static_cast<BYTE>(v);
            o += 3;
            // A full group at the very end stops decoding; otherwise control returns to the fast
            // loop.
            if (endMark || at >= length) break;
            continue;
        }
        // "TQ==" gives digits 19 and 16, so (19 << 18 | 16 << 12) >> 16 is 0x4D. Any other shape,
        // including a group cut short at the end, writes nothing.
        if (taken == 4 && std::memcmp(kinds, "ddd=", 4) == 0) {
            const unsigned v = digits[0] << 18 | digits[1] << 12 | digits[2] << 6;
            *o++ = static_cast<BYTE>(v >> 16);
            *o++ = static_cast<BYTE>(v >> 8);
        } else if (taken == 4 && std::memcmp(kinds, "dd==", 4) == 0) {
            *o++ = static_cast<BYTE>((digits[0] << 18 | digits[1] << 12) >> 16);
        }
        // Whatever follows the first padded group is never examined, so it neither adds bytes nor
        // marks the text invalid.
        break;
    }
    count = static_cast<size_t>(o - out);
    // count holds the bytes decoded even when the text is reported invalid.
    return valid;
}

bool Base64Decode(const char* text, BYTE* out, DWORD capacity, DWORD& count)
{
    count = 0;
    // A null text is decoded as empty, which succeeds with count 0.
    const size_t length = text ? std::strlen(text) : 0;
    size_t n = 0;
    const bool ok = Base64Decode(text, length, out, capacity, n);
    // n never exceeds capacity, which is a DWORD, so the cast keeps its value.
    count = static_cast<DWORD>(n);
    return ok;
}

bool Base64DecodeToFile(const char* text, const char* path)
{
    if (!text || !path) return false;
    const size_t length = std::strlen(text);
    try {
        // The buffer is one byte larger than the capacity Base64Decode asks for.
        std::unique_ptr<BYTE[]> bytes(new BYTE[Base64DecodedCapacity(length) + 1]);
        size_t n = 0;
        // Empty text decodes to 0 bytes, and an empty file is saved.
        if (!Base64Decode(text, length, bytes.get(), Base64DecodedCapacity(length) + 1, n)) return false;
        return SaveFileWhole(path, bytes.get(), n);
    } catch (const std::bad_alloc&) {
        return false;
    }
}
