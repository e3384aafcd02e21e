/*
 * Archives a labelled picture position. Storing and loading split the numeric fields around the
 * label, so both branches must keep the same order.
 */
#include "CPicturePosition.h"

IMPLEMENT_DYNAMIC(CPicturePosition, CObject)

CPicturePosition::CPicturePosition() = default;

CPicturePosition::~CPicturePosition() = default;

void CPicturePosition::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_dwFirst << m_dwSecond;
        // The label sits between the two DWORDs and the WORD, not after all the numbers.
        m_Label.Serialize(ar);
        ar << m_wThird << m_dwFourth << m_dwFifth;
    } else {
        ar >> m_dwFirst >> m_dwSecond;
        m_Label.Serialize(ar);
        ar >> m_wThird >> m_dwFourth >> m_dwFifth;
    }
}
