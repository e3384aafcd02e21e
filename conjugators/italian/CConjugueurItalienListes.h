// The word lists and archaic-stem tables of the Italian conjugator, each in
// the order of its source list, repetitions and all.
#pragma once

#include "CListeMots.h"

namespace ListesItaliennes {

extern const CListeMots meteo;               // only egli in the finite tenses
extern const CListeMots troisiemePersonne;   // only egli and essi in the finite tenses
extern const CListeMots troisiemeReflechi;   // the same, when given reflexive
extern const CListeMots participe2Restreint; // second participle in the Participio passato only
extern const CListeMots ireGroupe2;          // verbs in -ire of group 2
extern const CListeMots essere1;             // compound tenses with essere
extern const CListeMots essere2;
extern const CListeMots impersonnels;
extern const CListeMots sovrabbondanti;      // both members of each pair
extern const CListeMots defectifs;
// Added beside the archaic stem tables: current verbs that keep their own
// stem (ruotare is no rotare, imbracare no ubriacare).
extern const CListeMots archaiquesCourants;
// Added beside the two "essere" lists: verbs of motion and change of state
// that take essere (emigrare, sfociare, avvizzire).
extern const CListeMots essereAjoutes;
// Defective verbs without a past participle, and without a passato remoto.
extern const CListeMots sansParticipe;
extern const CListeMots sansPassatoRemoto;
// Verbs in ri- before an essere verb that take avere (rispettare).
extern const CListeMots riAvere;
extern const CListeMots archaiques;
extern const CListeMots participes2;         // pairs: verb, second participle
extern const CListeMots sansIsc;             // group 3, sub-group 99
extern const CListeMots iscSecondeForme;     // group 3, sub-group 99: second form with -isc-
extern const CListeMots sansIscSecondeForme; // group 3, sub-group 0: second form without -isc-
extern const CListeMots groupe2SousGroupe53; // sub-group 53 with a regular second passato remoto
extern const CListeMots groupe1SousGroupe11;
extern const CListeMots groupe1SousGroupe13;
extern const CListeMots groupe1SousGroupe16;
extern const CListeMots participesTto;       // sub-group 22 with -tto
// Archaic stems, pairs: old stem, current stem.
extern const CListeMots archaiquesGroupe1;        // group 1, sub-group 0
extern const CListeMots archaiquesGroupe1Autres;  // group 1, other sub-groups
extern const CListeMots archaiquesGroupe2;
extern const CListeMots archaiquesGroupe3;

}  // namespace ListesItaliennes
