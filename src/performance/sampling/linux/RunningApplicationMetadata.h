#pragma once

#include "performance/sampling/PerformanceProcessTargets.h"
#include "platform/core/PropertyValue.h"
#include "platform/desktop/RunningApplication.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace tarvello {

namespace platform {
class Workspace;
}

// What the workspace tells of its running applications, for naming and sorting processes.
namespace RunningApplicationMetadata {

using Table = std::map<std::int32_t, PerformanceProcessTargets::ApplicationMetadata>;

// The information dictionary of the bundle at a path, none when there is none or it may not be
// opened (the user's Desktop, Documents and Downloads folders are never opened).
using BundleInformationReader =
    std::function<std::optional<platform::PropertyDictionary>(const std::string& bundlePath)>;

// "LSUIElement" or "LSBackgroundOnly" true in the bundle win; otherwise the accessory policy
// makes an agent and the prohibited one a background process.
PerformanceProcessTargets::ApplicationMetadata
makeApplicationMetadata(const platform::RunningApplicationState& application,
                        const BundleInformationReader& bundleInformation);

// Every running application by process identifier; a later entry of one identifier wins.
Table read(platform::Workspace& workspace, const BundleInformationReader& bundleInformation);

} // namespace RunningApplicationMetadata

} // namespace tarvello
