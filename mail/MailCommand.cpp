/*
 * Scans each byte and refuses CR, LF and NUL before consulting alsoRefused, whose strchr would
 * otherwise match its own terminator.
 */
#include "MailCommand.h"

#include <cstring>

bool IsCommandValueSafe(const CString& value, const char* alsoRefused)
{
    for (const char c : value.str()) {
        if (c == '\r' || c == '\n' || c == '\0') return false;
        if (alsoRefused && std::strchr(alsoRefused, c)) return false;
    }
    return true;
}
