#pragma once

#include <optional>
#include <string>

namespace tarvello {

// The Accessibility identifier of the program's settings window, the one own window the bar
// lists.
inline constexpr const char* ownSettingsWindowIdentifier = "TarvelloSettingsWindow";

// Whether a window of this process is its settings window: `isSettingsWindowNumber` says the
// program found its settings window under the window's number; otherwise the trimmed
// Accessibility identifier decides.
bool isOwnSettingsWindow(const std::optional<std::string>& identifier, bool isSettingsWindowNumber);

// Known windows that report the subrole "AXUnknown" and are still ordinary main windows: a few
// applications' windows by bundle identifier and title, and titled windows of a bundleless Wine
// process.
bool isAllowedUnknownSubroleWindow(const std::optional<std::string>& bundleIdentifier,
                                   const std::optional<std::string>& title,
                                   const std::optional<std::string>& identifier,
                                   const std::optional<std::string>& role,
                                   const std::optional<std::string>& roleDescription,
                                   bool isBundlelessWineWindowOwner);

} // namespace tarvello
