#pragma once

namespace tarvello::platform {

// This program becoming the active application or ceasing to be it, posted on the default
// centre with no object whenever the window toolkit reports the change
// (`OwnWindowRegistry::setActive`).
namespace ApplicationNotifications {
inline constexpr const char* didBecomeActive = "NSApplicationDidBecomeActiveNotification";
inline constexpr const char* didResignActive = "NSApplicationDidResignActiveNotification";
} // namespace ApplicationNotifications

} // namespace tarvello::platform
