// The tables of a lesson set: its lesson numbers, the union of its lessons'
// detailed tables and the counts of testable elements.
#pragma once

#include "Export.h"

#include <set>

#include "CTTBDetailedData.h"
#include "CTTBElementCounts.h"
#include "CTTBSerializedData.h"
#include "Types.h"

class VELMORA_EXPORT CTTBLessonSetData : public CTTBSerializedData {
public:
    void Serialize(CArchive& ar) override;
    void Reset() override;

    bool operator==(const CTTBLessonSetData& o) const
    {
        return m_LessonNums == o.m_LessonNums && m_DetailedData == o.m_DetailedData &&
               m_ElementCounts == o.m_ElementCounts;
    }

    std::set<DWORD> m_LessonNums;
    CTTBDetailedData m_DetailedData;
    CTTBElementCounts m_ElementCounts;
};
