#include "MimeText.h"

size_t FindBodyStart(std::string_view text)
{
    bool afterLf = false;
    size_t at = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '\r') continue;
        if (c == '\n') {
            if (afterLf) break;
            afterLf = true;
        } else {
            afterLf = false;
        }
    }
    for (; at < text.size(); ++at)
        if (text[at] != '\r' && text[at] != '\n') return at;
    return std::string_view::npos;
}

CString CopyHeaderLine(std::string_view from)
{
    size_t n = 0;
    while (n < from.size() && n < 511 && from[n] != '\r' && from[n] != '\n' && from[n] != '\0') ++n;
    return CString(from.substr(0, n));
}

void StripEncodedWord(CString& name)
{
    const int open = name.Find("=?");
    if (open < 0) return;
    const int second = name.Find('?', open + 2);
    if (second < 0) return;
    const int third = name.Find('?', second + 1);
    if (third < 0) return;
    name = name.Mid(third + 1);
    name.Replace("?=", "");
}

const char* GetMimeCharsetName(unsigned codePage)
{
    switch (codePage) {
    case 874: return "windows-874";
    case 932: return "Shift_JIS";
    case 936: return "GB2312";
    case 949: return "ks_c_5601-1987";
    case 950: return "Big5";
    case 1250: return "windows-1250";
    case 1251: return "windows-1251";
    case 1252: return "windows-1252";
    case 1253: return "windows-1253";
    case 1254: return "windows-1254";
    case 1255: return "windows-1255";
    case 1256: return "windows-1256";
    case 1257: return "windows-1257";
    case 1258: return "windows-1258";
    default: return "windows-1252";
    }
}
