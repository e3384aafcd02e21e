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
// User word lists: text files of words, each followed by CR LF. The host
// loads none; the spelling report consults them while g_bUserWordLists is set.
inline constexpr WORD kGramitMaxWordLists = 8;
inline constexpr DWORD kGramitWordListLimit = 65535;  // a list is shorter
struct GramitWordListFiles {
    WORD count;  // above kGramitMaxWordLists: taken as kGramitMaxWordLists
    const char* paths[kGramitMaxWordLists];
};
// Frees the lists loaded before, then reads each file whole into its own
// block, in order: 0 all read, or the first that cannot be opened or read
// (0 too) or is too long (8) stops the loading, the lists read before it
// staying loaded; 11 when the session cannot be locked.
WORD GramitLoadWordLists(WORD session, const GramitWordListFiles* lists);
// Releases the lists; 11 when the session cannot be locked.
WORD GramitFreeWordLists(WORD session);
// The same without the session (its closing).
void GramitReleaseWordLists();
// Set while at least one list is loaded.
extern BYTE g_bUserWordLists;
// The number of lists loaded.
WORD GramitWordListCount();
// 1 when one of the loaded lists holds the word as a whole entry (at its
// start or after a line end) followed by CR LF, else 0.
int GramitFindUserWord(const char* word);
