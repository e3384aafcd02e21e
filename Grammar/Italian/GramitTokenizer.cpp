#include "GramitTokenizer.h"

#include "GramitState.h"

LONG* g_aWordLexRef;
short g_nWordIndex = -1;
BYTE g_bTextStarted;
BYTE g_bEndedAtLineEnd;
BYTE g_bParagraphEnd;
BYTE g_bCheckComplete;
BYTE g_bSpellingFinding;

GramitWordRecord GramitWordRecordAt(DWORD offset)
{
    if (!g_pWords || offset + kGramitWordHeader > kGramitWordBufferSize) return {};
    BYTE* p = g_pWords + offset;
    if (p[0] == 0 || offset + kGramitWordHeader + p[0] > kGramitWordBufferSize) return {};
    return {p};
}

GramitAnalysisEntry GramitAnalysisAt(WORD offset)
{
    if (!g_pAnalyses || offset == kGramitNoAnalysis || offset >= kGramitAnalysisBufferSize) return {};
    const BYTE* p = g_pAnalyses + offset;
    const GramitAnalysisEntry e{p};
    if (offset + (e.HasReadings() || p[0] == 'T' ? 3u : 1u) > kGramitAnalysisBufferSize ||
        offset + e.Size() > kGramitAnalysisBufferSize)
        return {};
    return e;
}

void GramitResetTokenizerState()
{
    g_nWordIndex = -1;
    g_bTextStarted = 0;
    g_bEndedAtLineEnd = 0;
    g_bParagraphEnd = 0;
    g_bCheckComplete = 0;
    g_bSpellingFinding = 0;
    if (g_pWords) g_pWords[0] = 0;
}

short GramitIsFinalSign(BYTE ch) { return ch == '.' || ch == '?' || ch == '!' ? 1 : 0; }

short GramitIsPunctuation(BYTE ch)
{
    switch (ch) {
    case ';': case ',': case ':': case '?': case '!': case '(': case ')': case '[': case ']': case '{': case '}':
    case 10: case 171: case 187: case '/': case '"': case '.': case 147: case 148:
        return 1;
    default:
        break;
    }
    if (ch && (ch == g_bBlankChar1 || ch == g_bBlankChar2)) return 1;
    return 0;
}

short GramitIsDotsAndDigits(const char* word)
{
    for (; *word; ++word)
        if (*word != '.' && (*word < '0' || *word > '9')) return 0;
    return 1;
}
