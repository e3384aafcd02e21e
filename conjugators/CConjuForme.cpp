/*
 * Keeps a form's elements in an owned array and recycles removed ones through a free list, which
 * Nouveau draws from, resetting each element, before it allocates. Saving writes the count and
 * then each element. Loading empties the form and checks the count against both the fixed cap and
 * a budget shared by the caller, and only then appends the elements.
 */
#include "CConjuForme.h"

#include "CArchive.h"

IMPLEMENT_DYNAMIC(CConjuForme, CObject)

CConjuForme::CConjuForme()
{
    m_aElements.SetSize(0, 20);
}

CConjuForme::~CConjuForme()
{
    for (CObject* element : m_aElements) delete element;
    for (CConjuElement* element : m_libres) delete element;
}

void CConjuForme::Serialize(CArchive& ar)
{
    // A form serialized on its own gets the whole cap as its budget.
    DWORD budget = kMaxElements;
    if (ar.IsLoading()) {
        Load(ar, budget);
        return;
    }
    ar << static_cast<DWORD>(m_aElements.GetSize());
    for (CObject* element : m_aElements) element->Serialize(ar);
}

void CConjuForme::Load(CArchive& ar, DWORD& budget)
{
    Vide();
    DWORD count = 0;
    ar >> count;
    // Elements hold no bytes: the count alone could make any number of them.
    if (count > kMaxElements || count > budget) ar.ThrowEndOfFile();
    budget -= count;
    for (DWORD i = 0; i < count; ++i) AjouteElement()->Serialize(ar);
}

CConjuElement* CConjuForme::AjouteElement()
{
    return InsereElement(-1);
}

CConjuElement* CConjuForme::InsereElement(int index)
{
    CConjuElement* element = Nouveau();
    // The unsigned cast sends -1 and every other negative index past the size, so they append.
    if (static_cast<UINT>(index) < static_cast<UINT>(m_aElements.GetSize())) m_aElements.InsertAt(index, element);
    else m_aElements.Add(element);
    return element;
}

void CConjuForme::SupprimeElement(int index)
{
    CConjuElement* element = Element(index);
    if (!element) return;
    m_aElements.RemoveAt(index);
    m_libres.push_back(element);
}

void CConjuForme::Vide()
{
    for (CObject* element : m_aElements) m_libres.push_back(static_cast<CConjuElement*>(element));
    m_aElements.RemoveAll();
}

CConjuElement* CConjuForme::Nouveau()
{
    if (m_libres.empty()) return new CConjuElement;
    CConjuElement* element = m_libres.back();
    m_libres.pop_back();
    element->type = teFormeFlechie;
    element->texte.Empty();
    element->espaceApres = 0;
    return element;
}
