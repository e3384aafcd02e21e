// One person of a conjugation: its alternative forms in order. Owns them,
// and keeps deleted forms for reuse as CConjuForme keeps its elements.
#pragma once

#include <vector>

#include "CConjuForme.h"

class CConjuPersonne : public CObject {
    DECLARE_DYNAMIC(CConjuPersonne)
public:
    CConjuPersonne();
    ~CConjuPersonne() override;
    CConjuPersonne(const CConjuPersonne&) = delete;
    CConjuPersonne& operator=(const CConjuPersonne&) = delete;

    // 32-bit count of forms, then each form. Loading deletes the forms first;
    // a count that the bytes left cannot hold (4 a form) throws an archive
    // exception before any form is made, and leaves the person empty.
    void Serialize(CArchive& ar) override;
    void Load(CArchive& ar, DWORD& budget);

    int NombreFormes() const { return static_cast<int>(m_aFormes.GetSize()); }
    // Null when index is not below the count (a negative index included).
    CConjuForme* Forme(int index) const
    {
        if (static_cast<UINT>(index) >= static_cast<UINT>(m_aFormes.GetSize())) return nullptr;
        return static_cast<CConjuForme*>(m_aFormes[index]);
    }
    CConjuForme* AjouteForme();
    // At index when it is below the count, else appended.
    CConjuForme* InsereForme(int index);
    // Deletes the form with its elements; nothing when index does not exist.
    void SupprimeForme(int index);
    void Vide();

private:
    CConjuForme* Nouvelle();

    CObArray m_aFormes;
    std::vector<CConjuForme*> m_libres;  // deleted forms, emptied, kept for reuse
};
