#pragma once

#include "platform/security/Keychain.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace tarvello::platform {

// An in-memory keychain for tests that also misbehaves on request: scripted answers, calls that
// take time (virtual time under the test scheduler), and calls that block until resumed (for
// tests on real threads only: a blocked call on the test scheduler's thread never returns).
class FakeKeychain final : public Keychain {
public:
    enum class Operation { copyMatching, add, deleteItem };

    struct Call {
        Operation operation;
        KeychainQuery query;
        KeychainStatus status;
    };

    KeychainReadResult copyMatching(const KeychainQuery& query) override;
    KeychainStatus add(const KeychainQuery& attributes) override;
    KeychainStatus deleteItem(const KeychainQuery& query) override;

    // The stored items, by service and account.
    void setItem(const std::string& service, const std::string& account, Bytes data);
    void removeItem(const std::string& service, const std::string& account);
    std::optional<Bytes> item(const std::string& service, const std::string& account) const;
    std::size_t itemCount() const;

    // The next call of that kind answers this instead of looking at the items; queued in order.
    void enqueueResult(Operation operation, KeychainReadResult result);
    void enqueueStatus(Operation operation, KeychainStatus status);
    // Every call costs this long (Scheduler::sleep).
    void setLatency(double seconds);
    // Runs at the start of every call, before the latency, outside the fake's lock.
    void setCallHandler(std::function<void(Operation, const KeychainQuery&)> handler);
    void pause();
    void resume();

    std::vector<Call> calls() const;
    std::size_t callCount(Operation operation) const;
    int maximumConcurrentCalls() const;

private:
    using ItemName = std::pair<std::string, std::string>;

    KeychainReadResult perform(Operation operation, const KeychainQuery& query,
                               const std::function<KeychainReadResult()>& answer);

    mutable std::mutex mutex_;
    std::condition_variable resumed_;
    std::map<ItemName, Bytes> items_;
    std::map<Operation, std::deque<KeychainReadResult>> scripted_;
    std::function<void(Operation, const KeychainQuery&)> callHandler_;
    std::vector<Call> calls_;
    double latency_ = 0;
    bool paused_ = false;
    int concurrentCalls_ = 0;
    int maximumConcurrentCalls_ = 0;
};

} // namespace tarvello::platform
