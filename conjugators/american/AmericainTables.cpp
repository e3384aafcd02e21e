// The American tables: the British ones less and plus the rows that
// American English changes (each added row in its alphabetical place), and
// the American verb lists and stative rows.
#include "AmericainTables.h"

#include "AnglaisDerivation.h"
#include "AnglaisIndex.h"
#include "AnglaisLignes.h"

namespace {

// Built at compile time from the shared English tables with the code "AME". The tests expect
// GetLangue to answer this code and pass it to CConjuBibliotheque::Charge.
constexpr ConjuTables kTables = AnglaisTablesConju("AME");

// The tests expect these verbs to have only the third person singular, with it as subject. For
// example, elapse gives "it elapses" and "..." for the other five persons.
const char* const kMeteo[] = {"rain", "snow", "drizzle", "smirr", "sleet", "elapse", "sizzle"};
// Only he/she/it and they get forms, so result gives "he/she/it results" and "they result".
// coincide is also in kEtat and kReglesEtat, so both lists limit its tenses.
const char* const kTroisiemesPersonnes[] = {"concern", "coincide", "consist", "result"};
// Each of these seven verbs also has a row in kReglesEtat.
const char* const kEtat[] = {"ache", "be", "matter", "seem", "coincide", "hear", "sprain"};
// The tests expect want and know to have no form in the odd indices 1 to 15 and in 19, although
// neither has a row in kReglesEtat.
const char* const kSansProgressif[] = {"prefer", "understand", "want", "believe", "know"};

// Each row pairs a verb with the flat tense indices in which it has no form. The
// StativeRowsOfBothLibraries test expects exactly these sets, so a change here changes that test.
const AnglaisRegleEtat kReglesEtat[] = {
    {"matter", AnglaisTemps({1, 3, 5, 7, 9, 11, 13, 15, 16, 19})},
    {"seem", AnglaisTemps({1, 3, 5, 7, 9, 11, 13, 15, 16, 19})},
    {"coincide", AnglaisTemps({1, 3, 5, 7, 9, 11, 13, 15, 16})},
    {"hear", AnglaisTemps({1, 3, 5, 7, 9, 11, 13, 15, 16})},
    {"sprain", AnglaisTemps({1, 3, 5, 7, 9, 11, 13, 15})},
    {"be", AnglaisTemps({5, 7, 9, 11, 13, 15})},
    {"ache", AnglaisTemps({16})},
};

// Each table: the British rows less the rows American English drops, plus
// the rows it adds, each in its alphabetical place; made at compile time.
constexpr AnglaisIrregulier kIrreguliersRetires[] = {
    {"bear", "bore", "borne"}, {"burn", "burnt", "burnt"}, {"dream", "dreamt", "dreamt"},
    {"get", "got", "got"}, {"lean", "leant", "leant"}, {"learn", "learnt", "learnt"},
    {"misspell", "misspelt", "misspelt"}, {"proofread", "proofread", "proofread"},
    {"relearn", "relearnt", "relearnt"}, {"smell", "smelt", "smelt"}, {"spell", "spelt", "spelt"},
    {"spill", "spilt", "spilt"}, {"spit", "spat", "spat"}, {"spoil", "spoilt", "spoilt"},
    {"strive", "strove", "striven"},
};
// The rows for bear, burn, dream, get, lean, smell, spit and strive replace removed rows with
// American forms. The rows for dive, fit, prove, sow, sweat, test-drive, wed and wet are new. For
// get the main participle becomes gotten, and got comes back through kParticipesPassesBisAjoutes.
constexpr AnglaisIrregulier kIrreguliersAjoutes[] = {
    {"bear", "bore", "born"}, {"burn", "burned", "burned"}, {"dive", "dove", "dived"},
    {"dream", "dreamt", "dreamed"}, {"fit", "fit", "fit"}, {"get", "got", "gotten"},
    {"lean", "leaned", "leaned"}, {"prove", "proved", "proven"}, {"smell", "smelled", "smelled"},
    {"sow", "sowed", "sown"}, {"spit", "spat", "spit"}, {"strive", "strove", "strived"},
    {"sweat", "sweat", "sweat"}, {"test-drive", "test-drove", "test-driven"}, {"wed", "wed", "wed"},
    {"wet", "wet", "wet"},
};
// 341 is also the size the Tables test expects. A row added to or removed from either list above
// changes both numbers.
constexpr auto kIrreguliers = AnglaisTableDerivee<341>(kAnglaisIrreguliers, kIrreguliersRetires, kIrreguliersAjoutes);

// wed and wet leave the doubling table, yet kGerondifsRedoubles still gives them wedding and
// wetting.
constexpr const char* kRedoublementsRetires[] = {
    "appal", "cancel", "dial", "model", "short-ship", "shovel", "snorkel", "travel", "wed", "wet",
};
// Rows are only removed here, leaving the 522 rows the Tables test expects.
constexpr auto kRedoublements = AnglaisTableDerivee<522>(kAnglaisRedoublements, kRedoublementsRetires);
// Added beside the doubling table: more verbs in -l stressed before it,
// which American English does not double (labeled, leveled, quarreled).
const char* const kSansRedoublement[] = {
    "bedevil", "bevel",   "cavil",  "channel", "chisel", "counsel", "cudgel",  "devil",   "drivel",  "duel",
    "enamel",  "equal",   "frivol", "fuel",    "gravel", "impanel", "imperil", "label",   "level",   "libel",
    "marshal", "marvel",  "panel",  "parcel",  "pedal",   "pencil",  "pommel",  "pummel",
    "quarrel", "ravel",   "refuel", "remodel", "revel",  "rival",   "shrivel", "signal",  "snivel",  "spiral",
    "stencil", "swivel",  "tinsel", "total",   "towel",  "tunnel",  "unravel", "victual", "yodel",   "carol",
    "dowel",   "empanel", "metal",  "mislabel", "nickel", "redial",  "relabel",
    // Unstressed final syllables in other consonants (ricocheted, worshiped).
    "ricochet", "worship",
};

// Each verb here lost or changed its irregular row, so its -ed form is now the main one. For
// example, the test expects learn to give learned with no variant.
constexpr AnglaisVariante kPreteritsBisRetires[] = {
    {"burn", "burned"}, {"lean", "leaned"}, {"learn", "learned"}, {"misspell", "misspelled"},
    {"relearn", "relearned"}, {"smell", "smelled"}, {"spell", "spelled"}, {"spill", "spilled"},
    {"spoil", "spoiled"},
};
// cancel and travel left the doubling table, so their main forms are single and the doubled forms
// come back as variants: travel gives traveled, then travelled.
constexpr AnglaisVariante kPreteritsBisAjoutes[] = {
    {"benefit", "benefitted"}, {"broadcast", "broadcasted"}, {"cancel", "cancelled"}, {"dive", "dived"},
    {"dwell", "dwelled"}, {"fit", "fitted"}, {"forecast", "forecasted"}, {"plead", "pled"},
    {"retread", "retreaded"}, {"spit", "spit"}, {"strive", "strived"}, {"sweat", "sweated"},
    {"travel", "travelled"}, {"tread", "treaded"}, {"wake", "waked"}, {"wed", "wedded"}, {"wet", "wetted"},
    {"ring", "ringed"}, {"cost", "costed"},
};
constexpr auto kPreteritsBis =
    AnglaisTableDerivee<47>(kAnglaisPreteritsBis, kPreteritsBisRetires, kPreteritsBisAjoutes);

// sow leaves with sown, because its new irregular row makes sown the main participle and sowed
// joins the variants.
constexpr AnglaisVariante kParticipesPassesBisRetires[] = {
    {"burn", "burned"}, {"dream", "dreamed"}, {"lean", "leaned"}, {"learn", "learned"},
    {"misspell", "misspelled"}, {"relearn", "relearned"}, {"smell", "smelled"}, {"sow", "sown"},
    {"spell", "spelled"}, {"spill", "spilled"}, {"spoil", "spoiled"},
};
// dream's irregular row now gives dreamed, so dreamt returns here as the participle variant. The
// test expects dreamed, then dreamt.
constexpr AnglaisVariante kParticipesPassesBisAjoutes[] = {
    {"benefit", "benefitted"}, {"broadcast", "broadcasted"}, {"burn", "burnt"}, {"cancel", "cancelled"},
    {"dream", "dreamt"}, {"dwell", "dwelled"}, {"fit", "fitted"}, {"forecast", "forecasted"}, {"get", "got"},
    {"plead", "pled"}, {"prove", "proved"}, {"retread", "retrod"}, {"spit", "spat"}, {"sow", "sowed"},
    {"strive", "striven"}, {"sweat", "sweated"}, {"swell", "swelled"}, {"travel", "travelled"},
    {"tread", "trod"}, {"wake", "waked"}, {"wed", "wedded"}, {"wet", "wetted"}, {"ring", "ringed"},
    {"cost", "costed"},
};
constexpr auto kParticipesPassesBis =
    AnglaisTableDerivee<63>(kAnglaisParticipesPassesBis, kParticipesPassesBisRetires, kParticipesPassesBisAjoutes);

// The present participle doubles although these verbs left the doubling table. For example, wed
// gives wedding.
const char* const kGerondifsRedoubles[] = {"wed", "wet"};
// A second, doubled present participle: travel gives traveling, then travelling, and benefit gives
// benefiting, then benefitting.
const char* const kGerondifsBisRedoubles[] = {"cancel", "travel", "benefit"};

// Declared early because kLangueAmericaine stores this function while its definition reads
// kLangueAmericaine.
const AnglaisIndex& Index();

}  // namespace

// The Tables test checks that the empty lists sansFutur and participesPresentsBis are empty.
const AnglaisLangue kLangueAmericaine = {
    .tables = kTables,
    .index = Index,
    .impersonnels = kAnglaisImpersonnels,
    .meteo = kMeteo,
    .troisiemesPersonnes = kTroisiemesPersonnes,
    .etat = kEtat,
    .sansProgressif = kSansProgressif,
    .sansFutur = {},
    .reglesEtat = kReglesEtat,
    .irreguliers = kIrreguliers,
    .modaux = kAnglaisModaux,
    .redoublements = kRedoublements,
    .preteritsBis = kPreteritsBis,
    .participesPassesBis = kParticipesPassesBis,
    .participesPresentsBis = {},
    .gerondifsRedoubles = kGerondifsRedoubles,
    .gerondifsBisRedoubles = kGerondifsBisRedoubles,
    .sansProgressifSansParticipePresent = true,
    .sansRedoublement = kSansRedoublement,
};

namespace {

const AnglaisIndex& Index()
{
    // Built at the first call from the finished kLangueAmericaine, not when the library loads.
    // Later calls share the same index.
    static const AnglaisIndex index(kLangueAmericaine);
    return index;
}

}  // namespace
