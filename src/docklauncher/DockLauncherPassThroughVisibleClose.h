#pragma once

#include "keyboard/DockClickInterceptionRecords.h"

#include <cstdint>
#include <optional>
#include <vector>

// The records of a click that went through to the Dock while the Launcher was visible: the
// request opened at the press, the proof's tokens and the receipt a proven close leaves behind.
namespace tarvello {

enum class DockLauncherPassThroughResolution : std::uint8_t { validating, validated, rejected };

struct DockLauncherPassThroughVisibleCloseCycle {
    DockLauncherPassThroughCloseValidationRequest request;
    std::vector<std::int64_t> dockWindowNumbers; // sorted, unique
    bool isInvalid = false;
    std::optional<platform::DesktopRect> exactDockItemFrame;
    std::optional<std::uint64_t> validationCompletedAtUptimeNanoseconds;
    std::optional<platform::DesktopPoint> upLocation;
    std::optional<std::uint64_t> upTimestamp;
    DockLauncherPassThroughResolution resolution = DockLauncherPassThroughResolution::validating;
    std::optional<DockLauncherPassThroughCloseValidationToken> validatedToken;
    bool didEmitValidatedTransition = false;
    bool didObserveMatchingGlobalMouseDown = false;
    std::optional<DockLauncherNativeReopenCycleIdentity> competingLauncherEntryInputBoundary;
};

enum class DockLauncherNativeReopenOwnership : std::uint8_t {
    available,
    transferredToMainActor,
    consumedByNativeReopen,
};

struct DockLauncherValidatedPassThroughVisibleCloseReceipt {
    DockLauncherPassThroughCloseValidationRequest request;
    DockLauncherPassThroughCloseValidationToken token;
    bool didObserveMatchingGlobalMouseDown = false;
    DockLauncherNativeReopenOwnership nativeReopenOwnership =
        DockLauncherNativeReopenOwnership::available;
};

} // namespace tarvello
