#include <gtest/gtest.h>

#include "CConjugueurAllemand.h"

TEST(Allemand, Tables)
{
    CString why;
    EXPECT_TRUE(CConjugueurAllemand::kTables.Verifie(&why)) << why.str();
}
