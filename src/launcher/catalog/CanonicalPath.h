#pragma once

#include <string>
#include <string_view>

namespace tarvello {

// The path of a file URL standardized: "." and ".." removed lexically, no trailing slash.
std::string standardizedFilePath(std::string_view path);

// The path of a file URL with its symbolic links resolved, then standardized. A path that does
// not exist resolves as far as it exists.
std::string canonicalFilePath(std::string_view path);

} // namespace tarvello
