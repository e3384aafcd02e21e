/*
 * Defines the word lists the Italian conjugator consults. Some are plain sets of infinitives
 * (weather, third-person, essere, impersonal, defective, archaic, -isc- and sub-group lists);
 * others are two-column tables that pair a verb with a second participle, or an old stem with a
 * current one. Most raw arrays sit in an anonymous namespace, and each array is wrapped in a const
 * CListeMots in ListesItaliennes; other code reaches the data through these wrappers, as
 * FormesGroupe3 does with Contient. The arrays hold only string-literal addresses, so they are
 * constant-initialized before any wrapper is built. A verb may appear in several lists, and each
 * list answers its own question.
 */
#include "CConjugueurItalienListes.h"

namespace {

// Weather verbs: only egli in the finite tenses (14)
const char* const kMeteo[] = {
    "affare", "calere", "nevicare", "piovere", "spiovere", "piovigginare", "gelare", "grandinare", "tuonare",
    "diluviare", "fulminare", "balenare", "lampeggiare", "albeggiare",
};

// Third-person verbs: only egli and essi in the finite tenses (14)
const char* const kTroisiemePersonne[] = {
    "addire", "bisognare", "ribisognare", "tangere", "vertere", "accadere", "avvenire", "bastare",
    "riaccadere", "succedere", "verificarsi", "spiacere", "dispiacere", "occorrere",
};

// Verbs in -ire of group 2 (9)
const char* const kIreGroupe2[] = {
    "dire", "contradire", "contraddire", "disdire", "indire", "interdire", "predire", "ridire", "addire",
    "benedire", "maledire", "stramaledire",
};

// "essere" verbs, first list (359)
const char* const kEssere1[] = {
    "accadere", "abbastare", "abbiosciare", "abbronzire", "abbrumare", "abbuzzire", "accidiare", "accorrere",
    "addolcare", "affiorare", "affluire", "aggallare", "aggettare", "aggranchiare", "aggregare", "aggrommare",
    "aggrondare", "albeggiare", "albicare", "aliare", "allampanare", "allibire", "allividire", "ammattire",
    "ammazzare", "ammelmare", "ammezzire", "ammontare", "ammoscare", "ammucidire", "ammuffare", "ammuffire",
    "ammusire", "andare", "annitrire", "apparire", "appartenere", "appassire", "approdare", "ardere",
    "arenare", "arrampicare", "arrenare", "arrossire", "arzigogolare", "assonare", "assorgere", "assurgere",
    "astrologare", "attempare", "aulire", "avvallare", "avvenire", "azzittare", "azzoppire", "azzurreggiare",
    "balenare", "baluginare", "balzare", "baronare", "basire", "bastare", "battibeccare", "bisognare",
    "boriare", "brezzeggiare", "cadere", "calare", "calere", "campicchiare", "capitombolare", "carbonare",
    "cardare", "cascare", "circonvenire", "clonare", "coesistere", "comparire", "conflagare", "consistere",
    "constare", "convenire", "convolare", "costare", "costumare", "crepare", "crettare", "crollare",
    "cucciare", "culminare", "decadere", "decedere", "decorrere", "decrescere", "defluire", "deperire",
    "devenire", "dimagrire", "dipendere", "disconvenire", "dispiacere", "dissomigliare", "distare",
    "divenire", "diventare", "divergere", "dolere", "doventare", "emergere", "esalare", "escire", "esistere",
    "essere", "estuare", "fervere", "fiorare", "flagrare", "fluire", "fogliare", "franare", "frollare",
    "fungere", "garbare", "giacere", "giugnere", "imbolsire", "imbozzimare", "imbronciare", "imbrunare",
    "imbrunire", "immezzire", "immigrare", "immucidire", "impallidire", "impazzire", "impidocchire",
    "imporrare", "imporrire", "improsciuttire", "incadaverire", "incarognire", "incatarrare", "incatarrire",
    "incerconire", "incimicire", "incimurrire", "incipollire", "inciuchire", "incivettire", "incodardire",
    "incollerire", "increscere", "infellonire", "infredollire", "infrollire", "infrondire", "infurbire",
    "ingaglioffare", "ingalluzzire", "ingobbire", "ingrugnare", "ingrugnire", "insordire", "insorgere",
    "intanfire", "intarlare", "intercorrere", "interpungere", "intervenire", "intozzare", "intravvenire",
    "intristire", "intronfiare", "intumidire", "inturgidire", "invaiolare", "invalere", "inverminire",
    "investire", "invigliacchire", "invillanire", "inviperire", "inviscidire", "invispire", "invizzire",
    "ire", "irrancidire", "irrompere", "mancare", "migrare", "muffire", "nascere", "occorrere", "orbitare",
    "parere", "pentire", "perire", "permanere", "pervenire", "piacere", "preesistere", "prelucere",
    "prelucere", "premonire", "preocupare", "prevalere", "provenire", "pusignare", "quagliare", "rabbuiare",
    "raccapricciare", "raddolcare", "radicare", "raggranchire", "raggrinzire", "rampollare", "rancidire",
    "rannerare", "rassegare", "rassomigliare", "refluire", "regredire", "residuare", "restare", "resultare",
    "resurgere", "retrogradare", "riaccadere", "riannuvolare", "riapparire", "riavvampare", "ribisognare",
    "ricadere", "ricapitare", "ricascare", "ricomparire", "ricredere", "ridivenire", "riemendare", "riescire",
    "riessere", "rifermentare", "rifervere", "rifioccare", "rifluire", "rigermogliare", "rigiacere",
    "rilucere", "rimanere", "rimbambinire", "rimbricconire", "rimbrunare", "rimorire", "rimpettire",
    "rimpicciolire", "rimpiumare", "rimprosciuttire", "rinascere", "rincappare", "rincasare", "rincrescere",
    "rinsanire", "rintristire", "rinvivire", "ripenetrare", "riperdonare", "riprecipitare", "risalire",
    "risecchire", "risedere", "risorgere", "ristare", "ristornare", "risultare", "riuscire", "rivenire",
    "sbocciare", "sbronciare", "sbroncire", "scadere", "scappare", "scatturire", "schiattare", "sconfidare",
    "sconvenire", "scoppiare", "scuocere", "sedere", "sembrare", "sfacchinare", "sfagiolare", "sfebbrare",
    "sfiorire", "sgradire", "smottare", "soccombere", "solere", "sopraintendere", "soprastare",
    "sopravvenire", "sopravvivere", "sorgere", "sottostare", "sovraintendere", "sovrintendere", "sparire",
    "spettare", "spiritare", "sprofondare", "spuleggiare", "spulezzare", "stare", "stiattare", "strafottere",
    "subentrare", "succedere", "svanire", "svenire", "svignare", "talentare", "telare", "tepere", "tonchiare",
    "tondeggiare", "tornare", "trabaltare", "tracollare", "tralucere", "tramontare", "transigere",
    "transitare", "transumanare", "transumare", "trascolare", "trasfluire", "trasognare", "trasparire",
    "trasumanare", "uscire", "vacare", "vanire", "venire", "vigere", "zoppare", "nevicare", "piovere",
    "spiovere", "piovigginare", "gelare", "grandinare", "tuonare", "diluviare", "fulminare", "balenare",
    "lampeggiare", "impazzare", "dipartire", "sfuggire", "ripartire",
};

// "essere" verbs, second list (86)
const char* const kEssere2[] = {
    "ammusare", "ammutire", "ammutolire", "annottare", "arrivare", "ascendere", "cagliare", "campare",
    "cancrenare", "capitare", "contingere", "cristallizzare", "deviare", "diacciare", "dilagare", "dimoiare",
    "discendere", "divampare", "dribblare", "entrare", "evadere", "fiorire", "fognare", "fuggire", "giungere",
    "granire", "grommare", "imbacchettonire", "imbestiare", "imbirbonire", "imbizzarrire", "impallidire",
    "imputridire", "inacetire", "incanaglire", "incancherire", "incancrenire", "incanutire",
    "incartapecorire", "incorrere", "insanire", "insavire", "intarmare", "intercedere", "invaiare",
    "invecchiare", "lievitare", "marcire", "morire", "partire", "prevaricare", "putrefare", "raggelare",
    "raggiornare", "ragnare", "riandare", "ricorrere", "ricrescere", "ridondare", "riecheggiare", "rientrare",
    "rifiorire", "rimbaldanzire", "rimbalzare", "rimbarbarire", "rimminchionire", "rimpatriare", "rinsavire",
    "rinsecchire", "ripiombare", "ritornare", "ruzzolare", "sbiadire", "sboccare", "sbozzacchire", "sbucare",
    "schizzare", "scorrere", "scofiare", "sgorgare", "sopraggiungere", "sprizzare", "stramortire",
    "suberificare", "tonfare", "trapelare",
};

// Impersonal verbs (43)
const char* const kImpersonnels[] = {
    "abbuiare", "accadere", "albeggiare", "annebbiare", "avvenire", "balenare", "bastare", "bisognare",
    "calere", "capitare", "continuare", "convenire", "diluviare", "dispiacere", "essere", "fare", "fiocare",
    "fognare", "fulminare", "gelare", "ghiacciare", "giovare", "importare", "licere", "nevicare", "occorrere",
    "piacere", "piovere", "raggiornare", "riaccadere", "rigelare", "rigrandinare", "rincrescere",
    "rinevicare", "rischiarare", "rischiare", "sgelare", "spettare", "spiovere", "spirare", "succedere",
    "tuonare", "succedere",
};

// Verbs with two conjugations: the pairs, one member after the other (68)
const char* const kSovrabbondanti[] = {
    "abbrustolare", "abbrustolire", "accalorare", "accalorire", "adempiere", "adempire", "aggranchiare",
    "aggranchire", "ammansare", "ammansire", "ammollare", "ammollire", "ammuffare", "ammuffire", "ammusare",
    "ammusire", "ammutare", "ammutire", "annerare", "annerire", "approfondare", "approfondire", "assordare",
    "assordire", "attristare", "attristire", "cernere", "cernire", "colorare", "colorire", "compiere",
    "compire", "dimagrare", "dimagrire", "empiere", "empire", "imbiancare", "imbianchire", "incapricciare",
    "incapriccire", "indurare", "indurire", "intorbidare", "intorbidire", "raggrinzare", "raggrinzire",
    "redire", "riedere", "riempiere", "riempire", "rischiarare", "rischiarire", "scandere", "scandire",
    "scapricciare", "scapriccire", "schiarare", "schiarire", "scolorare", "scolorire", "sgranchiare",
    "sgranchire", "smagrare", "dimagrire", "sarnutare", "starnutire", "tintinnire", "tintinnare",
};

// Defective verbs; the position is m_nIndexDefectif (99)
const char* const kDefectifs[] = {
    "affare", "calere", "addire", "bisognare", "ribisognare", "addare", "aggradare", "algere", "angere",
    "arrogere", "aulire", "cernere", "colere", "competere", "concernere", "consumere", "controvertere",
    "convellere", "convergere", "delinquere", "detrudere", "dirimere", "disaggradare", "discernere",
    "disdire", "distare", "divedere", "divergere", "dovere", "ebere", "eccellere", "erompere", "escimere",
    "estollere", "estrovertere", "fallare", "fervere", "folcere", "folcire", "fulgere", "gire", "impellere",
    "incorare", "incombere", "indulgere", "inerire", "instare", "invalere", "ire", "istare", "lecere",
    "licere", "lucere", "malandare", "mansuescere", "marcire", "mingere", "molcere", "mulcere", "negligere",
    "olire", "ostare", "prediligere", "prelucere", "procombere", "progredire", "prudere", "quiescere",
    "recere", "redimire", "ridiscernere", "riedere", "rifervere", "rifulgere", "rilucere", "risplendere",
    "sbottare", "scandere", "scernere", "secernere", "serpere", "splendere", "smorire", "soccombere",
    "solere", "sparire", "strepere", "stridere", "stridire", "suffolcere", "suggere", "tangere", "tepere",
    "tralucere", "transigere", "urgere", "vergere", "vertere", "vigere",
};

// Archaic verbs (29)
const char* const kArchaiques[] = {
    "abbrustolare", "abbrustolare", "accalorire", "ammuffare", "annobiliare", "capere", "cernire", "compire",
    "dicere", "empiere", "folcire", "incancherae", "incapriccire", "lambere", "plaudere", "recepere",
    "redire", "riempiere", "ringalluzzare", "scapriccire", "schiarare", "scolorare", "sgranchiare",
    "smagrare", "spaurare", "sarnutare", "tintinnire", "transare", "transarre",
};

// Second past participles: verb, participle (22)
const char* const kParticipes2[][2] = {
    {"antecedere", "antecesso"},
    {"assorbire", "assorto"},
    {"compiere", "compito"},
    {"compire", "compiuto"},
    {"disparire", "disparso"},
    {"fendere", "fesso"},
    {"inferire", "inferto"},
    {"intercedere", "intercesso"},
    {"perdere", "perduto"},
    {"precedere", "precesso"},
    {"procedere", "processo"},
    {"proferire", "proferto"},
    {"profferire", "profferto"},
    {"provvedere", "provvisto"},
    {"retrocedere", "retroceduto"},
    {"riflettere", "riflettuto"},
    {"rivedere", "riveduto"},
    {"seppelire", "seppellito"},
    {"sperdere", "sperso"},
    {"trasparire", "trasparso"},
    {"vedere", "veduto"},
    {"guastare", "guasto"},
};

// Group-3 verbs without -isc- (sub-group 99) (56)
const char* const kSansIsc[] = {
    "acconsentire", "addormire", "applaudire", "assentire", "avvertire", "bollire", "consentire",
    "convertire", "dispartire", "disinvestire", "dissentire", "disservire", "divertire", "dormire", "fremire",
    "invertire", "investire", "languire", "mentire", "nutrire", "partire", "pentire", "pervertire",
    "plaudere", "plaudire", "preavvertire", "presentire", "riassorbire", "riavvertire", "ribollire",
    "riconsentire", "riconvertire", "ridormire", "rinvestire", "ripartire", "risentire", "risenvire",
    "rivestire", "sentire", "servire", "sobbollire", "sortire", "sovvertire", "svestire", "trasentire",
    "travestire", "vestire", "fuggire", "conseguire", "inseguire", "perseguire", "proseguire", "seguire",
    "susseguire", "sfuggire", "eseguire",
};

// Archaic stems of group 1, sub-group 0: old stem, current stem (159)
const char* const kArchaiquesGroupe1[][2] = {
    {"abboff", "abbuff"}, {"abbomin", "abomin"}, {"abbuon", "abbon"}, {"abond", "abbond"},
    {"accattiv", "cattiv"}, {"acquarell", "acquerell"}, {"addrizz", "addirizz"}, {"amarr", "ammarr"},
    {"amminicol", "ammennicol"}, {"anatemizz", "anatematizz"}, {"andicapp", "handicapp"},
    {"anell", "inanell"}, {"approvision", "approvvigion"}, {"arbor", "alber"}, {"are", "arer"},
    {"arren", "aren"}, {"attast", "tast"}, {"bucin", "buccin"}, {"capot", "cappott"}, {"capott", "cappott"},
    {"constell", "costell"}, {"costat", "constat"}, {"decritt", "decript"}, {"dicentrar", "decentr"},
    {"dillucid", "delucid"}, {"dirizz", "drizz"}, {"disi", "desi"}, {"disvezz", "divezz"},
    {"dovent", "divent"}, {"effemmin", "effemin"}, {"esperiment", "speriment"}, {"estermin", "stermin"},
    {"framescol", "frammescol"}, {"gambett", "sgambett"}, {"ghirland", "inghirland"},
    {"girondol", "girandol"}, {"gitt", "gett"}, {"graffign", "sgraffign"}, {"imbossol", "imbussol"},
    {"impest", "appest"}, {"impietr", "impetr"}, {"impinz", "rimpinz"}, {"inalz", "annalz"},
    {"incuor", "incor"}, {"infracid", "infradici"}, {"infuoc", "infoc"}, {"innacqu", "annacqu"},
    {"istall", "install"}, {"istill", "instill"}, {"istrad", "instrad"}, {"istrument", "strument"},
    {"laud", "lod"}, {"lontan", "allontan"}, {"lumin", "illumin"}, {"macol", "macul"}, {"main", "ammain"},
    {"mastiett", "maschiett"}, {"matricol", "immatricol"}, {"matton", "ammaton"}, {"meglior", "miglior"},
    {"mend", "emend"}, {"menstru", "mestru"}, {"mert", "merit"}, {"obbiett", "obiett"},
    {"onnubil", "obnubil"}, {"padell", "spadell"}, {"palatizz", "palatalizz"}, {"pasteurizz", "pastorizz"},
    {"pont", "punt"}, {"provvision", "approvvignion"}, {"quet", "quiet"}, {"quistion", "question"},
    {"quintanz", "quietanz"}, {"rabbrun", "riabbrun"}, {"raccentr", "accentr"}, {"racconsol", "consol"},
    {"raccost", "riaccost"}, {"racquist", "riacquist"}, {"raddirizz", "raddrizz"},
    {"raddorment", "riaddorment"}, {"rammodern", "rimodern"}, {"rannod", "riannod"},
    {"rappisol", "riappisol"}, {"ratizz", "rateizz"}, {"recalcitr", "ricalcitr"}, {"recus", "ricus"},
    {"refut", "rifut"}, {"repugn", "ripugn"}, {"result", "risult"}, {"resuscit", "risuscit"},
    {"reverber", "riverb"}, {"riaccert", "raccert"}, {"riaffil", "raffil"}, {"riaggiust", "raggiust"},
    {"ribisogn", "bisogn"}, {"rincarn", "reincarn"}, {"rinnest", "reinnest"}, {"ristaur", "restaur"},
    {"ritemper", "ritempr"}, {"ruot", "rot"}, {"sagrament", "sacrament"}, {"sagr", "sacr"},
    {"sapor", "assapor"}, {"sbevazz", "sbevacchi"}, {"scancell", "cancell"}, {"sclam", "esclam"},
    {"sfracass", "fracass"}, {"sfragell", "sfracell"}, {"sfris", "fris"}, {"sgavazz", "gavazz"},
    {"sgrigiol", "sgrigliol"}, {"sguizz", "guizz"}, {"shock", "shocc"}, {"slent", "allent"},
    {"smel", "smiel"}, {"smezz", "dimezz"}, {"snerb", "snerv"}, {"sobbill", "sobill"},
    {"soprabbond", "sovrabbond"}, {"sopraccaric", "sovraccaric"}, {"sopraeccit", "sovreccit"},
    {"sopraelev", "soprelev"}, {"sopreccit", "sovreccit"}, {"sovraccenn", "sopraccenn"}, {"sozz", "insozz"},
    {"specol", "specul"}, {"spotest", "spodest"}, {"stampin", "stampigli"}, {"stiaff", "schiaff"},
    {"stiant", "schiant"}, {"siatt", "schiatt"}, {"stimatizz", "stigmatizz"}, {"stipol", "stipul"},
    {"tesorizz", "tesaurizz"}, {"torbid", "intorbid"}, {"transvol", "trasvol"}, {"tempell", "trimpell"},
    {"urin", "orin"}, {"usufruttu", "usufrutt"}, {"vacu", "evacu"}, {"vangelizz", "evangelizz"},
    {"volatizz", "volatilizz"}, {"zolf", "solf"}, {"acceller", "acceler"}, {"adopr", "adoper"},
    {"alen", "anel"}, {"comper", "compr"}, {"denunz", "denunc"}, {"giugul", "iugul"},
    {"interpretr", "interpret"}, {"maravigl", "meravigli"}, {"raccomod", "accomod"},
    {"redintegr", "reintegr"}, {"remuner", "rimuner"}, {"rintegr", "reintegr"}, {"sfriggol", "sfrigol"},
    {"sgomber", "sgombr"}, {"son", "suon"}, {"tragitt", "traghett"},
};

// Archaic stems of group 1, other sub-groups (80)
const char* const kArchaiquesGroupe1Autres[][2] = {
    {"abbrusci", "abbruci"}, {"acciec", "accec"}, {"affigli", "affili"}, {"alloc", "allog"},
    {"ammosc", "ammascar"}, {"annunzi", "annunci"}, {"avvinchi", "avvinghi"}, {"carc", "caric"},
    {"corc", "coric"}, {"cornici", "incornici"}, {"difalc", "defalc"}, {"diffalc", "defalc"},
    {"enunzi", "enunci"}, {"fumic", "fumig"}, {"fuorvi", "forvi"}, {"gastig", "castig"}, {"gocci", "gocciol"},
    {"imbrag", "imbrac"}, {"imbrac", "ubriac"}, {"incacciai", "acciai"}, {"incuoi", "incoi"},
    {"inebbri", "inebri"}, {"inesc", "innesc"}, {"infasci", "fasci"}, {"interfoli", "interfogli"},
    {"intralasci", "tralasci"}, {"invernici", "vernici"}, {"ist", "inst"}, {"lasc", "allasc"},
    {"lavoricchi", "lavoracchi"}, {"leggiucchi", "leggicchi"}, {"letic", "litig"}, {"nemic", "inimic"},
    {"noi", "annoi"}, {"petrific", "pietrific"}, {"preannunci", "preannunzi"}, {"prognostic", "pronostic"},
    {"pronunzi", "pronunci"}, {"puzzacchi", "puzzicchi"}, {"puzzecchi", "puzzicchi"}, {"rabbocc", "riabbocc"},
    {"rabbonacci", "riabbotton"}, {"rabesc", "arabesc"}, {"racconci", "acconci"}, {"raffaci", "rinfacci"},
    {"raffibbi", "riaffibbi"}, {"rampic", "arrampic"}, {"rassottigli", "assottigli"}, {"repudi", "ripudi"},
    {"riaccerchi", "raccerchi"}, {"riappaci", "rappaci"}, {"rimpppieg", "reimpieg"}, {"rinunzi", "rinunci"},
    {"rinvang", "rivang"}, {"rison", "risuon"}, {"sagrific", "sacrific"}, {"sbeffeggi", "beffeggi"},
    {"sbiaschi", "biasci"}, {"scoi", "scuoi"}, {"scorbi", "sgorbi"}, {"simigli", "somigli"},
    {"slarg", "allarg"}, {"slung", "allung"}, {"sodisf", "soddisf"}, {"sopraedific", "sopredific"},
    {"spatri", "espatri"}, {"spelluzzic", "spilluzzic"}, {"spring", "sping"}, {"spropri", "espropri"},
    {"spuleggi", "spulezz"}, {"spunzecchi", "punzecchi"}, {"stacci", "setacci"}, {"stiacci", "schiacci"},
    {"strolag", "strolog"}, {"stroppi", "storpi"}, {"svot", "svuot"}, {"ton", "tuon"}, {"tribbi", "trebbi"},
    {"uffici", "offici"}, {"vivucchi", "vivacchi"},
};

// Archaic stems of group 2 (46)
const char* const kArchaiquesGroupe2[][2] = {
    {"accid", "uccid"}, {"astrign", "astring"}, {"bev", "b"}, {"conchiud", "conclud"}, {"co", "cogli"},
    {"dipign", "diping"}, {"disto", "distogli"}, {"divegli", "divell"}, {"fragn", "frang"},
    {"giugn", "giung"}, {"inco", "incogli"}, {"inframett", "inframmett"}, {"inscriv", "iscriv"},
    {"intravved", "intraved"}, {"lagrim", "lacrim"}, {"lec", "lic"}, {"manimett", "manomett"},
    {"mulc", "molc"}, {"preluc", "luc"}, {"presed", "presied"}, {"proscio", "prosciogli"},
    {"raccend", "riaccend"}, {"racco", "raccogli"}, {"refrang", "rifrang"}, {"respign", "resping"},
    {"restrign", "restring"}, {"resurg", "risorg"}, {"riced", "recid"}, {"ricign", "recing"},
    {"ricing", "recing"}, {"rimpiagn", "rimpiang"}, {"ristring", "restring"}, {"sav", "sap"},
    {"scio", "sciogli"}, {"sopracced", "soprecced"}, {"sopraintend", "soprintend"}, {"soprappo", "sovrappo"},
    {"sovraimpo", "sovrimpo"}, {"sovraintend", "sovrintend"}, {"speng", "spegn"}, {"spign", "sping"},
    {"suffolc", "soffolc"}, {"to", "togli"}, {"tragg", "tra"}, {"transcend", "trascend"},
    {"transcorr", "trascorr"},
};

// Archaic stems of group 3 (31)
const char* const kArchaiquesGroupe3[][2] = {
    {"abborr", "aborr"}, {"disobbed", "disubbid"}, {"garent", "garant"}, {"gualc", "sgualc"},
    {"guarant", "garant"}, {"guern", "guarn"}, {"ingrinz", "aggrinz"}, {"inret", "irret"},
    {"insalvatich", "inselvatich"}, {"inspess", "ispess"}, {"insteril", "isteril"}, {"institu", "istitu"},
    {"instupid", "istupid"}, {"intepid", "intiepid"}, {"iscur", "inscur"}, {"obbed", "ubbid"},
    {"rabbell", "riabbell"}, {"reflu", "riflu"}, {"contrad", "contradd"}, {"deven", "diven"}, {"esc", "usc"},
    {"offer", "offr"}, {"ol", "aul"}, {"rimpicciol", "rimpiccol"}, {"scovr", "scopr"}, {"sguern", "sguarn"},
    {"smagr", "dimagr"}, {"soffer", "soffr"}, {"stepid", "stiepid"}, {"sternut", "starnut"},
    {"umid", "inumid"},
};

// Verbs of sub-group 22 whose participle ends in -tto (11)
const char* const kParticipesTto[] = {
    "affliggere", "configgere", "figgere", "friggere", "infliggere", "rifiggere", "rifriggere", "sconfiggere",
    "sfriggere", "soffriggere", "trafiggere",
};

// Third-person verbs when the verb was given reflexive (verificarsi, concludersi)
const char* const kTroisiemeReflechi[] = {"verificare", "concludere"};

// Verbs whose second participle serves the Participio passato only
const char* const kParticipe2Restreint[] = {"vedere", "guastare"};

// Group 1, sub-group 11
const char* const kGroupe1SousGroupe11[] = {
    "alleviare", "espiare", "inviare", "odiare", "ovviare", "radiare",
    "ravviare", "rinviare", "spiare", "sviare", "varare", "variare",
};

// Group 1, sub-group 13
const char* const kGroupe1SousGroupe13[] = {
    "abbonare", "dissonare", "infocare", "rincorare", "rinfocare", "risolare", "risonare",
    "rotare", "scoiare", "scorare", "sfocare", "svotare", "tonare",
};

// Group 1, sub-group 16
const char* const kGroupe1SousGroupe16[] = {"stare", "instare", "istare", "ristare", "soprastare", "sottostare"};

// Group 3: a second form with -isc- (sub-group 99), a second form without it (sub-group 0)
const char* const kIscSecondeForme[] = {"applaudire", "dispartire", "languire",     "mentire",
                                        "nutrire",    "partire",    "pentire",      "riassorbire",
                                        "ripartire",  "sortire",    "eseguire"};
// FormesGroupe3 consults this list only for sub-group 0 with variant 1. A listed verb gets the
// ending from TerminaisonSansIsc; any other sub-group-0 verb has no variant 1 and gets
// FormeInexistante. eseguire is here, in kIscSecondeForme and in kSansIsc, so which test reaches
// it depends only on its sub-group.
const char* const kSansIscSecondeForme[] = {"aborrire",    "assorbire",  "compartire", "eseguire",
                                            "inghiottire", "scompartire", "tossire"};
// Group 2, sub-group 53: a regular second passato remoto
const char* const kGroupe2SousGroupe53[] = {"annettere",   "connettere",  "deflettere",   "disconnettere",
                                            "inflettere",  "riannettere", "riconnettere", "sconnettere"};

}  // namespace

namespace ListesItaliennes {

// Each wrapper receives its whole array, so the length comes from that array's initializer list,
// and a verb can be added to a table without changing the wrapper line. Every weather verb except
// affare is also in kEssere1, and affare and calere are the first two entries of kDefectifs.
const CListeMots meteo(kMeteo);
// verificarsi is stored with its reflexive ending, while kTroisiemeReflechi holds verificare
// without it. accadere, avvenire, bastare, bisognare, succedere, dispiacere and occorrere are also
// in kImpersonnels.
const CListeMots troisiemePersonne(kTroisiemePersonne);
// Holds the bare infinitives, without the -si of verificarsi and concludersi. concludere has no
// entry in kTroisiemePersonne, so it is reached through this list only.
const CListeMots troisiemeReflechi(kTroisiemeReflechi);
// Both entries also have a row in kParticipes2 (vedere with veduto, guastare with guasto), which
// supplies the second participle this list restricts.
const CListeMots participe2Restreint(kParticipe2Restreint);
// Every entry ends in -dire. addire is also in kTroisiemePersonne and kDefectifs, so more than one
// of these lists bears on it.
const CListeMots ireGroupe2(kIreGroupe2);
// The table is not in alphabetical order: the weather verbs, impazzare, dipartire, sfuggire and
// ripartire come after zoppare at the end. A new entry can go anywhere in the table.
const CListeMots essere1(kEssere1);
// morire, partire and fuggire are here but not in kEssere1, so the two tables have to be checked
// together to cover the essere verbs they hold.
const CListeMots essere2(kEssere2);
// Includes essere and fare. It shares many entries with kMeteo (nevicare, piovere, tuonare) and
// with kTroisiemePersonne (accadere, bastare), so one verb can carry all three markings.
const CListeMots impersonnels(kImpersonnels);
// Pairing is by position only: entry 0 (abbrustolare) goes with entry 1 (abbrustolire), and entry
// 2 with entry 3. A verb inserted alone would shift every later pair by one, so entries must be
// added two at a time, in adjacent slots.
const CListeMots sovrabbondanti(kSovrabbondanti);
// A verb's position in this table is its m_nIndexDefectif: affare is 0, calere 1 and addire 2.
// Inserting or removing an entry changes the index of every later verb, so the order must be kept
// wherever those indexes are relied on.
const CListeMots defectifs(kDefectifs);
// Many entries are also one member of a pair in kSovrabbondanti, such as compire beside compiere,
// empiere beside empire and tintinnire beside tintinnare.
const CListeMots archaiques(kArchaiques);
// Unlike the tables above, this one is defined inside ListesItaliennes. For each of its 25
// infinitives, the stem is an old stem in one of the archaic-stem tables: ruotare matches ruot in
// kArchaiquesGroupe1, annunziare matches annunzi in kArchaiquesGroupe1Autres, intravvedere matches
// intravved in kArchaiquesGroupe2, and disobbedire matches disobbed in kArchaiquesGroupe3.
const char* const kArchaiquesCourants[] = {
    "annunziare",  "areare",      "disobbedire", "enunziare",    "fuorviare",     "gocciare",     "imbracare",
    "imbragare",   "infracidare", "inspessire",  "insterilire",  "intravvedere",  "mattonare",    "palatizzare",
    "preannunciare", "pronunziare", "rabbonacciare", "ricingere", "rinunziare", "ristringere", "ruotare",
    "sbevazzare",  "shockare",    "stampinare", "zolfare",
};
const CListeMots archaiquesCourants(kArchaiquesCourants);
// None of these seven verbs is in kEssere1 or kEssere2, so a check limited to those two tables
// would not find them. Only essereAjoutes holds them.
const char* const kEssereAjoutes[] = {"emigrare",   "espatriare", "sfociare", "avvizzire",
                                      "ingiallire", "ammalare",   "scomparire"};
const CListeMots essereAjoutes(kEssereAjoutes);
// Defective verbs that grammars give without a past participle, so without
// compound tenses (Treccani, Accademia della Crusca, Fornaciari's grammar and
// school grammars: prudere, divergere, incombere, concernere ...).
const char* const kSansParticipe[] = {"algere",     "angere",   "competere", "concernere", "delinquere",
                                      "discernere", "divergere", "fervere",  "incombere",  "indulgere",
                                      "inerire",    "prudere",  "tangere",   "urgere",     "vertere"};
// Every entry here is also in kDefectifs, so these verbs are marked defective and, in addition,
// marked as lacking a participle.
const CListeMots sansParticipe(kSansParticipe);
// And without a passato remoto (urgere: Fornaciari; divergere: most
// dictionaries, per the Crusca; angere and tangere: present forms only).
const char* const kSansPassatoRemoto[] = {"angere", "divergere", "tangere", "urgere"};
// Every entry here is also in kSansParticipe and in kDefectifs.
const CListeMots sansPassatoRemoto(kSansPassatoRemoto);
// Each entry is ri- followed by an infinitive from kEssere1: rispettare from spettare, riconvenire
// from convenire, riardere from ardere.
const char* const kRiAvere[] = {"rispettare", "riconvenire", "riardere"};
const CListeMots riAvere(kRiAvere);
// Built from a two-column table: each row holds the verb, then its second participle, for example
// retrocedere with retroceduto. Both members of the compiere and compire pair have their own row.
const CListeMots participes2(kParticipes2);
// Every verb of kIscSecondeForme is also in this list.
const CListeMots sansIsc(kSansIsc);
// In FormesGroupe3, for sub-group 99 with variant 1, a listed verb returns at once and keeps the
// -isc- ending prepared before the call. Any other verb of that sub-group gets a variant 1 only
// for the Participio presente of dormire, where i is added to the stem; otherwise it gets
// FormeInexistante.
const CListeMots iscSecondeForme(kIscSecondeForme);
const CListeMots sansIscSecondeForme(kSansIscSecondeForme);
// Every entry ends in -ettere.
const CListeMots groupe2SousGroupe53(kGroupe2SousGroupe53);
const CListeMots groupe1SousGroupe11(kGroupe1SousGroupe11);
// Several entries are tied to archaic-stem rows. scoiare, svotare, tonare and risonare have their
// stems as old stems in kArchaiquesGroupe1Autres; abbonare and infocare have theirs as current
// stems in kArchaiquesGroupe1.
const CListeMots groupe1SousGroupe13(kGroupe1SousGroupe13);
// Every entry ends in -stare. instare and istare are also in kDefectifs.
const CListeMots groupe1SousGroupe16(kGroupe1SousGroupe16);
// Every entry ends in -iggere.
const CListeMots participesTto(kParticipesTto);
// The rows hold bare stems, not infinitives. Several old stems can lead to the same current stem:
// capot and capott both lead to cappott, and sopraeccit and sopreccit both lead to sovreccit.
const CListeMots archaiquesGroupe1(kArchaiquesGroupe1);
// A current stem can itself head another row: imbrag leads to imbrac, and imbrac leads to ubriac.
const CListeMots archaiquesGroupe1Autres(kArchaiquesGroupe1Autres);
// A replacement can be much shorter than the old stem: bev becomes b, and tragg becomes tra. A
// stem taken from this table cannot be assumed to keep its length.
const CListeMots archaiquesGroupe2(kArchaiquesGroupe2);
// Both infinitives of some rows are in kEssere1: esc and usc go with escire and uscire, and deven
// and diven go with devenire and divenire.
const CListeMots archaiquesGroupe3(kArchaiquesGroupe3);

}  // namespace ListesItaliennes
