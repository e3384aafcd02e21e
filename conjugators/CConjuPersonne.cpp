/*
 * Holds a person's alternative forms in an owned array and recycles removed forms, emptied first,
 * through a free list. Loading reads a form count, checks that the archive has four bytes per
 * form, and then loads each form against one element budget shared by them all. On any exception
 * the person is emptied again and the exception rethrown.
 */
#include "CConjuPersonne.h"

#include "CArchive.h"

IMPLEMENT_DYNAMIC(CConjuPersonne, CObject)

CConjuPersonne::CConjuPersonne()
{
    m_aFormes.SetSize(0, 20);
}

CConjuPersonne::~CConjuPersonne()
{
    for (CObject* forme : m_aFormes) delete forme;
    for (CConjuForme* forme : m_libres) delete forme;
}

void CConjuPersonne::Serialize(CArchive& ar)
{
    // One budget across all forms caps the person's total number of elements, not each form's.
    DWORD budget = CConjuForme::kMaxElements;
    if (ar.IsLoading()) {
        Load(ar, budget);
        return;
    }
    ar << static_cast<DWORD>(m_aFormes.GetSize());
    for (CObject* forme : m_aFormes) forme->Serialize(ar);
}

void CConjuPersonne::Load(CArchive& ar, DWORD& budget)
{
    Vide();
    try {
        DWORD count = 0;
        ar >> count;
        // Each form needs at least its four-byte count, so a count larger than the data left is
        // refused before any form is created.
        ar.CheckAvailable(ULONGLONG(count) * 4);
        for (DWORD i = 0; i < count; ++i) AjouteForme()->Load(ar, budget);
    } catch (...) {
        Vide();
        throw;
    }
}

CConjuForme* CConjuPersonne::AjouteForme()
{
    return InsereForme(-1);
}

CConjuForme* CConjuPersonne::InsereForme(int index)
{
    CConjuForme* forme = Nouvelle();
    if (static_cast<UINT>(index) < static_cast<UINT>(m_aFormes.GetSize())) m_aFormes.InsertAt(index, forme);
    else m_aFormes.Add(forme);
    return forme;
}

void CConjuPersonne::SupprimeForme(int index)
{
    CConjuForme* forme = Forme(index);
    if (!forme) return;
    m_aFormes.RemoveAt(index);
    forme->Vide();
    m_libres.push_back(forme);
}

void CConjuPersonne::Vide()
{
    for (CObject* objet : m_aFormes) {
        auto* forme = static_cast<CConjuForme*>(objet);
        forme->Vide();
        m_libres.push_back(forme);
    }
    m_aFormes.RemoveAll();
}

CConjuForme* CConjuPersonne::Nouvelle()
{
    // Forms on the free list were emptied when they were freed, so no reset is needed here.
    if (m_libres.empty()) return new CConjuForme;
    CConjuForme* forme = m_libres.back();
    m_libres.pop_back();
    return forme;
}
