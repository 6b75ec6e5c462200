#pragma once

#include "platform/security/Bytes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello::platform {

// The certificates a server presented in one TLS handshake, and the system's judgement of them.
class ServerTrust {
public:
    struct Evaluation {
        bool trusted = false;
        // Why not, when not.
        std::optional<std::string> error;
    };

    virtual ~ServerTrust() = default;

    // Judge the chain as a TLS server for this host name (or IP address). 0, or a non-zero
    // status when the name cannot be used.
    virtual std::int32_t setSslPolicy(std::string_view host) = 0;
    // Chain to a trusted root, validity dates and the policy's host. The chain is judged once;
    // later calls give the same answer.
    virtual Evaluation evaluate() = 0;
    // The DER bytes of each certificate, leaf first; after a successful evaluation, the chain
    // up to its trusted root.
    virtual std::vector<Bytes> certificateChain() const = 0;
};

enum class ChallengeDisposition {
    useCredential,
    performDefaultHandling,
    cancelAuthenticationChallenge
};

// A server's certificates to be judged before anything is sent to it.
struct ServerTrustChallenge {
    std::string host;
    int port = 0;
    ServerTrust& serverTrust;
};

} // namespace tarvello::platform
