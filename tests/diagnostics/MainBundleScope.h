#pragma once

#include "platform/security/Bytes.h"
#include "runtime/MainBundle.h"

#include <memory>

namespace tarvello::testing {

// The main bundle's information dictionary for one test.
class MainBundleScope final {
public:
    explicit MainBundleScope(platform::PropertyDictionary info = {})
        : installed_(std::make_shared<MainBundle>(std::move(info), std::nullopt)) {}

    void replace(platform::PropertyDictionary info) {
        MainBundle::serviceSlot().replace(
            std::make_shared<MainBundle>(std::move(info), std::nullopt));
    }

private:
    platform::ScopedServiceOverride<MainBundle> installed_;
};

// True when OpenSSL's own Ed25519 verification accepts the signature.
bool verifiesWithOpenSsl(const platform::Bytes& publicKey, const platform::Bytes& signature,
                         std::string_view message);

} // namespace tarvello::testing
