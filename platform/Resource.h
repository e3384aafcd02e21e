// Resources: byte blocks that a module registers when it loads, under a type
// and a name (a text, or a 16-bit id made by MAKEINTRESOURCE), and that the
// resource calls find again. Types and names compare as Windows compares
// them: ids by value, texts ignoring case. A null module is the program.
#pragma once

#include "Export.h"

#include <cstdint>

#include "ModuleLoader.h"
#include "Types.h"

struct ResourceEntry;
using HRSRC = ResourceEntry*;
using HGLOBAL = void*;
using HINSTANCE = HMODULE;

constexpr DWORD ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;
constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

// A 16-bit id given where a resource name or type is expected.
inline LPCSTR MAKEINTRESOURCEA(WORD id) { return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(id)); }
#define MAKEINTRESOURCE MAKEINTRESOURCEA
// True when the name is an id rather than a text.
inline bool IS_INTRESOURCE(LPCSTR name) { return (reinterpret_cast<std::uintptr_t>(name) >> 16) == 0; }

// The raw-data type.
#define RT_RCDATA MAKEINTRESOURCEA(10)

// Registers size bytes at data (the module's own, kept alive while
// registered; not copied) under type and name for module. A later
// registration of the same type and name replaces the earlier one. FALSE
// (ERROR_INVALID_PARAMETER) for a null type or name, or null data with a size.
VELMORA_EXPORT BOOL RegisterResource(HMODULE module, LPCSTR type, LPCSTR name, const void* data, DWORD size);
// Drops every resource of the module (it unloads).
VELMORA_EXPORT void UnregisterResources(HMODULE module);

// The resource, or null (ERROR_RESOURCE_TYPE_NOT_FOUND or
// ERROR_RESOURCE_NAME_NOT_FOUND). A handle stays valid while the module keeps
// its resources.
VELMORA_EXPORT HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
#define FindResource FindResourceA
// The data's handle (null for a null resource); nothing to free.
VELMORA_EXPORT HGLOBAL LoadResource(HMODULE module, HRSRC resource);
// The data's first byte.
VELMORA_EXPORT LPVOID LockResource(HGLOBAL loaded);
// Its size in bytes, 0 for a null resource.
VELMORA_EXPORT DWORD SizeofResource(HMODULE module, HRSRC resource);

// Registers a block while a static object of the module lives:
//   static const ResourceRegistration logo(nullptr, RT_RCDATA, "LOGO", bytes, sizeof bytes);
class VELMORA_EXPORT ResourceRegistration {
public:
    ResourceRegistration(HMODULE module, LPCSTR type, LPCSTR name, const void* data, DWORD size);
    ~ResourceRegistration();
    ResourceRegistration(const ResourceRegistration&) = delete;
    ResourceRegistration& operator=(const ResourceRegistration&) = delete;

private:
    HMODULE m_module;
    HRSRC m_resource;
};
