/*
 * Finds the sub-files LEXRUL.MSG and LEX.020 in the container and publishes them through globals:
 * the message sub-file's offset, length and entry count, and the LEX.020 word list on the heap
 * with its first-letter index. The word list is read in one go, unscrambled and indexed. Messages
 * are read one at a time: GramitReadRuleMessage fetches entry n's 4-byte little-endian offset and
 * then up to 200 bytes of text. GramitLoadRuleMessages must run before any read, and
 * GramitFreeRuleMessages returns every global to the no-messages state.
 */
#include "GramitMessages.h"

#include <cstring>

#include "GramitLetters.h"
#include "GramitLexicon.h"
#include "GramitState.h"

namespace {

// Stores the low 16 bits of v little-endian, so 0x1234 becomes the bytes 0x34, 0x12.
void PutU16(BYTE* at, DWORD v)
{
    at[0] = static_cast<BYTE>(v);
    at[1] = static_cast<BYTE>(v >> 8);
}

// Reads a little-endian 32-bit value from four bytes.
DWORD U32(const BYTE* at) { return DWORD{at[0]} | DWORD{at[1]} << 8 | DWORD{at[2]} << 16 | DWORD{at[3]} << 24; }

// The entries of LEXRUL.MSG's offset table: it ends where the first text
// begins (the smallest offset), read in blocks.
DWORD CountMessageEntries()
{
    // limit shrinks to the smallest offset seen, because the texts begin there and the table
    // cannot reach past it. With offsets 12, 40 and 90 in a 100-byte sub-file, limit drops to 12
    // after the first entry and the count stops at 3.
    DWORD limit = g_nRuleMessagesLength;
    DWORD n = 0;
    BYTE block[1024];
    while (4 * (n + 1) <= limit) {
        // Reads the rest of the table rounded down to whole 4-byte entries, but at most 1024 bytes
        // per block.
        const DWORD want = limit - 4 * n < sizeof block ? (limit - 4 * n) & ~3u : DWORD{sizeof block};
        // A failed read keeps the entries counted so far.
        if (!GramitReadContainer(g_nRuleMessagesOffset + 4 * n, block, want)) break;
        for (DWORD at = 0; at < want && 4 * (n + 1) <= limit; at += 4, ++n) {
            const DWORD offset = U32(block + at);
            if (offset < limit) limit = offset;
        }
    }
    // An offset can drop limit below the entries already counted. A first offset of 2 gives n = 1
    // but limit = 2, so the result is 2 / 4 = 0.
    return 4 * n <= limit ? n : limit / 4;
}

}  // namespace

// The list holds NUL-terminated words in letter order. Entry j, at index + 2048 + 2j, gets the
// offset of the first word whose lowered first letter is at least 'a' + j. For "ape\0bue\0"
// (length 8), entry 1 becomes 4 and entry 2 becomes 8. Entries past that are not written here.
void GramitIndexWordList(const BYTE* list, WORD length, BYTE* index)
{
    // Entries 0 ('a') to 26 (after 'z'); words past 'z' count as 'z''s end.
    int entry = 0;
    PutU16(index + 2048, 0);
    int letter = 'a';
    for (DWORD at = 0; at < length;) {
        const int first = GramitToLower(list[at]);
        while (first > letter && entry < 26) {
            PutU16(index + 2048 + 2 * ++entry, at);
            ++letter;
        }
        while (at < length && list[at]) ++at;
        ++at;
    }
    // Closes the last letter reached with the list's length, so its words end at the list's end.
    if (entry < 26) PutU16(index + 2048 + 2 * (entry + 1), length);
}

// A missing LEXRUL.MSG only leaves the message count at 0. Only LEX.020 can make the load fail.
int GramitLoadRuleMessages()
{
    const WORD msg = GramitFindSubFile("LEXRUL.MSG");
    g_nRuleMessagesOffset = kGramitNoRuleMessages;
    g_nRuleMessagesLength = 0;
    g_nRuleMessageCount = 0;
    if (msg < kGramitSubFileCount) {
        g_nRuleMessagesOffset = g_aSubFiles[msg].offset;
        g_nRuleMessagesLength = g_aSubFiles[msg].length;
        g_nRuleMessageCount = CountMessageEntries();
    }
    const WORD lex = GramitFindSubFile("LEX.020");
    // The length must fit the WORD g_nWordListLength.
    if (lex >= kGramitSubFileCount || g_aSubFiles[lex].length > 65534) return 1;
    const GramitSubFile& sub = g_aSubFiles[lex];
    g_pWordList = static_cast<BYTE*>(GramitHeapAlloc(sub.length + 1));
    g_pWordListIndex = static_cast<BYTE*>(GramitHeapAlloc(kGramitWordListIndexSize));
    // On any failure both buffers are released and the globals are reset before 1 is returned.
    if (!g_pWordList || !g_pWordListIndex || !GramitReadContainer(sub.offset, g_pWordList, sub.length)) {
        GramitFreeRuleMessages();
        return 1;
    }
    GramitUnscramble(g_pWordList, static_cast<int>(sub.length));
    g_nWordListLength = static_cast<WORD>(sub.length);
    // The index is built after unscrambling because it compares the words' real first letters.
    GramitIndexWordList(g_pWordList, g_nWordListLength, g_pWordListIndex);
    return 0;
}

void GramitFreeRuleMessages()
{
    GramitHeapFree(g_pWordList);
    GramitHeapFree(g_pWordListIndex);
    g_pWordList = nullptr;
    g_pWordListIndex = nullptr;
    g_nWordListLength = 0;
    g_nRuleMessagesOffset = kGramitNoRuleMessages;
    g_nRuleMessagesLength = 0;
    g_nRuleMessageCount = 0;
}

int GramitReadRuleMessage(DWORD n, char* out)
{
    // Clearing 201 bytes leaves a NUL after any text shorter than 200 bytes and empties out on
    // every failure.
    std::memset(out, 0, kGramitMessageSize + 1);
    if (g_nRuleMessagesOffset == kGramitNoRuleMessages || n >= g_nRuleMessageCount) return 0;
    BYTE offset[4];
    if (!GramitReadContainer(g_nRuleMessagesOffset + 4 * n, offset, 4)) return 0;
    const DWORD at = DWORD{offset[0]} | DWORD{offset[1]} << 8 | DWORD{offset[2]} << 16 | DWORD{offset[3]} << 24;
    // An offset outside the sub-file yields no message.
    if (at >= g_nRuleMessagesLength) return 0;
    // The last message may end closer to the sub-file's end than 200 bytes.
    const DWORD left = g_nRuleMessagesLength - at;
    // With a 1000-byte sub-file and the text at 900, only 100 bytes are read.
    const DWORD n200 = left < kGramitMessageSize ? left : kGramitMessageSize;
    if (!GramitReadContainer(g_nRuleMessagesOffset + at, out, n200)) {
        std::memset(out, 0, kGramitMessageSize + 1);
        return 0;
    }
    GramitUnscramble(reinterpret_cast<BYTE*>(out), static_cast<int>(n200));
    return 1;
}
