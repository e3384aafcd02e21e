// The rule messages (LEXRUL.MSG, read on demand) and the LEX.020 word list
// with its index of first letters.
#pragma once

#include "Types.h"

inline constexpr DWORD kGramitMessageSize = 200;
inline constexpr DWORD kGramitWordListIndexSize = 2102;

// 0 done; 1 when LEX.020 is missing, longer than 65534 bytes, cannot be
// read or no memory is left.
int GramitLoadRuleMessages();
void GramitFreeRuleMessages();
// Message n: its 200 bytes unscrambled into out (201 bytes, out[200] NUL;
// a text of 200 bytes or more comes without its own NUL). 0, out emptied,
// when there are no messages or n lies outside LEXRUL.MSG.
int GramitReadRuleMessage(DWORD n, char* out);
// Builds the letter index of a word list of length bytes into index.
void GramitIndexWordList(const BYTE* list, WORD length, BYTE* index);
