/*
 * Defines the storage for the globals declared in GramitState.h that the engine's parts share.
 * Most start at zero as statics do and wait for a session or an analysis to fill them. A few start
 * with a value that marks an empty state: no container open, no rule messages, no last token, an
 * unset span, and a window of 1. The token arrays are reached through offset pointers, so readers
 * can index a few cells before token 0 and after the last token.
 */
#include "GramitState.h"

int g_bSessionOpen;
GramitGlobal g_aSessions[kGramitSessionSlots];
WORD g_nSessionCount;
BYTE g_bBlankChar1;
BYTE g_bBlankChar2;
BYTE g_cHyphenChar;
GramitGlobal g_aPhraseBlocks[4];
char* g_szErrorText;
char* g_szErrorCopy;
char* g_szTemplates;
char* g_szCorrectionText;
CString g_strSessionFolder;

BYTE* g_pWorkBuffer;
BYTE* g_pWords;
BYTE* g_pAnalyses;
BYTE* g_pTokens;

BYTE g_aRuleSwitches[kGramitRuleCount];
BYTE g_aProfileSwitches[kGramitRuleCount];
BYTE g_aProfileParams[4];
BYTE g_aProfileLimits[4];

GramitSubFile g_aSubFiles[kGramitSubFileCount];
// Starts as the invalid handle, so the container reads as not open until the lexicon opens it.
GramitFile g_hContainer = GRAMIT_INVALID_FILE;
DWORD g_nContainerSize;

GramitGlobal g_hFirst3;
BYTE* g_pFirst3;
DWORD g_nFirst3Length;
GramitGlobal g_hMiniDic;
BYTE* g_pMiniDic;
DWORD g_nMiniDicLength;
WORD g_nMiniDicCount;
GramitGlobal g_aRestiBlocks[kGramitRestiBlocks];
BYTE* g_apResti[kGramitRestiBlocks];
DWORD g_anRestiLength[kGramitRestiBlocks];
BYTE* g_pParole;
DWORD g_nParoleLength;
BYTE* g_pPointerDic;
DWORD g_nPointerDicLength;
BYTE* g_pAttributes;
DWORD g_nAttributesLength;
DWORD g_nPointerLnkOffset;
DWORD g_nPointerLnkLength;

BYTE g_aWordAnalysis[kGramitWordAnalysisSize];
WORD g_nWordAnalysisLength;
WORD g_bSpellLookup;
BYTE g_cWordLastChar;
char g_szMorphWord[32];
WORD g_nMatchedLetters;

BYTE g_aCharClass[256];
DWORD g_aLetterPair[26];
DWORD g_aLetterStart[26];
GramitGlobal g_hTenseBlock;
BYTE* g_pTenseBlock;
DWORD g_nTenseTextLength;
DWORD g_aTenseMarks[4];
const char* g_pPrefixList;
GramitGlobal g_hTenseWork;
LONG g_aFunctionWordCodes[kGramitFunctionWords];
int g_nFunctionWordCount;
BYTE* g_pSpellList;
WORD g_nSpellListLen;
WORD g_nSpellList2Len;
char* g_apHeapBuffers[8];

// kGramitNoRuleMessages lies above 2000000, so the reporter takes its fallback until the
// container's LEXRUL.MSG offset is stored here.
DWORD g_nRuleMessagesOffset = kGramitNoRuleMessages;
DWORD g_nRuleMessagesLength;
DWORD g_nRuleMessageCount;
BYTE* g_pWordList;
WORD g_nWordListLength;
BYTE* g_pWordListIndex;

GramitGlobal g_hRules1, g_hRules2, g_hRules3;
BYTE* g_pRules1;
BYTE* g_pRules2;
BYTE* g_pRules3;
DWORD g_nRules1Length, g_nRules2Length, g_nRules3Length;
GramitGlobal g_hWordTable;
BYTE* g_pWordTable;
short g_nWordTableCount;
GramitGlobal g_hLetterIndex;
BYTE* g_pLetterIndex;
WORD g_nWordTableText;
WORD g_nWordTableAttr;
WORD g_nRulePos;
WORD g_nRuleOrdinal;
WORD g_nPatternPos;
int g_bCategoryMode;
BYTE g_cCategory;
// Defaults to a window of 1 for the next '@' element until the interpreter sets another value.
WORD g_nWindow = 1;
short g_nCursor;
int g_bMatched;

GramitDictionarySlot g_aDictionaries[kGramitDictionarySlots];
BYTE g_bDictionarySelector;
namespace {
// The backing cells hold two before token 0, 300 tokens and three after token 299, 305 in all.
// They sit in an anonymous namespace, so other files reach them only through the offset pointers
// below.
BYTE s_aTokenKindCells[kGramitTokenCells];
BYTE s_aTokenPunctCells[kGramitTokenCells];
WORD s_aTokenRecordCells[kGramitTokenCells];
WORD s_aTokenWordCells[kGramitTokenCells];
}  // namespace
// Each pointer starts kGramitTokenCellsBefore cells into its array. Index -2 is then the array's
// first cell and index 302 its last, so reads at t - 2 .. t + 3 stay inside.
BYTE* const g_aTokenKind = s_aTokenKindCells + kGramitTokenCellsBefore;
BYTE* const g_aTokenPunct = s_aTokenPunctCells + kGramitTokenCellsBefore;
WORD* const g_aTokenRecord = s_aTokenRecordCells + kGramitTokenCellsBefore;
WORD* const g_aTokenWord = s_aTokenWordCells + kGramitTokenCellsBefore;
// -1 means no tokens, so a loop such as w <= g_nLastToken runs zero times before the table is
// built.
short g_nLastToken = -1;
WORD g_nTokenCount;
WORD g_nWordAttrFree;

// Token records and context passes.
BYTE g_nWantedClass;
BYTE g_bMarkedReading;
char g_szScratch[kGramitScratchSize];
LONG g_aWordLexRef[kGramitSentenceWords];

char g_szCorrection[kGramitCorrectionSize];
WORD g_bExactMatchOnly;

BYTE g_cPreferredAuxiliary;
BYTE g_cAuxiliary;
char g_szStem[32];
char g_szPrefix[32];
WORD g_nVerbFlags;
BYTE* g_pVerbTable;
BYTE* g_pDerivedTable;

BYTE g_nReadingHint;
BYTE g_nSuffixMark;
WORD g_bCliticFlag;
WORD g_bAcceptAll;
char g_szVerbText[32];
char g_szCliticText[32];
WORD g_nDerivationFlags;
WORD g_nEndingCode;
char g_szBaseForm[32];

WORD g_nAnalysisMode;
WORD g_nPhase;
DWORD g_nSentenceStart;
DWORD g_nSentenceEnd;
WORD g_nTokenizerOutcome;
const BYTE* g_pRuleCode;
DWORD g_nRuleCodeLength;
WORD g_nRuleBase;

BYTE g_nRuleGroup;
WORD g_nRuleNumber;
WORD g_nMessageIndex;
WORD g_nErrTextStart;
WORD g_nErrTextEnd;
// Both span ends start unset. 33333 does not fit in a short, so the stored value is negative, and
// readers take a negative span end as 0.
short g_nSpanFirst = kGramitSpanUnset;
short g_nSpanLast = kGramitSpanUnset;
short g_nFirstMatch;
short g_nFocusWord;
short g_nItemRefC;
short g_nReportCursor;
WORD g_nWindowFirst;
WORD g_nWindowLast;
DWORD g_bKeepCase;
BYTE g_bNoCaseAdjust;
WORD g_nRuleOffset;
short g_aRule7Items[kGramitRule7Items];
WORD g_nRule7Count;

WORD g_nErrorCount;
WORD g_nTextWrite;
WORD g_nSpanWrite;
BYTE* g_pErrorBlock;
BYTE g_nLastErrorRule;

// The ring of openings starts zero-filled. An empty slot never equals a non-empty opening, so the
// first sentences of a text find no false repeats.
char g_aOpenings[kGramitOpeningSlots][kGramitOpeningSize];
BYTE g_nOpeningSlot;
