#include "workspace/core/SpaceWindowOrderMemory.h"

#include "platform/text/Folding.h"
#include "platform/text/Trimming.h"

namespace tarvello {

std::string SpaceWindowOrderMemory::normalizedStableIdentifier(const std::string& identifier) {
    return platform::lowercased(platform::trimmingWhitespaceAndNewlines(identifier));
}

SpaceWindowOrderMemory::Identity SpaceWindowOrderMemory::identityOf(std::uint64_t spaceID) {
    if (auto bound = stableIdentifiersBySpaceID.value(spaceID)) {
        return Identity::stable(*bound);
    }
    return Identity::numeric(spaceID);
}

bool SpaceWindowOrderMemory::recordWindowOrder(const std::vector<std::uint32_t>& order,
                                               std::uint64_t spaceID) {
    auto identity = identityOf(spaceID);
    if (auto stored = ordersByIdentity.value(identity); stored && *stored == order) {
        return false;
    }
    if (order.empty()) {
        return ordersByIdentity.removeValue(identity);
    }
    ordersByIdentity.setValue(order, identity);
    return true;
}

std::vector<std::uint32_t> SpaceWindowOrderMemory::windowOrder(std::uint64_t spaceID) {
    return ordersByIdentity.value(identityOf(spaceID)).value_or(std::vector<std::uint32_t>{});
}

bool SpaceWindowOrderMemory::bindStableIdentifier(const std::string& identifier,
                                                  std::uint64_t spaceID) {
    auto normalized = normalizedStableIdentifier(identifier);
    if (normalized.empty()) {
        return false;
    }
    if (auto bound = stableIdentifiersBySpaceID.value(spaceID); bound == normalized) {
        return false;
    }
    std::optional<std::vector<std::uint32_t>> numericOrder;
    auto numeric = Identity::numeric(spaceID);
    if (auto found = ordersByIdentity.valuesByKey().find(numeric);
        found != ordersByIdentity.valuesByKey().end()) {
        numericOrder = found->second;
        ordersByIdentity.removeValue(numeric);
    }
    auto stable = Identity::stable(normalized);
    if (ordersByIdentity.valuesByKey().count(stable)) {
        ordersByIdentity.touch(stable);
    } else if (numericOrder) {
        ordersByIdentity.setValue(std::move(*numericOrder), stable);
    }
    stableIdentifiersBySpaceID.setValue(std::move(normalized), spaceID);
    return true;
}

} // namespace tarvello
