#pragma once

#include "launcher/catalog/LauncherFileSearch.h"
#include "launcher/catalog/LauncherRecentItem.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/WorkItem.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarvello {

// Searches the Launcher's folders while the user types: 0.1 s after the last keystroke the name
// search runs on its serial queue, its results reach the main thread, and only then does the
// content search start. Only the latest search ever delivers. Create it with `make`; queued steps
// hold it weakly. `search` and `cancel` run on the main thread.
class LauncherFileSearchController final
    : public std::enable_shared_from_this<LauncherFileSearchController> {
    struct Passkey {};

public:
    using Results = std::vector<LauncherRecentItem>;
    using Delivery = std::function<void(Results)>;
    using Candidates = std::vector<LauncherFileSearch::RawCandidate>;

    static constexpr double debounceSeconds = 0.1;
    static constexpr std::size_t resultLimit = 300;
    static constexpr std::size_t namePoolCapacity = 4;
    static constexpr std::size_t spotlightNameLimit = 6000;
    static constexpr std::size_t contentLimit = 1500;

    static std::shared_ptr<LauncherFileSearchController> make();
    explicit LauncherFileSearchController(Passkey);

    // True when content results will follow the name results.
    bool search(const std::string& query, Delivery onNameResults, Delivery onContentResults);
    void cancel();

    const platform::DispatchQueue& nameQueue() const { return nameQueue_; }
    const platform::DispatchQueue& contentQueue() const { return contentQueue_; }

    // The two searches, as their queues run them.
    Results runNameSearch(const std::optional<std::string>& namePredicate,
                          const std::string& query);
    static Results runContentSearch(const std::string& contentPredicate, const std::string& query);

    Candidates spotlightNameCandidates(const std::string& namePredicate, const std::string& query,
                                       const std::vector<std::string>& authorized,
                                       const std::vector<std::string>& user);
    Candidates dotfilePoolCandidates(const std::string& query);

private:
    class GenerationCounter {
    public:
        std::int64_t advance();
        std::int64_t read();

    private:
        std::mutex lock_;
        std::int64_t value_ = 0;
    };

    struct NamePoolEntry {
        std::string key;
        Candidates candidates;
        // The index stopped at the limit: a longer query may match items it never returned.
        bool isTruncated = false;
    };

    void deliverNameResults(std::int64_t generation, Results results, const Delivery& onResults);

    GenerationCounter generationCounter_;
    platform::DispatchQueue nameQueue_;
    platform::DispatchQueue contentQueue_;
    std::vector<NamePoolEntry> namePoolCache_;   // name queue only
    std::optional<Candidates> dotfilePoolCache_; // name queue only
    std::optional<std::pair<std::int64_t, std::function<void()>>> pendingContentStart_; // main
    platform::WorkItemPtr debounceWorkItem_;                                            // main
};

// Folders whose own names match the query, as candidates.
LauncherFileSearchController::Candidates
launcherFolderRootCandidates(const std::vector<std::string>& folders, const std::string& query);

// Admission, ranking and the cut to 300 that both searches end in.
LauncherFileSearchController::Results
launcherFileSearchResultPipeline(const LauncherFileSearchController::Candidates& candidates,
                                 const std::string& query,
                                 const std::vector<std::string>& protectedPaths);

} // namespace tarvello
