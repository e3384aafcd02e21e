// The recogniser's one connection point, for _IDuze1602Events: the sinks in
// connection order, each with its cookie. The list is locked; the sinks are
// called outside the lock, synchronously, on the firing thread. A call
// already under way on another thread may still run when Unadvise returns.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "IDuze1602.h"
#include "ThreadSafety.h"
#include "Types.h"

class CRecoConnectionPoint {
public:
    CRecoConnectionPoint() = default;
    CRecoConnectionPoint(const CRecoConnectionPoint&) = delete;
    CRecoConnectionPoint& operator=(const CRecoConnectionPoint&) = delete;

    // Tells every sink already connected PlusLeFocus, then connects sink;
    // E_POINTER for a null sink or cookie.
    HRESULT Advise(_IDuze1602Events* sink, DWORD* cookie);
    // CONNECT_E_NOCONNECTION for a cookie that is not connected.
    HRESULT Unadvise(DWORD cookie);
    // Calls event on each sink, first connection first; a sink unadvised
    // meanwhile is passed over.
    void Fire(const std::function<void(_IDuze1602Events&)>& event);
    size_t Count() const;

private:
    struct Connection {
        _IDuze1602Events* sink;
        DWORD cookie;
        bool connected;
    };
    // The connections live now, in order; a copy of it is walked outside the lock.
    std::vector<std::shared_ptr<Connection>> Snapshot() const;

    mutable Mutex m_lock;
    std::vector<std::shared_ptr<Connection>> m_connections GUARDED_BY(m_lock);
    DWORD m_nextCookie GUARDED_BY(m_lock) = 1;
};
