#include "foundation/DockPreferences.h"

#include "platform/desktop/DockService.h"
#include "platform/desktop/Workspace.h"

#include <csignal>

namespace tarvello {

namespace {

constexpr const char* dockBundleIdentifier = "com.apple.dock";

} // namespace

const std::string& initDockPreferencesDomain() {
    static const std::string domain = "com.apple.dock";
    return domain;
}

const std::string& initDockAutohideDelayKey() {
    static const std::string key = "autohide-delay";
    return key;
}

const std::string& initDockAutohideTimeModifierKey() {
    static const std::string key = "autohide-time-modifier";
    return key;
}

const std::string& initDockMagnificationKey() {
    static const std::string key = "magnification";
    return key;
}

std::optional<DockEdge> currentDockEdge() {
    switch (platform::DockService::current().orientationAndPinning().orientation) {
    case 1:
    case 2:
        return DockEdge::bottom;
    case 3:
        return DockEdge::left;
    case 4:
        return DockEdge::right;
    default:
        return std::nullopt;
    }
}

void restartDock() {
    auto& workspace = platform::Workspace::current();
    for (const auto& application : workspace.runningApplications()) {
        auto state = application->state();
        // An ended process reports no identifier (-1), and a signal to 0 or -1 would reach a
        // whole process group or every process of the user.
        if (state.bundleIdentifier != dockBundleIdentifier || state.isTerminated ||
            state.processIdentifier <= 0) {
            continue;
        }
        workspace.sendSignal(state.processIdentifier, SIGTERM);
    }
}

} // namespace tarvello
