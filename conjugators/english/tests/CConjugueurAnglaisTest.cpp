/*
 * Checks the English conjugator end to end with gtest. It covers the size of its tables and the
 * mapping between external mode and tense numbers and flat indices, case-insensitive table
 * lookups, and the building of derived variant tables. It then checks principal forms, full
 * conjugations with element types, calls that must fail, the listing of inflected forms, hostile
 * input and the exported library entry points. Most cases go through helpers from
 * AnglaisTestSupport, such as ExpectFormes, ExpectConjugaisons, FormesPrincipales, Dump and
 * DumpTypes. Their expected text joins persons with " | " and puts each form in braces. Each test
 * builds its own conjugator unless reusing one object is itself the point, so results cannot leak
 * from one case into another.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AnglaisDerivation.h"
#include "AnglaisIndex.h"
#include "AnglaisTestSupport.h"
#include "CConjuBibliotheque.h"
#include "CConjugueurAnglais.h"
#include "ConjuContrat.h"
#include "ConjuTexte.h"
#include "NotifierLog.h"

namespace {

// Expected dump when a tense has no form for any of the six persons: each person prints as {...}.
// Modals, stative verbs and tenses such as be's flat 5 produce it.
const char* const kToutesAbsentes = "{...} | {...} | {...} | {...} | {...} | {...}";

// Fixes the table sizes and the numbering schemes. Internal and external mode numbers differ
// (ModeInterne(4) is 2 and ModeInterne(2) is 3), so an external mode must be converted before it
// is passed to IndexTemps.
TEST(CConjugueurAnglais, Tables)
{
    CString why;
    // Verifie writes its reason into why on failure, and the reason is streamed into the failure
    // message.
    EXPECT_TRUE(kLangueAnglaise.tables.Verifie(&why)) << why.str();
    // Row counts are pinned here, so any edit to a table must update the matching number.
    EXPECT_EQ(kLangueAnglaise.irreguliers.size(), 340u);
    EXPECT_EQ(kLangueAnglaise.redoublements.size(), 532u);
    EXPECT_EQ(kLangueAnglaise.preteritsBis.size(), 37u);
    EXPECT_EQ(kLangueAnglaise.participesPassesBis.size(), 50u);
    EXPECT_EQ(kLangueAnglaise.participesPresentsBis.size(), 3u);
    EXPECT_EQ(kLangueAnglaise.modaux.size(), 9u);

    CConjugueurAnglais c;
    EXPECT_EQ(c.GetLangue(), "ANG");
    EXPECT_EQ(c.NombreModes(), 5);
    EXPECT_EQ(c.NombreTemps(), 21);
    EXPECT_EQ(c.NombreVoix(), 2);
    EXPECT_EQ(c.NombreAuxiliaires(), 2);
    EXPECT_EQ(c.AccesAuxiliaire(0), "to have");
    EXPECT_EQ(c.AccesAuxiliaire(1), "to be");
    // Auxiliary indices outside 0..1 give an empty string rather than failing.
    EXPECT_EQ(c.AccesAuxiliaire(2), "");
    EXPECT_EQ(c.AccesAuxiliaire(-1), "");
    // Tenses per external mode, in the order Indicative, Conditional, Infinitive, Participle,
    // Imperative. The sixth entry checks that mode 5, past the end, gives 0. The sum 12+4+2+2+1 is
    // 21, matching NombreTemps.
    const int parMode[] = {12, 4, 2, 2, 1, 0};
    for (int m = 0; m < 6; ++m) EXPECT_EQ(c.NombreTempsMode(m), parMode[m]) << m;
    EXPECT_EQ(c.NombreTempsMode(-1), 0);
    EXPECT_EQ(c.NomTemps(0, 11), "Future perfect continuous");
    EXPECT_EQ(c.NomTemps(1, 2), "Simple perfect");
    // The imperative's single tense is named "-". Mode 5, tense 12 of mode 0 and a negative tense
    // all fall past the ends and give an empty name.
    EXPECT_EQ(c.NomTemps(4, 0), "-");
    EXPECT_EQ(c.NomTemps(5, 0), "");
    EXPECT_EQ(c.NomTemps(0, 12), "");
    EXPECT_EQ(c.NomTemps(2, -1), "");
    EXPECT_EQ(c.ModeInterne(4), 2);
    EXPECT_EQ(c.ModeInterne(2), 3);
    // ModeTempsInternes takes the external tense first and the mode second, the reverse of
    // NomTemps, and writes the internal tense and mode through the pointers. External Participle
    // (3) with tense 1 becomes internal mode 4, tense 1, which is flat 20, "Participle Past".
    int temps = -1;
    int mode = -1;
    c.ModeTempsInternes(1, 3, &temps, &mode);
    EXPECT_EQ(mode, 4);
    EXPECT_EQ(temps, 1);
    // IndexTemps takes the internal mode first, then the tense. Internal mode 3 with tense 1 is
    // flat 18, "Infinitive Past" in the list below. An internal mode past the end gives 0, not a
    // failure value, so callers cannot tell it from flat 0.
    EXPECT_EQ(c.IndexTemps(3, 1), 18);
    EXPECT_EQ(c.IndexTemps(7, 1), 0);

    CStringArray liste;
    // Each enumerator replaces the contents of liste, which is reused below with sizes 5, 2, 1, 2
    // and 21.
    c.EnumereModes(&liste);
    ASSERT_EQ(liste.GetSize(), 5);
    const char* const modes[] = {"Indicative", "Conditional", "Infinitive", "Participle", "Imperative"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(liste[i], modes[i]);
    c.EnumereTemps(2, &liste);
    ASSERT_EQ(liste.GetSize(), 2);
    EXPECT_EQ(liste[0], "Present");
    EXPECT_EQ(liste[1], "Past");
    c.EnumereTemps(4, &liste);
    ASSERT_EQ(liste.GetSize(), 1);
    EXPECT_EQ(liste[0], "-");
    c.EnumereVoix(&liste);
    ASSERT_EQ(liste.GetSize(), 2);
    EXPECT_EQ(liste[1], "Passive");
    // Flat order, flats 16 to 20 included.
    c.EnumereModesTemps(&liste);
    // Flats 0-11 are indicative, 12-15 conditional, 16 imperative, 17-18 infinitive and 19-20
    // participle. This is not the order of EnumereModes.
    ASSERT_EQ(liste.GetSize(), 21);
    EXPECT_EQ(liste[0], "Indicative Simple present");
    EXPECT_EQ(liste[15], "Conditional Perfect continuous");
    EXPECT_EQ(liste[16], "Imperative -");
    EXPECT_EQ(liste[17], "Infinitive Present");
    EXPECT_EQ(liste[20], "Participle Past");
}

// Cherche returns the first row whose infinitive equals the word without regard to case, or -1. A
// table may hold an infinitive more than once, and every later duplicate must resolve to its first
// row.
TEST(CConjugueurAnglais, LookUpsTakeTheFirstRowIgnoringCase)
{
    const AnglaisIndex& index = kLangueAnglaise.index();
    struct Cas {
        const char* mot;
        int ligne;
    };
    // forecast (77) and forcast (70) are separate rows. The empty word and an unknown word both
    // give -1.
    const Cas irreguliers[] = {{"arise", 0}, {"WRITE", 339}, {"Go", 94}, {"undergirt", 311}, {"", -1}, {"zzz", -1},
                               {"forecast", 77}, {"forcast", 70}};
    for (const Cas& c : irreguliers) EXPECT_EQ(index.irreguliers.Cherche(c.mot), c.ligne) << c.mot;
    // For every row, the lookup must land on a row at or before it with the same infinitive
    // ignoring case. That is the first-occurrence rule, checked across the whole irregular table.
    for (size_t i = 0; i < kLangueAnglaise.irreguliers.size(); ++i) {
        const int ligne = index.irreguliers.Cherche(kLangueAnglaise.irreguliers[i].infinitif);
        ASSERT_GE(ligne, 0);
        EXPECT_TRUE(ConjuEgalSansCasse(kLangueAnglaise.irreguliers[static_cast<size_t>(ligne)].infinitif,
                                       kLangueAnglaise.irreguliers[i].infinitif));
        EXPECT_LE(static_cast<size_t>(ligne), i);
    }
    // Matching is on the whole word: Type-Set is found despite its capitals, while type, a mere
    // prefix of it, is not.
    EXPECT_GE(index.redoublements.Cherche("Type-Set"), 0);
    EXPECT_EQ(index.redoublements.Cherche("type"), -1);
}

// The American tables are made this way from the British ones.
TEST(AnglaisTableDerivee, RemovesRowsAndPutsEachAddedOneInItsAlphabeticalPlace)
{
    // The base is not sorted (undergirt comes before shine). The result therefore shows that base
    // rows keep their order and that each added row goes in before the first base row that sorts
    // after it.
    constexpr AnglaisVariante base[] = {{"bid", "bid"}, {"dream", "dreamed"}, {"lie", "lied"},
                                        {"undergirt", "undergirded"}, {"shine", "shined"}, {"wind", "winded"}};
    // Removing dream dreamed takes the base row out. The added dream dreamt then finds its own
    // alphabetical place.
    constexpr AnglaisVariante retires[] = {{"dream", "dreamed"}};
    // Out of order on purpose; "dream" again, with another form.
    constexpr AnglaisVariante ajoutes[] = {{"wake", "waked"}, {"dream", "dreamt"}, {"ring", "ringed"},
                                           {"abide", "abode"}, {"zip", "zipped"}, {"bid", "bade"}};
    // The template argument is the result size: 6 base rows, minus 1 removed, plus 6 added, gives
    // 11. The whole table is built as a constexpr value.
    constexpr auto table = AnglaisTableDerivee<11>(base, retires, ajoutes);
    // bid bade follows the base row bid bid, so an added row placed beside an equal infinitive
    // goes after it. ring lands before undergirt, and wake between shine and wind, each judged
    // against the unsorted base.
    const char* const attendu[] = {"abide abode", "bid bid",    "bid bade",          "dream dreamt",
                                   "lie lied",    "ring ringed", "undergirt undergirded", "shine shined",
                                   "wake waked",  "wind winded", "zip zipped"};
    ASSERT_EQ(table.size(), std::size(attendu));
    for (size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(std::string(table[i].infinitif) + " " + table[i].forme, attendu[i]) << "row " << i;

    // The same template filters a plain word list. Three words minus cancel leaves two, so the
    // size argument is 2 and the order of the rest is kept.
    constexpr const char* mots[] = {"appal", "cancel", "dial"};
    constexpr const char* sans[] = {"cancel"};
    constexpr auto liste = AnglaisTableDerivee<2>(mots, sans);
    EXPECT_STREQ(liste[0], "appal");
    EXPECT_STREQ(liste[1], "dial");
}

// Each row holds the verb and the variant choice, then the preterite and its second form, the past
// participle and its second form, the present participle and its second form, and a final number.
// Choice 2 gives both forms, 1 keeps only the first, and 0 skips the irregular table, so go gives
// goed. Rows whose forms come from the irregular or modal tables expect 5 in the last field, and
// rule-built ones expect 4.
TEST(CConjugueurAnglais, PrincipalForms)
{
    // WRITE shows that table forms come out in lower case while rule-built ones keep the input's
    // case (WRITing). The empty verb still yields the bare endings ed and ing.
    ExpectFormes<CConjugueurAnglais>({
        {"go", 2, "went", "", "gone", "", "going", "", 5},
        {"go", 0, "goed", "", "goed", "", "going", "", 4},
        {"dream", 2, "dreamt", "dreamed", "dreamt", "dreamed", "dreaming", "", 5},
        {"dream", 1, "dreamt", "", "dreamt", "", "dreaming", "", 5},
        {"dream", 0, "dreamed", "dreamed", "dreamed", "dreamed", "dreaming", "", 4},
        {"must", 2, "...", "", "...", "", "...", "", 5},
        {"must", 0, "...", "", "...", "", "...", "", 5},
        {"may", 2, "might", "", "...", "", "...", "", 5},
        {"ought to", 2, "...", "", "...", "", "...", "", 5},
        {"age", 2, "aged", "", "aged", "", "aging", "ageing", 4},
        {"age", 1, "aged", "", "aged", "", "aging", "", 4},
        {"queue", 2, "queued", "", "queued", "", "queueing", "queuing", 4},
        {"eye", 2, "eyed", "", "eyed", "", "eying", "eyeing", 4},
        {"stop", 2, "stopped", "", "stopped", "", "stopping", "", 4},
        {"travel", 2, "travelled", "", "travelled", "", "travelling", "", 4},
        {"panic", 2, "panicked", "", "panicked", "", "panicking", "", 4},
        {"cry", 2, "cried", "", "cried", "", "crying", "", 4},
        {"play", 2, "played", "", "played", "", "playing", "", 4},
        {"love", 2, "loved", "", "loved", "", "loving", "", 4},
        {"die", 2, "died", "", "died", "", "dying", "", 4},
        {"see", 2, "saw", "", "seen", "", "seeing", "", 5},
        {"toe", 2, "toed", "", "toed", "", "toeing", "", 4},
        {"be", 2, "was", "", "been", "", "being", "", 5},
        {"WRITE", 2, "wrote", "", "written", "", "WRITing", "", 5},
        {"write", 2, "wrote", "", "written", "", "writing", "", 5},
        {"shrive", 2, "shrived", "shrove", "shrived", "shriven", "shriving", "", 4},
        {"shruve", 2, "shrove", "", "shriven", "", "shruving", "", 5},
        {"lade", 2, "laded", "", "laden", "", "lading", "", 5},
        {"Lade", 1, "laded", "", "laden", "", "Lading", "", 5},
        {"wed", 2, "wedded", "", "wedded", "", "wedding", "", 4},
        {"learn", 2, "learnt", "learned", "learnt", "learned", "learning", "", 5},
        {"", 2, "ed", "", "ed", "", "ing", "", 4},
    });
}

// A compound conjugates as its last element does, its first part joined
// back on; closed compounds of a doubling verb double.
TEST(CConjugueurAnglais, CompoundsConjugateAsTheirLastElement)
{
    // A hyphenated compound takes the forms of its part after the hyphen, with the first part
    // joined back on. So inter-knit gets both knit forms and test-drive gets test-drove. develop,
    // gallop and interpret end like doubling words but are left undoubled.
    ExpectFormes<CConjugueurAnglais>({
        {"hand-knit", 2, "hand-knit", "hand-knitted", "hand-knit", "hand-knitted", "hand-knitting", "", 5},
        {"gift-wrap", 2, "gift-wrapped", "", "gift-wrapped", "", "gift-wrapping", "", 4},
        {"booby-trap", 2, "booby-trapped", "", "booby-trapped", "", "booby-trapping", "", 4},
        {"pistol-whip", 2, "pistol-whipped", "", "pistol-whipped", "", "pistol-whipping", "", 4},
        {"skinny-dip", 2, "skinny-dipped", "", "skinny-dipped", "", "skinny-dipping", "", 4},
        {"goose-step", 2, "goose-stepped", "", "goose-stepped", "", "goose-stepping", "", 4},
        {"day-trip", 2, "day-tripped", "", "day-tripped", "", "day-tripping", "", 4},
        {"window-shop", 2, "window-shopped", "", "window-shopped", "", "window-shopping", "", 4},
        {"inter-knit", 2, "inter-knit", "inter-knitted", "inter-knit", "inter-knitted", "inter-knitting", "", 5},
        {"spoon-feed", 2, "spoon-fed", "", "spoon-fed", "", "spoon-feeding", "", 5},
        {"test-drive", 2, "test-drove", "", "test-driven", "", "test-driving", "", 5},
        {"blow-dry", 2, "blow-dried", "", "blow-dried", "", "blow-drying", "", 4},
        {"hitch-hike", 2, "hitch-hiked", "", "hitch-hiked", "", "hitch-hiking", "", 4},
        {"sidestep", 2, "sidestepped", "", "sidestepped", "", "sidestepping", "", 4},
        {"horsewhip", 2, "horsewhipped", "", "horsewhipped", "", "horsewhipping", "", 4},
        {"entrap", 2, "entrapped", "", "entrapped", "", "entrapping", "", 4},
        {"outstrip", 2, "outstripped", "", "outstripped", "", "outstripping", "", 4},
        {"intercrop", 2, "intercropped", "", "intercropped", "", "intercropping", "", 4},
        // Not compounds of a doubling verb.
        {"develop", 2, "developed", "", "developed", "", "developing", "", 4},
        {"gallop", 2, "galloped", "", "galloped", "", "galloping", "", 4},
        {"interpret", 2, "interpreted", "", "interpreted", "", "interpreting", "", 4},
    });
    // FormesPrincipales joins the preterite, past participle, present participle and third person
    // singular with slashes, keeping only the first variant. That is why hand-knitted does not
    // appear.
    EXPECT_EQ(FormesPrincipales<CConjugueurAnglais>("hand-knit"), "hand-knit/hand-knit/hand-knitting/hand-knits");
}

TEST(CConjugueurAnglais, Conjugations)
{
    // Each row holds the verb, external mode, external tense, variant choice and expected dump.
    // Elements are joined by spaces and each form ends with an empty element, hence the space
    // before each closing brace. A reflexive pronoun follows that empty element, hence the two
    // spaces. A leading To is dropped, capitals are kept (Have gives Has), rain fills only the
    // third singular, and the empty verb still yields s.
    ExpectConjugaisons<CConjugueurAnglais>({
        {"go", 0, 4, 2, "{I have gone } | {you have gone } | {he/she/it has gone } | {we have gone } | "
                        "{you have gone } | {they have gone }"},
        {"go", 0, 1, 2, "{I am going } | {you are going } | {he/she/it is going } | {we are going } | "
                        "{you are going } | {they are going }"},
        {"go", 0, 0, 2, "{I go } | {you go } | {he/she/it goes } | {we go } | {you go } | {they go }"},
        {"go", 0, 11, 2, "{I will have been going } | {you will have been going } | "
                         "{he/she/it will have been going } | {we will have been going } | "
                         "{you will have been going } | {they will have been going }"},
        {"go", 1, 3, 2, "{I would have been going } | {you would have been going } | "
                        "{he/she/it would have been going } | {we would have been going } | "
                        "{you would have been going } | {they would have been going }"},
        {"go", 2, 0, 2, "{to go }"},
        {"go", 2, 1, 2, "{to have gone }"},
        {"go", 3, 0, 2, "{going }"},
        {"go", 3, 1, 2, "{gone }"},
        {"go", 4, 0, 2, "{...} | {go } | {...} | {let's go } | {go } | {...}"},
        {"be", 0, 0, 2, "{I am } | {you are } | {he/she/it is } | {we are } | {you are } | {they are }"},
        {"be", 0, 2, 2, "{I was } | {you were } | {he/she/it was } | {we were } | {you were } | {they were }"},
        {"be", 0, 5, 2, kToutesAbsentes},
        {"Be", 0, 0, 2, "{I am } | {you are } | {he/she/it is } | {we are } | {you are } | {they are }"},
        {"rain", 0, 0, 2, "{...} | {...} | {it rains } | {...} | {...} | {...}"},
        {"rain", 0, 8, 2, "{...} | {...} | {it will rain } | {...} | {...} | {...}"},
        {"rain", 2, 0, 2, "{to rain }"},
        {"consist", 0, 0, 2, "{...} | {...} | {he/she/it consists } | {...} | {...} | {they consist }"},
        {"cry", 0, 0, 2, "{I cry } | {you cry } | {he/she/it cries } | {we cry } | {you cry } | {they cry }"},
        {"Have", 0, 0, 2, "{I Have } | {you Have } | {he/she/it Has } | {we Have } | {you Have } | {they Have }"},
        {"To Walk", 0, 0, 2,
         "{I Walk } | {you Walk } | {he/she/it Walks } | {we Walk } | {you Walk } | {they Walk }"},
        {"to wash oneself", 2, 0, 2, "{to wash  oneself}"},
        {"to wash oneself", 4, 0, 2,
         "{...} | {wash  yourself} | {...} | {let's wash  ourselves} | {wash  yourselves} | {...}"},
        {"wash oneself", 0, 0, 2,
         "{I wash  myself} | {you wash  yourself} | {he/she/it washes  himself/herself/itself} | "
         "{we wash  ourselves} | {you wash  yourselves} | {they wash  themselves}"},
        {"dream", 0, 2, 2, "{I dreamt }{I dreamed } | {you dreamt }{you dreamed } | "
                           "{he/she/it dreamt }{he/she/it dreamed } | {we dreamt }{we dreamed } | "
                           "{you dreamt }{you dreamed } | {they dreamt }{they dreamed }"},
        {"dream", 0, 2, 1, "{I dreamt } | {you dreamt } | {he/she/it dreamt } | {we dreamt } | {you dreamt } | "
                           "{they dreamt }"},
        {"age", 3, 0, 2, "{aging }{ageing }"},
        {"shrive", 3, 1, 2, "{shrived }{shriven }"},
        {"must", 0, 0, 2, "{I must } | {you must } | {he/she/it must } | {we must } | {you must } | {they must }"},
        {"must", 0, 2, 2, kToutesAbsentes},
        {"must", 2, 0, 2, "{must }"},
        {"may", 0, 2, 2, "{I might } | {you might } | {he/she/it might } | {we might } | {you might } | "
                         "{they might }"},
        {"may", 2, 0, 2, "{...}"},
        {"may", 0, 4, 2, kToutesAbsentes},
        {"know", 0, 1, 2, kToutesAbsentes},
        {"know", 3, 0, 2, "{knowing }"},
        {"dare", 0, 3, 2, kToutesAbsentes},
        {"need", 0, 9, 2, "{I will be needing } | {you will be needing } | {he/she/it will be needing } | "
                          "{we will be needing } | {you will be needing } | {they will be needing }"},
        {"need", 0, 1, 2, kToutesAbsentes},
        {"need", 4, 0, 2, kToutesAbsentes},
        {"", 0, 0, 2, "{I  } | {you  } | {he/she/it s } | {we  } | {you  } | {they  }"},
        {"to ", 2, 0, 2, "{to  }"},
    });
}

TEST(CConjugueurAnglais, TypesAndSpaces)
{
    // DumpTypes prints each element as text:type. Option 1 keeps only the main verb, and option 4
    // leaves out persons with no form, so the imperative prints three forms. The second variant
    // form of dream holds only the participle and the empty element, not the pronoun or the
    // auxiliary.
    struct Cas {
        const char* verbe;
        int mode, temps, options;
        const char* attendu;
    };
    const Cas cas[] = {
        {"go", 0, 4, 0, "{I:1 have:2 gone:0 :4} | {you:1 have:2 gone:0 :4} | {he/she/it:1 has:2 gone:0 :4} | "
                        "{we:1 have:2 gone:0 :4} | {you:1 have:2 gone:0 :4} | {they:1 have:2 gone:0 :4}"},
        {"go", 0, 4, 1, "{gone:0} | {gone:0} | {gone:0} | {gone:0} | {gone:0} | {gone:0}"},
        {"go", 4, 0, 4, "{go:0 :4} | {let's:7 go:0 :4} | {go:0 :4}"},
        {"to wash oneself", 2, 0, 0, "{to:8 wash:0 :4 oneself:5}"},
        {"to wash oneself", 2, 1, 0, "{to:8 have:2 washed:0 :4 oneself:5}"},
        {"rain", 0, 0, 0, "{...:9} | {...:9} | {it:1 rains:0 :4} | {...:9} | {...:9} | {...:9}"},
        {"must", 2, 0, 0, "{must:0 :4}"},
        {"dream", 0, 6, 2, "{I:1 had:2 dreamt:0 :4}{dreamed:0 :4} | {you:1 had:2 dreamt:0 :4}{dreamed:0 :4} | "
                           "{he/she/it:1 had:2 dreamt:0 :4}{dreamed:0 :4} | {we:1 had:2 dreamt:0 :4}{dreamed:0 :4} | "
                           "{you:1 had:2 dreamt:0 :4}{dreamed:0 :4} | {they:1 had:2 dreamt:0 :4}{dreamed:0 :4}"},
    };
    for (const Cas& c : cas) {
        CConjugueurAnglais langue;
        // The arguments are verb, voice, mode, tense, auxiliary choice, variant choice and
        // options. A new conjugator is made for each case.
        ASSERT_TRUE(langue.Conjugue(c.verbe, 0, c.mode, c.temps, 2, 2, c.options));
        EXPECT_EQ(DumpTypes(langue.m_Resultat), c.attendu) << c.verbe << " " << c.mode << " " << c.temps;
    }
}

TEST(CConjugueurAnglais, ArgumentsThatChangeNothingOrFail)
{
    // For every flat, the passive voice with each auxiliary choice (0, 1 or 2) must give exactly
    // the active result. Voice and auxiliary change nothing in this conjugator.
    for (int flat = 0; flat < 21; ++flat) {
        CConjugueurAnglais actif;
        CConjugueurAnglais passif;
        ASSERT_TRUE(actif.ConjugueIndex("write", flat, 2, 2, 0));
        CConjugueurAnglais lignes;
        int mode = -1;
        int temps = -1;
        // Maps the flat back to an external mode and tense by trying every pair through
        // ModeTempsInternes and IndexTemps. The outer condition stops the scan after the first
        // mode that holds the flat.
        for (int m = 0; m < 5 && mode < 0; ++m)
            for (int t = 0; t < lignes.NombreTempsMode(m); ++t) {
                // ti and mi receive the internal tense and mode of the external pair (t, m).
                int ti = -1;
                int mi = -1;
                lignes.ModeTempsInternes(t, m, &ti, &mi);
                if (lignes.IndexTemps(mi, ti) == flat) {
                    mode = m;
                    temps = t;
                }
            }
        ASSERT_GE(mode, 0) << flat;
        for (int aux : {0, 1, 2}) {
            ASSERT_TRUE(passif.Conjugue("write", 1, mode, temps, aux, 2, 0));
            EXPECT_EQ(Dump(passif.m_Resultat), Dump(actif.m_Resultat)) << "flat " << flat << " aux " << aux;
        }
    }
    struct Cas {
        int mode, temps;
    };
    // These pairs fall past the ends of the tables: mode 5 or -1, tense 12 of the indicative, a
    // negative tense, a second imperative tense and a third infinitive tense.
    for (const Cas c : {Cas{5, 0}, Cas{-1, 0}, Cas{0, 12}, Cas{0, -1}, Cas{4, 1}, Cas{2, 2}}) {
        CConjugueurAnglais langue;
        // A successful call comes first, so the checks below show that a failing call also clears
        // the earlier result instead of leaving it in place.
        ASSERT_TRUE(langue.Conjugue("go", 0, 0, 0, 2, 2, 0));
        EXPECT_FALSE(langue.Conjugue("go", 0, c.mode, c.temps, 2, 2, 0)) << c.mode << " " << c.temps;
        EXPECT_EQ(langue.NombrePersonnes(), 0);
        EXPECT_EQ(langue.NombreInformations(), 0);
    }
    CConjugueurAnglais langue;
    // Flat indices run from 0 to 20, so 21 and -1 must fail and leave no persons.
    EXPECT_FALSE(langue.ConjugueIndex("go", 21, 2, 2, 0));
    EXPECT_FALSE(langue.ConjugueIndex("go", -1, 2, 2, 0));
    EXPECT_EQ(langue.NombrePersonnes(), 0);
}

TEST(CConjugueurAnglais, Informations)
{
    struct Cas {
        const char* verbe;
        bool impersonnel;
    };
    // The empty verb and a bare "to " are reported as impersonal, with one information string.
    // Real verbs report none, even rain, which fills only the third person, and
    // AccesInformation(0) then gives an empty string. Conjugable accepts all four.
    for (const Cas& c : {Cas{"", true}, Cas{"to ", true}, Cas{"go", false}, Cas{"rain", false}}) {
        CConjugueurAnglais langue;
        ASSERT_TRUE(langue.Conjugue(c.verbe, 0, 0, 0, 2, 2, 0));
        EXPECT_EQ(langue.NombreInformations(), c.impersonnel ? 1 : 0) << c.verbe;
        EXPECT_EQ(langue.AccesInformation(0), c.impersonnel ? "Impersonnel" : "") << c.verbe;
        EXPECT_TRUE(langue.Conjugable(c.verbe));
    }
}

// One object conjugating verbs, variant choices and tenses in turn gives
// what a new object gives each time.
TEST(CConjugueurAnglais, OneObjectManyConjugations)
{
    struct Cas {
        const char* verbe;
        int variantes;
        int flat;
    };
    const Cas cas[] = {{"go", 2, 2},   {"go", 0, 2},      {"Go", 0, 2},          {"dream", 1, 2},
                       {"dream", 2, 2}, {"dream", 2, 4},  {"must", 2, 0},        {"to must", 2, 8},
                       {"rain", 2, 0},  {"wash oneself", 2, 0}, {"wash", 2, 0}, {"be", 2, 0},
                       {"be", 2, 5},    {"age", 1, 19},   {"age", 2, 19},        {"", 2, 0}};
    // One conjugator is reused across verbs, variant choices and flats, while a new one is made
    // for each case. Their typed dumps, SpecialInformation and information counts must match, so
    // no state from an earlier call may carry over into a later one.
    CConjugueurAnglais une;
    for (const Cas& c : cas) {
        CConjugueurAnglais neuve;
        ASSERT_TRUE(une.ConjugueIndex(c.verbe, c.flat, 2, c.variantes, 0));
        ASSERT_TRUE(neuve.ConjugueIndex(c.verbe, c.flat, 2, c.variantes, 0));
        EXPECT_EQ(DumpTypes(une.m_Resultat), DumpTypes(neuve.m_Resultat)) << c.verbe << " " << c.variantes << " " << c.flat;
        EXPECT_EQ(une.SpecialInformation(), neuve.SpecialInformation()) << c.verbe;
        EXPECT_EQ(une.NombreInformations(), neuve.NombreInformations()) << c.verbe;
    }
}

TEST(CConjugueurAnglais, ModalsHaveNoFutureConditionalOrImperative)
{
    ExpectModauxSansFutur<CConjugueurAnglais>();
}

TEST(CConjugueurAnglais, StativeRows)
{
    // Odd flats 1 to 15 are the continuous tenses in the flat order checked in Tables, and 16 is
    // the imperative. Each case lists the flats where the verb must give no form at all. plus
    // takes its set by value and returns a copy with the extra flats added.
    const std::set<int> progressifs = {1, 3, 5, 7, 9, 11, 13, 15};
    auto plus = [](std::set<int> a, std::initializer_list<int> b) {
        a.insert(b);
        return a;
    };
    struct Cas {
        const char* verbe;
        std::set<int> sansForme;
    };
    // be keeps flats 1 and 3 but loses the later continuous tenses. Realize, with a capital and
    // the z spelling, must behave exactly like realise.
    const Cas cas[] = {
        {"mean", {1, 5, 7, 9, 11, 13, 15, 16}},
        {"prefer", plus(progressifs, {16})},
        {"realise", plus(progressifs, {16})},
        {"Realize", plus(progressifs, {16})},
        {"originate", plus(progressifs, {16})},
        {"want", {16}},
        {"incur", {16}},
        {"lack", {16}},
        {"be", {5, 7, 9, 11, 13, 15}},
        {"sprain", progressifs},
        {"feel", {}},
        {"think", {}},
        {"proofread", {}},
        {"know", progressifs},
        {"go", {}},
    };
    for (const Cas& c : cas) ExpectTempsSansForme<CConjugueurAnglais>(c.verbe, c.sansForme);
}

TEST(CConjugueurAnglais, EveryFormOfAVerb)
{
    CConjugueurAnglais langue;
    // A conjugation runs first, so the last check below can show that EnumereFormesFlechies leaves
    // m_Resultat untouched.
    ASSERT_TRUE(langue.Conjugue("be", 0, 0, 0, 2, 2, 0));
    CStringArray formes;
    // The forms come back in alphabetical order without duplicates. be gives eight forms even
    // though its conjugation repeats are and was across persons.
    langue.EnumereFormesFlechies("go", &formes);
    ASSERT_EQ(formes.GetSize(), 5);
    const char* const attendu[] = {"go", "goes", "going", "gone", "went"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(formes[i], attendu[i]);
    // The case of the input does not change which forms are found.
    langue.EnumereFormesFlechies("GO", &formes);
    EXPECT_EQ(formes.GetSize(), 5);
    EXPECT_EQ(Dump(langue.m_Resultat), "{I am } | {you are } | {he/she/it is } | {we are } | {you are } | {they are }");

    struct Cas {
        const char* verbe;
        std::vector<const char*> formes;
    };
    const Cas cas[] = {
        {"be", {"am", "are", "be", "been", "being", "is", "was", "were"}},
        {"must", {"must"}},
        {"may", {"may", "might"}},
        {"dream", {"dream", "dreamed", "dreaming", "dreams", "dreamt"}},
        {"rain", {"rain", "rained", "raining", "rains"}},
    };
    for (const Cas& c : cas) {
        CStringArray liste;
        langue.EnumereFormesFlechies(c.verbe, &liste);
        std::string obtenu;
        // Each form is followed by a space, so the whole list compares as one string and a failure
        // shows every form.
        for (INT_PTR i = 0; i < liste.GetSize(); ++i) obtenu += liste[i].str() + " ";
        std::string voulu;
        for (const char* f : c.formes) voulu += std::string(f) + " ";
        EXPECT_EQ(obtenu, voulu) << c.verbe;
    }
}

TEST(CConjugueurAnglais, HostileVerbs)
{
    std::string octets;
    for (int b = 0x80; b <= 0xFF; ++b) octets += static_cast<char>(b);
    // The cases are 10000 letters, a run of y, the high bytes alone, the high bytes as a reflexive
    // and after to, a leading NUL byte, and dots.
    const std::string verbes[] = {std::string(10000, 'a'), std::string(10000, 'y'), octets, octets + " oneself",
                                  "to " + octets, std::string(1, '\0') + "go", "...", "a...b"};
    for (const std::string& verbe : verbes) {
        // The length is passed explicitly, so the leading NUL byte stays in the string instead of
        // ending it.
        CString v(verbe.data(), static_cast<int>(verbe.size()));
        // Every flat must succeed and give at least one form for every person, whatever the verb
        // holds.
        for (int flat = 0; flat < 21; ++flat) {
            CConjugueurAnglais langue;
            ASSERT_TRUE(langue.ConjugueIndex(v, flat, 2, 2, 0));
            ASSERT_GT(langue.NombrePersonnes(), 0);
            for (int p = 0; p < langue.NombrePersonnes(); ++p) ASSERT_GT(langue.NombreFormes(p), 0);
        }
    }
    CConjugueurAnglais langue;
    // Simple past (mode 0, tense 2) with option 1, which keeps only the main verb as in
    // TypesAndSpaces. The 10000 letters plus ed give 10002 characters.
    ASSERT_TRUE(langue.Conjugue(CString(std::string(10000, 'a').c_str()), 0, 0, 2, 2, 2, 1));
    EXPECT_EQ(langue.AccesElementChaine(0, 0, 0).GetLength(), 10002);
}

TEST(VerbsEnglish, Exports)
{
    // Checks the library's exported contract through the shared helper, then loads the same
    // library for the ANG code and drives it through CConjuBibliotheque.
    ExpectConjuContrat(CONJU_LIBRARY_PATH, CONJU_CODE, "go", nullptr);
    // Collects notifications for the whole test. The collection must still be empty at the end, so
    // nothing below may log, not even the failing call.
    NotifierLog log;
    CConjuBibliotheque b;
    CString why;
    ASSERT_TRUE(b.Charge(CONJU_LIBRARY_PATH, "ANG", &why)) << why.str();
    // to go in the active voice, indicative tense 4 (present perfect): six persons, one form each,
    // four elements each.
    ASSERT_TRUE(b.Conjugue("to go", 0, 0, 4, 2, 2, 0));
    ASSERT_EQ(b.NombrePersonnes(), 6);
    const char* const pronoms[] = {"I", "you", "he/she/it", "we", "you", "they"};
    for (int p = 0; p < 6; ++p) {
        ASSERT_EQ(b.NombreFormes(p), 1);
        ASSERT_EQ(b.NombreElements(p, 0), 4);
        // Only the third singular takes has. Types 1, 2, 0 and 4 go to the pronoun, auxiliary,
        // participle and the final empty element, and every element, the empty one included,
        // reports a space after it.
        const char* const textes[] = {pronoms[p], p == 2 ? "has" : "have", "gone", ""};
        const int types[] = {1, 2, 0, 4};
        for (int e = 0; e < 4; ++e) {
            EXPECT_EQ(b.AccesElementChaine(p, 0, e), textes[e]) << p << " " << e;
            EXPECT_EQ(b.AccesElementType(p, 0, e), types[e]) << p << " " << e;
            EXPECT_TRUE(b.AccesElementEspaceApres(p, 0, e));
        }
    }
    // After to go SpecialInformation is 5, and after walk in the passive with auxiliary and
    // variant choice 0 it is 4.
    EXPECT_EQ(b.SpecialInformation(), 5);
    ASSERT_TRUE(b.Conjugue("walk", 1, 0, 4, 0, 0, 0));
    EXPECT_EQ(b.SpecialInformation(), 4);
    // A failing call leaves no persons here too, as it does on the class used directly.
    EXPECT_FALSE(b.Conjugue("go", 0, 5, 0, 2, 2, 0));
    EXPECT_EQ(b.NombrePersonnes(), 0);
    // Conjugable accepts even a word found in no table.
    EXPECT_TRUE(b.Conjugable("xyzzy"));
    EXPECT_TRUE(log.texts.empty());
}

}  // namespace

// Classes of wrong forms found over WordNet's verbs: each class its first
// example and two more.
TEST(CConjugueurAnglais, WholeVocabularyClasses)
{
    // Each pair is a verb and its slash-joined principal forms. go is a control drawn from the
    // irregular table.
    const std::pair<const char*, const char*> cas[] = {
        // A stressed final consonant-vowel-consonant doubles.
        {"blab", "blabbed/blabbed/blabbing/blabs"},
        {"rim", "rimmed/rimmed/rimming/rims"},
        {"rebut", "rebutted/rebutted/rebutting/rebuts"},
        {"render", "rendered/rendered/rendering/renders"},
        // -ac takes a k.
        {"bivouac", "bivouacked/bivouacked/bivouacking/bivouacs"},
        {"shellac", "shellacked/shellacked/shellacking/shellacs"},
        {"tarmac", "tarmacked/tarmacked/tarmacking/tarmacs"},
        // Compounds of irregular verbs.
        {"prepay", "prepaid/prepaid/prepaying/prepays"},
        {"unbind", "unbound/unbound/unbinding/unbinds"},
        {"breastfeed", "breastfed/breastfed/breastfeeding/breastfeeds"},
        {"relay", "relayed/relayed/relaying/relays"},
        // British: a final l after one vowel doubles.
        {"jewel", "jewelled/jewelled/jewelling/jewels"},
        {"apparel", "apparelled/apparelled/apparelling/apparels"},
        {"disembowel", "disembowelled/disembowelled/disembowelling/disembowels"},
        // -oo takes s.
        {"woo", "wooed/wooed/wooing/woos"},
        {"tattoo", "tattooed/tattooed/tattooing/tattoos"},
        {"go", "went/gone/going/goes"},
    };
    // The verb is streamed into the message, so a failure names the row.
    for (const auto& [verbe, attendu] : cas) EXPECT_EQ(FormesPrincipales<CConjugueurAnglais>(verbe), attendu) << verbe;
}

// More classes of plainly wrong forms that the WordNet vocabulary showed,
// each with the verb that showed it first.
TEST(CConjugueurAnglais, WholeVocabularyClassesMore)
{
    // Some rows are controls beside a class. attach takes -es where stomach takes s, hinge drops
    // its e where singe keeps it, caddie drops its e before -ing where birdie keeps it, and
    // parallel does not double its l.
    const std::pair<const char*, const char*> cas[] = {
        // A compound ending in a verb that doubles doubles too.
        {"defog", "defogged/defogged/defogging/defogs"},
        {"wiretap", "wiretapped/wiretapped/wiretapping/wiretaps"},
        {"readmit", "readmitted/readmitted/readmitting/readmits"},
        {"blackleg", "blacklegged/blacklegged/blacklegging/blacklegs"},
        // -gram doubles its m.
        {"diagram", "diagrammed/diagrammed/diagramming/diagrams"},
        {"anagram", "anagrammed/anagrammed/anagramming/anagrams"},
        {"monogram", "monogrammed/monogrammed/monogramming/monograms"},
        // A first y is a consonant.
        {"yak", "yakked/yakked/yakking/yaks"},
        // A prefix that is only the first letters of the word makes no
        // stressed final syllable.
        {"chitter", "chittered/chittered/chittering/chitters"},
        {"sunder", "sundered/sundered/sundering/sunders"},
        // -o after a vowel, and clipped or borrowed words, take s.
        {"solo", "soloed/soloed/soloing/solos"},
        {"radio", "radioed/radioed/radioing/radios"},
        {"tango", "tangoed/tangoed/tangoing/tangos"},
        {"echo", "echoed/echoed/echoing/echoes"},
        {"undergo", "underwent/undergone/undergoing/undergoes"},
        // A z that doubles doubles before -es too.
        {"quiz", "quizzed/quizzed/quizzing/quizzes"},
        {"whiz", "whizzed/whizzed/whizzing/whizzes"},
        {"fizz", "fizzed/fizzed/fizzing/fizzes"},
        // -ie verbs made from nouns keep the e before -ing.
        {"birdie", "birdied/birdied/birdieing/birdies"},
        {"stymie", "stymied/stymied/stymieing/stymies"},
        {"boogie", "boogied/boogied/boogieing/boogies"},
        {"caddie", "caddied/caddied/caddying/caddies"},
        {"hog-tie", "hog-tied/hog-tied/hog-tying/hog-ties"},
        // Compounds of irregular verbs after more first words; and regular
        // verbs that only look like such compounds.
        {"hamstring", "hamstrung/hamstrung/hamstringing/hamstrings"},
        {"spellbind", "spellbound/spellbound/spellbinding/spellbinds"},
        {"dogfight", "dogfought/dogfought/dogfighting/dogfights"},
        {"lipstick", "lipsticked/lipsticked/lipsticking/lipsticks"},
        {"interleave", "interleaved/interleaved/interleaving/interleaves"},
        {"upheave", "upheaved/upheaved/upheaving/upheaves"},
        {"counterstrike", "counterstruck/counterstruck/counterstriking/counterstrikes"},
        {"typeset", "typeset/typeset/typesetting/typesets"},
        {"dispread", "dispread/dispread/dispreading/dispreads"},
        // Stressed final syllables that double beside the table.
        {"pretermit", "pretermitted/pretermitted/pretermitting/pretermits"},
        {"defat", "defatted/defatted/defatting/defats"},
        {"complot", "complotted/complotted/complotting/complots"},
        {"caravan", "caravanned/caravanned/caravanning/caravans"},
        // A final e that is said stays.
        {"saute", "sauteed/sauteed/sauteing/sautes"},
        {"flambe", "flambeed/flambeed/flambeing/flambes"},
        {"chasse", "chassed/chassed/chasseing/chasses"},
        {"facsimile", "facsimiled/facsimiled/facsimileing/facsimiles"},
        // An e kept to tell the word from another.
        {"dye", "dyed/dyed/dyeing/dyes"},
        {"tie-dye", "tie-dyed/tie-dyed/tie-dyeing/tie-dyes"},
        {"singe", "singed/singed/singeing/singes"},
        {"swinge", "swinged/swinged/swingeing/swinges"},
        {"hinge", "hinged/hinged/hinging/hinges"},
        // A ch said k takes s.
        {"stomach", "stomached/stomached/stomaching/stomachs"},
        {"attach", "attached/attached/attaching/attaches"},
        // British: a final l after a vowel of its own syllable doubles, but
        // not in parallel.
        {"initial", "initialled/initialled/initialling/initials"},
        {"trial", "trialled/trialled/trialling/trials"},
        {"parallel", "paralleled/paralleled/paralleling/parallels"},
    };
    // Each failure is tagged with its verb, so one wrong row does not hide the others.
    for (const auto& [verbe, attendu] : cas) EXPECT_EQ(FormesPrincipales<CConjugueurAnglais>(verbe), attendu) << verbe;
}

// Closed compounds whose last element is a doubling verb double as it does
// (the hyphenated ones and the verbs of the table unchanged), and verbs
// stressed on the last syllable or with qu before the vowel double.
TEST(CConjugueurAnglais, ClosedCompoundsOfDoublingVerbs)
{
    // The controls are the hyphenated gift-wrap, table verbs such as annul, prepay and distil,
    // benefit and develop, which do not double, and quack, which ends in ck and gets no doubling.
    const std::pair<const char*, const char*> cas[] = {
        {"giftwrap", "giftwrapped/giftwrapped/giftwrapping/giftwraps"},
        {"joypop", "joypopped/joypopped/joypopping/joypops"},
        {"preset", "preset/preset/presetting/presets"},
        {"disannul", "disannulled/disannulled/disannulling/disannuls"},
        {"shrinkwrap", "shrinkwrapped/shrinkwrapped/shrinkwrapping/shrinkwraps"},
        {"namedrop", "namedropped/namedropped/namedropping/namedrops"},
        {"bedhop", "bedhopped/bedhopped/bedhopping/bedhops"},
        {"whistlestop", "whistlestopped/whistlestopped/whistlestopping/whistlestops"},
        {"lallygag", "lallygagged/lallygagged/lallygagging/lallygags"},
        {"airdrop", "airdropped/airdropped/airdropping/airdrops"},
        {"estop", "estopped/estopped/estopping/estops"},
        {"intromit", "intromitted/intromitted/intromitting/intromits"},
        {"squid", "squidded/squidded/squidding/squids"},
        {"demit", "demitted/demitted/demitting/demits"},
        {"squib", "squibbed/squibbed/squibbing/squibs"},
        {"defrag", "defragged/defragged/defragging/defrags"},
        // Unchanged.
        {"gift-wrap", "gift-wrapped/gift-wrapped/gift-wrapping/gift-wraps"},
        {"annul", "annulled/annulled/annulling/annuls"},
        {"squat", "squatted/squatted/squatting/squats"},
        {"quack", "quacked/quacked/quacking/quacks"},
        {"benefit", "benefited/benefited/benefiting/benefits"},
        {"develop", "developed/developed/developing/develops"},
        {"prepay", "prepaid/prepaid/prepaying/prepays"},
        {"distil", "distilled/distilled/distilling/distils"},
        {"presume", "presumed/presumed/presuming/presumes"},
    };
    // Same check as in the two tests above: one slash-joined comparison per verb.
    for (const auto& [verbe, attendu] : cas) EXPECT_EQ(FormesPrincipales<CConjugueurAnglais>(verbe), attendu) << verbe;
}

// Closed compounds take their last element's doubling (globetrotted,
// carpetbagged); controls keep their forms.
TEST(CConjugueurAnglais, ClosedCompoundsTakeTheirLastElementsDoubling)
{
    // The closed compounds and their controls are kept in the shared helper, which runs here with
    // its argument set to false.
    ExpectComposesFermes<CConjugueurAnglais>(false);
}
