// The one printf-style formatter of the system's texts, for CString (bytes in
// the ANSI code page) and for wide strings (UTF-16).
//
// Conventions, as the system's C runtime had them:
// - %d %i %u %o %x %X take 32 bits, "long" (%ld, %lu, %lx) too; %I64, %ll, %I,
//   %z, %j and %t take 64 bits; %h and %hh cut to 16 and 8 bits.
// - Text: in a narrow format %s and %hs take bytes, %S, %ls and %ws take WCHAR
//   text, converted to the ANSI code page (the page's default character for
//   what it lacks). In a wide format %s, %ls and %ws take WCHAR text, %S and %hs
//   take bytes, each widened to one unit. %c, %C, %lc, %hc follow the same rule
//   for one character (passed as an int). A null text gives "(null)".
// - %f %e %g %a and upper-case forms take a double (%L: long double); %p gives
//   the address as 16 upper-case hexadecimal digits; %n writes nothing.
// - Widths and precisions above 4096 count as 4096; a negative * width aligns
//   left. A precision limits a text, counted in its own units.
#pragma once

#include "Export.h"

#include <cstdarg>
#include <cstddef>
#include <string>

#include "Types.h"

// Appends the formatted text to out (bytes in the ANSI code page).
VELMORA_EXPORT void FormatInto(std::string& out, const char* format, va_list args);

// Appends the formatted text to out, stopping when out holds maxUnits units.
VELMORA_EXPORT void FormatInto(std::u16string& out, const WCHAR* format, va_list args, std::size_t maxUnits);
