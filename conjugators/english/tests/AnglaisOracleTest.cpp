// The British tables against outside references: WordNet's verb
// exceptions for every preterite and participle, hunspell's en_GB
// dictionary for every inflected form. What they refuse stands on a
// committed list with its reason.
#include <gtest/gtest.h>

#include "AnglaisTestSupport.h"

namespace {

TEST(AnglaisOracle, PreteritesAndParticiplesAgainstVerbExc)
{
    CConjugueurAnglais langue;
    ExpectRefusesParVerbExcRevises(langue);
}

TEST(AnglaisOracle, EveryFormAgainstHunspell)
{
    ExpectFormesConnuesDeHunspell<CConjugueurAnglais>("en_GB", ANGLAIS_TESTS_DIR "/hunspell-en_GB-exceptions.txt");
}

TEST(AnglaisOracle, WordNetVocabularyAgainstHunspell)
{
    ExpectVocabulaireWordNet<CConjugueurAnglais>("en_GB", ANGLAIS_TESTS_DIR "/vocabulary-en_GB-exceptions.txt",
                                                 "ANGLAIS_VOCABULAIRE_DUMP", 1);
}

TEST(AnglaisOracle, FirstWordsOfClosedCompoundsAgainstHunspell)
{
    ExpectPremiersMotsSurs<CConjugueurAnglais>("en_GB");
}

// Verbs that double by a list, with no rule to tell it (shi-KAR, pit-a-PAT
// written closed): their forms are WordNet's.
TEST(AnglaisOracle, ListedDoublingsAgainstVerbExc)
{
    const auto exc = LitVerbExc();
    for (const char* verbe : {"shikar", "pitapat"}) {
        CConjugueurAnglais langue;
        ASSERT_TRUE(langue.Conjugue(verbe, 0, 0, 0, 2, 2, 0));
        for (const CString& forme : {langue.m_strPreterit, langue.m_strParticipePresent}) {
            bool trouve = false;
            const auto [debut, fin] = exc.equal_range(forme.str());
            for (auto i = debut; i != fin; ++i) trouve = trouve || i->second == verbe;
            EXPECT_TRUE(trouve) << verbe << " " << forme.str() << " is not in verb.exc";
        }
    }
}

TEST(AnglaisIdentite, WholeWordNetVocabulary)
{
    ExpectIdentiteWordNet<CConjugueurAnglais>("British English", ANGLAIS_TESTS_DIR "/identity-en_GB-exceptions.txt");
}

}  // namespace
