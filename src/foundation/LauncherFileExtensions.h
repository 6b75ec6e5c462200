#pragma once

#include <set>
#include <string>

namespace tarvello {

// Lower-case path extensions; callers compare an item's lower-cased extension with them.

// Applications, installers, aliases and links, scripts and bundles: left out of the Launcher's
// file results and recent items.
const std::set<std::string>& makeLauncherExcludedFileExtensionSet();

// Directory packages the Launcher accepts as documents where it otherwise refuses folders.
const std::set<std::string>& makeLauncherProjectBundleExtensionSet();

} // namespace tarvello
