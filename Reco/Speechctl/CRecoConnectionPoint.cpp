/*
 * The connection point's sinks are kept in a shared list under m_lock, and sinks are called only
 * on a copy of that list taken by Snapshot. Each entry is shared, so when Unadvise clears an
 * entry's connected flag, a Fire walking an older copy sees the change and passes that sink over.
 */
#include "CRecoConnectionPoint.h"

#include <algorithm>

std::vector<std::shared_ptr<CRecoConnectionPoint::Connection>> CRecoConnectionPoint::Snapshot() const
{
    MutexLock hold(m_lock);
    return m_connections;
}

HRESULT CRecoConnectionPoint::Advise(_IDuze1602Events* sink, DWORD* cookie)
{
    if (!sink || !cookie) return E_POINTER;
    *cookie = 0;
    Fire([](_IDuze1602Events& s) { s.PlusLeFocus(); });
    MutexLock hold(m_lock);
    DWORD next = m_nextCookie++;
    // Cookie 0, the value the caller holds until success, is skipped when the counter wraps
    // around.
    if (next == 0) next = m_nextCookie++;
    m_connections.push_back(std::make_shared<Connection>(Connection{sink, next, true}));
    *cookie = next;
    return S_OK;
}

HRESULT CRecoConnectionPoint::Unadvise(DWORD cookie)
{
    MutexLock hold(m_lock);
    const auto found = std::find_if(m_connections.begin(), m_connections.end(),
                                    [cookie](const std::shared_ptr<Connection>& c) { return c->cookie == cookie; });
    if (found == m_connections.end()) return CONNECT_E_NOCONNECTION;
    (*found)->connected = false;
    m_connections.erase(found);
    return S_OK;
}

void CRecoConnectionPoint::Fire(const std::function<void(_IDuze1602Events&)>& event)
{
    for (const std::shared_ptr<Connection>& c : Snapshot()) {
        _IDuze1602Events* sink = nullptr;
        {
            MutexLock hold(m_lock);
            if (c->connected) sink = c->sink;
        }
        if (sink) event(*sink);
    }
}

size_t CRecoConnectionPoint::Count() const
{
    MutexLock hold(m_lock);
    return m_connections.size();
}
