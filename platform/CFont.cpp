/*
 * Keeps a font as a copy of its LOGFONT plus a created flag. CreateFontIndirect fills it once,
 * DeleteObject clears it so it can be created again, and SameLogFont compares two records field by
 * field.
 */
#include "CFont.h"

#include <cstring>

BOOL CFont::CreateFontIndirect(const LOGFONT* lf)
{
    if (!lf || m_created) return FALSE;
    m_lf = *lf;
    // Forces a terminator into the last face-name slot, so a name without one is cut to
    // LF_FACESIZE - 1 characters.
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

bool SameLogFont(const LOGFONT& a, const LOGFONT& b)
{
    return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfEscapement == b.lfEscapement &&
           a.lfOrientation == b.lfOrientation && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic &&
           a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet &&
           a.lfOutPrecision == b.lfOutPrecision && a.lfClipPrecision == b.lfClipPrecision &&
           a.lfQuality == b.lfQuality && a.lfPitchAndFamily == b.lfPitchAndFamily &&
           std::strncmp(a.lfFaceName, b.lfFaceName, LF_FACESIZE) == 0;
}
