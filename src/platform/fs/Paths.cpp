#include "platform/fs/Paths.h"

#include "platform/fs/FileSystemCalls.h"

#include <cerrno>
#include <climits>
#include <deque>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvello::platform {

namespace {

constexpr int maximumLinkExpansions = 40; // as the kernel's own limit

std::vector<std::string> splitNames(std::string_view path) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        if (end > start) {
            names.emplace_back(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return names;
}

std::string_view withoutTrailingSlashes(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    return path;
}

std::string joined(const std::vector<std::string>& names, bool absolute) {
    std::string path;
    for (const auto& name : names) {
        if (absolute || !path.empty()) {
            path += '/';
        }
        path += name;
    }
    if (path.empty()) {
        return absolute ? "/" : ".";
    }
    return path;
}

std::optional<std::string> linkTarget(const std::string& path) {
    struct stat status {};
    detail::countFileSystemCall();
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
        return std::nullopt;
    }
    std::string target(PATH_MAX, '\0');
    ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length <= 0) {
        return std::nullopt;
    }
    target.resize(static_cast<std::size_t>(length));
    return target;
}

// The kernel's own resolution of an existing absolute path: three calls however deep the path,
// where walking it costs a call per component. None when any part is missing or unreadable.
std::optional<std::string> kernelResolvedPath(const std::string& path) {
    detail::countFileSystemCall();
    const int descriptor = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    if (descriptor < 0) {
        return std::nullopt;
    }
    std::string resolved(PATH_MAX, '\0');
    const auto link = "/proc/self/fd/" + std::to_string(descriptor);
    const ssize_t length = ::readlink(link.c_str(), resolved.data(), resolved.size());
    ::close(descriptor);
    // Anything but an absolute path (no /proc, a file deleted meanwhile) is left to the walk.
    if (length <= 0 || static_cast<std::size_t>(length) >= resolved.size() || resolved[0] != '/' ||
        std::string_view(resolved.data(), static_cast<std::size_t>(length))
            .ends_with(" (deleted)")) {
        return std::nullopt;
    }
    resolved.resize(static_cast<std::size_t>(length));
    return resolved;
}

// No empty, "." or ".." name and no trailing slash: standardizing changes nothing.
bool isStandardized(std::string_view path) {
    if (path == "/") {
        return true;
    }
    std::size_t start = path.front() == '/' ? 1 : 0;
    while (start <= path.size()) {
        auto end = std::min(path.find('/', start), path.size());
        auto name = path.substr(start, end - start);
        if (name.empty() || name == "." || name == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

} // namespace

std::string standardizedPath(std::string_view path) {
    if (path.empty()) {
        return {};
    }
    if (isStandardized(path)) {
        return std::string(path);
    }
    bool absolute = path.front() == '/';
    std::vector<std::string> names;
    for (auto& name : splitNames(path)) {
        if (name == ".") {
            continue;
        }
        if (name == "..") {
            if (!names.empty() && names.back() != "..") {
                names.pop_back();
                continue;
            }
            if (absolute) {
                continue;
            }
        }
        names.push_back(std::move(name));
    }
    return joined(names, absolute);
}

std::string absolutePath(std::string_view path) {
    if (!path.empty() && path.front() == '/') {
        return std::string(path);
    }
    std::string folder(PATH_MAX, '\0');
    detail::countFileSystemCall();
    if (::getcwd(folder.data(), folder.size()) == nullptr) {
        return std::string(path);
    }
    folder.resize(folder.find('\0'));
    return path.empty() ? folder : appendingPathComponent(folder, path);
}

std::string resolvingSymlinksInPath(std::string_view path) {
    auto pending = splitNames(absolutePath(path));
    std::deque<std::string> remaining(pending.begin(), pending.end());
    std::vector<std::string> resolved; // never holds a link, so ".." may pop it
    int expansions = 0;
    while (!remaining.empty()) {
        std::string name = std::move(remaining.front());
        remaining.pop_front();
        if (name == ".") {
            continue;
        }
        if (name == "..") {
            if (!resolved.empty()) {
                resolved.pop_back();
            }
            continue;
        }
        resolved.push_back(std::move(name));
        if (expansions == maximumLinkExpansions) {
            continue;
        }
        auto target = linkTarget(joined(resolved, true));
        if (!target) {
            continue;
        }
        ++expansions;
        resolved.pop_back();
        if (target->front() == '/') {
            resolved.clear();
        }
        auto targetNames = splitNames(*target);
        remaining.insert(remaining.begin(), targetNames.begin(), targetNames.end());
    }
    return joined(resolved, true);
}

std::string canonicalPath(std::string_view path) {
    auto standardized = standardizedPath(absolutePath(path));
    if (standardized.starts_with('/')) {
        if (auto resolved = kernelResolvedPath(standardized)) {
            return std::move(*resolved);
        }
    }
    return standardizedPath(resolvingSymlinksInPath(standardized));
}

std::vector<std::string> pathComponents(std::string_view path) {
    std::vector<std::string> components;
    if (!path.empty() && path.front() == '/') {
        components.emplace_back("/");
    }
    for (auto& name : splitNames(path)) {
        components.push_back(std::move(name));
    }
    return components;
}

namespace {

// The last component as a part of `path`: asked of many paths, it copies nothing.
std::string_view lastComponentOf(std::string_view path) {
    path = withoutTrailingSlashes(path);
    if (path == "/") {
        return path;
    }
    auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace

std::string lastPathComponent(std::string_view path) {
    return std::string(lastComponentOf(path));
}

std::string deletingLastPathComponent(std::string_view path) {
    path = withoutTrailingSlashes(path);
    auto slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        return {};
    }
    return std::string(withoutTrailingSlashes(path.substr(0, slash + 1)));
}

std::string appendingPathComponent(std::string_view path, std::string_view component) {
    while (!component.empty() && component.front() == '/') {
        component.remove_prefix(1);
    }
    std::string result(path);
    if (!result.empty() && result.back() != '/' && !component.empty()) {
        result += '/';
    }
    result += component;
    return result;
}

std::string pathExtension(std::string_view path) {
    auto name = lastComponentOf(path);
    auto dot = name.rfind('.');
    if (name == "/" || dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) {
        return {};
    }
    return std::string(name.substr(dot + 1));
}

std::string deletingPathExtension(std::string_view path) {
    std::string extension = pathExtension(path);
    path = withoutTrailingSlashes(path);
    if (extension.empty()) {
        return std::string(path);
    }
    return std::string(path.substr(0, path.size() - extension.size() - 1));
}

std::string appendingPathExtension(std::string_view path, std::string_view extension) {
    path = withoutTrailingSlashes(path);
    if (extension.empty() || path.empty() || path == "/") {
        return std::string(path);
    }
    return std::string(path) + "." + std::string(extension);
}

bool isPathInside(std::string_view path, std::string_view folder) {
    if (path == folder) {
        return true;
    }
    if (folder.empty() || path.size() <= folder.size() || !path.starts_with(folder)) {
        return false;
    }
    return folder.back() == '/' || path[folder.size()] == '/';
}

} // namespace tarvello::platform
