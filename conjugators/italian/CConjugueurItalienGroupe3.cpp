// The form rules of group 3 (-ire): sub-groups 0 and 99 to 114.
// PrepareFormePersonne has set the regular stem and the ending of the
// table with -isc- (finisco); a rule adjusts them for m_nSousGroupe, the
// person, m_nIndexTemps and the variant, switching to the table without
// -isc- (sento) where the verb needs it, or calls FormeInexistante when the
// variant does not exist.
#include "CConjugueurItalien.h"
#include "CConjugueurItalienListes.h"
#include "CConjugueurItalienRegles.h"

using namespace ReglesItaliennes;

// Adjusts the stem and ending already prepared for a group-3 verb to the form that a person, tense
// and variant need, rewriting m_strRadical and m_strTerminaison in place. Variant 2 or above never
// exists. Variant 1 exists only for sub-groups 0, 99, 101, 102, 105 and 110, under list or tense
// tests; every other case calls FormeInexistante. For other variants, most sub-groups switch to
// the ending without -isc- and then patch the stem: SansFin drops stem letters before a suffix,
// cut drops leading ending letters, and g changes the stem for PersonneG persons. Sub-groups with
// no case, such as 0, keep the prepared -isc- form.
void CConjugueurItalien::FormesGroupe3(int personne, int variante)
{
    const int t = m_nIndexTemps;
    const int p = personne;
    CString& r = m_strRadical;
    CString& e = m_strTerminaison;
    auto sansIsc = [&] { e = TerminaisonSansIsc(t, p); };
    auto cut = [&](int n) { e = SansDebut(e, n); };
    const bool g = PersonneG(t, p);
    const bool presentsSaufNoiVoi = TempsPresents(t) && !m_bPersonneNoiVoi;

    if (variante >= 2) {
        FormeInexistante();
        return;
    }
    if (variante == 1) {
        switch (m_nSousGroupe) {
        case 0:
            // aborro beside aborrisco
            if (ListesItaliennes::sansIscSecondeForme.Contient(m_strVerbe)) sansIsc();
            else FormeInexistante();
            return;
        case 99:
            // applaudisco beside applaudo: the ending prepared is the -isc- one.
            if (ListesItaliennes::iscSecondeForme.Contient(m_strVerbe)) return;
            if (t == kParticipioPresente && RadicalEst("dorm")) r += "i";
            else FormeInexistante();
            return;
        case 101:
            // apparisco; apparii, apparì, apparirono
            if (presentsSaufNoiVoi) return;
            if (t != kPassatoRemoto || !m_bPersonneIoEgliEssi) FormeInexistante();
            return;
        case 102:
            if (t == kPassatoRemoto && m_bPersonneIoEgliEssi && !RadicalFinitPar("APR") && !RadicalEst("COPR"))
                PassatoRemotoForte(p, 1, "ers");
            else
                FormeInexistante();
            return;
        case 105:
            if (t == kFuturo || t == kCondizionale) {
                sansIsc();
                cut(1);
            } else {
                FormeInexistante();
            }
            return;
        case 110:
            if (t == kParticipioPresente && RadicalEst("conven")) {
                sansIsc();
                r += "i";
            } else {
                FormeInexistante();
            }
            return;
        default: FormeInexistante(); return;
        }
    }

    switch (m_nSousGroupe) {
    case 99:
    case 102: sansIsc(); break;
    case 101:
        sansIsc();
        PassatoRemotoForte(p, 0, "v");
        if (g) r = SansFin(r, 1) + "i";
        break;
    case 103:
        if (RadicalFinitPar("SDRUC") && TempsPresents(t)) break;
        sansIsc();
        if (g) r += "i";
        break;
    case 105:
        sansIsc();
        if (presentsSaufNoiVoi) r = SansFin(r, 2) + "uoi";
        if ((t == kPresente && (p == 1 || p == 2)) || (t == kImperativo && p == 1)) r = SansFin(r, 3) + "uor";
        break;
    case 106:
        sansIsc();
        if (g) r += "g";
        break;
    case 108:
        sansIsc();
        if (presentsSaufNoiVoi) r = SansFin(r, 2) + "od";
        break;
    case 109:
        sansIsc();
        if (presentsSaufNoiVoi) r = SansFin(r, 3) + "esc";
        break;
    case 110:
        sansIsc();
        if (g) r += "g";
        if ((t == kPresente && (p == 1 || p == 2)) || (t == kImperativo && p == 1)) r = SansFin(r, 2) + "ien";
        if ((t == kFuturo && !RadicalFinitPar("RINVEN") && !RadicalFinitPar("SVEN")) || t == kCondizionale) {
            r = SansFin(r, 1) + "r";
            cut(1);
        }
        if (t == kPassatoRemoto && m_bPersonneIoEgliEssi) {
            r += "n";
            e = p == 0 ? "i" : p == 2 ? "e" : "ero";
        }
        break;
    case 111:
        if (t == kGerundio || t == kParticipioPresente) e = "a" + SansDebut(e, 1);
        break;
    case 113:
    case 114:
        if ((t == kPresente && p == 3) || (t == kCongiuntivoPresente && m_bPersonneNoiVoi) || t == kGerundio ||
            t == kParticipioPresente) {
            r = m_nSousGroupe == 113 ? "spavent" : "scompar";
            if (m_nSousGroupe == 113 && (t == kGerundio || t == kParticipioPresente)) e = "a" + SansDebut(e, 1);
        }
        break;
    default: break;
    }
}
