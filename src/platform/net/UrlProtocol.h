#pragma once

#include "platform/net/HttpMessage.h"
#include "platform/net/UrlError.h"
#include "platform/security/Bytes.h"

#include <memory>

namespace tarvello::platform {

// What a protocol handler reports for the request it loads: a response, its data in order,
// then exactly one end. Calls may come from any thread.
class UrlProtocolClient {
public:
    virtual ~UrlProtocolClient() = default;
    virtual void didReceiveResponse(const HttpResponse& response) = 0;
    virtual void didLoadData(ByteView data) = 0;
    virtual void didFinishLoading() = 0;
    virtual void didFailWithError(const UrlError& error) = 0;
};

// Loads one claimed request in its own way.
class UrlProtocol {
public:
    virtual ~UrlProtocol() = default;
    virtual void startLoading() = 0;
    virtual void stopLoading() = 0;
};

// A kind of protocol handler a session configuration lists: it decides which requests it
// claims and makes one handler per claimed request.
class UrlProtocolClass {
public:
    virtual ~UrlProtocolClass() = default;
    virtual bool canInit(const HttpRequest& request) const = 0;
    virtual HttpRequest canonicalRequest(const HttpRequest& request) const { return request; }
    virtual std::shared_ptr<UrlProtocol> make(const HttpRequest& request,
                                              std::shared_ptr<UrlProtocolClient> client) const = 0;
};

} // namespace tarvello::platform
