// Every event class of the catalogue.
#pragma once

#include "EvtBase.h"
#include "EvtDialogueVideo.h"
#include "EvtExercises11To21.h"
#include "EvtExercises1To9.h"
#include "EvtGeneral.h"
#include "EvtItems.h"
