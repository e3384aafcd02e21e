// The form rules of group 1 (-are): sub-groups 0, 2 and 7 to 16.
// PrepareFormePersonne has set the regular stem and ending; a rule adjusts
// them for m_nSousGroupe, the person, m_nIndexTemps and the variant, or
// calls FormeInexistante when the variant does not exist.
#include "CConjugueurItalien.h"
#include "CConjugueurItalienRegles.h"

using namespace ReglesItaliennes;

// Variant 0 adjusts the regular form for every sub-group. Variant 1 exists only for sub-groups 0,
// 14, 15 and 16, in the few tenses and persons tested below. Variant 2 or higher never exists.
void CConjugueurItalien::FormesGroupe1(int personne, int variante)
{
    const int t = m_nIndexTemps;
    const int p = personne;
    CString& r = m_strRadical;
    CString& e = m_strTerminaison;
    auto drop = [&](int n) { r = SansFin(r, n); };
    auto cut = [&](int n) { e = SansDebut(e, n); };

    if (variante >= 2) {
        FormeInexistante();
        return;
    }
    if (variante == 1) {
        switch (m_nSousGroupe) {
        case 0:
            // sognate, sogniate
            if (RadicalFinitPar("GN") && !RadicalFinitPar("insegn") && !RadicalFinitPar("riguadagn") &&
                t == kPresente && p == 4)
                e = "i" + e;
            else
                FormeInexistante();
            return;
        case 14:
            // The stem and gives va + i = vai, and riand gives rivai.
            if (t == kImperativo && p == 1) {
                r = SansFin(r, 3) + "va";
                e = "i";
            } else {
                FormeInexistante();
            }
            return;
        case 15:
            // The stem d gives da + i = dai.
            if (t == kImperativo && p == 1) {
                r = SansFin(r, 1) + "da";
                e = "i";
            } else if (t == kPassatoRemoto && m_bPersonneIoEgliEssi) {
                // Nothing is dropped, so d gives detti, dette, dettero.
                PassatoRemotoForte(p, 0, "ett");
            } else {
                FormeInexistante();
            }
            return;
        case 16:
            // stai; the compounds keep their prefix (sottostai).
            if (t == kImperativo && p == 1) {
                r += "a";
                e = "i";
            } else {
                FormeInexistante();
            }
            return;
        default: FormeInexistante(); return;
        }
    }

    // The steps that dare and stare share.
    auto dareStare = [&](int etape) {
        // Only steps 1, 2, 4 and 7 change anything. Dare and stare call them in order, so each
        // step sees the ending the one before left.
        switch (etape) {
        case 1:
            if (t == kCongiuntivoPresente && !m_bPersonneNoiVoi) e = RemplaceDernier(e, 'i', "ia");
            break;
        case 2:
            if (t == kPassatoRemoto || t == kCongiuntivoImperfetto) e = RemplaceDernier(e, 'a', "e");
            break;
        case 4:
            // The future and conditional ending loses its first letter and takes a in its place.
            if (t == kFuturo || t == kCondizionale) e = "a" + SansDebut(e, 1);
            break;
        case 7:
            // Replaces the whole ending: d gives da', and st gives sta'.
            if (t == kImperativo && p == 1) e = "a'";
            break;
        default: break;
        }
    };

    switch (m_nSousGroupe) {
    case 7:
    case 8:
        // Outside noi and voi, in the tenses TempsPresents accepts, a stem ending in cec swaps its
        // last two letters for iec: accec becomes acciec.
        if (m_nSousGroupe == 7 && RadicalFinitPar("CEC") && TempsPresents(t) && !m_bPersonneNoiVoi)
            r = SansFin(r, 2) + "iec";
        if ((t == kPresente && m_bPersonneTuNoi) || t == kFuturo || t == kCongiuntivoPresente || t == kCondizionale)
            r += "h";
        break;
    case 9:
        // The whole stems associ and sci drop their i in fewer tenses and persons than other stems
        // in ci.
        if (RadicalEst("ASSOCI")) {
            if ((t == kPresente && m_bPersonneTuNoi) || t == kCongiuntivoPresente) drop(1);
        } else if (RadicalEst("SCI")) {
            if ((t == kPresente && p == 3) || (t == kCongiuntivoPresente && m_bPersonneNoiVoi)) drop(1);
        } else if ((t == kPresente && m_bPersonneTuNoi) || t == kFuturo || t == kCondizionale ||
                   t == kCongiuntivoPresente) {
            drop(1);
        }
        break;
    case 10:
        if ((t == kPresente && m_bPersonneTuNoi) || t == kCongiuntivoPresente ||
            (!RadicalEst("EFFIGI") && (t == kFuturo || t == kCondizionale)))
            drop(1);
        break;
    case 11:
        // Only a stem in i loses it (varare, also of the list, has none: variamo).
        if (RadicalFinitPar("i") &&
            ((t == kPresente && p == 3) ||
             (!RadicalEst("odi") && (t == kCongiuntivoPresente || t == kCondizionale) && m_bPersonneNoiVoi)))
            drop(1);
        // Odi keeps its own i, so the ending loses its last i instead: for tu in the presente and
        // in the whole congiuntivo presente.
        if (RadicalEst("odi") && ((t == kPresente && p == 1) || t == kCongiuntivoPresente))
            e = RemplaceDernier(e, 'i', "");
        break;
    case 12:
        if ((t == kPresente && m_bPersonneTuNoi) || t == kCongiuntivoPresente) drop(1);
        break;
    case 13:
        // A stem that already has "uo" (the current stem of an archaic one: svot, svuot) keeps it.
        if (TempsPresents(t) && !m_bPersonneNoiVoi) {
            // Svot has no u before its o and becomes svuot; svuot already has one and is left
            // alone.
            const int o = r.ReverseFind('o');
            if (o >= 0 && !(o > 0 && ConjuMinuscule(r[o - 1]) == 'u')) r = RemplaceDernier(r, 'o', "uo");
        }
        break;
    case 14:
        // Future and conditional endings lose their first letter.
        if (t == kFuturo || t == kCondizionale) cut(1);
        if (TempsPresents(t) && !m_bPersonneNoiVoi) {
            // The stem and or riand loses its last three letters and takes va; d is then added for
            // io in the presente and essi in the congiuntivo.
            r = SansFin(r, 3) + "va";
            if ((t == kPresente && p == 0) || (t == kCongiuntivoPresente && p == 5)) r += "d";
            if (t == kPresente && (p == 2 || p == 5)) {
                cut(1);
                // Only riand for egli changes here: riva becomes rivà.
                if (p == 2 && RadicalFinitPar("RIAND")) r = SansFin(r, 1) + "à";
            }
            if (t == kPresente && p == 5) e = "n" + e;
            if (t == kImperativo && p == 1) e = "'";
            if (t == kCongiuntivoPresente && p <= 2) e = "da";
            if (t == kCongiuntivoPresente && p == 5) e = "a" + SansDebut(e, 1);
        }
        break;
    case 15:
        dareStare(1);
        dareStare(2);
        dareStare(4);
        if (t == kPresente) {
            if (p == 1) e = "ai";
            else if (p == 2) e = "à";
            else if (p == 5) e = "anno";
        }
        // Overwrites the ending only for io, egli and essi, so the other persons of the passato
        // remoto keep what dareStare(2) made; d gives diedi, diede, diedero.
        PassatoRemotoForte(p, 0, "ied");
        dareStare(7);
        break;
    case 16:
        dareStare(1);
        dareStare(2);
        dareStare(4);
        dareStare(7);
        if (t == kPresente) {
            if (p == 1) e = "ai";
            else if (p == 5) e = "anno";
        }
        // St gives stetti, stette, stettero.
        PassatoRemotoForte(p, 0, "ett");
        break;
    default: break;
    }
}
