#pragma once

#include "platform/desktop/ApplicationHandlers.h"

namespace tarvello::platform {

// Linux has no system-settings panes to open by URL and no bundle identifiers: nothing takes
// these URLs and no application is found by identifier.
class LinuxApplicationHandlers final : public ApplicationHandlers {
public:
    bool openURL(const std::string&) override { return false; }
    std::optional<std::string> applicationURLForBundleIdentifier(const std::string&) override {
        return std::nullopt;
    }
};

} // namespace tarvello::platform
