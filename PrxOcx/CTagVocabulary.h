// The attribute vocabulary of styled text: the eight character attributes a
// tag may name, in index order, and the sentinel that stands for an unknown
// name. The vocabulary is a constant, so it is complete before any style is
// made, also during another module's static start-up.
#pragma once

#include "Types.h"

class CxWString;

struct CTagAttribute {
    enum KIND : BYTE { INTEGER = 0, COLOUR = 1, INVALID_KIND = 0xFF };
    static constexpr WORD INVALID_INDEX = 0xFFFF;

    const WCHAR* m_Name;  // compared case-sensitively
    int m_NameLength;
    WORD m_Index;
    BYTE m_Kind;

    bool IsValid() const { return m_Index != INVALID_INDEX; }
};

class CTagVocabulary {
public:
    // The attributes' indexes.
    enum ATTRIBUTE : WORD { CP = 0, TCO, BCO, H, B, I, U, P, ATTRIBUTE_COUNT };

    constexpr CTagVocabulary()
        : m_Attributes{
              {u"Cp", 2, CP, CTagAttribute::INTEGER},  {u"TCo", 3, TCO, CTagAttribute::COLOUR},
              {u"BCo", 3, BCO, CTagAttribute::COLOUR}, {u"H", 1, H, CTagAttribute::INTEGER},
              {u"B", 1, B, CTagAttribute::INTEGER},    {u"I", 1, I, CTagAttribute::INTEGER},
              {u"U", 1, U, CTagAttribute::INTEGER},    {u"P", 1, P, CTagAttribute::INTEGER},
          }
    {
    }
    CTagVocabulary(const CTagVocabulary&) = delete;
    CTagVocabulary& operator=(const CTagVocabulary&) = delete;

    int GetCount() const { return ATTRIBUTE_COUNT; }
    // The attribute of an index; the sentinel for an index out of range.
    const CTagAttribute& GetAt(DWORD index) const;
    // The attribute of a name of length units; the sentinel when none has it.
    const CTagAttribute& Find(const WCHAR* name, int length) const;
    const CTagAttribute& Find(const CxWString& name) const;

private:
    CTagAttribute m_Attributes[ATTRIBUTE_COUNT];
};

// The sentinel: name "*Invalid*", index 0xFFFF, kind 0xFF.
extern const CTagAttribute g_InvalidTagAttribute;

extern const CTagVocabulary g_TagVocabulary;
