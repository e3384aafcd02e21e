// Info files made by the tests: the members of a list stored through an
// archive, as the writers lay them out.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ArchiveBytes.h"
#include "CKeyedObArray.h"
#include "CResIdIndex.h"
#include "CxArray.h"
#include "TestFolder.h"
#include "Types.h"

namespace infofile {

// Group byte -> numbers, in this order.
using Groups = std::vector<std::pair<BYTE, std::vector<DWORD>>>;

inline void Fill(CKeyedObArray<BYTE, CxArray<DWORD>>& infos, const Groups& groups)
{
    for (const auto& [key, ids] : groups) {
        CxArray<DWORD>* list = infos.AddNew(key);
        for (DWORD id : ids) list->Add(id);
    }
}

// m_Infos of a plain list.
inline Bytes Plain(const Groups& groups)
{
    CKeyedObArray<BYTE, CxArray<DWORD>> infos;
    Fill(infos, groups);
    return Store(infos);
}

// An index of (number, value) pairs.
template <typename V>
Bytes Index(const std::vector<std::pair<DWORD, V>>& entries)
{
    CResIdIndex<V> index;
    for (const auto& [id, value] : entries) {
        index.m_Ids.Add(id);
        index.m_Values.Add(value);
    }
    return Store(index);
}

inline Bytes Dword(DWORD v) { return {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)}; }

inline Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

inline std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The name of a type's info file.
inline std::string Name(DWORD typeId)
{
    char name[16];
    std::snprintf(name, sizeof name, "r%07u.ari", unsigned(typeId));
    return name;
}

inline void Put(const TestFolder& folder, DWORD typeId, const Bytes& bytes) { folder.Put(Name(typeId), Text(bytes)); }

// Every file under the folder with its content.
inline std::map<std::string, std::string> Snapshot(const TestFolder& folder)
{
    std::map<std::string, std::string> files;
    for (const std::string& name : folder.List()) files[name] = folder.Get(name);
    return files;
}

}  // namespace infofile
