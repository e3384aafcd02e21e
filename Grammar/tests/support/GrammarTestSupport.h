// What the grammar tests share with the test plug-ins and test engines they
// load: one image in the process, so the test reads what a plug-in recorded.
#pragma once

#include <string>
#include <vector>

#include "Export.h"

namespace GrammarTestSupport {

// The events recorded, in order ("constructed 3", "analysed", ...).
VELMORA_EXPORT void Record(const std::string& event);
VELMORA_EXPORT std::vector<std::string> Events();
VELMORA_EXPORT void ClearEvents();

// A gate a test plug-in's analysis waits at until the gate opens.
VELMORA_EXPORT void WaitAtGate();
VELMORA_EXPORT void OpenGate();
VELMORA_EXPORT void CloseGate();
// Blocks until someone waits at the gate.
VELMORA_EXPORT void WaitUntilSomeoneAtGate();

// A script a test engine reads: free text, the test's to set.
VELMORA_EXPORT void SetScript(const std::string& script);
VELMORA_EXPORT std::string Script();

}  // namespace GrammarTestSupport
