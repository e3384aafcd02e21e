// The library object of VerbsSpanish.
#include "CConjugueurEspagnol.h"
#include "ConjuExports.h"

CONJU_BIBLIOTHEQUE(CConjugueurEspagnol)
