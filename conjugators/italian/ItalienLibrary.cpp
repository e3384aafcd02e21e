// The one engine object of VerbsItalian.
#include "CConjugueurItalien.h"
#include "ConjuExports.h"

CONJU_BIBLIOTHEQUE(CConjugueurItalien)
