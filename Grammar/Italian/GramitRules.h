// The three rule files and the sentence word table with its letter index,
// which the rule interpreter reads.
#pragma once

#include "Types.h"

// Room of the word table: entries, bytes of each text area, attribute
// bytes, entries in the letter lists.
inline constexpr int kGramitWordTableEntries = 1250;
inline constexpr DWORD kGramitWordTableTextRoom = 5000;
inline constexpr DWORD kGramitWordTableAttrRoom = 6000;
inline constexpr int kGramitIndexedEntries = 600;

// 1 with the table, the index and LEXRUL.RL1-3 loaded, unscrambled and
// checked; 0 when a block cannot be made or a rule file read or checked
// (what was made stays for GramitFreeRules).
int GramitLoadRules();
// Releases the rule files, the table and the index; 1.
int GramitFreeRules();
// An empty table; 1.
int GramitResetWordTable();
// Appends an entry; 1, or 0 (nothing changed) when the table, a text area,
// the attribute area or the letter lists have no room for it.
int GramitAddWord(WORD position, char* text, const BYTE* attributes, BYTE length, BYTE attributeLength);
// The table of the sentence's token records (in g_pWords, their attribute
// records in g_pTokens); 0 when a token does not fit (the table then holds
// the tokens before it).
int GramitBuildWordTable();
void GramitIndexWordTable();
char* GramitWordText(short n);
WORD GramitWordLength(short n);
BYTE* GramitWordAttr(short n);
// The text as written of entry n and its position in the text.
char* GramitWordWritten(short n);
WORD GramitWordPosition(short n);
// Bytes of an attribute record that the table copies (from its byte 1): by
// class; at most available.
int GramitAttributeCopyLength(const BYTE* record, int available);
