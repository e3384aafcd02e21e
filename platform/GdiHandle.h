// An object owning the handle of a GDI object (deleted with it): the common
// part of CBitmap and CPalette.
#pragma once

#include "Dib.h"

template <typename Handle>
class CGdiHandle {
public:
    CGdiHandle() = default;
    ~CGdiHandle() { DeleteObject(); }
    CGdiHandle(const CGdiHandle&) = delete;
    CGdiHandle& operator=(const CGdiHandle&) = delete;

    BOOL Attach(Handle handle)
    {
        if (m_hObject || !handle) return FALSE;
        m_hObject = handle;
        return TRUE;
    }
    Handle Detach()
    {
        Handle h = m_hObject;
        m_hObject = nullptr;
        return h;
    }
    BOOL DeleteObject()
    {
        if (!m_hObject) return FALSE;
        return ::DeleteObject(Detach());
    }
    Handle GetSafeHandle() const { return m_hObject; }
    operator Handle() const { return m_hObject; }

    Handle m_hObject = nullptr;
};
