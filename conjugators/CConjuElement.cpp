/*
 * Registers CConjuElement's runtime type and gives it an empty serialization.
 */
#include "CConjuElement.h"

IMPLEMENT_DYNAMIC(CConjuElement, CObject)

void CConjuElement::Serialize(CArchive&) {}
