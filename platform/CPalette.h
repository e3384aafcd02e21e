// A palette object owning its HPALETTE (deleted with it).
#pragma once

#include "Dib.h"

class CPalette {
public:
    CPalette() = default;
    ~CPalette() { DeleteObject(); }
    CPalette(const CPalette&) = delete;
    CPalette& operator=(const CPalette&) = delete;

    BOOL Attach(HPALETTE palette)
    {
        if (m_hObject || !palette) return FALSE;
        m_hObject = palette;
        return TRUE;
    }
    HPALETTE Detach()
    {
        HPALETTE p = m_hObject;
        m_hObject = nullptr;
        return p;
    }
    BOOL DeleteObject()
    {
        if (!m_hObject) return FALSE;
        return ::DeleteObject(Detach());
    }
    HPALETTE GetSafeHandle() const { return m_hObject; }
    operator HPALETTE() const { return m_hObject; }

    BOOL CreatePalette(const LOGPALETTE* logPalette) { return Attach(::CreatePalette(logPalette)); }
    int GetEntryCount() const { return static_cast<int>(::GetPaletteEntries(m_hObject, 0, 0, nullptr)); }
    UINT GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* entries) const
    {
        return ::GetPaletteEntries(m_hObject, start, count, entries);
    }

    HPALETTE m_hObject = nullptr;
};
