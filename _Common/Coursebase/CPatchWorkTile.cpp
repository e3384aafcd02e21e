/*
 * Serializes a tile as its media reference and then its tagged text, in both directions.
 */
#include "CPatchWorkTile.h"

IMPLEMENT_DYNAMIC(CPatchWorkTile, CObject)

CPatchWorkTile::CPatchWorkTile() = default;

CPatchWorkTile::~CPatchWorkTile() = default;

void CPatchWorkTile::Serialize(CArchive& ar)
{
    m_Media.Serialize(ar);
    m_Text.Serialize(ar);
}
