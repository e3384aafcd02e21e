// Sub-group chains and the simple-tense rules of the Spanish engine.
#include "CConjugueurEspagnol.h"
#include "EspagnolListes.h"

namespace {

// Fixed forms by flat tense (0-4, 10-13, 18, 19, 21, 23) and person.
struct Formes {
    // Flat tense index that Cherche compares against.
    int indexTemps;
    // One slot per person, 0 to 5. Entries that list a single form (tenses 19, 21, 23) leave slots
    // 1 to 5 as null pointers, and Cherche turns those into an empty CString.
    const char* formes[6];
};

const Formes kHaber[] = {
    {0, {"he", "has", "ha", "hemos", "habéis", "han"}},
    {1, {"había", "habías", "había", "habíamos", "habíais", "habían"}},
    {2, {"hube", "hubiste", "hubo", "hubimos", "hubisteis", "hubieron"}},
    {3, {"habré", "habrás", "habrá", "habremos", "habréis", "habrán"}},
    {4, {"habría", "habrías", "habría", "habríamos", "habríais", "habrían"}},
    {10, {"haya", "hayas", "haya", "hayamos", "hayáis", "hayan"}},
    {11, {"hubiera", "hubieras", "hubiera", "hubiéramos", "hubierais", "hubieran"}},
    {12, {"hubiese", "hubieses", "hubiese", "hubiésemos", "hubieseis", "hubiesen"}},
    {13, {"hubiere", "hubieres", "hubiere", "hubiéremos", "hubiereis", "hubieren"}},
    {18, {"", "he", "haya", "hayamos", "habed", "hayan"}},
    {19, {"haber"}}, {21, {"habiendo"}}, {23, {"habido"}}};

const Formes kEstar[] = {
    {0, {"estoy", "estás", "está", "estamos", "estáis", "están"}},
    {1, {"estaba", "estabas", "estaba", "estábamos", "estabais", "estaban"}},
    {2, {"estuve", "estuviste", "estuvo", "estuvimos", "estuvisteis", "estuvieron"}},
    {3, {"estaré", "estarás", "estará", "estaremos", "estaréis", "estarán"}},
    {4, {"estaría", "estarías", "estaría", "estaríamos", "estaríais", "estarían"}},
    {10, {"esté", "estés", "esté", "estemos", "estéis", "estén"}},
    {11, {"estuviera", "estuvieras", "estuviera", "estuviéramos", "estuvierais", "estuvieran"}},
    {12, {"estuviese", "estuvieses", "estuviese", "estuviésemos", "estuvieseis", "estuviesen"}},
    {13, {"estuviere", "estuvieres", "estuviere", "estuviéremos", "estuviereis", "estuvieren"}},
    {18, {"", "está", "esté", "estemos", "estad", "estén"}},
    {19, {"estar"}}, {21, {"estando"}}, {23, {"estado"}}};

const Formes kSer[] = {
    {0, {"soy", "eres", "es", "somos", "sois", "son"}},
    {1, {"era", "eras", "era", "éramos", "erais", "eran"}},
    {2, {"fui", "fuiste", "fue", "fuimos", "fuisteis", "fueron"}},
    {3, {"seré", "serás", "será", "seremos", "seréis", "serán"}},
    {4, {"sería", "serías", "sería", "seríamos", "seríais", "serían"}},
    {10, {"sea", "seas", "sea", "seamos", "seáis", "sean"}},
    {11, {"fuera", "fueras", "fuera", "fuéramos", "fuerais", "fueran"}},
    {12, {"fuese", "fueses", "fuese", "fuésemos", "fueseis", "fuesen"}},
    {13, {"fuere", "fueres", "fuere", "fuéremos", "fuereis", "fueren"}},
    {18, {"", "sé", "sea", "seamos", "sed", "sean"}},
    {19, {"ser"}}, {21, {"siendo"}}, {23, {"sido"}}};

const Formes kTener[] = {
    {0, {"tengo", "tienes", "tiene", "tenemos", "tenéis", "tienen"}},
    {1, {"tenía", "tenías", "tenía", "teníamos", "teníais", "tenían"}},
    {2, {"tuve", "tuviste", "tuvo", "tuvimos", "tuvisteis", "tuvieron"}},
    {3, {"tendré", "tendrás", "tendrá", "tendremos", "tendréis", "tendrán"}},
    {4, {"tendría", "tendrías", "tendría", "tendríamos", "tendríais", "tendrían"}},
    {10, {"tenga", "tengas", "tenga", "tengamos", "tengáis", "tengan"}},
    {11, {"tuviera", "tuvieras", "tuviera", "tuviéramos", "tuvierais", "tuvieran"}},
    {12, {"tuviese", "tuvieses", "tuviese", "tuviésemos", "tuvieseis", "tuviesen"}},
    {13, {"tuviere", "tuvieres", "tuviere", "tuviéremos", "tuviereis", "tuvieren"}},
    {18, {"", "ten", "tenga", "tengamos", "tened", "tengan"}},
    {19, {"tener"}}, {21, {"teniendo"}}, {23, {"tenido"}}};

// Scans the table in order and returns the slot of the first entry whose indexTemps matches. It
// returns an empty CString for a person outside 0 to 5, a tense with no entry, or a null slot. For
// example, Cherche(kSer, 19, 2) finds {19, {"ser"}}, but slot 2 is null, so the result is empty;
// callers therefore pass person 0 for tenses above 18.
template <int N>
CString Cherche(const Formes (&table)[N], int indexTemps, int personne)
{
    // Guards the fixed-size formes array against out-of-range indexes.
    if (personne < 0 || personne > 5) return CString();
    for (const Formes& f : table)
        if (f.indexTemps == indexTemps) return f.formes[personne] ? CString(f.formes[personne]) : CString();
    return CString();
}

// Preterite endings.
const char* const kP1[] = {"e", "iste", "o", "imos", "isteis", "ieron"};
// Same as kP1 except the third plural, "eron", which follows stems ending in j (dijeron,
// trajeron).
const char* const kP2[] = {"e", "iste", "o", "imos", "isteis", "eron"};
// Unaccented first and third singular with an io third person, as in di/dio, vi/vio and fui.
const char* const kP3[] = {"i", "iste", "io", "imos", "isteis", "ieron"};
// Accented i, with y in both third persons, as in leí/leyó/leyeron.
const char* const kP4[] = {"í", "íste", "yó", "ímos", "ísteis", "yeron"};

}  // namespace

// Whole haber forms, looked up by tense and person; the result is used as the stem with an empty
// ending.
CString TerminaisonHaber(int indexTemps, int personne) { return Cherche(kHaber, indexTemps, personne); }
CString FormeEstar(int indexTemps, int personne) { return Cherche(kEstar, indexTemps, personne); }
CString FormeSer(int indexTemps, int personne) { return Cherche(kSer, indexTemps, personne); }
CString FormeTener(int indexTemps, int personne) { return Cherche(kTener, indexTemps, personne); }

// Sub-group chains.

namespace {

// Added beside the lists: verbs they miss, conjugated like their models
// (compounds of listed verbs; stressed i and u, RAE's models enviar, actuar,
// aunar).
const char* const kComme30[] = {"dedolar", "discordar", "redescontar", "reencontrar", "rencontrar"};
// Verbs returned as subgroup 45 even when they are missing from kListeC.
const char* const kComme45[] = {"ablentar", "acrecentar", "asentar", "despernar", "empedrar", "travesar"};
const char* const kComme29[] = {"encomenzar"};
// Stressed-u verbs given 75, the same treatment IrregulariteAR applies to 72.
const char* const kComme75[] = {"ahusar", "rehurtar", "reuntar", "sahumar"};
// Stressed-i verbs given 84; any verb ending in grafiar joins them in SousGroupeAR.
const char* const kComme84[] = {"acuantiar", "adiar", "almadiar", "arriar", "cariar", "estriar", "rociar", "rujiar"};

}  // namespace

// Maps the current -ar infinitive to a subgroup number by a chain of tests where the first match
// wins, so order is meaningful: lists come before endings, and exclusions come before the endings
// they shadow. A return of 0 means regular, and IrregulariteAR then applies only the c/g/gu/z
// spelling changes.
int CConjugueurEspagnol::SousGroupeAR()
{
    // Bound by reference to the infinitive that every test below inspects.
    const CString& v = m_strVerbe;
    // The lists are checked before any ending rule so that a listed verb keeps its list's
    // subgroup, whatever its ending.
    if (DansListe(kListeB)) return 30;
    if (DansListe(kListeC)) return 45;
    if (DansListe(kComme30)) return 30;
    if (DansListe(kComme45)) return 45;
    if (DansListe(kComme29)) return 29;
    if (DansListe(kComme75)) return 75;
    if (DansListe(kComme84) || FinitPar(v, "grafiar")) return 84;
    // Endings that name a model only in it and its compounds: berrar is
    // not errar, orzar and alforzar not forzar.
    if (FinitPar(v, "errar") && !Est(v, "errar")) return 0;
    // forzar and verbs ending in esforzar, reforzar or almorzar pass this test and reach the later
    // orzar rule, which returns 33.
    if (FinitPar(v, "orzar") && !Est(v, "forzar") && !FinitPar(v, "esforzar") && !FinitPar(v, "reforzar") &&
        !FinitPar(v, "almorzar"))
        return 0;
    // -uar after a letter other than c or g stresses its u (gradúo).
    if (FinitPar(v, "uar") && !FinitPar(v, "cuar") && !FinitPar(v, "guar") && !DansListe(kListeI)) return 72;
    // estar is conjugated entirely from kEstar.
    if (Est(v, "estar")) return 2;
    if (FinitPar(v, "agorar")) return 10;
    // Only andar itself and verbs ending in desandar, so other verbs ending in andar (for example
    // mandar) stay regular.
    if (Est(v, "andar") || FinitPar(v, "desandar")) return 11;
    if (FinitPar(v, "vergonzar")) return 13;
    // olgar is matched as an ending, but rogar and alongar only as whole words.
    if (Est(v, "alongar") || FinitPar(v, "olgar") || Est(v, "rogar")) return 18;
    if (Est(v, "dar") || FinitPar(v, "sobredar")) return 21;
    if (Est(v, "desosar")) return 24;
    // Reached only after the exclusions above, so kListeN verbs that also end in errar or orzar
    // are not caught here.
    if (DansListe(kListeN)) return 29;
    // Only errar itself can get here, because every other -errar verb already returned 0.
    if (FinitPar(v, "errar")) return 32;
    if (FinitPar(v, "orzar")) return 33;
    if (Est(v, "jugar")) return 37;
    if (DansListe(kListeF)) return 54;
    if (DansListe(kListeL)) return 66;
    // Same subgroup as the -uar rule above.
    if (DansListe(kListeG)) return 72;
    if (DansListe(kListeH)) return 74;
    // kListeI verbs were kept out of the -uar rule and land here instead; IrregulariteAR treats 72
    // and 75 identically.
    if (DansListe(kListeI)) return 75;
    if (DansListe(kListeJ)) return 84;
    if (FinitPar(v, "ahincar")) return 73;
    if (FinitPar(v, "cabrahigar")) return 77;
    if (FinitPar(v, "aizar") || FinitPar(v, "eizar")) return 83;
    // Regular: no list or ending matched.
    return 0;
}

// Maps an -er infinitive to its subgroup. As with -ar, the first match wins and longer endings sit
// before the shorter ones that contain them: conocer before ocer, soler before oler,
// placer/facer/yacer before acer, traer before raer. For example, complacer returns 46, satisfacer
// 60, nacer 40, and deshacer 34.
int CConjugueurEspagnol::SousGroupeER()
{
    const CString& v = m_strVerbe;
    if (DansListe(kListeM)) return 23;
    if (DansListe(kListeK)) return 85;
    if (Est(v, "ser")) return 1;
    if (Est(v, "haber")) return 3;
    // Also catches compounds such as detener; case 4 keeps everything before the last five letters
    // as a prefix.
    if (FinitPar(v, "tener")) return 4;
    if (FinitPar(v, "caber")) return 15;
    if (FinitPar(v, "caer")) return 16;
    if (FinitPar(v, "conocer")) return 19;
    // Reached by torcer- and cocer-type verbs; conocer verbs already returned 19.
    if (FinitPar(v, "orcer") || FinitPar(v, "ocer")) return 17;
    if (FinitPar(v, "eer")) return 20;
    if (FinitPar(v, "hacer") || FinitPar(v, "lagrimacer") || FinitPar(v, "tumefacer")) return 34;
    // Exact oler only; verbs ending in soler got 63 and other -oler verbs fall to 39.
    if (Est(v, "oler")) return 42;
    if (FinitPar(v, "poder")) return 47;
    if (FinitPar(v, "soler")) return 63;
    if (FinitPar(v, "over") || FinitPar(v, "order") || FinitPar(v, "oler") ||
        (FinitPar(v, "oder") && !FinitPar(v, "joder")))  // joder is regular
        return 39;
    if (FinitPar(v, "placer")) return 46;
    if (FinitPar(v, "facer")) return 60;
    if (FinitPar(v, "yacer")) return 71;
    // Every -acer verb not caught by hacer, placer, facer or yacer.
    if (FinitPar(v, "acer")) return 40;
    if (FinitPar(v, "poner") || FinitPar(v, "exoner")) return 49;
    if (FinitPar(v, "querer")) return 52;
    if (FinitPar(v, "traer")) return 65;
    if (FinitPar(v, "raer")) return 53;
    if (FinitPar(v, "roer")) return 57;
    if (FinitPar(v, "saber")) return 58;
    if (FinitPar(v, "ller") || FinitExactementPar(v, "ñer")) return 64;
    if (FinitPar(v, "valer") || FinitPar(v, "caler")) return 67;
    if (FinitPar(v, "olver")) return 70;
    // Checked after every ending rule, so an ending match wins over membership in kListeO.
    if (DansListe(kListeO)) return 69;
    // The broad -ecer ending comes last, after all the specific -er endings.
    if (FinitPar(v, "ecer") || FinitPar(v, "ercer")) return 43;
    return 0;
}

// Maps an -ir infinitive to its subgroup by first match. For example: eñir (56) is tested before
// ñir (14); seguir (61) only after erguir (31); guir and quir are kept out of the huir-type rule
// (35); predecir skips 22 because of its pre prefix and reaches 50.
int CConjugueurEspagnol::SousGroupeIR()
{
    const CString& v = m_strVerbe;
    if (DansListe(kListeA)) return 8;
    if (DansListe(kListeD)) return 44;
    if (DansListe(kListeE)) return 62;
    // Verbs ending in quirir are caught before any other ending test.
    if (FinitPar(v, "quirir")) return 9;
    if (FinitPar(v, "asir")) return 12;
    if (FinitExactementPar(v, "eñir")) return 56;
    if (FinitPar(v, "llir") || FinitExactementPar(v, "ñir")) return 14;
    // redecir matches here through edecir, but verbs starting with pre fall through to the plain
    // decir rule (50).
    if ((FinitPar(v, "edecir") || Est(v, "decir")) && !CommencePar(v, "pre")) return 22;
    if (FinitPar(v, "ernir") || FinitPar(v, "endir")) return 25;
    if (FinitPar(v, "orcir") || FinitPar(v, "ormir") || FinitPar(v, "orir")) return 26;
    if (FinitPar(v, "egir")) return 27;
    if (FinitExactementPar(v, "aír")) return 28;
    if (FinitPar(v, "erguir")) return 31;
    if (FinitPar(v, "seguir")) return 61;
    // The u must be a vowel of its own, so stems ending in gu or qu are excluded.
    if (FinitPar(v, "uir") && !FinitPar(v, "guir") && !FinitPar(v, "quir")) return 35;
    // The exact verb ir; RegleIr rebuilds every form of it from scratch.
    if (Est(v, "ir")) return 36;
    if (FinitPar(v, "lucir")) return 38;
    if (FinitExactementPar(v, "oír")) return 41;
    if (FinitPar(v, "podrir") || FinitPar(v, "pudrir")) return 48;
    if (FinitPar(v, "decir")) return 50;
    if (FinitPar(v, "ducir")) return 51;
    if (FinitExactementPar(v, "eír")) return 55;
    if (FinitPar(v, "salir")) return 59;
    if (FinitPar(v, "venir")) return 68;
    if (FinitPar(v, "ohibir")) return 87;
    // Exact rehundir only; any verb ending in reunir also counts.
    if (FinitPar(v, "reunir") || Est(v, "rehundir")) return 88;  // rehúndo, added beside the chain
    return 0;
}

// Rules. S is m_strRadicalTravail, T m_strTerminaison, t the flat tense, p
// the person.

void CConjugueurEspagnol::PasDeForme()
{
    // Marks a slot as having no form: the stem becomes three dots and the ending is cleared.
    // Defective verbs and variant numbers that do not apply end here.
    m_strRadicalTravail = "...";
    m_strTerminaison.Empty();
}

// Keeps the stem's consonant sound before an ending that starts with e. Traces: sac+e gives saque,
// pag+e gives pague, averigu+e gives averigüe, cruz+e gives cruce. A stem ending in gu does not
// end in g, so the g and gu tests never overlap.
void CConjugueurEspagnol::OrthographeAR()
{
    CString& s = m_strRadicalTravail;
    const CString& t = m_strTerminaison;
    // Other endings need no change, so the stem is left as it is.
    if (!CommencePar(t, "e")) return;
    if (FinitPar(s, "c")) s = SansFin(s, 1) + "qu";
    else if (FinitPar(s, "g")) s += "u";
    else if (FinitPar(s, "gu")) s = SansFin(s, 1) + "ü";
    else if (FinitPar(s, "z")) s = SansFin(s, 1) + "c";
}

// The -er/-ir mirror of OrthographeAR, applied before endings that start with a or o. Traces:
// venc+o gives venzo, cog+o gives cojo, distingu+o gives distingo, delinqu+o gives delinco.
void CConjugueurEspagnol::OrthographeERIR()
{
    CString& s = m_strRadicalTravail;
    const CString& t = m_strTerminaison;
    if (!CommencePar(t, "a") && !CommencePar(t, "o")) return;
    if (FinitPar(s, "c")) s = SansFin(s, 1) + "z";
    else if (FinitPar(s, "g")) s = SansFin(s, 1) + "j";
    else if (FinitPar(s, "gu")) s = SansFin(s, 1);
    else if (FinitPar(s, "qu")) s = SansFin(s, 2) + "c";
}

namespace {

// Position classes of a flat tense t and person p.
struct Position {
    // Flat tense, numbered as in the form tables: 0 present, 1 imperfect, 2 preterite, 3 future, 4
    // conditional, 10 present subjunctive, 11 to 13 the other subjunctives, 18 imperative, 19
    // infinitive, 21 gerund.
    int t;
    int p;
    bool nv;  // nosotros or vosotros
    // Slots where the stem carries the stress: present, present subjunctive and imperative, except
    // nosotros and vosotros. Verbs that diphthongize or add an accent change the stem only here.
    bool Boot() const { return (t == 0 || t == 10 || t == 18) && !nv; }
    // Slots built on the yo stem: present yo, every present subjunctive person, and imperative
    // persons 2, 3 and 5, which reuse subjunctive forms.
    bool YoSubj() const { return (t == 0 && p == 0) || t == 10 || (t == 18 && (p == 2 || p == 3 || p == 5)); }
    // Slots where an -ar ending starts with e or é: the present subjunctive, preterite yo, and the
    // subjunctive-based imperative persons.
    bool EFin() const { return t == 10 || (t == 2 && p == 0) || (t == 18 && (p == 2 || p == 3 || p == 5)); }
    // Every present person but nosotros and vosotros, the whole present subjunctive, and every
    // imperative person but vosotros (the subjunctive-based nosotros included).
    bool IPos() const { return (t == 0 && p != 3 && p != 4) || t == 10 || (t == 18 && p != 4); }
    bool TroisiemePasse() const { return t == 2 && (p == 2 || p == 5); }
    // Tenses 11 to 13, which share the preterite's third-person stem.
    bool SubjImparfait() const { return t >= 11 && t <= 13; }
    bool Futur() const { return t == 3 || t == 4; }
    bool Gerondif() const { return t == 21; }
};

}  // namespace

// Applies the -ar subgroup rule to the stem and ending already in place for person p. -ar verbs
// have no variant forms, so any variant above 0 yields PasDeForme. Rules only rewrite s and t, and
// the c/g/z spelling pass runs afterwards for the groups listed at the end.
void CConjugueurEspagnol::IrregulariteAR(int p, int variante)
{
    if (variante > 0) {
        PasDeForme();
        return;
    }
    CString& s = m_strRadicalTravail;
    CString& t = m_strTerminaison;
    // Built once so that every case below reads the same tense, person and nosotros/vosotros flag.
    const Position x{m_nIndexTemps, p, m_bNousVous != 0};
    switch (m_nSousGroupe) {
    case 2:
        // The kEstar entries for tenses 19, 21 and 23 fill only slot 0, hence person 0 above 18.
        // The whole form is placed in the stem.
        s = FormeEstar(x.t, x.t <= 18 ? p : 0);
        t.Empty();
        break;
    case 10:
        // agor loses its last two letters and gains üer, giving agüero.
        if (x.Boot()) s = SansFin(s, 2) + "üer";
        break;
    case 11:
        if (x.t == 2) {
            // and+uv with the strong ending gives anduve and anduvo.
            s += "uv";
            t = kP1[p];
        }
        if (x.SubjImparfait()) {
            s += "uv";
            // Swaps the -ar ending's leading vowel for ie, as in anduviera; nosotros takes the
            // accented ié.
            t = (p == 3 ? "ié" : "ie") + SansDebut(t, 1);
        }
        break;
    case 13:
        // avergonz drops its last three letters and gains üenz, giving avergüenzo.
        if ((x.t == 0 || x.t == 18) && !x.nv) s = SansFin(s, 3) + "üenz";
        if (x.t == 10 && !x.nv) s = SansFin(s, 3) + "üenc";
        // Only preterite yo swaps z for c (avergoncé); other forms before e are handled by the
        // next test.
        if (x.t == 2 && p == 0) s = SansFin(s, 1) + "c";
        if (FinitPar(s, "z") && CommencePar(t, "e")) s = SansFin(s, 1) + "c";
        break;
    case 18:
        // rog becomes rueg, and EFin then adds u, giving ruegue.
        if (x.Boot()) s = RemplaceDernier(s, 'o', "ue");
        if (x.EFin()) s += "u";
        break;
    case 21:
        // The d stem takes dé for yo and usted in subjunctive and imperative, dais and deis for
        // vosotros, doy through the added y, and di/dio from kP3.
        if ((x.t == 10 || x.t == 18) && (p == 0 || p == 2)) t = "é";
        if (x.t == 0 && p == 4) t = "ais";
        if (x.t == 10 && p == 4) t = "eis";
        if (x.t == 0 && p == 0) t += "y";
        if (x.t == 2) t = kP3[p];
        if (x.SubjImparfait()) {
            // dar uses -er endings in the subjunctive imperfect: a leading a becomes ie (diera),
            // and a leading á becomes ié.
            if (!t.IsEmpty() && t[0] == 'a') t = "ie" + SansDebut(t, 1);
            else if (!t.IsEmpty() && t[0] == "á"[0]) t = "ié" + SansDebut(t, 1);
        }
        break;
    case 24:
        // The h goes in front of the diphthong: desos becomes deshues.
        if (x.Boot()) s = RemplaceDernier(s, 'o', "hue");
        break;
    case 29:
    case 33:
        // Group 29 turns e into ie and group 33 turns o into ue; both then replace the stem's last
        // letter with c where the ending starts with e, as in comience and fuerce.
        if (x.Boot()) s = RemplaceDernier(s, m_nSousGroupe == 29 ? 'e' : 'o', m_nSousGroupe == 29 ? "ie" : "ue");
        if (x.EFin()) s = SansFin(s, 1) + "c";
        break;
    case 30:
        if (x.Boot()) {
            const int o = s.ReverseFind('o');
            s = RemplaceDernier(s, 'o', o > 0 && s[o - 1] == 'g' ? "üe" : "ue");  // degüello
        }
        break;
    case 32:
        // errar becomes yerr (yerro), with the y added at the front of the stem.
        if (x.Boot()) s = "y" + s;
        break;
    case 37:
        // jug drops its g and gains eg, giving jueg (juego); the u added before e gives juegue.
        if (x.Boot()) s = SansFin(s, 1) + "eg";
        if (CommencePar(t, "e")) s += "u";
        break;
    case 45:
        if (x.Boot()) s = RemplaceDernier(s, 'e', "ie");
        break;
    case 54:
        if (x.Boot()) s = RemplaceDernier(s, 'e', "ie");
        if (x.EFin()) s += "u";
        break;
    case 66:
        if (x.Boot()) s = RemplaceDernier(s, 'o', "ue");
        if (x.EFin()) {
            // A stem ending in c becomes qu before e; otherwise u is added, which suits a g stem.
            if (FinitPar(s, "c") && CommencePar(t, "e")) s = SansFin(s, 1) + "qu";
            else s += "u";
        }
        break;
    case 72:
    case 75:
        // Only the last u gets the accent: gradu becomes gradú (gradúo).
        if (x.Boot()) s = RemplaceDernier(s, 'u', "ú");
        break;
    case 73:
    case 74:
    case 77:
    case 83:
    case 84:
        // The last i gets the accent, as in ahínco.
        if (x.Boot()) s = RemplaceDernier(s, 'i', "í");
        break;
    default:
        break;
    }
    // The lists' -gar verbs take gu before e too (resuelgue, desniegue).
    if (m_nSousGroupe == 0 || m_nSousGroupe >= 72 || m_nSousGroupe == 30 || m_nSousGroupe == 45) OrthographeAR();
}

// Applies the -er subgroup rule to the current stem and ending. A nonzero variant is sent to
// VarianteER, and a variant that VarianteER rejects becomes PasDeForme. Like the -ar version, the
// fixed-form groups put the whole word in the stem and leave the ending empty.
void CConjugueurEspagnol::IrregulariteER(int p, int variante)
{
    if (variante > 0) {
        if (!VarianteER(p, variante)) PasDeForme();
        return;
    }
    CString& s = m_strRadicalTravail;
    CString& t = m_strTerminaison;
    const Position x{m_nIndexTemps, p, m_bNousVous != 0};
    const int pf = x.t <= 18 ? p : 0;  // person of the fixed tables
    switch (m_nSousGroupe) {
    case 1:
        s = FormeSer(x.t, pf);
        t.Empty();
        break;
    case 3:
        s = TerminaisonHaber(x.t, pf);
        t.Empty();
        break;
    case 4:
        // Keeps whatever comes before tener as a prefix: detener gives de plus tengo.
        s = SansFin(m_strVerbe, 5) + FormeTener(x.t, pf);
        t.Empty();
        // Compounds accent the imperative tú: deten becomes detén.
        if (x.t == 18 && p == 1 && !Est(m_strVerbe, "tener")) s = RemplaceDernier(s, 'e', "é");
        break;
    case 15:
        // The yo-based stem of caber is quep (quepo, quepa).
        if (x.YoSubj()) s = SansFin(s, 3) + "quep";
        if (x.t == 2 || x.SubjImparfait()) {
            // The stem cab drops two letters and gains up, giving cupe and cupiera.
            s = SansFin(s, 2) + "up";
            if (x.t == 2) t = kP1[p];
        }
        // Drops the ending's first letter so that the future is cabré, not caberé.
        if (x.Futur()) t = SansDebut(t, 1);
        break;
    case 16:
        // ca gains ig, giving caigo and caiga.
        if (x.YoSubj()) s += "ig";
        if (x.t == 2) t = kP4[p];
        // The ending's first letter becomes y, giving cayera and cayendo.
        if (x.SubjImparfait() || x.Gerondif()) t = "y" + SansDebut(t, 1);
        break;
    case 17:
        if (x.Boot()) s = RemplaceDernier(s, 'o', "ue");
        // Runs after the boot change, so torc becomes tuerc and then tuerz (tuerzo).
        if (x.YoSubj()) s = SansFin(s, 1) + "z";
        break;
    case 19:
        // conoc becomes conozc (conozco).
        if (x.YoSubj()) s = SansFin(s, 1) + "zc";
        break;
    case 20:
        if (x.t == 2) t = kP4[p];
        if (x.SubjImparfait() || x.Gerondif()) t = "y" + SansDebut(t, 1);
        break;
    case 23:
        if (x.Boot()) s = RemplaceDernier(s, 'e', "ie");
        break;
    case 34:
        // hac becomes hag (hago); the imperative tú becomes haz with an empty ending.
        if (x.YoSubj()) s = SansFin(s, 1) + "g";
        if (x.t == 18 && p == 1) {
            s = SansFin(s, 1) + "z";
            t.Empty();
        }
        if (x.t == 2) {
            t = kP1[p];
            // h plus ic or iz gives hice and hizo.
            s = SansFin(s, 2) + (p == 2 ? "iz" : "ic");
        }
        if (x.Futur()) {
            // Stem and ending each lose a letter: ha plus ré gives haré.
            s = SansFin(s, 1);
            t = SansDebut(t, 1);
        }
        // Runs after the preterite step, so hac becomes hic (hiciera).
        if (x.SubjImparfait()) s = RemplaceDernier(s, 'a', "i");
        break;
    case 39:
    case 70:
        if (x.Boot()) s = RemplaceDernier(s, 'o', "ue");
        break;
    case 40:
    case 43:
    case 46:
    case 71:
        // c becomes zc (nazco, parezca).
        if (x.YoSubj()) s = RemplaceDernier(s, 'c', "zc");
        break;
    case 42:
        if (x.Boot()) s = RemplaceDernier(s, 'o', "hue");
        break;
    case 47:
        if (x.Boot()) s = RemplaceDernier(s, 'o', "ue");
        // pod becomes pud (pude, pudiera); the boot step before it gives puedo.
        if (x.t == 2 || x.SubjImparfait()) {
            s = SansFin(s, 2) + "ud";
            if (x.t == 2) t = kP1[p];
        }
        if (x.Futur()) t = SansDebut(t, 1);
        // The gerund also takes pud (pudiendo).
        if (x.Gerondif()) s = SansFin(s, 2) + "ud";
        break;
    case 49:
        if (x.YoSubj()) s += "g";
        if (x.t == 18 && p == 1) {
            t.Empty();
            // poner keeps pon, while compounds accent their last o (supón).
            if (!Est(s, "pon")) s = RemplaceDernier(s, 'o', "ó");
        }
        if (x.t == 2 || x.SubjImparfait()) {
            s = SansFin(s, 2) + "us";
            if (x.t == 2) t = kP1[p];
        }
        // A d is inserted after the stem: pondré.
        if (x.Futur()) t = "d" + SansDebut(t, 1);
        break;
    case 52:
        if (x.Boot()) s = RemplaceDernier(s, 'e', "ie");
        if (x.t == 2 || x.SubjImparfait()) {
            // quer becomes quis (quise, quisiera).
            s = SansFin(s, 2) + "is";
            if (x.t == 2) t = kP1[p];
        }
        if (x.Futur()) t = SansDebut(t, 1);
        break;
    case 53:
        // g is added in the subjunctive slots only; present yo comes from the variants.
        if (x.t == 10 || (x.t == 18 && (p == 2 || p == 3 || p == 5))) s += "ig";
        if (x.t == 2) t = kP4[p];
        if (x.SubjImparfait() || x.Gerondif()) t = "y" + SansDebut(t, 1);
        break;
    case 57:
        if (x.t == 2) t = kP4[p];
        if (x.SubjImparfait() || x.Gerondif()) t = "y" + SansDebut(t, 1);
        break;
    case 58:
        // sab becomes sep (sepa); present yo becomes s plus é, giving sé.
        if (x.t == 10 || (x.t == 18 && (p == 2 || p == 3 || p == 5))) s = SansFin(s, 2) + "ep";
        if (x.t == 0 && p == 0) {
            s = SansFin(s, 2);
            t = "é";
        }
        if (x.t == 2 || x.SubjImparfait()) {
            s = SansFin(s, 2) + "up";
            if (x.t == 2) t = kP1[p];
        }
        if (x.Futur()) t = SansDebut(t, 1);
        break;
    case 60:
        if (x.YoSubj()) s = RemplaceDernier(s, 'c', "g");
        if (x.t == 2 || x.SubjImparfait()) {
            // satisfac becomes satisfic, and the preterite third singular takes iz (satisfizo).
            s = SansFin(s, 2) + "ic";
            if (x.t == 2 && p == 2) s = SansFin(s, 2) + "iz";
            if (x.t == 2) t = kP1[p];
        }
        if (x.Futur()) {
            t = SansDebut(t, 1);
            s = SansFin(s, 1);
        }
        break;
    case 63:
        if (x.Boot()) s = RemplaceDernier(s, 'o', "ue");
        // soler has no forms in the future, conditional, future subjunctive, imperative or gerund.
        if (x.t == 3 || x.t == 4 || x.t == 13 || x.t == 18 || x.t == 21) PasDeForme();
        break;
    case 64:
        if (x.t == 2) {
            t = kP4[p];
            // The y is removed, so the third persons become tañó and tañeron.
            t = RemplaceDernier(t, 'y', "");
            // Person 0 keeps its accent (tañí).
            if (p != 0) t = RemplaceDernier(t, "í"[0], "i");
        }
        // The ending's first letter is dropped: tañera, tañendo.
        if (x.SubjImparfait() || x.Gerondif()) t = SansDebut(t, 1);
        break;
    case 65:
        if (x.YoSubj()) s += "ig";
        if (x.t == 2 || x.SubjImparfait()) {
            // trajo and trajeron take kP2; the subjunctive imperfect drops the i (trajera).
            s += "j";
            if (x.t == 2) t = kP2[p];
            else t = SansDebut(t, 1);
        }
        if (x.Gerondif()) t = "y" + SansDebut(t, 1);
        break;
    case 67:
        if (x.YoSubj()) s += "g";
        // valdré: a d is inserted and the ending loses its first letter.
        if (x.Futur()) {
            t = SansDebut(t, 1);
            s += "d";
        }
        break;
    case 69:
        // The compounds of ver are stressed on the ending: prevés, prevéis, prevé (tú).
        if (x.t == 0 && p == 4 && Est(m_strVerbe, "ver")) t = RemplaceDernier(t, "é"[0], "e");
        if (!Est(m_strVerbe, "ver") && ((x.t == 0 && (p == 1 || p == 2 || p == 5)) || (x.t == 18 && p == 1)))
            t = RemplaceDernier(t, 'e', "é");
        // ver's stem v gains e, giving veo and vea; the imperfect gives veía.
        if (x.YoSubj()) s += "e";
        if (x.t == 1) s += "e";
        if (x.t == 2) {
            // ver gives vi and vio; compounds accent these as preví and previó.
            t = kP3[p];
            if (!Est(m_strVerbe, "ver")) {
                if (p == 0) t = RemplaceDernier(t, 'i', "í");
                if (p == 2) t = RemplaceDernier(t, 'o', "ó");
            }
        }
        break;
    case 85:
        // c becomes z in the yo-based slots.
        if (x.YoSubj()) s = RemplaceDernier(s, 'c', "z");
        break;
    default:
        break;
    }
    // Groups 46 to 71 are left out of the spelling pass.
    if (m_nSousGroupe == 0 || m_nSousGroupe >= 72) OrthographeERIR();
}

// Fills in alternative forms for the few -er groups that have them. It returns true when the
// variant exists for this slot and false otherwise; on false, IrregulariteER blanks the slot. The
// stem and ending come in as the regular ones.
bool CConjugueurEspagnol::VarianteER(int p, int variante)
{
    CString& s = m_strRadicalTravail;
    CString& t = m_strTerminaison;
    const Position x{m_nIndexTemps, p, m_bNousVous != 0};
    switch (m_nSousGroupe) {
    case 46:
        if (variante != 1) return false;
        // placer variant 1, in the third persons only: plugo, pluguieron, plegue, pluguiera.
        if ((x.t == 2 && (p == 2 || p == 5)) ||
            ((x.t == 10 || x.SubjImparfait() || x.t == 18) && p == 2)) {
            s = SansFin(s, 2);
            if (x.t == 10 || x.t == 18) {
                s += "eg";
                t = "e";
            } else {
                s += "ug";
            }
            if (x.t == 2 && p == 2) t = "o";
            else s += "u";
            return true;
        }
        return false;
    case 53:
        if (variante == 1) {
            // raer variant 1 gives ray in the subjunctive slots (raya) and raigo for present yo;
            // variant 2 gives rayo.
            if (x.t == 10 || (x.t == 18 && (p == 2 || p == 3 || p == 5))) {
                s += "y";
                return true;
            }
            if (x.t == 0 && p == 0) {
                s += "ig";
                return true;
            }
        }
        if (variante == 2 && x.t == 0 && p == 0) {
            s += "y";
            return true;
        }
        return false;
    case 57:
        if (!x.YoSubj() || variante > 2) return false;
        // roer: variant 1 gives roig (roigo), variant 2 gives roy (royo).
        s += variante == 1 ? "ig" : "y";
        return true;
    case 71:
        if (variante == 1) {
            if (x.t == 18 && p == 1) {
                // yacer variant 1 gives yaz for the imperative tú and yazg in the yo-based slots;
                // variant 2 gives yag.
                s = RemplaceDernier(s, 'c', "z");
                t.Empty();
                return true;
            }
            if (x.YoSubj()) {
                s = RemplaceDernier(s, 'c', "zg");
                return true;
            }
        }
        if (variante == 2 && x.YoSubj()) {
            s = RemplaceDernier(s, 'c', "g");
            return true;
        }
        return false;
    default:
        return false;
    }
}

// Rebuilds ir from scratch, because its forms share no stem. The stem is cleared first, so any
// tense not handled here keeps only its ending; the infinitive ir, for example, ends up with an
// empty stem.
void CConjugueurEspagnol::RegleIr(int p)
{
    CString& s = m_strRadicalTravail;
    CString& t = m_strTerminaison;
    const Position x{m_nIndexTemps, p, m_bNousVous != 0};
    s.Empty();
    if (x.t == 0) {
        if (p == 0) {
            s = "voy";
            t.Empty();
        } else {
            s = "va";
            // Drops the regular ending's first letter so the vowel is not doubled after va.
            t = SansDebut(TerminaisonReguliere(1, 0, p), 1);
        }
    }
    if (x.t == 10 || x.t == 18) {
        s = "vay";
        // The imperative tú keeps only v, and vosotros has an empty stem.
        if (x.t == 18 && p == 1) s = "v";
        if (x.t == 18 && p == 4) s.Empty();
    }
    if (x.t == 1) {
        // The imperfect is built on i, accented for nosotros (íbamos).
        s = p == 3 ? "í" : "i";
        t = SansDebut(TerminaisonReguliere(1, 1, p), 1);
    }
    if (x.t == 2 || x.SubjImparfait()) {
        s = "fu";
        if (x.t == 2) {
            t = kP3[p];
            // kP3 gives fui and fuiste; fueron loses its i, and the third singular is fue.
            if (p == 5) t = SansDebut(t, 1);
            if (p == 2) t = "e";
        } else {
            t = SansDebut(t, 1);
        }
    }
    if (x.Futur()) {
        // iré, with the ending's first letter dropped.
        s = "i";
        t = SansDebut(t, 1);
    }
    if (x.Gerondif()) t = "yendo";
}

// Conjugates oír. The yo-based slots take oig (oigo, oiga); the stressed present and the
// imperative tú take oy (oyes, oye). The remaining slots only adjust the ending: accent for oímos,
// oíd and oír, and y for oyó, oyera and oyendo.
void CConjugueurEspagnol::RegleOir(int p)
{
    CString& s = m_strRadicalTravail;
    CString& t = m_strTerminaison;
    const Position x{m_nIndexTemps, p, m_bNousVous != 0};
    if ((x.t == 0 && p == 0) || x.t == 10 || (x.t == 18 && p != 1 && p != 4)) {
        s += "ig";
    } else if ((x.t == 0 || x.t == 18) && p != 3 && p != 4) {
        s += "y";
    } else {
        if (x.t == 0 && p == 3) t = "ímos";
        if (x.t == 2) t = kP4[p];
        if ((x.t == 2 && p == 2) || x.SubjImparfait() || x.Gerondif()) t = "y" + SansDebut(t, 1);
        if (x.t == 19 || (x.t == 18 && p == 4)) t = RemplaceDernier(t, 'i', "í");
    }
}

// Applies the -ir subgroup rule, sending nonzero variants to VarianteIR. ir and oír are delegated
// to RegleIr and RegleOir. The spelling pass runs last for regular verbs and groups 72 and above.
void CConjugueurEspagnol::IrregulariteIR(int p, int variante)
{
    if (variante > 0) {
        if (!VarianteIR(p, variante)) PasDeForme();
        return;
    }
    CString& s = m_strRadicalTravail;
    CString& t = m_strTerminaison;
    const Position x{m_nIndexTemps, p, m_bNousVous != 0};
    // Slots where stem-changing -ir verbs raise their vowel: preterite third persons, the
    // subjunctive imperfect, and the gerund.
    const bool ieme = x.TroisiemePasse() || x.SubjImparfait() || x.Gerondif();
    switch (m_nSousGroupe) {
    case 8:
        // No form in any slot that would stress the stem.
        if ((x.t == 0 && p != 3 && p != 4) || x.t == 10 || (x.t == 18 && p != 4)) PasDeForme();
        break;
    case 9:
        if (x.Boot()) s = RemplaceDernier(s, 'i', "ie");
        break;
    case 12:
        if (x.YoSubj()) s += "g";
        break;
    case 14:
        if (ieme) t = SansDebut(t, 1);
        break;
    case 22:
        // dec becomes dig for yo and the subjunctive, and dic for tú, él and ellos (digo, dices).
        // The imperative tú later becomes di.
        if (x.IPos()) s = SansFin(s, 2) + (x.t != 0 || p == 0 ? "ig" : "ic");
        if (x.t == 18 && p == 1) {
            t.Empty();
            s = SansFin(s, 1);
        }
        if (x.t == 2 || x.SubjImparfait() || x.Gerondif()) {
            t = SansDebut(t, 1);
            // d plus ij gives dije and dijera; the gerund takes ici (diciendo).
            s = SansFin(s, 2) + (x.Gerondif() ? "ici" : "ij");
        }
        if (x.t == 2) t = kP2[p];
        // The stem loses its last two letters in the future and conditional.
        if (x.Futur()) s = SansFin(s, 2);
        break;
    case 25:
        if (x.Boot()) s = RemplaceDernier(s, 'e', "ie");
        break;
    case 26:
        if (x.Boot()) s = RemplaceDernier(s, 'o', "ue");
        if (x.TroisiemePasse() || (x.t >= 10 && x.t <= 13) || (x.t == 18 && p == 3) || x.Gerondif())
            s = RemplaceDernier(s, 'o', "u");
        break;
    case 27:
        // eleg becomes elij for yo and the subjunctive, and elig before e (eliges, elige).
        if (x.IPos()) s = SansFin(s, 2) + ((x.t == 0 && p != 0) || (x.t == 18 && p == 1) ? "ig" : "ij");
        if (ieme) s = SansFin(s, 2) + "ig";
        break;
    case 28:
        // The future and conditional keep the regular forms (embairé); the
        // i of the ending takes its accent after the stem's a (embaímos,
        // embaír) and becomes y between vowels (embayera, embayendo).
        if ((x.t == 0 && p != 3 && p != 4) || x.t == 10 || (x.t == 18 && p != 4)) PasDeForme();
        if (x.t == 18 && p == 4) t = "íd";
        if (x.t == 0 && p == 3) t = "ímos";
        if (x.t == 19) t = RemplaceDernier(t, 'i', "í");
        if (x.t == 2) t = kP4[p];
        if (x.SubjImparfait() || x.Gerondif()) t = "y" + SansDebut(t, 1);
        break;
    case 31:
        if (x.IPos()) {
            s = RemplaceDernier(s, 'e', "i");
            // irgu drops its u before a and o (irgo, irga) but keeps it in irgues.
            if ((x.t == 0 && p == 0) || x.t == 10 || (x.t == 18 && p > 1)) s = SansFin(s, 1);
        }
        if (ieme) s = RemplaceDernier(s, 'e', "i");
        break;
    case 35:
        // huyo and huyes; in the ieme slots the ending loses its i, giving huyó, huyera and
        // huyendo.
        if (x.IPos()) s += "y";
        if (ieme) {
            s += "y";
            t = SansDebut(t, 1);
        }
        break;
    case 36:
        RegleIr(p);
        break;
    case 38:
        if (x.YoSubj()) s = RemplaceDernier(s, 'c', "zc");
        break;
    case 41:
        RegleOir(p);
        break;
    case 44:
        if (x.IPos() || ieme) s = RemplaceDernier(s, 'e', "i");
        break;
    case 48:
        // Both podrir and pudrir take pudr in every form; VarianteIR offers podr.
        s = SansFin(s, 3) + "udr";
        break;
    case 50:
        if ((x.t == 0 && p == 0) || x.t == 10 || (x.t == 18 && p != 1 && p != 4)) s = SansFin(s, 2) + "ig";
        if ((x.t == 0 && (p == 1 || p == 2 || p == 5)) || (x.t == 18 && p == 1)) s = SansFin(s, 2) + "ic";
        // bendecimos keeps ec, while bendigo and bendices get ig and ic.
        if ((x.t == 0 && (p == 3 || p == 4)) || (x.t == 18 && p == 4)) s = SansFin(s, 2) + "ec";
        if (x.t == 2) {
            s = SansFin(s, 2) + "ij";
            t = kP2[p];
        }
        if (x.SubjImparfait()) {
            s = SansFin(s, 2) + "ij";
            t = SansDebut(t, 1);
        }
        // The gerund is bendiciendo.
        if (x.Gerondif()) s = RemplaceDernier(s, 'e', "i");
        break;
    case 51:
        // conduc becomes conduzc (conduzco, conduzca).
        if ((x.t == 0 && p == 0) || x.t == 10 || (x.t == 18 && p != 1 && p != 4)) s = RemplaceDernier(s, 'c', "zc");
        if (x.t == 2) {
            // conduj with kP2 gives conduje and condujeron.
            s = SansFin(s, 1) + "j";
            t = kP2[p];
        }
        if (x.SubjImparfait()) {
            s = SansFin(s, 1) + "j";
            t = SansDebut(t, 1);
        }
        break;
    case 55:
        if (x.Boot()) {
            // re becomes rí in the stressed slots (río, ría).
            s = SansFin(s, 1) + "í";
        } else if ((x.t == 18 && p == 3) || (x.t == 10 && (p == 3 || p == 4))) {
            s = SansFin(s, 1) + "i";
        } else if (x.t == 0 || x.t == 10 || x.t == 18) {
            // Accents the ending elsewhere: reímos, reís.
            t = "í" + SansDebut(t, 1);
        }
        if (x.t == 2) {
            t = kP4[p];
            if (p == 2 || p == 5) {
                t = RemplaceDernier(t, 'y', "");
                // rió and rieron: y removed, stem ri.
                s = SansFin(s, 1) + "i";
            }
        }
        // Dropping the stem's e gives riera and riendo.
        if (x.SubjImparfait() || x.Gerondif()) s = SansFin(s, 1);
        if (x.t == 19) t = RemplaceDernier(t, 'i', "í");
        break;
    case 56:
        if (x.IPos()) s = RemplaceDernier(s, 'e', "i");
        if (ieme) {
            t = SansDebut(t, 1);
            // The ending loses its i, and the stem is rebuilt ending in iñ (ciñó, ciñendo).
            s = SansFin(s, 2) + "iñ";
        }
        break;
    case 59:
        // salgo, salga; the imperative tú is sal with an empty ending.
        if ((x.t == 0 && p == 0) || x.t == 10 || (x.t == 18 && p != 1 && p != 4)) s += "g";
        if (x.t == 18 && p == 1) t.Empty();
        if (x.Futur()) {
            s += "d";
            t = SansDebut(t, 1);
        }
        break;
    case 61:
        if (x.IPos()) {
            s = RemplaceDernier(s, 'e', "i");
            // sigu drops its u before a and o (sigo, siga) but keeps it in sigues and sigue.
            if (!((x.t == 0 && p != 0) || (x.t == 18 && p == 1))) s = SansFin(s, 1);
        }
        if (ieme) s = RemplaceDernier(s, 'e', "i");
        break;
    case 62:
        if (x.Boot()) s = RemplaceDernier(s, 'e', "ie");
        // Non-boot subjunctive slots change e to i (sintamos), as do sintió and sintiendo.
        if (x.TroisiemePasse() || (x.t >= 10 && x.t <= 13 && !x.Boot()) || (x.t == 18 && p == 3) || x.Gerondif())
            s = RemplaceDernier(s, 'e', "i");
        break;
    case 68:
        if (x.YoSubj()) s += "g";
        // vienes, viene, vienen; yo gets g (vengo).
        if (x.t == 0 && (p == 1 || p == 2 || p == 5)) s = RemplaceDernier(s, 'e', "ie");
        if (x.t == 18 && p == 1) t.Empty();
        if (x.t == 2 || x.SubjImparfait() || x.Gerondif()) {
            // v plus in gives vine, viniera, viniendo.
            s = SansFin(s, 2) + "in";
            if (x.t == 2) t = kP1[p];
        }
        // A d is inserted: vendré.
        if (x.Futur()) t = "d" + SansDebut(t, 1);
        break;
    case 87:
        if (x.Boot()) s = RemplaceDernier(s, 'i', "í");
        break;
    case 88:
        if (x.Boot()) s = RemplaceDernier(s, 'u', "ú");
        break;
    default:
        break;
    }
    if (m_nSousGroupe == 0 || m_nSousGroupe >= 72) OrthographeERIR();
}

// Only variant 1 exists for -ir verbs. erguir gives yergo and yergues. The podrir group gives podr
// in preterite, future and conditional yo and in the infinitive, except that pudr- verbs get no
// conditional variant.
bool CConjugueurEspagnol::VarianteIR(int p, int variante)
{
    if (variante != 1) return false;
    CString& s = m_strRadicalTravail;
    const Position x{m_nIndexTemps, p, m_bNousVous != 0};
    if (m_nSousGroupe == 31 && x.Boot()) {
        s = RemplaceDernier(s, 'e', "ye");
        // yergu drops its u before a and o (yergo, yerga).
        if ((x.t == 0 && p == 0) || x.t == 10 || (x.t == 18 && p > 1)) s = SansFin(s, 1);
        return true;
    }
    if (m_nSousGroupe == 48 && (((x.t == 2 || x.t == 3 || x.t == 4) && p == 0) || x.t == 19)) {
        if (x.t == 4 && p == 0 && CommencePar(s, "pudr")) return false;
        s = SansFin(s, 3) + "odr";
        return true;
    }
    return false;
}
