/*
 * Checks the American conjugator against its tables, fixed expected conjugations, outside word
 * lists and the library's exports. The table tests read kLangueAmericaine directly, while most
 * other tests build a new CConjugueurAmericain for each case. Expected conjugations are strings
 * where each form is a {text } group and persons are separated by " | ". The oracle and identity
 * tests take the en_US dictionary name and exception files under AMERICAIN_TESTS_DIR. The Exports
 * test loads the built library from CONJU_LIBRARY_PATH and goes through its C exports.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AmericainTables.h"
#include "AnglaisTestSupport.h"
#include "CConjuBibliotheque.h"
#include "CConjugueurAmericain.h"
#include "ConjuContrat.h"
#include "NotifierLog.h"

namespace {

// Six persons that each hold only "...": the result of a tense that has no form for any person.
const char* const kToutesAbsentes = "{...} | {...} | {...} | {...} | {...} | {...}";

TEST(CConjugueurAmericain, Tables)
{
    CString why;
    // On failure Verifie fills why with its reason, which is streamed into the failure message.
    EXPECT_TRUE(kLangueAmericaine.tables.Verifie(&why)) << why.str();
    // These sizes match the counts given to AnglaisTableDerivee in AmericainTables.cpp. Adding or
    // removing a row there changes both.
    EXPECT_EQ(kLangueAmericaine.irreguliers.size(), 341u);
    EXPECT_EQ(kLangueAmericaine.redoublements.size(), 522u);
    EXPECT_EQ(kLangueAmericaine.preteritsBis.size(), 47u);
    EXPECT_EQ(kLangueAmericaine.participesPassesBis.size(), 63u);
    EXPECT_EQ(kLangueAmericaine.participesPresentsBis.size(), 0u);
    EXPECT_TRUE(kLangueAmericaine.sansFutur.empty());

    CConjugueurAmericain c;
    EXPECT_EQ(c.GetLangue(), "AME");
    CStringArray liste;
    c.EnumereModes(&liste);
    ASSERT_EQ(liste.GetSize(), 5);
    const char* const modes[] = {"Indicative", "Conditional", "Infinitive", "Participle", "Imperative"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(liste[i], modes[i]);
    // EnumereTemps refills liste, so the same array serves for the modes and then for the tenses
    // of modes 2 and 4.
    c.EnumereTemps(2, &liste);
    ASSERT_EQ(liste.GetSize(), 2);
    EXPECT_EQ(liste[0], "Present");
    EXPECT_EQ(liste[1], "Past");
    c.EnumereTemps(4, &liste);
    ASSERT_EQ(liste.GetSize(), 1);
    EXPECT_EQ(liste[0], "-");
    // Mode 5 is one past the last of the five modes. NomTemps gives an empty name, and Conjugue
    // fails and leaves no persons.
    EXPECT_EQ(c.NomTemps(5, 0), "");
    EXPECT_FALSE(c.Conjugue("go", 0, 5, 0, 2, 2, 0));
    EXPECT_EQ(c.NombrePersonnes(), 0);

    // Added rows sit in their alphabetical place, removed rows are gone.
    auto place = [](const char* verbe) {
        // A linear search by exact infinitive, returning -1 when no row has that name.
        for (size_t i = 0; i < kLangueAmericaine.irreguliers.size(); ++i)
            if (std::string(kLangueAmericaine.irreguliers[i].infinitif) == verbe) return static_cast<int>(i);
        return -1;
    };
    // dive, tell and wed rows check that each added row sits right after its alphabetical
    // neighbour instead of at the end.
    EXPECT_EQ(place("dive"), place("dig") + 1);
    EXPECT_EQ(place("test-drive"), place("tell") + 1);
    EXPECT_EQ(place("wed"), place("weave") + 1);
    // learn and proofread are in kIrreguliersRetires and have no row in kIrreguliersAjoutes, so
    // they are gone.
    EXPECT_EQ(place("learn"), -1);
    EXPECT_EQ(place("proofread"), -1);
}

TEST(CConjugueurAmericain, PrincipalForms)
{
    // Worked case for get: its irregular row gives got and gotten, and kParticipesPassesBisAjoutes
    // adds the participle got. For go, 2 in the second field yields went and gone, while 0 yields
    // the regular goed.
    ExpectFormes<CConjugueurAmericain>({
        {"get", 2, "got", "", "gotten", "got", "getting", "", 5},
        {"travel", 2, "traveled", "travelled", "traveled", "travelled", "traveling", "travelling", 4},
        {"travel", 1, "traveled", "", "traveled", "", "traveling", "travelling", 4},
        {"cancel", 2, "canceled", "cancelled", "canceled", "cancelled", "canceling", "cancelling", 4},
        {"benefit", 2, "benefited", "benefitted", "benefited", "benefitted", "benefiting", "benefitting", 4},
        {"wed", 2, "wed", "wedded", "wed", "wedded", "wedding", "", 5},
        {"wet", 2, "wet", "wetted", "wet", "wetted", "wetting", "", 5},
        {"learn", 2, "learned", "", "learned", "", "learning", "", 4},
        {"dream", 2, "dreamt", "dreamed", "dreamed", "dreamt", "dreaming", "", 5},
        {"prove", 2, "proved", "", "proven", "proved", "proving", "", 5},
        {"age", 2, "aged", "", "aged", "", "aging", "", 4},
        {"go", 2, "went", "", "gone", "", "going", "", 5},
        {"go", 0, "goed", "", "goed", "", "going", "", 4},
        {"must", 2, "...", "", "...", "", "...", "", 5},
        {"shrive", 2, "shrived", "shrove", "shrived", "shriven", "shriving", "", 4},
        {"lade", 2, "laded", "", "laden", "", "lading", "", 5},
    });
}

TEST(CConjugueurAmericain, Conjugations)
{
    // The get row at mode 0, tense 4 is the conjugation the Exports test reads through the
    // library: gotten first, then got. The imperative row uses mode 4 with its single tense 0.
    ExpectConjugaisons<CConjugueurAmericain>({
        {"get", 0, 4, 2, "{I have gotten }{I have got } | {you have gotten }{you have got } | "
                         "{he/she/it has gotten }{he/she/it has got } | {we have gotten }{we have got } | "
                         "{you have gotten }{you have got } | {they have gotten }{they have got }"},
        {"travel", 0, 2, 2, "{I traveled }{I travelled } | {you traveled }{you travelled } | "
                            "{he/she/it traveled }{he/she/it travelled } | {we traveled }{we travelled } | "
                            "{you traveled }{you travelled } | {they traveled }{they travelled }"},
        {"travel", 3, 0, 2, "{traveling }{travelling }"},
        {"wed", 3, 0, 2, "{wedding }"},
        {"go", 0, 4, 2, "{I have gone } | {you have gone } | {he/she/it has gone } | {we have gone } | "
                        "{you have gone } | {they have gone }"},
        {"know", 3, 0, 2, "{...}"},
        {"know", 0, 1, 2, kToutesAbsentes},
        {"seem", 3, 0, 2, "{...}"},
        {"hear", 0, 1, 2, kToutesAbsentes},
        {"result", 0, 0, 2, "{...} | {...} | {he/she/it results } | {...} | {...} | {they result }"},
        {"coincide", 0, 2, 2, "{...} | {...} | {he/she/it coincided } | {...} | {...} | {they coincided }"},
        {"elapse", 0, 0, 2, "{...} | {...} | {it elapses } | {...} | {...} | {...}"},
        {"may", 2, 0, 2, "{may }"},
        {"may", 0, 2, 2, "{I might } | {you might } | {he/she/it might } | {we might } | {you might } | "
                         "{they might }"},
        {"may", 0, 8, 2, kToutesAbsentes},
        {"may", 1, 0, 2, kToutesAbsentes},
        {"may", 4, 0, 2, kToutesAbsentes},
        {"be", 0, 0, 2, "{I am } | {you are } | {he/she/it is } | {we are } | {you are } | {they are }"},
        {"to wash oneself", 4, 0, 2,
         "{...} | {wash  yourself} | {...} | {let's wash  ourselves} | {wash  yourselves} | {...}"},
    });
}

TEST(CConjugueurAmericain, ModalsHaveNoFutureConditionalOrImperative)
{
    ExpectModauxSansFutur<CConjugueurAmericain>();
}

// The stative rows of both libraries, with the other causes of a tense
// without a form (no continuous tenses, third persons only).
TEST(CConjugueurAmericain, StativeRowsOfBothLibraries)
{
    // The odd indices 1 to 15. Most cases below expect these indices to have no form.
    const std::set<int> progressifs = {1, 3, 5, 7, 9, 11, 13, 15};
    // Takes a by value, so each call builds a new set and progressifs stays unchanged.
    auto plus = [](std::set<int> a, std::initializer_list<int> b) {
        a.insert(b);
        return a;
    };
    struct Cas {
        bool americain;
        const char* verbe;
        std::set<int> sansForme;
    };
    // For American matter the expected set is exactly its kReglesEtat row: the odd indices 1 to
    // 15, plus 16 and 19. seem has a row only in the American tables, so the British seem expects
    // a form in every tense.
    const Cas cas[] = {
        {false, "mean", {1, 5, 7, 9, 11, 13, 15, 16}},
        {false, "prefer", plus(progressifs, {16})},
        {false, "realise", plus(progressifs, {16})},
        {false, "realize", plus(progressifs, {16})},
        {false, "originate", plus(progressifs, {16})},
        {false, "want", {16}},
        {false, "incur", {16}},
        {false, "lack", {16}},
        {false, "be", {5, 7, 9, 11, 13, 15}},
        {false, "sprain", progressifs},
        {false, "feel", {}},
        {false, "think", {}},
        {false, "proofread", {}},
        {false, "seem", {}},
        {true, "matter", plus(progressifs, {16, 19})},
        {true, "seem", plus(progressifs, {16, 19})},
        {true, "coincide", plus(progressifs, {16})},
        {true, "hear", plus(progressifs, {16})},
        {true, "sprain", progressifs},
        {true, "be", {5, 7, 9, 11, 13, 15}},
        {true, "ache", {16}},
        {true, "mean", {}},
        {true, "want", plus(progressifs, {19})},
        {true, "know", plus(progressifs, {19})},
    };
    for (const Cas& c : cas) {
        // The British cases run through CConjugueurAnglais, so this one test covers the rows of
        // both libraries.
        if (c.americain) ExpectTempsSansForme<CConjugueurAmericain>(c.verbe, c.sansForme);
        else ExpectTempsSansForme<CConjugueurAnglais>(c.verbe, c.sansForme);
    }
}

TEST(CConjugueurAmericain, EveryFormOfAVerb)
{
    CConjugueurAmericain langue;
    CStringArray formes;
    // The all-forms routine keeps the list sorted without case, so go's five forms come out as go,
    // goes, going, gone, went.
    langue.EnumereFormesFlechies("go", &formes);
    ASSERT_EQ(formes.GetSize(), 5);
    const char* const attendu[] = {"go", "goes", "going", "gone", "went"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(formes[i], attendu[i]);
    CStringArray get;
    langue.EnumereFormesFlechies("get", &get);
    // got comes from both the preterite and the participle variant, but the list holds it once,
    // because a form already present is skipped.
    std::string obtenu;
    for (INT_PTR i = 0; i < get.GetSize(); ++i) obtenu += get[i].str() + " ";
    EXPECT_EQ(obtenu, "get gets getting got gotten ");
}

TEST(CConjugueurAmericain, HostileVerbs)
{
    std::string octets;
    // Every byte from 0x80 to 0xFF, so each high entry of the case table is used.
    for (int b = 0x80; b <= 0xFF; ++b) octets += static_cast<char>(b);
    // Three verbs: 10000 letters, the raw high bytes, and those bytes inside a reflexive "to ...
    // oneself" frame.
    for (const std::string& verbe : {std::string(10000, 'e'), octets, "to " + octets + " oneself"}) {
        for (int flat = 0; flat < 21; ++flat) {
            // A new object for each flat index, so no result carries over between calls.
            CConjugueurAmericain langue;
            ASSERT_TRUE(langue.ConjugueIndex(CString(verbe.data(), static_cast<int>(verbe.size())), flat, 2, 2, 0));
            // Even for nonsense input the test expects success and at least one person.
            ASSERT_GT(langue.NombrePersonnes(), 0);
        }
    }
}

TEST(AmericanOracle, PreteritesAndParticiplesAgainstVerbExc)
{
    CConjugueurAmericain langue;
    ExpectRefusesParVerbExcRevises(langue);
}

TEST(AmericanOracle, EveryFormAgainstHunspell)
{
    ExpectFormesConnuesDeHunspell<CConjugueurAmericain>("en_US", AMERICAIN_TESTS_DIR "/hunspell-en_US-exceptions.txt");
}

TEST(AmericanOracle, WordNetVocabularyAgainstHunspell)
{
    ExpectVocabulaireWordNet<CConjugueurAmericain>("en_US", AMERICAIN_TESTS_DIR "/vocabulary-en_US-exceptions.txt",
                                                   "AMERICAIN_VOCABULAIRE_DUMP", 1);
}

TEST(AmericanOracle, FirstWordsOfClosedCompoundsAgainstHunspell)
{
    ExpectPremiersMotsSurs<CConjugueurAmericain>("en_US");
}

TEST(AmericanIdentity, WholeWordNetVocabulary)
{
    ExpectIdentiteWordNet<CConjugueurAmericain>("American English",
                                                AMERICAIN_TESTS_DIR "/identity-en_US-exceptions.txt");
}

TEST(VerbsAmerican, Exports)
{
    // ExpectConjuContrat checks the library at CONJU_LIBRARY_PATH as a whole. The lines after it
    // load the library again and read one conjugation through the exports.
    ExpectConjuContrat(CONJU_LIBRARY_PATH, CONJU_CODE, "get", nullptr);
    NotifierLog log;
    CConjuBibliotheque b;
    CString why;
    // Charge is given the expected language code "AME", the one kTables carries.
    ASSERT_TRUE(b.Charge(CONJU_LIBRARY_PATH, "AME", &why)) << why.str();
    // Voice 0, mode 0, tense 4, then choices 2 and 2 and options 0. The mode and tense are in
    // range, so the export reaches Conjugue instead of emptying the result.
    ASSERT_TRUE(b.Conjugue("get", 0, 0, 4, 2, 2, 0));
    ASSERT_EQ(b.NombrePersonnes(), 6);
    ASSERT_EQ(b.NombreFormes(0), 2);
    EXPECT_EQ(b.FormeEcrite(0, 0), "I have gotten");
    EXPECT_EQ(b.FormeEcrite(0, 1), "I have got");
    EXPECT_EQ(b.SpecialInformation(), 5);
    // The log must stay empty: loading and conjugating must report nothing.
    EXPECT_TRUE(log.texts.empty());
}

}  // namespace

// American: a final l after an unstressed vowel stays single (the British
// table doubles it); the rules shared with British hold.
TEST(CConjugueurAmericain, WholeVocabularyClasses)
{
    // Each expected value is four forms joined by slashes. label, quarrel and signal are in
    // kSansRedoublement and stay single, while compel is not listed and doubles.
    const std::pair<const char*, const char*> cas[] = {
        {"label", "labeled/labeled/labeling/labels"},
        {"quarrel", "quarreled/quarreled/quarreling/quarrels"},
        {"signal", "signaled/signaled/signaling/signals"},
        {"compel", "compelled/compelled/compelling/compels"},
        {"blab", "blabbed/blabbed/blabbing/blabs"},
        {"prepay", "prepaid/prepaid/prepaying/prepays"},
        {"bivouac", "bivouacked/bivouacked/bivouacking/bivouacs"},
    };
    for (const auto& [verbe, attendu] : cas) EXPECT_EQ(FormesPrincipales<CConjugueurAmericain>(verbe), attendu) << verbe;
}

// American: British doublings that the doubling table or the prefix rule
// gave (bevel read as be + vel); the classes mended for both languages.
TEST(CConjugueurAmericain, WholeVocabularyClassesMore)
{
    // bevel, revel, metal, nickel, worship and ricochet are in kSansRedoublement and stay single.
    // appal left kRedoublements, yet the test still expects appalled.
    const std::pair<const char*, const char*> cas[] = {
        {"bevel", "beveled/beveled/beveling/bevels"},
        {"revel", "reveled/reveled/reveling/revels"},
        {"metal", "metaled/metaled/metaling/metals"},
        {"nickel", "nickeled/nickeled/nickeling/nickels"},
        {"worship", "worshiped/worshiped/worshiping/worships"},
        {"ricochet", "ricocheted/ricocheted/ricocheting/ricochets"},
        {"rebel", "rebelled/rebelled/rebelling/rebels"},
        {"corral", "corralled/corralled/corralling/corrals"},
        {"appal", "appalled/appalled/appalling/appals"},
        {"dye", "dyed/dyed/dyeing/dyes"},
        {"rappel", "rappelled/rappelled/rappelling/rappels"},
        {"surveil", "surveilled/surveilled/surveilling/surveils"},
        {"reprove", "reproved/reproved/reproving/reproves"},
        {"applique", "appliqued/appliqued/appliqueing/appliques"},
        {"caravan", "caravaned/caravaned/caravaning/caravans"},
        {"degas", "degassed/degassed/degassing/degases"},
        {"teargas", "teargassed/teargassed/teargassing/teargases"},
        {"demo", "demoed/demoed/demoing/demos"},
        {"whiz", "whizzed/whizzed/whizzing/whizzes"},
        {"stymie", "stymied/stymied/stymieing/stymies"},
        {"initial", "initialed/initialed/initialing/initials"},
        {"hamstring", "hamstrung/hamstrung/hamstringing/hamstrings"},
    };
    for (const auto& [verbe, attendu] : cas) EXPECT_EQ(FormesPrincipales<CConjugueurAmericain>(verbe), attendu) << verbe;
}

// American: closed compounds of a doubling verb double as the verb does
// here (disannul as annul), and the doubling gaps are closed.
TEST(CConjugueurAmericain, ClosedCompoundsOfDoublingVerbs)
{
    // Closed compounds double as their last element does: giftwrap as wrap, estop as stop. travel
    // stays single because it is in kRedoublementsRetires.
    const std::pair<const char*, const char*> cas[] = {
        {"disannul", "disannulled/disannulled/disannulling/disannuls"},
        {"giftwrap", "giftwrapped/giftwrapped/giftwrapping/giftwraps"},
        {"joypop", "joypopped/joypopped/joypopping/joypops"},
        {"preset", "preset/preset/presetting/presets"},
        {"shrinkwrap", "shrinkwrapped/shrinkwrapped/shrinkwrapping/shrinkwraps"},
        {"estop", "estopped/estopped/estopping/estops"},
        {"squid", "squidded/squidded/squidding/squids"},
        {"intromit", "intromitted/intromitted/intromitting/intromits"},
        // Unchanged.
        {"annul", "annulled/annulled/annulling/annuls"},
        {"gift-wrap", "gift-wrapped/gift-wrapped/gift-wrapping/gift-wraps"},
        {"distill", "distilled/distilled/distilling/distills"},
        {"travel", "traveled/traveled/traveling/travels"},
    };
    for (const auto& [verbe, attendu] : cas) EXPECT_EQ(FormesPrincipales<CConjugueurAmericain>(verbe), attendu) << verbe;
}

// Closed compounds take their last element's doubling (globetrotted,
// carpetbagged); controls keep their forms.
TEST(CConjugueurAmericain, ClosedCompoundsTakeTheirLastElementsDoubling)
{
    ExpectComposesFermes<CConjugueurAmericain>(true);
}
