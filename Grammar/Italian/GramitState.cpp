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
GramitFile g_hContainer = GRAMIT_INVALID_FILE;
