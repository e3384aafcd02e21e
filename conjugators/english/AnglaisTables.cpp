// The British tables: verb lists, stative rows, irregular verbs, doubling
// list and alternative forms.
#include "AnglaisIndex.h"
#include "AnglaisLangue.h"
#include "AnglaisLignes.h"

namespace {

constexpr ConjuTables kTables = AnglaisTablesConju("ANG");

const char* const kMeteo[] = {"rain", "snow", "drizzle", "smirr", "sleet"};
const char* const kTroisiemesPersonnes[] = {"concern", "consist"};
const char* const kEtat[] = {"be",      "feel",    "incur",     "mean",      "prefer",
                             "think",   "lack",    "want",      "realise",   "realize",
                             "originate", "proofread", "sprain"};
const char* const kSansProgressif[] = {"smell",   "prefer",  "understand", "like",     "believe",
                                       "know",    "realise", "realize",    "originate"};
const char* const kSansFutur[] = {"may", "might", "shall", "should", "would"};

// Each row's mask has bit i set for a flat tense i without a form: want gives 1 << 16, the
// imperative. Rows with 0 (feel, think) take no tense away.
const AnglaisRegleEtat kReglesEtat[] = {
    {"mean", AnglaisTemps({1, 5, 7, 9, 11, 13, 15, 16})},
    {"prefer", AnglaisTemps({1, 3, 5, 7, 11, 13, 15, 16})},
    {"realise", AnglaisTemps({1, 3, 5, 7, 11, 13, 15, 16})},
    {"realize", AnglaisTemps({1, 3, 5, 7, 11, 13, 15, 16})},
    {"originate", AnglaisTemps({1, 3, 5, 7, 11, 13, 15, 16})},
    {"want", AnglaisTemps({16})},
    {"incur", AnglaisTemps({16})},
    {"lack", AnglaisTemps({16})},
    {"be", AnglaisTemps({5, 7, 9, 11, 13, 15})},
    {"sprain", AnglaisTemps({1, 3, 5, 7, 9, 11, 13, 15})},
    {"feel", 0},
    {"think", 0},
    {"proofread", 0},
};

// Consulted by RedoublementRegle beside the shared tables: caravanned in British only.
const char* const kRedoublementsPropres[] = {"caravan"};

// Alternative present participles, which ChercheBis skips when the choice of variants is 1.
const AnglaisVariante kParticipesPresentsBis[] = {{"age", "ageing"}, {"queue", "queuing"}, {"eye", "eyeing"}};

// Declared here so kLangueAnglaise can point at it, and defined after it because it reads
// kLangueAnglaise.
const AnglaisIndex& Index();

}  // namespace

// British settings: redoublementL lets a final l after one vowel double (travelled), and both -ing
// doubling lists stay empty.
const AnglaisLangue kLangueAnglaise = {
    .tables = kTables,
    .index = Index,
    .impersonnels = kAnglaisImpersonnels,
    .meteo = kMeteo,
    .troisiemesPersonnes = kTroisiemesPersonnes,
    .etat = kEtat,
    .sansProgressif = kSansProgressif,
    .sansFutur = kSansFutur,
    .reglesEtat = kReglesEtat,
    .irreguliers = kAnglaisIrreguliers,
    .modaux = kAnglaisModaux,
    .redoublements = kAnglaisRedoublements,
    .preteritsBis = kAnglaisPreteritsBis,
    .participesPassesBis = kAnglaisParticipesPassesBis,
    .participesPresentsBis = kParticipesPresentsBis,
    .gerondifsRedoubles = {},
    .gerondifsBisRedoubles = {},
    .sansProgressifSansParticipePresent = false,
    .redoublementL = true,
    .redoublementsPropres = kRedoublementsPropres,
};

namespace {

const AnglaisIndex& Index()
{
    // Built on the first call only, once kLangueAnglaise exists, so the sorting happens once for
    // every conjugator sharing these tables.
    static const AnglaisIndex index(kLangueAnglaise);
    return index;
}

}  // namespace
