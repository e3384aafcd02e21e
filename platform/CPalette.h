// A palette object owning its HPALETTE (deleted with it).
#pragma once

#include "Export.h"

#include "Dib.h"
#include "GdiHandle.h"

class VELMORA_EXPORT CPalette : public CGdiHandle<HPALETTE> {
public:
    BOOL CreatePalette(const LOGPALETTE* logPalette) { return Attach(::CreatePalette(logPalette)); }
    // With a null buffer and zero count, GetPaletteEntries copies nothing and returns how many
    // entries the palette holds.
    int GetEntryCount() const { return static_cast<int>(::GetPaletteEntries(m_hObject, 0, 0, nullptr)); }
    // Copies up to count entries from index start into entries and returns how many were copied.
    UINT GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* entries) const
    {
        return ::GetPaletteEntries(m_hObject, start, count, entries);
    }
};
