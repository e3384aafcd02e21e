/*
 * Copies the text unit by unit into a reserved UTF-16 buffer, skipping carriage returns and
 * writing six spaces per tab, then builds the result from that buffer.
 */
#include "NormalizeEditText.h"

#include <string>

CxWString NormalizeEditText(const CxWString& text)
{
    std::u16string out;
    const WCHAR* t = text.GetString();
    const int length = text.GetLength();
    out.reserve(size_t(length));
    for (int i = 0; i < length; ++i) {
        if (t[i] == 13) continue;
        if (t[i] == 9)
            out.append(6, u' ');
        else
            out += t[i];
    }
    CxWString r;
    r.SetN(out.data(), static_cast<int>(out.size()));
    return r;
}
