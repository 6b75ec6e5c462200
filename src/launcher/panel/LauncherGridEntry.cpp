#include "launcher/panel/LauncherGridEntry.h"

#include "platform/fs/Paths.h"
#include "platform/text/Trimming.h"

#include <algorithm>
#include <cctype>

namespace tarvello {

LauncherGridEntry LauncherGridEntry::application(LauncherApplicationItem item) {
    const auto canonicalPath = item.canonicalPath();
    return application(std::move(item), canonicalPath);
}

LauncherGridEntry LauncherGridEntry::application(LauncherApplicationItem item,
                                                 std::string_view canonicalPath) {
    auto key = "app:" + std::string(canonicalPath);
    return {Payload(std::in_place_index<0>, std::move(item)), std::move(key)};
}

LauncherGridEntry LauncherGridEntry::recentItem(LauncherRecentItem item) {
    auto key = "file:" + platform::standardizedPath(item.url);
    return {Payload(std::in_place_index<1>, std::move(item)), std::move(key)};
}

std::optional<std::string> LauncherGridEntry::url() const {
    if (const auto* recent = recentItemValue())
        return recent->url;
    return applicationItem()->installedApplicationURL();
}

std::string LauncherGridEntry::displayTitle() const {
    if (const auto* recent = recentItemValue())
        return recent->title;
    auto name = platform::trimmingWhitespaceAndNewlines(applicationItem()->name);
    constexpr std::string_view suffix = ".app";
    if (name.size() <= suffix.size())
        return name;
    const auto tail = std::string_view(name).substr(name.size() - suffix.size());
    const bool endsInApp = std::equal(tail.begin(), tail.end(), suffix.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
    if (endsInApp)
        name.resize(name.size() - suffix.size());
    return name;
}

} // namespace tarvello
