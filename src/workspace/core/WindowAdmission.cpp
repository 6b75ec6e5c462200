#include "workspace/core/WindowAdmission.h"

#include "platform/text/Trimming.h"

namespace tarvello {

namespace {

// Trimmed; blank counts as missing.
std::optional<std::string> trimmed(const std::optional<std::string>& value) {
    if (!value) {
        return std::nullopt;
    }
    auto text = platform::trimmingWhitespaceAndNewlines(*value);
    return text.empty() ? std::nullopt : std::optional(std::move(text));
}

bool isPlainWindow(const std::optional<std::string>& role,
                   const std::optional<std::string>& roleDescription) {
    auto description = trimmed(roleDescription);
    return trimmed(role) == "AXWindow" && (!description || *description == "window");
}

} // namespace

bool isOwnSettingsWindow(const std::optional<std::string>& identifier,
                         bool isSettingsWindowNumber) {
    if (isSettingsWindowNumber) {
        return true;
    }
    return identifier &&
           platform::trimmingWhitespaceAndNewlines(*identifier) == ownSettingsWindowIdentifier;
}

bool isAllowedUnknownSubroleWindow(const std::optional<std::string>& bundleIdentifier,
                                   const std::optional<std::string>& title,
                                   const std::optional<std::string>& identifier,
                                   const std::optional<std::string>& role,
                                   const std::optional<std::string>& roleDescription,
                                   bool isBundlelessWineWindowOwner) {
    if (!isPlainWindow(role, roleDescription)) {
        return false;
    }
    auto trimmedTitle = trimmed(title);
    if (bundleIdentifier == "com.apple.dt.Xcode") {
        return trimmedTitle == "Welcome to Xcode" && trimmed(identifier) == "Welcome";
    }
    if (bundleIdentifier == "com.blackmagic-design.DiskSpeedTest") {
        return trimmedTitle == "Blackmagic Design Disk Speed Test";
    }
    return isBundlelessWineWindowOwner && !trimmed(bundleIdentifier) && trimmedTitle.has_value();
}

} // namespace tarvello
