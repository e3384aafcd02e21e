/*
 * Opens the lexicon container and turns its sub-files into the shared in-memory tables the look-up
 * code reads. GramitOpenContainer opens the file, records its size and runs LoadAll, which reads
 * the directory first and then loads the sub-files one by one into heap blocks or locked moveable
 * blocks held in globals, descrambling some of them, before building the character-class and
 * function-word tables. If any step fails, ReleaseLexicon frees whatever was made and closes the
 * file. The session entry points lock the session around opening and closing. GramitReadContainer
 * is the only path to the file, and it checks every range against the size taken at opening. User
 * word lists are a separate set of CR LF text blocks, searched by GramitFindUserWord.
 */
#include "GramitLexicon.h"


#include <algorithm>
#include <cstring>

#include "GramitDictionary.h"
#include "GramitLetters.h"
#include "GramitLookup.h"
#include "GramitMessages.h"
#include "GramitMorphology.h"
#include "GramitOptions.h"
#include "GramitRules.h"
#include "GramitServices.h"
#include "GramitSession.h"
#include "GramitState.h"
#include "GramitStyle.h"
#include "GramitTextServices.h"
#include "GramitTokenizer.h"

// Two sets of nine rows, each a list of values from 1 to 8 ended by 255; row 0 of both sets holds
// only the terminator.
const BYTE g_aClassPreference[2][9][9] = {
    {
        {255},
        {5, 2, 6, 7, 8, 255},
        {5, 3, 8, 6, 4, 7, 255},
        {1, 2, 4, 6, 7, 5, 255},
        {3, 1, 2, 6, 5, 7, 4, 8, 255},
        {3, 5, 8, 7, 4, 6, 255},
        {5, 3, 4, 7, 255},
        {5, 6, 3, 8, 7, 255},
        {2, 5, 6, 7, 8, 4, 255},
    },
    {
        {255},
        {3, 4, 8, 255},
        {1, 3, 4, 255},
        {5, 4, 2, 6, 7, 3, 255},
        {3, 5, 6, 2, 8, 4, 255},
        {7, 1, 2, 8, 6, 5, 4, 255},
        {3, 4, 1, 5, 2, 8, 7, 255},
        {1, 6, 2, 8, 4, 5, 3, 255},
        {5, 6, 2, 7, 4, 255},
    },
};

namespace {

// The size of the WRFORM.TXT heap block and the longest sub-file accepted; only its first
// kWrongFormsScrambled bytes are descrambled, and byte 1000 is overwritten with '|'.
constexpr DWORD kWrongFormsSize = 3000;
constexpr DWORD kWrongFormsScrambled = 1000;
// A letter-mask sub-file must be shorter than this, since it is read into a stack buffer of this
// size.
constexpr DWORD kLetterMaskLimit = 512;
// LEXRUL.RL1 to RL3 longer than this are refused before GramitLoadRules runs.
constexpr DWORD kRuleFileLimit = 65535;

// The tense block's head: first ending of each length 1-8, first ending
// number and text offset per length and vowel (a, e, i, o).
constexpr WORD kFirstEnding[8] = {85, 82, 63, 35, 19, 2, 0, 0};
// Copied by GramitLoadTenses into bytes 16 to 47 of the tense block's head, four per length.
constexpr BYTE kEndingNumbers[8][4] = {
    {85, 86, 87, 88}, {82, 83, 84, 0}, {63, 68, 74, 81}, {35, 42, 53, 0},
    {19, 23, 29, 0},  {2, 4, 12, 0},   {0, 0, 0, 0},     {0, 0, 1, 0},
};
// Copied as little-endian words to bytes 48 to 111 of the tense block's head, after the eight
// first-ending words at 0 and the numbers at 16.
constexpr WORD kEndingOffsets[8][4] = {
    {1263, 1289, 1300, 1326}, {1227, 1239, 1251, 10000}, {950, 1030, 1113, 1214}, {548, 646, 800, 10000},
    {308, 368, 458, 10000},   {36, 68, 196, 10000},      {10000, 10000, 10000, 10000}, {10000, 0, 18, 10000},
};

// Returned by GramitGetText, so each call overwrites the text an earlier caller received.
char g_szTextBuffer[256];

void PutU16(BYTE* at, WORD v)
{
    at[0] = static_cast<BYTE>(v);
    at[1] = static_cast<BYTE>(v >> 8);
}

// Little-endian, as the directory stores each entry's offset at byte 14 and its length at byte 18.
DWORD GetU32(const BYTE* e)
{
    return DWORD{e[0]} | DWORD{e[1]} << 8 | DWORD{e[2]} << 16 | DWORD{e[3]} << 24;
}

// GramitFindSubFile gives an index at or above kGramitSubFileCount for a name that is not in the
// directory.
const GramitSubFile* Sub(const char* name)
{
    const WORD i = GramitFindSubFile(name);
    return i < kGramitSubFileCount ? &g_aSubFiles[i] : nullptr;
}

// A locked moveable zero-filled block of n bytes; null when it cannot be made.
BYTE* NewBlock(GramitGlobal& handle, DWORD n)
{
    // When locking fails, the handle is freed and nulled, so a later FreeBlock on it does nothing.
    handle = GramitGlobalAlloc(kGramitMoveable | kGramitZeroInit, n);
    if (!handle) return nullptr;
    auto* p = static_cast<BYTE*>(GramitGlobalLock(handle));
    if (!p) {
        GramitGlobalFree(handle);
        handle = nullptr;
    }
    return p;
}

void FreeBlock(GramitGlobal& handle, BYTE*& p)
{
    // Both handle and pointer are nulled even when nothing was allocated, so ReleaseLexicon can
    // run after a load that stopped partway.
    if (handle) {
        GramitGlobalUnlock(handle);
        GramitGlobalFree(handle);
    }
    handle = nullptr;
    p = nullptr;
}

void FreeHeap(BYTE*& p)
{
    GramitHeapFree(p);
    p = nullptr;
}

// A sub-file read whole into a new heap block of its length plus extra
// zero bytes; null when it is missing or cannot be read.
BYTE* ReadSubFile(const char* name, DWORD extra, DWORD& length)
{
    const GramitSubFile* sub = Sub(name);
    if (!sub) return nullptr;
    auto* p = static_cast<BYTE*>(GramitHeapAlloc(size_t{sub->length} + extra));
    if (!p) return nullptr;
    if (!GramitReadContainer(sub->offset, p, sub->length)) {
        GramitHeapFree(p);
        return nullptr;
    }
    // The length is set only on success; on failure the caller's length keeps its old value.
    length = sub->length;
    return p;
}

// The directory from the file's start: every name ends inside its 14 bytes
// and every sub-file lies inside the file.
bool ReadDirectory()
{
    BYTE directory[kGramitSubFileCount * kGramitDirectoryEntrySize];
    if (!GramitReadContainer(0, directory, sizeof directory)) return false;
    for (int i = 0; i < kGramitSubFileCount; ++i) {
        const BYTE* e = directory + i * kGramitDirectoryEntrySize;
        // A NUL inside the name field keeps the later strcmp calls on sub.name within the field.
        if (!std::memchr(e, 0, kGramitSubFileNameSize)) return false;
        GramitSubFile& sub = g_aSubFiles[i];
        // sub.name is zeroed first, so it stays terminated even if it is wider than the field.
        std::memset(sub.name, 0, sizeof sub.name);
        std::memcpy(sub.name, e, kGramitSubFileNameSize);
        sub.offset = GetU32(e + 14);
        sub.length = GetU32(e + 18);
        // The sum is taken in 64 bits, so a huge offset plus length cannot wrap below the file
        // size.
        if (static_cast<unsigned long long>(sub.offset) + sub.length > g_nContainerSize) return false;
    }
    // Every sub-file but POINTER.LNK and LEXRUL.MSG is there.
    for (const char* name : kGramitSubFileNames)
        if (std::strcmp(name, "POINTER.LNK") != 0 && std::strcmp(name, "LEXRUL.MSG") != 0 && !Sub(name)) return false;
    return true;
}

bool LoadFirst3()
{
    // Used without a null check: LoadAll calls this only after ReadDirectory has required every
    // listed sub-file except POINTER.LNK and LEXRUL.MSG.
    const GramitSubFile* sub = Sub("FIRST3.DAT");
    if (sub->length < 54) return false;
    // The 16 extra bytes are zero-filled by NewBlock; GramitLookup's PrefixRecord reads up to
    // g_nFirst3Length + 16, so the end reads as an all-zero record.
    g_pFirst3 = NewBlock(g_hFirst3, sub->length + 16);
    g_nFirst3Length = sub->length;
    return g_pFirst3 && GramitReadContainer(sub->offset, g_pFirst3, sub->length);
}

bool LoadMiniDic()
{
    const GramitSubFile* sub = Sub("MINI.DIC");
    // The record count is stored at bytes 3598 and 3599, so the file must reach at least 3600
    // bytes.
    if (sub->length < 3600 || sub->length > 65535) return false;
    g_pMiniDic = NewBlock(g_hMiniDic, sub->length);
    if (!g_pMiniDic || !GramitReadContainer(sub->offset, g_pMiniDic, sub->length)) return false;
    GramitUnscramble(g_pMiniDic, static_cast<int>(sub->length));
    g_nMiniDicLength = sub->length;
    g_nMiniDicCount = static_cast<WORD>(g_pMiniDic[3598] | g_pMiniDic[3599] << 8);
    // The records and the one that closes the last analysis end before 3598.
    return 13u * (g_nMiniDicCount + 1u) <= 3598;
}

bool LoadResti()
{
    // RESTI.DIC is read into successive blocks of kGramitRestiBlockSize. Every full block is read
    // whole; the block holding the remainder is shrunk to remainder + 1 bytes and the loop stops,
    // so any later blocks stay null.
    const GramitSubFile* sub = Sub("RESTI.DIC");
    DWORD at = sub->offset;
    DWORD remaining = sub->length;
    for (int b = 0; b < kGramitRestiBlocks; ++b) {
        g_apResti[b] = NewBlock(g_aRestiBlocks[b], kGramitRestiBlockSize);
        if (!g_apResti[b]) return false;
        g_anRestiLength[b] = kGramitRestiBlockSize;
        const DWORD n = remaining < kGramitRestiBlockSize ? remaining : kGramitRestiBlockSize;
        if (!GramitReadContainer(at, g_apResti[b], n)) return false;
        if (remaining >= kGramitRestiBlockSize) {
            remaining -= kGramitRestiBlockSize;
            at += kGramitRestiBlockSize;
            continue;
        }
        // The block is unlocked before reallocation and locked again afterwards, because its
        // pointer may change.
        GramitGlobalUnlock(g_aRestiBlocks[b]);
        GramitGlobal smaller = GramitGlobalReAlloc(g_aRestiBlocks[b], remaining + 1, kGramitMoveable);
        // If reallocation fails, the old handle is kept, so ReleaseLexicon still frees it.
        if (smaller) g_aRestiBlocks[b] = smaller;
        g_apResti[b] = static_cast<BYTE*>(GramitGlobalLock(g_aRestiBlocks[b]));
        if (!smaller || !g_apResti[b]) return false;
        // The recorded length is one byte more than the data read into the block.
        g_anRestiLength[b] = remaining + 1;
        break;
    }
    return true;
}

// Letter masks: ',' the next letter, '*' all, any other c bit (c - 97) mod 32.
bool LoadLetterMasks(const char* name, DWORD masks[26])
{
    // A ',' moves on to the next mask, and entries after the 26th are ignored. For example, "ab,*"
    // gives masks[0] = 0x3 (bits 0 and 1) and masks[1] = 0xFFFFFFFF. A byte that is not a letter
    // still sets bit (c - 97) mod 32, so '{' (123) sets bit 26.
    std::memset(masks, 0, 26 * sizeof(DWORD));
    const GramitSubFile* sub = Sub(name);
    if (sub->length >= kLetterMaskLimit) return false;
    BYTE text[kLetterMaskLimit];
    if (!GramitReadContainer(sub->offset, text, sub->length)) return false;
    int entry = 0;
    for (DWORD i = 0; i < sub->length && entry < 26; ++i) {
        if (text[i] == ',') ++entry;
        else if (text[i] == '*') masks[entry] = 0xFFFFFFFF;
        else masks[entry] |= DWORD{1} << ((text[i] - 97u) % 32u);
    }
    return true;
}

bool LoadWrongForms()
{
    const GramitSubFile* sub = Sub("WRFORM.TXT");
    if (sub->length > kWrongFormsSize) return false;
    // The block is always kWrongFormsSize bytes, whatever the sub-file's length, so writing byte
    // 1000 and searching all 3000 bytes stay inside it.
    g_pSpellList = static_cast<BYTE*>(GramitHeapAlloc(kWrongFormsSize));
    if (!g_pSpellList || !GramitReadContainer(sub->offset, g_pSpellList, sub->length)) return false;
    GramitUnscramble(g_pSpellList, static_cast<int>(sub->length < kWrongFormsScrambled ? sub->length : kWrongFormsScrambled));
    g_pSpellList[kWrongFormsScrambled] = '|';
    // The list ends at the first byte 26 in the whole block; when there is none, its length is
    // taken as 1000.
    const void* end = std::memchr(g_pSpellList, 26, kWrongFormsSize);
    g_nSpellListLen = end ? static_cast<WORD>(static_cast<const BYTE*>(end) - g_pSpellList) : WORD{1000};
    g_nSpellList2Len = 1;
    return true;
}

void FillCharClass()
{
    // Every byte value other than a letter or an accented vowel keeps class 255. The letters are
    // set to 0 first, and then the vowels overwrite that class.
    std::memset(g_aCharClass, 255, sizeof g_aCharClass);
    for (int c = 'a'; c <= 'z'; ++c) g_aCharClass[c] = g_aCharClass[c - 32] = 0;
    for (const char* v = "AEOaeo"; *v; ++v) g_aCharClass[static_cast<BYTE>(*v)] = 3;
    for (const char* v = "IUiu"; *v; ++v) g_aCharClass[static_cast<BYTE>(*v)] = 2;
    // These are the six accented lower-case vowels of Latin-1.
    for (BYTE c : {224, 232, 233, 236, 242, 249}) g_aCharClass[c] = 1;
}

void FillFunctionWords()
{
    g_nFunctionWordCount = 0;
    // Engine strings are read from id 9000 upward until one cannot be loaded, one is "*", or the
    // table is full. GramitFunctionWordCode needs MINI.DIC and the lexicon, so LoadAll calls this
    // only after loading them.
    for (DWORD id = 9000; g_nFunctionWordCount < kGramitFunctionWords; ++id) {
        char word[256];
        if (!GramitLoadString(nullptr, id, word) || std::strcmp(word, "*") == 0) break;
        g_aFunctionWordCodes[g_nFunctionWordCount++] = GramitFunctionWordCode(word);
    }
}

bool AllocateWorkAreas()
{
    for (int i = 0; i < 8; ++i) {
        // Buffers 0 to 2 hold 500 bytes and 3 to 7 hold 150. On a failure, the buffers already
        // made stay for ReleaseLexicon.
        g_apHeapBuffers[i] = static_cast<char*>(GramitHeapAlloc(i < 3 ? 500 : 150));
        if (!g_apHeapBuffers[i]) return false;
    }
    return true;
}

// Releases all that an opening made and closes the container.
void ReleaseLexicon()
{
    GramitCloseErrata();
    GramitFreeRuleMessages();
    GramitFreeRules();
    FreeBlock(g_hFirst3, g_pFirst3);
    FreeBlock(g_hMiniDic, g_pMiniDic);
    g_nMiniDicCount = 0;
    for (int b = 0; b < kGramitRestiBlocks; ++b) {
        FreeBlock(g_aRestiBlocks[b], g_apResti[b]);
        g_anRestiLength[b] = 0;
    }
    FreeHeap(g_pParole);
    FreeHeap(g_pPointerDic);
    FreeHeap(g_pAttributes);
    g_nFirst3Length = g_nMiniDicLength = g_nParoleLength = g_nPointerDicLength = g_nAttributesLength = 0;
    FreeBlock(g_hTenseBlock, g_pTenseBlock);
    // The tense work block's locked pointer is not kept anywhere, but FreeBlock needs a pointer to
    // null, so a local one is passed.
    BYTE* work = nullptr;
    FreeBlock(g_hTenseWork, work);
    // The prefix list points into the tense block just freed.
    g_pPrefixList = nullptr;
    FreeHeap(g_pSpellList);
    for (char*& p : g_apHeapBuffers) {
        GramitHeapFree(p);
        p = nullptr;
    }
    g_nPointerLnkOffset = g_nPointerLnkLength = 0;
    if (g_hContainer) GramitCloseFile(g_hContainer);
    g_hContainer = GRAMIT_INVALID_FILE;
    // With the directory cleared, Sub finds no sub-file until the next opening.
    std::memset(g_aSubFiles, 0, sizeof g_aSubFiles);
    g_nContainerSize = 0;
}

bool LoadAll()
{
    // The directory must come first, because every later step finds its sub-file through Sub.
    if (!ReadDirectory() || GramitLoadRuleMessages() != 0) return false;
    // POINTER.LNK is optional; only its offset and length are kept, and it is not read here.
    if (const GramitSubFile* lnk = Sub("POINTER.LNK")) {
        g_nPointerLnkOffset = lnk->offset;
        g_nPointerLnkLength = lnk->length;
    }
    if (!(g_pPointerDic = ReadSubFile("POINTER.DIC", 1, g_nPointerDicLength)) ||
        !(g_pAttributes = ReadSubFile("ATTRIBUT.TXT", 1, g_nAttributesLength)))
        return false;
    if (!LoadFirst3() || !LoadMiniDic() || !GramitLoadTenses() || !LoadResti()) return false;
    // PAROLE.DIC's entries begin at byte 126 (see GramitLookupWord), so a shorter file is refused;
    // 2048 extra bytes are allocated after the data.
    if (Sub("PAROLE.DIC")->length < 126 || !(g_pParole = ReadSubFile("PAROLE.DIC", 2048, g_nParoleLength))) return false;
    // The word, analysis and token areas are placed inside the work buffer only when it exists.
    if (g_pWorkBuffer) {
        g_pWords = g_pWorkBuffer + kGramitWordsOffset;
        g_pAnalyses = g_pWorkBuffer + kGramitAnalysesOffset;
        g_pTokens = g_pWorkBuffer + kGramitTokensOffset;
    }
    GramitResetTokenizerState();
    // The three rule files' lengths are checked before any of them is loaded.
    for (const char* name : {"LEXRUL.RL1", "LEXRUL.RL2", "LEXRUL.RL3"})
        if (Sub(name)->length > kRuleFileLimit) return false;
    if (!GramitLoadRules()) return false;
    if (!LoadLetterMasks("SPELLS.TXT", g_aLetterPair) || !LoadLetterMasks("SPELLSI.TXT", g_aLetterStart) ||
        !LoadWrongForms())
        return false;
    FillCharClass();
    FillFunctionWords();
    if (!AllocateWorkAreas()) return false;
    GramitOpenErrata();
    GramitClearOpenings();
    return true;
}

}  // namespace

int GramitLoadTenses()
{
    const GramitSubFile* sub = Sub("TEMPI.TXT");
    // This function checks for a missing sub-file itself, because it can also be called outside
    // LoadAll.
    if (!sub || sub->length > 65535) return 0;
    // The block holds the head tables, then the text at kGramitTenseTextOffset.
    g_pTenseBlock = NewBlock(g_hTenseBlock, sub->length + 113);
    if (!g_pTenseBlock) return 0;
    BYTE* text = g_pTenseBlock + kGramitTenseTextOffset;
    if (!GramitReadContainer(sub->offset, text, sub->length)) return 0;
    GramitUnscramble(text, static_cast<int>(sub->length));
    g_nTenseTextLength = sub->length;
    for (int l = 0; l < 8; ++l) {
        PutU16(g_pTenseBlock + 2 * l, kFirstEnding[l]);
        for (int v = 0; v < 4; ++v) {
            g_pTenseBlock[16 + 4 * l + v] = kEndingNumbers[l][v];
            PutU16(g_pTenseBlock + 48 + 2 * (4 * l + v), kEndingOffsets[l][v]);
        }
    }
    std::memset(g_aTenseMarks, 0, sizeof g_aTenseMarks);
    // The scan stops at the text's first NUL or at its end. Each mark records the block offset
    // just past its marker character.
    for (DWORD i = 0; i < sub->length && text[i]; ++i) {
        switch (text[i]) {
        // After '&' becomes NUL, the loop moves past it, because the NUL test runs only on the
        // next index.
        case '&': text[i] = 0; break;
        case '*': g_aTenseMarks[0] = kGramitTenseTextOffset + i + 1; break;
        case '%': g_aTenseMarks[1] = kGramitTenseTextOffset + i + 1; break;
        case 163: g_aTenseMarks[2] = kGramitTenseTextOffset + i + 1; break;
        case '@':
            g_aTenseMarks[3] = kGramitTenseTextOffset + i + 1;
            // The 52 bytes after '@' are skipped, so no marker or '&' inside them is acted on. For
            // example, '@' at i = 10 stores offset + 11, and the next byte examined is i = 63.
            i += 52;
            break;
        default: break;
        }
    }
    // The scan above may have cut the text: '&' became NUL.
    g_pPrefixList = g_aTenseMarks[1] ? reinterpret_cast<const char*>(g_pTenseBlock + g_aTenseMarks[1]) : nullptr;
    // The 2000-byte work block's locked pointer is discarded; only its handle is kept.
    return NewBlock(g_hTenseWork, 2000) ? 1 : 0;
}

int GramitReadContainer(DWORD offset, void* buffer, DWORD n)
{
    // The range is checked in 64 bits against the size taken at opening, so no read can run past
    // the file's end.
    if (!g_hContainer || static_cast<unsigned long long>(offset) + n > g_nContainerSize) return 0;
    // A zero-length read succeeds without touching the file.
    if (n == 0) return 1;
    // The seek is from the start of the file (origin 0) and must land exactly on the offset.
    if (GramitSeek(g_hContainer, static_cast<LONG>(offset), 0) != offset) return 0;
    return GramitReadFile(g_hContainer, buffer, n) == n ? 1 : 0;
}

WORD GramitOpenContainer(const char* path)
{
    // A container that is already open is reported as a failure (1), and nothing is reloaded.
    if (g_hContainer) return 1;
    g_hContainer = GramitOpenFile(path);
    if (!g_hContainer) return 7;
    // The size must be known before LoadAll, because every GramitReadContainer call checks against
    // it.
    g_nContainerSize = GramitFileSize(g_hContainer);
    if (LoadAll()) return 0;
    ReleaseLexicon();
    return 1;
}

WORD GramitOpenLexicon(WORD session, const char* path, WORD profile)
{
    if (!GramitLockSession(session)) return 9;
    const WORD result = GramitOpenContainer(path);
    // The profile is selected only after a successful opening, and its result is ignored.
    if (result == 0) (void)GramitSelectProfile(session, profile, nullptr);
    GramitUnlockSession(session);
    return result;
}

WORD GramitCloseLexicon(WORD session)
{
    if (!GramitLockSession(session)) return 9;
    ReleaseLexicon();
    GramitUnlockSession(session);
    return 0;
}

char* GramitGetText(DWORD n)
{
    char text[256];
    // On success the whole 256 bytes are copied; on failure the buffer keeps the last text it
    // held.
    if (GramitLoadString(nullptr, n, text)) std::memcpy(g_szTextBuffer, text, sizeof text);
    return g_szTextBuffer;
}

LONG GramitFunctionWordCode(const char* word)
{
    // The word is copied because GramitLookupMiniWord may rewrite its last character.
    char copy[32];
    const size_t n = std::strlen(word);
    if (n == 0 || n >= sizeof copy) return kGramitNotFound;
    // The copy is made again because the MINI.DIC look-up may have changed it.
    std::memcpy(copy, word, n + 1);
    const LONG mini = GramitLookupMiniWord(copy);
    // MINI.DIC records are offset by 64000; for example, record 5 gives 64005.
    if (mini != kGramitNotFound) return mini + 64000;
    // Not a function word of MINI.DIC: what the morphology makes of it
    // (quali, a plural, is found through quale).
    std::memcpy(copy, word, n + 1);
    return GramitAnalyseWord(copy);
}

BYTE g_bUserWordLists;

namespace {

// Heap blocks read by GramitReadWholeFile. Only the first s_nWordLists entries are in use.
BYTE* s_aWordLists[kGramitMaxWordLists];
WORD s_aWordListLength[kGramitMaxWordLists];
WORD s_nWordLists;

}  // namespace

void GramitReleaseWordLists()
{
    for (WORD i = 0; i < s_nWordLists; ++i) {
        GramitHeapFree(s_aWordLists[i]);
        s_aWordLists[i] = nullptr;
        s_aWordListLength[i] = 0;
    }
    s_nWordLists = 0;
    g_bUserWordLists = 0;
}

WORD GramitWordListCount() { return s_nWordLists; }

WORD GramitLoadWordLists(WORD session, const GramitWordListFiles* lists)
{
    if (!GramitLockSession(session)) return 11;
    // Earlier lists are freed first, so a failed loading never mixes old and new lists.
    GramitReleaseWordLists();
    WORD result = 0;
    // A null lists pointer loads nothing and returns 0.
    const WORD count = lists ? std::min<WORD>(lists->count, kGramitMaxWordLists) : 0;
    for (WORD i = 0; i < count; ++i) {
        BYTE* block = nullptr;
        // A null path stops the loading just as a file that cannot be read does, and the result
        // stays 0.
        const int size = lists->paths[i] ? GramitReadWholeFile(lists->paths[i], &block) : -1;
        if (size < 0) break;
        // Lengths are kept as WORD, so a list of 65535 bytes or more is refused with 8 and its
        // block is freed.
        if (static_cast<DWORD>(size) >= kGramitWordListLimit) {
            GramitHeapFree(block);
            result = 8;
            break;
        }
        s_aWordLists[s_nWordLists] = block;
        s_aWordListLength[s_nWordLists] = static_cast<WORD>(size);
        ++s_nWordLists;
    }
    g_bUserWordLists = s_nWordLists ? 1 : 0;
    GramitUnlockSession(session);
    return result;
}

WORD GramitFreeWordLists(WORD session)
{
    if (!GramitLockSession(session)) return 11;
    GramitReleaseWordLists();
    GramitUnlockSession(session);
    return 0;
}

int GramitFindUserWord(const char* word)
{
    if (!word || !*word) return 0;
    char entry[64];
    const size_t n = std::strlen(word);
    // The pattern is the word plus CR LF in a 64-byte buffer, so a word of 62 characters or more
    // is never found.
    if (n + 2 >= sizeof entry) return 0;
    std::memcpy(entry, word, n);
    entry[n] = '\r';
    entry[n + 1] = '\n';
    const short patLength = static_cast<short>(n + 2);
    for (WORD i = 0; i < s_nWordLists; ++i) {
        const char* list = reinterpret_cast<const char*>(s_aWordLists[i]);
        WORD from = 0;
        while (from < s_aWordListLength[i]) {
            // GramitFindBytes returns a position relative to list + from.
            const WORD at = GramitFindBytes(list + from, static_cast<short>(s_aWordListLength[i] - from), entry, patLength);
            if (at == kGramitNoPosition) break;
            const WORD where = static_cast<WORD>(from + at);
            // A whole entry, not the end of a longer word.
            if (where == 0 || list[where - 1] == '\n') return 1;
            // The search resumes one byte past a match that is not at the start of an entry, so a
            // later whole entry is still found.
            from = static_cast<WORD>(where + 1);
        }
    }
    return 0;
}
