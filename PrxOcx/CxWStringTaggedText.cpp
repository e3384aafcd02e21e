// The tagged-text operations of CxWString.
#include <cstdint>
#include <memory>
#include <string>

#include "CStyledText.h"
#include "CStyledTextArray.h"
#include "CxWString.h"
#include "CxWStringArray.h"

namespace {

// count source units of text from start with the escapes removed: an escape
// uses up one of the count and the unit after it is taken instead (a space
// when the escape is the last unit of the text).
template <typename Put>
void Unescape(const WCHAR* text, int length, int start, int count, WCHAR escape, Put put)
{
    if (start < 0) start = 0;
    int64_t left = count;
    for (int p = start; left > 0 && p < length; ++p, --left) {
        WCHAR c = text[p];
        if (c == escape) {
            ++p;
            --left;
            c = p < length ? text[p] : u' ';
        }
        put(c);
    }
}

CxWString Unescaped(const WCHAR* text, int length, int start, int count, WCHAR escape)
{
    CxWString r;
    if (start < 0) start = 0;
    if (count <= 0 || start >= length) return r;
    // Each unit taken uses up at least one source unit and one of the count.
    const int most = count < length - start ? count : length - start;
    WCHAR* out = r.GetBufferSetLength(most);
    int n = 0;
    Unescape(text, length, start, count, escape, [&](WCHAR c) { out[n++] = c; });
    out[n] = 0;
    return r;
}

// The walk of SplitTaggedText: text(start, count) for each run that goes to
// the text array, tag(i) for the tag whose '<' is at i, returning the index
// of the last unit it consumed. Returns the start of the rest after the last tag.
template <typename Text, typename Tag>
int Walk(const WCHAR* t, int length, bool haveStyle, Text text, Tag tag)
{
    int runStart = 0;
    for (int i = 0; i < length; ++i) {
        if (t[i] == u'\\') {
            ++i;
            continue;
        }
        if (t[i] != u'<') continue;
        if (haveStyle) text(runStart, i - runStart);
        haveStyle = true;
        i = tag(i);
        runStart = i + 1;
    }
    return runStart;
}

}  // namespace

void CxWString::AppendTaggedRun(const CxWString& run, CStyledText& style)
{
    std::u16string piece;
    style.AppendTag(piece);
    piece.append(run.GetString(), size_t(run.GetLength()));
    ConcatInPlace(static_cast<int>(piece.size()), piece.data());
}

int CxWString::SplitTaggedText(CStyledTextArray& styles, CxWStringArray& texts, bool newStylePerTag) const
{
    const WCHAR* t = m_pData;
    const int length = GetLength();
    CStyledText working;
    working.ResetToDefaults();
    const WCHAR escape = working.GetEscapeChar();
    if (length > 0 && t[0] != u'<') styles.AddCopy(working);
    auto addText = [&](int start, int count) {
        std::unique_ptr<CxWString> run(new CxWString(Unescaped(t, length, start, count, escape)));
        texts.Add(run.get());
        run.release();
    };
    const int rest = Walk(
        t, length, !styles.IsEmpty(), addText,
        [&](int i) {
            if (newStylePerTag) {
                const int last = working.ParseTag(t, length, i + 1, CStyledText::WANTED);
                styles.AddCopy(working);
                return last;
            }
            return styles.AddNew()->ParseTag(t, length, i + 1, CStyledText::WANTED);
        });
    if (rest < length || texts.GetSize() < styles.GetSize()) addText(rest, length - rest);
    if (styles.GetSize() < texts.GetSize()) styles.AddCopy(working);
    return static_cast<int>(styles.GetSize());
}

CxWString CxWString::ExtractUnescaped(int start, int count, const CStyledText& style) const
{
    return Unescaped(m_pData, GetLength(), start, count, style.GetEscapeChar());
}

CxWString CxWString::StripTags() const
{
    const WCHAR* t = m_pData;
    const int length = GetLength();
    CStyledText working;
    working.ResetToDefaults();
    const WCHAR escape = working.GetEscapeChar();
    std::u16string plain;
    auto addText = [&](int start, int count) {
        Unescape(t, length, start, count, escape, [&](WCHAR c) { plain += c; });
    };
    const int rest = Walk(t, length, length > 0 && t[0] != u'<', addText,
                          [&](int i) { return working.ParseTag(t, length, i + 1, CStyledText::WANTED); });
    addText(rest, length - rest);
    CxWString r;
    r.SetN(plain.data(), static_cast<int>(plain.size()));
    return r;
}

int CxWString::ReplaceRange(int start, int count, const CxWString& text)
{
    const int length = GetLength();
    if (start < 0) start = 0;
    if (start > length) start = length;
    if (count < 0) count = 0;
    const int stop = int64_t(start) + count >= length ? length : start + count;
    const int insert = text.GetLength();
    std::u16string out;
    out.reserve(size_t(length - (stop - start)) + size_t(insert));
    out.append(m_pData, size_t(start));
    out.append(text.GetString(), size_t(insert));
    out.append(m_pData + stop, size_t(length - stop));
    SetN(out.data(), static_cast<int>(out.size()));
    return start + insert;
}
