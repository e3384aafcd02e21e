// The spelling rules of verbs that no list names, each class of faults a
// table: a verb of the class, its first person of the present, of the
// simple past, and its past participle.
#include <gtest/gtest.h>

#include "CConjugueurNeerlandais.h"
#include "ConjuTexte.h"
#include "NeerlandaisTestSupport.h"

namespace {

// One row of a rule table: the infinitive given to the conjugator and the whole text expected for
// three tenses, pronoun and any split-off first part included, as in "ik druk plat" for
// platdrukken.
struct CasRegle {
    const char* verbe;
    const char* present;  // person 0 of flat 0
    const char* passe;    // person 0 of flat 1
    const char* participe;  // flat 11
};

// Runs every row through flat tenses 0, 1 and 11 in turn; the class name only labels failure
// messages, so a failing row shows which rule it belongs to.
void VerifieRegles(const char* classe, std::initializer_list<CasRegle> cas)
{
    // One conjugator serves all rows: each ConjugueIndex call comes right before TextePersonne
    // reads person 0, so the text read is always that of the verb and flat just conjugated.
    CConjugueurNeerlandais c;
    for (const CasRegle& k : cas) {
        // Pairs each flat index with the row's expected text, giving three checks per row in the
        // order present, past, participle.
        const struct {
            int flat;
            const char* attendu;
        } temps[] = {{0, k.present}, {1, k.passe}, {11, k.participe}};
        for (const auto& t : temps) {
            // ASSERT_TRUE returns from this helper only: a verb the conjugator refuses ends the
            // table there and later rows go unchecked, while a wrong text is only recorded by
            // EXPECT_EQ and the loop goes on.
            ASSERT_TRUE(c.ConjugueIndex(k.verbe, t.flat, 2, 2, CONJU_SANS_MESSAGE)) << classe << ": " << k.verbe;
            // The participle flat is read as person 0 as well, and its expected text has no
            // pronoun: for keffen the row expects "gekeft", not "ik gekeft".
            EXPECT_EQ(TextePersonne(c, 0), t.attendu) << classe << ": " << k.verbe << ", flat " << t.flat;
        }
    }
}

// One person of one flat tense of each verb, written out.
struct CasPersonne {
    const char* verbe;
    // flat and personne are the indices ConjugueIndex and TextePersonne take; in the tables below
    // person 1 reads "jij" and person 3 "hij/zij/het".
    int flat, personne;
    const char* attendu;
};

// Checks any flat and person, for forms the three-tense table cannot reach, such as flats 9 and
// 10, which give "toe-eigenen" and "toe-eigenend", or the imperative.
void VerifiePersonnes(std::initializer_list<CasPersonne> cas)
{
    CConjugueurNeerlandais c;
    for (const CasPersonne& k : cas) {
        // As in VerifieRegles, a refused verb stops the remaining cases of this call.
        ASSERT_TRUE(c.ConjugueIndex(k.verbe, k.flat, 2, 2, CONJU_SANS_MESSAGE)) << k.verbe;
        EXPECT_EQ(TextePersonne(c, k.personne), k.attendu) << k.verbe << ", flat " << k.flat;
    }
}

}  // namespace

// keffen loses -en and one f, giving kef; the f then takes -te and a participle in -t, while the m
// of dim and the g of debug take -de and a participle in -d.
TEST(NeerlandaisRegles, DoubledConsonantWrittenOnceAtTheEndOfTheStem)
{
    VerifieRegles("double consonant", {
        {"keffen", "ik kef", "ik kefte", "gekeft"},
        {"dimmen", "ik dim", "ik dimde", "gedimd"},
        {"debuggen", "ik debug", "ik debugde", "gedebugd"},
    });
}

// zemen closed to zem would read with a short vowel, so the e is written twice: zeem; kazen also
// writes its z as s at the end (kaas) yet keeps -de, as the z of the infinitive is voiced.
TEST(NeerlandaisRegles, LongVowelWrittenTwiceInTheClosedStem)
{
    VerifieRegles("long vowel", {
        {"zemen", "ik zeem", "ik zeemde", "gezeemd"},
        {"kazen", "ik kaas", "ik kaasde", "gekaasd"},
        {"abonneren", "ik abonneer", "ik abonneerde", "geabonneerd"},
        {"evalueren", "ik evalueer", "ik evalueerde", "geëvalueerd"},
        {"kopiëren", "ik kopieer", "ik kopieerde", "gekopieerd"},
        // Unstressed e: no doubling.
        {"wandelen", "ik wandel", "ik wandelde", "gewandeld"},
        {"weigeren", "ik weiger", "ik weigerde", "geweigerd"},
    });
}

// Each verb here ends like a strong class yet is weak: fitten gives fit, the past fitte, and the
// participle gefit, whose final t is not doubled by the ending.
TEST(NeerlandaisRegles, WeakVerbsOutsideTheStrongEndings)
{
    VerifieRegles("weak verb taken as strong", {
        {"fitten", "ik fit", "ik fitte", "gefit"},
        {"kitten", "ik kit", "ik kitte", "gekit"},
        {"pitten", "ik pit", "ik pitte", "gepit"},
        {"deinzen", "ik deins", "ik deinsde", "gedeinsd"},
        {"blikken", "ik blik", "ik blikte", "geblikt"},
        {"kluizen", "ik kluis", "ik kluisde", "gekluisd"},
        {"fnuiken", "ik fnuik", "ik fnuikte", "gefnuikt"},
        {"speten", "ik speet", "ik speette", "gespeet"},
        {"slopen", "ik sloop", "ik sloopte", "gesloopt"},
    });
}

// The first letters in-, op-, af- of these borrowed verbs are no particle, so nothing splits off
// and ge- goes in front, with a diaeresis before i: geïnterfereerd.
TEST(NeerlandaisRegles, BorrowedVerbsWithoutParticle)
{
    VerifieRegles("particle of a borrowed verb", {
        {"interfereren", "ik interfereer", "ik interfereerde", "geïnterfereerd"},
        {"optimaliseren", "ik optimaliseer", "ik optimaliseerde", "geoptimaliseerd"},
        {"affirmeren", "ik affirmeer", "ik affirmeerde", "geaffirmeerd"},
        {"instrueren", "ik instrueer", "ik instrueerde", "geïnstrueerd"},
        {"initiëren", "ik initieer", "ik initieerde", "geïnitieerd"},
        // The rest is a verb of the lists: separable.
        {"instuderen", "ik studeer in", "ik studeerde in", "ingestudeerd"},
    });
}

// beitelen is not be- plus a verb, so it takes ge-; terugveren does split off terug, but its rest
// veren is kept whole, giving teruggeveerd.
TEST(NeerlandaisRegles, NoPrefixOrParticleWhereTheWordOnlyBeginsLikeOne)
{
    VerifieRegles("false prefix", {
        {"beitelen", "ik beitel", "ik beitelde", "gebeiteld"},
        {"genereren", "ik genereer", "ik genereerde", "gegenereerd"},
        {"terugveren", "ik veer terug", "ik veerde terug", "teruggeveerd"},
        {"toeten", "ik toet", "ik toette", "getoet"},
        {"volksdansen", "ik volksdans", "ik volksdanste", "gevolksdanst"},
        {"toernooien", "ik toernooi", "ik toernooide", "getoernooid"},
    });
}

// x sounds voiceless, so the past takes -te and the participle -t: fax gives faxte and gefaxt.
TEST(NeerlandaisRegles, VoicelessXTakesT)
{
    VerifieRegles("x", {
        {"faxen", "ik fax", "ik faxte", "gefaxt"},
        {"relaxen", "ik relax", "ik relaxte", "gerelaxt"},
        {"boxen", "ik box", "ik boxte", "geboxt"},
    });
}

// The compound takes the strong forms of its last verb and, as that verb's participle has no ge-,
// none is added: herbegon, herbegonnen.
TEST(NeerlandaisRegles, CompoundsOfStrongVerbsKeepTheirStem)
{
    VerifieRegles("compound of a strong verb", {
        {"herbeginnen", "ik herbegin", "ik herbegon", "herbegonnen"},
        {"heroverwegen", "ik heroverweeg", "ik heroverwoog", "heroverwogen"},
        {"herbespreken", "ik herbespreek", "ik herbesprak", "herbesproken"},
    });
}

// The first part moves behind the verb in the present and past, and ge- goes between the parts in
// the participle: platgedrukt.
TEST(NeerlandaisRegles, SeparableFirstPartsBeyondTheParticles)
{
    VerifieRegles("separable compound", {
        {"platdrukken", "ik druk plat", "ik drukte plat", "platgedrukt"},
        {"goedkeuren", "ik keur goed", "ik keurde goed", "goedgekeurd"},
        {"omhooggaan", "ik ga omhoog", "ik ging omhoog", "omhooggegaan"},
        {"dooreenschudden", "ik schud dooreen", "ik schudde dooreen", "dooreengeschud"},
        {"geheimhouden", "ik houd geheim", "ik hield geheim", "geheimgehouden"},
        {"gereedmaken", "ik maak gereed", "ik maakte gereed", "gereedgemaakt"},
        // A verb that only begins like one.
        {"kleineren", "ik kleineer", "ik kleineerde", "gekleineerd"},
    });
}

// heetlopen splits into "ik loop heet", while blinddoeken and dwarsbomen, with the same kind of
// first part, stay whole and take ge- in front.
TEST(NeerlandaisRegles, AdjectiveAndNounFirstPartsSplitOff)
{
    VerifieRegles("separable compound of an adjective or noun", {
        {"heetlopen", "ik loop heet", "ik liep heet", "heetgelopen"},
        {"flauwvallen", "ik val flauw", "ik viel flauw", "flauwgevallen"},
        {"grootbrengen", "ik breng groot", "ik bracht groot", "grootgebracht"},
        {"theedrinken", "ik drink thee", "ik dronk thee", "theegedronken"},
        // Inseparable compounds with the same first parts.
        {"blinddoeken", "ik blinddoek", "ik blinddoekte", "geblinddoekt"},
        {"dwarsbomen", "ik dwarsboom", "ik dwarsboomde", "gedwarsboomd"},
    });
}

// prangen ends like vangen and stofzuigen like zuigen, yet both are weak: prangde, stofzuigde;
// verwelkomen ends like komen but gives verwelkomde, and like other ver- verbs no ge-.
TEST(NeerlandaisRegles, WeakVerbsThatEndLikeAStrongOne)
{
    VerifieRegles("weak verb ending like a strong one", {
        {"glimlachen", "ik glimlach", "ik glimlachte", "geglimlacht"},
        {"prangen", "ik prang", "ik prangde", "geprangd"},
        {"stofzuigen", "ik stofzuig", "ik stofzuigde", "gestofzuigd"},
        {"verwelkomen", "ik verwelkom", "ik verwelkomde", "verwelkomd"},
        {"raadplegen", "ik raadpleeg", "ik raadpleegde", "geraadpleegd"},
        {"innen", "ik in", "ik inde", "geïnd"},
        {"blaten", "ik blaat", "ik blaatte", "geblaat"},
        {"pingen", "ik ping", "ik pingde", "gepingd"},
    });
}

// herformuleren and verifiëren take ge- although they begin with her- or ver-, while herkennen
// keeps her- as a prefix and gets no ge-: herkend.
TEST(NeerlandaisRegles, InseparablePrefixesThatAreNotOne)
{
    VerifieRegles("prefix of a borrowed or simple verb", {
        {"herformuleren", "ik herformuleer", "ik herformuleerde", "geherformuleerd"},
        {"verifiëren", "ik verifieer", "ik verifieerde", "geverifieerd"},
        {"bezemen", "ik bezem", "ik bezemde", "gebezemd"},
        // A her- compound of a simple verb keeps the prefix.
        {"herkennen", "ik herken", "ik herkende", "herkend"},
    });
}

// benadelen and penselen close to a long vowel written twice (benadeel), while sponsoren and
// omberen keep a single vowel (sponsor, omber).
TEST(NeerlandaisRegles, StemVowelOfTheListedStems)
{
    VerifieRegles("stem vowel", {
        {"benadelen", "ik benadeel", "ik benadeelde", "benadeeld"},
        {"penselen", "ik penseel", "ik penseelde", "gepenseeld"},
        {"sponsoren", "ik sponsor", "ik sponsorde", "gesponsord"},
        {"omberen", "ik omber", "ik omberde", "geomberd"},
        {"royeren", "ik royeer", "ik royeerde", "geroyeerd"},
        {"tutoyeren", "ik tutoyeer", "ik tutoyeerde", "getutoyeerd"},
        {"bedwateren", "ik bedwater", "ik bedwaterde", "gebedwaterd"},
        {"vermeesteren", "ik vermeester", "ik vermeesterde", "vermeesterd"},
        {"verloederen", "ik verloeder", "ik verloederde", "verloederd"},
        {"verzusteren", "ik verzuster", "ik verzusterde", "verzusterd"},
    });
}

// The hyphen of toe-eigenen goes when toe splits off ("ik eigen toe") and the participle takes a
// diaeresis instead: toegeëigend; omfloersen and overkoepelen stay whole without ge-.
TEST(NeerlandaisRegles, CompoundParticlesAndInseparableParticleCompounds)
{
    VerifieRegles("particle compound", {
        {"toe-eigenen", "ik eigen toe", "ik eigende toe", "toegeëigend"},
        {"mee-installeren", "ik installeer mee", "ik installeerde mee", "meegeïnstalleerd"},
        {"voorafgaan", "ik ga vooraf", "ik ging vooraf", "voorafgegaan"},
        {"weeromkomen", "ik kom weerom", "ik kwam weerom", "weeromgekomen"},
        {"omfloersen", "ik omfloers", "ik omfloerste", "omfloerst"},
        {"overkoepelen", "ik overkoepel", "ik overkoepelde", "overkoepeld"},
        {"nachtbraken", "ik nachtbraak", "ik nachtbraakte", "genachtbraakt"},
    });
}

// Where the particle does not split off, the forms keep the infinitive's hyphen.
TEST(NeerlandaisRegles, ParticleHyphenKeptInTheInfinitive)
{
    VerifiePersonnes({
        {"toe-eigenen", 9, 0, "toe-eigenen"},
        {"toe-eigenen", 10, 0, "toe-eigenend"},
        {"mee-installeren", 10, 0, "mee-installerend"},
    });
}

// mis- splits off in misstappen, miskleunen and misgaan, with ge- after it: misgestapt.
TEST(NeerlandaisRegles, MisSplitOffInItsSeparableVerbsOnly)
{
    VerifieRegles("mis-", {
        {"misstappen", "ik stap mis", "ik stapte mis", "misgestapt"},
        {"miskleunen", "ik kleun mis", "ik kleunde mis", "misgekleund"},
        {"misgaan", "ik ga mis", "ik ging mis", "misgegaan"},
        // Inseparable.
        {"misbruiken", "ik misbruik", "ik misbruikte", "misbruikt"},
    });
}

// baseballen keeps its ll through every form: ik baseball, baseballde, gebaseballd.
TEST(NeerlandaisRegles, BorrowedVerbsKeepTheirDoubledConsonant)
{
    VerifieRegles("doubled consonant of a borrowed verb", {
        {"baseballen", "ik baseball", "ik baseballde", "gebaseballd"},
        {"paintballen", "ik paintball", "ik paintballde", "gepaintballd"},
        // The Dutch doubled consonant is written once.
        {"ballen", "ik bal", "ik balde", "gebald"},
    });
}

// weder, boek, stand, vorm and dubbel split off like particles: "ik geef weder", wedergegeven; the
// words below them begin the same way but stay whole.
TEST(NeerlandaisRegles, WederAndOtherFirstPartsOfSeparableCompounds)
{
    VerifieRegles("weder, boek, stand, vorm, dubbel", {
        {"wedergeven", "ik geef weder", "ik gaf weder", "wedergegeven"},
        {"boekhouden", "ik houd boek", "ik hield boek", "boekgehouden"},
        {"standhouden", "ik houd stand", "ik hield stand", "standgehouden"},
        {"vormgeven", "ik geef vorm", "ik gaf vorm", "vormgegeven"},
        {"dubbelvouwen", "ik vouw dubbel", "ik vouwde dubbel", "dubbelgevouwen"},
        // Inseparable compounds and words of their own.
        {"wedervaren", "ik wedervaar", "ik wedervoer", "wedervaren"},
        {"boekstaven", "ik boekstaaf", "ik boekstaafde", "geboekstaafd"},
        {"standaardiseren", "ik standaardiseer", "ik standaardiseerde", "gestandaardiseerd"},
        {"beteren", "ik beter", "ik beterde", "gebeterd"},
        {"lawaaien", "ik lawaai", "ik lawaaide", "gelawaaid"},
    });
}

// The stem keeps the borrowed verb's mute e, and the ending follows the sound: timen gives time,
// timede, getimed, while daten gives date, datete, gedatet.
TEST(NeerlandaisRegles, BorrowedVerbsWithAMuteE)
{
    VerifieRegles("mute e of a borrowed verb", {
        {"timen", "ik time", "ik timede", "getimed"},
        {"daten", "ik date", "ik datete", "gedatet"},
        {"racen", "ik race", "ik racete", "geracet"},
        {"saven", "ik save", "ik savede", "gesaved"},
        {"managen", "ik manage", "ik managede", "gemanaged"},
        {"outsourcen", "ik outsource", "ik outsourcete", "geoutsourcet"},
    });
}

// taxiën drops only -ën, keeping the i in the stem (taxi), and the ending follows it: taxiede,
// getaxied.
TEST(NeerlandaisRegles, StemsInIKeepTheirIBeforeTheEnding)
{
    VerifieRegles("stem in i", {
        {"taxiën", "ik taxi", "ik taxiede", "getaxied"},
        // The dictionary's stem is mandie (ik mandie, jij mandiet).
        {"mandiën", "ik mandie", "ik mandiede", "gemandied"},
        {"skiën", "ik ski", "ik skiede", "geskied"},
    });
}

// A vowel standing alone after another is written twice in the closed stem: tatoeëren gives
// tatoeëer.
TEST(NeerlandaisRegles, LoneVowelAfterAnotherWrittenTwice)
{
    VerifieRegles("lone vowel after another vowel", {
        {"tatoeëren", "ik tatoeëer", "ik tatoeëerde", "getatoeëerd"},
        {"recreëren", "ik recreëer", "ik recreëerde", "gerecreëerd"},
        {"octrooieren", "ik octrooieer", "ik octrooieerde", "geoctrooieerd"},
        {"konvooieren", "ik konvooieer", "ik konvooieerde", "gekonvooieerd"},
        // Unstressed e after the vowel group: no doubling.
        {"waaieren", "ik waaier", "ik waaierde", "gewaaierd"},
        {"poeieren", "ik poeier", "ik poeierde", "gepoeierd"},
    });
}

// oliën keeps ie in the stem (olie), while echoën keeps its o and doubles it before the
// participle's d: geëchood.
TEST(NeerlandaisRegles, StemsInIeAndLoneFinalVowels)
{
    VerifieRegles("stem of a verb in -ën", {
        {"oliën", "ik olie", "ik oliede", "geolied"},
        {"ruziën", "ik ruzie", "ik ruziede", "geruzied"},
        {"neuriën", "ik neurie", "ik neuriede", "geneuried"},
        {"echoën", "ik echo", "ik echode", "geëchood"},
        {"vetoën", "ik veto", "ik vetode", "gevetood"},
        {"iaën", "ik ia", "ik iade", "geïaad"},
        // Unchanged: the borrowed ski and taxi, kanoën of the lists.
        {"skiën", "ik ski", "ik skiede", "geskied"},
        {"kanoën", "ik kano", "ik kanode", "gekanood"},
    });
    // The second and third persons add t to these stems and double the lone final vowel: echo
    // gives "jij echoot", ia gives "iaat"; the imperative of oliën is its stem followed by " !".
    VerifiePersonnes({
        {"oliën", kPresent, 1, "jij oliet"},
        {"oliën", kImperatif, 1, "olie !"},
        {"echoën", kPresent, 1, "jij echoot"},
        {"iaën", kPresent, 3, "hij/zij/het iaat"},
    });
}

// The present keeps her- and the particle on the verb ("ik heropvoed"), while the participle puts
// ge- after the particle: heropgevoed, heringedeeld.
TEST(NeerlandaisRegles, HerBeforeAParticleOrAPrefix)
{
    VerifieRegles("her- before a particle or a prefix", {
        {"heropvoeden", "ik heropvoed", "ik heropvoedde", "heropgevoed"},
        {"herindelen", "ik herindeel", "ik herindeelde", "heringedeeld"},
        {"heroprichten", "ik heropricht", "ik heroprichtte", "heropgericht"},
        {"heruitgeven", "ik heruitgeef", "ik heruitgaf", "heruitgegeven"},
        {"herverdelen", "ik herverdeel", "ik herverdeelde", "herverdeeld"},
        {"herbezinnen", "ik herbezin", "ik herbezon", "herbezonnen"},
        // No particle: a rest beginning with a vowel, an inseparable or
        // both-way compound, a borrowed verb, herinneren.
        {"heropenen", "ik heropen", "ik heropende", "heropend"},
        {"heroveren", "ik herover", "ik heroverde", "heroverd"},
        {"heronderhandelen", "ik heronderhandel", "ik heronderhandelde", "heronderhandeld"},
        {"heroverwegen", "ik heroverweeg", "ik heroverwoog", "heroverwogen"},
        {"herinstalleren", "ik herinstalleer", "ik herinstalleerde", "geherinstalleerd"},
        {"herinneren", "ik herinner", "ik herinnerde", "herinnerd"},
    });
}

// A hyphenated first part stays in every form and ge- goes in front of the whole word: e-mailen
// gives ge-e-maild; x-werken instead splits x off: "ik werk x", x-gewerkt.
TEST(NeerlandaisRegles, HyphenatedFirstPartOfABorrowedVerbStaysInTheWord)
{
    VerifieRegles("hyphenated borrowed verb", {
        {"e-mailen", "ik e-mail", "ik e-mailde", "ge-e-maild"},
        {"i-bankieren", "ik i-bankier", "ik i-bankierde", "ge-i-bankierd"},
        {"de-escaleren", "ik de-escaleer", "ik de-escaleerde", "gede-escaleerd"},
        {"re-integreren", "ik re-integreer", "ik re-integreerde", "gere-integreerd"},
        {"lay-outen", "ik lay-out", "ik lay-outte", "gelay-out"},
        {"back-uppen", "ik back-up", "ik back-upte", "geback-upt"},
        {"après-skiën", "ik après-ski", "ik après-skiede", "geaprès-skied"},
        // Any other first part stands apart, as before.
        {"x-werken", "ik werk x", "ik werkte x", "x-gewerkt"},
    });
}

// Further faults the vocabulary showed, a table per class.
TEST(NeerlandaisRegles, FurtherVocabularyFaults)
{
    // vlieten, spruiten and bersten are strong though their endings belong to no strong class:
    // vloot, sproot, borst.
    VerifieRegles("strong verb beyond the class endings", {
        {"vlieten", "ik vliet", "ik vloot", "gevloten"},
        {"spruiten", "ik spruit", "ik sproot", "gesproten"},
        {"bersten", "ik berst", "ik borst", "geborsten"},
    });
    // zouten has a weak past, zoutte, and a strong participle, gezouten; inzouten keeps both after
    // in splits off.
    VerifieRegles("weak past, strong participle", {
        {"zouten", "ik zout", "ik zoutte", "gezouten"},
        {"inzouten", "ik zout in", "ik zoutte in", "ingezouten"},
    });
    // These verbs end like strong ones yet are weak: ontwellen gives ontwelde and, like other ont-
    // verbs, ontweld without ge-.
    VerifieRegles("weak verb the class endings make strong", {
        {"ontwellen", "ik ontwel", "ik ontwelde", "ontweld"},
        {"bekvechten", "ik bekvecht", "ik bekvechtte", "gebekvecht"},
        {"spelevaren", "ik spelevaar", "ik spelevaarde", "gespelevaard"},
    });
    // A stem ending in sj or in the apostrophe of sms' counts as voiceless and takes -te and -t:
    // nasjte, genasjt, gesms't.
    VerifieRegles("voiceless end of the stem", {
        {"nasjen", "ik nasj", "ik nasjte", "genasjt"},
        {"roetsjen", "ik roetsj", "ik roetsjte", "geroetsjt"},
        {"sms'en", "ik sms'", "ik sms'te", "gesms't"},
        {"petanquen", "ik petanque", "ik petanquete", "gepetanquet"},
    });
    // Nouns and adverbs such as stop, scheel, ader and kou split off like particles, and ge- goes
    // between the parts: stopgezet, adergelaten.
    VerifieRegles("separable first part that is no particle", {
        {"stopzetten", "ik zet stop", "ik zette stop", "stopgezet"},
        {"scheelzien", "ik zie scheel", "ik zag scheel", "scheelgezien"},
        {"aderlaten", "ik laat ader", "ik liet ader", "adergelaten"},
        {"kouvatten", "ik vat kou", "ik vatte kou", "kougevat"},
        {"weldoen", "ik doe wel", "ik deed wel", "welgedaan"},
        {"lekschieten", "ik schiet lek", "ik schoot lek", "lekgeschoten"},
    });
    // erotiseren and verseren are not er- or ver- verbs and take ge-; huisvesten stays whole with
    // ge- in front, while ommuren and overklassen stay whole without ge-.
    VerifieRegles("no prefix or particle where the word only begins like one", {
        {"erotiseren", "ik erotiseer", "ik erotiseerde", "geërotiseerd"},
        {"verseren", "ik verseer", "ik verseerde", "geverseerd"},
        {"huisvesten", "ik huisvest", "ik huisvestte", "gehuisvest"},
        {"ommuren", "ik ommuur", "ik ommuurde", "ommuurd"},
        {"overklassen", "ik overklas", "ik overklaste", "overklast"},
    });
    // kalveren and twitteren keep a single unstressed vowel (kalver, twitter), while knikkebenen
    // and karaoken write the stem vowel twice: knikkebeen, karaook.
    VerifieRegles("unstressed or stressed vowel of the stem", {
        {"kalveren", "ik kalver", "ik kalverde", "gekalverd"},
        {"twitteren", "ik twitter", "ik twitterde", "getwitterd"},
        {"registeren", "ik register", "ik registerde", "geregisterd"},
        {"kalfateren", "ik kalfater", "ik kalfaterde", "gekalfaterd"},
        {"cricketen", "ik cricket", "ik crickette", "gecricket"},
        {"marketen", "ik market", "ik markette", "gemarket"},
        {"knikkebenen", "ik knikkebeen", "ik knikkebeende", "geknikkebeend"},
        {"karaoken", "ik karaook", "ik karaookte", "gekaraookt"},
        {"glarieogen", "ik glarieoog", "ik glarieoogde", "geglarieoogd"},
        {"desavoueren", "ik desavoueer", "ik desavoueerde", "gedesavoueerd"},
    });
}
