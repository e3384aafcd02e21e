// The library object of VerbsFrench.
#include "CConjugueurFrancais.h"
#include "ConjuExports.h"

CONJU_BIBLIOTHEQUE(CConjugueurFrancais)
