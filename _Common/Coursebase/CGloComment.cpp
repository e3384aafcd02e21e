/*
 * Builds, resets and archives a glossary comment record: FN id, kind byte, then text.
 */
#include "CGloComment.h"

CGloComment::CGloComment() : m_wFNId(0), m_nKind(0) {}

CGloComment::CGloComment(WORD fnId) : m_wFNId(fnId), m_nKind(0) {}

void CGloComment::Reset()
{
    m_wFNId = 0;
    m_nKind = 0;
    m_strText.Empty();
}

void CGloComment::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Only the low byte of the kind is written, so a kind of 300 is stored as 44 and read back
        // as 44.
        ar << m_wFNId << static_cast<BYTE>(m_nKind & 0xFF) << m_strText;
        return;
    }
    BYTE kind = 0;
    ar >> m_wFNId >> kind >> m_strText;
    // The byte read is widened into the LONG kind.
    m_nKind = kind;
}
