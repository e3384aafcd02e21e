// The tables and verb lists of the Dutch conjugator: the names of its
// modes, tenses, voices and auxiliaries, and the lists that decide what
// spelling cannot (particles, prefixes, auxiliaries, stems, readings).
// Every list keeps its order: the first match wins.
#pragma once

#include "CConjugueurTables.h"

namespace neerlandais {

extern const ConjuTables kTables;

// Inseparable prefixes.
extern const char* const kPrefixesInseparables[6];
// Verbs whose beginning only looks like an inseparable prefix.
extern const char* const kFauxPrefixes[12];
// Separable particles; a longer one stands before the shorter it begins with.
extern const char* const kParticules[72];
// Verbs that begin with a particle but are not separable.
extern const char* const kNonSeparables[24];
// Inseparable compounds whose first part is a particle.
extern const char* const kComposesInseparables[56];
// Verbs both separable and inseparable.
extern const char* const kDeuxLectures[11];
// Verbs that take "zijn" (the full verb).
extern const char* const kVerbesZijn[168];
// Motion verbs that take either auxiliary (the full verb).
extern const char* const kDeuxAuxiliaires[47];
// Stem lists, on the bare verb: long vowel, strong verbs.
extern const char* const kVoyelleLongueForte[25];
// Long vowel, mixed verbs.
extern const char* const kVoyelleLongueMixte[8];
// Long vowel, weak verbs.
extern const char* const kVoyelleLongueFaible[168];
// Plural base with its final consonant written again.
extern const char* const kRedoublePluriel[2];
// Double consonant, strong verbs.
extern const char* const kConsonneDoubleForte[14];
// Double consonant, weak verbs.
extern const char* const kConsonneDoubleFaible[124];
// Mixed verbs with a weak past and a strong participle (by ending).
extern const char* const kMixtes[12];
// Participles without "ge": strong and weak verbs.
extern const char* const kParticipesSansGeForts[4];
extern const char* const kParticipesSansGeFaibles[2];
// Impersonal verbs, weather verbs (third person singular only), verbs with
// third persons only (the full verb).
extern const char* const kImpersonnels[8];
extern const char* const kMeteo[5];
extern const char* const kTroisiemesSeules[4];

// Beyond the lists above, each for a verb whose forms came out wrong
// without it: not separable (lossen, opperen, kleineren), long vowel of weak (passeren,
// streven) and strong (treden) stems, plural base doubled (zwellen,
// zinnen), weak past with strong participle (weven, the whole verb), no
// "ge" in the participle (misgunnen, mislukken).
extern const char* const kNonSeparablesAjout[27];
// Separable first parts beyond kParticules, looked for before it: adverbs
// and adjectives of separable compounds (platdrukken: ik druk plat), and
// compound particles that the shorter ones would cut (omhooggaan, dooreenschudden).
extern const char* const kParticulesAjout[87];
// Inseparable compounds whose first part is a particle, beyond
// kComposesInseparables (omfloersen: omfloerst).
extern const char* const kComposesInseparablesAjout[8];
// Verbs whose beginning only looks like an inseparable prefix, beyond
// kFauxPrefixes: words of their own (bezemen, geselen) and borrowed verbs
// (verifiëren).
extern const char* const kFauxPrefixesAjout[11];
// The mis- verbs that split it off as a particle (misstappen: ik stap mis).
extern const char* const kSeparablesMis[10];
// Separable compounds whose first part is no particle and begins other
// verbs that do not split (kouvatten: kougevat, but koukleumen; weldoen:
// welgedaan, but welgelukken).
struct VerbeEtPremierePartie {
    const char* verbe;
    const char* partie;
};
extern const VerbeEtPremierePartie kSeparablesPremierePartie[6];
// Borrowed verbs that keep their doubled last consonant (baseballen: baseball).
extern const char* const kConsonneDoubleGardee[2];
// Borrowed verbs whose stem ends in a mute e (timen: ik time, timede,
// getimed; daten: datete, gedatet), the verb without its particle.
extern const char* const kEmpruntsEMuet[45];
// Weak verbs that end like a strong or irregular one (glimlachen, prangen,
// verwelkomen, pinnen), on the verb without its particle.
extern const char* const kFaiblesAjout[42];
extern const char* const kVoyelleLongueFaibleAjout[14];
// Weak verbs whose single vowel before the last consonant stays short
// though the syllable is open (sponsoren: sponsor, verwelkomen: verwelkom),
// on the bare verb.
extern const char* const kVoyelleBreveAjout[15];
extern const char* const kVoyelleLongueForteAjout[1];
extern const char* const kRedoublePlurielAjout[2];
extern const char* const kMixtesAjout[2];
extern const char* const kParticipesSansGeAjout[2];

// Verbs in -eren whose e before the r is unstressed (leveren: lever), against
// the stressed ending of the borrowed verbs (studeren: studeer); the bare verb.
extern const char* const kEerenAtones[311];

}  // namespace neerlandais
