/*
 * Conjugates Italian verbs from tables: each of the 21 flat tenses has a row of up to six regular
 * endings per conjugation table, and avere and essere each have a full table of their own.
 * Conjugue reads the verb once through LitVerbe (reflexive form, auxiliary, group, sub-group,
 * participles, restricting lists) and caches that reading in m_lecture, keyed by the given verb
 * and the auxiliary choice. Then, for each person and variant, GenereForme sets up the radical and
 * the regular ending and lets the group rules adjust them, or builds the auxiliary and participle
 * of a compound tense. AssembleForme then adds pronouns, "che", reflexive particles or the
 * imperative label. CalculeTemps runs first because every form step reads m_nIndexTemps and the
 * simple/compound flags.
 */
#include "CConjugueurItalien.h"

#include <cstring>

#include "CConjugueurItalienListes.h"
#include "CConjugueurItalienRegles.h"
#include "ConjuTexte.h"

using namespace ReglesItaliennes;

namespace {

// kDebutsModes holds the flat index of each mode's first tense, so Congiuntivo (mode 1) starts at
// 8 and Participio (mode 6) at 19, matching the rows of kTemps.
const char* const kModes[] = {"Indicativo", "Congiuntivo", "Condizionale", "Imperativo",
                              "Gerundio",   "Infinito",    "Participio"};
const int kDebutsModes[] = {0, 8, 12, 14, 15, 17, 19};
// The position in this flat order is the row index of every ending table below and the value kept
// in m_nIndexTemps.
const char* const kTemps[] = {
    "Presente", "Imperfetto", "Passato remoto", "Futuro semplice", "Passato prossimo", "Trapassato prossimo",
    "Trapassato remoto", "Futuro anteriore",                                  // Indicativo 0 to 7
    "Presente", "Imperfetto", "Passato", "Trapassato",                        // Congiuntivo 8 to 11
    "Presente", "Passato",                                                    // Condizionale 12, 13
    "Presente",                                                               // Imperativo 14
    "Presente", "Passato",                                                    // Gerundio 15, 16
    "Presente", "Passato",                                                    // Infinito 17, 18
    "Presente", "Passato",                                                    // Participio 19, 20
};
// Maps between internal and displayed mode order; only modes 4 and 5 (Gerundio and Infinito) trade
// places.
const int kModesInternes[] = {0, 1, 2, 3, 5, 4, 6};
// One entry per flat tense, in displayed order. The first values list indicativo as 0, 1, 4, 5, 2,
// 6, 3, 7 and put the Infinito rows 17 and 18 before the Gerundio rows 15 and 16. The other two
// values differ only in those four entries, where 4 and 5 are swapped as in kModesInternes.
const ConjuLigneExterne kOrdreExterne[] = {
    {0, 0, 0},   {1, 0, 0},   {4, 0, 0},   {5, 0, 0},   {2, 0, 0},   {6, 0, 0},   {3, 0, 0},
    {7, 0, 0},   {8, 1, 1},   {9, 1, 1},   {10, 1, 1},  {11, 1, 1},  {12, 2, 2},  {13, 2, 2},
    {14, 3, 3},  {17, 5, 4},  {18, 5, 4},  {15, 4, 5},  {16, 4, 5},  {19, 6, 6},  {20, 6, 6},
};
const char* const kVoix[] = {"Active", "Passive"};
const char* const kAuxiliaires[] = {"avere", "essere"};

// True for tenses made of one word from the ending tables. Participio Passato (20) counts as
// simple because its form is the participle itself; 4 to 7, 10, 11, 13, 16 and 18 take an
// auxiliary.
bool EstTempsSimple(int f)
{
    switch (f) {
    case 0: case 1: case 2: case 3: case 8: case 9: case 12: case 14: case 15: case 17: case 19: case 20:
        return true;
    default:
        return false;
    }
}

// The Congiuntivo rows 8 to 11, whose forms AssembleForme introduces with "che".
bool EstCongiuntivo(int f)
{
    return f >= 8 && f <= 11;
}

// One row of six cells per flat tense; compound tenses have empty rows.
using Table = const char* const[21][6];

// Table 1: -are.
Table kTable1 = {
    {"o", "i", "a", "iamo", "ate", "ano"},
    {"avo", "avi", "ava", "avamo", "avate", "avano"},
    {"ai", "asti", "ò", "ammo", "aste", "arono"},
    {"erò", "erai", "erà", "eremo", "erete", "eranno"},
    {}, {}, {}, {},
    {"i", "i", "i", "iamo", "iate", "ino"},
    {"assi", "assi", "asse", "assimo", "aste", "assero"},
    {}, {},
    {"erei", "eresti", "erebbe", "eremmo", "ereste", "erebbero"},
    {},
    {"", "a", "i", "iamo", "ate", "ino"},
    {"ando"},
    {},
    {"are"},
    {},
    {"ante", "anti"},
    {"ato", "ata", "ati", "ate"},
};

// Table 2: -ere, -rre and the other verbs of group 2.
Table kTable2 = {
    {"o", "i", "e", "iamo", "ete", "ono"},
    {"evo", "evi", "eva", "evamo", "evate", "evano"},
    {"ei", "esti", "é", "emmo", "este", "erono"},
    {"erò", "erai", "erà", "eremo", "erete", "eranno"},
    {}, {}, {}, {},
    {"a", "a", "a", "iamo", "iate", "ano"},
    {"essi", "essi", "esse", "essimo", "este", "essero"},
    {}, {},
    {"erei", "eresti", "erebbe", "eremmo", "ereste", "erebbero"},
    {},
    {"", "i", "a", "iamo", "ete", "ano"},
    {"endo"},
    {},
    {"ere"},
    {},
    {"ente", "enti"},
    {"uto", "uti", "uta", "ute"},
};

// Table 3: -ire without -isc- (chosen by the form rules of group 3).
Table kTable3 = {
    {"o", "i", "e", "iamo", "ite", "ono"},
    {"ivo", "ivi", "iva", "ivamo", "ivate", "ivano"},
    {"ii", "isti", "ì", "immo", "iste", "irono"},
    {"irò", "irai", "irà", "iremo", "irete", "iranno"},
    {}, {}, {}, {},
    {"a", "a", "a", "iamo", "iate", "ano"},
    {"issi", "issi", "isse", "issimo", "iste", "issero"},
    {}, {},
    {"irei", "iresti", "irebbe", "iremmo", "ireste", "irebbero"},
    {},
    {"", "i", "a", "iamo", "ite", "ano"},
    {"endo"},
    {},
    {"ire"},
    {},
    {"ente", "enti"},
    {"ito", "iti", "ita", "ite"},
};

// Table 4: -ire with -isc-, the default of group 3.
Table kTable4 = {
    {"isco", "isci", "isce", "iamo", "ite", "iscono"},
    {"ivo", "ivi", "iva", "ivamo", "ivate", "ivano"},
    {"ii", "isti", "ì", "immo", "iste", "irono"},
    {"irò", "irai", "irà", "iremo", "irete", "iranno"},
    {}, {}, {}, {},
    {"isca", "isca", "isca", "iamo", "iate", "iscano"},
    {"issi", "issi", "isse", "issimo", "iste", "issero"},
    {}, {},
    {"irei", "iresti", "irebbe", "iremmo", "ireste", "irebbero"},
    {},
    {"", "isci", "isca", "iamo", "ite", "iscano"},
    {"endo"},
    {},
    {"ire"},
    {},
    {"ente", "enti"},
    {"ito", "iti", "ita", "ite"},
};

Table kAvere = {
    {"ho", "hai", "ha", "abbiamo", "avete", "hanno"},
    {"avevo", "avevi", "aveva", "avevamo", "avevate", "avevano"},
    {"ebbi", "avesti", "ebbe", "avemmo", "aveste", "ebbero"},
    {"avrò", "avrai", "avrà", "avremo", "avrete", "avranno"},
    {}, {}, {}, {},
    {"abbia", "abbia", "abbia", "abbiamo", "abbiate", "abbiano"},
    {"avessi", "avessi", "avesse", "avessimo", "aveste", "avessero"},
    {}, {},
    {"avrei", "avresti", "avrebbe", "avremmo", "avreste", "avrebbero"},
    {},
    {"", "abbi", "abbia", "abbiamo", "abbiate", "abbiano"},
    {"avendo"},
    {},
    {"avere"},
    {},
    {"avente", "aventi"},
    {"avuto", "avuti", "avuta", "avute"},
};

Table kEssere = {
    {"sono", "sei", "è", "siamo", "siete", "sono"},
    {"ero", "eri", "era", "eravamo", "eravate", "erano"},
    {"fui", "fosti", "fu", "fummo", "foste", "furono"},
    {"sarò", "sarai", "sarà", "saremo", "sarete", "saranno"},
    {}, {}, {}, {},
    {"sia", "sia", "sia", "siamo", "siate", "siano"},
    {"fossi", "fossi", "fosse", "fossimo", "foste", "fossero"},
    {}, {},
    {"sarei", "saresti", "sarebbe", "saremmo", "sareste", "sarebbero"},
    {},
    {"", "sii", "sia", "siamo", "siate", "siano"},
    {"essendo"},
    {},
    {"essere"},
    {},
    {"essente", "essenti"},
    {"stato", "stati", "stata", "state"},
};

const char* const kPronoms[] = {"io", "tu", "egli", "noi", "voi", "essi"};
const char* const kPronomsReflechis[] = {"mi", "ti", "si", "ci", "vi", "si"};
const char* const kPronomsImperatifs[] = {"", "tu", "Lei", "noi", "voi", "Loro"};

// An index outside 21 x 6, or a cell left out of the initializer, gives "" instead of a null
// pointer. Cells left out include the empty compound rows and the short Gerundio and Participio
// rows. Callers can therefore always concatenate the result.
const char* Cellule(Table& table, int indexTemps, int personne)
{
    if (indexTemps < 0 || indexTemps >= 21 || personne < 0 || personne >= 6) return "";
    const char* cellule = table[indexTemps][personne];
    return cellule ? cellule : "";
}

}  // namespace

const ConjuTables CConjugueurItalien::kTables = {
    .langue = "ITA",
    .modes = kModes,
    .debutsModes = kDebutsModes,
    .temps = kTemps,
    .modesInternes = kModesInternes,
    .ordreExterne = kOrdreExterne,
    .voix = kVoix,
    .auxiliaires = kAuxiliaires,
};

CConjugueurItalien::CConjugueurItalien() : CConjugueurTables(kTables)
{
    m_bNumerotationExterne = 1;
}

// Group 3 defaults to the -isc- table (kTable4); kTable3 is reached only through
// TerminaisonSansIsc. Any other group yields "", and LitVerbe returns false before forms are built
// for such a verb.
const char* CConjugueurItalien::TerminaisonReguliere(int groupe, int indexTemps, int personne)
{
    switch (groupe) {
    case 1: return Cellule(kTable1, indexTemps, personne);
    case 2: return Cellule(kTable2, indexTemps, personne);
    case 3: return Cellule(kTable4, indexTemps, personne);
    default: return "";
    }
}

const char* CConjugueurItalien::TerminaisonSansIsc(int indexTemps, int personne)
{
    return Cellule(kTable3, indexTemps, personne);
}

// Reads the auxiliary in a simple tense. For example, etre false with row 15 and person 0 gives
// "avendo"; a compound row such as 4 gives "".
const char* CConjugueurItalien::FormeAuxiliaire(bool etre, int indexTemps, int personne)
{
    return Cellule(etre ? kEssere : kAvere, indexTemps, personne);
}

bool CConjugueurItalien::VerbeFinitPar(const char* fin) const
{
    return ConjuFinitPar(m_strVerbe, fin);
}

bool CConjugueurItalien::RadicalFinitPar(const char* fin) const
{
    return ConjuFinitPar(m_strRadicalInfinitif, fin);
}

bool CConjugueurItalien::RadicalEst(const char* radical) const
{
    return ConjuEgalSansCasse(m_strRadicalInfinitif, radical);
}

bool CConjugueurItalien::Conjugable(CString verbe)
{
    // A verb without "rsi" is tested on its last three letters as given ("porre" -> "rre",
    // "capire" -> "ire"); CString::Right returns the whole text when the verb is shorter than
    // three letters.
    CString fin;
    bool reflechi = false;
    if (ConjuFinitPar(verbe, "rsi")) {
        // The two letters before "si", and "e": lavarsi -> "are", porsi -> "ore".
        fin = SansFin(verbe, 2).Right(2) + "e";
        reflechi = true;
    } else {
        fin = verbe.Right(3);
    }
    // The comparison ignores case, so "LAVARE" is accepted as well.
    for (const char* e : {"ere", "rre", "are", "ire"})
        if (ConjuEgalSansCasse(fin, e)) return true;
    // "ore" is an ending only as porsi's, which Conjugue reads as porre.
    return reflechi && ConjuEgalSansCasse(fin, "ore");
}

// IndexTemps from the base class turns mode and tense into the flat row. Every later step uses
// m_nIndexTemps and these two flags, so this runs before any form is generated.
void CConjugueurItalien::CalculeTemps()
{
    m_nIndexTemps = IndexTemps(m_nMode, m_nTemps);
    m_bTempsSimple = EstTempsSimple(m_nIndexTemps);
    m_bTempsCompose = !m_bTempsSimple;
}

void CConjugueurItalien::ChoisitAuxiliaire()
{
    // Choice 0 forces essere and 1 forces avere. Any other value picks essere for reflexive verbs,
    // for verbs in the essere lists, and for prefixed verbs built on one of them; otherwise avere.
    if (m_nChoixAuxiliaire == 0) m_bAuxiliaireEtre = true;
    else if (m_nChoixAuxiliaire == 1) m_bAuxiliaireEtre = false;
    else
        m_bAuxiliaireEtre = m_bReflechi || PrendEssere(m_strVerbe) || DeriveDEssere();
}

bool CConjugueurItalien::PrendEssere(const CString& verbe)
{
    return ListesItaliennes::essere1.Contient(verbe) || ListesItaliennes::essere2.Contient(verbe) ||
           ListesItaliennes::essereAjoutes.Contient(verbe);
}

// A verb made of fuori-, fuor-, ri- or ad- and a verb that takes essere
// takes it too (fuoriuscire, ridiventare, riemergere, addivenire);
// rispettare is no ri-spettare.
bool CConjugueurItalien::DeriveDEssere() const
{
    // Checked first, so its verbs take avere even when a prefix is followed by a verb that takes
    // essere.
    if (ListesItaliennes::riAvere.Contient(m_strVerbe)) return false;
    // "fuori" is tried before "fuor", so fuoriuscire is first looked up as "uscire" rather than
    // "iuscire".
    for (const char* prefixe : {"fuori", "fuor", "ri", "ad"}) {
        const int n = static_cast<int>(std::strlen(prefixe));
        // The part after the prefix must have at least four letters. For example, ridiventare has
        // 11 letters, more than 2 + 3, so "diventare" is looked up.
        if (m_strVerbe.GetLength() > n + 3 && ConjuEgalSansCasse(m_strVerbe.Left(n), prefixe) &&
            PrendEssere(m_strVerbe.Mid(n)))
            return true;
    }
    return false;
}

// Reads everything about the verb that does not depend on the tense; Conjugue keeps the result for
// later calls. Returns false, after SignaleGroupeNonDefini, when CalculeGroupe gives a group other
// than 1 to 3.
bool CConjugueurItalien::LitVerbe(int options)
{
    using namespace ListesItaliennes;
    m_bReflechi = ConjuFinitPar(m_strVerbe, "rsi");
    if (m_bReflechi) {
        // A reflexive verb is turned into its infinitive before any lookup: lavarsi -> "lavar" +
        // "e" = "lavare"; porsi -> "pore" -> "p" + "orre" = "porre"; distrarsi -> "distrare" ->
        // "distrarre".
        m_strVerbe = SansFin(m_strVerbe, 2) + "e";
        if (ConjuFinitPar(m_strVerbe, "ore")) m_strVerbe = SansFin(m_strVerbe, 3) + "orre";
        if (ConjuFinitPar(m_strVerbe, "distrare")) m_strVerbe = SansFin(m_strVerbe, 8) + "distrarre";
    }
    // Runs after the rewrite because the essere lists are searched by infinitive.
    ChoisitAuxiliaire();

    m_bImpersonnel = impersonnels.Contient(m_strVerbe);
    m_bSovrabbondante = sovrabbondanti.Contient(m_strVerbe);
    m_nIndexDefectif = defectifs.Cherche(m_strVerbe);
    m_bDefectif = m_nIndexDefectif >= 0;

    // The radical is the infinitive minus three letters ("lavare" -> "lav", "porre" -> "po"). It
    // is set, and the ending cleared, before CalculeGroupe and the sub-group rules are called.
    m_strRadicalInfinitif = SansFin(m_strVerbe, 3);
    m_strRadical = m_strRadicalInfinitif;
    m_strTerminaison.Empty();
    m_nGroupe = CalculeGroupe();
    switch (m_nGroupe) {
    case 1: m_nSousGroupe = SousGroupeGroupe1(); break;
    case 2: m_nSousGroupe = SousGroupeGroupe2(); break;
    case 3: m_nSousGroupe = SousGroupeGroupe3(); break;
    default:
        m_nSousGroupe = 0;
        SignaleGroupeNonDefini(m_strVerbe, options);
        return false;
    }
    // These run once group and sub-group are known. Afterwards, an empty m_strParticipe2 is read
    // as "only one participle" both by Conjugue and by the "2 participes" note below.
    MarqueArchaique();
    CalculeParticipe();
    CalculeParticipe2();

    Lecture& l = m_lecture;
    l.meteo = meteo.Contient(m_strVerbe);
    // Third-person-only verbs come from one list, plus a second list that counts only for the
    // reflexive form.
    l.troisiemePersonne =
        troisiemePersonne.Contient(m_strVerbe) || (m_bReflechi && troisiemeReflechi.Contient(m_strVerbe));
    l.participe2Restreint = participe2Restreint.Contient(m_strVerbe);
    l.informations.RemoveAll();
    // The notes are built once per reading; Conjugue copies them into m_astrInformations on every
    // call, including calls served from the cache.
    CString texte;
    texte.Format("Groupe %d", m_nGroupe);
    l.informations.Add(texte);
    texte.Format("Sous-Groupe %d", m_nSousGroupe);
    l.informations.Add(texte);
    if (m_bImpersonnel) l.informations.Add("Impersonnel");
    if (m_bDefectif) l.informations.Add("Défectif");
    if (!m_strParticipe2.IsEmpty()) l.informations.Add("2 participes");
    if (m_bArchaique) l.informations.Add("Archaïque");
    if (m_bSovrabbondante) l.informations.Add("Sovrabbondante");
    return true;
}

// Copies the reading into m_lecture when garde is true and back out when it is false.
// m_strTerminaison is not part of it, so Conjugue clears it after restoring. The list flags meteo,
// troisiemePersonne and participe2Restreint are stored only in m_lecture and need no copy.
void CConjugueurItalien::GardeLecture(bool garde)
{
    Lecture& l = m_lecture;
    auto echange = [garde](auto& membre, auto& copie) {
        if (garde) copie = membre;
        else membre = copie;
    };
    echange(m_strVerbe, l.verbe);
    echange(m_strRadical, l.radical);
    echange(m_strRadicalInfinitif, l.radicalInfinitif);
    echange(m_strParticipe, l.participe);
    echange(m_strParticipe2, l.participe2);
    echange(m_nGroupe, l.groupe);
    echange(m_nSousGroupe, l.sousGroupe);
    echange(m_nIndexDefectif, l.indexDefectif);
    echange(m_bReflechi, l.reflechi);
    echange(m_bDefectif, l.defectif);
    echange(m_bImpersonnel, l.impersonnel);
    echange(m_bAuxiliaireEtre, l.auxiliaireEtre);
    echange(m_bArchaique, l.archaique);
    echange(m_bSovrabbondante, l.sovrabbondante);
}

bool CConjugueurItalien::Conjugue(CString verbe, int voix, int mode, int temps, int choixAuxiliaire,
                                  int choixVariantes, int options)
{
    if (!CommenceConjugaison(verbe, voix, mode, temps, choixAuxiliaire, choixVariantes)) return false;
    CalculeTemps();

    // The reading of the verb does not depend on the tense: the same verb
    // with the same auxiliary choice takes it from the last call.
    const int choix = m_nChoixAuxiliaire == 0 || m_nChoixAuxiliaire == 1 ? m_nChoixAuxiliaire : 2;
    // choix folds every automatic auxiliary value into 2, so two automatic calls share the cache.
    // The key is m_strVerbe as CommenceConjugaison left it, before LitVerbe rewrites a reflexive
    // verb; verbeDonne keeps that form.
    if (m_lecture.valide && m_lecture.choixAuxiliaire == choix && m_lecture.verbeDonne == m_strVerbe) {
        GardeLecture(false);
        m_strTerminaison.Empty();
    } else {
        // Invalidated first, so a LitVerbe that fails leaves no valid reading for the next call.
        m_lecture.valide = false;
        m_lecture.verbeDonne = m_strVerbe;
        if (!LitVerbe(options)) return false;
        GardeLecture(true);
        m_lecture.choixAuxiliaire = choix;
        m_lecture.valide = true;
    }

    // Only the rows before kGerundio have persons; gerund, infinitive and participles produce a
    // single form with person 0.
    const bool fini = m_nIndexTemps < kGerundio;
    const int personnes = fini ? 6 : 1;
    // A restricted second participle is used only for Participio Passato; every other tense uses
    // the first participle alone.
    const bool participe2 = !m_strParticipe2.IsEmpty() &&
                            !(m_lecture.participe2Restreint && m_nIndexTemps != kParticipioPassato);
    for (int p = 0; p < personnes; ++p) {
        // Weather verbs keep only person 2 (egli), and third-person verbs keep persons 2 and 5
        // (egli, essi). Every other person becomes a "..." entry.
        if (fini && ((m_lecture.meteo && p != 2) || (m_lecture.troisiemePersonne && p % 3 != 2))) {
            AjouteElement("...", teNonConjugable, p, 0, 0, 1);
            continue;
        }
        // f numbers the variants and is shared by both participles, so forms built on the second
        // participle continue from where the first loop stopped. A participle's loop ends when
        // GenereForme reports no further variant or VerifiePersonne returns true.
        int f = 0;
        auto formes = [&](const CString& participe) {
            for (;;) {
                if (!GenereForme(p, f, participe)) return;
                if (VerifiePersonne(p)) return;
                ++f;
                // A compound form does not depend on the variant: the next
                // one would repeat this one, and VerifiePersonne drop it.
                if (m_bTempsCompose) return;
            }
        };
        formes(m_strParticipe);
        if (participe2) formes(m_strParticipe2);
    }

    // Also hands the group number over as the special information.
    m_astrInformations.Copy(m_lecture.informations);
    m_nInformationSpeciale = m_nGroupe;
    NettoieResultat(options);
    return true;
}

bool CConjugueurItalien::GenereForme(int personne, int forme, const CString& participe)
{
    // Only persons 1 and 4 (tu, voi) are built in the imperative. The others get "..." and still
    // count as generated, so the caller goes on to VerifiePersonne.
    if (m_nIndexTemps == kImperativo && personne % 3 != 1) {
        AjouteElement("...", teNonConjugable, personne, forme, 0, 1);
        return true;
    }
    // Resets radical and ending for each person, because the group rules change them in place.
    PrepareFormePersonne(personne);
    if (m_bTempsSimple) {
        switch (m_nGroupe) {
        case 1: FormesGroupe1(personne, forme); break;
        case 2: FormesGroupe2(personne, forme); break;
        default: FormesGroupe3(personne, forme); break;
        }
        // A further variant that does not exist would be a "..." form that
        // VerifiePersonne drops at once.
        if (forme > 0 && FormeContientInexistante()) return false;
    } else {
        // The compound tense places auxiliary and participle itself. With the ending already
        // cleared, emptying the radical leaves AssembleForme only pronouns and particles to add.
        ConjugueTempsCompose(m_nIndexTemps, personne, forme, participe);
        m_strRadical.Empty();
    }
    // Returns true for every generated form, including "..." entries; only a missing further
    // variant of a simple tense returns false.
    AssembleForme(personne, forme, participe);
    return true;
}

bool CConjugueurItalien::FormeContientInexistante() const
{
    // Most forms hold no dot at all.
    if (m_strRadical.Find('.') < 0 && m_strTerminaison.Find('.') < 0) return false;
    // The pieces are tested joined because the three dots can be split between them, such as a
    // radical ending in "." and an ending starting with "..".
    return (m_strRadical + m_strTerminaison).Find("...") >= 0;
}

void CConjugueurItalien::PrepareFormePersonne(int personne)
{
    // Persons run io 0 to essi 5 as in kPronoms; the four flags are the person sets that the group
    // rules test.
    m_strRadical = m_strRadicalInfinitif;
    m_bPersonneTuNoi = personne == 1 || personne == 3;
    m_bPersonneEgliNoiEssi = personne == 2 || personne == 3 || personne == 5;
    m_bPersonneNoiVoi = personne == 3 || personne == 4;
    m_bPersonneIoEgliEssi = personne == 0 || personne == 2 || personne == 5;
    // For group 3 this starts from the -isc- ending.
    m_strTerminaison = TerminaisonReguliere(m_nGroupe, m_nIndexTemps, personne);
}

void CConjugueurItalien::ConjugueTempsCompose(int indexTemps, int personne, int forme, const CString& participe)
{
    m_strTerminaison.Empty();
    // The simple tense whose auxiliary form the compound tense takes.
    int simple = indexTemps;
    // Steps back to the simple tense of the auxiliary. For example, Passato prossimo 4 -> Presente
    // 0 ("ho"), Trapassato remoto 6 -> Passato remoto 2 ("ebbi"), Congiuntivo trapassato 11 -> 9
    // ("avessi"), and Condizionale passato 13 -> 12. Gerund and infinitive past step back one row
    // to their present.
    if (indexTemps >= 4 && indexTemps <= 7) simple = indexTemps - 4;
    else if (indexTemps == 10 || indexTemps == 11) simple = indexTemps - 2;
    else if (indexTemps == 13 || indexTemps == kGerundioPassato || indexTemps == kInfinitoPassato) simple = indexTemps - 1;
    // The participles assorto, perduto and riflettuto always take avere here, even when the verb's
    // auxiliary is essere.
    const bool avere = !m_bAuxiliaireEtre && !ConjuEgalSansCasse(participe, "assorto") &&
                       !ConjuEgalSansCasse(participe, "perduto") && !ConjuEgalSansCasse(participe, "riflettuto");
    CString auxiliaire;
    CString accorde = participe;
    if (avere) {
        // With avere the participle is used unchanged. Infinito passato uses the short "aver", and
        // gerundio passato reads row 15 of kAvere, "avendo".
        auxiliaire = indexTemps == kInfinitoPassato ? "aver" : FormeAuxiliaire(false, simple, personne);
    } else {
        // With essere the participle agrees in number: "andato" -> "andati" for persons 3 to 5.
        // Non-finite tenses use person 0 and keep "o". The reflexive particle of gerund and
        // infinitive past is part of the auxiliary.
        accorde = SansFin(participe, 1) + (personne < 3 ? "o" : "i");
        if (indexTemps == kGerundioPassato) auxiliaire = m_bReflechi ? "essendosi" : "essendo";
        else if (indexTemps == kInfinitoPassato) auxiliaire = m_bReflechi ? "essersi" : "essere";
        else auxiliaire = FormeAuxiliaire(true, simple, personne);
    }
    AjouteElementDebut(auxiliaire, teAuxiliaire, personne, forme, 1);
    AjouteElementFin(accorde, teFormeFlechie, personne, forme, 1);
}

void CConjugueurItalien::AssembleForme(int personne, int forme, const CString& participe)
{
    // Gives "..." instead of a form when the participle is "..." or any piece holds "...".
    if ((m_bTempsCompose && ConjuEgalSansCasse(participe, "...")) || FormeContientInexistante()) {
        AjouteElement("...", teNonConjugable, personne, forme, 0, 1);
        return;
    }
    const CString w = m_strRadical + m_strTerminaison;
    // Clamped so the pronoun arrays are never read out of range.
    const int p = personne >= 0 && personne < 6 ? personne : 0;
    // For a compound tense w is empty, because the auxiliary and participle are already placed;
    // only the particle, the subject pronoun and, for congiuntivo, "che" are added at the front.
    auto pronoms = [&](bool reflechi) {
        if (reflechi) AjouteElementDebut(kPronomsReflechis[p], tePronomReflechi, personne, forme, 1);
        AjouteElementDebut(kPronoms[p], tePronomPersonnel, personne, forme, 1);
        if (EstCongiuntivo(m_nIndexTemps)) AjouteElementDebut("che", tePronomRelatif, personne, forme, 1);
        AjouteElementFin(w, teFormeFlechie, personne, forme, 1);
    };
    // The imperative form, followed by "(", the addressed pronoun from kPronomsImperatifs, and
    // ")".
    auto imperatif = [&](const CString& texte) {
        AjouteElementFin(texte, teFormeFlechie, personne, forme, 1);
        AjouteElementFin("(", tePonctuation, personne, forme, 0);
        AjouteElementFin(kPronomsImperatifs[p], tePronomImperatif, personne, forme, 0);
        AjouteElementFin(")", tePonctuation, personne, forme, 1);
    };
    // Without a reflexive particle: pronouns for the tenses before the imperative, the labelled
    // form for the imperative, the participle itself for Participio Passato, and the bare form for
    // the other non-finite tenses.
    if (!m_bReflechi) {
        if (m_nIndexTemps < kImperativo) pronoms(false);
        else if (m_nIndexTemps == kImperativo) imperatif(w);
        else if (m_nIndexTemps == kParticipioPassato) AjouteElementFin(participe, teFormeFlechie, personne, forme, 1);
        else AjouteElementFin(w, teFormeFlechie, personne, forme, 1);
        return;
    }
    // Simple reflexive tenses attach the particle to the word: imperative "lava" + "ti" =
    // "lavati", gerund "lavando" + "si" = "lavandosi".
    if (m_bTempsSimple) {
        switch (m_nIndexTemps) {
        case kImperativo: imperatif(w + kPronomsReflechis[p]); break;
        case kGerundio:
        case kParticipioPresente: AjouteElementFin(w + "si", teFormeFlechie, personne, forme, 1); break;
        case kInfinito:
            // The infinitive drops its last letter before "si" ("lavare" -> "lavarsi"); with the
            // ending "rre" it drops two ("porre" -> "porsi").
            AjouteElementFin(SansFin(w, ConjuEgalSansCasse(m_strTerminaison, "rre") ? 2 : 1) + "si", teFormeFlechie,
                             personne, forme, 1);
            break;
        // For example, "lavato" + "si" = "lavatosi".
        case kParticipioPassato: AjouteElementFin(participe + "si", teFormeFlechie, personne, forme, 1); break;
        default: pronoms(true); break;
        }
        return;
    }
    // Gerund and infinitive past already carry the particle in their auxiliary ("essendosi",
    // "essersi"), so only w is added. The other compound tenses get the particle and pronouns in
    // front of the auxiliary.
    if (m_nIndexTemps == kGerundioPassato || m_nIndexTemps == kInfinitoPassato)
        AjouteElementFin(w, teFormeFlechie, personne, forme, 1);
    else
        pronoms(true);
}
