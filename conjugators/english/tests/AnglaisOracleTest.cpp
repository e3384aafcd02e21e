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

TEST(AnglaisIdentite, WholeWordNetVocabulary)
{
    ExpectIdentiteWordNet<CConjugueurAnglais>("British English", ANGLAIS_TESTS_DIR "/identity-en_GB-exceptions.txt");
}

}  // namespace
