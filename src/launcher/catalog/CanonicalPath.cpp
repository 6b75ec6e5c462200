#include "launcher/catalog/CanonicalPath.h"

#include <filesystem>

namespace tarvello {

// SEAM: stand-in until platform/fs offers standardization and symlink resolution; these two
// bodies are to forward to its helpers.

std::string standardizedFilePath(std::string_view path) {
    if (path.empty()) {
        return {};
    }
    auto normal = std::filesystem::path(path).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/') {
        normal.pop_back();
    }
    return normal;
}

std::string canonicalFilePath(std::string_view path) {
    if (path.empty()) {
        return {};
    }
    std::error_code error;
    auto resolved = std::filesystem::weakly_canonical(std::filesystem::path(path), error);
    if (error) {
        return standardizedFilePath(path);
    }
    return standardizedFilePath(resolved.string());
}

} // namespace tarvello
