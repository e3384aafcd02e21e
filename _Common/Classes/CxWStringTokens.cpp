// CxWString's split into an array of strings: the one member that needs the
// array class, kept apart so that the string does not depend on its array.
#include "CxWString.h"
#include "CxWStringArray.h"

namespace {

bool InSet(WCHAR c, const WCHAR* set)
{
    for (; *set; ++set)
        if (*set == c) return true;
    return false;
}

}  // namespace

int CxWString::Tokenize(const WCHAR* separators, CxWStringArray& tokens) const
{
    tokens.RemoveAll();
    const DWORD len = static_cast<DWORD>(GetLength());
    if (len == 0) return 0;
    const WCHAR* seps = separators ? separators : u"";
    DWORD i = 0;
    while (i < len) {
        while (i < len && InSet(m_pData[i], seps)) ++i;
        DWORD start = i;
        while (i < len && !InSet(m_pData[i], seps)) ++i;
        if (i > start) {
            CxWString* token = new CxWString;
            token->Assign(m_pData + start, i - start);
            tokens.Add(token);
        }
    }
    if (tokens.GetSize() == 0) tokens.Add(new CxWString);
    return static_cast<int>(tokens.GetSize());
}
