// The American tables of the English engine.
#pragma once

#include "AnglaisLangue.h"

extern const AnglaisLangue kLangueAmericaine;
