#pragma once

#include "platform/net/ServerTrust.h"

#include <string>
#include <vector>

namespace tarvello::testing {

// A server's chain as scripted DER certificates, with the system's verdict chosen by the test.
class FakeServerTrust final : public platform::ServerTrust {
public:
    std::int32_t setSslPolicy(std::string_view host) override {
        policyHost = host;
        return policyStatus;
    }
    Evaluation evaluate() override {
        ++evaluations;
        return trusted ? Evaluation{true, std::nullopt} : Evaluation{false, "certificate expired"};
    }
    std::vector<platform::Bytes> certificateChain() const override { return chain; }

    std::int32_t policyStatus = 0;
    bool trusted = true;
    std::vector<platform::Bytes> chain;
    std::string policyHost;
    int evaluations = 0;
};

} // namespace tarvello::testing
