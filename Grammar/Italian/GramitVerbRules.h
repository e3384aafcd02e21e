// The verb-form rule of pass B's second stage: pronominal verbs without
// their pronoun, a reflexive pronoun before "avere", the enclitic "si"
// with a plural noun, the choice of auxiliary, the passive with "venire"
// and sentences without a finite verb.
#pragma once

#include "Types.h"

// Writes the reflexive clitic of person 1-8 ("mi", "ti", "si", "ci",
// "vi"; person 8 "mi", 6 and 7 "si"); for any other person only "i".
void GramitReflexivePronoun(WORD person, char* out);
