#pragma once

#include <optional>
#include <string>

namespace tarvello {

// The one rule for comparing applications by bundle identifier: trimmed, empty means none, and
// the Steam helper counts as Steam itself. Case is kept. Idempotent.
std::optional<std::string>
normalizedApplicationBundleIdentifier(const std::optional<std::string>& bundleIdentifier);

} // namespace tarvello
