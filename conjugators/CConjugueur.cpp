/*
 * Carries out CConjugueur's element operations on the m_Resultat tree of persons, forms and
 * elements, plus the clean-up passes, the check made after a form is added, and the string
 * helpers. Lookups go through the protected Forme and Element, which turn any index outside the
 * lists into null, so every getter here tolerates missing persons, forms and elements. Adding
 * never fails, because a missing person or form is appended.
 */
#include "CConjugueur.h"

#include "CNotifier.h"
#include "ConjuVerifiePersonne.h"

CConjugueur::CConjugueur()
{
    m_astrInformations.SetSize(0, 20);
}

CConjugueur::~CConjugueur()
{
    VideResultat();
}

void CConjugueur::AjouteElement(CString texte, int type, int personne, int forme, int position, BYTE espaceApres)
{
    // A missing person is appended, not placed at personne. With 2 persons, personne 5 creates
    // person 2. The same goes for the form below.
    CConjuPersonne* p = m_Resultat.Personne(personne);
    if (!p) p = m_Resultat.AjoutePersonne();
    CConjuForme* f = p->Forme(forme);
    if (!f) f = p->AjouteForme();
    CConjuElement* e = f->InsereElement(position);
    e->type = type;
    e->texte = std::move(texte);
    e->espaceApres = espaceApres;
}

void CConjugueur::AjouteElementFin(CString texte, int type, int personne, int forme, BYTE espaceApres)
{
    AjouteElement(std::move(texte), type, personne, forme, -1, espaceApres);
}

void CConjugueur::AjouteElementDebut(CString texte, int type, int personne, int forme, BYTE espaceApres)
{
    AjouteElement(std::move(texte), type, personne, forme, 0, espaceApres);
}

CConjuForme* CConjugueur::NouvelleForme(int personne, int)
{
    return m_Resultat.InserePersonne(personne)->AjouteForme();
}

CConjuPersonne* CConjugueur::NouvellePersonne(int personne)
{
    return m_Resultat.InserePersonne(personne);
}

void CConjugueur::SupprimeElement(int personne, int forme, int element)
{
    if (CConjuForme* f = Forme(personne, forme)) f->SupprimeElement(element);
}

CConjuElement* CConjugueur::AccesElement(int personne, int forme, int element)
{
    return Element(personne, forme, element);
}

int CConjugueur::ChercheTypeElement(int type, int personne, int forme)
{
    CConjuForme* f = Forme(personne, forme);
    if (!f) return -1;
    for (int i = 0; i < f->NombreElements(); ++i)
        if (f->Element(i)->type == type) return i;
    return -1;
}

bool CConjugueur::SupprimeForme(int personne, int forme)
{
    CConjuPersonne* p = m_Resultat.Personne(personne);
    // This is checked first so that a missing form yields false instead of going unreported.
    if (!p || !p->Forme(forme)) return false;
    p->SupprimeForme(forme);
    return true;
}

bool CConjugueur::SupprimePersonne(int personne)
{
    if (!m_Resultat.Personne(personne)) return false;
    m_Resultat.SupprimePersonne(personne);
    return true;
}

bool CConjugueur::VideResultat()
{
    if (m_Resultat.NombrePersonnes() == 0) return false;
    m_Resultat.Vide();
    return true;
}

int CConjugueur::NombrePersonnes()
{
    return m_Resultat.NombrePersonnes();
}

int CConjugueur::NombreFormes(int personne)
{
    CConjuPersonne* p = m_Resultat.Personne(personne);
    return p ? p->NombreFormes() : 0;
}

int CConjugueur::NombreElements(int personne, int forme)
{
    CConjuForme* f = Forme(personne, forme);
    return f ? f->NombreElements() : 0;
}

CString CConjugueur::AccesElementChaine(int personne, int forme, int element)
{
    const CConjuElement* e = Element(personne, forme, element);
    return e ? e->texte : CString();
}

int CConjugueur::AccesElementType(int personne, int forme, int element)
{
    const CConjuElement* e = Element(personne, forme, element);
    return e ? e->type : -1;
}

bool CConjugueur::AccesElementEspaceApres(int personne, int forme, int element)
{
    const CConjuElement* e = Element(personne, forme, element);
    return e && e->espaceApres != 0;
}

bool CConjugueur::CompareFormes(int personne, int forme1, int forme2)
{
    CConjuForme* a = Forme(personne, forme1);
    CConjuForme* b = Forme(personne, forme2);
    // A missing form counts as having no elements, so two missing forms, or a missing and an empty
    // one, compare equal.
    const int n = a ? a->NombreElements() : 0;
    if (n != (b ? b->NombreElements() : 0)) return false;
    for (int i = 0; i < n; ++i)
        if (a->Element(i)->texte != b->Element(i)->texte) return false;
    return true;
}

int CConjugueur::NombreInformations()
{
    return static_cast<int>(m_astrInformations.GetSize());
}

CString CConjugueur::AccesInformation(int index)
{
    if (static_cast<UINT>(index) >= static_cast<UINT>(m_astrInformations.GetSize())) return CString();
    return m_astrInformations[index];
}

int CConjugueur::SpecialInformation()
{
    return m_nInformationSpeciale;
}

namespace {

// A stored person as ConjuVerifiePersonne reads it.
struct PersonneStockee {
    // An adapter over a stored person for ConjuVerifiePersonne. Its accessors dereference
    // p.Forme(f) unchecked, so callers must pass existing form and element indices.
    CConjuPersonne& p;
    int NombreFormes() const { return p.NombreFormes(); }
    int NombreElements(int f) const { return p.Forme(f)->NombreElements(); }
    std::string_view Texte(int f, int e) const { return p.Forme(f)->Element(e)->texte.str(); }
    int Type(int f, int e) const { return p.Forme(f)->Element(e)->type; }
    void SupprimeDerniere() { p.SupprimeForme(p.NombreFormes() - 1); }
    void Manque(int f)
    {
        CConjuForme* forme = p.Forme(f);
        forme->Vide();
        CConjuElement* e = forme->AjouteElement();
        e->type = teNonConjugable;
        e->texte = "...";
        e->espaceApres = 1;
    }
    void AjouteManque()
    {
        // On a person without forms, the appended form is form 0, the one Manque fills with "...".
        p.AjouteForme();
        Manque(0);
    }
};

}  // namespace

bool CConjugueur::VerifiePersonne(int personne)
{
    if (m_Resultat.NombrePersonnes() == 0) return true;
    CConjuPersonne* p = m_Resultat.Personne(personne);
    if (!p) {
        // A missing person gets a "..." element. AjouteElement appends it as a new last person,
        // whatever personne was.
        AjouteElement("...", teNonConjugable, personne, 0, 0, 1);
        return false;
    }
    PersonneStockee stockee{*p};
    return ConjuVerifiePersonne(stockee);
}

void CConjugueur::NettoieResultat(int options)
{
    if (options & CONJU_SANS_NON_CONJUGABLES) {
        // p advances only when the person is kept, because deleting a person shifts the next one
        // into index p.
        for (int p = 0; p < NombrePersonnes();) {
            // AccesElementType gives -1 for a missing element, so a person with no forms or with
            // an empty first form is kept.
            if (AccesElementType(p, 0, 0) == teNonConjugable) SupprimePersonne(p);
            else ++p;
        }
    }
    if (options & CONJU_FACTORISE)
        for (int p = 0; p < NombrePersonnes(); ++p) FactorisePersonne(p);
    if (options & CONJU_FORMES_FLECHIES) GardeFormesFlechies();
}

void CConjugueur::FactorisePersonne(int personne)
{
    CConjuPersonne* p = m_Resultat.Personne(personne);
    if (!p || p->NombreFormes() < 2) return;
    // Two elements match when their type, space flag and text all agree, with case folded by the
    // language's EgalSansCasse.
    auto pareils = [this](const CConjuElement* a, const CConjuElement* b) {
        return a->type == b->type && a->espaceApres == b->espaceApres && EgalSansCasse(a->texte, b->texte);
    };
    // Elements from the first inflected form of form 0 on are never shared
    // in front; -1: no limit.
    const int limite = ChercheTypeElement(teFormeFlechie, personne, 0);
    CConjuForme* premiere = p->Forme(0);
    // Front pass: each later form loses the leading elements it shares with form 0. With form 0 =
    // A B C and form 1 = A B D, k is 2 and form 1 becomes D. A form 1 of A B is wholly shared, so
    // k equals n and the form is deleted, as an empty form is. f does not advance after a
    // deletion, since the next form moves into f.
    for (int f = 1; f < p->NombreFormes();) {
        CConjuForme* forme = p->Forme(f);
        const int n = forme->NombreElements();
        int k = 0;
        while (k < n && k < premiere->NombreElements() && (limite < 0 || k < limite) &&
               pareils(premiere->Element(k), forme->Element(k)))
            ++k;
        if (k == n) {
            p->SupprimeForme(f);
            continue;
        }
        for (int i = 0; i < k; ++i) forme->SupprimeElement(0);
        ++f;
    }
    // Back pass, from the second-last form down. Each form with as many elements as the last one
    // loses the trailing elements it shares with it, never at or before index limite. The first
    // form with another count stops the pass. With D E before F E, j goes from 2 to 1 and E is
    // removed, leaving D.
    const int h = p->NombreFormes() - 1;
    CConjuForme* derniere = p->Forme(h);
    for (int g = h - 1; g >= 0; --g) {
        CConjuForme* forme = p->Forme(g);
        int j = forme->NombreElements();
        if (j != derniere->NombreElements()) break;
        while (j - 1 > limite && pareils(forme->Element(j - 1), derniere->Element(j - 1))) --j;
        for (int i = forme->NombreElements() - 1; i >= j; --i) forme->SupprimeElement(i);
    }
}

void CConjugueur::GardeFormesFlechies()
{
    for (int p = 0; p < m_Resultat.NombrePersonnes(); ++p) {
        CConjuPersonne* personne = m_Resultat.Personne(p);
        for (int f = 0; f < personne->NombreFormes(); ++f) {
            CConjuForme* forme = personne->Forme(f);
            // e advances only past a kept element. Forms and persons left empty stay in place.
            for (int e = 0; e < forme->NombreElements();) {
                if (forme->Element(e)->type != teFormeFlechie) forme->SupprimeElement(e);
                else ++e;
            }
        }
    }
}

CString CConjugueur::SansDebut(CString s, int n)
{
    // SansDebut("parlare", 3) gives reste 4 and returns "lare". An n of 0 or below keeps s whole.
    const int reste = s.GetLength() - n;
    if (reste <= 0) return CString();
    return reste >= s.GetLength() ? s : s.Right(reste);
}

CString CConjugueur::SansFin(CString s, int n)
{
    // SansFin("parlare", 2) takes Left(5), which is "parla".
    const int reste = s.GetLength() - n;
    if (reste <= 0) return CString();
    return reste >= s.GetLength() ? s : s.Left(reste);
}

void CConjugueur::SignaleGroupeNonDefini(const CString& verbe, int options)
{
    if (options & CONJU_SANS_MESSAGE) return;
    // 0xE9 is the e acute of code page 1252.
    const CString texte = CString("Verbe non conjugable (groupe non d\xE9" "fini): ") + verbe;
    AfxMessageBox(texte, MB_OK);
}
