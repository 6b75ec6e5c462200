#include "launcher/catalog/LauncherFilePaths.h"

namespace tarvello {

std::vector<std::string> filePathComponents(std::string_view path) {
    std::vector<std::string> components;
    if (path.starts_with('/')) {
        components.emplace_back("/");
    }
    std::size_t start = 0;
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        if (end > start) {
            components.emplace_back(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return components;
}

std::string filePathExtension(std::string_view path) {
    const auto slash = path.rfind('/');
    const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) {
        return {};
    }
    return std::string(name.substr(dot + 1));
}

std::string deletingLastFilePathComponent(std::string_view path) {
    while (path.size() > 1 && path.ends_with('/')) {
        path.remove_suffix(1);
    }
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        return {};
    }
    if (slash == 0) {
        return "/";
    }
    return std::string(path.substr(0, slash));
}

bool isFilePathInside(std::string_view path, std::string_view folder) {
    if (folder.empty() || !path.starts_with(folder)) {
        return false;
    }
    if (path.size() == folder.size()) {
        return true;
    }
    // The root holds every absolute path; "/a" holds "/a/b" but not "/ab".
    return folder == "/" || path[folder.size()] == '/';
}

} // namespace tarvello
