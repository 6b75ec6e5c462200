#include "foundation/ApplicationBundlePath.h"

#include "platform/fs/Paths.h"
#include "platform/text/Trimming.h"

namespace tarvello {

namespace {

bool endsWithCaseInsensitive(std::string_view path, std::string_view suffix) {
    if (path.size() < suffix.size()) {
        return false;
    }
    auto tail = path.substr(path.size() - suffix.size());
    for (std::size_t index = 0; index < suffix.size(); ++index) {
        char c = tail[index];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != suffix[index]) {
            return false;
        }
    }
    return true;
}

} // namespace

bool isDesktopEntryPath(std::string_view path) {
    return endsWithCaseInsensitive(path, ".desktop");
}

std::optional<std::string> standardizedApplicationBundlePath(std::string_view path) {
    auto trimmed = platform::trimmingWhitespaceAndNewlines(path);
    if (trimmed.empty()) {
        return std::nullopt;
    }
    auto resolved = platform::standardizedPath(
        platform::resolvingSymlinksInPath(platform::absolutePath(trimmed)));
    if (!endsWithCaseInsensitive(resolved, ".app") && !isDesktopEntryPath(resolved)) {
        return std::nullopt;
    }
    return resolved;
}

} // namespace tarvello
