#include "CFont.h"

BOOL CFont::CreateFontIndirect(const LOGFONT* lf)
{
    if (!lf || m_created) return FALSE;
    m_lf = *lf;
    m_lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    m_created = true;
    return TRUE;
}

int CFont::GetLogFont(LOGFONT* lf) const
{
    if (!lf || !m_created) return 0;
    *lf = m_lf;
    return static_cast<int>(sizeof(LOGFONT));
}

BOOL CFont::DeleteObject()
{
    if (!m_created) return FALSE;
    m_lf = LOGFONT{};
    m_created = false;
    return TRUE;
}
