#pragma once

#include "platform/net/HttpMessage.h"
#include "platform/net/ServerTrust.h"
#include "platform/net/UrlError.h"

#include <optional>

namespace tarvello::platform {

class DataTask;
class HttpSession;

// Hears a session's tasks, on the session's thread. The session keeps its delegate until it has
// been invalidated and its last task has ended.
class HttpSessionDelegate {
public:
    virtual ~HttpSessionDelegate() = default;

    // Every TLS handshake of every task, each redirect hop included, asks this before anything
    // is sent. Default handling is the system's own judgement of the chain and host.
    virtual ChallengeDisposition didReceiveChallenge(HttpSession&, DataTask&,
                                                     const ServerTrustChallenge&) {
        return ChallengeDisposition::performDefaultHandling;
    }

    // Only for tasks made without a completion.
    virtual void didReceiveResponse(HttpSession&, DataTask&, const HttpResponse&) {}
    virtual void didReceiveData(HttpSession&, DataTask&, ByteView) {}
    virtual void didComplete(HttpSession&, DataTask&, const std::optional<UrlError>&) {}
};

} // namespace tarvello::platform
