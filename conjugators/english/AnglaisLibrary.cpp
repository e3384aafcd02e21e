// The VerbsEnglish library object.
#include "CConjugueurAnglais.h"
#include "ConjuExports.h"

CONJU_BIBLIOTHEQUE(CConjugueurAnglais)
