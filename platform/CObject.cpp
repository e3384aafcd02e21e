/*
 * Keeps a table from class name to run-time class record, filled by the static CClassRegistration
 * objects that IMPLEMENT_SERIAL makes and read by CRuntimeClass::Load under one mutex. Kinship
 * walks the m_pBaseClass chain, and a class is archivable when its schema is not 0xFFFF.
 */
#include "CObject.h"

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

namespace {

struct ClassTable {
    std::mutex lock;
    std::unordered_map<std::string, CRuntimeClass*> byName;
};

ClassTable& Classes()
{
    // Built on first use, so registrations running in other files' static initialisers find it
    // ready.
    static ClassTable table;
    return table;
}

}  // namespace

CRuntimeClass CObject::classCObject = {"CObject", sizeof(CObject), 0xFFFF, nullptr, nullptr};

CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

void CObject::Serialize(CArchive&) {}

bool CObject::IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }

bool CObject::IsSerializable() const { return GetRuntimeClass()->m_wSchema != 0xFFFF; }

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == base || std::strcmp(c->m_lpszClassName, base->m_lpszClassName) == 0) return true;
    return false;
}

CRuntimeClass* CRuntimeClass::Load(const char* className)
{
    ClassTable& t = Classes();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.byName.find(className);
    return it == t.byName.end() ? nullptr : it->second;
}

CClassRegistration::CClassRegistration(CRuntimeClass* cls)
{
    ClassTable& t = Classes();
    std::lock_guard<std::mutex> guard(t.lock);
    // emplace keeps the first record for a name, and a later duplicate is dropped.
    t.byName.emplace(cls->m_lpszClassName, cls);
}
