// The bundle's pin file "TarvelloPinnedSPKIs.json".

#include "FuzzSupport.h"
#include "diagnostics/TarvelloTLSPinningPolicy.h"

using namespace tarvello;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto pins = decodePinnedSPKIs(fuzz::textOf(data, size));
    TarvelloTLSPinningPolicy policy({TarvelloTLSPinningPolicy::reportingServerHost}, pins);
    for (const auto& [host, hostPins] : pins) {
        require(normalizedPinnedHost(host) == host, "hosts are stored normalized");
        require(policy.requiresPinning(host), "every host of the file is pinned");
        for (const auto& pin : hostPins) {
            require(!pin.empty(), "empty pins are dropped");
        }
    }
    return 0;
}
