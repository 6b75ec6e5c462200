#pragma once

#include "platform/desktop/OwnWindowRegistry.h"
#include "platform/desktop/RunningApplication.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace tarvello {

// How the tracking model recognises this program, its settings window (the only window of the
// program it lists) and the Universal Control process. Main thread; every answer reads the
// program's windows as they are now.

inline constexpr const char* universalControlBundleIdentifier = "com.apple.universalcontrol";

const std::string& makeSettingsWindowIdentifier();

// The settings window with this number, if the program has it.
std::optional<platform::OwnWindow> findOwnWindow(std::uint32_t windowNumber);
// The numbers of the settings windows that are visible and not miniaturised.
std::set<std::uint32_t> ownVisibleWindowNumbers();
bool isOwnKeyWindow(std::uint32_t windowNumber);
// True when the key window is the settings window, or a sheet on it, and it is on screen.
bool isOwnSettingsWindowKey();
// This process, or another copy of this program.
bool isOwnApplication(const platform::RunningApplication& application);
bool isUniversalControlApplication(const platform::RunningApplication& application);

} // namespace tarvello
