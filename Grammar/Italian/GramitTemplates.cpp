/*
 * Turns a report's template into correction alternatives. Run replaces each brace reference in
 * g_szTemplates with an item's written text, giving alternatives split by '|' and ended by ']' or
 * the end of the text. Alternative copies each one, hands escape bytes to Escape (verb escapes to
 * VerbEscape), fixes the case, and drops any result showing "(mancante)". Store keeps new texts in
 * the report's text area, span table and correction string. A verb escape can ask for an auxiliary
 * pass, after which Run starts the list again with m_verb.active set. Overflow in any Text or
 * report area sets the report's overflow flag.
 */
#include "GramitTemplates.h"

#include <cstring>
#include <string>
#include <string_view>

#include "GramitAgreement.h"
#include "GramitArticles.h"
#include "GramitConjugation.h"
#include "GramitLookup.h"
#include "GramitMorphology.h"
#include "GramitRules.h"
#include "GramitState.h"

namespace {

constexpr size_t kRoom = kGramitPhraseBufferSize;

// A NUL-ended text of at most kRoom - 1 bytes; what passes it sets overflow.
struct Text {
    char p[kRoom] = {};
    size_t len = 0;
    bool overflow = false;

    // Text that does not fit is cut so one byte remains for the NUL: with len = kRoom - 3 and n =
    // 5, only 2 bytes go in.
    void Add(const char* s, size_t n)
    {
        if (len + n >= kRoom) {
            overflow = true;
            n = kRoom - 1 - len;
        }
        std::memcpy(p + len, s, n);
        len += n;
        p[len] = 0;
    }
    void Add(const char* s) { Add(s, std::strlen(s)); }
    void Put(char c) { Add(&c, 1); }
    void Set(const char* s)
    {
        len = 0;
        p[0] = 0;
        Add(s);
    }
    void Cut(size_t n)
    {
        if (n < len) {
            len = n;
            p[len] = 0;
        }
    }
};

bool IsUpper(BYTE c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(BYTE c) { return c >= 'a' && c <= 'z'; }
bool IsDigit(BYTE c) { return c >= '0' && c <= '9'; }
char Upper(BYTE c) { return static_cast<char>(IsLower(c) ? c - 32 : c); }
char Lower(BYTE c) { return static_cast<char>(IsUpper(c) ? c + 32 : c); }

// The capital vowel of à è é ì ò ù, or 0.
char CapitalOfAccented(BYTE c)
{
    switch (c) {
    case 0xE0: return 'A';
    case 0xE8: case 0xE9: return 'E';
    case 0xEC: return 'I';
    case 0xF2: return 'O';
    case 0xF9: return 'U';
    default: return 0;
    }
}

// Each accented vowel from position from on becomes its capital and an
// apostrophe (only the one at from when once).
void CapitalAccents(Text& t, size_t from, bool once)
{
    // Builds a copy because each converted vowel grows to two bytes: è vero from 0 gives E' vero.
    Text out;
    out.Add(t.p, from);
    for (size_t i = from; i < t.len; ++i) {
        const char cap = (!once || i == from) ? CapitalOfAccented(static_cast<BYTE>(t.p[i])) : 0;
        if (cap) {
            out.Put(cap);
            out.Put('\'');
        } else {
            out.Put(t.p[i]);
        }
    }
    t = out;
}

const BYTE* Attr(int n) { return GramitItemExists(n) ? GramitWordAttr(static_cast<short>(n)) : nullptr; }

std::string_view Lemma(const BYTE* attr) { return reinterpret_cast<const char*>(attr + 10); }

// The string after the lemma of a verb record (its attached pronouns).
const char* AfterLemma(const BYTE* attr)
{
    const char* lemma = reinterpret_cast<const char*>(attr + 10);
    return lemma + std::strlen(lemma) + 1;
}

// The second of the two strings from byte 4 of an articulated preposition.
const char* SecondString(const BYTE* attr)
{
    const char* first = reinterpret_cast<const char*>(attr + 4);
    return first + std::strlen(first) + 1;
}

std::string_view LowerText(int n) { return GramitItemExists(n) ? GramitWordText(static_cast<short>(n)) : ""; }

// An item number after the escape at s[at] (at its first character after
// the escape on entry; moved past it): the entry first + n.
int ItemNumber(const char* s, size_t& at, int first, int last)
{
    // A '0' gives the last entry. Two digits give first + value - 1, so "12" gives first + 11; one
    // digit gives first + digit - 1, so "3" gives first + 2. With no digit the result is first
    // itself. A leading '-' counts the same distance back from first.
    bool negative = false;
    if (s[at] == '-') {
        negative = true;
        ++at;
    }
    int n = 0;
    if (IsDigit(static_cast<BYTE>(s[at]))) {
        if (s[at] == '0') {
            n = last - first;
            ++at;
        } else if (IsDigit(static_cast<BYTE>(s[at + 1]))) {
            n = 10 * (s[at] - '0') + (s[at + 1] - '0') - 1;
            at += 2;
        } else {
            n = s[at] - '1';
            ++at;
        }
    }
    return first + (negative ? -n : n);
}

// The word argument: the longest run of letters from s[at] (at moved past).
std::string WordArgument(const char* s, size_t& at)
{
    const size_t from = at;
    while (s[at] && g_aCharClass[static_cast<BYTE>(s[at])] != 255) ++at;
    return std::string(s + from, at - from);
}

bool Known(const std::string& word)
{
    char copy[32];
    // Words of 32 bytes or more are not looked up and count as unknown.
    if (word.empty() || word.size() >= sizeof copy) return false;
    std::memcpy(copy, word.c_str(), word.size() + 1);
    return GramitAnalyseWord(copy) != kGramitNotFound;
}

// The verb escapes' state over one report.
struct VerbPass {
    bool active = false;       // the auxiliary pass
    bool wanted = false;       // a verb escape asks for it
    std::string extra;         // an extra alternative
};

class Expander {
public:
    explicit Expander(GramitReport& r) : m_r(r) {}
    void Run();

private:
    // Expands one alternative into out; false when it is dropped.
    bool Alternative(const char* alt, Text& out);
    void Escape(const char* s, size_t& at, Text& out, bool& stop);
    void VerbEscape(char escape, int k, const std::string& verb, Text& out);
    void Store(const Text& alt);

    GramitReport& m_r;
    VerbPass m_verb;
};

void Expander::VerbEscape(char escape, int k, const std::string& verb, Text& out)
{
    const BYTE* rec = Attr(k);
    if (!rec || rec[0] != 5) return;
    // ':' and ';' allow an auxiliary change; '/', '=' and ';' look for an object pronoun two words
    // back; '=' adds a reflexive form. '+' does none of these.
    const bool auxOn = escape == ':' || escape == ';';
    const bool pronounOn = escape == '/' || escape == '=' || escape == ';';
    const bool reflexive = escape == '=';

    int tense = rec[8];
    // A 'C' record stores its tense one above the one GramitVerbForm takes, except for avere
    // records with bit 0x10 set.
    if (rec[6] == 'C' && rec[8] != 0 && !(verb == "avere" && (rec[5] & 0x10))) tense = rec[8] - 1;
    int auxItem = -1, pronoun = -1;
    // A 'V' record takes its auxiliary from the nearest earlier class-5 record marked 'C', and
    // looks for its pronoun two words before that auxiliary.
    if (rec[6] == 'V') {
        for (int j = k - 1; j >= 0; --j) {
            const BYTE* a = Attr(j);
            if (a && a[0] == 5 && a[6] == 'C') {
                auxItem = j;
                break;
            }
        }
        if (auxItem >= 2) {
            const BYTE* p = Attr(auxItem - 2);
            if (p && p[0] == 8 && p[5] == 'r') pronoun = auxItem - 2;
        }
    } else if (pronounOn && k >= 2) {
        const BYTE* p = Attr(k - 2);
        if (p && p[0] == 8 && p[5] == 'r') pronoun = k - 2;
    }
    const BYTE* aux = auxItem >= 0 ? Attr(auxItem) : nullptr;
    // The correction will start at the pronoun, so the pronoun's capitals decide the case.
    if (pronoun >= 0) m_r.capitalClass = GramitTextCapitalClass(GramitItemText(pronoun));

    const int mood = rec[7];
    char form[kRoom] = {};
    if (verb.size() >= 32 || !GramitVerbForm(verb.c_str(), form, mood, tense, rec[2] - '0')) return;
    const BYTE verbLetter = g_cAuxiliary;
    const int person = (aux ? aux[2] : rec[2]) - '0';
    // letter is 'e' when bit 0x10 is set on the verb or its auxiliary, the auxiliary's own letter
    // when no change was asked, and g_cAuxiliary otherwise.
    BYTE letter = verbLetter;
    if ((rec[5] & 0x10) || (aux && (aux[5] & 0x10))) letter = 'e';
    else if (!auxOn && aux) letter = aux[3];

    Text f;
    f.Add(form);
    // A participle whose auxiliary is not 'a' keeps the written word's o/a ending and follows the
    // person for number. Written andata with person 6 gives andate; andati with person 3 gives
    // andato.
    if (mood == 'P' && tense == 1 && letter != 'a' && f.len) {
        const std::string_view text = GramitItemText(k);
        const char c = text.empty() ? 0 : text.back();
        char last = c;
        if ((c == 'o' || c == 'a') && person > 3) last = c == 'o' ? 'i' : 'e';
        else if ((c == 'i' || c == 'e') && person < 4) last = c == 'i' ? 'o' : 'a';
        if (last) f.p[f.len - 1] = last;
    }
    Text reflexivePronoun;
    // An infinitive takes si in place of its last letter (lavare becomes lavarsi). Other moods get
    // a pronoun before the verb by person: 1 mi, 2 ti, 3 or 6 si, 4 ci, 5 vi.
    if (reflexive) {
        if (mood == 'F') {
            f.Cut(f.len ? f.len - 1 : 0);
            f.Add("si");
        } else {
            char r = 'm';
            if (person == 2) r = 't';
            else if (person == 3 || person == 6) r = 's';
            else if (person == 4) r = 'c';
            else if (person == 5) r = 'v';
            reflexivePronoun.Put(r);
            reflexivePronoun.Add("i ");
        }
    }
    // An 'S' record keeps its attached pronouns. An infinitive loses its last letter, or two
    // letters when 'r' stands third from the end (porre becomes por); then the stored pronoun text
    // follows.
    if (rec[9] == 'S' && (mood == 'F' || mood == 'P' || mood == 'M' || mood == 'G')) {
        if (mood == 'F' && f.len) f.Cut(f.len >= 3 && f.p[f.len - 3] == 'r' ? f.len - 2 : f.len - 1);
        f.Add(AfterLemma(rec));
    }

    // The auxiliary pass: the auxiliary changes, a pronoun was taken in, or
    // the pass runs already.
    if (aux) {
        // The auxiliary never switches when either letter is 't', nor when the auxiliary has bit
        // 0x10 set and the wanted letter is 'e'.
        const bool change = auxOn && aux[3] != verbLetter && aux[3] != 't' && verbLetter != 't' &&
                            !((aux[5] & 0x10) && verbLetter == 'e');
        if (change || pronoun >= 0 || m_verb.active) m_verb.wanted = true;
    }
    out.Add(reflexivePronoun.p);
    // In the auxiliary pass, the avere or essere form, with the auxiliary's mood and tense, comes
    // before the verb. If the auxiliary sits two items before the verb, the start moves to it;
    // otherwise "[...]" stands for the words between.
    if (m_verb.active && aux) {
        char auxForm[kRoom] = {};
        const int auxTense = aux[8] > 0 ? aux[8] - 1 : 0;
        if (GramitVerbForm(letter == 'a' ? "avere" : "essere", auxForm, aux[7], auxTense, person)) {
            out.Add(auxForm);
            if (auxItem == k - 2) {
                out.Put(' ');
                m_r.start = GramitWordPosition(static_cast<short>(auxItem));
            } else {
                out.Add("[...]");
            }
        }
        m_r.capitalClass = GramitTextCapitalClass(GramitItemText(pronoun >= 0 ? auxItem - 2 : auxItem));
    }
    out.Add(f.p);
    // Set last, so a pronoun's start wins over the auxiliary's.
    if (pronoun >= 0) m_r.start = GramitWordPosition(static_cast<short>(pronoun));

    // The tu form of a first-conjugation verb: also the subjunctive.
    const std::string_view lemma = Lemma(rec);
    if (mood == 'I' && tense == 0 && rec[2] == '2' && lemma.size() >= 3 && lemma[lemma.size() - 3] == 'a') {
        char other[kRoom] = {};
        if (GramitVerbForm(verb.c_str(), other, 'C', 0, 2) && std::strcmp(other, form) != 0) m_verb.extra = other;
    }
}

void Expander::Escape(const char* s, size_t& at, Text& out, bool& stop)
{
    const BYTE e = static_cast<BYTE>(s[at]);
    const int first = m_r.first, last = m_r.last;
    ++at;
    switch (e) {
    case '$': {
        const int k = ItemNumber(s, at, first, last);
        std::string word = WordArgument(s, at);
        char buffer[kRoom] = {};
        std::memcpy(buffer, word.c_str(), word.size() < kRoom ? word.size() : kRoom - 1);
        int token = -1;
        // The last token whose record is k wins; without one, the word argument is written as
        // given.
        for (int t = 0; t <= g_nLastToken && t < kGramitSentenceWords; ++t)
            if (g_aTokenRecord[t] == k) token = t;
        if (token >= 0 && GramitItemExists(k)) {
            (void)GramitInflectWord(static_cast<short>(token), 0, 6, 0, buffer);
            if (token == g_nLastToken && std::strlen(buffer) < 32) (void)GramitInflectToAgree(buffer, Attr(k));
        }
        out.Add(buffer);
        break;
    }
    case '%': {
        const int k = ItemNumber(s, at, first, last);
        std::string suffix;
        while (s[at] && (g_aCharClass[static_cast<BYTE>(s[at])] != 255 || s[at] == '\'')) suffix += s[at++];
        const std::string_view text = LowerText(k);
        if (!GramitItemExists(k)) break;
        // The suffix's last letter becomes the item's last letter, and a resulting "ii" ends in a
        // single i: suffix "ri" with a text ending in a gives "ra".
        if (!suffix.empty() && !text.empty()) suffix.back() = text.back();
        if (suffix.size() >= 2 && suffix.compare(suffix.size() - 2, 2, "ii") == 0) suffix.pop_back();
        out.Add(suffix.c_str());
        break;
    }
    case '&': {
        const int k = ItemNumber(s, at, first, last);
        const BYTE* a = Attr(k);
        // A preposition record with byte 3 'a' gives its second string. When that string is empty,
        // or for any other item, the byte written before the escape is removed. For other items,
        // the rest of the alternative is also dropped.
        if (a && a[0] == 2 && a[3] == 'a') {
            const char* second = SecondString(a);
            if (*second) out.Add(second);
            else out.Cut(out.len ? out.len - 1 : 0);
        } else {
            out.Cut(out.len ? out.len - 1 : 0);
            stop = true;
        }
        break;
    }
    case '*': {
        const int k = ItemNumber(s, at, first, last);
        const BYTE* a = Attr(k);
        if (!a) break;
        char article[64] = {};
        const std::string text(LowerText(k));
        (void)GramitDefiniteArticle(a[2], text.c_str(), article);
        if (!*article) break;
        out.Add(article);
        // No space is added after an elided article such as l'.
        if (article[std::strlen(article) - 1] != '\'') out.Put(' ');
        break;
    }
    case '+': case '/': case '=': case ':': case ';': {
        const int k = ItemNumber(s, at, first, last);
        const std::string verb = WordArgument(s, at);
        VerbEscape(static_cast<char>(e), k, verb, out);
        break;
    }
    case '@': {
        const int k = ItemNumber(s, at, first, last);
        const BYTE* a = Attr(k);
        if (!a || a[0] != 5) break;
        const std::string lemma(Lemma(a));
        char gerund[kRoom] = {};
        if (lemma.size() >= 32 || !GramitVerbForm(lemma.c_str(), gerund, 'G', 0, 1)) break;
        // The pronouns stored after the lemma go before all output so far, split into two parts: a
        // 4-byte string after 2 bytes, a 5-byte string after 3.
        if (a[9] != 'N') {
            std::string pronouns = AfterLemma(a);
            if (pronouns.size() == 4) pronouns.insert(2, " ");
            else if (pronouns.size() == 5) pronouns.insert(3, " ");
            if (!pronouns.empty()) {
                Text t;
                t.Add(pronouns.c_str());
                t.Put(' ');
                t.Add(out.p);
                out = t;
            }
        }
        out.Add(gerund);
        break;
    }
    case '_': {
        // The byte after '_' must be C, P or S in either case; any other byte is skipped with no
        // output.
        const char kind = Upper(static_cast<BYTE>(s[at]));
        if (kind != 'C' && kind != 'P' && kind != 'S') {
            if (s[at]) ++at;
            break;
        }
        ++at;
        const int k = ItemNumber(s, at, first, last);
        int second = -1;
        if (kind == 'C' && s[at]) {
            ++at;
            second = ItemNumber(s, at, first, last);
        }
        const BYTE* a = Attr(k);
        if (!a || a[0] != 5) break;
        const std::string lemma(Lemma(a));
        int mood = 'C', tense = 0, person = 3;
        // C builds the mood-'C' form in person 3, or in person 6 when the second item is a noun,
        // adjective or pronoun with number bits 4. P and S keep the verb's own mood and tense, in
        // person 6 and person 3 respectively.
        if (kind == 'C') {
            const BYTE* b = Attr(second);
            if (b && (b[0] == 3 || b[0] == 4 || b[0] == 8) && (b[2] & 0x0C) == 4) person = 6;
        } else {
            mood = a[7];
            tense = a[6] == 'C' && a[8] > 0 ? a[8] - 1 : a[8];
            person = kind == 'P' ? 6 : 3;
        }
        char form[kRoom] = {};
        if (lemma.size() < 32 && GramitVerbForm(lemma.c_str(), form, mood, tense, person)) out.Add(form);
        break;
    }
    case 0x85: {
        const int k = ItemNumber(s, at, first, last);
        std::string text(LowerText(k));
        if (text.empty()) break;
        // Tries the last letter as e, then o, then a, and writes the first form the analysis
        // knows; if none is known, nothing is written.
        for (char v : {'e', 'o', 'a'}) {
            text.back() = v;
            if (Known(text)) {
                out.Add(text.c_str());
                break;
            }
        }
        break;
    }
    case 0xA3: {
        // When the window spans more than one item, their texts are joined with no separator.
        // Otherwise, as the last escape of an alternative, this removes a trailing space.
        if (g_nWindowFirst < g_nWindowLast) {
            for (int n = g_nWindowFirst; n <= g_nWindowLast && GramitItemExists(n); ++n) out.Add(GramitItemText(n));
        } else if (!s[at] && out.len && out.p[out.len - 1] == ' ') {
            out.Cut(out.len - 1);
        }
        break;
    }
    case 0xA7: {
        const int k = ItemNumber(s, at, first, last);
        const std::string preposition = WordArgument(s, at);
        const BYTE* a = Attr(k);
        if (!a || preposition.empty() || preposition.size() >= 32) break;
        char joined[64] = {};
        const std::string lower(LowerText(k));
        // The preposition joins according to the item's class. A preposition with byte 3 's'
        // stands alone, and another joins with its second string. An article joins with its
        // lowered text, and a noun or adjective with its definite article. A pronoun gets the bare
        // preposition.
        switch (a[0]) {
        case 2:
            if (a[3] == 's') out.Add(preposition.c_str());
            else if (GramitArticulatedPreposition(preposition.c_str(), SecondString(a), joined)) out.Add(joined);
            break;
        case 1: {
            std::string p = preposition;
            for (char& c : p) c = Lower(static_cast<BYTE>(c));
            if (lower.size() < 32 && GramitArticulatedPreposition(p.c_str(), lower.c_str(), joined)) out.Add(joined);
            break;
        }
        case 3: case 4: {
            char article[64] = {};
            (void)GramitDefiniteArticle(a[2], lower.c_str(), article);
            if (GramitArticulatedPreposition(preposition.c_str(), article, joined)) out.Add(joined);
            break;
        }
        case 8: out.Add(preposition.c_str()); break;
        default: break;
        }
        break;
    }
    case 0xE7: {
        const int k = ItemNumber(s, at, first, last);
        const std::string text = GramitItemText(k);
        // Drops the last six letters and ends the stem with the text's last letter v. After h, v
        // replaces the h when it is a or o, and follows it otherwise. When stem + e reads as a
        // plain adjective, e is added for a or o and i otherwise. After c or g, e becomes he. In
        // every other case v is added.
        if (text.size() < 7) break;
        std::string stem = text.substr(0, text.size() - 6);
        const char sLetter = stem.back(), v = text.back();
        if (sLetter == 'h') {
            if (v == 'a' || v == 'o') stem.back() = v;
            else stem += v;
        } else {
            std::string adjective = stem + 'e';
            char copy[32] = {};
            bool plainAdjective = false;
            if (adjective.size() < sizeof copy) {
                std::memcpy(copy, adjective.c_str(), adjective.size());
                for (char& c : copy) c = Lower(static_cast<BYTE>(c));
                plainAdjective = GramitAnalyseWord(copy) != kGramitNotFound && (g_aWordAnalysis[0] & 0xE0) == 0x80 &&
                                 !(g_aWordAnalysis[1] & 0x10) && g_nReadingHint == 0;
            }
            if (plainAdjective) stem += (v == 'a' || v == 'o') ? 'e' : 'i';
            else if ((sLetter == 'c' || sLetter == 'g') && v == 'e') stem += "he";
            else stem += v;
        }
        out.Add(stem.c_str());
        break;
    }
    default: break;
    }
}

bool Expander::Alternative(const char* input, Text& out)
{
    const char* alt = input;
    // <text> is a condition: the alternative is kept only when text matches g_szErrorCopy,
    // comparing ASCII letters without case, and expansion starts after '>'. An unclosed condition
    // leaves nothing to expand.
    if (alt[0] == '<') {
        const char* close = std::strchr(alt, '>');
        const size_t n = close ? static_cast<size_t>(close - alt - 1) : std::strlen(alt + 1);
        const char* error = g_szErrorCopy;
        if (n != std::strlen(error)) return false;
        for (size_t i = 0; i < n; ++i)
            if (Lower(static_cast<BYTE>(alt[1 + i])) != Lower(static_cast<BYTE>(error[i]))) return false;
        alt = close ? close + 1 : alt + 1 + n;
    }
    bool stop = false;
    for (size_t at = 0; alt[at] && !stop;) {
        const BYTE c = static_cast<BYTE>(alt[at]);
        const BYTE next = static_cast<BYTE>(alt[at + 1]);
        bool escape = false;
        switch (c) {
        case '$': case '&': case '*': case '+': case '/': case '=': case '@': case '_':
        case 0x85: case 0xA3: case 0xA7: case 0xE7:
            escape = true;
            break;
        // '%' is an escape only before '-', a digit or a letter, and ':' or ';' only before a
        // lowercase letter, so a colon followed by a space is copied as written.
        case '%': escape = next == '-' || IsDigit(next) || IsLower(next) || IsUpper(next); break;
        case ':': case ';': escape = IsLower(next); break;
        default: break;
        }
        if (escape) {
            Escape(alt, at, out, stop);
        } else {
            out.Put(static_cast<char>(c));
            ++at;
        }
    }

    // g_bNoCaseAdjust skips the case fix for one alternative and is cleared here.
    if (g_bNoCaseAdjust) {
        g_bNoCaseAdjust = 0;
    } else if (m_r.capitalClass == 1 && out.len) {
        const size_t f = out.p[0] == ' ' ? 1 : 0;
        if (f < out.len) {
            out.p[f] = Upper(static_cast<BYTE>(out.p[f]));
            for (size_t i = f + 1; i < out.len; ++i) {
                const BYTE c = static_cast<BYTE>(out.p[i]);
                const bool keep = IsUpper(c) && !IsUpper(static_cast<BYTE>(out.p[i + 1])) &&
                                  !IsUpper(static_cast<BYTE>(out.p[i - 1]));
                if (!keep) out.p[i] = Lower(c);
            }
            CapitalAccents(out, f, true);
        }
    } else if (m_r.capitalClass == 2) {
        for (size_t i = 0; i < out.len; ++i) out.p[i] = Upper(static_cast<BYTE>(out.p[i]));
        CapitalAccents(out, 0, false);
    }
    // A leading '#' or byte 0xB0 replaces the whole alternative with the error copy. With '#' the
    // copy is capitalised, with accents turned into capital plus apostrophe; with 0xB0 it is
    // lowered, and capitalised only for class 1.
    if (out.p[0] == '#') {
        out.Set(g_szErrorCopy);
        if (out.len) out.p[0] = Upper(static_cast<BYTE>(out.p[0]));
        CapitalAccents(out, 0, false);
    } else if (static_cast<BYTE>(out.p[0]) == 0xB0) {
        out.Set(g_szErrorCopy);
        for (size_t i = 0; i < out.len; ++i) out.p[i] = Lower(static_cast<BYTE>(out.p[i]));
        if (m_r.capitalClass == 1 && out.len) out.p[0] = Upper(static_cast<BYTE>(out.p[0]));
    }
    if (out.overflow) m_r.overflow = true;
    return !std::strstr(out.p, "(mancante)");
}

void Expander::Store(const Text& alt)
{
    // Stored once.
    for (DWORD s = 0; s < m_r.spanCount; ++s) {
        const BYTE* span = m_r.spans + s * 8;
        // Each earlier span's offset, less 700 and textBase, points at its stored text in texts.
        const DWORD at = (DWORD{span[4]} | DWORD{span[5]} << 8 | DWORD{span[6]} << 16) - 700 - m_r.textBase;
        if (std::strcmp(reinterpret_cast<const char*>(m_r.texts + at), alt.p) == 0) return;
    }
    const size_t correction = std::strlen(m_r.correction);
    // The correction needs alt.len plus five bytes: " \x02[", "]," and the NUL.
    if (m_r.textUsed + alt.len + 1 > m_r.textRoom || (m_r.spanCount + 1) * 8 > m_r.spanRoom ||
        correction + alt.len + 5 >= kRoom) {
        m_r.overflow = true;
        return;
    }
    std::memcpy(m_r.texts + m_r.textUsed, alt.p, alt.len + 1);
    BYTE* span = m_r.spans + m_r.spanCount * 8;
    const DWORD offset = 700 + m_r.textBase + m_r.textUsed;
    // A span is 8 little-endian bytes: start (2), length (2) and text offset (4), with the offset
    // counted from 700 + textBase.
    span[0] = static_cast<BYTE>(m_r.start);
    span[1] = static_cast<BYTE>(m_r.start >> 8);
    span[2] = static_cast<BYTE>(m_r.length);
    span[3] = static_cast<BYTE>(m_r.length >> 8);
    for (int i = 0; i < 4; ++i) span[4 + i] = static_cast<BYTE>(offset >> (8 * i));
    m_r.textUsed += static_cast<DWORD>(alt.len + 1);
    ++m_r.spanCount;
    char* c = m_r.correction + correction;
    std::memcpy(c, " \x02[", 3);
    std::memcpy(c + 3, alt.p, alt.len);
    std::memcpy(c + 3 + alt.len, "],", 3);
}

void Expander::Run()
{
    // Brace references: {N} entry first - 1 + N, {&} g_nFirstMatch, {£} or
    // {Æ} g_nReportCursor; an entry that does not exist gives nothing.
    Text list;
    const char* t = g_szTemplates;
    for (size_t at = 0; t[at];) {
        if (t[at] != '{') {
            list.Put(t[at++]);
            continue;
        }
        ++at;
        int item;
        const BYTE c = static_cast<BYTE>(t[at]);
        if (c == 0xA3 || c == 0xC6) {
            item = g_nReportCursor;
            ++at;
        } else if (c == '&') {
            item = g_nFirstMatch;
            ++at;
        } else {
            int n = 0;
            while (IsDigit(static_cast<BYTE>(t[at])) && n < 10000) n = 10 * n + (t[at++] - '0');
            while (IsDigit(static_cast<BYTE>(t[at]))) ++at;
            item = m_r.first - 1 + n;
        }
        if (t[at]) ++at;  // the closing brace
        list.Add(GramitItemText(item));
    }
    if (list.overflow) m_r.overflow = true;

    for (int pass = 0; pass < 2; ++pass) {
        bool restart = false;
        const char* at = list.p;
        while (*at && *at != ']') {
            const char* end = at;
            while (*end && *end != '|' && *end != ']') ++end;
            Text alt;
            alt.Add(at, static_cast<size_t>(end - at));
            at = *end == '|' ? end + 1 : end;

            Text out;
            m_verb.wanted = false;
            m_verb.extra.clear();
            const bool kept = Alternative(alt.p, out);
            // The first request for the auxiliary pass, even from an alternative that is then
            // dropped, stops this pass and starts the list again with m_verb.active set.
            // Alternatives already stored stay, and an identical text is not stored twice. A
            // second pass never restarts, so at most two passes run.
            if (m_verb.wanted && !m_verb.active) {
                m_verb.active = true;
                restart = true;
                break;
            }
            if (!kept) continue;
            Store(out);
            // The extra subjunctive form is stored as well, unless it shows "(mancante)".
            if (!m_verb.extra.empty()) {
                Text extra;
                extra.Add(m_verb.extra.c_str());
                if (!std::strstr(extra.p, "(mancante)")) Store(extra);
            }
        }
        if (!restart) break;
    }
}

}  // namespace

bool GramitItemExists(int n) { return g_pWordTable && n >= 0 && n < g_nWordTableCount; }

const char* GramitItemText(int n) { return GramitItemExists(n) ? GramitWordWritten(static_cast<short>(n)) : ""; }

// Returns 0 without a first capital, 2 when the first two letters are capitals (ONU), and 1
// otherwise (Roma, or a single A).
int GramitTextCapitalClass(const char* text)
{
    if (!IsUpper(static_cast<BYTE>(text[0]))) return 0;
    return IsUpper(static_cast<BYTE>(text[1])) ? 2 : 1;
}

void GramitExpandTemplates(GramitReport& report)
{
    Expander(report).Run();
}
