/*
 * Checks that a CLevelsToWork lookup gives null and mode NONE for a competence never set, and that
 * one set through operator[] is then found, with its level, next level and mode, through a const
 * reference.
 */
#include <gtest/gtest.h>

#include "CLevelsToWork.h"

TEST(CLevelsToWork, LookUps)
{
    CLevelsToWork levels;
    EXPECT_EQ(levels.Find(CCompetence::CE_LEX), nullptr);
    EXPECT_EQ(levels.GetMode(CCompetence::CE_LEX), CActCompetences::NONE);
    levels[CCompetence::CO_GRAM] = {CActCompetences::BOTH, 4, 5};
    const CLevelsToWork& held = levels;
    ASSERT_NE(held.Find(CCompetence::CO_GRAM), nullptr);
    EXPECT_EQ(held.Find(CCompetence::CO_GRAM)->m_Level, 4);
    EXPECT_EQ(held.Find(CCompetence::CO_GRAM)->m_NextLevel, 5);
    EXPECT_EQ(held.GetMode(CCompetence::CO_GRAM), CActCompetences::BOTH);
    EXPECT_EQ(held.Find(CCompetence::CE_LEX), nullptr);
    EXPECT_EQ(held.GetMode(CCompetence::CE_LEX), CActCompetences::NONE);
}
