// A font object: the logical font it was created from. Device contexts
// realise it when it is selected.
#pragma once

#include "Export.h"

#include "GdiTypes.h"

class VELMORA_EXPORT CFont {
public:
    CFont() = default;
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;
    ~CFont() = default;

    // Creates the font from a logical font; false for a null record or a font already created.
    BOOL CreateFontIndirect(const LOGFONT* lf);
    // Copies the logical font into *lf; the size of the record, 0 when no font was created.
    int GetLogFont(LOGFONT* lf) const;
    BOOL DeleteObject();
    bool IsCreated() const { return m_created; }
    const LOGFONT& GetLogFontRef() const { return m_lf; }

private:
    LOGFONT m_lf{};
    bool m_created = false;
};

// Two logical fonts that realise the same font: every field equal, the face
// names compared up to their terminating zero.
VELMORA_EXPORT bool SameLogFont(const LOGFONT& a, const LOGFONT& b);
