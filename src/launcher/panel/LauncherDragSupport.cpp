#include "launcher/panel/LauncherDragSupport.h"

#include "launcher/commands/LauncherFileActions.h"
#include "platform/core/PropertyList.h"
#include "platform/fs/URL.h"

namespace tarvello {

namespace {

std::optional<platform::URL> fileURL(std::string_view url) {
    if (url.starts_with('/')) {
        return platform::URL::fileURL(url).standardized();
    }
    auto parsed = platform::URL::parse(url);
    if (!parsed || !parsed->isFileURL() || parsed->path().empty()) {
        return std::nullopt;
    }
    return parsed->standardized();
}

} // namespace

bool writeLauncherFileDragPasteboard(std::string_view url, platform::PasteboardItem& item) {
    const auto file = fileURL(url);
    if (!file) {
        return false;
    }
    const auto paths = platform::PropertyList::encode(
        platform::PropertyValue(platform::PropertyArray{platform::PropertyValue(file->path())}),
        platform::PropertyList::Format::xml);
    item.add(platform::PasteboardTypes::fileURL, file->absoluteString());
    if (paths) {
        item.add(platform::PasteboardTypes::legacyFilenames, *paths);
    }
    return true;
}

std::optional<platform::PasteboardItem>
launcherGridDragPasteboardItem(const LauncherGridEntry& entry) {
    const auto* recent = entry.recentItemValue();
    if (!recent) {
        return std::nullopt;
    }
    // The file actions' rule: what they would not act on is not dragged either.
    const auto file = fileURL(recent->url);
    if (!file || !isLauncherActionableFileURL(file->path())) {
        return std::nullopt;
    }
    platform::PasteboardItem item;
    if (!writeLauncherFileDragPasteboard(file->absoluteString(), item)) {
        return std::nullopt;
    }
    return item;
}

} // namespace tarvello
