// Base object with run-time class information, as the archive needs it.
#pragma once

#include "Export.h"

#include "Types.h"

class CArchive;
class CObject;

// Or'ed into a class's schema: older schemas in an archive load too, and
// Serialize asks the archive which one it meets (CArchive::GetObjectSchema).
constexpr UINT VERSIONABLE_SCHEMA = 0x80000000;

struct VELMORA_EXPORT CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;  // 0xFFFF: not archivable by class
    CObject* (*m_pfnCreateObject)();
    CRuntimeClass* m_pBaseClass;

    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
    bool IsDerivedFrom(const CRuntimeClass* base) const;
    // The registered class of this name, or null.
    static CRuntimeClass* Load(const char* className);
};

// Registers a class for loading by name; made by the IMPLEMENT_SERIAL macro.
struct VELMORA_EXPORT CClassRegistration {
    explicit CClassRegistration(CRuntimeClass* cls);
};

class VELMORA_EXPORT CObject {
public:
    virtual ~CObject() = default;
    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual void Serialize(CArchive& ar);
    bool IsKindOf(const CRuntimeClass* cls) const;
    bool IsSerializable() const;

    static CRuntimeClass classCObject;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

#define RUNTIME_CLASS(name) (&name::class##name)

#define DECLARE_DYNAMIC(name)                            \
public:                                                  \
    static CRuntimeClass class##name;                    \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_SERIAL(name)                             \
    DECLARE_DYNAMIC(name)                                \
    static CObject* CreateObject();                      \
    friend VELMORA_EXPORT CArchive& operator>>(CArchive& ar, name*& p);

#define IMPLEMENT_DYNAMIC(name, base)                                                       \
    CRuntimeClass name::class##name = {#name, sizeof(name), 0xFFFF, nullptr,               \
                                       RUNTIME_CLASS(base)};                                \
    CRuntimeClass* name::GetRuntimeClass() const { return RUNTIME_CLASS(name); }

#define IMPLEMENT_SERIAL(name, base, schema)                                                \
    CObject* name::CreateObject() { return new name; }                                     \
    CRuntimeClass name::class##name = {#name, sizeof(name), schema, name::CreateObject,    \
                                       RUNTIME_CLASS(base)};                                \
    CRuntimeClass* name::GetRuntimeClass() const { return RUNTIME_CLASS(name); }           \
    static const CClassRegistration s_register##name(RUNTIME_CLASS(name));                  \
    CArchive& operator>>(CArchive& ar, name*& p)                                            \
    {                                                                                       \
        p = static_cast<name*>(ar.ReadObject(RUNTIME_CLASS(name)));                         \
        return ar;                                                                          \
    }
