#include "platform/linux/LinuxRecentDocumentList.h"

#include "platform/linux/RecentlyUsedFiles.h"

#include <algorithm>

namespace tarvello::platform {

std::optional<std::vector<std::optional<std::string>>> LinuxRecentDocumentList::items() {
    auto files = readRecentlyUsedFiles();
    std::stable_sort(files.begin(), files.end(), [](const auto& left, const auto& right) {
        return left.lastUsed > right.lastUsed;
    });
    std::vector<std::optional<std::string>> items;
    for (auto& file : files) {
        items.emplace_back(std::move(file.path));
    }
    return items;
}

} // namespace tarvello::platform
