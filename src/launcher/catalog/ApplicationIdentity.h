#pragma once

#include "launcher/catalog/CanonicalPathResolver.h"
#include "launcher/catalog/LauncherApplicationItem.h"
#include "platform/core/PropertyValue.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello {

// One application can be reached under several paths: through a symbolic link, or, for a phone
// application, as the outer bundle holding the real one in "Wrapper". These helpers keep usage,
// Dock pins and lists from splitting such an application. Stateless; any thread. Paths are file
// URLs as absolute paths; unreadable bundles and folders never raise errors.

// The first item of every selection key, walking the first list and then the second.
std::vector<LauncherApplicationItem>
uniqueApplicationItemsBySelectionKey(const std::vector<LauncherApplicationItem>& first,
                                     const std::vector<LauncherApplicationItem>& second);

// The standardized path, and the outer bundle's when the application is wrapped. No link is
// resolved.
std::set<std::string> applicationPathVariants(std::string_view applicationURL);

// "X.app/Wrapper/Y.app" gives "X.app" ("Wrapper" exactly, "app" in any case).
std::optional<std::string> wrappedApplicationOuterBundleURL(std::string_view applicationURL);

// The paths under which usage of the application is recorded: its canonical path, the outer
// bundle when it is wrapped, and the inner bundles of its "Wrapper" folder, each only when its
// bundle identifier agrees. Without a usable identifier, it is read from the bundle.
std::set<std::string>
equivalentApplicationPaths(std::string_view applicationURL,
                           const std::optional<std::string>& bundleIdentifier);
// The same for a path already resolved with `canonicalPath`, or by `resolver` when given, which
// then also looks inside the bundle.
std::set<std::string>
equivalentApplicationPathsOfCanonicalPath(const std::string& canonicalPath,
                                          const std::optional<std::string>& bundleIdentifier,
                                          CanonicalPathResolver* resolver = nullptr);

// The application bundles directly inside the bundle's "Wrapper" folder, in listing order;
// `resolver`, when given, resolved `applicationURL` and looks inside it.
std::vector<std::string> wrappedApplicationBundleURLs(std::string_view applicationURL,
                                                      CanonicalPathResolver* resolver = nullptr);

// An ".app" that is a folder or a package (not a link to one).
bool isApplicationBundleDirectory(std::string_view url);

// False only when the bundle declares an identifier that differs from the given one; an
// unreadable bundle never refuses the match.
bool bundleIdentifierMatches(std::string_view bundleURL,
                             const std::optional<std::string>& identifier);

// Dock "persistent-apps" entries: "tile-data" > "file-data" > "_CFURLString". Any other shape
// yields nothing. URLs standardized, each path once, in entry order.
std::vector<std::string> dockPersistentApplicationURLs(const platform::PropertyArray& entries);
// The same as canonical paths, empty ones left out.
std::set<std::string> dockPersistentApplicationPaths(const platform::PropertyArray& entries);

// A file URL string or a plain path naming an ".app"; standardized.
std::optional<std::string> dockTileApplicationURL(std::string_view urlString);

} // namespace tarvello
