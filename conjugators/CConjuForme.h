// One alternative form of a person: its elements in order. Owns them.
// Deleted elements are kept for the next ones (a conjugator empties and
// refills its result for every tense): an element handed out again is as
// new, and no pointer to a live element changes.
#pragma once

#include <vector>

#include "CConjuElement.h"
#include "CObArray.h"

class CConjuForme : public CObject {
    DECLARE_DYNAMIC(CConjuForme)
public:
    CConjuForme();
    ~CConjuForme() override;
    CConjuForme(const CConjuForme&) = delete;
    CConjuForme& operator=(const CConjuForme&) = delete;

    // 32-bit count of elements, then each element (which holds no bytes).
    // Loading deletes the elements first; a count above kMaxElements, or
    // above what the load's budget has left, throws an archive exception
    // and leaves the form empty.
    void Serialize(CArchive& ar) override;
    void Load(CArchive& ar, DWORD& budget);
    static constexpr DWORD kMaxElements = 65535;

    int NombreElements() const { return static_cast<int>(m_aElements.GetSize()); }
    // Null when index is not below the count (a negative index included).
    CConjuElement* Element(int index) const
    {
        if (static_cast<UINT>(index) >= static_cast<UINT>(m_aElements.GetSize())) return nullptr;
        return static_cast<CConjuElement*>(m_aElements[index]);
    }
    CConjuElement* AjouteElement();
    // At index when it is below the count, else appended.
    CConjuElement* InsereElement(int index);
    // Deletes the element; nothing when index does not exist.
    void SupprimeElement(int index);
    void Vide();

private:
    CConjuElement* Nouveau();

    CObArray m_aElements;
    std::vector<CConjuElement*> m_libres;  // deleted elements, kept for reuse
};
