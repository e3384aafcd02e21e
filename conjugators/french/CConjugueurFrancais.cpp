/*
 * Conjugates French verbs one voice, mode and tense at a time, on top of the CConjugueurTables
 * base, which receives the static mode, tense, voice and auxiliary tables through kTables.
 * Conjugue turns the request into a flat tense index 0..22 and analyses the verb: group, class,
 * defective index, auxiliary and participles. It keeps that analysis in members for the next call
 * on the same verb, then builds every person form by form. Simple personal tenses go through the
 * endings tables and the group rules, compound tenses through ConstruitTempsCompose with être or
 * avoir, and flat indices 15 and above through ConstruitFormeNominale. Every piece becomes an
 * element through AjouteElementDebut or AjouteElementFin, so words prepended to one form end up in
 * reverse call order.
 */
#include "CConjugueurFrancais.h"

#include <cstring>
#include <iterator>
#include <utility>

#include "CompareSansAccent.h"
#include "ConjuFormesFlechies.h"

namespace {

// Tables: internal modes, their first flat index, the 23 tenses by flat
// index, the external modes and their rows {flat, internal, external}.
const char* const kModes[] = {"Indicatif", "Subjonctif", "-", "Impératif", "Infinitif", "Participe", "Gérondif"};
// Flat index of the first tense of each internal mode, in kModes order: Indicatif 0, Subjonctif 8,
// the unnamed mode 12 (the three conditional tenses), Impératif 15, Infinitif 17, Participe 19,
// Gérondif 21. Each mode runs up to the start of the next one.
const int kDebutsModes[] = {0, 8, 12, 15, 17, 19, 21};
// Indexed by flat tense, so names such as Présent and Passé recur once per mode; every table,
// switch and tense test in this file uses this flat index.
const char* const kTemps[] = {
    "Présent", "Imparfait", "Passé simple", "Futur simple", "Passé composé", "Plus-que-parfait",
    "Passé antérieur", "Futur antérieur",
    "Présent", "Imparfait", "Passé", "Plus-que-parfait",
    "Conditionnel présent", "Conditionnel passé première forme", "Conditionnel passé deuxième forme",
    "Présent", "Passé", "Présent", "Passé", "Présent", "Passé", "Présent", "Passé"};
// Maps an external mode number to its internal mode. External 0..5 are Indicatif, Subjonctif,
// Impératif, Participe, Gérondif and Infinitif, as in the third column of kOrdreExterne; the
// conditional has no external mode and is listed under external 0.
const int kModesInternes[] = {0, 1, 3, 5, 6, 4};
// Rows in external display order. The indicative lists présent, imparfait, passé composé,
// plus-que-parfait, passé simple and futur, then the two anterior tenses, followed by the
// conditional rows (internal 2) still under external mode 0.
const ConjuLigneExterne kOrdreExterne[] = {
    {0, 0, 0}, {1, 0, 0}, {4, 0, 0}, {5, 0, 0}, {2, 0, 0}, {3, 0, 0}, {6, 0, 0}, {7, 0, 0},
    {12, 2, 0}, {13, 2, 0}, {14, 2, 0},
    {8, 1, 1}, {9, 1, 1}, {10, 1, 1}, {11, 1, 1},
    {15, 3, 2}, {16, 3, 2},
    {19, 5, 3}, {20, 5, 3},
    {21, 6, 4}, {22, 6, 4},
    {17, 4, 5}, {18, 4, 5}};
const char* const kVoix[] = {"Active", "Passive", "Forme pronominale"};
const char* const kAuxiliaires[] = {"avoir", "être"};

// Persons built per flat tense.
const int kPersonnes[23] = {6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 3, 3, 1, 1, 1, 2, 1, 1};

// Verb lists.
const char* const kImpersonnels[] = {
    "advenir", "bruiner", "bruire", "brumasser", "brumer", "dégeler", "falloir", "geler",
    "glacer", "grêler", "grésiller", "neiger", "neigeoter", "pleuvasser", "pleuviner", "pluviner",
    "pleuvoir", "pleuvoter", "regeler", "répugner", "s'agir", "vaser", "venter", "verglacer"};
// Verbs that take être when ChoisitAuxiliaire chooses automatically; a pronominal verb takes être
// whether listed or not.
const char* const kAvecEtre[] = {
    "advenir", "aller", "arriver", "décéder", "devenir", "échoir", "enlaidir", "entrer",
    "intervenir", "mourir", "naître", "obvenir", "partir", "parvenir", "provenir", "redevenir",
    "rentrer", "reparaître", "repartir", "ressortir", "retomber", "retourner", "revenir", "rester",
    "sortir", "survenir", "tomber", "venir"};
// Read only when the caller left the auxiliary choice automatic (neither 0 nor 1); it then makes
// the information line report either auxiliary.
const char* const kEtreOuAvoir[] = {
    "alunir", "amerrir", "apparaître", "aterrer", "augmenter", "camper", "changer", "chavirer",
    "convenir", "crever", "choir", "croître", "crouler", "croupir", "déborder", "décamper",
    "déchoir", "décroître", "dégeler", "dégénérer", "déménager", "demeurer", "dénicher", "descendre",
    "diminuer", "disconvenir", "disparaître", "divorcer", "échapper", "échouer", "éclore", "embellir",
    "empirer", "enlaidir", "expirer", "faillir", "grandir", "grossir", "maigrir", "monter",
    "paraître", "passer", "pourrir", "rajeunir", "ressuciter", "résulter", "sonner", "stationner",
    "tourner", "trébucher", "trépasser", "vieillir"};
// Verbs whose initial h lets je or the reflexive pronoun elide, as in j'habite; Conjugue gives any
// verb starting with hy the same flag.
const char* const kElisionH[] = {
    "habiliter", "habiller", "habiter", "habituer", "halluciner", "hameçonner", "hannetonner", "harmoniser",
    "héberger", "hébéter", "hébraïser", "hélleniser", "hennir", "hébager", "herber", "herboriser",
    "hériter", "héroïser", "hésiter", "hiberner", "hiérarchiser", "historier", "hiverner", "homogénéiser",
    "homologuer", "honorer", "horrifier", "horripiler", "hospitaliser", "housser", "houssiner", "huiler",
    "humaniser", "humecter", "humidifier", "humilier"};
// A verb's position in this list is its defective index in m_nIndexDefectif, and the Defectif enum
// names some positions. Inserting or reordering entries changes which verb each case in
// FiltreDefectif and CalculeParticipes handles. Listed verbs with no enum name fall to the default
// cases, which keep no personal form.
const char* const kDefectifs[] = {
    "accroire", "apparoir", "assavoir", "avenir", "bienvenir", "bruire", "chaloir", "comparoir",
    "contrefoutre", "courre", "ensuivre", "ester", "forclore", "forfaire", "foutre", "issir",
    "méfaire", "occire", "parfaire", "quérir", "rassir", "ravoir", "reclure", "renaître",
    "résulter", "saillir", "sourdre", "stupéfaire", "tistre", "discontinuer", "faillir", "défaillir"};
// Each value must equal the verb's position in kDefectifs: apparoir is entry 1, résulter 24,
// défaillir 31.
enum Defectif {
    kApparoir = 1, kAvenir = 3, kBruire = 5, kChaloir = 6, kContrefoutre = 8, kEnsuivre = 10,
    kForclore = 12, kForfaire = 13, kFoutre = 14, kIssir = 15, kOccire = 17, kParfaire = 18,
    kRassir = 20, kReclure = 22, kRenaitre = 23, kResulter = 24, kSourdre = 26, kStupefaire = 27,
    kTistre = 28, kFaillir = 30, kDefaillir = 31};
// Pronominal verbs whose past participle takes no plural s with être, as in ils se sont plu; only
// read together with Pronominal() in Conjugue.
const char* const kParticipeInvariable[] = {
    "complaire", "convenir", "déplaire", "entre-nuire", "mentir", "nuire", "parler", "plaire",
    "rappeler", "ressembler", "rire", "succéder", "sourire", "suffire", "survivre"};
// Verbs with a second past participle, and that participle.
const char* const kParticipesBis[][2] = {{"courbaturer", "courbatu"}, {"ficher", "fichu"}};

// Pronouns.
const char* const kSujets[] = {"je", "tu", "il", "nous", "vous", "ils"};
// Indexed by person like kSujets; AssembleForme swaps in m', t' or s' before a vowel.
const char* const kReflechis[] = {"me", "te", "se", "nous", "vous", "se"};
// Indexed by imperative person 0..2 (tu, nous, vous) and appended after the verb with their
// hyphen, as in lave-toi.
const char* const kPronomsImperatif[] = {"-toi", "-nous", "-vous"};
// Past imperative auxiliaries, indexed 0..2 like kPronomsImperatif; ConstruitFormeNominale picks
// this table or the next by m_bAuxiliaireEtre.
const char* const kImperatifEtre[] = {"sois", "soyons", "soyez"};
const char* const kImperatifAvoir[] = {"aie", "ayons", "ayez"};

// Endings by group (1 to 3), flat tense and person; rows not given are empty.
const char* const kTerminaisons[3][23][6] = {
    {
        {"e", "es", "e", "ons", "ez", "ent"},
        {"ais", "ais", "ait", "ions", "iez", "aient"},
        {"ai", "as", "a", "âmes", "âtes", "èrent"},
        {"erai", "eras", "era", "erons", "erez", "eront"},
        {}, {}, {}, {},
        {"e", "es", "e", "ions", "iez", "ent"},
        {"asse", "asses", "ât", "assions", "assiez", "assent"},
        {}, {},
        {"erais", "erais", "erait", "erions", "eriez", "eraient"},
        {}, {},
        {"e", "ons", "ez"},
        {},
        {"er"},
        {},
        {"ant"},
        {},
        {"ant"},
        {},
    },
    {
        {"is", "is", "it", "issons", "issez", "issent"},
        {"issais", "issais", "issait", "issions", "issiez", "issaient"},
        {"is", "is", "it", "îmes", "îtes", "irent"},
        {"irai", "iras", "ira", "irons", "irez", "iront"},
        {}, {}, {}, {},
        {"isse", "isses", "isse", "issions", "issiez", "issent"},
        {"isse", "isses", "ît", "issions", "issiez", "issent"},
        {}, {},
        {"irais", "irais", "irait", "irions", "iriez", "iraient"},
        {}, {},
        {"e", "ons", "ez"},
        {},
        {"er"},
        {},
        {"ant"},
        {},
        {"ant"},
        {},
    },
    {
        {"s", "s", "t", "ons", "ez", "ent"},
        {"ais", "ais", "ait", "ions", "iez", "aient"},
        {"s", "s", "t", "mes", "tes", "rent"},
        {"rai", "ras", "ra", "rons", "rez", "ront"},
        {}, {}, {}, {},
        {"e", "es", "e", "ions", "iez", "ent"},
        {"sse", "sses", "t", "ssions", "ssiez", "ssent"},
        {}, {},
        {"rais", "rais", "rait", "rions", "riez", "raient"},
        {}, {},
        {"e", "ons", "ez"},
        {},
        {"er"},
        {},
        {"ant"},
        {},
        {"ant"},
        {},
    },
};

// The simple tenses of être and avoir by flat tense and person.
const char* const kEtre[23][6] = {
    {"suis", "es", "est", "sommes", "êtes", "sont"},
    {"étais", "étais", "était", "étions", "étiez", "étaient"},
    {"fus", "fus", "fut", "fûmes", "fûtes", "furent"},
    {"serai", "seras", "sera", "serons", "serez", "seront"},
    {}, {}, {}, {},
    {"sois", "sois", "soit", "soyons", "soyez", "soient"},
    {"fusse", "fusses", "fût", "fussions", "fussiez", "fussent"},
    {}, {},
    {"serais", "serais", "serait", "serions", "seriez", "seraient"},
};
// Like kEtre above, only rows 0-3, 8, 9 and 12 are filled. Compound tenses read them through the
// auxiliary tense chosen in ConstruitFormePersonnelle, and classes 32 (avoir) and 51 (être) take
// their own simple forms from them.
const char* const kAvoir[23][6] = {
    {"ai", "as", "a", "avons", "avez", "ont"},
    {"avais", "avais", "avait", "avions", "aviez", "avaient"},
    {"eus", "eus", "eut", "eûmes", "eûtes", "eurent"},
    {"aurai", "auras", "aura", "aurons", "aurez", "auront"},
    {}, {}, {}, {},
    {"aie", "aies", "ait", "ayons", "ayez", "aient"},
    {"eusse", "eusses", "eût", "eussions", "eussiez", "eussent"},
    {}, {},
    {"aurais", "aurais", "aurait", "aurions", "auriez", "auraient"},
};

// 1 where the group-1 ending of (flat tense, person) is sounded.
bool TerminaisonSonore(int temps, int personne)
{
    // Only the nous and vous endings of the present indicative and subjunctive (ons, ez, ions,
    // iez) are sounded there. The futur and conditional (3, 12) fall to the default, so their -e-
    // counts as mute and appeler gives appellerai.
    switch (temps) {
    case 0:
    case 8: return personne == 3 || personne == 4;
    case 1:
    case 2:
    case 9: return true;
    default: return false;
    }
}

// Omitted rows and cells of these aggregate-initialised arrays are null pointers, so a missing
// cell and an out-of-range index both give an empty string; Case(kEtre, 15, 0), for example, is
// empty.
const char* Case(const char* const (&table)[23][6], int temps, int personne)
{
    if (temps < 0 || temps >= 23 || personne < 0 || personne >= 6) return "";
    const char* s = table[temps][personne];
    return s ? s : "";
}

// e grave, e acute and E acute of code page 1252.
const char kEGrave = '\xE8';
bool EstEAigu(char c)
{
    return c == '\xE9' || c == '\xC9';
}

// s ends in x, accents and case ignored.
bool Fin(const CString& s, const char* x)
{
    // Compares only the last strlen(x) bytes, so each accented letter must be a single byte; a
    // string shorter than x never matches.
    const int n = static_cast<int>(std::strlen(x));
    return s.GetLength() >= n && EgalSansAccent(s.c_str() + s.GetLength() - n, x);
}

// The C locale's case-blind comparison: a to z only, accents exact.
bool EgalC(const char* a, const char* b)
{
    // Walks both strings together and stops at the first difference or at the shared terminator.
    // Bytes outside A-Z, accented ones included, must match exactly: EgalC on Répart and répart
    // holds, EgalC on repart and répart does not.
    for (;; ++a, ++b) {
        char x = *a;
        char y = *b;
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
        if (x == 0) return true;
    }
}

// Same as Fin but through EgalC, so accents count: FinC(s, "répart") refuses the stem repart,
// which Fin would accept.
bool FinC(const CString& s, const char* x)
{
    const int n = static_cast<int>(std::strlen(x));
    return s.GetLength() >= n && EgalC(s.c_str() + s.GetLength() - n, x);
}

// A, E, I, O or U with any accent, in either case.
bool EstVoyelle(char lettre)
{
    // Y and letters whose unaccented capital is not one of the five vowels count as consonants;
    // the first-group rules test X, Y and W on their own.
    const int l = MajusculeSansAccent(lettre);
    return l == 'A' || l == 'E' || l == 'I' || l == 'O' || l == 'U';
}

// The letter at i of form with a circumflex when it is a, e, i, o or u.
void AjouteCirconflexe(CString& forme, int i)
{
    // Out-of-range positions are ignored, so callers may pass n - 5 on a short form. A letter that
    // is already accented matches none of the plain vowels and stays as it is, like the â of
    // aimâmes.
    if (i < 0 || i >= forme.GetLength()) return;
    const char* voyelles = "aeiou";
    const char* accents = "âêîôû";
    for (int k = 0; k < 5; ++k)
        if (forme[i] == voyelles[k]) forme.SetAt(i, accents[k]);
}

}  // namespace

// Hands the static tables above to the shared base under the language code FRA; the flat indices
// in kOrdreExterne and kDebutsModes must agree with kTemps.
const ConjuTables CConjugueurFrancais::kTables = {
    .langue = "FRA",
    .modes = kModes,
    .debutsModes = kDebutsModes,
    .temps = kTemps,
    .modesInternes = kModesInternes,
    .ordreExterne = kOrdreExterne,
    .voix = kVoix,
    .auxiliaires = kAuxiliaires,
};

CConjugueurFrancais::CConjugueurFrancais() : CConjugueurTables(kTables)
{
    m_bNumerotationExterne = 1;
}

void CConjugueurFrancais::EnumereFormesFlechies(CString verbe, CStringArray* formes)
{
    ConjuEnumereFormesFlechies<CConjugueurFrancais>(verbe, formes);
}

// Ignores accents as well as case, since it goes through EgalSansAccent.
bool CConjugueurFrancais::EgalSansCasse(CString a, CString b)
{
    return EgalSansAccent(a, b);
}

// Accepts any string ending in er, ir or re with accents ignored, so a verb ending in ïr passes;
// the group is settled later in Conjugue.
bool CConjugueurFrancais::Conjugable(CString verbe)
{
    return Fin(verbe, "re") || Fin(verbe, "ir") || Fin(verbe, "er");
}

// ---------------------------------------------------------------------------
// Driver

bool CConjugueurFrancais::Conjugue(CString verbe, int voix, int mode, int temps, int choixAuxiliaire,
                                   int choixVariantes, int options)
{
    // Everything below reads m_nMode, m_nTemps and m_nChoixAuxiliaire once this call has
    // succeeded.
    if (!CommenceConjugaison(verbe, voix, mode, temps, choixAuxiliaire, choixVariantes)) return false;
    // IndexTemps turns the mode and tense into the flat index that the tables here use; anything
    // outside 0..22 ends the call with false.
    m_nIndexTemps = IndexTemps(m_nMode, m_nTemps);
    if (m_nIndexTemps < 0 || m_nIndexTemps >= 23) return false;
    const int f = m_nIndexTemps;
    // Simple personal tenses are indicative 0-3, subjunctive 8-9 and conditional 12, and the
    // compound tenses pair with them through an auxiliary. Flat indices 15, 17, 19 and 21 are in
    // neither set: they are the present imperative, infinitive, participle and gerund.
    m_bTempsSimple = f <= 3 || f == 8 || f == 9 || f == 12;
    m_bTempsCompose = (f >= 4 && f <= 7) || f == 10 || f == 11 || f == 13 || f == 14 || f == 16 || f == 18 ||
                      f == 20 || f == 22;

    // What depends on the verb and the auxiliary choice only is kept from the
    // last successful call for the same verb: the members still hold it.
    const int choix = m_nChoixAuxiliaire == 0 || m_nChoixAuxiliaire == 1 ? m_nChoixAuxiliaire : 2;
    // choix folds every automatic auxiliary choice into 2, so moving between two automatic values
    // keeps the analysis, while moving among être, avoir and automatic rebuilds it. On a hit only
    // m_strVerbe is recomputed, from the stored pronoun length.
    if (m_bAnalyseValide && choix == m_nChoixAnalyse && verbe == m_strVerbeAnalyse) {
        m_strVerbe = SansDebut(verbe, m_nLongueurPronominal);
    } else {
        // The members below are overwritten before any early return, so the previous verb's
        // analysis is no longer intact and must not be reused.
        m_bAnalyseValide = false;
        m_bImpersonnel = EstDansListe(kImpersonnels);  // still the verb as passed
        // se followed by a space strips three characters and s' strips two; the length is kept for
        // cache hits and for ConstruitFormeNominale, which writes the reflexive the way the caller
        // did.
        m_nLongueurPronominal = EgalSansAccent(verbe.Left(3), "se ") ? 3 : EgalSansAccent(verbe.Left(2), "s'") ? 2 : 0;
        m_strVerbe = SansDebut(verbe, m_nLongueurPronominal);
        // The verb minus its two-letter ending, for example fin for finir and asseo for asseoir;
        // the class tests and the participles work from it.
        m_strRadical = SansFin(m_strVerbe, 2);

        // Fin ignores accents, so haïr takes the ir branch. A class of 0 from ClasseVerbeIr means
        // second group (finir) and any other class third group. Every re verb is third group, with
        // class 0 when no ending pattern matches.
        if (Fin(m_strVerbe, "er")) {
            m_nGroupe = 1;
            m_nClasse = 0;
        } else if (Fin(m_strVerbe, "ir")) {
            m_nClasse = ClasseVerbeIr();
            m_nGroupe = m_nClasse == 0 ? 2 : 3;
        } else if (Fin(m_strVerbe, "re")) {
            m_nGroupe = 3;
            m_nClasse = ClasseVerbeRe();
        } else {
            SignaleGroupeNonDefini(m_strVerbe, options);
            return false;
        }
        // The list position becomes the defective index; a verb not in the list gets 0, which is
        // only read while m_bDefectif is set.
        m_nIndexDefectif = ChercheDansListe(m_strVerbe, kDefectifs, static_cast<int>(std::size(kDefectifs)));
        m_bDefectif = m_nIndexDefectif >= 0;
        if (!m_bDefectif) m_nIndexDefectif = 0;
        // Invariance applies only to pronominal use: plaire alone is not marked, se plaire is.
        m_bParticipeInvariable = Pronominal() && EstDansListe(kParticipeInvariable);
        ChoisitAuxiliaire();
        m_bEtreOuAvoir = m_nChoixAuxiliaire != 0 && m_nChoixAuxiliaire != 1 && EstDansListe(kEtreOuAvoir);
        // HY is tested with accents and case ignored, on the first two letters of the verb without
        // its pronoun.
        m_bElisionH = EgalSansAccent(m_strVerbe.Left(2), "HY") || EstDansListe(kElisionH);

        // Needs the group, class, defective index and impersonal flag set above, and calls
        // ReglesTroisiemeGroupe for present participles, so it must come after them.
        CalculeParticipes();
        m_astrInformations.RemoveAll();
        m_astrInformations.Add(m_nGroupe == 1 ? "Groupe: 1" : m_nClasse == 0 ? "Groupe: 2" : "Groupe: 3");
        m_astrInformations.Add(m_bAuxiliaireEtre ? "Auxiliaire: être"
                               : m_bEtreOuAvoir  ? "Auxiliaire: être ou avoir"
                                                 : "Auxiliaire: avoir");
        if (m_bDefectif) m_astrInformations.Add("Défectif");
        if (m_bImpersonnel) m_astrInformations.Add("Impersonnel");
        if (m_bElisionH) m_astrInformations.Add("H aspiré");
        // The special information is 3 for aller, 0 for avoir and être, and otherwise the group
        // number 1, 2 or 3.
        if (EgalSansAccent(m_strVerbe, "ALLER")) m_nInformationSpeciale = 3;
        else if (EgalSansAccent(m_strVerbe, "AVOIR") || EgalSansAccent(m_strVerbe, "ETRE")) m_nInformationSpeciale = 0;
        else m_nInformationSpeciale = m_nGroupe == 1 ? 1 : m_nClasse == 0 ? 2 : 3;
        // Stored only after the whole analysis succeeded, keyed by the verb as passed, pronoun
        // included, and by the folded auxiliary choice.
        m_bAnalyseValide = true;
        m_strVerbeAnalyse = verbe;
        m_nChoixAnalyse = choix;
    }

    // Exact comparison with ASCII case folding. In the personal tenses concerner keeps only il and
    // ils (persons 2 and 5), it has no imperative at all, and its infinitive and participles are
    // built normally.
    const bool concerner = EgalC(m_strVerbe, "concerner");
    // A person never has more than a few forms; the bound only guards the loop.
    const int kFormesAuPlus = 16;
    // kPersonnes gives 6 persons for the personal tenses, 3 for the two imperatives (tu, nous,
    // vous), 2 for the past participle (bare and compound) and 1 for each other nominal form.
    for (int p = 0; p < kPersonnes[f]; ++p) {
        if (concerner && ((f <= 14 && p != 2 && p != 5) || f == 15 || f == 16)) {
            AjouteElement("...", teNonConjugable, p, 0, 0, 1);
            continue;
        }
        // t numbers the forms of this person: 0 is the regular form, higher ones are variants or
        // forms with the second participle. FormeRejetee is asked before each form is built and
        // VerifiePersonne after it; either one ends the list.
        int t = 0;
        const CString* dernier = nullptr;
        for (; t < kFormesAuPlus; ++t) {
            if (FormeRejetee(p, t, m_strParticipePasse, dernier)) break;
            ConstruitPersonne(p, t, m_strParticipePasse);
            dernier = &m_strParticipePasse;
            if (VerifiePersonne(p)) break;
        }
        // Only courbaturer and ficher have a second participle. t carries on from the first loop:
        // in a compound tense, unless VerifiePersonne ends the person first, ficher builds form 0
        // with fiché, rejects a repeat of fiché as form 1, then builds form 1 with fichu.
        if (!m_strParticipePasseBis.IsEmpty()) {
            for (; t < kFormesAuPlus; ++t) {
                if (FormeRejetee(p, t, m_strParticipePasseBis, dernier)) break;
                ConstruitPersonne(p, t, m_strParticipePasseBis);
                dernier = &m_strParticipePasseBis;
                if (VerifiePersonne(p)) break;
            }
        }
    }

    // Runs once, after every person of the tense has been built.
    NettoieResultat(options);
    return true;
}

bool CConjugueurFrancais::FormeRejetee(int personne, int forme, const CString& participe, const CString* dernier)
{
    // Form 0 is never rejected.
    if (forme == 0) return false;
    const int f = m_nIndexTemps;
    // Variants exist in the simple personal tenses and in the present imperative, participle and
    // gerund (15, 19, 21); the simple personal tenses allow at most form 1. Other tenses get an
    // extra form only from a different participle.
    const bool variante = m_bTempsSimple || f == 15 || f == 19 || f == 21;
    if (!variante) return dernier && *dernier == participe;  // the same form again
    if (forme >= 2 && m_bTempsSimple) return true;            // "..."
    // Defective verbs are not pre-checked: their form 1 is built and FiltreDefectif decides what
    // survives.
    if (m_bDefectif) return false;
    // The variant is built into the shared stem and ending only to be tested. ConstruitPersonne
    // starts again from PrepareForme, so these trial values are overwritten before use.
    PrepareForme(personne);
    FormeVariante(personne);
    if (m_bTempsSimple && m_bImpersonnel && personne != 2) return true;
    // FormeVariante leaves the ... marker when the verb has no variant; finir has none, so its
    // form 1 is refused and only form 0 remains.
    return (m_strRadicalForme + m_strTerminaison).Find("...") >= 0;
}

void CConjugueurFrancais::ChoisitAuxiliaire()
{
    // 0 forces être and 1 forces avoir. Any other value chooses: être for pronominal verbs and for
    // those in kAvecEtre, avoir otherwise, so se laver and tomber both get être.
    if (m_nChoixAuxiliaire == 0) m_bAuxiliaireEtre = true;
    else if (m_nChoixAuxiliaire == 1) m_bAuxiliaireEtre = false;
    else m_bAuxiliaireEtre = Pronominal() || EstDansListe(kAvecEtre);
}

// ---------------------------------------------------------------------------
// Form assembly

void CConjugueurFrancais::SansForme()
{
    // The ... marker in the stem is what AssembleForme, FormeRejetee and CalculeParticipes test
    // for; clearing the ending makes the text exactly that marker.
    m_strRadicalForme = "...";
    m_strTerminaison.Empty();
}

void CConjugueurFrancais::AjouteNonConjugable(int personne, int forme)
{
    AjouteElement("...", teNonConjugable, personne, forme, 0, 1);
}

void CConjugueurFrancais::ConstruitPersonne(int personne, int forme, const CString& participe)
{
    // Flat indices 15 and above are the imperative, infinitive, participle and gerund forms.
    if (m_nIndexTemps >= 15) ConstruitFormeNominale(personne, forme, participe);
    else ConstruitFormePersonnelle(personne, forme, participe);
}

void CConjugueurFrancais::PrepareForme(int personne)
{
    // The stem is reset before the ending is looked up because Terminaison reads m_strRadicalForme
    // to recognise haïr; swapping these lines would test the previous form's stem.
    m_strRadicalForme = m_strRadical;
    m_bNousVousPresent = (m_nIndexTemps == 0 || m_nIndexTemps == 8) && (personne == 3 || personne == 4);
    m_strTerminaison = Terminaison(m_nGroupe, m_nIndexTemps, personne);
}

void CConjugueurFrancais::ConstruitFormePersonnelle(int personne, int forme, const CString& participe)
{
    PrepareForme(personne);
    if (m_bTempsSimple) {
        // Form 0 applies the group rules, form 1 the variant, and any later form is marked absent.
        // Second-group verbs also go through ReglesTroisiemeGroupe, but with class 0, which no
        // case handles, so the table ending stays as it is.
        if (forme == 0) {
            if (m_nGroupe == 1) ReglesPremierGroupe(personne);
            else ReglesTroisiemeGroupe(personne);
        } else if (forme == 1) {
            FormeVariante(personne);
        } else {
            SansForme();
        }
    } else {
        const int f = m_nIndexTemps;
        // Picks the simple tense of the auxiliary: 4-7 map to 0-3 (passé composé to the present,
        // futur antérieur to the futur), 10 and 11 to 8 and 9, 13 to the conditional 12, and 14,
        // the second form of the past conditional, to the imperfect subjunctive 9, as in eût aimé.
        const int auxiliaire = f <= 7 ? f - 4 : f <= 11 ? f - 2 : f == 13 ? 12 : 9;
        ConstruitTempsCompose(auxiliaire, personne, forme, participe);
        // Cleared so AssembleForme adds no simple text; the auxiliary and participle elements are
        // already in place.
        m_strRadicalForme.Empty();
        m_strTerminaison.Empty();
    }
    // The defective filter runs before the impersonal check and before assembly, so its fixed text
    // (appert) or its ... marker is what AssembleForme sees.
    if (m_bDefectif) FiltreDefectif(personne, forme);
    if (m_bImpersonnel && personne != 2) SansForme();
    AssembleForme(personne, forme, participe);
}

void CConjugueurFrancais::ConstruitTempsCompose(int temps, int personne, int forme, const CString& participe)
{
    // For the auxiliary tenses computed in ConstruitFormePersonnelle the row always exists; Case
    // would give an empty auxiliary for any other index.
    const char* auxiliaire = m_bAuxiliaireEtre ? Case(kEtre, temps, personne) : Case(kAvoir, temps, personne);
    AjouteElementDebut(auxiliaire, teAuxiliaire, personne, forme, 1);
    CString accorde = participe;
    // With être the participle agrees in number: plural persons 3-5 get an s unless it already
    // ends in s or the verb is in kParticipeInvariable, so nous sommes allés but ils se sont plu.
    if (m_bAuxiliaireEtre && personne >= 3 && !m_bParticipeInvariable && !Fin(accorde, "s")) accorde += "s";
    AjouteElementFin(std::move(accorde), teFormeFlechie, personne, forme, 1);
}

void CConjugueurFrancais::AssembleForme(int personne, int forme, const CString& participe)
{
    CString texte = m_strRadicalForme + m_strTerminaison;
    // Gives up on the whole form when the stem carries the ... marker, or when a compound tense
    // has no past participle.
    if (texte.Find("...") >= 0 || (m_bTempsCompose && EgalSansAccent(participe, "..."))) {
        AjouteNonConjugable(personne, forme);
        return;
    }
    // Elision depends on the first letter after the pronoun: the stem in simple tenses, the
    // auxiliary element (element 0 of this form) in compound ones, so j'ai aimé but je suis allé.
    char lettre = 0;
    if (m_bTempsSimple) lettre = m_strRadicalForme.IsEmpty() ? 0 : m_strRadicalForme[0];
    else if (const CConjuElement* auxiliaire = AccesElement(personne, forme, 0))
        lettre = auxiliaire->texte.IsEmpty() ? 0 : auxiliaire->texte[0];
    // A stem h counts only in simple tenses, since compound tenses emptied the stem, and only for
    // verbs flagged m_bElisionH.
    const bool h = !m_strRadicalForme.IsEmpty() && MajusculeSansAccent(m_strRadicalForme[0]) == 'H';
    const bool elision = EstVoyelle(lettre) || (m_bElisionH && h);
    const char* sujet = kSujets[personne];
    const char* reflechi = Pronominal() ? kReflechis[personne] : "";
    static const char* const kSujetsElides[] = {"j'", "tu", "il", "nous", "vous", "ils"};
    static const char* const kReflechisElides[] = {"m'", "t'", "s'", "nous", "vous", "s'"};
    // Only one pronoun can elide: the reflexive when there is one (je m'habille), otherwise the
    // subject (j'habite). The elided tables change only je, me, te and se.
    if (elision) {
        if (*reflechi) reflechi = kReflechisElides[personne];
        else sujet = kSujetsElides[personne];
    }
    // Assumes a non-empty word, which every entry of the pronoun tables is.
    const auto apostrophe = [](const char* mot) { return mot[std::strlen(mot) - 1] == '\''; };
    // Both are prepended, so the subject, added second, ends up first: je, then me, then the verb.
    // The spacing flag is 0 after an apostrophe, so j' and m' join the next word.
    if (*reflechi) AjouteElementDebut(reflechi, tePronomReflechi, personne, forme, !apostrophe(reflechi));
    AjouteElementDebut(sujet, tePronomPersonnel, personne, forme, !apostrophe(sujet));
    // Adds the circumflex that the group 2 and 3 tables lack, on the passé simple nous and vous
    // and the imperfect subjunctive il. rendre gives rendimes, length 8, so index 4 becomes î
    // (rendîmes); class 1 carries an extra n, so tinmes is marked at index 1 (tînmes) and tint at
    // n - 3 (tînt).
    if (m_bTempsSimple) {
        const int n = texte.GetLength();
        if (m_nIndexTemps == 2 && (personne == 3 || personne == 4))
            AjouteCirconflexe(texte, m_nClasse == 1 ? n - 5 : n - 4);
        if (m_nIndexTemps == 9 && personne == 2) AjouteCirconflexe(texte, m_nClasse == 1 ? n - 3 : n - 2);
    }
    // Subjunctive tenses 8-11 get their que last, so it stands before the pronouns; il and ils
    // take qu' with no space after.
    if (m_nIndexTemps >= 8 && m_nIndexTemps <= 11) {
        if (personne == 2 || personne == 5) AjouteElementDebut("qu'", tePronomRelatif, personne, forme, 0);
        else AjouteElementDebut("que", tePronomRelatif, personne, forme, 1);
    }
    // The simple form goes after the pronouns; compound tenses appended their participle in
    // ConstruitTempsCompose.
    if (m_bTempsSimple) AjouteElementFin(std::move(texte), teFormeFlechie, personne, forme, 1);
}

void CConjugueurFrancais::FiltreDefectif(int personne, int forme)
{
    const int f = m_nIndexTemps;
    const bool ilIls = personne == 2 || personne == 5;
    bool garde = false;
    const char* texte = nullptr;
    // Each case either supplies a fixed text for one (tense, person) cell or sets garde to keep
    // what the rules built. Defective verbs not named here, and cells a case does not cover,
    // become non-conjugable: parfaire keeps only the present indicative, sourdre only il and ils
    // in the present and imperfect.
    switch (m_nIndexDefectif) {
    case kApparoir:
        if (f == 0 && personne == 2) texte = "appert";
        break;
    case kBruire:
        if (f == 0 && personne == 2) texte = "bruit";
        else if ((f == 0 || f == 8) && personne == 5) texte = "bruissent";
        else if (f == 1 && personne == 2) texte = "bruissait";
        else if (f == 1 && personne == 5) texte = "bruissaient";
        else if (f == 8 && personne == 2) texte = "bruisse";
        break;
    case kChaloir:
        if (f == 0 && personne == 2) texte = "chaut";
        break;
    case kContrefoutre:
    // foutre and contrefoutre keep every tense except 2, 6, 9 and 11.
    case kFoutre: garde = f != 2 && f != 6 && f != 9 && f != 11; break;
    case kEnsuivre: garde = ilIls; break;
    case kForfaire:
    case kOccire:
    case kStupefaire:
    case kTistre: garde = m_bTempsCompose; break;
    case kParfaire: garde = f == 0; break;
    case kRenaitre: garde = !m_bTempsCompose; break;
    case kResulter: garde = ilIls && f != 15 && f != 16; break;
    case kSourdre: garde = ilIls && (f == 0 || f == 1); break;
    case kFaillir:
    case kDefaillir: garde = true; break;
    default: break;
    }
    // A fixed text replaces both stem and ending; a rejected cell is reported non-conjugable and
    // also carries the marker for AssembleForme.
    if (texte) {
        m_strRadicalForme = texte;
        m_strTerminaison.Empty();
    } else if (!garde) {
        AjouteNonConjugable(personne, forme);
        SansForme();
    }
}

void CConjugueurFrancais::ConstruitFormeNominale(int personne, int forme, const CString& participe)
{
    const int f = m_nIndexTemps;
    const bool pronominal = Pronominal();
    // The reflexive is written the way the caller wrote it: se followed by a space after a se
    // prefix, s' joined to the next word otherwise.
    const CString reflechi = m_nLongueurPronominal == 3 ? "se" : "s'";
    const BYTE espaceReflechi = m_nLongueurPronominal == 3 ? 1 : 0;
    // Variant forms of the present imperative, participle and gerund: the variant text, then -toi
    // and its kin after an imperative or the reflexive before a participle, and en before a
    // gerund. Each piece is prepended, so the last one added comes first, as in en s'assoyant.
    if (forme >= 1 && (f == 15 || f == 19 || f == 21)) {
        PrepareForme(personne);
        FormeVariante(personne);
        AjouteElementDebut(m_strRadicalForme + m_strTerminaison, teFormeFlechie, personne, forme, !pronominal);
        if (pronominal) {
            if (f == 15) {
                if (personne >= 0 && personne <= 2)
                    AjouteElementFin(kPronomsImperatif[personne], tePronomReflechi, personne, forme, 1);
            } else {
                AjouteElementDebut(reflechi, tePronomReflechi, personne, forme, espaceReflechi);
            }
        }
        if (f == 21) AjouteElementDebut("en", teAutre, personne, forme, 1);
        return;
    }
    // A compound form whose past participle is the ... marker is dropped entirely.
    if (m_bTempsCompose && EgalSansAccent(participe, "...")) {
        AjouteNonConjugable(personne, forme);
        return;
    }
    const int c = m_nClasse;
    // No imperative for faillir (class 8), pouvoir (22), pleuvoir (24), falloir (25), impersonal
    // verbs, résulter, ensuivre, or pronominal devoir (class 21).
    if ((f == 15 || f == 16) &&
        (c == 8 || c == 22 || c == 24 || c == 25 || m_bImpersonnel || EgalSansAccent(m_strVerbe, "résulter") ||
         EgalSansAccent(m_strVerbe, "ensuivre") || (pronominal && c == 21))) {
        AjouteNonConjugable(personne, forme);
        return;
    }
    // ensuivre has no past infinitive, compound participle or past gerund; pleuvoir, falloir and
    // advenir have no gerund at all.
    if (((f == 18 || f == 20 || f == 22) && EgalSansAccent(m_strVerbe, "ensuivre")) ||
        ((f == 21 || f == 22) && (c == 24 || c == 25 || EgalSansAccent(m_strVerbe, "advenir")))) {
        AjouteNonConjugable(personne, forme);
        return;
    }
    // Shared by the compound participle and the past gerund. Pronominal verbs take s'étant
    // whatever the auxiliary, others étant or ayant, then the participle; the gerund also prepends
    // en, giving en ayant fini.
    auto passeCompose = [&](bool gerondif) {
        if (pronominal) {
            AjouteElementFin("s'", tePronomReflechi, personne, forme, 0);
            AjouteElementFin("étant", teAuxiliaire, personne, forme, 1);
        } else {
            AjouteElementFin(m_bAuxiliaireEtre ? "étant" : "ayant", teAuxiliaire, personne, forme, 1);
        }
        AjouteElementFin(participe, teFormeFlechie, personne, forme, 1);
        if (gerondif) AjouteElementDebut("en", teAutre, personne, forme, 1);
    };
    switch (f) {
    case 15:
        ConstruitImperatif(personne, forme);
        if (m_bDefectif) FiltreDefectif(personne, forme);
        break;
    case 16: {
        // The past imperative has only persons 0-2 and no pronominal form. With être, nous and
        // vous (persons 1 and 2) take the plural s, as in soyons partis.
        if (pronominal || personne < 0 || personne > 2) {
            AjouteNonConjugable(personne, forme);
            break;
        }
        CString accorde = participe;
        if (m_bAuxiliaireEtre && personne >= 1 && !Fin(accorde, "s")) accorde += "s";
        AjouteElementFin(m_bAuxiliaireEtre ? kImperatifEtre[personne] : kImperatifAvoir[personne], teAuxiliaire,
                         personne, forme, 1);
        AjouteElementFin(accorde, teFormeFlechie, personne, forme, 1);
        break;
    }
    case 17:
        // m_strVerbe has the caller's pronoun stripped, so se laver comes back as the reflexive
        // element followed by laver.
        if (pronominal) AjouteElementFin(reflechi, tePronomReflechi, personne, forme, espaceReflechi);
        AjouteElementFin(m_strVerbe, teFormeFlechie, personne, forme, 1);
        break;
    case 18:
        // falloir (class 25) has no past infinitive.
        if (c == 25) {
            AjouteNonConjugable(personne, forme);
            break;
        }
        // The pronominal past infinitive is s'être plus the participle, whatever auxiliary was
        // chosen.
        if (pronominal) {
            AjouteElementFin("s'", tePronomReflechi, personne, forme, 0);
            AjouteElementFin("être", teAuxiliaire, personne, forme, 1);
        } else {
            AjouteElementFin(m_bAuxiliaireEtre ? "être" : "avoir", teAuxiliaire, personne, forme, 1);
        }
        AjouteElementFin(participe, teFormeFlechie, personne, forme, 1);
        break;
    case 19:
    case 21:
        if (pronominal) AjouteElementFin(reflechi, tePronomReflechi, personne, forme, espaceReflechi);
        AjouteElementFin(m_strParticipePresent, teFormeFlechie, personne, forme, 1);
        if (f == 21) AjouteElementDebut("en", teAutre, personne, forme, 1);
        break;
    case 20:
        // The past participle has two persons: 0 is the participle alone (fini), 1 the compound
        // form (ayant fini).
        if (personne == 0) AjouteElementFin(participe, teFormeFlechie, personne, forme, 1);
        else passeCompose(false);
        break;
    case 22: passeCompose(true); break;
    default: AjouteNonConjugable(personne, forme); break;
    }
}

void CConjugueurFrancais::ConstruitImperatif(int personne, int forme)
{
    static const char* const kSache[] = {"sache", "sachons", "sachez"};
    static const char* const kVa[] = {"va", "allons", "allez"};
    // Only persons 0-2 exist in the imperative; any other index is reported non-conjugable.
    if (personne < 0 || personne > 2) {
        AjouteNonConjugable(personne, forme);
        return;
    }
    if (EgalSansAccent(m_strVerbe, "SAVOIR")) {
        AjouteElementFin(kSache[personne], teFormeFlechie, personne, forme, 1);
        return;
    }
    if (EgalSansAccent(m_strVerbe, "ALLER")) {
        AjouteElementFin(kVa[personne], teFormeFlechie, personne, forme, 1);
        return;
    }
    // The imperative tu, nous and vous borrow the je, nous and vous forms of the present
    // indicative; je rather than tu, so first-group verbs get aime without the s of tu aimes.
    // avoir (class 32) and être (class 51) borrow the present subjunctive instead: aie, ayons,
    // ayez.
    static const int kPersonneIndicatif[] = {0, 3, 4};
    const int sauve = m_nIndexTemps;
    // m_nIndexTemps is swapped for the borrowed tense because PrepareForme and both rule sets read
    // it, and restored before anything else uses it.
    m_nIndexTemps = m_nClasse == 32 || m_nClasse == 51 ? 8 : 0;
    const int q = kPersonneIndicatif[personne];
    PrepareForme(q);
    if (m_nGroupe == 1) ReglesPremierGroupe(q);
    else ReglesTroisiemeGroupe(q);
    m_nIndexTemps = sauve;
    // The reflexive is appended and the form prepended with no space after it, giving lave-toi.
    if (Pronominal()) AjouteElementFin(kPronomsImperatif[personne], tePronomReflechi, personne, forme, 1);
    AjouteElementDebut(m_strRadicalForme + m_strTerminaison, teFormeFlechie, personne, forme, 0);
}

// ---------------------------------------------------------------------------
// Endings and the first group

CString CConjugueurFrancais::Terminaison(int groupe, int temps, int personne)
{
    // Groups outside 1-3 get an empty ending; the table ending is changed only for second-group
    // verbs ending in ïr.
    if (groupe < 1 || groupe > 3) return CString();
    CString t = Case(kTerminaisons[groupe - 1], temps, personne);
    const bool ha = m_strRadicalForme.GetLength() >= 2 && MajusculeSansAccent(m_strRadicalForme[0]) == 'H' &&
                    MajusculeSansAccent(m_strRadicalForme[1]) == 'A';
    // haïr keeps its ï outside the singular present; amuïr everywhere.
    const bool trema = m_strVerbe.GetLength() >= 2 && m_strVerbe.Right(2) == "ïr";
    const bool enI = !t.IsEmpty() && (t[0] == 'i' || t[0] == 'î');
    // Unlike Fin, the ïr test compares raw bytes, so only a verb written with the ï qualifies.
    // t.Mid(1) drops the replaced first letter, so issons becomes ïssons and the imperfect
    // haïssais follows.
    if (groupe == 2 && !t.IsEmpty() && trema && ((ha && (temps != 0 || personne >= 3)) || (!ha && enI)))
        t = CString("ï") + t.Mid(1);
    return t;
}

void CConjugueurFrancais::ReglesPremierGroupe(int personne)
{
    const int t = m_nIndexTemps;
    CString& s = m_strRadicalForme;
    CString& e = m_strTerminaison;
    const bool muette = !TerminaisonSonore(t, personne);
    const bool futur = t == 3 || t == 12;
    // The first letter of the ending drives the c and g fixes: before a or o, c becomes ç and g
    // takes an e, as in commençons and mangeons.
    const int debut = e.IsEmpty() ? 0 : MajusculeSansAccent(e[0]);
    const bool aO = debut == 'A' || debut == 'O';
    if (Fin(s, "C") && aO) s = SansFin(s, 1) + "ç";
    if (Fin(s, "G") && aO) s += "e";
    const CString d = s.Right(2);
    // -uyer and -oyer verbs change y to i before a mute ending (nettoie, essuie). envoyer and
    // renvoyer instead use third-group futur and conditional endings on the stem enver: envoy
    // minus two letters plus er, then rai, gives enverrai.
    if (s.GetLength() >= 2 && (EgalSansAccent(d, "UY") || EgalSansAccent(d, "OY"))) {
        if (Fin(s, "ENVOY") && futur) {
            s = SansFin(s, 2) + "er";
            e = Terminaison(3, t, personne);
            return;
        }
        if (muette) s = SansFin(s, 1) + "i";
    }
    // A stem ending exactly in el or et (é does not match) takes è before a mute ending when r is
    // in a list or ends in g (acheter: r = ach, so achète), otherwise doubles its last consonant
    // (jeter gives jette). These stems skip every later rule.
    if (s.GetLength() >= 2 && (EgalC(d, "el") || EgalC(d, "et"))) {
        static const char* const kAccentGrave[] = {"C", "DEC", "REC", "CIS", "DEMANT", "ECART", "MART", "MOD",
                                                   "P", "FUR", "FIL", "ACH", "RACH", "CORS", "CROCH", "HAL"};
        const CString r = SansFin(s, 2);
        if (muette) {
            // Added beside the list: compounds of its verbs and rarer verbs in -eler/-eter with è.
            static const char* const kAccentGraveAjoute[] = {
                "ACISEL", "BEGUET", "EMBREL", "ENCASTEL", "EPINCEL", "EMOUCHET",
                "JARRET", "PREACHET", "REMODEL", "VALET", "VIDEL"};
            const bool grave = ChercheDansListe(r, kAccentGrave, static_cast<int>(std::size(kAccentGrave))) >= 0 ||
                               ChercheDansListe(s, kAccentGraveAjoute, static_cast<int>(std::size(kAccentGraveAjoute))) >= 0;
            if (grave || Fin(r, "G")) s = r + "è" + s.Right(1);
            else s += s.Right(1);
        }
        return;
    }
    // n is taken after the el and et return, so the tests below see the stem with the c and g
    // fixes already applied.
    const int n = s.GetLength();
    // No è where x, y or w closes the stem (vexe, volleye, interviewe) or a
    // vowel stands before the e (briefe).
    const bool ferme = n >= 1 && (MajusculeSansAccent(s[n - 1]) == 'X' || MajusculeSansAccent(s[n - 1]) == 'Y' ||
                                  MajusculeSansAccent(s[n - 1]) == 'W');
    const bool apresVoyelle = n >= 3 && EstVoyelle(s[n - 3]);
    // A plain e before the last stem letter becomes è before a mute ending in every tense, futur
    // included: lever gives lève and lèverai.
    if (n >= 2 && (s[n - 2] == 'e' || s[n - 2] == 'E') && muette && !ferme && !apresVoyelle) s.SetAt(n - 2, kEGrave);
    // é becomes è only outside the futur and conditional: céder gives cède but céderai.
    if (n >= 2 && EstEAigu(s[n - 2]) && muette && !futur && !ferme) s.SetAt(n - 2, kEGrave);
    // é before a consonant and l or r (règle); not before a vowel (ronéote, perpétue).
    const bool deuxConsonnes =
        n >= 3 && !EstVoyelle(s[n - 2]) && (!EstVoyelle(s[n - 1]) || FinC(s, "gu") || FinC(s, "qu"));
    // For régler, s = régl and n = 4: g and l are consonants, so s[1] becomes è and the present
    // gives règle, while the futur keeps réglerai.
    if (n >= 3 && EstEAigu(s[n - 3]) && !FinC(s, "i") && !FinC(s, "nu") && deuxConsonnes && muette && !futur)
        s.SetAt(n - 3, kEGrave);
    // e before a consonant and r (sèvre).
    if (n >= 3 && (s[n - 3] == 'e' || s[n - 3] == 'E') && deuxConsonnes && muette &&
        std::strchr("bcdfgptvBCDFGPTV", s[n - 2]) && (s[n - 1] == 'r' || s[n - 1] == 'R'))
        s.SetAt(n - 3, kEGrave);
    // aller is matched on the whole stem. The futur takes i plus rai (irai); the subjunctive takes
    // aill except for nous and vous. The present je, tu and il use v with the passé simple endings
    // ai, as, a, plus s for je (vais, vas, va), and ils is the fixed vont.
    if (EgalSansAccent(s, "ALL")) {
        if (futur) {
            s = "i";
            e = Terminaison(3, t, personne);
        } else if (t == 8 && (personne <= 2 || personne == 5)) {
            s = "aill";
        } else if (t == 0 && personne <= 2) {
            s = "v";
            e = Terminaison(1, 2, personne);
            if (personne == 0) e += "s";
        } else if (t == 0 && personne == 5) {
            s = "vont";
            e.Empty();
        }
    }
}

void CConjugueurFrancais::FormeVariante(int personne)
{
    const int t = m_nIndexTemps;
    CString& s = m_strRadicalForme;
    CString& e = m_strTerminaison;
    // Writes the second accepted form into the stem and ending, or marks none with SansForme;
    // pouvoir (class 22) has only je puis.
    if (m_nClasse == 22) {
        if (t == 0 && personne == 0) {
            s = "puis";
            e.Empty();
        } else {
            SansForme();
        }
        return;
    }
    // asseoir and rasseoir (class 28) also have the oi/oy conjugation: asseo loses two letters and
    // takes oi (assois, assoit) or, before a sounded ending, oy (assoyons, assoyais, assoyant).
    // The tu imperative ending e becomes s, giving assois.
    if (m_nClasse == 28 && (t == 0 || t == 1 || t == 3 || t == 8 || t == 12 || t == 15 || t == 19 || t == 21)) {
        const bool nousVous = (t == 0 || t == 8) && (personne == 3 || personne == 4);
        const bool oy = t == 1 || t == 19 || t == 21 || nousVous || (t == 15 && (personne == 1 || personne == 2));
        s = SansFin(s, 2) + (oy ? "oy" : "oi");
        if (t == 15 && personne == 0) e = "s";
        return;
    }
    // In -ayer verbs the stem's y becomes i (paie, paierai). The nous and vous of the present and
    // subjunctive and the plural imperative get no variant, and neither do the other tenses.
    if (Fin(m_strVerbe, "AYER")) {
        if (t == 0 || t == 3 || t == 8 || t == 12 || t == 15) {
            const int y = s.ReverseFind('y');
            if (y >= 0) s.SetAt(y, 'i');
            if (((t == 0 || t == 8) && (personne == 3 || personne == 4)) ||
                (t == 15 && (personne == 1 || personne == 2)))
                SansForme();
        } else {
            SansForme();
        }
        return;
    }
    // vouloir also has veuille and veuillez in the imperative: removing six letters from vouloir
    // leaves v.
    if (m_nClasse == 27 && t == 15) {
        e.Empty();
        if (personne == 0) s = SansFin(m_strVerbe, 6) + "euille";
        else if (personne == 2) s = SansFin(m_strVerbe, 6) + "euillez";
        else SansForme();
        return;
    }
    SansForme();
}

// ---------------------------------------------------------------------------
// Third group

int CConjugueurFrancais::ClasseVerbeIr()
{
    // Classifies an ir verb by the end of its stem; 0 means second group. Order matters: -oir
    // verbs are tested first, the second-group exceptions before the PART and SORT patterns, and
    // FAILL before AILL, so faillir gets 8 and assaillir 7.
    const CString& r = m_strRadical;
    if (Fin(r, "O")) return ClasseVerbeOir();
    if (Fin(r, "TEN") || Fin(r, "VEN")) return 1;
    if (Fin(r, "QUER") || Fin(r, "RASS")) return 2;
    if (Fin(r, "MENT") || Fin(r, "SENT")) return 3;
    // Second-group verbs whose stem ends like sortir or partir.
    static const char* const kDeuxiemeGroupe[] = {"ASSORT", "DESASSORT", "RASSORT", "REASSORT", "IMPART"};
    if (ChercheDansListe(r, kDeuxiemeGroupe, static_cast<int>(std::size(kDeuxiemeGroupe))) >= 0) return 0;
    // FinC rather than Fin, so répartir, written with é, stays second group while repartir falls
    // to class 3.
    if (Fin(r, "PART") && !FinC(r, "répart")) return 3;
    if (Fin(r, "REPENT") || Fin(r, "SORT")) return 3;
    if (Fin(r, "VET")) return 4;
    if (Fin(r, "OUVR") || Fin(r, "OFFR") || Fin(r, "SOUFFR")) return 5;
    if (Fin(r, "CUEILL")) return 6;
    if (Fin(r, "FAILL")) return 8;
    if (Fin(r, "AILL") && !Fin(r, "JAILL")) return 7;
    if (Fin(r, "BOUILL")) return 9;
    if (Fin(r, "DORM")) return 10;
    if (Fin(r, "COUR")) return 11;
    if (Fin(r, "MOUR")) return 12;
    if (Fin(r, "SERV") && !EgalSansAccent(r, "ASSERV")) return 13;
    if (Fin(r, "FU")) return 14;
    // gésir and ouïr are matched on the whole stem with accents ignored.
    if (EgalSansAccent(r, "GES")) return 15;
    if (EgalSansAccent(r, "OU")) return 16;
    return 0;
}

int CConjugueurFrancais::ClasseVerbeOir()
{
    // v is the stem without its final o (recevoir: recevo, so v = recev). For -voir verbs w is
    // what precedes that final v (rece); whole-word tests on w pick voir, pourvoir, savoir,
    // devoir, pouvoir, mouvoir, pleuvoir, avoir and their listed compounds, while -cevoir (17) is
    // matched by its ending.
    const CString v = SansFin(m_strRadical, 1);
    if (Fin(v, "V")) {
        const CString w = SansFin(v, 1);
        if (EgalSansAccent(w, "") || EgalSansAccent(w, "ENTRE") || EgalSansAccent(w, "PRE") || EgalSansAccent(w, "RE")) return 18;
        if (EgalSansAccent(w, "POUR") || EgalSansAccent(w, "DEPOUR")) return 19;
        if (EgalSansAccent(w, "SA") || EgalSansAccent(w, "RESA")) return 20;
        if (EgalSansAccent(w, "DE") || EgalSansAccent(w, "REDE")) return 21;
        if (EgalSansAccent(w, "POU")) return 22;
        if (EgalSansAccent(w, "MOU") || EgalSansAccent(w, "EMOU") || EgalSansAccent(w, "PROMOU")) return 23;
        if (EgalSansAccent(w, "PLEU") || EgalSansAccent(w, "REPLEU")) return 24;
        if (EgalSansAccent(w, "A")) return 32;
        return Fin(w, "CE") ? 17 : 0;
    }
    // The other -oir verbs are matched on v: falloir 25, valoir 26, vouloir 27, asseoir 28, seoir
    // 29, surseoir 30, -choir 31. An unmatched one returns 0 and is then treated as second group.
    if (EgalSansAccent(v, "FALL")) return 25;
    if (EgalSansAccent(v, "VAL") || EgalSansAccent(v, "REVAL") || EgalSansAccent(v, "EQUIVAL") || EgalSansAccent(v, "PREVAL")) return 26;
    if (EgalSansAccent(v, "VOUL") || EgalSansAccent(v, "REVOUL")) return 27;
    if (EgalSansAccent(v, "ASSE") || EgalSansAccent(v, "RASSE")) return 28;
    if (EgalSansAccent(v, "SE") || EgalSansAccent(v, "MESSE")) return 29;
    if (EgalSansAccent(v, "SURSE")) return 30;
    if (Fin(v, "CH")) return 31;
    return 0;
}

int CConjugueurFrancais::ClasseVerbeRe()
{
    // Classes 33-52 for re verbs, tested on the end of the stem with accents ignored. Earlier
    // tests shadow later ones: traire (RAI, 36) is caught before faire (AI, 37), écrire (CRI)
    // before rire (RI), and être, whose stem êt matches nothing before ET, gets 51. No match
    // returns 0.
    const CString& r = m_strRadical;
    if (Fin(r, "ND") || Fin(r, "MP") || Fin(r, "INC") || Fin(r, "OURD") || Fin(r, "RD")) return 33;
    if (Fin(r, "TT")) return 34;
    if (Fin(r, "AIT")) return 35;
    if (Fin(r, "RAI")) return 36;
    if (Fin(r, "AI")) return 37;
    if (Fin(r, "OUD")) return 38;
    if (Fin(r, "OIT") || Fin(r, "CROI")) return 39;
    if (Fin(r, "BOI")) return 40;
    if (Fin(r, "CLO")) return 41;
    if (Fin(r, "CLU")) return 42;
    if (Fin(r, "SUIV")) return 43;
    if (Fin(r, "VIV")) return 44;
    if (Fin(r, "LI")) return 45;
    if (Fin(r, "DI")) return 46;
    if (Fin(r, "CRI")) return 47;
    if (Fin(r, "RI")) return 48;
    if (Fin(r, "UI")) return 49;
    if (Fin(r, "I")) return 50;
    if (Fin(r, "ET")) return 51;
    if (Fin(r, "OUT")) return 52;
    return 0;
}

// Rewrites the stem s and ending e for simple tense t and person p according to m_nClasse. nv is
// nous or vous in the present indicative or subjunctive, t29 the passé simple and imperfect
// subjunctive, t312 the futur and conditional.
void CConjugueurFrancais::ReglesTroisiemeGroupe(int p)
{
    const int t = m_nIndexTemps;
    CString& s = m_strRadicalForme;
    CString& e = m_strTerminaison;
    const bool jeIl = p <= 2;
    const bool ils = p == 5;
    const bool nv = (t == 0 || t == 8) && (p == 3 || p == 4);
    const bool t0 = t == 0;
    const bool t8 = t == 8;
    const bool t29 = t == 2 || t == 9;
    const bool t312 = t == 3 || t == 12;
    const bool t2_3_9_12 = t29 || t312;
    auto moins = [this, &s](int n) { s = SansFin(s, n); };
    auto sans = [this] { SansForme(); };
    // The ending "u" and the group-3 ending.
    auto finU = [&] { e = CString("u") + Terminaison(3, t, p); };
    const int c = m_nClasse;
    // Every re class (33 and up) prefixes i to the passé simple and imperfect subjunctive endings,
    // so rendre gets rend + is. Classes that need u rewrite it later, through finU or, for boire,
    // e.Mid(1).
    if (c >= 33 && t29) e = CString("i") + e;
    switch (c) {
    // tenir, venir: ten minus two letters plus ien gives tiens, with n added for ils and the
    // subjunctive (tiennent, tienne); tins in the passé simple, tiendrai in the futur. The
    // imperfect and nous and vous keep ten.
    case 1:
        if (t == 1 || nv) break;
        moins(2);
        if (t0 || t8) {
            s += "ien";
            if ((t0 && ils) || t8) s += "n";
        } else if (t29) {
            s += "in";
        } else if (t312) {
            s += "iend";
        }
        break;
    // acquérir: the futur takes acquer + rai (acquerrai); the present singular takes acquier
    // (acquiers), ils and the subjunctive acquièr (acquièrent). The passé simple is acqui + s.
    case 2:
        if (t312) {
            s = SansFin(s, 2) + "er";
            break;
        }
        if (t == 1 || nv) break;
        s = SansFin(s, 2) + "i";
        if (t8) s += "\xE8r";
        else if (t0) s += ils ? "\xE8r" : "er";
        break;
    // sortir, mentir: je, tu and il drop the last stem letter (sors); the passé simple, futur and
    // their kin add i (sortis, sortirai).
    case 3:
        if (t0 && jeIl) moins(1);
        if (t2_3_9_12) s += "i";
        break;
    // vêtir: il drops the t so the ending t gives vêt, not vêtt.
    case 4:
        if (t0 && p == 2) moins(1);
        if (t2_3_9_12) s += "i";
        break;
    case 5:
        // ouvrir, offrir, souffrir take first-group present endings (ouvre) but an i before the
        // passé simple and futur endings.
        if (t0) e = Terminaison(1, 0, p);
        if (t2_3_9_12) s += "i";
        break;
    case 6:
        e = t29 ? Terminaison(2, t, p) : Terminaison(1, t, p);
        break;
    // The futur of saillir takes e (saillerai), its compounds take i (assaillirai).
    case 7:
        if (t0 || t == 1) e = Terminaison(1, t, p);
        else if (t == 2) e = Terminaison(2, t, p);
        else if (t312 || t == 9) s += EgalSansAccent(m_strVerbe, "SAILLIR") && t != 9 ? "e" : "i";
        break;
    case 8:
        if (t == 2) s += "i";
        else sans();
        break;
    // bouillir: je, tu and il lose ill (bous, bout).
    case 9:
        if (t2_3_9_12) s += "i";
        if (t0 && jeIl) moins(3);
        break;
    case 10:
    case 13:
        if (t2_3_9_12) s += "i";
        if (t0 && jeIl) moins(1);
        break;
    case 11:
        if (t29) s += "u";
        break;
    case 12:
        // mourir: mourus in the passé simple and meur in the singular present, ils and the
        // subjunctive (meurs, meurent, meure).
        if (t29) s += "u";
        if ((t0 || t8) && !nv) s = "meur";
        break;
    // fuir, voir, pourvoir: the singular present and subjunctive use the infinitive minus r (fuis,
    // voit); ils and the subjunctive plural add i (fuient, voient), and y appears before sounded
    // endings (fuyons, voyais).
    case 14:
    case 18:
    case 19:
        if (t2_3_9_12) s += "i";
        else if ((t0 || t8) && jeIl) s = SansFin(m_strVerbe, 1);
        else if ((t0 || t8) && ils) s += "i";
        else if (t == 1 || nv) s += "y";
        // voir and its compounds cut voi back to v: vis in the passé simple and verrai in the
        // futur, except prévoir, which takes prévoirai.
        if (c == 18 && t2_3_9_12) {
            moins(2);
            if (t29) s += "i";
            else s += EgalSansAccent(s, "PREV") ? "oi" : "er";
        }
        // pourvoir's passé simple replaces the stem's final oi by u, giving pourvus.
        if (c == 19 && t29) s = SansFin(s, 2) + "u";
        break;
    // gésir has only the present and imperfect: gît for il, gis for je and tu, gis plus s
    // elsewhere (gisons, gisais).
    case 15:
        if (t >= 2) sans();
        else if (t0 && p == 2) s = "g\xEE";
        else {
            s = "gi";
            if (t == 1 || p >= 3) s += "s";
        }
        break;
    case 16:
        if (t2_3_9_12) s = "ou\xEF";
        else if (t == 1 || nv) s = "oy";
        else if (t0 || t8) s = "oi";
        break;
    // recevoir: reçoi in the singular present (reçois), reçoiv for ils and the subjunctive, reçu
    // in the passé simple, and recev elsewhere (recevons, recevrai).
    case 17:
        if ((t0 || t8) && !nv) {
            s = SansFin(s, 4) + "\xE7oi";
            if ((t0 && ils) || t8) s += "v";
        } else if (t29) {
            s = SansFin(s, 4) + "\xE7u";
        } else {
            moins(1);
        }
        break;
    // savoir: sav in the imperfect and the plural present (savons); otherwise sa, then sai (sais),
    // sau (saurai), sach (sache) or su (sus).
    case 20:
        if (t == 1 || (t0 && p >= 3)) {
            moins(1);
            break;
        }
        moins(2);
        if (t0) s += "i";
        else if (t312) s += "u";
        else if (t8) s += "ch";
        else if (t29) s = SansFin(s, 1) + "u";
        break;
    // devoir: dev in the imperfect, futur and nous/vous; du in the passé simple, doi or doiv in
    // the present and subjunctive.
    case 21:
        moins(1);
        if (t == 1 || t312 || nv) break;
        if (t29) s = SansFin(s, 2) + "u";
        else if (t0 || t8) {
            s = SansFin(s, 2) + "oi";
            if ((t0 && ils) || t8) s += "v";
        }
        break;
    // pouvoir and mouvoir keep pouv or mouv in the imperfect, futur and nous/vous, otherwise keep
    // only the first letter: pus, peux, peuvent. pouvoir then turns je and tu into peux, the futur
    // into pourrai and the subjunctive into puiss.
    case 22:
    case 23:
        if (c == 23 && EgalSansAccent(s, "PROMOUVO")) {
            sans();
            break;
        }
        moins(1);
        if (!(t == 1 || t312 || nv)) {
            moins(3);
            if (t29) s += "u";
            else if (t0 || t8) {
                s += "eu";
                if ((t0 && ils) || t8) s += "v";
            }
        }
        if (c == 22) {
            if (t0 && p <= 1) e = "x";
            if (t312) s = SansFin(s, 1) + "r";
            if (t8) s = "puiss";
        }
        break;
    // pleuvoir keeps pleuv in the imperfect, futur and subjunctive; otherwise pleu, giving pleut,
    // and plut in the passé simple.
    case 24:
        moins(1);
        if (t == 1 || t312 || t8) break;
        moins(1);
        if (t29) s = SansFin(s, 2) + "u";
        break;
    case 25:
        moins(1);
        if (t0) s = "fau";
        else if (t29) s += "u";
        else if (t312) s = "faud";
        else if (t8) s = "faill";
        break;
    // valoir: valus, vaudrai, vaille except for prévaloir, and vaux or vaut in the singular
    // present.
    case 26:
        moins(1);
        if (t29) s += "u";
        else if (t312) s = SansFin(s, 1) + "ud";
        else if (t8 && !nv) {
            if (!EgalSansAccent(s, "PREVAL")) s = SansFin(s, 1) + "ill";
        } else if (t0 && jeIl) {
            s = SansFin(s, 1) + "u";
            if (p <= 1) e = "x";
        }
        break;
    // vouloir: voulus, voudrai; the singular present, ils and the subjunctive use veu (veux,
    // veulent, veuille).
    case 27:
        moins(1);
        if (t29) s += "u";
        else if (t312) s = SansFin(s, 1) + "d";
        else if ((t0 || t8) && !nv) {
            s = SansFin(s, 4) + "veu";
            if (t8) s += "ill";
            else {
                if (ils) s += "l";
                if (p <= 1) e = "x";
            }
        }
        break;
    // asseoir and seoir take y in the imperfect, the subjunctive and the plural present (asseyons,
    // asseyent); otherwise assi in the passé simple, assié in the futur and assied in the singular
    // present, with no ending for il.
    case 28:
    case 29:
        moins(1);
        if (t == 1 || t8 || (t0 && p >= 3)) {
            s += "y";
        } else {
            moins(1);
            if (t29) s += "i";
            else if (t312) s += "i\xE9";
            else if (t0 && jeIl) {
                s += "ied";
                if (p == 2) e.Empty();
            }
        }
        // seoir keeps only il and ils: il sied in the present, and otherwise only forms built on
        // ey or ié.
        if (c == 29) {
            if (t0 && p == 2) break;
            if (t29 || (p != 2 && p != 5)) sans();
            else s = SansFin(s, 2) + (t == 1 ? "ey" : "i\xE9");
        }
        break;
    // surseoir keeps its whole stem in the futur (surseoirai) and otherwise uses surs with i, oy
    // or oi.
    case 30:
        if (t312) {
            s += "i";
            break;
        }
        moins(2);
        if (t29) s += "i";
        else if (t == 1) s += "oy";
        else if (t0 || t8) s += nv ? "oy" : "oi";
        break;
    case 31:
        if (EgalSansAccent(m_strVerbe, "ECHOIR")) sans();
        else if (t312) s += "i";
        else if (t0 && (jeIl || ils)) s += "i";
        else if (t0 && EgalSansAccent(m_strVerbe, "DECHOIR")) s += "y";
        else if (t29) s = SansFin(s, 1) + "u";
        else if (t8) {
            s += nv ? "y" : "i";
            e = Terminaison(1, t, p);
        } else sans();
        break;
    // avoir takes its simple forms whole from kAvoir; être does the same from kEtre in case 51.
    case 32:
        s = Case(kAvoir, t, p);
        e.Empty();
        break;
    // rendre, peindre, vaincre, prendre: the futur is untouched. The singular present drops the d
    // of -indre (peins) and clears the il ending (rend) except for -mpre (rompt). Elsewhere -indre
    // takes gn (peignons), -incre qu (vainquons), prendre pr in the passé simple and pren, with n
    // for ils and the subjunctive (prennent, prenne).
    case 33:
        if (t312) break;
        if (t0 && jeIl) {
            if (Fin(s, "IND")) moins(1);
            else if (p == 2 && !Fin(s, "MP")) e.Empty();
            break;
        }
        if (Fin(s, "IND")) s = SansFin(s, 2) + "gn";
        else if (Fin(s, "INC")) s = SansFin(s, 1) + "qu";
        else if (Fin(s, "PREND")) {
            if (t29) moins(3);
            else if (t0 || t == 1 || t8) {
                moins(1);
                if ((t0 && ils) || (t8 && (jeIl || ils))) s += "n";
            }
        }
        break;
    // battre, mettre: bats and bat in the present, and mis in the passé simple for -ettre.
    case 34:
        if (t0 && jeIl) {
            moins(1);
            if (p == 2) e.Empty();
        } else if (t29 && Fin(s, "ETT")) {
            moins(3);
        }
        break;
    // connaître, naître: the stem without î takes ss (connaissons, connaissais). Il keeps connaît
    // + t, the passé simple gives connus and naître naquis, and the futur connaîtrai.
    case 35:
        if ((t0 && p != 2) || t == 1 || t8) s = SansFin(s, 2) + "it";
        if (EgalSansAccent(s, "PAIT") && t29) {
            sans();
            break;
        }
        if (t312) break;
        moins(1);
        if (t0 && jeIl) break;
        if (t0 || t == 1 || t8) s += "ss";
        else if (t29) {
            if (EgalSansAccent(s, "NAI") || Fin(s, "RENAI")) {
                s = SansFin(s, 1) + "qu";
            } else {
                moins(2);
                finU();
            }
        }
        break;
    // traire has no passé simple or imperfect subjunctive; tray before sounded endings.
    case 36:
        if (t29) sans();
        else if (t312 || ((t0 || t8) && (jeIl || ils))) break;
        else s = SansFin(s, 1) + "y";
        break;
    // faire: ferai, fis, fasse, faisons, faites, font; plaire and its kin: plaît for il (tait
    // keeps no circumflex), plus in the passé simple.
    case 37:
        if (Fin(s, "FAI")) {
            if (t312) s = SansFin(s, 2) + "e";
            else if (t29) moins(2);
            else if (t8) s = SansFin(s, 1) + "ss";
            else if (t0) {
                if (p == 3) s += "s";
                else if (p == 4) {
                    s += "t";
                    e = "es";
                } else if (p == 5) {
                    moins(2);
                    e = "ont";
                }
            } else if (t == 1) s += "s";
        } else {
            if (t0 && p <= 1) break;
            if (t0 && p == 2) {
                if (!Fin(s, "TAI")) s = SansFin(s, 1) + "\xEE";
            } else if (t0 || t == 1) s += "s";
            else if (t8) {
                if (Fin(s, "PLAI") || Fin(s, "TAI")) s += "s";
            } else if (t29) {
                moins(2);
                finU();
            }
        }
        break;
    // -soudre verbs use sol in the passé simple and solv elsewhere, and only résoudre has a passé
    // simple; coudre uses cous, moudre moul.
    case 38:
        if (t312) break;
        if (Fin(s, "SOUD")) {
            if (t29 && !EgalSansAccent(s, "RESOUD")) sans();
            else if (t0 && jeIl) moins(1);
            else {
                s = SansFin(s, 2) + "l";
                if (t29) finU();
                else s += "v";
            }
        } else {
            if (t0 && p <= 1) break;
            if (t0 && p == 2) {
                e.Empty();
                break;
            }
            moins(1);
            if (Fin(s, "COU")) s += "s";
            else {
                s += "l";
                if (t29) finU();
            }
        }
        break;
    case 39: {
        // croire and its compounds (mécroire): the stem ends in CROI.
        const bool croire = Fin(s, "CROI");
        // For croître the present il keeps croît and the other present, imperfect and subjunctive
        // forms build croiss (croissons).
        if (!croire && (t == 1 || t8 || (t0 && !jeIl))) s = SansFin(s, 2) + "it";
        if (t312) break;
        if (!croire) moins(1);
        if (t0 && jeIl) break;
        if (croire && ((t0 && ils) || (t8 && !nv))) break;
        if (t0 || t == 1 || t8) {
            s = croire ? SansFin(s, 1) + "y" : s + "ss";
        } else if (t29) {
            // û only where croître would read as croire (je crûs); accrus, décrus.
            s = SansFin(s, 2) + (croire || !EgalSansAccent(m_strVerbe, "CROITRE") ? "u" : "\xFB");
            e = Terminaison(3, t, p);
        }
        break;
    }
    // boire: bois and boit, boiv for ils and the subjunctive, buv for nous and vous and the
    // imperfect, bus in the passé simple.
    case 40:
        if (t312 || (t0 && jeIl)) break;
        if ((t0 && ils) || (t8 && !nv)) {
            s += "v";
            break;
        }
        moins(2);
        if (t29) e = CString("u") + e.Mid(1);
        else s += "uv";
        break;
    // clore has no imperfect, passé simple or nous/vous; il gets clôt, ils and the subjunctive
    // clos.
    case 41:
        if (t == 1 || t29 || (t0 && nv)) sans();
        else if (t0 && p == 2) s = SansFin(s, 1) + "\xF4";
        else if (t8 || (t0 && ils)) s += "s";
        break;
    case 42:
        if (t29) {
            moins(1);
            finU();
        }
        break;
    case 43:
        if (t0 && jeIl) moins(1);
        break;
    // vivre: vécus in the passé simple, vis and vit in the singular present.
    case 44:
        if (t29) {
            s = SansFin(s, 2) + "\xE9" "c";
            finU();
        } else if (t0 && jeIl) {
            moins(1);
        }
        break;
    case 45:
        if (t29) {
            moins(1);
            finU();
        } else if (!(t312 || (t0 && jeIl))) {
            s += "s";
        }
        break;
    // maudire takes second-group endings on maud. dire keeps dis in the passé simple; dire and
    // redire give dites for vous, other compounds disez.
    case 46:
        if (Fin(s, "MAUDI")) {
            s = "maud";
            e = Terminaison(2, t, p);
        } else if ((t0 && jeIl) || t312) {
        } else if (t == 9) {
            moins(1);
        } else if (t == 2) {
            e = Terminaison(3, t, p);
        } else if (t0 && p == 4 && (EgalSansAccent(s, "DI") || EgalSansAccent(s, "REDI"))) {
            s += "t";
            e = "es";
        } else {
            s += "s";
        }
        break;
    case 47:
        if (!((t0 && jeIl) || t312)) s += "v";
        break;
    // rire: ris in the passé simple and risse in the imperfect subjunctive.
    case 48:
        if (t29) {
            moins(1);
            if (t == 2) e = Terminaison(2, t, p);
        }
        break;
    // bruire keeps only il and ils, with second-group endings on bru; other -uire verbs add s
    // (conduisons).
    case 49:
        if (Fin(s, "BRUI")) {
            if (p != 2 && p != 5) sans();
            else {
                s = "bru";
                e = Terminaison(2, t, p);
            }
        } else if (!((t0 && jeIl) || t312)) {
            s += "s";
        }
        break;
    // suffire and other -ire verbs: suffis in the passé simple, suffis plus a sounded ending in
    // the imperfect, subjunctive and plural present.
    case 50:
        if (t29) moins(1);
        else if (t == 1 || t8 || (t0 && p >= 3)) s += "s";
        break;
    case 51:
        s = Case(kEtre, t, p);
        e.Empty();
        break;
    case 52:
        if (t0 && jeIl) moins(1);
        break;
    default: break;
    }
}

// ---------------------------------------------------------------------------
// Participles

void CConjugueurFrancais::CalculeParticipes()
{
    const CString& v = m_strVerbe;
    const CString& r = m_strRadical;
    CString& passe = m_strParticipePasse;
    CString& present = m_strParticipePresent;
    // Defective verbs start with no participle at all and get only those set here; the default
    // case keeps ... for all three.
    if (m_bDefectif) {
        passe = present = m_strParticipePasseBis = "...";
        switch (m_nIndexDefectif) {
        case kAvenir: present = "avenant"; break;
        case kBruire: present = "bruissant"; break;
        case kContrefoutre:
        case kFoutre: passe = r + "u"; break;
        case kEnsuivre:
            passe = r + "i";
            present = r + "ant";
            break;
        case kForclore:
        case kReclure:
        case kOccire: passe = r + "s"; break;
        case kForfaire:
        case kParfaire:
        case kStupefaire: passe = r + "t"; break;
        case kIssir: passe = "issu"; break;
        case kRassir: passe = r + "is"; break;
        case kResulter:
            passe = r + "\xE9";
            present = r + "ant";
            break;
        // Sourdre has no past participle: the verb minus its last letter
        // would be no French word.
        case kSourdre: break;
        case kFaillir:
        case kDefaillir: passe = SansFin(v, 1); break;
        case kTistre: passe = "tissu"; break;
        default: break;
        }
    } else if (m_nGroupe == 1) {
        // Group 1: é for the past participle; the present participle repeats the c and g fixes, so
        // commençant and mangeant.
        passe = SansFin(v, 2) + "\xE9";
        if (Fin(r, "C")) present = SansFin(v, 3) + "\xE7" "ant";
        else if (Fin(r, "G")) present = SansFin(v, 3) + "geant";
        else present = SansFin(v, 2) + "ant";
    } else if (m_nGroupe == 2) {
        // Group 2: fini and finissant, haï and haïssant.
        passe = SansFin(v, 1);
        present = SansFin(v, 1) + "ssant";
    } else {
        // Third group: the past participle cuts a fixed number of letters from the verb, so tenir
        // minus 2 plus u is tenu, ouvrir minus 3 plus ert is ouvert, recevoir minus 6 plus çu is
        // reçu.
        switch (m_nClasse) {
        case 1:
        case 4:
        case 11:
        case 52: passe = SansFin(v, 2) + "u"; break;
        case 2:
        case 28:
        case 30: passe = SansFin(v, 4) + "is"; break;
        case 3:
        case 6:
        case 7:
        case 8:
        case 10:
        case 13:
        case 14: passe = SansFin(v, 1); break;
        case 5: passe = SansFin(v, 3) + "ert"; break;
        case 9:
        case 43: passe = SansFin(v, 2) + "i"; break;
        case 12: passe = SansFin(v, 4) + "rt"; break;
        case 15:
        case 29: passe = "..."; break;
        case 16: passe = SansFin(v, 2) + "\xEF"; break;
        case 17: passe = SansFin(v, 6) + "\xE7u"; break;
        case 18:
        case 19:
        case 25:
        case 26:
        case 27:
        case 31: passe = SansFin(v, 3) + "u"; break;
        case 20: passe = SansFin(v, 5) + "u"; break;
        case 21: passe = SansFin(v, 5) + "\xFB"; break;
        case 22:
        case 24: passe = SansFin(v, 6) + "u"; break;
        case 23: passe = SansFin(v, 6) + (EgalSansAccent(v, "EMOUVOIR") || EgalSansAccent(v, "PROMOUVOIR") ? "u" : "\xFB"); break;
        case 32: passe = "eu"; break;
        case 33:
            if (Fin(v, "PRENDRE")) passe = SansFin(v, 5) + "is";
            else if (Fin(v, "INDRE")) passe = SansFin(v, 3) + "t";
            else passe = SansFin(v, 2) + "u";
            break;
        case 34: passe = Fin(v, "BATTRE") ? SansFin(v, 2) + "u" : SansFin(v, 5) + "is"; break;
        case 35: passe = SansFin(v, 5) + (EgalSansAccent(v, "NAITRE") || EgalSansAccent(v, "RENAITRE") ? "\xE9" : "u"); break;
        case 36: passe = SansFin(v, 2) + "t"; break;
        case 37: passe = Fin(v, "FAIRE") ? SansFin(v, 2) + "t" : SansFin(v, 4) + "u"; break;
        case 38:
            if (Fin(v, "RESOUDRE")) passe = SansFin(v, 4) + "lu";
            else if (Fin(v, "SOUDRE")) passe = SansFin(v, 3) + "s";
            else if (Fin(v, "COUDRE")) passe = SansFin(v, 3) + "su";
            else passe = SansFin(v, 3) + "lu";
            break;
        case 39:
        case 40:
            // crû and recrû; accru, décru.
            if (Fin(v, "OITRE"))
                passe = SansFin(v, 5) + (EgalSansAccent(v, "CROITRE") || EgalSansAccent(v, "RECROITRE") ? "\xFB" : "u");
            else
                passe = SansFin(v, 4) + "u";
            break;
        case 41: passe = SansFin(v, 2) + "s"; break;
        case 42: passe = EgalSansAccent(v, "INCLURE") || EgalSansAccent(v, "OCCLURE") ? SansFin(v, 2) + "s" : SansFin(v, 2); break;
        case 44: passe = SansFin(v, 4) + "\xE9" "cu"; break;
        case 45: passe = SansFin(v, 3) + "u"; break;
        case 46:
        case 47: passe = SansFin(v, 2) + "t"; break;
        case 48: passe = Fin(v, "FRIRE") ? SansFin(v, 2) + "t" : SansFin(v, 2); break;
        case 49: passe = Fin(v, "LUIRE") || Fin(v, "NUIRE") ? SansFin(v, 2) : SansFin(v, 2) + "t"; break;
        case 50:
            if (Fin(v, "CONFIRE")) passe = SansFin(v, 2) + "t";
            else if (Fin(v, "CIRE")) passe = SansFin(v, 2) + "s";
            else passe = SansFin(v, 2);
            break;
        case 51: passe = "\xE9t\xE9"; break;
        default: passe = EgalSansAccent(v, "TISTRE") ? CString("tissu") : SansFin(v, 2) + "i"; break;
        }
        bool trouve = true;
        // Present participles that the subjunctive rule below cannot produce are set directly;
        // trouve records whether one of them applied.
        if (m_bImpersonnel && Fin(v, "OIR")) present = EgalSansAccent(v, "FALLOIR") ? CString("...") : SansFin(v, 3) + "ant";
        else if (m_bImpersonnel && EgalSansAccent(v, "ADVENIR")) present = "advenant";
        else if (m_bImpersonnel && EgalSansAccent(v, "BRUIRE")) present = "bruissant";
        else if (EgalSansAccent(v, "AVOIR")) present = "ayant";
        else if (EgalSansAccent(v, "ETRE")) present = "\xE9tant";
        else if (Fin(v, "CHOIR")) present = EgalSansAccent(v, "ECHOIR") ? SansFin(v, 3) + "\xE9" "ant" : CString("...");
        else if (Fin(v, "SSEOIR") && !Fin(v, "ESSEOIR")) present = SansFin(v, 3) + "yant";
        else if (Fin(v, "RSEOIR")) present = SansFin(v, 4) + "oyant";
        else if (Fin(v, "SEOIR")) present = SansFin(v, 4) + "\xE9" "ant";
        else if (Fin(v, "POUVOIR")) present = SansFin(v, 3) + "ant";
        else if (Fin(v, "FAIRE")) present = SansFin(v, 2) + "sant";
        else if (Fin(v, "GESIR")) present = "gisant";
        else trouve = false;
        // Otherwise the present participle is the nous form of the present subjunctive minus its
        // ions: prendre gives prenions, so prenant, and voir voyions, so voyant. m_nIndexTemps is
        // borrowed and restored, and the stem members keep trial values until PrepareForme resets
        // them.
        if (!trouve) {
            const int sauve = m_nIndexTemps;
            m_nIndexTemps = 8;
            PrepareForme(3);
            ReglesTroisiemeGroupe(3);
            present = SansFin(m_strRadicalForme + m_strTerminaison, 4) + "ant";
            m_nIndexTemps = sauve;
        }
    }
    // For a verb that is not defective, a bare ant is turned into the marker.
    if (!m_bDefectif && EgalSansAccent(present, "ANT")) present = "...";
    // Cleared on every analysis, defective verbs included, so only the verbs in kParticipesBis
    // ever get a second participle.
    m_strParticipePasseBis.Empty();
    for (const auto& paire : kParticipesBis)
        if (EgalSansAccent(v, paire[0])) m_strParticipePasseBis = paire[1];
}
