/*
 * Answers the agreement pass's questions about a verb's subject, using word records read through
 * GramitRuleClass and GramitRuleByte. It gives the person a noun phrase implies, taken from the
 * phrase's own number or from the nearest article, adjective or verb before it. It decides whether
 * an enclitic "l..." on the verb, or on an infinitive the verb governs, makes a noun its object.
 * It also decides whether a preposition opens a complement. None of the functions keeps state.
 */
#include "GramitSubjects.h"

#include <cstring>

#include "GramitRulePasses.h"

namespace {

// The person a number gives (byte 2 AND 12): 4 plural, 8 singular.
char PersonOfNumber(BYTE agreement, char otherwise)
{
    // Only the values 4 and 8 decide the person; 0 and 12 both give the caller's default.
    switch (agreement & 12) {
    case 4:
        return '6';
    case 8:
        return '3';
    default:
        return otherwise;
    }
}

// The first byte of the enclitic text after a verb record's infinitive.
BYTE EncliticStart(int v)
{
    char infinitive[64];
    GramitRuleString(v, 10, infinitive, sizeof infinitive);
    int n = 0;
    while (infinitive[n]) ++n;
    // The enclitic string begins one byte past the NUL that ends the infinitive.
    return GramitRuleByte(v, 10 + n + 1);
}

// dell', dall', nell', sull': the joined preposition before a vowel, read
// as the adjective dello, dallo ... that agrees with its noun (dell'auto).
bool ElidedJoined(int w)
{
    if (GramitRuleClass(w) != kGramitAdjective) return false;
    static const char* const kJoined[] = {"dell'", "dall'", "nell'", "sull'"};
    const char* text = GramitRuleText(w);
    for (const char* joined : kJoined)
        if (std::strcmp(text, joined) == 0) return true;
    return false;
}

}  // namespace

char GramitPhrasePerson(int w)
{
    if (GramitRuleClass(w) == kGramitPronoun) return static_cast<char>(GramitRuleByte(w, 3));
    const BYTE number = GramitRuleByte(w, 2) & 12;
    if (number == 4) return '6';
    if (number == 8) return '3';
    // With both number bits set, the number stays open; with neither bit set, the code falls
    // through to read the context below.
    if (number == 12) return 0;
    char person = '3';
    const BYTE before = GramitRuleClass(w - 1);
    const BYTE twoBefore = GramitRuleClass(w - 2);
    if (before == kGramitNoun && (twoBefore == kGramitAdjective || twoBefore == kGramitArticle)) return person;
    // Walks back from w over nouns. The first article or adjective gives the number. A verb whose
    // byte 2 is '6' makes the person '6'. Any other word ends the walk, leaving '3'.
    for (int k = w; k >= 0; --k) {
        const BYTE kind = GramitRuleClass(k);
        if (kind == kGramitNoun) continue;
        if (kind == kGramitArticle || kind == kGramitAdjective) return PersonOfNumber(GramitRuleByte(k, 2), person);
        if (kind == kGramitVerb && GramitRuleByte(k, 2) == '6') person = '6';
        break;
    }
    return person;
}

int GramitCanBeSubject(int k, int v)
{
    // A noun more than two words before the verb is always allowed as its subject.
    if (v - k > 2) return 1;
    int r = v;
    if (GramitRuleByte(r, 9) != 'S') {
        if (!(GramitRuleByte(r, 5) & 64)) return 1;
        int next = r + 1;
        if (GramitRuleClass(next) == kGramitAdverb) ++next;
        if (GramitRuleClass(next) != kGramitVerb || GramitRuleByte(next, 9) != 'S' || GramitRuleByte(next, 7) != 'F') return 1;
        r = next;
    }
    const BYTE flags = GramitRuleByte(r, 5);
    if ((flags & 128) && !(flags & 1)) return 1;
    return EncliticStart(r) == 'l' ? 0 : 1;
}

int GramitIsNotPreposition(int w)
{
    if (GramitRuleClass(w) != kGramitPreposition) return ElidedJoined(w) ? 0 : 1;
    if (GramitRuleByte(w, 3) == 's') return 0;
    const BYTE before = GramitRuleClass(w - 1);
    if (before == kGramitNoun || before == kGramitAdjective || before == kGramitArticle || before == kGramitPronoun) return 0;
    if (GramitRuleByte(w, 4) != 'd' || GramitRuleByte(w, 5) != 'i') return 0;
    // "dei", "degli", "delle": the partitive, no complement.
    return (GramitRuleByte(w, 2) & 12) == 4 ? 1 : 0;
}
