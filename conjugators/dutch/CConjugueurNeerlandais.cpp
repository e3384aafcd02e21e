/*
 * Conjugates Dutch verbs into rows of persons and form variants, on top of CConjugueurTables and
 * the word lists of NeerlandaisTables.h. Conjugue drives the work: it strips "zich ", then
 * AnalyseLecture splits off a separable particle, a hyphenated first part and an inseparable
 * prefix, picks the auxiliary, the group and the class, and derives the stem and the past forms.
 * Then, for each person, GenereFormes, ConstruitForme and AssembleElements build the forms round
 * by round. All analysis lives in member state (particle, prefixes, stem flags, past strings) that
 * the building steps read, so AnalyseLecture must run, or its saved state be restored, before any
 * form is built. A verb with both a separable and an inseparable reading is analysed and generated
 * twice.
 */
#include "CConjugueurNeerlandais.h"

#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "ConjuFormesFlechies.h"
#include "ConjuTexte.h"
#include "NeerlandaisTables.h"

using namespace neerlandais;

namespace {

// Entry count of a fixed array, as the int the list functions take; only a true array binds here,
// never a pointer.
template <std::size_t N>
int Taille(const char* const (&)[N])
{
    return static_cast<int>(N);
}

// Every person table below has seven entries, indexed 0 to 6 in this order; elsewhere indexes 0 to
// 3 are the singular (p <= 3) and 4 to 6 the plural.
const char* const kPronoms[] = {"ik", "jij", "u", "hij/zij/het", "wij", "jullie", "zij"};
// Pronouns used when a verb is conjugated in third persons only, or in the third singular only:
// the empty entries leave the other persons without a pronoun.
const char* const kPronomsTroisiemes[] = {"", "", "", "het", "", "", "zij"};
const char* const kReflechis[] = {"me", "je", "u/zich", "zich", "ons", "je", "zich"};
// AssembleElements writes these after the imperative only for its second form (w > 0): loop! but
// loopt u! and lopen jullie!.
const char* const kPronomsImperatif[] = {"", "", "u", "", "", "jullie", ""};
const char* const kReflechisImperatif[] = {"", "je", "u", "", "", "je", ""};
// RadicalPresent uses these endings for the singular only; the plural gets the infinitive's own
// ending on the stem instead (werk + en, ga + an, z + ijn).
const char* const kTerminaisons[] = {"", "t", "t", "t", "en", "en", "en"};
const char* const kHebbenPresent[] = {"heb", "hebt", "hebt/heeft", "heeft", "hebben", "hebben", "hebben"};
const char* const kHebbenPasse[] = {"had", "had", "had", "had", "hadden", "hadden", "hadden"};
const char* const kZijnPresent[] = {"ben", "bent", "bent", "is", "zijn", "zijn", "zijn"};
const char* const kZijnPasse[] = {"was", "was", "was", "was", "waren", "waren", "waren"};
// ConstruitForme reads the entries of persons 1, 2 and 5, and drops the t of weest for the first u
// form.
const char* const kZijnImperatif[] = {"wees", "wees", "weest", "weest", "", "wees", ""};
const char* const kZullenPresent[] = {"zal", "zal/zult", "zal/zult", "zal", "zullen", "zullen", "zullen"};
const char* const kZullenPasse[] = {"zou", "zou", "zou", "zou", "zouden", "zouden", "zouden"};

// The seven vowels of the stem rules (a, e, e diaeresis, i, o, u, y).
const char kVoyelles[] = "aeëiouy";

// Folds case before comparing; the loop stops at the terminator, so a '\0' is never taken for a
// vowel, and y counts as one.
bool EstVoyelle(char c)
{
    const char m = ConjuMinuscule(c);
    for (const char* v = kVoyelles; *v; ++v)
        if (*v == m) return true;
    return false;
}

// s folded to small letters (ConjuTexte.h).
std::string EnMinuscules(const CString& s)
{
    std::string r(s.str());
    for (char& c : r) c = ConjuMinuscule(c);
    return r;
}

// The index of the first of the n entries of liste (small letters, as all
// the lists are) equal to mot without case; -1 when none.
int Cherche(const CString& mot, const char* const* liste, int n)
{
    // A first-byte test skips most entries before the full comparison; an empty mot gives m[0] ==
    // '\0' and can only match an empty entry.
    const std::string m = EnMinuscules(mot);
    for (int i = 0; i < n; ++i)
        if (liste[i][0] == m[0] && m == liste[i]) return i;
    return -1;
}

template <std::size_t N>
bool Dans(const CString& mot, const char* const (&liste)[N])
{
    return Cherche(mot, liste, static_cast<int>(N)) >= 0;
}

// The particles a borrowed verb in -eren only seems to begin with.
const char* const kParticulesEmprunts[] = {"af", "in", "na", "nat", "op", "vol"};

// A borrowed verb with the stressed ending -eren (studeren): a single e
// after a consonant, or the -ueren or -iëren of a borrowed verb
// (instrueren, initiëren), an earlier syllable, and not one of kEerenAtones.
bool EerenAccentue(const CString& verbe)
{
    const std::string v = EnMinuscules(verbe);
    const std::size_t n = v.size();
    // An -ueren or -iëren ending of six letters or more is stressed without the tests below, even
    // for a verb of kEerenAtones (instrueren).
    if (n >= 6 && (std::string_view(v).ends_with("ueren") || std::string_view(v).ends_with("i\xEBren"))) return true;
    // Otherwise the letter before -eren must be a consonant: roeren fails on its o, studeren
    // passes on its d.
    if (n < 6 || !std::string_view(v).ends_with("eren") || EstVoyelle(v[n - 5])) return false;
    bool syllabe = false;
    // Looks for a vowel among the letters before that consonant: studeren has the u of stu and
    // passes, smeren has only s and fails.
    for (std::size_t i = 0; i + 5 < n; ++i) syllabe = syllabe || EstVoyelle(v[i]);
    return syllabe && !Dans(verbe, kEerenAtones);
}

// The vowel group v with its last vowel written twice: e, ee; the e of
// ue and qu (evalueren: evalueer, evoqueren: evoqueer); ië gives iee
// (kopiëren: kopieer), and ëe after another vowel (tatoeëren: tatoeëer).
CString VoyelleDoublee(const CString& v)
{
    // A one-letter group is written twice (a: aa, e: ee); an empty group stays empty.
    if (v.GetLength() < 2) return v + v;
    const char derniere = v[v.GetLength() - 1];
    // After another vowel than i the ë keeps its diaeresis (tatoeëren: tatoeëer).
    if (derniere == '\xEB')
        return ConjuMinuscule(v[v.GetLength() - 2]) == 'i' ? v.Left(v.GetLength() - 1) + "ee" : v + "e";
    return v + derniere;
}

// Whether s holds a vowel before its last two letters (the -en of a verb).
bool SyllabeAvantFin(const CString& s)
{
    // The loop stops before the last two letters: en gives false, ken false (only k is tested),
    // veren true.
    for (int i = 0; i + 2 < s.GetLength(); ++i)
        if (EstVoyelle(s[i])) return true;
    return false;
}

// Whether s can be the verb after a particle: a syllable before its -en,
// and no two first consonants that begin no Dutch word (volksdansen: ks,
// toernooien: rn).
bool PeutCommencerVerbe(const CString& s)
{
    if (!SyllabeAvantFin(s)) return false;
    // Only a word that begins with two consonants is checked; three-consonant starts pass on their
    // first two (straten: st).
    if (s.GetLength() < 2 || EstVoyelle(s[0]) || EstVoyelle(s[1])) return true;
    static const char* const kDebuts[] = {"bl", "br", "ch", "dr", "dw", "fl", "fr", "gl", "gn", "gr", "kl", "kn",
                                          "kr", "kw", "pl", "pr", "ps", "sc", "sj", "sk", "sl", "sm", "sn", "sp",
                                          "st", "sw", "th", "tj", "tr", "ts", "tw", "vl", "vr", "wr", "zw"};
    // The first two letters, folded to small letters, are compared with each allowed pair.
    const char debut[3] = {ConjuMinuscule(s[0]), ConjuMinuscule(s[1]), '\0'};
    for (const char* d : kDebuts)
        if (debut[0] == d[0] && debut[1] == d[1]) return true;
    return false;
}

// First parts before a hyphen that belong to the word: letters and
// prefixes of borrowed verbs, first parts of borrowed compounds (e-mailen:
// ik e-mail, ge-e-maild; de-escaleren: gede-escaleerd; lay-outen: gelay-out).
const char* const kTraitsDansMot[] = {"e", "i", "re", "de", "co", "ex", "pre", "lay", "back", "apr\xE8s", "tai"};

// False on an empty string; only the last letter is compared, without case.
bool DerniereLettre(const CString& s, char c)
{
    return !s.IsEmpty() && ConjuMinuscule(s[s.GetLength() - 1]) == c;
}

// A stem in i of a verb in -iën is written ie (oliën: ik olie, neuriën:
// ik neurie) but for the borrowed ski and taxi (ik ski, ik taxi).
bool RadicalEnIE(const CString& radical)
{
    return DerniereLettre(radical, 'i') && !ConjuFinitPar(radical, "ski") && !ConjuFinitPar(radical, "taxi");
}

// A stem of a verb in -ën that ends in a lone a or o, a syllable of its
// own: written twice in a closed syllable, as kanoën's (echoën: jij
// echoot, geëchood; iaën: geïaad).
bool RadicalVoyelleSeule(const CString& radical)
{
    // echo: last o with the consonant h before it, true; ia: i before the a, true; a one-letter
    // stem a or o is true too.
    const int n = radical.GetLength();
    if (n == 0 || (!DerniereLettre(radical, 'a') && !DerniereLettre(radical, 'o'))) return false;
    return n == 1 || !EstVoyelle(radical[n - 2]) || ConjuMinuscule(radical[n - 2]) == 'i';
}

}  // namespace

CConjugueurNeerlandais::CConjugueurNeerlandais() : CConjugueurTables(kTables)
{
    m_bNumerotationExterne = 1;
}

void CConjugueurNeerlandais::EnumereFormesFlechies(CString verbe, CStringArray* formes)
{
    ConjuEnumereFormesFlechies<CConjugueurNeerlandais>(verbe, formes);
}

// Accepts exactly the endings AnalyseLecture gives a group to; ën is tested apart from en because
// its vowel is another letter.
bool CConjugueurNeerlandais::Conjugable(CString verbe)
{
    return ConjuFinitPar(verbe, "aan") || ConjuFinitPar(verbe, "en") || ConjuFinitPar(verbe, "ën") ||
           ConjuFinitPar(verbe, "ijn");
}

// ---------------------------------------------------------------------------
// Driver

bool CConjugueurNeerlandais::Conjugue(CString verbe, int voix, int mode, int temps, int choixAuxiliaire,
                                      int choixVariantes, int options)
{
    // When the base refuses the call, nothing is built and the cached analysis is left as it was.
    if (!CommenceConjugaison(verbe, voix, mode, temps, choixAuxiliaire, choixVariantes)) return false;
    // The code below reads this index as: 0 present, 1 simple past, 2 to 7 the tenses with an
    // auxiliary, 8 imperative, 9 to 11 the forms without person built by MotsVerbaux.
    m_nIndexTemps = IndexTemps(m_nMode, m_nTemps);
    m_bPresentOuImperatif = m_nIndexTemps == 0 || m_nIndexTemps == 8;
    m_strParticule = "";
    // zich and its space are cut off, so every later test sees the bare verb; AssembleElements
    // adds the reflexive pronouns back.
    m_bReflechi = ConjuCommencePar(m_strVerbe, "zich ");
    if (m_bReflechi) m_strVerbe = m_strVerbe.Mid(5);
    m_bDeuxLectures = Dans(m_strVerbe, kDeuxLectures);
    // A verb of kDeuxLectures is read twice, separable then inseparable, unless choixVariantes 3
    // or 4 asks for a single reading.
    const int lectures = m_bDeuxLectures && choixVariantes != 3 && choixVariantes != 4 ? 2 : 1;
    // The tenses from index 9 have one row, so only person 0 is built for them.
    const int personnes = m_nIndexTemps < 9 ? 7 : 1;

    // The analysis of the verb depends on the verb and the two choices
    // only: the one of the call before is taken again when they are the same.
    const bool memorisee = m_bAnalyseValide && m_strVerbeAnalyse == verbe &&
                           m_nAuxiliaireAnalyse == choixAuxiliaire && m_nVariantesAnalyse == choixVariantes;
    // Cleared before the loop: an early return from AnalyseLecture leaves no cache that a later
    // call could take for valid.
    m_bAnalyseValide = false;
    for (int lecture = 0; lecture < lectures; ++lecture) {
        if (memorisee) {
            // Etat() is the whole analysis state; m_lectures keeps one copy per reading, saved
            // right after AnalyseLecture set it.
            Etat() = m_lectures[lecture];
        } else {
            if (!AnalyseLecture(lecture, choixAuxiliaire, choixVariantes, options)) return false;
            m_lectures[lecture] = Etat();
        }
        const CString complet = m_strParticule + m_strVerbe;
        // With two possible auxiliaries and choixAuxiliaire 2, each person is built twice; the
        // second pass flips m_bAuxiliaireEtre and flips it back at its end, so the analysed value
        // survives.
        const int passes = m_bDeuxAuxiliaires && choixAuxiliaire == 2 ? 2 : 1;
        const bool troisiemesSeules =
            Dans(complet, kTroisiemesSeules) || (m_bReflechi && ConjuEgalSansCasse(complet, "afspelen"));

        for (int j = 0; j < personnes; ++j) {
            m_bTroisiemesSeules = troisiemesSeules;
            // The forms already in this row come from the first reading; the second reading passes
            // this count as decale, so its variant numbers start again at 0.
            const int existantes = NombreFormes(j);
            for (int pass = 0; pass < passes; ++pass) {
                if (pass == 1) m_bAuxiliaireEtre = !m_bAuxiliaireEtre;
                // Weather verbs (kMeteo) have forms only at person 3 in the finite tenses; every
                // other person gets a placeholder.
                if (m_bTroisiemeSingulierSeul && j != 3 && m_nIndexTemps < 9) {
                    AjouteSansForme(j);
                } else if (!m_bTroisiemesSeules ||
                           (m_nIndexTemps != 8 && (j == 3 || j == 6 || m_nIndexTemps >= 9))) {
                    // zullen has no imperative and no present participle, so these get a
                    // placeholder.
                    if (ZullenSansForme()) {
                        AjouteSansForme(j);
                    } else {
                        // New forms go after those already in the row; GenereFormes leaves w at
                        // the row's new count.
                        int w = NombreFormes(j);
                        const int decale = lecture == 1 ? existantes : 0;
                        GenereFormes(j, &w, decale, m_strPasseSingulier, m_strPassePluriel, m_strParticipePasse);
                        // A second set of "..." only repeats the last, dropped round.
                        const bool secondSet = m_strPasseSingulierBis != "..." ||
                                               m_strPassePlurielBis != "..." || m_strParticipePasseBis != "...";
                        if (!m_strPasseSingulierBis.IsEmpty() && secondSet)
                            GenereFormes(j, &w, decale, m_strPasseSingulierBis, m_strPassePlurielBis,
                                         m_strParticipePasseBis);
                    }
                } else {
                    AjouteSansForme(j);
                }
                if (pass == 1) m_bAuxiliaireEtre = !m_bAuxiliaireEtre;
            }
        }
    }

    m_bAnalyseValide = true;
    m_strVerbeAnalyse = verbe;
    m_nAuxiliaireAnalyse = choixAuxiliaire;
    m_nVariantesAnalyse = choixVariantes;

    // With choixVariantes 1, in tenses 1 to 7, a person with several forms drops those whose
    // finite element equals the weak form, and its other forms stay; the element's position is
    // taken from form 0.
    if (choixVariantes == 1 && m_nIndexTemps >= 1 && m_nIndexTemps <= 7) {
        for (int j = 0; j < NombrePersonnes(); ++j) {
            if (NombreFormes(j) < 2) continue;
            const CString faible = FormeFaible(j);
            const int index = ChercheTypeElement(teFormeFlechie, j, 0);
            if (index < 0) continue;
            int faibles = 0;
            for (int f = 0; f < NombreFormes(j); ++f)
                faibles += ConjuEgalSansCasse(AccesElementChaine(j, f, index), faible) ? 1 : 0;
            // A person whose forms are all weak keeps them.
            if (faibles == NombreFormes(j)) continue;
            // Removal runs backwards, so the indexes still to be visited do not move.
            for (int f = NombreFormes(j) - 1; f >= 0; --f)
                if (ConjuEgalSansCasse(AccesElementChaine(j, f, index), faible)) SupprimeForme(j, f);
        }
    }

    // The information list is rebuilt on every call from the analysis of the last reading.
    m_astrInformations.RemoveAll();
    CString info;
    info.Format("Groupe %d", m_nGroupe);
    m_astrInformations.Add(info);
    info.Format("Sous-Groupe %d", m_nSousGroupe);
    m_astrInformations.Add(info);
    if (m_bImpersonnel) m_astrInformations.Add("Impersonnel");
    if (m_bAuxiliaireEtre) m_astrInformations.Add("Auxiliaire être");
    m_nInformationSpeciale = 8;
    NettoieResultat(options);
    return true;
}

bool CConjugueurNeerlandais::AnalyseLecture(int lecture, int choixAuxiliaire, int choixVariantes, int options)
{
    // Reading 0 of a two-way verb, like every verb with one reading, gets the separable analysis;
    // choixVariantes 4 forces it on both readings, and 3 forces the inseparable one on both.
    if (!m_bDeuxLectures || choixVariantes == 4 || (lecture == 0 && choixVariantes != 3)) {
        CoupeParticule();
    } else {
        // The inseparable reading: the whole verb, a compound of its
        // particle (no "ge", the stem lists on the verb after it).
        if (choixVariantes == 3) CoupeParticule();
        m_strVerbe = m_strParticule + m_strVerbe;
        m_strPrefixeCompose = m_strParticule;
        // The particle is kept as the compound's first part: VerbeNu strips it for the stem lists,
        // and PrefixeGe adds no ge.
        m_bComposeInseparable = !m_strParticule.IsEmpty();
        m_strParticule = "";
        m_bParticuleSeparee = false;
    }

    // A hyphen in first position is not counted, because the search starts at the second letter.
    const int trait = m_strVerbe.GetLength() > 1 ? m_strVerbe.Find('-', 1) : -1;
    m_bTrait = trait > 0;
    // A first part listed in kTraitsDansMot keeps its hyphen inside the verb; any other first part
    // is cut off into m_strPrefixeTrait and written as a separate element.
    m_bTraitDansMot = m_bTrait && Dans(m_strVerbe.Left(trait), kTraitsDansMot);
    if (m_bTraitDansMot) m_bTrait = false;
    if (m_bTrait) {
        m_strPrefixeTrait = m_strVerbe.Left(trait);
        m_strVerbe = m_strVerbe.Mid(trait + 1);
    } else {
        m_strPrefixeTrait = "";
    }
    // PrefixeInseparable must run before ListesRadical, whose lookups go through VerbeNu and so
    // through the prefix it finds.
    PrefixeInseparable();
    ListesRadical();
    m_bImpersonnel = Dans(m_strVerbe, kImpersonnels);
    // choixAuxiliaire 0 forces zijn, 1 forces hebben, and any other value takes the list, looked
    // up on particle plus verb.
    if (choixAuxiliaire == 0) m_bAuxiliaireEtre = true;
    else if (choixAuxiliaire == 1) m_bAuxiliaireEtre = false;
    else m_bAuxiliaireEtre = EstDansListeComplete(kVerbesZijn, Taille(kVerbesZijn));
    m_bTroisiemeSingulierSeul = Dans(m_strVerbe, kMeteo);
    // A reflexive verb never gets the two auxiliaries, whatever the list says.
    m_bDeuxAuxiliaires = !m_bReflechi && EstDansListeComplete(kDeuxAuxiliaires, Taille(kDeuxAuxiliaires));

    // These tests fix the group and the length of the ending cut from the stem: werken cuts 2
    // (werk), gaan cuts 2 and keeps the a (ga), zijn cuts 3 (z); ën counts like en (skiën: ski).
    int longueur = 0;
    if (FinitPar("en") || FinitPar("ën")) {
        m_nGroupe = 1;
        longueur = 2;
    } else if (FinitPar("aan")) {
        m_nGroupe = 2;
        longueur = 2;
    } else if (FinitPar("ijn")) {
        m_nGroupe = 3;
        longueur = 3;
    } else {
        // An unknown ending ends the reading with an emptied result; Conjugue then returns false
        // without caching.
        VideResultat();
        SignaleGroupeNonDefini(m_strVerbe, options);
        return false;
    }
    // ClasseVerbe reads m_strPrefixeInseparable (ontmoeten), so it follows PrefixeInseparable;
    // RegleRadical reads the class, so it follows ClasseVerbe.
    m_nSousGroupe = ClasseVerbe();
    // A borrowed verb whose stem ends in a mute e keeps it (timen: time).
    m_bEMuet = m_nGroupe == 1 && Dans(m_strVerbe, kEmpruntsEMuet);
    m_strRadical = SansFin(m_strVerbe, m_bEMuet ? 1 : longueur);
    if (m_nGroupe == 1 && !m_bEMuet) RegleRadical();
    // choixVariantes 0 makes every verb weak, although RegleRadical above has already run with the
    // real class.
    if (choixVariantes == 0) m_nSousGroupe = 200;
    // Class 500 holds the ën verbs: for echoën, the a or o is doubled in closed syllables.
    if (m_nSousGroupe == 500 && RadicalVoyelleSeule(m_strRadical)) m_bVoyelleLongueFaible = true;
    // FormesPassees reads the stem flags, the class and m_nIrregulier, so it comes last.
    FormesPassees();
    // Set after FormesPassees, which resets the second set to "..."; MotsVerbaux lets this form
    // through only as form 1 of person 2 in the simple past.
    if (ConjuEgalSansCasse(m_strParticule + m_strVerbe, "zullen")) m_strPasseSingulierBis = "zoudt";
    return true;
}

void CConjugueurNeerlandais::GenereFormes(int personne, int* w, int decale, const CString& passeSingulier,
                                          const CString& passePluriel, const CString& participe)
{
    // Outside the present and the imperative a form does not depend on its
    // variant (zullen aside): the round after a kept form would build it
    // again, and VerifiePersonne would drop it; it is not built.
    const bool uneVariante =
        m_nIndexTemps != 0 && m_nIndexTemps != 8 && !ConjuEgalSansCasse(m_strVerbe, "zullen");
    // Each round either adds a new form or ends; the bound only guards it.
    for (int tour = 0; tour < 16; ++tour) {
        // A round traced: w = 0, the form is built at 0 and kept, so w = 1; the next round's form
        // is dropped, w = 2 and the loop ends; the final decrement leaves w = 1, the row's count.
        // The variant passed is w - decale, the index within this reading.
        ConstruitForme(personne, *w - decale, *w, passeSingulier, passePluriel, participe);
        const bool supprimee = VerifiePersonne(personne);
        ++*w;
        if (supprimee) break;
        // Only one variant is wanted: the extra increment balances the final decrement, so w again
        // ends at the row's count.
        if (uneVariante) {
            ++*w;
            break;
        }
    }
    --*w;
}

void CConjugueurNeerlandais::AjouteSansForme(int personne)
{
    // Appends a placeholder "..." marked non-conjugable as the new last form of the row.
    AjouteElement("...", teNonConjugable, personne, NombreFormes(personne), -1, 1);
}

CString CConjugueurNeerlandais::FormeFaible(int personne)
{
    // Reruns FormesPassees with the weak class to read off the weak form, then restores the class
    // and all seven strings FormesPassees writes, so the analysis is left as it was.
    const int classe = m_nSousGroupe;
    const CString garde[] = {m_strPasseSingulier,    m_strPassePluriel,    m_strParticipePasse,
                             m_strPasseSingulierBis, m_strPassePlurielBis, m_strParticipePasseBis,
                             m_strParticipePresent};
    m_nSousGroupe = 200;
    FormesPassees();
    // In the simple past it compares the singular form for persons 0 to 3 and the plural for the
    // others; in tenses 2 to 7 it compares the participle.
    const CString faible = m_nIndexTemps == 1 ? (personne <= 3 ? m_strPasseSingulier : m_strPassePluriel)
                                              : m_strParticipePasse;
    m_nSousGroupe = classe;
    m_strPasseSingulier = garde[0];
    m_strPassePluriel = garde[1];
    m_strParticipePasse = garde[2];
    m_strPasseSingulierBis = garde[3];
    m_strPassePlurielBis = garde[4];
    m_strParticipePasseBis = garde[5];
    m_strParticipePresent = garde[6];
    return faible;
}

// ---------------------------------------------------------------------------
// Verb lists and prefixes

bool CConjugueurNeerlandais::FinitPar(const char* fin)
{
    return ConjuFinitPar(m_strVerbe, fin);
}

bool CConjugueurNeerlandais::FinitParListe(const char* const* liste, int n)
{
    for (int i = 0; i < n; ++i)
        if (FinitPar(liste[i])) return true;
    return false;
}

bool CConjugueurNeerlandais::EstDansListeComplete(const char* const* liste, int n)
{
    // Looks up the whole verb with its separated particle, where Dans looks up m_strVerbe alone.
    return Cherche(m_strParticule + m_strVerbe, liste, n) >= 0;
}

bool CConjugueurNeerlandais::EstFauxPrefixe()
{
    return Dans(m_strVerbe, kFauxPrefixes) || Dans(m_strVerbe, kFauxPrefixesAjout);
}

void CConjugueurNeerlandais::ChercheComposeInseparable()
{
    m_bComposeInseparable = Dans(m_strVerbe, kComposesInseparables) || Dans(m_strVerbe, kComposesInseparablesAjout);
}

const char* CConjugueurNeerlandais::ChercheParticule(const CString& verbe)
{
    // Takes the first particle of the list that the verb begins with, that is not the whole verb
    // before -en (open is not op + en), and whose rest can begin a verb.
    auto cherche = [&](const auto& liste) -> const char* {
        for (const char* p : liste)
            if (ConjuCommencePar(verbe, p) && !ConjuEgalSansCasse(verbe, CString(p) + "en") &&
                PeutCommencerVerbe(verbe.Mid(static_cast<int>(std::char_traits<char>::length(p)))))
                return p;
        return nullptr;
    };
    // The added list is tried first, so its entries win over those of kParticules.
    const char* particule = cherche(kParticulesAjout);
    return particule ? particule : cherche(kParticules);
}

bool CConjugueurNeerlandais::ParticuleAdmise(const CString& verbe, const char* particule)
{
    if (Dans(verbe, kNonSeparables) || Dans(verbe, kNonSeparablesAjout)) return false;
    const int n = static_cast<int>(std::char_traits<char>::length(particule));
    // A particle as long as the verb or longer leaves no verb; this check also keeps reste[0]
    // below in range.
    if (n >= verbe.GetLength()) return false;
    // A borrowed verb in stressed -eren is not split after af, in, na,
    // nat, op or vol (optimaliseren, inspireren, nationaliseren) nor after a
    // particle whose last letter its rest begins with (affirmeren), unless
    // the rest is a listed verb (instuderen).
    const CString reste = verbe.Mid(n);
    // affirmeren: the particle is af, the rest firmeren has a stressed -eren and begins with f,
    // the particle's last letter, so the verb stays whole.
    if (EerenAccentue(reste) && !Dans(reste, kVoyelleLongueFaible) &&
        (Dans(CString(particule), kParticulesEmprunts) || ConjuMinuscule(reste[0]) == particule[n - 1]))
        return false;
    // inter- begins borrowed verbs (interveniëren, internetbankieren).
    return !(ConjuEgalSansCasse(particule, "in") && ConjuCommencePar(reste, "ter"));
}

void CConjugueurNeerlandais::CoupeParticule()
{
    // All split state is reset first, so each early return leaves the verb whole and unsplit.
    m_strPrefixeCompose = "";
    m_strParticule = "";
    m_bParticuleSeparee = false;
    m_bParticuleTrait = false;
    m_bComposeInseparable = false;
    // mis- is inseparable (misbruiken) but in the verbs of kSeparablesMis.
    const char* particule = Dans(m_strVerbe, kSeparablesMis) ? "mis" : nullptr;
    // The first listed compound equal to the verb gives its first part, unless mis was already
    // chosen.
    for (const VerbeEtPremierePartie& compose : kSeparablesPremierePartie)
        if (!particule && ConjuEgalSansCasse(m_strVerbe, compose.verbe)) particule = compose.partie;
    if (!particule) particule = ChercheParticule(m_strVerbe);
    if (!particule || !ParticuleAdmise(m_strVerbe, particule)) return;
    const int n = static_cast<int>(std::char_traits<char>::length(particule));
    const CString reste = m_strVerbe.Mid(n);
    // Looks up the whole, still unsplit verb: an inseparable compound keeps it whole and only
    // records the first part for VerbeNu and PrefixeGe.
    ChercheComposeInseparable();
    if (m_bComposeInseparable) {
        m_strPrefixeCompose = particule;
        return;
    }
    m_bParticuleSeparee = true;
    // voortrekken is split as voor + trekken, not as voort + rekken.
    if (ConjuEgalSansCasse(particule, "voort") && ConjuEgalSansCasse(m_strVerbe, "voortrekken")) {
        m_strParticule = "voor";
        m_strVerbe = m_strVerbe.Mid(4);
    } else {
        // The hyphen between a particle and a verb beginning with its last
        // vowel goes with the particle (toe-eigenen: ik eigen toe, toegeëigend).
        m_strParticule = particule;
        // ParticuleAdmise made the rest at least one letter long, so reste[0] exists.
        m_bParticuleTrait = reste[0] == '-';
        m_strVerbe = m_strVerbe.Mid(m_bParticuleTrait ? n + 1 : n);
    }
}

// her- before a separable particle: the particle takes the ge (heropvoeden:
// heropgevoed, herindelen: heringedeeld), the stem is the verb's after it;
// not before an inseparable compound (heronderhandelen), a both-way verb
// (heroverwegen) or a rest that begins with a vowel (heropenen, heroveren),
// nor in herinneren. her- before a prefix: the stem is the verb's after it
// (herverdelen: herverdeel).
void CConjugueurNeerlandais::SuiteHer(const CString& reste)
{
    // The rest may begin with an inseparable prefix followed by a consonant and a possible verb:
    // m_strSuiteHer then takes that prefix and m_bHerParticule stays false, so no ge is added.
    // PeutCommencerVerbe fails on an empty rest, so the letter after the prefix is read only when
    // it exists.
    for (const char* p : kPrefixesInseparables)
        if (ConjuCommencePar(reste, p) && PeutCommencerVerbe(SansDebut(reste, static_cast<int>(std::strlen(p)))) &&
            !EstVoyelle(reste[static_cast<int>(std::strlen(p))])) {
            m_strSuiteHer = p;
            return;
        }
    const char* particule = ChercheParticule(reste);
    if (!particule || !ParticuleAdmise(reste, particule) || Dans(reste, kComposesInseparables) ||
        Dans(reste, kComposesInseparablesAjout) || Dans(reste, kDeuxLectures) || ConjuEgalSansCasse(reste, "inneren"))
        return;
    const int n = static_cast<int>(std::strlen(particule));
    // ParticuleAdmise guarantees a letter after the particle; a vowel there keeps her- without a
    // particle (heropenen).
    if (EstVoyelle(reste[n])) return;
    m_strSuiteHer = particule;
    // PrefixeGe then puts ge between her plus the particle and the rest: heropvoeden gives
    // heropgevoed.
    m_bHerParticule = true;
}

void CConjugueurNeerlandais::PrefixeInseparable()
{
    m_strPrefixeInseparable = "";
    m_bPrefixeInseparable = false;
    m_strSuiteHer = "";
    m_bHerParticule = false;
    // The first prefix of the list that begins the verb decides; each failing test below returns
    // at once with no prefix, trying neither a later prefix nor mis-.
    for (const char* p : kPrefixesInseparables)
        if (ConjuCommencePar(m_strVerbe, p)) {
            if (EstFauxPrefixe()) return;
            // No prefix before a rest without a syllable (veren) or with two
            // first consonants that begin no word (bengelen), nor be or
            // ge before the e, i or u of a vowel pair (beelden, beitelen,
            // beuzelen), nor ge or her before a borrowed verb (genereren,
            // herformuleren: geherformuleerd).
            const CString reste = SansDebut(m_strVerbe, static_cast<int>(std::char_traits<char>::length(p)));
            if (!PeutCommencerVerbe(reste) ||
                ((ConjuEgalSansCasse(p, "ge") || ConjuEgalSansCasse(p, "her")) && EerenAccentue(reste)))
                return;
            // A two-letter prefix ending in e (be, ge) before e, i or u would form a vowel pair
            // with it: beelden, beitelen, beuzelen.
            if (p[1] == 'e' && p[2] == '\0' && CString("eiu").Find(ConjuMinuscule(reste[0])) >= 0)
                return;
            // er before a vowel begins a borrowed verb (erotiseren: geërotiseerd).
            if (ConjuEgalSansCasse(p, "er") && EstVoyelle(reste[0]) && !ChercheParticule(reste)) return;
            m_bPrefixeInseparable = true;
            m_strPrefixeInseparable = p;
            if (ConjuEgalSansCasse(p, "her")) SuiteHer(reste);
            return;
        }
    // mis- takes no "ge" either (misbruikt), but before a borrowed verb
    // (missioneren) or a rest without a syllable (missen, misten); the verbs
    // of kSeparablesMis have lost it as a particle already.
    const CString reste = SansDebut(m_strVerbe, 3);
    // Reached only when no listed prefix begins the verb.
    if (ConjuCommencePar(m_strVerbe, "mis") && PeutCommencerVerbe(reste) && !EerenAccentue(reste)) {
        m_bPrefixeInseparable = true;
        m_strPrefixeInseparable = "mis";
    }
}

CString CConjugueurNeerlandais::VerbeNu()
{
    // Strips her- together with the prefix or particle after it: herverdelen gives delen,
    // heropvoeden gives voeden.
    if (!m_strPrefixeInseparable.IsEmpty())
        return SansDebut(m_strVerbe, m_strPrefixeInseparable.GetLength() + m_strSuiteHer.GetLength());
    // An inseparable compound loses its first part, so the stem lists see the simple verb.
    if (m_bComposeInseparable) return SansDebut(m_strVerbe, m_strPrefixeCompose.GetLength());
    return m_strVerbe;
}

bool CConjugueurNeerlandais::VerbeNuDansListe(const char* const* liste, int n)
{
    return Cherche(VerbeNu(), liste, n) >= 0;
}

void CConjugueurNeerlandais::ListesRadical()
{
    const CString nu = VerbeNu();
    // Each flag tests the bare verb, so a prefixed or compound verb shares the stem rules of its
    // simple verb.
    auto dans = [&](const auto& liste) { return Cherche(nu, liste, Taille(liste)) >= 0; };
    m_bVoyelleLongueForte = dans(kVoyelleLongueForte) || dans(kVoyelleLongueForteAjout);
    m_bVoyelleLongueMixte = dans(kVoyelleLongueMixte);
    m_bVoyelleLongueFaible = dans(kVoyelleLongueFaible) || dans(kVoyelleLongueFaibleAjout);
    m_bRedoublePluriel = dans(kRedoublePluriel) || dans(kRedoublePlurielAjout);
    m_bConsonneDoubleForte = dans(kConsonneDoubleForte);
    m_bConsonneDoubleFaible = dans(kConsonneDoubleFaible);
}

void CConjugueurNeerlandais::RegleRadical()
{
    // A verb already placed by a list keeps those flags and gets no computed rule.
    if (m_bVoyelleLongueForte || m_bVoyelleLongueMixte || m_bVoyelleLongueFaible || m_bRedoublePluriel ||
        m_bConsonneDoubleForte || m_bConsonneDoubleFaible)
        return;
    const CString nu = VerbeNu();
    // Strong and irregular classes only inherit flags from list entries of five letters or more
    // that end the bare verb (hardlopen ends in lopen); shorter entries are not used as endings.
    if (m_nSousGroupe != 200) {
        // A compound of a listed strong or mixed verb (hardlopen: lopen).
        auto finit = [&](const auto& liste) {
            for (const char* l : liste)
                if (std::char_traits<char>::length(l) >= 5 && ConjuFinitPar(nu, l)) return true;
            return false;
        };
        m_bVoyelleLongueForte = finit(kVoyelleLongueForte);
        m_bVoyelleLongueMixte = finit(kVoyelleLongueMixte);
        m_bConsonneDoubleForte = finit(kConsonneDoubleForte);
        m_bConsonneDoubleFaible = !m_bConsonneDoubleForte && finit(kConsonneDoubleFaible);
        return;
    }
    // Weak verbs listed with a short vowel or a kept double consonant keep the plain stem.
    if (Cherche(nu, kVoyelleBreveAjout, Taille(kVoyelleBreveAjout)) >= 0 ||
        Cherche(nu, kConsonneDoubleGardee, Taille(kConsonneDoubleGardee)) >= 0)
        return;
    std::string r = EnMinuscules(nu);
    // At least two letters remain after -en is cut, so r[n - 2] below exists.
    if (r.size() < 4 || !std::string_view(r).ends_with("en")) return;
    r.resize(r.size() - 2);
    const std::size_t n = r.size();
    auto consonne = [](char x) { return x >= 'a' && x <= 'z' && !EstVoyelle(x); };
    const char c = r[n - 1];
    // kloppen: klop, klopte, geklopt.
    if (c == r[n - 2] && consonne(c)) {
        m_bConsonneDoubleFaible = true;
        return;
    }
    // zemen: zeem; not after another vowel (roemen), nor before w, j, x,
    // y, h or c, which no doubled vowel stands before.
    const char v = r[n - 2];
    // The last letter must be a consonant other than w, j, x, y, h or c, and the one before it a,
    // e, o, u or ë: zemen gives zem, m after e, and goes on.
    if (!consonne(c) || std::string_view("wjxyhc").find(c) != std::string_view::npos ||
        std::string_view("aeou\xEB").find(v) == std::string_view::npos)
        return;
    // The vowel stands alone, or is the e of the borrowed -ueren
    // (evalueren) or the u of qu (evoqueren); ë after a vowel stands alone
    // (kopiëren: kopieer, tatoeëren: tatoeëer), and so does
    // the e after a vowel group in i or after ou with a syllable before it,
    // the stressed ending of a borrowed verb (octrooieren: octrooieer,
    // desavoueren: desavoueer; not waaieren).
    auto eApresI = [&]() {
        // octrooieren: r = octrooier, with i before the e and o before the i; g walks back over
        // ooi to 4, and oct before it holds a vowel, so the result is true. waaieren: g stops at
        // 1, nothing precedes the w, so false.
        if (v != 'e' || n < 4 || consonne(r[n - 4]) || (r[n - 3] != 'i' && !(r[n - 3] == 'u' && r[n - 4] == 'o')))
            return false;
        std::size_t g = n - 3;
        while (g > 0 && !consonne(r[g - 1])) --g;
        for (std::size_t i = 0; i + 1 < g; ++i)
            if (EstVoyelle(r[i])) return true;
        return false;
    };
    // kopiëren: r = kopiër, the letter before ë is the vowel i, so it goes on; after a consonant,
    // ë stays short.
    if (v == '\xEB') {
        if (n < 3 || consonne(r[n - 3])) return;
    } else if (n >= 3 && !consonne(r[n - 3]) && r[n - 3] != '-' && !(r[n - 3] == 'y' && v == 'e') &&
               !(r[n - 3] == 'u' && (v == 'e' || (n >= 4 && r[n - 4] == 'q')) && (n < 4 || consonne(r[n - 4]))) &&
               !eApresI()) {
        return;
    }
    // An e before l, m, n or r after an earlier syllable is unstressed
    // (wandelen, tekenen, ademen, luisteren); -eren is the stressed ending
    // of the borrowed verbs (studeren) but for the verbs of kEerenAtones
    // (leveren, slingeren).
    bool syllabeAvant = false;
    // A vowel among the letters before v marks an earlier syllable.
    for (std::size_t i = 0; i + 2 < n; ++i) syllabeAvant = syllabeAvant || EstVoyelle(r[i]);
    // wandelen: r = wandel, e before l after the a, so short; studeren: e before r, not in
    // kEerenAtones, so long, giving studeer.
    if (v == 'e' && syllabeAvant && std::string_view("lmnr").find(c) != std::string_view::npos &&
        (c != 'r' || Cherche(nu, kEerenAtones, Taille(kEerenAtones)) >= 0))
        return;
    // zemen ends here: FormesPassees and RadicalPresent then double its e (zeem, zeemt, zeemde,
    // gezeemd).
    m_bVoyelleLongueFaible = true;
}

// ---------------------------------------------------------------------------
// Classes

int CConjugueurNeerlandais::ClasseVerbe()
{
    // m_nIrregulier stays 0 unless a class below that holds several irregular verbs numbers the
    // verb; FormesPassees and PresentIrregulier switch on both values.
    m_nIrregulier = 0;
    // The lists of endings are in small letters: the verb is folded once.
    const std::string minuscule = EnMinuscules(m_strVerbe);
    const std::string_view v = minuscule;
    const std::size_t n = v.size();
    // These lambdas shadow the members of the same names and test the small-letter copy, not
    // m_strVerbe.
    auto FinitPar = [&](const char* fin) { return v.ends_with(fin); };
    auto paire = [&](const char* deux) {
        // The two letters before the one consonant before -en: for bijten, v[1] and v[2] are ij;
        // for krijgen, v[2] and v[3].
        return n >= 5 && v.ends_with("en") && v[n - 5] == deux[0] && v[n - 4] == deux[1];
    };
    auto finit = [&](std::initializer_list<const char*> fins) {
        for (const char* f : fins)
            if (v.ends_with(f)) return true;
        return false;
    };
    auto est = [&](const char* mot) { return v == mot; };
    auto FinitParListe = [&](const char* const* liste, int nombre) {
        for (int i = 0; i < nombre; ++i)
            if (v.ends_with(liste[i])) return true;
        return false;
    };

    // The tests run in order and the first match returns, so a listed weak verb or mute-e
    // borrowing is weak whatever its ending.
    if (Dans(m_strVerbe, kFaiblesAjout) || Dans(m_strVerbe, kEmpruntsEMuet)) return 200;
    if (paire("ij") &&
        !(finit({"krijsen", "benijden", "vrijden", "illijken", "wijden", "kwijnen", "lijmen", "prijzen"}) ||
          (FinitPar("rijpen") && !FinitPar("begrijpen")) || FinitPar("stijven") || est("verheerlijken") ||
          est("verwerkelijken") || FinitPar("wijlen")))
        return 110;
    // vlieten (vloot, gevloten) beside the listed endings.
    if (finit({"bieden", "liegen", "lieden", "rieken", "kiezen", "gieten", "nieten", "schieten", "drieten",
               "driegen", "vlieten"}))
        return 120;
    // ui: the strong verbs by their ending, among many weak ones (kluizen, fnuiken).
    if (paire("ui") && !finit({"buigen", "duiken", "druipen", "fluiten", "kluiven", "kruipen", "luiken", "ruiken",
                               "schuiven", "sluipen", "sluiten", "snuiten", "snuiven", "spuiten", "stuiven", "zuigen",
                               "zuipen", "schuilen", "spruiten"}))
        return 200;
    // Reached with ui only by the verbs of the strong list above; schuilen, in both lists, goes on
    // to its own irregular class.
    if (paire("ui") && !(finit({"huilen", "duiden", "schuilen", "bruisen", "bruiken", "tuigen", "ruilen", "kruisen",
                                "luiden", "ruimen", "schuimen", "buiten"}) ||
                         est("uiten") || finit({"huizen", "zuimen", "wuiven", "ruisen"})))
        return 121;
    // in after e is the diphthong ei (deinzen); linken, pinken, vinken,
    // minken, schminken, hinten, grinten, grinden and swingen are weak; of the
    // -immen and -impen verbs only klimmen, glimmen and krimpen are strong,
    // of the -ikken verbs none.
    if (paire("in") && !finit({"hinken", "minnen", "ringen", "veinzen", "blinden"}) && !(n >= 6 && v[n - 6] == 'e') &&
        !(FinitPar("linken") && !finit({"klinken", "slinken", "blinken"})) &&
        !finit({"pinken", "vinken", "minken", "schminken", "inten", "grinden", "swingen"}))
        return 130;
    if (finit({"klimmen", "glimmen", "krimpen"})) return 130;
    if (finit({"springen", "dringen", "wringen"})) return 130;
    if (FinitPar("reffen") || (FinitPar("trekken") && !FinitPar("strekken")) || FinitPar("wemmen") ||
        (FinitPar("wellen") && !FinitPar("kwellen")) || (FinitPar("bergen") && !FinitPar("herbergen")) ||
        finit({"gelden", "schenken", "zenden"}))
        return 131;
    if (finit({"welgen", "schenden", "schelden", "smelten", "vechten", "vlechten"})) return 131;
    if (FinitPar("bersten")) return 131;  // borst, geborsten
    if (finit({"bevelen", "nemen", "spreken", "steken", "breken", "stelen"}) && !finit({"rstelen", "estelen"}))
        return 140;
    // eten, meten, vreten, vergeten; keten, speten, marketen are weak.
    if (FinitPar("eten") && !finit({"heten", "ieten", "oeten", "weten"}) &&
        (est("eten") || finit({"meten", "vreten", "geten"})))
        return 150;
    if (finit({"geven", "lezen", "nezen", "meten", "reten", "treden"})) return 150;
    if (finit({"bidden", "liggen", "zitten"})) return 151;
    if (FinitPar("houden") || (FinitPar("houwen") && !FinitPar("schouwen"))) return 160;
    if (!finit({"groepen", "slopen"}) && finit({"laten", "lopen", "roepen", "slapen", "blazen", "vallen", "heffen"}))
        return 160;
    if (finit({"helpen", "werpen", "derven", "sterven", "werven"})) return 161;
    if (finit({"dragen", "varen", "graven", "slaan"})) return 170;

    struct Numero {
        const char* fin;
        int numero;
    };
    // Unlike the first-match tests above, the last matching entry wins; 0 means no entry matched.
    auto groupe = [&](std::initializer_list<Numero> tests) {
        int numero = 0;
        for (const Numero& t : tests)
            if (FinitPar(t.fin)) numero = t.numero;
        return numero;
    };
    // The value is assigned inside the test, so m_nIrregulier is set back to 0 whenever a group
    // fails.
    if ((m_nIrregulier = groupe({{"doen", 1}, {"gaan", 2}, {"zijn", 5}, {"hebben", 3}, {"staan", 4}}))) return 310;
    if ((m_nIrregulier = groupe({{"brengen", 6}, {"denken", 7}, {"zoeken", 8}, {"dunken", 9}, {"kopen", 10}})))
        return 320;
    if ((FinitParListe(kMixtes, Taille(kMixtes)) && !FinitPar("trouwen")) || Dans(m_strVerbe, kMixtesAjout))
        return 330;
    if (FinitPar("jagen")) return 340;
    {
        // Later tests overwrite earlier ones here, as in groupe.
        int numero = 0;
        if (FinitPar("scheren")) numero = 11;
        if (FinitPar("wegen")) numero = 12;
        if (FinitPar("angen") && !FinitPar("langen")) numero = 13;
        if (FinitPar("worden")) numero = 14;
        if (FinitPar("vriezen") || FinitPar("liezen")) numero = 15;
        if (FinitPar("zien")) numero = 16;
        if (FinitPar("weten") && !FinitPar("zweten")) numero = 17;
        if (FinitPar("komen")) numero = 18;
        if ((m_nIrregulier = numero)) return 350;
    }
    if ((m_nIrregulier = groupe({{"heten", 19}, {"wreken", 20}, {"zieden", 21}}))) return 360;
    {
        int numero = groupe({{"durven", 23}, {"melken", 24}, {"delven", 25}, {"schuilen", 26}, {"plegen", 27},
                             {"raden", 28}, {"vragen", 30}, {"zeggen", 32}});
        if (FinitPar("waaien") && !FinitPar("zwaaien")) numero = 31;
        const int suite = groupe({{"stoten", 29}, {"zweren", 33}, {"prijzen", 34}, {"schrikken", 36},
                                  {"scheppen", 35}, {"stijven", 37}});
        // The second list overrides both the first list and waaien.
        if (suite) numero = suite;
        if ((m_nIrregulier = numero)) return 370;
    }
    if (FinitPar("zullen")) {
        m_nIrregulier = 38;
        return 380;
    }
    {
        int numero = FinitPar("barbecuen") ? 39 : 0;
        if (est("creëren")) numero = 40;
        if ((m_nIrregulier = numero)) return 390;
    }
    if (FinitPar("kunnen")) return 401;
    // ontmoeten, with the prefix ont, is not the modal moeten.
    if (FinitPar("moeten") && !ConjuEgalSansCasse(m_strPrefixeInseparable, "ont")) return 402;
    if (FinitPar("mogen")) return 403;
    if (FinitPar("willen")) return 404;
    // Every ën verb not caught above, such as skiën or echoën, lands here.
    if (FinitPar("ën")) return 500;
    return 200;
}

// ---------------------------------------------------------------------------
// Past forms and participles

CString CConjugueurNeerlandais::RemplaceDernierGroupe(CString s, CString ancien, CString nouveau)
{
    // Finds the last place of ancien's last letter and replaces ancien only if it ends there:
    // (bijt, ij, ee) finds j at 2 and ij at 1, giving beet. No earlier occurrence is used; s comes
    // back unchanged when ancien is empty or does not end at that place.
    const int n = ancien.GetLength();
    if (n == 0) return s;
    const int fin = s.ReverseFind(ancien[n - 1]);
    if (fin < 0 || fin + 1 < n) return s;
    if (!ConjuCommencePar(s.Mid(fin + 1 - n, n), ancien)) return s;
    return s.Left(fin + 1 - n) + nouveau + s.Mid(fin + 1);
}

CString CConjugueurNeerlandais::GroupeVoyelles(CString s)
{
    // Returns the last run of vowels: sprek gives e, loop gives oo, bijt gives i (j is no vowel);
    // a string without a vowel comes back whole.
    int fin = s.GetLength();
    while (fin > 0 && !EstVoyelle(s[fin - 1])) --fin;
    if (fin == 0) return s;
    int debut = fin;
    while (debut > 0 && EstVoyelle(s[debut - 1])) --debut;
    return s.Mid(debut, fin - debut);
}

CString CConjugueurNeerlandais::PrefixeGe(CString participe)
{
    const CString herParticule = m_strPrefixeInseparable + m_strSuiteHer;
    // After her plus a separable particle, ge goes behind them (heropgevoed), with a diaeresis
    // before e or i, as below.
    if (m_bHerParticule && ConjuCommencePar(participe, herParticule)) {
        const CString reste = participe.Mid(herParticule.GetLength());
        if (ConjuCommencePar(reste, "e")) return herParticule + "ge\xEB" + reste.Mid(1);
        if (ConjuCommencePar(reste, "i") && !ConjuCommencePar(reste, "ij")) return herParticule + "ge\xEF" + reste.Mid(1);
        return herParticule + "ge" + reste;
    }
    // Other inseparable prefixes and compounds take no ge.
    if (m_bPrefixeInseparable || m_bComposeInseparable) return participe;
    // A hyphenated word takes ge- before a vowel it would run into (ge-e-maild).
    if (m_bTraitDansMot && (ConjuCommencePar(participe, "e") || ConjuCommencePar(participe, "i")))
        return "ge-" + participe;
    // ge before e or i puts a diaeresis on it (geërotiseerd), but ij is one letter and takes plain
    // ge.
    if (ConjuCommencePar(participe, "e")) return "geë" + participe.Mid(1);
    if (ConjuCommencePar(participe, "i") && !ConjuCommencePar(participe, "ij")) return "geï" + participe.Mid(1);
    return "ge" + participe;
}

void CConjugueurNeerlandais::PasseFaible(CString radical, CString baseParticipe, CString* passeSingulier,
                                         CString* passePluriel, CString* participe)
{
    // After a mute e the consonant before it decides (datete, racete, timede).
    const int muet = m_bEMuet && DerniereLettre(radical, 'e') && radical.GetLength() >= 2 ? 1 : 0;
    // The final sound is the letter's before an apostrophe (sms'en: sms'te),
    // k for qu (petanquen: petanquete), and sj is voiceless (nasjen: nasjte).
    CString son = SansFin(radical, muet);
    if (DerniereLettre(son, '\'')) son = SansFin(son, 1);
    const char c = son.IsEmpty() ? '\0' : ConjuMinuscule(son[son.GetLength() - 1]);
    // The voiceless finals f, k, p, s, t, x, ch, sh and sj take t, and all others take d: werk
    // gives werkte, gewerkt; leev gives leefde, geleefd after the v is turned into f.
    const bool sourde = (c != '\0' && CString(muet ? "cfkpstx" : "fkpstx").Find(c) >= 0) ||
                        ConjuFinitPar(son, "ch") || ConjuFinitPar(son, "sh") || ConjuFinitPar(son, "sj") ||
                        (muet && ConjuFinitPar(son, "qu"));
    const char consonne = sourde ? 't' : 'd';
    CString psg = radical + consonne + "e";
    CString ppl = radical + consonne + "en";
    // A stem already ending in the added letter does not double it in the participle: praat gives
    // gepraat but praatte; brand gives gebrand but brandde.
    CString part = c == consonne && !muet ? baseParticipe : baseParticipe + consonne;
    // The no-ge lists are tested on m_strVerbe; every other verb goes through PrefixeGe.
    if (Cherche(m_strVerbe, kParticipesSansGeFaibles, Taille(kParticipesSansGeFaibles)) < 0 &&
        Cherche(m_strVerbe, kParticipesSansGeAjout, Taille(kParticipesSansGeAjout)) < 0)
        part = PrefixeGe(part);
    // Only the last v or z is changed, in each of the three forms.
    if (DerniereLettre(radical, 'v')) {
        psg = RemplaceDernier(psg, 'v', "f");
        ppl = RemplaceDernier(ppl, 'v', "f");
        part = RemplaceDernier(part, 'v', "f");
    } else if (DerniereLettre(radical, 'z')) {
        psg = RemplaceDernier(psg, 'z', "s");
        ppl = RemplaceDernier(ppl, 'z', "s");
        part = RemplaceDernier(part, 'z', "s");
    }
    if (passeSingulier) *passeSingulier = psg;
    if (passePluriel) *passePluriel = ppl;
    if (participe) *participe = part;
}

void CConjugueurNeerlandais::PasseFort(CString base1, CString base2, CString voyelleInfinitif, CString voyellePasse,
                                       CString voyelleParticipe, CString* passeSingulier, CString* passePluriel,
                                       CString* participe)
{
    // bieden (class 120): from the stem bied, ie becomes oo, giving bood.
    CString psg = RemplaceDernierGroupe(base1, voyelleInfinitif, voyellePasse);
    if (DerniereLettre(m_strRadical, 'v')) psg = RemplaceDernier(psg, 'v', "f");
    else if (DerniereLettre(m_strRadical, 'z')) psg = RemplaceDernier(psg, 'z', "s");
    // The participle takes the participle vowel: bod, then en gives boden, then ge gives geboden.
    CString part = RemplaceDernierGroupe(base2, voyelleInfinitif, voyelleParticipe);
    part += DerniereLettre(part, 'e') ? "n" : "en";
    CString ppl;
    const CString& p = voyellePasse;
    // A doubled past vowel whose single form is the participle vowel gives a plural written like
    // the participle before ge (bood, boden; beet, beten). Other plurals take the past vowel on
    // base2 (zond, zonden).
    if (p.GetLength() >= 2 && p[0] == p[1] && !voyelleParticipe.IsEmpty() && voyelleParticipe[0] == p[0]) {
        ppl = part;
    } else {
        ppl = RemplaceDernierGroupe(base2, voyelleInfinitif, voyellePasse);
        // vallen and its compounds (bevallen, overvallen): vielen.
        if (FinitPar("vallen")) ppl = SansFin(ppl, 1);
        ppl += DerniereLettre(psg, 'e') ? "n" : "en";
    }
    if (Cherche(m_strVerbe, kParticipesSansGeForts, Taille(kParticipesSansGeForts)) < 0) {
        // eten: gegeten; not after a prefix (ervaren).
        if (!part.IsEmpty() && part[0] == 'e' && !m_bPrefixeInseparable && !m_bComposeInseparable)
            part = "geg" + part;
        else part = PrefixeGe(part);
    }
    if (passeSingulier) *passeSingulier = psg;
    if (passePluriel) *passePluriel = ppl;
    if (participe) *participe = part;
}

void CConjugueurNeerlandais::FormesPassees()
{
    CString base1 = m_strRadical;
    CString base2 = m_strRadical;
    // Every class below sets the main set; none keeps what an earlier verb left.
    m_strPasseSingulier = m_strPassePluriel = m_strParticipePasse = "...";
    m_strPasseSingulierBis = m_strPassePlurielBis = m_strParticipePasseBis = "...";
    // A doubled consonant loses one letter in the past stem; the participle stem also loses it
    // only for the weak type (kloppen: klop for both).
    if (m_bConsonneDoubleForte || m_bConsonneDoubleFaible) base1 = SansFin(base1, 1);
    if (m_bConsonneDoubleFaible) base2 = SansFin(base2, 1);
    // base2, which feeds the plural and the participle, doubles its last letter.
    if (m_bRedoublePluriel && !base2.IsEmpty()) base2 += base2[base2.GetLength() - 1];
    if (m_bVoyelleLongueMixte || m_bVoyelleLongueFaible) {
        const CString v = GroupeVoyelles(m_strRadical);
        // The long vowel is written twice in base1, the closed past syllable; base2 gets it too
        // only for the weak type (zeem, zeemde, gezeemd).
        base1 = RemplaceDernierGroupe(base1, v, VoyelleDoublee(v));
        if (m_bVoyelleLongueFaible) base2 = RemplaceDernierGroupe(base2, v, VoyelleDoublee(v));
    }
    // The present participle is the whole infinitive plus d: werkend.
    m_strParticipePresent = m_strVerbe + "d";

    CString& psg = m_strPasseSingulier;
    CString& ppl = m_strPassePluriel;
    CString& part = m_strParticipePasse;
    CString& psg2 = m_strPasseSingulierBis;
    CString& ppl2 = m_strPassePlurielBis;
    CString& part2 = m_strParticipePasseBis;
    // The three arguments are the infinitive's, the past's and the participle's vowels.
    auto fort = [&](const char* i, const CString& p, const char* q) { PasseFort(base1, base2, i, p, q, &psg, &ppl, &part); };
    auto faible = [&]() { PasseFaible(base1, base2, &psg, &ppl, &part); };

    switch (m_nSousGroupe) {
    // bijten: beet, beten, gebeten.
    case 110: fort("ij", "ee", "e"); break;
    case 120: fort("ie", "oo", "o"); break;
    case 121: fort("ui", "oo", "o"); break;
    case 130: fort("i", "o", "o"); break;
    case 131: fort("e", "o", "o"); break;
    case 140: {
        const CString v = GroupeVoyelles(base1);
        PasseFort(base1, base2, v, "a", "o", &psg, &ppl, &part);
        break;
    }
    case 150: fort("e", "a", "e"); break;
    case 151: fort("i", "a", "e"); break;
    case 160: {
        const CString v = GroupeVoyelles(m_strRadical);
        CString w = "ie";
        if (ConjuFinitPar(m_strRadical, "houd")) w += "l";
        if (ConjuFinitPar(m_strRadical, "houw")) w += "u";
        PasseFort(base1, base2, v, w, v, &psg, &ppl, &part);
        // heffen: hieven and geheven, the plural's "v" in the participle too.
        if (ConjuFinitPar(m_strRadical, "heff")) {
            ppl = RemplaceDernier(ppl, 'f', "v");
            part = RemplaceDernier(part, 'f', "v");
        }
        break;
    }
    case 161: fort("e", "ie", "o"); break;
    // slaan: sla gives sloeg, sloegen, geslagen; dragen: droeg, droegen, gedragen.
    case 170:
        if (m_nGroupe == 2) fort("a", "oeg", "ag");
        else fort("a", "oe", "a");
        break;
    case 330: {
        faible();
        // The past stays weak; the participle is the stem plus en, with ge.
        part = PrefixeGe(m_strRadical + "en");
        break;
    }
    case 340:
        if (ConjuFinitPar(m_strRadical, "jag")) {
            faible();
            // Replaces an aa of base1 by oe; a base1 without aa is left as it is.
            psg = RemplaceDernierGroupe(base1, "aa", "oe");
            ppl = psg + "en";
        }
        break;
    case 380:
        psg = SansFin(base1, 2) + "ou";
        ppl = psg + "den";
        // zullen has no participle.
        part = "...";
        break;
    // A base kun gives kon; PasseFaible on kon gives the plural konden, while the participle stays
    // the weak one from faible().
    case 401: {
        faible();
        psg = RemplaceDernierGroupe(base1, "u", "o");
        PasseFaible(psg, psg, nullptr, &ppl, nullptr);
        break;
    }
    case 402:
        // moet gives moest, moesten, gemoeten.
        psg = RemplaceDernierGroupe(base1, "oet", "oest");
        ppl = psg + "en";
        part = PrefixeGe(base1 + "en");
        break;
    case 403: {
        psg = RemplaceDernierGroupe(base1, "og", "ocht");
        // mocht loses its t, so PasseFaible sees the voiceless ch and gives mochten.
        const CString w = SansFin(psg, 1);
        PasseFaible(w, w, nullptr, &ppl, nullptr);
        part = PrefixeGe(base1 + "en");
        break;
    }
    case 404:
        PasseFaible(base1, base1, &psg, &ppl, &part);
        // A base wil gives the second singular form wou; the main set stays weak.
        psg2 = RemplaceDernierGroupe(base1, "il", "ou");
        break;
    case 500:
        // skiën: skiede, geskied; every stem in i alike (oliën: oliede, geolied).
        if (DerniereLettre(m_strRadical, 'i')) base1 += "e";
        PasseFaible(base1, base1, &psg, &ppl, &part);
        // Undoes a doubled oo of the stem in both past forms; the participle keeps it.
        if (ConjuFinitPar(m_strRadical, "kano")) {
            psg = RemplaceDernierGroupe(psg, "oo", "o");
            ppl = RemplaceDernierGroupe(ppl, "oo", "o");
        } else if (m_bVoyelleLongueFaible && RadicalVoyelleSeule(m_strRadical)) {
            // echoën: echode, geëchood.
            const CString v(m_strRadical[m_strRadical.GetLength() - 1]);
            psg = RemplaceDernierGroupe(psg, v + v, v);
            ppl = RemplaceDernierGroupe(ppl, v + v, v);
        }
        break;
    case 310:
        switch (m_nIrregulier) {
        // doen: do gives deed, deden, gedaan.
        case 1:
            psg = RemplaceDernierGroupe(base1, "o", "eed");
            ppl = RemplaceDernierGroupe(base1, "o", "eden");
            part = PrefixeGe(RemplaceDernierGroupe(base1, "o", "aan"));
            break;
        // gaan: ga gives ging, gingen, gegaan.
        case 2:
            psg = RemplaceDernierGroupe(base1, "a", "ing");
            ppl = psg + "en";
            part = PrefixeGe(base1 + "an");
            break;
        // A base heb gives had, hadden, gehad.
        case 3:
            psg = SansFin(base1, 2) + "ad";
            ppl = psg + "den";
            part = PrefixeGe(psg);
            break;
        // staan: stond, stonden, gestaan; volstaan takes no ge.
        case 4:
            psg = RemplaceDernierGroupe(base1, "a", "ond");
            ppl = psg + "en";
            part = ConjuEgalSansCasse(base1, "volsta") ? base1 + "an" : PrefixeGe(base1 + "an");
            break;
        case 5: {
            const CString s = SansFin(base1, 3);
            psg = s + "was";
            ppl = s + "waren";
            part = PrefixeGe(s + "weest");
            break;
        }
        }
        break;
    case 320:
        // breng gives bracht, denk gives dacht, zoek gives zocht, and a base kop gives kocht; the
        // participle is ge plus the past (gebracht).
        if (m_nIrregulier == 6 || m_nIrregulier == 7) psg = SansFin(base1, 3) + "acht";
        else if (m_nIrregulier == 8 || m_nIrregulier == 9) psg = SansFin(base1, 3) + "ocht";
        else psg = SansFin(base1, 1) + "cht";
        ppl = psg + "en";
        part = PrefixeGe(psg);
        break;
    case 350:
        switch (m_nIrregulier) {
        case 11:
        case 12: {
            // wegen: weg gives woog, wogen, gewogen.
            psg = RemplaceDernierGroupe(base1, "e", "oo");
            const CString x = RemplaceDernierGroupe(base2, "e", "o");
            ppl = x + "en";
            part = PrefixeGe(x + "en");
            break;
        }
        case 13:
            // vangen: ving, vingen, gevangen.
            psg = RemplaceDernierGroupe(base1, "a", "i");
            ppl = psg + "en";
            part = PrefixeGe(base2 + "en");
            break;
        case 14:
            // worden: werd, werden, geworden.
            psg = RemplaceDernierGroupe(base1, "o", "e");
            ppl = psg + "en";
            part = PrefixeGe(base2 + "en");
            break;
        case 15: {
            // vriezen: vroor, vroren, gevroren.
            psg = SansFin(base1, 3) + "oor";
            const CString x = SansFin(base1, 3) + "or";
            ppl = x + "en";
            part = PrefixeGe(x + "en");
            break;
        }
        case 16:
            // zien: zi gives zag, zagen, gezien.
            psg = RemplaceDernierGroupe(base1, "i", "a") + "g";
            ppl = psg + "en";
            part = PrefixeGe(base2 + "en");
            break;
        case 17:
            // weten: wist, wisten, geweten.
            psg = SansFin(base1, 2) + "ist";
            ppl = psg + "en";
            part = PrefixeGe(base2 + "en");
            break;
        case 18:
            // komen: kom gives kwam, kwamen, gekomen.
            psg = SansFin(base1, 2) + "wam";
            ppl = psg + "en";
            part = PrefixeGe(base2 + "en");
            break;
        }
        break;
    case 360:
        // Weak past with a strong participle: gezoden, gewroken, or the stem plus en (geheten).
        faible();
        if (m_nIrregulier == 21) part = PrefixeGe(RemplaceDernierGroupe(m_strRadical, "ie", "o") + "en");
        else if (m_nIrregulier == 20) part = PrefixeGe(RemplaceDernierGroupe(m_strRadical, "e", "o") + "en");
        else part = PrefixeGe(base2 + "en");
        break;
    case 370:
        switch (m_nIrregulier) {
        case 23:
            // durven gets dorst as its main past; PasseFaible then writes the weak second set and
            // overwrites the participle with the weak one.
            fort("urv", "orst", "");
            PasseFaible(base1, base2, &psg2, &ppl2, &part);
            break;
        case 24:
        case 25:  // delven, as melken: dolf, dolven, gedolven; delfde, delfden
            // melken: molk, molken, gemolken, plus a weak second past without a participle.
            fort("e", "o", "o");
            PasseFaible(base1, base2, &psg2, &ppl2, nullptr);
            break;
        case 26:
            faible();
            PasseFort(base1, base2, "ui", "oo", "o", &psg2, &ppl2, &part2);
            break;
        case 27:
            faible();
            PasseFort(base1, base2, "eeg", "acht", "", &psg2, &ppl2, nullptr);
            break;
        case 28:
        case 29:
            faible();
            // raden gives ried and rieden as its second set, stoten gives stiet and stieten; the
            // participle is the stem plus en, with ge.
            PasseFort(base1, base2, m_nIrregulier == 28 ? "aa" : "oo", "ie", "", &psg2, nullptr, nullptr);
            ppl2 = psg2 + "en";
            part = PrefixeGe(base2 + "en");
            break;
        case 30:
            PasseFaible(base1, base2, nullptr, nullptr, &part);
            // vragen: weak participle, with the strong past vroeg, vroegen.
            PasseFort(base1, base2, "aa", "oe", "", &psg, &ppl, nullptr);
            break;
        case 31:
            faible();
            PasseFort(base1, base2, "aa", "oe", "", &psg2, &ppl2, nullptr);
            break;
        case 32:
            // zeggen: zeg gives zei, zeiden, with a weak second set and a weak participle.
            PasseFort(base1, base2, "eg", "ei", "", &psg, nullptr, nullptr);
            ppl = psg + "den";
            PasseFaible(base1, base2, &psg2, &ppl2, &part);
            break;
        case 33:
            // zweren: zwoer as the main past and zwoor as the second, sharing one participle.
            fort("e", "oe", "o");
            PasseFort(base1, base2, "e", "oo", "o", &psg2, &ppl2, nullptr);
            break;
        case 34:
        case 37:
            fort("ij", "ee", "e");
            PasseFaible(base1, base2, &psg2, &ppl2, &part2);
            break;
        case 35:
            // scheppen: schiep, schiepen, geschapen, with a weak second set.
            psg = RemplaceDernierGroupe(base1, "e", "ie");
            part = PrefixeGe(RemplaceDernierGroupe(base2, "e", "a") + "en");
            ppl = psg + "en";
            PasseFaible(base1, base2, &psg2, &ppl2, &part2);
            break;
        case 36:
            // schrikken: schrok, then a plural with kk like the participle, plus a weak second
            // set.
            fort("i", "o", "ok");
            ppl = psg + "ken";  // schrokken, as the participle
            PasseFaible(base1, base2, &psg2, &ppl2, &part2);
            break;
        }
        break;
    case 390:
        faible();
        if (m_nIrregulier == 39) {
            // barbecuen: the weak forms get cue for cu (barbecuede).
            psg = RemplaceDernierGroupe(psg, "cu", "cue");
            ppl = RemplaceDernierGroupe(ppl, "cu", "cue");
            part = RemplaceDernierGroupe(part, "cu", "cue");
        } else {
            // creëren: the weak forms get ëe for their last ë.
            psg = RemplaceDernierGroupe(psg, "ë", "ëe");
            ppl = RemplaceDernierGroupe(ppl, "ë", "ëe");
            part = RemplaceDernierGroupe(part, "ë", "ëe");
        }
        break;
    default:  // 200
        // kwisten: without this cut the weak past would be kwistte; the base kwis gives kwiste.
        if (FinitPar("kwisten")) {
            base1 = SansFin(base1, 1);
            base2 = SansFin(base2, 1);
        }
        faible();
        break;
    }
}

// ---------------------------------------------------------------------------
// Forms of one person

void CConjugueurNeerlandais::SansForme()
{
    // The "..." stem marks a form that does not exist; ConstruitForme and AssembleElements test
    // for it.
    m_strRadicalForme = "...";
    m_strTerminaison = "";
}

bool CConjugueurNeerlandais::ZullenSansForme()
{
    return ConjuEgalSansCasse(m_strParticule + m_strVerbe, "zullen") && (m_nIndexTemps == 8 || m_nIndexTemps == 10);
}

void CConjugueurNeerlandais::RadicalPresent(int p)
{
    // A plural present gets the infinitive's ending on the stem (zem + en); other tenses get no
    // ending.
    m_strRadicalForme = m_strRadical;
    m_strTerminaison = m_nIndexTemps == 0 ? kTerminaisons[p] : "";
    if (m_nIndexTemps == 0 && p >= 4) m_strTerminaison = m_strVerbe.Mid(m_strRadical.GetLength());
    // The stem changes below are for closed syllables only: the present singular and the
    // imperative.
    if (!((m_nIndexTemps == 0 && p <= 3) || m_nIndexTemps == 8)) return;
    // kloppen gives klop, klopt; zemen gives zeem, zeemt.
    if (m_bConsonneDoubleForte || m_bConsonneDoubleFaible) m_strRadicalForme = SansFin(m_strRadicalForme, 1);
    if (m_bVoyelleLongueForte || m_bVoyelleLongueMixte || m_bVoyelleLongueFaible) {
        const CString v = GroupeVoyelles(m_strRadicalForme);
        m_strRadicalForme = RemplaceDernierGroupe(m_strRadicalForme, v, VoyelleDoublee(v));
    }
}

void CConjugueurNeerlandais::PresentIrregulier(int p, int v)
{
    const int classe = m_nSousGroupe;
    // A second variant exists only at persons 1 and 2 of zullen (zult), kunnen and willen (kunt,
    // wilt, the plain regular forms); any other variant becomes SansForme, and that form is
    // dropped.
    if (v != 0) {
        if (classe == 380 && v == 1 && (p == 1 || p == 2)) m_strTerminaison = "t";
        else if ((classe == 401 || classe == 404) && v == 1 && (p == 1 || p == 2)) {
        } else {
            SansForme();
        }
        return;
    }
    const bool singulier = p <= 3;
    const bool deuxTrois = p >= 1 && p <= 3;
    CString& s = m_strRadicalForme;
    switch (classe) {
    case 170:
        // slaan: sla, slaat.
        if (m_nGroupe == 2 && deuxTrois && !s.IsEmpty()) s += s[s.GetLength() - 1];
        break;
    case 310:
        // doen: doe, doet; gaan and staan: ga, gaat.
        if (m_nIrregulier == 1 && singulier) s += "e";
        else if ((m_nIrregulier == 2 || m_nIrregulier == 4) && deuxTrois) s += "a";
        else if (m_nIrregulier == 3 || m_nIrregulier == 5) {
            // hebben and zijn take their whole form from the tables, with no ending.
            s = m_nIrregulier == 3 ? kHebbenPresent[p] : kZijnPresent[p];
            m_strTerminaison = "";
        }
        break;
    case 350:
        if (m_nIrregulier == 16 && singulier) s += "e";
        break;
    case 380:
        // zullen: zal in the singular, with no t at persons 1 to 3.
        if (singulier) s = RemplaceDernier(s, 'u', "a");
        if (deuxTrois) m_strTerminaison = "";
        break;
    case 390:
        if (m_nIrregulier == 39 && singulier) s += "e";
        else if (m_nIrregulier == 40 && singulier) s = RemplaceDernierGroupe(s, "ë", "ëe");
        break;
    case 401:
    case 403:
        if (singulier) {
            // kunnen and mogen: kan, mag, with no ending.
            s = classe == 401 ? RemplaceDernier(s, 'u', "a") : RemplaceDernier(s, 'o', "a");
            m_strTerminaison = "";
        }
        break;
    case 402:
    case 404:
        // moeten and willen: moet, wil, with no t.
        if (singulier) m_strTerminaison = "";
        break;
    case 500:
        // skiën: ski, skiet; oliën: olie, oliet; kanoën and the lone-vowel stems undo the doubled
        // vowel of ik, whose form has no ending.
        if (FinitPar("skiën") && deuxTrois) s += "e";
        else if (FinitPar("kanoën") && p == 0) s = SansFin(s, 1);
        else if (RadicalEnIE(m_strRadical) && singulier) s += "e";
        else if (m_bVoyelleLongueFaible && RadicalVoyelleSeule(m_strRadical) && p == 0) s = SansFin(s, 1);
        break;
    default:
        break;
    }
}

void CConjugueurNeerlandais::OrthographePresent(int p, int)
{
    if (!((m_nIndexTemps == 0 && p <= 3) || m_nIndexTemps == 8)) return;
    CString& s = m_strRadicalForme;
    // jullie's second imperative is built as the plural (q = 4) and keeps its v or z: leven
    // jullie.
    if (!(m_nIndexTemps == 8 && p == 4)) {
        if (DerniereLettre(s, 'v')) s = SansFin(s, 1) + "f";
        if (DerniereLettre(s, 'z')) s = SansFin(s, 1) + "s";
    }
    // A stem in t takes no second t: zet, praat.
    if (DerniereLettre(m_strRadical, 't') && DerniereLettre(s, 't') && DerniereLettre(m_strTerminaison, 't'))
        m_strTerminaison = "";
}

void CConjugueurNeerlandais::ConstruitForme(int p, int v, int w, const CString& psg, const CString& ppl,
                                            const CString& part)
{
    // Only jij, u and jullie have an imperative.
    if (m_nIndexTemps == 8 && p != 1 && p != 2 && p != 5) {
        AjouteElement("...", teNonConjugable, p, w, -1, 1);
        return;
    }
    RadicalPresent(p);
    if (m_nIndexTemps == 0) {
        PresentIrregulier(p, v);
        if (m_strRadicalForme == "...") {
            // No such variant: the form holds "..." and VerifiePersonne drops it.
            AjouteElement(m_strRadicalForme, teFormeFlechie, p, w, -1, 1);
            return;
        }
        OrthographePresent(p, v);
    } else if (m_nIndexTemps == 8) {
        // The imperative is a present form: jij and u take ik's form first (loop) and the t form
        // second (loopt); jullie takes ik's form first and the plural second (lopen).
        const int q = p == 5 ? (v > 0 ? 4 : 0) : (v > 0 ? 1 : 0);
        // The index is set to 0 so RadicalPresent and PresentIrregulier take their present paths,
        // and set back to 8 before OrthographePresent, which tests it.
        m_nIndexTemps = 0;
        RadicalPresent(q);
        if ((m_nSousGroupe == 401 || m_nSousGroupe == 404) && p <= 3) {
            PresentIrregulier(q, v);
        } else if (m_nSousGroupe == 310 && m_nIrregulier == 5) {
            // zijn: wees or weest, and wezen for jullie's second form; the first u form drops the
            // t of weest.
            if (v > 0) {
                if (p == 5) {
                    m_strRadicalForme = "wez";
                    m_strTerminaison = "en";
                } else {
                    m_strRadicalForme = kZijnImperatif[p];
                    m_strTerminaison = "";
                }
            } else {
                m_strRadicalForme = p == 2 ? SansFin(kZijnImperatif[2], 1) : CString(kZijnImperatif[p]);
                m_strTerminaison = "";
            }
        } else {
            PresentIrregulier(q, 0);
        }
        m_nIndexTemps = 8;
        OrthographePresent(q, 0);
    } else {
        MotsVerbaux(m_nIndexTemps, p, w, psg, ppl, part);
    }
    AssembleElements(p, w);
}

void CConjugueurNeerlandais::MotsVerbaux(int t, int p, int w, const CString& psg, const CString& ppl,
                                         const CString& part)
{
    // zullen keeps the first form of each tense that has one, plus the second form of person 2 in
    // the simple past (zoudt); it has no forms in the tenses built on zullen itself.
    if (ConjuEgalSansCasse(m_strVerbe, "zullen") &&
        !(t != 2 && t != 3 && (w == 0 || (t == 1 && p == 2 && w == 1)))) {
        SansForme();
        return;
    }
    m_strRadicalForme = "";
    m_strTerminaison = "";
    // The hyphenated first part is written back before the infinitive or participle; in the simple
    // past it goes apart at the end, as in the present.
    const CString x = m_bTrait ? m_strPrefixeTrait + "-" : CString();
    // The infinitive and the present participle keep a particle's hyphen (toe-eigenen).
    const CString particuleTrait = m_bParticuleTrait ? m_strParticule + "-" : m_strParticule;
    const char* const* present = m_bAuxiliaireEtre ? kZijnPresent : kHebbenPresent;
    const char* const* passe = m_bAuxiliaireEtre ? kZijnPasse : kHebbenPasse;
    const char* infinitif = m_bAuxiliaireEtre ? "zijn" : "hebben";
    switch (t) {
    case 1:
        // The finite past goes first, then the separated particle and the hyphen's first part.
        AjouteElementDebut(p <= 3 ? psg : ppl, teFormeFlechie, p, w, 1);
        if (!m_strParticule.IsEmpty()) AjouteElementFin(m_strParticule, teParticuleSeparee, p, w, 1);
        if (!m_strPrefixeTrait.IsEmpty()) AjouteElementFin(m_strPrefixeTrait, teParticuleDesunifiable, p, w, 0);
        break;
    case 2:
    case 3:
        AjouteElementDebut(t == 2 ? kZullenPresent[p] : kZullenPasse[p], teAuxiliaire, p, w, 1);
        // zal plus the infinitive, with the particle joined to it.
        AjouteElementFin(x + particuleTrait + m_strVerbe, teFormeFlechie, p, w, 1);
        break;
    case 4:
    case 5:
        // heb or ben plus the participle, with the particle before it.
        AjouteElementDebut(t == 4 ? present[p] : passe[p], teAuxiliaire, p, w, 1);
        AjouteElementFin(x + m_strParticule + part, teFormeFlechie, p, w, 1);
        break;
    case 6:
    case 7:
        // zal plus the participle plus hebben or zijn.
        AjouteElementDebut(t == 6 ? kZullenPresent[p] : kZullenPasse[p], teAuxiliaire, p, w, 1);
        AjouteElementFin(x + m_strParticule + part, teFormeFlechie, p, w, 1);
        AjouteElementFin(infinitif, teAuxiliaire, p, w, 1);
        break;
    case 9:
        AjouteElementFin(x + particuleTrait + m_strVerbe, teFormeFlechie, p, w, 1);
        break;
    case 10:
        AjouteElementFin(x + particuleTrait + m_strParticipePresent, teFormeFlechie, p, w, 1);
        break;
    case 11:
        AjouteElementFin(x + m_strParticule + part, teFormeFlechie, p, w, 1);
        break;
    default:
        break;
    }
}

void CConjugueurNeerlandais::AssembleElements(int p, int w)
{
    // Verbs limited to third persons take no pronoun at the other persons.
    const CString pronom = m_bTroisiemeSingulierSeul || m_bTroisiemesSeules ? kPronomsTroisiemes[p] : kPronoms[p];
    const CString forme = m_strRadicalForme + m_strTerminaison;
    const CString& particule = m_strParticule;
    const CString& trait = m_strPrefixeTrait;
    auto fin = [&]() {
        if (!particule.IsEmpty()) AjouteElementFin(particule, teParticuleSeparee, p, w, 1);
        if (!trait.IsEmpty()) AjouteElementFin(trait, teParticuleDesunifiable, p, w, 0);
    };
    const int t = m_nIndexTemps;
    if (t == 0) {
        AjouteElementDebut(pronom, tePronomPersonnel, p, w, 1);
        AjouteElementFin(forme, teFormeFlechie, p, w, 1);
        if (m_bReflechi) AjouteElementFin(kReflechis[p], tePronomReflechi, p, w, 1);
        fin();
        return;
    }
    if (t == 8) {
        // jij has one imperative form, u and jullie have two; any further form gets only the "..."
        // stem.
        if (w > 1 || (w == 1 && p == 1)) {
            SansForme();
            AjouteElementDebut(m_strRadicalForme, teFormeFlechie, p, w, 1);
            return;
        }
        AjouteElementDebut(forme, teFormeFlechie, p, w, 1);
        // Without a reflexive, u and jullie follow the second form only (loopt u).
        if (!m_bReflechi) {
            if (w > 0 && kPronomsImperatif[p][0]) AjouteElementFin(kPronomsImperatif[p], tePronomImperatif, p, w, 1);
        } else if (w > 0 && p == 5) {
            AjouteElementFin("jullie", tePronomImperatif, p, w, 1);
            AjouteElementFin("je", tePronomReflechi, p, w, 1);
        } else {
            // jij and jullie take je; u takes u, and zich after its second form.
            if (kReflechisImperatif[p][0]) AjouteElementFin(kReflechisImperatif[p], tePronomImperatif, p, w, 1);
            if (w > 0 && p == 2) AjouteElementFin("zich", tePronomReflechi, p, w, 1);
        }
        fin();
        // The particle and the hyphen's part come before the exclamation mark.
        AjouteElementFin("!", tePonctuation, p, w, 1);
        return;
    }
    if (m_bReflechi) {
        // Simple past: the reflexive pronoun goes right after the finite verb (vergiste me).
        if (t == 1) {
            AjouteElementDebut(pronom, tePronomPersonnel, p, w, 1);
            AjouteElement(kReflechis[p], tePronomReflechi, p, w, ChercheTypeElement(teFormeFlechie, p, w) + 1, 1);
        } else if (t <= 7) {
            AjouteElementDebut(pronom, tePronomPersonnel, p, w, 1);
            // Compound tenses: the reflexive pronoun goes before the participle or infinitive,
            // after the auxiliary (heb me vergist).
            AjouteElement(kReflechis[p], tePronomReflechi, p, w, ChercheTypeElement(teFormeFlechie, p, w), 1);
        } else {
            // The forms without person take zich in front.
            AjouteElementDebut("zich", tePronomReflechi, p, w, 1);
        }
    } else if (t <= 7) {
        AjouteElementDebut(pronom, tePronomPersonnel, p, w, 1);
    }
    // Only a "..." stem set by MotsVerbaux reaches here as a form; the real elements of these
    // tenses were already added there.
    if (forme == "...") AjouteElementFin(forme, teFormeFlechie, p, w, 1);
}
