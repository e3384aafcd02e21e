// The relay object EmbeddedReco: it makes one speech object for a container
// that hosts controls, hands it out, and connects the container's sinks to
// that object's events. Members return S_OK, S_FALSE or the connection
// results below.
#pragma once

#include <memory>
#include <string>

#include "IDuze1602.h"
#include "Types.h"

inline constexpr char kEmbeddedRecoClassId[] = "{826D0A7B-556D-4A40-8351-071EC24114E1}";
inline constexpr char kEmbeddedRecoProgId[] = "Speechctl.EmbeddedReco.1";

// A connection point of _IDuze1602Events.
class IDuze1602EventsConnectionPoint {
public:
    virtual ~IDuze1602EventsConnectionPoint() = default;
    // The identifier of _IDuze1602Events.
    virtual HRESULT GetConnectionInterface(std::string* iid) = 0;
    virtual HRESULT Advise(_IDuze1602Events* sink, DWORD* cookie) = 0;
    virtual HRESULT Unadvise(DWORD cookie) = 0;
};

class IEmbeddedReco {
public:
    virtual ~IEmbeddedReco() = default;
    // The speech object, made on first need and shared with the caller;
    // none (S_OK still) when it cannot be made.
    virtual HRESULT GetTheReco(std::shared_ptr<IDuze1602>* theReco) = 0;  // 1
    // The connection-point container: the one point of _IDuze1602Events
    // (lent: it lives as long as the relay); CONNECT_E_NOCONNECTION for any
    // other interface. No enumerator: S_FALSE.
    virtual HRESULT FindConnectionPoint(const char* iid, IDuze1602EventsConnectionPoint** point) = 0;
    virtual HRESULT EnumConnectionPoints(void** enumerator) = 0;
    // The container's site: none lets the speech object go.
    virtual HRESULT SetSite(void* site) = 0;
    virtual HRESULT GetSite(void** site) = 0;
};

// The creation entry of the relay (C linkage, looked up by name): the object
// of that class identifier, null when it cannot be made. The caller owns it.
inline constexpr char kCreateEmbeddedRecoExport[] = "CreateEmbeddedReco";
using CreateEmbeddedRecoFunction = IEmbeddedReco* (*)(const char* classId);
