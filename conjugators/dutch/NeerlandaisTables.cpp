/*
 * Holds the Dutch conjugator's data: the mode, tense, voice and auxiliary names with the tables
 * that tie tenses to modes, reachable only through kTables, and the word lists the header
 * declares. Including NeerlandaisTables.h matters here: a const array at namespace scope has
 * internal linkage unless an extern declaration is in sight, so without it the other files could
 * not link to these lists. Each list bound is written out and must equal the header's bound. A
 * longer initializer fails to compile, and a shorter one leaves nullptr entries at the end.
 */
#include "NeerlandaisTables.h"

namespace neerlandais {

namespace {

// The five mode names take indexes 0 to 4, the same values that kModesInternes and the last two
// numbers of each kOrdreExterne row take.
const char* const kModes[] = {"Aantonende wijs", "Gebiedende wijs", "Onbepaalde wijs", "Tegenwoordig deelwoord",
                              "Voltooid deelwoord"};
// Each number is where a mode's tenses start in kTemps, read up to the next start. Aantonende wijs
// owns entries 0 to 7, and each other mode owns the single "-" entry at 8, 9, 10 or 11.
const int kDebutsModes[] = {0, 8, 9, 10, 11};
// There are twelve entries: the eight indicative tenses, then one "-" for each mode that has no
// tense of its own, so every mode still owns one index here.
const char* const kTemps[] = {"Onvoltooid tegenwoordige tijd",
                              "Onvoltooid verleden tijd",
                              "Onvoltooid tegenwoordig toekomende tijd",
                              "Onvoltooid verleden toekomende tijd",
                              "Voltooid tegenwoordige tijd",
                              "Voltooid verleden tijd",
                              "Voltooid tegenwoordig toekomende tijd",
                              "Voltooid verleden toekomende tijd",
                              "-",
                              "-",
                              "-",
                              "-"};
// Each mode maps to itself, so the modes keep their order.
const int kModesInternes[] = {0, 1, 2, 3, 4};
// There is one row per entry of kTemps, in the same order. The first number is the tense index 0
// to 11, and the other two are the mode whose kDebutsModes range holds it: {9, 2, 2} is the "-" of
// Onbepaalde wijs, which starts at 9.
const ConjuLigneExterne kOrdreExterne[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0},  {3, 0, 0},  {4, 0, 0},  {5, 0, 0},
                                           {6, 0, 0}, {7, 0, 0}, {8, 1, 1},  {9, 2, 2},  {10, 3, 3}, {11, 4, 4}};
const char* const kVoix[] = {"?", "?", "?"};
// The order fixes the index of each auxiliary: hebben is 0 and zijn is 1.
const char* const kAuxiliaires[] = {"hebben", "zijn"};

}  // namespace

// Designated initializers must follow the member order of ConjuTables. Any member not named here
// is value-initialized, so a new ConjuTables field that Dutch does not need calls for no change
// here.
const ConjuTables kTables = {.langue = "DUT",
                             .modes = kModes,
                             .debutsModes = kDebutsModes,
                             .temps = kTemps,
                             .modesInternes = kModesInternes,
                             .ordreExterne = kOrdreExterne,
                             .voix = kVoix,
                             .auxiliaires = kAuxiliaires};

// None of the six prefixes is the start of another, so at most one of them can begin a given verb.
const char* const kPrefixesInseparables[6] = {
    "be", "er", "ge", "her", "ont", "ver",
};

// Each entry begins with one of kPrefixesInseparables (bellen: be, herbergen: her, verven: ver),
// which is why it has to be named. For eren, removing er would leave only en.
const char* const kFauxPrefixes[12] = {
    "bellen", "bergen", "eren", "ergeren", "erven", "geeuwen", "gelden", "geuren", "geven", "herbergen",
    "vergen", "verven",
};

// The longer particle stands before the shorter in each of these pairs: bijeen before bij, ineen
// before in, omver before om, overeen before over, uiteen before uit, nat before na, and vooruit
// and voort before voor. So ineenstorten gives ineen, not in. The entries from gade to gewaar
// begin with ge, as one of kPrefixesInseparables does.
const char* const kParticules[72] = {
    "aan", "achter", "af", "bezig", "bijeen", "bij", "binnen", "deel", "dicht", "dood", "door", "droog", "gade",
    "gelijk", "geluk", "gering", "gerust", "gevangen", "gewaar", "heen", "hoog", "huis", "ineen", "in", "kaal",
    "kennis", "klaar", "kwaad", "kwijt", "langs", "leeg", "lief", "los", "mede", "mee", "nat", "na", "neer",
    "omver", "om", "onder", "open", "op", "overeen", "over", "rond", "samen", "schoon", "stil", "tegen",
    "tekort", "teleur", "tentoon", "terecht", "terug", "tevreden", "thuis", "toe", "uiteen", "uit", "vast",
    "verder", "vol", "vooruit", "voort", "voor", "vrij", "vuil", "waar", "weer", "weg", "zoek",
};

// Each entry begins with an entry of kParticules (informeren: in, openen: open, wegen: weg,
// volleyballen: vol), which is the reason it has to be named.
const char* const kNonSeparables[24] = {
    "bijten", "informeren", "interesseren", "installeren", "interviewen", "investeren", "inviteren", "kwijten",
    "liefkozen", "naaien", "nagelen", "openen", "opereren", "stillen", "uiten", "vasten", "volgen",
    "volleyballen", "volstaan", "waarborgen", "waarderen", "waarschuwen", "wegen", "zoeken",
};

// Each entry begins with an entry of kParticules (aanbidden: aan, gelukken: geluk, weerhouden:
// weer). gelukken also stands in kVerbesZijn.
const char* const kComposesInseparables[56] = {
    "aanbidden", "aanvaarden", "achterhalen", "doorstaan", "gelijken", "gelukken", "omarmen", "omgeven",
    "omheinen", "omhelzen", "omringen", "omschrijven", "omvatten", "onderbreken", "onderdrukken",
    "onderhandelen", "onderhouden", "ondernemen", "onderschatten", "onderscheiden", "onderschrijven",
    "onderstellen", "ondersteunen", "ondertekenen", "onderwerpen", "onderwijzen", "onderzoeken", "overbruggen",
    "overdenken", "overhandigen", "overheersen", "overleven", "overlijden", "overnachten", "overreden",
    "overrompelen", "overschatten", "overtreden", "overtreffen", "overtuigen", "overvallen", "overweldigen",
    "volbrengen", "voldoen", "voleindigen", "volharden", "voltooien", "voltrekken", "voorkomen", "voorspellen",
    "voorzien", "weerhouden", "weerleggen", "weerspiegelen", "weerstaan", "weerstreven",
};

// m_lectures holds one analysis for each of the two readings. doorbladeren and doorboren also
// appear in kParticipesSansGeFaibles, and doorlopen appears in kParticipesSansGeForts.
const char* const kDeuxLectures[11] = {
    "doorbladeren", "doorboren", "doorlopen", "doorzien", "ondergaan", "overkomen", "overleggen", "overstemmen",
    "overwegen", "overwerken", "overzien",
};

// Entries keep their particle (aankomen, thuisblijven). fietsen and zwemmen are also in
// kDeuxAuxiliaires, and ondergaan and overkomen are also in kDeuxLectures.
const char* const kVerbesZijn[168] = {
    "aankomen", "aanrollen", "aanstormen", "achtergaan", "afdwalen", "afgaan", "afglijden", "afkoelen",
    "afkomen", "afstammen", "afstijgen", "afvallen", "afwijken", "arriveren", "barsten", "beginnen", "bevallen",
    "bevriezen", "bijeenkomen", "binnengaan", "binnenkomen", "binnensluipen", "blijken", "blijven", "dalen",
    "dichtgaan", "doorgaan", "doorkomen", "doorschuiven", "doorzakken", "dwarrelen", "emigreren", "fietsen",
    "gaan", "gebeuren", "gelukken", "geraken", "geschieden", "groeien", "heengaan", "hertrouwen", "immigreren",
    "ineenstorten", "ingaan", "inkomen", "inschepen", "inslaan", "inslapen", "instappen", "invallen", "komen",
    "kwijtraken", "langskomen", "lukken", "meegaan", "meekomen", "meevallen", "mislukken", "nakomen",
    "neerkomen", "neerstorten", "omkomen", "omvliegen", "onderduiken", "ondergaan", "onderkomen", "ontaarden",
    "ontbranden", "ontgaan", "ontlopen", "ontploffen", "ontsnappen", "ontsporen", "ontspringen", "ontstaan",
    "ontvluchten", "ontwaken", "opblijven", "opbotsen", "opengaan", "opgaan", "ophouden", "opklaren", "opkomen",
    "oplossen", "opschieten", "opstaan", "optreden", "opvallen", "overblijven", "overeenkomen", "overgaan",
    "overkomen", "overlijden", "overlopen", "overslaan", "overstappen", "passeren", "rijzen", "rondgaan",
    "rondkomen", "samenkomen", "samenvallen", "scheiden", "schimmelen", "schrikken", "slagen", "slinken",
    "smelten", "sneuvelen", "springen", "stammen", "sterven", "stijgen", "stilvallen", "stranden", "tegenkomen",
    "tegenvallen", "terechtkomen", "teruggaan", "terugkeren", "terugkomen", "thuisblijven", "thuiskomen",
    "toegaan", "toekomen", "toenemen", "trouwen", "uiteenlopen", "uitgaan", "uitgroeien", "uitkomen",
    "uitstappen", "uitsterven", "vallen", "verdergaan", "verdwalen", "verdwijnen", "vereenzamen", "vergaan",
    "verhongeren", "verhuizen", "verjaren", "verkleuren", "verongelukken", "verschijnen", "versmachten",
    "verstommen", "verstrijken", "vertrekken", "vervallen", "vlieden", "voorgaan", "vooruitgaan",
    "vooruitkomen", "voorvallen", "weggaan", "weglopen", "wennen", "wijken", "worden", "zakken", "zijn",
    "zinken", "zoekraken", "zwellen", "zwemmen", "zwichten",
};

// Entries keep their particle (binnenrijden, oversteken, terugtrekken), so each one matches a full
// verb, not its bare part.
const char* const kDeuxAuxiliaires[47] = {
    "afslaan", "binnenrijden", "dansen", "duiken", "eindigen", "fietsen", "galopperen", "glijden", "inbreken",
    "knallen", "knielen", "langlaufen", "lopen", "oplichten", "opsteken", "opvolgen", "opzetten", "oversteken",
    "reizen", "rennen", "rijden", "schaatsen", "skiën", "slalommen", "sluiten", "smeren", "snowboarden",
    "stoten", "stressen", "surfen", "terugkrijden", "terugtrekken", "trekken", "uitrusten", "varen",
    "veranderen", "verbranden", "verdrinken", "vergeten", "verschrikken", "vliegen", "volgen", "wandelen",
    "wassen", "windsurfen", "zitten", "zwemmen",
};

// Each entry has a single vowel letter before its last consonant (breken, lezen, slapen). treden
// is added through kVoyelleLongueForteAjout.
const char* const kVoyelleLongueForte[25] = {
    "blazen", "breken", "doorlopen", "dragen", "eten", "geven", "geten", "graven", "kopen", "laten", "lezen",
    "lopen", "meten", "nemen", "nezen", "overlopen", "scheren", "slapen", "spreken", "steken", "stelen",
    "varen", "wegen", "weten", "zweren",
};

// braden, laden and malen are also in kMixtes, and stoten is also in kDeuxAuxiliaires.
const char* const kVoyelleLongueMixte[8] = {
    "braden", "heten", "laden", "malen", "proberen", "raden", "stoten", "wreken",
};

// This list mixes -eren verbs with a stressed ending (studeren, parkeren) and weak verbs with one
// vowel before the last consonant (halen, wonen). proberen is also in kVoyelleLongueMixte, and
// weven is also in kMixtesAjout.
const char* const kVoyelleLongueFaible[168] = {
    "accepteren", "amuseren", "arriveren", "baden", "banen", "blozen", "baten", "bazen", "beren", "boren",
    "communiceren", "componeren", "concurreren", "confronteren", "conserveren", "constateren", "consulteren",
    "controleren", "corresponderen", "corrigeren", "dagen", "dalen", "daren", "decoreren", "delen",
    "discuteren", "doden", "dogen", "doorboren", "dopen", "doven", "draven", "duren", "drogen", "dromen",
    "dwalen", "eenzamen", "emigreren", "eren", "exporteren", "falen", "feliciteren", "flatteren", "formuleren",
    "functioneren", "galopperen", "groten", "halen", "haten", "helen", "honen", "hopen", "horen", "huren",
    "ijsberen", "imiteren", "immigreren", "importeren", "informeren", "installeren", "interesseren",
    "investeren", "inviteren", "jagen", "jaren", "kalmeren", "kanoën", "kennismaken", "keren", "klagen",
    "klaren", "kleden", "kleven", "kneden", "koken", "koren", "kraken", "kwaken", "kronen", "kweken", "lagen",
    "lenen", "leren", "leven", "liefkozen", "logeren", "lonen", "loven", "maken", "menen", "nopen", "noteren",
    "onweren", "oordelen", "opereren", "oorloven", "organiseren", "palen", "parkeren", "pensioneren", "plagen",
    "plegen", "pogen", "praten", "preken", "presenteren", "proberen", "profiteren", "promoveren", "publiceren",
    "raadslagen", "raken", "reden", "regeren", "repareren", "reserveren", "riskeren", "roken", "roven",
    "schaden", "schamen", "schaven", "schelen", "schepen", "serveren", "slagen", "slepen", "smaken", "smeden",
    "smeken", "smeren", "smoren", "sparen", "specialiseren", "spelen", "spenderen", "sporen", "staken",
    "staren", "steden", "storen", "stralen", "stromen", "studeren", "sturen", "talen", "telefoneren", "teren",
    "tonen", "tragen", "trakteren", "trotseren", "vegen", "velen", "ven", "voordelen", "vragen", "vrezen",
    "waarderen", "wagen", "waken", "wanhopen", "waren", "weren", "weven", "wonen", "zogen", "zweven",
};

// kRedoublePlurielAjout adds zwellen and zinnen. spinnen and winnen also stand in
// kConsonneDoubleFaible.
const char* const kRedoublePluriel[2] = {
    "spinnen", "winnen",
};

// hebben, schrikken, spannen and tellen are in kConsonneDoubleFaible as well. bakken, spannen and
// wassen are also in kMixtes.
const char* const kConsonneDoubleForte[14] = {
    "bakken", "bevallen", "ginnen", "glimmen", "hebben", "klimmen", "schrikken", "spannen", "tellen", "treffen",
    "trekken", "vallen", "wassen", "zwemmen",
};

// Each entry has the same consonant twice before its final en (bellen, zitten, zeggen).
const char* const kConsonneDoubleFaible[124] = {
    "bannen", "bellen", "bidden", "blaffen", "bokken", "brommen", "bruggen", "bukken", "dekken", "drukken",
    "dutten", "frissen", "gissen", "gillen", "grillen", "gunnen", "hakken", "hebben", "hellen", "heffen",
    "hikken", "hullen", "kaalplukken", "kammen", "kennen", "kladden", "klemmen", "kloppen", "knallen",
    "knikken", "knippen", "krommen", "kunnen", "kussen", "krabben", "kwellen", "kwikken", "leggen", "lekken",
    "letten", "liggen", "lokken", "lossen", "lukken", "missen", "minnen", "misgunnen", "mislukken", "nutten",
    "onderstellen", "ongelukken", "pakken", "rangschikken", "passen", "pellen", "plakken", "ploffen", "plukken",
    "rassen", "redden", "rekken", "remmen", "rennen", "rollen", "rukken", "schaffen", "schatten", "schellen",
    "scheppen", "schikken", "schillen", "schrappen", "schrikken", "schudden", "seffen", "slalommen", "slikken",
    "slissen", "smetten", "snappen", "snikken", "spannen", "spellen", "sperren", "spinnen", "spitten",
    "spotten", "stallen", "stammen", "stappen", "stellen", "stemmen", "stikken", "stillen", "stommen",
    "stoppen", "straffen", "strekken", "stressen", "tellen", "tennissen", "tikken", "tillen", "trappen",
    "vatten", "vellen", "vissen", "vlekken", "voetballen", "volleyballen", "vullen", "warren", "wekken",
    "wennen", "willen", "winnen", "zakken", "zeggen", "zetten", "zinnen", "zitten", "zonnen", "zullen",
    "zwellen",
};

// Entries match by ending, so bakken also covers a longer verb that ends in bakken. braden, laden
// and malen are also in kVoyelleLongueMixte.
const char* const kMixtes[12] = {
    "bakken", "bannen", "barsten", "braden", "lachen", "laden", "malen", "rouwen", "scheiden", "spannen",
    "vouwen", "wassen",
};

// beginnen and bevelen start with be, as in kPrefixesInseparables. doorlopen and overlopen are
// also in kVoyelleLongueForte.
const char* const kParticipesSansGeForts[4] = {"bevelen", "beginnen", "doorlopen", "overlopen"};
const char* const kParticipesSansGeFaibles[2] = {"doorbladeren", "doorboren"};
// blijken, regenen, sneeuwen and spijten are also in kMeteo. duren and gebeuren are also in
// kTroisiemesSeules.
const char* const kImpersonnels[8] = {"blijken", "duren", "gebeuren", "kosten", "lukken", "regenen", "sneeuwen", "spijten"};
// onweren is the only entry that is not also in kImpersonnels.
const char* const kMeteo[5] = {"blijken", "onweren", "regenen", "sneeuwen", "spijten"};
// meezitten and omvliegen are full particle verbs, and omvliegen is also in kVerbesZijn.
const char* const kTroisiemesSeules[4] = {"duren", "gebeuren", "meezitten", "omvliegen"};

// Each entry begins with an entry of kParticules or kParticulesAjout (lossen: los, dubbelklikken:
// dubbel, standaardiseren: stand, nachtbraken: na), which is why it has to be named as not
// separable.
const char* const kNonSeparablesAjout[27] = {
    "blinddoeken", "blinderen", "boekstaven", "dubbelchecken", "dubbelklappen", "dubbelklikken", "dwarsbomen",
    "grasduinen", "huisvesten", "kleineren", "kortwieken", "liefhebberen", "lossen", "meesmuilen", "nachtbraken",
    "omberen", "opperen", "overrulen", "plateren", "platineren", "rechteren", "rechtvaardigen", "schoolmeesteren",
    "standaardiseren", "stukadoren", "toeteren", "volleyen",
};
// Other longer-before-shorter pairs across the two particle lists are achteraan and achteruit over
// achter, onderuit over onder, opeen over op, vooraan and voorover over voor, and weerom over
// weer. Most entries also begin ordinary verbs: klein begins kleineren, which kNonSeparablesAjout
// names for that reason.
const char* const kParticulesAjout[87] = {
    "achteraan", "achteraf", "achteruit", "ader", "beet", "bekend", "bewust", "blind", "bloot", "boek", "boven",
    "buiten", "daar", "dank", "dienst", "diep", "dooreen", "dubbel", "dwars", "flauw", "fout", "gaar", "geheim",
    "gereed", "glad", "goed", "gras", "groot", "hard", "heet", "kapot", "klein", "klem", "koffie", "kort", "krom",
    "kuit", "laag", "lastig", "leiding", "les", "maat", "mooi", "omhoog", "omlaag", "onderuit", "opeen", "overhoop",
    "plaats", "plat", "proef", "puin", "raak", "recht", "roer", "schadeloos", "scheef", "scheel", "scherp",
    "school", "schoot", "schuil", "stand", "stop", "storm", "strak", "stuk", "tegemoet", "tekeer", "teloor",
    "teniet", "terneer", "teweeg", "thee", "tussen", "vaneen", "vooraan", "vooraf", "voorover", "vorm", "vreemd",
    "wacht", "warm", "weder", "weerom", "wit", "zwart",
};
// Each entry begins with om, over or weder. Of these, weder is a particle only through
// kParticulesAjout.
const char* const kComposesInseparablesAjout[8] = {
    "omfloersen", "ommuren", "overklassen", "overkoepelen", "overlommeren", "overvleugelen", "wedervaren",
    "wedervergelden",
};
// bedwateren is also in kVoyelleBreveAjout, and beteren is also in kEerenAtones.
const char* const kFauxPrefixesAjout[11] = {
    "bedwateren", "beteren", "bezemen", "bezigen", "eroderen", "generen", "geselen", "verbaliseren", "verifiëren",
    "verseren", "versificeren",
};
// mis is in neither particle list. misgunnen and mislukken are not listed here and appear in
// kParticipesSansGeAjout instead.
const char* const kSeparablesMis[10] = {
    "misgaan", "misgooien", "misgrijpen", "miskleunen", "mislopen", "misschieten", "misslaan",
    "misstappen", "mistasten", "mistellen",
};
// partie must be the exact start of verbe, and what follows it is a verb of its own: kouvatten
// splits into kou and vatten, and weldoen into wel and doen.
const VerbeEtPremierePartie kSeparablesPremierePartie[6] = {
    {"kouvatten", "kou"}, {"lekschieten", "lek"}, {"postvatten", "post"},
    {"vetmesten", "vet"}, {"vlamvatten", "vlam"}, {"weldoen", "wel"},
};
// Both entries end in ballen, and the double l stays in the stem.
const char* const kConsonneDoubleGardee[2] = {"baseballen", "paintballen"};
// overrulen is also in kNonSeparablesAjout.
const char* const kEmpruntsEMuet[45] = {
    "autodaten", "basen", "breakdancen", "bridgen", "browsen", "cruisen", "daten", "deleten", "downgraden", "faken",
    "finetunen", "franchisen", "freelancen", "freestylen", "gamen", "hanggliden", "housen", "hypen", "leasen",
    "managen", "mimen", "motorracen", "mountainbiken", "moven", "outsourcen", "overrulen", "pacen", "parsen",
    "petanquen", "piercen", "producen", "racen", "recyclen", "restylen", "samplen", "saven", "shaken", "skaten",
    "stagediven", "stylen", "surplacen", "tapen", "timen", "updaten", "upgraden",
};
// Several entries end in an entry of another list. glimlachen, schaterlachen and spotlachen end in
// lachen of kMixtes, and pinnen and vertinnen end in innen, as spinnen and winnen do. donderjagen
// and raadplegen also stand in kVoyelleLongueFaibleAjout.
const char* const kFaiblesAjout[42] = {
    "avondmalen", "beeldhouwen", "bekvechten", "bevoorraden", "blaten", "chinezen", "donderjagen", "driegen",
    "fabrieken", "gangbangen", "gekscheren", "glimlachen", "grimlachen", "headbangen", "innen", "krieken",
    "lawaaien", "middagmalen", "ontwellen", "pierewaaien", "pingen", "pinnen", "prangen", "raadplegen", "rinkinken",
    "schaterlachen", "slabakken", "smalen", "spelevaren", "spinzen", "spotlachen", "stangen", "stofzuigen",
    "stuiptrekken", "tinken", "verplegen", "vertinnen", "verwelkomen", "vlezen", "wallebakken", "wellen",
    "zweefvliegen",
};
// These are long-vowel weak verbs beyond kVoyelleLongueFaible. passeren is also in kVerbesZijn.
const char* const kVoyelleLongueFaibleAjout[14] = {
    "algemenen", "donderjagen", "glarieogen", "karaoken", "knikkebenen", "krakelen", "nadelen", "passeren",
    "penselen", "raadplegen", "streven", "trekkebenen", "vierendelen", "zinspelen",
};
// omberen, opperen and toeteren also stand in kNonSeparablesAjout, and bedwateren also stands in
// kFauxPrefixesAjout.
const char* const kVoyelleBreveAjout[15] = {
    "bedwateren", "cricketen", "flyeren", "fröbelen", "hannesen", "luiwammesen", "marketen", "monitoren", "omberen",
    "opperen", "röntgenen", "sponsoren", "supporteren", "toeteren", "welkomen",
};
const char* const kVoyelleLongueForteAjout[1] = {"treden"};
// Both entries also appear in kConsonneDoubleFaible, and zwellen is also in kVerbesZijn.
const char* const kRedoublePlurielAjout[2] = {"zwellen", "zinnen"};
// weven is also in kVoyelleLongueFaible, while zouten appears in no other list.
const char* const kMixtesAjout[2] = {
    "weven", "zouten",
};
// Both entries begin with mis and end in a doubled consonant before en, and both are also in
// kConsonneDoubleFaible.
const char* const kParticipesSansGeAjout[2] = {"misgunnen", "mislukken"};

// Every entry ends in eren. ergeren is also in kFauxPrefixes, beteren in kFauxPrefixesAjout, and
// rechteren and schoolmeesteren in kNonSeparablesAjout.
const char* const kEerenAtones[311] = {
    "achteren", "aderen", "akkeren", "anderen", "ankeren", "badderen", "baggeren", "bakeren", "balderen",
    "banjeren", "basteren", "beteren", "bibberen", "bitteren", "bladderen", "bladeren", "blakeren", "blikkeren",
    "blokletteren", "blubberen", "blunderen", "bobberen", "bolderen", "bolsteren", "boteren", "bouderen",
    "brandschilderen", "broederen", "bufferen", "bulldozeren", "bunkeren", "burgeren", "centeren", "charteren",
    "clusteren", "computeren", "consuminderen", "counteren", "coveren", "cutteren", "dapperen", "daveren",
    "deemsteren", "denderen", "dienstweigeren", "dobberen", "dokkeren", "dokteren", "donderen", "donkeren",
    "dotteren", "duisteren", "emmeren", "enteren", "ergeren", "esteren", "etteren", "filteren", "flabberen",
    "fladderen", "flakkeren", "flapperen", "flikkeren", "flipperen", "flodderen", "flonkeren", "fluisteren",
    "foeteren", "folteren", "gaderen", "geesteren", "glibberen", "glinsteren", "glunderen", "hakketeren",
    "halsteren", "hameren", "hamerslingeren", "hamsteren", "haperen", "hebberen", "heisteren", "helderen",
    "hinderen", "hongeren", "huiveren", "hunkeren", "imkeren", "inneren", "jakkeren", "jammeren", "jokeren",
    "kaderen", "kafferen", "kalanderen", "kalefateren", "kalfateren", "kalveren", "kankeren", "kelderen",
    "kenteren", "keperen", "kerkeren", "ketteren", "keveren", "kieperen", "kikkeren", "klabetteren", "kladderen",
    "kladschilderen", "klapperen", "klateren", "klauteren", "kledderen", "klepperen", "kletteren", "kleuteren",
    "kliederen", "klodderen", "klonteren", "kluisteren", "knapperen", "knetteren", "kneuteren", "knikkeren",
    "knipperen", "knisperen", "knisteren", "koesteren", "kofferen", "kogelslingeren", "kokeren", "kokkeren",
    "kolderen", "kommeren", "koperen", "koteren", "kwetteren", "ladderen", "lageren", "lammeren", "lanteren",
    "laseren", "lasteren", "lauweren", "lazeren", "lebberen", "legeren", "lekkeren", "lemmeren", "lepperen",
    "letteren", "leuteren", "leveren", "lievemoederen", "lobberen", "lodderen", "loederen", "lommeren", "louteren",
    "lubberen", "luisteren", "mageren", "marmeren", "maskeren", "meanderen", "meerderen", "meesteren", "mekkeren",
    "mieteren", "miezeren", "milderen", "millimeteren", "minderen", "mispeuteren", "modderen", "moederen",
    "mokeren", "monsteren", "mopperen", "naderen", "nederen", "nuchteren", "nummeren", "offeren", "orberen",
    "otteren", "ouderen", "overen", "palaveren", "pamperen", "pantseren", "paternosteren", "pauperen", "peperen",
    "peuteren", "piekeren", "pieteren", "plaasteren", "pleisteren", "pletteren", "ploeteren", "plunderen",
    "poederen", "pokeren", "polderen", "puberen", "pulveren", "punteren", "purperen", "rakkeren", "rasteren",
    "rechteren", "redderen", "registeren", "ridderen", "robberen", "roosteren", "sabberen", "sakkeren",
    "schamperen", "schateren", "scheidsrechteren", "schemeren", "schetteren", "schilderen", "schilferen",
    "schipperen", "schitteren", "schokschouderen", "schoolmeesteren", "schouderen", "schutteren", "sidderen",
    "sinteren", "sjacheren", "skeeleren", "skelteren", "slabberen", "slachtofferen", "slechteren", "slenteren",
    "slibberen", "slidderen", "slingeren", "slobberen", "slodderen", "sluimeren", "smodderen", "snateren",
    "snipperen", "snookeren", "snotteren", "snuisteren", "soberen", "sodemieteren", "solferen", "somberen",
    "spetteren", "splinteren", "sputteren", "steigeren", "stofzuigeren", "stotteren", "stuiteren", "stumperen",
    "sudderen", "suikeren", "tateren", "tederen", "teisteren", "temperen", "tetteren", "teuteren", "timmeren",
    "toveren", "treiteren", "twitteren", "vaderen", "verzekeren", "veteren", "vingeren", "vliegeren", "vlinderen",
    "vluggeren", "voederen", "voedsteren", "vorderen", "wakkeren", "wapperen", "wateren", "weigeren", "westeren",
    "wilderen", "winteren", "woekeren", "wonderen", "zabberen", "zekeren", "zeveren", "zilveren", "zinderen",
    "zolderen", "zomeren", "zonderen", "zuiveren", "zusteren", "zwabberen", "zwadderen", "zwageren", "zwangeren",
};

}  // namespace neerlandais
