#include "launcher/catalog/LauncherBundleApplicationSource.h"

#include "foundation/ApplicationBundleFilter.h"
#include "launcher/catalog/ApplicationBundleEligibility.h"
#include "launcher/catalog/ApplicationBundleHelpers.h"
#include "launcher/catalog/ApplicationBundleIdentifier.h"
#include "launcher/catalog/ApplicationBundleInformation.h"
#include "launcher/catalog/CanonicalPathResolver.h"
#include "launcher/catalog/LauncherCatalog.h"
#include "platform/fs/FileStatus.h"
#include "platform/fs/Paths.h"
#include "platform/text/Folding.h"
#include "storage/FileManager.h"

#include <set>

namespace tarvello {

namespace {

bool contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

bool endsWith(const std::string& text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool booleanEntry(const platform::PropertyDictionary& information, const std::string& key) {
    auto found = information.find(key);
    const bool* value = found == information.end() ? nullptr : found->second.get<bool>();
    return value && *value;
}

} // namespace

LauncherBundleApplicationSource::LauncherBundleApplicationSource(
    std::shared_ptr<platform::MetadataIndex> index)
    : query_(platform::makeLiveMetadataQuery(std::move(index))) {
    query_->setNotificationBatchingInterval(notificationBatchingInterval);
}

void LauncherBundleApplicationSource::start(const std::vector<std::string>& scopes,
                                            std::function<void()> didFinishGathering) {
    query_->setSearchScopes(scopes);
    query_->setPredicate(predicate);
    query_->start(std::move(didFinishGathering));
}

std::vector<std::string> LauncherBundleApplicationSource::resultURLs() const {
    std::vector<std::string> urls;
    for (std::size_t index = 0; index < query_->resultCount(); ++index) {
        auto result = query_->resultAt(index);
        if (result.url) {
            urls.push_back(*result.url);
        } else if (result.path) {
            urls.push_back(platform::standardizedPath(*result.path));
        }
    }
    return urls;
}

const std::vector<std::string>& LauncherBundleApplicationSource::excludedPathFragments() {
    static const std::vector<std::string> fragments{
        "/SourcePackages/", "/.build/", "/Pods/", "/Carthage/", "/node_modules/", "/.Trash/",
    };
    return fragments;
}

bool LauncherBundleApplicationSource::passesPathRules(const std::string& path) {
    const auto folded = platform::lowercased(path);
    if (platform::lowercased(platform::pathExtension(path)) != "app") {
        return false;
    }
    // Of the applications inside other bundles only those an application ships for the user.
    if (contains(folded, "/contents/") && !contains(folded, ".app/contents/applications/") &&
        !contains(folded, ".app/contents/developer/applications/")) {
        return false;
    }
    // Of derived build data only finished products, never one nested in another.
    if (contains(folded, "/deriveddata/") &&
        (!contains(folded, "/build/products/") || contains(folded, ".app/") ||
         !endsWith(folded, ".app"))) {
        return false;
    }
    for (const auto& fragment : excludedPathFragments()) {
        if (contains(folded, platform::lowercased(fragment))) {
            return false;
        }
    }
    return true;
}

std::vector<LauncherApplicationItem>
LauncherBundleApplicationSource::validatedApplicationItems(const std::vector<std::string>& urls) {
    const auto fileManager = FileManager::defaultManager();
    const auto localizations = preferredLocalizations();
    std::set<std::string> seen;
    std::vector<LauncherApplicationItem> items;
    // Stored bundles share their folders: each folder's links are resolved once.
    CanonicalPathResolver paths;
    for (const auto& given : urls) {
        const auto url = paths.canonicalPath(given);
        if (!passesPathRules(url) || !seen.insert(url).second || !platform::fileExists(url)) {
            continue;
        }
        auto information = bundleInformationDictionary(url);
        if (!information || !supportsMacPlatform(information) ||
            !hasBundleExecutable(url, information, *fileManager)) {
            continue;
        }
        std::optional<std::string> identifier;
        if (auto found = information->find("CFBundleIdentifier"); found != information->end()) {
            if (const auto* text = found->second.get<std::string>()) {
                identifier = *text;
            }
        }
        ApplicationBundleFilterOptions options{
            .isAgent = booleanEntry(*information, "LSUIElement"),
            .isBackgroundOnly = booleanEntry(*information, "LSBackgroundOnly"),
            .allowsAgent = true,
            .resolvesSymlinks = false, // resolved above
        };
        if (!isApplicationBundleAllowed(url, identifier, options)) {
            continue;
        }
        items.push_back(LauncherApplicationItem{
            .name = resolveApplicationDisplayName(url, localizations, std::nullopt, *fileManager),
            .target = LauncherApplicationTarget::installedApplication(url),
            .bundleIdentifier = normalizedApplicationBundleIdentifier(identifier),
            .addedAt = LauncherCatalog::resolvedApplicationAddedDate(url),
            .pathResolution = LauncherApplicationItem::PathResolution::urlIsCanonical,
        });
    }
    return items;
}

} // namespace tarvello
