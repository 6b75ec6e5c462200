#include "launcher/files/LauncherApplicationRecentItemsProvider.h"

#include "foundation/LauncherFileExtensions.h"
#include "launcher/catalog/ApplicationBundleInformation.h"
#include "launcher/catalog/ApplicationIdentity.h"
#include "launcher/files/LauncherApplicationDocumentSupport.h"
#include "platform/core/Clock.h"
#include "platform/desktop/ApplicationHandlers.h"
#include "platform/desktop/UniformTypes.h"
#include "platform/fs/Paths.h"
#include "platform/text/Folding.h"
#include "platform/text/Trimming.h"

#include <algorithm>

namespace tarvello {

namespace {

using Provider = LauncherApplicationRecentItemsProvider;

double uptime() {
    return platform::Clock::current().uptime();
}

bool isFresh(const Provider::CachedHandlerEvidence& entry, double now) {
    return entry.createdAtUptime <= now && now - entry.createdAtUptime < Provider::evidenceLifetime;
}

// One removal per store: the map settles at its bound.
void pruneOldest(std::map<std::string, Provider::CachedHandlerEvidence>& evidence,
                 std::size_t limit) {
    if (evidence.size() <= limit) {
        return;
    }
    evidence.erase(
        std::min_element(evidence.begin(), evidence.end(), [](const auto& a, const auto& b) {
            return a.second.createdAtUptime < b.second.createdAtUptime;
        }));
}

const std::set<std::string>& launcherGenericContentTypeIdentifiers() {
    static const std::set<std::string> identifiers = {"public.item",      "public.content",
                                                      "public.data",      "com.apple.package",
                                                      "public.directory", "public.folder"};
    return identifiers;
}

bool isSpecific(const std::string& identifier) {
    return !identifier.starts_with("dyn.") &&
           !launcherGenericContentTypeIdentifiers().contains(identifier);
}

std::string itemKey(const LauncherRecentItem& item) {
    return std::string(item.kind == LauncherRecentItem::Kind::folder ? "folder" : "file") + "|" +
           platform::canonicalPath(item.url);
}

// The identifier the system records for the application, else the one its bundle declares.
std::optional<std::string> applicationIdentifier(const std::string& path) {
    if (auto information = platform::ApplicationHandlers::current().applicationInformation(path)) {
        auto found = information->find("CFBundleIdentifier");
        const auto* identifier =
            found == information->end() ? nullptr : found->second.get<std::string>();
        return identifier ? std::optional(*identifier) : std::nullopt;
    }
    return bundleIdentifierOfBundle(path);
}

bool containsPathOf(const std::set<std::string>& paths, const std::optional<std::string>& url) {
    return url && paths.contains(platform::canonicalPath(*url));
}

} // namespace

bool insertApplicationIdentityKey(const std::string& applicationURL, std::set<std::string>& keys) {
    const auto path = platform::canonicalPath(applicationURL);
    const auto identifier = applicationIdentifier(path);
    const auto normalized =
        identifier ? platform::lowercased(platform::trimmingWhitespaceAndNewlines(*identifier))
                   : std::string();
    return keys.insert(normalized.empty() ? "path:" + path : "bundle:" + normalized).second;
}

std::vector<std::string> uniqueApplicationURLs(const std::vector<std::string>& urls) {
    std::vector<std::string> unique;
    std::set<std::string> keys;
    for (const auto& url : urls) {
        if (insertApplicationIdentityKey(url, keys)) {
            unique.push_back(url);
        }
    }
    return unique;
}

std::optional<std::string> recentItemContentType(const LauncherRecentItem& item) {
    if (item.kind == LauncherRecentItem::Kind::folder) {
        return "public.folder";
    }
    if (auto type = platform::ApplicationHandlers::current().contentTypeOfURL(item.url);
        type && isSpecific(*type)) {
        return type;
    }
    const auto extension =
        platform::trimmingWhitespaceAndNewlines(platform::pathExtension(item.url));
    if (extension.empty()) {
        return std::nullopt;
    }
    if (auto type = platform::UniformType::forExtension(extension); isSpecific(type.identifier())) {
        return type.identifier();
    }
    const auto lower = platform::lowercased(extension);
    if (makeLauncherProjectBundleExtensionSet().contains(lower)) {
        // A project is a package: its type is specific enough though packages are generic.
        if (auto type = platform::UniformType::forExtension(lower, "com.apple.package");
            isSpecific(type.identifier())) {
            return type.identifier();
        }
    }
    return std::nullopt;
}

Provider::HandlerEvidence
Provider::CandidateProvider::handlerEvidenceForItem(const LauncherRecentItem& item) {
    const double now = uptime();
    const auto key = itemKey(item);
    if (auto found = evidenceByItemKey_.find(key);
        found != evidenceByItemKey_.end() && isFresh(found->second, now)) {
        return found->second.evidence;
    }
    auto& handlers = platform::ApplicationHandlers::current();
    CachedHandlerEvidence entry;
    if (auto applications = uniqueApplicationURLs(handlers.applicationURLsToOpenURL(item.url));
        !applications.empty()) {
        entry = {{std::move(applications), handlers.applicationURLToOpenURL(item.url)}, uptime()};
    } else if (auto type = recentItemContentType(item)) {
        // Expires no later than the content type's entry it copies.
        entry = handlerEvidenceForContentType(*type, now);
    } else {
        entry = {{}, uptime()};
    }
    evidenceByItemKey_[key] = entry;
    pruneOldest(evidenceByItemKey_, itemEvidenceLimit);
    return entry.evidence;
}

Provider::CachedHandlerEvidence
Provider::CandidateProvider::handlerEvidenceForContentType(const std::string& typeIdentifier,
                                                           double now) {
    if (auto found = evidenceByContentTypeIdentifier_.find(typeIdentifier);
        found != evidenceByContentTypeIdentifier_.end() && isFresh(found->second, now)) {
        return found->second;
    }
    auto& handlers = platform::ApplicationHandlers::current();
    CachedHandlerEvidence entry{
        {uniqueApplicationURLs(handlers.applicationURLsToOpenContentType(typeIdentifier)),
         handlers.applicationURLToOpenContentType(typeIdentifier)},
        uptime()};
    evidenceByContentTypeIdentifier_[typeIdentifier] = entry;
    pruneOldest(evidenceByContentTypeIdentifier_, contentTypeEvidenceLimit);
    return entry;
}

std::vector<LauncherApplicationRecentItemsRanking::Candidate>
Provider::candidates(const LauncherApplicationItem& application,
                     const std::vector<LauncherRecentItem>& sourceItems,
                     CandidateProvider& provider) {
    const auto* installed = application.target.installedApplicationURL();
    if (installed == nullptr) {
        return {};
    }
    const auto applicationURL = platform::canonicalPath(*installed);
    auto paths = equivalentApplicationPaths(applicationURL, application.bundleIdentifier);
    if (application.bundleIdentifier) {
        for (const auto& copy :
             platform::ApplicationHandlers::current().applicationURLsWithBundleIdentifier(
                 *application.bundleIdentifier)) {
            paths.merge(equivalentApplicationPaths(copy, application.bundleIdentifier));
        }
    }
    const auto support = LauncherApplicationDocumentSupport::folderSupport(applicationURL);

    std::vector<LauncherApplicationRecentItemsRanking::Candidate> candidates;
    for (std::size_t index = 0; index < sourceItems.size(); ++index) {
        const auto& item = sourceItems[index];
        const auto evidence = provider.handlerEvidenceForItem(item);
        std::optional<std::size_t> claimedAt;
        for (std::size_t position = 0; position < evidence.applicationURLs.size(); ++position) {
            if (containsPathOf(paths, evidence.applicationURLs[position])) {
                claimedAt = position;
                break;
            }
        }
        const bool isDefault = containsPathOf(paths, evidence.defaultApplicationURL);
        const bool declaredFolder =
            item.kind == LauncherRecentItem::Kind::folder && support.declaresDocumentOpenSupport;
        if (!declaredFolder && !claimedAt && !isDefault) {
            continue;
        }
        candidates.push_back(
            {.item = item,
             .isDefaultApplication = isDefault,
             .compatibilityRank = declaredFolder ? 0 : static_cast<int>(claimedAt.value_or(0)),
             .originalIndex = static_cast<int>(index),
             .canonicalKey = platform::canonicalPath(item.url)});
    }
    return candidates;
}

namespace {

std::shared_ptr<LauncherApplicationRecentItemsResolver> makeResolver(const std::string& label) {
    auto provider = std::make_shared<Provider::CandidateProvider>();
    return LauncherApplicationRecentItemsResolver::make(
        platform::DispatchQueue(label, platform::DispatchQueue::Kind::serial,
                                platform::QualityOfService::userInitiated),
        &LauncherApplicationRecentItemsResolver::systemUptime,
        [provider](const LauncherApplicationItem& application,
                   const std::vector<LauncherRecentItem>& sourceItems) {
            return Provider::candidates(application, sourceItems, *provider);
        });
}

} // namespace

std::shared_ptr<LauncherApplicationRecentItemsResolver> makeLauncherRecentItemsResolver() {
    return makeResolver("co.morvane.Tarvello.launcher-application-recents.launcher");
}

std::shared_ptr<LauncherApplicationRecentItemsResolver> makeContextMenuRecentItemsResolver() {
    return makeResolver("co.morvane.Tarvello.launcher-application-recents.context-menu");
}

LauncherApplicationRecentItemsResolver& launcherRecentItemsResolver() {
    static const auto resolver = makeLauncherRecentItemsResolver();
    return *resolver;
}

LauncherApplicationRecentItemsResolver& contextMenuRecentItemsResolver() {
    static const auto resolver = makeContextMenuRecentItemsResolver();
    return *resolver;
}

} // namespace tarvello
