// Field object holding one number: the 32-bit and 16-bit unsigned, the 16-bit
// signed, the 8-bit unsigned and signed kinds and the single-precision float.
#pragma once

#include "Export.h"

#include <type_traits>

#include "EvtVarBase.h"
#include "Types.h"

template <typename T>
class EvtVarSimple : public EvtVarBase {
    static_assert(std::is_arithmetic_v<T> && sizeof(T) <= 4);

public:
    // Fewest bytes an element of this kind takes in a stored vector.
    static constexpr int kMinStoredSize = static_cast<int>(sizeof(T));

    // A new field holds 0; the events give their defaults through Set.
    EvtVarSimple() = default;
    EvtVarSimple(const EvtVarSimple&) = default;
    EvtVarSimple& operator=(const EvtVarSimple&) = default;

    int GetSize() const override { return kMinStoredSize; }
    CArchive& Store(CArchive& ar) const override { return ar << m_value; }
    CArchive& Load(CArchive& ar) override { return ar >> m_value; }
    // "%g" for the float, "%d" (low bits kept) for the others.
    bool Parse(const char*& cursor) override;
    void Assign(const EvtVarBase& other) override;
    // "%lf" for the float; "%ld" for the others, the unsigned kinds widened
    // without sign but the 32-bit one taken as signed.
    CString ToString() const override;

    virtual T Get() const { return m_value; }
    virtual void Set(const T& value) { m_value = value; }

private:
    T m_value{};
};

extern template class VELMORA_EXPORT EvtVarSimple<DWORD>;
extern template class VELMORA_EXPORT EvtVarSimple<WORD>;
extern template class VELMORA_EXPORT EvtVarSimple<short>;
extern template class VELMORA_EXPORT EvtVarSimple<BYTE>;
extern template class VELMORA_EXPORT EvtVarSimple<char>;
extern template class VELMORA_EXPORT EvtVarSimple<float>;
