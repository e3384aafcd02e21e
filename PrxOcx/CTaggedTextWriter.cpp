/*
 * Turns styled runs into tagged text through PutRun, which sends its output to a callback.
 * AppendRun collects that output in the writer's own buffer across calls, with m_Style holding
 * what was last written. Write runs PutRuns twice, once counting units and once copying them into
 * a buffer of that size.
 */
#include "CTaggedTextWriter.h"

#include <cstring>

#include "CException.h"
#include "CStyledTextArray.h"
#include "CxWStringArray.h"

namespace {

// The largest text a CxWString holds.
constexpr size_t kMaxUnits = 0x7FFFFFFE;

// One run into put (units, count): the tag of what differs in state from the
// run's wanted values, then the run's text with '<' and '\' escaped.
template <typename Put>
void PutRun(CStyledText& state, std::u16string& tag, const CStyledText& style, const WCHAR* text, int count, Put put)
{
    // Only the wanted values are replaced, so the state's written values still record the previous
    // run and the tag lists just what changed.
    for (int i = 0; i < CStyledText::MAX_ATTRIBUTES; ++i)
        state.SetAttribute(DWORD(i), style.GetWanted(DWORD(i)), CStyledText::WANTED);
    tag.clear();
    if (state.AppendTag(tag)) put(tag.data(), tag.size());
    const WCHAR open = state.GetOpenChar();
    const WCHAR escape = state.GetEscapeChar();
    int from = 0, i = 0;
    for (; text && i < count && text[i]; ++i) {
        // Before an open or escape character, the text so far and one escape are put, and the
        // character begins the next chunk: a<b is put as a, \, <b.
        if (text[i] != open && text[i] != escape) continue;
        if (i > from) put(text + from, size_t(i - from));
        put(&escape, 1);
        from = i;
    }
    if (i > from) put(text + from, size_t(i - from));
}

template <typename Put>
void PutRuns(const CStyledTextArray& styles, const CxWStringArray& texts, Put put)
{
    CStyledText state;
    // Reset so that the first run's tag lists only what differs from the defaults.
    state.ResetToDefaults();
    std::u16string tag;
    const DWORD n = styles.GetSize() < texts.GetSize() ? styles.GetSize() : texts.GetSize();
    for (DWORD k = 0; k < n; ++k) {
        const CStyledText* style = styles.GetAt(k);
        // A run without a style is skipped along with its text; a run without text still puts its
        // tag.
        if (!style) continue;
        const CxWString* text = texts.m_Array.GetAt(k);
        if (text) PutRun(state, tag, *style, text->GetString(), text->GetLength(), put);
        else PutRun(state, tag, *style, nullptr, 0, put);
    }
}

CxWString FromUnits(const WCHAR* units, size_t n)
{
    if (n > kMaxUnits) throw CMemoryException();
    CxWString r;
    if (n == 0) return r;
    WCHAR* out = r.GetBufferSetLength(static_cast<int>(n));
    std::memcpy(out, units, n * sizeof(WCHAR));
    return r;
}

}  // namespace

CTaggedTextWriter::CTaggedTextWriter()
{
    m_Style.ResetToDefaults();
}

void CTaggedTextWriter::AppendRun(const CStyledText& style, const WCHAR* text, int count)
{
    std::u16string tag;
    PutRun(m_Style, tag, style, text, count, [this](const WCHAR* units, size_t n) { m_Text.append(units, n); });
}

void CTaggedTextWriter::AppendRun(const CStyledText& style, const CxWString& text)
{
    AppendRun(style, text.GetString(), text.GetLength());
}

CxWString CTaggedTextWriter::GetText() const
{
    return FromUnits(m_Text.data(), m_Text.size());
}

// Measured first, then written into the string's own buffer: one block of
// the text's size.
CxWString CTaggedTextWriter::Write(const CStyledTextArray& styles, const CxWStringArray& texts)
{
    size_t total = 0;
    PutRuns(styles, texts, [&total](const WCHAR*, size_t n) { total += n; });
    if (total > kMaxUnits) throw CMemoryException();
    CxWString r;
    if (total == 0) return r;
    WCHAR* out = r.GetBufferSetLength(static_cast<int>(total));
    size_t at = 0;
    // Like the counting pass, this one starts from its own reset state, and it copies into the
    // buffer sized by that count.
    PutRuns(styles, texts, [out, &at](const WCHAR* units, size_t n) {
        std::memcpy(out + at, units, n * sizeof(WCHAR));
        at += n;
    });
    return r;
}
