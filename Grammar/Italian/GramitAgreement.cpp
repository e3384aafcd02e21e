/*
 * Rewrites the ending of a word the lexicon knows so that it agrees with a target record. The
 * lookup fills g_aWordAnalysis, and its bytes select an ending code by the target's class and by
 * its gender bits (0xC0) and number bits (0x0C). GramitSetEnding applies the low five bits of that
 * code. Where no form applies, the word stays unchanged.
 */
#include "GramitAgreement.h"

#include "GramitLookup.h"
#include "GramitState.h"
#include "GramitTextCodes.h"

WORD GramitInflectToAgree(char* text, const BYTE* attr)
{
    if (!text || !attr || GramitLookupWord(text) == kGramitNotFound) return 1;
    const BYTE* r = g_aWordAnalysis;
    const WORD length = g_nWordAnalysisLength;
    const BYTE gender = attr[2] & 0xC0;
    const BYTE number = attr[2] & 0x0C;
    // Gender 0x80 with number 0x08 is the form the text already has, so nothing changes.
    if (gender == 0x80 && number == 0x08) return 1;
    BYTE code;
    if (attr[0] == 4) {
        if ((r[0] & 0xE0) == 0xC0 || gender == 0) {
            if (number != 0x04) return 1;
            code = (r[0] & 0xE0) == 0xC0 ? r[1] : r[2];
        } else if (number == 0x04) {
            code = gender == 0x80 ? r[2] : gender == 0x40 ? r[3] : r[1];
        } else {
            // A masculine without a plural keeps the lemma's form.
            if (gender != 0x40) return 1;
            code = r[1];
        }
    } else if (attr[0] == 3) {
        code = r[1];
        bool single = false;
        if ((r[0] & 0xE0) == 0x80 && length == 4) {
            if (number == 0x04 && gender == 0x80) {
                code = r[2];
                single = true;
            } else if (number == 0x04 && gender == 0x40) {
                code = r[3];
                single = true;
            }
        } else if (length > 7 && (r[4] & 0xE0) == 0xC0) {
            code = (r[4] & 0x01) ? r[7] : r[5];
        }
        if (!single && number != 0x04 && (r[0] & 0x0C) == 0x0C) return 1;
    } else {
        // Classes other than 3 and 4 change nothing and hand back the target's number bits.
        return number;
    }
    GramitSetEnding(text, static_cast<short>(code & 31));
    return 1;
}
