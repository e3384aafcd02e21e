// The engine's levels still to work, per competence type.
#pragma once

#include "Export.h"

#include <map>

#include "CActCompetences.h"
#include "CCompetence.h"
#include "Types.h"

class VELMORA_EXPORT CLevelsToWork {
public:
    struct CLevels {
        int m_Mode = CActCompetences::NONE;  // LEARNING_MODE still needed
        BYTE m_Level = 0;                    // level to work
        BYTE m_NextLevel = 0;
    };

    // The record of the type, or null when the type is not in the map.
    CLevels* Find(CCompetence::TYPE type);
    const CLevels* Find(CCompetence::TYPE type) const;
    // The mode still needed for the type; NONE when the type is not in the map.
    CActCompetences::LEARNING_MODE GetMode(CCompetence::TYPE type) const;

    CLevels& operator[](CCompetence::TYPE type) { return m_Levels[type]; }
    void RemoveAll() { m_Levels.clear(); }
    bool IsEmpty() const { return m_Levels.empty(); }
    const std::map<CCompetence::TYPE, CLevels>& GetMap() const { return m_Levels; }

private:
    std::map<CCompetence::TYPE, CLevels> m_Levels;
};
