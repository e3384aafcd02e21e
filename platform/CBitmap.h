// A bitmap object owning its HBITMAP (deleted with it).
#pragma once

#include "Export.h"

#include "Dib.h"
#include "GdiHandle.h"

// The creating calls hand their new handle to Attach and return its result, and the getters read
// the held m_hObject.
class VELMORA_EXPORT CBitmap : public CGdiHandle<HBITMAP> {
public:
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits)
    {
        return Attach(::CreateBitmap(width, height, planes, bitCount, bits));
    }
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height)
    {
        return Attach(::CreateCompatibleBitmap(dc, width, height));
    }
    // Fills bm from the held handle and returns what ::GetObject returns.
    int GetBitmap(BITMAP* bm) const { return ::GetObject(m_hObject, sizeof(BITMAP), bm); }
    int GetObject(int size, LPVOID out) const { return ::GetObject(m_hObject, size, out); }
};
