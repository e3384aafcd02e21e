// Exact archive bytes for the format tests.
#pragma once

#include <concepts>
#include <vector>

#include "CArchive.h"
#include "CMemFile.h"
#include "Types.h"

using Bytes = std::vector<BYTE>;

// The bytes that write puts through a storing archive.
template <typename F>
    requires std::invocable<F&, CArchive&>
Bytes Store(F write)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    write(ar);
    ar.Close();
    return file.GetData();
}

// The bytes of an object's own archive form.
template <typename T>
    requires requires(T& object, CArchive& ar) { object.Serialize(ar); }
Bytes Store(const T& object)
{
    return Store([&](CArchive& ar) { const_cast<T&>(object).Serialize(ar); });
}
