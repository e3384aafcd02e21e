// The library's creation entries, looked up by name by whoever loads it.
#include "CEmbeddedReco.h"
#include "CReco.h"
#include "CString.h"

extern "C" __attribute__((visibility("default"))) IDuze1602* CreateDuze1602(const char* classId)
{
    // The class id is compared without regard to case, and a null or different id yields null
    // instead of an object.
    if (!classId || CString(classId).CompareNoCase(kDuze1602ClassId) != 0) return nullptr;
    // Any exception from construction is caught here so none crosses the C boundary; the loader
    // sees only null.
    try {
        return new CReco();
    } catch (...) {
        return nullptr;
    }
}

extern "C" __attribute__((visibility("default"))) IEmbeddedReco* CreateEmbeddedReco(const char* classId)
{
    if (!classId || CString(classId).CompareNoCase(kEmbeddedRecoClassId) != 0) return nullptr;
    try {
        return new CEmbeddedReco();
    } catch (...) {
        return nullptr;
    }
}
