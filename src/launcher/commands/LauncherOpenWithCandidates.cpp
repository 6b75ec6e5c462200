#include "launcher/commands/LauncherOpenWithCandidates.h"

#include "foundation/ApplicationLookup.h"
#include "launcher/catalog/CanonicalPathResolver.h"
#include "launcher/files/LauncherApplicationDocumentSupport.h"
#include "platform/core/Clock.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/desktop/ApplicationHandlers.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/Workspace.h"
#include "platform/fs/Paths.h"
#include "platform/fs/URL.h"
#include "platform/text/StringComparison.h"
#include "runtime/LaunchSwitches.h"
#include "storage/learning/TarvelloSettingsUsageRecords.h"

#include <algorithm>
#include <cmath>

namespace tarvello {

namespace {

constexpr double secondsPerDay = 86'400;

const std::vector<std::string>& demoBundleIdentifiers(LauncherRecentItem::Kind kind) {
    static const std::vector<std::string> file = {"com.apple.Preview", "com.apple.Notes",
                                                  "com.apple.Safari", "com.apple.mail"};
    static const std::vector<std::string> folder = {"com.apple.finder", "com.apple.Notes",
                                                    "com.apple.Safari"};
    return kind == LauncherRecentItem::Kind::folder ? folder : file;
}

std::set<std::string> runningApplicationPaths() {
    std::set<std::string> paths;
    for (const auto& application : platform::Desktop::current().workspace().runningApplications()) {
        if (auto bundlePath = application->state().bundlePath; bundlePath && !bundlePath->empty()) {
            paths.insert(platform::canonicalPath(*bundlePath));
        }
    }
    return paths;
}

std::optional<LauncherApplicationUsageRecord> usageOf(const std::string& path,
                                                      const OpenWithOrderingContext& context) {
    auto found = context.usage.find(path);
    return found == context.usage.end() ? std::nullopt : std::optional(found->second);
}

// Candidate applications for the item, in the order they were found.
std::vector<std::string> candidateURLs(const LauncherRecentItem& item,
                                       const std::vector<LauncherApplicationItem>& applications) {
    auto urls = platform::ApplicationHandlers::current().applicationURLsToOpenURL(item.url);
    if (item.kind != LauncherRecentItem::Kind::folder) {
        return urls;
    }
    for (const auto& application : applications) {
        const auto* url = application.target.installedApplicationURL();
        if (url == nullptr) {
            continue;
        }
        const auto support =
            LauncherApplicationDocumentSupport::folderSupport(platform::canonicalPath(*url));
        if (support.declaresDocumentOpenSupport || support.declaresServiceSupport) {
            urls.push_back(*url);
        }
    }
    return urls;
}

} // namespace

double openWithUsageScore(const std::optional<LauncherApplicationUsageRecord>& usage,
                          bool isRunning, platform::Date now) {
    double count = 0;
    double recency = 0;
    if (usage) {
        count = 2.2 * std::log2(static_cast<double>(usage->usageCount) + 1);
        if (usage->lastUsedAt) {
            const double days = now.secondsSince(*usage->lastUsedAt) / secondsPerDay;
            recency = days < 0 ? 4 : std::max(0.0, 4 - 0.5 * std::min(days, 8.0));
        }
    }
    return (isRunning ? 1 : 0) + count + recency;
}

bool openWithCandidatePrecedes(const LauncherSidebarFileOpenWithItem& a,
                               const LauncherSidebarFileOpenWithItem& b,
                               const OpenWithOrderingContext& context) {
    // Entries carry their normalized URL already: nothing here touches the disk.
    const auto& pathA = a.applicationURL;
    const auto& pathB = b.applicationURL;
    if (context.defaultApplicationPath) {
        const bool aIsDefault = pathA == *context.defaultApplicationPath;
        const bool bIsDefault = pathB == *context.defaultApplicationPath;
        if (aIsDefault != bIsDefault) {
            return aIsDefault;
        }
    }
    const auto usageA = usageOf(pathA, context);
    const auto usageB = usageOf(pathB, context);
    const double scoreA =
        openWithUsageScore(usageA, context.runningPaths.contains(pathA), context.now);
    const double scoreB =
        openWithUsageScore(usageB, context.runningPaths.contains(pathB), context.now);
    if (scoreA != scoreB) {
        return scoreA > scoreB;
    }
    const auto lastUsed = [](const std::optional<LauncherApplicationUsageRecord>& usage) {
        return usage && usage->lastUsedAt ? *usage->lastUsedAt : platform::Date{};
    };
    if (lastUsed(usageA) != lastUsed(usageB)) {
        return lastUsed(usageA) > lastUsed(usageB);
    }
    const auto countA = usageA ? usageA->usageCount : 0;
    const auto countB = usageB ? usageB->usageCount : 0;
    if (countA != countB) {
        return countA > countB;
    }
    return platform::localizedStandardCompare(a.title, b.title) < 0;
}

std::vector<LauncherSidebarFileOpenWithItem>
launcherOpenWithCandidates(const LauncherRecentItem& item,
                           const std::vector<LauncherApplicationItem>& applications) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (isDemoModeEnabled()) {
        return demoOpenWithCandidates(item, applications);
    }
    OpenWithOrderingContext context;
    auto& handlers = platform::ApplicationHandlers::current();
    if (auto defaultApplication = handlers.applicationURLToOpenURL(item.url)) {
        context.defaultApplicationPath = platform::canonicalPath(*defaultApplication);
    }
    context.runningPaths = runningApplicationPaths();
    context.now = platform::Clock::current().now();

    std::vector<LauncherSidebarFileOpenWithItem> entries;
    std::set<std::string> seen;
    // Candidates share their folders: each folder's links are resolved once.
    CanonicalPathResolver paths;
    for (const auto& url : candidateURLs(item, applications)) {
        const auto path = paths.canonicalPath(url);
        if (!seen.insert(path).second) {
            continue;
        }
        // A folder's default application is the file manager itself: not offered.
        if (item.kind == LauncherRecentItem::Kind::folder &&
            path == context.defaultApplicationPath) {
            continue;
        }
        auto title =
            ApplicationLookup::current().displayName(platform::URL::fileURL(path), std::nullopt);
        if (title.empty()) {
            continue;
        }
        entries.push_back({.applicationURL = path, .title = std::move(title), .subtitle = ""});
    }
    std::vector<std::string> urls;
    for (const auto& entry : entries) {
        urls.push_back(entry.applicationURL);
    }
    for (auto& [path, usage] : TarvelloSettings::launcherApplicationUsageForURLs(urls)) {
        context.usage.emplace(path, usage);
    }
    std::stable_sort(entries.begin(), entries.end(), [&](const auto& a, const auto& b) {
        return openWithCandidatePrecedes(a, b, context);
    });
    return entries;
}

std::vector<LauncherSidebarFileOpenWithItem>
demoOpenWithCandidates(const LauncherRecentItem& item,
                       const std::vector<LauncherApplicationItem>& applications) {
    const auto& preferred = demoBundleIdentifiers(item.kind);
    std::map<std::string, const LauncherApplicationItem*> byIdentifier;
    for (const auto& application : applications) {
        if (application.bundleIdentifier) {
            byIdentifier.try_emplace(*application.bundleIdentifier, &application);
        }
    }
    std::vector<const LauncherApplicationItem*> chosen;
    for (const auto& identifier : preferred) {
        if (auto found = byIdentifier.find(identifier); found != byIdentifier.end()) {
            chosen.push_back(found->second);
        }
    }
    for (const auto& application : applications) {
        if (application.bundleIdentifier &&
            std::find(preferred.begin(), preferred.end(), *application.bundleIdentifier) ==
                preferred.end()) {
            chosen.push_back(&application);
        }
    }
    chosen.resize(std::min<std::size_t>(chosen.size(), 4));
    std::vector<LauncherSidebarFileOpenWithItem> entries;
    for (const auto* application : chosen) {
        const auto* url = application->target.installedApplicationURL();
        if (url == nullptr) {
            continue; // a bundleless process is dropped without a replacement
        }
        auto title = application->name;
        for (auto at = title.find(".app"); at != std::string::npos; at = title.find(".app")) {
            title.erase(at, 4);
        }
        entries.push_back(
            {.applicationURL = *url, .title = std::move(title), .subtitle = "Demo app"});
    }
    return entries;
}

} // namespace tarvello
