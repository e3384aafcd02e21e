// The words of the shipped Grammar.lex: every closed-class word of Italian
// (articles, joined prepositions, demonstratives, personal, possessive,
// relative, interrogative and indefinite words, conjunctions, the euphonic
// ad, ed, od, the truncated forms) is known to the checker, with its class;
// so are everyday words that the sources once missed.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "CItalianCorrector.h"
#include "CLexBuilder.h"
#include "GramitTestSupport.h"
#include "TestFolder.h"

namespace {

// Tests that the shipped Grammar.lex gives the Italian checker its closed-class and everyday
// words. DumpShippedLexicon has CLexBuilder write the lexicon out as text and splits it into two
// maps by section header. Known runs one check and fails on the first error with code 0, reporting
// that span. The first test checks that each listed form is known and that its lemma carries the
// expected class in one of those maps. The second checks whole sentences for unknown words only.
// Both reset the engine and set VELMORA_WINDOWS_DIR before Open, so every check runs against a
// freshly opened corrector.
struct LexiconDump {
    std::map<std::string, std::string> entries;  // word -> its LESSICO.TXT line
    std::map<std::string, std::string> small;    // word -> its MINI.TXT code
};

// If Dump fails, the maps come back empty, and the size assertions in the test stop it before any
// word is looked up.
LexiconDump DumpShippedLexicon()
{
    LexiconDump d;
    CLexBuilder reader;
    std::string text;
    if (!reader.Dump(std::string(GRAMIT_TEST_LEXICON_DIR) + "/Grammar.lex", text)) return d;
    std::istringstream in(text);
    std::string line, section;
    while (std::getline(in, line)) {
        if (line.rfind("# ", 0) == 0) {
            // A header line names the section up to its colon: "# lexicon: ..." gives "lexicon". A
            // header without a colon uses the rest of the line.
            section = line.substr(2, line.find(':') == std::string::npos ? std::string::npos : line.find(':') - 2);
            continue;
        }
        // Converting each line to Windows-1252 keeps the keys in the same encoding as the test
        // words, which go through GramitUtf8To1252 too.
        line = GramitUtf8To1252(line);
        // Lexicon lines are keyed by the text before the first space and keep the whole line for
        // the class search. Small-dictionary lines need a tab and keep only the code after it. A
        // repeated key keeps its last line.
        if (section == "lexicon") d.entries[line.substr(0, line.find(' '))] = line;
        else if (section == "small dictionary" && line.find('\t') != std::string::npos)
            d.small[line.substr(0, line.find('\t'))] = line.substr(line.find('\t') + 1);
    }
    return d;
}

// True when the checker finds no unknown word in text.
bool Known(CItalianCorrector& corrector, const std::string& text, std::string& why)
{
    (void)corrector.ClearErrors();
    // A check that does not run counts as unknown, and why says so rather than naming a word.
    if (!corrector.Check(text.c_str(), nullptr, 0)) {
        why = "not checked";
        return false;
    }
    // Only code 0 fails the word, so other complaints about the same text do not. why gets the
    // first such span, cut from text by its start and length.
    for (int i = 0; i < corrector.GetErrorCount(); ++i)
        if (corrector.GetErrorCode(i) == 0) {
            why = text.substr(static_cast<size_t>(corrector.GetErrorStart(i)),
                              static_cast<size_t>(corrector.GetErrorLength(i))) + " unknown";
            return false;
        }
    return true;
}

}  // namespace

// Every word must pass two independent checks: the corrector knows it, and the dump gives its
// lemma the group's class.
TEST(ItalianWords, EveryClosedClassWordIsKnownWithItsClass)
{
    // The reset and the environment setting come before Open, so the corrector opens with them in
    // place.
    GramitResetEngine();
    TestFolder folder;
    GramitEnvSetting windows("VELMORA_WINDOWS_DIR", folder.Linux().c_str());
    CItalianCorrector corrector(GC_LANG_ITA);
    ASSERT_TRUE(corrector.Open()) << "Grammar.lex beside the program";
    const LexiconDump lexicon = DumpShippedLexicon();
    // These bounds catch a dump that failed or came out partial before the per-word loop reports
    // hundreds of misleading failures.
    ASSERT_GT(lexicon.entries.size(), 20000u) << "the shipped Grammar.lex dumps";
    ASSERT_GT(lexicon.small.size(), 150u);

    // Each group: the class its lemma holds (a MINI.TXT code's first letter,
    // or a LESSICO.TXT reading), then words, "form=lemma" where the lemma
    // gives the reading (questa=questo).
    const struct {
        const char* group;
        // A one-letter class is matched as the first letter of the lemma's small-dictionary code.
        // A longer one is matched as a reading word in its lexicon line.
        const char* cls;
        // Items are separated by spaces and are written in UTF-8, so they are converted before any
        // lookup.
        const char* words;
    } groups[] = {
        {"articles", "a", "il lo la i gli le un uno una"},
        {"prepositions", "o", "di a da in con su per tra fra ad"},
        {"joined prepositions", "o",
         "del dello della dei degli delle al allo alla ai agli alle dal dallo dalla dai dagli dalle nel nello "
         "nella nei negli nelle sul sullo sulla sui sugli sulle col coi"},
        {"demonstrative adjectives", "adj",
         "questo questa=questo questi=questo queste=questo quello quella=quello quelli=quello quelle=quello quel quei "
         "quegli codesto codesta=codesto codesti=codesto codeste=codesto stesso stessa=stesso stessi=stesso "
         "stesse=stesso medesimo medesima=medesimo medesimi=medesimo medesime=medesimo tale tali=tale tal"},
        {"demonstrative pronouns", "p", "ciò colui colei coloro costui costei costoro"},
        {"personal pronouns", "p",
         "io tu egli lui lei esso essa noi voi essi esse loro me te sé mi ti si ci vi ne li ce ve glielo gliela "
         "glieli gliele gliene"},
        {"possessives", "adj",
         "mio mia=mio miei=mio mie=mio tuo tua=tuo tuoi=tuo tue=tuo suo sua=suo suoi=suo sue=suo nostro "
         "nostra=nostro nostri=nostro nostre=nostro vostro vostra=vostro vostri=vostro vostre=vostro altrui proprio "
         "propria=proprio propri=proprio proprie=proprio"},
        {"relative and interrogative pronouns", "p", "cui quale quali chi chiunque"},
        {"interrogative adjectives", "adj", "quanto quanta=quanto quanti=quanto quante=quanto"},
        {"indefinite adjectives", "adj",
         "alcuno alcuna=alcuno alcuni=alcuno alcune=alcuno alcun nessuno nessuna=nessuno nessun ciascuno ciascuna "
         "ciascun altro altra=altro altri=altro altre=altro certo certa=certo certi=certo certe=certo taluno "
         "taluna=taluno taluni=taluno talune=taluno molto molta=molto "
         "molti=molto molte=molto poco poca=poco pochi=poco poche=poco tanto tanta=tanto tanti=tanto tante=tanto "
         "troppo troppa=troppo troppi=troppo troppe=troppo ambedue"},
        {"indefinite determiners", "a", "ogni qualche qualsiasi qualunque"},
        // tutto stays the noun it_IT gives: the rules read it before an
        // article (tutta la sera) as no adjective would agree.
        {"tutto", "noun", "tutto tutta=tutto tutti=tutto tutte=tutto"},
        {"indefinite pronouns", "p", "qualcuno qualcuna ognuno ognuna qualcosa"},
        {"indefinite pronouns of the lexicon", "pron", "chicchessia"},
        {"coordinating conjunctions", "c",
         "e ed o od ma però oppure ovvero ossia né quindi perciò tuttavia eppure cioè"},
        {"subordinating conjunctions", "c",
         "che se perché poiché giacché siccome affinché finché benché sebbene mentre quando come qualora purché"},
        {"negative adverbs", "r", "non neanche nemmeno"},
        {"truncated adjectives", "adj", "buon gran san bel quel alcun ciascun nessun tal maggior minor miglior peggior"},
    };
    // rows counts every item in every group, so the final bound notices a group string that lost
    // words.
    int rows = 0;
    for (const auto& g : groups) {
        std::istringstream words(g.words);
        std::string item;
        while (words >> item) {
            ++rows;
            // "questa=questo" gives word questa and lemma questo. "il" has no '=', so it is both
            // word and lemma.
            const size_t eq = item.find('=');
            const std::string word = GramitUtf8To1252(item.substr(0, eq));
            const std::string lemma = eq == std::string::npos ? word : GramitUtf8To1252(item.substr(eq + 1));
            std::string why;
            // The trailing full stop makes the lone word a complete sentence for Check.
            EXPECT_TRUE(Known(corrector, word + ".", why)) << g.group << ": " << item << ": " << why;
            const std::string cls = g.cls;
            // For "il" in the articles group, cls is "a", so the small-dictionary code of "il"
            // must begin with "a".
            if (cls.size() == 1) {
                const auto s = lexicon.small.find(lemma);
                EXPECT_TRUE(s != lexicon.small.end() && s->second.rfind(cls, 0) == 0)
                    << g.group << ": " << item << " is not a small-dictionary word of class " << cls;
            } else {
                // The reading matches when the line holds " adj " or " adj;" or ends in "adj". A
                // lemma with no lexicon entry is reported as "no entry" plus the lemma.
                const auto e = lexicon.entries.find(lemma);
                EXPECT_TRUE(e != lexicon.entries.end() && (e->second.find(" " + cls + " ") != std::string::npos ||
                                                           e->second.find(" " + cls + ";") != std::string::npos ||
                                                           (e->second.size() >= cls.size() &&
                                                            e->second.compare(e->second.size() - cls.size(),
                                                                              cls.size(), cls) == 0)))
                    << g.group << ": " << item << ": "
                    << (e == lexicon.entries.end() ? std::string("no entry ") + lemma : e->second);
            }
        }
    }
    // With all groups intact there are more than 240 items, so a lower count means words were
    // dropped from the lists.
    EXPECT_GT(rows, 240);
}

// Everyday words and the forms the morphology makes of known lemmas, in
// the sentences a reader writes them in.
TEST(ItalianWords, EverydayWordsAndRegularFormsAreKnown)
{
    // This test uses the same setup as the first, so it runs against a freshly opened corrector of
    // its own.
    GramitResetEngine();
    TestFolder folder;
    GramitEnvSetting windows("VELMORA_WINDOWS_DIR", folder.Linux().c_str());
    CItalianCorrector corrector(GC_LANG_ITA);
    ASSERT_TRUE(corrector.Open()) << "Grammar.lex beside the program";
    // These sentences already use single-byte escapes for accented letters, so they go to Check
    // without conversion.
    const char* const sentences[] = {
        "Ho visto quei ragazzi.",
        "Ho visto quegli alberi.",
        "La maggior parte dei ragazzi studia.",
        "Vado ad aprire la porta.",
        "Non ne ho alcun bisogno.",
        "Ciascun ragazzo ha il suo libro.",
        "Ci\xF2 non \xE8 vero.",
        "Colui che parla \xE8 mio fratello.",
        "Rispetto le idee altrui.",
        "Manca una virgola.",
        "La sintassi \xE8 difficile.",
        "Voglio costruire una casa.",
        "Non riesco ad accedere al sito.",
        "Mi piace fotografare i fiori.",
        "Sono canzoni popolari.",
        "Sono verbi regolari.",
        "Sono basi militari.",
        "Normalmente arrivo alle otto.",
        "Solitamente mangio a casa.",
        "Hai risposto esattamente.",
        // Adjectives in -ico, loanwords, nouns beside an adjective's form,
        // an adjective that shares a verb's stem (esplicito, esplicare).
        "Il valore numerico \xE8 nuovo.",
        "I nomi sono in ordine alfabetico.",
        "Il server \xE8 lento.",
        "La password \xE8 lunga.",
        "Ho letto una serie di libri.",
        "Faccio ginnastica.",
        "Il riferimento esplicito \xE8 chiaro.",
        "Il database \xE8 vuoto.",
    };
    // Only unknown words fail here. The message gives the sentence and the first word the checker
    // did not know.
    for (const char* s : sentences) {
        std::string why;
        EXPECT_TRUE(Known(corrector, s, why)) << s << ": " << why;
    }
}
