// What an activity does to an item, or what an item still needs.
#pragma once

#include "Export.h"

class VELMORA_EXPORT CActCompetences {
public:
    // The sum of 1 for exposure and 2 for test.
    enum LEARNING_MODE : int { NONE = 0, EXPOSURE = 1, TEST = 2, BOTH = 3 };
};
