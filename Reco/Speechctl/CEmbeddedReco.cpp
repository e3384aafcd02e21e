/*
 * Holds one speech object, made by the factory on first need, and relays event connections to it.
 * Each cookie it hands out is recorded, so a teardown, on destruction or on SetSite(null), can
 * unadvise them all before closing the engine.
 */
#include "CEmbeddedReco.h"

#include <algorithm>

#include "CReco.h"
#include "CString.h"

CEmbeddedReco::CEmbeddedReco(Factory factory) : m_factory(std::move(factory))
{
    if (!m_factory) m_factory = [] { return std::shared_ptr<IDuze1602>(std::make_shared<CReco>()); };
}

CEmbeddedReco::~CEmbeddedReco() { TearDown(); }

bool CEmbeddedReco::EnsureReco()
{
    if (m_reco) return true;
    try {
        // A factory that throws or returns null leaves m_reco null, and the next call tries the
        // factory again.
        m_reco = m_factory();
    } catch (...) {
        m_reco.reset();
    }
    return m_reco != nullptr;
}

void CEmbeddedReco::TearDown()
{
    if (!m_reco) return;
    for (DWORD cookie : m_cookies) (void)m_reco->Unadvise(cookie);
    m_cookies.clear();
    (void)m_reco->FermerMoteur();
    m_reco.reset();
}

HRESULT CEmbeddedReco::GetTheReco(std::shared_ptr<IDuze1602>* theReco)
{
    if (!theReco) return S_FALSE;
    theReco->reset();
    // A failed creation still answers S_OK, with theReco left null.
    if (EnsureReco()) *theReco = m_reco;
    return S_OK;
}

HRESULT CEmbeddedReco::FindConnectionPoint(const char* iid, IDuze1602EventsConnectionPoint** point)
{
    if (!point) return E_POINTER;
    *point = nullptr;
    // The interface id is compared without regard to case; the connection point handed back is
    // this object itself.
    if (!iid || CString(iid).CompareNoCase(kIDuze1602EventsId) != 0) return CONNECT_E_NOCONNECTION;
    *point = this;
    return S_OK;
}

HRESULT CEmbeddedReco::EnumConnectionPoints(void** enumerator)
{
    if (enumerator) *enumerator = nullptr;
    return S_FALSE;
}

HRESULT CEmbeddedReco::SetSite(void* site)
{
    if (!site) TearDown();
    return S_OK;
}

HRESULT CEmbeddedReco::GetSite(void** site)
{
    if (site) *site = nullptr;
    return S_FALSE;
}

HRESULT CEmbeddedReco::GetConnectionInterface(std::string* iid)
{
    if (!iid) return E_POINTER;
    *iid = kIDuze1602EventsId;
    return S_OK;
}

HRESULT CEmbeddedReco::Advise(_IDuze1602Events* sink, DWORD* cookie)
{
    if (!cookie) return E_POINTER;
    *cookie = 0;
    if (!EnsureReco()) return CONNECT_E_CANNOTCONNECT;
    const HRESULT result = m_reco->Advise(sink, cookie);
    if (result == S_OK) m_cookies.push_back(*cookie);
    return result;
}

HRESULT CEmbeddedReco::Unadvise(DWORD cookie)
{
    const auto found = std::find(m_cookies.begin(), m_cookies.end(), cookie);
    if (!m_reco || found == m_cookies.end()) return CONNECT_E_NOCONNECTION;
    // The cookie is forgotten before the call is forwarded, so TearDown does not retry a failed
    // Unadvise.
    m_cookies.erase(found);
    return m_reco->Unadvise(cookie);
}
