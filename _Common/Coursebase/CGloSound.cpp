/*
 * Holds a glossary sound with three texts and two byte lists. It copies those lists by count,
 * bytes and grow-by through CopyByteArray, in both the copy constructor and assignment. Serialize
 * moves the fixed fields and texts every time, but the byte lists only when the archive's object
 * schema is at least 2.
 */
#include "CGloSound.h"

#include <cstring>

// A self-copy returns at once. SetSize(0, growBy) empties the target and takes the source's
// grow-by. An empty source stops there; otherwise the target is sized and the bytes are copied in
// one block.
void CopyByteArray(CxByteArray& to, const CxByteArray& from)
{
    if (&to == &from) return;
    to.SetSize(0, static_cast<int>(from.GetGrowBy()));
    if (from.GetSize() == 0) return;
    to.SetSize(from.GetSize());
    std::memcpy(to.GetData(), from.GetData(), from.GetSize());
}

CGloSound::CGloSound() : m_wId(0), m_bKind(0), m_wValue(0), m_bValue(0) {}

CGloSound::CGloSound(WORD id) : CGloSound() { m_wId = id; }

// The byte lists are not in the initializer list; CopyByteArray fills them after construction.
CGloSound::CGloSound(const CGloSound& other)
    : m_wId(other.m_wId),
      m_bKind(other.m_bKind),
      m_wValue(other.m_wValue),
      m_bValue(other.m_bValue),
      m_strText1(other.m_strText1),
      m_strText2(other.m_strText2),
      m_strText3(other.m_strText3)
{
    CopyByteArray(m_Bytes1, other.m_Bytes1);
    CopyByteArray(m_Bytes2, other.m_Bytes2);
}

CGloSound& CGloSound::operator=(const CGloSound& other)
{
    // A self-assignment returns unchanged before any field is touched.
    if (this == &other) return *this;
    m_wId = other.m_wId;
    m_bKind = other.m_bKind;
    m_wValue = other.m_wValue;
    m_bValue = other.m_bValue;
    m_strText1 = other.m_strText1;
    m_strText2 = other.m_strText2;
    m_strText3 = other.m_strText3;
    CopyByteArray(m_Bytes1, other.m_Bytes1);
    CopyByteArray(m_Bytes2, other.m_Bytes2);
    return *this;
}

void CGloSound::Reset()
{
    m_wId = 0;
    m_bKind = 0;
    m_wValue = 0;
    m_bValue = 0;
    m_strText1.Empty();
    m_strText2.Empty();
    m_strText3.Empty();
    // Empties both byte lists and sets their grow-by to 0.
    m_Bytes1.SetSize(0, 0);
    m_Bytes2.SetSize(0, 0);
}

void CGloSound::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_wId << m_bKind << m_wValue << m_bValue << m_strText1 << m_strText2 << m_strText3;
    else
        ar >> m_wId >> m_bKind >> m_wValue >> m_bValue >> m_strText1 >> m_strText2 >> m_strText3;
    // When the schema is below 2, the byte lists are neither written nor read, so on loading they
    // keep whatever they held before.
    if (ar.GetObjectSchema() >= 2) {
        m_Bytes1.Serialize(ar);
        m_Bytes2.Serialize(ar);
    }
}
