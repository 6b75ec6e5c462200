#include "platform/security/FakeKeychain.h"

#include "platform/core/Scheduler.h"

#include <algorithm>

namespace tarvello::platform {

KeychainReadResult FakeKeychain::perform(Operation operation, const KeychainQuery& query,
                                         const std::function<KeychainReadResult()>& answer) {
    std::function<void(Operation, const KeychainQuery&)> handler;
    double latency = 0;
    {
        std::unique_lock lock(mutex_);
        maximumConcurrentCalls_ = std::max(maximumConcurrentCalls_, ++concurrentCalls_);
        handler = callHandler_;
        latency = latency_;
    }
    if (handler) {
        handler(operation, query);
    }
    if (latency > 0) {
        Scheduler::current().sleep(latency);
    }
    std::unique_lock lock(mutex_);
    resumed_.wait(lock, [this] { return !paused_; });
    KeychainReadResult result;
    auto& scripted = scripted_[operation];
    if (!scripted.empty()) {
        result = scripted.front();
        scripted.pop_front();
    } else {
        result = answer();
    }
    calls_.push_back({operation, query, result.status});
    --concurrentCalls_;
    return result;
}

KeychainReadResult FakeKeychain::copyMatching(const KeychainQuery& query) {
    return perform(Operation::copyMatching, query, [&]() -> KeychainReadResult {
        auto found = items_.find({query.service, query.account});
        if (found == items_.end()) {
            return {KeychainResultCode::itemNotFound, std::nullopt};
        }
        return {KeychainResultCode::success,
                query.returnData ? std::optional(found->second) : std::nullopt};
    });
}

KeychainStatus FakeKeychain::add(const KeychainQuery& attributes) {
    return perform(Operation::add, attributes,
                   [&]() -> KeychainReadResult {
                       if (!attributes.valueData) {
                           return {KeychainResultCode::invalidParameter, std::nullopt};
                       }
                       if (!items_
                                .try_emplace({attributes.service, attributes.account},
                                             *attributes.valueData)
                                .second) {
                           return {KeychainResultCode::duplicateItem, std::nullopt};
                       }
                       return {KeychainResultCode::success, std::nullopt};
                   })
        .status;
}

KeychainStatus FakeKeychain::deleteItem(const KeychainQuery& query) {
    return perform(Operation::deleteItem, query,
                   [&]() -> KeychainReadResult {
                       if (items_.erase({query.service, query.account}) == 0) {
                           return {KeychainResultCode::itemNotFound, std::nullopt};
                       }
                       return {KeychainResultCode::success, std::nullopt};
                   })
        .status;
}

void FakeKeychain::setItem(const std::string& service, const std::string& account, Bytes data) {
    std::lock_guard lock(mutex_);
    items_[{service, account}] = std::move(data);
}

void FakeKeychain::removeItem(const std::string& service, const std::string& account) {
    std::lock_guard lock(mutex_);
    items_.erase({service, account});
}

std::optional<Bytes> FakeKeychain::item(const std::string& service,
                                        const std::string& account) const {
    std::lock_guard lock(mutex_);
    auto found = items_.find({service, account});
    if (found == items_.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::size_t FakeKeychain::itemCount() const {
    std::lock_guard lock(mutex_);
    return items_.size();
}

void FakeKeychain::enqueueResult(Operation operation, KeychainReadResult result) {
    std::lock_guard lock(mutex_);
    scripted_[operation].push_back(std::move(result));
}

void FakeKeychain::enqueueStatus(Operation operation, KeychainStatus status) {
    enqueueResult(operation, {status, std::nullopt});
}

void FakeKeychain::setLatency(double seconds) {
    std::lock_guard lock(mutex_);
    latency_ = seconds;
}

void FakeKeychain::setCallHandler(std::function<void(Operation, const KeychainQuery&)> handler) {
    std::lock_guard lock(mutex_);
    callHandler_ = std::move(handler);
}

void FakeKeychain::pause() {
    std::lock_guard lock(mutex_);
    paused_ = true;
}

void FakeKeychain::resume() {
    {
        std::lock_guard lock(mutex_);
        paused_ = false;
    }
    resumed_.notify_all();
}

std::vector<FakeKeychain::Call> FakeKeychain::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::size_t FakeKeychain::callCount(Operation operation) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(calls_.begin(), calls_.end(),
                      [&](const Call& call) { return call.operation == operation; }));
}

int FakeKeychain::maximumConcurrentCalls() const {
    std::lock_guard lock(mutex_);
    return maximumConcurrentCalls_;
}

} // namespace tarvello::platform
