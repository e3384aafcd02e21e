// The American English conjugator (VerbsAmerican): the English engine over
// the American tables.
#pragma once

#include "CConjugueurAnglais.h"

class CConjugueurAmericain : public CConjugueurAnglais {
public:
    CConjugueurAmericain();
    void EnumereFormesFlechies(CString verbe, CStringArray* formes) override;
};
