/*
 * Stores the persons of a result in m_aPersonnes and recycles emptied ones through the m_libres
 * pool. SupprimePersonne and Vide empty a person and push it on the pool, and Nouvelle pops from
 * the pool before allocating. Loading rebuilds the tree through AjoutePersonne and
 * CConjuPersonne::Load.
 */
#include "CConjuResultat.h"

#include "CArchive.h"

IMPLEMENT_DYNAMIC(CConjuResultat, CObject)

CConjuResultat::CConjuResultat()
{
    m_aPersonnes.SetSize(0, 20);
}

CConjuResultat::~CConjuResultat()
{
    // Vide and SupprimePersonne take a person out of the array before pooling it, so live and
    // pooled persons are disjoint and each is deleted once.
    for (CObject* personne : m_aPersonnes) delete personne;
    for (CConjuPersonne* personne : m_libres) delete personne;
}

void CConjuResultat::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(m_aPersonnes.GetSize());
        for (CObject* personne : m_aPersonnes) personne->Serialize(ar);
        return;
    }
    Vide();
    try {
        DWORD count = 0;
        ar >> count;
        // ULONGLONG keeps count * 4 from wrapping in 32 bits before the byte check.
        ar.CheckAvailable(ULONGLONG(count) * 4);
        // One budget of elements for the whole tree: each form's count costs
        // only 4 bytes.
        DWORD budget = CConjuForme::kMaxElements;
        for (DWORD i = 0; i < count; ++i) AjoutePersonne()->Load(ar, budget);
    } catch (...) {
        // Persons made before the failure go back to the pool, so the result is empty when the
        // exception leaves.
        Vide();
        throw;
    }
}

CConjuPersonne* CConjuResultat::AjoutePersonne()
{
    return InserePersonne(-1);
}

CConjuPersonne* CConjuResultat::InserePersonne(int index)
{
    CConjuPersonne* personne = Nouvelle();
    if (static_cast<UINT>(index) < static_cast<UINT>(m_aPersonnes.GetSize())) m_aPersonnes.InsertAt(index, personne);
    else m_aPersonnes.Add(personne);
    return personne;
}

void CConjuResultat::SupprimePersonne(int index)
{
    CConjuPersonne* personne = Personne(index);
    if (!personne) return;
    m_aPersonnes.RemoveAt(index);
    personne->Vide();
    m_libres.push_back(personne);
}

void CConjuResultat::Vide()
{
    for (CObject* objet : m_aPersonnes) {
        auto* personne = static_cast<CConjuPersonne*>(objet);
        personne->Vide();
        m_libres.push_back(personne);
    }
    m_aPersonnes.RemoveAll();
}

CConjuPersonne* CConjuResultat::Nouvelle()
{
    // Persons in the pool were emptied when they were pooled, so a reused one starts empty, like a
    // new one.
    if (m_libres.empty()) return new CConjuPersonne;
    CConjuPersonne* personne = m_libres.back();
    m_libres.pop_back();
    return personne;
}
