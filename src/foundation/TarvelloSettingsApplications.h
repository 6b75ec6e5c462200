#pragma once

#include "platform/fs/URL.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The applications the Launcher's terminal and editor commands open.
namespace tarvello::TarvelloSettings {

// For the terminal or the editor key: the stored path, trimmed, as a standardized URL (a folder
// URL for a bundle), when it names an ".app" bundle or a ".desktop" entry (links resolved, any
// letter case) that exists.
std::optional<platform::URL> applicationURL(std::string_view key);
// Stores the standardized path (links kept) when it names an ".app" bundle or a ".desktop"
// entry, whether or not it exists; none or any other path removes the key.
void setApplicationURL(const std::optional<platform::URL>& url, std::string_view key);

// One application a command prefers, by identifier or by the places it is usually installed.
struct PreferredApplicationCandidate {
    std::string displayName;
    std::optional<std::string> bundleIdentifier;
    std::vector<std::string> bundlePaths;
};

// The first candidate the workspace knows by identifier, else whose first existing path wins;
// candidates in order.
std::optional<platform::URL>
resolveInstalledApplicationURL(const std::vector<PreferredApplicationCandidate>& candidates);

} // namespace tarvello::TarvelloSettings
