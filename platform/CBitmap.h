// A bitmap object owning its HBITMAP (deleted with it).
#pragma once

#include "Dib.h"

class CBitmap {
public:
    CBitmap() = default;
    ~CBitmap() { DeleteObject(); }
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    BOOL Attach(HBITMAP bitmap)
    {
        if (m_hObject || !bitmap) return FALSE;
        m_hObject = bitmap;
        return TRUE;
    }
    HBITMAP Detach()
    {
        HBITMAP b = m_hObject;
        m_hObject = nullptr;
        return b;
    }
    BOOL DeleteObject()
    {
        if (!m_hObject) return FALSE;
        return ::DeleteObject(Detach());
    }
    HBITMAP GetSafeHandle() const { return m_hObject; }
    operator HBITMAP() const { return m_hObject; }

    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits)
    {
        return Attach(::CreateBitmap(width, height, planes, bitCount, bits));
    }
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height)
    {
        return Attach(::CreateCompatibleBitmap(dc, width, height));
    }
    int GetBitmap(BITMAP* bm) const { return ::GetObject(m_hObject, sizeof(BITMAP), bm); }
    int GetObject(int size, LPVOID out) const { return ::GetObject(m_hObject, size, out); }

    HBITMAP m_hObject = nullptr;
};
