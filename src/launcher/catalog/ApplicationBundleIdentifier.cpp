#include "launcher/catalog/ApplicationBundleIdentifier.h"

#include "platform/text/Trimming.h"

namespace tarvello {

std::optional<std::string>
normalizedApplicationBundleIdentifier(const std::optional<std::string>& bundleIdentifier) {
    if (!bundleIdentifier) {
        return std::nullopt;
    }
    auto trimmed = platform::trimmingWhitespaceAndNewlines(*bundleIdentifier);
    if (trimmed.empty()) {
        return std::nullopt;
    }
    if (trimmed == "com.valvesoftware.steam.helper") {
        return "com.valvesoftware.steam";
    }
    return trimmed;
}

} // namespace tarvello
