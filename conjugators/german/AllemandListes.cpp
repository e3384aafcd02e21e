/*
 * Holds the German conjugator's word lists and the ListeMots type that answers membership
 * questions on them. Each list is a static array of words wrapped in a global ListeMots. The
 * wrapper keeps only a span when it is built; on the first lookup it folds every entry through
 * ConjuMinuscule into a key set, guarded by a once flag. Contient folds the caller's CString the
 * same way into a stack or heap buffer and hands the bytes to ContientCle, while Cle lets a caller
 * build that key itself and probe ContientCle directly. A word may stand in several lists, and
 * each list answers only for itself, while the PaireVerbe tables are exported as spans of pairs
 * rather than as lists.
 */
#include "AllemandListes.h"

#include "ConjuTexte.h"

// Keeps only a view of the caller's array; no entry is copied or folded here, so the array must
// live as long as the list. That holds for every list in this file, since each wraps a static
// array. Folding waits for the first lookup in ContientCle.
ListeMots::ListeMots(std::span<const char* const> mots) : m_mots(mots) {}

// Builds the key for mot with no heap allocation for words of up to 64 bytes, then defers to
// ContientCle. The result is true only when the whole folded word matches an entry, so a word that
// merely begins or ends with a listed entry is not found.
bool ListeMots::Contient(const CString& mot) const
{
    // Stack buffer for the usual case; a key of n bytes uses its first n bytes and needs no
    // terminator, since the view built below carries the length.
    char court[64];
    // Sized only when the word is longer than the stack buffer; otherwise it stays empty and costs
    // no allocation.
    std::string long_;
    // Byte count of the word, which also sizes the key, so key and word line up byte for byte.
    const int n = mot.GetLength();
    // Points at the buffer that will hold the key; it is switched to the heap string only for long
    // words.
    char* cle = court;
    // Strictly greater: a word of exactly 64 bytes still fits court, and one of 65 bytes switches
    // to the heap string. For example, a 70-byte compound resizes long_ to 70 and writes its key
    // there.
    if (n > static_cast<int>(sizeof court)) {
        long_.resize(static_cast<size_t>(n));
        // data() of a non-const string is writable, and long_ lives until the function returns,
        // past the lookup that reads it.
        cle = long_.data();
    }
    // Read only up to n bytes; each call below turns one input byte into one key byte, so the key
    // never outgrows the word.
    const char* texte = mot.c_str();
    // Each byte goes through ConjuMinuscule, the same mapping ContientCle applies to list entries,
    // so both sides of the comparison are folded alike.
    for (int i = 0; i < n; ++i) cle[i] = ConjuMinuscule(texte[i]);
    // The view points into court or long_, both alive until this call returns. An empty word gives
    // an empty view and so looks up an empty key.
    return ContientCle(std::string_view(cle, static_cast<size_t>(n)));
}

// Looks up a key the caller has already folded, as Contient and Cle produce it. An unfolded key
// can miss entries, since every stored key is folded.
bool ListeMots::ContientCle(std::string_view cle) const
{
    // Whichever thread first looks up this list builds the key set. A concurrent caller waits on
    // the once flag until the set is complete, and later calls skip the lambda, so the set is
    // written only here.
    std::call_once(m_construit, [this] {
        // Walks the whole array, but lookups are exact whole-key matches, so the order of entries
        // has no effect on any answer from Contient or ContientCle.
        for (const char* entree : m_mots) {
            // A mutable copy is needed because the array holds string literals, which cannot be
            // folded in place.
            std::string c(entree);
            for (char& ch : c) ch = ConjuMinuscule(ch);
            // An entry repeated in an array, or two entries that fold to the same bytes, leave a
            // single key, so a duplicate changes no answer.
            m_cles.insert(std::move(c));
        }
    });
    // Looks up the view itself, with no std::string built for the probe.
    return m_cles.find(cle) != m_cles.end();
}

// Writes into *cle the same folded key that Contient builds. This serves a caller that wants to
// keep the key, reuse one string across many words, or probe ContientCle with slices of it. cle
// must not be null.
void ListeMots::Cle(const CString& mot, std::string* cle)
{
    // The text is read only as far as the word's byte count, which is the length the key takes.
    const char* texte = mot.c_str();
    // Resizing rather than appending drops whatever the string held before, and reuses its
    // capacity when the new key is not longer.
    cle->resize(static_cast<size_t>(mot.GetLength()));
    // One output byte per input byte, bounded by the new size, which equals the word's byte count.
    for (size_t i = 0; i < cle->size(); ++i) (*cle)[i] = ConjuMinuscule(texte[i]);
}

namespace {

// Separable first parts of verbs: particles, and also adjectives, adverbs and nouns that stand
// before a verb (kennen, spazieren, kopf). Several entries begin with shorter entries of the same
// list (aneinander and an, darüber and dar). Since lookups match whole keys, a caller splitting a
// verb has to choose which length to try.
const char* const kParticulesSeparablesMots[] = {
    "ab", "aneinander", "anheim", "an", "aufeinander", "auf", "auseinander", "aus", "bau",
    "beieinander", "beisammen", "bei", "bekannt", "bereit", "berg", "besser", "bestehen", "bevor",
    "bewuß", "blau", "bloß", "brach", "breit", "dabei", "dafür", "dagegen", "daher", "dahinter",
    "dahin", "daneben", "danieder", "daran", "dardarüber", "darein", "darüber", "darum", "darunter",
    "dar", "davon", "davor", "dazu", "dazwischen", "da", "dicht", "dran", "drauflos", "drauf",
    "drein", "drin", "dünn", "durcheinander", "durch", "einher", "ein", "eis", "empor", "entgegen",
    "entlang", "entzwei", "fallen", "fehl", "fern", "fertig", "fest", "flöten", "flott", "flüssig",
    "fort", "frei", "fremd", "gefangen", "gegeneinander", "gegenüber", "gegen", "geheim", "gehen",
    "gerade", "gering", "gesund", "gewähren", "gewähr", "glatt", "gleich", "groß", "gut", "haften",
    "halt", "hängen", "haus", "heilig", "heim", "heiß", "hell", "herab", "heran", "herauf",
    "heraus", "herbei", "herein", "herüber", "herum", "herunter", "hervor", "her", "hierher",
    "hierhin", "hier", "hinab", "hinauf", "hinaus", "hindurch", "hinein", "hintenüber",
    "hintereinander", "hinterher", "hinter", "hinüber", "hin-undher", "hinunter", "hinweg", "hinzu",
    "hin", "hoch", "ineinander", "inne", "instand", "irre", "kahl", "kalt", "kaputt", "kehrt",
    "kennen", "klar", "kleben", "klein", "knapp", "kopf", "krank", "krumm", "kund", "kunst", "kurz",
    "lahm", "lang", "laufen", "leer", "leicht", "leid", "lieben", "lieb", "liegenlassen", "liegen",
    "lob", "locker", "los", "mal", "maschine", "maß", "mit", "nach", "nahe", "näher",
    "nebeneinander", "nebenher", "neben", "nieder", "not", "offen", "pleite", "preis", "probe",
    "rad", "ran", "raus", "rein", "richtig", "rot", "rüber", "rücken", "rückwärts", "ruhen", "rum",
    "rund", "runter", "satt", "sauber", "sausen", "scharf", "schätzen", "schief", "schießen",
    "schi", "schlapp", "schlecht", "schön", "schutz", "schwarzweiß", "schwarz", "schwer", "segel",
    "seil", "sein", "selig", "sicher", "sitzen", "sonnen", "spazieren", "spitz", "stand", "statt",
    "staub", "stecken", "stehen", "steif", "stiften", "still", "stramm", "teil", "tief", "tot",
    "trocken", "übereinander", "überein", "überhand", "über", "übrig", "umher", "um",
    "untereinander", "unter", "voll", "vol", "voran", "voraus", "vorbei", "vorher", "vorüber",
    "vorwärts", "vor", "wach", "wahr", "weg", "weh", "weich", "weis", "weiter", "weit", "wett",
    "wider", "wiederauf", "wiedergut", "wiederher", "wieder", "willkommen", "wohl", "wund",
    "zueinander", "zufrieden", "zugrunde", "zunichte", "zurecht", "zurück", "zusammen", "zustande",
    "zutage", "zuvor", "zuwider", "zu",
};

// Verbs that begin with the letters of an entry in kParticulesSeparables yet are listed here as
// whole words (bauen and bau, halten and halt, überarbeiten and über, umarmen and um). Some of
// them, such as durchleuchten, durchwühlen, überholen, umlaufen and unterschlagen, also stand in
// kVerbesDeuxLectures.
const char* const kVerbesNonSeparesMots[] = {
    "analysieren", "anästhesieren", "angeln", "animieren", "ankern", "annektieren", "annoncieren",
    "annullieren", "antworten", "auskultieren", "bauen", "baumeln", "bauschen", "beichten",
    "beinhalten", "beirren", "beißen", "beizen", "bereiten", "bergen", "bessern", "bevorzugen",
    "brachen", "dampfen", "danken", "darben", "datieren", "dauern", "dringen", "durchforschen",
    "durchforsten", "durchfurchen", "durchkreuzen", "durchleben", "durchleuchten", "durchlöchern",
    "durchnässen", "durchpflügen", "durchqueren", "durchschreiten", "durchsuchen", "durchtränken",
    "durchwachen", "durchwärmen", "durchweben", "durchwirken", "durchwühlen", "durchzucken",
    "einen", "einigen", "entzweien", "fehlen", "feilen", "feilschen", "fertigen", "festigen",
    "gesunden", "gewährleisten", "gleichen", "halten", "hängen", "hausen", "hausieren", "helligen",
    "heißen", "herbergen", "herrschen", "herzen", "hindern", "hinken", "hinterbringen",
    "hintergehen", "hinterlassen", "hinterlegen", "hintermauern", "hintertreiben", "hinterziehen",
    "irren", "kranken", "langen", "langweilen", "leeren", "leiden", "liebäugeln", "loben",
    "lockern", "losen", "malen", "maßregeln", "nachtwandeln", "nahen", "nähern", "notieren",
    "notlanden", "notzüchtigen", "offenbaren", "preeisen", "proben", "querulieren", "radebrechen",
    "radeln", "radieren", "radikalisieren", "randalieren", "rangeln", "rangieren", "ranken",
    "rauschen", "reinigen", "rotieren", "rummeln", "rumoren", "rummeln", "rumoren", "rumpeln",
    "satteln", "schieben", "schicken", "schiffen", "schiften", "schikanieren", "schildern",
    "schillern", "schimmeln", "schimmern", "schimpfen", "schinden", "schirmen", "schirren",
    "schönen", "segeln", "sichern", "sonnenbaden", "spitzeln", "spitzen", "stauben", "stillen",
    "teilen", "überanstrengen", "überantworten", "überarbeiten", "überbacken", "überbieten",
    "überblicken", "überbringen", "überbrücken", "überdachen", "überdauern", "überdecken",
    "überdenken", "überdrehen", "übereilen", "überfallen", "überfangen", "überfliegen",
    "überflügeln", "überfluten", "überfordern", "überfrachten", "überfragen", "überfremden",
    "überfüllen", "überfüttern", "übergeben", "überglassen", "überhasten", "überhäufen",
    "überheben", "überheizen", "überhitzen", "überhöhen", "überholen", "überhören", "überkleben",
    "überklettern", "überkreuzen", "überladen", "überlagern", "überlappen", "überlassen",
    "überlasten", "überleben", "überlegen", "überlesen", "überliefern", "überlisten", "übermalen",
    "übermannen", "übermitteln", "übernachten", "übernehmen", "überprüfen", "überqueren",
    "überraschen", "überreden", "überreichen", "überreizen", "überrennen", "überrollen",
    "überrumpeln", "überschatten", "überschätzen", "überschlagen", "überschneiden", "überschreiben",
    "überschreien", "überschreiten", "überschwemmen", "übersehen", "übersenden", "überspannen",
    "überspielen", "überspitzen", "überspülen", "übersteigern", "übersteuern", "überstimmen",
    "überstreichen", "überstreuen", "überstürzen", "übertönen", "übertragen", "übertreffen",
    "übertreiben", "übertrumpfen", "übervölkern", "überwachen", "überwaschen", "überwältigen",
    "überweisen", "überwiegen", "überwinden", "überwintern", "überwuchern", "überzählen",
    "überzeugen", "umarmen", "umdrängen", "umfangen", "umfassen", "umfliegen", "umfließen",
    "umfloren", "umgeben", "umgittern", "umgrenzen", "umhüllen", "umjubeln", "umkämpfen",
    "umklammern", "umkreisen", "umlagern", "umlaufen", "umrahmen", "umranden", "umranken",
    "umringen", "umschließen", "umschnüren", "umschwärmen", "umschwirren", "umsegeln", "umspannen",
    "umspielen", "umstehen", "umwinden", "umwittern", "umzäunen", "umzingeln", "unterbauen",
    "unterbieten", "unterbinden", "unterbleiben", "unterbrechen", "unterbreiten", "unterdrücken",
    "unterfahren", "unterfangen", "unterführen", "unterhalten", "unterhandeln", "unterhöhlen",
    "unterkellern", "unterlassen", "unterlaufen", "unterliegen", "untermauern", "unternehmen",
    "unterreden", "unterrichten", "untersagen", "unterschätzen", "unterscheiden", "unterschlagen",
    "unterschreiben", "unterstehen", "unterstreichen", "unterstützen", "untersuchen", "unterteilen",
    "untertiteln", "unterwandern", "unterweisen", "unterwerfen", "unterzeichnen", "unterziehen",
    "vollbringen", "vollenden", "vollführen", "vollstrecken", "vollziehen", "wachen", "wachsen",
    "wahren", "wehen", "wehren", "weichen", "weisen", "weissagen", "wetteifern", "wetten",
    "wetterleuchten", "wettern", "wettlaufen", "widerfahren", "widerlegen", "widerraten",
    "widerrufen", "widersetzen", "widersprechen", "widerstehen", "wiiderstreben", "widerstreben",
    "widerstreiten", "wiederholen", "wundern", "zucken", "zuckern", "zupfen",
};

// Verbs that German reads either as separable or as inseparable, with a change of meaning
// (durchbrechen, übersetzen, umfahren, unterstellen). Every entry begins with durch, über, um or
// unter, the four fronts that stand both in kPrefixesInseparables and in kParticulesSeparables.
const char* const kVerbesDeuxLecturesMots[] = {
    "durchbeißen", "durchbluten", "durchbohren", "durchbrechen", "durchdenken", "durchdringen",
    "durcheilen", "durchfahren", "durchfechten", "durchfliegen", "durchfließen", "durchfluten",
    "durchfressen", "durchkämmen", "durchlaufen", "durchleuchten", "durchmessen", "durchrasen",
    "durchreisen", "durchreiten", "durchschauen", "durchschießen", "durchschlafen", "durchschlagen",
    "durchschneiden", "durchschwimmen", "durchsegeln", "durchsetzen", "durchsieben", "durchstechen",
    "durchstöbern", "durchtoßen", "durchstoßen", "durchstreichen", "durchströmen", "durchtanzen",
    "durchwandern", "durchweichen", "durchwühlen", "durchziehen", "überbauen", "überessen",
    "überfahren", "überführen", "übergießen", "überhängen", "überholen", "überkommen", "überlaufen",
    "überragen", "überschütten", "übersetzen", "überspringen", "überstehen", "übersteigen",
    "überströmen", "übertreten", "überwerfen", "umbauen", "umbinden", "umbrechen", "umfahren",
    "umfliegen", "umhängen", "umkleiden", "umlagern", "umlaufen", "umpflanzen", "umreißen",
    "umschiffen", "umschreiben", "umstellen", "umwickeln", "untergraben", "unterlegen",
    "unterschieben", "unterschlagen", "untersetzen", "unterstellen", "unterziehen",
};

// Fronts that stay joined to the verb. durch, um, über and unter also stand in
// kParticulesSeparables, so a hit in one list alone does not settle how a verb with one of those
// fronts splits. miß and miss are both listed, and each spelling folds to its own key.
const char* const kPrefixesInseparablesMots[] = {
    "be", "emp", "ent", "er", "ge", "hinter", "miß", "miss", "ver", "wider", "zer", "durch", "um",
    "über", "unter", "voll",
};

// Verbs whose first letters match an entry of kPrefixesInseparables although those letters belong
// to the stem (beten and be, geben and ge, erben and er, zerren and zer). beichten, beißen,
// beizen, bergen and bessern also stand in kVerbesNonSepares.
const char* const kVerbesFauxPrefixesMots[] = {
    "beben", "bechern", "beichten", "beißen", "beizen", "bellen", "bergen", "bersten", "bessern",
    "beten", "betteln", "betten", "beugen", "erben", "erden", "ernten", "geben", "gehen", "geizen",
    "gellen", "gelten", "gerben", "mißverstehen", "missverstehen", "zerren",
};

// Verbs of motion and change of state that German conjugates with sein in the perfect (gehen,
// kommen, bleiben, verschwinden, and sein itself). A verb may stand in more than one auxiliary
// list: driften is here and in kVerbesEtre2.
const char* const kVerbesEtre1Mots[] = {
    "abenteuern", "altern", "arten", "avancieren", "begegnen", "bersten", "bleiben", "brausen",
    "bröckeln", "brummeln", "degenerieren", "desertieren", "driften", "eilen", "emigrieren",
    "entarten", "entbrennen", "entfahren", "entfallen", "entfliegen", "entgehen", "entgleisen",
    "entgleiten", "entkommen", "entlaufen", "entrinnen", "entschüpfen", "entschlüpfen",
    "entsprießen", "entspringen", "entstammen", "entstehen", "entsteigen", "entströmen",
    "entwachsen", "entweichen", "entwischen", "erblassen", "erbleichen", "erblinden", "erfolgen",
    "erfrieren", "ergrauen", "erkalten", "erklingen", "erlahmen", "erliegen", "erlöschen",
    "ermatten", "ersaufen", "erschallen", "erscheinen", "erschlaffen", "erstarren", "ertönen",
    "erstrahlen", "ertrinken", "explodieren", "fallen", "faulen", "fließen", "flitzen", "fluten",
    "folgen", "galoppieren", "gedeihen", "gefrieren", "gehen", "gelangen", "gelingen", "geraten",
    "gerinnen", "geschehen", "gesunden", "glitschen", "glücken", "gondeln", "hasten", "hopsen",
    "hüpfen", "huschen", "immigrieren", "joggen", "kentern", "klettern", "kollidieren", "kommen",
    "kreiseln", "krepieren", "kriechen", "kursieren", "kurven", "kutschieren", "latschen", "laufen",
    "marschieren", "mißglücken", "missglücken", "mißlingen", "misslingen", "mißraten", "missraten",
    "nahen", "notlanden", "paddeln", "pilgern", "platzen", "purzeln", "radeln", "reisen", "rennen",
    "rinnen", "robben", "rodeln", "rollern", "rutschen", "sacken", "scheitern", "schiffen",
    "schlendern", "schlüpfen", "schlurfen", "schreiten", "schrumpfen", "schwenken", "schwinden",
    "sein", "sickern", "sinken", "spazieren", "sprießen", "springen", "sprinten", "staksen",
    "steigen", "stelzen", "stieben", "stiefeln", "stolpern", "stolzieren", "stranden", "straucheln",
    "streunen", "strömen", "stromern", "tauen", "taumeln", "tippeln", "torkeln", "traben",
    "trampen", "trappeln", "trappen", "trippeln", "trotteln", "trotten", "trudeln", "türmen",
    "unterbleiben", "unterliegen", "veralten", "verarmen", "verblassen", "verbleiben",
    "verbleichen", "verblühen", "verbluten", "verdorren", "verdunsten", "verdursten", "vereinsamen",
    "vereisen", "vereitern", "verenden", "verfallen", "verfaulen", "verfilzen", "vergilben",
    "verglimmen", "verglühen", "verhallen", "verhungern", "verjähren", "verkalken", "verklingen",
    "verkommen", "verkrüppeln", "verkümmern", "verlöschen", "vermodern", "vernarben",
    "verlorengehen", "verquellen", "verrecken", "verregnen", "verreisen", "verrinnen", "verrosten",
    "verrotten", "verrußen", "verrutschen", "verschimmeln", "verschneien", "verschwimmen",
    "verschwinden", "versickern", "versiegen", "versteinern", "verstummen", "versumpfen",
    "vertrocknen", "verunglücken", "verwahrlosen", "verwaisen", "verwelken", "verwesen",
    "verwildern", "verwittern", "verwurzeln", "verzagen", "waten", "watscheln", "welken",
    "widerfahren", "zerbersten", "zerfallen", "zerfasern", "zerfließen", "zergehen", "zerplatzen",
    "zerspringen",
};

// Verbs that German uses with sein or with haben depending on the sentence (fahren, fliegen,
// reiten, schwimmen). bummeln and segeln also stand in kVerbesDeuxAuxiliaires. dringen is written
// twice, which the key set reduces to one key.
const char* const kVerbesEtre2Mots[] = {
    "bleichen", "bummeln", "driften", "dringen", "dringen", "entfliehen", "erblühen", "ergehen",
    "erkranken", "ermüden", "erröten", "erschrecken", "erstehen", "ersticken", "erwachen",
    "erwachsen", "fahren", "flattern", "fliegen", "fliehen", "flüchten", "gaukeln", "genesen",
    "gleiten", "holpern", "kippen", "klimmen", "krabbeln", "kugeln", "kullern", "landen",
    "passieren", "patschen", "pendeln", "perlen", "quellen", "rasen", "reiten", "rollen", "rosten",
    "schleichen", "schmelzen", "schnellen", "schweifen", "schwellen", "schwimmen", "segeln",
    "sprudeln", "starten", "sterben", "strolchen", "stürmen", "stürzen", "tappen", "tauchen",
    "treten", "trocknen", "tröpfeln", "tropfen", "unterlaufen", "verblöden", "verbrennen",
    "verdampfen", "verderben", "verfahren", "vergammeln", "vergehen", "verkleben", "verlaufen",
    "verlottern", "veröden", "verrauchen", "versinken", "verwachsen", "verzweifeln", "wachsen",
    "wandern", "weichen", "werden", "wirbeln", "wuchern", "zerbrechen", "zerbröckeln",
    "zerschellen", "zersplittern",
};

// Separable compounds listed whole, with sein (abfahren, ankommen, aufstehen, zurückbleiben).
// durchdringen, durchfahren, überfahren, überlaufen, umlaufen and übertreten also stand in
// kVerbesDeuxLectures, where they have a second, inseparable reading.
const char* const kVerbesEtreSepares1Mots[] = {
    "abarten", "abblättern", "abbleiben", "abblitzen", "abblühen", "abbröckeln", "abdonnern",
    "abdriften", "abebben", "abfahren", "abflauen", "abfliegen", "abfließen", "abfrieren",
    "abgehen", "abgrätschen", "abheilen", "abirren", "abklingen", "ablaufen", "abmarschieren",
    "abperlen", "abplatzen", "abprallen", "abrauschen", "abreisen", "abreiten", "abrinnen",
    "abrutschen", "absacken", "absaufen", "absausen", "abschwellen", "abschwenken", "abschwimmen",
    "abschwirren", "absein", "absinken", "absteigen", "absterben", "abströmen", "abstürzen",
    "abtauchen", "abtraben", "abtreiben", "abtropfen", "abwandern", "abwärtsgehen", "anbrausen",
    "anbrechen", "anbrennen", "aneinandergeraten", "aneinanderprallen", "aneinanderrücken",
    "aneinanderstoßen", "aneinanderwachsen", "anfaulen", "anflitzen", "anfrieren", "anheimfallen",
    "anjagen", "ankommen", "anlangen", "anlaufen", "anmarschieren", "anpaddeln", "anprallen",
    "anradeln", "anrasen", "anrasseln", "anrattern", "anrauschen", "anreisen", "anreiten",
    "anrennen", "anrollen", "anrosten", "anrudern", "ansausen", "anschleichen", "anschwellen",
    "anschwirren", "ansein", "ansteigen", "anströmen", "anstürmen", "anstürzen", "antanzen",
    "antraben", "anwachsen", "anwackel", "anwackeln", "anwetzen", "anzotteln", "aufbleiben",
    "aufblühen", "aufbrausen", "aufbrodeln", "aufdämmern", "aufdröhnen", "aufeinanderfolgen",
    "aufeinanderprallen", "aufeinanderschlagen", "aufeinanderstoßen", "auferstehen", "auffahren",
    "auffallen", "aufflackern", "aufflammen", "auffliegen", "aufgehen", "aufglimmen", "aufkeimen",
    "aufklingen", "aufkommen", "aufkrachen", "aufkreuzen", "aufleben", "aufleuchten", "auflodern",
    "aufmarschieren", "aufplatzen", "aufquellen", "aufrauschen", "aufreiten", "aufrücken",
    "aufschießen", "aufschnellen", "aufschwellen", "aufschwimmen", "aufsein", "aufsprießen",
    "aufspringen", "aufstehen", "aufsteigen", "aufstieben", "auftauchen", "auftreten", "aufwachen",
    "aufwachsen", "aufwallen", "aufwärtsgehen", "ausarten", "ausbleiben", "ausbleichen",
    "ausbluten", "ausbrennen", "ausbröckeln", "ausdorren", "auseinanderbrechen",
    "auseinanderfahren", "auseinanderfallen", "auseinanderfliegen", "auseinanderfliehen",
    "auseinanderfließen", "auseinandergehen", "auseinanderkommen", "auseinanderlaufen",
    "auseinanderplatzen", "auseinanderspringen", "auseinanderströmen", "ausfallen", "ausfasern",
    "ausfliegen", "ausfließen", "ausflippen", "ausfransen", "ausgehen", "ausgleiten", "auskeimen",
    "ausklingen", "auslaufen", "ausmarschieren", "ausreifen", "ausreisen", "ausreiten",
    "ausrutschen", "ausscheren", "ausschlüpfen", "ausschweifen", "aussein", "aussterben",
    "auswandern", "ausweichen", "beieinandersein", "beikommen", "beisammenbleiben", "beispringen",
    "beitreten", "bekanntwerden", "bergsteigen", "bestehenbleiben", "dabeibleiben", "dabeisein",
    "dableiben", "daherfliegen", "daherkommen", "dahineilen", "dahinfahren", "dahinfliegen",
    "dahinfließen", "dahingehen", "dahingleiten", "dahinplätschern", "dahinschwinden",
    "dahinsegeln", "danebenfallen", "danebengehen", "danebensein", "darangehen", "darüberfahren",
    "darübersteigen", "darumkommen", "darunterfallen", "daruntergehen", "dasein", "davonbleiben",
    "davonbrausen", "davoneilen", "davonfahren", "davonfliegen", "davongehen", "davonhuschen",
    "davonkommen", "davonlaufen", "davonschleichen", "davonziehen", "dazukommen",
    "dazwischenfahren", "dazwischengeraten", "dazwischenkommen", "dazwischentreten", "dranbleiben",
    "drankommen", "draufgehen", "draufkommen", "drauflosfahren", "drauflosgehen", "durchbrennen",
    "durchdringen", "durcheinandergehen", "durcheinandergeraten", "durcheinanderlaufen",
    "durchfahren", "durchfrieren", "durchgehen", "durchkommen", "durchkriechen", "durchmarschieren",
    "durchrasen", "durchreisen", "durchrennen", "durchrieseln", "durchrinnen", "durchrollen",
    "durchrutschen", "durchsacken", "durchsausen", "durchschwimmen", "durchsegeln", "durchsein",
    "durchsickern", "durchwandern", "durchweichen", "eingehen", "einhergehen", "einkehren",
    "einkommen", "einkrachen", "einlaufen", "einmünden", "einnicken", "einrasten", "einreisen",
    "einrosten", "einschlafen", "einschlummern", "einschnappen", "einschneien", "einschrumpfen",
    "einsteigen", "einstürzen", "eintreffen", "eintrocknen", "einwachsen", "eislaufen",
    "emporkommen", "emporstreben", "entgegeneilen", "entgegenfahren", "entgegengehen",
    "entgegenkommen", "entgegenlaufen", "entgegentreten", "entlangfahren", "entlangkommen",
    "entlanglaufen", "entlangspazieren", "entzweigehen", "fehlgehen", "fehlschlagen", "fehltreten",
    "fernbleiben", "festbleiben", "flötengehen", "fortbleiben", "forteilen", "fortfallen",
    "fortfliegen", "fortgehen", "fortkommen", "fortreisen", "fortreiten", "fortrennen",
    "fortschleichen", "fortschreiten", "fortschwimmen", "freikommen", "fremdgehen",
    "gegeneinanderprallen", "gegeneinanderstoßen", "gegenübertreten", "glattgehen", "gleichbleiben",
    "gleichkommen", "haftenbleiben", "hängenbleiben", "heimfahren", "heimgehen", "heimlaufen",
    "heimreisen", "heimziehen", "herabfließen", "herabsinken", "heranfahren", "herangehen",
    "herankommen", "heranreifen", "herantreten", "heranwachsen", "heraufdringen", "herauffahren",
    "heraufkommen", "heraufsteigen", "herausfahren", "herausfallen", "herausfliegen",
    "herausfließen", "herausgehen", "herauskommen", "herauslaufen", "herausplatzen", "heraussein",
    "herausspringen", "herausstürzen", "heraustreten", "herauswachsen", "herbeieilen",
    "herbeifahren", "herbeikommen", "herbeilaufen", "herbeiströmen", "hereinbrechen",
    "hereinfliegen", "hereinkommen", "hereinschneien", "hereinströmen", "hereinstürzen",
    "hereintreten", "herfallen", "herlaufen", "herübergehen", "herüberkommen", "herüberlaufen",
    "herüberschwimmen", "herüberspringen", "herumhüpfen", "herumirren", "herumlaufen",
    "herumreisen", "herumsein", "herumsolzieren", "herumstolzieren", "herunterfallen",
    "herunterfliegen", "herunterfließen", "herunterklettern", "herunterkommen", "herunterlaufen",
    "heruntersein", "herunterspringen", "hervorbrechen", "hervorwachsen", "hierbleiben",
    "hierherkommen", "hierherlaufen", "hiersein", "hinabfahren", "hinauffliegen", "hinaufgehen",
    "hinaufklettern", "hinaufkommen", "hinauflaufen", "hinaufsein", "hinaufsteigen", "hinausfahren",
    "hinausfallen", "hinausgehen", "hinausgelangen", "hinausschießen", "hinausspringen",
    "hinaussteigen", "hinausströmen", "hinaustreten", "hindurchfließen", "hineinfallen",
    "hineingehen", "hineingeraten", "hineinkriechen", "hineinlaufen", "hineinschlüpfn",
    "hineinschlüpfen", "hineinspringen", "hineinstolpern", "hineinströmen", "hinfallen",
    "hinfliegen", "hingehen", "hingelangen", "hingeraten", "hingleiten", "hinkommen", "hinlaufen",
    "hinüberfallen", "hinüberkippen", "hinüberstürzen", "hinanderfahren", "hinandergehen",
    "hinherfahren", "hinherkommen", "hinherlaufen", "hinherrennen", "ginhersein", "hintreten",
    "hinübergelangen", "hinüberkommen", "hinüberlaufen", "hinüberschwimmen", "hinübersein",
    "hinübersteigen", "hinüberwechseln", "hin-undherfahren", "hin-undherpendeln",
    "hin-undherreisen", "hinunterfallen", "hinunterfließen", "hinuntergehen", "hinunterklettern",
    "hinunterlaufen", "hinuntersein", "hinunterspringen", "hinuntersteigen", "hinuntertauchen",
    "hinwegkommen", "hinwegsein", "hinzukommen", "hinzustoßen", "hochfliegen", "hochgehen",
    "hochklettern", "hochkommen", "hochlaufen", "hochschießen", "hochspringen", "hochsteigen",
    "ineinanderfließen", "ineinanderlaufen", "irregehen", "kaltbleiben", "kaputtgehen", "klargehen",
    "klarkommen", "klebenbleiben", "leerlaufen", "leichtfallen", "liegenbleiben", "losbrechen",
    "losdonnern", "losfahren", "losgehen", "loskommen", "loslaufen", "losplatzen", "losrasen",
    "losrennen", "losschießen", "losstürmen", "loswerden", "nacheilen", "nachfahren", "nachfolgen",
    "nachgehen", "nachgeraten", "nachjagen", "nachklingen", "nachlaufen", "nachreifen",
    "nachreiten", "nachrennen", "nachschleichen", "nachspringen", "nachsteigen", "nachstoßen",
    "nachwachsen", "nahegehen", "nahekommen", "näherkommen", "nähertreten", "nahetreten",
    "nebenherfahren", "nebenhergehen", "nebenherlaufen", "niederfallen", "niedergehen",
    "niederprasseln", "niedersinken", "niedersteigen", "niederstürzen", "offenbleiben",
    "pleitegehen", "quergehen", "querkommen", "radfahren", "rangehen", "rankommen", "rausfliegen",
    "rausgehen", "rauskommen", "reinfallen", "reinkommen", "reinreiten", "rüberkommen",
    "rückwärtsgehen", "rundlaufen", "rundgehen", "runterfallen", "runterfliegen", "runterkommen",
    "runterrutschen", "schiefgehen", "schieflaufen", "schifahren", "schilaufen", "schwarzfahren",
    "schwarzgehen", "schwerfallen", "seilpringen", "sichergehen", "sitzenbleiben", "spazierengehen",
    "stehenbleiben", "stiftengehen", "stillbleiben", "totgehen", "überbleiben", "überfahren",
    "überfließen", "überkippen", "überkochen", "überkommen", "überlaufen", "überquellen",
    "überschäumen", "überschnappen", "überschwappen", "übersiedeln", "übersprudeln", "überströmen",
    "übertreten", "überwallen", "überwechseln", "übrigbleiben", "umfallen", "umfliegen",
    "umherfahren", "umherfliegen", "umhergehen", "umherirren", "umherjagen", "umherlaufen",
    "umherreisen", "umherschleichen", "umhersclendern", "umherschlendern", "umherspringen",
    "umherstreifen", "umherziehen", "umkommen", "umlaufen", "umschlagen", "umschwenken", "umsein",
    "umspringen", "umziehen", "untergehen", "unterkommen", "unterkriechen", "unterschlüpfen",
    "untertauchen", "vollaufen", "vorangehen", "vorankommen", "vorauseilen", "vorausgehen",
    "vorauslaufen", "vorbeieilen", "vorbeifliegen", "vorbeifließen", "vorbeikommen", "vorbeilaufen",
    "vorbeimarschieren", "vordringen", "vorfallen", "vorhergehen", "vorkommen", "vorlaufen",
    "vorüberfallen", "vorüverkippen", "vorreiten", "vorrennen", "vorschreiten", "vorspringen",
    "vorstoßen", "vortreten", "vorüberlaufen", "vorüberziehen", "vorwärtsgehen", "vorwärtskommen",
    "wegbleiben", "wegfahren", "wegfallen", "wegfliegen", "weggehen", "wegkommen", "wegrennen",
    "wegsacken", "wegschwimmen", "wegspringen", "wegtreten", "weiterfahren", "weiterfliegen",
    "weitergehen", "weiterkommen", "weiterlaufen", "weitspringen", "widerauftauchen",
    "wiederkommen", "zubleiben", "zueinanderkommen", "zufallen", "zufrieren", "zurückbleiben",
    "zurückfahren", "zurückfallen", "zurückfliegen", "zurückfließen", "zurücklaufen",
    "zurückprallen", "zurückreisen", "zurückspringen", "zurücktreten", "zurückweichen",
    "zusammenbleiben", "zusammenbrechen", "zusammenfahren", "zusammenfallen", "zusammenfließen",
    "zusammengehen", "zusammenkommen", "zusammenkrachen", "zusammenlaufen", "zusammenprallen",
    "zusammensacken", "zusammenschrumpfen", "zusammenstürzen", "zusammenwachsen", "zusammenzucken",
    "zusein", "zustandekommen", "zutagekommen", "zutagetreten", "zuwachsen", "zuwandern",
    "zusteigen",
};

// A second set of separable compounds with sein, many of which German also uses with haben
// (abfallen, anfahren, aussteigen). herumfahren is written twice. umziehen, anfrieren, anschwellen
// and heimfahren also stand in kVerbesEtreSepares1, so a lookup in either list finds them.
const char* const kVerbesEtreSepares2Mots[] = {
    "abbiegen", "abdampfen", "abfallen", "abfaulen", "abgleiten", "abkommen", "abschmelzen",
    "abschnellen", "abschweifen", "absegeln", "abspringen", "abtreten", "abweichen", "abzweigen",
    "anfahren", "anfliegen", "anfrieren", "anheilen", "anrücken", "ansäuern", "anschwärmen",
    "anschwellen", "antauen", "aufbröckeln", "aufknien", "auflaufen", "aufprallen", "aufschlagen",
    "aufschnappen", "aufsitzen", "aufsplittern", "aufspritzen", "aufziehen", "ausbraten",
    "ausdörren", "auseinanderstreben", "ausfahren", "ausgären", "auskommen", "auspendeln",
    "ausrasten", "ausrollen", "ausrücken", "ausscheiden", "aussteigen", "auswachsen",
    "dahinterziehen", "davonjagen", "durcheilen", "durchfallen", "durchfliegen", "durchfließen",
    "durchfluten", "durchlaufen", "durchreiten", "durchschleichen", "durchschlüpfen",
    "durchströmen", "durchwachsen", "einbrechen", "eindrängen", "eindringen", "einfahren",
    "einfallen", "einfliegen", "einfließen", "einmarschieren", "einpraseln", "einprasseln",
    "einreiten", "einrücken", "einschreiten", "einschwenken", "einsickern", "einsinken",
    "einspringen", "einströmen", "einstürmen", "eintauchen", "eintreten", "einwandern",
    "einwurzeln", "emporsteigen", "fertigkochen", "festfahren", "festkleben", "fortfahren",
    "fortlaufen", "heimfahren", "heimkehren", "heimkommen", "heißlaufen", "heranschleichen",
    "heranziehen", "heraufziehen", "heraufbrechen", "herausrutschen", "hereinfahren",
    "hereinfallen", "hereinschleichen", "herfahren", "hergehen", "herkommen", "herüberfahren",
    "herumfahren", "herumgehen", "herumkommen", "herumreiten", "herumtanzen", "herumziehen",
    "herumfahren", "heruntergehen", "heruntersteigen", "herunterstürzen", "hervorgehen",
    "hervorkommen", "hervorspringen", "hervortreten", "hierherfahren", "hinauffahren",
    "hinauskommen", "hinauslaufen", "hinausrennen", "hinausstürzen", "hinauswachsen",
    "hinausziehen", "hindurchgehen", "hineinfahren", "hineinkommen", "hineinplatzen",
    "hineinschleichen", "hineinstürzen", "hineintreten", "hineinwachsen", "hinfahren",
    "hinüberfahren", "hinübergehen", "hinüberspringen", "hinüberziehen", "hinunterfahren",
    "hinunterrollen", "hinunterstürzen", "hinweggehen", "hinzutreten", "hochfahren", "hochkranken",
    "hochschleichen", "lossteuern", "losstürzen", "losziehen", "mitfahren", "mitfliegen",
    "mitgehen", "mitkommen", "mitlaufen", "mitreisen", "mitsein", "mitziehen", "nachkommen",
    "notwassern", "schelchtgehen", "schlechtgehen", "spazierenfahren", "steckenbleiben",
    "überborden", "übergehen", "überschlagen", "überspringen", "übersteigen", "umgehen",
    "umhertreiben", "umkehren", "umkippen", "umsteigen", "umstürzen", "umziehen", "vollschlagen",
    "vorbeifahren", "vorbeigehen", "vorbeiziehen", "vorfahren", "vorgehen", "vorschießen",
    "vorübergehen", "weglaufen", "wegrollen", "wegrutschen", "wegschleichen", "wiederkehren",
    "zueilen", "zufahren", "zufliegen", "zufließen", "zugehen", "zukommen", "zulaufen",
    "zumarschieren", "zurechtkommen", "zurückgehen", "zurückkehren", "zurückkommen",
    "zurückschrecken", "zusammensein", "zusammenstoßen", "zuvorkommen",
};

// Two verbs whose auxiliary varies; both also stand in kVerbesEtre2.
const char* const kVerbesDeuxAuxiliairesMots[] = {
    "bummeln", "segeln",
};

// Verbs used without a personal subject (dünken, gereichen, durchregnen).
const char* const kVerbesImpersonnelsMots[] = {
    "durchregnen", "dünken", "gereichen",
};

// Weather verbs and other verbs whose usual subject is es (regnen, schneien, donnern). ergehen
// also stands in kVerbesEtre2 and kTroisiemesPersonnesC, and regnen stands in kVerbesClasse7 too.
const char* const kVerbesEsMots[] = {
    "nieseln", "regnen", "schneien", "reuen", "blitzen", "hageln", "gewittern", "donnern",
    "ergehen",
};

// Two verbs kept apart from kVerbesEs; widerfahren also stands in kVerbesEtre1 and
// kVerbesClasse33.
const char* const kVerbesEsEntiersMots[] = {
    "widerfahren", "wehen",
};

// A single verb, tauen, which also stands in kVerbesEtre1.
const char* const kVerbesEsSieMots[] = {
    "tauen",
};

// Four verbs. fließen also stands in kVerbesEtre1 and kTroisiemesPersonnesA, and bedeuten stands
// in kTroisiemesPersonnesA and kVerbesClasse7.
const char* const kVerbesDefectifsMots[] = {
    "sonnenbaden", "stammen", "fließen", "bedeuten",
};

// Verbs that German uses with a dative reflexive pronoun, as in sich etwas ansehen or sich etwas
// merken; überlegen also stands in kVerbesNonSepares.
const char* const kVerbesReflechisDatifMots[] = {
    "anhören", "ansehen", "anschauen", "ausleihen", "besorgen", "beschaffen", "brechen", "denken",
    "erlauben", "holen", "leisten", "merken", "notieren", "überlegen", "überziehen", "verschaffen",
    "vorbehalten", "vorstellen", "wünschen",
};

// Verbs used reciprocally (sich begegnen, sich küssen). begegnen also stands in kVerbesEtre1 and
// kVerbesClasse7, and umarmen stands in kVerbesNonSepares.
const char* const kVerbesReciproquesMots[] = {
    "begegnen", "begrüßen", "kennenlernen", "küssen", "umarmen", "wiedersehen", "zuwinken",
    "kreuzen", "zusammensetzen",
};

// The first of four lists of verbs used mostly in the third person (dauern, jucken, betragen). The
// four lists overlap rather than split the verbs: feststehen is here and in kTroisiemesPersonnesC,
// and lauten is here and in kTroisiemesPersonnesD.
const char* const kTroisiemesPersonnesAMots[] = {
    "bedeuten", "dauern", "enden", "jucken", "lauten", "betragen", "betreffen", "erklingen",
    "feststehen", "fließen", "frieren", "obliegen",
};

// Verbs that German uses reflexively with a thing as subject (sich lohnen, sich ereignen, sich
// abspielen, sich bieten).
const char* const kTroisiemesPersonnesBMots[] = {
    "abspielen", "bieten", "lohnen", "ereignen", "rentieren", "fortsetzen", "überschneiden",
};

// Third-person verbs, many of them separable compounds (stattfinden, beiliegen, zusammenhängen).
// verderben and verlaufen also stand in kVerbesEtre2.
const char* const kTroisiemesPersonnesCMots[] = {
    "ausklingen", "beiliegen", "stattfinden", "feststehen", "ausrollen", "ergehen", "verlaufen",
    "kaputtgehen", "erstrecken", "reifen", "scheinen", "umschlagen", "überkochen", "verderben",
    "verfaulen", "zusammenhängen", "zusammentreffen",
};

// Further third-person verbs. entgehen, erfolgen, gelingen and geschehen also stand in
// kVerbesEtre1, and verdampfen stands in kVerbesEtre2.
const char* const kTroisiemesPersonnesDMots[] = {
    "anbrechen", "andauern", "anhaften", "aufbasieren", "aufklaren", "aufziehen", "ausreichen",
    "belaufen", "bevorstehen", "entgehen", "enthalten", "erfolgen", "ertönen", "gelingen",
    "geschehen", "lauten", "losbrechen", "schmecken", "vorliegen", "ausströmen", "entfallen",
    "fortbestehen", "grünen", "schmerzen", "tosen", "verdampfen", "verdunsten", "verfliegen",
};

// Verbs whose stem ends in d or t, or in m or n after another consonant (arbeiten, baden, atmen,
// ordnen, widmen). These are the stems that take an extra e before endings such as -st and -t (du
// arbeitest, er atmet); most entries follow that pattern.
const char* const kVerbesClasse7Mots[] = {
    "achten", "ächten", "ahnden", "antworten", "arbeiten", "arten", "atmen", "baden", "beachten",
    "beanstanden", "beantworten", "bearbeiten", "bedeuten", "beeiden", "beenden", "befeuchten",
    "befrachten", "befremden", "befreunden", "befrieden", "befristen", "befruchten", "befürchten",
    "befürworten", "begatten", "begegnen", "begleiten", "begründen", "begutachten", "behaupten",
    "behüten", "behünten", "beichten", "beinhalten", "beirren", "bekleiden", "bekunden", "belasten",
    "beleuchten", "belichten", "belüften", "bemitleiden", "beneiden", "benoten", "beobachten",
    "berechnen", "bereden", "bereiten", "berichten", "berlasten", "beschatten", "beschichten",
    "beschriffen", "beschriften", "beschütten", "besolden", "bestatten", "betasten", "beten",
    "betrachten", "betten", "beurkuden", "beurkunden", "bewaffen", "bewaffnen", "bewalden",
    "bewerten", "bewirten", "bewirtschaffen", "bezeichnen", "bilden", "blenden", "bluten",
    "branden", "brunsten", "brüsten", "brüten", "bürsten", "deuten", "dichten", "driften", "duften",
    "dulden", "dunsten", "dünsten", "durchbluten", "durchfluten", "durchforsten", "durchleuchten",
    "dursten", "dürsten", "ebnen", "eignen", "enden", "entarten", "enteignen", "entfalten",
    "entfremden", "entgegnen", "entgiften", "entkleiden", "entkräften", "entlasten", "entlüften",
    "entmachten", "entrechten", "entrichten", "entrosten", "entrüsten", "entwaffnen", "entwalden",
    "entwenden", "entwerten", "entzünden", "erachten", "erarbeiten", "erbeuten", "erblinden",
    "erden", "erdichten", "erdreisten", "erdulden", "ereignen", "ergründen", "erhärten", "erkalten",
    "erkälten", "erkunden", "erleuchten", "erlisten", "ermatten", "ermorden", "ermüden", "ernten",
    "eröffnen", "errechnen", "errichten", "erröten", "erstatten", "erwarten", "erwirtschaften",
    "fahnden", "falten", "fasten", "fetten", "fighten", "flirten", "flöten", "flüchten", "fluten",
    "fristen", "fruchten", "frusten", "fürchten", "gatten", "gebädern", "gebärden", "gedulden",
    "gefährden", "geleiten", "gestalten", "gestatten", "gesunden", "gewährleisten", "gewichten",
    "glätten", "gründen", "gurten", "gürten", "haften", "härten", "hasten", "häuten", "heften",
    "heiraten", "horten", "husten", "hüten", "jäten", "kälten", "kanten", "kennzeichnen", "ketten",
    "kitten", "kleiden", "knechten", "kneten", "knoten", "kosten", "landen", "lasten", "lauten",
    "laüten", "läuten", "leisten", "leiten", "leuchten", "leugnen", "lichten", "liften", "loten",
    "löten", "lüften", "mästen", "melden", "mieten", "mißachten", "missachten", "mißdeuten",
    "missdeuten", "mißleiten", "missleiten", "misten", "morden", "munden", "münden", "neiden",
    "nieten", "nisten", "notlanden", "nuten", "öden", "öffnen", "ordnen", "orten", "pachten",
    "pfänden", "plätten", "prusten", "pusten", "rasten", "rechnen", "reden", "regnen", "retten",
    "richten", "roboten", "roden", "rosten", "rösten", "röten", "rotten", "rückerstatten", "runden",
    "rüsten", "saften", "schaden", "schäften", "schalten", "schänden", "schichten", "schiften",
    "schinden", "schlachten", "schlichten", "schmachten", "schmieden", "schroten", "schuften",
    "schulden", "schütten", "segnen", "sichten", "sieden", "spalten", "spenden", "spotten",
    "sprinten", "sputen", "sparten", "starten", "statten", "stiften", "stranden", "stunden",
    "tasten", "testen", "toasten", "töten", "trachten", "trocken", "trocknen", "trompeten",
    "trösten", "trotten", "tuten", "überantworten", "überarbeiten", "überfluten", "überfrachten",
    "überfrenden", "überfremden", "überhasten", "überlasten", "überlisten", "übernachten",
    "überreden", "überschatten", "überschütten", "umkleiden", "umranden", "unterbreiten",
    "unterreden", "unterrichten", "unterzeichnen", "verabreden", "verabschieden", "verachten",
    "veralten", "veranstalten", "verantworten", "verarbeiten", "verarzten", "verbilden",
    "verblenden", "verblöden", "verbluten", "verbreiten", "verbünden", "verdaten", "verdichten",
    "verdrahten", "verdunsten", "verdursten", "verenden", "verfeinden", "verfrachten", "verfremden",
    "vergeuden", "vergiften", "vergolden", "vergüten", "verhaften", "verhärten", "verheiraten",
    "verhüten", "verkanten", "verketten", "verkleiden", "verknoten", "verkosten", "verkraften",
    "verkünden", "verleiden", "verleiten", "verleugnen", "verleumden", "verlöten", "vermarkten",
    "vermieten", "vermuten", "vernichten", "veröden", "verordnen", "verpachten", "verpesten",
    "verpfänden", "verpflichten", "verrechnen", "verregnen", "verrichten", "verrosten", "verrotten",
    "verschulden", "verschütten", "verschwenden", "verspäten", "verspotten", "vertrocknen",
    "verunstalten", "vervollkommnen", "verwalten", "verwenden", "verwerten", "verwunden",
    "verwüsten", "verzeichnen", "verzichten", "vollenden", "walten", "wappnen", "warten", "waten",
    "weiden", "weihnachten", "weiten", "werten", "wetten", "wetterleuchten", "widmen",
    "wirtschaften", "wuchten", "wüsten", "wüten", "zeichnen", "zelten", "zerrütten", "züchten",
    "zünden",
};

// Verbs whose stem vowel is ei, most of them strong verbs of the bleiben and schreiben pattern.
// Compounds such as beschreiben and unterschreiben are listed whole, since lookups match whole
// keys.
const char* const kVerbesClasse19Mots[] = {
    "befreien", "beleihen", "bergsteigen", "bescheiden", "bescheinen", "beschreiben", "besteigen",
    "betreiben", "beweisen", "bleiben", "entleihen", "entscheiden", "entsteigen", "erscheinen",
    "ersteigen", "erweisen", "gedeihen", "hintertreiben", "leihen", "meiden", "preisen",
    "rechtschreiben", "reiben", "scheiden", "scheinen", "schreiben", "schreien", "schweigen",
    "speien", "steigen", "treiben", "überschreiben", "überschreien", "übersteigen", "übertreiben",
    "überweisen", "umschreiben", "unterbleiben", "unterscheiden", "unterschreiben", "unterweisen",
    "verleihen", "vermeiden", "verschreiben", "verschweigen", "versteigen", "vertreiben",
    "verweisen", "verzeihen", "weisen", "zeihen", "zerreiben",
};

// Verbs whose stem vowel is ie (biegen, fliegen, ziehen, verlieren), with their prefixed compounds
// listed whole.
const char* const kVerbesClasse22Mots[] = {
    "befliegen", "beziehen", "biegen", "bieten", "durchfliegen", "durchziehen", "entfliegen",
    "entfliehen", "entziehen", "erbieten", "erfrieren", "erziehen", "fliegen", "fliehen", "frieren",
    "gebieten", "gefrieren", "hinterziehen", "schieben", "stieben", "überbieten", "überfliegen",
    "überwiegen", "überziehen", "umfliegen", "umziehen", "unterbieten", "unterschieben",
    "unterziehen", "verbiegen", "verbieten", "verfliegen", "verlieren", "verschieben", "verziehen",
    "vollziehen", "wiegen", "ziehen",
};

// Verbs whose stem vowel is a (fahren, graben, laden, schlagen, tragen), with their prefixed
// compounds listed whole.
const char* const kVerbesClasse33Mots[] = {
    "begraben", "beladen", "beschlagen", "betragen", "durchfahren", "durchschlagen", "entfahren",
    "entladen", "erfahren", "erschlagen", "ertragen", "fahren", "graben", "laden", "schlagen",
    "tragen", "überfahren", "überladen", "überschlagen", "übertragen", "umfahren", "unterfahren",
    "untergraben", "unterschlagen", "verfahren", "vergraben", "verladen", "verschlagen",
    "vertragen", "widerfahren", "zerschlagen",
};

}  // namespace

// Each wrapper stands after the array it wraps, since deducing the span needs the array's complete
// type. Building a wrapper only stores that span.
const ListeMots kParticulesSeparables(kParticulesSeparablesMots);
const ListeMots kVerbesNonSepares(kVerbesNonSeparesMots);
const ListeMots kVerbesDeuxLectures(kVerbesDeuxLecturesMots);
const ListeMots kPrefixesInseparables(kPrefixesInseparablesMots);
const ListeMots kVerbesFauxPrefixes(kVerbesFauxPrefixesMots);
// kVerbesEtre1 and kVerbesEtre2 are separate objects, so a verb present in both arrays is found by
// each.
const ListeMots kVerbesEtre1(kVerbesEtre1Mots);
const ListeMots kVerbesEtre2(kVerbesEtre2Mots);
const ListeMots kVerbesEtreSepares1(kVerbesEtreSepares1Mots);
const ListeMots kVerbesEtreSepares2(kVerbesEtreSepares2Mots);
const ListeMots kVerbesDeuxAuxiliaires(kVerbesDeuxAuxiliairesMots);
const ListeMots kVerbesImpersonnels(kVerbesImpersonnelsMots);
const ListeMots kVerbesEs(kVerbesEsMots);
const ListeMots kVerbesEsEntiers(kVerbesEsEntiersMots);
const ListeMots kVerbesEsSie(kVerbesEsSieMots);
const ListeMots kVerbesDefectifs(kVerbesDefectifsMots);
const ListeMots kVerbesReflechisDatif(kVerbesReflechisDatifMots);
const ListeMots kVerbesReciproques(kVerbesReciproquesMots);
const ListeMots kTroisiemesPersonnesA(kTroisiemesPersonnesAMots);
const ListeMots kTroisiemesPersonnesB(kTroisiemesPersonnesBMots);
const ListeMots kTroisiemesPersonnesC(kTroisiemesPersonnesCMots);
const ListeMots kTroisiemesPersonnesD(kTroisiemesPersonnesDMots);
// Every wrapper is const, yet its key set is still built on first use, from inside the const
// lookup methods.
const ListeMots kVerbesClasse7(kVerbesClasse7Mots);
// Further inseparable verbs, mostly with the fronts über, unter, um and hinter. überdachen,
// überbrücken, überlisten, übernachten and unterkellern also stand in kVerbesNonSepares; each
// array answers alone.
const char* const kVerbesNonSeparesAjoutesMots[] = {
    "übersäuern", "überdachen", "überbrücken", "überlisten", "übernachten", "unterkellern", "unterjochen",
    "unterfordern", "unterfüttern", "untermalen", "umgarnen", "umschmeicheln", "ummanteln", "umnebeln",
    "umsorgen", "umwölken", "umsäumen", "umrunden", "hinterfragen",
    "durchschauern", "hinterspritzen", "überblenden", "überdehnen", "übereignen", "überglasen", "überhüpfen",
    "überkrusten", "überpflanzen", "überrunden", "übersättigen", "überschulden", "überstrahlen", "überstrecken",
    "übertakten", "übertölpeln", "übertünchen", "übervorteilen", "überwölben", "überzeichnen", "überzuckern",
    "umfluten", "umspülen", "umwerben", "unterfertigen", "unterkühlen", "bauchpinseln", "überblättern",
    "überdrucken", "überfressen", "überschauen", "überschlafen", "überstellen", "unterschreiten", "untertreiben",
    "überschmieren",
};

// Separable first parts beyond the particle list, looked for before it:
// colloquial particles (raufschieben, drüberfahren), adjectives and
// adverbs of separable compounds (feilbieten, warmhalten, weißwaschen,
// zugutekommen, aufrechterhalten), and two particles together
// (wiedereinstellen, miteinbeziehen, voreinstellen).
const char* const kParticulesAjouteesMots[] = {
    "aufrecht", "drüber", "feil", "mitan", "mitauf", "mitein", "rauf", "vorein", "warm", "weiß", "wiederan",
    "wiederein", "zugute",
    // Adverbs that begin with a particle (abseitsstehen, beiseitelegen,
    // abhandenkommen, umhinkommen, vorwegnehmen), and nouns of separable
    // compounds (inlineskaten: inlinegeskatet; brustschwimmen).
    "abhanden", "abseits", "abwärts", "aufwärts", "beiseite", "umhin", "vorlieb", "vorweg", "zunutze",
    "bruch", "brust", "bungee", "fallschirm", "inline",
    // An adverb that begins with a particle (hintanstellen, zuteilwerden),
    // and nouns that stand as particles (achtgeben: gebe acht, achtgegeben;
    // skifahren, schlittschuhlaufen, zwischenlanden).
    "hintan", "zuteil", "acht", "ski", "schlittschuh", "rollschuh", "zwischen",
};
// Adjectives of separable compounds that the particle list lacks
// (feinschleifen, querlegen, blankputzen, grobhacken, flachdrücken).
const char* const kParticulesAdjectifsMots[] = {
    "blank", "dick", "fein", "fett", "flach", "gar", "grob", "hart", "mies", "platt", "quer", "stark",
};
// Kept as a list apart from kVerbesNonSepares, so a question about unseparated verbs needs a
// lookup in each.
const ListeMots kVerbesNonSeparesAjoutes(kVerbesNonSeparesAjoutesMots);
// A list apart from kParticulesAjoutees, so a hit here marks the front as one of these adjectives
// rather than any other added front.
const ListeMots kParticulesAdjectifs(kParticulesAdjectifsMots);
// Several entries start with a shorter entry of kParticulesSeparables (mitauf and mit, wiederein
// and wieder, abseits and ab). Both lists match a front of their own length, so which front wins
// depends on the order in which the caller tries them.
const ListeMots kParticulesAjoutees(kParticulesAjouteesMots);
// Verbs kept as weak. kreischen also heads an entry in kParticipes2Verbe, which pairs it with
// gekrischen, and hinken stands in kVerbesNonSepares.
const char* const kVerbesFaiblesAjoutesMots[] = {"rechen", "blechen", "hinken", "linken", "freien", "kreischen"};
const ListeMots kVerbesFaiblesAjoutes(kVerbesFaiblesAjoutesMots);
// Verbs whose first syllable is unstressed: no ge in the participle
// (promotet, recycelt, trompetet, posaunt).
const char* const kVerbesSansGeMots[] = {
    "designen", "frohlocken", "kredenzen", "miauen", "performen", "posaunen", "promoten", "recyceln",
    "rumoren", "schmarotzen", "stibitzen", "trompeten",
    // Stressed on their second syllable (Duden; liebkosen and offenbaren
    // with the participle forms without ge in the de_DE dictionary).
    "krakeelen", "liebkosen", "malochen", "offenbaren", "palavern", "salbadern", "scharmützeln", "scharwenzeln",
    "willfahren",
};
// trompeten also stands in kVerbesClasse7, and rumoren and offenbaren stand in kVerbesNonSepares.
const ListeMots kVerbesSansGe(kVerbesSansGeMots);
// Fronts checked in the de_DE dictionary (zwangsversteigern, strafversetzen,
// krankenversichern, rückverfolgen, zweckentfremden, lobpreisen, endlagern,
// doppelklicken, schreibschützen, wertschätzen, uraufführen).
const char* const kFrontsSoudesMots[] = {
    "zwangs", "straf", "kranken", "rück", "zweck", "lob", "end", "doppel", "schreib", "wert", "+ur",
};
// The entry +ur keeps its plus sign as a byte of the key. Folding maps byte to byte, so a two-byte
// key ur cannot match the three-byte entry; only a key that also carries the plus finds it.
const ListeMots kFrontsSoudes(kFrontsSoudesMots);
// Each entry also stands in kParticulesSeparables, or, for abwärts, aufwärts, ski, schlittschuh
// and rollschuh, in kParticulesAjoutees. This list picks out the fronts that denote a direction or
// a means of motion.
const char* const kParticulesDirectionMots[] = {
    "empor", "hinauf", "herauf", "hinab", "herab", "hinunter", "herunter", "hinaus", "heraus", "hinein",
    "herein", "heran", "hervor", "hinüber", "herüber", "hinweg", "davon", "entgegen", "fort", "zurück",
    "voran", "voraus", "vorbei", "vorüber", "umher", "abwärts", "aufwärts", "vorwärts", "rückwärts",
    // and the means of a motion: ist Ski gefahren.
    "ski", "schlittschuh", "rollschuh",
};
// Built from the array above at its first lookup, like every list here.
const ListeMots kParticulesDirection(kParticulesDirectionMots);
// Separated particles that go with the verb left after an adjective or an
// adverb (feineinstellen: "stelle fein ein"); a noun or verb particle there
// is part of the verb (querschießen: "schieße quer", not "schi").
const char* const kParticulesImbriqueesMots[] = {
    "ab", "an", "auf", "aus", "bei", "ein", "fest", "her", "hin", "los", "mit", "nach", "vor", "weg", "zurück",
    "zusammen", "zu",
};
// Every entry also stands in kParticulesSeparables; this list narrows them to the particles
// allowed in the nested position described above.
const ListeMots kParticulesImbriquees(kParticulesImbriqueesMots);
// Separable compounds of a verb that takes sein whose own use is
// transitive, with haben (umrennen: "hat umgerannt").
const char* const kSeparesAvoirMots[] = {
    "einrennen", "einschiffen", "gesundschrumpfen", "umrennen", "umschiffen", "wundlaufen",
};
// einrennen and umrennen are built on rennen, which kVerbesEtre1 lists; umschiffen also stands in
// kVerbesDeuxLectures.
const ListeMots kSeparesAvoir(kSeparesAvoirMots);
// Consonant letter groups that can open a syllable, from single letters up to clusters such as
// schw and tsch. The entries are short, so a caller testing a slice of a word can fold the word
// once with Cle and probe ContientCle with views of the result.
const char* const kAttaquesMots[] = {
    "b",   "bl",  "br",   "c",    "ch",   "chl",  "chr",  "cl",  "cr",  "d",    "dr",   "f",  "fl", "fr",
    "g",   "gl",  "gn",   "gr",   "h",    "j",    "k",    "kl",  "kn",  "kr",   "l",    "m",  "n",  "p",
    "pf",  "pfl", "pfr",  "ph",   "phr",  "pl",   "pr",   "ps",  "q",   "r",    "rh",   "s",  "sc", "sch",
    "schl", "schm", "schn", "schr", "schw", "scr",  "sh",   "sk",  "skr", "sl",   "sm",   "sn", "sp", "sph",
    "spl", "spr", "st",   "str",  "sw",   "t",    "th",   "thr", "tr",  "tsch", "tw",   "v",  "w",  "wr",
    "z",   "zw",
};
const ListeMots kAttaques(kAttaquesMots);
// The simple verbs, and verbs whose prefix stands before no verb
// (erinnern, erobern), that the particles of the de_DE dictionary's verbs
// stand before, with their kin (nachäffen, anöden, einölen, forterben).
const char* const kVerbesVoyelleMots[] = {
    "achten", "ächten", "ächzen", "ackern", "äffen", "ahmen", "ähneln", "ahnden", "ahnen", "altern", "ändern",
    "angeln", "ängstigen", "ankern", "antworten", "arbeiten", "ärgern", "arten", "äschern", "äsen", "atmen",
    "ätzen", "äugen", "äußern", "ebben", "ebnen", "ecken", "eggen", "ehren", "eichen", "eifern", "eignen",
    "eilen", "einen", "eisen", "eitern", "ekeln", "enden", "engen", "entern", "erben", "erden", "erinnern",
    "ernten", "erobern", "essen", "impfen", "irren", "öden", "öffnen", "ölen", "opfern", "ordern", "ordnen",
    "orgeln", "orten", "üben", "ufern", "urteilen",
};
// Every entry begins with a vowel letter. Compounds such as nachäffen or anöden are not in the
// array, so a lookup finds only the simple form.
const ListeMots kVerbesVoyelle(kVerbesVoyelleMots);
// These three wrappers need only their arrays from the anonymous namespace above, so their place
// among the globals has no effect on their contents.
const ListeMots kVerbesClasse19(kVerbesClasse19Mots);
const ListeMots kVerbesClasse22(kVerbesClasse22Mots);
const ListeMots kVerbesClasse33(kVerbesClasse33Mots);

namespace {

// Pairs of an infinitive and a fixed past participle form (sieden and gesotten, weben and gewoben,
// verwenden and verwandt). Some give a weak form (melken and gemelkt, schaffen and geschafft).
const PaireVerbe kParticipes2VerbePaires[] = {
    {"dingen", "gedungen"},
    {"dünken", "gedeucht"},
    {"falten", "gefalten"},
    {"finnen", "gefonnen"},
    {"glimmen", "geglommen"},
    {"heischen", "geheischen"},
    {"kreischen", "gekrischen"},
    {"melken", "gemelkt"},
    {"rächen", "gerochen"},
    {"salzen", "gesalzen"},
    {"schaffen", "geschafft"},
    {"scheren", "geschert"},
    {"schleifen", "geschliffen"},
    {"schleißen", "geschlissen"},
    {"schrecken", "geschrocken"},
    {"schroten", "geschroten"},
    {"schwellen", "geschwellt"},
    {"stieben", "gestiebt"},
    {"verwenden", "verwandt"},
    {"weben", "gewoben"},
    {"winken", "gewunken"},
    {"sieden", "gesotten"},
    {"triefen", "getroffen"},
    {"zeihen", "gezeiht"},
};
// Pairs of a simple verb and a particle. schaffen, scheren, schrecken, winken and schwellen also
// head entries in kParticipes2Verbe, so each such pair singles out one compound (abschaffen,
// ausscheren, abschrecken, zuwinken, anschwellen) of a verb with a fixed participle there. wiegen
// and wenden head no entry there.
const PaireVerbe kParticipes2ExclusPaires[] = {
    {"wiegen", "ab"},
    {"schaffen", "ab"},
    {"scheren", "aus"},
    {"schrecken", "ab"},
    {"wenden", "an"},
    {"winken", "zu"},
    {"schwellen", "an"},
};
// The first member is a complete verb, compounds included, and each has its own line: anwenden and
// aufwenden both give gewendet.
const PaireVerbe kParticipes2EntierPaires[] = {
    {"anwenden", "gewendet"},
    {"aufwenden", "gewendet"},
    {"abwägen", "gewägt"},
    {"überquellen", "quellt"},
    {"senden", "gesendet"},
};
// Two particle pairs whose joined spellings, wiederauf and wiederher, also stand in
// kParticulesSeparables.
const PaireVerbe kPairesParticulesPaires[] = {{"wieder", "auf"}, {"wieder", "her"}};

}  // namespace

// Exported as spans, so callers get each table's length with it. The spans view arrays of static
// storage and stay valid for the whole program.
const std::span<const PaireVerbe> kParticipes2Verbe(kParticipes2VerbePaires);
const std::span<const PaireVerbe> kParticipes2Exclus(kParticipes2ExclusPaires);
const std::span<const PaireVerbe> kParticipes2Entier(kParticipes2EntierPaires);
const std::span<const PaireVerbe> kPairesParticules(kPairesParticulesPaires);
