#include "GramitVerbRules.h"

#include <cstdio>
#include <cstring>

#include "GramitConjugation.h"
#include "GramitReporter.h"
#include "GramitRulePasses.h"
#include "GramitRules.h"
#include "GramitState.h"
#include "GramitTemplates.h"
#include "GramitTokenizer.h"

namespace {

BYTE Cls(int t) { return GramitRuleClass(t); }
BYTE At(int t, int k) { return GramitRuleByte(t, k); }
const char* Text(int t) { return GramitRuleText(t); }
bool Mood(int t, const char* moods) { return At(t, 7) && std::strchr(moods, At(t, 7)) != nullptr; }
void Infinitive(int t, char* out, int room) { GramitRuleString(t, 10, out, room); }
bool InfinitiveIs(int t, const char* prefix, bool whole)
{
    char inf[64];
    Infinitive(t, inf, sizeof inf);
    return whole ? std::strcmp(inf, prefix) == 0 : std::strncmp(inf, prefix, std::strlen(prefix)) == 0;
}
bool IsVerb(int t) { return Cls(t) == 5; }

// Appends text to out (room bytes); false when it does not fit.
bool Append(char* out, size_t room, const char* text)
{
    const size_t n = std::strlen(out), m = std::strlen(text);
    if (n + m + 1 > room) return false;
    std::memcpy(out + n, text, m + 1);
    return true;
}

// The texts of the entries after token a's entry through token b's (lower
// case, or as written).
void Texts(char* out, size_t room, int a, int b, bool written, bool fromA = false)
{
    const short first = GramitRuleEntry(a), last = GramitRuleEntry(b);
    if (first < 0 || last < 0) return;
    for (short e = static_cast<short>(fromA ? first : first + 1); e <= last; ++e)
        if (GramitItemExists(e)) Append(out, room, written ? GramitWordWritten(e) : GramitWordText(e));
}

// A form of "essere" or "avere" (or any infinitive) for the person of
// word t, its mood and its tense number less one (0 from tense 0).
bool Form(const char* infinitive, int t, int tenseDelta, char* out)
{
    const int tense = static_cast<BYTE>(At(t, 8) - tenseDelta);
    return GramitVerbForm(infinitive, out, At(t, 7), tense, At(t, 2) - '0') && std::strcmp(out, "(mancante)") != 0;
}

void Report(BYTE group, WORD number, WORD message, int first, int last, const char* pattern)
{
    g_nRuleGroup = group;
    g_nRuleNumber = number;
    g_nMessageIndex = message;
    std::snprintf(g_szCorrection, sizeof g_szCorrection, "%s", pattern);
    g_nSpanFirst = g_nFirstMatch = GramitRuleEntry(first);
    g_nSpanLast = g_nReportCursor = g_nFocusWord = GramitRuleEntry(last);
    GramitApplyRules();
}

// Step 1: a pronominal verb at w without its pronoun.
void Pronominal(int w)
{
    if (Mood(w, "FP")) return;
    char c[4], pattern[kGramitCorrectionSize];
    int p = w - 1;
    bool kindA = false;
    if (At(w, 7) == 'G') {
        if (At(w, 9) == 'S') return;
        if (p >= 0 && Cls(p) == 7) --p;
        if (p >= 0 && IsVerb(p) && InfinitiveIs(p, "stare", true)) {
            --p;
            if (Cls(p) == 8 && At(p, 4) == 'p' && At(p, 3) == At(p + 1, 2)) return;
        } else {
            kindA = true;
        }
    } else {
        if (p < 0) return;
        if (Cls(p) == 8 && At(p, 4) == 'p' && At(p, 3) == At(w, 2)) return;
        if (GramitRuleIsKey(p, 32) && Cls(p - 1) == 8 && At(p - 1, 3) == At(w, 2) && GramitRuleLength(p - 1) == 2 &&
            Text(p - 1)[1] == 'e')
            return;
    }
    if (kindA) {
        int v = w - 1;
        while (v >= 0 && !(IsVerb(v) && !Mood(v, "FPG"))) --v;
        std::snprintf(pattern, sizeof pattern, "[%.40ssi", Text(w));
        // With no finite verb before the gerund only the "si" form is known.
        if (v >= 0) {
            GramitReflexivePronoun(static_cast<WORD>(At(v, 2) - '0'), c);
            Append(pattern, sizeof pattern, "|");
            Append(pattern, sizeof pattern, Text(w));
            Append(pattern, sizeof pattern, c);
        }
        Append(pattern, sizeof pattern, "]");
        Report(42, 2648, 196, p + 1, w, pattern);
        return;
    }
    GramitReflexivePronoun(static_cast<WORD>(At(p + 1, 2) - '0'), c);
    if (p >= 0 && GramitRuleIsKey(p, 32)) {
        c[1] = 'e';
        --p;
    }
    std::snprintf(pattern, sizeof pattern, "[%s ", c);
    Texts(pattern, sizeof pattern - 1, p + 1, w, false, true);
    Append(pattern, sizeof pattern, "]");
    Report(42, 2648, 196, p + 1, w, pattern);
}

// The auxiliary before participle w: the first verb back marked 'C'.
int Auxiliary(int w)
{
    for (int x = w - 1; x >= 0; --x)
        if (IsVerb(x) && At(x, 6) == 'C') return x;
    return -1;
}

// Words of time that follow a passive without being its object ("il museo
// è aperto la domenica").
const char* const kTimeWords[] = {"luned\xEC", "marted\xEC", "mercoled\xEC", "gioved\xEC", "venerd\xEC", "sabato",
                                  "domenica", "mattina", "mattino", "sera", "notte", "giorno", "settimana", "mese",
                                  "anno", "estate", "inverno", "primavera", "autunno", "pomeriggio", "volta", "volte"};

// A subject right before verb x: a subject pronoun or a noun, with no sign
// between them. One after a preposition, past an article and adjectives, is
// none ("per ogni nome è dato il valore", "a esso è associato": passives).
bool SubjectBefore(int x)
{
    const int t = x - 1;
    if (t < 0 || GramitRuleSign(t)) return false;
    if (Cls(t) != 3 && !(Cls(t) == 8 && (At(t, 4) == 's' || At(t, 4) == 'u') && At(t, 5) != 'r')) return false;
    int s = t - 1;
    while (s >= 0 && (Cls(s) == 1 || Cls(s) == 4) && !GramitRuleSign(s)) --s;
    return s < 0 || GramitRuleSign(s) || Cls(s) != 2;
}

// A direct object right after word w: an article or none, adjectives, a
// noun that is no word of time.
bool ObjectAfter(int w)
{
    if (GramitRuleSign(w)) return false;
    int o = w + 1;
    if (Cls(o) == 1) ++o;
    else if (Cls(o) != 3) return false;
    while (Cls(o) == 4 && !GramitRuleSign(o)) ++o;
    if (Cls(o) != 3) return false;
    for (const char* time : kTimeWords)
        if (std::strcmp(Text(o), time) == 0) return false;
    return true;
}

// Reports essere x and participle w as avere and the participle in -o
// (tenseDelta: 1 for a compound tense's auxiliary).
void ReportAvere(int x, int w, int tenseDelta)
{
    char form[160], pattern[kGramitCorrectionSize];
    if (!Form("avere", x, tenseDelta, form)) return;
    std::snprintf(pattern, sizeof pattern, "[%s", form);
    Texts(pattern, sizeof pattern - 1, x, w, false);
    const size_t n = std::strlen(pattern);
    if (n > 1) pattern[n - 1] = 'o';
    Append(pattern, sizeof pattern, "]");
    Report(42, 2651, 199, x, w, pattern);
}

// Essere before participle w of a verb that takes avere, with a subject
// before it and a direct object after ("Noi siamo aperti il libro"): avere,
// and the participle in -o. True: the scan goes on.
bool EssereForAvere(int w)
{
    const int x = Cls(w - 1) == 7 ? w - 2 : w - 1;
    if (x < 1 || !IsVerb(x) || At(x, 6) != 'C' || !(At(x, 5) & 0x10) || !InfinitiveIs(x, "essere", true)) return true;
    if (SubjectBefore(x) && ObjectAfter(w)) ReportAvere(x, w, 1);
    return true;
}

// The same where the participle after essere x was read as an adjective
// (record byte 1 0x60, "Tu sei chiuso la borsa").
void EssereBeforeObject(int x)
{
    if (!InfinitiveIs(x, "essere", true) || !SubjectBefore(x)) return;
    const int w = Cls(x + 1) == 7 ? x + 2 : x + 1;
    if (Cls(w) != 4 || At(w, 1) != 0x60 || !ObjectAfter(w)) return;
    // Rule 2651: a word without an article that ends as the participle does
    // agrees with it, a predicate, no object (la porta è considerata aperta).
    const char* participle = Text(w);
    const char* after = Text(w + 1);
    const size_t pn = std::strlen(participle), an = std::strlen(after);
    if (Cls(w + 1) == 3 && pn && an && participle[pn - 1] == after[an - 1]) return;
    ReportAvere(x, w, 0);
}

// Step 4; false when the scan of words ends.
bool AuxiliaryChoice(int w)
{
    char form[160], pattern[kGramitCorrectionSize];
    const BYTE letter = At(w, 3);
    if (letter == 'e') {
        const int x = Auxiliary(w);
        if (x < 0 || At(x, 3) != 'a' || !Form("essere", x, 1, form)) return true;
        std::snprintf(pattern, sizeof pattern, "[%s", form);
        Texts(pattern, sizeof pattern - 1, x, w, false);
        Append(pattern, sizeof pattern, "]");
        Report(42, 2611, 164, x, w, pattern);
        return true;
    }
    if (letter == 'a') return EssereForAvere(w);
    if (letter != 't' || !(At(w, 5) & 0x40)) return true;
    int i = -1;
    if (IsVerb(w + 1)) i = w + 1;
    else if (Cls(w + 1) == 7 && IsVerb(w + 2)) i = w + 2;
    BYTE a = i >= 0 ? At(i, 3) : 0;
    if (a == 'a' || a == 'e') {
        const int x = Auxiliary(w);
        if (x < 0) return true;
        if (Cls(w - 2) == 8 && At(w - 2, 5) == 'r') a = At(x, 3);
        if (At(x, 3) == a || At(i, 6) == 'A') return true;
        if (!Form(a == 'a' ? "avere" : "essere", x, 1, form)) return true;
        std::snprintf(pattern, sizeof pattern, "[%s", form);
        Texts(pattern, sizeof pattern - 1, x, w, false);
        Append(pattern, sizeof pattern, "]");
        Report(42, 2612, 165, x, w, pattern);
        return true;
    }
    const int p = Cls(w - 1) == 7 ? w - 2 : w - 1;
    if (p < 0 || !IsVerb(p)) return true;
    char inf[64];
    Infinitive(p, inf, sizeof inf);
    char e = inf[0];
    const char* before = GramitRuleWritten(p - 1);
    if (Text(w)[0] == 'v' && e == 'e' && GramitRuleLength(p - 1) == 2 && (before[0] == 'c' || before[0] == 'C')) e = 'a';
    if (Cls(p - 1) == 8 && At(p - 1, 5) == 'r') return true;
    if (e != 'e') return true;
    if (!Form("avere", p, 1, form)) return true;
    std::snprintf(pattern, sizeof pattern, "[%s", form);
    Texts(pattern, sizeof pattern - 1, p, w, false);
    const size_t n = std::strlen(pattern);
    if (n > 1) pattern[n - 1] = 'o';
    Append(pattern, sizeof pattern, "]");
    Report(42, 2651, 199, p, w, pattern);
    return false;
}

// Writes byte k of token t's record.
void SetByte(int t, int k, BYTE value)
{
    const short e = GramitRuleEntry(t);
    if (e >= 0) GramitWordAttr(e)[k] = value;
}

// Step 6: a sentence of seven or more words without a finite verb.
void Incomplete(bool finiteSeen)
{
    if (g_bCheckComplete != 1 || GramitRuleSwitch(35) != 1 || finiteSeen || g_nLastToken <= 5) return;
    const DWORD s = g_nSentenceStart;
    const BYTE* text = g_pWorkBuffer;
    if (!text) return;
    const auto digit = [](BYTE c) { return c >= '0' && c <= '9'; };
    if (s < 5 && digit(text[0]) && g_nLastToken < 12 && (digit(text[1]) || text[1] == '.')) return;
    if (g_nLastToken <= 10 && s == 0) return;
    if (text[s] == '-' && g_nSentenceEnd < s + 60) return;
    g_nRuleGroup = 35;
    g_nRuleNumber = 2614;
    g_nMessageIndex = 151;
    std::strcpy(g_szCorrection, "[]");
    const WORD phase = g_nPhase;
    g_nPhase = 0;
    g_nErrTextStart = static_cast<WORD>(s);
    g_nErrTextEnd = static_cast<WORD>(g_nSentenceEnd + 1);
    GramitApplyRules();
    g_nPhase = phase;
    g_bCheckComplete = 0;
}

}  // namespace

void GramitReflexivePronoun(WORD person, char* out)
{
    static const char kLetters[9] = {0, 'm', 't', 's', 'c', 'v', 's', 's', 'm'};
    if (person >= 1 && person <= 8) {
        out[0] = kLetters[person];
        out[1] = 'i';
        out[2] = 0;
    } else {
        out[0] = 'i';
        out[1] = 0;
    }
}

void GramitRuleVerbForms()
{
    bool finiteSeen = false;
    const int last = g_nLastToken < kGramitSentenceWords ? g_nLastToken : kGramitSentenceWords - 1;
    for (int w = 0; w <= last; ++w) {
        if (IsVerb(w) && At(w, 1) < 0x80 && Mood(w, "ICNM")) finiteSeen = true;
        // An infinitive opening the sentence gives an instruction (Specificare
        // il nome, Assicurarsi che ...): it stands for the finite verb.
        if (w == 0 && IsVerb(w) && At(w, 7) == 'F') finiteSeen = true;
        // 1. A pronominal verb without its pronoun.
        if (IsVerb(w) && (At(w, 1) & 0x08) && GramitRuleSwitch(42) == 1) Pronominal(w);
        // 2. A reflexive pronoun before "avere".
        if (Cls(w) == 8 && At(w, 5) == 'r' && IsVerb(w + 1) && At(w + 1, 6) == 'C' && InfinitiveIs(w + 1, "a", false) &&
            GramitRuleSwitch(42) == 1) {
            char form[160], pattern[200];
            if (Form("essere", w + 1, 1, form)) {
                std::snprintf(pattern, sizeof pattern, "[%s]", form);
                Report(42, 2610, At(w, 3) == '4' ? 202 : 181, w + 1, w + 1, pattern);
            }
        }
        // 3. The enclitic "si" with a plural noun.
        if (GramitRuleSwitch(30) == 1 && IsVerb(w) && At(w, 9) == 'S' && At(w, 7) == 'I' && At(w, 8) == 0 &&
            At(w, 2) == '3') {
            char inf[64], clitic[64];
            Infinitive(w, inf, sizeof inf);
            GramitRuleString(w, 10 + static_cast<int>(std::strlen(inf)) + 1, clitic, sizeof clitic);
            if (std::strcmp(clitic, "si") == 0) {
                int k = w + 1;
                while (k <= last && GramitRuleSign(k - 1) != ';' && GramitRuleSign(k - 1) <= 127 &&
                       (Cls(k) == 1 || Cls(k) == 4))
                    ++k;
                char form[160];
                if (k <= last && Cls(k) == 3 && (At(k, 2) & 0x0C) == 0x04 && GramitVerbForm(inf, form, 'I', 0, 6) &&
                    std::strcmp(form, "(mancante)") != 0) {
                    char texts[kGramitCorrectionSize] = "", pattern[kGramitCorrectionSize];
                    Texts(texts, sizeof texts, w, k, true);
                    const size_t n = std::strlen(form);
                    const int made = std::snprintf(pattern, sizeof pattern, "[%.*ssi%s|si %s%s]",
                                                   static_cast<int>(n ? n - 1 : 0), form, texts, form, texts);
                    if (made > 0 && static_cast<size_t>(made) < sizeof pattern) Report(30, 2658, 127, w, k, pattern);
                }
            }
        }
        // 4. The auxiliary of a participle.
        if (IsVerb(w) && At(w, 6) == 'A' && GramitRuleSwitch(42) == 1) EssereBeforeObject(w);
        if (IsVerb(w) && At(w, 6) == 'V' && GramitRuleSwitch(42) == 1 && !AuxiliaryChoice(w)) break;
        // 5. The passive with "venire".
        const BYTE use = At(w, 6);
        if (GramitRuleSwitch(34) == 2 && IsVerb(w) && use != 'C' && use != 'A' && use != 'V') {
            int q = -1;
            if (IsVerb(w + 1)) q = w + 1;
            else if ((Cls(w + 1) == 7 || Cls(w + 1) == 8) && IsVerb(w + 2)) q = w + 2;
            char form[160];
            if (q >= 0 && At(q, 7) == 'P' && InfinitiveIs(w, "venire", false) && Form("essere", w, 0, form)) {
                const char first = GramitRuleWritten(w)[0];
                if (first >= 'A' && first <= 'Z' && std::strlen(form) == 1) std::strcpy(form, "E'");
                char pattern[200];
                std::snprintf(pattern, sizeof pattern, "[%s]", form);
                Report(34, 2613, 149, w, w, pattern);
                SetByte(w, 5, static_cast<BYTE>(At(w, 5) | 0x10));
                if (Cls(w + 1) == 8) SetByte(w + 1, 4, 'a');
                SetByte(q, 6, 'V');
                SetByte(q, 7, 'P');
                SetByte(q, 8, 1);
            }
        }
    }
    Incomplete(finiteSeen);
}
