// Word services of the tokenizer, the reporter and the rules: suggestions
// from the LEX.020 word list, the roman-numeral test and the capital class.
// Letters are 'A'..'Z' and 'a'..'z' only: accented letters are not letters
// here.
#pragma once

#include "Types.h"

// 0 the word is listed as written; 1 listed in other capitals
// (g_szCorrection "[" + the listed spelling + "]"); 2 similar words in
// g_szCorrection, at most six, best first; 3 no suggestion (2 to 18
// letters A-Z, a-z or '.' only, g_bExactMatchOnly clear). g_szCorrection
// is "[]" for 0 and 3. The word is not written.
short GramitSuggest(const char* word);
// 1 for a well-formed roman numeral in capitals, else 0.
short GramitIsRomanNumeral(const char* word);
// After one leading blank: 0 when the first character is not 'A'..'Z', 2 when
// the next one is too, else 1.
short GramitCapitalClass(const char* word);
