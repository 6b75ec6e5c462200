#pragma once

#include "foundation/TarvelloHintModeExcludedApplication.h"
#include "platform/desktop/RunningApplication.h"
#include "platform/fs/URL.h"

#include <optional>
#include <string>
#include <vector>

// The applications in which hint mode is off. The event-tap thread reads the list directly.
namespace tarvello::TarvelloSettings {

// De-duplicated; entries that cannot be read are left out.
std::vector<TarvelloHintModeExcludedApplication> hintModeExcludedApplications();
// De-duplicates, stores and posts `tarvelloHintModeExcludedApplicationsDidChange`, also when the
// list is unchanged. Nothing is written or posted when the list cannot be encoded.
void setHintModeExcludedApplications(
    const std::vector<TarvelloHintModeExcludedApplication>& applications);

// An entry matches by equal bundle identifiers (both present), else by the standardized path
// of the application's bundle URL; case-sensitive.
bool isHintModeExcluded(const std::optional<std::string>& bundleIdentifier,
                        const std::optional<platform::URL>& bundleURL);
bool isHintModeExcluded(const platform::RunningApplication& application);

// Entries for the settings window. Symbolic links in the bundle path are kept.
TarvelloHintModeExcludedApplication
makeHintModeExcludedApplicationFromURL(const platform::URL& bundleURL);
TarvelloHintModeExcludedApplication makeHintModeExcludedApplicationFromRunningApplication(
    const platform::RunningApplication& application, const platform::URL& bundleURL,
    bool usesBundleDisplayName);

// The application's display name when the path lies in a folder the Launcher may read and
// exists, else `fallback`.
std::string applicationDisplayNameIfAccessible(const std::string& path,
                                               const std::string& fallback);

} // namespace tarvello::TarvelloSettings
