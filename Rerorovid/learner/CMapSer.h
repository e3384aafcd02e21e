// Ordered map that archives itself as a 32-bit count followed by the pairs in
// ascending key order; the form of every map in the learner and lesson files.
#pragma once

#include <map>
#include <type_traits>

#include "CArchive.h"
#include "Types.h"

namespace mapser {

template <typename T>
concept SelfSerializing = requires(T& v, CArchive& ar) { v.Serialize(ar); };

// Fewest bytes a stored element of this type takes, to refuse impossible counts.
template <typename T>
constexpr ULONGLONG MinStoredSize()
{
    if constexpr (std::is_enum_v<T>) return 1;
    else if constexpr (std::is_integral_v<T>) return sizeof(T);
    else if constexpr (requires { T::kMinStoredSize; }) return T::kMinStoredSize;
    else return 1;
}

template <typename T>
void Store(CArchive& ar, const T& v)
{
    if constexpr (std::is_enum_v<T>) {
        ar << static_cast<BYTE>(static_cast<std::underlying_type_t<T>>(v) & 0xFF);
    } else if constexpr (std::is_integral_v<T>) {
        ar << static_cast<std::make_unsigned_t<T>>(v);
    } else {
        const_cast<T&>(v).Serialize(ar);
    }
}

template <typename T>
void Load(CArchive& ar, T& v)
{
    if constexpr (std::is_enum_v<T>) {
        BYTE b;
        ar >> b;
        v = static_cast<T>(b);
    } else if constexpr (std::is_integral_v<T>) {
        std::make_unsigned_t<T> u;
        ar >> u;
        v = static_cast<T>(u);
    } else {
        v.Serialize(ar);
    }
}

}  // namespace mapser

template <typename K, typename V>
class CMapSer : public std::map<K, V> {
    // Numbers are stored in 1, 2 or 4 bytes (Linux long would take 8), keys compared unsigned.
    static_assert(!std::is_integral_v<K> || (sizeof(K) <= 4 && std::is_unsigned_v<K>));
    static_assert(!std::is_integral_v<V> || sizeof(V) <= 4);

public:
    static constexpr ULONGLONG kMinStoredSize = 4;

    void Serialize(CArchive& ar)
    {
        if (ar.IsStoring()) {
            ar << static_cast<DWORD>(this->size());
            for (const auto& [key, value] : *this) {
                mapser::Store(ar, key);
                mapser::Store(ar, value);
            }
            return;
        }
        this->clear();
        try {
            DWORD count;
            ar >> count;
            // A count no map holds, or one the data left cannot hold, is a damaged file:
            // refuse it before building anything.
            if (count > CArchive::kMaxLoadCount) ar.ThrowEndOfFile();
            ar.CheckAvailable(ULONGLONG(count) * (mapser::MinStoredSize<K>() + mapser::MinStoredSize<V>()));
            for (DWORD i = 0; i < count; ++i) {
                K key;
                mapser::Load(ar, key);
                V& value = (*this)[key];
                value = V();
                mapser::Load(ar, value);
            }
        } catch (...) {
            this->clear();
            throw;
        }
    }
};
