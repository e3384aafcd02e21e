// The frame every grammar plug-in carries around its factory: the export,
// the list of the correctors handed out, and the plug-in's load and unload.
#pragma once

#include <vector>

#include "CGrammaticalCorrectorImpl.h"

// Every corrector NewGrammaticalCorrector made, in creation order; deleted
// when the plug-in unloads. Not locked: the host asks from one thread.
extern std::vector<CGrammaticalCorrectorImpl*> g_LiveCorrectors;

extern "C" __attribute__((visibility("default"))) CGrammaticalCorrector* NewGrammaticalCorrector(const char* languageCode);
