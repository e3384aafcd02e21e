/*
 * Registers a patchwork piece and archives it as its media reference followed by its tagged text.
 */
#include "CPatchWork.h"

IMPLEMENT_DYNAMIC(CPatchWorkPiece, CObject)

CPatchWorkPiece::CPatchWorkPiece() = default;

CPatchWorkPiece::~CPatchWorkPiece() = default;

void CPatchWorkPiece::Serialize(CArchive& ar)
{
    m_Media.Serialize(ar);
    m_Text.Serialize(ar);
}
