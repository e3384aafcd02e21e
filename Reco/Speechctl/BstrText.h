// Texts across the speech object's interface: a BSTR is UTF-16, the object's
// own texts are bytes in the ANSI code page.
#pragma once

#include <string>

#include "CString.h"

std::u16string ToBstr(const CString& text);
// A character the code page lacks becomes its default character.
CString FromBstr(const std::u16string& text);
