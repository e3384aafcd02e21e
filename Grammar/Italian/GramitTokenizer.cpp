#include "GramitTokenizer.h"

#include "GramitRules.h"
#include "GramitState.h"
#include "GramitSteps.h"
#include "GramitContext.h"
#include "GramitGuess.h"
#include "GramitTokenTable.h"
#include "GramitTokenizerSteps.h"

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

namespace {

// The end of the tokenizer over the finished token table: the unknown
// words' attributes, the disambiguation passes and the spelling report.
WORD GramitFinishTokens()
{
    if (g_nLastToken < 0) return 1;
    GramitGuessUnknownWords();
    GramitDisambiguateA(g_nLastToken, g_nWordAttrFree);
    g_nReadingHint = static_cast<BYTE>(g_nLastToken);
    GramitDisambiguateB();
    // A re-reading whose record did not fit was skipped, nothing written.
    g_bTokenRecordsFull = 0;
    if (g_aRuleSwitches[52] == 1 && g_bGuessedWord) (void)GramitReportUnknownWords();
    g_nReadingHint = 0;
    return 1;
}

}  // namespace

void GramitTokenize()
{
    g_nTokenizerOutcome = 0;
    // A sentence starts with empty tables: a refused or empty one leaves
    // nothing of the sentence before it to the rule passes.
    (void)GramitResetWordTable();
    g_nLastToken = -1;
    g_nWordIndex = -1;
    g_nRule7Count = 0;
    g_bSpellLookup = 0;
    g_bExactMatchOnly = 1;
    g_bSpellingFinding = 0;
    g_bEndedAtLineEnd = 0;
    g_bParagraphEnd = 0;
    if (!g_pWorkBuffer || !g_pWords || !g_pAnalyses) {
        g_nSentenceEnd = g_nSentenceStart;
        g_nTokenizerOutcome = 1;
        return;
    }
    g_pWords[0] = 0;
    // Only a sentence from the text's start is its first, also after a line
    // that was refused or held only signs (it never reached the word step).
    g_bTextStarted = g_nSentenceStart == 0 ? 0 : 1;

    if (!GramitFindSentenceEnd()) return;
    WORD weight = 0;
    g_bCheckComplete = static_cast<BYTE>(GramitIsCompleteCandidate(g_nSentenceEnd, &weight));
    if (!GramitSplitWords(weight) || !GramitLookUpWords()) {
        g_pWords[0] = 0;
        g_nWordIndex = -1;
        return;
    }
    if (!GramitBuildTokenTable() || !GramitRunContextPasses() || !GramitFinishTokens() || !GramitBuildWordTable()) {
        // Over 300 tokens, a full record buffer or word table: refused.
        g_nTokenizerOutcome = 1;
        g_pWords[0] = 0;
        g_nWordIndex = -1;
        g_nLastToken = -1;
        (void)GramitResetWordTable();
        return;
    }
    GramitIndexWordTable();
    if (g_bEndedAtLineEnd) g_bParagraphEnd = 1;
}
