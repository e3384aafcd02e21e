// The VerbsAmerican library object.
#include "CConjugueurAmericain.h"
#include "ConjuExports.h"

CONJU_BIBLIOTHEQUE(CConjugueurAmericain)
