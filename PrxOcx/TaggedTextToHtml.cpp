// Tags, escapes and '>' are read on the wide text and only the text between
// them is converted to 8 bits, so a double-byte character whose trail byte is
// '\', '<' or '>' stays text.
#include "TaggedTextToHtml.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "CodePage.h"

namespace {

// A colour item's numbers are read from at most this many units, its name included.
constexpr int kColourWindow = 15;

// Units converted by one call.
constexpr int kConvertBlock = 1 << 16;

bool IsUpper(WCHAR c) { return c >= u'A' && c <= u'Z'; }

bool IsSpace(WCHAR c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// The three numbers of a colour item after its three-letter name, as
// "XCo%ld,%ld,%ld" reads them within the window: a number that is missing or
// not separated by ',' reads as 0, and so do those after it.
void ReadColour(const WCHAR* s, int n, int64_t (&numbers)[3])
{
    numbers[0] = numbers[1] = numbers[2] = 0;
    int i = 3;
    for (int k = 0; k < 3; ++k) {
        if (k > 0) {
            if (i >= n || s[i] != u',') return;
            ++i;
        }
        while (i < n && IsSpace(s[i])) ++i;
        bool negative = false;
        if (i < n && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
        if (i >= n || s[i] < u'0' || s[i] > u'9') return;
        int64_t v = 0;
        while (i < n && s[i] >= u'0' && s[i] <= u'9') v = v * 10 + (s[i++] - u'0');  // at most 12 digits
        if (negative) v = -v;
        if (v > INT32_MAX) v = INT32_MAX;
        if (v < INT32_MIN) v = INT32_MIN;
        numbers[k] = v;
    }
}

class HtmlBody {
public:
    explicit HtmlBody(WORD codePage) : m_codePage(codePage) {}

    // A piece of text: '>' as "&gt;", each pair of backslashes as one, line
    // feeds as "<br>" and a line feed, the rest converted.
    void Text(const WCHAR* s, int n)
    {
        int from = 0;
        for (int i = 0; i < n;) {
            const WCHAR c = s[i];
            if (c != u'>' && c != u'\\' && c != u'\n') {
                ++i;
                continue;
            }
            Convert(s + from, i - from);
            if (c == u'>') {
                m_body += "&gt;";
                ++i;
            } else if (c == u'\n') {
                m_body += "<br>\n";
                ++i;
            } else {
                int k = 0;
                while (i < n && s[i] == u'\\') ++k, ++i;
                m_body.append(size_t(k / 2 + k % 2), '\\');
            }
            from = i;
        }
        Convert(s + from, n - from);
    }

    void Raw(const char* s) { m_body += s; }
    void Raw(size_t count, char c) { m_body.append(count, c); }

    // The tag whose items start at i; returns the index of its '>', or n
    // when the text ends first.
    int Tag(const WCHAR* t, int n, int i)
    {
        while (i < n && t[i] != u'>') {
            const WCHAR next = i + 1 < n ? t[i + 1] : 0;
            switch (t[i]) {
            case u'B':
                if (next == u'C' && i + 2 < n && t[i + 2] == u'o') {
                    if (m_background) m_body += "</span>";
                    Colour(t + i, n - i, "<span style=\"background-color:#%02X%02X%02X\">");
                    m_background = true;
                } else if (next == u'0') {
                    if (!m_bold) ++m_boldOpenings;
                    m_body += "</b>";
                    m_bold = false;
                } else {
                    m_body += "<b>";
                    m_bold = true;
                }
                break;
            case u'I':
                if (next == u'0') {
                    if (m_italic) m_body += "</i>";
                    m_italic = false;
                } else {
                    m_body += "<i>";
                    m_italic = true;
                }
                break;
            case u'T':
                if (next == u'C' && i + 2 < n && t[i + 2] == u'o') {
                    if (m_font) m_body += "</font>";
                    Colour(t + i, n - i, "<font color=\"#%02X%02X%02X\">");
                    m_font = true;
                }
                break;
            case u'U':
                if (next == u'0') {
                    if (m_underline) m_body += "</u></span>";
                    m_underline = false;
                } else {
                    m_body += "<span style=\"text-decoration:underline\"><u>";
                    m_underline = true;
                }
                break;
            default:
                break;
            }
            ++i;
            while (i < n && !IsUpper(t[i]) && t[i] != u'>') ++i;
        }
        return i;
    }

    // What is still open closed; the bold openings that a switch-off without
    // bold put at the very start of the body.
    std::string Finish()
    {
        if (m_underline) m_body += "</u></span>";
        if (m_italic) m_body += "</i>";
        if (m_bold) m_body += "</b>";
        if (m_background) m_body += "</span>";
        if (m_font) m_body += "</font>";
        std::string result;
        result.reserve(3 * m_boldOpenings + m_body.size());
        for (size_t k = 0; k < m_boldOpenings; ++k) result += "<b>";
        result += m_body;
        return result;
    }

private:
    void Colour(const WCHAR* s, int n, const char* format)
    {
        int64_t numbers[3];
        ReadColour(s, n < kColourWindow ? n : kColourWindow, numbers);
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, format, unsigned(uint32_t(numbers[2])), unsigned(uint32_t(numbers[1])),
                      unsigned(uint32_t(numbers[0])));
        m_body += buffer;
    }

    void Convert(const WCHAR* s, int n)
    {
        if (n <= 0) return;
        if (m_codePage == 0) {
            // As CxWString::ToUTF8: each unit by itself.
            for (int i = 0; i < n; ++i) {
                const unsigned c = s[i];
                if (c < 0x80) {
                    m_body += char(c);
                } else if (c < 0x800) {
                    m_body += char(0xC0 + (c >> 6));
                    m_body += char(0x80 + (c & 0x3F));
                } else {
                    m_body += char(0xE0 + (c >> 12));
                    m_body += char(0x80 + ((c >> 6) & 0x3F));
                    m_body += char(0x80 + (c & 0x3F));
                }
            }
            return;
        }
        // As CxWString::ToMultiByte, in blocks that keep surrogate pairs
        // whole; at most 3 bytes a unit (UTF-8).
        while (n > 0) {
            int block = n < kConvertBlock ? n : kConvertBlock;
            if (block < n && s[block - 1] >= 0xD800 && s[block - 1] <= 0xDBFF) --block;
            const size_t at = m_body.size();
            m_body.resize(at + 3 * size_t(block));
            const int r = WideCharToMultiByte(m_codePage, 0, s, block, m_body.data() + at, 3 * block, nullptr, nullptr);
            m_body.resize(at + size_t(r > 0 ? r : 0));
            s += block;
            n -= block;
        }
    }

    WORD m_codePage;
    std::string m_body;
    size_t m_boldOpenings = 0;
    bool m_bold = false, m_italic = false, m_underline = false, m_background = false, m_font = false;
};

}  // namespace

CString TaggedTextToHtml(const CxWString& taggedText, bool wholePage, WORD codePage)
{
    const WCHAR* t = taggedText.GetString();
    const int n = taggedText.GetLength();
    HtmlBody body(codePage);
    // A code page the conversion does not know gives an empty 8-bit text.
    const bool known = codePage == 0 || WideCharToMultiByte(codePage, 0, u"a", 1, nullptr, 0, nullptr, nullptr) > 0;
    for (int g = 0; known && g < n;) {
        int lt = g;
        while (lt < n && t[lt] != u'<') ++lt;
        if (lt == n) {
            body.Text(t + g, n - g);
            break;
        }
        int k = 0;
        while (lt - k > g && t[lt - k - 1] == u'\\') ++k;
        body.Text(t + g, lt - k - g);
        body.Raw(size_t(k / 2), '\\');
        if (k % 2) {
            body.Raw("&lt;");
            g = lt + 1;
            continue;
        }
        g = body.Tag(t, n, lt + 1) + 1;  // a tag cut by the end ends the walk
    }
    std::string html = body.Finish();
    if (wholePage)
        html = "<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n</head>\n"
               "<body bgcolor=\"#FFFFFF\">\n" +
               html + "</body>\n</html>\n";
    return CString(std::move(html));
}
