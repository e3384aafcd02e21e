#include "CTaggedTextWriter.h"

#include "CStyledTextArray.h"
#include "CxWStringArray.h"

CTaggedTextWriter::CTaggedTextWriter()
{
    m_Style.ResetToDefaults();
}

void CTaggedTextWriter::AppendRun(const CStyledText& style, const WCHAR* text, int count)
{
    for (int i = 0; i < CStyledText::MAX_ATTRIBUTES; ++i)
        m_Style.SetAttribute(DWORD(i), style.GetWanted(DWORD(i)), CStyledText::WANTED);
    m_Style.AppendTag(m_Text);
    const WCHAR open = m_Style.GetOpenChar();
    const WCHAR escape = m_Style.GetEscapeChar();
    for (int i = 0; text && i < count && text[i]; ++i) {
        if (text[i] == open || text[i] == escape) m_Text += escape;
        m_Text += text[i];
    }
}

void CTaggedTextWriter::AppendRun(const CStyledText& style, const CxWString& text)
{
    AppendRun(style, text.GetString(), text.GetLength());
}

CxWString CTaggedTextWriter::GetText() const
{
    CxWString r;
    r.SetN(m_Text.data(), GetLength());
    return r;
}

CxWString CTaggedTextWriter::Write(const CStyledTextArray& styles, const CxWStringArray& texts)
{
    CTaggedTextWriter writer;
    const DWORD n = styles.GetSize() < texts.GetSize() ? styles.GetSize() : texts.GetSize();
    for (DWORD k = 0; k < n; ++k) {
        const CxWString* text = texts.m_Array.GetAt(k);
        const CStyledText* style = styles.GetAt(k);
        if (!style) continue;
        if (text) writer.AppendRun(*style, text->GetString(), text->GetLength());
        else writer.AppendRun(*style, nullptr, 0);
    }
    return writer.GetText();
}
