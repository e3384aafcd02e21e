/*
 * Serializes a lesson set as its lesson numbers, detailed table and element counts, in that order
 * both ways.
 */
#include "CTTBLessonSetData.h"

#include "TTBArchive.h"

void CTTBLessonSetData::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ttb::StoreSet(ar, m_LessonNums);
    } else {
        Reset();
        ttb::LoadSet(ar, m_LessonNums);
    }
    m_DetailedData.Serialize(ar);
    m_ElementCounts.Serialize(ar);
}

void CTTBLessonSetData::Reset()
{
    m_LessonNums.clear();
    m_DetailedData.Reset();
    m_ElementCounts.Reset();
}
