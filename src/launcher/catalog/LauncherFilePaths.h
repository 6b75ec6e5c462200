#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarvello {

// SEAM: path pieces of file URLs (carried as absolute paths) until platform/fs offers them;
// these bodies are then to forward to its helpers. Paths given here are already standardized.

// "/" first for an absolute path, then each name: "/a/b" gives "/", "a", "b".
std::vector<std::string> filePathComponents(std::string_view path);
// The text after the last dot of the last component; none for "name", ".hidden" or "name.".
std::string filePathExtension(std::string_view path);
// The path without its last component: "/a/b" gives "/a", "/a" gives "/", "/" stays "/".
std::string deletingLastFilePathComponent(std::string_view path);
// True when `path` equals `folder` or lies below it. An empty folder holds nothing.
bool isFilePathInside(std::string_view path, std::string_view folder);

} // namespace tarvello
