// The diagnosis engine, as far as the learner model reads it.
#pragma once

#include "Types.h"

class CDiagnosis {
public:
    explicit CDiagnosis(BYTE lessonsLevel = 0) : m_LessonsLevel(lessonsLevel) {}

    // The course level of the lessons the engine works on.
    BYTE GetLessonsLevel() const { return m_LessonsLevel; }

private:
    BYTE m_LessonsLevel;
};
