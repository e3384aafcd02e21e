// The test conjugator's library object.
#include "CConjugueurEssai.h"
#include "ConjuExports.h"

CONJU_BIBLIOTHEQUE(CConjugueurEssai)
