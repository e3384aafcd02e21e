/*
 * Owns heap styles by pointer: Add takes ownership, AddCopy and AddNew allocate through it, and
 * RemoveAll, also run by the destructor, deletes them.
 */
#include "CStyledTextArray.h"

#include <memory>

CStyledTextArray::~CStyledTextArray()
{
    RemoveAll();
}

DWORD CStyledTextArray::Add(CStyledText* style)
{
    // Deletes the style if adding it throws; it is released once the array holds it.
    std::unique_ptr<CStyledText> owned(style);
    const DWORD index = m_Array.Add(style);
    owned.release();
    return index;
}

CStyledText* CStyledTextArray::AddCopy(const CStyledText& style)
{
    CStyledText* copy = new CStyledText(style);
    Add(copy);
    return copy;
}

CStyledText* CStyledTextArray::AddNew()
{
    CStyledText* style = new CStyledText;
    Add(style);
    return style;
}

void CStyledTextArray::RemoveAll()
{
    for (DWORD i = 0; i < m_Array.GetSize(); ++i) delete m_Array[i];
    m_Array.RemoveAll();
}
