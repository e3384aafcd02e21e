// The verb lists of the Spanish engine, in the order of their model.
#include "EspagnolListes.h"

// Defines the constant infinitive tables of the Spanish engine: lists marking verbs for special
// treatment (third singular only, third persons, impersonal, defective, two participles, vosotros
// imperative), the lettered lists A to O, and kSecondsParticipes. Each size is fixed by the extern
// declaration in EspagnolListes.h, and NombreEntrees reports that declared size, so the strings
// written must match it: fewer would leave trailing null pointers, more would not compile. A verb
// may sit in several lists; acaecer, also in kImpersonnels and kDefectifs, is expected to report
// both Impersonnel and Défectif. llover, listed here, keeps only its third singular person.
const char* const kTroisiemeSingulier[28] = {
    "acaecer", "acontecer", "amanecer", "anochecer", "atardecer", "centellear", "clarear", "chispear",
    "descampar", "deshelar", "desnevar", "diluviar", "escampar", "escarchar", "gotear", "granizar", "helar",
    "llover", "lloviznar", "neblinear", "nevar", "obscurecer", "oscurecer", "resultar", "retronar", "suceder",
    "tronar", "ventear",
};
// Four verbs; the tests expect bastar from here to keep only the third singular and third plural
// persons ("..f..f") in the present, the present subjunctive and the imperative (baste, basten).
const char* const kTroisiemesPersonnes[4] = {
    "bastar", "consistir", "constar", "ocurrir",
};
// The tests pin the count of 93. Membership alone does not cut persons: haber and hacer are listed
// here, yet both keep all six persons in the present, while llover, here and in
// kTroisiemeSingulier, keeps one and reports Impersonnel.
const char* const kImpersonnels[93] = {
    "acaecer", "acantalear", "acontecer", "alborear", "algaracear", "amanecer", "amollinar", "anochecer",
    "apedrear", "argayar", "atardecer", "atenebrar", "atronar", "babujar", "cascarrinar", "cellisquear",
    "centellar", "centellear", "cercear", "clarear", "clarecer", "coruscar", "chaparrear", "chirapear",
    "chispear", "chubasquear", "descampar", "deshelar", "desnevar", "diluviar", "escampar", "escarchar",
    "escarchillar", "fucilar", "garuar", "garugar", "gotear", "goterear", "granizar", "haber", "hacer",
    "harinear", "helar", "lanchar", "lobreguecer", "llover", "lloviznar", "marcear", "mayear", "mollinear",
    "molliznar", "molliznear", "neblinear", "nevar", "neviscar", "obscurecer", "obstar", "ocurrir",
    "orvallar", "orvayar", "oscurecer", "paramar", "paramear", "parecer", "pasar", "pesar", "pintear",
    "poder", "pringar", "refocilar", "remampaguear", "resultar", "retronar", "rielar", "rociar", "rosar",
    "rugir", "rumorar", "rumorear", "runrunearse", "rutilar", "suceder", "tardecer", "tempestear", "tonar",
    "trapear", "tronar", "urgir", "ventar", "ventear", "ventiscar", "ventisquear", "zaracear",
};
// Verbs expected to report Défectif: abolir keeps only nosotros and vosotros in the present and
// only vosotros in the imperative; soler keeps its present and imperfect but has "..." for the
// future, the perfect and the gerund; embaír is also here.
const char* const kDefectifs[33] = {
    "abar", "abolir", "acaecer", "acontecer", "adir", "agredir", "aguerrir", "aplacer", "arrecir", "atañer",
    "aterir", "balbucir", "blandir", "cernir", "colorir", "concernir", "desabrir", "denegrir", "descolorir",
    "despavorir", "embaír", "empecer", "empedernir", "garantir", "guarnir", "incoar", "incumbir", "manir",
    "preterir", "soler", "transgredir", "trasgredir", "usucapir",
};
// imprimir from here is expected to give two participle forms, imprimido as form 0 and impreso as
// form 1, also after the auxiliary in compound tenses, and to report "2 participes".
const char* const kDeuxParticipes[9] = {
    "desproveer", "freír", "imprimir", "pender", "prender", "proveer", "reimprimir", "sobreimprimir",
    "sofreir",
};
// The tests pin the count of 85. distinguir is listed and distinguirse is expected to give the
// vosotros imperative distinguíos, while lavarse, whose verb is absent here, gives lavaos.
const char* const kImperatifVosotros[85] = {
    "aburrir", "abrir", "anadir", "comedir", "confundir", "constituir", "contradecir", "convertir", "cubrir",
    "decidir", "decir", "derretir", "describir", "desdedir", "despedir", "desvestir", "dirigir", "distinguir",
    "divertir", "dividir", "dormir", "escribir", "evadirse", "henchir", "herir", "hundir", "impedir",
    "inscribir", "interrumpir", "investir", "medir", "morir", "pedir", "permitir", "producir", "pudrir",
    "referir", "reir", "rendir", "repartir", "repetir", "reproducir", "resentir", "resistir", "reunir",
    "revestir", "salir", "sentir", "servir", "sonreir", "subir", "sumergir", "traducir", "travestir", "unir",
    "vestir", "zambullir", "acomedir", "competir", "concebir", "descomedir", "deservir", "desmedir",
    "envestir", "expedir", "impremir", "preconcebir", "reexpedir", "remedir", "sobrevestir", "anedir",
    "degestir", "digestir", "espedir", "fenchir", "gemir", "hespir", "infecir", "occurir", "prestir",
    "rehencir", "rehendrir", "retir", "sepelir", "vesquir",
};
// The tests expect abolir and preterir to resolve to sub-group 8; preterir also appears in
// kListeE, whose member sentir resolves to 62, so the expectation keeps it at 8.
const char* const kListeA[17] = {
    "abolir", "agredir", "aguerrir", "arrecir", "aterir", "balbucir", "blandir", "colorir", "despavorir",
    "empedernir", "garantir", "guarnir", "manir", "preterir", "pulir", "transgredir", "trasgredir",
};
// The tests pin 136 entries. contar resolves to sub-group 30, in any case; degollar and regoldar
// from here are expected as degüello and regüeldo, engorar as engüere and resolgar as resuelgue.
const char* const kListeB[136] = {
    "abunolar", "acollar", "acordar", "acornar", "acortar", "acostar", "afollar", "aforar", "ajorar",
    "amoblar", "amolar", "anzolar", "apercollar", "apescollar", "apostar", "aprobar", "asolar", "asoldar",
    "asonar", "atorar", "atronar", "avergonar", "azolar", "circunvolar", "colar", "comprobar", "concordar",
    "consolar", "consonar", "contar", "contracortar", "contraprobar", "costar", "degollar", "demostrar",
    "denostar", "desacollar", "desacordar", "desacornar", "desaforar", "desamoblar", "desaprobar",
    "descollar", "desconsolar", "descontar", "descordar", "descornar", "descortar", "descostar",
    "desencordar", "desencovar", "desengrovar", "desengrosar", "desmajolar", "desolar", "desoldar",
    "desollar", "despoblar", "destostar", "discontar", "discortar", "disonar", "dolar", "empajolar",
    "encontrar", "encorar", "encordar", "encornar", "encostar", "encovar", "engorar", "engrosar", "emmostrar",
    "enrodar", "ensalmorar", "ensonar", "entorar", "entortar", "entremostar", "escolar", "estozolar",
    "evolar", "follar", "grandisonar", "hollar", "improbar", "majolar", "malcornar", "malsonar", "mancornar",
    "moblar", "mostrar", "percollar", "poblar", "postar", "premostrar", "probar", "recolar", "recontar",
    "recordar", "recostar", "regoldar", "regrosar", "rehollar", "remolar", "remollar", "renovar", "repoblar",
    "reprobar", "rescontrar", "resolgar", "resollar", "resoltar", "resonar", "retostar", "retronar",
    "revolar", "rodar", "sobresolar", "sobrevolar", "socollar", "solar", "soldar", "soltar", "sonar",
    "sonrodar", "subsolar", "tonar", "tostar", "trascolar", "trascordar", "trasonar", "trasvolar", "tronar",
    "unisonar", "volar",
};
// The tests pin 141 entries and count sarmentar twice among them, so removing one would break both
// the declared size and that count. pensar resolves to sub-group 45; asentar gives asiento and
// desnegar gives desniegue.
const char* const kListeC[141] = {
    "abeldar", "acerrar", "acertar", "acrentar", "adestrar", "aferrar", "albeldar", "alebrar", "alentar",
    "aliquebrar", "amelar", "amentar", "aneblar", "apacentar", "apernar", "apretar", "arrendar", "ascentar",
    "aserrar", "asestar", "aspaventar", "atentar", "aterrar", "atesar", "atestar", "atravesar", "avalentar",
    "aventar", "beldar", "calentar", "cerrar", "cimentar", "coarrendar", "concertar", "confesar",
    "contramanifestar", "decentar", "dentar", "desacertar", "desaferrar", "desalentar", "desapretar",
    "desarrendar", "desasentar", "desatentar", "desaterrar", "descalentar", "descerrar", "descimentar",
    "desconcertar", "desdentar", "desempedrar", "desencerrar", "desenterrar", "desgobernar", "deshelar",
    "desherbar", "desherrar", "desinvernar", "deslendrar", "desmelar", "desmembrar", "desnegar", "despedrar",
    "despertar", "destentar", "desterrar", "desventar", "dezmar", "dspernar", "emparentar", "empredar",
    "encentar", "encerrar", "encomendar", "encubertar", "endentar", "enhestar", "enmelar", "enmendar",
    "ensangrentar", "ensarmentar", "enterrar", "entesar", "entrecerrar", "entrepernar", "escarmentar",
    "femar", "ferrar", "gobernar", "hacendar", "helar", "herbar", "herrar", "herventar", "incensar",
    "infernar", "inhestar", "invernar", "jamerdar", "manifestar", "melar", "mentar", "merendar", "nevar",
    "patiquebrar", "pensar", "perniquebrar", "quebrar", "reapretar", "reaventar", "recalentar", "recentar",
    "recomendar", "regimentar", "reherrar", "remembrar", "remendar", "repensar", "requebrar", "resembrar",
    "resquebrar", "retemblar", "retentar", "reventar", "rusentar", "salpimentar", "sarmentar", "sarmentar",
    "sembrar", "sementar", "sentar", "serrar", "sobrecalentar", "sobresembrar", "soterrar", "subarrendar",
    "temblar", "tentar", "trasvesar", "ventar",
};
// 44 entries, pinned by the tests; pedir from here resolves to sub-group 44 and gives pido, pides,
// pide, with pedimos and pedís keeping the e.
const char* const kListeD[44] = {
    "acomedir", "anedir", "comedir", "competir", "concebir", "degestir", "derretir", "descomedir", "desdedir",
    "deservir", "desmedir", "despedir", "desvestir", "digestir", "embestir", "envestir", "espedir", "expedir",
    "fenchir", "gemir", "henchir", "hespir", "impedir", "impremir", "infecir", "investir", "medir", "pedir",
    "preconcebir", "prestir", "reexpedir", "rehenchir", "rehendrir", "remedir", "rendir", "repetir", "retir",
    "revestir", "sepelir", "servir", "sobrevestir", "travestir", "vesquir", "vestir",
};
// 63 entries, pinned by the tests; sentir from here resolves to sub-group 62, with sienta in the
// subjunctive singular and sintamos, sintáis in the first and second plural.
const char* const kListeE[63] = {
    "adherir", "advertir", "arrepentir", "asentir", "circunferir", "conferir", "consentir", "controvertir",
    "convertir", "deferir", "desadvertir", "desconsentir", "desconvertir", "desmentir", "diferir", "digerir",
    "disentir", "divertir", "engerir", "enserir", "entregerir", "facerir", "fazferir", "ferir", "fervir",
    "hacerir", "herir", "hervir", "impertir", "inferir", "ingerir", "injerir", "inquerir", "inserir",
    "interferir", "interserir", "intervertir", "invertir", "maherir", "malherir", "manferir", "mentir",
    "pervertir", "pesquerir", "preferir", "presentir", "preterir", "proferir", "reconvertir", "referir",
    "reherir", "rehervir", "repentir", "requerir", "resentir", "revertir", "sentir", "subvenir", "sugerir",
    "suvertir", "transferir", "trasferir", "zaherir",
};
// negar from here resolves to sub-group 54 in the tests; other members such as desnevar also
// appear elsewhere, desnevar in kTroisiemeSingulier and kImpersonnels.
const char* const kListeF[26] = {
    "abnegar", "asosegar", "cegar", "denegar", "derengar", "derrenegar", "desasosegar", "desnevar",
    "desosegar", "desplegar", "estregar", "fregar", "negar", "plegar", "refregar", "regar", "renegar",
    "replegar", "resegar", "restregar", "segar", "sorregar", "sosegar", "transfregar", "trasegar",
    "trasfregar",
};
// actuar from here resolves to sub-group 72; averiguar, not listed, is expected to keep averiguo
// without an accent.
const char* const kListeG[48] = {
    "acensuar", "acentuar", "actuar", "arruar", "atenuar", "atumultuar", "avaluar", "colicuar", "conceptuar",
    "contextuar", "continuar", "desbruar", "desconceptuar", "descontinuar", "deshabituar", "devaluar",
    "desvaluar", "desvirtuar", "discontinuar", "efectuar", "enfatuar", "estatuar", "evaluar", "exceptuar",
    "extenuar", "fluctuar", "ganzuar", "garuar", "gruar", "habituar", "individuar", "infatuar", "insinuar",
    "licuar", "menstruar", "perpetuar", "preceptuar", "promiscuar", "puar", "puntuar", "redituar", "revaluar",
    "ruar", "situar", "tatuar", "tumultuar", "usufructuar", "valuar",
};
// aislar from here is expected to resolve to sub-group 74.
const char* const kListeH[27] = {
    "acairelar", "ahijar", "ahilar", "ahilerar", "ahitar", "airar", "aislar", "amaitinar", "amohinar",
    "atraillar", "desahijar", "desahitar", "desainar", "desairar", "desaislar", "desatraillar", "descafeinar",
    "enzainar", "prohijar", "raspahilar", "rehilar", "reilar", "respahilar", "sainar", "sobrehilar", "taimar",
    "traillar",
};
// aunar from here is expected to resolve to sub-group 75.
const char* const kListeI[18] = {
    "adecuar", "ahuchar", "ahuchear", "ahumar", "ahumear", "aullar", "aunar", "aupar", "baraustar",
    "desahumar", "desbarahustar", "desembaular", "embaular", "maular", "maullar", "parahusar", "parausar",
    "rehusar",
};
// 98 entries, pinned by the tests; enviar from here resolves to sub-group 84 and stresses its i as
// in envío, envías, envía, while enviamos and enviáis stay unaccented.
const char* const kListeJ[98] = {
    "abaliar", "aliar", "amnistiar", "ampliar", "ansiar", "ataviar", "autografiar", "averiar", "aviar",
    "baquiar", "biografiar", "cablegrafiar", "calcografiar", "caligrafiar", "calofriar", "calosfriar",
    "cartografiar", "chirriar", "ciar", "cinematografiar", "comentariar", "confiar", "contrariar",
    "coreografiar", "criar", "cromolitografiar", "cuantiar", "cuchichiar", "dactilografiar", "demasiar",
    "desafiar", "desaliar", "desataviar", "desaviar", "descarriar", "desconfiar", "descriar", "desliar",
    "desvariar", "desviar", "ejecutoriar", "enfriar", "engaliar", "enhastiar", "enlejiar", "enriar",
    "entrecriar", "enviar", "escalofriar", "esgrafiar", "espiar", "espurriar", "esquiar", "estenografiar",
    "expatriar", "expiar", "extasiar", "extraviar", "fiar", "fotografiar", "fotolitografiar", "gloriar",
    "guiar", "hastiar", "inventariar", "ispiar", "istriar", "jadiar", "jipiar", "liar", "litofotografiar",
    "litografiar", "malcriar", "mecanografiar", "miar", "mimeografiar", "ortografiar", "piar", "pipiar",
    "porfiar", "radiografiar", "radioguiar", "radiotelegrafiar", "recriar", "reenviar", "refriar",
    "repatriar", "resfriar", "tataratiar", "telegrafiar", "teleguiar", "tipografiar", "triar", "vaciar",
    "variar", "vigiar", "xerografiar", "zurriar",
};
// vencer from here resolves to sub-group 85; crecer, not listed, resolves to 43 instead.
const char* const kListeK[5] = {
    "convencer", "ejercer", "mecer", "remecer", "vencer",
};
// volcar from here is expected to resolve to sub-group 66.
const char* const kListeL[13] = {
    "aclocar", "clocar", "desaporcar", "desflocar", "destrocar", "emporcar", "enclocar", "enllocar",
    "enrocar", "revolcar", "trastrocar", "trocar", "volcar",
};
// 31 infinitives in -er, most of them ending in -ender, with cerner, heder and perder and the
// -verter group beside them.
const char* const kListeM[31] = {
    "ascender", "atender", "cerner", "coextender", "condecender", "condescender", "contender", "defender",
    "desatender", "descender", "desentender", "distender", "encender", "entender", "extender", "heder",
    "hender", "malentender", "perder", "reverter", "sobreentender", "sobrentender", "sobreverter",
    "subentender", "subtender", "superentender", "tender", "transcender", "trascender", "trasverter",
    "verter",
};
// comenzar from here resolves to sub-group 29; encomenzar, not listed, is still expected as
// encomienzo.
const char* const kListeN[9] = {
    "comenzar", "despezar", "empezar", "enlenzar", "jimenzar", "recomenzar", "simenzar", "trompezar",
    "tropezar",
};
// ver from here resolves to sub-group 69; prever is expected with prevés, prevé in the present and
// prevé (tú) in the imperative.
const char* const kListeO[6] = {
    "antever", "entrever", "prever", "rever", "trasver", "ver",
};
// Each row pairs an infinitive with a second participle; the imprimir row matches the impreso that
// the tests expect as the second participle form after imprimido.
const char* const kSecondsParticipes[10][2] = {
    {"absorber", "absorto"}, {"abstraer", "abstracto"}, {"afligir", "aflicto"}, {"desproveer", "desprovisto"}, {"freir", "frito"}, {"imprimir", "impreso"}, {"proveer", "provisto"}, {"reimprimir", "reimpreso"}, {"sobreimprimir", "sobreimpreso"}, {"sofreir", "sofrito"}};
