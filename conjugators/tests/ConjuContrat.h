// What every conjugator library answers through its exports, for the tests
// of each language: ExpectConjuContrat(path, code, verbe, nonVerbe) loads the
// library and checks its version and code, its lists, a conjugation of
// verbe in every mode and tense (each person with a form, each form with an
// element, types 0 to 10; with options 9 only type 0), and the refusals:
// positions outside the lists and nonVerbe (not conjugable) give false, an
// empty result and, with option 8, no message. A language that conjugates
// every word passes a null nonVerbe.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "CConjuBibliotheque.h"
#include "NotifierLog.h"

inline void ExpectConjuContrat(const char* path, const char* code, const char* verbe, const char* nonVerbe)
{
    SCOPED_TRACE(std::string(path) + " " + code);
    NotifierLog log;
    CConjuBibliotheque b;
    CString why;
    ASSERT_TRUE(b.Charge(path, code, &why)) << why.str();
    EXPECT_EQ(b.GetVersionNumber(), 1000);
    EXPECT_EQ(b.GetLangue(), code);

    CStringArray modes;
    modes.Add("left over");
    b.EnumereModes(&modes);
    const int nombreModes = static_cast<int>(modes.GetSize());
    ASSERT_GT(nombreModes, 0);
    b.EnumereModes(&modes);
    EXPECT_EQ(modes.GetSize(), nombreModes);
    CStringArray temps;
    b.EnumereTemps(nombreModes, &temps);
    EXPECT_EQ(temps.GetSize(), 0);
    b.EnumereTemps(-1, &temps);
    EXPECT_EQ(temps.GetSize(), 0);

    for (int m = 0; m < nombreModes; ++m) {
        temps.Add("left over");
        b.EnumereTemps(m, &temps);
        const int nombreTemps = static_cast<int>(temps.GetSize());
        EXPECT_GT(nombreTemps, 0) << modes[m].str();
        for (int t = 0; t < nombreTemps; ++t) {
            SCOPED_TRACE(modes[m].str() + " " + temps[t].str());
            ASSERT_TRUE(b.Conjugue(verbe, 0, m, t, 2, 2, 0));
            EXPECT_GT(b.NombrePersonnes(), 0);
            for (int p = 0; p < b.NombrePersonnes(); ++p) {
                EXPECT_GT(b.NombreFormes(p), 0) << "person " << p;
                for (int f = 0; f < b.NombreFormes(p); ++f) {
                    EXPECT_GT(b.NombreElements(p, f), 0) << "person " << p << " form " << f;
                    for (int e = 0; e < b.NombreElements(p, f); ++e) {
                        const int type = b.AccesElementType(p, f, e);
                        EXPECT_TRUE(type >= 0 && type <= 10) << type;
                    }
                }
            }
            ASSERT_TRUE(b.Conjugue(verbe, 0, m, t, 2, 2, 9));
            for (int p = 0; p < b.NombrePersonnes(); ++p)
                for (int f = 0; f < b.NombreFormes(p); ++f)
                    for (int e = 0; e < b.NombreElements(p, f); ++e) EXPECT_EQ(b.AccesElementType(p, f, e), 0);
        }
        EXPECT_FALSE(b.Conjugue(verbe, 0, m, nombreTemps, 2, 2, 0));
        EXPECT_EQ(b.NombrePersonnes(), 0);
        EXPECT_FALSE(b.Conjugue(verbe, 0, m, -1, 2, 2, 0));
        EXPECT_EQ(b.NombrePersonnes(), 0);
    }
    EXPECT_FALSE(b.Conjugue(verbe, 0, nombreModes, 0, 2, 2, 0));
    EXPECT_EQ(b.NombrePersonnes(), 0);
    EXPECT_EQ(b.AccesElementChaine(0, 0, 0), "");
    EXPECT_EQ(b.AccesElementType(0, 0, 0), -1);
    EXPECT_FALSE(b.AccesElementEspaceApres(0, 0, 0));
    EXPECT_TRUE(log.texts.empty());

    ASSERT_TRUE(b.Conjugue(verbe, 0, 0, 0, 2, 2, 0));
    if (nonVerbe) {
        EXPECT_FALSE(b.Conjugable(nonVerbe));
        EXPECT_FALSE(b.Conjugue(nonVerbe, 0, 0, 0, 2, 2, 8));
        EXPECT_EQ(b.NombrePersonnes(), 0);
    }
    EXPECT_TRUE(log.texts.empty());
}
