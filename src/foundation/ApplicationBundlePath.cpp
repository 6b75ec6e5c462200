#include "foundation/ApplicationBundlePath.h"

#include "platform/fs/Paths.h"
#include "platform/text/Trimming.h"

namespace tarvello {

namespace {

bool endsWithAppExtension(std::string_view path) {
    constexpr std::string_view suffix = ".app";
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

std::optional<std::string> standardizedApplicationBundlePath(std::string_view path) {
    auto trimmed = platform::trimmingWhitespaceAndNewlines(path);
    if (trimmed.empty()) {
        return std::nullopt;
    }
    auto resolved = platform::standardizedPath(
        platform::resolvingSymlinksInPath(platform::absolutePath(trimmed)));
    if (!endsWithAppExtension(resolved)) {
        return std::nullopt;
    }
    return resolved;
}

} // namespace tarvello
