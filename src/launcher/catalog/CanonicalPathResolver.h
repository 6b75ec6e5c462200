#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace tarvello {

// Canonical paths (platform::canonicalPath) of many applications at one moment. Folders already
// resolved in the same pass are not walked again, so an application costs one look at its own
// bundle. Keep one only for the length of one operation: links may change between operations.
class CanonicalPathResolver final {
public:
    std::string canonicalPath(std::string_view path);

private:
    const std::string& resolvedFolder(const std::string& standardizedFolder);

    std::unordered_map<std::string, std::string> folders_;
};

} // namespace tarvello
