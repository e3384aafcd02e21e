// The Italian engine's process-wide state: one session at a time, its work
// areas and rule switches, and the open container. The engine's parts all
// read and write it on the one thread that runs the engine; each part adds
// what it owns here.
#pragma once

#include "CString.h"
#include "GramitContainer.h"
#include "GramitServices.h"
#include "Types.h"

// --- Session --------------------------------------------------------------
inline constexpr int kGramitSessionSlots = 10;
inline constexpr DWORD kGramitSessionBlockSize = 80;
inline constexpr DWORD kGramitPhraseBufferSize = 1000;
inline constexpr DWORD kGramitNameBufferSize = 2048;

// Set while a session is open.
extern int g_bSessionOpen;
// One 80-byte block per opened session; the session number is its index.
extern GramitGlobal g_aSessions[kGramitSessionSlots];
extern WORD g_nSessionCount;
// Session characters: two extra blanks for the tokenizer (the second is
// also the break character), and the character the driver turns into '-'.
// 0 is none.
extern BYTE g_bBlankChar1;
extern BYTE g_bBlankChar2;
extern BYTE g_cHyphenChar;
// The reporter's four work texts, locked for the whole session.
extern GramitGlobal g_aPhraseBlocks[4];
extern char* g_szErrorText;
extern char* g_szErrorCopy;
extern char* g_szTemplates;
extern char* g_szCorrectionText;
// The process's current folder when the session opened, whole, with a
// trailing backslash.
extern CString g_strSessionFolder;

// --- Work buffer ------------------------------------------------------------
inline constexpr DWORD kGramitWorkBufferSize = 48000;
inline constexpr DWORD kGramitWordsOffset = 10000;
inline constexpr DWORD kGramitAnalysesOffset = 20000;
inline constexpr DWORD kGramitTokensOffset = 30000;
// The text area at 0, the word buffer, the analysis buffer and the token
// records (from the end of the text area on, at the offsets above).
extern BYTE* g_pWorkBuffer;
extern BYTE* g_pWords;
extern BYTE* g_pAnalyses;
extern BYTE* g_pTokens;

// --- Rule switches ----------------------------------------------------------
// Rule numbers 0-77: style 0-25, grammar 26-51, spelling and punctuation
// 52-77; only the first 18 of each group are ever loaded.
inline constexpr int kGramitRuleCount = 78;
// The active switch of each rule (0 off, 1 on, 2 a variant).
extern BYTE g_aRuleSwitches[kGramitRuleCount];
// The selected profile's switches, copied into every analysis.
extern BYTE g_aProfileSwitches[kGramitRuleCount];
// The selected profile's four limits P0-P3, and the copy the rules read.
extern BYTE g_aProfileParams[4];
extern BYTE g_aProfileLimits[4];

// --- Container --------------------------------------------------------------
struct GramitSubFile {
    char name[16];
    DWORD offset;
    DWORD length;
};
// The container's directory in file order, and the container itself while
// the lexicon is open (GRAMIT_INVALID_FILE otherwise).
extern GramitSubFile g_aSubFiles[kGramitSubFileCount];
extern GramitFile g_hContainer;
