// Opening and closing the lexicon: the Grammar.lex container, what its
// sub-files become in memory and the tables built beside them.
#pragma once

#include "Types.h"

// 0 opened (and profile selected), 9 no session, 7 the container cannot be
// opened, 1 loading failed (a short read, a lying directory, a missing or
// oversized sub-file, memory); a failed opening keeps nothing.
WORD GramitOpenLexicon(WORD session, const char* path, WORD profile);
// 0 after releasing the lexicon, 9 no session.
WORD GramitCloseLexicon(WORD session);
// The opening proper, without the session: 0, 7 or 1 as above.
WORD GramitOpenContainer(const char* path);

// Step 6 of the opening: TEMPI.TXT into the tense block after its head
// tables, '&' made NUL, marks A-D found, and the tense work block; 0 when a
// block cannot be made or the sub-file read (what was made stays for the
// closing).
int GramitLoadTenses();
// 1 with n bytes of the open container at offset read into buffer; 0 (the
// buffer may be partly written) when they are not all there.
int GramitReadContainer(DWORD offset, void* buffer, DWORD n);

// A shared 256-byte buffer with engine text n; it keeps what it held when
// there is no text n.
char* GramitGetText(DWORD n);
// The code of one function word: its MINI.DIC record plus 64000, else its
// lexicon entry, else 16000000.
LONG GramitFunctionWordCode(const char* word);
// 1 when the word is in a loaded user word list; no list is ever loaded.
int GramitFindUserWord(const char* word);
