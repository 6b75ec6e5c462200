#pragma once

#include "foundation/TarvelloHintModeExcludedApplication.h"
#include "platform/desktop/RunningApplication.h"

#include <memory>
#include <string>
#include <vector>

namespace tarvello {

// Two entries denote one application when both have a bundle identifier and they are equal, or
// when their bundle paths are equal.
bool isSameExcludedApplication(const TarvelloHintModeExcludedApplication& first,
                               const TarvelloHintModeExcludedApplication& second);

// The list with `entry` at the end and no other entry of the same application.
std::vector<TarvelloHintModeExcludedApplication>
excludedApplicationsAdding(const std::vector<TarvelloHintModeExcludedApplication>& stored,
                           const TarvelloHintModeExcludedApplication& entry);
std::vector<TarvelloHintModeExcludedApplication>
excludedApplicationsRemoving(const std::vector<TarvelloHintModeExcludedApplication>& stored,
                             const TarvelloHintModeExcludedApplication& entry);

// The running applications the add menu offers: regular ones with a bundle, not this program
// (by bundle or process) and none already listed, each once, sorted by name ignoring case (stable).
std::vector<TarvelloHintModeExcludedApplication> excludedApplicationCandidates(
    const std::vector<std::shared_ptr<platform::RunningApplication>>& running,
    const std::string& ownBundlePath, int ownProcessIdentifier,
    const std::vector<TarvelloHintModeExcludedApplication>& stored);

} // namespace tarvello
