/*
 * Calls EnumereFormesFlechies on a test conjugator that already holds a conjugation of "parler"
 * plus one extra information line, and checks what it adds to a caller's list. Each inflected form
 * is added once, with no "...". Entries already in the list stay, a form that matches one of them
 * regardless of case is not added, and a second call adds nothing. An unconjugable or empty verb
 * adds nothing. The call must leave the object's result, information count and verb as they were,
 * and must accept a null list.
 */
#include <gtest/gtest.h>

#include <string>

#include "CConjugueurEssai.h"
#include "ConjuTestSupport.h"
#include "NotifierLog.h"

namespace {

std::string JoinForms(const CStringArray& a)
{
    std::string out;
    for (INT_PTR i = 0; i < a.GetSize(); ++i) out += (i ? "," : "") + a[i].str();
    return out;
}

TEST(ConjuFormesFlechies, EveryFormOnceInOrder)
{
    struct Case {
        const char* name;
        const char* verbe;
        std::vector<const char*> before;
        const char* expected;
    } cases[] = {
        {"a verb with variants", "payer", {},
         "paie,paient,paies,payaient,payais,payait,paye,payent,payer,payes,payez,payiez,payions,payons,payé"},
        {"impersonal: no \"...\"", "neiger", {}, "neigait,neige,neiger,neigé"},
        {"entries there stay; case of A-Z and accented capitals keeps a form out", "neiger",
         {"zz", "NEIGE", "NEIGÉ", "aa"}, "neigait,neiger,zz,NEIGE,NEIGÉ,aa"},
        {"a sorted list stays sorted", "neiger", {"a", "neigf", "z"}, "a,neigait,neige,neiger,neigf,neigé,z"},
        {"an unconjugable verb adds nothing", "neig", {"x"}, "x"},
        {"an empty verb adds nothing", "", {}, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        NotifierLog log;
        CConjugueurEssai c;
        ASSERT_TRUE(c.Conjugue("parler", 0, 0, 0, 2, 2, 0));
        c.m_astrInformations.Add("kept");
        const std::string before = Dump(c.m_Resultat);
        CStringArray formes;
        for (const char* f : k.before) formes.Add(f);
        c.EnumereFormesFlechies(k.verbe, &formes);
        EXPECT_EQ(JoinForms(formes), k.expected);
        // A second call adds nothing.
        c.EnumereFormesFlechies(k.verbe, &formes);
        EXPECT_EQ(JoinForms(formes), k.expected);
        EXPECT_TRUE(log.texts.empty());
        // The object it is called on is not used.
        EXPECT_EQ(Dump(c.m_Resultat), before);
        EXPECT_EQ(c.NombreInformations(), 2);
        EXPECT_EQ(c.m_strVerbe, "parler");
    }
    CConjugueurEssai c;
    // Only the absence of a crash is required for a null list.
    c.EnumereFormesFlechies("payer", nullptr);
}

}  // namespace
