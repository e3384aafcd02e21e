// The disambiguation passes A and B: contextual re-readings of single
// words after the tokenizer has chosen one reading per word.
#include <cstring>
#include <string>

#include "GramitConjugation.h"
#include "GramitContext.h"
#include "GramitGuess.h"
#include "GramitLookup.h"
#include "GramitMorphology.h"
#include "GramitState.h"
#include "GramitTokenTable.h"
#include "GramitTokenizer.h"

namespace {

// Thin readers over the token table. Cls is the class, Agr record byte 3, Rec and Set any record
// byte, Punct the sign after a word (0 for none), and Key a test against a numbered key word. By
// the rules' own comments, classes 1–8 are article, preposition, noun, adjective, verb,
// conjunction, adverb and pronoun.
BYTE Cls(short w) { return GramitTokenKind(w); }
BYTE Agr(short w) { return GramitTokenByte(w, 3); }
BYTE Rec(short w, int i) { return GramitTokenByte(w, i); }
void Set(short w, int i, BYTE v) { GramitSetTokenByte(w, i, v); }
BYTE Punct(short w) { return GramitTokenSign(w); }
bool Key(short w, int k) { return GramitTokenIsKey(w, k) != 0; }

std::string Text(short w)
{
    char t[260];
    const size_t n = GramitTokenWordLower(w, t);
    return std::string(t, n);
}

// Number lives in bits 0x0C of the agreement byte: 0x04 is plural and 0x08 singular. A value of 0
// or 0x0C counts as neither, so both tests can be false.
bool Plural(short w) { return (Agr(w) & 0x0C) == 0x04; }
bool Singular(short w) { return (Agr(w) & 0x0C) == 0x08; }
// A verb whose byte 8 is neither 'F' nor 'P', the codes that the rules below treat as infinitive
// and participle.
bool Finite(short w) { return Cls(w) == 5 && Rec(w, 8) != 'F' && Rec(w, 8) != 'P'; }
bool InTable(short w) { return w >= 0 && w <= g_nLastToken; }
// Writes both the kind table, for indexes inside it, and byte 1 of the record, so the two copies
// of the class agree.
void SetClass(short w, BYTE c)
{
    if (InTable(w)) g_aTokenKind[w] = c;
    Set(w, 1, c);
}
// Lexicon ids are kept only for the first kGramitSentenceWords tokens.
void SetId(short w, LONG id)
{
    if (InTable(w) && w < kGramitSentenceWords) g_aWordLexRef[w] = id;
}
std::string Infinitive(short w)
{
    char inf[64];
    GramitTokenText(w, 11, inf, sizeof inf);
    return inf;
}

// A new 7-byte pronoun record for w at *free.
void NewPronoun(short w, WORD* free, BYTE agreement, BYTE person, BYTE type, BYTE b6)
{
    // Byte 1 holds class 8, byte 3 the agreement, byte 4 the person, byte 5 the type and byte 6
    // b6. After a failed store, neither the token nor *free changes.
    const BYTE r[7] = {0, 8, 0, agreement, person, type, b6};
    if (!InTable(w) || !GramitStoreRecord(*free, r, 7)) return;
    g_aTokenKind[w] = 8;
    GramitSetTokenRecord(w, *free);
    *free = static_cast<WORD>(*free + 7);
}

// Pass A: the person of "sono" (role 'A') by the words around it.
void Sono(short w, short last)
{
    // Weighs singular against plural from the start of the subject phrase up to three words after
    // sono. It sets person '1' only when the singular wins; otherwise byte 3 stays as it was.
    short p = static_cast<short>(w - 1);
    if (w - 1 > 0 && Key(p, 3)) p = static_cast<short>(w - 2);
    const short n = static_cast<short>(w + 1);
    // A plural noun or adjective beside sono marks the plural at once, unless a singular article
    // follows an unpunctuated sono.
    bool marked = ((Cls(n) == 3 || Cls(n) == 4) && Plural(n)) || ((Cls(p) == 3 || Cls(p) == 4) && Plural(p) && !Punct(p));
    if (marked && Cls(n) == 1 && Singular(n) && !Punct(w)) marked = false;
    short k = p;
    // Walks back over the subject phrase. It stops at a finite verb, at any class outside 1–5 and
    // 8, or before word 0, and scoring starts one word after the stop.
    for (; k >= 0; --k) {
        const BYTE c = Cls(k);
        if (Finite(k) || c < 1 || (c > 5 && c != 8)) break;
    }
    short start = static_cast<short>(k + 1);
    // w + 5 lies past the loop bound w + 4, so a marked sono scores nothing and keeps its person.
    if (marked) start = static_cast<short>(w + 5);
    int singular = 0, plural = 0;
    for (k = start; k < w + 4 && k <= last; ++k) {
        // Words up to sono weigh 10, the two after it 30, and the third after it 10. With sono at
        // word 3, words 4 and 5 weigh 30 and word 6 weighs 10.
        const int weight = k <= w ? 10 : k < w + 3 ? 30 : 10;
        if (k > w && Cls(k) == 5 && Rec(k, 8) != 'P') break;
        const BYTE c = Cls(k);
        if (c == 8) {
            // A first-person pronoun adds 10, plus 90 for type 's' or 40 for type 'v'. A
            // sixth-person pronoun adds 10, plus 90 for type 's'. So "io sono", with io of type
            // 's', gives the singular 100.
            if (Rec(k, 4) == '1') singular += 10 + (Rec(k, 5) == 's' ? 90 : Rec(k, 5) == 'v' ? 40 : 0);
            else if (Rec(k, 4) == '6') plural += 10 + (Rec(k, 5) == 's' ? 90 : 0);
        } else if (c == 1 || c == 3 || c == 4 || GramitIsArticulatedPrep(k)) {
            // A word right after a preposition counts half.
            int v = Cls(static_cast<short>(k - 1)) == 2 ? weight / 2 : weight;
            // An article before sono that opens a noun, and does not follow a preposition, adds
            // 100, which outweighs the rest.
            if (k < w && c == 1 && Cls(static_cast<short>(k + 1)) == 3 && Cls(static_cast<short>(k - 1)) != 2) v += 100;
            if (Plural(k)) plural += v;
            else if (Singular(k)) singular += v;
        }
    }
    // A past participle right after it: its ending gives the number
    // (quando sono arrivato: io sono).
    if (n <= last && !Punct(w) && Cls(n) == 5 && Rec(n, 8) == 'P') {
        const std::string t = Text(n);
        const char e = t.empty() ? 0 : t.back();
        if (e == 'o' || e == 'a') singular += 30;
        else if (e == 'i' || e == 'e') plural += 30;
    }
    // A comma before sono and a plural adjective after it cancel the singular.
    if (Punct(static_cast<short>(w - 1)) == ',' && Cls(n) == 4 && Plural(n)) singular = 0;
    if (singular > plural) Set(w, 3, '1');
}

// Pass A: "sia" as the conjunction sia ... sia.
void Sia(short w)
{
    // Decides from the punctuation and classes around sia. Failing that, it looks for a finite
    // verb within eleven words back, then another "sia" within nine words more. Last, it looks for
    // a "che" or "sia" among the next four words that is followed by a word of w + 1's class.
    const short p = static_cast<short>(w - 1), p2 = static_cast<short>(w - 2), n = static_cast<short>(w + 1);
    // A finite verb or participle right after sia, with no comma before it, keeps sia a verb.
    if (Cls(n) == 5 && Rec(n, 8) != 'F' && Punct(p) != ',') return;
    bool conj = Punct(p) == ';' || Punct(p) == ',' || (Punct(p2) == ',' && Cls(p) != 8) ||
                (Cls(p) == 1 && Cls(p2) != 6) || (Cls(p) == 3 && Plural(p) && !(Cls(n) == 4 && !Plural(n)));
    if (!conj) {
        if ((Cls(p) == 5 && Rec(p, 5) != 's') || (Cls(p2) == 5 && Cls(p) == 3) ||
            (Cls(p) == 6 && Agr(p) == 'c' && Cls(p2) == 3 && Plural(p2)) || (w == 0 && Cls(1) == 6))
            conj = true;
        // These two returns keep sia a verb even when the test just above has set conj.
        if (Cls(p) == 8 && (Rec(p, 4) < '4' || Rec(p, 5) == 'p' || Rec(p, 5) == 't')) return;
        if (Key(p, 32)) return;
    }
    if (!conj) {
        short k = p;
        for (int steps = 0; k >= 0 && steps < 11; --k, ++steps) {
            if (Cls(k) == 6 || Punct(k)) break;
            if (Finite(k) && !(k == p && Rec(k, 5) == 's')) {
                conj = true;
                break;
            }
        }
        for (int steps = 0; !conj && k >= 0 && steps < 9; --k, ++steps)
            if (Cls(k) == 6 && Text(k) == "sia") conj = true;
    }
    for (short k = n; !conj && k <= w + 4 && k <= g_nLastToken; ++k) {
        const std::string t = Text(k);
        if ((t == "che" || t == "sia") && Cls(static_cast<short>(k + 1)) == Cls(n)) conj = true;
    }
    if (!conj) return;
    // Sia becomes a 'c' conjunction with the lexicon id of "sia". A byte-7 'V' verb right after it
    // becomes an adjective agreeing with its own last letter.
    SetClass(w, 6);
    Set(w, 3, 'c');
    SetId(w, GramitLookupWord("sia"));
    if (Cls(n) == 5 && Rec(n, 7) == 'V') {
        const std::string t = Text(n);
        SetClass(n, 4);
        Set(n, 3, GramitVowelAgreement(t.empty() ? 0 : t.back()));
        Set(n, 2, 0x60);
        Set(n, 4, 'q');
    }
}

// Pass A: a second person plural present read as a past participle.
// A feminine plural noun before w over prepositions, nouns and adjectives
// without punctuation; or, where that scan stops, a feminine plural word
// before a feminine one (le belle amate).
bool FeminineNounBefore(short w)
{
    // Stops at the first word that carries a sign or is not a preposition, noun or adjective, and
    // tests that word together with the one after it.
    for (short k = static_cast<short>(w - 1); k >= 0; --k) {
        const BYTE c = Cls(k);
        if (c == 3 && (Agr(k) & 0xCC) == 0x44 && !Punct(k)) return true;
        if (Punct(k) || (c != 2 && c != 3 && c != 4)) {
            // Only a word with an agreement byte (not an adverb's letter).
            const bool agrees = c == 1 || c == 2 || c == 3 || c == 4 || c == 8;
            return agrees && (Agr(k) & 0xCC) == 0x44 && (Agr(static_cast<short>(k + 1)) & 0xC0) == 0x40;
        }
    }
    return false;
}

// vanno amate: a finite form of andare before w, past an adverb.
bool AndareBefore(short w)
{
    short k = static_cast<short>(w - 1);
    if (Cls(k) == 7) --k;
    return k >= 0 && Finite(k) && Infinitive(k) == "andare";
}

// mele rosse e amate: a 'c' conjunction before w, and before it, past
// adverbs, nouns and adjectives, a plural noun or adjective at least three
// words back.
bool PluralBeforeConjunction(short w)
{
    const short c = static_cast<short>(w - 1);
    if (Cls(c) != 6 || Agr(c) != 'c') return false;
    // Walks back over nouns, adjectives and adverbs. Only a plural noun or adjective at least
    // three words back counts, and an adverb never does.
    for (short k = static_cast<short>(w - 2); k >= 0 && (Cls(k) == 3 || Cls(k) == 4 || Cls(k) == 7); --k)
        if (k <= w - 3 && Cls(k) != 7 && Plural(k)) return true;
    return false;
}

// Works on a person-'5' verb with byte 8 'I' or 'C' and byte 9 zero. When a neighbour gives
// feminine plural agreement, the verb becomes a participle and is relinked to the lexicon entry of
// the form ending in o.
void SecondPlural(short w)
{
    if (Cls(w) != 5 || Rec(w, 3) != '5' || (Rec(w, 8) != 'I' && Rec(w, 8) != 'C') || Rec(w, 9) != 0) return;
    const std::string inf = Infinitive(w);
    // The letter before "re": "amare" gives 'a' and passes. An -ere verb is refused, and so is an
    // infinitive shorter than 3 letters.
    if (inf.size() < 3 || inf[inf.size() - 3] == 'e') return;
    const short p = static_cast<short>(w - 1), p2 = static_cast<short>(w - 2), n = static_cast<short>(w + 1);
    const auto femPl = [](short k) { return (Agr(k) & 0xCC) == 0x44; };
    const bool participle = (Cls(p) == 3 && Cls(p2) == 4) || (Cls(p) == 4 && Cls(p2) == 3 && femPl(p) && femPl(p2)) ||
                            FeminineNounBefore(w) || (Cls(n) == 3 && femPl(n)) || AndareBefore(w) ||
                            (Cls(p) == 5 && Cls(n) == 3 && femPl(n)) || PluralBeforeConjunction(w);
    if (!participle) return;
    // Byte 8 'P' with byte 9 set to 1 is the participle code that later rules test.
    Set(w, 8, 'P');
    Set(w, 9, 1);
    // "amate" is looked up as "amato". A form of 30 letters or more keeps its old id.
    std::string o = Text(w);
    if (o.empty() || o.size() >= 30) return;
    o.back() = 'o';
    char word[32] = {};
    std::memcpy(word, o.data(), o.size());
    SetId(w, GramitAnalyseWord(word));
}

// The verb lost its open object slot to a reflexive clitic.
void CloseObjectSlot(short v)
{
    // Clearing bit 0x10 of byte 6 also adds 1 to byte 9. The bit test stops a second call from
    // counting twice.
    if (Rec(v, 6) & 0x10) {
        Set(v, 6, static_cast<BYTE>(Rec(v, 6) & ~0x10));
        Set(v, 9, static_cast<BYTE>(Rec(v, 9) + 1));
    }
}

// The verb's person is the clitic's ('8' stands for '1' and '2').
bool SamePerson(BYTE verb, BYTE clitic) { return verb == clitic || (verb == '8' && (clitic == '1' || clitic == '2')); }

// Pass A, second loop (rule B1): a two-letter clitic that agrees with its
// verb is reflexive.
void Clitic(short w)
{
    // Marks a two-letter clitic as reflexive ('r' in byte 6) when the next word is a verb of its
    // person. If not, and a clitic pair stands before a verb two words on, GramitCliticPairPerson
    // tests the pair.
    const std::string t = Text(w);
    if (Cls(w) != 8 || t.size() != 2) return;
    BYTE person = 0;
    if (t == "mi") person = '1';
    else if (t == "ti") person = '2';
    else if (t == "ci") person = '4';
    else if (t == "vi") person = '5';
    else if (t == "si" || t == "s'") person = '9';
    const short v = static_cast<short>(w + 1);
    if (person && Cls(v) == 5) {
        const BYTE vp = Rec(v, 3);
        bool reflexive = false;
        // The person must match, and byte 4 must be other than 'e' unless byte 7 is 'C'.
        if (SamePerson(vp, person) && (Rec(v, 4) != 'e' || Rec(v, 7) == 'C')) {
            reflexive = true;
        } else if (person == '9' && (vp == '3' || vp == '6')) {
            reflexive = true;
            Set(w, 4, vp);
        }
        if (!reflexive) return;
        Set(w, 6, 'r');
        CloseObjectSlot(v);
        return;
    }
    // me ne vado, te lo dico: the clitic pair before the verb two words on.
    if (Cls(static_cast<short>(w + 2)) == 5 && Rec(w, 6) != 'r' && Cls(v) == 8 &&
        (Key(v, 32) || Text(v).rfind('l', 0) == 0) && InTable(w))
        GramitCliticPairPerson(w, g_aTokenRecord[w]);
}

// Pass A: "che" as a relative pronoun.
void Che(short w, WORD* free)
{
    // Che is handled only as a three-letter key-7 conjunction that is not the first word and does
    // not follow another conjunction.
    if (w <= 0 || !Key(w, 7) || Cls(w) != 6 || Text(w).size() != 3 || Cls(static_cast<short>(w - 1)) == 6) return;
    if (w >= g_nLastToken) return;
    const short p = static_cast<short>(w - 1), p2 = static_cast<short>(w - 2), p3 = static_cast<short>(w - 3);
    const auto plainNoun = [](short k) { return Cls(k) == 3 && (Rec(k, 4) & 0x1C) != 12; };
    // Records how the antecedent was found: as the word before che, as a word a chosen by the
    // scans, or as a pronoun before che.
    enum { kByPrevious, kByAntecedent, kByPronoun } by = kByPrevious;
    short a = p;
    short stopped = -1;
    bool two = false;
    BYTE firstGender = 0;
    if (Cls(p) == 3 && Punct(p2) == ',') {
        by = kByPrevious;
    } else if (Punct(p) == ',' && !Punct(p2) && Cls(p) != 5) {
        if (Punct(p3) == ',' && Cls(p3) == 5) return;
        for (short j = p; j >= 0 && j >= w - 6; --j)
            if (Cls(j) == 1 || GramitIsArticulatedPrep(j)) {
                a = j;
                if (Cls(static_cast<short>(j - 2)) == 1 && Cls(static_cast<short>(j - 1)) == 3) a = static_cast<short>(j - 1);
                by = kByAntecedent;
                break;
            }
    } else {
        // e counts the evidence for a relative che, and two points are needed. A plain noun after
        // a conjunction, colon or semicolon starts the count at 2, unless that conjunction is a
        // 'c' one after another plain noun.
        int e = 0;
        if (plainNoun(p) && (Cls(p2) == 6 || Punct(p2) == ':' || Punct(p2) == ';') && !(Agr(p2) == 'c' && plainNoun(p3))) e = 2;
        short first = -1;
        int prepositions = 0;
        short j = p;
        // Scans back at most six words and stops at punctuation before p. stopped records where
        // the scan ended, for the exclusions.
        for (; j >= 0 && j >= w - 6; --j) {
            stopped = j;
            if (j < p && Punct(j)) break;
            const BYTE c = Cls(j);
            // A pronoun ends the scan. Within two words of che, or at word 0, it adds 2 and
            // becomes the antecedent. A type-'v' pronoun after a key-41 word is passed over.
            if (c == 8) {
                if (Rec(j, 5) == 'v' && Key(static_cast<short>(j - 1), 41)) continue;
                if (j >= w - 2 || j == 0) {
                    e += 2;
                    by = kByPronoun;
                }
                break;
            }
            // An article, or a plain noun not after a preposition, adds 1 and becomes the
            // candidate.
            if (c == 1 || (plainNoun(j) && Cls(static_cast<short>(j - 1)) != 2)) {
                ++e;
                a = j;
            } else if (c == 4 && Rec(j, 4) != 'q' && (Cls(static_cast<short>(j + 1)) == 3 || (Cls(static_cast<short>(j + 1)) == 4 && Cls(static_cast<short>(j + 2)) == 3))) {
                if (++e == 2) {
                    a = j;
                    break;
                }
            } else if (GramitIsArticulatedPrep(j)) {
                // At the second articulated preposition, the first one found, which is nearer che,
                // becomes the antecedent.
                ++e;
                if (++prepositions == 2) {
                    a = first;
                    break;
                }
                first = j;
            } else if (c == 2) {
                // A preposition with a plain noun one or two words on, close to che, settles the
                // antecedent if a plain noun precedes the preposition or the following noun is
                // plural.
                const short noun = plainNoun(static_cast<short>(j + 1)) ? static_cast<short>(j + 1) : static_cast<short>(j + 2);
                if ((w - j < 4 || (w - j == 4 && Cls(static_cast<short>(j + 2)) == 7)) && plainNoun(noun)) {
                    if (plainNoun(static_cast<short>(j - 1)) || Plural(noun)) {
                        e = 2;
                        by = kByAntecedent;
                        if (!Plural(noun) && Cls(static_cast<short>(j - 2)) != 1) a = static_cast<short>(j - 1);
                        break;
                    }
                }
            } else if (c == 6) {
                // Only a 'c' conjunction is crossed. With key 27 or 30 and enough evidence, it
                // opens a second antecedent: the first antecedent's 0xC0 bits are kept and the
                // count restarts.
                if (Agr(j) != 'c') break;
                if ((Key(j, 27) || Key(j, 30)) && e >= 2 && !two) {
                    two = true;
                    firstGender = Agr(a) & 0xC0;
                    e = 0;
                }
            } else if (c == 5) {
                // A verb ends the scan. A single point becomes two if a noun follows within two
                // words.
                if (e == 1 && (Cls(static_cast<short>(j + 1)) == 3 || Cls(static_cast<short>(j + 2)) == 3)) e = 2;
                break;
            }
        }
        // Too little evidence for a second antecedent falls back to the first one alone.
        if (two && e < 2) {
            two = false;
            e = 2;
        }
        if (e < 2) return;
        // Exclusions.
        if (Cls(p) == 7 || (Agr(p) & 0xFC) == 0x88 || Agr(p) == 0) {
            if ((stopped == p2 || (Cls(p2) == 3 && (Rec(p2, 4) & 0x1C) == 12)) && (Key(p, 9) || Key(p, 10) || Key(p, 11) || Key(p, 12)))
                return;
            if (Cls(p2) == 2 && (Key(p, 13) || Key(p, 9))) return;
        }
        if (Key(p, 18) || (Cls(p2) == 2 && (Cls(p3) == 4 || Cls(p3) == 5))) return;
    }
    // The clause after che.
    bool pronoun = false;
    for (short k = static_cast<short>(w + 1); k <= g_nLastToken; ++k) {
        const BYTE c = Cls(k);
        const short next = static_cast<short>(k + 1);
        if (((c == 7 || (c == 8 && (Rec(k, 5) == 't' || Rec(k, 5) == 'p'))) && Cls(next) == 5) || Punct(k) || c == 2 || c == 6 ||
            (k == w + 1 && c == 4 && Cls(next) == 5)) {
            pronoun = true;
            break;
        }
        if (c != 5) continue;
        if (k == w + 1) {
            pronoun = true;
            break;
        }
        // After a compound auxiliary (byte 7 'C'), the next verb is the one tested for an object.
        short v = k;
        if (Rec(k, 7) == 'C')
            for (short q = next; q <= g_nLastToken; ++q)
                if (Cls(q) == 5) {
                    v = q;
                    break;
                }
        // A verb with bit 0x80 but not 0x01 in byte 6 rules che out, unless both 0x06 bits are
        // set.
        if ((Rec(v, 6) & 0x81) == 0x80 && (Rec(v, 6) & 0x06) != 0x06) return;
        short m = static_cast<short>(v + 1);
        if (Cls(m) == 7) ++m;
        // count starts at 1, plus 1 when a sign follows the word after the verb. A preposition
        // phrase adds 1 for each sign inside it, and an article or pronoun after it takes 1 away.
        // So "che mangia la mela" gives 1 − 1 = 0, and che is left unchanged.
        int count = 1 + (Punct(m) ? 1 : 0);
        if (Cls(m) == 2) {
            ++m;
            while (m <= g_nLastToken && (Cls(m) == 3 || Cls(m) == 4)) {
                if (Punct(m)) ++count;
                ++m;
            }
        }
        if (Cls(m) == 1 || Cls(m) == 8) --count;
        pronoun = count != 0;
        break;
    }
    if (!pronoun) return;
    BYTE agreement;
    BYTE person;
    // A pronoun antecedent passes on its agreement and person. Otherwise the person is '6' for
    // plural agreement and '3' for any other.
    if (by == kByPronoun && Cls(p) == 8) {
        agreement = Agr(p);
        person = Rec(p, 4);
    } else {
        if (by == kByPrevious) {
            agreement = Agr(p);
            // A noun with no number takes the agreement of the article or adjective before it,
            // without the two low bits.
            if (!(agreement & 0x0C) && Cls(p) == 3 && (Cls(p2) == 4 || Cls(p2) == 1)) agreement = static_cast<BYTE>(Agr(p2) & ~0x03);
        } else {
            agreement = static_cast<BYTE>(Agr(a) & ~0x03);
        }
        person = (agreement & 0x0C) == 0x04 ? '6' : '3';
    }
    if (two) {
        short v = static_cast<short>(w + 1);
        if (Cls(v) == 7) ++v;
        if (Cls(v) == 5 && Rec(v, 3) == '6') {
            const BYTE sum = static_cast<BYTE>(firstGender + (Agr(a) & 0xC0));
            // With two antecedents and a plural verb, gender bits 0x40 + 0x40 sum to 0x80 and give
            // 0x44. Any other pair, such as 0x40 + 0x80, gives 0x84.
            agreement = static_cast<BYTE>((agreement & 0x03) | (sum == 0x80 ? 0x44 : 0x84));
            person = '6';
        }
    }
    // Che becomes a type-'a' pronoun record with byte 6 'n', written at *free.
    NewPronoun(w, free, agreement, person, 'a', 'n');
}

// Pass A: "se" as the reflexive pronoun.
void Se(short w, WORD* free)
{
    // Turns key-21 "se" into a reflexive pronoun in three cases: before stesso or stessa, before
    // stessi or stesse near the sentence end, or in the clitic shapes below.
    if (!Key(w, 21) || Cls(w) != 6) return;
    const std::string n = Text(static_cast<short>(w + 1));
    const bool stesso = n.size() == 6 && n.compare(0, 5, "stess") == 0 && (n[5] == 'a' || n[5] == 'o');
    // The plural forms count only when w + 1 is among the last three tokens.
    const bool stessi = n.size() == 6 && n.compare(0, 5, "stess") == 0 && (n[5] == 'i' || n[5] == 'e') && w + 1 >= g_nLastToken - 2;
    // se lo fa, se ne va: the clitic before a clitic and its verb.
    const short c = static_cast<short>(w + 1), v = static_cast<short>(w + 2), p = static_cast<short>(w - 1);
    bool clitic = false;
    // A type-'t' clitic followed by a third-person or person-'7' verb. Outside a byte-9 4
    // subjunctive, there must be no key-22 word and no comma before se. Inside one, the nearest
    // conjunction in the clause must itself be key 21.
    if (Cls(c) == 8 && Rec(c, 5) == 't' && Cls(v) == 5 && (Rec(v, 3) == '3' || Rec(v, 3) == '6' || Rec(v, 3) == '7')) {
        if (!(Rec(v, 8) == 'C' && Rec(v, 9) == 4)) {
            clitic = !Key(p, 22) && Punct(p) != ',';
        } else {
            // se ... se lo facesse: the conjunction before, within the clause.
            for (short k = p; k >= 0 && !GramitIsClausePunct(k); --k)
                if (Cls(k) == 6) {
                    clitic = Key(k, 21);
                    break;
                }
        }
    }
    // Before a key-32 word, se is a clitic unless a verb follows whose infinitive starts with "a"
    // and whose byte 7 is below 'D'.
    if (Key(c, 32) && !(Cls(v) == 5 && Infinitive(v).compare(0, 1, "a") == 0 && Rec(v, 7) < 'D')) clitic = true;
    if (!stesso && !stessi && !clitic) return;
    // The record has agreement 0x08, takes its person byte from the agreement of w + 2, has type
    // 'p' and byte 6 'r'.
    const BYTE r[7] = {0, 8, 0, 0x08, Agr(static_cast<short>(w + 2)), 'p', 'r'};
    if (!GramitStoreRecord(*free, r, 7)) return;
    g_aTokenKind[w] = 8;
    GramitSetTokenRecord(w, *free);
    *free = static_cast<WORD>(*free + 7);
}

// Rebuilds w from the look-up of text as a word of class c.
void RebuildFrom(short w, const char* text, BYTE hint, BYTE wanted, BYTE c, bool setId)
{
    // Replaces w's record with a fresh reading of text, built with the given hint and wanted
    // class. Any failure leaves w as it was. setId decides whether w also takes the lexicon id of
    // text.
    char word[32] = {};
    // The buffer is zeroed and the copy limited to 29 characters, so the word stays terminated.
    std::strncpy(word, text, 29);
    const LONG id = GramitAnalyseWord(word);
    if (id == kGramitNotFound || g_nWordAnalysisLength == 0) return;
    if (setId) SetId(w, id);
    // GramitBuildWordAttr reads the hint and wanted class from globals, so they are set around the
    // call and cleared after it.
    g_nReadingHint = hint;
    g_nWantedClass = wanted;
    BYTE reading[kGramitWordAnalysisSize + 16] = {};
    std::memcpy(reading, g_aWordAnalysis, g_nWordAnalysisLength);
    const int n = GramitBuildWordAttr(reading[0] & 0xE0, g_nWordAttrFree, reading, g_aTokenWord[w], static_cast<WORD>(w));
    g_nReadingHint = 0;
    g_nWantedClass = 0;
    if (n <= 0 || g_bTokenRecordsFull) return;
    // The class and record change only after a successful build. g_nWordAttrFree then moves past
    // the n bytes used.
    SetClass(w, c);
    GramitSetTokenRecord(w, g_nWordAttrFree);
    g_nWordAttrFree = static_cast<WORD>(g_nWordAttrFree + n);
    Set(w, 1, c);
}

// Pass A: a participle used as a noun or an adjective.
void ParticipleAsNounOrAdjective(short w)
{
    // Only a byte-7 'S' participle is re-read, and not one with byte 10 'S'. A verb before it, or
    // an adverb that neither follows a noun nor has type 'q', keeps it a verb.
    if (Cls(w) != 5 || Rec(w, 7) != 'S' || Rec(w, 8) != 'P' || Rec(w, 10) == 'S') return;
    const short p = static_cast<short>(w - 1), p2 = static_cast<short>(w - 2), n = static_cast<short>(w + 1);
    if (Cls(p) == 5 || (Cls(p) == 7 && Cls(p2) != 3 && Agr(p) != 'q')) return;
    const std::string t = Text(w);
    const char c = t.empty() ? 0 : t.back();
    // code is the agreement that GramitVowelAgreement gives the last letter. tense (byte 9)
    // chooses between that agreement and a plain number.
    const BYTE code = GramitVowelAgreement(c);
    const BYTE tense = Rec(w, 9);
    bool adjective = Cls(p) == 7 && Cls(p2) == 3;
    if (!adjective) {
        short k = -1;
        if (Punct(p)) k = p;
        else if (Cls(p) == 6) {
            // After a 'c' conjunction that follows an adjective, and not before an article, the
            // participle is an adjective. After any other conjunction, the word two back is tested
            // for agreement.
            if (Agr(p) == 'c' && Cls(p2) == 4 && Cls(n) != 1) adjective = true;
            else k = p2;
        }
        // A noun or adjective there whose agreement differs from the ending's ends the rule.
        if (!adjective && k >= 0 && (Cls(k) == 3 || Cls(k) == 4) && code != static_cast<BYTE>(c) && (Agr(k) & 0xFC) != code) return;
    }
    if (!adjective && (Cls(p) == 3 || Cls(n) == 3)) {
        // Next to a noun, it is an adjective when byte 9 is set or the following noun does not
        // match.
        if (tense != 0 || (Cls(n) == 3 && GramitNextNounMismatch(w) != 0)) adjective = true;
    }
    if (!adjective) {
        // It is a noun at word 0, within two words after an article or preposition, or after a
        // conjunction that follows an adjective.
        const bool noun = w == 0 || Cls(p) == 1 || Cls(p) == 2 || (w >= 2 && (Cls(p2) == 1 || Cls(p2) == 2)) ||
                          (Cls(p) == 6 && Cls(p2) == 4);
        if (noun) {
            GramitMakeNoun(w);
            // With byte 9 set, the ending gives the agreement and byte 2 gains 0x60. Otherwise an
            // 'e' ending gives 0x08, any other 0x04, and byte 2 gains 0x40.
            if (tense) {
                Set(w, 3, code);
                Set(w, 2, static_cast<BYTE>(Rec(w, 2) | 0x60));
            } else {
                Set(w, 3, c == 'e' ? 0x08 : 0x04);
                Set(w, 2, static_cast<BYTE>(Rec(w, 2) | 0x40));
                SetId(w, GramitTokenLexRef(w) + 0x60000);
            }
            return;
        }
        adjective = true;
    }
    if ((w > 1 && GramitIsUnaVolta(p)) || GramitEndingContradicts(w)) return;
    SetClass(w, 4);
    if (tense) {
        Set(w, 3, code);
        Set(w, 2, 0x60);
    } else {
        Set(w, 3, c == 'e' ? 0x08 : 0x04);
        Set(w, 2, 0x40);
        SetId(w, GramitTokenLexRef(w) + 0x60000);
    }
    Set(w, 4, 'a');
}

// Pass B: k, the participle of a compound form, read as an adjective;
// first is the first main verb found, aux the auxiliary.
void ParticipleToAdjective(short aux, short k, short first)
{
    // k becomes an adjective. If its first reading has kind 0xC0 and an adjective or verb follows
    // without a comma, it becomes a noun instead. Either rebuild goes over k's own record; a
    // reading of any other kind only gets bytes 2 and 4 set.
    const GramitTokenEntry e = GramitTokenAnalysis(k);
    const short n = static_cast<short>(k + 1);
    SetClass(k, 4);
    if (e.n >= 4 && (e.a[0] & 0xE0) == 0x80) {
        g_nWantedClass = 4;
        g_nReadingHint = 0;
        BYTE reading[8] = {};
        std::memcpy(reading, e.a, 4);
        (void)GramitBuildWordAttr(0x80, g_aTokenRecord[k], reading, g_aTokenWord[k], static_cast<WORD>(k));
    } else if (e.n >= 4 && (e.a[0] & 0xE0) == 0xC0 && (Cls(n) == 4 || Cls(n) == 5) && Punct(k) != ',') {
        g_nWantedClass = 3;
        g_nReadingHint = 0;
        BYTE reading[8] = {};
        std::memcpy(reading, e.a, e.n >= 6 ? 6 : 4);
        (void)GramitBuildWordAttr(0xC0, g_aTokenRecord[k], reading, g_aTokenWord[k], static_cast<WORD>(k));
        SetClass(k, 3);
    } else {
        Set(k, 2, 0x60);
        Set(k, 4, 'q');
    }
    g_nWantedClass = 0;
    g_nReadingHint = 0;
    // The in-place builds may set the full flag. Clearing it keeps pass B's loop running.
    g_bTokenRecordsFull = 0;
    SetId(k, GramitLookupAdjusted(Text(k).c_str()));
    const std::string f = Text(first);
    // The agreement follows the last letter of first, the main verb.
    Set(k, 3, GramitVowelAgreement(f.empty() ? 0 : f.back()));
    // The auxiliary loses its 0x10 object bit, and byte 7 becomes 'A'.
    Set(aux, 6, static_cast<BYTE>(Rec(aux, 6) & ~0x10));
    Set(aux, 7, 'A');
}

// Pass B: participles after an auxiliary.
void ParticipleAfterAuxiliary(short i)
{
    // Only a verb with byte 2 below 0x80 acts as the auxiliary here.
    if (Cls(i) != 5 || Rec(i, 2) >= 0x80) return;
    const bool passive = (Rec(i, 6) & 0x10) != 0;
    const std::string inf = Infinitive(i);
    // Goes on for a byte-7 'C' verb with byte 4 'e' and no 0x10 bit in byte 6, or for a verb with
    // that bit whose infinitive does not start with 'v'.
    if (!((Rec(i, 7) == 'C' && Rec(i, 4) == 'e' && !passive) || (passive && (inf.empty() || inf[0] != 'v')))) return;
    short k = -1;
    // k is the first byte-7 'V' verb anywhere after i, not only the next word.
    for (short j = static_cast<short>(i + 1); j <= g_nLastToken; ++j)
        if (Cls(j) == 5 && Rec(j, 7) == 'V') {
            k = j;
            break;
        }
    if (k < 0) return;
    if (!passive) {
        const short r = Key(static_cast<short>(i - 1), 32) ? static_cast<short>(i - 2) : static_cast<short>(i - 1);
        // Without the bit, a participle with bit 0x08 in byte 2 becomes an adjective, unless a
        // reflexive clitic stands before i (past a key-32 word). i's byte 9 is lowered by 1 first.
        if ((Rec(k, 2) & 0x08) && !(Cls(r) == 8 && Rec(r, 6) == 'r')) {
            Set(i, 9, static_cast<BYTE>(Rec(i, 9) - 1));
            ParticipleToAdjective(i, k, k);
        }
        return;
    }
    const short n = static_cast<short>(k + 1);
    // With the bit, found means a che-key word, or an article with no sign between, follows k.
    const bool found = Key(n, 7) || (Cls(n) == 1 && !Punct(k));
    short m = Cls(n) == 7 ? static_cast<short>(k + 2) : n;
    // A second participle right after k, past one adverb, is the one re-read, agreeing with k.
    // Without found, it only loses bits 0x81 of byte 6.
    if (Cls(m) == 5 && Rec(m, 7) == 'V') {
        if (found) ParticipleToAdjective(i, m, k);
        else Set(m, 6, static_cast<BYTE>(Rec(m, 6) & ~0x81));
        return;
    }
    if (found) {
        ParticipleToAdjective(i, k, k);
        return;
    }
    // A "da" preposition, after which articles and adjectives lead to a noun or pronoun, keeps k a
    // participle if it comes before the next verb or sign. Then k only loses bits 0x81.
    for (short j = n; j <= g_nLastToken && !Punct(static_cast<short>(j - 1)) && Cls(j) != 5; ++j) {
        if (Cls(j) == 2 && (Text(j) == "da" || (Rec(j, 5) == 'd' && Rec(j, 6) == 'a'))) {
            short q = static_cast<short>(j + 1);
            while (q <= g_nLastToken && (Cls(q) == 1 || Cls(q) == 4)) ++q;
            if (Cls(q) == 3 || Cls(q) == 8) {
                Set(k, 6, static_cast<BYTE>(Rec(k, 6) & ~0x81));
                return;
            }
        }
    }
    const short p = static_cast<short>(i - 1);
    // Byte 8 'I' with byte 9 2 leaves i alone. A type-'p' pronoun before i, or an 'F' form of i
    // after a verb with bit 0x40, sets bit 0x04 in i's byte 2. Either way k then loses bits 0x81;
    // only the other cases re-read k.
    if (Rec(i, 8) == 'I' && Rec(i, 9) == 2) {
    } else if ((Cls(p) == 8 && Rec(p, 5) == 'p') || (Cls(p) == 5 && (Rec(p, 6) & 0x40) && Rec(i, 8) == 'F')) {
        Set(i, 2, static_cast<BYTE>(Rec(i, 2) | 0x04));
    } else {
        ParticipleToAdjective(i, k, k);
        return;
    }
    Set(k, 6, static_cast<BYTE>(Rec(k, 6) & ~0x81));
}

// The letter of a word's first reading for the two-adjective rule: 'p' a
// determiner with bit 0x10 of its third byte, 's' a noun or adjective,
// 'd' any other.
char FirstReadingLetter(short w)
{
    // Only the first reading is inspected, and a word with no analysis counts as 'd'.
    const GramitTokenEntry e = GramitTokenAnalysis(w);
    if (!e.n) return 'd';
    const BYTE kind = e.a[0] & 0xE0;
    if (kind == 0x80) return e.n > 2 && (e.a[2] & 0x10) ? 'p' : 'd';
    return kind == 0xC0 ? 's' : 'd';
}

// Two adjectives in a row with no noun: one of them is the noun.
void TwoAdjectives(short w, WORD* free)
{
    // Handles a run of unpunctuated adjectives with no noun on either side. A type-'n' second word
    // of exactly two becomes a pronoun. Otherwise the first 'q' or 'a' adjective in the run may
    // become the noun.
    const short n = static_cast<short>(w + 1);
    if (Cls(w) != 4 || Cls(n) != 4 || Punct(w)) return;
    const BYTE sub = Rec(n, 4);
    if (!(sub == 'q' || sub == 'a' || sub == 'n' || Rec(w, 4) == 'n')) return;
    // j ends on the word before the run and e on its last adjective, so e == j + 2 means the run
    // is just w and n.
    short j = static_cast<short>(w - 1);
    while (j >= 0 && Cls(j) == 4 && !Punct(j)) --j;
    short e = n;
    while (Cls(static_cast<short>(e + 1)) == 4 && !Punct(e)) ++e;
    if ((Cls(j) == 3 && !Punct(j)) || Cls(static_cast<short>(e + 1)) == 3) return;
    if (Rec(n, 4) == 'n' && Rec(w, 4) != 'n' && e == j + 2) {
        GramitMakePronoun(n, 0, free);
        return;
    }
    short f = static_cast<short>(j + 1);
    while (f < e && !(Rec(f, 4) == 'q' || Rec(f, 4) == 'a')) ++f;
    if (f >= e) return;
    // The letters of f and of the word after it decide: 's' on either side, equal letters, or a
    // 'd' and 'p' pair make f the noun.
    const char a = FirstReadingLetter(f), b = FirstReadingLetter(static_cast<short>(f + 1));
    if (a == 's' || (a == 'd' && b == 'p') || (a == 'p' && b == 'd') || b == 's' || a == b) GramitMakeNoun(f);
}

}  // namespace

// Marks "me", "te", "ce" or "ve" as reflexive when the verb two words on has its person. 'r' is
// written straight into byte 6 of the record at tokenOffset, and the verb loses its open object
// slot.
void GramitCliticPairPerson(short w, WORD tokenOffset)
{
    const std::string t = Text(w);
    if (Cls(w) != 8 || t.size() != 2 || t[1] != 'e') return;
    BYTE person = 0;
    if (t == "me") person = '1';
    else if (t == "te") person = '2';
    else if (t == "ce") person = '4';
    else if (t == "ve") person = '5';
    const short v = static_cast<short>(w + 2);
    if (!person || tokenOffset == kGramitNoRecord || Cls(v) != 5 || !SamePerson(Rec(v, 3), person)) return;
    const BYTE reflexive = 'r';
    if (!GramitStoreRecord(static_cast<WORD>(tokenOffset + 6), &reflexive, 1)) return;
    CloseObjectSlot(v);
}

// An -are participle with attached clitics (byte 9 1, byte 10 'S') becomes a second plural
// imperative: person '5', byte 8 'M', byte 9 0. "portatemelo" has the clitics "melo", an 'e'
// before them, and 'l' second to last, so it passes.
void GramitImperativeWithClitics(short w)
{
    if (Cls(w) != 5 || Rec(w, 8) != 'P' || Rec(w, 9) != 1 || Rec(w, 10) != 'S') return;
    const std::string inf = Infinitive(w);
    char clitics[32];
    // The clitic text is read at field 12 plus the length of the infinitive.
    GramitTokenText(w, 12 + static_cast<int>(inf.size()), clitics, sizeof clitics);
    const std::string cl = clitics;
    const std::string t = Text(w);
    if (inf.size() < 3 || inf[inf.size() - 3] != 'a' || t.size() <= cl.size() || t[t.size() - cl.size() - 1] != 'e') return;
    const auto endsWith = [&](const char* e) { return cl.size() >= 2 && cl.compare(cl.size() - 2, 2, e) == 0; };
    bool imperative = cl.size() >= 4 && cl[cl.size() - 2] == 'l' && cl.back() != 'e';
    if (!imperative) {
        // Shorter clitics need context as well. Either one of the listed signs or an adverb comes
        // before the word, or a noun comes after it, past articles and unpunctuated adjectives.
        if (!(cl.size() == 3 || endsWith("mi") || endsWith("vi") || endsWith("le") || endsWith("ci") || endsWith("ne"))) return;
        const short p = static_cast<short>(w - 1);
        const BYTE pp = Punct(p);
        if (w > 0 && (pp == ':' || pp == ';' || pp == '"' || pp == 171 || Cls(p) == 7)) {
            imperative = true;
        } else {
            short k = static_cast<short>(w + 1);
            while (k <= g_nLastToken && (Cls(k) == 1 || (Cls(k) == 4 && !Punct(k)))) ++k;
            imperative = Cls(k) == 3;
        }
    }
    if (!imperative) return;
    Set(w, 3, '5');
    Set(w, 8, 'M');
    Set(w, 9, 0);
}


// Runs two loops over words 0..lastWord, so every rule in the second loop sees all changes made by
// the first. Records created here are stored from attrFree, which Che, Se and the pronoun makers
// advance; it is written back to g_nWordAttrFree at the end.
void GramitDisambiguateA(short lastWord, WORD attrFree)
{
    if (lastWord > g_nLastToken) lastWord = g_nLastToken;
    for (short w = 0; w <= lastWord; ++w) {
        // "uno" after a noun.
        if (Key(w, 5) && Cls(w) == 8 && Cls(static_cast<short>(w - 1)) == 3 && !Punct(static_cast<short>(w - 1))) {
            SetClass(w, 4);
            Set(w, 2, 0);
            Set(w, 3, Agr(static_cast<short>(w - 1)));
            Set(w, 4, 'a');
        }
        // forms of essere.
        if (Cls(w) == 5 && Rec(w, 4) == 'e' && (Rec(w, 7) == 'A' || Rec(w, 7) == 'C')) {
            const std::string t = Text(w);
            // A "sono" with byte 7 'A' is scored by Sono. Any other "sono..." form takes person
            // '1' when the first verb after it ends in a or o.
            if (t.compare(0, 4, "sono") == 0 && Rec(w, 7) == 'A') {
                Sono(w, lastWord);
            } else if (t.compare(0, 4, "sono") == 0) {
                for (short k = static_cast<short>(w + 1); k <= lastWord; ++k)
                    if (Cls(k) == 5) {
                        const std::string v = Text(k);
                        if (!v.empty() && (v.back() == 'a' || v.back() == 'o')) Set(w, 3, '1');
                        break;
                    }
            } else if (t == "sia") {
                Sia(w);
            }
        }
        // "era" becomes the noun, with agreement 0x48, after an article or preposition, or after
        // an adjective of agreement 0x48 that does not follow a noun.
        if (Text(w) == "era" &&
            (Cls(static_cast<short>(w - 1)) == 1 || Cls(static_cast<short>(w - 1)) == 2 ||
             (Cls(static_cast<short>(w - 2)) != 3 && Cls(static_cast<short>(w - 1)) == 4 && Agr(static_cast<short>(w - 1)) == 0x48))) {
            GramitMakeNoun(w);
            SetId(w, GramitLookupWord("era"));
            Set(w, 3, 0x48);
        }
        // "stess-" read as a subjunctive of stare.
        const std::string t = Text(w);
        if (Cls(w) == 5 && Rec(w, 7) == 'S' && Rec(w, 8) == 'C' && t.compare(0, 5, "stess") == 0) {
            const std::string p = Text(static_cast<short>(w - 1));
            // A comma after the word, or a type-'s' pronoun before it whose fourth letter matches
            // the word's sixth (as in "essa stessa"), makes it the adjective with agreement 0x84.
            if (Punct(w) == ',' ||
                (Cls(static_cast<short>(w - 1)) == 8 && Rec(static_cast<short>(w - 1), 5) == 's' && p.size() > 3 && p[1] == 's' &&
                 t.size() > 5 && t[5] == p[3])) {
                SetClass(w, 4);
                Set(w, 2, static_cast<BYTE>(Rec(w, 2) | 0x10));
                Set(w, 3, 0x84);
                Set(w, 4, 'a');
            }
        }
        // a second person plural that is a participle.
        SecondPlural(w);
        ParticipleAsNounOrAdjective(w);
        // a clitic before a word that may be a noun: an article ("li" is
        // typed only after this test).
        if (Cls(w) == 8 && Rec(w, 5) == 't' && Cls(static_cast<short>(w + 1)) == 3 && (Rec(static_cast<short>(w + 1), 2) & 0x10)) {
            SetClass(w, 1);
            Set(w, 2, 0);
        }
        // "li".
        if (Key(w, 45) && Cls(w) == 8) Set(w, 5, 't');
        // "loro" after a singular articulated preposition.
        if (t == "loro" && GramitIsArticulatedPrep(static_cast<short>(w - 1)) && (Agr(static_cast<short>(w - 1)) & 0x08)) {
            Set(w, 3, 0x08);
            Set(w, 4, '3');
            Set(w, 5, 'a');
        }
        // A cardinal takes its agreement from a neighbour.
        if (Cls(w) == 4 && Rec(w, 4) == 'c') {
            // shift picks the neighbour whose agreement the cardinal takes: +1 the next word, −1
            // the previous. −2 is a provisional previous that can also turn the cardinal into a
            // noun.
            const short p = static_cast<short>(w - 1), n = static_cast<short>(w + 1);
            const auto artOrPrep = [](short k) { return Cls(k) == 1 || GramitIsArticulatedPrep(k); };
            int shift = 0;
            if (Cls(n) == 3 && (Cls(p) == 4 || Cls(p) == 3 || artOrPrep(p))) {
                shift = 1;
                if (Agr(n)) {
                    if (artOrPrep(p)) shift = -1;
                    // A following noun with any of the low agreement bits set makes the cardinal a
                    // noun too.
                    if (Agr(n) & 0x03) GramitMakeNoun(w);
                }
            } else if ((Cls(p) == 4 || Cls(p) == 3) && Cls(static_cast<short>(w - 2)) == 1) {
                shift = -1;
            } else if (artOrPrep(p)) {
                shift = -2;
            } else if (Cls(p) == 3 && (Rec(p, 4) & 0x1C) == 12 &&
                       ((Cls(static_cast<short>(w - 2)) == 4 && (Rec(static_cast<short>(w - 2), 2) & 0x02)) || w == 1 ||
                        GramitIsArticulatedPrep(static_cast<short>(w - 2)))) {
                shift = -1;
            } else if (Cls(n) == 3 && ((Agr(n) & 0x03) == 2 || (Agr(n) & 0x03) == 3)) {
                shift = 1;
            } else if (w == 0 && g_nSentenceStart == 0 && (Rec(w, 2) & 0x02) && n <= g_nLastToken) {
                // A cardinal heading the text before a capitalised word.
                char next[260];
                // GramitTokenWord keeps the letter case, which Text lowers.
                if (GramitTokenWord(n, next) > 0 && next[0] >= 'A' && next[0] <= 'Z') shift = 1;
            }
            if (shift) {
                // A neighbouring noun whose two low bits are zero overrides the side chosen above,
                // the next word being checked first.
                if (Cls(n) == 3 && (Agr(n) & 0x03) == 0) shift = 1;
                else if (Cls(p) == 3 && (Agr(p) & 0x03) == 0) shift = -1;
                else if (shift == -2) {
                    shift = -1;
                    if (Cls(n) == 4 && (Agr(n) & 0x02)) GramitMakeNoun(w);
                }
                // Example: in "i tre gatti", with an article before and a noun after, the shift
                // starts at +1. A nonzero noun agreement turns it to −1, and a noun with zero low
                // bits brings it back to +1.
                Set(w, 3, Agr(static_cast<short>(w + shift)));
            }
        }
        // a main verb's participle after an adjective: the adjective is an adverb.
        if (Cls(w) == 5 && Rec(w, 7) == 'V' && Rec(w, 8) == 'P' && Cls(static_cast<short>(w - 1)) == 4) {
            SetClass(static_cast<short>(w - 1), 7);
            Set(static_cast<short>(w - 1), 3, 'a');
        }
    }
    for (short w = 0; w <= lastWord; ++w) {
        const short p = static_cast<short>(w - 1), n = static_cast<short>(w + 1);
        // Clitic runs before the later rules for this word, which read the 'r' marks it sets.
        Clitic(w);
        // an infinitive as a noun; opening a sentence without a finite verb
        // it gives an instruction (Specificare l'elenco di ...) and stays one.
        bool finiteAfter = false;
        // finiteAfter is computed only for word 0.
        for (short k = n; k <= lastWord && w == 0 && !finiteAfter; ++k) finiteAfter = Finite(k);
        if (Cls(w) == 5 && Rec(w, 8) == 'F' && Rec(w, 9) == 0 && (Rec(w, 10) != 'S' || Cls(p) == 1) &&
            ((w == 0 && finiteAfter) || Cls(p) == 1 || GramitIsArticulatedPrep(p) || (w >= 2 && Cls(static_cast<short>(w - 2)) == 1)) &&
            Cls(p) != 8 && Cls(p) != 3 && !(Cls(n) == 6 && Agr(n) != 'c')) {
            // Only bits 0x90 of byte 2 survive. The noun's agreement comes from an article or
            // adjective before it, else 0x88, and byte 2 then gains 0x01.
            Set(w, 2, static_cast<BYTE>(Rec(w, 2) & 0x90));
            const BYTE agreement = Cls(p) == 1 || Cls(p) == 4 ? Agr(p) : 0x88;
            GramitMakeNoun(w);
            Set(w, 3, agreement);
            Set(w, 2, static_cast<BYTE>(Rec(w, 2) | 0x01));
        }
        // adverb, 'c' conjunction, noun: the noun is an adverb.
        if (Cls(w) == 7 && Cls(n) == 6 && Agr(n) == 'c' && Cls(static_cast<short>(w + 2)) == 3 &&
            Cls(static_cast<short>(w + 3)) != 4 && Cls(static_cast<short>(w + 3)) != 7) {
            SetClass(static_cast<short>(w + 2), 7);
            Set(static_cast<short>(w + 2), 3, 'a');
        }
        Che(w, &attrFree);
        // "cui" after an article: its number.
        const std::string t = Text(w);
        // "cui" after an article takes the article's agreement, with person '6' after a plural
        // article and '3' otherwise.
        if (w > 0 && Cls(w) == 8 && t.size() == 3 && t.compare(0, 2, "cu") == 0 && (Cls(p) == 1 || GramitIsArticulatedPrep(p))) {
            Set(w, 4, Plural(p) ? '6' : '3');
            Set(w, 3, Agr(p));
        }
        // a pronoun between an article and an adjective and a noun: a possessive.
        if (Cls(w) == 8 && (Cls(p) == 1 || GramitIsArticulatedPrep(p)) && Cls(n) == 4 && Cls(static_cast<short>(w + 2)) == 3 &&
            !t.empty() && t[0] != 'c') {
            SetClass(w, 4);
            // The possessive takes its agreement from its last letter, except "loro", which gets
            // 0.
            Set(w, 3, t == "loro" ? 0 : GramitVowelAgreement(t.back()));
            Set(w, 4, 'p');
        }
        // "qual-" after an article: a pronoun with the article's agreement.
        if (t.size() == 5 && t.compare(0, 4, "qual") == 0 && Cls(w) == 4 && (Cls(p) == 1 || GramitIsArticulatedPrep(p)))
            GramitMakePronoun(w, 255, &attrFree);
        // A second singular of an -are verb after a first or third person
        // subject: that person, in the subjunctive.
        if (w > 0 && Cls(w) == 5 && Rec(w, 3) == '2' && Rec(w, 8) == 'I' && Rec(w, 9) == 0) {
            const std::string inf = Infinitive(w);
            // A key-3 word before the verb is passed over, and so is a type-'p' pronoun right
            // before it.
            short q = Key(p, 3) ? static_cast<short>(w - 2) : p;
            if (Cls(q) == 8 && Rec(q, 5) == 'p' && q == p) q = static_cast<short>(q - 1);
            // The pronoun found must be first or third person, of type 's', 'u' or 'p'. The verb
            // copies its person and gets byte 8 'C'.
            if (inf.size() >= 3 && inf[inf.size() - 3] == 'a' && Cls(q) == 8 && (Rec(q, 4) == '1' || Rec(q, 4) == '3') &&
                (Rec(q, 5) == 's' || Rec(q, 5) == 'u' || Rec(q, 5) == 'p')) {
                Set(w, 3, Rec(q, 4));
                Set(w, 8, 'C');
            }
        }
        // Ambiguous persons of the subjunctive after a subject pronoun.
        if (Cls(w) == 5 && (Rec(w, 3) == '7' || Rec(w, 3) == '8') && Rec(w, 8) == 'C' && (Rec(w, 9) == 0 || Rec(w, 9) == 4)) {
            const short q = Key(p, 3) ? static_cast<short>(w - 2) : p;
            const BYTE person = Rec(q, 4);
            // The subject's person is copied, except a third person onto a byte-9 4 form.
            if (Cls(q) == 8 && (person == '1' || person == '2' || person == '3') && (Rec(q, 5) == 's' || Rec(q, 5) == 'u') &&
                !(Rec(w, 9) == 4 && person == '3'))
                Set(w, 3, person);
        }
        // "uno", "una" as pronouns.
        if ((Key(w, 5) || Key(w, 40)) && Cls(w) == 1 &&
            (Finite(n) || (Cls(n) == 8 && Rec(n, 5) == 'p') || (Cls(n) == 4 && Rec(n, 4) == 'n') || Cls(p) == 1 ||
             GramitIsArticulatedPrep(p) || (Finite(p) && Cls(n) != 4 && Cls(n) != 3) || Key(n, 7) ||
             // uno bello: an adjective that qualifies nothing after it.
             ((Agr(w) & 0xCC) == 0x88 && Cls(n) == 4 && Cls(static_cast<short>(w + 2)) != 3 &&
              !(Cls(static_cast<short>(w + 2)) == 4 && !Punct(n))))) {
            // The agreement is saved before GramitMakePronoun and written back, with person '3',
            // only if the word did become a pronoun.
            const BYTE agreement = Agr(w);
            GramitMakePronoun(w, 0, &attrFree);
            if (Cls(w) == 8) {
                Set(w, 3, agreement);
                Set(w, 4, '3');
            }
        }
        // The main verb of a compound with essere that takes either auxiliary.
        if (Cls(w) == 5 && Rec(w, 7) == 'V' && Rec(w, 4) == 't' && (Rec(w, 6) & 0x81) == 0x01) {
            // Only the nearest compound auxiliary counts. If it has byte 4 'e' and no reflexive
            // clitic before it, the participle's byte 6 gains 0x80 and loses 0x01.
            for (short k = static_cast<short>(w - 1); k >= 0; --k)
                if (Cls(k) == 5 && Rec(k, 7) == 'C') {
                    const short r = static_cast<short>(k - 1);
                    if (Rec(k, 4) == 'e' && !(Cls(r) == 8 && Rec(r, 6) == 'r'))
                        Set(w, 6, static_cast<BYTE>((Rec(w, 6) & 0xFE) | 0x80));
                    break;
                }
        }
        if (Cls(w) == 4) {
            const short n2 = static_cast<short>(w + 2);
            // An adjective in brackets before a noun: a noun.
            if (Punct(p) == '(' && (Cls(n) == 3 || Cls(n2) == 3)) GramitMakeNoun(w);
            // An adjective between a preposition and a conjunction or a
            // preposition, or after an article or che before a preposition.
            else if (!Punct(w) && ((Cls(p) == 2 && (Cls(n) == 6 || Cls(n) == 2)) || ((Cls(p) == 1 || Key(p, 7)) && Cls(n) == 2))) {
                // A type-'n' adjective becomes a pronoun, and any other becomes a noun.
                if (Rec(w, 4) == 'n') GramitMakePronoun(w, 0, &attrFree);
                else GramitMakeNoun(w);
            }
            // An adjective before a 'c' conjunction with nothing it qualifies.
            else if (Cls(p) != 5 && Cls(p) != 7 && Cls(p) != 3 && Cls(static_cast<short>(w - 2)) != 4 && Cls(n) == 6 &&
                     Agr(n) == 'c' && Cls(n) != 3) {
                if ((Cls(n2) != 4 && Cls(n2) != 7) || (Cls(n2) == 4 && Punct(w) == ',')) GramitMakeNoun(w);
            }
            // A determiner standing for its noun.
            else if (w > 0 && Rec(w, 4) != 'q' && Rec(w, 4) != 'a' && Cls(n) != 3 && Cls(n) != 6 &&
                     (Cls(p) == 1 || GramitIsArticulatedPrep(p) || (Cls(p) == 7 && Agr(p) != 'q')) &&
                     (Punct(w) == ':' || Punct(w) == ';' || Punct(w) == ',' || w == lastWord ||
                      ((Rec(w, 4) == 'p' || Rec(w, 4) == 'n') && Cls(n) == 5 && (Cls(p) == 1 || Cls(p) == 2))))
                GramitMakePronoun(w, 0, &attrFree);
        }
        // An article, a qualifying adjective and another adjective with no
        // noun after them: the second is the noun.
        if ((Cls(p) == 1 || GramitIsArticulatedPrep(p)) && Cls(w) == 4 && Rec(w, 4) == 'q' && Cls(n) == 4 && !Punct(w) &&
            Cls(static_cast<short>(w + 2)) != 3 && Cls(static_cast<short>(w + 2)) != 8)
            GramitMakeNoun(n);
        // A numeral after a verb: an adverb of quantity, or a pronoun.
        if (Cls(w) == 4 && Rec(w, 4) == 'n' && !(Rec(w, 2) & 0x80) && !Key(w, 4) && !Key(w, 9)) {
            short k = p;
            while (k >= 0 && (Cls(k) == 2 || Cls(k) == 7)) --k;
            // Back past prepositions and adverbs, the word reached must be a verb.
            if (Cls(k) == 5) {
                // Agreement 0x88 becomes an adverb of quantity when a comma comes before and no
                // noun after, or when an adjective or adverb follows.
                if (Agr(w) == 0x88 && ((Punct(p) == ',' && Cls(n) != 3) || Cls(n) == 4 || Cls(n) == 7)) {
                    SetClass(w, 7);
                    Set(w, 3, 'q');
                } else if (Cls(n) != 3 && Cls(n) != 4 && Cls(n) != 8 && (Rec(k, 6) & 0x06) != 0x06 && Cls(p) == 2 &&
                           !GramitIsArticulatedPrep(p)) {
                    GramitMakePronoun(w, 0, &attrFree);
                }
            }
        }
        // Further determiners standing for their nouns.
        if (Cls(w) == 4) {
            const short n2 = static_cast<short>(w + 2);
            if ((Cls(p) == 2 && Cls(n) == 4 && Rec(n, 4) == 'i') || (Cls(p) != 3 && Cls(n) == 8 && Rec(n, 5) == 't')) {
                GramitMakePronoun(w, 0, &attrFree);
            } else if (Cls(p) == 6 && Cls(static_cast<short>(w - 2)) != 4 && Cls(n) == 8 && (Rec(n, 5) == 'p' || Rec(n, 5) == 't')) {
                GramitMakePronoun(w, 0, &attrFree);
            } else if ((Cls(p) == 1 || GramitIsArticulatedPrep(p)) && (GramitIsClausePunct(w) || Cls(n) == 1)) {
                GramitMakePronoun(w, 0, &attrFree);
            } else if (Rec(w, 4) == 'i' && w > 0) {
                const std::string wt = Text(w);
                if ((Punct(p) == ',' || Punct(p) == ';') && Cls(n) == 6) {
                    GramitMakePronoun(w, 0, &attrFree);
                } else if (!wt.empty() && wt[0] != 's' &&
                           (((Cls(p) == 3 || Cls(p) == 8) && Cls(n) != 3 && !(Cls(n) == 4 && Cls(n2) == 3)) ||
                            (Cls(p) == 6 && (Cls(n) == 2 || Cls(n) == 5)) || (Cls(n) == 8 && (Rec(n, 5) == 't' || Rec(n, 5) == 'p')) ||
                            (Punct(w) && Punct(w) != '"'))) {
                    GramitMakePronoun(w, 0, &attrFree);
                }
            }
        }
        // An adjective with nothing it qualifies after an article: a noun,
        // or a pronoun for a numeral.
        if (Cls(w) == 4 && w > 0 && Cls(n) != 3 && Rec(w, 4) != 'i' && Rec(w, 4) != 'p' && Cls(p) != 3) {
            const std::string wt = Text(w);
            const bool qual = wt.size() > 4 && wt.compare(0, 4, "qual") == 0;
            // A 'c' conjunction after the word, not followed by an article and with no clause sign
            // on the word, stops the rule.
            const bool stop = Cls(n) == 6 && Agr(n) == 'c' && Cls(static_cast<short>(w + 2)) != 1 && !GramitIsClausePunct(w);
            const bool before = Cls(p) == 1 || GramitIsArticulatedPrep(p) || (Cls(p) == 2 && Cls(n) == 7);
            if (!qual && !stop && before) {
                // With no noun two words on, the word becomes a noun, or a pronoun for type 'n'.
                // Before an articulated preposition and then a noun, it becomes a noun as well.
                if (Cls(static_cast<short>(w + 2)) != 3) {
                    if (Rec(w, 4) == 'n') GramitMakePronoun(w, 0, &attrFree);
                    else GramitMakeNoun(w);
                } else if (GramitIsArticulatedPrep(n)) {
                    GramitMakeNoun(w);
                }
            }
        }
        // Noun, di with the article, adjective, noun: the adjective is the
        // noun when the second noun agrees with the first.
        if (w > 0 && GramitIsArticulatedPrep(w) && Rec(w, 5) == 'd' && Rec(w, 6) == 'i' && Cls(p) == 3 && Cls(n) == 4 &&
            !Punct(n) && Cls(static_cast<short>(w + 2)) == 3) {
            const short a = n, b2 = static_cast<short>(w + 2);
            // The adjective's bits 0xFC must differ from the preposition's. It must also differ
            // from the second noun in bits 0xC0, or from the preposition in bits 0x0C. The
            // preposition must share bits 0x0C with the first noun, and the second noun must share
            // bits 0xC0 with it.
            if ((Agr(a) & 0xFC) != (Agr(w) & 0xFC) &&
                ((Agr(a) & 0xC0) != (Agr(b2) & 0xC0) || (Agr(w) & 0x0C) != (Agr(a) & 0x0C)) &&
                (Agr(w) & 0x0C) == (Agr(p) & 0x0C) && (Agr(b2) & 0xC0) == (Agr(p) & 0xC0)) {
                const GramitTokenEntry e = GramitTokenAnalysis(a);
                // Only an adjective whose first reading is of kind 0x80, or of kind 0xC0 with bit
                // 0x02, becomes the noun. The second noun then becomes a 'q' adjective and loses
                // bit 0x08 of byte 2.
                if (e.n && ((e.a[0] & 0xE0) == 0x80 || ((e.a[0] & 0xE0) == 0xC0 && (e.a[0] & 0x02)))) {
                    GramitMakeNoun(a);
                    SetClass(b2, 4);
                    Set(b2, 2, static_cast<BYTE>(Rec(b2, 2) & 0xF7));
                    Set(b2, 4, 'q');
                }
            }
        }
        // A number read as a noun before an adjective with no noun: the
        // adjective is the noun.
        if (Cls(w) == 3 && Agr(w) == 0x01 && !t.empty() && t[0] >= '0' && t[0] <= '9' && !Punct(w) && Cls(n) == 4 &&
            Cls(static_cast<short>(w + 2)) != 3 && Cls(p) != 3)
            GramitMakeNoun(n);
        // These three run last for each word, after the rules above may have changed its class.
        TwoAdjectives(w, &attrFree);
        GramitImperativeWithClitics(w);
        Se(w, &attrFree);
    }
    g_nWordAttrFree = attrFree;
}

// One pass over every token, re-reading words from the classes left by pass A and by earlier
// rules. The loop stops once the token record store reports full. Several rules clear that flag
// after their own attempt, so later words are still handled.
void GramitDisambiguateB()
{
    // "Luca" read as a verb at the start: a proper noun.
    if (g_nLastToken >= 0 && Cls(0) == 5) {
        char w[260];
        if (GramitTokenWord(0, w) == 4 && std::memcmp(w, "Luca", 4) == 0) {
            SetClass(0, 3);
            Set(0, 3, 0x89);
            Set(0, 4, 0x1F);
        }
    }
    for (short i = 0; i <= g_nLastToken && !g_bTokenRecordsFull; ++i) {
        const std::string t = Text(i);
        const short p = static_cast<short>(i - 1), n = static_cast<short>(i + 1);
        // "qualsiasi" after a noun takes its agreement.
        if (Key(i, 15) && !Punct(p) && Cls(p) == 3) Set(i, 3, static_cast<BYTE>((Agr(p) & 0xFC) | (Agr(i) & 0x03)));
        // "ogni" before a cardinal: no number.
        if (Key(i, 59) && Cls(n) == 4 && Rec(n, 4) == 'c') Set(i, 3, static_cast<BYTE>(Agr(i) & 0xF3));
        // "dai" as the verb.
        if (Key(i, 23) && Cls(i) != 5 &&
            (Cls(n) == 5 || Cls(n) == 1 || Cls(n) == 2 || Punct(i) || (Cls(p) == 8 && Rec(p, 5) == 'p')))
            RebuildFrom(i, "dai", 0, 5, 5, false);
        // "sei" read as the verb after an article or before a plural noun:
        // the number (alle sei, sei anni).
        if (Cls(i) == 5 && t == "sei" &&
            ((i >= 1 && !Punct(p) && (Cls(p) == 1 || Cls(p) == 2)) ||
             (n <= g_nLastToken && !Punct(i) && Cls(n) == 3 && Plural(n))))
            RebuildFrom(i, "sei", 0, 4, 4, false);
        // "pure" after a feminine plural: the adjective puro.
        if (Key(i, 63) && (Cls(p) == 1 || Cls(p) == 2 || Cls(p) == 3) && Agr(p) == 0x44) RebuildFrom(i, "puro", 3, 4, 4, true);
        // "mezzo" after "e" after a noun: an adverb of quantity.
        if (Key(i, 19) && i >= 1 && Key(p, 27) && Cls(static_cast<short>(i - 2)) == 3 && !(Cls(n) == 3 && !Punct(i))) {
            // "mezzo" after a key-27 word that follows a noun becomes an adverb of quantity,
            // unless it directly precedes an unpunctuated noun.
            SetClass(i, 7);
            Set(i, 3, 'q');
        }
        // "dei", "nei" after an article or a preposition: nouns.
        if ((Key(i, 25) || Key(i, 58)) && (Cls(p) == 1 || Cls(p) == 2)) {
            char w[260];
            GramitTokenWord(i, w);
            // Only after an article or preposition with agreement 0x84, or for a capitalised word.
            if (Agr(p) == 0x84 || (w[0] >= 'A' && w[0] <= 'Z')) {
                // "dei" is rebuilt with the current reading hint and keeps its id. "nei" is
                // rebuilt from "neo" with hint 1 and takes that id.
                if (Key(i, 25)) RebuildFrom(i, "dei", g_nReadingHint, 3, 3, false);
                else RebuildFrom(i, "neo", 1, 3, 3, true);
            }
        }
        // piano terra: piano is a noun.
        if (Key(p, 36) && Agr(p) == 0x88 && Cls(i) == 3 && Agr(i) == 0x48 && t.compare(0, 5, "terra") == 0) {
            // The preceding word becomes a noun, with bytes 2 and 4 cleared and its two low
            // agreement bits dropped.
            SetClass(p, 3);
            Set(p, 2, 0);
            Set(p, 3, static_cast<BYTE>(Agr(p) & 0xFC));
            Set(p, 4, 0);
        }
        // an imperative of an -are verb after a noun or an adjective: a participle.
        if (Cls(i) == 5 && Rec(i, 8) == 'M' && Rec(i, 3) == '5' && Rec(i, 10) == 'S' && i >= 1 && !Punct(p) &&
            (Cls(p) == 3 || Cls(p) == 4)) {
            const std::string inf = Infinitive(i);
            // Only -are verbs. The result is person '1' with the participle code, byte 8 'P' and
            // byte 9 1.
            if (inf.size() >= 3 && inf[inf.size() - 3] == 'a') {
                Set(i, 3, '1');
                Set(i, 8, 'P');
                Set(i, 9, 1);
            }
        }
        // "onde" after an article or a preposition: the noun onda.
        if (t == "onde" && Cls(i) == 7 && (Cls(p) == 1 || Cls(p) == 2 || (Cls(p) == 4 && Agr(p) == 0x44))) {
            // A fresh 5-byte noun record with agreement 0x44. If the store fails, the word is
            // unchanged.
            const BYTE r[5] = {0, 3, 0, 0x44, 0};
            if (GramitStoreRecord(g_nWordAttrFree, r, 5)) {
                SetClass(i, 3);
                GramitSetTokenRecord(i, g_nWordAttrFree);
                g_nWordAttrFree = static_cast<WORD>(g_nWordAttrFree + 5);
                SetId(i, GramitLookupWord("onda"));
            }
        }
        // "fosse" as the plural noun.
        if (t == "fosse" && Cls(i) == 5 && i >= 1 && Cls(p) != 8 &&
            (Cls(p) == 2 || Cls(p) == 1 || (Cls(n) == 4 && Plural(n)) || (Cls(p) == 4 && Agr(p) == 0x44)) &&
            (Agr(n) & 0xC0) != 0x80) {
            SetClass(i, 3);
            Set(i, 3, 0x44);
            Set(i, 4, 0);
            SetId(i, GramitLookupAdjusted(t.c_str()));
        }
        // salvo, traverso, attraverso, rasente as prepositions.
        const bool prepWord = Key(i, 49) || Key(i, 50) || Key(i, 56) ||
                              (Cls(i) == 5 && Rec(i, 3) == '1' && Rec(i, 8) == 'I' && Rec(i, 9) == 0 &&
                               (t == "salvo" || t == "traverso" || t == "attraverso"));
        if (prepWord && (Punct(p) == ',' || Key(n, 7) || Cls(n) == 1 || Cls(n) == 3)) {
            bool otherVerb = false;
            // otherVerb is true when any other token is a verb.
            for (short k = 0; k <= g_nLastToken; ++k) otherVerb = otherVerb || (k != i && Cls(k) == 5);
            // Agreement 0x88, or for a verb reading a sign after it or another verb in the
            // sentence, makes it a type-'s' preposition.
            if ((Agr(i) & 0xFC) == 0x88 || (Cls(i) == 5 && (Punct(i) || otherVerb))) {
                SetClass(i, 2);
                Set(i, 3, 0);
                Set(i, 4, 's');
            }
        }
        // "anche" after le: the noun anca.
        if (Key(i, 57) && (Cls(p) == 1 || Cls(p) == 2) && Agr(p) == 0x44) RebuildFrom(i, "anca", 1, 3, 3, true);
        // "-ate" after an article read as a clitic and a verb.
        if (i > 0 && (Cls(i) == 3 || (Cls(i) == 5 && Rec(i, 8) == 'P') || (Cls(i) == 4 && Cls(n) != 3)) &&
            ((Agr(i) & 0xFC) == 0x44 || (!t.empty() && t.back() == 'e')) && t.size() > 3 &&
            t.compare(t.size() - 3, 2, "at") == 0) {
            const std::string pt = Text(p);
            BYTE agreement = 0;
            bool article = false, ok = false;
            // After an article, its agreement is recorded and the article later becomes a pronoun.
            // A key-3 or key-32 adverb, a type-'p' pronoun, or a person-'5' pronoun of type 'v' or
            // 'u' also let the verb reading be tried.
            if (Cls(p) == 1) {
                article = true;
                // "la" gives 0x48, "gli" and "lo" give 0x88, and "l'" gives 0x08. "le" gives 0x44
                // only after a key-3 word or type-'p' pronoun; any other article leaves 0, which
                // turns the rule off.
                if (pt == "la") agreement = 0x48;
                else if (pt == "gli" || pt == "lo") agreement = 0x88;
                else if (pt == "l'") agreement = 0x08;
                else if (pt == "le" && (Key(static_cast<short>(i - 2), 3) || (Cls(static_cast<short>(i - 2)) == 8 && Rec(static_cast<short>(i - 2), 5) == 'p')))
                    agreement = 0x44;
                ok = agreement != 0;
            } else if (Cls(p) == 7) {
                ok = Key(p, 3) || Key(p, 32);
            } else if (Cls(p) == 8) {
                ok = Rec(p, 5) == 'p' || ((Rec(p, 5) == 'v' || Rec(p, 5) == 'u') && Rec(p, 4) == '5');
            }
            // The last three letters are replaced with "are", so "amate" gives "amare". The rule
            // goes on only if GramitVerbForm returns exactly the text as the person-5 'I' form.
            std::string inf = t.substr(0, t.size() - 3) + "are";
            char form[256] = {};
            if (ok && inf.size() < 30 && GramitVerbForm(inf.c_str(), form, 'I', 0, 5) && t == form) {
                char look[32] = {};
                std::strncpy(look, inf.c_str(), 29);
                const LONG id = GramitLookupWord(look);
                if (id != kGramitNotFound) {
                    // Leading readings of the lookup are skipped: a 0x80 reading takes 4 bytes,
                    // then a 0xC0 reading takes 6 when its bit 0x01 is set, else 4. The verb
                    // reading is built from what remains.
                    WORD at = 0;
                    if ((g_aWordAnalysis[0] & 0xE0) == 0x80) at = 4;
                    if (at < g_nWordAnalysisLength && (g_aWordAnalysis[at] & 0xE0) == 0xC0) at = static_cast<WORD>(at + ((g_aWordAnalysis[at] & 1) ? 6 : 4));
                    if (at < g_nWordAnalysisLength) {
                        SetId(i, id);
                        BYTE reading[kGramitWordAnalysisSize + 16] = {};
                        std::memcpy(reading, g_aWordAnalysis + at, g_nWordAnalysisLength - at);
                        g_nReadingHint = 200;
                        g_nWantedClass = 5;
                        // The infinitive is passed as the base form for the build, truncated to
                        // keep its terminator.
                        std::strncpy(g_szBaseForm, inf.c_str(), sizeof g_szBaseForm - 1);
                        const int size = GramitBuildWordAttr(reading[0] & 0xE0, g_nWordAttrFree, reading, g_aTokenWord[i], static_cast<WORD>(i));
                        g_nReadingHint = 0;
                        g_nWantedClass = 0;
                        if (size > 0 && !g_bTokenRecordsFull) {
                            SetClass(i, 5);
                            GramitSetTokenRecord(i, g_nWordAttrFree);
                            g_nWordAttrFree = static_cast<WORD>(g_nWordAttrFree + size);
                            // Fixes the reading as person '5', byte 8 'I' and byte 9 0, whatever
                            // the build wrote.
                            Set(i, 3, '5');
                            Set(i, 8, 'I');
                            Set(i, 9, 0);
                            // vi amate: the clitic is reflexive.
                            if (Cls(p) == 8 && Rec(p, 5) == 'p' && Rec(p, 4) == '5') Set(p, 6, 'r');
                            if (article) {
                                // The article becomes a type-'t' pronoun: person '6' for "le", '3'
                                // for the others, with the agreement chosen above.
                                WORD free = g_nWordAttrFree;
                                NewPronoun(p, &free, agreement, pt == "le" ? '6' : '3', 't', 'n');
                                g_nWordAttrFree = free;
                            }
                        }
                    }
                }
            }
        }
        // quegli, questi before a third person: masculine singular.
        if ((Key(i, 35) || (Key(i, 34) && Agr(i) == 0x84)) && Cls(i) == 8) {
            // The verb is sought past one adverb and one type-'p' pronoun, and it must be third
            // person.
            short v = n;
            if (Cls(v) == 7) ++v;
            if (Cls(v) == 8 && Rec(v, 5) == 'p') ++v;
            if (Cls(v) == 5 && Rec(v, 3) == '3') {
                Set(i, 3, 0x88);
                Set(i, 4, '3');
            }
        }
        // An article before a verb that may be a noun or an adjective (after a
        // verb and before another article, a noun: mangia la cena ogni sera).
        if (Cls(i) == 1 && Cls(n) == 5 && (Rec(n, 2) & 0x10)) {
            const short after = static_cast<short>(i + 2);
            // A noun after the verb-readable word makes it a 'q' adjective. An adjective, a
            // pronoun of type below 'u', or an article after a verb-and-article pair makes it a
            // noun. Either way it takes the article's agreement, and byte 2 becomes 0x10.
            if (Cls(after) == 3) {
                SetClass(n, 4);
                Set(n, 4, 'q');
                Set(n, 2, 0x10);
                Set(n, 3, Agr(i));
            } else if (Cls(after) == 4 || (Cls(after) == 8 && Rec(after, 5) < 'u') ||
                       (Cls(after) == 1 && i > 0 && Cls(static_cast<short>(i - 1)) == 5)) {
                SetClass(n, 3);
                Set(n, 4, 0);
                Set(n, 2, 0x10);
                Set(n, 3, Agr(i));
            }
        }
        // Two nouns of the same subtype: the second keeps its own.
        if (Cls(i) == 3 && Cls(n) == 3 && (Agr(i) & 0x03) == 1 && (Rec(i, 4) & 0x03) == 3 && (Agr(n) & 0x03) == 1) {
            // Both nouns have low agreement bits 1, and the first has subtype 3. A second noun of
            // subtype 0 or 1 loses agreement bit 0x01. One of subtype 3 after a matching article
            // passes the article's agreement to the first noun.
            if ((Rec(n, 4) & 0x03) <= 1) Set(n, 3, static_cast<BYTE>(Agr(n) & ~0x01));
            if ((Rec(n, 4) & 0x03) == 3 && Cls(p) == 1 && Agr(p) == (Agr(n) & 0xFC))
                Set(i, 3, static_cast<BYTE>(Agr(p) | (Agr(i) & 0x03)));
        }
        // An adverb of quantity before a noun: a numeral.
        if (Cls(i) == 7 && Agr(i) == 'q' && Cls(n) == 3 && !Punct(i)) {
            const GramitTokenEntry e = GramitTokenAnalysis(i);
            // Only a first reading of kind 0x80 whose bytes 2 and 3 are 0 and 1 qualifies. The new
            // record is a type-'n' adjective with agreement 0x88.
            if (e.n >= 4 && (e.a[0] & 0xE0) == 0x80 && e.a[2] == 0 && e.a[3] == 1) {
                const BYTE r[5] = {0, 4, 0, 0x88, 'n'};
                if (GramitStoreRecord(g_nWordAttrFree, r, 5)) {
                    SetClass(i, 4);
                    GramitSetTokenRecord(i, g_nWordAttrFree);
                    g_nWordAttrFree = static_cast<WORD>(g_nWordAttrFree + 5);
                } else {
                    // A failed store leaves the word an adverb and clears the full flag so the
                    // loop goes on.
                    g_bTokenRecordsFull = 0;
                }
            }
        }
        // A first noun that may be a verb, before an adverb: the verb.
        if (i == 0 && Cls(0) == 3 && (Rec(0, 2) & 0x10) && Cls(1) == 7) {
            const GramitTokenEntry e = GramitTokenAnalysis(0);
            // The verb reading follows the first reading, which takes 6 bytes when its bit 0x01 is
            // set and 4 otherwise.
            const WORD at = (e.n && (e.a[0] & 0x01)) ? 6 : 4;
            if (at < e.n) {
                BYTE reading[kGramitWordAnalysisSize + 16] = {};
                std::memcpy(reading, e.a + at, e.n - at);
                g_nReadingHint = 0;
                g_nWantedClass = 5;
                const int size = GramitBuildWordAttr(reading[0] & 0xE0, g_nWordAttrFree, reading, g_aTokenWord[0], 0);
                g_nWantedClass = 0;
                if (size > 0 && !g_bTokenRecordsFull) {
                    SetClass(0, 5);
                    GramitSetTokenRecord(0, g_nWordAttrFree);
                    g_nWordAttrFree = static_cast<WORD>(g_nWordAttrFree + size);
                    Set(0, 1, 5);
                }
                g_bTokenRecordsFull = 0;
            }
        }
        // "quello" before a noun read as a determiner: a pronoun, the noun an adjective.
        if (Key(i, 44) && t.size() == 6 && Agr(i) == 0x8A && Cls(i) == 4 && Cls(n) == 3 &&
            (GramitTokenAnalysis(n).n && (GramitTokenAnalysis(n).a[0] & 0xE0) == 0x80)) {
            // The noun keeps bits 0x70 of byte 2 and loses its low agreement bits. The determiner
            // becomes a type-'a' pronoun with its own agreement and person '3'.
            SetClass(n, 4);
            Set(n, 2, static_cast<BYTE>(Rec(n, 2) & 0x70));
            Set(n, 3, static_cast<BYTE>(Agr(n) & 0xFC));
            Set(n, 4, 'q');
            WORD free = g_nWordAttrFree;
            NewPronoun(i, &free, Agr(i), '3', 'a', 'n');
            g_nWordAttrFree = free;
            g_bTokenRecordsFull = 0;
        }
        // An adjective before a noun, both also readable otherwise: its
        // second reading, a verb; not right after a verb, whose object the
        // two make (ha diversi aspetti).
        if (Cls(i) == 4 && (Rec(i, 2) & 0x10) && Cls(n) == 3 && (Rec(n, 2) & 0x10) && !(Cls(p) == 5 && !Punct(p))) {
            const GramitTokenEntry e = GramitTokenAnalysis(i);
            // second is the size of the first reading, so the verb reading starts there. It is
            // used only if its second byte's top five bits match 0xE8 and the noun does not share
            // the adjective's number while being feminine.
            const WORD second = e.n ? GramitReadingSize(e.a, 0, e.n) : 0;
            const bool sameFeminine = (Agr(n) & 0xC0) == 0x40 && (Agr(i) & 0x0C) == (Agr(n) & 0x0C);
            if (second && second + 1u < e.n && (e.a[second + 1] & 0xF8) == 0xE8 && !sameFeminine) {
                BYTE reading[kGramitWordAnalysisSize + 16] = {};
                std::memcpy(reading, e.a + second, e.n - second);
                g_nReadingHint = 0;
                g_nWantedClass = 5;
                const int size = GramitBuildWordAttr(reading[0] & 0xE0, g_nWordAttrFree, reading, g_aTokenWord[i], static_cast<WORD>(i));
                g_nWantedClass = 0;
                if (size > 0 && !g_bTokenRecordsFull) {
                    GramitSetTokenRecord(i, g_nWordAttrFree);
                    g_nWordAttrFree = static_cast<WORD>(g_nWordAttrFree + size);
                    SetClass(i, 5);
                }
                g_bTokenRecordsFull = 0;
            }
        }
        // A pronoun before an adjective and a noun that agree with it: an
        // indefinite adjective.
        if (Cls(i) == 8 && !Punct(i) && Cls(n) == 4 && !Punct(n) && Cls(static_cast<short>(i + 2)) == 3) {
            const GramitTokenEntry e = GramitTokenAnalysis(i);
            const BYTE bits = e.n ? e.a[0] & 0x1C : 0;
            const BYTE mine = Agr(i) & 0xFC;
            // Only an 'E' analysis whose first reading has kind 0x80 and bits 0x1C equal to 8 or
            // 24 qualifies. The pronoun's agreement must also match the adjective's or the noun's.
            // It then becomes a type-'i' adjective keeping only bit 0x04 of byte 2.
            if (e.kind == 'E' && e.n && (e.a[0] & 0xE0) == 0x80 && (bits == 8 || bits == 24) &&
                (mine == (Agr(n) & 0xFC) || mine == Agr(static_cast<short>(i + 2)))) {
                SetClass(i, 4);
                Set(i, 2, static_cast<BYTE>(Rec(i, 2) & 0x04));
                Set(i, 3, mine);
                Set(i, 4, 'i');
            }
        }
        // Two nouns, the second also readable as an adjective: the first is
        // the adjective when its reading allows it.
        if (Cls(i) == 3 && Cls(n) == 3 && !Punct(i) && (Rec(n, 2) & 0x10) && (Agr(i) & 0x03) == 0 && (Agr(n) & 0x03) == 0 &&
            (Cls(p) == 4 || Cls(p) == 1 || GramitIsArticulatedPrep(p) ||
             (Cls(p) == 2 && Cls(static_cast<short>(i + 2)) != 4 && Cls(static_cast<short>(i + 2)) != 3)) &&
            !(Rec(i, 2) & 0x01)) {
            const GramitTokenEntry e = GramitTokenAnalysis(i);
            bool qualifies = false;
            // An 'M' analysis needs a first byte 'z' and a '4' among its later bytes. An 'E'
            // analysis needs a first reading of kind 0xC0 with bit 0x02. Any other analysis also
            // accepts kind 0x80.
            if (e.kind == 'M') {
                qualifies = e.n > 1 && e.a[0] == 'z' && std::memchr(e.a + 1, '4', e.n - 1) != nullptr;
            } else if (e.kind == 'E') {
                qualifies = e.n && (e.a[0] & 0xE0) == 0xC0 && (e.a[0] & 0x02);
            } else if (e.n) {
                qualifies = (e.a[0] & 0xE0) == 0x80 || ((e.a[0] & 0xE0) == 0xC0 && (e.a[0] & 0x02));
            }
            if (qualifies) {
                SetClass(i, 4);
                Set(i, 2, static_cast<BYTE>(Rec(i, 2) & 0x64));
                Set(i, 3, static_cast<BYTE>(Agr(i) & 0xFC));
                Set(i, 4, 'q');
            }
        }
        // Runs after the rules above for this word, so it sees any class they changed.
        ParticipleAfterAuxiliary(i);
        // Words re-read as adverbs or conjunctions.
        BYTE outcome = 0;  // adverb, 6 conjunction
        const BYTE c = Cls(i);
        // The eleven-letter case admits "considerato". Articles, prepositions, verbs and pronouns
        // are never re-read here.
        if ((t.size() <= 7 || t.size() == 11) && c != 1 && c != 2 && c != 5 && c != 8) {
            const bool nounNotMs = Cls(p) == 3 && (Agr(p) & 0xFC) != 0x88;
            // These participles become conjunctions after a noun whose agreement is not 0x88, when
            // a key-7 word follows.
            if ((t == "dato" || t == "visto" || t == "considerato") && nounNotMs && Key(n, 7)) outcome = 6;
            else if (t == "secondo") {
                if (Cls(n) == 8 && (Rec(n, 4) > '3' || Key(n, 33))) outcome = 7;
            } else if (Key(i, 14) && Agr(i) == 0x44) {
                if (Cls(p) == 2 && Cls(n) == 4 && (Agr(n) & 0xFC) != 0x44) outcome = 7;
            } else if (t == "cosa") {
                const short after = static_cast<short>(i + 2);
                const bool verbFollows = Cls(n) == 5 || ((Cls(n) == 8 || Cls(n) == 7) && Cls(after) == 5);
                // "cosa" is a conjunction at word 0, or after a key-28 conjunction and before a
                // verb. It is also one before a verb, past at most one pronoun or adverb, when no
                // article, adjective or articulated preposition comes before it.
                if (i == 0 || (Key(p, 28) && Cls(p) == 6 && Cls(n) == 5) ||
                    (verbFollows && Cls(p) != 1 && Cls(p) != 4 && !GramitIsArticulatedPrep(p)))
                    outcome = 6;
            } else if (t == "quanto") {
                if (Cls(n) == 7 || (Text(p) == "in" && Cls(n) == 3 && (Agr(n) & 0xFC) != 0x88)) outcome = 6;
            } else if (t == "ora") {
                // Inside the sentence, "ora" needs a conjunction, a noun or a che-word before it,
                // and a verb or a non-0x48 adjective after it. At word 0 it becomes an adverb
                // unless an adjective follows.
                if (i > 0) {
                    if ((Cls(p) == 6 || Cls(p) == 3 || Text(p).compare(0, 3, "che") == 0) &&
                        (Cls(n) == 5 || (Cls(n) == 4 && (Agr(n) & 0xFC) != 0x48)))
                        outcome = 7;
                } else if (Cls(1) != 4) {
                    outcome = 7;
                }
            } else if (t == "proprio") {
                if ((nounNotMs && Cls(n) == 2) || (Cls(p) == 5 && Cls(n) == 3 && (Agr(n) & 0xFC) != 0x88)) outcome = 7;
            }
        }
        // "fa" as a verb, not after a type-'p' pronoun, is an adverb at the end of the sentence,
        // after a plural noun, after an adjective and a noun, or before a verb when no pronoun
        // comes before it.
        if (t == "fa" && c == 5 && !(Cls(p) == 8 && Rec(p, 5) == 'p')) {
            if (i == g_nLastToken || (Cls(p) == 3 && Plural(p)) || (Cls(p) == 3 && Cls(static_cast<short>(i - 2)) == 4) ||
                (Cls(n) == 5 && Cls(p) != 8))
                outcome = 7;
        }
        if (outcome == 7) {
            SetClass(i, 7);
            // An adverb starting with o gets type 't'; the others get 'a'.
            Set(i, 3, !t.empty() && t[0] == 'o' ? 't' : 'a');
        } else if (outcome == 6) {
            SetClass(i, 6);
            // "quanto" becomes a 'v' conjunction, and the others 's'.
            Set(i, 3, t == "quanto" ? 'v' : 's');
        }
    }
}
