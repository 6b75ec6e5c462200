#include "launcher/files/LauncherFileSearchController.h"

#include "foundation/TarvelloSettingsFeatures.h"
#include "foundation/TarvelloSettingsKeys.h"
#include "launcher/catalog/LauncherFileSearchRanking.h"
#include "launcher/files/LauncherFileSearchExclusions.h"
#include "launcher/files/LauncherFolderConfiguration.h"
#include "launcher/files/LauncherMetadataQuery.h"
#include "launcher/files/LauncherUserFolders.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/fs/Paths.h"
#include "platform/text/Folding.h"
#include "platform/text/Trimming.h"
#include "runtime/LaunchSwitches.h"

#include <algorithm>

namespace tarvello {

namespace {

using platform::QualityOfService;
using Candidates = LauncherFileSearchController::Candidates;

std::string compacted(std::string folded) {
    std::erase(folded, ' ');
    return folded;
}

struct FoldedQuery {
    std::string folded;
    std::string compact;
    std::vector<std::string> terms;

    explicit FoldedQuery(const std::string& query)
        : folded(platform::foldedForSearch(query)), compact(compacted(folded)),
          terms(LauncherFileSearch::normalizedQueryTerms(query)) {}

    bool containsAll(const std::string& foldedName) const {
        if (foldedName.find(compact) != std::string::npos) {
            return true;
        }
        return !terms.empty() && std::all_of(terms.begin(), terms.end(), [&](const auto& term) {
            return foldedName.find(term) != std::string::npos;
        });
    }
};

bool holdsAny(const std::set<std::string>& types, std::initializer_list<const char*> identifiers) {
    return std::any_of(identifiers.begin(), identifiers.end(),
                       [&](const char* identifier) { return types.contains(identifier); });
}

} // namespace

std::int64_t LauncherFileSearchController::GenerationCounter::advance() {
    std::lock_guard lock(lock_);
    return ++value_;
}

std::int64_t LauncherFileSearchController::GenerationCounter::read() {
    std::lock_guard lock(lock_);
    return value_;
}

std::shared_ptr<LauncherFileSearchController> LauncherFileSearchController::make() {
    return std::make_shared<LauncherFileSearchController>(Passkey{});
}

LauncherFileSearchController::LauncherFileSearchController(Passkey)
    : nameQueue_("co.morvane.Tarvello.launcher-file-search-name",
                 platform::DispatchQueue::Kind::serial, QualityOfService::userInitiated),
      contentQueue_("co.morvane.Tarvello.launcher-file-search-content",
                    platform::DispatchQueue::Kind::concurrent, QualityOfService::userInitiated) {}

bool LauncherFileSearchController::search(const std::string& query, Delivery onNameResults,
                                          Delivery onContentResults) {
    TARVELLO_CHECK_MAIN_THREAD();
    const auto generation = generationCounter_.advance();
    pendingContentStart_.reset();
    if (debounceWorkItem_) {
        debounceWorkItem_->cancel();
        debounceWorkItem_.reset();
    }
    const auto trimmed = platform::trimmingWhitespaceAndNewlines(query);
    std::weak_ptr<LauncherFileSearchController> weak = weak_from_this();
    auto predicates = LauncherFileSearch::spotlightPredicates(trimmed);
    if (isDemoModeEnabled() || !predicates) {
        platform::MainQueue::async([weak, generation, onNameResults] {
            if (auto self = weak.lock()) {
                self->deliverNameResults(generation, {}, onNameResults);
            }
        });
        return false;
    }
    auto namePredicate = predicates->namePredicate;
    debounceWorkItem_ =
        platform::WorkItem::make([weak, generation, namePredicate, trimmed, onNameResults] {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            self->nameQueue_.async([weak, generation, namePredicate, trimmed, onNameResults] {
                auto self = weak.lock();
                if (!self || self->generationCounter_.read() != generation) {
                    return;
                }
                auto results = self->runNameSearch(namePredicate, trimmed);
                platform::MainQueue::async(
                    [weak, generation, results = std::move(results), onNameResults]() mutable {
                        if (auto self = weak.lock()) {
                            self->deliverNameResults(generation, std::move(results), onNameResults);
                        }
                    });
            });
        });
    platform::MainQueue::asyncAfter(debounceSeconds, debounceWorkItem_);
    if (!predicates->contentPredicate) {
        return false;
    }
    auto contentPredicate = *predicates->contentPredicate;
    pendingContentStart_.emplace(generation, [weak, generation, contentPredicate, trimmed,
                                              onContentResults] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        self->contentQueue_.async([weak, generation, contentPredicate, trimmed, onContentResults] {
            auto self = weak.lock();
            if (!self || self->generationCounter_.read() != generation) {
                return;
            }
            auto results = runContentSearch(contentPredicate, trimmed);
            platform::MainQueue::async(
                [weak, generation, results = std::move(results), onContentResults]() mutable {
                    auto self = weak.lock();
                    if (self && self->generationCounter_.read() == generation) {
                        onContentResults(std::move(results));
                    }
                });
        });
    });
    return true;
}

void LauncherFileSearchController::deliverNameResults(std::int64_t generation, Results results,
                                                      const Delivery& onResults) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (generationCounter_.read() != generation) {
        return;
    }
    onResults(std::move(results));
    if (pendingContentStart_ && pendingContentStart_->first == generation) {
        auto start = std::move(pendingContentStart_->second);
        pendingContentStart_.reset();
        start();
    }
}

void LauncherFileSearchController::cancel() {
    TARVELLO_CHECK_MAIN_THREAD();
    generationCounter_.advance();
    pendingContentStart_.reset();
    if (debounceWorkItem_) {
        debounceWorkItem_->cancel();
        debounceWorkItem_.reset();
    }
    std::weak_ptr<LauncherFileSearchController> weak = weak_from_this();
    nameQueue_.async([weak] {
        if (auto self = weak.lock()) {
            self->namePoolCache_.clear();
            self->dotfilePoolCache_.reset();
        }
    });
}

LauncherFileSearchController::Results
LauncherFileSearchController::runNameSearch(const std::optional<std::string>& namePredicate,
                                            const std::string& query) {
    const auto folders = launcherAccessibleFolderURLs();
    auto roots = folders.authorized;
    roots.insert(roots.end(), folders.user.begin(), folders.user.end());
    auto candidates = launcherFolderRootCandidates(roots, query);
    if (namePredicate) {
        auto found =
            spotlightNameCandidates(*namePredicate, query, folders.authorized, folders.user);
        candidates.insert(candidates.end(), found.begin(), found.end());
    }
    if (!TarvelloSettings::boolForKey(TarvelloSettingsKeys::launcherExcludesHiddenFiles, true)) {
        auto hidden = dotfilePoolCandidates(query);
        candidates.insert(candidates.end(), hidden.begin(), hidden.end());
    }
    return launcherFileSearchResultPipeline(dropMissingAndBuildFolderCandidates(candidates), query,
                                            LauncherFileSearch::protectedScopePaths(folders.user));
}

LauncherFileSearchController::Results
LauncherFileSearchController::runContentSearch(const std::string& contentPredicate,
                                               const std::string& query) {
    const auto folders = launcherAccessibleFolderURLs();
    const auto access = LauncherSecurityScopedAccess::beginAccessing(folders.user);
    auto candidates = launcherSpotlightCandidates(
        contentPredicate, launcherFileSearchScopeURLs(folders.authorized, folders.user), true,
        contentLimit);
    LauncherSecurityScopedAccess::endAccessing(access);
    return launcherFileSearchResultPipeline(dropMissingAndBuildFolderCandidates(candidates), query,
                                            LauncherFileSearch::protectedScopePaths(folders.user));
}

Candidates LauncherFileSearchController::spotlightNameCandidates(
    const std::string& namePredicate, const std::string& query,
    const std::vector<std::string>& authorized, const std::vector<std::string>& user) {
    const FoldedQuery folded(query);
    const NamePoolEntry* reusable = nullptr;
    for (const auto& entry : namePoolCache_) {
        if (!entry.isTruncated && folded.folded.starts_with(entry.key) &&
            (reusable == nullptr || entry.key.size() > reusable->key.size())) {
            reusable = &entry;
        }
    }
    Candidates result;
    bool isTruncated = false;
    if (reusable != nullptr) {
        for (const auto& candidate : reusable->candidates) {
            if (folded.compact.empty() ||
                folded.containsAll(platform::foldedForSearch(candidate.displayName)) ||
                folded.containsAll(
                    platform::foldedForSearch(platform::lastPathComponent(candidate.url)))) {
                result.push_back(candidate);
            }
        }
    } else {
        const auto access = LauncherSecurityScopedAccess::beginAccessing(user);
        result = launcherSpotlightCandidates(namePredicate,
                                             launcherFileSearchScopeURLs(authorized, user), false,
                                             spotlightNameLimit);
        LauncherSecurityScopedAccess::endAccessing(access);
        isTruncated = result.size() >= spotlightNameLimit;
    }
    std::erase_if(namePoolCache_,
                  [&](const NamePoolEntry& entry) { return entry.key == folded.folded; });
    namePoolCache_.push_back({folded.folded, result, isTruncated});
    while (namePoolCache_.size() > namePoolCapacity) {
        namePoolCache_.erase(namePoolCache_.begin());
    }
    return result;
}

Candidates LauncherFileSearchController::dotfilePoolCandidates(const std::string& query) {
    const FoldedQuery folded(query);
    if (folded.compact.empty()) {
        return {};
    }
    if (!dotfilePoolCache_) {
        dotfilePoolCache_ = makeLauncherDotfilePool();
    }
    Candidates result;
    for (const auto& candidate : *dotfilePoolCache_) {
        if (folded.containsAll(platform::foldedForSearch(candidate.displayName))) {
            result.push_back(candidate);
        }
    }
    return result;
}

Candidates launcherFolderRootCandidates(const std::vector<std::string>& folders,
                                        const std::string& query) {
    const FoldedQuery folded(query);
    if (folded.compact.empty()) {
        return {};
    }
    Candidates candidates;
    for (const auto& folder : folders) {
        const auto name = platform::lastPathComponent(folder);
        if (LauncherFileSearch::nameMatchTier(platform::foldedForSearch(name), folded.compact,
                                              folded.terms) >= 4) {
            continue;
        }
        LauncherFileSearch::RawCandidate candidate;
        candidate.url = folder;
        candidate.displayName = name;
        candidate.typeIdentifiers = {"public.folder"};
        candidates.push_back(std::move(candidate));
    }
    return candidates;
}

LauncherFileSearchController::Results
launcherFileSearchResultPipeline(const Candidates& candidates, const std::string& query,
                                 const std::vector<std::string>& protectedPaths) {
    const auto excluded = launcherExclusionNameSet();
    if (FoldedQuery(query).compact.empty()) {
        return {};
    }
    LauncherFileSearchController::Results items;
    for (const auto& candidate : candidates) {
        const auto url = platform::standardizedPath(candidate.url);
        const auto& types = candidate.typeIdentifiers;
        const bool isFolder = holdsAny(types, {"public.folder", "public.directory"});
        const bool isPackage =
            holdsAny(types, {"public.package", "com.apple.package", "com.apple.bundle",
                             "com.apple.application-bundle"});
        const bool isExecutable = holdsAny(types, {"public.unix-executable", "public.executable"});
        const bool isHidden = platform::lastPathComponent(url).starts_with('.');
        if ((!isFolder && isExecutable) ||
            !LauncherFileSearch::isEligibleResultURL(url, isPackage, isHidden, protectedPaths,
                                                     candidate.allowsHiddenPath, excluded)) {
            continue;
        }
        auto title = platform::trimmingWhitespaceAndNewlines(candidate.displayName);
        items.push_back(
            {title.empty() ? platform::lastPathComponent(url) : std::move(title), url,
             isFolder ? LauncherRecentItem::Kind::folder : LauncherRecentItem::Kind::file,
             candidate.lastUsedAt, candidate.modifiedAt});
    }
    auto ranked = LauncherFileSearch::rankedResults(items, query);
    if (ranked.size() > LauncherFileSearchController::resultLimit) {
        ranked.resize(LauncherFileSearchController::resultLimit);
    }
    return ranked;
}

} // namespace tarvello
