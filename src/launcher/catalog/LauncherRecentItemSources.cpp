#include "launcher/catalog/LauncherRecentItemSources.h"

#include "platform/desktop/RecentDocumentList.h"
#include "platform/fs/Paths.h"

#include <set>

namespace tarvello {

std::vector<std::string> sharedFileListRecentDocumentURLs() {
    auto items = platform::RecentDocumentList::current().items();
    std::vector<std::string> urls;
    for (const auto& item : items.value_or(std::vector<std::optional<std::string>>{})) {
        if (item && !item->empty()) {
            urls.push_back(*item);
        }
    }
    return uniqueRecentDocumentURLs(urls);
}

std::vector<std::string> uniqueRecentDocumentURLs(const std::vector<std::string>& urls) {
    std::set<std::string> seen;
    std::vector<std::string> unique;
    for (const auto& url : urls) {
        auto path = platform::standardizedPath(url);
        if (seen.insert(path).second) {
            unique.push_back(std::move(path));
        }
    }
    return unique;
}

LauncherRecentItemSources recentItemSources(const std::vector<std::string>& quickURLs,
                                            LauncherMetadataDocumentsByPath documents) {
    std::vector<std::string> candidates = quickURLs;
    for (const auto& [path, document] : documents) {
        candidates.push_back(document.url);
    }
    LauncherRecentItemSources sources{
        uniqueRecentDocumentURLs(candidates), std::move(documents), {}};
    for (std::size_t index = 0; index < quickURLs.size(); ++index) {
        sources.recentOrder.try_emplace(platform::standardizedPath(quickURLs[index]),
                                        static_cast<int>(index));
    }
    return sources;
}

LauncherMetadataDocumentsByPath
metadataDocumentsByPath(const std::vector<LauncherMetadataRecentDocument>& documents) {
    LauncherMetadataDocumentsByPath table;
    for (const auto& document : documents) {
        auto path = platform::standardizedPath(document.url);
        auto [found, added] = table.try_emplace(path, document);
        if (!added && document.date > found->second.date) {
            found->second = document;
        }
    }
    return table;
}

} // namespace tarvello
