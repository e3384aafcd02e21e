/*
 * Returns a copy of one language's text, falling back to the first stored text.
 */
#include "CMultiLangText.h"

CMultiLangText::CMultiLangText() = default;

CMultiLangText::~CMultiLangText() = default;

CxWcpString CMultiLangText::GetText(BYTE language) const
{
    // Checked first because GetAt asserts on an index past the count.
    if (IsEmpty()) return CxWcpString();
    const CxWcpString* text = Find(language);
    if (!text) text = GetAt(0);
    return text ? *text : CxWcpString();
}
