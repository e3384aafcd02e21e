/*
 * Keeps a process-wide table of resources registered at run time and answers the Win32 resource
 * lookups from it. Each registration maps a module, a type and a name to a heap-held ResourceEntry
 * that points at the caller's bytes, which are not copied and must outlive the registration. The
 * entry's address is the HRSRC; LoadResource passes it on as the HGLOBAL, and LockResource and
 * SizeofResource read it back. ResourceRegistration ties one registration to an object's lifetime.
 */
#include "Resource.h"

#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "ThreadSafety.h"

// Held by unique_ptr in the table so its address, given out as the handle, stays fixed while the
// map changes.
struct ResourceEntry {
    const void* data = nullptr;
    DWORD size = 0;
};

namespace {

// A type or a name: an id, or a text folded to upper case.
struct ResourceKey {
    bool isId = false;
    WORD id = 0;
    std::string text;

    // An integer resource keeps its low 16 bits as id; a text is folded in ASCII only, so "Icon"
    // and "ICON" make the same key, while bytes above 127 stay as they are.
    explicit ResourceKey(LPCSTR name)
    {
        if (IS_INTRESOURCE(name)) {
            isId = true;
            id = static_cast<WORD>(reinterpret_cast<std::uintptr_t>(name));
            return;
        }
        for (const char* p = name; *p; ++p) {
            const char c = *p;
            text += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        }
    }
    // Texts sort before ids; two keys equal under this order name the same resource.
    bool operator<(const ResourceKey& o) const { return std::tie(isId, id, text) < std::tie(o.isId, o.id, o.text); }
};

using TableKey = std::tuple<HMODULE, ResourceKey, ResourceKey>;  // module, type, name

class ResourceTable {
public:
    BOOL Register(HMODULE module, LPCSTR type, LPCSTR name, const void* data, DWORD size, HRSRC* made)
    {
        if (!type || !name || (!data && size)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        MutexLock lock(m_lock);
        // Registering an existing key reuses its entry, so handles already given out see the new
        // data and size.
        std::unique_ptr<ResourceEntry>& entry = m_entries[TableKey(module, ResourceKey(type), ResourceKey(name))];
        if (!entry) entry = std::make_unique<ResourceEntry>();
        entry->data = data;
        entry->size = size;
        if (made) *made = entry.get();
        return TRUE;
    }

    void Unregister(HMODULE module)
    {
        MutexLock lock(m_lock);
        for (auto it = m_entries.begin(); it != m_entries.end();)
            it = std::get<0>(it->first) == module ? m_entries.erase(it) : std::next(it);
    }

    void Unregister(HMODULE module, HRSRC resource)
    {
        MutexLock lock(m_lock);
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (std::get<0>(it->first) == module && it->second.get() == resource) {
                m_entries.erase(it);
                return;
            }
    }

    // Takes the name before the type, as FindResourceA does, unlike Register.
    HRSRC Find(HMODULE module, LPCSTR name, LPCSTR type)
    {
        if (!type || !name) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        const ResourceKey t(type);
        MutexLock lock(m_lock);
        auto it = m_entries.find(TableKey(module, t, ResourceKey(name)));
        if (it != m_entries.end()) return it->second.get();
        // On a miss, the module's entries are scanned for the type to choose the error: with type
        // "ICON" registered only under id 3, a lookup of id 4 gives ERROR_RESOURCE_NAME_NOT_FOUND.
        bool typeKnown = false;
        for (const auto& [key, entry] : m_entries)
            if (std::get<0>(key) == module && !(std::get<1>(key) < t) && !(t < std::get<1>(key))) typeKnown = true;
        SetLastError(typeKnown ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }

private:
    Mutex m_lock;
    std::map<TableKey, std::unique_ptr<ResourceEntry>> m_entries GUARDED_BY(m_lock);
};

// Made on first use, never destroyed: registrations of static objects may
// end after the other statics.
ResourceTable& Table()
{
    static ResourceTable* table = new ResourceTable;
    return *table;
}

}  // namespace

BOOL RegisterResource(HMODULE module, LPCSTR type, LPCSTR name, const void* data, DWORD size)
{
    return Table().Register(module, type, name, data, size, nullptr);
}

void UnregisterResources(HMODULE module) { Table().Unregister(module); }

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) { return Table().Find(module, name, type); }

HGLOBAL LoadResource(HMODULE, HRSRC resource)
{
    if (!resource) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return resource;
}

LPVOID LockResource(HGLOBAL loaded)
{
    return loaded ? const_cast<void*>(static_cast<ResourceEntry*>(loaded)->data) : nullptr;
}

DWORD SizeofResource(HMODULE, HRSRC resource) { return resource ? resource->size : 0; }

ResourceRegistration::ResourceRegistration(HMODULE module, LPCSTR type, LPCSTR name, const void* data, DWORD size)
    : m_module(module), m_resource(nullptr)
{
    Table().Register(module, type, name, data, size, &m_resource);
}

ResourceRegistration::~ResourceRegistration()
{
    // Removes only the entry found by this object's handle; a failed registration left m_resource
    // null and removes nothing.
    if (m_resource) Table().Unregister(m_module, m_resource);
}
