// The agreement pass's subject helpers over token tables the tests fill:
// the person of a noun phrase, nouns that cannot be a verb's subject, and
// complement prepositions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GramitRulePassSupport.h"
#include "GramitSubjects.h"

namespace {

// A verb whose record ends with enclitic text after its infinitive.
GrpWord GsjEnclitic(const std::string& t, const std::string& infinitive, const std::string& enclitic, int flags5,
                    char mood = 'I')
{
    // Starts from a plain verb record of type 'V' with the given flags and mood; the enclitic
    // cases below differ from the 'no enclitic' case only in what the next two lines add.
    GrpWord w = GrpVerb(t, infinitive, 'V', flags5, 0, mood);
    // Byte 9 becomes 'S' on every record this helper builds; plain GrpVerb records, as in the 'no
    // enclitic' case, keep whatever GrpVerb put there.
    w.attr[9] = 'S';
    // The enclitic goes after the record's current end with its own NUL, so for dallo the record
    // ends dare, NUL, lo, NUL; the 'enclitic l...' cases turn on the first letter of this text.
    w.attr += enclitic + std::string(1, '\0');
    return w;
}

// A pronoun of person digit person.
GrpWord GsjPronoun(const std::string& t, char type, char person)
{
    GrpWord w = GrpPronoun(t, type);
    // Byte 3 holds the person digit; GramitPhrasePerson gives it back unchanged for a pronoun, so
    // noi built with '4' yields '4'.
    w.attr[3] = person;
    return w;
}

}  // namespace

class GramitSubjects : public GrpPassTest {
protected:
    // The words as the tokenizer leaves them, without running the passes.
    void Fill(const std::vector<GrpWord>& words)
    {
        m_current.words = words;
        m_current.compact = false;
        // Points the shared current-sentence pointer at this fixture, so GrpTokenize and the
        // Gramit helpers read these words; it must be set before GrpTokenize runs.
        GrpCurrent() = &m_current;
        // Word indexes in the cases count from 0, and the 'at the start' cases expect word 0 to
        // begin the sentence.
        g_nSentenceStart = 0;
        // Only tokenizing runs, not the rule passes, so each helper sees the flags exactly as the
        // case built them.
        GrpTokenize();
    }
};

// A number flag on the noun decides first: 0x04 with 0x80 gives '6', 0x08 with 0x40 gives '3',
// 0x0C gives 0. With no number, only the word just before the noun counts, so 'i re' gives '6' but
// 'i capi re' gives '3'; otherwise '3'.
TEST_F(GramitSubjects, PhrasePerson)
{
    const struct {
        const char* name;
        std::vector<GrpWord> words;
        int w;
        char person;
    } cases[] = {
        {"a pronoun: its person", {GsjPronoun("noi", 's', '4')}, 0, '4'},
        {"plural noun", {GrpNoun("ragazzi", 0x04 | 0x80)}, 0, '6'},
        {"singular noun", {GrpNoun("casa", 0x08 | 0x40)}, 0, '3'},
        {"number undetermined", {GrpNoun("re", 0x0C)}, 0, 0},
        {"no number, plural article before", {GrpArticle("i", 0x84), GrpNoun("re", 0)}, 1, '6'},
        {"no number, plural adjective before", {GrpAdjective("poveri", 0x84), GrpNoun("re", 0)}, 1, '6'},
        {"no number, an article before two nouns", {GrpArticle("i", 0x84), GrpNoun("capi", 0), GrpNoun("re", 0)}, 2, '3'},
        {"no number, nouns after a plural verb", {GrpVerb("sono", "essere", 'C'), GrpNoun("re", 0)}, 1, '3'},
        {"no number at the start", {GrpNoun("re", 0)}, 0, '3'},
    };
    for (const auto& c : cases) {
        Fill(c.words);
        EXPECT_EQ(GramitPhrasePerson(c.w), c.person) << c.name;
    }
    // A verb in '6' before the noun makes it plural.
    GrpWord verb = GrpVerb("sono", "essere", 'C');
    // With byte 2 set to '6', the same 'sono re' that gave '3' above now gives '6'.
    verb.attr[2] = '6';
    Fill({verb, GrpNoun("re", 0)});
    EXPECT_EQ(GramitPhrasePerson(1), '6');
}

// GramitCanBeSubject(k, v) is expected to give 0 when verb v has an enclitic starting with l
// (flags 129, but not 128 alone, keep that result), or when v has flag 64 and is followed, even
// past an adverb, by an infinitive in mood 'F' with such an enclitic.
TEST_F(GramitSubjects, NounsAVerbsEncliticMakesObjects)
{
    const struct {
        const char* name;
        std::vector<GrpWord> words;
        int k, v, can;
    } cases[] = {
        {"three words away", {GrpNoun("libro", 8), GrpAdverb("non"), GrpAdverb("mai"), GsjEnclitic("dallo", "dare", "lo", 0)}, 0, 3, 1},
        {"no enclitic", {GrpNoun("libro", 8), GrpVerb("cade", "cadere")}, 0, 1, 1},
        {"enclitic l...", {GrpNoun("libro", 8), GsjEnclitic("dallo", "dare", "lo", 0)}, 0, 1, 0},
        {"enclitic not l...", {GrpNoun("libro", 8), GsjEnclitic("dammi", "dare", "mi", 0)}, 0, 1, 1},
        {"flag 128 without 1", {GrpNoun("libro", 8), GsjEnclitic("dallo", "dare", "lo", 128)}, 0, 1, 1},
        {"flag 128 with 1", {GrpNoun("libro", 8), GsjEnclitic("dallo", "dare", "lo", 129)}, 0, 1, 0},
        {"a verb governing an infinitive with l...",
         {GrpNoun("libro", 8), GrpVerb("vuole", "volere", 'V', 64), GsjEnclitic("darlo", "dare", "lo", 0, 'F')}, 0, 1, 0},
        {"past an adverb",
         {GrpNoun("libro", 8), GrpVerb("vuole", "volere", 'V', 64), GrpAdverb("ancora"), GsjEnclitic("darlo", "dare", "lo", 0, 'F')},
         0, 1, 0},
        {"the infinitive not in mood F",
         {GrpNoun("libro", 8), GrpVerb("vuole", "volere", 'V', 64), GsjEnclitic("darlo", "dare", "lo", 0, 'I')}, 0, 1, 1},
        {"no flag 64", {GrpNoun("libro", 8), GrpVerb("vuole", "volere"), GsjEnclitic("darlo", "dare", "lo", 0, 'F')}, 0, 1, 1},
    };
    for (const auto& c : cases) {
        Fill(c.words);
        EXPECT_EQ(GramitCanBeSubject(c.k, c.v), c.can) << c.name;
    }
}

// A plural joined di (dei, delle) after a verb or at the start gives 1; del, other joined forms
// and simple prepositions give 0. Among elided adjectives, only dell', dall', nell' and sull' give
// 0.
TEST_F(GramitSubjects, ComplementPrepositions)
{
    const struct {
        const char* name;
        std::vector<GrpWord> words;
        int w, notPreposition;
    } cases[] = {
        {"not a preposition", {GrpNoun("casa", 0x48)}, 0, 1},
        {"a simple preposition", {GrpVerb("va", "andare"), GrpPreposition("a")}, 1, 0},
        {"after a noun", {GrpNoun("casa", 0x48), GrpJoined("dei", 0x84, "di")}, 1, 0},
        {"after a pronoun", {GrpPronoun("lui", 's'), GrpJoined("dei", 0x84, "di")}, 1, 0},
        {"joined, not di", {GrpVerb("va", "andare"), GrpJoined("ai", 0x84, "a")}, 1, 0},
        {"partitive plural dei", {GrpVerb("mangia", "mangiare"), GrpJoined("dei", 0x84, "di")}, 1, 1},
        {"del, singular", {GrpVerb("mangia", "mangiare"), GrpJoined("del", 0x88, "di")}, 1, 0},
        {"at the start", {GrpJoined("delle", 0x44, "di")}, 0, 1},
        // The elided joined prepositions read as the adjectives dello,
        // dallo, nello, sullo; no other elided adjective.
        {"dell' after a noun", {GrpNoun("chiavi", 0x44), GrpAdjective("dell'", 0x48)}, 1, 0},
        {"dall' after a noun", {GrpNoun("foto", 0x44), GrpAdjective("dall'", 0x88)}, 1, 0},
        {"nell' after a verb", {GrpVerb("va", "andare"), GrpAdjective("nell'", 0x88)}, 1, 0},
        {"sull' at the start", {GrpAdjective("sull'", 0x48)}, 0, 0},
        {"quell', an adjective", {GrpVerb("vedo", "vedere"), GrpAdjective("quell'", 0x88)}, 1, 1},
        {"bell', an adjective", {GrpNoun("libro", 0x88), GrpAdjective("bell'", 0x88)}, 1, 1},
    };
    for (const auto& c : cases) {
        Fill(c.words);
        EXPECT_EQ(GramitIsNotPreposition(c.w), c.notPreposition) << c.name;
    }
}
