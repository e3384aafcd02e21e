/*
 * Loads the three rule files into global blocks and builds, for each sentence, the word table and
 * letter index that the rule interpreter reads. The word table holds 4-byte entries from byte 0,
 * lower-case texts from kTextArea, the texts as written kTextArea bytes after each lower-case
 * copy, and attribute records from kAttrArea. GramitAddWord appends entries and keeps counts at
 * the head of the letter index: one per initial letter, and one for entries whose attribute class
 * is 5. GramitIndexWordTable then turns those counts into lists of entry numbers. The expected
 * order is GramitResetWordTable, then GramitBuildWordTable or GramitAddWord calls, then a single
 * GramitIndexWordTable.
 */
#include "GramitRules.h"

#include <cstring>

#include "GramitInterpreter.h"
#include "GramitLetters.h"
#include "GramitLexicon.h"
#include "GramitServices.h"
#include "GramitState.h"

namespace {

// Lower-case texts fill 5000..10000, their written copies fill 10000..15000, and attributes start
// at 15000. The 1250 entries of 4 bytes end exactly at 5000.
constexpr DWORD kTextArea = 5000;
constexpr DWORD kAttrArea = 15000;
constexpr int kVerbList = 30;
// The index opens with 200 two-byte counters: 0..25 count entries by initial letter, 30 counts
// verb entries, and the rest stay 0.
constexpr int kLists = 200;

WORD U16(const BYTE* at) { return static_cast<WORD>(at[0] | at[1] << 8); }
void PutU16(BYTE* at, DWORD v)
{
    at[0] = static_cast<BYTE>(v);
    at[1] = static_cast<BYTE>(v >> 8);
}

// When the lock fails, the block is freed and both the handle and the pointer come back null.
BYTE* NewBlock(GramitGlobal& handle, DWORD n)
{
    handle = GramitGlobalAlloc(kGramitMoveable | kGramitZeroInit, n);
    auto* p = handle ? static_cast<BYTE*>(GramitGlobalLock(handle)) : nullptr;
    if (handle && !p) {
        GramitGlobalFree(handle);
        handle = nullptr;
    }
    return p;
}

// The handle and pointer are left null, so a second call does nothing.
void FreeBlock(GramitGlobal& handle, BYTE*& p)
{
    if (handle) {
        GramitGlobalUnlock(handle);
        GramitGlobalFree(handle);
    }
    handle = nullptr;
    p = nullptr;
}

bool LoadRuleFile(const char* name, GramitGlobal& handle, BYTE*& rules, DWORD& length)
{
    const WORD i = GramitFindSubFile(name);
    if (i >= kGramitSubFileCount) return false;
    const GramitSubFile& sub = g_aSubFiles[i];
    // An empty sub-file still gets a 1-byte block.
    rules = NewBlock(handle, sub.length ? sub.length : 1);
    // On failure the block stays in handle; GramitFreeRules releases it.
    if (!rules || !GramitReadContainer(sub.offset, rules, sub.length)) return false;
    // The bytes are unscrambled in place before GramitCheckRuleFile reads them.
    GramitUnscramble(rules, static_cast<int>(sub.length));
    length = sub.length;
    return GramitCheckRuleFile(rules, length) != 0;
}

int LetterOf(const char* text)
{
    // Gives the letter number 0..25 of the lower-cased first character, or -1 for anything else,
    // including an empty text.
    const int c = GramitToLower(static_cast<BYTE>(text[0]));
    return c >= 'a' && c <= 'z' ? c - 'a' : -1;
}

}  // namespace

int GramitLoadRules()
{
    g_pWordTable = NewBlock(g_hWordTable, kGramitWordTableSize);
    g_pLetterIndex = NewBlock(g_hLetterIndex, kGramitLetterIndexSize);
    // Loading stops at the first failure, and the blocks already made stay allocated.
    if (!g_pWordTable || !g_pLetterIndex) return 0;
    if (!LoadRuleFile("LEXRUL.RL1", g_hRules1, g_pRules1, g_nRules1Length) ||
        !LoadRuleFile("LEXRUL.RL2", g_hRules2, g_pRules2, g_nRules2Length) ||
        !LoadRuleFile("LEXRUL.RL3", g_hRules3, g_pRules3, g_nRules3Length))
        return 0;
    GramitResetWordTable();
    return 1;
}

int GramitFreeRules()
{
    FreeBlock(g_hRules1, g_pRules1);
    FreeBlock(g_hRules2, g_pRules2);
    FreeBlock(g_hRules3, g_pRules3);
    // The lengths are zeroed together with the pointers, so no freed rule file keeps a length.
    g_nRules1Length = g_nRules2Length = g_nRules3Length = 0;
    FreeBlock(g_hWordTable, g_pWordTable);
    FreeBlock(g_hLetterIndex, g_pLetterIndex);
    g_nWordTableCount = 0;
    return 1;
}

int GramitResetWordTable()
{
    g_nWordTableCount = 0;
    // Both write positions go back to the heads of their areas, and the interpreter's position and
    // ordinal are reset too.
    g_nWordTableText = kTextArea;
    g_nWordTableAttr = kAttrArea;
    g_nRulePos = 0;
    g_nRuleOrdinal = 0;
    // Only the 400 counter bytes are cleared. After indexing, these bytes hold list offsets, so
    // clearing them turns them back into zero counts.
    if (g_pLetterIndex) std::memset(g_pLetterIndex, 0, 2 * kLists);
    return 1;
}

int GramitAddWord(WORD position, char* text, const BYTE* attributes, BYTE length, BYTE attributeLength)
{
    if (!g_pWordTable || !g_pLetterIndex) return 0;
    const DWORD t = g_nWordTableText;
    const DWORD a = g_nWordTableAttr;
    // A text takes length + 4 bytes: the 2-byte header, the text, its NUL and one more byte. At t
    // = 9990 a 7-byte word needs up to 10001, which exceeds 10000, so it is refused.
    if (g_nWordTableCount >= kGramitWordTableEntries || t + length + 4 > kTextArea + kGramitWordTableTextRoom ||
        a + attributeLength + 2 > kAttrArea + kGramitWordTableAttrRoom)
        return 0;
    const int letter = LetterOf(text);
    const bool verb = attributeLength > 0 && attributes[0] == 5;
    if (letter >= 0 || verb) {
        int indexed = 0;
        for (int k = 0; k < 26; ++k) indexed += U16(g_pLetterIndex + 2 * k);
        indexed += U16(g_pLetterIndex + 2 * kVerbList);
        // Each listed entry will take 2 bytes of the index, so the letter and verb lists together
        // may hold at most kGramitIndexedEntries. An entry that is both lettered and a verb counts
        // twice.
        if (indexed + (letter >= 0) + verb > kGramitIndexedEntries) return 0;
    }
    if (letter >= 0) PutU16(g_pLetterIndex + 2 * letter, U16(g_pLetterIndex + 2 * letter) + 1u);
    if (verb) PutU16(g_pLetterIndex + 2 * kVerbList, U16(g_pLetterIndex + 2 * kVerbList) + 1u);
    // A text of two blanks is cut to one blank in the caller's buffer. length stays the same, so
    // the copies below keep the new NUL.
    if (text[0] == ' ' && text[1] == ' ') text[1] = '\0';

    BYTE* lower = g_pWordTable + t;
    // The lower-case slot holds the position and then the text; the written slot, kTextArea
    // further on, holds the length and then the text.
    PutU16(lower, position);
    std::memcpy(lower + 2, text, length);
    lower[2 + length] = 0;
    for (int i = 0; i < length; ++i) lower[2 + i] = static_cast<BYTE>(GramitToLower(lower[2 + i]));
    BYTE* written = lower + kTextArea;
    PutU16(written, length);
    std::memcpy(written + 2, text, length);
    written[2 + length] = 0;
    std::memcpy(g_pWordTable + a, attributes, attributeLength);

    BYTE* entry = g_pWordTable + 4 * g_nWordTableCount;
    PutU16(entry, t);
    PutU16(entry + 2, a);
    ++g_nWordTableCount;
    // Both offsets fit in a WORD, because the room checks above keep them at or below 10000 and
    // 21000.
    g_nWordTableText = static_cast<WORD>(t + length + 4);
    g_nWordTableAttr = static_cast<WORD>(a + attributeLength + 2);
    return 1;
}

int GramitAttributeCopyLength(const BYTE* record, int available)
{
    int n;
    // record[1] is the class. n counts bytes starting from byte 1, because the caller copies from
    // source + 1. With class 2, a byte 4 of 'a' takes 12 bytes instead of 5.
    switch (available > 1 ? record[1] : 0) {
    case 1: case 6: case 7: case 10: n = 3; break;
    case 2: n = available > 4 && record[4] == 'a' ? 12 : 5; break;
    case 3: case 4: n = 4; break;
    case 8: n = 6; break;
    case 5: {
        // Through the infinitive's NUL (source bytes 11..40), then a
        // second string when byte 10 is 'S' (at most 50 bytes further).
        int end = 11;
        while (end < 40 && end < available && record[end]) ++end;
        // The second string starts just past the infinitive's NUL, and end moves to its NUL. An
        // infinitive NUL at byte 20 with no 'S' gives n = 20, which copies bytes 1..20.
        if (available > 10 && record[10] == 'S') {
            const int limit = end + 1 + 50;
            int second = end + 1;
            while (second < limit && second < available && record[second]) ++second;
            end = second;
        }
        n = end;  // bytes 1..end
        break;
    }
    default: n = 3; break;
    }
    // The copy starts at byte 1, so it is clamped to available - 1. With 1 byte or less available,
    // the result is 0.
    return n < available - 1 ? n : (available > 1 ? available - 1 : 0);
}

int GramitBuildWordTable()
{
    if (!g_pWords || !g_pTokens) return 0;
    // Token records lie in g_pWords up to the analyses area, and their attribute records lie in
    // g_pTokens up to the end of the work buffer.
    const DWORD tokenRoom = kGramitAnalysesOffset - kGramitWordsOffset;
    const DWORD attrRoom = kGramitWorkBufferSize - kGramitTokensOffset;
    int word = 0;
    // A token record has its length in byte 0, the lexicon word in bytes 1-2, the attribute offset
    // in bytes 3-4, the position in bytes 5-6 and the text from byte 7. A length of 0 ends the
    // list.
    for (DWORD at = 0; at + 7 < tokenRoom;) {
        const BYTE* record = g_pWords + at;
        const BYTE length = record[0];
        if (length == 0) break;
        if (at + 7 + length + 1 > tokenRoom) return 0;
        char text[256];
        std::memcpy(text, record + 7, length);
        text[length] = 0;
        const WORD lexicon = U16(record + 1);
        const WORD position = U16(record + 5);
        // A lexicon word whose high byte is 0xFF gets a two-byte record of class 9 and takes no
        // g_aTokenRecord slot.
        if ((lexicon >> 8) == 0xFF) {
            static const BYTE kUnknown[2] = {9, 0};
            if (!GramitAddWord(position, text, kUnknown, length, 2)) return 0;
        } else {
            const DWORD attr = U16(record + 3);
            if (attr >= attrRoom) return 0;
            const BYTE* source = g_pTokens + attr;
            // available is the number of bytes from this record to the buffer's end, so the copy
            // cannot run past it.
            const int copy = GramitAttributeCopyLength(source, static_cast<int>(attrRoom - attr));
            if (word >= kGramitSentenceWords ||
                !GramitAddWord(position, text, source + 1, length, static_cast<BYTE>(copy)))
                return 0;
            g_aTokenRecord[word++] = static_cast<WORD>(g_nWordTableCount - 1);
        }
        // The token record keeps the text as the table shortened it.
        std::memcpy(g_pWords + at + 7, text, length);
        // The next record starts right after the text, because records hold no NUL.
        at += 7u + length;
    }
    return 1;
}

// Copies the counts out, fills the index with 0xFF, and sets word k to the byte offset of list k,
// which gets counts[k] + 1 slots so that a 0xFFFF end is left after its entries. With 3 'a' words,
// list 0 starts at 400 and list 1 at 408. A second call would read these offsets as counts.
void GramitIndexWordTable()
{
    if (!g_pLetterIndex || !g_pWordTable) return;
    WORD counts[kLists];
    std::memcpy(counts, g_pLetterIndex, sizeof counts);
    std::memset(g_pLetterIndex, 0xFF, kGramitLetterIndexSize);
    WORD offsets[kLists];
    DWORD at = 2 * kLists;
    for (int k = 0; k < kLists; ++k) {
        offsets[k] = static_cast<WORD>(at);
        PutU16(g_pLetterIndex + 2 * k, at);
        at += 2u * (counts[k] + 1u);
    }
    WORD next[kLists];
    std::memcpy(next, offsets, sizeof next);
    const auto append = [&](int list, int n) {
        // GramitAddWord kept the lists inside the block.
        if (next[list] + 2u <= kGramitLetterIndexSize) PutU16(g_pLetterIndex + next[list], static_cast<DWORD>(n));
        next[list] = static_cast<WORD>(next[list] + 2);
    };
    for (int n = 0; n < g_nWordTableCount; ++n) {
        const int letter = LetterOf(GramitWordText(static_cast<short>(n)));
        if (letter >= 0) append(letter, n);
        // This uses the same class-5 test as GramitAddWord, so each list gets exactly the slots
        // counted for it.
        if (GramitWordAttr(static_cast<short>(n))[0] == 5) append(kVerbList, n);
    }
}

char* GramitWordText(short n)
{
    // + 2 skips the position word in front of the lower-case text.
    return reinterpret_cast<char*>(g_pWordTable + U16(g_pWordTable + 4 * n) + 2);
}

// The length word heads the written slot, kTextArea after the text offset.
WORD GramitWordLength(short n) { return U16(g_pWordTable + U16(g_pWordTable + 4 * n) + kTextArea); }

BYTE* GramitWordAttr(short n) { return g_pWordTable + U16(g_pWordTable + 4 * n + 2); }

char* GramitWordWritten(short n)
{
    return reinterpret_cast<char*>(g_pWordTable + U16(g_pWordTable + 4 * n) + kTextArea + 2);
}

WORD GramitWordPosition(short n) { return U16(g_pWordTable + U16(g_pWordTable + 4 * n)); }
