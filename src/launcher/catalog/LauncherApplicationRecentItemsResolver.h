#pragma once

#include "launcher/catalog/LauncherApplicationItem.h"
#include "launcher/catalog/LauncherApplicationRecentItemsRanking.h"
#include "platform/core/DispatchQueue.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tarvello {

// Resolves an application's recent documents off the main thread. Only the newest request is
// worked on: older ones get an empty list at once, and identical requests that queued up behind
// one another share one result. Every request is answered exactly once on the main thread.
class LauncherApplicationRecentItemsResolver final
    : public std::enable_shared_from_this<LauncherApplicationRecentItemsResolver> {
public:
    using Candidate = LauncherApplicationRecentItemsRanking::Candidate;
    using CandidateProvider = std::function<std::vector<Candidate>(
        const LauncherApplicationItem&, const std::vector<LauncherRecentItem>&)>;
    using Completion = std::function<void(std::vector<LauncherRecentItem>)>;

    static constexpr std::size_t maximumCachedApplications = 32;

    static std::shared_ptr<LauncherApplicationRecentItemsResolver>
    make(platform::DispatchQueue queue, std::function<double()> uptime,
         CandidateProvider candidateProvider);
    // The process's uptime in seconds: never jumps with the wall clock.
    static double systemUptime();

    // Main thread.
    void requestRecentItems(const LauncherApplicationItem& application,
                            std::vector<LauncherRecentItem> sourceItems, int limit,
                            Completion completion);

    // On the resolver queue, or while it is idle.
    std::vector<std::string> cachedApplicationKeys() const;

private:
    struct RequestSignature {
        std::string applicationKey;
        std::vector<LauncherRecentItem> sourceItems;
        int limit = 0;
        bool operator==(const RequestSignature&) const = default;
    };
    struct Request {
        std::uint64_t id = 0;
        RequestSignature signature;
        LauncherApplicationItem application;
        Completion completion;
    };
    struct CacheEntry {
        std::vector<LauncherRecentItem> sourceItems;
        int limit = 0;
        std::vector<LauncherRecentItem> resolvedItems;
        double createdAtUptime = 0;
        std::uint64_t reuseThroughRequestID = 0;
    };

    LauncherApplicationRecentItemsResolver(platform::DispatchQueue queue,
                                           std::function<double()> uptime,
                                           CandidateProvider candidateProvider);

    void resolve(const Request& request);
    bool isCurrent(const Request& request);
    std::uint64_t reusableThroughRequestID(const Request& request);
    void trimCache();
    static void deliver(std::vector<LauncherRecentItem> items, Completion completion);

    platform::DispatchQueue queue_;
    std::function<double()> uptime_;
    CandidateProvider candidateProvider_;
    std::mutex requestLock_;
    std::uint64_t nextRequestID_ = 0;
    std::uint64_t latestRequestID_ = 0;
    std::optional<RequestSignature> latestRequestSignature_;
    std::map<std::string, CacheEntry> cacheByApplicationKey_; // resolver queue only
};

} // namespace tarvello
