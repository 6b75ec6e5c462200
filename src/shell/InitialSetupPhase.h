#pragma once

#include "foundation/TarvelloRunMode.h"
#include "platform/core/UserDefaults.h"
#include "storage/FileManager.h"

#include <optional>
#include <string_view>

namespace tarvello {

namespace InitialSetupKeys {
inline constexpr std::string_view phase = "TarvelloInitialSetupPhaseV1";
inline constexpr std::string_view selectedRunMode = "TarvelloInitialSetupSelectedRunModeV1";
inline constexpr std::string_view pending = "pending";
inline constexpr std::string_view completed = "completed";
} // namespace InitialSetupKeys

// An earlier installation left data behind: the settings database file, or a "Tarvello" key in
// the defaults other than the two setup keys.
bool isExistingInstallation(const platform::UserDefaults& defaults, const FileManager& files);

// True when setup is completed, false when pending. A missing or unknown stored phase is decided
// from `isExistingInstallation` and written back; demo mode counts as completed and writes
// nothing.
bool resolveInitialSetupPhaseAtLaunch(platform::UserDefaults& defaults, const FileManager& files);
// The same with the installation evidence read earlier, before the launch wrote anything.
bool resolveInitialSetupPhaseAtLaunch(platform::UserDefaults& defaults,
                                      bool wasExistingInstallation);

bool isInitialSetupCompleted();
std::optional<TarvelloRunMode> storedInitialSetupRunMode();

// Completes setup when the stored selection matches `requestedMode` and Accessibility is
// trusted: stores the run mode, marks setup completed and forgets the selection. False, with
// nothing changed, otherwise.
bool completeInitialSetup(TarvelloRunMode requestedMode, bool isAccessibilityTrusted);

} // namespace tarvello
