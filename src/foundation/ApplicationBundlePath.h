#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarvello {

// The path trimmed, made absolute, its links resolved and standardized, when that names an
// application: an ".app" bundle or, on Linux, a ".desktop" entry (any letter case); none
// otherwise. The application need not exist.
std::optional<std::string> standardizedApplicationBundlePath(std::string_view path);

// Whether the path names a desktop entry (".desktop", any letter case): a file, not a folder.
bool isDesktopEntryPath(std::string_view path);

} // namespace tarvello
