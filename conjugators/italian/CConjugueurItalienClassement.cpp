// What is read of a verb once per conjugation: its group and sub-group,
// its archaic stem, its past participles.
#include <cstring>

#include "CConjugueurItalien.h"
#include "CConjugueurItalienListes.h"
#include "ConjuTexte.h"

// Tests for group 2 come first, so they win over the -are and -ire tests below: a compound of
// fare, a verb ending in -mpire and a verb of the ireGroupe2 list all get 2. Rifare ends in "are"
// yet yields 2, and a verb matching none of the endings yields 0.
int CConjugueurItalien::CalculeGroupe()
{
    const CString e = m_strVerbe.Right(3);
    auto est = [&](const char* fin) { return ConjuEgalSansCasse(e, fin); };
    // The compounds of fare are group 2; uffare, offare and grafare verbs
    // (tuffare, abboffare, fotografare) and tonfare are not compounds of it.
    const bool composeDeFare = VerbeFinitPar("fare") && !VerbeFinitPar("uffare") && !VerbeFinitPar("offare") &&
                               !VerbeFinitPar("grafare") && !ConjuEgalSansCasse(m_strVerbe, "tonfare") &&
                               PrefixeDeFare();
    if (est("ere") || est("rre") || VerbeFinitPar("mpire") || composeDeFare ||
        ListesItaliennes::ireGroupe2.Contient(m_strVerbe))
        return 2;
    if (est("are")) return 1;
    if (est("ire")) return 3;
    return 0;
}

// What comes before "fare" makes a compound of it: a prefix of the list
// (rifare, soddisfare, sopraffare) or a Latin stem in e (liquefare,
// stupefare); not in beffare, stufare, apostrofare.
bool CConjugueurItalien::PrefixeDeFare() const
{
    // The empty prefix makes bare fare a compound of itself. Each entry must match the whole
    // prefix, so beffare (prefix bef) fails while rifare (prefix ri) passes.
    static const char* const kPrefixes[] = {"",      "ri",      "dis", "s",   "contraf", "soddis", "sopraf", "con",
                                            "stra",  "mis",     "ben", "mal", "sovra",   "ridis",  "risoddis"};
    // Drops the four letters of fare. CalculeGroupe reaches this call only when the verb ends in
    // fare, so the length is at least four.
    const CString prefixe = m_strVerbe.Left(m_strVerbe.GetLength() - 4);
    // Any prefix ending in e passes before the list is consulted: liquefare leaves lique, whose
    // last letter is e.
    if (!prefixe.IsEmpty() && ConjuMinuscule(prefixe[prefixe.GetLength() - 1]) == 'e') return true;
    for (const char* p : kPrefixes)
        if (ConjuEgalSansCasse(prefixe, p)) return true;
    return false;
}

// The first test that matches decides, so the order matters. A stem in C or G wins over every
// list, and list 11 is checked before the stem endings CI, GI and I. CI and GI come before the
// bare I, so those stems get 9 or 10 rather than 12. The result is 0 when nothing matches.
int CConjugueurItalien::SousGroupeGroupe1()
{
    using namespace ListesItaliennes;
    // Compares the whole verb, ignoring case, and not its stem.
    if (ConjuEgalSansCasse(m_strVerbe, "ESTAR")) return 2;
    if (RadicalFinitPar("C")) return 7;
    if (RadicalFinitPar("G")) return 8;
    if (groupe1SousGroupe11.Contient(m_strVerbe)) return 11;
    if (RadicalFinitPar("CI")) return 9;
    if (RadicalFinitPar("GI")) return 10;
    if (RadicalFinitPar("I")) return 12;
    if (groupe1SousGroupe13.Contient(m_strVerbe)) return 13;
    // Exact stems only: and and riand give 14, d and rid give 15, and a longer stem ending in d
    // does not.
    if (RadicalEst("AND") || RadicalEst("RIAND")) return 14;
    if (RadicalEst("D") || RadicalEst("RID")) return 15;
    if (groupe1SousGroupe16.Contient(m_strVerbe)) return 16;
    return 0;
}

// The first test that matches decides, so a longer ending is tested before a shorter one it
// contains: scend and vend (80) before end (21), string (87) before ing (31), ved and god (93)
// before od (51), mett (57) before ett (53). r checks stem endings, v checks verb endings and est
// checks whole stems, all ignoring case.
int CConjugueurItalien::SousGroupeGroupe2()
{
    auto r = [this](std::initializer_list<const char*> fins) {
        for (const char* fin : fins)
            if (RadicalFinitPar(fin)) return true;
        return false;
    };
    auto v = [this](const char* fin) { return VerbeFinitPar(fin); };
    auto est = [this](const char* radical) { return RadicalEst(radical); };

    // The ireGroupe2 list overrides every ending test below.
    if (ListesItaliennes::ireGroupe2.Contient(m_strVerbe)) return 41;
    // tessere and its compounds are no compounds of essere.
    if (v("ESSERE") && !v("TESSERE")) return 1;
    // savere (the old sapere) ends in "avere" but is sapere (SAV, 78).
    if (v("AVERE") && !v("SAVERE")) return 2;
    if (r({"SCEND", "VEND"})) return 80;
    if (r({"END"})) return 21;
    if (r({"FIGG", "FRIGG", "FLIGG"})) return 22;
    if (r({"ARD"})) return 23;
    if (r({"SIST"})) return 24;
    if (r({"SOLV", "VOLV"})) return 25;
    if (r({"SUM"})) return 26;
    if (est("B") || r({"BEV"})) return 27;
    // Only CAD: uccidere and its kin go on to ID (74).
    if (r({"CAD"})) return 28;
    if (r({"CHIED"})) return 29;
    // prudere is weak (prudé, prudette; Treccani), unlike chiudere and alludere.
    if (r({"UD"}) && !v("PRUDERE")) return 30;
    if (r({"STRING", "STRIGN"})) return 87;
    if (r({"ING", "IGN"})) return 31;
    // Porre and its compounds are caught here, before the ORRE test of the next line would send
    // them to 32.
    if (v("PORRE")) return 68;
    if (r({"COGLI", "TOGLI"}) || v("ORRE") || r({"CIOGLI"})) return 32;
    if (r({"MPI"}) || v("MPIRE")) return 33;
    if (r({"PRIM"})) return 34;
    if (r({"CED"}) || est("LED")) return 35;
    if (v("DURRE")) return 36;
    if (r({"CONOSC"})) return 37;
    if (r({"CORR"})) return 38;
    if (r({"CRESC", "MESC"})) return 39;
    if (r({"CUOC"})) return 40;
    if (r({"DIG", "SIG", "TRANSA", "TRANS"})) return 72;
    if (r({"IG"})) return 42;
    if (r({"CUT"})) return 43;
    if (r({"STINGU"})) return 44;
    if (r({"STRUGG"})) return 45;
    if (r({"DOL"})) return 46;
    if (est("DOV")) return 47;
    if (r({"ERG"})) return 48;
    if (r({"SPAND", "SCAND"})) return 49;
    if (r({"PELL"})) return 50;
    if (r({"VED", "GOD"})) return 93;
    if (r({"OD", "MORD"})) return 51;
    // The same exclusions as in CalculeGroupe keep verbs ending in uffare, offare or grafare out
    // of sub-group 52.
    if (v("FARE") && !v("UFFARE") && !v("OFFARE") && !v("GRAFARE")) return 52;
    if (r({"METT"})) return 57;
    if (r({"ETT"})) return 53;
    if (r({"FOND", "TUND", "TOND"})) return 54;
    if (r({"UGN", "UNG"})) return 55;
    if (r({"EGG", "UGG"})) return 56;
    if (r({"MUOV"})) return 58;
    if (r({"NASC", "PASC"})) return 59;
    if (r({"NUOC"})) return 60;
    if (est("PAR")) return 61;
    if (r({"PERD"})) return 62;
    if (r({"AD"})) return 63;
    if (r({"IAC", "TAC"})) return 64;
    if (r({"AGN", "ANG"})) return 65;
    if (est("PIOV")) return 66;
    if (r({"ORG", "URG", "ULG"})) return 67;
    if (r({"POT"})) return 69;
    if (r({"DIM", "ESIM", "DIRIM"})) return 73;
    if (r({"ID"})) return 74;
    if (r({"MAN"})) return 75;
    if (r({"OND"})) return 76;
    if (r({"ROMP"})) return 77;
    if (r({"SAV", "SAP"})) return 78;
    if (r({"SCEGLI"})) return 79;
    if (r({"SCIND"})) return 81;
    if (r({"SCRIV"})) return 82;
    if (r({"CUOT"})) return 83;
    if (r({"SPARG"})) return 85;
    if (r({"EGN", "ENG"})) return 86;
    if (r({"VELL", "CCELL"})) return 88;
    if (r({"TEN"})) return 89;
    if (r({"TORC"})) return 90;
    if (v("TRARRE") || v("TRAGGERE")) return 91;
    if (r({"AL"})) return 92;
    if (r({"VINC"})) return 94;
    if (r({"VIV"})) return 95;
    if (r({"VOL"})) return 96;
    if (r({"VOLG"})) return 97;
    if (r({"SOL"})) return 98;
    // Sed and sied come last, so any earlier ending on such a stem wins.
    if (r({"SED", "SIED"})) return 84;
    return 0;
}

bool CConjugueurItalien::EstSansIsc()
{
    return ListesItaliennes::sansIsc.Contient(m_strVerbe);
}

int CConjugueurItalien::SousGroupeGroupe3()
{
    // The sansIsc list is checked first; SPAR as a whole stem (114) is checked before the ending
    // PAR (101).
    if (EstSansIsc()) return 99;
    if (RadicalEst("SPAR")) return 114;
    if (RadicalFinitPar("PAR")) return 101;
    for (const char* fin : {"APR", "OPR", "OFFR", "OVR"})
        if (RadicalFinitPar(fin)) return 102;
    if (RadicalFinitPar("CUC") || RadicalFinitPar("SDRUC")) return 103;
    if (RadicalFinitPar("MOR") && !RadicalFinitPar("TIMOR")) return 105;  // intimorire: intimorisco
    if (RadicalFinitPar("SAL")) return 106;
    if (RadicalEst("UD")) return 108;
    if (RadicalFinitPar("SC")) return 109;
    if (RadicalFinitPar("VEN")) return 110;
    if (RadicalEst("ARD")) return 111;
    if (RadicalEst("MARC")) return 112;
    if (RadicalEst("ATTERR")) return 113;
    return 0;
}

// Needs m_nGroupe and m_nSousGroupe already set. A verb of the archaiques list is only flagged and
// keeps its stem, and a verb of archaiquesCourants stays unflagged and unchanged. Any other verb
// is looked up in its group's table; group 1 uses archaiquesGroupe1 for sub-group 0 and
// archaiquesGroupe1Autres for the other sub-groups.
void CConjugueurItalien::MarqueArchaique()
{
    using namespace ListesItaliennes;
    // Cleared first, so the flag is set only by this verb's own tests.
    m_bArchaique = false;
    if (archaiques.Contient(m_strVerbe)) {
        m_bArchaique = true;
        return;
    }
    // Current verbs whose stem the tables would turn into another verb's.
    if (archaiquesCourants.Contient(m_strVerbe)) return;
    switch (m_nGroupe) {
    case 1: RemplaceRadicalArchaique(m_nSousGroupe == 0 ? archaiquesGroupe1 : archaiquesGroupe1Autres); break;
    case 2: RemplaceRadicalArchaique(archaiquesGroupe2); break;
    case 3: RemplaceRadicalArchaique(archaiquesGroupe3); break;
    default: break;
    }
}

// The stem up to its last vowel: the part an old form shares with its
// current one (co and cogli, sav and sap, bev and b).
static CString DevantDerniereVoyelle(const CString& radical)
{
    auto voyelle = [&](int i) { return std::strchr("aeiou", ConjuMinuscule(radical[i])) != nullptr; };
    // Walks back over the trailing consonants, then over the run of vowels before them. Sav drops
    // v and a to give s, cogli drops only its i to give cogl, and bev gives b.
    int fin = radical.GetLength();
    while (fin > 0 && !voyelle(fin - 1)) --fin;
    while (fin > 0 && voyelle(fin - 1)) --fin;
    // A stem made only of vowels, or an empty one, gives an empty front.
    return radical.Left(fin);
}

void CConjugueurItalien::RemplaceRadicalArchaique(const CListeMots& table)
{
    // Looks up the base stem in the first column of table; a negative index means no pair, and the
    // verb stays as it is.
    const int i = table.Cherche(m_strRadicalInfinitif);
    if (i < 0) return;
    // The flag is set before the front check below, so a verb whose current stem is refused still
    // counts as archaic.
    m_bArchaique = true;
    // A current stem with another front (a prefix dropped or added, another
    // spelling: mendare and emendare, istallare and installare) is another
    // verb: the verb asked keeps its own stem.
    const CString courant = table.Mot(i, 1);
    const CString devant = DevantDerniereVoyelle(m_strRadicalInfinitif);
    // Trace: the stem mend has the front m, and the current stem emend does not begin with m, so
    // mend stays.
    if (!ConjuEgalSansCasse(courant.Left(devant.GetLength()), devant)) return;
    m_strRadical = courant;
    // Both stems take the current one, so every later step that reads either stem builds on it.
    m_strRadicalInfinitif = m_strRadical;
}

// Starts from the regular participle, which is the base stem plus the group's regular ending for
// tense index 20 and person 0; the sub-group may then override it. "..." marks a verb with no
// participle. moins(n) drops the last n letters of the base stem: chied in 29 gives chie + sto =
// chiesto, togli in 32 gives to + lto = tolto, and viv in 95 gives vi + ssuto = vissuto.
void CConjugueurItalien::CalculeParticipe()
{
    const CString& s = m_strRadicalInfinitif;
    auto moins = [&](int n) { return SansFin(s, n); };
    auto r = [this](const char* fin) { return RadicalFinitPar(fin); };
    auto est = [this](const char* radical) { return RadicalEst(radical); };
    const CString regulier = s + TerminaisonReguliere(m_nGroupe, 20, 0);
    const CString aucun = "...";
    CString& p = m_strParticipe;
    p = regulier;
    switch (m_nSousGroupe) {
    case 0:
        if (est("dist")) p = aucun;
        // A c before u keeps its sound with i (traluciuto, like piaciuto).
        else if (m_nGroupe == 2 && r("c")) p = s + "iuto";
        break;
    case 1: p = "stato"; break;
    case 16: if (est("inst") || est("ist")) p = aucun; break;
    // Outside the stems named, two letters drop before so: prend gives pre + so = preso.
    case 21:
        if (est("splend") || est("risplend")) p = aucun;
        // pend goes with fend (penduto; peso is pesare's), as in its passato remoto.
        else if (est("fend") || est("pend")) p = s + "uto";
        else p = moins(2) + "so";
        break;
    // Both endings drop two letters: frigg gives fritto when the verb is in participesTto and
    // frisso otherwise.
    case 22: p = ListesItaliennes::participesTto.Contient(m_strVerbe) ? moins(2) + "tto" : moins(2) + "sso"; break;
    case 23: p = moins(1) + "so"; break;
    case 24: p = s + "ito"; break;
    case 25: p = r("volv") ? moins(1) + "uto" : moins(1) + "to"; break;
    case 26: p = moins(1) + "nto"; break;
    case 27: p = r("b") ? s + "evuto" : s + "uto"; break;
    case 28: p = s + "uto"; break;
    case 29: p = moins(1) + "sto"; break;
    case 30: p = moins(1) + "so"; break;
    // A stem in g drops one letter and any other stem drops two: ting gives tinto, and cign gives
    // cinto.
    case 31: p = r("g") ? moins(1) + "to" : moins(2) + "nto"; break;
    case 32: p = moins(3) + "lto"; break;
    // Only a stem not ending in i changes, and then the last u of the regular participle becomes
    // i.
    case 33: if (!r("i")) p = RemplaceDernier(regulier, 'u', "i"); break;
    case 34: p = moins(2) + "esso"; break;
    case 35: p = est("retroced") || est("succed") || est("conced") ? moins(1) + "sso" : s + "uto"; break;
    case 36: p = moins(1) + "otto"; break;
    case 37: p = s + "iuto"; break;
    case 38: p = moins(1) + "so"; break;
    case 39: p = s + "iuto"; break;
    // Cuoc gives c + otto = cotto.
    case 40: p = moins(3) + "otto"; break;
    case 41: p = s + "etto"; break;
    case 42: p = moins(2) + "etto"; break;
    case 43: p = moins(1) + "sso"; break;
    case 44: p = moins(2) + "to"; break;
    case 45: p = moins(2) + "tto"; break;
    case 46: p = s + "uto"; break;
    case 47: p = s + "uto"; break;
    // ergere and its compounds: erto, aderto (emerso, terso, asperso).
    case 48: p = est("erg") || est("aderg") || est("rierg") ? moins(1) + "to" : moins(1) + "so"; break;
    case 49: p = est("scand") ? aucun : moins(1) + "so"; break;
    case 50: p = moins(3) + "ulso"; break;
    case 51: p = moins(1) + "so"; break;
    // A stem f gives f + atto = fatto.
    case 52: p = s + "atto"; break;
    case 53: p = moins(2) + "sso"; break;
    case 54: if (!est("tond")) p = moins(3) + "uso"; break;
    case 55: p = moins(1) + "to"; break;
    case 56: p = est("sugg") ? aucun : moins(2) + "tto"; break;
    case 57: p = moins(2) + "sso"; break;
    case 58: p = moins(3) + "osso"; break;
    case 59: p = est("pasc") ? s + "iuto" : moins(2) + "to"; break;
    case 60: p = s + "iuto"; break;
    case 61: p = s + "so"; break;
    case 62: p = r("sperd") ? s + "uto" : moins(1) + "so"; break;
    case 63: p = moins(1) + "so"; break;
    case 64: p = s + "iuto"; break;
    case 65: p = moins(1) + "to"; break;
    case 67: p = r("fulg") ? moins(1) + "so" : moins(1) + "to"; break;
    case 68: p = s + "sto"; break;
    case 72: p = moins(2) + "atto"; break;
    case 73: p = est("dirim") || est("esim") ? aucun : moins(2) + "ento"; break;
    case 74: p = est("strid") ? aucun : moins(1) + "so"; break;
    case 75: p = r("perman") ? moins(1) + "so" : moins(1) + "sto"; break;
    case 76: p = moins(2) + "sto"; break;
    case 77: p = moins(2) + "tto"; break;
    case 79: p = moins(3) + "lto"; break;
    case 80: if (!r("vend")) p = moins(2) + "so"; break;
    case 81: p = moins(2) + "sso"; break;
    case 82: p = moins(1) + "tto"; break;
    case 83: p = moins(3) + "osso"; break;
    case 85: p = moins(1) + "so"; break;
    case 86: p = r("g") ? moins(1) + "to" : moins(2) + "nto"; break;
    case 87: p = moins(3) + "etto"; break;
    case 88:
        if (est("revell")) p = moins(3) + "ulso";
        else if (est("eccell")) p = aucun;
        else p = moins(1) + "to";
        break;
    case 90: p = moins(1) + "to"; break;
    case 91: p = s + "tto"; break;
    case 92: p = s + "so"; break;
    case 93: if (!r("god") && !r("provved")) p = moins(2) + "isto"; break;
    case 94: p = moins(1) + "to"; break;
    case 95: p = moins(1) + "ssuto"; break;
    case 97: p = moins(1) + "to"; break;
    case 98: p = s + "ito"; break;
    case 101: p = est("traspar") || est("dispar") ? s + "ito" : s + "so"; break;
    case 102: p = moins(1) + "erto"; break;
    case 105: p = s + "to"; break;
    case 110: p = s + "uto"; break;
    default: break;  // the regular participle
    }
    // arrogere's old participle (Fornaciari, Treccani).
    if (m_nGroupe == 2 && RadicalEst("arrog")) p = s.Left(s.GetLength() - 1) + "to";
    // Defective verbs without a participle, so without compound tenses.
    if (SansParticipe()) p = aucun;
}

// vigere, lucere, rilucere and the defective verbs of the list have no past
// participle; vigere, lucere and those of the second list no passato remoto.
bool CConjugueurItalien::SansParticipe() const
{
    // The stem tests count only in group 2, so a stem vig, luc or riluc in another group is not
    // matched by them.
    return (m_nGroupe == 2 && (RadicalEst("vig") || RadicalEst("luc") || RadicalEst("riluc"))) ||
           ListesItaliennes::sansParticipe.Contient(m_strVerbe);
}

// Unlike SansParticipe, riluc is not tested here. FormesGroupe2 checks this before any variant, so
// in group 2 every passato remoto form of such a verb is inexistent.
bool CConjugueurItalien::SansPassatoRemoto() const
{
    return (m_nGroupe == 2 && (RadicalEst("vig") || RadicalEst("luc"))) ||
           ListesItaliennes::sansPassatoRemoto.Contient(m_strVerbe);
}

// Takes the second word of the verb's participes2 pair; a verb not listed gets an empty second
// participle.
void CConjugueurItalien::CalculeParticipe2()
{
    const int i = ListesItaliennes::participes2.Cherche(m_strVerbe);
    m_strParticipe2 = i >= 0 ? ListesItaliennes::participes2.Mot(i, 1) : "";
}
