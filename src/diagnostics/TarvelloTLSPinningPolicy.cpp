#include "diagnostics/TarvelloTLSPinningPolicy.h"

#include "diagnostics/DERReader.h"
#include "platform/fs/AtomicFile.h"
#include "platform/security/Base64.h"
#include "platform/security/Hashing.h"
#include "platform/text/Trimming.h"
#include "runtime/MainBundle.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tarvello {

using namespace platform;

namespace {

constexpr std::string_view pinPrefix = "sha256/";

std::set<std::string> normalizedPins(const std::vector<std::string>& pins) {
    std::set<std::string> result;
    for (const auto& pin : pins) {
        auto value = trimmingWhitespaceAndNewlines(pin);
        if (value.starts_with(pinPrefix)) {
            value.erase(0, pinPrefix.size());
        }
        if (!value.empty()) {
            result.insert(std::move(value));
        }
    }
    return result;
}

[[noreturn]] void refuse(PinningError::Kind kind, std::optional<std::string> evaluationError = {},
                         std::int32_t policyStatus = 0) {
    throw PinningException(PinningError{kind, std::move(evaluationError), policyStatus});
}

} // namespace

std::string normalizedPinnedHost(std::string_view host) {
    auto value = trimmingWhitespaceAndNewlines(host);
    std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return value;
}

std::string subjectPublicKeyInfoPin(ByteView subjectPublicKeyInfo) {
    auto digest = sha256(subjectPublicKeyInfo);
    return digest ? base64Encoded(*digest) : std::string();
}

PinsByHost decodePinnedSPKIs(std::string_view json) {
    PinsByHost pins;
    try {
        auto resource = nlohmann::json::parse(json);
        const auto& hosts = resource.at("hosts");
        if (!hosts.is_object()) {
            return {};
        }
        for (const auto& [host, entry] : hosts.items()) {
            pins[normalizedPinnedHost(host)] =
                normalizedPins(entry.at("spkiSha256").get<std::vector<std::string>>());
        }
    } catch (const nlohmann::json::exception&) {
        return {};
    }
    return pins;
}

PinsByHost loadPinnedSPKIs() {
    auto path = MainBundle::main().pathForResource("TarvelloPinnedSPKIs", "json");
    auto contents = path ? readFile(*path) : std::nullopt;
    return contents ? decodePinnedSPKIs(*contents) : PinsByHost{};
}

TarvelloTLSPinningPolicy::TarvelloTLSPinningPolicy(std::set<std::string> requiredPinnedHosts,
                                                   PinsByHost pinsByHost)
    : requiredPinnedHosts_(std::move(requiredPinnedHosts)), pinsByHost_(std::move(pinsByHost)) {}

std::shared_ptr<TarvelloTLSPinningPolicy> TarvelloTLSPinningPolicy::shared() {
    return serviceSlot().shared();
}

platform::ServiceSlot<TarvelloTLSPinningPolicy>& TarvelloTLSPinningPolicy::serviceSlot() {
    static ServiceSlot<TarvelloTLSPinningPolicy> instance([] {
        return std::make_shared<TarvelloTLSPinningPolicy>(
            std::set<std::string>{TarvelloTLSPinningPolicy::reportingServerHost,
                                  TarvelloTLSPinningPolicy::updateDownloadHost},
            loadPinnedSPKIs());
    });
    return instance;
}

bool TarvelloTLSPinningPolicy::requiresPinning(std::string_view host) const {
    auto normalized = normalizedPinnedHost(host);
    return requiredPinnedHosts_.contains(normalized) || pinsByHost_.contains(normalized);
}

void TarvelloTLSPinningPolicy::validate(ServerTrust& trust, std::string_view host) const {
    using Kind = PinningError::Kind;
    auto normalized = normalizedPinnedHost(host);
    if (!requiresPinning(normalized)) {
        refuse(Kind::unpinnedHost);
    }
    if (auto status = trust.setSslPolicy(normalized); status != 0) {
        refuse(Kind::trustPolicyFailure, std::nullopt, status);
    }
    // A pin never stands in for the system's judgement of the chain.
    if (auto evaluation = trust.evaluate(); !evaluation.trusted) {
        refuse(Kind::trustEvaluationFailure, evaluation.error);
    }
    auto pins = pinsByHost_.find(normalized);
    if (pins == pinsByHost_.end() || pins->second.empty()) {
        refuse(Kind::missingPins);
    }
    for (const auto& certificate : trust.certificateChain()) {
        if (pins->second.contains(
                subjectPublicKeyInfoPin(extractSubjectPublicKeyInfo(certificate)))) {
            return;
        }
    }
    refuse(Kind::pinMismatch);
}

} // namespace tarvello
