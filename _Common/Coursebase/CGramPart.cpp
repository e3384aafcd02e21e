/*
 * Holds one part of a grammar subpoint: subpoint id, number and kind form the key, and five values
 * follow. Serialize streams all eight fields in declaration order, and operator< compares only the
 * key.
 */
#include "CGramPart.h"

#include <tuple>

CGramPart::CGramPart() : m_dwSubpointId(0), m_bNumber(0), m_bKind(0), m_bValue1(0), m_dwValue2(0), m_dwValue3(0), m_bValue4(0), m_bValue5(0)
{
    Reset();
}

// Runs Reset through the default constructor first, so the five values stay 0.
CGramPart::CGramPart(DWORD subpointId, BYTE number, BYTE kind) : CGramPart()
{
    m_dwSubpointId = subpointId;
    m_bNumber = number;
    m_bKind = kind;
}

void CGramPart::Reset()
{
    m_dwSubpointId = 0;
    m_bNumber = 0;
    m_bKind = 0;
    m_bValue1 = 0;
    m_dwValue2 = 0;
    m_dwValue3 = 0;
    m_bValue4 = 0;
    m_bValue5 = 0;
}

void CGramPart::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Loading must mirror this order exactly, because the archive carries no field names or
        // framing.
        ar << m_dwSubpointId << m_bNumber << m_bKind << m_bValue1 << m_dwValue2 << m_dwValue3 << m_bValue4 << m_bValue5;
    } else {
        ar >> m_dwSubpointId >> m_bNumber >> m_bKind >> m_bValue1 >> m_dwValue2 >> m_dwValue3 >> m_bValue4 >> m_bValue5;
    }
}

bool CGramPart::operator<(const CGramPart& other) const
{
    return std::tie(m_dwSubpointId, m_bNumber, m_bKind) < std::tie(other.m_dwSubpointId, other.m_bNumber, other.m_bKind);
}
