#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarvello {

struct ApplicationBundleFilterOptions {
    bool isAgent = false;
    bool isBackgroundOnly = false;
    bool allowsAgent = false;
    bool allowsCoreServicesUserApplication = false;
    bool allowsCurrentApplication = false;
    // False for bundles whose folders must not be touched: the path is then only standardized.
    bool resolvesSymlinks = true;
};

// Whether the bundle at `bundlePath` counts as a user application: not a helper, framework
// resource, system agent or a bundle hidden in a Library folder. Lexical apart from resolving
// links (when asked) and reading this program's own location from the installed desktop.
bool isApplicationBundleAllowed(std::string_view bundlePath,
                                const std::optional<std::string>& bundleIdentifier,
                                const ApplicationBundleFilterOptions& options);

} // namespace tarvello
