#include "storage/TarvelloKeychainOperationAdmission.h"

#include "platform/core/Clock.h"
#include "platform/core/DispatchSemaphore.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace tarvello {

using namespace platform;

namespace {

// The shortest text that reads back as the same number: 0.8 prints as "0.8".
std::string shortestDecimal(double value) {
    char buffer[32];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

} // namespace

TarvelloKeychainOperationAdmission::TarvelloKeychainOperationAdmission(double deadline)
    : deadline_(deadline),
      keychainAccessQueue_("co.morvane.Tarvello.keychain-access", DispatchQueue::Kind::serial,
                           QualityOfService::userInteractive) {}

std::shared_ptr<TarvelloKeychainOperationAdmission> TarvelloKeychainOperationAdmission::shared() {
    return serviceSlot().shared();
}

platform::ServiceSlot<TarvelloKeychainOperationAdmission>&
TarvelloKeychainOperationAdmission::serviceSlot() {
    static ServiceSlot<TarvelloKeychainOperationAdmission> instance(
        [] { return std::make_shared<TarvelloKeychainOperationAdmission>(); });
    return instance;
}

TarvelloKeychainOperationAdmission::Admission
TarvelloKeychainOperationAdmission::begin(double timeoutSeconds) {
    auto& clock = Clock::current();
    auto deadline = clock.uptimeNanoseconds() + nanosecondsFromSeconds(timeoutSeconds);
    while (true) {
        DispatchGroup completion;
        {
            std::lock_guard guard(lock_);
            if (!activeOperation_) {
                ++nextToken_;
                DispatchGroup group;
                group.enter();
                activeOperation_ = ActiveOperation{nextToken_, group};
                return {nextToken_, false};
            }
            completion = activeOperation_->completion;
        }
        // One deadline bounds the whole wait, however often another waiter gets in first.
        auto now = clock.uptimeNanoseconds();
        auto remaining = deadline > now ? static_cast<double>(deadline - now) / 1e9 : 0.0;
        if (!completion.wait(remaining)) {
            return {0, true};
        }
    }
}

bool TarvelloKeychainOperationAdmission::finish(std::int64_t token) {
    DispatchGroup completion;
    {
        std::lock_guard guard(lock_);
        if (!activeOperation_ || activeOperation_->token != token) {
            return false;
        }
        completion = activeOperation_->completion;
        activeOperation_.reset();
    }
    completion.leave();
    return true;
}

template <class Result>
Result TarvelloKeychainOperationAdmission::run(std::string_view operationName, Result fallback,
                                               std::function<Result()> operation) {
    auto admission = shared();
    auto seconds = shortestDecimal(admission->deadline_);
    auto [token, timedOut] = admission->begin(admission->deadline_);
    if (timedOut) {
        Log::component("Keychain", std::string(operationName) + " could not start within " +
                                       seconds + "s; the active operation may recover later.");
        return fallback;
    }
    struct Box {
        std::mutex mutex;
        std::optional<Result> result;
    };
    auto box = std::make_shared<Box>();
    DispatchSemaphore finished(0);
    admission->keychainAccessQueue_.async(
        [admission, box, finished, token = token, operation = std::move(operation)] {
            // An operation that throws still gives the gate back; its caller gets the fallback.
            try {
                auto result = operation();
                std::lock_guard guard(box->mutex);
                box->result = std::move(result);
            } catch (...) {
            }
            admission->finish(token);
            finished.signal();
        });
    if (!finished.wait(admission->deadline_)) {
        Log::component("Keychain", std::string(operationName) + " was unavailable after " +
                                       seconds + "s; a later retry may recover.");
        return fallback;
    }
    std::lock_guard guard(box->mutex);
    return box->result ? *box->result : fallback;
}

KeychainReadResult TarvelloKeychainOperationAdmission::copyMatching(
    std::string_view operationName, KeychainStatus fallbackStatus,
    std::optional<Bytes> fallbackResult, std::function<KeychainReadResult()> operation) {
    return run<KeychainReadResult>(operationName, {fallbackStatus, std::move(fallbackResult)},
                                   std::move(operation));
}

KeychainStatus
TarvelloKeychainOperationAdmission::addItem(std::string_view operationName,
                                            KeychainStatus fallbackStatus,
                                            std::function<KeychainStatus()> operation) {
    return run<KeychainStatus>(operationName, fallbackStatus, std::move(operation));
}

KeychainStatus
TarvelloKeychainOperationAdmission::deleteItem(std::string_view operationName,
                                               KeychainStatus fallbackStatus,
                                               std::function<KeychainStatus()> operation) {
    return run<KeychainStatus>(operationName, fallbackStatus, std::move(operation));
}

} // namespace tarvello
