// Field object holding an ordered sequence of simple or string field objects,
// by value. Stored as a 32-bit count and the elements; in a text record as the
// count, ";" and each element's text form.
#pragma once

#include "Export.h"

#include <cstdint>
#include <vector>

#include "EvtVarBase.h"
#include "EvtVarSimple.h"
#include "EvtVarString.h"

template <typename E>
class EvtVarVecteur : public EvtVarBase {
public:
    explicit EvtVarVecteur(const std::vector<E>& elements = {}) : m_vect(elements) {}
    EvtVarVecteur(const EvtVarVecteur&) = default;
    EvtVarVecteur& operator=(const EvtVarVecteur&) = default;

    int GetSize() const override
    {
        int size = 4;
        for (const E& e : m_vect) size += e.GetSize();
        return size;
    }
    CArchive& Store(CArchive& ar) const override
    {
        ar << static_cast<DWORD>(m_vect.size());
        for (const E& e : m_vect) e.Store(ar);
        return ar;
    }
    // A count that the bytes left cannot hold is the archive's end of file,
    // raised before anything is allocated.
    CArchive& Load(CArchive& ar) override
    {
        DWORD count = 0;
        ar >> count;
        ar.CheckAvailable(static_cast<ULONGLONG>(count) * E::kMinStoredSize);
        m_vect.resize(count);
        for (E& e : m_vect) e.Load(ar);
        return ar;
    }
    // A count that does not read, or that the rest of the text cannot hold (two
    // characters an element at least), fails with the vector unchanged and the
    // cursor unmoved. Otherwise the vector takes the count and each element is
    // read in turn; the first that fails ends the parse with false, the cursor
    // after the last element read.
    bool Parse(const char*& cursor) override
    {
        const char* p = cursor;
        std::int32_t n = 0;
        if (!ScanValue(p, n)) return false;
        const std::uint32_t count = static_cast<std::uint32_t>(n);
        const std::size_t least = 2 * static_cast<std::size_t>(count);
        if (BoundedLength(p, least) < least) return false;
        m_vect.resize(count);
        cursor = p;
        for (E& e : m_vect) {
            if (!e.Parse(cursor)) return false;
        }
        return true;
    }
    void Assign(const EvtVarBase& other) override
    {
        const auto* same = dynamic_cast<const EvtVarVecteur*>(&other);
        if (same && same != this) m_vect = same->m_vect;
    }
    // "{vide}", or the elements' dump values between braces, separated by ", ".
    CString ToString() const override
    {
        if (m_vect.empty()) return "{vide}\n";
        CString text = "{";
        for (std::size_t i = 0; i < m_vect.size(); ++i) {
            if (i) text += ", ";
            const CString one = m_vect[i].ToString();
            text += one.Left(one.GetLength() - 1);
        }
        text += "}\n";
        return text;
    }

    // The element at index, which lies in 0 to GetCount() - 1.
    virtual E& At(int index) { return m_vect[static_cast<std::size_t>(index)]; }
    // The same for a const field (no slot of its own).
    const E& At(int index) const { return m_vect[static_cast<std::size_t>(index)]; }
    virtual void AssignVector(const std::vector<E>& elements)
    {
        if (&elements != &m_vect) m_vect = elements;
    }
    virtual void Add(const E& element) { m_vect.push_back(element); }
    virtual void RemoveAll() { m_vect.clear(); }
    virtual int GetCount() const { return static_cast<int>(m_vect.size()); }
    // Keeps the first min(count, GetCount()) elements and appends copies of fill.
    virtual void SetCount(unsigned count, const E& fill) { m_vect.resize(count, fill); }

private:
    std::vector<E> m_vect;
};

extern template class VELMORA_EXPORT EvtVarVecteur<EvtVarSimple<float>>;
extern template class VELMORA_EXPORT EvtVarVecteur<EvtVarSimple<BYTE>>;
extern template class VELMORA_EXPORT EvtVarVecteur<EvtVarSimple<DWORD>>;
extern template class VELMORA_EXPORT EvtVarVecteur<EvtVarSimple<char>>;
extern template class VELMORA_EXPORT EvtVarVecteur<EvtVarSimple<WORD>>;
extern template class VELMORA_EXPORT EvtVarVecteur<EvtVarString>;
