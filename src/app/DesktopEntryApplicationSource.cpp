#include "app/DesktopEntryApplicationSource.h"

#include "launcher/catalog/ApplicationBundleIdentifier.h"
#include "launcher/catalog/LauncherCatalog.h"
#include "platform/core/DispatchQueue.h"
#include "platform/linux/LinuxDesktopEntries.h"

#include <map>

namespace tarvello {

void DesktopEntryApplicationSource::start(const std::vector<std::string>&,
                                          std::function<void()> didFinishGathering) {
    isStarted_ = true;
    resultURLs_.clear();
    for (const auto& entry : platform::shownDesktopEntries()) {
        resultURLs_.push_back(entry.desktopFilePath);
    }
    platform::MainQueue::async(std::move(didFinishGathering));
}

std::vector<LauncherApplicationItem>
DesktopEntryApplicationSource::validatedApplicationItems(const std::vector<std::string>& urls) {
    std::map<std::string, platform::DesktopEntry> shown;
    for (auto& entry : platform::shownDesktopEntries()) {
        shown.emplace(entry.desktopFilePath, std::move(entry));
    }
    std::vector<LauncherApplicationItem> items;
    for (const auto& url : urls) {
        auto found = shown.find(url);
        if (found == shown.end() || found->second.name.empty()) {
            continue;
        }
        const auto& entry = found->second;
        items.push_back(LauncherApplicationItem{
            .name = entry.name,
            .target = LauncherApplicationTarget::installedApplication(url),
            .bundleIdentifier = normalizedApplicationBundleIdentifier(entry.identifier),
            .addedAt = LauncherCatalog::applicationAddedDate(url),
        });
        shown.erase(found); // one item per entry
    }
    return items;
}

} // namespace tarvello
