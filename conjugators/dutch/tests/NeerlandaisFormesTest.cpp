// The Dutch forms: present and imperative with their elements and types,
// the compound tenses, the simple past and the participles of every class.
#include <gtest/gtest.h>

#include <string>

#include "CConjugueurNeerlandais.h"
#include "NeerlandaisTestSupport.h"

namespace {

// Each case checks the joined text of one person and its type string. The type string has one
// number per element, in word order, with " ; " between forms. For example "jij zal/zult opbellen"
// gives "1 2 0", so "zal/zult" is one element.
TEST(NeerlandaisFormes, PresentImperativeAndCompoundTenses)
{
    // texte and types use the same " ; " separators, so their form counts must match.
    struct {
        const char* verbe;
        int flat, personne;
        const char* texte;
        const char* types;
    } const cas[] = {
        {"werken", kPresent, 0, "ik werk", "1 0"},
        {"werken", kPresent, 1, "jij werkt", "1 0"},
        {"werken", kPresent, 2, "u werkt", "1 0"},
        {"werken", kPresent, 3, "hij/zij/het werkt", "1 0"},
        {"werken", kPresent, 4, "wij werken", "1 0"},
        {"werken", kPresent, 5, "jullie werken", "1 0"},
        {"werken", kPresent, 6, "zij werken", "1 0"},
        {"maken", kPresent, 0, "ik maak", "1 0"},
        {"maken", kPresent, 3, "hij/zij/het maakt", "1 0"},
        {"maken", kPresent, 4, "wij maken", "1 0"},
        {"leven", kPresent, 0, "ik leef", "1 0"},
        {"leven", kPresent, 3, "hij/zij/het leeft", "1 0"},
        {"leven", kPresent, 4, "wij leven", "1 0"},
        {"lezen", kPresent, 0, "ik lees", "1 0"},
        {"lezen", kPresent, 4, "wij lezen", "1 0"},
        {"bellen", kPresent, 0, "ik bel", "1 0"},
        {"bellen", kPresent, 3, "hij/zij/het belt", "1 0"},
        {"zetten", kPresent, 0, "ik zet", "1 0"},
        {"zetten", kPresent, 3, "hij/zij/het zet", "1 0"},
        {"praten", kPresent, 3, "hij/zij/het praat", "1 0"},
        {"slaan", kPresent, 0, "ik sla", "1 0"},
        {"slaan", kPresent, 1, "jij slaat", "1 0"},
        {"slaan", kPresent, 4, "wij slaan", "1 0"},
        {"doen", kPresent, 3, "hij/zij/het doet", "1 0"},
        {"gaan", kPresent, 1, "jij gaat", "1 0"},
        {"zien", kPresent, 0, "ik zie", "1 0"},
        {"skiën", kPresent, 0, "ik ski", "1 0"},
        {"skiën", kPresent, 3, "hij/zij/het skiet", "1 0"},
        {"skiën", kPresent, 4, "wij skiën", "1 0"},
        {"kanoën", kPresent, 0, "ik kano", "1 0"},
        {"creëren", kPresent, 0, "ik creëer", "1 0"},
        {"mogen", kPresent, 3, "hij/zij/het mag", "1 0"},
        {"moeten", kPresent, 1, "jij moet", "1 0"},
        {"willen", kPresent, 1, "jij wil ; jij wilt", "1 0 ; 1 0"},
        {"zijn", kPresent, 0, "ik ben", "1 0"},
        {"zijn", kPresent, 1, "jij bent", "1 0"},
        {"zijn", kPresent, 2, "u bent", "1 0"},
        {"zijn", kPresent, 3, "hij/zij/het is", "1 0"},
        {"zijn", kPresent, 4, "wij zijn", "1 0"},
        {"zijn", kImperatif, 1, "wees !", "0 3"},
        {"zijn", kImperatif, 2, "wees ! ; weest u !", "0 3 ; 0 7 3"},
        {"zijn", kImperatif, 5, "wees ! ; wezen jullie !", "0 3 ; 0 7 3"},
        {"zijn", kImperatif, 0, "...", "9"},
        {"hebben", kPresent, 2, "u hebt/heeft", "1 0"},
        {"hebben", kPresent, 0, "ik heb", "1 0"},
        {"zullen", kPresent, 0, "ik zal", "1 0"},
        {"zullen", kPresent, 1, "jij zal ; jij zult", "1 0 ; 1 0"},
        {"zullen", kPresent, 3, "hij/zij/het zal", "1 0"},
        {"zullen", kPresent, 4, "wij zullen", "1 0"},
        {"kunnen", kPresent, 0, "ik kan", "1 0"},
        {"kunnen", kPresent, 1, "jij kan ; jij kunt", "1 0 ; 1 0"},
        {"kunnen", kImperatif, 2, "kan ! ; kunt u !", "0 3 ; 0 7 3"},
        {"opbellen", kPresent, 0, "ik bel op", "1 0 4"},
        {"opbellen", kPasse, 0, "ik belde op", "1 0 4"},
        {"opbellen", kParfait, 0, "ik heb opgebeld", "1 2 0"},
        {"opbellen", kFutur, 0, "ik zal opbellen", "1 2 0"},
        {"opbellen", kFuturAnterieur, 0, "ik zal opgebeld hebben", "1 2 0 2"},
        {"opbellen", kConditionnel, 4, "wij zouden opbellen", "1 2 0"},
        {"opbellen", kPlusQueParfait, 1, "jij had opgebeld", "1 2 0"},
        {"opbellen", kConditionnelPasse, 6, "zij zouden opgebeld hebben", "1 2 0 2"},
        {"opbellen", kImperatif, 2, "bel op ! ; belt u op !", "0 4 3 ; 0 7 4 3"},
        {"opbellen", kInfinitif, 0, "opbellen", "0"},
        {"opbellen", kParticipePresent, 0, "opbellend", "0"},
        {"opbellen", kParticipePasse, 0, "opgebeld", "0"},
        {"opbellen", kFutur, 1, "jij zal/zult opbellen", "1 2 0"},
        {"zich wassen", kPresent, 0, "ik was me", "1 0 5"},
        {"zich wassen", kPresent, 2, "u wast u/zich", "1 0 5"},
        {"zich wassen", kPasse, 0, "ik waste me", "1 0 5"},
        {"zich wassen", kParfait, 0, "ik heb me gewassen", "1 2 5 0"},
        {"zich wassen", kInfinitif, 0, "zich wassen", "5 0"},
        {"zich wassen", kImperatif, 1, "was je !", "0 7 3"},
        {"zich wassen", kImperatif, 2, "was u ! ; wast u zich !", "0 7 3 ; 0 7 5 3"},
        {"zich wassen", kImperatif, 5, "was je ! ; wassen jullie je !", "0 7 3 ; 0 7 5 3"},
        {"lopen", kImperatif, 1, "loop !", "0 3"},
        {"lopen", kImperatif, 2, "loop ! ; loopt u !", "0 3 ; 0 7 3"},
        {"lopen", kImperatif, 5, "loop ! ; lopen jullie !", "0 3 ; 0 7 3"},
        {"lopen", kImperatif, 0, "...", "9"},
        {"lopen", kImperatif, 3, "...", "9"},
        {"lopen", kImperatif, 4, "...", "9"},
        {"lopen", kImperatif, 6, "...", "9"},
        {"zetten", kImperatif, 2, "zet ! ; zet u !", "0 3 ; 0 7 3"},
        {"gaan", kParfait, 0, "ik ben gegaan", "1 2 0"},
        {"overtreden", kPresent, 0, "ik overtreed", "1 0"},
        {"optreden", kPresent, 3, "hij/zij/het treedt op", "1 0 4"},
        {"weerstreven", kPresent, 0, "ik weerstreef", "1 0"},
        {"lossen", kPresent, 0, "ik los", "1 0"},
        {"overleggen", kPresent, 0, "ik leg over ; ik overleg", "1 0 4 ; 1 0"},
        {"overwegen", kPresent, 3, "hij/zij/het weegt over ; hij/zij/het overweegt", "1 0 4 ; 1 0"},
        {"overwegen", kParfait, 0, "ik heb overgewogen ; ik heb overwogen", "1 2 0 ; 1 2 0"},
        {"aankomen", kParfait, 3, "hij/zij/het is aangekomen", "1 2 0"},
        {"opstaan", kPlusQueParfait, 4, "wij waren opgestaan", "1 2 0"},
    };
    // The conjugator is reused across cases, so every case also depends on the previous call
    // leaving nothing behind.
    CConjugueurNeerlandais c;
    for (const auto& k : cas) {
        SCOPED_TRACE(std::string(k.verbe) + " flat " + std::to_string(k.flat) + " person " +
                     std::to_string(k.personne));
        // All cases use aux 2, variants 2 and options 0, so both readings of "overleggen" and
        // "overwegen" appear, the separable one first.
        ASSERT_TRUE(c.ConjugueIndex(k.verbe, k.flat, 2, 2, 0));
        EXPECT_EQ(TextePersonne(c, k.personne), k.texte);
        EXPECT_EQ(TypesPersonne(c, k.personne), k.types);
    }
    // Each element is followed by a space, but a hyphenated first part.
    ASSERT_TRUE(c.ConjugueIndex("opbellen", kPresent, 2, 2, 0));
    for (int e = 0; e < 3; ++e) EXPECT_TRUE(c.AccesElementEspaceApres(0, 0, e)) << e;
    ASSERT_TRUE(c.ConjugueIndex("x-werken", kPasse, 2, 2, 0));
    // The hyphenated part is placed after the past form, like a separable particle, and takes its
    // own type number, 10.
    EXPECT_EQ(TextePersonne(c, 0), "ik werkte x");
    EXPECT_EQ(TypesPersonne(c, 0), "1 0 10");
    // Element 2 is the "x", the hyphenated part, which is expected to report no space after it.
    EXPECT_FALSE(c.AccesElementEspaceApres(0, 0, 2));
}

// The simple past, singular and plural, and the participle; then the second set.
TEST(NeerlandaisFormes, PastAndParticiples)
{
    // Each case reads the stored past singular, past plural and past participle, first the main
    // set and then the second set. Joining the three with spaces must give exactly the expected
    // string, so an absent form is stored as the literal "...".
    struct {
        const char* verbe;
        int variantes;
        // The stored forms leave out a separable particle: "opheffen" stores "geheven", and its
        // participle output adds "op" (see the second table).
        const char* principal;
        const char* second;
    } const cas[] = {
        {"rijden", 2, "reed reden gereden", "... ... ..."},
        {"bieden", 2, "bood boden geboden", "... ... ..."},
        {"zwemmen", 2, "zwom zwommen gezwommen", "... ... ..."},
        {"nemen", 2, "nam namen genomen", "... ... ..."},
        {"eten", 2, "at aten gegeten", "... ... ..."},
        {"vallen", 2, "viel vielen gevallen", "... ... ..."},
        {"slaan", 2, "sloeg sloegen geslagen", "... ... ..."},
        {"werken", 2, "werkte werkten gewerkt", "... ... ..."},
        {"leven", 2, "leefde leefden geleefd", "... ... ..."},
        {"reizen", 2, "reisde reisden gereisd", "... ... ..."},
        {"zetten", 2, "zette zetten gezet", "... ... ..."},
        {"vertrekken", 2, "vertrok vertrokken vertrokken", "... ... ..."},
        {"informeren", 2, "informeerde informeerden geïnformeerd", "... ... ..."},
        {"doen", 2, "deed deden gedaan", "... ... ..."},
        {"kunnen", 2, "kon konden gekund", "... ... ..."},
        {"willen", 2, "wilde wilden gewild", "wou ... ..."},
        {"waaien", 2, "waaide waaiden gewaaid", "woei woeien ..."},
        {"bakken", 2, "bakte bakten gebakken", "... ... ..."},
        {"vertrouwen", 2, "vertrouwde vertrouwden vertrouwd", "... ... ..."},
        {"beginnen", 2, "begon begonnen begonnen", "... ... ..."},
        {"doorlopen", 3, "doorliep doorliepen doorlopen", "... ... ..."},
        {"doorbladeren", 3, "doorbladerde doorbladerden doorbladerd", "... ... ..."},
        {"heffen", 2, "hief hieven geheven", "... ... ..."},
        {"opheffen", 2, "hief hieven geheven", "... ... ..."},
        {"houden", 2, "hield hielden gehouden", "... ... ..."},
        {"skiën", 2, "skiede skieden geskied", "... ... ..."},
        {"kanoën", 2, "kanode kanoden gekanood", "... ... ..."},
        {"zullen", 2, "zou zouden ...", "zoudt ... ..."},
        {"lopen", 0, "lopte lopten gelopt", "... ... ..."},
        {"lopen", 2, "liep liepen gelopen", "... ... ..."},
        {"delven", 2, "dolf dolven gedolven", "delfde delfden ..."},
        {"melken", 2, "molk molken gemolken", "melkte melkten ..."},
        {"gaan", 2, "ging gingen gegaan", "... ... ..."},
        {"hebben", 2, "had hadden gehad", "... ... ..."},
        {"staan", 2, "stond stonden gestaan", "... ... ..."},
        {"volstaan", 2, "volstond volstonden volstaan", "... ... ..."},
        {"zijn", 2, "was waren geweest", "... ... ..."},
        {"brengen", 2, "bracht brachten gebracht", "... ... ..."},
        {"denken", 2, "dacht dachten gedacht", "... ... ..."},
        {"zoeken", 2, "zocht zochten gezocht", "... ... ..."},
        {"kopen", 2, "kocht kochten gekocht", "... ... ..."},
        {"scheren", 2, "schoor schoren geschoren", "... ... ..."},
        {"wegen", 2, "woog wogen gewogen", "... ... ..."},
        {"vangen", 2, "ving vingen gevangen", "... ... ..."},
        {"worden", 2, "werd werden geworden", "... ... ..."},
        {"vriezen", 2, "vroor vroren gevroren", "... ... ..."},
        {"zien", 2, "zag zagen gezien", "... ... ..."},
        {"weten", 2, "wist wisten geweten", "... ... ..."},
        {"komen", 2, "kwam kwamen gekomen", "... ... ..."},
        {"heten", 2, "heette heetten geheten", "... ... ..."},
        {"wreken", 2, "wreekte wreekten gewroken", "... ... ..."},
        {"zieden", 2, "ziedde ziedden gezoden", "... ... ..."},
        {"durven", 2, "dorst dorsten gedurfd", "durfde durfden ..."},
        {"schuilen", 2, "schuilde schuilden geschuild", "school scholen gescholen"},
        {"plegen", 2, "pleegde pleegden gepleegd", "placht plachten ..."},
        {"raden", 2, "raadde raadden geraden", "ried rieden ..."},
        {"stoten", 2, "stootte stootten gestoten", "stiet stieten ..."},
        {"vragen", 2, "vroeg vroegen gevraagd", "... ... ..."},
        {"zeggen", 2, "zei zeiden gezegd", "zegde zegden ..."},
        {"zweren", 2, "zwoer zwoeren gezworen", "zwoor zworen ..."},
        {"prijzen", 2, "prees prezen geprezen", "prijsde prijsden geprijsd"},
        {"scheppen", 2, "schiep schiepen geschapen", "schepte schepten geschept"},
        {"schrikken", 2, "schrok schrokken geschrokken", "schrikte schrikten geschrikt"},
        {"barbecuen", 2, "barbecuede barbecueden gebarbecued", "... ... ..."},
        {"creëren", 2, "creëerde creëerden gecreëerd", "... ... ..."},
        {"jagen", 2, "joeg joegen gejaagd", "... ... ..."},
        {"moeten", 2, "moest moesten gemoeten", "... ... ..."},
        {"mogen", 2, "mocht mochten gemogen", "... ... ..."},
        {"ontmoeten", 2, "ontmoette ontmoetten ontmoet", "... ... ..."},
        {"erven", 2, "erfde erfden geërfd", "... ... ..."},
        {"helpen", 2, "hielp hielpen geholpen", "... ... ..."},
        {"schrijven", 2, "schreef schreven geschreven", "... ... ..."},
        {"sluiten", 2, "sloot sloten gesloten", "... ... ..."},
        {"geven", 2, "gaf gaven gegeven", "... ... ..."},
        {"zitten", 2, "zat zaten gezeten", "... ... ..."},
        {"dragen", 2, "droeg droegen gedragen", "... ... ..."},
        {"spinnen", 2, "spon sponnen gesponnen", "... ... ..."},
        // Beyond the lists as printed: forms the dictionary showed wrong.
        {"overwegen", 3, "overwoog overwogen overwogen", "... ... ..."},
        {"overleggen", 3, "overlegde overlegden overlegd", "... ... ..."},
        {"doorzien", 3, "doorzag doorzagen doorzien", "... ... ..."},
        {"overkomen", 3, "overkwam overkwamen overkomen", "... ... ..."},
        {"misgunnen", 2, "misgunde misgunden misgund", "... ... ..."},
        {"mislukken", 2, "mislukte mislukten mislukt", "... ... ..."},
        {"passeren", 2, "passeerde passeerden gepasseerd", "... ... ..."},
        {"weerstreven", 2, "weerstreefde weerstreefden weerstreefd", "... ... ..."},
        {"zwellen", 2, "zwol zwollen gezwollen", "... ... ..."},
        {"zinnen", 2, "zon zonnen gezonnen", "... ... ..."},
        {"weven", 2, "weefde weefden geweven", "... ... ..."},
        {"verschrikken", 2, "verschrok verschrokken verschrokken", "verschrikte verschrikten verschrikt"},
        {"overvallen", 2, "overviel overvielen overvallen", "... ... ..."},
        {"vervallen", 2, "verviel vervielen vervallen", "... ... ..."},
        {"lossen", 2, "loste losten gelost", "... ... ..."},
    };
    CConjugueurNeerlandais c;
    for (const auto& k : cas) {
        SCOPED_TRACE(k.verbe);
        ASSERT_TRUE(c.ConjugueIndex(k.verbe, kPasse, 2, k.variantes, 0));
        // Variants 3 selects the inseparable reading, so "doorlopen" stores "doorlopen" with no
        // "ge-". Variants 0 makes everything weak, so "lopen" gives "lopte lopten gelopt".
        EXPECT_EQ((c.m_strPasseSingulier + " " + c.m_strPassePluriel + " " + c.m_strParticipePasse).str(),
                  k.principal);
        EXPECT_EQ((c.m_strPasseSingulierBis + " " + c.m_strPassePlurielBis + " " + c.m_strParticipePasseBis).str(),
                  k.second);
    }
    // The participle with its particle, and the second forms in the output.
    struct {
        // A case for the formatted output: the verb, a flat position, the person and the joined
        // text expected for that person.
        const char* verbe;
        int flat, personne;
        const char* texte;
    } const sorties[] = {
        {"opheffen", kParticipePasse, 0, "opgeheven"},
        {"heffen", kParfait, 0, "ik heb geheven"},
        {"delven", kPasse, 0, "ik dolf ; ik delfde"},
        {"delven", kPasse, 5, "jullie dolven ; jullie delfden"},
        {"delven", kParticipePasse, 0, "gedolven"},
        {"waaien", kPasse, 0, "ik waaide ; ik woei"},
        {"willen", kPasse, 0, "ik wilde ; ik wou"},
        {"willen", kPasse, 4, "wij wilden"},
        {"schuilen", kParfait, 0, "ik heb geschuild ; ik heb gescholen"},
        {"zullen", kParticipePasse, 0, "..."},
    };
    // When a person has both a main and a second form, the main form comes first ("ik dolf ; ik
    // delfde"). A missing second plural leaves only the main form ("wij wilden").
    for (const auto& k : sorties) {
        SCOPED_TRACE(std::string(k.verbe) + " flat " + std::to_string(k.flat));
        // Aux 2 and variants 2 match the first table, so the second forms read here are the ones
        // stored there.
        ASSERT_TRUE(c.ConjugueIndex(k.verbe, k.flat, 2, 2, 0));
        // For "zullen", whose participle is stored as "...", the participle position prints "...".
        EXPECT_EQ(TextePersonne(c, k.personne), k.texte);
    }
}

}  // namespace
