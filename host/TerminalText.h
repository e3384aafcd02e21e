// Texts between the terminal's UTF-8 and the libraries' ANSI code page.
#pragma once

#include <string>

#include "CString.h"

std::string ToAnsi(const std::string& utf8);
std::string ToTerminal(const CString& ansi);
