#pragma once

#include "docklauncher/DockLauncherClickInterceptRegistry.h"

#include <gtest/gtest.h>

// A registry with the Launcher visible beside a Dock whose geometry lags the pointer, so a press
// on the tile goes through to the Dock as a pass-through close.
namespace tarvello::docklauncher_testing {

using Registry = DockLauncherClickInterceptRegistry;
using Resolution = DockLauncherPassThroughResolution;

constexpr std::int32_t dockProcess = 77;
constexpr std::uint64_t millisecond = 1'000'000;
inline const platform::DesktopPoint down{120, 920};
inline const platform::DesktopRect exactItem{110, 905, 30, 30};

inline DockMouseEvent mouse(platform::DesktopPoint location, std::uint64_t timestamp,
                            bool isRelease) {
    DockMouseEvent event;
    event.windowNumbers.insert(5);
    event.targetProcessIdentifier = dockProcess;
    event.ownProcessIdentifier = 10;
    event.mouseEventNumber = 4;
    event.timestamp = timestamp;
    event.location = location;
    event.isRelease = isRelease;
    return event;
}

// A press on the tile while the Launcher shows and the geometry lags the pointer.
inline DockLauncherPassThroughCloseValidationRequest openPassThrough(Registry& registry,
                                                                     std::uint64_t at = 0) {
    registry.withLock([](Registry::Locked& l) {
        l.publishSnapshot({7, {100, 900, 50, 50}, {80, 880, 90, 90}, dockProcess, {5}, 0, true});
    });
    registry.updateVisibleLauncherDockToggle(true, platform::DesktopRect{0, 850, 400, 200});
    registry.hitTestDock(down);
    auto claim = registry.claimMouseDown(mouse(down, at, false));
    EXPECT_EQ(claim.kind, DockLauncherMouseDownClaim::Kind::passThroughVisibleClose);
    EXPECT_TRUE(registry.validatePassThroughVisibleClose(*claim.request));
    return *claim.request;
}

// Proves the pending close: the exact frame 100 ms after the press at `at`, the release on the
// item at 200 ms.
inline DockLauncherPassThroughCloseValidationToken
prove(Registry& registry, const DockLauncherPassThroughCloseValidationRequest& request,
      std::uint64_t at = 0) {
    EXPECT_FALSE(registry.completePassThroughVisibleCloseValidation(request, exactItem,
                                                                    at + 100 * millisecond));
    auto token = registry.advancePassThroughCycle(mouse(down, at + 200 * millisecond, true)).token;
    EXPECT_TRUE(token);
    return token.value_or(DockLauncherPassThroughCloseValidationToken{});
}

} // namespace tarvello::docklauncher_testing
