#include "GramitMessages.h"

#include <cstring>

#include "GramitLetters.h"
#include "GramitLexicon.h"
#include "GramitState.h"

namespace {

void PutU16(BYTE* at, DWORD v)
{
    at[0] = static_cast<BYTE>(v);
    at[1] = static_cast<BYTE>(v >> 8);
}

}  // namespace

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
    if (entry < 26) PutU16(index + 2048 + 2 * (entry + 1), length);
}

int GramitLoadRuleMessages()
{
    const WORD msg = GramitFindSubFile("LEXRUL.MSG");
    g_nRuleMessagesOffset = kGramitNoRuleMessages;
    g_nRuleMessagesLength = 0;
    if (msg < kGramitSubFileCount) {
        g_nRuleMessagesOffset = g_aSubFiles[msg].offset;
        g_nRuleMessagesLength = g_aSubFiles[msg].length;
    }
    const WORD lex = GramitFindSubFile("LEX.020");
    if (lex >= kGramitSubFileCount || g_aSubFiles[lex].length > 65534) return 1;
    const GramitSubFile& sub = g_aSubFiles[lex];
    g_pWordList = static_cast<BYTE*>(GramitHeapAlloc(sub.length + 1));
    g_pWordListIndex = static_cast<BYTE*>(GramitHeapAlloc(kGramitWordListIndexSize));
    if (!g_pWordList || !g_pWordListIndex || !GramitReadContainer(sub.offset, g_pWordList, sub.length)) {
        GramitFreeRuleMessages();
        return 1;
    }
    GramitUnscramble(g_pWordList, static_cast<int>(sub.length));
    g_nWordListLength = static_cast<WORD>(sub.length);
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
}

int GramitReadRuleMessage(DWORD n, char* out)
{
    std::memset(out, 0, kGramitMessageSize + 1);
    if (g_nRuleMessagesOffset == kGramitNoRuleMessages || g_nRuleMessagesLength < 4 ||
        n > (g_nRuleMessagesLength - 4) / 4)
        return 0;
    BYTE offset[4];
    if (!GramitReadContainer(g_nRuleMessagesOffset + 4 * n, offset, 4)) return 0;
    const DWORD at = DWORD{offset[0]} | DWORD{offset[1]} << 8 | DWORD{offset[2]} << 16 | DWORD{offset[3]} << 24;
    if (at >= g_nRuleMessagesLength) return 0;
    // The last message may end closer to the sub-file's end than 200 bytes.
    const DWORD left = g_nRuleMessagesLength - at;
    const DWORD n200 = left < kGramitMessageSize ? left : kGramitMessageSize;
    if (!GramitReadContainer(g_nRuleMessagesOffset + at, out, n200)) {
        std::memset(out, 0, kGramitMessageSize + 1);
        return 0;
    }
    GramitUnscramble(reinterpret_cast<BYTE*>(out), static_cast<int>(n200));
    return 1;
}
