/*
 * Puts CR before each LF: "a\nb" becomes "a\r\nb", even when a CR is already there.
 */
#include "TextMode.h"

std::string TextModeBytes(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}
