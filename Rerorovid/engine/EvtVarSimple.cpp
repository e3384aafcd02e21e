/*
 * Parses, copies and prints the number held by a simple field, choosing float or 32-bit integer
 * handling at compile time from T, and instantiates the template for the six kinds the header
 * declares exported.
 */
#include "EvtVarSimple.h"

#include <cstdint>

template <typename T>
bool EvtVarSimple<T>::Parse(const char*& cursor)
{
    // A float field is scanned as a float and stored as it is.
    if constexpr (std::is_floating_point_v<T>) {
        float v = 0;
        if (!ScanValue(cursor, v)) return false;
        m_value = v;
    } else {
        // Integer kinds are all scanned as a 32-bit signed value and then converted through
        // uint32, so the result wraps: "300" into a BYTE gives 44, "-1" into a WORD gives 65535.
        std::int32_t v = 0;
        if (!ScanValue(cursor, v)) return false;
        // The low bits of the 32-bit value.
        m_value = static_cast<T>(static_cast<std::uint32_t>(v));
    }
    return true;
}

template <typename T>
void EvtVarSimple<T>::Assign(const EvtVarBase& other)
{
    // Only a field of the same instantiation is copied; any other kind leaves the value unchanged.
    if (const auto* same = dynamic_cast<const EvtVarSimple*>(&other)) m_value = same->m_value;
}

template <typename T>
CString EvtVarSimple<T>::ToString() const
{
    CString text;
    if constexpr (std::is_floating_point_v<T>) {
        text.Format("%lf\n", static_cast<double>(m_value));
    } else if constexpr (std::is_same_v<T, char>) {
        // The cast through signed char prints a stored 0xFF as -1 whether or not plain char is
        // signed.
        text.Format("%ld\n", static_cast<LONG>(static_cast<signed char>(m_value)));
    } else {
        // For the 32-bit kind: its 32 bits taken as signed.
        text.Format("%ld\n", static_cast<LONG>(m_value));
    }
    return text;
}

// These definitions match the extern declarations in the header.
template class EvtVarSimple<DWORD>;
template class EvtVarSimple<WORD>;
template class EvtVarSimple<short>;
template class EvtVarSimple<BYTE>;
template class EvtVarSimple<char>;
template class EvtVarSimple<float>;
