#pragma once

#include "platform/core/ServiceSlot.h"
#include "platform/net/ServerTrust.h"
#include "platform/security/Bytes.h"

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace tarvello {

struct PinningError {
    enum class Kind {
        trustEvaluationFailure,
        trustPolicyFailure,
        missingPins,
        pinMismatch,
        unpinnedHost
    };

    Kind kind;
    // trustEvaluationFailure: why the system refused the chain.
    std::optional<std::string> evaluationError;
    // trustPolicyFailure: the status of setting the host policy.
    std::int32_t policyStatus = 0;
};

struct PinningException : std::exception {
    explicit PinningException(PinningError error) : error(std::move(error)) {}
    const char* what() const noexcept override { return "server trust refused"; }
    PinningError error;
};

// Host name (lower case) to the Base64 SHA-256 digests of the public keys it may present.
using PinsByHost = std::map<std::string, std::set<std::string>>;

// Which hosts must be pinned, and whether a server's verified chain carries a pinned key.
class TarvelloTLSPinningPolicy final {
public:
    // Fail closed: without pins for these two, connections to them are refused.
    static constexpr const char* reportingServerHost = "reports.morvane.co";
    static constexpr const char* updateDownloadHost = "downloads.morvane.co";

    TarvelloTLSPinningPolicy(std::set<std::string> requiredPinnedHosts, PinsByHost pinsByHost);

    // The two required hosts and the pins of the bundle's resource, read once.
    static std::shared_ptr<TarvelloTLSPinningPolicy> shared();
    static platform::ServiceSlot<TarvelloTLSPinningPolicy>& serviceSlot();

    const std::set<std::string>& requiredPinnedHosts() const { return requiredPinnedHosts_; }
    const PinsByHost& pinsByHost() const { return pinsByHost_; }

    bool requiresPinning(std::string_view host) const;
    // Returns when the chain is trusted for the host and carries one of its pins; otherwise
    // throws PinningException, or DERException for a certificate that cannot be walked.
    void validate(platform::ServerTrust& trust, std::string_view host) const;

private:
    std::set<std::string> requiredPinnedHosts_;
    PinsByHost pinsByHost_;
};

// Host names trimmed of white space and line breaks, in lower case.
std::string normalizedPinnedHost(std::string_view host);

// The pin of a DER subjectPublicKeyInfo: Base64 of its SHA-256 digest.
std::string subjectPublicKeyInfoPin(platform::ByteView subjectPublicKeyInfo);

// The resource "TarvelloPinnedSPKIs.json" of the main bundle; empty when it is missing or
// cannot be decoded.
PinsByHost loadPinnedSPKIs();
PinsByHost decodePinnedSPKIs(std::string_view json);

} // namespace tarvello
