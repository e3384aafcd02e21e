/*
 * Builds the Spanish forms of one verb in one of 24 flat tenses: regular endings from the group's
 * table, changed by the sub-group rules, then pronouns around them. Conjugue runs
 * CommenceConjugaison, turns mode and tense into the flat index, cuts a final "se" off, and runs
 * AnalyseVerbe once per distinct verb. It then calls ConstruitForme for each person and variant,
 * which fills m_strRadicalTravail and m_strTerminaison (simple tenses) or adds haber and the
 * participle (compound ones). TempsDefectif and AjoutePronoms then finish the form. The methods
 * pass their work through the member fields, so their order matters.
 */
#include "CConjugueurEspagnol.h"

#include <cstdio>

#include "CompareSansAccent.h"
#include "ConjuFormesFlechies.h"
#include "EspagnolListes.h"

namespace {

// Mode names indexed by internal mode, 0 to 5.
const char* const kModes[] = {"Indicativo", "Subjuntivo", "Imperativo", "Infinitivo", "Gerundio", "Participio"};
// First flat index of each mode: Indicativo 0-9, Subjuntivo 10-17, Imperativo 18, Infinitivo
// 19-20, Gerundio 21-22, Participio 23; kTemps below is indexed by that flat index.
const int kDebutsModes[] = {0, 10, 18, 19, 21, 23};
const char* const kTemps[] = {
    "Presente", "Pretérito imperfecto", "Pretérito indefinido", "Futuro", "Condicional simple",
    "Pretérito perfecto", "Pretérito pluscuamperfecto", "Pretérito anterior", "Futuro perfecto",
    "Condicional compuesto",
    "Presente", "Pretérito imperfecto (1ra forma)", "Pretérito imperfecto (2da forma)", "Futuro",
    "Pretérito perfecto", "Pretérito pluscuamperfecto (1ra forma)", "Pretérito pluscuamperfecto (2da forma)",
    "Futuro perfecto",
    "-", "Simple", "Compuesto", "Simple", "Compuesto", "-"};
const int kModesInternes[] = {0, 1, 2, 3, 4, 5};
// External order: each simple tense is followed by its compound, so external entry 1 is flat 5
// (Indicativo Pretérito perfecto) and entry 2 is flat 1.
const ConjuLigneExterne kOrdreExterne[] = {
    {0, 0, 0}, {5, 0, 0}, {1, 0, 0}, {6, 0, 0}, {2, 0, 0}, {7, 0, 0}, {3, 0, 0}, {8, 0, 0}, {4, 0, 0}, {9, 0, 0},
    {10, 1, 1}, {14, 1, 1}, {11, 1, 1}, {12, 1, 1}, {15, 1, 1}, {16, 1, 1}, {13, 1, 1}, {17, 1, 1},
    {18, 2, 2}, {19, 3, 3}, {20, 3, 3}, {21, 4, 4}, {22, 4, 4}, {23, 5, 5}};
const char* const kVoix[] = {"?", "?", "?"};
const char* const kAuxiliaires[] = {"haber"};

// Indexed by person 0 to 5; kReflechis is parallel, so kReflechis[p] goes with kPronoms[p].
const char* const kPronoms[] = {"yo", "tú", "él", "nosotros", "vosotros", "ellos"};
const char* const kReflechis[] = {"me", "te", "se", "nos", "os", "se"};

// Regular endings by group (1 to 3), flat tense and person; rows not
// given are empty.
const char* const kTerminaisons[3][24][6] = {
    {
        {"o", "as", "a", "amos", "áis", "an"},
        {"aba", "abas", "aba", "ábamos", "abais", "aban"},
        {"é", "aste", "ó", "amos", "asteis", "aron"},
        {"aré", "arás", "ará", "aremos", "aréis", "arán"},
        {"aría", "arías", "aría", "aríamos", "aríais", "arían"},
        {}, {}, {}, {}, {},
        {"e", "es", "e", "emos", "éis", "en"},
        {"ara", "aras", "ara", "áramos", "arais", "aran"},
        {"ase", "ases", "ase", "ásemos", "aseis", "asen"},
        {"are", "ares", "are", "áremos", "areis", "aren"},
        {}, {}, {}, {},
        {"", "a", "e", "emos", "ad", "en"},
        {"ar"}, {}, {"ando"}, {}, {"ado"},
    },
    {
        {"o", "es", "e", "emos", "éis", "en"},
        {"ía", "ías", "ía", "íamos", "íais", "ían"},
        {"í", "iste", "ió", "imos", "isteis", "ieron"},
        {"eré", "erás", "erá", "eremos", "eréis", "erán"},
        {"ería", "erías", "ería", "eríamos", "eríais", "erían"},
        {}, {}, {}, {}, {},
        {"a", "as", "a", "amos", "áis", "an"},
        {"iera", "ieras", "iera", "iéramos", "ierais", "ieran"},
        {"iese", "ieses", "iese", "iésemos", "ieseis", "iesen"},
        {"iere", "ieres", "iere", "iéremos", "iereis", "ieren"},
        {}, {}, {}, {},
        {"", "e", "a", "amos", "ed", "an"},
        {"er"}, {}, {"iendo"}, {}, {"ido"},
    },
    {
        {"o", "es", "e", "imos", "ís", "en"},
        {"ía", "ías", "ía", "íamos", "íais", "ían"},
        {"í", "iste", "ió", "imos", "isteis", "ieron"},
        {"iré", "irás", "irá", "iremos", "iréis", "irán"},
        {"iría", "irías", "iría", "iríamos", "iríais", "irían"},
        {}, {}, {}, {}, {},
        {"a", "as", "a", "amos", "áis", "an"},
        {"iera", "ieras", "iera", "iéramos", "ierais", "ieran"},
        {"iese", "ieses", "iese", "iésemos", "ieseis", "iesen"},
        {"iere", "ieres", "iere", "iéremos", "iereis", "ieren"},
        {}, {}, {}, {},
        {"", "e", "a", "amos", "id", "an"},
        {"ir"}, {}, {"iendo"}, {}, {"ido"},
    },
};

// The tenses built from stem and ending; the others (5-9, 14-17, 20, 22, 23) go through
// ConstruitTempsCompose, where flat 23 adds only the participle.
bool Simple(int flat)
{
    return (flat >= 0 && flat <= 4) || (flat >= 10 && flat <= 13) || flat == 18 || flat == 19 || flat == 21;
}

// Six persons through the imperative (18); infinitive, gerund and participle have one form, so
// flat 19 gives 1.
int PersonnesDuTemps(int flat)
{
    return flat <= 18 ? 6 : 1;
}

// The small letter of c for the tests of the imperative (A to Z only).
char MinusculeAZ(char c)
{
    // Latin-1 capitals are left as they are, so an accented letter never equals its plain one
    // here; ImperatifPronominal relies on this to tell "ú" from "u".
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

}  // namespace

// Binds the static tables above to the base class; the mode and tense names reach callers only
// through this.
const ConjuTables CConjugueurEspagnol::kTables = {
    .langue = "ESP", .modes = kModes, .debutsModes = kDebutsModes, .temps = kTemps,
    .modesInternes = kModesInternes, .ordreExterne = kOrdreExterne, .voix = kVoix, .auxiliaires = kAuxiliaires};

CConjugueurEspagnol::CConjugueurEspagnol() : CConjugueurTables(kTables)
{
    m_bNumerotationExterne = 1;
}

void CConjugueurEspagnol::EnumereFormesFlechies(CString verbe, CStringArray* formes)
{
    ConjuEnumereFormesFlechies<CConjugueurEspagnol>(verbe, formes);
}

bool CConjugueurEspagnol::EgalSansCasse(CString a, CString b)
{
    return EgalSansAccent(a, b);
}

// Walks down from mode 5 to the last mode whose start is not above the index: for 20, 23 and 21
// are too high, 19 fits, so mode 3 (Infinitivo) and tense 1 (Compuesto).
int CConjugueurEspagnol::DecomposeIndexTemps(int indexTemps, int* voix, int* mode, int* temps)
{
    if (indexTemps < 0 || indexTemps > 23) return -1;
    int m = 5;
    while (indexTemps < kDebutsModes[m]) --m;
    if (voix) *voix = 0;
    if (mode) *mode = m;
    if (temps) *temps = indexTemps - kDebutsModes[m];
    return indexTemps - kDebutsModes[m];
}

bool CConjugueurEspagnol::ConjugueIndex(CString verbe, int indexTemps, int choixAuxiliaire, int choixVariantes,
                                        int options)
{
    int voix = 0;
    int mode = 0;
    int temps = 0;
    // An out-of-range index also clears the previous result, so a caller never reads stale forms.
    if (DecomposeIndexTemps(indexTemps, &voix, &mode, &temps) < 0) {
        VideResultat();
        return false;
    }
    return Conjugue(verbe, voix, mode, temps, choixAuxiliaire, choixVariantes, options);
}

void CConjugueurEspagnol::EnumereModesTemps(CStringArray* modesTemps)
{
    if (!modesTemps) return;
    modesTemps->RemoveAll();
    // Each line is the internal mode's name, a space and the tense name of that flat index, e.g.
    // "Indicativo Pretérito perfecto" as entry 1.
    for (const ConjuLigneExterne& ligne : kOrdreExterne)
        modesTemps->Add(CString(kModes[ligne.modeInterne]) + " " + kTemps[ligne.indexTemps]);
}

bool CConjugueurEspagnol::Conjugable(CString verbe)
{
    int n = verbe.GetLength();
    // "lavarse" gives n = 5 and the ending "ar"; "se" alone leaves n = 0 and is rejected.
    if (n >= 2 && EgalSansCasse(verbe.Right(2), "se")) n -= 2;
    if (n < 2) return false;
    const CString fin = verbe.Mid(n - 2, 2);
    return EgalSansCasse(fin, "ar") || EgalSansCasse(fin, "er") || EgalSansCasse(fin, "ir");
}

// Folding.

int CConjugueurEspagnol::SansAccentLatin1(int c)
{
    // Only the low byte is tested, so a sign-extended char still matches; codes not listed come
    // back unchanged, as c rather than b.
    const int b = c & 0xFF;
    switch (b) {
    case 0x9F: case 0xDD: return 'Y';
    case 0xC0: case 0xC1: case 0xC2: case 0xC3: case 0xC4: case 0xC5: return 'A';
    case 0xC7: return 'C';
    case 0xC8: case 0xC9: case 0xCA: case 0xCB: return 'E';
    case 0xCC: case 0xCD: case 0xCE: case 0xCF: return 'I';
    case 0xD1: return 'N';
    case 0xD2: case 0xD3: case 0xD4: case 0xD5: case 0xD6: case 0xD8: case 0xF8: return 'O';
    case 0xD9: case 0xDA: case 0xDB: case 0xDC: return 'U';
    case 0xE0: case 0xE1: case 0xE2: case 0xE3: case 0xE4: case 0xE5: return 'a';
    case 0xE7: return 'c';
    case 0xE8: case 0xE9: case 0xEA: case 0xEB: return 'e';
    case 0xEC: case 0xED: case 0xEE: case 0xEF: return 'i';
    case 0xF1: return 'n';
    case 0xF2: case 0xF3: case 0xF4: case 0xF5: case 0xF6: return 'o';
    case 0xF9: case 0xFA: case 0xFB: case 0xFC: return 'u';
    case 0xFD: case 0xFF: return 'y';
    default: return c;
    }
}

int CConjugueurEspagnol::MinusculeLatin1(int c)
{
    const int b = c & 0xFF;
    // Capitals become small by adding 32 over A-Z and the 0xC0-0xDE range; 0x9F and 0x8C are
    // paired by hand with 0xFF and 0x9C, and MajusculeLatin1 undoes them.
    if ((b >= 0xC0 && b <= 0xDE) || (b >= 'A' && b <= 'Z')) return b + 32;
    if (b == 0x9F) return 0xFF;
    if (b == 0x8C) return 0x9C;
    return c;
}

int CConjugueurEspagnol::MajusculeLatin1(int c)
{
    const int b = c & 0xFF;
    if ((b >= 0xE0 && b <= 0xFE) || (b >= 'a' && b <= 'z')) return b - 32;
    if (b == 0xFF) return 0x9F;
    if (b == 0x9C) return 0x8C;
    return c;
}

void CConjugueurEspagnol::ConvertitCasse(CString* s, int casse, bool garderAccents)
{
    if (!s) return;
    for (int i = 0; i < s->GetLength(); ++i) {
        // Read as unsigned char so bytes above 0x7F are not negative when the folding functions
        // receive them.
        int c = static_cast<unsigned char>(s->GetAt(i));
        // Accents go first, so the case step below sees the plain letter.
        if (!garderAccents) c = SansAccentLatin1(c);
        // casse 1 leaves index 0 in its case; a casse other than 0 to 3 changes no case.
        if (casse == 0 || casse == 2 || (casse == 1 && i > 0)) c = MinusculeLatin1(c);
        else if (casse == 3) c = MajusculeLatin1(c);
        s->SetAt(i, static_cast<char>(c));
    }
}

bool CConjugueurEspagnol::DansListe(const char* const* liste, int nombre)
{
    CString plie = m_strVerbe;
    // Folded with casse 2 and no accents, so "Llover" is compared as "llover"; the list entries
    // are compared byte for byte against that.
    ConvertitCasse(&plie, 2, false);
    for (int i = 0; i < nombre; ++i)
        if (plie == liste[i]) return true;
    return false;
}

CString CConjugueurEspagnol::TerminaisonReguliere(int groupe, int indexTemps, int personne)
{
    if (groupe < 1 || groupe > 3 || indexTemps < 0 || indexTemps > 23 || personne < 0 || personne > 5)
        return CString();
    // Rows and persons missing from kTerminaisons are null pointers and give an empty string;
    // group 2, flat 2, person 5 gives "ieron".
    const char* t = kTerminaisons[groupe - 1][indexTemps][personne];
    return t ? CString(t) : CString();
}

// Tests of the chains and rules.

bool CConjugueurEspagnol::Est(const CString& s, const char* w)
{
    return EgalSansAccent(s, w);
}

bool CConjugueurEspagnol::FinitPar(const CString& s, const char* w)
{
    const int n = static_cast<int>(std::char_traits<char>::length(w));
    // Accent- and case-blind match of the last n bytes; a text shorter than w never matches.
    return s.GetLength() >= n && EgalSansAccent(s.c_str() + (s.GetLength() - n), w);
}

bool CConjugueurEspagnol::CommencePar(const CString& s, const char* w)
{
    const int n = static_cast<int>(std::char_traits<char>::length(w));
    return s.GetLength() >= n && EgalSansAccent(s.Left(n), w);
}

bool CConjugueurEspagnol::FinitExactementPar(const CString& s, const char* w)
{
    const int n = static_cast<int>(std::char_traits<char>::length(w));
    if (s.GetLength() < n) return false;
    for (int i = 0; i < n; ++i)
        if (MinusculeAZ(s[s.GetLength() - n + i]) != MinusculeAZ(w[i])) return false;
    return true;
}

// The driver.

void CConjugueurEspagnol::CalculeIndexTemps()
{
    m_nIndexTemps = IndexTemps(m_nMode, m_nTemps);
    m_bTempsSimple = Simple(m_nIndexTemps);
}

bool CConjugueurEspagnol::Conjugue(CString verbe, int voix, int mode, int temps, int choixAuxiliaire,
                                   int choixVariantes, int options)
{
    if (!CommenceConjugaison(verbe, voix, mode, temps, choixAuxiliaire, choixVariantes)) return false;
    CalculeIndexTemps();
    const int n = m_strVerbe.GetLength();
    // The final "se" marks a reflexive verb and is cut before analysis: "lavarse" is analysed as
    // "lavar".
    m_bPronominal = n >= 2 && EgalSansCasse(m_strVerbe.Right(2), "se");
    if (m_bPronominal) m_strVerbe = m_strVerbe.Left(n - 2);

    // The cache key is the verb as passed, "se" included; it is marked invalid before analysis so
    // a failed analysis leaves nothing to reuse.
    if (!m_bAnalyseValide || m_strVerbeAnalyse.str() != verbe.str()) {
        m_bAnalyseValide = false;
        if (!AnalyseVerbe()) {
            SignaleGroupeNonDefini(m_strVerbe, options);
            // Returns without copying information strings, so the previous ones stay.
            return false;
        }
        m_strVerbeAnalyse = verbe;
        m_bAnalyseValide = true;
    }

    // Forms of a person are tried variant by variant until one repeats or
    // is "..."; a bound keeps a faulty rule from looping.
    const int kVariantesMax = 16;
    const int flat = m_nIndexTemps;
    for (int p = 0; p < PersonnesDuTemps(flat); ++p) {
        // Restricted verbs: a third-singular verb gets "..." for every person but 2 up to the
        // imperative, a third-persons verb for all but 2 and 5; in the imperative an impersonal
        // one gets "..." for all. Past flat 18 only person 0 exists, and it is never blocked.
        if ((m_bTroisiemeSingulier && ((p != 2 && flat <= 18) || (flat == 18 && m_bImpersonnel))) ||
            (m_bTroisiemesPersonnes && ((p != 2 && p != 5 && flat <= 18) || (flat == 18 && m_bImpersonnel)))) {
            AjouteElement("...", teNonConjugable, p, 0, 0, 1);
            continue;
        }
        int f = 0;
        // Variant 0 is always built; later variants only when AutreVariante allows them for this
        // sub-group and tense.
        for (; f < kVariantesMax; ++f) {
            // A form known to be "..." or to repeat form 0 would be added
            // and dropped at once: stop as if it had been.
            if (f > 0 && !AutreVariante()) break;
            ConstruitForme(p, f, m_strParticipe);
            if (VerifiePersonne(p)) break;
        }
        // A second participle is built only for verbs of kDeuxParticipes or in the participle
        // tense, starting at the variant index where the first loop stopped.
        if (!m_strParticipe2.IsEmpty() && (m_bDeuxParticipes || flat == 23)) {
            for (; f < kVariantesMax; ++f) {
                ConstruitForme(p, f, m_strParticipe2);
                if (VerifiePersonne(p)) break;
            }
        }
    }

    // Copied from the analysis, so a cached verb still reports its group and flags.
    m_astrInformations.Copy(m_astrInformationsAnalyse);
    m_nInformationSpeciale = m_nGroupe;
    NettoieResultat(options);
    return true;
}

bool CConjugueurEspagnol::AnalyseVerbe()
{
    m_bImpersonnel = EstDansListe(kImpersonnels);
    m_bTroisiemeSingulier = DansListe(kTroisiemeSingulier);
    m_bTroisiemesPersonnes = DansListe(kTroisiemesPersonnes);
    m_bDefectif = EstDansListe(kDefectifs);

    // The stem is the verb without its two-letter ending, the base of the endings and of the
    // participle.
    m_strRadical = SansFin(m_strVerbe, 2);
    const CString fin = m_strVerbe.GetLength() >= 2 ? m_strVerbe.Right(2) : CString();
    if (m_strVerbe.GetLength() >= 2 && EgalSansCasse(fin, "ar")) {
        m_nGroupe = 1;
        m_nSousGroupe = SousGroupeAR();
    } else if (m_strVerbe.GetLength() >= 2 && EgalSansCasse(fin, "er")) {
        m_nGroupe = 2;
        m_nSousGroupe = SousGroupeER();
    } else if (m_strVerbe.GetLength() >= 2 && EgalSansCasse(fin, "ir")) {
        m_nGroupe = 3;
        m_nSousGroupe = SousGroupeIR();
    } else {
        return false;
    }

    // The regular or irregular participle is set first; the second participle comes from the first
    // pair of kSecondsParticipes whose verb matches.
    CalculeParticipe();
    m_strParticipe2.Empty();
    for (const auto& paire : kSecondsParticipes)
        if (EgalSansCasse(m_strVerbe, paire[0])) {
            m_strParticipe2 = paire[1];
            break;
        }
    m_bDeuxParticipes = EstDansListe(kDeuxParticipes);

    m_astrInformationsAnalyse.RemoveAll();
    // 40 bytes hold "Sous-Groupe " and any int.
    char texte[40];
    std::snprintf(texte, sizeof texte, "Groupe %d", m_nGroupe);
    m_astrInformationsAnalyse.Add(texte);
    std::snprintf(texte, sizeof texte, "Sous-Groupe %d", m_nSousGroupe);
    m_astrInformationsAnalyse.Add(texte);
    if (m_bImpersonnel) m_astrInformationsAnalyse.Add("Impersonnel");
    if (m_bDefectif) m_astrInformationsAnalyse.Add("Défectif");
    if (!m_strParticipe2.IsEmpty()) m_astrInformationsAnalyse.Add("2 participes");
    return true;
}

bool CConjugueurEspagnol::AutreVariante() const
{
    if (!m_bTempsSimple) return false;
    // The key is group times 100 plus sub-group: -er sub-group 46 gives 246, -ir sub-group 31
    // gives 331.
    switch (m_nGroupe * 100 + m_nSousGroupe) {
    case 246: case 253: case 257: case 271: case 331: case 348: return true;
    default: return false;
    }
}

void CConjugueurEspagnol::CalculeParticipe()
{
    const CString& r = m_strRadical;
    // Starts from the regular ending of flat 23 ("ado" or "ido"); the sub-group cases and then the
    // stem tests below overwrite it.
    m_strParticipe = r + TerminaisonReguliere(m_nGroupe, 23, 0);
    switch (m_nSousGroupe) {
    // These sub-groups take the accented ending "ído" on the whole stem.
    case 16: case 20: case 28: case 41: case 53: case 55: case 57: case 65:
        m_strParticipe = r + "ído";
        break;
    case 22: case 50:
        // A stem ending "contradec" gets "ido"; "bendec" and "maldec" keep the regular one; any
        // other loses two letters, as "dec" to "dicho".
        if (FinitPar(r, "contradec")) m_strParticipe = r + "ido";
        else if (!FinitPar(r, "bendec") && !FinitPar(r, "maldec")) m_strParticipe = SansFin(r, 2) + "icho";
        break;
    case 34: case 60: m_strParticipe = SansFin(r, 2) + "echo"; break;
    case 36: m_strParticipe = r + "ido"; break;
    case 48: m_strParticipe = SansFin(r, 3) + "odrido"; break;
    // A stem such as "pon" gives "p" plus "uesto", "puesto".
    case 49: m_strParticipe = SansFin(r, 2) + "uesto"; break;
    case 69: m_strParticipe = r + "isto"; break;
    // The last "o" becomes "ue", then one letter goes: "volv" to "vuelv" to "vuelto".
    case 70: m_strParticipe = SansFin(RemplaceDernier(r, 'o', "ue"), 1) + "to"; break;
    default: break;
    }
    // Only in sub-group 0: "abr" gives "abierto", "escrib" gives "escrito"; the capitals match
    // because FinitPar ignores case.
    if (m_nSousGroupe == 0 && m_nGroupe == 3) {
        if (FinitPar(r, "ABR") || FinitPar(r, "CUBR")) {
            m_strParticipe = SansFin(r, 1) + "ierto";
            return;
        }
        if (FinitPar(r, "SCRIB")) {
            m_strParticipe = SansFin(r, 1) + "to";
            return;
        }
    }
    if (m_nSousGroupe == 0 && m_nGroupe == 2 && Est(r, "ROMP")) {
        m_strParticipe = SansFin(r, 2) + "to";
        return;
    }
    // Holds whatever the sub-group: an -ir stem ending "mor" gives "muerto", "licuefac" gives
    // "licuefacto".
    if (m_nGroupe == 3 && FinitPar(r, "MOR")) m_strParticipe = SansFin(r, 2) + "uerto";
    else if (FinitPar(r, "LICUEFAC") || FinitPar(r, "LIQUEFAC") || FinitPar(r, "TUMEFAC") || FinitPar(r, "RAREFAC"))
        m_strParticipe = r + "to";
}

void CConjugueurEspagnol::PrepareFormeReguliere(int personne)
{
    m_strRadicalTravail = m_strRadical;
    // Persons 3 and 4 are nosotros and vosotros.
    m_bNousVous = personne == 3 || personne == 4;
    m_strTerminaison = TerminaisonReguliere(m_nGroupe, m_nIndexTemps, personne);
}

void CConjugueurEspagnol::ConstruitForme(int personne, int forme, const CString& participe)
{
    // The imperative has no first person.
    if (m_nIndexTemps == 18 && personne == 0) {
        AjouteElement("...", teNonConjugable, 0, forme, 0, 1);
        return;
    }
    PrepareFormeReguliere(personne);
    if (m_bTempsSimple) {
        if (m_nGroupe == 1) IrregulariteAR(personne, forme);
        else if (m_nGroupe == 2) IrregulariteER(personne, forme);
        else IrregulariteIR(personne, forme);
    } else {
        ConstruitTempsCompose(personne, forme, participe);
    }
    // The defective test comes after the form is built, so a tense it blocks gets "..." and no
    // pronouns.
    if (m_bDefectif && TempsDefectif(personne, forme)) return;
    AjoutePronoms(personne, forme, participe);
}

bool CConjugueurEspagnol::TempsDefectif(int personne, int forme)
{
    // Only sub-group 63 is defective here; it keeps present, imperfect and preterite indicative,
    // the three first subjunctive tenses and the simple infinitive.
    if (m_nSousGroupe != 63) return false;
    switch (m_nIndexTemps) {
    case 0: case 1: case 2: case 10: case 11: case 12: case 19: return false;
    default: break;
    }
    PasDeForme();
    AjouteElement("...", teNonConjugable, personne, forme, 0, 1);
    return true;
}

void CConjugueurEspagnol::ConstruitTempsCompose(int personne, int forme, const CString& participe)
{
    m_strRadicalTravail.Empty();
    m_strTerminaison.Empty();
    const int flat = m_nIndexTemps;
    CString auxiliaire;
    // haber takes the matching simple tense: indicative 5-9 map to 0-4 and subjunctive 14-17 to
    // 10-13, so flat 15 uses haber in flat 11.
    if (flat >= 5 && flat <= 9) auxiliaire = TerminaisonHaber(flat - 5, personne);
    else if (flat >= 14 && flat <= 17) auxiliaire = TerminaisonHaber(flat - 4, personne);
    else if (flat == 20) auxiliaire = m_bPronominal ? "haberse" : "haber";
    else if (flat == 22) auxiliaire = m_bPronominal ? RemplaceDernier("habiendo", 'e', "é") + "se" : CString("habiendo");
    if (!auxiliaire.IsEmpty()) AjouteElementFin(auxiliaire, teAuxiliaire, personne, forme, 1);
    if (!participe.IsEmpty()) AjouteElementFin(participe, teFormeFlechie, personne, forme, 1);
}

void CConjugueurEspagnol::AjoutePronoms(int personne, int forme, const CString& participe)
{
    (void)participe;
    // Empty in compound tenses, since ConstruitTempsCompose cleared stem and ending: only pronouns
    // are added there.
    const CString texte = m_strRadicalTravail + m_strTerminaison;
    const int flat = m_nIndexTemps;
    if (texte.Find("...") >= 0) {
        AjouteElementDebut("...", teNonConjugable, personne, forme, 0);
        return;
    }
    // The participle was already added by ConstruitTempsCompose.
    if (flat == 23) return;
    // Restricted verbs get the bare form, with no subject pronoun.
    if (flat <= 18 && (m_bTroisiemeSingulier || m_bTroisiemesPersonnes)) {
        if (!texte.IsEmpty()) AjouteElementFin(texte, teFormeFlechie, personne, forme, 1);
        return;
    }
    const CString pronom = flat <= 18 ? CString(kPronoms[personne]) : CString();
    if (!m_bPronominal) {
        if (flat <= 17) {
            AjouteElementDebut(pronom, tePronomPersonnel, personne, forme, 1);
            if (!texte.IsEmpty()) AjouteElementFin(texte, teFormeFlechie, personne, forme, 1);
        } else if (flat == 18) {
            if (!texte.IsEmpty()) AjouteElementFin(texte, teFormeFlechie, personne, forme, 1);
            // The non-reflexive imperative puts the pronoun after the form in brackets: "lava
            // (tú)".
            AjouteElementFin("(", teAutre, personne, forme, 0);
            AjouteElementFin(pronom, tePronomPersonnel, personne, forme, 0);
            AjouteElementFin(")", teAutre, personne, forme, 1);
        } else if (!texte.IsEmpty()) {
            AjouteElementFin(texte, teFormeFlechie, personne, forme, 1);
        }
        return;
    }
    if (flat == 18) {
        ImperatifPronominal(personne, forme);
    } else if (flat == 19) {
        // The reflexive infinitive takes "se" as a suffix: "lavar" gives "lavarse".
        if (!texte.IsEmpty()) AjouteElementFin(texte + "se", teFormeFlechie, personne, forme, 1);
    } else if (flat == 21) {
        if (!texte.IsEmpty()) {
            // The last "a" (group 1) or "e" is accented before "se": "lavando" gives "lavándose",
            // "comiendo" gives "comiéndose".
            const CString accentue =
                m_nGroupe == 1 ? RemplaceDernier(texte, 'a', "á") : RemplaceDernier(texte, 'e', "é");
            AjouteElementFin(accentue + "se", teFormeFlechie, personne, forme, 1);
        }
    } else if (flat != 20 && flat != 22) {
        if (!texte.IsEmpty()) AjouteElementDebut(texte, teFormeFlechie, personne, forme, 1);
        AjouteElementDebut(kReflechis[personne], tePronomReflechi, personne, forme, 1);
        AjouteElementDebut(pronom, tePronomPersonnel, personne, forme, 1);
    }
}

// Keeps k letters at the end of h and accents the last vowel before them, then appends the
// reflexive pronoun. For "lavar", tú: h = "lava", k = 1, "lav" gives "láv", and the result is
// "lávate"; nosotros: "lavemos", k = 2, "lavém" plus "os" less its last letter gives "lavémonos".
void CConjugueurEspagnol::ImperatifPronominal(int personne, int forme)
{
    CString h = m_strRadicalTravail + m_strTerminaison;
    const CString& s = m_strRadicalTravail;
    int k = personne >= 3 ? 2 : 1;
    // A stem ending in "u" keeps one more letter at the end, outside the accent search.
    if ((m_nSousGroupe == 0 || m_nSousGroupe >= 72) && !s.IsEmpty() && MinusculeAZ(s[s.GetLength() - 1]) == 'u') ++k;
    // A stem ending in "i" keeps one more letter too, unless it ends in "rí" or "ví".
    if ((personne == 1 || personne == 2 || personne == 5) && !s.IsEmpty() &&
        EgalSansCasse(s.Right(1), "i")) {
        const CString deux = s.GetLength() >= 2 ? s.Right(2) : CString();
        const bool riVi = deux.GetLength() == 2 && deux[1] == "í"[0] &&
                          (MinusculeAZ(deux[0]) == 'r' || MinusculeAZ(deux[0]) == 'v');
        if (!riVi) ++k;
    }
    if (personne == 4 && m_nGroupe == 3 &&
        (DansListe(kImperatifVosotros) || EgalSansCasse(m_strVerbe, "evadir")))
        --k;
    if ((personne == 2 || personne == 5) && m_nGroupe == 2 &&
        (EgalSansCasse(m_strRadical, "ca") || EgalSansCasse(m_strRadical, "tra") ||
         EgalSansCasse(m_strRadical, "distra")))
        k += 2;
    if (m_nGroupe == 1 && EgalSansCasse(m_strRadical, "afeit") &&
        (personne == 1 || personne == 2 || personne == 4 || personne == 5))
        k += 2;
    if (m_nGroupe == 3 && EgalSansCasse(m_strRadical, "distingu") && personne == 4) --k;
    if (m_nGroupe == 3 && EgalSansCasse(m_strRadical, "sal") && personne == 1) ++k;
    // Clamped so Left and Right below stay within h.
    if (k < 0) k = 0;
    if (k > h.GetLength()) k = h.GetLength();

    CString i = h.Left(h.GetLength() - k);
    // Vosotros of -ar and -er keeps its stress: "lavad" gives "lavaos" with no accent.
    if (!(personne == 4 && (m_nGroupe == 1 || m_nGroupe == 2))) {
        static const char* const kVoyelles[] = {"a", "e", "i", "o"};
        static const char* const kAccentuees[] = {"á", "é", "í", "ó"};
        for (int j = i.GetLength() - 1; j >= 0; --j) {
            const char c = i[j];
            const CString lettre(c);
            int v = -1;
            for (int n = 0; n < 4; ++n)
                if (EgalSansCasse(lettre, kVoyelles[n])) v = n;
            if (v >= 0) {
                if (MinusculeAZ(c) == kVoyelles[v][0]) i.SetAt(j, kAccentuees[v][0]);
                break;
            }
            if (EgalSansCasse(lettre, "u")) {
                if (MinusculeAZ(c) != 'u') break;  // already accented
                const bool apresG = j > 0 && MinusculeAZ(i[j - 1]) == 'g';
                bool voyelleSuit = false;
                if (j + 1 < h.GetLength()) {
                    const CString suivante(h[j + 1]);
                    for (const char* w : {"a", "e", "i", "o", "u"}) voyelleSuit |= EgalSansCasse(suivante, w);
                }
                // A "u" after "g" and before a vowel is skipped and the search goes on leftwards.
                if (apresG && voyelleSuit) continue;
                i.SetAt(j, "ú"[0]);
                break;
            }
        }
    }
    h = i + h.Right(k);
    // Nosotros and vosotros lose their last letter before the pronoun: "-mos" with "nos", "-d"
    // with "os".
    if ((personne == 3 || personne == 4) && h != "..." && !h.IsEmpty()) h = h.Left(h.GetLength() - 1);
    // Whole-form exceptions, applied after the general rule so they replace its result.
    if (EgalSansCasse(m_strVerbe, "ir") && personne == 4) h = "id";
    if (EgalSansCasse(m_strVerbe, "hacer") && personne == 1) h = "haz";
    if (EgalSansCasse(m_strVerbe, "desdedir") && personne == 1) h = "desdi";
    AjouteElementDebut(h + kReflechis[personne], teFormeFlechie, personne, forme, 1);
    AjouteElementFin("(", teAutre, personne, forme, 0);
    AjouteElementFin(kPronoms[personne], tePronomPersonnel, personne, forme, 0);
    AjouteElementFin(")", teAutre, personne, forme, 1);
}
