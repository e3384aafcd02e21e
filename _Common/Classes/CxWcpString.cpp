/*
 * Pairs a wide text with a code page and gives it three forms. The archive form is the code page,
 * then the text. ToMultiByte converts the text in its own page. The text line "page|utf8" is read
 * back by FromText through a saturating decimal parse. Mid keeps the code page of the source.
 */
#include "CxWcpString.h"

#include <climits>

#include "CodePage.h"

namespace {

// The C function atoi, saturating instead of overflowing.
int AtoI(const char* s)
{
    while (*s == ' ' || (*s >= '\t' && *s <= '\r')) ++s;
    bool negative = *s == '-';
    if (*s == '-' || *s == '+') ++s;
    long long v = 0;
    // Digits past INT_MAX are still consumed but no longer added, so v stays bounded;
    // "-2147483648" reaches 2147483648 and negates to INT_MIN.
    for (; *s >= '0' && *s <= '9'; ++s)
        if (v <= INT_MAX) v = v * 10 + (*s - '0');
    if (negative) v = -v;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

}  // namespace

CxWcpString::CxWcpString(const char* text, int codePage)
    : m_CodePage(static_cast<WORD>(codePage)), m_Text(text, codePage)
{
}

CxWcpString::CxWcpString(const CxWString& text, int codePage)
    : m_CodePage(static_cast<WORD>(codePage)), m_Text(text)
{
}

CxWcpString::~CxWcpString()
{
    m_Text.Destroy();
}

void CxWcpString::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_CodePage << m_Text;
    } else {
        ar >> m_CodePage >> m_Text;
    }
}

CxWcpString CxWcpString::Mid(int start, int count) const
{
    return CxWcpString(m_Text.Mid(start, count), m_CodePage);
}

void CxWcpString::MakeUpper()
{
    int n = m_Text.GetLength();
    WCHAR* p = m_Text.GetBufferSetLength(n);
    for (int i = 0; i < n; ++i) p[i] = towupper(p[i]);
}

void CxWcpString::MakeLower()
{
    int n = m_Text.GetLength();
    WCHAR* p = m_Text.GetBufferSetLength(n);
    for (int i = 0; i < n; ++i) p[i] = towlower(p[i]);
}

CString CxWcpString::ToMultiByte(WORD* codePage) const
{
    if (codePage) *codePage = m_CodePage;
    return m_Text.ToMultiByte(m_CodePage);
}

CString CxWcpString::ToText() const
{
    CString s;
    s.Format("%ld|%s", LONG(m_CodePage), static_cast<const char*>(m_Text.ToUTF8()));
    return s;
}

CxWcpString CxWcpString::FromText(const CString& text)
{
    // Only the first bar splits, so a bar inside the text stays part of the text.
    int bar = text.Find('|');
    if (bar < 0) return CxWcpString();
    CxWcpString r;
    // The parsed int is cut to 16 bits by the cast.
    r.m_CodePage = static_cast<WORD>(AtoI(text.Left(bar)));
    r.m_Text.SetUTF8(static_cast<const char*>(text) + bar + 1);
    return r;
}
