// The fonts of one editor, made once per logical font and kept for the
// editor's life, with the maxima of their metrics.
#pragma once

#include <map>
#include <memory>

#include "CFont.h"
#include "GdiTypes.h"
#include "Types.h"

class CDC;

class CFontCache {
public:
    // Measures new fonts in dc (which the cache does not own).
    explicit CFontCache(CDC* dc = nullptr) : m_pDC(dc) {}
    void SetDC(CDC* dc) { m_pDC = dc; }

    // The cached font of lf; when missing and create is set, lf is changed
    // (clip precision 0x40, empty face name) and the font made for it.
    // Null when there is none.
    CFont* GetFont(LOGFONT& lf, bool create);

    LONG GetMaxHeight() const { return m_MaxHeight; }
    LONG GetMaxDescent() const { return m_MaxDescent; }
    LONG GetMaxCharWidth() const { return m_MaxCharWidth; }
    void SetMaxima(LONG height, LONG descent)
    {
        m_MaxHeight = height;
        m_MaxDescent = descent;
    }
    int GetCount() const { return static_cast<int>(m_Fonts.size()); }
    void RemoveAll();

    static constexpr BYTE CLIP_DFA_DISABLE = 0x40;  // no font association

private:
    struct Less {
        bool operator()(const LOGFONT& a, const LOGFONT& b) const;
    };

    CDC* m_pDC;
    std::map<LOGFONT, std::unique_ptr<CFont>, Less> m_Fonts;
    LONG m_MaxHeight = 0;
    LONG m_MaxDescent = 0;
    LONG m_MaxCharWidth = 0;
};
