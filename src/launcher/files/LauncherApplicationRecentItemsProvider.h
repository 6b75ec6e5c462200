#pragma once

#include "launcher/catalog/LauncherApplicationItem.h"
#include "launcher/catalog/LauncherApplicationRecentItemsRanking.h"
#include "launcher/catalog/LauncherApplicationRecentItemsResolver.h"
#include "launcher/catalog/LauncherRecentItem.h"

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tarvello {

// Which of the Launcher's recent items one application can open, with the system's evidence for
// each: the applications it offers for the item and its default. Evidence is asked of the system
// at most once per item and once per content type in 30 s of uptime.
class LauncherApplicationRecentItemsProvider final {
public:
    struct HandlerEvidence {
        std::vector<std::string> applicationURLs;
        std::optional<std::string> defaultApplicationURL;
        bool operator==(const HandlerEvidence&) const = default;
    };
    struct CachedHandlerEvidence {
        HandlerEvidence evidence;
        double createdAtUptime = 0;
    };

    static constexpr double evidenceLifetime = 30;
    static constexpr std::size_t itemEvidenceLimit = 256;
    static constexpr std::size_t contentTypeEvidenceLimit = 64;

    // The evidence caches of one resolver; used from that resolver's queue only.
    class CandidateProvider final {
    public:
        HandlerEvidence handlerEvidenceForItem(const LauncherRecentItem& item);
        CachedHandlerEvidence handlerEvidenceForContentType(const std::string& typeIdentifier,
                                                            double uptime);

        std::size_t itemEvidenceCount() const { return evidenceByItemKey_.size(); }
        std::size_t contentTypeEvidenceCount() const {
            return evidenceByContentTypeIdentifier_.size();
        }

    private:
        std::map<std::string, CachedHandlerEvidence> evidenceByItemKey_;
        std::map<std::string, CachedHandlerEvidence> evidenceByContentTypeIdentifier_;
    };

    // In source order. Blocking system queries: never on the main thread.
    static std::vector<LauncherApplicationRecentItemsRanking::Candidate>
    candidates(const LauncherApplicationItem& application,
               const std::vector<LauncherRecentItem>& sourceItems, CandidateProvider& provider);

    LauncherApplicationRecentItemsProvider() = delete;
};

// The resolvers of the Launcher panel and of the window context menu, each on its own queue and
// with its own evidence, made on first use.
std::shared_ptr<LauncherApplicationRecentItemsResolver> makeLauncherRecentItemsResolver();
std::shared_ptr<LauncherApplicationRecentItemsResolver> makeContextMenuRecentItemsResolver();
LauncherApplicationRecentItemsResolver& launcherRecentItemsResolver();
LauncherApplicationRecentItemsResolver& contextMenuRecentItemsResolver();

// The type to ask handlers for when the system names no application for the item: a folder's,
// else the file's own or its extension's, never one too general to ask about.
std::optional<std::string> recentItemContentType(const LauncherRecentItem& item);

// One URL per application: copies with one bundle identifier count once, at the first.
std::vector<std::string> uniqueApplicationURLs(const std::vector<std::string>& urls);
// Whether the application's identity key was new to `keys`.
bool insertApplicationIdentityKey(const std::string& applicationURL, std::set<std::string>& keys);

} // namespace tarvello
