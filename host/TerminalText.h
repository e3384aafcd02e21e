// Texts between the terminal's UTF-8 and the libraries' ANSI code page.
#pragma once

#include <string>

#include "CString.h"

std::string ToAnsi(const std::string& utf8);
std::string ToTerminal(const CString& ansi);
// ToTerminal on one line, to print between double quotes: a double quote, a
// backslash, a line break, a carriage return and a tab as \", \\, \n, \r and
// \t, another control character as '?'.
std::string ToQuotedLine(const CString& ansi);
// UTF-16 text of the libraries (a BSTR) and the terminal's UTF-8.
std::string Utf16ToTerminal(const std::u16string& text);
std::u16string TerminalToUtf16(const std::string& utf8);
// Text of the command line (UTF-8) in the ANSI code page; false when that code
// page cannot write it ('?' would stand for a character it lacks).
bool ExactAnsi(const std::string& utf8, std::string& ansi);
// A path of the command line (UTF-8) as the libraries name files, in the ANSI
// code page; false when that code page cannot write it.
bool CommandLinePath(const std::string& utf8, std::string& ansi);
// Why CommandLinePath refused path: "PATH: its name has characters code page N
// cannot write".
std::string UnwritablePath(const std::string& utf8);
