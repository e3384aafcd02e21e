// The state of a style: one wanted and one written value per attribute of a
// vocabulary, and the three characters of the tagged-text format.
#pragma once

#include "CObject.h"
#include "CTagVocabulary.h"
#include "Types.h"

class CTaggedValues : public CObject {
    DECLARE_DYNAMIC(CTaggedValues)
public:
    // Stands for "no value" in either array.
    static constexpr LONG UNSET = 0x7FFFFFFF;
    static constexpr int MAX_ATTRIBUTES = CTagVocabulary::ATTRIBUTE_COUNT;

    virtual WCHAR GetOpenChar() const { return u'<'; }
    virtual WCHAR GetCloseChar() const { return u'>'; }
    virtual WCHAR GetEscapeChar() const { return u'\\'; }
    virtual const CTagVocabulary& GetVocabulary() const = 0;

protected:
    // Every value unset.
    constexpr CTaggedValues()
        : m_Wanted{UNSET, UNSET, UNSET, UNSET, UNSET, UNSET, UNSET, UNSET},
          m_Written{UNSET, UNSET, UNSET, UNSET, UNSET, UNSET, UNSET, UNSET}
    {
    }
    constexpr CTaggedValues(const LONG (&wanted)[MAX_ATTRIBUTES], const LONG (&written)[MAX_ATTRIBUTES])
        : m_Wanted{wanted[0], wanted[1], wanted[2], wanted[3], wanted[4], wanted[5], wanted[6], wanted[7]},
          m_Written{written[0], written[1], written[2], written[3], written[4], written[5], written[6], written[7]}
    {
    }
    CTaggedValues(const CTaggedValues&) = delete;
    CTaggedValues& operator=(const CTaggedValues&) = delete;

    // The values are read and written as relaxed atomics: the default style
    // is changed on the page's thread while other threads reset styles from it.
    static LONG Load(const LONG& v) { return __atomic_load_n(&v, __ATOMIC_RELAXED); }
    static void Store(LONG& v, LONG x) { __atomic_store_n(&v, x, __ATOMIC_RELAXED); }

    LONG m_Wanted[MAX_ATTRIBUTES];   // the values the text is to have here
    LONG m_Written[MAX_ATTRIBUTES];  // the values last written out as tags
};
