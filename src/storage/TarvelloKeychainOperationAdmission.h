#pragma once

#include "platform/core/DispatchGroup.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/ServiceSlot.h"
#include "platform/security/Keychain.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

namespace tarvello {

// How long a keychain caller waits to be admitted, and then for the result.
inline constexpr double keychainOperationDeadline = 0.8;

// The one gate every keychain call of the program passes: one operation at a time, run on the
// keychain queue, and an answer for every caller within two bounded waits. A caller that times
// out gets its fallback status; its operation keeps the gate until it returns.
class TarvelloKeychainOperationAdmission final {
public:
    struct ActiveOperation {
        std::int64_t token = 0;
        platform::DispatchGroup completion;
    };

    struct Admission {
        std::int64_t token = 0;
        bool timedOut = false;
    };

    explicit TarvelloKeychainOperationAdmission(double deadline = keychainOperationDeadline);

    static std::shared_ptr<TarvelloKeychainOperationAdmission> shared();
    // Puts a fresh gate in place (tests); returns the one it replaces.
    static platform::ServiceSlot<TarvelloKeychainOperationAdmission>& serviceSlot();

    Admission begin(double timeoutSeconds);
    bool finish(std::int64_t token);

    // Run an operation through the shared gate.
    static platform::KeychainReadResult
    copyMatching(std::string_view operationName, platform::KeychainStatus fallbackStatus,
                 std::optional<platform::Bytes> fallbackResult,
                 std::function<platform::KeychainReadResult()> operation);
    static platform::KeychainStatus addItem(std::string_view operationName,
                                            platform::KeychainStatus fallbackStatus,
                                            std::function<platform::KeychainStatus()> operation);
    static platform::KeychainStatus deleteItem(std::string_view operationName,
                                               platform::KeychainStatus fallbackStatus,
                                               std::function<platform::KeychainStatus()> operation);

    const platform::DispatchQueue& keychainAccessQueue() const { return keychainAccessQueue_; }
    double deadline() const { return deadline_; }

private:
    template <class Result>
    static Result run(std::string_view operationName, Result fallback,
                      std::function<Result()> operation);

    std::mutex lock_;
    std::int64_t nextToken_ = 0;
    std::optional<ActiveOperation> activeOperation_;
    double deadline_;
    platform::DispatchQueue keychainAccessQueue_;
};

} // namespace tarvello
