#pragma once

#include "storage/FileManager.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello {

// Application bundles below folders and the names they are shown under. Bundles are folders
// whose name ends in ".app"; paths are absolute. Stateless; any thread.

// An application known by name, identifier and usual install paths (in order of preference).
struct KnownApplication {
    std::string displayName;
    std::optional<std::string> bundleIdentifier;
    std::vector<std::string> candidatePaths;
};

// The bundles at most `maximumDepth` folders below `folder` (0: directly in it), in walking
// order, each with its links resolved; hidden folders and the insides of bundles are not
// entered. Empty when the folder is missing or unreadable.
std::vector<std::string> enumerateApplicationBundles(const std::string& folder,
                                                     const FileManager& fileManager,
                                                     int maximumDepth);

// Trimmed, with a trailing ".app" (any case) dropped when something is left; none when blank.
std::optional<std::string> cleanedApplicationName(const std::optional<std::string>& name);

// The bundle's "InfoPlist" strings value of `key` for the first of `localizations` that has
// one; none when no table holds it (or it holds the missing marker). Blank values are returned.
std::optional<std::string> localizedInfoPlistString(std::string_view key,
                                                    const std::string& bundlePath,
                                                    const std::vector<std::string>& localizations);

// The user's preferred languages from LANGUAGE, then LC_ALL, then LANG ("de_DE.UTF-8" is "de_DE").
std::vector<std::string> preferredLocalizations();

// The installed application: the workspace's answer for its identifier, else the first
// candidate path that exists.
std::optional<std::string> resolveConfiguredApplicationURL(const KnownApplication& application,
                                                           const FileManager& fileManager);

// The name a bundle is shown under; never empty for a non-empty path. A bundle renamed by the
// user keeps the name the user gave it.
std::string resolveApplicationDisplayName(const std::string& bundleURL,
                                          const std::vector<std::string>& localizations,
                                          const std::optional<std::string>& givenName,
                                          const FileManager& fileManager);

} // namespace tarvello
