// The engine's built-in string table, in the order the engine keeps it,
// ended by an id with all 32 bits set. Texts are code page 1252 (the
// library is compiled with it); the names of style rules 4 and 15 hold the
// byte 0x88 where an accented letter would stand.
#include <cstring>

#include "GramitServices.h"

namespace {

// One row of the table: a numeric id and its NUL-ended text.
struct GramitString {
    DWORD id;
    const char* text;
};

// The rows are searched by a linear scan, so their order affects only speed, and for a repeated id
// the first row would win. The function words 9000-9067 are 68 texts ended by the row "*", which
// matches kGramitFunctionWords. Rows 601/602 and 603/604 each split one list in two. The second
// row of each pair opens with '|', so appending it to the first continues the list up to the '.'
// that ends it. Rows 605-607 list verb endings, separated by '|' and ended by '.'.
constexpr GramitString kStrings[] = {
    {100, "Relazione"},
    {101, "Generico"},
    {102, "Tecnico"},
    {103, "Commerciale"},
    {104, "Giornalistico"},
    {105, "Pubblicitario"},
    {106, "Personalizzato 1"},
    {107, "Personalizzato 2"},
    {108, "Personalizzato 3"},
    {250, "Aggettivi"},
    {251, "Articoli"},
    {252, "Avverbi"},
    {253, "Genere-Numero"},
    {254, "Concordanza Soggetto-Verbo"},
    {255, "Congiunzioni"},
    {256, "Negazioni"},
    {257, "Elisione-Apostrofo"},
    {258, "Forme verbali scorrette"},
    {259, "Frase incompleta"},
    {260, "Frasi fuse"},
    {261, "Preposizioni"},
    {262, "Pronomi"},
    {263, "Subordinate-Coordinate"},
    {264, "Comparativi-Superlativi"},
    {265, "Tempi dei verbi"},
    {266, "Verbi"},
    {300, "Correzione ortografica"},
    {301, "Puntini di sospensione"},
    {302, "Maiuscole"},
    {303, "Parentesi"},
    {304, "Parole ripetute"},
    {305, "Punteggiatura"},
    {306, "Punto esclamativo"},
    {307, "Punto interrogativo"},
    {308, "Sillabazione"},
    {309, "Stile dei numeri"},
    {310, "Virgolette"},
    {200, "Dialetto"},
    {201, "Espressioni da evitare"},
    {202, "Forme passive"},
    {203, "Frasi lunghe"},
    {204, "Leggibilit\x88"},
    {205, "Un paragrafo, una frase"},
    {206, "Forme lingua parlata"},
    {207, "Parole brutte"},
    {208, "Parole logore"},
    {209, "Parole ridondanti"},
    {210, "Parole straniere"},
    {211, "Paroloni"},
    {212, "Sigle"},
    {213, "Utilizzo persona"},
    {214, "Uso errato"},
    {215, "Variet\x88 nelle frasi"},
    {9000, "niente"},
    {9001, "nulla"},
    {9002, "nessuno"},
    {9003, "non"},
    {9004, "più"},
    {9005, "uno"},
    {9006, "di"},
    {9007, "che"},
    {9008, "quanto"},
    {9009, "meno"},
    {9010, "conto"},
    {9011, "dato"},
    {9012, "visto"},
    {9013, "modo"},
    {9014, "volta"},
    {9015, "qualsiasi"},
    {9016, "quale"},
    {9017, "quali"},
    {9018, "fatto"},
    {9019, "mezzo"},
    {9020, "senza"},
    {9021, "se"},
    {9022, "come"},
    {9023, "dai"},
    {9024, "prima"},
    {9025, "dei"},
    {9026, "stare"},
    {9027, "e"},
    {9028, "o"},
    {9029, "né"},
    {9030, "ed"},
    {9031, "neanche"},
    {9032, "ne"},
    {9033, "cui"},
    {9034, "questo"},
    {9035, "quegli"},
    {9036, "piano"},
    {9037, "sei"},
    {9038, "in"},
    {9039, "infatti"},
    {9040, "una"},
    {9041, "a"},
    {9042, "po'"},
    {9043, "un"},
    {9044, "quello"},
    {9045, "li"},
    {9046, "mai"},
    {9047, "chi"},
    {9048, "fare"},
    {9049, "salvo"},
    {9050, "traverso"},
    {9051, "sé"},
    {9052, "proprio"},
    {9053, "il"},
    {9054, "lo"},
    {9055, "la"},
    {9056, "rasente"},
    {9057, "anche"},
    {9058, "nei"},
    {9059, "ogni"},
    {9060, "certo"},
    {9061, "tutto"},
    {9062, "per"},
    {9063, "pure"},
    {9064, "gli"},
    {9065, "essere"},
    {9066, "avere"},
    {9067, "chiunque"},
    {9068, "*"},
    {430, "di|a|da|in|con|su|per|tra|fra."},
    {431, "il|lo|la|i|gli|le|l'|un|uno|una|un'.."},
    {432, "del|dello|della|dei|degli|delle|dell'|di un|di uno|di una|di un'.."},
    {433, "al|allo|alla|ai|agli|alle|all'|ad un|ad uno|ad una|ad un'.."},
    {434, "dal|dallo|dalla|dai|dagli|dalle|dall'|da un|da uno|da una|da un'.."},
    {435, "nel|nello|nella|nei|negli|nelle|nell'|in un|in uno|in una|in un'.."},
    {436, "con il|con lo|con la|con i|con gli|con le|con l'|con un|con uno|con una|con un'.."},
    {437, "sul|sullo|sulla|sui|sugli|sulle|sull'|su un|su uno|su una|su un'.."},
    {438, "per il|per lo|per la|per i|per gli|per le|per l'|per un|per uno|per una|per un'.."},
    {439, "tra il|tra lo|tra la|tra i|tra gli|tra le|tra l'|tra un|tra uno|tra una|tra un'.."},
    {440, "fra il|fra lo|fra la|fra i|fra gli|fra le|fra l'|fra un|fra uno|fra una|fra un'.."},
    {600, "io|tu|egli|noi|voi|essi|."},
    {601, "sono|sei|è|siamo|siete|sono|ero|eri|era|eravamo|eravate|erano|fui|fosti|fu|fummo|foste|furono|"
          "sarò|sarai|sarà|saremo|sarete|saranno|sia|sia|sia|siamo|siate|siano|fossi|fossi|fosse|fossimo|"
          "foste|fossero|sarei|saresti|sarebbe|saremmo|sareste"},
    {602, "|sarebbero|sii|siate|essere|essere stato|essente|stato|essendo|essendo stato|."},
    {603, "ho|hai|ha|abbiamo|avete|hanno|avevo|avevi|aveva|avevamo|avevate|avevano|ebbi|avesti|ebbe|avemmo|"
          "aveste|ebbero|avrò|avrai|avrà|avremo|avrete|avranno|abbia|abbia|abbia|abbiamo|abbiate|abbiano|"
          "avessi|avessi|avesse|avessimo|aveste|avessero"},
    {604, "|avrei|avresti|avrebbe|avremmo|avreste|avrebbero|abbi|abbiate|avere|avere avuto|avente|avuto|"
          "avendo|avendo avuto|."},
    {605, "o|i|a|iamo|ate|ano|avo|avi|ava|avamo|avate|avano|ai|asti|ò|ammo|aste|arono|erò|erai|erà|eremo|"
          "erete|eranno|i|i|i|iamo|iate|ino|assi|assi|asse|assimo|aste|assero|erei|eresti|erebbe|eremmo|"
          "ereste|erebbero|a|ate|are|ato|ante|ato|ando|ato|."},
    {606, "o|i|e|iamo|ete|ono|evo|evi|eva|evamo|evate|evano|ei|esti|é|emmo|este|erono|erò|erai|erà|eremo|"
          "erete|eranno|a|a|a|iamo|iate|ano|essi|essi|esse|essimo|este|essero|erei|eresti|erebbe|eremmo|"
          "ereste|erebbero|i|ete|ere|ato|ente|uto|endo|uto|."},
    {607, "o|i|e|iamo|ite|ono|ivo|ivi|iva|ivamo|ivate|ivano|ii|isti|ì|immo|iste|irono|irò|irai|irà|iremo|"
          "irete|iranno|a|a|a|iamo|iate|ano|issi|issi|isse|issimo|iste|issero|irei|iresti|irebbe|iremmo|"
          "ireste|irebbero|i|ite|ire|ito|ente|ito|endo|ito|."},
    {2500, "mi"},
    {2501, "ti"},
    {2502, "si"},
    {2503, "ci"},
    {2504, "vi"},
    {2505, "si"},
    {10000, "mio"},
    {10001, "tuo"},
    {10002, "proprio"},
    {10003, "nostro"},
    {10004, "vostro"},
    {10005, "proprio"},
    {10006, "miei"},
    {10007, "tuoi"},
    {10008, "propri"},
    {10009, "nostri"},
    {10010, "vostri"},
    {10011, "propri"},
    {10012, "mia"},
    {10013, "tua"},
    {10014, "propria"},
    {10015, "nostra"},
    {10016, "vostra"},
    {10017, "propria"},
    {10018, "mie"},
    {10019, "tue"},
    {10020, "proprie"},
    {10021, "nostre"},
    {10022, "vostre"},
    {10023, "proprie"},
    {10050, "me"},
    {10051, "te"},
    {10052, "sé"},
    {10053, "noi"},
    {10054, "voi"},
    {10055, "essi"},
    {0xFFFFFFFF, nullptr},
};

}  // namespace

// Finds the text for id by walking the rows up to the terminator; instance is ignored. It returns
// 1 when the id is present and 0 otherwise. With a null out it only reports presence, so a caller
// can test an id without passing a buffer.
int GramitLoadString(void* /*instance*/, DWORD id, char* out)
{
    // The terminator's id ends the scan, so its null text is never read.
    for (const GramitString* s = kStrings; s->id != 0xFFFFFFFF; ++s) {
        if (s->id != id) continue;
        // When the id is present, the result is 1 whether or not a buffer was given.
        if (out) {
            const size_t n = std::strlen(s->text);
            // At most 255 bytes are copied, and a NUL is written at out[kept], so out must hold
            // 256 bytes. For example, a 300-byte text would arrive as its first 255 bytes; a
            // 9-byte text arrives whole, with its NUL at out[9].
            const size_t kept = n < 255 ? n : 255;
            std::memcpy(out, s->text, kept);
            out[kept] = '\0';
        }
        return 1;
    }
    return 0;
}

// Counts the rows before the terminator; the terminator itself is not counted.
int GramitStringCount()
{
    int n = 0;
    while (kStrings[n].id != 0xFFFFFFFF) ++n;
    return n;
}
