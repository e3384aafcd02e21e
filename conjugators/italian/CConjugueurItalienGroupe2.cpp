// The form rules of group 2 (-ere, -rre and the -ire verbs of group 2): sub-groups 0, 1, 2, 21 to 98.
// PrepareFormePersonne has set the regular stem and ending; a rule adjusts
// them for m_nSousGroupe, the person, m_nIndexTemps and the variant, or
// calls FormeInexistante when the variant does not exist. Until the
// sub-groups' rules are written here, variant 0 keeps the regular stem and
// ending and every other variant does not exist.
#include "CConjugueurItalien.h"

void CConjugueurItalien::FormesGroupe2(int /*personne*/, int variante)
{
    if (variante != 0) FormeInexistante();
}
