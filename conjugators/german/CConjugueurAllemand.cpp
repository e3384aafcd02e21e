/*
 * Conjugates a German verb for one flat tense, an index into kTemps where 0, 1, 6, 7 and 14 are
 * the simple tenses and the rest are built from an auxiliary and a participle or infinitive.
 * Conjugue first analyses the verb: it strips a leading "sich ", splits off a separable particle
 * (SepareParticule), marks an inseparable prefix, and chooses the auxiliary, the class (Classe)
 * and the participles (Participes), caching that analysis per verb and choices in m_analyses. It
 * then builds each person. Simple tenses go through ConstruitFormes, which for each variant fills
 * the member stem m_strRadical and ending m_strTerminaison from PrepareForme and a class handler,
 * applies the ss rule and assembles the elements; compound tenses go through ElementsComposes.
 * Class handlers edit the shared stem and ending in place, so code that borrows a handler for
 * another tense (Participes, FormeReguliere) saves and restores them together with m_nIndexTemps.
 */
#include "CConjugueurAllemand.h"

#include <cstring>
#include <string>

#include "AllemandListes.h"
#include "ConjuFormesFlechies.h"
#include "ConjuTexte.h"

namespace {

// Mode names; kDebutsModes gives each mode's first flat tense in kTemps: Indikativ 0–5, Konjunktiv
// 6–11, Konditional 12–13, Imperativ 14, Infinitiv 15–16, Partizip 17–18.
const char* const kModes[] = {"Indikativ", "Konjunktiv", "Konditional", "Imperativ", "Infinitiv", "Partizip"};
const int kDebutsModes[] = {0, 6, 12, 14, 15, 17};
// Tense names by flat tense index, the index that m_nIndexTemps and every f in this file hold; the
// Imperativ's only tense is the unnamed "-" at 14.
const char* const kTemps[] = {
    "Präsens", "Präteritum", "Perfekt", "Plusquamperfekt", "Futur I", "Futur II",
    "Präsens", "Präteritum", "Perfekt", "Plusquamperfekt", "Futur I", "Futur II",
    "Konditional I", "Konditional II", "-", "Präsens", "Perfekt", "Präsens", "Perfekt",
};
// The caller's modes end with Partizip, then Infinitiv.
const int kModesInternes[] = {0, 1, 2, 3, 5, 4};
// Rows by flat tense in the caller's order: the Partizip's tenses 17 and 18 come before the
// Infinitiv's 15 and 16, each row carrying the internal mode (5 or 4) and the caller's mode (4 or
// 5), the two numbers kModesInternes maps between.
const ConjuLigneExterne kOrdreExterne[] = {
    {0, 0, 0},  {1, 0, 0},  {2, 0, 0},  {3, 0, 0},  {4, 0, 0},  {5, 0, 0},  {6, 1, 1},
    {7, 1, 1},  {8, 1, 1},  {9, 1, 1},  {10, 1, 1}, {11, 1, 1}, {12, 2, 2}, {13, 2, 2},
    {14, 3, 3}, {17, 5, 4}, {18, 5, 4}, {15, 4, 5}, {16, 4, 5},
};
const char* const kVoix[] = {"?", "?", "?"};
const char* const kAuxiliaires[] = {"haben", "sein"};

// n in decimal at texte, which has room for 12 characters.
void Nombre(char* texte, int n)
{
    char chiffres[12];
    int k = 0;
    // The magnitude is taken in unsigned arithmetic, so the most negative int, whose negation
    // overflows an int, still gives its digits.
    unsigned int u = n < 0 ? 0u - static_cast<unsigned int>(n) : static_cast<unsigned int>(n);
    // Digits come out least significant first, and the do-while gives "0" for n = 0; they are
    // copied back reversed below, so 305 is stored as '5', '0', '3' and written "305".
    do {
        chiffres[k++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u);
    // At most a sign and ten digits plus the terminator, so the 12 characters suffice for any int.
    if (n < 0) *texte++ = '-';
    while (k) *texte++ = chiffres[--k];
    *texte = '\0';
}

// Rows of the tables by flat tense of the simple tenses: 0, 1, 6, 7, 14.
int LigneSimple(int f)
{
    // Row of kTerminaisons, kSein, kHaben and kWerden for a simple flat tense: Präsens,
    // Präteritum, Konjunktiv I, Konjunktiv II, Imperativ; -1 for any other tense, which every
    // caller checks before indexing.
    switch (f) {
    case 0: return 0;
    case 1: return 1;
    case 6: return 2;
    case 7: return 3;
    case 14: return 4;
    default: return -1;
    }
}

// Weak endings by row (LigneSimple) and person, ich to sie: the Präteritum and Konjunktiv II rows
// carry the weak t, and the Imperativ row is empty for ich and er, which have no imperative.
const char* const kTerminaisons[5][6] = {
    {"e", "st", "t", "en", "t", "en"},
    {"te", "test", "te", "ten", "tet", "ten"},
    {"e", "est", "e", "en", "et", "en"},
    {"te", "test", "te", "ten", "tet", "ten"},
    {"", "e", "", "en", "t", "en"},
};
// Whole forms of sein, haben and werden by the same rows: classes 1 to 3 write them as the stem
// with an empty ending, and ElementsComposes takes the auxiliaries of the compound tenses from
// them.
const char* const kSein[5][6] = {
    {"bin", "bist", "ist", "sind", "seid", "sind"},
    {"war", "warst", "war", "waren", "wart", "waren"},
    {"sei", "seist", "sei", "seien", "seiet", "seien"},
    {"wäre", "wärest", "wäre", "wären", "wäret", "wären"},
    {"", "sei", "", "seien", "seid", "seien"},
};
const char* const kHaben[5][6] = {
    {"habe", "hast", "hat", "haben", "habt", "haben"},
    {"hatte", "hattest", "hatte", "hatten", "hattet", "hatten"},
    {"habe", "habest", "habe", "haben", "habet", "haben"},
    {"hätte", "hättest", "hätte", "hätten", "hättet", "hätten"},
    {"", "habe", "", "haben", "habt", "haben"},
};
const char* const kWerden[5][6] = {
    {"werde", "wirst", "wird", "werden", "werdet", "werden"},
    {"wurde", "wurdest", "wurde", "wurden", "wurdet", "wurden"},
    {"werde", "werdest", "werde", "werden", "werdet", "werden"},
    {"würde", "würdest", "würde", "würden", "würdet", "würden"},
    {"", "werde", "", "werden", "werdet", "werden"},
};

// Subject pronouns by person; kSujetsEsSie gives only er's "es" and sie's "sie", and in the
// Imperativ only wir and Sie take a pronoun, written after the verb.
const char* const kPronoms[] = {"ich", "du", "er/sie/es", "wir", "ihr", "sie/Sie"};
const char* const kSujetsEsSie[] = {"", "", "es", "", "", "sie"};
const char* const kPronomsImperatifs[] = {"", "", "", "wir", "", "Sie"};
const char* const kReflechis[] = {"mich", "dich", "sich", "uns", "euch", "sich"};
const char* const kReflechisDatif[] = {"mir", "dir", "sich", "uns", "euch", "sich"};
const char* const kReciproques[] = {"...", "...", "...", "uns", "euch", "sich"};

// Whole verbs of class 10 whose Konjunktiv II takes "a".
const char* const kClasse10A[] = {"senden", "absenden", "anwenden", "versenden", "wenden", "zurücksenden", "zuwenden"};

// The n characters at a and b are equal under the fold.
bool EgauxSur(const char* a, const char* b, int n)
{
    // Compares byte by byte after the fold; the caller must make sure that n characters can be
    // read at both a and b.
    for (int i = 0; i < n; ++i)
        if (ConjuMinuscule(a[i]) != ConjuMinuscule(b[i])) return false;
    return true;
}

// A zero byte in s folds to none of x's characters: it ends the match as
// it ends a C string.
bool Finit(const CString& s, const char* x)
{
    const int n = static_cast<int>(std::strlen(x));
    // An x longer than s fails on the length test before any comparison; an empty x has n = 0 and
    // always matches.
    return s.GetLength() >= n && EgauxSur(s.c_str() + s.GetLength() - n, x, n);
}

bool Commence(const CString& s, const char* x)
{
    const int n = static_cast<int>(std::strlen(x));
    // The same test at the start of s: Commence("verlaufen", "ver") holds, and an empty x always
    // does.
    return s.GetLength() >= n && EgauxSur(s.c_str(), x, n);
}

// s with the last length(x) characters that end at the last occurrence of
// x's last character replaced by y when they equal x under the fold.
CString RemplaceSuite(const CString& s, const char* x, const char* y)
{
    const int n = static_cast<int>(std::strlen(x));
    if (n == 0) return s;
    // Only the last occurrence of x's last character is tried: RemplaceSuite("send", "e", "a")
    // finds the e at index 1 and gives "sand", and RemplaceSuite("bieg", "ie", "o") finds the e at
    // 2, matches "ie" from 1 and gives "bog"; when the characters there do not spell x, s comes
    // back unchanged.
    const int b = s.ReverseFind(x[n - 1]);
    const int debut = b - n + 1;
    // No such character, or one too near the start for x to end at it: both leave s as it is.
    if (b < 0 || debut < 0) return s;
    const char* t = s.c_str();
    if (!EgauxSur(t + debut, x, n)) return s;
    std::string r;
    // Exactly the result's length: s without x's n characters, with y's added.
    r.reserve(static_cast<size_t>(s.GetLength() - n) + std::strlen(y));
    r.append(t, static_cast<size_t>(debut));
    r.append(y);
    r.append(t + b + 1, static_cast<size_t>(s.GetLength() - b - 1));
    return CString(std::move(r));
}

// True when s equals one of liste's words as a whole under the fold.
bool Parmi(const CString& s, std::initializer_list<const char*> liste)
{
    for (const char* x : liste)
        if (ConjuEgalSansCasse(s, x)) return true;
    return false;
}

// True when s ends with one of liste's words under the fold.
bool FinitParmi(const CString& s, std::initializer_list<const char*> liste)
{
    for (const char* x : liste)
        if (Finit(s, x)) return true;
    return false;
}

// The character at index i from the end (1 the last); 0 when there is none.
char DepuisFin(const CString& s, int i)
{
    // i counts from 1 at the end: DepuisFin("leben", 3) is 'b', and DepuisFin("ab", 3) is the 0
    // that EstVoyelle rejects.
    return s.GetLength() >= i ? s[s.GetLength() - i] : '\0';
}

bool EstVoyelle(char c)
{
    // The zero test matters: strchr finds a string's terminator, so without it the 0 that
    // DepuisFin returns would count as a vowel.
    return c != '\0' && std::strchr("aeiouyäöüAEIOUYÄÖÜ", c) != nullptr;
}

// A remainder that begins with a vowel begins as a German verb can: not
// with y, nor with two vowels other than aa, au, äu, ei and eu (no verb
// begins with ie, ee or oo).
bool DebutDeVerbe(const CString& reste)
{
    // ResteUnVerbe calls this only for a remainder whose first character is a vowel, so a is one:
    // "eilen" and "aufen" pass, "ieren" and "oolen" fail, and "ordnen" passes because its second
    // letter is no vowel.
    const char a = ConjuMinuscule(reste[0]);
    if (a == 'y') return false;
    if (reste.GetLength() < 2 || !EstVoyelle(reste[1])) return true;
    const char b = ConjuMinuscule(reste[1]);
    return (a == 'a' && (b == 'a' || b == 'u')) || (a == 'ä' && b == 'u') || (a == 'e' && (b == 'i' || b == 'u'));
}

}  // namespace

// The tables the base class works from, handed over by the constructor; langue is the language
// code.
const ConjuTables CConjugueurAllemand::kTables = {
    .langue = "ALL",
    .modes = kModes,
    .debutsModes = kDebutsModes,
    .temps = kTemps,
    .modesInternes = kModesInternes,
    .ordreExterne = kOrdreExterne,
    .voix = kVoix,
    .auxiliaires = kAuxiliaires,
};

CConjugueurAllemand::CConjugueurAllemand() : CConjugueurTables(kTables)
{
    m_bNumerotationExterne = 1;
}

void CConjugueurAllemand::EnumereFormesFlechies(CString verbe, CStringArray* formes)
{
    ConjuEnumereFormesFlechies<CConjugueurAllemand>(verbe, formes);
}

bool CConjugueurAllemand::Conjugable(CString verbe)
{
    // Only the last letter is tested, the same n that Conjugue's grouping needs: "-en" verbs
    // become group 1, other "-n" verbs group 2, and anything else is refused here.
    return !verbe.IsEmpty() && ConjuMinuscule(verbe[verbe.GetLength() - 1]) == 'n';
}

CString CConjugueurAllemand::RemplaceDerniereSuite(const CString& s, const CString& x, const CString& y)
{
    // The CString twin of RemplaceSuite, under the same rule: x must end at the last occurrence of
    // its own last character, and an empty x or any mismatch returns s.
    if (x.IsEmpty()) return s;
    const int b = s.ReverseFind(x[x.GetLength() - 1]);
    const int debut = b - x.GetLength() + 1;
    if (b < 0 || debut < 0 || !ConjuEgalSansCasse(s.Mid(debut, x.GetLength()), x)) return s;
    return s.Left(debut) + y + s.Mid(b + 1);
}

// What is left after a particle is a verb the conjugator knows or can
// build. Its stem has a vowel before the ending -en, -eln, -ern or -n
// (zurren is no zu-rren), and it begins as a German word begins: with a
// consonant group a word opens with (danksagen is no da-nksagen), or with
// a vowel. After a common particle (courante) any such remainder is a verb
// (herumeiern, ausästen, anulken); after a rare one (mal, da, schi) one
// beginning with a vowel is a verb only as a verb of the conjugator's
// vocabulary (ordnen, essen; malochen is no mal-ochen). Either way a
// remainder that begins with an inseparable prefix or a particle is a verb
// only when a verb follows that (anerkennen, mitausstellen; abenteuern is
// no ab-ent-euern). An -ieren verb is one of its list of -ieren verbs
// (abstrahieren is no ab-strahieren), or a native one (no vowel before
// -ieren: einfrieren; after one consonant only zieren, gieren and fieren:
// garnieren is no gar-nieren).
bool CConjugueurAllemand::ResteUnVerbe(const CString& reste, int particules, bool courante)
{
    // fin is the index where the ending begins: "ordnen" gives 4 for "en", "sammeln" first 6 and
    // then 4 for "eln", and "tun", which does not end in "en", gives 2 for its lone n.
    int fin = Finit(reste, "en") ? reste.GetLength() - 2 : reste.GetLength() - 1;
    if (Finit(reste, "eln") || Finit(reste, "ern")) fin = reste.GetLength() - 3;
    // voyelle becomes the index of the first vowel, which must fall before the ending: "rren" (fin
    // 2, no vowel before it) is no verb, so zurren is never split as zu-rren.
    int voyelle = 0;
    while (voyelle < fin && !EstVoyelle(reste[voyelle])) ++voyelle;
    if (voyelle >= fin) return false;
    // An -ieren remainder needs the list, or a native shape: longer than six letters, as "frieren"
    // is, or one of the three six-letter verbs, with its consonants forming an opening group;
    // "nieren" of garnieren fails on length.
    if (Finit(reste, "ieren"))
        return kVerbesIeren.Contient(reste) ||
               (IerenNatif(reste) && (reste.GetLength() > 6 || Parmi(reste, {"zieren", "gieren", "fieren"})) &&
                kAttaques.Contient(reste.Left(voyelle)));
    // A consonant start is settled by its whole run of consonants up to the first vowel:
    // "schreiben" asks kAttaques for "schr".
    if (voyelle > 0) return kAttaques.Contient(reste.Left(voyelle));
    // Only vowel-initial remainders go on from here; the vowel-verb list accepts one at once,
    // whatever particle came before it.
    if (kVerbesVoyelle.Contient(reste)) return true;
    // No verb stacks more than a few particles (zurückübersetzen): the
    // bound keeps a long remainder of particles from branching without end.
    if (particules >= 3) return false;
    // prefixe records that some vowel-initial prefix or particle began the remainder, even when
    // the verb after it failed; that alone denies the shape-only acceptance at the end.
    bool prefixe = false;
    for (const ListeMots* liste : {&kPrefixesInseparables, &kParticulesSeparables})
        for (const char* p : liste->Mots()) {
            const int n = static_cast<int>(std::strlen(p));
            // Only vowel-initial prefixes and particles can begin this remainder, and one that is
            // the whole remainder leaves nothing to test.
            if (!EstVoyelle(p[0]) || !Commence(reste, p) || reste.GetLength() <= n) continue;
            prefixe = true;
            // The recursion counts one more particle; after an inseparable prefix the rest is
            // judged as after a rare particle, after a separable one by that particle's
            // commonness.
            if (ResteUnVerbe(reste.Mid(n), particules + 1, liste == &kParticulesSeparables && ParticuleCourante(p)))
                return true;
        }
    // Without a leading prefix or particle, a common particle accepts any plausible vowel start
    // and a rare one accepts nothing that got this far: "ulken" after "an" passes, "ochen" after
    // "mal" does not.
    return courante && !prefixe && DebutDeVerbe(reste);
}

// The particles that stand before new and rare verbs every day: those an
// adjective particle takes along (ab, an, auf, aus, ein, mit, nach, zu ...),
// those that are inseparable prefixes too (durch, um, über, unter), two of
// them joined (herum, hinein, voran, umher) and one after r (rum, rein).
bool CConjugueurAllemand::ParticuleCourante(const char* particule)
{
    // A simple common particle is one that an adjective particle takes along, or one that is on
    // both the inseparable and the separable lists.
    auto simple = [](const CString& p) {
        return kParticulesImbriquees.Contient(p) || (kPrefixesInseparables.Contient(p) && kParticulesSeparables.Contient(p));
    };
    const CString p(particule);
    if (simple(p)) return true;
    // One after an r is tested without it: "rein" as "ein", "rum" as "um".
    if (p.GetLength() > 1 && ConjuMinuscule(p[0]) == 'r' && simple(p.Mid(1))) return true;
    // Two simple parts joined, each at least two letters long: "herum" is tried as he|rum and
    // her|um, "voran" as vo|ran and vor|an.
    for (int n = 2; n + 1 < p.GetLength(); ++n)
        if (simple(p.Left(n)) && simple(p.Mid(n))) return true;
    return false;
}

// A native verb in -ieren, whose ie is its stem's vowel (no vowel before
// it: schmieren, zieren, fieren): weak with ge (geschmiert, gefiert), where
// a borrowed one takes none (studiert).
bool CConjugueurAllemand::IerenNatif(const CString& verbe)
{
    // No word begins with a doubled letter (ski-zzieren is no split).
    if (!Finit(verbe, "ieren") || (verbe.GetLength() > 6 && verbe[0] == verbe[1])) return false;
    // Every character before the final ieren must be a consonant: "schmieren" passes over s, c, h
    // and m, "studieren" fails at its u, and "ieren" alone has nothing to scan and passes.
    for (int i = 0; i < verbe.GetLength() - 5; ++i)
        if (std::strchr("aeiouyäöüAEIOUYÄÖÜ", verbe[i])) return false;
    return true;
}

// A verb in -eien with a syllable before its ei (prophezeien, kasteien,
// maledeien; benedeien after its prefix) is stressed on the ei: weak and
// without ge. One whose ei is its only vowel (schreien,
// speien, freien), alone, after an inseparable prefix (verschreien) or a
// particle (anschreien), keeps its first syllable stressed.
bool CConjugueurAllemand::EienAccentue(const CString& verbe)
{
    if (!Finit(verbe, "eien")) return false;
    // True when a vowel stands somewhere from debut up to the letter before the final eien.
    auto syllabeAvant = [](const CString& v, int debut) {
        for (int i = debut; i < v.GetLength() - 4; ++i)
            if (std::strchr("aeiouyäöüAEIOUYÄÖÜ", v[i])) return true;
        return false;
    };
    // The first inseparable prefix the verb begins with, in list order, is skipped, so benedeien
    // still has the e of "ned", while verschreien has no vowel in "schr" and is not stressed on
    // its ei.
    int debut = 0;
    for (const char* p : kPrefixesInseparables.Mots())
        if (Commence(verbe, p)) {
            debut = static_cast<int>(std::strlen(p));
            break;
        }
    if (!syllabeAvant(verbe, debut)) return false;
    // A particle whose rest has no vowel before eien, with at least one letter between them, marks
    // a verb such as anschreien, stressed on its first syllable.
    for (const char* p : kParticulesSeparables.Mots()) {
        const int n = static_cast<int>(std::strlen(p));
        if (Commence(verbe, p) && verbe.GetLength() > n + 4 && !syllabeAvant(verbe, n)) return false;
    }
    return true;
}

// A noun or adjective fused in front of a verb that keeps it in every form
// (zwangsversteigern: ich zwangsversteigere), its participle the verb's own
// behind it (zwangsversteigert, lobgepriesen, uraufgeführt); "" when the
// verb has none. The fronts marked '+' fuse only before a verb with its own
// prefix or particle (uraufführen, but geurteilt).
CString CConjugueurAllemand::FrontSoude(const CString& verbe)
{
    for (const char* f : kFrontsSoudes.Mots()) {
        // A '+' entry stands for the front without the '+', allowed only before a verb that has
        // its own prefix or particle.
        const bool prefixeRequis = f[0] == '+';
        const char* front = prefixeRequis ? f + 1 : f;
        const int n = static_cast<int>(std::strlen(front));
        // The remainder after the front must keep more than two characters.
        if (!Commence(verbe, front) || verbe.GetLength() <= n + 2) continue;
        const CString reste = verbe.Mid(n);
        if (!ResteUnVerbe(reste) || ConjuEgalSansCasse(reste, "en")) continue;
        // Not a longer particle (rückwärtsfahren), nor a suffix (endigen).
        bool particule = false;
        for (const ListeMots* liste : {&kParticulesAjoutees, &kParticulesSeparables})
            for (const char* p : liste->Mots())
                particule = particule || (static_cast<int>(std::strlen(p)) > n && Commence(verbe, p));
        if (particule) continue;
        // A '+' front, and any front followed by a vowel, needs the remainder to begin with an
        // inseparable prefix or a particle that a verb follows; a consonant after a plain front
        // needs nothing more.
        if (prefixeRequis || std::strchr("aeiouyäöüAEIOUYÄÖÜ", reste[0])) {
            bool prefixe = false;
            for (const char* p : kPrefixesInseparables.Mots())
                prefixe = prefixe || (Commence(reste, p) && ResteUnVerbe(reste.Mid(static_cast<int>(std::strlen(p)))));
            for (const char* p : kParticulesSeparables.Mots()) {
                const int m = static_cast<int>(std::strlen(p));
                // A particle of the remainder must leave more than two characters, and the
                // remainder must not be just that particle with -en.
                prefixe = prefixe || (Commence(reste, p) && reste.GetLength() > m + 2 &&
                                      !ConjuEgalSansCasse(reste, CString(p) + "en") && ResteUnVerbe(reste.Mid(m)));
            }
            if (!prefixe) continue;
        }
        // The front is returned without its '+', so callers can take its length off the verb.
        return CString(front);
    }
    return CString();
}

bool CConjugueurAllemand::FinitListe(const ListeMots& liste) const
{
    // A compound of a list verb: the verb ends with it and has at least two more characters, so
    // the list verb itself, or one with a single letter before it, does not count; befahren
    // matches fahren.
    for (const char* mot : liste.Mots())
        if (m_strVerbe.GetLength() > static_cast<int>(std::strlen(mot)) + 1 && VerbeFinit(mot)) return true;
    return false;
}

bool CConjugueurAllemand::VerbeFinit(const char* x) const
{
    // m_strVerbe is the verb without a split particle, m_strEntier the particle and verb together,
    // and m_strRadical the stem being built; these helpers compare them under the fold.
    return Finit(m_strVerbe, x);
}

bool CConjugueurAllemand::VerbeEst(const char* x) const
{
    return ConjuEgalSansCasse(m_strVerbe, x);
}

bool CConjugueurAllemand::EntierEst(const char* x) const
{
    return ConjuEgalSansCasse(m_strEntier, x);
}

bool CConjugueurAllemand::RadicalFinit(const char* x) const
{
    return Finit(m_strRadical, x);
}

// ---------------------------------------------------------------------------
// The conjugation run.

bool CConjugueurAllemand::Conjugue(CString verbe, int voix, int mode, int temps, int choixAuxiliaire,
                                   int choixVariantes, int options)
{
    // The base class starts the conjugation; a request it refuses ends the call with false.
    if (!CommenceConjugaison(verbe, voix, mode, temps, choixAuxiliaire, choixVariantes)) return false;
    m_nIndexTemps = IndexTemps(m_nMode, m_nTemps);
    const int f = m_nIndexTemps;
    m_bTempsSimple = f == 0 || f == 1 || f == 6 || f == 7 || f == 14;
    m_strParticule.Empty();

    // The analysis depends on the verb, the two choices and whether the
    // tense is simple: a conjugation of the same verb in another tense takes
    // it from the last one. The simple and the other tenses differ only by
    // a particle of the pairs, two words in the simple tenses.
    auto memeVerbe = [&](const Analyse& x) {
        return x.valide && x.verbe == verbe && x.choixAuxiliaire == choixAuxiliaire &&
               x.choixVariantes == choixVariantes;
    };
    // Slot 1 caches the analysis for the simple tenses, slot 0 for the others.
    Analyse& a = m_analyses[m_bTempsSimple ? 1 : 0];
    bool connue = memeVerbe(a) && a.tempsSimple == m_bTempsSimple;
    if (!connue) {
        const Analyse& autre = m_analyses[m_bTempsSimple ? 0 : 1];
        // The other slot serves only when no pair particle was found: such a particle is written
        // with a space in the simple tenses and joined in the others, so copying it would carry
        // the wrong spelling.
        if (memeVerbe(autre) && autre.tempsSimple != m_bTempsSimple && !autre.paire) {
            // The copy takes both readings; only the kind of tense is then corrected.
            a = autre;
            a.tempsSimple = m_bTempsSimple;
            connue = true;
        }
    }
    if (connue) {
        m_bReflechi = a.reflechi;
        m_bReflechiDatif = a.reflechiDatif;
        m_bReciproque = a.reciproque;
        m_bDeuxLectures = a.deuxLectures;
    } else {
        // The slot stays invalid until the last reading is stored, so an analysis that fails below
        // (no group) is never reused.
        a.valide = 0;
        m_bPaire = 0;
        // A leading "sich " marks a reflexive verb and is taken off; the dative and reciprocal
        // lists are then read on the verb without it.
        if (m_strVerbe.GetLength() >= 5 && ConjuEgalSansCasse(m_strVerbe.Left(5), "sich ")) {
            m_bReflechi = 1;
            m_strVerbe = m_strVerbe.Mid(5);
            m_bReflechiDatif = kVerbesReflechisDatif.Contient(m_strVerbe);
            m_bReciproque = kVerbesReciproques.Contient(m_strVerbe);
        } else {
            // The dative and reciprocal flags are left as they were: they are read only under
            // m_bReflechi.
            m_bReflechi = 0;
        }
        // A verb with a separable and an inseparable reading is conjugated twice, the second
        // reading's forms following the first's in each person.
        m_bDeuxLectures = kVerbesDeuxLectures.Contient(m_strVerbe) ? 1 : 0;
    }

    // Infinitiv and Partizip (flat tenses 15 to 18) have one person.
    const int personnes = f < 15 ? 6 : 1;
    for (int i = 0; i <= m_bDeuxLectures; ++i) {
        if (connue) {
            RestaureLecture(a.lectures[i]);
        } else {
            // Each reading starts again from the whole verb: the particle that the first reading
            // split off goes back in front.
            m_strVerbe = m_strParticule + m_strVerbe;
            m_strParticule.Empty();
            m_bParticuleSeparee = 0;
            // Choice 2 splits only in the first reading, so a two-reading verb gets its separable
            // forms and then its inseparable ones; choice 4 splits in every reading, and other
            // choices never split.
            if ((i == 0 && choixVariantes == 2) || choixVariantes == 4) SepareParticule();
            m_strEntier = m_strParticule + m_strVerbe;
            // The folded keys serve every ContientCle look-up below, so they are computed once per
            // reading after the split has fixed m_strVerbe and m_strEntier.
            ListeMots::Cle(m_strVerbe, &m_cleVerbe);
            ListeMots::Cle(m_strEntier, &m_cleEntier);

            // The order matters: EstFauxPrefixe reads m_cleVerbe, ChoisitAuxiliaire reads the
            // split flag and the keys, and MarqueSansFormes reads the es-sie flag set just below.
            TestePrefixe();
            m_bImpersonnel = kVerbesImpersonnels.ContientCle(m_cleVerbe);
            ChoisitAuxiliaire();
            m_bDefectif = kVerbesDefectifs.ContientCle(m_cleVerbe);
            m_bImpersonnelEs = kVerbesEs.ContientCle(m_cleVerbe) || kVerbesEsEntiers.ContientCle(m_cleEntier);
            m_bSujetEsSie = kVerbesEsSie.ContientCle(m_cleVerbe);
            m_bDeuxAuxiliaires = kVerbesDeuxAuxiliaires.ContientCle(m_cleVerbe);

            // Group 1 for -en, group 2 for any other -n (wandern, tun); a verb without a final n
            // gets no conjugation and the call fails.
            if (Finit(m_strVerbe, "en")) {
                m_nGroupe = 1;
            } else if (Finit(m_strVerbe, "n")) {
                m_nGroupe = 2;
            } else {
                VideResultat();
                SignaleGroupeNonDefini(m_strVerbe, options);
                return false;
            }
            // Participes picks the participle by class and builds it on the infinitive stem, so
            // both are set before it.
            m_nSousGroupe = Classe();
            // The infinitive stem drops the ending: group 1 loses two letters ("leben" gives
            // "leb"), group 2 one ("sammeln" gives "sammel", "tun" gives "tu").
            m_strRadicalInfinitif = m_strVerbe.Left(m_strVerbe.GetLength() - 3 + m_nGroupe);
            Participes();
            MarqueSansFormes();
            // The reading's state is kept so that a later conjugation of the same verb restores it
            // instead of analysing again.
            GardeLecture(a.lectures[i]);
            // The cache entry is completed after the last reading only, with the verb and choices
            // that key it.
            if (i == m_bDeuxLectures) {
                a.verbe = verbe;
                a.choixAuxiliaire = choixAuxiliaire;
                a.choixVariantes = choixVariantes;
                a.tempsSimple = m_bTempsSimple;
                a.reflechi = m_bReflechi;
                a.reflechiDatif = m_bReflechiDatif;
                a.reciproque = m_bReciproque;
                a.deuxLectures = m_bDeuxLectures;
                a.paire = m_bPaire;
                a.valide = 1;
            }
        }

        // What the compound tenses write for the verb, the same for every
        // person: the participle (after the ss rule) or the infinitive,
        // particle in front.
        if (!m_bTempsSimple) {
            m_strPrincipal = MotPrincipal(f, m_strParticipe);
            if (!m_strParticipe2.IsEmpty()) m_strPrincipal2 = MotPrincipal(f, m_strParticipe2);
        }
        // A verb with either auxiliary, when the caller asks for both, is built twice per person,
        // the second time with the other auxiliary, which is flipped back afterwards.
        const int tours = m_bDeuxAuxiliaires && m_nChoixAuxiliaire == 2 ? 2 : 1;
        for (int j = 0; j < personnes; ++j) {
            // A person the first reading has no form for holds the lone
            // "..."; the forms of this reading take its place.
            if (i > 0 && NombreFormes(j) == 1 && NombreElements(j, 0) == 1 &&
                AccesElementType(j, 0, 0) == teNonConjugable)
                SupprimeForme(j, 0);
            // premiere is the person's form count before this reading's forms; multiplied by the
            // reading index it becomes the offset that makes the second reading's variants start
            // again at 0.
            const int premiere = NombreFormes(j);
            for (int k = 0; k < tours; ++k) {
                if (k == 1) m_bAuxiliaireEtre = !m_bAuxiliaireEtre;
                // A person the verb lacks in this tense gets a lone "..." element.
                if (SansForme(j)) {
                    AjouteElement("...", teNonConjugable, j, NombreFormes(j), 0, 1);
                    VerifiePersonne(j);
                } else if (m_bTempsSimple) {
                    // The participles play no part here, but a second one
                    // still makes a second round of variants.
                    ConstruitFormes(j, premiere * i);
                    if (!m_strParticipe2.IsEmpty()) ConstruitFormes(j, premiere * i);
                } else {
                    ConstruitCompose(j, m_strPrincipal);
                    if (!m_strParticipe2.IsEmpty()) ConstruitCompose(j, m_strPrincipal2);
                }
                if (k == 1) m_bAuxiliaireEtre = !m_bAuxiliaireEtre;
            }
        }
    }
    // Choice 1 prunes regular forms that stand beside an irregular one.
    if (choixVariantes == 1) Elague();

    // The information strings, left as they are when the last conjugation
    // gave the same.
    char groupe[24] = "Groupe ";
    // "Groupe " and "Sous-Groupe " take 7 and 12 characters; Nombre writes at most 12 more after
    // them, which both buffers hold.
    char sousGroupe[32] = "Sous-Groupe ";
    Nombre(groupe + 7, m_nGroupe);
    Nombre(sousGroupe + 12, m_nSousGroupe);
    const char* informations[5] = {groupe, sousGroupe};
    int n = 2;
    if (m_bImpersonnel) informations[n++] = "Impersonnel";
    if (!m_strParticipe2.IsEmpty()) informations[n++] = "2 participes";
    if (m_bAuxiliaireEtre) informations[n++] = "Auxiliaire être";
    // The information array is rebuilt only when its strings differ from the ones it holds.
    bool memes = m_astrInformations.GetSize() == n;
    for (int k = 0; k < n && memes; ++k) memes = m_astrInformations[k] == informations[k];
    if (!memes) {
        m_astrInformations.RemoveAll();
        for (int k = 0; k < n; ++k) m_astrInformations.Add(informations[k]);
    }
    m_nInformationSpeciale = 8;
    NettoieResultat(options);
    return true;
}

// The word of a compound tense f that carries the verb: the particle and the
// infinitive, the present participle or the past participle p after the ss
// rule.
CString CConjugueurAllemand::MotPrincipal(int f, const CString& p) const
{
    switch (f) {
    case 4:
    case 10:
    case 12:
    case 15: return m_strParticule + m_strVerbe;
    case 17: return m_strParticule + m_strParticipePresent;
    default: return m_strParticule + ParticipeSZ(p);
    }
}

// One form of person j in a compound tense (its only one: the variant
// changes nothing there), principal the word MotPrincipal gave.
void CConjugueurAllemand::ConstruitCompose(int j, const CString& principal)
{
    // q is the form count before the build; VerifiePersonne runs whenever a form was added, the
    // "..." that FormeDefective adds included.
    const int q = NombreFormes(j);
    if (!(m_bDefectif && FormeDefective(j, q))) ElementsComposes(m_nIndexTemps, j, q, principal);
    if (NombreFormes(j) > q) VerifiePersonne(j);
}

// Builds form after form of person j in a simple tense, variant
// q - decalage for form q, until VerifiePersonne drops the last one (a
// repeat or "...").
void CConjugueurAllemand::ConstruitFormes(int j, int decalage)
{
    for (int q = NombreFormes(j);; ++q) {
        // A variant the class does not have would give "...", which
        // VerifiePersonne drops: the loop ends there without the build.
        // One it has is built by the test, and kept.
        const bool construite = q - decalage >= 1;
        if (construite && VarianteAbsente(j, q - decalage)) break;
        ConstruitForme(j, q - decalage, q, construite);
        // A build that added no form would leave the loop nothing to end on.
        if (NombreFormes(j) <= q || VerifiePersonne(j)) break;
    }
}

void CConjugueurAllemand::GardeLecture(Lecture& l) const
{
    // Every per-reading field is copied here and back in RestaureLecture, so a field added to
    // Lecture needs a line in both.
    l.verbe = m_strVerbe;
    l.particule = m_strParticule;
    l.entier = m_strEntier;
    l.radicalInfinitif = m_strRadicalInfinitif;
    l.participe = m_strParticipe;
    l.participe2 = m_strParticipe2;
    l.participePresent = m_strParticipePresent;
    l.groupe = m_nGroupe;
    l.sousGroupe = m_nSousGroupe;
    l.verbeSpecial = m_nVerbeSpecial;
    l.particuleSeparee = m_bParticuleSeparee;
    l.prefixeInseparable = m_bPrefixeInseparable;
    l.impersonnel = m_bImpersonnel;
    l.auxiliaireEtre = m_bAuxiliaireEtre;
    l.defectif = m_bDefectif;
    l.impersonnelEs = m_bImpersonnelEs;
    l.sujetEsSie = m_bSujetEsSie;
    l.deuxAuxiliaires = m_bDeuxAuxiliaires;
    l.troisiemesSeules = m_bTroisiemesSeules;
    l.troisiemesSeulesD = m_bTroisiemesSeulesD;
}

void CConjugueurAllemand::RestaureLecture(const Lecture& l)
{
    m_strVerbe = l.verbe;
    m_strParticule = l.particule;
    m_strEntier = l.entier;
    m_strRadicalInfinitif = l.radicalInfinitif;
    m_strParticipe = l.participe;
    m_strParticipe2 = l.participe2;
    m_strParticipePresent = l.participePresent;
    m_nGroupe = l.groupe;
    m_nSousGroupe = l.sousGroupe;
    m_nVerbeSpecial = l.verbeSpecial;
    m_bParticuleSeparee = l.particuleSeparee;
    m_bPrefixeInseparable = l.prefixeInseparable;
    m_bImpersonnel = l.impersonnel;
    m_bAuxiliaireEtre = l.auxiliaireEtre;
    m_bDefectif = l.defectif;
    m_bImpersonnelEs = l.impersonnelEs;
    m_bSujetEsSie = l.sujetEsSie;
    m_bDeuxAuxiliaires = l.deuxAuxiliaires;
    m_bTroisiemesSeules = l.troisiemesSeules;
    m_bTroisiemesSeulesD = l.troisiemesSeulesD;
}

// A stem in d after an umlaut, a diphthong or ie keeps the e of its
// du-imperative (öde!, kreide!, schmiede!); bad!, red!, meld! stay.
bool CConjugueurAllemand::SansImperatifCourtD() const
{
    // Only a stem ending in d can keep its e.
    if (!RadicalFinit("d")) return false;
    const int n = m_strRadical.GetLength();
    // Walks back from before the d to the nearest vowel: an umlaut decides at once, and any other
    // vowel counts only after a, e, i or u, as in "schmied" (e after i); "meld" and "bad" keep
    // their short imperative.
    for (int i = n - 2; i >= 0; --i) {
        const char c = ConjuMinuscule(m_strRadical[i]);
        if (!std::strchr("aeiouyäöü", c)) continue;
        if (std::strchr("äöü", c)) return true;
        return i > 0 && std::strchr("aeiu", ConjuMinuscule(m_strRadical[i - 1])) != nullptr;
    }
    return false;
}

// The class gives no form for this person and variant of a simple tense.
bool CConjugueurAllemand::VarianteAbsente(int personne, int variante)
{
    // The Imperativ has no ich, er or wir form; ConstruitForme writes "..." for them.
    if (m_nIndexTemps == 14 && (personne == 0 || personne == 2 || personne == 3)) return true;
    // The test builds the variant into m_strRadical and m_strTerminaison as a side effect, which
    // ConstruitForme then assembles; FormeAbsente's "..." marks a variant the class lacks.
    PrepareForme(personne);
    AppliqueClasse(personne, variante);
    return m_strRadical == "...";
}

// What the no-form tests read of the lists, once per pass.
void CConjugueurAllemand::MarqueSansFormes()
{
    const CString& entier = m_strEntier;
    // Third persons only: list A except einfrieren, list B only when reflexive, list C except
    // reflexive verlaufen, and every verb with the es and sie subjects.
    m_bTroisiemesSeules =
        (kTroisiemesPersonnesA.ContientCle(m_cleVerbe) && !ConjuEgalSansCasse(entier, "einfrieren")) ||
        (kTroisiemesPersonnesB.ContientCle(m_cleEntier) && m_bReflechi) ||
        (kTroisiemesPersonnesC.ContientCle(m_cleEntier) && !(VerbeEst("verlaufen") && m_bReflechi)) || m_bSujetEsSie;
    // passieren joins list D unless the caller chose haben.
    m_bTroisiemesSeulesD = kTroisiemesPersonnesD.ContientCle(m_cleEntier) ||
                           (ConjuEgalSansCasse(entier, "passieren") && m_nChoixAuxiliaire != 1);
    // Read by SansForme: 1 leaves seilspringen only its present Infinitiv, 2 leaves bergsteigen
    // the tenses built on its participle (Perfekt, Plusquamperfekt, Futur II, their Konjunktiv
    // forms, Konditional II) and both infinitives, and 3 takes from stammen the Plusquamperfekt,
    // Futur II, their Konjunktiv forms, Konditional II and the perfect Infinitiv.
    m_nVerbeSpecial = ConjuEgalSansCasse(entier, "seilspringen") ? 1
                      : ConjuEgalSansCasse(entier, "bergsteigen") ? 2
                      : ConjuEgalSansCasse(entier, "stammen")     ? 3
                                                                  : 0;
}

// The person has no form in this tense.
bool CConjugueurAllemand::SansForme(int j) const
{
    const int f = m_nIndexTemps;
    // An es verb keeps only person 2 (er/sie/es) in the personal tenses; Infinitiv and Partizip
    // keep their one person.
    if (m_bImpersonnelEs && j != 2 && f < 15) return true;
    // Persons 2 and 5 are the third persons; the single person of Infinitiv and Partizip counts as
    // one.
    const bool troisiemes = j % 3 == 2 || f >= 15;
    // A verb limited to third persons has no Imperativ at all.
    if (m_bTroisiemesSeules && (!troisiemes || f == 14)) return true;
    if (m_nVerbeSpecial == 1 && f != 15) return true;
    if (m_nVerbeSpecial == 2 &&
        !(f == 2 || f == 3 || f == 5 || f == 8 || f == 9 || f == 11 || f == 13 || f == 15 || f == 16))
        return true;
    if (m_nVerbeSpecial == 3 && (f == 3 || f == 5 || f == 9 || f == 11 || f == 13 || f == 16)) return true;
    if (m_bTroisiemesSeulesD && (!troisiemes || f == 14)) return true;
    return false;
}

void CConjugueurAllemand::SepareParticule()
{
    m_strParticule.Empty();
    m_bParticuleSeparee = 0;
    if (m_strVerbe.IsEmpty()) return;
    // A verb on either not-separated list keeps its beginning.
    if (kVerbesNonSepares.Contient(m_strVerbe) || kVerbesNonSeparesAjoutes.Contient(m_strVerbe)) return;
    // Only particles starting with the verb's first letter are compared.
    const char premiere = ConjuMinuscule(m_strVerbe[0]);
    // A particle is one only before a verb (ResteUnVerbe), or where a list
    // holds the whole verb as split. Of those, the first the verb begins
    // with decides; the added ones are looked for first, as they begin with
    // shorter ones (aufrecht, wiederein).
    const bool separeListe = kVerbesEtreSepares1.Contient(m_strVerbe) || kVerbesEtreSepares2.Contient(m_strVerbe);
    // The first particle of a list, in list order, that begins the verb, leaves something after
    // it, does not form the whole verb with -en, and either stands before a verb or is vouched for
    // by a split-verb sein list.
    auto cherche = [&](const ListeMots& liste) -> const char* {
        for (const char* p : liste.Mots()) {
            const int n = static_cast<int>(std::strlen(p));
            if (ConjuMinuscule(p[0]) == premiere && Commence(m_strVerbe, p) && m_strVerbe.GetLength() > n &&
                !ConjuEgalSansCasse(m_strVerbe, CString(p) + "en") &&
                (separeListe || ResteUnVerbe(m_strVerbe.Mid(n), 0, ParticuleCourante(p))))
                return p;
        }
        return nullptr;
    };
    // An infinitive before lassen (liegenlassen, lebenlassen,
    // baumelnlassen) or an adjective in -en (offenlassen): the particle,
    // "lasse leben", "lebengelassen".
    if (Finit(m_strVerbe, "lassen") && m_strVerbe.GetLength() >= 11) {
        const CString devant = m_strVerbe.Left(m_strVerbe.GetLength() - 6);
        if (FinitParmi(devant, {"en", "eln", "ern"}) && ResteUnVerbe(devant)) {
            m_bParticuleSeparee = 1;
            m_strParticule = devant;
            // lassen stays the conjugated verb, and the infinitive before it is handled as the
            // particle.
            m_strVerbe = m_strVerbe.Right(6);
            return;
        }
    }
    // A verb stressed after its first syllable, or with a fused front, is
    // one word (liebkosen: ich liebkose; lobpreisen).
    if (kVerbesSansGe.Contient(m_strVerbe) || !FrontSoude(m_strVerbe).IsEmpty()) return;
    // Added particles first, then adjectives, then the plain separable particles; the first list
    // that yields one decides.
    const char* p = cherche(kParticulesAjoutees);
    if (!p) p = cherche(kParticulesAdjectifs);
    if (!p) p = cherche(kParticulesSeparables);
    if (!p) return;
    const int n = static_cast<int>(std::strlen(p));
    m_bParticuleSeparee = 1;
    // An adjective before a verb with its own particle (feineinstellen)
    // takes that particle with it: "ich stelle fein ein", "feineingestellt".
    if (kParticulesAdjectifs.Contient(p)) {
        const CString reste = m_strVerbe.Mid(n);
        for (const char* q : kParticulesImbriquees.Mots()) {
            const int m = static_cast<int>(std::strlen(q));
            if (!Commence(reste, q) || reste.GetLength() <= m || ConjuEgalSansCasse(reste, CString(q) + "en"))
                continue;
            // A remainder on the not-separated list, or a nested particle without a verb after it,
            // stops the search, and the adjective is then split alone.
            if (kVerbesNonSepares.Contient(reste) || !ResteUnVerbe(reste.Mid(m), 0, true)) break;
            // m_bPaire marks a spelling that differs between simple and compound tenses, which
            // keeps Conjugue from sharing the analysis between them.
            m_bPaire = 1;
            // For feineinstellen n is 4 and m is 3: the particle is "feinein" in the compound
            // tenses and "fein ein" in the simple ones, and the verb is "stellen".
            m_strParticule = m_strVerbe.Left(n + m);
            if (m_bTempsSimple) m_strParticule = m_strVerbe.Left(n) + " " + reste.Left(m);
            m_strVerbe = reste.Mid(m);
            return;
        }
    }
    // volladen and vollaufen write voll with one l: the particle takes three letters and the verb
    // keeps the l, giving "laden" and "laufen".
    if (ConjuEgalSansCasse(p, "voll") && Parmi(m_strVerbe, {"volladen", "vollaufen"})) {
        m_strParticule = m_strVerbe.Left(3);
        m_strVerbe = m_strVerbe.Mid(3);
    } else {
        m_strParticule = m_strVerbe.Left(n);
        m_strVerbe = m_strVerbe.Mid(n);
    }
    // A particle that spells a pair's two texts joined is a pair: in the simple tenses a space
    // goes in after the first text's length, while the compound tenses keep it joined.
    for (const PaireVerbe& paire : kPairesParticules)
        if (ConjuEgalSansCasse(m_strParticule, CString(paire.verbe) + paire.texte)) {
            m_bPaire = 1;
            if (!m_bTempsSimple) break;
            const int premier = static_cast<int>(std::strlen(paire.verbe));
            m_strParticule = m_strParticule.Left(premier) + " " + m_strParticule.Mid(premier);
            break;
        }
}

bool CConjugueurAllemand::EstDansListeComplete(const char* const* liste, int n)
{
    return ChercheDansListe(m_strParticule + m_strVerbe, liste, n) >= 0;
}

bool CConjugueurAllemand::EstFauxPrefixe()
{
    // Reads m_cleVerbe, so the keys must be computed before TestePrefixe runs.
    return kVerbesFauxPrefixes.ContientCle(m_cleVerbe);
}

void CConjugueurAllemand::TestePrefixe()
{
    m_bPrefixeInseparable = 0;
    // The first inseparable prefix in list order that the verb begins with decides, without
    // testing what follows it; a verb on the false-prefix list gets no inseparable prefix.
    for (const char* p : kPrefixesInseparables.Mots())
        if (Commence(m_strVerbe, p)) {
            m_bPrefixeInseparable = !EstFauxPrefixe();
            return;
        }
}

void CConjugueurAllemand::ChoisitAuxiliaire()
{
    // Choice 0 forces sein, even for a reflexive verb; choice 1 or a reflexive verb gives haben;
    // otherwise a split compound follows the rule below, and an unsplit verb takes sein when
    // either sein list names it.
    if (m_nChoixAuxiliaire == 0) m_bAuxiliaireEtre = 1;
    else if (m_nChoixAuxiliaire == 1 || m_bReflechi) m_bAuxiliaireEtre = 0;
    else if (m_bParticuleSeparee)
        // A compound the lists do not name takes sein when its verb always
        // does (zusammengeraten: "bin zusammengeraten"), when its verb is
        // werden (zuteilwerden), and when a particle of direction stands
        // before a verb that takes sein for a motion (emporwachsen).
        m_bAuxiliaireEtre = kVerbesEtreSepares1.ContientCle(m_cleEntier) ||
                            kVerbesEtreSepares2.ContientCle(m_cleEntier) ||
                            (kVerbesEtre1.ContientCle(m_cleVerbe) && !kSeparesAvoir.ContientCle(m_cleEntier)) ||
                            VerbeEst("werden") ||
                            (kVerbesEtre2.ContientCle(m_cleVerbe) && kParticulesDirection.Contient(m_strParticule) &&
                             !kSeparesAvoir.ContientCle(m_cleEntier));
    else
        m_bAuxiliaireEtre = kVerbesEtre1.ContientCle(m_cleVerbe) || kVerbesEtre2.ContientCle(m_cleVerbe);
}

void CConjugueurAllemand::Elague()
{
    const int personnes = m_nIndexTemps < 15 ? 6 : 1;
    for (int j = 0; j < personnes; ++j) {
        // A person with fewer than two forms has nothing to prune.
        if (NombreFormes(j) < 2) continue;
        // c is the regular weak form; d, the regular second variant, exists only for the short
        // du-imperative or triefen's Konjunktiv II, and where it does the person is left whole.
        const CString c = FormeReguliere(m_nIndexTemps, j, 0);
        const CString d = FormeReguliere(m_nIndexTemps, j, 1);
        if (!d.IsEmpty()) continue;
        // e is the index of the inflected element, found in the first form and read in every form.
        const int e = ChercheTypeElement(teFormeFlechie, j, 0);
        // Only where another form stays: the two auxiliaries of bummeln
        // share their regular participle, and would leave an empty person.
        bool autre = false;
        for (int k = 0; k < NombreFormes(j) && !autre; ++k) autre = !ConjuEgalSansCasse(AccesElementChaine(j, k, e), c);
        if (!autre) continue;
        // Every form equal to the regular one is removed, the index advancing only past a form
        // that stays.
        for (int k = 0; k < NombreFormes(j);) {
            if (ConjuEgalSansCasse(AccesElementChaine(j, k, e), c)) SupprimeForme(j, k);
            else ++k;
        }
    }
}

// ---------------------------------------------------------------------------
// Classes and participles.

int CConjugueurAllemand::Classe()
{
    // The first matching test wins, so the order is part of the rule; classes 1 to 18 are tested
    // before the variants gate below, so they hold even under choice 0, which leaves every other
    // verb in the weak classes.
    if (VerbeFinit("sein")) return 1;
    // The haben table gives whole words: a compound that keeps its front
    // (handhaben: ich handhabe, er handhabt) is weak.
    if (VerbeEst("haben")) return 2;
    if (VerbeFinit("werden")) return 3;
    // -ennen verbs (kennen, nennen, brennen, rennen) are class 9, while trennen and flennen stay
    // weak.
    if (VerbeFinit("ennen") && !VerbeFinit("trennen") && !VerbeFinit("flennen")) return 9;
    if (VerbeFinit("bringen") || VerbeFinit("denken")) return 11;
    if (VerbeFinit("können")) return 12;
    if (VerbeFinit("dürfen")) return 13;
    if (VerbeFinit("müssen")) return 14;
    if (VerbeFinit("sollen")) return 15;
    if (VerbeFinit("wollen")) return 16;
    if (VerbeFinit("mögen")) return 17;
    if (VerbeFinit("wissen")) return 18;
    const CString& v = m_strVerbe;
    // Weak verbs whose endings spell a strong class's (rügen, not trügen;
    // hinken, not sinken): added beside the class tests.
    const bool faible = kVerbesFaiblesAjoutes.ContientCle(m_cleVerbe) ||
                        FinitParmi(v, {"flennen", "feinden", "breiten", "erweichen", "aufweichen",
                                       "einweichen", "verhängen", "befreien", "kasteien", "prophezeien", "entzweien",
                                       "radebrechen", "beschallen", "schweißen", "spießen"}) ||
                        (VerbeFinit("pinnen") && !VerbeFinit("spinnen")) ||
                        (VerbeFinit("rügen") && !VerbeFinit("trügen")) ||
                        // Weak verbs of the dictionary that end like strong ones:
                        // verlinken, preschen, siechen, swingen, umringen,
                        // verschrecken, entgraten, beschalten.
                        FinitParmi(v, {"linken", "preschen", "siechen", "swingen", "verschrecken", "graten",
                                       "schalten"}) ||
                        VerbeEst("umringen") || EienAccentue(v);
    // The strong classes need a choice of variants other than 0 and a verb not marked weak.
    if (m_nChoixVariantes != 0 && !faible) {
        if (VerbeFinit("heben") || (VerbeEst("scheren") && !m_bParticuleSeparee) ||
            (VerbeFinit("weben") && !VerbeFinit("schweben")) || (VerbeFinit("wegen") && !VerbeFinit("bewegen")) ||
            VerbeFinit("gären") || VerbeFinit("wägen"))
            return 21;
        if (VerbeFinit("schwören")) return 23;
        // "plügen" kept as written, "pflügen" (weak) meant.
        if (FinitParmi(v, {"lügen", "rügen", "küren"}) && !FinitParmi(v, {"plügen", "pflügen"})) return 24;
        if (FinitParmi(v, {"saugen", "schnauben", "saufen"})) return 25;
        // gießen, riechen and the like: class 26.
        if (FinitParmi(v, {"ießen", "iechen"})) return 26;
        if (FinitParmi(v, {"eschen", "quellen", "schwellen", "fechten", "flechten", "erlöschen", "schallen", "glimmen",
                           "klimmen", "schmelzen"}) ||
            (VerbeFinit("elken") && !VerbeFinit("welken")))
            return 27;
        if (VerbeFinit("tun")) return 28;
        if (VerbeFinit("stehen")) return 29;
        if (FinitParmi(v, {"geben", "treten", "lesen", "sehen", "geschehen", "genesen"})) return 30;
        if (VerbeFinit("essen") && !FinitParmi(v, {"bressen", "pressen", "stressen"})) return 31;
        if (VerbeFinit("kommen") && !VerbeEst("vervolkommen")) return 32;
        if (FinitParmi(v, {"waschen", "wachsen", "backen"})) return 34;
        // schaffen is strong alone and after um; with any other particle it falls through to the
        // weak classes.
        if (VerbeEst("schaffen") && (m_strParticule.IsEmpty() || ConjuEgalSansCasse(m_strParticule, "um")))
            return 34;
        if (VerbeEst("erschaffen")) return 34;
        if (FinitParmi(v, {"schlafen", "blasen", "raten"}) && !VerbeFinit("heiraten")) return 35;
        if (FinitParmi(v, {"laufen", "hauen"}) && !VerbeFinit("schauen")) return 36;
        if (VerbeFinit("heißen")) return 37;
        if (VerbeFinit("stoßen")) return 38;
        if (VerbeFinit("rufen")) return 39;
        if (FinitParmi(v, {"fallen", "halten", "lassen"}) && !Parmi(v, {"beinhalten", "schalten"}) &&
            !FinitParmi(v, {"glassen", "anlassen", "blassen"}))
            return 40;
        if (FinitParmi(v, {"fangen", "hangen"})) return 41;
        // hängen is strong except after ein, an and auf.
        if (VerbeFinit("hängen") && !Parmi(m_strParticule, {"ein", "an", "auf"})) return 41;
        if (VerbeFinit("liegen") && !VerbeFinit("fliegen")) return 42;
        if (VerbeFinit("bitten")) return 43;
        if (VerbeFinit("sitzen")) return 44;
        if (FinitParmi(v, {"stehlen", "befehlen", "empfehlen", "gebären"})) return 45;
        if (VerbeFinit("nehmen")) return 46;
        if (FinitParmi(v, {"echen", "treffen", "erschrecken"}) && !VerbeEst("radebrechen")) return 47;
        if (FinitParmi(v, {"helfen", "werfen", "sterben", "werben", "verderben", "bergen", "bersten", "gelten",
                           "schelten"}) &&
            !VerbeEst("beherbergen"))
            return 48;
        if (FinitParmi(v, {"schwimmen", "innen"})) return 49;
        if ((VerbeFinit("ingen") || (VerbeFinit("inken") && !FinitParmi(v, {"klinken", "winken", "blinken"})) ||
             VerbeFinit("inden")) &&
            !VerbeEst("hingen") && !VerbeFinit("schminken") && !VerbeFinit("blinden"))  // erblinden is weak
            return 50;
        if (VerbeFinit("gehen")) return 51;
        if (FinitParmi(v, {"ahlen", "alzen"})) return 52;
        // The class lists are consulted after every ending test, and compounds of their verbs are
        // caught just below by FinitListe.
        if (kVerbesClasse33.ContientCle(m_cleVerbe)) return 33;
        if (kVerbesClasse22.ContientCle(m_cleVerbe)) return 22;
        if (kVerbesClasse19.ContientCle(m_cleVerbe)) return 19;
        // A compound of a verb of these lists that they do not name
        // (befahren, entbieten); no -ieren verb (chiffrieren), and
        // beauftragen, beantragen, beratschlagen, veranschlagen,
        // wallfahren and willfahren are weak.
        if (!VerbeFinit("ieren")) {
            if (FinitListe(kVerbesClasse33) &&
                !FinitParmi(v, {"auftragen", "antragen", "aufschlagen", "ratschlagen", "anschlagen", "wallfahren",
                                "willfahren"}))
                return 33;
            if (FinitListe(kVerbesClasse22)) return 22;
            if (FinitListe(kVerbesClasse19)) return 19;
        }
    }
    // beirren, in the class 7 list, takes no e (beirrte).
    if (kVerbesClasse7.ContientCle(m_cleVerbe) && !VerbeEst("beirren")) return 7;
    // senden and wenden are class 10 with variants, class 7 (sendete) without.
    if (FinitParmi(v, {"senden", "wenden"})) return m_nChoixVariantes != 0 ? 10 : 7;
    // A borrowed -ieren verb is class 8 (no ge); a native one such as schmieren goes on to the
    // weak class 6.
    if (VerbeFinit("ieren") && !IerenNatif(v)) return 8;
    // -eln is class 60, -ern class 61.
    if (VerbeFinit("eln")) return 60;
    if (VerbeFinit("ern")) return 61;
    // The ei verbs of class 20 are tested only here, after the class 7 list and the -ieren, -eln
    // and -ern tests, which win over them.
    if (m_nChoixVariantes != 0 && !faible &&
        FinitParmi(v, {"greifen", "kneifen", "pfeifen", "schleifen", "gleichen", "streichen", "weichen", "schleichen",
                       "bleichen", "kreischen", "reiten", "gleiten", "eißen", "leiden", "schneiden"}))
        return 20;
    if (faible && VerbeFinit("eien")) return 6;  // befreite, kasteite
    // -ien verbs (knien) are class 62, whose stem ends in a vowel; schneien is weak.
    if (VerbeFinit("ien") && !VerbeFinit("schneien")) return 62;
    // A stem in d or t, or in m or n after a consonant other than l, r, h, m
    // or n, or after the h of ch, takes the e of class 7 (kreidete, atmete,
    // rechnete, überzeichnete); so does one in w after a consonant (verwitwete).
    if (Finit(v, "en") && v.GetLength() > 3) {
        // dernier is the stem's last letter and avant the one before it: "atmen" gives m after t,
        // so atmete; "rechnen" gives n after h after c, so rechnete; "lernen" gives n after r and
        // stays class 6.
        const char dernier = ConjuMinuscule(DepuisFin(v, 3));
        const char avant = ConjuMinuscule(DepuisFin(v, 4));
        if (dernier == 'd' || dernier == 't') return 7;
        if (dernier == 'w' && !std::strchr("aeiouyäöü", avant)) return 7;
        // Not designen, whose gn is said n (designte).
        if ((dernier == 'm' || dernier == 'n') && !kVerbesSansGe.ContientCle(m_cleVerbe) &&
            (!std::strchr("aeiouyäöülrhmn", avant) ||
             (avant == 'h' && v.GetLength() > 4 && ConjuMinuscule(DepuisFin(v, 5)) == 'c')))
            return 7;
    }
    // Any other verb is weak: class 6.
    return 6;
}

void CConjugueurAllemand::Participes()
{
    const CString& r = m_strRadicalInfinitif;
    const int classe = m_nSousGroupe;
    // sein and tun take -end on the verb without its n ("seiend", "tuend"); every other verb adds
    // d to its infinitive ("lebend", "sammelnd").
    m_strParticipePresent = classe == 1 || classe == 28 ? SansFin(m_strVerbe, 1) + "end" : m_strVerbe + "d";

    CString p;
    switch (classe) {
    // sein has the stem "sei" and gives "gewesen"; werden, below, has "werd" and gives "geworden".
    case 1: p = "ge" + SansFin(r, 3) + "wesen"; break;
    case 3: p = "ge" + SansFin(r, 3) + "orden"; break;
    // "arbeit" gives "gearbeitet".
    case 7: p = "ge" + r + "et"; break;
    // "studier" gives "studiert", with no ge.
    case 8: p = r + "t"; break;
    case 9:
    // RemplaceSuite turns the stem's last e into a: "kenn" gives "gekannt", "send" gives
    // "gesandt".
    case 10: p = "ge" + RemplaceSuite(r, "e", "a") + "t"; break;
    // "bring" keeps "br" and "denk" keeps "d": "gebracht", "gedacht".
    case 11: p = "ge" + SansFin(r, 3) + "acht"; break;
    case 12: p = "ge" + RemplaceDernier(r, 'ö', "o") + "t"; break;
    case 13: p = "ge" + RemplaceDernier(r, 'ü', "u") + "t"; break;
    case 14: p = "ge" + RemplaceSuite(r, "üss", "uß") + "t"; break;
    case 17: p = "ge" + SansFin(r, 2) + "ocht"; break;
    case 18: p = "ge" + RemplaceSuite(r, "iss", "uß") + "t"; break;
    case 19: p = "ge" + RemplaceSuite(RemplaceSuite(r, "ei", "ie") + "en", "iee", "ie"); break;
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
    case 27:
    case 29: {
        // The Präteritum stem of person 3, from the main handler.
        const int indexTemps = m_nIndexTemps;
        const CString radical = m_strRadical;
        const CString terminaison = m_strTerminaison;
        m_nIndexTemps = 1;
        m_strRadical = r;
        m_strTerminaison = "en";
        // ClassePrincipale for wir (person 3) in the Präteritum gives the strong stem: for
        // greifen, "greif" becomes "grif", then "griff", so the participle is "gegriffen"; its
        // ending is not used, and the saved tense, stem and ending are put back after.
        ClassePrincipale(3);
        p = "ge" + m_strRadical + "en";
        m_nIndexTemps = indexTemps;
        m_strRadical = radical;
        m_strTerminaison = terminaison;
        break;
    }
    // "tu" loses its u: "getan".
    case 28: p = "ge" + SansFin(r, 1) + "an"; break;
    case 30:
    // essen alone takes a second g ("gegessen"); the others keep their stem ("gegeben").
    case 31: p = (VerbeEst("essen") ? "geg" : "ge") + r + "en"; break;
    case 32:
    case 33:
    case 34:
    case 35:
    case 36:
    case 37:
    case 38:
    case 39:
    // The participle keeps the infinitive's vowel: "gekommen", "geschlafen".
    case 40: p = "ge" + r + "en"; break;
    // hängen's strong participle has a: "gehangen".
    case 41: p = "ge" + (VerbeFinit("ängen") ? RemplaceSuite(r, "ä", "a") : r) + "en"; break;
    // ie becomes e: "gelegen"; obliegen takes no ge: "oblegen".
    case 42: p = (VerbeFinit("obliegen") ? "" : "ge") + RemplaceSuite(r, "ie", "e") + "en"; break;
    case 43: p = "ge" + RemplaceSuite(r, "itt", "et") + "en"; break;
    case 44: p = "ge" + RemplaceSuite(r, "itz", "ess") + "en"; break;
    case 45:
        p = "ge" + (VerbeFinit("gebären") ? RemplaceSuite(r, "ä", "o") : RemplaceSuite(r, "e", "o")) +
            "en";
        break;
    // "nehm" becomes "nomm": "genommen".
    case 46: p = "ge" + RemplaceSuite(r, "eh", "om") + "en"; break;
    case 47:
    case 48: p = "ge" + RemplaceSuite(r, "e", "o") + "en"; break;
    // "schwimm" gives "geschwommen".
    case 49: p = "ge" + RemplaceSuite(r, "i", "o") + "en"; break;
    // "sing" gives "gesungen".
    case 50: p = "ge" + RemplaceSuite(r, "i", "u") + "en"; break;
    case 51:
        // gehen's stem already begins with ge: "geh" becomes "gegang", then "gegangen".
        p = RemplaceSuite(r, "h", "gang") + "en";
        // After an inseparable prefix one ge goes: "vergegangen" becomes "vergangen", its last a
        // ending the "gega" that is shortened.
        if (m_bPrefixeInseparable && !VerbeEst("verlorengehen")) p = RemplaceSuite(p, "gega", "ga");
        break;
    // Of the -alzen verbs only salzen and schmalzen are strong (gewalzt, gefalzt).
    case 52:
        p = "ge" + r + (VerbeFinit("salzen") || VerbeFinit("schmalzen") || VerbeFinit("mahlen") ? "en" : "t");
        break;
    case 62: p = "ge" + r + "et"; break;
    default:
        // The weak participle, "gelebt"; a stem in ss writes ß before the t, so "fassen" gives
        // "gefaßt".
        p = "ge" + r + "t";
        if (VerbeFinit("ssen")) p = RemplaceSuite(p, "ss", "ß");
        break;
    }
    // A stem that begins with e keeps its ge (geehrt, abgeebbt, eingeengt):
    // only an inseparable prefix drops it, below.
    if ((m_bPrefixeInseparable || kVerbesSansGe.ContientCle(m_cleVerbe) || EienAccentue(m_strVerbe)) &&
        Commence(p, "ge"))
        p = p.Mid(2);
    // A fused front stands before the participle of the verb behind it.
    if (const CString front = FrontSoude(m_strVerbe); !front.IsEmpty() && !VerbeEst("notlanden")) {
        // A fused front's participle is the one a separate conjugator gives the verb behind it,
        // with the front put before; this conjugator's own state stays untouched.
        CConjugueurAllemand base;
        const CString reste = m_strVerbe.Mid(front.GetLength());
        if (base.Conjugue(reste, 0, 4, 1, 2, m_nChoixVariantes == 0 ? 0 : 2, CONJU_SANS_MESSAGE | CONJU_FORMES_FLECHIES) &&
            base.NombrePersonnes() > 0 && base.NombreFormes(0) > 0 && base.NombreElements(0, 0) > 0) {
            CString participe;
            // The elements of the first form of its first person are joined into one string; "..."
            // means it had none, and p stays.
            for (int e = 0; e < base.NombreElements(0, 0); ++e) participe += base.AccesElementChaine(0, 0, e);
            if (participe != "...") p = front + participe;
        }
    }
    if (VerbeEst("überlaufen")) p = "übergelaufen";
    if (VerbeEst("wiederholen")) p = SansDebut(p, 2);
    if (VerbeEst("gestikulieren")) p = "ge" + p;
    // An -ieren verb takes no ge, and keeps the ge it begins with (geniert).
    if (classe == 8 && Commence(m_strVerbe, "ge") && !Commence(p, "ge")) p = "ge" + p;
    // "genotlandet" loses its ge and t, then gets ge after "not": "notgelandet".
    if (VerbeEst("notlanden")) p = RemplaceSuite(SansFin(SansDebut(p, 2), 1), "not", "notge") + "t";
    // schnauben, and saugen after a particle ending in staub, are weak: the strong participle's en
    // becomes t.
    if (classe == 25 &&
        (VerbeFinit("schnauben") || (VerbeFinit("saugen") && Finit(m_strParticule, "staub"))))
        p = SansFin(p, 2) + "t";
    m_strParticipe = p;

    m_strParticipe2.Empty();
    // A second participle is found by verb, unless an excluded verb and particle pair removes it,
    // and otherwise by whole verb; the first match ends the search.
    for (const PaireVerbe& paire : kParticipes2Verbe)
        if (VerbeEst(paire.verbe)) {
            m_strParticipe2 = paire.texte;
            for (const PaireVerbe& exclue : kParticipes2Exclus)
                if (VerbeEst(exclue.verbe) && ConjuEgalSansCasse(m_strParticule, exclue.texte)) m_strParticipe2.Empty();
            return;
        }
    const CString entier = m_strEntier;
    for (const PaireVerbe& paire : kParticipes2Entier)
        if (ConjuEgalSansCasse(entier, paire.verbe)) {
            m_strParticipe2 = paire.texte;
            return;
        }
}

CString CConjugueurAllemand::FormeReguliere(int f, int p, int drapeau)
{
    const CString r = m_strRadicalInfinitif;
    const bool simple = f == 0 || f == 1 || f == 6 || f == 7 || f == 14;
    // In a compound tense the regular form is the weak participle, built under the same ge and ß
    // rules as in Participes; there is no second regular form.
    if (!simple) {
        if (drapeau) return CString();
        CString participe = "ge" + r + "t";
        if (VerbeFinit("ssen")) participe = RemplaceSuite(participe, "ss", "ß");
        if ((m_bPrefixeInseparable || kVerbesSansGe.ContientCle(m_cleVerbe) || EienAccentue(m_strVerbe)) &&
            Commence(participe, "ge"))
            participe = participe.Mid(2);
        if (VerbeEst("wiederholen")) participe = SansDebut(participe, 2);
        if (VerbeEst("gestikulieren")) participe = "ge" + participe;
        if (VerbeEst("notlanden"))
            participe = RemplaceSuite(SansFin(SansDebut(participe, 2), 1), "not", "notge") + "t";
        return participe;
    }
    // The handlers edit the shared stem, ending, class and tense, so all four are saved here and
    // put back before returning.
    const int indexTemps = m_nIndexTemps;
    const CString radical = m_strRadical;
    const CString terminaison = m_strTerminaison;
    const int classe = m_nSousGroupe;
    m_nIndexTemps = f;
    m_strRadical = r;
    m_strTerminaison = TerminaisonReguliere(m_nGroupe, f, p);
    CString forme;
    // drapeau 0 runs class 6, the plain weak form.
    if (drapeau == 0) {
        m_nSousGroupe = 6;
        ClassePrincipale(p);
        forme = m_strRadical + m_strTerminaison;
    } else if (f == 14 && p == 1) {
        // drapeau 1 has a regular form only for the short du-imperative and triefen's Konjunktiv
        // II; for any other tense or person it returns empty.
        TerminaisonMoins(1);
        if (RadicalFinit("ss") && !Commence(m_strTerminaison, "e")) m_strRadical = SansFin(m_strRadical, 2) + "ß";
        forme = m_strRadical + m_strTerminaison;
    } else if (f == 7 && ConjuEgalSansCasse(r, "trief")) {
        m_nSousGroupe = 6;
        ClasseVariante1(p);
        forme = m_strRadical + m_strTerminaison;
    }
    m_nSousGroupe = classe;
    m_nIndexTemps = indexTemps;
    m_strRadical = radical;
    m_strTerminaison = terminaison;
    return forme;
}

// ---------------------------------------------------------------------------
// Stems and endings.

CString CConjugueurAllemand::TerminaisonReguliere(int groupe, int indexTemps, int personne)
{
    // Empty for a group other than 1 or 2, a tense that is not simple, or a person outside 0 to 5.
    const int ligne = LigneSimple(indexTemps);
    if ((groupe != 1 && groupe != 2) || ligne < 0 || personne < 0 || personne > 5) return CString();
    return kTerminaisons[ligne][personne];
}

void CConjugueurAllemand::PrepareForme(int personne)
{
    // Each simple-tense form starts from the infinitive stem and the table ending, which the class
    // handlers then change in place.
    m_strRadical = m_strRadicalInfinitif;
    const int ligne = LigneSimple(m_nIndexTemps);
    if ((m_nGroupe != 1 && m_nGroupe != 2) || ligne < 0 || personne < 0 || personne > 5) m_strTerminaison.Empty();
    else m_strTerminaison = kTerminaisons[ligne][personne];
}

void CConjugueurAllemand::FormeAbsente()
{
    // "..." is the marker that VarianteAbsente and the variant loop read as a missing form.
    m_strRadical = "...";
    m_strTerminaison.Empty();
}

void CConjugueurAllemand::AppliqueClasse(int personne, int variante)
{
    // Variant 0 is the class's main form, 1 and 2 its alternatives; any other variant is missing,
    // which ends ConstruitFormes's loop.
    switch (variante) {
    case 0: ClassePrincipale(personne); break;
    case 1: ClasseVariante1(personne); break;
    case 2: ClasseVariante2(personne); break;
    default: FormeAbsente(); break;
    }
}

void CConjugueurAllemand::RadicalFort(int personne, const char* x, const char* y, const char* z)
{
    // Only the Präteritum and Konjunktiv II change: the stem's vowel group x becomes y or z, and
    // TerminaisonMoins shortens the weak ending, by one letter for wir and sie (3 and 5) and by
    // two for the others in the Präteritum.
    if (m_nIndexTemps == 1) {
        m_strRadical = RemplaceSuite(m_strRadical, x, y);
        TerminaisonMoins(personne == 3 || personne == 5 ? 1 : 2);
    } else if (m_nIndexTemps == 7) {
        m_strRadical = RemplaceSuite(m_strRadical, x, z);
        TerminaisonMoins(1);
    }
}

void CConjugueurAllemand::ClassePrincipale(int p)
{
    const int f = m_nIndexTemps;
    const bool pr = f == 0, pt = f == 1, k1 = f == 6, k2 = f == 7, im = f == 14;
    const bool p124 = p == 1 || p == 2 || p == 4;
    const int ligne = LigneSimple(f);
    switch (m_nSousGroupe) {
    case 1:
    case 2:
    case 3: {
        // sein, haben, werden: the table gives the whole word and the ending is emptied.
        const auto& table = m_nSousGroupe == 1 ? kSein : m_nSousGroupe == 2 ? kHaben : kWerden;
        if (ligne >= 0 && p >= 0 && p <= 5) m_strRadical = table[ligne][p];
        m_strTerminaison.Empty();
        // Whole werden's du-imperative loses the table's final e ("werd"); ClasseVariante1 gives
        // "werde" as its second form.
        if (m_nSousGroupe == 3 && im && p == 1 && EntierEst("werden")) m_strRadical = SansFin(m_strRadical, 1);
        break;
    }
    case 6:
        // A stem in s, ß, z or x takes one letter off the du ending: "reis" with "st" gives
        // "reist".
        if (pr && p == 1 && FinitParmi(m_strRadical, {"s", "ß", "z", "x"})) TerminaisonMoins(1);
        // Before a consonant ending ss is written ß: du, er and ihr in the Präsens, all of the
        // Präteritum and Konjunktiv II, and ihr in the Imperativ; OrthographeSZ may turn it back
        // into ss.
        if (RadicalFinit("ss") && ((pr && p124) || pt || k2 || (im && p == 4)))
            m_strRadical = SansFin(m_strRadical, 2) + "ß";
        break;
    case 7:
        // Class 7 inserts e where the ending begins with a consonant: "arbeitest", "arbeitete".
        if ((pr && p124) || pt || k2 || (im && p == 4)) EPlus();
        break;
    case 8: break;
    case 9:
        // kennen gives "kannte"; its Konjunktiv II keeps the e.
        if (pt) m_strRadical = RemplaceDernier(m_strRadical, 'e', "a");
        break;
    case 10: {
        bool a = false;
        // a is true when the whole verb is one of kClasse10A.
        for (const char* v : kClasse10A) a = a || EntierEst(v);  // the whole verb is on the list
        if (pt) m_strRadical = RemplaceDernier(m_strRadical, 'e', "a");
        if (k2 && a) m_strRadical = RemplaceDernier(m_strRadical, 'e', "a");
        if ((pr && p124) || (im && p == 4) || (k2 && !a)) EPlus();
        break;
    }
    case 11:
        // "bring" becomes "brach" and "denk" "dach", then take the weak ending: "brachte",
        // "dachte".
        if (pt) m_strRadical = SansFin(m_strRadical, 3) + "ach";
        if (k2) m_strRadical = SansFin(m_strRadical, 3) + "äch";
        break;
    case 12:
    case 13:
    case 17: {
        const char voyelle = m_nSousGroupe == 13 ? 'ü' : 'ö';
        // ich, du and er in the Präsens: the umlaut becomes a ("kann", "darf", "mag"), and only du
        // keeps its ending.
        if (pr && p <= 2) {
            m_strRadical = RemplaceDernier(m_strRadical, voyelle, "a");
            if (p != 1) m_strTerminaison.Empty();
        }
        if (m_nSousGroupe == 17) {
            if (pt) m_strRadical = SansFin(m_strRadical, 2) + "och";
            if (k2) m_strRadical = SansFin(m_strRadical, 1) + "ch";
        } else if (pt) {
            m_strRadical = RemplaceDernier(m_strRadical, voyelle, m_nSousGroupe == 13 ? "u" : "o");
        }
        // Modal verbs have no Imperativ.
        if (im) FormeAbsente();
        break;
    }
    case 14:
        if (pr && (p <= 2 || p == 4)) {
            // ich, du, er and ihr: "muß", "mußt", "muß", "müßt".
            m_strRadical = SansFin(m_strRadical, 3) + (p == 4 ? "üß" : "uß");
            m_strTerminaison = p == 1 || p == 4 ? "t" : "";
        }
        if (pt) m_strRadical = SansFin(m_strRadical, 3) + "uß";
        if (k2) m_strRadical = SansFin(m_strRadical, 3) + "üß";
        if (im) FormeAbsente();
        break;
    case 15:
        // ich and er take no ending: "soll".
        if (pr && (p == 0 || p == 2)) m_strTerminaison.Empty();
        if (im) FormeAbsente();
        break;
    case 16:
        if (pr && p <= 2) {
            // "will", "willst", "will".
            m_strRadical = RemplaceDernier(m_strRadical, 'o', "i");
            if (p != 1) m_strTerminaison.Empty();
        }
        if (im && p == 4) EPlus();
        break;
    case 18:
        if (pr && (p <= 2 || p == 4)) {
            // "weiß", "weißt", "weiß", and ihr's "wißt", which OrthographeSZ writes "wisst".
            m_strRadical = SansFin(m_strRadical, 3) + (p == 4 ? "iß" : "eiß");
            m_strTerminaison = p == 1 || p == 4 ? "t" : "";
        }
        if (pt) m_strRadical = SansFin(m_strRadical, 3) + "uß";
        if (k2) m_strRadical = SansFin(m_strRadical, 3) + "üß";
        if (im && p == 4) m_strRadical = SansFin(m_strRadical, 2) + "ß";
        break;
    case 19:
        // bleiben gives "blieb", its Präteritum ending shortened as RadicalFort does it.
        if (pt || k2) m_strRadical = RemplaceSuite(m_strRadical, "ei", "ie");
        if (pt) {
            TerminaisonMoins(p == 3 || p == 5 ? 1 : 2);
            if (p == 1 && VerbeFinit("sen")) TerminaisonMoins(1);
        }
        if (k2) TerminaisonMoins(1);
        if (FinitParmi(m_strVerbe, {"meiden", "scheiden"}) &&
            ((pr && p124) || (pt && (p == 1 || p == 4)) || (im && p == 4)))
            EPlus();
        if (VerbeFinit("zeihen") && pt && p == 4) EPlus();
        if (RadicalFinit("s") && pr && p == 1) m_strRadical = SansFin(m_strRadical, 1);
        if (RadicalFinit("e") && Commence(m_strTerminaison, "e")) m_strRadical = SansFin(m_strRadical, 1);
        if (Finit(m_strRadicalInfinitif, "ei") && k2) EPlus();
        break;
    case 20: {
        // k by the stem's end: f is 1 (greif), d 2 (leid), ß 3 (reiß), ch 4 (gleich), t 5 (reit),
        // any other 0.
        const int k = RadicalFinit("f") ? 1 : RadicalFinit("d") ? 2 : RadicalFinit("ß") ? 3 : RadicalFinit("ch") ? 4
                    : RadicalFinit("t")   ? 5
                                          : 0;
        if (pt || k2) {
            m_strRadical = RemplaceSuite(m_strRadical, "ei", "i");
            // f and t double after the vowel change ("grif" becomes "griff", "rit" "ritt"), and a
            // d becomes tt ("lid" becomes "litt").
            if ((k == 1 || k == 5) && !m_strRadical.IsEmpty()) m_strRadical += m_strRadical[m_strRadical.GetLength() - 1];
            if (k == 2) m_strRadical = SansFin(m_strRadical, 1) + "tt";
            if (k == 3 && ((pt && p != 0 && p != 2) || k2)) {
                m_strRadical = SansFin(m_strRadical, 1) + "ss";
                if (pt && (p == 1 || p == 4)) EPlus();
            }
            if (k2 || (pt && (p == 3 || p == 5))) TerminaisonMoins(1);
            else TerminaisonMoins(2);
        }
        if (pr) {
            if ((k == 2 || k == 5) && p124) EPlus();
            if (k == 3 && p == 1) TerminaisonMoins(1);
        }
        if ((k == 2 || k == 5) && ((pt && (p == 1 || p == 4)) || (im && p == 4))) EPlus();
        break;
    }
    case 21: {
        // The vowel is ä when the second-to-last letter is one (wäg), else e (heb): "hob", "höbe".
        const CString v = DepuisFin(m_strRadical, 2) == 'ä' ? "ä" : "e";
        if (pt) {
            m_strRadical = RemplaceSuite(m_strRadical, v, "o");
            TerminaisonMoins(p == 3 || p == 5 ? 1 : 2);
        }
        if (k2) {
            m_strRadical = RemplaceSuite(m_strRadical, v, "ö");
            TerminaisonMoins(1);
        }
        break;
    }
    case 22:
        RadicalFort(p, "ie", "o", "ö");
        if (VerbeFinit("bieten") && ((pr && p124) || (pt && (p == 1 || p == 4)) || (im && p == 4))) EPlus();
        // ziehen's h turns to g: "zog", "zöge".
        if (VerbeFinit("ziehen") && (pt || k2)) m_strRadical = RemplaceSuite(m_strRadical, "h", "g");
        break;
    case 23: RadicalFort(p, "ö", "o", "ü"); break;
    case 24: RadicalFort(p, "ü", "o", "ö"); break;
    case 25:
        if (VerbeFinit("schnauben") || (VerbeFinit("saugen") && Finit(m_strParticule, "staub"))) break;
        if (VerbeFinit("saufen")) {
            RadicalFort(p, "auf", "off", "öff");
            if (pr && (p == 1 || p == 2)) m_strRadical = RemplaceSuite(m_strRadical, "a", "ä");
            if (pt && (p == 1 || p == 4)) EPlus();
        } else {
            RadicalFort(p, "au", "o", "ö");
        }
        break;
    case 26:
        if (RadicalFinit("ch")) {
            RadicalFort(p, "ie", "o", "ö");
            break;
        }
        if (pt) {
            m_strRadical = RemplaceSuite(m_strRadical, "ie", "o");
            const bool impair = p == 1 || p == 3 || p == 5;
            TerminaisonMoins(impair ? 1 : 2);
            if (impair) m_strRadical = RemplaceSuite(m_strRadical, "ß", "ss");
        }
        if (k2) {
            m_strRadical = RemplaceSuite(m_strRadical, "ie", "ö");
            TerminaisonMoins(1);
            m_strRadical = RemplaceSuite(m_strRadical, "ß", "ss");
        }
        if (pr && p == 1) TerminaisonMoins(1);
        break;
    case 27: {
        // klimmen without er keeps the weak Präteritum.
        if (VerbeFinit("klimmen") && !VerbeFinit("erklimmen") && pt) break;
        // The vowel is the fourth letter from the end when that is e or ö ("flecht", "erlösch"),
        // else the third ("quell", "schmelz"); a stem too short gives an empty vowel, which
        // RemplaceSuite leaves without effect.
        const char quatrieme = ConjuMinuscule(DepuisFin(m_strRadical, 4));
        const CString v(quatrieme == 'e' || quatrieme == 'ö' ? DepuisFin(m_strRadical, 4) : DepuisFin(m_strRadical, 3),
                        1);
        const CString voyelle = v[0] ? v : CString();
        RadicalFort(p, voyelle, "o", "ö");
        if (!VerbeFinit("schallen") && pr && (p == 1 || p == 2))
            m_strRadical = RemplaceSuite(m_strRadical, voyelle, "i");
        if (FinitParmi(m_strVerbe, {"erlöschen", "echten", "schmelzen", "ellen"}) && im && p == 1) {
            m_strRadical = RemplaceSuite(m_strRadical, voyelle, "i");
            m_strTerminaison.Empty();
        }
        if (VerbeFinit("echten")) {
            if (pr && p == 2) m_strTerminaison.Empty();
            if ((pr && p == 4) || (pt && (p == 1 || p == 4))) EPlus();
        }
        if (VerbeFinit("schmelzen")) {
            if (pr && p == 1) TerminaisonMoins(1);
            if (pt && (p == 1 || p == 4)) EPlus();
        }
        if (RadicalFinit("t") && Commence(m_strTerminaison, "t")) EPlus();
        break;
    }
    case 28:
        RadicalFort(p, "u", "a", "ä");
        if ((pr || k1 || im) && (p == 3 || p == 5)) TerminaisonMoins(1);
        if (pt && (p == 1 || p == 4)) EPlus();
        // tun's Präteritum puts t before the ending: "tat", "taten".
        if (pt || k2) m_strTerminaison = "t" + m_strTerminaison;
        break;
    case 29:
        if (pt) {
            // "steh" gives "stand".
            m_strRadical = SansFin(m_strRadical, 2) + "and";
            TerminaisonMoins(p == 0 || p == 2 ? 2 : 1);
        }
        if (k2) {
            m_strRadical = SansFin(m_strRadical, 2) + "ünd";
            TerminaisonMoins(1);
        }
        break;
    case 30: {
        CString r;
        // The Präsens vowel for du and er: i in a t stem, er also keeping the t ("tritt"); e for
        // genesen; ie after h or s ("sieht", "liest"); i otherwise ("gibt").
        if (RadicalFinit("t")) r = p == 2 ? "it" : "i";
        else if (VerbeFinit("genesen")) r = "e";
        else if (RadicalFinit("h") || RadicalFinit("s")) r = "ie";
        else r = "i";
        RadicalFort(p, "e", "a", "ä");
        if ((pr && (p == 1 || p == 2)) || (im && p == 1)) {
            m_strRadical = RemplaceSuite(m_strRadical, "e", r);
            if (p == 1 && RadicalFinit("s") && Commence(m_strTerminaison, "s")) TerminaisonMoins(1);
            if (p == 2 && RadicalFinit("tt") && Commence(m_strTerminaison, "t")) TerminaisonMoins(1);
        }
        if (pt && p == 1 && RadicalFinit("s")) {
            if (ConjuEgalSansCasse(m_strParticule, "durch")) TerminaisonMoins(1);
            else m_strRadical += "e";
        }
        if (VerbeFinit("genesen") && pt && p == 4) m_strRadical += "e";
        if (RadicalFinit("t")) {
            if ((pr || im) && p == 1) m_strRadical += "t";
            if ((pr || pt || im) && p == 4) EPlus();
        }
        if (im && p == 1 && !VerbeFinit("genesen")) m_strTerminaison.Empty();
        break;
    }
    case 31:
        // "ess" gives "aß" and "äß".
        RadicalFort(p, "ess", "aß", "äß");
        if ((pr && p124) || (im && p == 1)) {
            m_strRadical = RemplaceSuite(m_strRadical, "ss", "ß");
            if (p != 4) m_strRadical = RemplaceSuite(m_strRadical, "e", "i");
            if (p == 1) TerminaisonMoins(1);
        }
        if (pt && p == 1) EPlus();
        break;
    case 32: RadicalFort(p, "omm", "am", "äm"); break;
    case 33:
        RadicalFort(p, "a", "u", "ü");
        if (pr && (p == 1 || p == 2)) m_strRadical = RemplaceSuite(m_strRadical, "a", "ä");
        if (RadicalFinit("d") && (pr || pt || im) && p == 4) EPlus();
        break;
    case 34: {
        if (VerbeFinit("backen") && pt) break;
        RadicalFort(p, VerbeFinit("backen") ? "ac" : "a", "u", "ü");
        if (pr && (p == 1 || p == 2) && !VerbeFinit("schaffen")) {
            m_strRadical = RemplaceSuite(m_strRadical, "a", "ä");
            if (p == 1 && RadicalFinit("s") && Commence(m_strTerminaison, "s")) TerminaisonMoins(1);
        }
        if (VerbeFinit("wachsen") && pt && p == 1) TerminaisonMoins(1);
        if ((pt || k2) && RadicalFinit("ff")) m_strRadical = SansFin(m_strRadical, 1);
        break;
    }
    case 35:
        RadicalFort(p, "a", "ie", "ie");
        if (pr && (p == 1 || p == 2)) {
            m_strRadical = RemplaceSuite(m_strRadical, "a", "ä");
            if (p == 1 && RadicalFinit("s") && Commence(m_strTerminaison, "s")) TerminaisonMoins(1);
            if (p == 2 && RadicalFinit("t") && Commence(m_strTerminaison, "t")) TerminaisonMoins(1);
        }
        if (pt && p == 1 && !VerbeFinit("schlafen")) EPlus();
        if ((pr || pt || im) && p == 4 && RadicalFinit("t") && Commence(m_strTerminaison, "t")) {
            // The infinitive's stem: the Präteritum's riet is raten's too (rietet).
            if (Finit(m_strRadicalInfinitif, "rat")) EPlus();
            else TerminaisonMoins(1);
        }
        break;
    case 36:
        if (VerbeFinit("hauen") && pt) break;
        RadicalFort(p, "au", "ie", "ie");
        if (VerbeFinit("hauen")) {
            if (k2) m_strRadical += "b";
        } else if (pr && (p == 1 || p == 2)) {
            m_strRadical = RemplaceSuite(m_strRadical, "a", "ä");
        }
        break;
    case 37:
        if (pt || k2) {
            m_strRadical = RemplaceSuite(m_strRadical, "ei", "ie");
            TerminaisonMoins(1);
        }
        if (pt) {
            if (p == 0 || p == 2) m_strTerminaison.Empty();
            if (p == 1) TerminaisonMoins(2);
        }
        if ((pr && p == 1) || (pt && p == 4)) TerminaisonMoins(1);
        break;
    case 38:
        if (pt || k2) {
            m_strRadical = RemplaceSuite(m_strRadical, "o", "ie");
            TerminaisonMoins(1);
        }
        if (pt) {
            if (p == 0 || p == 2) m_strTerminaison.Empty();
            if (p == 1) TerminaisonMoins(2);
            if (p == 4) TerminaisonMoins(1);
        }
        if (pr && (p == 1 || p == 2)) {
            m_strRadical = RemplaceSuite(m_strRadical, "o", "ö");
            if (p == 1) TerminaisonMoins(1);
        }
        break;
    case 39: RadicalFort(p, "u", "ie", "ie"); break;
    case 40:
        // fallen, halten and lassen share the class, and the stem's end picks the vowel change:
        // "hielt", "ließ", "fiel".
        if (RadicalFinit("alt")) {
            RadicalFort(p, "alt", "ielt", "ielt");
            if ((pt && p == 1) || (pr && p == 4) || (pt && p == 4) || (im && p == 4)) EPlus();
            if (pr && p == 2) TerminaisonMoins(1);
        } else if (RadicalFinit("ass")) {
            RadicalFort(p, "ass", "ieß", "ieß");
            if (!(im && p == 1)) {
                if ((pr || im) && p124) {
                    m_strRadical = SansFin(m_strRadical, 2) + "ß";
                    if (p == 1) TerminaisonMoins(1);
                }
                if (pt && p == 1) EPlus();
            }
        } else if (RadicalFinit("all")) {
            RadicalFort(p, "all", "iel", "iel");
        }
        if (pr && (p == 1 || p == 2)) m_strRadical = RemplaceSuite(m_strRadical, "a", "ä");
        break;
    case 41:
        if (RadicalFinit("äng")) {
            RadicalFort(p, "ä", "i", "i");
            if (pt && p == 4) m_strTerminaison = "t";
        } else if (RadicalFinit("ang")) {
            RadicalFort(p, "a", "i", "i");
            if (pr && (p == 1 || p == 2)) m_strRadical = RemplaceSuite(m_strRadical, "a", "ä");
        }
        break;
    case 42: RadicalFort(p, "ie", "a", "ä"); break;
    case 43:
        RadicalFort(p, "itt", "at", "ät");
        if ((pr && p124) || (pt && (p == 1 || p == 4)) || (im && p == 4)) EPlus();
        break;
    case 44:
        RadicalFort(p, "itz", "aß", "äß");
        if ((pt || pr) && p == 1) TerminaisonMoins(1);
        break;
    case 45: {
        bool ar = false;
        // befehlen takes ö in its Konjunktiv II (beföhle), stehlen ä (stähle), and gebären's ä
        // gives a and ä.
        if (RadicalFinit("fehl")) RadicalFort(p, "ehl", "ahl", "öhl");
        else if (RadicalFinit("ehl")) RadicalFort(p, "ehl", "ahl", "ähl");
        else if (RadicalFinit("är")) {
            RadicalFort(p, "ä", "a", "ä");
            ar = true;
        } else {
            break;
        }
        if ((im && p == 1) || (pr && (p == 1 || p == 2)))
            m_strRadical = RemplaceSuite(m_strRadical, ar ? "ä" : "e", "ie");
        if (im && p == 1) m_strTerminaison.Empty();
        break;
    }
    case 46:
        RadicalFort(p, "e", "a", "ä");
        if ((im && p == 1) || (pr && (p == 1 || p == 2))) m_strRadical = RemplaceSuite(m_strRadical, "eh", "im");
        if (im && p == 1) m_strTerminaison.Empty();
        break;
    case 47:
        if (RadicalFinit("erschreck")) RadicalFort(p, "eck", "ak", "äk");  // erschrak, erschräke
        else if (RadicalFinit("ech")) RadicalFort(p, "e", "a", "ä");
        else if (RadicalFinit("treff")) RadicalFort(p, "eff", "af", "äf");
        else break;
        if ((im && p == 1) || (pr && (p == 1 || p == 2))) m_strRadical = RemplaceSuite(m_strRadical, "e", "i");
        if (im && p == 1) m_strTerminaison.Empty();
        break;
    case 48: {
        int k = 0;
        if (RadicalFinit("lf") || RadicalFinit("rg")) k = 1;
        else if (RadicalFinit("werf") || RadicalFinit("werb")) k = 2;
        else if (RadicalFinit("terb")) k = 3;
        else if (RadicalFinit("derb")) k = 4;
        else if (RadicalFinit("berst")) k = 5;
        else if (RadicalFinit("lt")) k = 6;
        // k picks the Konjunktiv II vowel: ö for schelten, ü for an lf stem (hülfe), ä for the
        // others of k 1, 5 and 6, and ü for werfen, werben, sterben and verderben.
        if (k == 1 || k == 5 || k == 6)
            RadicalFort(p, "e", "a", RadicalFinit("schelt") ? "ö" : RadicalFinit("lf") ? "ü" : "ä");
        else if (k >= 2 && k <= 4)
            RadicalFort(p, "e", "a", "ü");
        if ((im && p == 1) || (pr && (p == 1 || p == 2))) {
            if (k == 5) {
                if (pr) EPlus();
            } else {
                m_strRadical = RemplaceSuite(m_strRadical, "e", "i");
            }
        }
        if ((im && p == 1) || (k == 6 && pr && p == 2)) m_strTerminaison.Empty();
        if (k == 5 && ((pt && p == 1) || (im && p == 1))) EPlus();
        if (RadicalFinit("t") && Commence(m_strTerminaison, "t")) EPlus();
        break;
    }
    case 49: RadicalFort(p, "i", "a", "ä"); break;
    case 50:
        if (RadicalFinit("schind")) RadicalFort(p, "i", "u", "ü");  // schund, schünde
        else RadicalFort(p, "i", "a", "ä");
        if (RadicalFinit("d") && ((pr && p124) || (pt && (p == 1 || p == 4)) || (im && p == 4))) EPlus();
        if (im && VerbeEst("mißlingen")) FormeAbsente();
        break;
    case 51: RadicalFort(p, "eh", "ing", "ing"); break;
    case 52:
        if (VerbeFinit("alzen") && pr && p == 1) TerminaisonMoins(1);
        break;
    case 60:
        // sammeln: ich and the du-imperative drop the e of el, giving "sammle".
        if ((pr && p == 0) || (im && p == 1)) m_strRadical = SansFin(m_strRadical, 2) + "l";
        // Konjunktiv I too: "wir sammeln", not "sammelen".
        if ((pr || k1 || im) && (p == 3 || p == 5)) TerminaisonMoins(1);
        break;
    case 61:
        if ((pr && (p == 3 || p == 5)) || (k1 && p >= 3) || (im && p == 5)) TerminaisonMoins(1);
        break;
    case 62:
        // A stem ending in a vowel (kni) takes an e before these endings: "kniest", "kniete".
        if ((pr && p124) || (pt && (p != 2 || RadicalFinit("kni"))) || k2 || (im && p == 4)) m_strRadical += "e";
        break;
    default: break;
    }
}

void CConjugueurAllemand::ClasseVariante1(int p)
{
    const int f = m_nIndexTemps;
    const bool pr = f == 0, pt = f == 1, k2 = f == 7, im = f == 14;
    const bool im1 = im && p == 1;
    // Each case that has the variant builds it and returns; a break falls through to FormeAbsente,
    // the "..." that ends the variants.
    switch (m_nSousGroupe) {
    case 2:
        // haben's short du-imperative "hab" exists only alone and after an.
        if (im1 && (m_strParticule.IsEmpty() || ConjuEgalSansCasse(m_strParticule, "an"))) {
            m_strRadical = "hab";
            m_strTerminaison.Empty();
            return;
        }
        break;
    case 3:
        if (im1 && EntierEst("werden")) {
            m_strRadical = "werde";
            m_strTerminaison.Empty();
            return;
        }
        break;
    case 6:
        // The e stays after the suffix -ig (berücksichtige!), not after
        // the stem eig (zeig!).
        if (im1 && !RadicalFinit("röntg") && !(RadicalFinit("ig") && !RadicalFinit("eig"))) {
            TerminaisonMoins(1);
            if (RadicalFinit("ss") && !Commence(m_strTerminaison, "e")) m_strRadical = SansFin(m_strRadical, 2) + "ß";
            return;
        }
        // triefen's strong Konjunktiv II: "troff".
        if (k2 && ConjuEgalSansCasse(m_strRadical, "trief")) {
            RadicalFort(p, "ie", "o", "o");
            m_strRadical += "f";
            if (p == 0 || p == 2) m_strTerminaison.Empty();
            return;
        }
        break;
    case 7:
        // sieden's strong Präteritum: "sott".
        if (RadicalFinit("sied") && (pt || k2)) {
            RadicalFort(p, "ie", "o", "ö");
            m_strRadical = RemplaceDernier(m_strRadical, 'd', "tt");
            if (pt && (p == 1 || p == 4)) EPlus();
            return;
        }
        if (RadicalFinit("verwend") && pt) {
            RadicalFort(p, "e", "a", "ä");
            m_strRadical = RemplaceDernier(m_strRadical, 'd', "dt");
            if (p != 3 && p != 5) EPlus();
            return;
        }
        // No short form after a consonant and m (atm, widm), which cannot be said.
        if (im1 && !RadicalFinit("t") && !RadicalFinit("n") &&
            !ConjuEgalSansCasse(m_strParticule + m_strRadical, "durchatm") &&
            !(RadicalFinit("m") && !std::strchr("aeiouyäöülrhm", ConjuMinuscule(DepuisFin(m_strRadical, 2)))) &&
            !SansImperatifCourtD()) {
            m_strTerminaison.Empty();
            return;
        }
        break;
    case 8:
        if (im1) {
            m_strTerminaison.Empty();
            return;
        }
        break;
    case 9:
        if (im1 && RadicalFinit("n")) {
            m_strTerminaison.Empty();
            return;
        }
        break;
    case 10:
        if ((pt || k2) && EntierEst("senden")) {
            m_strRadical += "e";
            return;
        }
        if (pt && EntierEst("aufwenden")) {
            m_strRadical += "e";
            return;
        }
        if (EntierEst("anwenden")) {
            if (pt) {
                m_strRadical += "e";
                return;
            }
            if (im1) {
                m_strTerminaison.Empty();
                return;
            }
        }
        break;
    case 11:
    case 19:
    case 20:
    case 22:
    case 24:
    case 26:
    case 28:
    case 32:
    case 33:
    case 35:
    case 36:
    case 37:
    case 38:
    case 39:
    case 41:
    case 42:
    case 44:
        // The short du-imperative, with one letter taken off the ending.
        if (im1) {
            TerminaisonMoins(1);
            return;
        }
        // verzeihen, with an inseparable prefix, is strong only.
        if (m_nSousGroupe == 19 && pt && VerbeFinit("zeihen") && !m_bPrefixeInseparable) return;
        break;
    case 21:
        if (im1) {
            TerminaisonMoins(1);
            return;
        }
        // erwägen, with an inseparable prefix, is strong only.
        if (pt && ((DepuisFin(m_strRadical, 2) == 'ä' && !(m_bPrefixeInseparable && VerbeFinit("wägen"))) ||
                   VerbeFinit("scheren")))
            return;
        break;
    case 23:
        if (im1 && !VerbeFinit("beschwören")) {
            TerminaisonMoins(1);
            return;
        }
        break;
    case 27:
        if (EntierEst("melken")) {
            if (im1) {
                m_strTerminaison.Empty();
                return;
            }
            // Returning without a change keeps PrepareForme's stem and weak ending, so this
            // variant is the weak Präteritum "melkte".
            if (pt) return;
        } else if (EntierEst("überquellen")) {
            if (pt || im1) return;
        }
        break;
    case 29:
        if (k2) {
            // stehen's second Konjunktiv II: "stände".
            m_strRadical = SansFin(m_strRadical, 2) + "änd";
            TerminaisonMoins(1);
            return;
        }
        if (im1) {
            TerminaisonMoins(1);
            return;
        }
        break;
    case 34:
        if (im1) {
            TerminaisonMoins(1);
            return;
        }
        // wachsen's du Präteritum with an e: "wuchsest".
        if (VerbeFinit("wachsen") && pt && p == 1) {
            RadicalFort(p, "a", "u", "ü");
            EPlus();
            return;
        }
        break;
    case 40:
        if (im1) {
            TerminaisonMoins(1);
            if (RadicalFinit("ass")) m_strRadical = SansFin(m_strRadical, 2) + "ß";
            return;
        }
        break;
    case 45:
        // gebären's du and er keep their ä here, with no ie.
        if (RadicalFinit("är") && ((pr && (p == 1 || p == 2)) || im1)) return;
        if (RadicalFinit("ehl") && k2) {
            RadicalFort(p, "ehl", "ahl", "öhl");
            return;
        }
        break;
    case 48:
        // bersten gives "birst" for du and er.
        if (ConjuEgalSansCasse(m_strRadical, "berst") && pr && (p == 1 || p == 2)) {
            m_strRadical = RemplaceSuite(m_strRadical, "e", "i");
            m_strTerminaison.Empty();
            return;
        }
        if (RadicalFinit("lt") && k2) {
            RadicalFort(p, "e", "a", "ö");
            return;
        }
        break;
    case 49:
        if (im1) {
            TerminaisonMoins(1);
            return;
        }
        // The -innen verbs' second Konjunktiv II takes ö: "spönne".
        if (VerbeFinit("innen") && k2) {
            RadicalFort(p, "i", "a", "ö");
            return;
        }
        break;
    case 50:
        if (im1 && !VerbeEst("mißlingen")) {
            TerminaisonMoins(1);
            return;
        }
        break;
    case 51:
        if (im1 && !EntierEst("umgehen")) {
            TerminaisonMoins(1);
            return;
        }
        break;
    case 52:
        if (im1 && !VerbeFinit("mahlen")) {
            TerminaisonMoins(1);
            return;
        }
        break;
    case 61:
        if (im1) {
            m_strTerminaison.Empty();
            return;
        }
        break;
    default: break;
    }
    FormeAbsente();
}

void CConjugueurAllemand::ClasseVariante2(int p)
{
    const bool im1 = m_nIndexTemps == 14 && p == 1;
    // überquellen's third imperative form takes no ending.
    if (m_nSousGroupe == 27 && im1 && EntierEst("überquellen")) {
        m_strTerminaison.Empty();
        return;
    }
    // wandern: "wandr" with the du ending "e" gives "wandre".
    if (m_nSousGroupe == 61 && im1) {
        m_strRadical = SansFin(m_strRadical, 2) + "r";
        return;
    }
    FormeAbsente();
}

// ---------------------------------------------------------------------------
// Assembly.

void CConjugueurAllemand::ConstruitForme(int personne, int variante, int forme, bool construite)
{
    const int f = m_nIndexTemps;
    // ich, er and wir have no Imperativ: a lone "...".
    if (f == 14 && (personne == 0 || personne == 2 || personne == 3)) {
        AjouteElement("...", teNonConjugable, personne, forme, 0, 1);
        return;
    }
    // A defective form gets its "..." from FormeDefective and nothing else.
    if (m_bDefectif && FormeDefective(personne, forme)) return;
    // Variant 0 is built here; later variants were built by VarianteAbsente's test.
    if (!construite) {
        PrepareForme(personne);
        AppliqueClasse(personne, variante);
    }
    // The ss rule runs on the finished stem and ending before the elements are written.
    OrthographeSZ(personne);
    AssembleForme(personne, forme);
}

bool CConjugueurAllemand::FormeDefective(int personne, int forme)
{
    const int f = m_nIndexTemps;
    const CString& r = m_strRadicalInfinitif;
    // sonnenbaden has only its present Infinitiv and Partizip; stammen has no Perfekt (2, 8);
    // fließen and bedeuten have no Imperativ.
    if ((Finit(r, "sonnenbad") && f != 15 && f != 17) || (Finit(r, "stamm") && (f == 2 || f == 8)) ||
        (f == 14 && (Finit(r, "fließ") || EntierEst("bedeuten")))) {
        FormeAbsente();
        AjouteElement("...", teNonConjugable, personne, forme, 0, 1);
        return true;
    }
    return false;
}

void CConjugueurAllemand::SZVersSS(int position)
{
    // The single character at position, a ß, becomes two: "riß" becomes "riss".
    m_strRadical = m_strRadical.Left(position) + "ss" + m_strRadical.Mid(position + 1);
}

// The first ß of p follows an i that no e precedes (miß-).
static bool ApresI(const CString& p)
{
    const int z = p.Find('ß');
    // "miß" passes (i after m), "reiß" fails (i after e), and a ß at index 0 fails.
    return z >= 1 && p[z - 1] == 'i' && (z < 2 || p[z - 2] != 'e');
}

// The past participle p of a compound tense after the ss rule.
CString CConjugueurAllemand::ParticipeSZ(const CString& p) const
{
    const int classe = m_nSousGroupe;
    // Only classes 6, 14 and 18 can write ss here; any other class returns p as it came.
    if (classe == 6 || classe == 14) {
        if (classe == 6 && (EntierEst("einflößen") || EntierEst("grüßen"))) return p;
        // A ß the infinitive writes: gebüßt, gemäßigt.
        if (classe == 6 && m_strRadicalInfinitif.Find('ß') >= 0 && !ApresI(m_strRadicalInfinitif)) return p;
        if (VerbeEst("verrußen") || VerbeEst("begrüßen")) return p;
    } else if (classe != 18) {
        return p;
    }
    // The first ß becomes ss: "gefaßt" becomes "gefasst", "gewußt" "gewusst".
    const int z = p.Find('ß');
    if (z < 0) return p;
    return p.Left(z) + "ss" + p.Mid(z + 1);
}

// The ss rule on the stem and ending of a simple tense.
void CConjugueurAllemand::OrthographeSZ(int personne)
{
    const int classe = m_nSousGroupe;
    switch (classe) {
    case 6:
    case 14:
    case 18:
    case 20:
    case 26:
    case 31:
    case 40: break;
    default: return;
    }
    // q is the index of the stem's first ß; avant(n) is the letter n places before it, 0 when
    // there is none.
    const int q = m_strRadical.Find('ß');
    auto avant = [this, q](int n) { return q >= n ? m_strRadical[q - n] : '\0'; };
    switch (classe) {
    case 6:
    case 14: {
        if (classe == 6 && (EntierEst("einflößen") || EntierEst("grüßen"))) return;
        // A ß the infinitive writes follows a long vowel or a diphthong
        // (büßte, mäßigte) except in miß-.
        if (classe == 6 && m_strRadicalInfinitif.Find('ß') >= 0 && !ApresI(m_strRadicalInfinitif)) return;
        const bool exclu = VerbeEst("verrußen") || VerbeEst("begrüßen");
        if (!exclu && q >= 0) SZVersSS(q);
        break;
    }
    case 18:
        // wissen takes ss before a non-empty ending outside the Präsens and in ihr's "wisst";
        // "weißt" and the bare "weiß" keep their ß.
        if (q >= 0 && !m_strTerminaison.IsEmpty() && (m_nIndexTemps != 0 || personne == 4) &&
            !ConjuEgalSansCasse(m_strRadical + m_strTerminaison, "weiß"))
            SZVersSS(q);
        break;
    case 20:
        // A ß after an i that no e precedes: "riß" becomes "riss", while "reiß" keeps it.
        if (q >= 2 && avant(1) == 'i' && avant(2) != 'e') SZVersSS(q);
        break;
    case 26:
        // "floß" becomes "floss"; "fließ" keeps its ß.
        if (q >= 1 && avant(1) == 'o') SZVersSS(q);
        break;
    case 31:
        // "iß" becomes "iss" ("isst"), "eß" "ess" ("esst").
        if (q >= 1 && (avant(1) == 'i' || avant(1) == 'e')) SZVersSS(q);
        break;
    case 40:
        // "laß" becomes "lass"; "ließ" keeps its ß.
        if (q >= 1 && (avant(1) == 'a' || avant(1) == 'ä')) SZVersSS(q);
        break;
    default: return;
    }
    // In the Präteritum, du (and ihr in class 20) with a stem now ending in ß or ss sheds the e or
    // es its ending begins with.
    if (m_nIndexTemps == 1 && classe != 18 && (RadicalFinit("ß") || RadicalFinit("ss")) &&
        (personne == 1 || (classe == 20 && personne == 4))) {
        if (Commence(m_strTerminaison, "es")) TerminaisonMoins(2);
        else if (Commence(m_strTerminaison, "e")) TerminaisonMoins(1);
    }
}

// The elements of a compound tense, or an Infinitiv or Partizip, in their
// order: subject, auxiliary, reflexive pronoun, principal, the auxiliary's
// infinitive of the perfect tenses, and the empty inflected element.
void CConjugueurAllemand::ElementsComposes(int f, int personne, int forme, const CString& principal)
{
    m_strRadical.Empty();
    m_strTerminaison.Empty();
    // j keeps the table indexes in range; personne is passed on as given.
    const int j = personne >= 0 && personne <= 5 ? personne : 0;
    const char* auxiliaire;  // before the principal (null for none)
    bool infinitifAuxiliaire = false;  // "sein" or "haben" after it
    switch (f) {
    case 2:
    case 3:
    case 8:
    case 9: auxiliaire = (m_bAuxiliaireEtre ? kSein : kHaben)[LigneSimple(f - 2)][j]; break;
    case 4:
    case 5: auxiliaire = kWerden[0][j]; break;
    case 10:
    case 11: auxiliaire = kWerden[2][j]; break;
    case 12:
    case 13: auxiliaire = kWerden[3][j]; break;
    case 15:
    case 16:
    case 17:
    case 18: auxiliaire = nullptr; break;
    default: return;
    }
    // Futur II, its Konjunktiv, Konditional II and the perfect Infinitiv end with the auxiliary's
    // infinitive: "werde gegangen sein".
    infinitifAuxiliaire = f == 5 || f == 11 || f == 13 || f == 16;
    const bool compose = auxiliaire != nullptr;
    const char* sujet = m_bImpersonnelEs ? "es" : m_bSujetEsSie ? kSujetsEsSie[j] : kPronoms[j];

    const char* pronom = nullptr;
    if (m_bReflechi) {
        // reuen takes "mich" in every person.
        if (VerbeEst("reuen")) {
            pronom = "mich";
        } else if (m_bReflechiDatif) {
            pronom = kReflechisDatif[j];
        } else if (m_bReciproque) {
            if (personne < 3 && f < 15) {
                // No such person: "..." before the elements of the tense.
                AjouteElementFin("...", teNonConjugable, personne, forme, 1);
                AjouteElementFin(auxiliaire, teAuxiliaire, personne, forme, 1);
                AjouteElementFin(principal, teFormeFlechie, personne, forme, 1);
                if (infinitifAuxiliaire)
                    AjouteElementFin(m_bAuxiliaireEtre ? "sein" : "haben", teAuxiliaire, personne, forme, 1);
                return;
            }
            pronom = kReciproques[j];
        } else {
            pronom = kReflechis[j];
        }
    }

    // A personal compound writes subject, auxiliary and then the reflexive pronoun; an Infinitiv
    // or Partizip writes "sich" alone.
    if (compose) {
        AjouteElementFin(sujet, tePronomPersonnel, personne, forme, 1);
        AjouteElementFin(auxiliaire, teAuxiliaire, personne, forme, 1);
        if (pronom) AjouteElementFin(pronom, tePronomReflechi, personne, forme, 1);
    } else if (pronom && f <= 17) {
        AjouteElementFin("sich", tePronomReflechi, personne, forme, 1);
    }
    AjouteElementFin(principal, teFormeFlechie, personne, forme, 1);
    if (infinitifAuxiliaire) AjouteElementFin(m_bAuxiliaireEtre ? "sein" : "haben", teAuxiliaire, personne, forme, 1);
    if (!pronom) AjouteElementFin("", teFormeFlechie, personne, forme, 0);
    else if (!compose && f <= 17) AjouteElementFin("", teFormeFlechie, personne, forme, 1);
}

// The elements of a form of a simple tense or the Imperativ around the stem
// and ending.
void CConjugueurAllemand::AssembleForme(int personne, int forme)
{
    // j keeps the table indexes in range.
    const int j = personne >= 0 && personne <= 5 ? personne : 0;
    const char* pronom = nullptr;
    if (m_bReflechi) {
        if (VerbeEst("reuen")) {
            pronom = "mich";
        } else if (m_bReflechiDatif) {
            pronom = kReflechisDatif[j];
        } else if (m_bReciproque) {
            // A reciprocal verb's singular persons get a lone "...".
            if (personne < 3) {
                AjouteElement("...", teNonConjugable, personne, forme, 0, 1);
                return;
            }
            pronom = kReciproques[j];
        } else {
            pronom = kReflechis[j];
        }
    }
    // In the Imperativ the verb comes first with wir or Sie after it ("gehen wir"); elsewhere the
    // subject precedes it.
    if (m_nIndexTemps == 14) {
        const char* imperatif = kPronomsImperatifs[j];
        AjouteElementDebut(m_strRadical + m_strTerminaison, teFormeFlechie, personne, forme,
                           !pronom || pronom[0] != 0 || imperatif[0] != 0);
        AjouteElementFin(imperatif, tePronomImperatif, personne, forme, 1);
    } else {
        const char* sujet = m_bImpersonnelEs ? "es" : m_bSujetEsSie ? kSujetsEsSie[j] : kPronoms[j];
        AjouteElementDebut(sujet, tePronomPersonnel, personne, forme, 1);
        AjouteElementFin(m_strRadical + m_strTerminaison, teFormeFlechie, personne, forme, 1);
    }
    // The reflexive pronoun and then the separated particle close the form: "ich stelle mich vor".
    if (pronom) AjouteElementFin(pronom, tePronomReflechi, personne, forme, 1);
    AjouteElementFin(m_strParticule, teParticuleSeparee, personne, forme, 0);
    if (m_nIndexTemps == 14) AjouteElementFin("!", tePonctuation, personne, forme, 1);
}
