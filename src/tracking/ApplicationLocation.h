#pragma once

#include "platform/fs/URL.h"

#include <string>

namespace tarvello {

// Where the workspace finds the application with this bundle identifier, else `fallback`.
platform::URL resolveApplicationURL(const std::string& bundleIdentifier,
                                    const platform::URL& fallback);

} // namespace tarvello
