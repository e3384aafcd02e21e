// Locale-aware comparison of texts, as CompareStringW gives it, over ICU
// collators: the locale comes from the Windows language id of the LCID.
#pragma once

#include "Export.h"

#include "Types.h"

using LCID = DWORD;

// CompareStringW flags. NORM_IGNORECASE compares letters without their case
// (accents still count); no other flag is supported.
constexpr DWORD NORM_IGNORECASE = 0x00000001;

// Results: the first text sorts before, with, or after the second.
constexpr int CSTR_LESS_THAN = 1;
constexpr int CSTR_EQUAL = 2;
constexpr int CSTR_GREATER_THAN = 3;

// Lengths of -1: the text ends at its zero unit. 0 with ERROR_INVALID_PARAMETER
// for a null text, an unknown flag or a locale that has no collator.
VELMORA_EXPORT int CompareStringW(LCID locale, DWORD flags, const WCHAR* text1, int length1, const WCHAR* text2, int length2);
