// Growable array of any element type: the element is stored as TYPE and
// passed in as ARG_TYPE (a value for pointers and small types, a const
// reference otherwise).
#pragma once

#include "CArrayBase.h"

template <typename TYPE, typename ARG_TYPE = const TYPE&>
class CArray : public CArrayBase<TYPE> {
    using Base = CArrayBase<TYPE>;

public:
    CArray() = default;
    CArray(const CArray&) = delete;
    CArray& operator=(const CArray&) = delete;

    INT_PTR Add(ARG_TYPE v) { return Base::Add(TYPE(v)); }
    void SetAt(INT_PTR i, ARG_TYPE v) { Base::SetAt(i, TYPE(v)); }
    void SetAtGrow(INT_PTR i, ARG_TYPE v) { Base::SetAtGrow(i, TYPE(v)); }
    void InsertAt(INT_PTR i, ARG_TYPE v, INT_PTR count = 1) { Base::InsertAt(i, TYPE(v), count); }
    // Appends the other array's elements; returns the index of the first.
    INT_PTR Append(const CArray& other) { return Base::Append(other); }
    void Copy(const CArray& other) { Base::Copy(other); }
};
