// Text services our engine libraries share: sentences and words of code page
// 1252 text, its UTF-16 and UTF-8 forms, and letters without their accents.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct STextSpan {
    int start;
    int length;
};

// Sentences of text: each ends after . ! ? before a blank or the text's end,
// or at a line break, and takes the blanks after it; together they cover the
// text. [start, start + length).
std::vector<STextSpan> SplitSentences(std::string_view text);
// Runs of letters (apostrophes and hyphens split words).
std::vector<STextSpan> SplitWords(std::string_view text);
bool IsLetter1252(unsigned char c);
bool IsLower1252(unsigned char c);

// One UTF-16 unit per byte of 1252 text.
std::u16string Utf16From1252(std::string_view text);
std::string Utf8From1252(std::string_view text);
// 1252 from UTF-8; false when a character has no 1252 byte.
bool Cp1252FromUtf8(std::string_view utf8, std::string& out);

// Whether two words differ, and differ only in their accents (and cedillas).
bool DiffersOnlyInAccents(std::u16string_view a, std::u16string_view b);
