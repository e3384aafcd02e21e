// The token table of a sentence (one token per word, its kind or the kinds
// it may have, the first sign after it, its record in g_pTokens) and the
// builders of the token records: packed lexicon readings, the text codes of
// MINI.DIC and of the engine's own word lists.
#pragma once

#include "Types.h"

// Room of the token-record buffer g_pTokens.
inline constexpr DWORD kGramitTokenRecordRoom = 18000;
// A record or word cell that points nowhere (the cells around the table).
inline constexpr WORD kGramitNoRecord = 0xFFFF;
// The longest record a builder writes.
inline constexpr DWORD kGramitLongestRecord = 320;

// Set when a record did not fit in g_pTokens (nothing was written): the
// tokenizer then refuses the sentence.
extern BYTE g_bTokenRecordsFull;

// --- Reading the table ----------------------------------------------------------
// Tokens outside 0..g_nLastToken read as the cells around the table: kind
// 255 right after the last token, else 0; sign 0; lexicon number
// 0xFFFFFFFF; records and analysis entries as zeros.
BYTE GramitTokenKind(short t);
BYTE GramitTokenSign(short t);
LONG GramitTokenLexRef(short t);
// Byte i of token t's record (0 outside the table or the buffer).
BYTE GramitTokenByte(short t, int i);
// Sets byte i of token t's record (nothing outside the table or the buffer).
void GramitSetTokenByte(short t, int i, BYTE v);
// The NUL-ended text of token t's record from byte i, into out (room n).
void GramitTokenText(short t, int i, char* out, size_t n);
// Token t's word as written (NUL-ended, room 256), and its length.
size_t GramitTokenWord(short t, char* out);
// The same, its letters A-Z in lower case.
size_t GramitTokenWordLower(short t, char* out);
// The mood letter of bits 0xE0 of an inflected form's second byte (0 for
// the values that name none).
BYTE GramitMoodOfForm(BYTE e1);
// Token t's analysis entry: its kind ('F', 'E', 'M', 'T', 'V'; 0 outside),
// form kind, readings and their length (a zero block outside).
struct GramitTokenEntry {
    BYTE kind = 0;
    BYTE formKind = 0;
    BYTE* a = nullptr;
    WORD n = 0;
    WORD offset = 0xFFFF;
};
GramitTokenEntry GramitTokenAnalysis(short t);
// 1 when token t's lexicon number is key word k (texts 9000 + k).
int GramitTokenIsKey(short t, int k);
// The size of the packed reading at a[at] (n bytes in all); 0 when it does
// not parse.
WORD GramitReadingSize(const BYTE* a, WORD at, WORD n);
// Points token t (and its word record) at the record at offset.
void GramitSetTokenRecord(short t, WORD offset);
// Copies n bytes of a record built apart to g_pTokens at offset; 0 (and
// g_bTokenRecordsFull set) when it would pass the buffer.
int GramitStoreRecord(WORD offset, const BYTE* record, DWORD n);

// --- Record builders ------------------------------------------------------------------
// Reads g_nReadingHint (the form kind) and g_nWantedClass; bit 0x10 of byte
// 2 while g_bMarkedReading is 1. tokenOffset is the word record's offset in
// g_pWords, word its number (for g_aWordLexRef).
// The record of a packed reading of kind 0x20-0xE0 at recordOffset; its
// length (0 for hint 250, whose record the tokenizer completes; 0 for a
// kind outside the table, which writes nothing).
int GramitBuildWordAttr(BYTE kind, WORD recordOffset, BYTE* reading, WORD tokenOffset, WORD word);
// The verb flags of reading into the record r (a verb record).
void GramitSetVerbFlags(BYTE* r, const BYTE* reading);
// The record of a text-coded reading at recordOffset; its length.
int GramitBuildWordAttrFromText(WORD recordOffset, const char* text, WORD tokenOffset, WORD word);
// A token for a word with a text-coded reading: the next token of the
// table, its kind (100 with the candidate kinds for an ambiguous code), its
// record at *freeOffset, which moves past it.
void GramitAddCodedWord(const char* text, WORD* freeOffset, WORD tokenOffset);
// Kind from a 'T' entry's flags: 7 for 0x20, 5 for 0x10, 4 for 0x80, 3 for
// 0x40, else the flags.
BYTE GramitSpecialTokenClass(BYTE q);

// --- The table ------------------------------------------------------------------------
// Step 4: the token table from the word buffer and the analysis entries.
// 0 when the sentence is refused (over 300 tokens or a full record buffer).
WORD GramitBuildTokenTable();
// The cells around the table, after its last token.
void GramitCloseTokenTable();
// Set by a 'T' entry: the sentence holds a guessed word.
extern BYTE g_bGuessedWord;
