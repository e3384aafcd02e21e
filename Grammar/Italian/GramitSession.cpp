/*
 * Opens and closes the engine's one active session. Opening takes the next slot of g_aSessions for
 * a zeroed global block and records the three special characters. It then makes four locked phrase
 * buffers held through the phrase-text globals, fixes the session folder, can write the profile
 * names, and allocates the shared work buffer. Any failure after the slot is taken goes through
 * ReleaseSession, which gives back the newest slot with everything else. Closing frees the verb
 * and word lists and then calls ReleaseSession, while g_bSessionOpen refuses a second open until
 * then.
 */
#include "GramitSession.h"

#include <cstring>

#include "GramitConjugation.h"
#include "GramitLexicon.h"
#include "GramitState.h"
#include "SystemFolders.h"

namespace {

// Set while the session holds the verb lists (built when it opened).
bool s_bVerbLists = false;

// Each entry points at a global, lined up with g_aPhraseBlocks, so the loops can set and clear the
// four phrase texts by index.
char** const kPhraseTexts[4] = {&g_szErrorText, &g_szErrorCopy, &g_szTemplates, &g_szCorrectionText};

void ReleasePhraseBuffers()
{
    for (int i = 0; i < 4; ++i) {
        // Each phrase buffer was locked once when it was made, so it is unlocked once before it is
        // freed.
        if (g_aPhraseBlocks[i]) GramitGlobalUnlock(g_aPhraseBlocks[i]);
        GramitGlobalFree(g_aPhraseBlocks[i]);
        g_aPhraseBlocks[i] = nullptr;
        *kPhraseTexts[i] = nullptr;
    }
}

// Gives back the table entry of the last session and what it made.
void ReleaseSession()
{
    GramitHeapFree(g_pWorkBuffer);
    g_pWorkBuffer = nullptr;
    // The views into the work buffer go with it.
    g_pWords = nullptr;
    g_pAnalyses = nullptr;
    g_pTokens = nullptr;
    ReleasePhraseBuffers();
    // Removes the newest slot, which is the one an open takes.
    if (g_nSessionCount > 0) {
        GramitGlobal& block = g_aSessions[g_nSessionCount - 1];
        GramitGlobalFree(block);
        block = nullptr;
        --g_nSessionCount;
    }
}

}  // namespace

void* GramitLockSession(WORD session)
{
    // A number must be a taken slot and also lie inside the table.
    if (session >= g_nSessionCount || session >= kGramitSessionSlots) return nullptr;
    return GramitGlobalLock(g_aSessions[session]);
}

void GramitUnlockSession(WORD session)
{
    if (session < g_nSessionCount && session < kGramitSessionSlots) GramitGlobalUnlock(g_aSessions[session]);
}

WORD GramitOpenSession(WORD* session, const BYTE characters[3], GramitSessionOptions* options, void* /*reserved*/)
{
    // 9 refuses a second open while one is active; 6 reports that no slot or no memory was
    // available.
    if (g_bSessionOpen) return 9;
    if (g_nSessionCount >= kGramitSessionSlots) return 6;
    GramitGlobal block = GramitGlobalAlloc(kGramitMoveable | kGramitZeroInit, kGramitSessionBlockSize);
    if (!block) return 6;
    const WORD number = g_nSessionCount;
    g_aSessions[number] = block;
    ++g_nSessionCount;

    g_bBlankChar1 = characters ? characters[0] : 0;
    g_bBlankChar2 = characters ? characters[1] : 0;
    g_cHyphenChar = characters ? characters[2] : 0;
    // The session block stays locked during setup and is unlocked on every way out.
    if (!GramitGlobalLock(block)) {
        ReleaseSession();
        return 6;
    }
    for (int i = 0; i < 4; ++i) {
        g_aPhraseBlocks[i] = GramitGlobalAlloc(kGramitMoveable | kGramitZeroInit, kGramitPhraseBufferSize);
        *kPhraseTexts[i] = static_cast<char*>(GramitGlobalLock(g_aPhraseBlocks[i]));
        // A failed allocation gives a null handle, and locking it gives null, so this one check
        // covers both failures.
        if (!*kPhraseTexts[i]) {
            GramitGlobalUnlock(block);
            ReleaseSession();
            return 6;
        }
    }

    g_strSessionFolder = GetCurrentFolder();
    // Makes sure the folder ends with a backslash so that file names can be added straight after
    // it.
    if (g_strSessionFolder.IsEmpty() || g_strSessionFolder[g_strSessionFolder.GetLength() - 1] != '\\')
        g_strSessionFolder += "\\";

    if (options && options->profileNames) {
        char* at = options->profileNames;
        char name[256];
        // Writes the texts for ids 100 to 108 one after another, each with its NUL, and a missing
        // id gives an empty text. profileNames therefore needs room for nine texts of up to 256
        // bytes each.
        for (DWORD id = 100; id <= 108; ++id) {
            if (!GramitLoadString(nullptr, id, name)) name[0] = '\0';
            const size_t n = std::strlen(name) + 1;
            std::memcpy(at, name, n);
            at += n;
        }
    }

    g_pWorkBuffer = static_cast<BYTE*>(GramitHeapAlloc(kGramitWorkBufferSize));
    if (!g_pWorkBuffer) {
        GramitGlobalUnlock(block);
        ReleaseSession();
        return 6;
    }

    GramitGlobalUnlock(block);
    if (options) {
        // Values above the highest allowed setting are lowered to it.
        if (options->options[0] > 6) options->options[0] = 6;
        if (options->options[1] > 3) options->options[1] = 3;
    }
    g_bSessionOpen = 1;
    // The conjugator's lists, kept for the session (a failure here only
    // makes each conjugation build them again).
    s_bVerbLists = GramitLoadVerbLists() != 0;
    if (session) *session = number;
    return 0;
}

WORD GramitCloseSession(WORD /*session*/, void* /*reserved*/)
{
    // The lists are freed only when their load succeeded at open.
    if (s_bVerbLists) GramitFreeVerbLists();
    s_bVerbLists = false;
    GramitReleaseWordLists();
    ReleaseSession();
    g_bSessionOpen = 0;
    return 0;
}
