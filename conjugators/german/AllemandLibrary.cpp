// The German conjugator's library object.
#include "CConjugueurAllemand.h"
#include "ConjuExports.h"

CONJU_BIBLIOTHEQUE(CConjugueurAllemand)
