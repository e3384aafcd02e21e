/*
 * Caches one CFont per distinct LOGFONT, ordered by every numeric field and then by the face name.
 * Each font it creates is measured once in the device context, which can only raise the cached
 * maximum height, descent and character width. RemoveAll sets those maxima back to zero.
 */
#include "CFontCache.h"

#include <cstring>
#include <tuple>

#include "CDC.h"

bool CFontCache::Less::operator()(const LOGFONT& a, const LOGFONT& b) const
{
    auto key = [](const LOGFONT& f) {
        return std::make_tuple(f.lfHeight, f.lfWidth, f.lfEscapement, f.lfOrientation, f.lfWeight, f.lfItalic,
                               f.lfUnderline, f.lfStrikeOut, f.lfCharSet, f.lfOutPrecision, f.lfClipPrecision,
                               f.lfQuality, f.lfPitchAndFamily);
    };
    // Tuples compare field by field, so the face name only breaks ties.
    if (key(a) != key(b)) return key(a) < key(b);
    return std::strncmp(a.lfFaceName, b.lfFaceName, LF_FACESIZE) < 0;
}

CFont* CFontCache::GetFont(LOGFONT& lf, bool create)
{
    auto it = m_Fonts.find(lf);
    if (it != m_Fonts.end()) return it->second.get();
    if (!create) return nullptr;
    // After the exact lookup misses, the key is normalised and looked up again. Requests that
    // differ only in face name or in this clip bit therefore share one font.
    lf.lfClipPrecision |= CLIP_DFA_DISABLE;
    std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
    it = m_Fonts.find(lf);
    if (it != m_Fonts.end()) return it->second.get();
    auto font = std::make_unique<CFont>();
    if (!font->CreateFontIndirect(&lf)) return nullptr;
    CFont* made = font.get();
    m_Fonts.emplace(lf, std::move(font));
    if (m_pDC) {
        CFont* old = m_pDC->SelectObject(made);
        TEXTMETRIC tm{};
        if (m_pDC->GetTextMetrics(&tm)) {
            if (tm.tmAscent + tm.tmDescent > m_MaxHeight) m_MaxHeight = tm.tmAscent + tm.tmDescent;
            if (tm.tmDescent > m_MaxDescent) m_MaxDescent = tm.tmDescent;
            if (tm.tmMaxCharWidth > m_MaxCharWidth) m_MaxCharWidth = tm.tmMaxCharWidth;
        }
        if (old) m_pDC->SelectObject(old);
    }
    return made;
}

void CFontCache::RemoveAll()
{
    m_Fonts.clear();
    m_MaxHeight = m_MaxDescent = m_MaxCharWidth = 0;
}
