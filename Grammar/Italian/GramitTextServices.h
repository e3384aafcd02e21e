// Fixed-position edits of the engine's short NUL-ended strings (positions
// and lengths 16-bit, 65535 "not found"), the agreement test on gender and
// number codes, and the recognition of web and e-mail addresses.
#pragma once

#include "Types.h"

inline constexpr WORD kGramitNoPosition = 65535;

// out = in without its character at pos (all of in when pos is past its end).
char* GramitDeleteCharAt(char* out, const char* in, short pos);
// out = in with c inserted before position pos; out and in may be one buffer
// (as every caller passes them). A position past the end inserts nothing.
char* GramitInsertChar(char* out, const char* in, char c, short pos);
// Inserts t into s before pos when t is not empty and pos is at most the
// length of s.
char* GramitInsertString(char* s, const char* t, short pos);
// out = the first pos characters of in, then tail; in itself when shorter.
char* GramitReplaceTail(char* out, const char* in, const char* tail, short pos);
// Copies in to out (no terminator written), each character of from replaced
// by the character at its place in to; in place is allowed.
char* GramitTranslateChars(char* out, const char* in, const char* from, const char* to);
// Index of sub in s; 65535 when either is empty, s is shorter or none.
WORD GramitFindString(const char* s, const char* sub);
// Index of the patLength bytes of pat in the first length bytes of buf.
WORD GramitFindBytes(const char* buf, short length, const char* pat, short patLength);
WORD GramitFindCharIndex(const char* s, char c);

// Gender and number codes (0x80 masculine, 0x40 feminine, 0x08 singular,
// 0x04 plural; other bits ignored): 1 when a and b may describe one word.
short GramitCodesAgree(BYTE a, BYTE b);
// The agreement of a with the pair of coordinated words b and c.
short GramitCodesAgreeTriple(BYTE a, BYTE b, BYTE c);

// 0 not an address, 1 e-mail, 2 web, 3 ftp, 4 gopher.
short GramitAddressKind(const char* word);
// The first character from p that is not a letter, digit, '-' or '_' (nor
// '.' with allowDot), or the terminator.
const char* GramitSkipAddressChars(const char* p, short allowDot);
