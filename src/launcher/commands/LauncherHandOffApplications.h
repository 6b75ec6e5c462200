#pragma once

#include "foundation/TarvelloSettingsApplications.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello {

// The usual terminals and editors, in the order the Launcher prefers them when the user chose
// none: by the desktop entry's identifier, else at its usual place. The editors end with the
// desktop's own application for plain text, which every desktop has.
const std::vector<TarvelloSettings::PreferredApplicationCandidate>&
launcherTerminalApplicationCandidates();
std::vector<TarvelloSettings::PreferredApplicationCandidate> launcherEditorApplicationCandidates();

// The application stored under the settings key, else the first installed candidate; its path.
std::optional<std::string> launcherHandOffApplicationPath(
    std::string_view settingsKey,
    const std::vector<TarvelloSettings::PreferredApplicationCandidate>& candidates);

} // namespace tarvello
