// The agreement form generator on a container built here: regular endings,
// ending codes, agent nouns, pronouns, irregular determiners, derived words
// with their suffixes and prefixes, and the words it makes no form of.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GramitAgreement.h"
#include "GramitLookup.h"
#include "GramitMorphology.h"
#include "GramitRuleSupport.h"

namespace {

// Lemma lines written into the container as LESSICO.TXT, each with a part of speech and keyed
// numbers. The cases below reach each lemma through Entry.
const char kGinfLessico[] =
    "casa noun f s pl=1\n"
    "bello adj fs=7 mp=0 fp=1\n"
    "grande adj fs=1 mp=0 fp=0\n"
    "attore noun m s pl=0 fem\n"
    "amica noun f s pl=6 fem\n"
    "esso pron p=3 m s\n"
    "essa pron p=3 f s\n"
    "lui pron p=3 m s\n"
    "costui pron p=3 m s\n"
    "colui pron p=3 m s\n"
    "nessuno adj fs=7 mp=8 fp=8 skip\n"
    "ciascuno adj fs=7 mp=8 fp=8 skip\n"
    "bianco adj fs=7 mp=5 fp=6\n"
    "parlare verb aux=a\n"
    "molto adv\n";

}  // namespace

class GramitInflect : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Steps run in order: the engine is reset, the container is built from the lexicon text, a
        // session is opened, and only then is the container opened.
        GramitResetEngine();
        std::string error;
        ASSERT_TRUE(GrBuildContainer(m_t, {{"LESSICO.TXT", kGinfLessico}}, &error)) << error;
        ASSERT_EQ(GramitOpenSession(&m_session, nullptr, nullptr, nullptr), 0);
        ASSERT_EQ(GramitOpenContainer(m_t.Win("Grammar.lex").c_str()), 0);
    }
    void TearDown() override
    {
        // Cleared before the lexicon is closed. The lexicon is closed only while a container is
        // open, and afterwards nothing may be left allocated.
        g_nLastToken = -1;
        if (g_hContainer) (void)GramitCloseLexicon(m_session);
        GramitResetEngine();
        EXPECT_TRUE(GramitAllReleased()) << "blocks or files left";
    }
    // Word 0 of a one-word sentence: its text, record and lexicon reference.
    void Word(const std::string& text, const std::string& record, LONG reference)
    {
        // A one-word sentence: token 0 points at record 0, and g_nLastToken is 0.
        GrFillTable({{text, record}});
        g_aTokenRecord[0] = 0;
        g_nLastToken = 0;
        g_aWordLexRef[0] = reference;
    }
    static LONG Entry(const char* lemma, int derivation = 0)
    {
        // The derivation sits above the low 16 bits: Entry("bianco", 10) is bianco's lookup value
        // plus 10 * 0x10000 = 655360.
        return GramitLookupWord(lemma) + static_cast<LONG>(derivation) * 0x10000;
    }

    TestFolder m_t;
    WORD m_session = 0;
};

TEST_F(GramitInflect, FormsForATarget)
{
    const std::string adjective = GrRecord({4, 0, 0x88, 0});
    const std::string noun = GrRecord({3, 0, 0x88, 0});
    const std::string feminine = GrRecord({3, 0, 0x48, 0});
    // The target byte picks the form. Bella becomes belli for 0x84 and belle for 0x44, and stays
    // bella for 0x80. Attore becomes attrice, attrici, attori and attore for 0x48, 0x44, 0x84 and
    // 0x88.
    const struct {
        const char* word;
        std::string record;
        LONG reference;
        BYTE target;
        int result;
        const char* form;
    } cases[] = {
        {"bella", GrRecord({4, 0x60, 0x48, 0}), Entry("bello"), 0x84, 1, "belli"},
        {"bella", GrRecord({4, 0x60, 0x48, 0}), Entry("bello"), 0x44, 1, "belle"},
        {"grande", GrRecord({4, 0x20, 0x88, 0}), Entry("grande"), 0x84, 1, "grandi"},
        {"grande", GrRecord({4, 0x20, 0x88, 0}), Entry("grande"), 0x40, 1, "grande"},
        {"bella", GrRecord({4, 0x60, 0x48, 0}), Entry("bello"), 0x80, 1, "bella"},
        {"attore", noun, Entry("attore"), 0x48, 1, "attrice"},
        {"attore", noun, Entry("attore"), 0x44, 1, "attrici"},
        {"attore", noun, Entry("attore"), 0x84, 1, "attori"},
        {"attore", noun, Entry("attore"), 0x88, 1, "attore"},
        {"amica", feminine, Entry("amica"), 0x44, 1, "amiche"},
        {"amica", feminine, Entry("amica"), 0x48, 1, "amica"},
        {"essa", GrRecord({8, 0, 0x48, 0, '3', 'n', 'n'}), Entry("essa"), 0x88, 1, "esso"},
        {"essa", GrRecord({8, 0, 0x48, 0, '3', 'n', 'n'}), Entry("essa"), 0x44, 1, "esse"},
        {"lui", GrRecord({8, 0, 0x88, 0, '3', 'n', 'n'}), Entry("lui"), 0x84, 0, "loro"},
        {"costui", GrRecord({8, 0, 0x88, 0, '3', 'n', 'n'}), Entry("costui"), 0x84, 0, "costoro"},
        {"colui", GrRecord({8, 0, 0x88, 0, '3', 'n', 'n'}), Entry("colui"), 0x84, 0, "coloro"},
        {"lui", GrRecord({8, 0, 0x88, 0, '3', 'n', 'n'}), Entry("lui"), 0x88, 1, "lui"},
        {"nessuno", adjective, Entry("nessuno"), 0x48, 1, "nessuna"},
        {"nessuno", adjective, Entry("nessuno"), 0x88, 1, "nessuno"},
        {"nessuno", adjective, Entry("nessuno"), 0x84, 0, "nessuno"},
        {"ciascuno", adjective, Entry("ciascuno"), 0x48, 1, "ciascuna"},
        {"bianco", adjective, Entry("bianco"), 0x44, 1, "bianche"},
        {"bianchino", adjective, Entry("bianco", 10), 0x88, 1, "bianchino"},
        {"bianchino", adjective, Entry("bianco", 10), 0x44, 1, "bianchine"},
        {"riamica", noun, Entry("amica", 37), 0x44, 1, "riamiche"},
        {"molto", GrRecord({7, 0, 'z'}), Entry("molto"), 0x44, 1, "molto"},
        {"ventenne", GrRecord({4, 0, 0x88, 0}), kGramitAgeWord, 0x84, 1, "ventenni"},
        {"quarantesimo", GrRecord({4, 0, 0x88, 0}), kGramitOrdinalWord, 0x48, 1, "quarantesima"},
        // No form.
        {"xyzzy", noun, kGramitNotFound, 0x84, 0, "xyzzy"},
        {"xyzzy", noun, kGramitSingleLetter, 0x84, 0, "xyzzy"},
        {"parla", GrVerb("parlare"), Entry("parlare"), 0x84, 0, "untouched"},
        {"e", GrRecord({6, 0, 0}), Entry("casa"), 0x84, 0, "e"},
        {"bellissimo", adjective, Entry("bello", 5), 0x84, 0, "bellissimo"},
        {"casa", feminine, 64500, 0x44, 0, "casa"},
        {"xyzzy", noun, 60000, 0x84, 0, "xyzzy"},
        {"xyzzy", adjective, 60000, 0x84, 0, "xyzzy"},
        {"xyzzy", GrRecord({8, 0, 0x88, 0, '3', 'n', 'n'}), 60000, 0x84, 0, "xyzzy"},
        {"casa", GrRecord({3, 0x02, 0x48, 0}), Entry("casa"), 0x44, 0, "casa"},
        {"casa", GrRecord({3, 0, 0x49, 0}), Entry("casa"), 0x44, 0, "casa"},
    };
    // Derived references keep the derived stem: bianchino (derivation 10) becomes bianchine and
    // riamica (37) becomes riamiche, but bellissimo (5) gets no form. The age and ordinal
    // references inflect ventenne and quarantesimo without a lemma, while references 60000 and
    // 64500 make no form.
    for (const auto& c : cases) {
        Word(c.word, c.record, c.reference);
        // Preset so that a case writing nothing, such as the verb parla, still shows "untouched".
        char out[kGramitInflectRoom] = "untouched";
        // A result of 0 does not mean the text is unchanged: lui, costui and colui become loro,
        // costoro and coloro with result 0, while nessuno keeps its text for 0x84.
        EXPECT_EQ(GramitInflectWord(0, c.target, 1, 0, out), c.result) << c.word << " " << int{c.target};
        EXPECT_STREQ(out, c.form) << c.word << " " << int{c.target};
    }
}

TEST_F(GramitInflect, OtherModesAndWordsMakeNoForm)
{
    // Bella, with a lexicon entry, is word 0 for every case.
    Word("bella", GrRecord({4, 0x60, 0x48, 0}), Entry("bello"));
    // Every call returns 0. Mode 6 on word 0 and mode 1 on word 1 cut the text at a '`' that has
    // letters after it, so "ab`cd" becomes "ab". A trailing '`' as in "a`", mode 0 and word -1
    // leave the text as it is.
    const struct {
        short word;
        int mode;
        const char* before;
        const char* after;
    } cases[] = {
        {0, 6, "ab`cd", "ab"}, {0, 6, "bella", "bella"}, {0, 0, "abc", "abc"},
        {1, 1, "ab`cd", "ab"}, {-1, 1, "xy", "xy"},      {0, 6, "a`", "a`"},
    };
    for (const auto& c : cases) {
        char out[kGramitInflectRoom];
        std::strcpy(out, c.before);
        EXPECT_EQ(GramitInflectWord(c.word, 0x84, c.mode, 0, out), 0) << c.word << " " << c.mode;
        EXPECT_STREQ(out, c.after) << c.word << " " << c.mode;
    }
}
