// A speech library for the page's tests: its creation export makes a
// scripted object for the class Duze1602 only.
#include <cstring>

#include "ScriptedReco.h"

extern "C" __attribute__((visibility("default"))) IDuze1602* CreateDuze1602(const char* classId)
{
    if (!classId || std::strcmp(classId, kDuze1602ClassId) != 0) return nullptr;
    return new CScriptedReco;
}
