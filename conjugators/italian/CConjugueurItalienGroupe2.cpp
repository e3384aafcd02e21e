// The form rules of group 2 (-ere, -rre and the -ire verbs of group 2):
// sub-groups 0, 1, 2, 21 to 98. PrepareFormePersonne has set the regular
// stem and ending; a rule adjusts them for m_nSousGroupe, the person,
// m_nIndexTemps and the variant, or calls FormeInexistante when the
// variant does not exist.
#include "CConjugueurItalien.h"
#include "CConjugueurItalienListes.h"
#include "CConjugueurItalienRegles.h"

using namespace ReglesItaliennes;

namespace {

bool EstUn(const CConjugueurItalien& c, std::initializer_list<const char*> radicaux)
{
    for (const char* radical : radicaux)
        if (c.RadicalEst(radical)) return true;
    return false;
}

}  // namespace

// The checks run in order. A missing passato remoto or a variant of 3 or more gives no form.
// Variant 2 exists only for a few passato remoto persons of sub-groups 25, 62 and 74, and variant
// 1 is a second form for the sub-groups listed. Variant 0 adjusts the regular stem and ending set
// by PrepareFormePersonne, which stand unchanged wherever a variant case returns without touching
// them.
void CConjugueurItalien::FormesGroupe2(int personne, int variante)
{
    const int t = m_nIndexTemps;
    const int p = personne;
    CString& r = m_strRadical;
    CString& e = m_strTerminaison;
    auto drop = [&](int n) { r = SansFin(r, n); };
    auto cut = [&](int n) { e = SansDebut(e, n); };
    auto fort = [&](int n, const char* s) { PassatoRemotoForte(p, n, s); };
    const bool g = PersonneG(t, p);
    const bool futur = t == kFuturo || t == kCondizionale;
    // These are the only persons of the passato remoto that PassatoRemotoForte rewrites.
    const bool passeFort = t == kPassatoRemoto && m_bPersonneIoEgliEssi;
    // The Indicativo presente for io, noi and essi and the whole Congiuntivo presente.
    const bool ioNoiEssiCong = (t == kPresente && (p == 0 || p == 3 || p == 5)) || t == kCongiuntivoPresente;
    // credetti, credette, credettero
    auto secondeEtt = [&] {
        if (passeFort) fort(0, "ett");
        else FormeInexistante();
    };

    if (variante >= 3 || (t == kPassatoRemoto && SansPassatoRemoto())) {
        FormeInexistante();
        return;
    }
    if (variante == 2) {
        switch (m_nSousGroupe) {
        // Returning without a change keeps the regular passato remoto as the third form.
        case 25:
            // risolvei
            if (!(t == kPassatoRemoto && (p == 0 || p == 5) && EstUn(*this, {"dissolv", "evolv", "risolv"})))
                FormeInexistante();
            return;
        case 62: secondeEtt(); return;
        case 74:
            if (!(passeFort && RadicalEst("elid"))) FormeInexistante();
            return;
        default: FormeInexistante(); return;
        }
    }
    if (variante == 1) {
        switch (m_nSousGroupe) {
        case 0:
        case 24:
        case 27: secondeEtt(); return;
        case 21:
            // Propend keeps the regular form as its second variant, while splend and risplend take
            // the ett form.
            if (passeFort && RadicalEst("propend")) return;
            if (passeFort && EstUn(*this, {"splend", "risplend"})) fort(0, "ett");
            else FormeInexistante();
            return;
        case 25:
            if (t == kPassatoRemoto && (p == 0 || p == 5) && EstUn(*this, {"devolv", "dissolv", "risolv"}))
                fort(0, "ett");
            else
                FormeInexistante();
            return;
        case 33:
            // Compounds starting with comp take their first four letters and group 3's endings for
            // every tense index up to kImperativo, giving a second form in -ire.
            if (ConjuEgalSansCasse(m_strRadicalInfinitif.Left(4), "comp") && t <= kImperativo) {
                r = r.Left(4);
                e = TerminaisonReguliere(3, t, p);
            } else if (RadicalFinitPar("i") && t == kFuturo) {
                e = SansDebut(TerminaisonReguliere(3, t, p), 1);
                r += "e";
            } else if (passeFort) {
                if (!RadicalFinitPar("i")) r += "i";
            } else if (t == kInfinito) {
                if (FinitPar(r, 'i')) cut(1);
                else e = "i" + SansDebut(e, 1);
            } else {
                FormeInexistante();
            }
            return;
        case 35:
            if (RadicalFinitPar("CED") && !RadicalFinitPar("CCED") &&
                (t == kPassatoRemoto || t == kParticipioPassato) && m_bPersonneIoEgliEssi)
                fort(0, "ett");
            else
                FormeInexistante();
            return;
        case 39:
            if (passeFort && RadicalEst("mesc")) fort(0, "ett");
            else FormeInexistante();
            return;
        case 41:
            // The two letters drop before each branch, even for forms then marked inexistent.
            drop(2);
            if (t == kImperativo && p == 1) {
                e = "i";
            } else if ((t == kImperfetto || t == kPassatoRemoto) &&
                       (RadicalFinitPar("benedic") || RadicalFinitPar("maledic"))) {
                // benedivo, benedii; egli benedì
                e = t == kPassatoRemoto && p == 2 ? CString("ì") : "i" + SansDebut(e, 1);
            } else {
                FormeInexistante();
            }
            return;
        case 47:
            if (g) {
                // Dov becomes dev, then debb.
                r = RemplaceDernier(r, 'o', "e");
                r = RemplaceDernier(r, 'v', "bb");
            } else {
                FormeInexistante();
            }
            return;
        case 53:
            if (!((t == kPassatoRemoto || t == kParticipioPassato) && m_bPersonneIoEgliEssi &&
                  ListesItaliennes::groupe2SousGroupe53.Contient(m_strVerbe)))
                FormeInexistante();
            return;
        case 57:
            if (passeFort && RadicalEst("scommett")) fort(3, "ess");
            else FormeInexistante();
            return;
        case 62:
        case 84:
            // perdei, sedei
            if (!((t == kPassatoRemoto || (m_nSousGroupe == 62 && t == kParticipioPassato)) &&
                  m_bPersonneIoEgliEssi))
                FormeInexistante();
            return;
        case 73:
            if (passeFort && EstUn(*this, {"dirim", "esim"})) fort(0, "ett");
            else FormeInexistante();
            return;
        case 74:
            if (passeFort && EstUn(*this, {"strid", "elid"})) fort(0, "ett");
            else FormeInexistante();
            return;
        // The stem ved becomes vegg; other stems of 93 get a second form only for the participle.
        case 93:
            // vegga; the second participle
            if (t == kParticipioPassato || (t == kCongiuntivoPresente && (p == 1 || p == 2) && RadicalEst("ved")))
                r = SansFin(r, 1) + "gg";
            else
                FormeInexistante();
            return;
        default: FormeInexistante(); return;
        }
    }

    switch (m_nSousGroupe) {
    case 1:
    case 2:
        // The forms of the auxiliary, without the verb's prefix (riavere: ho).
        r = FormeAuxiliaire(m_nSousGroupe == 1, t, p);
        // The ending is emptied, so the auxiliary's form from the table stands whole.
        e.Empty();
        break;
    case 21:
        // Fend, pend, splend and risplend keep the regular passato remoto; prend gives presi.
        if (!EstUn(*this, {"fend", "pend", "splend", "risplend"})) fort(2, "s");
        break;
    case 22:
    case 45:
    case 53:
    // Two letters drop before ss: figg gives fissi.
    case 56: fort(2, "ss"); break;
    case 23:
    case 25:
    case 29:
    case 30:
    case 31:
    case 38:
    case 48:
    case 51:
    case 55:
    case 62:
    case 63:
    case 65:
    case 67:
    case 85:
    case 87:
    case 90:
    case 94:
    // One letter drops before s: ard gives arsi, arse, arsero.
    case 97: fort(1, "s"); break;
    case 24:
        if (t == kPassatoRemoto) {
            if (p == 0) e = "ei";
            else if (p == 2) e = "é";
            else if (p == 5) e = "erono";
        }
        break;
    case 26: fort(1, "ns"); break;
    case 27:
        // b becomes bev for the rest of the call; the Infinito stays bere.
        if (RadicalFinitPar("b") && t != kInfinito) {
            r += "ev";
            m_strRadicalInfinitif = r;
        }
        fort(0, "v");
        // In the future and conditional, ev goes again and the last r within the ending's first
        // three letters is doubled; the rest of the ending is unchanged.
        if (futur) {
            drop(2);
            e = RemplaceDernier(e.Left(3), 'r', "rr") + e.Mid(3);
        }
        break;
    case 28:
        // Nothing drops before d: cad gives caddi, cadde, caddero.
        fort(0, "d");
        if (futur) cut(1);
        break;
    case 32:
        // Cogli drops gli and takes ls, giving colsi; for the persons of g the stem becomes colg.
        fort(3, "ls");
        if (g) r = SansFin(r, 3) + "lg";
        // Before an ending starting with i, the stem's last letter goes: cogli with iamo gives
        // cogliamo.
        if (CommencePar(e, 'i')) drop(1);
        break;
    case 33: {
        // The stem gets an i if it lacks one, and the ending loses its first letter in the tenses
        // listed.
        if (!RadicalFinitPar("i")) r += "i";
        if ((t == kPresente && p == 4) || t == kImperfetto || t == kPassatoRemoto || t == kFuturo ||
            t == kCongiuntivoImperfetto || t == kCondizionale || t == kImperativo)
            cut(1);
        if (t == kPassatoRemoto && p == 2) r = SansFin(r, 1) + "ì";
        // Avoids a doubled i, except in the passato remoto, where the ending keeps its first
        // letter.
        if (FinitPar(r, 'i') && CommencePar(e, 'i') && t != kPassatoRemoto) drop(1);
        // Comp compounds add e in these tenses; for egli in the passato remoto the last two
        // letters become ié.
        if (ConjuEgalSansCasse(m_strRadicalInfinitif.Left(4), "comp") &&
            (t == kImperfetto || t == kPassatoRemoto || t == kCongiuntivoImperfetto || (t == kImperativo && p == 4))) {
            r += "e";
            if (t == kPassatoRemoto && p == 2) r = SansFin(r, 2) + "ié";
        }
        break;
    }
    case 34:
    case 42: fort(2, "ess"); break;
    case 35:
        // A stem ending in ced but not cced keeps the regular form. Succed drops d for ss, giving
        // successi, and a stem in led takes s instead.
        if (!(RadicalFinitPar("CED") && !RadicalFinitPar("CCED"))) fort(1, RadicalFinitPar("LED") ? "s" : "ss");
        break;
    case 36:
        // The infinitive keeps rre. The future and conditional ending takes r in place of its
        // first letter, while every other tense adds c to the stem, which the strong passato
        // remoto then drops again before ss.
        if (t == kInfinito) {
            e = "rre";
            break;
        }
        if (futur) e = "r" + SansDebut(e, 1);
        else r += "c";
        fort(1, "ss");
        break;
    // Conosc drops sc for bb, giving conobbi.
    case 37: fort(2, "bb"); break;
    case 39:
        // Mesc keeps the regular form; cresc gives crebbi.
        if (!RadicalEst("mesc")) fort(2, "bb");
        break;
    case 40:
        // Cuoc gives cossi. In the tenses listed next, its u goes, giving coc.
        fort(3, "oss");
        if (t == kPassatoRemoto || futur || t == kCongiuntivoImperfetto || (t == kImperativo && p == 4) ||
            t == kGerundio || t == kParticipioPresente)
            r = RemplaceDernier(r, 'u', "");
        if (t == kPresente && m_bPersonneNoiVoi) r = SansFin(r, 3) + "oc";
        // An ending that starts with a or o takes i in front, so c keeps its sound.
        if ((t == kPresente || t == kCongiuntivoPresente) && (CommencePar(e, 'a') || CommencePar(e, 'o'))) e = "i" + e;
        break;
    case 41:
        if (t == kInfinito) {
            e = "ire";
            break;
        }
        if (RadicalFinitPar("d")) {
            // A stem ending in d becomes dic for the rest of this call, so d gives dissi.
            r += "ic";
            m_strRadicalInfinitif = r;
        }
        fort(1, "ss");
        if ((t == kPresente && p == 4) || futur || t == kImperativo) {
            cut(1);
            drop(1);
        }
        // After the cut and drop above, dic is di, so tu in the imperativo gives di'.
        if (t == kImperativo && p == 1) e = "'";
        break;
    case 43: fort(1, "ss"); break;
    case 44:
    case 76: fort(2, "s"); break;
    case 46:
        // Dol gives dolsi. In the future, the l goes and the ending takes r in place of its first
        // letter.
        fort(0, "s");
        if (futur) {
            e = "r" + SansDebut(e, 1);
            drop(1);
        }
        // For the persons of g, g goes in front of the ending, as in dolgo.
        if (g) e = "g" + e;
        // Dol becomes duol.
        if ((t == kPresente && (p == 1 || p == 2)) || (t == kImperativo && p == 1)) r = RemplaceDernier(r, 'o', "uo");
        break;
    case 47:
        if (t == kImperativo) {
            FormeInexistante();
            break;
        }
        if (futur) cut(1);
        // Outside noi and voi the o becomes e (dev). Noi in the presente and noi and voi in the
        // congiuntivo keep the o and get dobb.
        if ((t == kPresente || t == kCongiuntivoPresente) && !m_bPersonneNoiVoi) r = RemplaceDernier(r, 'o', "e");
        if ((t == kPresente && p == 3) || (t == kCongiuntivoPresente && m_bPersonneNoiVoi))
            r = RemplaceDernier(r, 'v', "bb");
        if (t == kParticipioPresente && RadicalEst("dov")) FormeInexistante();
        break;
    case 49:
        // Spand and spanc keep the regular form, except ette and ettero for egli and essi.
        if (!EstUn(*this, {"spand", "spanc"})) fort(1, "s");
        else if (t == kPassatoRemoto && p == 2) e = "ette";
        else if (t == kPassatoRemoto && p == 5) e = "ettero";
        break;
    case 50: fort(3, "uls"); break;
    case 52:
        // The stem f takes acc, and the ending o is turned into io below, so io gives faccio.
        if ((t == kPresente && (p == 0 || p == 3)) || t == kCongiuntivoPresente) r += "acc";
        if (t == kCongiuntivoPresente && p == 5) r += "i";
        if (t == kPresente && (p == 1 || p == 2 || p == 4 || p == 5)) {
            r += "a";
            if (p != 1) cut(1);
            if (p == 5) e = "nno";
        }
        if (FinitPar(r, 'c') && e == "o") e = "io";
        else if (FinitPar(r, 'c') && e == "a") e = "ia";
        // Ac is added before fort(2), so the passato remoto drops it again: fac becomes f + ec,
        // giving feci.
        if (t == kImperfetto || t == kPassatoRemoto || t == kCongiuntivoImperfetto || t == kGerundio ||
            t == kParticipioPresente)
            r += "ac";
        fort(2, "ec");
        if (futur || t == kImperativo) {
            r += "a";
            cut(1);
        }
        // The infinitive takes group 1's ending.
        if (t == kInfinito) e = TerminaisonReguliere(1, kInfinito, 0);
        break;
    case 54:
        if (!RadicalFinitPar("tond")) fort(3, "us");
        break;
    case 57: fort(3, "is"); break;
    case 58:
        // Muov gives mossi; in the tenses listed next, the u goes, giving mov.
        fort(3, "oss");
        if (t == kImperfetto || t == kPassatoRemoto || futur || t == kCongiuntivoImperfetto || t == kGerundio ||
            t == kParticipioPresente || (m_bPersonneNoiVoi && TempsPresents(t)))
            r = RemplaceDernier(r, 'u', "");
        break;
    case 59:
        // Nasc gives nacqui; pasc keeps the regular form.
        if (!RadicalFinitPar("pasc")) fort(2, "cqu");
        break;
    case 60:
        // Nuoc gives nocqui; for the persons of g, the stem adds ci.
        fort(3, "ocqu");
        if (g) r += "ci";
        break;
    case 61:
        if (t == kImperativo) {
            FormeInexistante();
            break;
        }
        fort(0, "v");
        // Par becomes pa, and the ending takes a leading i if it lacks one.
        if (ioNoiEssiCong) {
            drop(1);
            if (!CommencePar(e, 'i')) e = "i" + e;
        }
        if (futur) cut(1);
        break;
    case 64:
        // Tac gives tacqui. Io, noi, essi and the congiuntivo add c to the stem and a leading i to
        // the ending.
        fort(0, "qu");
        if (ioNoiEssiCong) {
            r += "c";
            if (!CommencePar(e, 'i')) e = "i" + e;
        }
        break;
    case 66:
        // Piov + v + e gives piovve.
        if (t == kPassatoRemoto && p == 2) {
            e = "e";
            r += "v";
        }
        break;
    case 68:
        if (t == kInfinito) {
            e = "rre";
            break;
        }
        // The future ending takes r in place of its first letter. Other tenses add n to the stem,
        // which the strong passato remoto then swaps for s.
        if (futur) e = "r" + SansDebut(e, 1);
        else r += "n";
        fort(1, "s");
        if (g) r += "g";
        break;
    case 69:
        if (t == kImperativo) {
            FormeInexistante();
            break;
        }
        // Pot becomes poss in these tenses and persons, puo for tu, and pu with ò for egli.
        if (ioNoiEssiCong) r = SansFin(r, 1) + "ss";
        if (t == kPresente && p == 1) r = SansFin(r, 2) + "uo";
        if (t == kPresente && p == 2) {
            r = SansFin(r, 2) + "u";
            e = "ò";
        }
        if (futur) cut(1);
        break;
    case 72:
        if (!RadicalFinitPar("sig")) fort(2, "ass");
        break;
    case 73:
        if (!RadicalFinitPar("dirim") && !RadicalFinitPar("esim")) fort(2, "ens");
        break;
    case 74:
        if (!RadicalFinitPar("strid")) fort(1, "s");
        break;
    case 75:
    case 92:
        // Sub-group 75 drops a letter before s and 92 drops none: riman gives rimasi, and val
        // gives valsi.
        fort(m_nSousGroupe == 75 ? 1 : 0, "s");
        if (g) r += "g";
        if (futur) {
            // The future turns the stem's last letter into r and cuts the ending's first letter:
            // riman becomes rimar.
            r = SansFin(r, 1) + "r";
            cut(1);
        }
        break;
    // Romp drops three letters for upp, giving ruppi.
    case 77: fort(3, "upp"); break;
    case 78:
        if (t == kCongiuntivoPresente || t == kImperativo) r += "p";
        if (t == kCongiuntivoPresente && !m_bPersonneNoiVoi) e = RemplaceDernier(e, 'a', "ia");
        // Sap gives seppi.
        fort(2, "epp");
        if (futur) cut(1);
        // Outside noi and voi, the presente shrinks the stem to s: so, sai, sa, sanno.
        if (t == kPresente && !m_bPersonneNoiVoi) {
            drop(2);
            if (p == 1) e = "ai";
            else if (p == 2) e = "a";
            else if (p == 5) e = "anno";
        }
        if (t == kPresente && p == 3) r += "p";
        // Risap takes ò for io and à for egli.
        if (RadicalFinitPar("risap") && t == kPresente) {
            if (p == 0) e = "ò";
            else if (p == 2) e = "à";
        }
        if (t == kParticipioPresente) e = "i" + e;
        if (t == kImperativo && p == 4) e = "ia" + SansDebut(e, 1);
        break;
    case 79:
        // Scegli gives scelsi; for the persons of g, the stem becomes scelg.
        fort(3, "ls");
        if (g) r = SansFin(r, 3) + "lg";
        if (FinitPar(r, 'i') && CommencePar(e, 'i')) drop(1);
        break;
    case 80:
        // Vend keeps the regular form; scend gives scesi.
        if (!RadicalFinitPar("vend")) fort(2, "s");
        break;
    case 81:
        if (!RadicalFinitPar("discind") && !RadicalFinitPar("prescind")) fort(2, "ss");
        break;
    case 82: fort(1, "ss"); break;
    // Scuot drops three letters for oss, giving scossi.
    case 83: fort(3, "oss"); break;
    case 84:
        if ((TempsPresents(t) && !m_bPersonneNoiVoi) || futur) {
            // Sed becomes sied. A stem that is already sied would give siied, and the next test
            // cuts it back to sied.
            r = SansFin(r, 2) + "ied";
            if (ConjuEgalSansCasse(r.Right(4), "iied")) r = SansFin(r, 4) + "ied";
        }
        // The passato remoto keeps the stem whole: sed gives sedetti.
        fort(0, "ett");
        break;
    case 86:
        // Spegn gives spensi, and speng for the persons of g.
        fort(2, "ns");
        if (g) r = SansFin(r, 2) + "ng";
        break;
    case 88:
        if (!RadicalFinitPar("revell")) fort(1, "s");
        break;
    case 89:
        // Ten gives tenni, teng for the persons of g, tien for tu and egli, and ter in the future
        // with the ending's first letter cut.
        fort(0, "n");
        if (g) r += "g";
        if ((t == kPresente && (p == 1 || p == 2)) || (t == kImperativo && p == 1)) r = SansFin(r, 2) + "ien";
        if (futur) {
            r = SansFin(r, 1) + "r";
            cut(1);
        }
        break;
    case 91:
        // The stem takes ss in the strong passato remoto and gg for the persons of g; the future
        // and the infinitive get an ending that starts with r.
        fort(0, "ss");
        if (g) r += "gg";
        if (futur || t == kInfinito) e = "r" + SansDebut(e, 1);
        break;
    case 93:
        // Ved gives vidi; god keeps the regular form.
        if (!RadicalEst("god")) fort(2, "id");
        // The future and conditional cut the ending's first letter, except for preved, provved and
        // ravved.
        if (futur && !EstUn(*this, {"preved", "provved", "ravved"})) cut(1);
        break;
    case 95:
        // Viv drops v for ss, giving vissi.
        fort(1, "ss");
        if (futur) cut(1);
        break;
    case 96:
    case 98:
        // Vol gives volsi. For io, noi, essi and the congiuntivo the stem is vogli, which drops
        // its i before an ending that starts with i.
        fort(0, "l");
        if (ioNoiEssiCong) {
            r = SansFin(r, 1) + "gli";
            if (FinitPar(r, 'i') && CommencePar(e, 'i')) drop(1);
        }
        if (m_nSousGroupe == 96) {
            // Vol becomes vuo for tu, egli and the imperativo tu, and egli adds l for vuol; in the
            // future it becomes vor.
            if ((t == kPresente && (p == 1 || p == 2)) || (t == kImperativo && p == 1)) r = SansFin(r, 2) + "uo";
            if (t == kPresente && p == 2) r += "l";
            if (futur) {
                r = SansFin(r, 1) + "r";
                cut(1);
            }
        } else {
            // Sol becomes suol for tu and egli; sub-group 98 has no future, conditional or
            // imperativo.
            if (t == kPresente && (p == 1 || p == 2)) r = SansFin(r, 2) + "uol";
            if (futur || t == kImperativo) FormeInexistante();
        }
        break;
    default: break;
    }
}
