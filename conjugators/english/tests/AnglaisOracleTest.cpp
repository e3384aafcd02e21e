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
    const auto refuses = RefusesParVerbExc(langue);
    const auto liste = LitListeRaisonnee(ANGLAIS_TESTS_DIR "/verb-exc-exceptions.txt", 2);
    for (const std::string& r : refuses) EXPECT_EQ(liste.count(r), 1u) << r << ": refused by verb.exc, not reviewed";
    for (const auto& [r, raison] : liste) EXPECT_EQ(refuses.count(r), 1u) << r << ": listed but not refused";
}

TEST(AnglaisOracle, EveryFormAgainstHunspell)
{
    ExpectFormesConnuesDeHunspell<CConjugueurAnglais>("en_GB", ANGLAIS_TESTS_DIR "/hunspell-en_GB-exceptions.txt");
}

}  // namespace
