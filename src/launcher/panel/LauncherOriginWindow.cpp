#include "launcher/panel/LauncherPanelServices.h"

#include "platform/desktop/OwnWindowRegistry.h"

#include <cmath>
#include <limits>

namespace tarvello {

bool isWindowListEntryOwnedBy(const platform::WindowListEntry& entry,
                              std::int32_t processIdentifier) {
    if (!entry.ownerProcessIdentifier) {
        return false;
    }
    // Compared whole: an owner number past 32 bits never matches by its low bits.
    if (const auto* number = entry.ownerProcessIdentifier->get<std::int64_t>()) {
        return *number == processIdentifier;
    }
    if (const auto* number = entry.ownerProcessIdentifier->get<double>()) {
        return std::trunc(*number) == processIdentifier;
    }
    return false;
}

bool windowBelongsToProcess(std::uint32_t window, std::int32_t processIdentifier) {
    auto list = platform::WindowServer::current().copyWindowList(
        platform::WindowListQuery::singleWindow(window));
    return list && !list->empty() && isWindowListEntryOwnedBy(list->front(), processIdentifier);
}

std::optional<std::uint32_t> currentOwnKeyWindowNumber() {
    auto key = platform::OwnWindowRegistry::shared().keyWindow();
    if (!key || key->identifier != "TarvelloSettingsWindow" || !key->isVisible ||
        key->isMiniaturized || key->windowNumber <= 0 ||
        key->windowNumber > std::numeric_limits<std::uint32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(key->windowNumber);
}

} // namespace tarvello
