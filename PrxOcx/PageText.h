// Texts between the page (UTF-8 bytes), the host and the speech object (UTF-16).
#pragma once

#include <string>

#include "CString.h"

// Invalid bytes become U+FFFD.
std::u16string Utf8ToU16(const CString& text);
// A lone surrogate becomes U+FFFD.
CString U16ToUtf8(const std::u16string& text);
// For message boxes, which take ANSI text.
CString Utf8ToAnsi(const CString& text);
// The ASCII digits at the start of the text, no sign or blank; none gives 0.
// A run too long for an int stops growing at INT_MAX.
int DigitRun(const char* text);
