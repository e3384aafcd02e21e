// The form rules of group 1 (-are): sub-groups 0, 2 and 7 to 16.
// PrepareFormePersonne has set the regular stem and ending; a rule adjusts
// them for m_nSousGroupe, the person, m_nIndexTemps and the variant, or
// calls FormeInexistante when the variant does not exist. Until the
// sub-groups' rules are written here, variant 0 keeps the regular stem and
// ending and every other variant does not exist.
#include "CConjugueurItalien.h"

void CConjugueurItalien::FormesGroupe1(int /*personne*/, int variante)
{
    if (variante != 0) FormeInexistante();
}
