#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarvello {

// The path trimmed, made absolute, its links resolved and standardized, when that names an
// ".app" bundle (any letter case); none otherwise. The bundle need not exist.
std::optional<std::string> standardizedApplicationBundlePath(std::string_view path);

} // namespace tarvello
