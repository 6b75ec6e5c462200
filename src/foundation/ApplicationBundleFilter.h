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
    // A program without a bundle or desktop entry of its own: its executable stands for one.
    bool isProgramWithoutBundle = false;
};

// Whether the path names an application bundle by its extension: ".app", or ".desktop" for a
// desktop entry, which stands for one on Linux.
bool isApplicationBundlePath(std::string_view path);

// Whether the bundle at `bundlePath` counts as a user application: not a helper, framework
// resource, system agent or a bundle hidden in a Library folder. On Linux a desktop entry
// (".desktop") stands for a bundle. Lexical apart from resolving
// links (when asked) and reading this program's own location from the installed desktop.
bool isApplicationBundleAllowed(std::string_view bundlePath,
                                const std::optional<std::string>& bundleIdentifier,
                                const ApplicationBundleFilterOptions& options);

} // namespace tarvello
