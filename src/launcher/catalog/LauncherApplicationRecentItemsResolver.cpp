#include "launcher/catalog/LauncherApplicationRecentItemsResolver.h"

#include "platform/core/Clock.h"

#include <algorithm>

namespace tarvello {

using Resolver = LauncherApplicationRecentItemsResolver;

std::shared_ptr<Resolver> Resolver::make(platform::DispatchQueue queue,
                                         std::function<double()> uptime,
                                         CandidateProvider candidateProvider) {
    return std::shared_ptr<Resolver>(
        new Resolver(std::move(queue), std::move(uptime), std::move(candidateProvider)));
}

Resolver::LauncherApplicationRecentItemsResolver(platform::DispatchQueue queue,
                                                 std::function<double()> uptime,
                                                 CandidateProvider candidateProvider)
    : queue_(std::move(queue)), uptime_(std::move(uptime)),
      candidateProvider_(std::move(candidateProvider)) {}

double Resolver::systemUptime() {
    return platform::Clock::current().uptime();
}

void Resolver::requestRecentItems(const LauncherApplicationItem& application,
                                  std::vector<LauncherRecentItem> sourceItems, int limit,
                                  Completion completion) {
    Request request{0,
                    {application.selectionKey() + "|" + application.canonicalPath(),
                     std::move(sourceItems), limit},
                    application,
                    std::move(completion)};
    {
        std::lock_guard lock(requestLock_);
        request.id = ++nextRequestID_;
        latestRequestID_ = request.id;
        latestRequestSignature_ = request.signature;
    }
    // Still the latest request: every older one now resolves to nothing.
    if (!application.hasInstalledApplicationURL()) {
        deliver({}, std::move(request.completion));
        return;
    }
    queue_.async(
        [self = shared_from_this(), request = std::move(request)] { self->resolve(request); });
}

void Resolver::resolve(const Request& request) {
    if (!isCurrent(request)) {
        deliver({}, request.completion);
        return;
    }
    const auto& signature = request.signature;
    auto cached = cacheByApplicationKey_.find(signature.applicationKey);
    if (cached != cacheByApplicationKey_.end() &&
        cached->second.sourceItems == signature.sourceItems &&
        cached->second.limit == signature.limit &&
        cached->second.reuseThroughRequestID >= request.id) {
        deliver(cached->second.resolvedItems, request.completion);
        return;
    }
    auto items = LauncherApplicationRecentItemsRanking::rank(
        candidateProvider_(request.application, signature.sourceItems), signature.limit);
    cacheByApplicationKey_[signature.applicationKey] =
        CacheEntry{signature.sourceItems, signature.limit, items, uptime_(),
                   reusableThroughRequestID(request)};
    trimCache();
    if (!isCurrent(request)) {
        items.clear();
    }
    deliver(std::move(items), request.completion);
}

bool Resolver::isCurrent(const Request& request) {
    std::lock_guard lock(requestLock_);
    return request.id == latestRequestID_ || latestRequestSignature_ == request.signature;
}

std::uint64_t Resolver::reusableThroughRequestID(const Request& request) {
    std::lock_guard lock(requestLock_);
    return latestRequestSignature_ == request.signature ? latestRequestID_ : request.id;
}

std::vector<std::string> Resolver::cachedApplicationKeys() const {
    std::vector<std::string> keys;
    for (const auto& [key, entry] : cacheByApplicationKey_) {
        keys.push_back(key);
    }
    return keys;
}

void Resolver::trimCache() {
    if (cacheByApplicationKey_.size() <= maximumCachedApplications) {
        return;
    }
    auto oldest = std::min_element(cacheByApplicationKey_.begin(), cacheByApplicationKey_.end(),
                                   [](const auto& a, const auto& b) {
                                       return a.second.createdAtUptime < b.second.createdAtUptime;
                                   });
    cacheByApplicationKey_.erase(oldest);
}

void Resolver::deliver(std::vector<LauncherRecentItem> items, Completion completion) {
    platform::MainQueue::async(
        [items = std::move(items), completion = std::move(completion)] { completion(items); });
}

} // namespace tarvello
