#include "CConjugueurAnglais.h"

#include <cstring>

#include "AnglaisIndex.h"
#include "ConjuFormesFlechies.h"
#include "ConjuTexte.h"
#include "ConjuVerifiePersonne.h"

namespace {

const char* const kPronoms[] = {"I", "you", "he/she/it", "we", "you", "they"};
const char* const kReflechis[] = {"myself", "yourself", "himself/herself/itself", "ourselves", "yourselves",
                                  "themselves"};
const char* const kBePresent[] = {"am", "are", "is", "are", "are", "are"};
const char* const kBePreterit[] = {"was", "were", "was", "were", "were", "were"};
const char* const kHave[] = {"have", "have", "has", "have", "have", "have"};

constexpr int kImperatif = 16;
constexpr int kInfinitifPresent = 17;

bool Progressif(int indexTemps)
{
    return indexTemps % 2 == 1 && indexTemps <= 15;
}

bool Voyelle(char c)
{
    const char m = ConjuMinuscule(c);
    return m == 'a' || m == 'e' || m == 'i' || m == 'o' || m == 'u';
}

// Ends in y after a letter that is not a vowel (or after nothing).
bool FinitParYConsonne(const CString& s)
{
    const int n = s.GetLength();
    return ConjuFinitPar(s, "y") && (n < 2 || !Voyelle(s[n - 2]));
}

CString DerniereLettre(const CString& s)
{
    return s.IsEmpty() ? CString() : s.Right(1);
}

// Verbs in -ie made from nouns keep their e before -ing (birdieing); the
// others change -ie to -ying (dying, caddying, hog-tying).
const char* const kIeIng[] = {"birdie", "boogie", "stymie", "sortie"};

bool IeEnYing(const CString& verbe)
{
    return ConjuChercheDansListe(verbe, kIeIng, static_cast<int>(std::size(kIeIng))) < 0;
}

// Verbs whose final e is said (French é, facsimile): it stays before -ing
// (sautéing, facsimileing), and before -ed in the first list (sautéed, but
// chasséd).
const char* const kEAccentEd[] = {"flambe", "saute"};
const char* const kEAccentIng[] = {"applique", "chasse", "facsimile", "flambe", "saute"};
// Verbs that keep their e before -ing to differ from another word (dyeing,
// singeing); so do the verbs ending in dye.
const char* const kEGardeIng[] = {"singe", "swinge", "whinge"};

bool DansTable(const CString& verbe, std::span<const char* const> liste)
{
    return ConjuChercheDansListe(verbe, liste.data(), static_cast<int>(liste.size())) >= 0;
}

// Verbs in -o after a consonant whose third person takes s (solos, tangos);
// the others take es (goes, echoes, vetoes).
const char* const kOEnS[] = {"bravo", "bunco", "crescendo", "decrescendo", "demo", "disco", "ditto", "kayo",
                             "lasso", "mambo", "solo", "tango", "velcro"};

bool TroisiemeEnOs(const CString& s)
{
    const int n = s.GetLength();
    if (n < 2 || !ConjuFinitPar(s, "o")) return false;
    return Voyelle(s[n - 2]) || ConjuChercheDansListe(s, kOEnS, static_cast<int>(std::size(kOEnS))) >= 0;
}

}  // namespace

CConjugueurAnglais::CConjugueurAnglais() : CConjugueurAnglais(kLangueAnglaise) {}

CConjugueurAnglais::CConjugueurAnglais(const AnglaisLangue& langue)
    : CConjugueurTables(langue.tables), m_langue(langue)
{
    m_bNumerotationExterne = 1;
}

void CConjugueurAnglais::EnumereFormesFlechies(CString verbe, CStringArray* formes)
{
    ConjuEnumereFormesFlechies<CConjugueurAnglais>(verbe, formes);
}

bool CConjugueurAnglais::Conjugable(CString)
{
    return true;
}

bool CConjugueurAnglais::DansListe(std::span<const char* const> liste)
{
    return ConjuChercheDansListe(m_strVerbe, liste.data(), static_cast<int>(liste.size())) >= 0;
}

bool CConjugueurAnglais::Conjugue(CString verbe, int voix, int mode, int temps, int choixAuxiliaire,
                                  int choixVariantes, int options)
{
    m_astrInformations.RemoveAll();
    if (!CommenceConjugaison(verbe, voix, mode, temps, choixAuxiliaire, choixVariantes)) return false;
    if (m_strVerbe.GetLength() >= 3 && ConjuMinuscule(m_strVerbe[0]) == 't' && ConjuMinuscule(m_strVerbe[1]) == 'o' &&
        ConjuMinuscule(m_strVerbe[2]) == ' ')
        m_strVerbe = SansDebut(m_strVerbe, 3);
    m_strParticule = "";
    CalculeIndexTemps();
    m_bReflechi = ConjuFinitPar(m_strVerbe, " oneself");
    if (m_bReflechi) m_strVerbe = SansFin(m_strVerbe, 8);
    // What follows depends on the verb and the choice of variants only: a
    // host conjugating one verb in every tense looks it up once.
    if (!m_bCleValide || m_nVariantesCle != m_nChoixVariantes || m_strVerbeCle != m_strVerbe) {
        m_bImpersonnel = DansListe(m_langue.impersonnels);
        m_bMeteo = DansListe(m_langue.meteo);
        m_bTroisiemesPersonnes = DansListe(m_langue.troisiemesPersonnes);
        m_bVerbeEtat = DansListe(m_langue.etat);
        m_bFormeInfinitif = false;
        // A hyphenated compound conjugates as its last element does
        // (hand-knit: hand-knitting, hand-knitted), the first part joined back.
        const CString entier = m_strVerbe;
        const CString debut = DebutCompose(m_strVerbe);
        m_strVerbe = m_strVerbe.Mid(debut.GetLength());
        m_strInfinitif = m_strVerbe;
        CalculeFormes();
        const AnglaisIndex& index = m_langue.index();
        m_strParticipePasseBis = ChercheBis(index.participesPassesBis, m_langue.participesPassesBis);
        m_strPreteritBis = ChercheBis(index.preteritsBis, m_langue.preteritsBis);
        m_strVerbe = entier;
        m_strInfinitif = entier;
        if (!debut.IsEmpty())
            for (CString* forme : {&m_strPreterit, &m_strParticipePasse, &m_strParticipePresent,
                                   &m_strParticipePresentBis, &m_strParticipePasseBis, &m_strPreteritBis})
                if (!forme->IsEmpty() && *forme != "...") *forme = debut + *forme;
        m_bInfinitifBe = ConjuEgalSansCasse(m_strInfinitif, "be");
        m_bInfinitifDare = ConjuEgalSansCasse(m_strInfinitif, "dare");
        m_bInfinitifNeed = ConjuEgalSansCasse(m_strInfinitif, "need");
        m_bInfinitifPoints = m_strInfinitif.Find("...") >= 0;
        m_pRegleEtat = nullptr;
        for (const AnglaisRegleEtat& regle : m_langue.reglesEtat) {
            if (!ConjuEgalSansCasse(m_strInfinitif, regle.verbe)) continue;
            m_pRegleEtat = &regle;
            break;
        }
        m_strVerbeCle = m_strVerbe;
        m_nVariantesCle = m_nChoixVariantes;
        m_bCleValide = true;
    }

    const int personnes = m_nIndexTemps < kInfinitifPresent ? 6 : 1;
    const bool alternatives =
        !m_strParticipePasseBis.IsEmpty() || !m_strParticipePresentBis.IsEmpty() || !m_strPreteritBis.IsEmpty();
    auto ouManque = [](const CString& s) { return s.IsEmpty() ? std::string_view("...") : std::string_view(s.str()); };
    for (int i = 0; i < personnes; ++i) {
        m_personne.n = 0;
        const bool personnel = m_nIndexTemps < kInfinitifPresent;
        if (personnel && ((m_bMeteo && i != 2) || (m_bTroisiemesPersonnes && i != 2 && i != 5))) {
            m_personne.formes[0].Manque();
            m_personne.n = 1;
            EcritPersonne();
            continue;
        }
        int o = 0;
        ConstruitPersonne(i, o, m_strParticipePasse.str(), m_strPreterit, m_strParticipePresent.str());
        if (alternatives)
            ConstruitPersonne(i, o, ouManque(m_strParticipePasseBis), ouManque(m_strPreteritBis).data(),
                              ouManque(m_strParticipePresentBis));
        EcritPersonne();
    }
    if (m_bImpersonnel) m_astrInformations.Add("Impersonnel");
    m_nInformationSpeciale = m_bRegulier ? 4 : 5;
    NettoieResultat(options);
    return true;
}

void CConjugueurAnglais::ConstruitPersonne(int personne, int& o, std::string_view participe, const char* preterit,
                                           std::string_view participePresent)
{
    // A form holding "..." or repeating an earlier one is dropped; a form
    // that stays would be built a second time, found equal and dropped, so
    // that pass is left out: the next form goes at o + 1.
    if (o >= m_personne.n) m_personne.formes[m_personne.n++].Vide();
    ConstruitForme(m_personne.formes[o], personne, participe, preterit, participePresent);
    if (!VerifiePersonneLocale()) ++o;
}

bool CConjugueurAnglais::VerifiePersonneLocale()
{
    return ConjuVerifiePersonne(m_personne);
}

void CConjugueurAnglais::EcritPersonne()
{
    CConjuPersonne* personne = m_Resultat.AjoutePersonne();
    for (int f = 0; f < m_personne.n; ++f) {
        const FormeLocale& locale = m_personne.formes[f];
        CConjuForme* forme = personne->AjouteForme();
        for (int e = 0; e < locale.Nombre(); ++e) {
            const ElementLocal& texte = locale.Element(e);
            CConjuElement* element = forme->AjouteElement();
            element->type = texte.type;
            element->texte = CString(texte.texte);
            element->espaceApres = 1;
        }
    }
}

void CConjugueurAnglais::CalculeIndexTemps()
{
    m_nIndexTemps = IndexTemps(m_nMode, m_nTemps);
    m_bPresentOuPreterit = m_nIndexTemps == 0 || m_nIndexTemps == 2;
}

CString CConjugueurAnglais::FormeEnEd(const CString& verbe)
{
    return FormeEnEd(verbe, m_langue.index().redoublements.Cherche(verbe) >= 0);
}

CString CConjugueurAnglais::FormeEnIng(const CString& verbe)
{
    return FormeEnIng(verbe, m_langue.index().redoublements.Cherche(verbe) >= 0);
}

CString CConjugueurAnglais::FormeEnEd(const CString& verbe, bool redoublement)
{
    if (FinitParYConsonne(verbe)) return SansFin(verbe, 1) + "ied";
    if (ConjuFinitPar(verbe, "e")) return verbe + (DansTable(verbe, kEAccentEd) ? "ed" : "d");
    if (redoublement) return verbe + DerniereLettre(verbe) + "ed";
    if (ConjuFinitPar(verbe, "ic") || ConjuFinitPar(verbe, "ac")) return verbe + "ked";  // bivouacked
    return verbe + "ed";
}

CString CConjugueurAnglais::FormeEnIng(const CString& verbe, bool redoublement)
{
    if (ConjuFinitPar(verbe, "ie")) return IeEnYing(verbe) ? SansFin(verbe, 2) + "ying" : verbe + "ing";
    if (ConjuFinitPar(verbe, "e") && !ConjuFinitPar(verbe, "ee") && !ConjuFinitPar(verbe, "oe") && !ConjuFinitPar(verbe, "eue") &&
        !ConjuEgalSansCasse(verbe, "be") && !DansTable(verbe, kEAccentIng) && !DansTable(verbe, kEGardeIng) &&
        !ConjuFinitPar(verbe, "dye"))
        return SansFin(verbe, 1) + "ing";
    if (redoublement) return verbe + DerniereLettre(verbe) + "ing";
    if (ConjuFinitPar(verbe, "ic") || ConjuFinitPar(verbe, "ac")) return verbe + "king";
    return verbe + "ing";
}

void CConjugueurAnglais::CalculeFormes()
{
    const AnglaisIndex& index = m_langue.index();
    m_bRegulier = 1;
    m_strPreterit = "";
    m_strParticipePasse = "";
    m_strParticipePresent = "";
    m_strParticipePresentBis = "";
    if (m_nChoixVariantes != 0) {
        const int ligne = index.irreguliers.Cherche(m_strVerbe);
        if (ligne >= 0) {
            const AnglaisIrregulier& irregulier = m_langue.irreguliers[static_cast<size_t>(ligne)];
            m_strPreterit = irregulier.preterit;
            m_strParticipePasse = irregulier.participe;
            m_bRegulier = 0;
        } else {
            ComposeIrregulier();
        }
    }
    m_bModal = 0;
    for (const AnglaisVariante& modal : m_langue.modaux) {
        if (!ConjuEgalSansCasse(m_strVerbe, modal.infinitif)) continue;
        m_bModal = 1;
        m_bRegulier = 0;
        m_strPreterit = modal.forme;
        m_strParticipePasse = "...";
        m_strParticipePresent = "...";
        break;
    }
    m_bSansFutur = DansListe(m_langue.sansFutur);
    m_bRedoublement = (index.redoublements.Cherche(m_strVerbe) >= 0 || RedoublementRegle(m_strVerbe)) &&
                      !DansListe(m_langue.sansRedoublement);
    m_bSansProgressif = DansListe(m_langue.sansProgressif);
    if (m_bRegulier) {
        m_strParticipePasse = FormeEnEd(m_strInfinitif, m_bRedoublement);
        m_strPreterit = m_strParticipePasse;
    }
    if (m_bModal) return;
    m_strParticipePresent = FormeEnIng(m_strInfinitif, m_bRedoublement);
    if (DansListe(m_langue.gerondifsRedoubles))
        m_strParticipePresent = m_strInfinitif + DerniereLettre(m_strInfinitif) + "ing";
    m_strParticipePresentBis = ChercheBis(index.participesPresentsBis, m_langue.participesPresentsBis);
    if (DansListe(m_langue.gerondifsBisRedoubles))
        m_strParticipePresentBis = m_strInfinitif + DerniereLettre(m_strInfinitif) + "ing";
}

namespace {

// Prefixes and first words that make a compound of an irregular verb
// (prepay, unbind, lipread, breastfeed); "be" is left out (belie is regular).
const char* const kPrefixesComposes[] = {
    "back", "breast", "brow",  "copy",  "cross", "down", "fore",  "ghost", "hand",  "house", "in",    "inter",
    "joy",  "lip",    "mis",   "off",   "out",   "over", "pre",   "proof", "re",    "sight", "spoon", "type",
    "un",   "under",  "up",    "with",  "bottle", "force", "free", "ham", "spell", "trouble", "dog", "flood", "counter"};
// Regular verbs that such a prefix would make irregular.
const char* const kComposesReguliers[] = {"relay", "outfit", "refit", "inset", "upend", "lipstick", "interleave",
                                          "upheave", "reprove"};
// Irregular verbs beside the table.
const AnglaisIrregulier kIrreguliersAjoutes[] = {{"dispread", "dispread", "dispread"}};
// Prefixes after which a stressed final syllable doubles (rebut, befog, inspan).
const char* const kPrefixesAccentFinal[] = {"be",    "re",   "un",   "out",  "over",  "under", "up",   "in",
                                            "con",   "trans", "back", "leap", "wig",   "bully", "weather",
                                            "side",  "bull", "kid",  "hand", "eaves", "horse", "sand"};
// Prefixes and first words before a verb of the doubling table (defog,
// readmit, wiretap, chitchat); after those of the second list any stressed
// final syllable doubles too (blackleg, whirligig).
const char* const kPrefixesRedoublants[] = {"de",     "en",    "im",     "re",    "retro", "for",  "chit", "type", "inter",
                                            "bally",  "feather", "foot", "fox",   "hedge", "jitter", "lolly",
                                            "quick",  "sun",   "tear",   "wire",
                                            // giftwrap, shrinkwrap, joypop, namedrop, bedhop,
                                            // whistlestop, lallygag, preset, American disannul, airdrop
                                            "gift", "shrink", "joy", "name", "bed", "whistle", "lally", "pre", "dis",
                                            "air"};
const char* const kMotsRedoublants[] = {"black", "bob", "dog", "whirli"};
// Words that begin closed compounds (globetrot, chinwag, carpetbag,
// bellyflop, sharecrop, overcommit): the compound conjugates as its last
// element, a doubling verb or a stressed closed syllable doubling
// (sharecropped), an irregular verb giving its forms (babysat). Each is a
// word of the hunspell dictionaries, and none begins a word of them whose
// last part only looks like a verb (as car does carpet, bud budget, leaf
// leaflet): the oracle tests hold both.
const char* const kPremiersMots[] = {
    "anti",  "baby",  "belly", "bike",   "carpet", "check", "chin",  "coach", "copy",  "cross", "crow",
    "dead",  "door",  "dough", "film",   "gate",   "globe", "goose", "hair",  "half",  "hare",  "mouse",
    "multi", "night", "photo", "road",   "share",  "ship",  "shot",  "skull", "sling", "spider", "tail",
    "upper", "watch", "water", "web",    "wild",   "wood",  "work",   "over",  "out",   "down",  "hot"};
// Last elements of closed compounds that double (sidestep, horsewhip).
const char* const kFinsRedoublantes[] = {"dip", "step", "trap", "trip", "whip"};
// Verbs with a stressed final syllable that double beside the doubling
// table, in both variants (corralled, surveilled, pretermitted).
const char* const kRedoublementsAjoutes[] = {"appal",  "complot", "coquet",  "corral", "defat",
                                             "marcel", "pretermit", "rappel", "surveil", "estop", "intromit", "demit",
                                             "defrag",
                                             // WordNet's shikarred, pitapatted (shi-KAR; pit-a-PAT
                                             // written closed)
                                             "shikar", "pitapat"};
// British: a final l does not double in these (paralleled).
const char* const kSansRedoublementL[] = {"parallel", "unparallel"};
// The consonants that begin an English syllable before its vowel.
const char* const kAttaques[] = {"bl", "br", "ch", "cl", "cr", "dr", "dw", "fl", "fr", "gl", "gr", "kn", "ph",
                                 "pl", "pr", "sc", "sh", "sk", "sl", "sm", "sn", "sp", "st", "sw", "th", "tr",
                                 "tw", "wh", "wr", "scr", "shr", "spl", "spr", "str", "thr"};

// One syllable ending in a consonant, one vowel letter and a consonant other
// than w, x, y or c (rim, thrum, blab; not rook; the u of qu is part of
// the consonant: squid, squib).
bool SyllabeCVC(const std::string& s)
{
    const size_t n = s.size();
    if (n < 3 || s.find_first_not_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos) return false;
    const char fin = s[n - 1];
    if (Voyelle(fin) || fin == 'w' || fin == 'x' || fin == 'y' || fin == 'c') return false;
    auto voyelle = [&](size_t i) { return Voyelle(s[i]) && !(s[i] == 'u' && i > 0 && s[i - 1] == 'q'); };
    if (!Voyelle(s[n - 2]) || voyelle(n - 3)) return false;
    for (size_t i = 0; i + 2 < n; ++i)
        if (voyelle(i) || (s[i] == 'y' && i > 0)) return false;  // a second syllable (a first y is a consonant: yak)
    return true;
}

}  // namespace

void CConjugueurAnglais::ComposeIrregulier()
{
    if (ConjuChercheDansListe(m_strVerbe, kComposesReguliers, static_cast<int>(std::size(kComposesReguliers))) >= 0)
        return;
    for (const AnglaisIrregulier& irregulier : kIrreguliersAjoutes) {
        if (!ConjuEgalSansCasse(m_strVerbe, irregulier.infinitif)) continue;
        m_strPreterit = irregulier.preterit;
        m_strParticipePasse = irregulier.participe;
        m_bRegulier = 0;
        return;
    }
    const AnglaisIndex& index = m_langue.index();
    auto compose = [&](const char* prefixe) {
        const int n = static_cast<int>(std::strlen(prefixe));
        if (m_strVerbe.GetLength() < n + 2 || !ConjuCommencePar(m_strVerbe, prefixe)) return false;
        const CString reste = m_strVerbe.Mid(n);
        const int ligne = index.irreguliers.Cherche(reste[0] == '-' ? reste.Mid(1) : reste);
        if (ligne < 0) return false;
        const AnglaisIrregulier& irregulier = m_langue.irreguliers[static_cast<size_t>(ligne)];
        const CString debut = m_strVerbe.Left(m_strVerbe.GetLength() - (reste[0] == '-' ? reste.GetLength() - 1 : reste.GetLength()));
        m_strPreterit = debut + irregulier.preterit;
        m_strParticipePasse = debut + irregulier.participe;
        m_bRegulier = 0;
        return true;
    };
    for (const char* prefixe : kPrefixesComposes)
        if (compose(prefixe)) return;
    for (const char* mot : kPremiersMots)
        if (compose(mot)) return;
}

std::span<const char* const> CConjugueurAnglais::PremiersMotsComposes()
{
    return kPremiersMots;
}

CString CConjugueurAnglais::DebutCompose(const CString& verbe) const
{
    // A compound the tables hold whole keeps its own forms.
    const AnglaisIndex& index = m_langue.index();
    if (index.irreguliers.Cherche(verbe) >= 0 || index.redoublements.Cherche(verbe) >= 0) return CString();
    const int tiret = verbe.ReverseFind('-');
    if (tiret <= 0 || verbe.GetLength() - tiret - 1 < 2) return CString();
    return verbe.Left(tiret + 1);
}

bool CConjugueurAnglais::RedoublementRegle(const CString& verbe) const
{
    const std::string v = verbe.str();
    // Closed compounds of these verbs double as the verb does (sidestep,
    // horsewhip, entrap, outstrip).
    for (const char* fin : kFinsRedoublantes)
        if (v.size() > std::strlen(fin) + 1 && ConjuFinitPar(verbe, fin)) return true;
    if (SyllabeCVC(v) || DansTable(verbe, kRedoublementsAjoutes) || DansTable(verbe, m_langue.redoublementsPropres))
        return true;
    for (const char* prefixe : kPrefixesAccentFinal) {
        const size_t n = std::strlen(prefixe);
        if (v.size() <= n || v.compare(0, n, prefixe) != 0 || !SyllabeCVC(v.substr(n))) continue;
        // The rest begins as a syllable does (rebut; not render, re-nder).
        const std::string attaque = v.substr(n, v.size() - n - 2);
        if (attaque.size() <= 1) return true;
        for (const char* a : kAttaques)
            if (attaque == a) return true;
    }
    // A compound of a verb that doubles (defog, wiretap), and -gram (diagram).
    const AnglaisIndex& index = m_langue.index();
    auto compose = [&](const char* prefixe, bool syllabe) {
        const size_t n = std::strlen(prefixe);
        if (v.size() <= n + 1 || v.compare(0, n, prefixe) != 0) return false;
        const std::string reste = v.substr(v[n] == '-' ? n + 1 : n);
        // The last element as this variant doubles it (American multilevel: leveled).
        if (DansTable(reste.c_str(), m_langue.sansRedoublement)) return false;
        return index.redoublements.Cherche(reste.c_str()) >= 0 || (syllabe && SyllabeCVC(reste));
    };
    for (const char* prefixe : kPrefixesRedoublants)
        if (compose(prefixe, false)) return true;
    for (const char* mot : kMotsRedoublants)
        if (compose(mot, true)) return true;
    for (const char* mot : kPremiersMots)
        if (compose(mot, true)) return true;
    if (ConjuFinitPar(verbe, "gram")) return true;
    // British: a final l after one vowel (or a vowel of its own syllable:
    // initialled, trialled).
    const size_t n = v.size();
    if (!m_langue.redoublementL || n < 3 || v[n - 1] != 'l' || !Voyelle(v[n - 2])) return false;
    const bool deuxSyllabes = (v[n - 3] == 'i' && v[n - 2] == 'a') || (v[n - 3] == 'u' && v[n - 2] == 'a');
    if (Voyelle(v[n - 3]) && !deuxSyllabes) return false;
    return ConjuChercheDansListe(verbe, kSansRedoublementL, static_cast<int>(std::size(kSansRedoublementL))) < 0;
}

CString CConjugueurAnglais::ChercheBis(const AnglaisCles& cles, std::span<const AnglaisVariante> lignes) const
{
    if (m_nChoixVariantes == 1) return CString();
    const int ligne = cles.Cherche(m_strVerbe);
    return ligne < 0 ? CString() : CString(lignes[static_cast<size_t>(ligne)].forme);
}

void CConjugueurAnglais::ConstruitForme(FormeLocale& f, int personne, std::string_view participe,
                                        const char* preterit, std::string_view participePresent)
{
    // m_strForme is set back to the infinitive only when a form changed it.
    if (!m_bFormeInfinitif) {
        m_strForme = m_strInfinitif;
        m_bFormeInfinitif = true;
    }
    if (m_bPresentOuPreterit) {
        TroisiemePersonne(personne);
    } else if (m_bSansProgressif && (Progressif(m_nIndexTemps) ||
                                     (m_langue.sansProgressifSansParticipePresent && m_nIndexTemps == 19))) {
        m_strForme = "...";
        m_bFormeInfinitif = false;
    }
    AjouteAuxiliaires(f, m_nIndexTemps, personne, participe, preterit, participePresent);
    if (m_bVerbeEtat && RegleEtat(f)) return;
    AjoutePronom(f, personne);
    if (m_bReflechi) f.Fin(m_nIndexTemps > kImperatif ? "oneself" : kReflechis[personne], tePronomReflechi);
}

bool CConjugueurAnglais::FormeEst(const char* mot, bool infinitif) const
{
    return m_bFormeInfinitif ? infinitif : ConjuEgalSansCasse(m_strForme, mot);
}

void CConjugueurAnglais::TroisiemePersonne(int personne)
{
    if (m_nIndexTemps != 0 || personne != 2 || m_bModal) return;
    m_bFormeInfinitif = false;
    if (ConjuEgalSansCasse(m_strForme, "have")) m_strForme = SansFin(m_strForme, 2) + "s";
    else if (ConjuEgalSansCasse(m_strForme, "be")) m_strForme = "is";
    else if (FinitParYConsonne(m_strForme)) m_strForme = SansFin(m_strForme, 1) + "ies";
    else if (m_bRedoublement && ConjuFinitPar(m_strForme, "z") && m_strForme.GetLength() >= 2 &&
             Voyelle(m_strForme[m_strForme.GetLength() - 2]))
        m_strForme += "zes";  // quizzes
    else if (ConjuEgalSansCasse(m_strForme, "stomach"))
        m_strForme += "s";  // a ch said k
    else if (ConjuFinitPar(m_strForme, "s") || ConjuFinitPar(m_strForme, "ch") || ConjuFinitPar(m_strForme, "sh") ||
             ConjuFinitPar(m_strForme, "z") || ConjuFinitPar(m_strForme, "x") ||
             (ConjuFinitPar(m_strForme, "o") && !TroisiemeEnOs(m_strForme)))  // woos, radios, solos
        m_strForme += "es";
    else m_strForme += "s";
}

void CConjugueurAnglais::AjouteAuxiliaires(FormeLocale& f, int indexTemps, int personne, std::string_view participe,
                                           const char* preterit, std::string_view participePresent)
{
    // The form's own copy of m_strForme, which changes with the next form.
    auto forme = [&] {
        if (m_bFormeInfinitif) return std::string_view(m_strInfinitif.str());
        f.forme = m_strForme;
        return std::string_view(f.forme.str());
    };
    if (FormeEst("be", m_bInfinitifBe)) {
        if (indexTemps == 0) {
            m_strForme = kBePresent[personne];
            m_bFormeInfinitif = false;
        }
        if (indexTemps == 2) {
            m_strForme = preterit = kBePreterit[personne];
            m_bFormeInfinitif = false;
        }
    } else if (FormeEst("dare", m_bInfinitifDare)) {
        if (Progressif(indexTemps)) return f.Fin("...", teNonConjugable);
    } else if (FormeEst("need", m_bInfinitifNeed)) {
        if ((Progressif(indexTemps) && indexTemps != 9 && indexTemps != 13) || indexTemps == kImperatif)
            return f.Fin("...", teNonConjugable);
    }

    if (Progressif(indexTemps) || indexTemps == 19) f.Fin(participePresent, teFormeFlechie);
    else if (indexTemps == 2) f.Fin(preterit, teFormeFlechie);
    else if (indexTemps == 4 || indexTemps == 6 || indexTemps == 10 || indexTemps == 14 || indexTemps == 18 ||
             indexTemps == 20)
        f.Fin(participe, teFormeFlechie);
    else if (indexTemps == kInfinitifPresent) {
        if (m_bSansFutur) {
            m_strForme = "...";
            m_bFormeInfinitif = false;
            f.Fin("...", teNonConjugable);
        } else {
            if (!m_bModal) f.Fin("to", teAutre);
            f.Fin(forme(), teFormeFlechie);
        }
    }

    // The auxiliaries, last first, each in front.
    auto devant = [&](std::initializer_list<const char*> mots) {
        for (auto mot = std::rbegin(mots); mot != std::rend(mots); ++mot) f.Debut(*mot, teAuxiliaire);
    };
    switch (indexTemps) {
    case 1: devant({kBePresent[personne]}); break;
    case 3: devant({kBePreterit[personne]}); break;
    case 4: devant({kHave[personne]}); break;
    case 5: devant({kHave[personne], "been"}); break;
    case 6: devant({"had"}); break;
    case 7: devant({"had", "been"}); break;
    case 9: devant({"will", "be"}); break;
    case 10: devant({"will", "have"}); break;
    case 11: devant({"will", "have", "been"}); break;
    case 13: devant({"would", "be"}); break;
    case 14: devant({"would", "have"}); break;
    case 15: devant({"would", "have", "been"}); break;
    case 18:
        f.Debut("have", teAuxiliaire);
        f.Debut("to", teAutre);
        break;
    case 8:
    case 12:
    case kImperatif:
        // Neither the verbs of the no-future list nor the modals have a
        // simple future, a conditional present or an imperative.
        if (m_bSansFutur || m_bModal) {
            m_strForme = "...";
            m_bFormeInfinitif = false;
        } else if (indexTemps == 8) devant({"will"});
        else if (indexTemps == 12) devant({"would"});
        break;
    default: break;
    }
}

bool CConjugueurAnglais::RegleEtat(FormeLocale& f)
{
    // The first row of the verb (found once per verb) decides.
    const AnglaisRegleEtat* regle = m_pRegleEtat;
    if (!regle) return false;
    if (m_nIndexTemps < 0 || m_nIndexTemps > 31 || !(regle->tempsSansForme & (1u << m_nIndexTemps))) return false;
    m_strForme = "...";
    m_bFormeInfinitif = false;
    f.Debut("...", teNonConjugable);
    return true;
}

void CConjugueurAnglais::AjoutePronom(FormeLocale& f, int personne)
{
    if (m_bFormeInfinitif ? m_bInfinitifPoints : m_strForme.Find("...") >= 0) {
        f.Debut("...", teNonConjugable);
        return;
    }
    auto forme = [&] {
        if (m_bFormeInfinitif) return std::string_view(m_strInfinitif.str());
        f.forme = m_strForme;
        return std::string_view(f.forme.str());
    };
    const int t = m_nIndexTemps;
    if (t < kImperatif) {
        f.Debut(m_bMeteo ? "it" : kPronoms[personne], tePronomPersonnel);
        if (t == 0 || t == 8 || t == 12) f.Fin(forme(), teFormeFlechie);
    } else if (t == kImperatif) {
        if (personne == 0 || personne == 2 || personne == 5) {
            f.Debut("...", teNonConjugable);
            return;
        }
        if (personne == 3) f.Debut("let's", tePronomImperatif);
        f.Fin(forme(), teFormeFlechie);
    }
    f.Fin(m_strParticule.str(), teParticuleSeparee);
}
