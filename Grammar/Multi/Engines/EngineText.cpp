/*
 * Splits code page 1252 text into sentences and letter runs, sorts 1252 bytes into letters and
 * lowercase, converts 1252 text to UTF-16 and UTF-8 and UTF-8 back to 1252, and compares words
 * with their accents ignored. Spans are byte offsets into the 1252 text, and Utf16From1252 keeps
 * one unit per byte, so the same offsets index its output. Utf8From1252 is built on Utf16From1252,
 * and DiffersOnlyInAccents on Base.
 */
#include "EngineText.h"

#include "CodePage.h"

namespace {

bool IsBlank(char c)
{
    // The ASCII blanks only; no byte above 0x7F counts as a blank.
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The letter without its accent; others as they are.
char16_t Base(char16_t c)
{
    static const char16_t kLatin1[] = u"AAAAAAACEEEEIIII" u"DNOOOOO\u00D7OUUUUYTs" u"aaaaaaaceeeeiiii"
                                      u"dnooooo\u00F7ouuuuyty";
    // Bytes of this block map by their offset into the table; the seven listed first come back
    // unchanged.
    if (c >= 0xC0 && c <= 0xFF) {
        if (c == 0xC6 || c == 0xE6 || c == 0xDE || c == 0xFE || c == 0xDF || c == 0xD0 || c == 0xF0) return c;
        return kLatin1[c - 0xC0];
    }
    if (c == 0x0160) return u'S';
    if (c == 0x0161) return u's';
    if (c == 0x017D) return u'Z';
    if (c == 0x017E) return u'z';
    if (c == 0x0178) return u'Y';
    return c;
}

}  // namespace

bool IsLetter1252(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    // From 0xC0 up every byte is a letter but the two excluded ones.
    if (c >= 0xC0) return c != 0xD7 && c != 0xF7;
    return c == 0x83 || c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9A || c == 0x9C || c == 0x9E || c == 0x9F ||
           c == 0xAA || c == 0xB5 || c == 0xBA;
}

bool IsLower1252(unsigned char c)
{
    if (c >= 'a' && c <= 'z') return true;
    // From 0xDF up every byte is lowercase but one, so 0xDF counts as lowercase.
    if (c >= 0xDF) return c != 0xF7;
    return c == 0x83 || c == 0x9A || c == 0x9C || c == 0x9E || c == 0xAA || c == 0xB5 || c == 0xBA;
}

std::vector<STextSpan> SplitSentences(std::string_view text)
{
    std::vector<STextSpan> out;
    const int end = static_cast<int>(text.size());
    int start = 0;
    while (start < end) {
        int stop = start;
        while (stop < end) {
            const char c = text[static_cast<size_t>(stop)];
            // A line break ends the sentence before itself; the blank-skipping loop below then
            // takes it into this sentence.
            if (c == '\n' || c == '\r') break;
            ++stop;
            // Terminal punctuation ends the sentence only before a blank or the text's end, so
            // "3.5" or "a.b" stays inside one sentence.
            if ((c == '.' || c == '!' || c == '?') && (stop >= end || IsBlank(text[static_cast<size_t>(stop)]))) break;
        }
        while (stop < end && IsBlank(text[static_cast<size_t>(stop)])) ++stop;
        // Each pass advances by at least one byte. Example: "Il pleut. Oui" gives {0,10}, which
        // takes the space, and then {10,3}.
        out.push_back({start, stop - start});
        start = stop;
    }
    return out;
}

std::vector<STextSpan> SplitWords(std::string_view text)
{
    std::vector<STextSpan> out;
    const int end = static_cast<int>(text.size());
    for (int i = 0; i < end;) {
        // Non-letters are skipped, so apostrophes, hyphens and digits split words.
        if (!IsLetter1252(static_cast<unsigned char>(text[static_cast<size_t>(i)]))) {
            ++i;
            continue;
        }
        const int start = i;
        while (i < end && IsLetter1252(static_cast<unsigned char>(text[static_cast<size_t>(i)]))) ++i;
        out.push_back({start, i - start});
    }
    return out;
}

std::u16string Utf16From1252(std::string_view text)
{
    std::u16string out(text.size(), u'\0');
    for (size_t i = 0; i < text.size(); ++i) {
        // Converting byte by byte keeps one UTF-16 unit per input byte, so offsets carry over.
        WCHAR w[2] = {};
        // Bytes 1252 leaves undefined keep their own value.
        if (MultiByteToWideChar(1252, 0, &text[i], 1, w, 2) == 1) out[i] = w[0];
        else out[i] = static_cast<unsigned char>(text[i]);
    }
    return out;
}

std::string Utf8From1252(std::string_view text)
{
    std::string out;
    for (char16_t c : Utf16From1252(text)) {
        // Each unit is encoded on its own as one, two or three bytes; U+00E9 becomes 0xC3 0xA9.
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool Cp1252FromUtf8(std::string_view utf8, std::string& out)
{
    out.clear();
    if (utf8.empty()) return true;
    // The first call only sizes the UTF-16 form; invalid UTF-8 makes it return 0, so the result is
    // false.
    const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (units <= 0) return false;
    std::u16string wide(static_cast<size_t>(units), u'\0');
    (void)MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), wide.data(), units);
    BOOL lost = FALSE;
    // lost reports a character with no 1252 byte; the conversion then fails instead of putting a
    // default character in its place.
    const int bytes = WideCharToMultiByte(1252, 0, wide.data(), units, nullptr, 0, nullptr, &lost);
    if (bytes <= 0 || lost) return false;
    out.resize(static_cast<size_t>(bytes));
    (void)WideCharToMultiByte(1252, 0, wide.data(), units, out.data(), bytes, nullptr, &lost);
    return !lost;
}

bool DiffersOnlyInAccents(std::u16string_view a, std::u16string_view b)
{
    // Equal words, or words of different length, give false; "ete" against "été" gives true,
    // because each pair of letters has the same base.
    if (a.size() != b.size() || a == b) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Base(a[i]) != Base(b[i])) return false;
    return true;
}
