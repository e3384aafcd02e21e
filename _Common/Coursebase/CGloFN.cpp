/*
 * Resets and archives one glossary entry. Serialize writes or reads the fixed ids and kind, then
 * the grammatical categories and semantic families through SerializeCodes, then level, flag and
 * letter index. The storing and loading branches must keep the same field order.
 */
#include "CGloFN.h"

CGloFN::CGloFN() { Reset(); }

// Delegating to the default constructor resets every field before the id is set.
CGloFN::CGloFN(WORD id) : CGloFN() { m_wId = id; }

void CGloFN::Reset()
{
    m_wId = m_wWritingId = m_wSoundId = 0;
    m_bKind = 0;
    m_GramCategories.clear();
    m_SemFamilies.clear();
    m_bLevel = m_bFlag = 0;
    m_wLetterIndex = 0;
}

// Writes the count as a DWORD, then the codes as one block. Reading takes the count and lets
// ReadValues fill the vector.
void SerializeCodes(CArchive& ar, std::vector<DWORD>& codes)
{
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(codes.size());
        ar.WriteValues(codes.data(), codes.size());
        return;
    }
    DWORD count = 0;
    ar >> count;
    // Refused as end of file before anything is allocated when the bytes left cannot hold it.
    ar.ReadValues(codes, count);
}

void CGloFN::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_wId << m_wWritingId << m_wSoundId << m_bKind;
    else
        ar >> m_wId >> m_wWritingId >> m_wSoundId >> m_bKind;
    // Both lists sit between the kind and the level, so this call must stay between the two
    // branches.
    SerializeCodes(ar, m_GramCategories);
    SerializeCodes(ar, m_SemFamilies);
    if (ar.IsStoring())
        ar << m_bLevel << m_bFlag << m_wLetterIndex;
    else
        ar >> m_bLevel >> m_bFlag >> m_wLetterIndex;
}
