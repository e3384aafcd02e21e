/*
 * Gives the coded rules bounded reads of the current sentence's tokens and runs them in three
 * passes. A token reader first checks that the token lies in the sentence, then maps it through
 * g_aTokenRecord to a word-table entry that GramitItemExists must accept. Attribute bytes are
 * reached through that entry's attribute offset, and every byte read or written is kept below
 * kGramitWordTableSize. Each pass runs a rule only when its group's value in g_aRuleSwitches
 * matches, and some groups pick different rules for values 1 and 2.
 */
#include "GramitRulePasses.h"

#include "GramitChecks.h"
#include "GramitLookup.h"
#include "GramitNounGroups.h"
#include "GramitRules.h"
#include "GramitState.h"
#include "GramitSteps.h"
#include "GramitStyle.h"
#include "GramitTemplates.h"

namespace {

// The second bound keeps reads inside the per-sentence arrays even when g_nLastToken runs past
// them.
bool InSentence(int t) { return t >= 0 && t <= g_nLastToken && t < kGramitSentenceWords; }

DWORD AttrOffset(short entry)
{
    // Each table entry is 4 bytes: a little-endian text offset, then the attribute offset read
    // here. Entry 3 takes its offset from bytes 14 and 15.
    const BYTE* e = g_pWordTable + 4 * entry + 2;
    return DWORD{e[0]} | DWORD{e[1]} << 8;
}

}  // namespace

BYTE GramitRuleClass(int t)
{
    if (InSentence(t)) return g_aTokenKind[t];
    // 255 marks the place just after the last token, so a rule can test for the sentence's end;
    // any other outside token reads as 0.
    return t == g_nLastToken + 1 ? 255 : 0;
}

BYTE GramitRuleSign(int t) { return InSentence(t) ? g_aTokenPunct[t] : 0; }

short GramitRuleEntry(int t)
{
    if (!InSentence(t)) return -1;
    const short e = static_cast<short>(g_aTokenRecord[t]);
    // An entry that GramitItemExists rejects reads as -1, the same as a token outside the
    // sentence.
    return GramitItemExists(e) ? e : -1;
}

BYTE GramitRuleByte(int t, int k)
{
    const short e = GramitRuleEntry(t);
    if (e < 0 || k < 0) return 0;
    const DWORD at = AttrOffset(e) + static_cast<DWORD>(k);
    // k counts from the record's start. A record at 15000 with k = 2 reads byte 15002, the byte
    // that GramitRuleSetAgreement writes.
    return at < kGramitWordTableSize ? g_pWordTable[at] : 0;
}

void GramitRuleString(int t, int k, char* out, int room)
{
    int n = 0;
    const short e = GramitRuleEntry(t);
    if (e >= 0 && k >= 0) {
        // Copying stops at a NUL, at the table's end, or when room - 1 bytes are taken; with room
        // 4, at most 3 bytes are copied and the terminator fills the last byte.
        for (DWORD at = AttrOffset(e) + static_cast<DWORD>(k); n + 1 < room && at < kGramitWordTableSize && g_pWordTable[at];
             ++at)
            out[n++] = static_cast<char>(g_pWordTable[at]);
    }
    // With room 0, out is not touched at all.
    if (room > 0) out[n] = 0;
}

const char* GramitRuleText(int t)
{
    const short e = GramitRuleEntry(t);
    return e >= 0 ? GramitWordText(e) : "";
}

const char* GramitRuleWritten(int t)
{
    const short e = GramitRuleEntry(t);
    return e >= 0 ? GramitWordWritten(e) : "";
}

WORD GramitRuleLength(int t)
{
    const short e = GramitRuleEntry(t);
    return e >= 0 ? GramitWordLength(e) : 0;
}

LONG GramitRuleLexRef(int t) { return InSentence(t) ? g_aWordLexRef[t] : kGramitNotFound; }

int GramitRuleIsKey(int t, int n)
{
    // Because a key the lexicon lacks is refused here, it cannot match a token whose reference is
    // also kGramitNotFound.
    if (n < 0 || n >= g_nFunctionWordCount || g_aFunctionWordCodes[n] == kGramitNotFound) return 0;
    return InSentence(t) && g_aWordLexRef[t] == g_aFunctionWordCodes[n] ? 1 : 0;
}

// A group out of range reads 0, which matches neither 1 nor 2, so its rules stay off.
BYTE GramitRuleSwitch(int g) { return g >= 0 && g < kGramitRuleCount ? g_aRuleSwitches[g] : 0; }

void GramitRuleSetAgreement(int t, BYTE value)
{
    const short e = GramitRuleEntry(t);
    if (e < 0) return;
    const DWORD at = AttrOffset(e) + 2;
    // The byte changes in the shared word table, so every later read of this entry's byte 2 sees
    // the new value.
    if (at < kGramitWordTableSize) g_pWordTable[at] = value;
}

// A sentence of one word (or none) skips passes A and B and most of C.
void GramitRulePassA()
{
    // g_nLastToken < 1 means one token or none.
    if (g_nLastToken < 1) return;
    if (GramitRuleSwitch(61) == 1) GramitCheckNumbers();
    GramitRuleJunctions();
}

void GramitRulePassB(WORD stage)
{
    if (g_nLastToken < 1) return;
    // Stage 0 runs only the noun-group agreement; every other stage runs the remaining rules.
    if (stage == 0) {
        GramitRuleNounGroupAgreement();
        return;
    }
    if (GramitRuleSwitch(38) == 1) {
        GramitRuleClitics();
        GramitRuleQualeAgreement();
    }
    if (GramitRuleSwitch(28) == 1) {
        GramitCheckMica();
        GramitCheckPerPoco();
    }
    if (GramitRuleSwitch(32) == 1) GramitRuleDoubleNegation();
    if (GramitRuleSwitch(40) == 1) GramitRuleComparative();
    GramitRuleVerbForms();
    GramitClausePass();
    GramitAgreementPass();
}

void GramitRulePassC()
{
    // These two run before the length test, so a one-word sentence still gets them.
    if (GramitRuleSwitch(1) == 2) GramitCheckSentenceStart();
    if (GramitRuleSwitch(15) == 1) GramitRuleSentenceOpenings();
    if (g_nLastToken < 1) return;
    if (GramitRuleSwitch(14) == 1) GramitCheckRepeatedA();
    // Group 15 runs the openings rule at value 1 and the repetition check at value 2, never both.
    if (GramitRuleSwitch(15) == 2) GramitCheckRepetitions();
    if (GramitRuleSwitch(13) == 1) GramitCheckCourtesyForms();
    GramitRuleWordStyle();
    GramitRuleMenoAndLists();
    if (GramitRuleSwitch(3) == 1) GramitRuleLongSentence();
}
