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
// The container's size when it was opened.
extern DWORD g_nContainerSize;

// --- Lexicon (held in memory while the lexicon is open) --------------------
// FIRST3.DAT in a block 16 bytes longer than the sub-file, MINI.DIC (its
// record count from byte 3598), RESTI.DIC in at most six blocks of 60000
// bytes, PAROLE.DIC with 2048 bytes of slack (its base offsets from byte 54,
// its entries from byte 126).
inline constexpr int kGramitRestiBlocks = 6;
inline constexpr DWORD kGramitRestiBlockSize = 60000;
extern GramitGlobal g_hFirst3;
extern BYTE* g_pFirst3;
extern DWORD g_nFirst3Length;
extern GramitGlobal g_hMiniDic;
extern BYTE* g_pMiniDic;
extern DWORD g_nMiniDicLength;
extern WORD g_nMiniDicCount;
extern GramitGlobal g_aRestiBlocks[kGramitRestiBlocks];
extern BYTE* g_apResti[kGramitRestiBlocks];
extern DWORD g_anRestiLength[kGramitRestiBlocks];
extern BYTE* g_pParole;
extern DWORD g_nParoleLength;
// POINTER.DIC and ATTRIBUT.TXT, held in memory too (a read of the container
// per look-up costs more than the look-up); POINTER.LNK's offset, 0 when
// the container has none.
extern BYTE* g_pPointerDic;
extern DWORD g_nPointerDicLength;
extern BYTE* g_pAttributes;
extern DWORD g_nAttributesLength;
extern DWORD g_nPointerLnkOffset;
extern DWORD g_nPointerLnkLength;

// The current word analysis (longer analyses are not found) and its length.
inline constexpr DWORD kGramitWordAnalysisSize = 1024;
extern BYTE g_aWordAnalysis[kGramitWordAnalysisSize];
extern WORD g_nWordAnalysisLength;
// 1 while the rule code builds a correction: the look-ups then write the
// right accent into the word.
extern WORD g_bSpellLookup;
// The last character of the word in hand after lower-casing (the tokenizer's).
extern BYTE g_cWordLastChar;
// The morphology's copy of the word being analysed; a correction-mode
// look-up writes the right final accent into it.
extern char g_szMorphWord[32];
// Leading letters of the last GramitLookupWord that agreed with the lexicon.
extern WORD g_nMatchedLetters;

// --- Tables built at opening ------------------------------------------------
// Letter classes: 3 a e o, 2 i u, 0 other letters, 1 accented vowels, 255 the rest.
extern BYTE g_aCharClass[256];
// SPELLS.TXT, SPELLSI.TXT: per letter, the letters allowed after it, and the
// second letters allowed after it at a word's start.
extern DWORD g_aLetterPair[26];
extern DWORD g_aLetterStart[26];
// The tense block: TEMPI.TXT after the head tables (at 112), and marks A-D
// as offsets in the tense text (0 when missing); mark B heads the 21 prefixes.
inline constexpr DWORD kGramitTenseTextOffset = 112;
extern GramitGlobal g_hTenseBlock;
extern BYTE* g_pTenseBlock;
extern DWORD g_nTenseTextLength;
extern DWORD g_aTenseMarks[4];
extern const char* g_pPrefixList;
extern GramitGlobal g_hTenseWork;
// Class preferences of the preceding and following word, rows 1-8, ended by 255.
extern const BYTE g_aClassPreference[2][9][9];
// The function words' codes (texts 9000 up to "*").
inline constexpr int kGramitFunctionWords = 68;
extern LONG g_aFunctionWordCodes[kGramitFunctionWords];
extern int g_nFunctionWordCount;
// WRFORM.TXT in a 3000-byte block: the first list up to its byte 26, the
// second from byte 1000.
extern BYTE* g_pSpellList;
extern WORD g_nSpellListLen;
extern WORD g_nSpellList2Len;
// The morphology's and rules' buffers (the per-word lexicon references are
// g_aWordLexRef, below).
extern char* g_apHeapBuffers[8];

// --- Rule messages and LEX.020 ------------------------------------------------
// LEXRUL.MSG's offset in the container; above 2000000 (absent) when the
// container has none, so the reporter takes its fallback.
inline constexpr DWORD kGramitNoRuleMessages = 0xFFFFFFFF;
extern DWORD g_nRuleMessagesOffset;
extern DWORD g_nRuleMessagesLength;
// The entries of its offset table (the texts start after them).
extern DWORD g_nRuleMessageCount;
// LEX.020 with a NUL after it, and the index of its letters at byte 2048 + 2k.
extern BYTE* g_pWordList;
extern WORD g_nWordListLength;
extern BYTE* g_pWordListIndex;

// --- Rule files and the sentence word table -----------------------------------
extern GramitGlobal g_hRules1, g_hRules2, g_hRules3;
extern BYTE* g_pRules1;
extern BYTE* g_pRules2;
extern BYTE* g_pRules3;
extern DWORD g_nRules1Length, g_nRules2Length, g_nRules3Length;
inline constexpr DWORD kGramitWordTableSize = 21000;
inline constexpr DWORD kGramitLetterIndexSize = 2000;
extern GramitGlobal g_hWordTable;
extern BYTE* g_pWordTable;
extern short g_nWordTableCount;
extern GramitGlobal g_hLetterIndex;
extern BYTE* g_pLetterIndex;
// Free offsets of the text and attribute areas.
extern WORD g_nWordTableText;
extern WORD g_nWordTableAttr;
// The rule interpreter's read position and rule ordinal.
extern WORD g_nRulePos;
extern WORD g_nRuleOrdinal;
// What the interpreter hands the element tests: the pattern's place in
// g_pRuleCode, a category element's mode and letter, the window of the next
// '@' element (1 by default), the cursor and the last test's outcome.
extern WORD g_nPatternPos;
extern int g_bCategoryMode;
extern BYTE g_cCategory;
extern WORD g_nWindow;
extern short g_nCursor;
extern int g_bMatched;

// --- Paged dictionaries ---------------------------------------------------------
struct GramitDictionarySlot {
    BYTE open;
    BYTE inContainer;
    BYTE kind;
    DWORD indexOffset;
    DWORD pageFileOffset;
    DWORD pageFileLength;
    DWORD indexLength;
    DWORD* index;       // the 1014 page ends
    BYTE* cache;
    WORD cacheNext;
    WORD cacheSize;
    DWORD lookUps;
    DWORD pageReads;
    WORD maxPageSize;
    char name[9];
};
inline constexpr int kGramitDictionarySlots = 6;
extern GramitDictionarySlot g_aDictionaries[kGramitDictionarySlots];
// The slot a look-up consults: 255 every open slot, 10 none.
extern BYTE g_bDictionarySelector;
// The token table, one token per classified word, in text order. Per token:
// its kind (word classes 1-8, 100 ambiguous, 255 right after the last
// token), the first sign after it (0 none), its record's offset in g_pTokens
// while tokenizing and its word-table entry after GramitBuildWordTable, and
// its word record's offset in g_pWords. Each array has two cells before
// token 0 and three after token 299, so readers may look at t - 2 .. t + 3.
inline constexpr int kGramitSentenceWords = 300;
inline constexpr int kGramitTokenCellsBefore = 2;
inline constexpr int kGramitTokenCellsAfter = 3;
inline constexpr int kGramitTokenCells = kGramitTokenCellsBefore + kGramitSentenceWords + kGramitTokenCellsAfter;
extern BYTE* const g_aTokenKind;
extern BYTE* const g_aTokenPunct;
extern WORD* const g_aTokenRecord;
extern WORD* const g_aTokenWord;
// The last token (-1 none) and the running count while the table is built.
extern short g_nLastToken;
extern WORD g_nTokenCount;
// The next free byte of the token-record buffer g_pTokens.
extern WORD g_nWordAttrFree;
// Per word: its lexicon reference (16000000 none, 10000000 a token the
// tokenizer classifies, 64000-65535 provisional, from 0x10000 derived).
extern LONG g_aWordLexRef[kGramitSentenceWords];

// --- Token records and context passes -------------------------------------------
// The class a record builder is asked for (3 noun, 4 adjective, ...; the
// kind just chosen for a mini-dictionary token); 1 while the token in hand
// carries the marker 0xC7 (its records get bit 0x10 of byte 2); the shared
// scratch string (writes bounded by its size).
extern BYTE g_nWantedClass;
extern BYTE g_bMarkedReading;
inline constexpr DWORD kGramitScratchSize = 1000;
extern char g_szScratch[kGramitScratchSize];

// --- Word services ------------------------------------------------------------
// The correction text the rules and GramitSuggest write: "[" alternatives
// separated by "|" "]", NUL-ended.
inline constexpr DWORD kGramitCorrectionSize = 1000;
extern char g_szCorrection[kGramitCorrectionSize];
// Set: GramitSuggest looks for no similar words.
extern WORD g_bExactMatchOnly;

// --- Conjugation ----------------------------------------------------------------
// 'a': the compound forms of a verb taking either auxiliary use "avere"; any
// other value leaves the verb's own choice.
extern BYTE g_cPreferredAuxiliary;
// The last verb conjugated: its auxiliary ('e', 'a' or 't'), stem, prefix,
// flags (kGramitVerb...) and its two tables of irregular forms (the verb's
// or its base verb's, and the derived verb's own), each in a block of
// kGramitVerbTableSize bytes while the verb lists are loaded.
inline constexpr DWORD kGramitVerbTableSize = 1000;
inline constexpr WORD kGramitVerbIrregular = 0x01;
inline constexpr WORD kGramitVerbEssere = 0x02;
inline constexpr WORD kGramitVerbStemI = 0x04;
inline constexpr WORD kGramitVerbDerived = 0x08;
extern BYTE g_cAuxiliary;
extern char g_szStem[32];
extern char g_szPrefix[32];
extern WORD g_nVerbFlags;
extern BYTE* g_pVerbTable;
extern BYTE* g_pDerivedTable;

// --- Morphology ------------------------------------------------------------------
// Values the morphology leaves beside an analysis and reads in its checks:
// the form kind (a hint callers may also set), the length of the enclitic
// pronouns at the word's end, the flag of the last clitic ending check, the
// -visi flag that accepts every reading, the verb form under test and the
// word with its attached pronouns.
extern BYTE g_nReadingHint;
extern BYTE g_nSuffixMark;
extern WORD g_bCliticFlag;
extern WORD g_bAcceptAll;
extern char g_szVerbText[32];
extern char g_szCliticText[32];
// What else the morphology leaves beside an analysis: how the word was
// derived (0x10 a verb ending stripped, 0x90 a regular past participle,
// 0x20 -mente, 0x40 and 0x80 a suffix or prefix), the verb-form code of the
// ending stripped, and the infinitive or base word the reading came from.
extern WORD g_nDerivationFlags;
extern WORD g_nEndingCode;
extern char g_szBaseForm[32];

// --- Sentence analysis ------------------------------------------------------------
// The analysis mode, the origin of a report (0 the tokenizer, 1 a rule file,
// 5 a coded pass), the sentence's first and last character (inclusive) and
// the tokenizer's outcome (0 analysed, 1 too long, 2 end of text).
extern WORD g_nAnalysisMode;
extern WORD g_nPhase;
extern DWORD g_nSentenceStart;
extern DWORD g_nSentenceEnd;
extern WORD g_nTokenizerOutcome;
// The rule file being run, its length and the base of its rule numbers.
extern const BYTE* g_pRuleCode;
extern DWORD g_nRuleCodeLength;
extern WORD g_nRuleBase;

// --- Error description (filled by the finders before each report) --------------
// Rule group 0-77, the finder's rule number, the message's index in
// LEXRUL.MSG; the phase-0 span (end excluded); the first and last
// word-table entries of a match (33333 unset, negative read as 0); the
// entries messages and templates quote ('&' g_nFirstMatch, '^'
// g_nFocusWord, '|' g_nItemRefC, 0xA3 g_nReportCursor) and the range of
// template byte 0xA3; the one-shot case flags; where the running rule
// starts in g_pRuleCode.
inline constexpr short kGramitSpanUnset = static_cast<short>(33333);
extern BYTE g_nRuleGroup;
extern WORD g_nRuleNumber;
extern WORD g_nMessageIndex;
extern WORD g_nErrTextStart;
extern WORD g_nErrTextEnd;
extern short g_nSpanFirst;
extern short g_nSpanLast;
extern short g_nFirstMatch;
extern short g_nFocusWord;
extern short g_nItemRefC;
extern short g_nReportCursor;
extern WORD g_nWindowFirst;
extern WORD g_nWindowLast;
extern DWORD g_bKeepCase;
extern BYTE g_bNoCaseAdjust;
extern WORD g_nRuleOffset;
// The first entries of the sentence's group-7 matches (phase 1, at most 11).
inline constexpr int kGramitRule7Items = 11;
extern short g_aRule7Items[kGramitRule7Items];
extern WORD g_nRule7Count;

// --- Error block ------------------------------------------------------------------
// The current sentence's errors: their count (reports past the block's 100
// included), the next free offsets of the message and span areas, the block
// while an analysis runs (null otherwise) and the rule of the last error
// handed out.
extern WORD g_nErrorCount;
extern WORD g_nTextWrite;
extern WORD g_nSpanWrite;
extern BYTE* g_pErrorBlock;
extern BYTE g_nLastErrorRule;

// --- Rule passes ---------------------------------------------------------------
// The opening words of the last sentences of a text, lower case, at most 30
// characters (one slot per sentence in ring order), and the slot the
// current sentence writes.
inline constexpr int kGramitOpeningSlots = 5;
inline constexpr int kGramitOpeningSize = 31;
extern char g_aOpenings[kGramitOpeningSlots][kGramitOpeningSize];
extern BYTE g_nOpeningSlot;
