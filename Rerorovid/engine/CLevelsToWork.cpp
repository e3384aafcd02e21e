/*
 * Looks up the level range and mode still to work for a competence type in the map, giving null or
 * NONE for a type never added. The non-const Find lets callers change a record in place.
 */
#include "CLevelsToWork.h"

CLevelsToWork::CLevels* CLevelsToWork::Find(CCompetence::TYPE type)
{
    auto it = m_Levels.find(type);
    return it == m_Levels.end() ? nullptr : &it->second;
}

const CLevelsToWork::CLevels* CLevelsToWork::Find(CCompetence::TYPE type) const
{
    auto it = m_Levels.find(type);
    return it == m_Levels.end() ? nullptr : &it->second;
}

CActCompetences::LEARNING_MODE CLevelsToWork::GetMode(CCompetence::TYPE type) const
{
    const CLevels* levels = Find(type);
    return levels ? static_cast<CActCompetences::LEARNING_MODE>(levels->m_Mode) : CActCompetences::NONE;
}
