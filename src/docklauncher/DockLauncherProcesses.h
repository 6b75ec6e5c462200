#pragma once

#include "platform/core/ProcessInfo.h"
#include "platform/desktop/OwnWindowRegistry.h"
#include "platform/desktop/Workspace.h"

#include <cstdint>
#include <optional>

// The processes the Dock launcher tells apart: this program, the frontmost application, the Dock.
namespace tarvello {

inline constexpr const char* dockBundleIdentifier = "com.apple.dock";

inline std::int32_t ownProcessIdentifier() {
    return platform::ProcessInfo::current().processIdentifier();
}

inline bool isProgramActive() {
    return platform::OwnWindowRegistry::shared().isActive();
}

inline std::optional<std::int32_t> frontmostProcessIdentifier() {
    auto frontmost = platform::Workspace::current().frontmostApplication();
    return frontmost ? std::optional(frontmost->processIdentifier()) : std::nullopt;
}

inline bool isRunningProcess(std::int32_t processIdentifier) {
    auto application = platform::Workspace::current().runningApplication(processIdentifier);
    return application && !application->isTerminated();
}

} // namespace tarvello
