// The result of a conjugation: persons, each with its alternative forms,
// each with its elements. Owns its persons, and keeps deleted persons for
// reuse as CConjuForme keeps its elements.
#pragma once

#include <vector>

#include "CConjuPersonne.h"

class CConjuResultat : public CObject {
    DECLARE_DYNAMIC(CConjuResultat)
public:
    CConjuResultat();
    ~CConjuResultat() override;
    CConjuResultat(const CConjuResultat&) = delete;
    CConjuResultat& operator=(const CConjuResultat&) = delete;

    // 32-bit count of persons, then each person: the shape of the tree, no
    // text, type or space flag. Loading deletes the persons first. A person
    // or form count that the bytes left cannot hold (4 each), an element
    // count above CConjuForme::kMaxElements or more elements in all than
    // that throws an archive exception before the children are made, and
    // leaves the result empty.
    void Serialize(CArchive& ar) override;

    int NombrePersonnes() const { return static_cast<int>(m_aPersonnes.GetSize()); }
    // Null when index is not below the count (a negative index included).
    CConjuPersonne* Personne(int index) const
    {
        if (static_cast<UINT>(index) >= static_cast<UINT>(m_aPersonnes.GetSize())) return nullptr;
        return static_cast<CConjuPersonne*>(m_aPersonnes[index]);
    }
    CConjuPersonne* AjoutePersonne();
    // At index when it is below the count, else appended.
    CConjuPersonne* InserePersonne(int index);
    // Deletes the person with its forms; nothing when index does not exist.
    void SupprimePersonne(int index);
    void Vide();

private:
    CConjuPersonne* Nouvelle();

    CObArray m_aPersonnes;
    std::vector<CConjuPersonne*> m_libres;  // deleted persons, emptied, kept for reuse
};
