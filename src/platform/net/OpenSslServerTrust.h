#pragma once

#include "platform/net/ServerTrust.h"

#include <openssl/x509_vfy.h>

#include <optional>

namespace tarvello::platform {

// The chain a server presented, as OpenSSL holds it while it verifies the handshake.
class OpenSslServerTrust final : public ServerTrust {
public:
    explicit OpenSslServerTrust(X509_STORE_CTX* store) : store_(store) {}

    std::int32_t setSslPolicy(std::string_view host) override;
    Evaluation evaluate() override;
    std::vector<Bytes> certificateChain() const override;

private:
    X509_STORE_CTX* store_;
    std::optional<Evaluation> evaluation_;
};

} // namespace tarvello::platform
