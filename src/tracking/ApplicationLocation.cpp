#include "tracking/ApplicationLocation.h"

#include "platform/desktop/Workspace.h"

namespace tarvello {

platform::URL resolveApplicationURL(const std::string& bundleIdentifier,
                                    const platform::URL& fallback) {
    return platform::Workspace::current().urlForApplication(bundleIdentifier).value_or(fallback);
}

} // namespace tarvello
