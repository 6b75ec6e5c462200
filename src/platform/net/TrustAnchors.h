#pragma once

#include <optional>
#include <string>

namespace tarvello::platform {

// The root certificates every connection may chain to: the system's, unless a bundle file (PEM)
// has been put in their place, as tests and isolated runs do.
struct TrustAnchors {
    static std::optional<std::string> bundleFile();
    // Returns the file it replaces; none restores the system's roots.
    static std::optional<std::string> replaceBundleFile(std::optional<std::string> path);
};

} // namespace tarvello::platform
