/*
 * Binds the English engine to the American tables and runs the all-forms routine on American
 * objects.
 */
#include "CConjugueurAmericain.h"

#include "AmericainTables.h"
#include "ConjuFormesFlechies.h"

CConjugueurAmericain::CConjugueurAmericain() : CConjugueurAnglais(kLangueAmericaine) {}

void CConjugueurAmericain::EnumereFormesFlechies(CString verbe, CStringArray* formes)
{
    ConjuEnumereFormesFlechies<CConjugueurAmericain>(verbe, formes);
}
