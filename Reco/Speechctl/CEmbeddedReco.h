// EmbeddedReco: one speech object in this process for a container, and its
// events relayed: a sink advised here is advised on the speech object.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "IEmbeddedReco.h"

class CEmbeddedReco : public IEmbeddedReco, private IDuze1602EventsConnectionPoint {
public:
    using Factory = std::function<std::shared_ptr<IDuze1602>()>;
    // factory makes the speech object (default: a CReco); it may fail (null).
    explicit CEmbeddedReco(Factory factory = {});
    ~CEmbeddedReco() override;
    CEmbeddedReco(const CEmbeddedReco&) = delete;
    CEmbeddedReco& operator=(const CEmbeddedReco&) = delete;

    HRESULT GetTheReco(std::shared_ptr<IDuze1602>* theReco) override;
    HRESULT FindConnectionPoint(const char* iid, IDuze1602EventsConnectionPoint** point) override;
    HRESULT EnumConnectionPoints(void** enumerator) override;
    HRESULT SetSite(void* site) override;
    HRESULT GetSite(void** site) override;

private:
    // The connection point.
    HRESULT GetConnectionInterface(std::string* iid) override;
    HRESULT Advise(_IDuze1602Events* sink, DWORD* cookie) override;
    // Unadvises a cookie this point handed out on the speech object.
    HRESULT Unadvise(DWORD cookie) override;

    bool EnsureReco();
    // Unadvises what was advised here, closes the engine, lets the object go.
    void TearDown();

    Factory m_factory;
    std::shared_ptr<IDuze1602> m_reco;
    std::vector<DWORD> m_cookies;
};
