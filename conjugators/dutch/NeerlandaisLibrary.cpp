// VerbsDutch: the library's one engine object behind the thirteen exports.
#include "CConjugueurNeerlandais.h"
#include "ConjuExports.h"

CONJU_BIBLIOTHEQUE(CConjugueurNeerlandais)
