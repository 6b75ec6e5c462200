#pragma once

#include "diagnostics/TarvelloTLSPinningPolicy.h"
#include "platform/core/ServiceSlot.h"
#include "platform/fs/URL.h"
#include "platform/net/HttpSession.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace tarvello {

// The transport of the program's own uploads: one pinned session lent to every request that
// overlaps in time, invalidated when the last of them returns it.
class TarvelloPinnedURLSession final
    : public platform::HttpSessionDelegate,
      public std::enable_shared_from_this<TarvelloPinnedURLSession> {
public:
    struct ActiveRequestBatch {
        std::shared_ptr<platform::HttpSession> session;
        std::int64_t taskCount = 0;
    };

    explicit TarvelloPinnedURLSession(std::shared_ptr<TarvelloTLSPinningPolicy> pinningPolicy);

    static std::shared_ptr<TarvelloPinnedURLSession> shared();
    static platform::ServiceSlot<TarvelloPinnedURLSession>& serviceSlot();

    const std::shared_ptr<TarvelloTLSPinningPolicy>& pinningPolicy() const {
        return pinningPolicy_;
    }

    // https (in any case) to a host the policy pins; callers test this before they send.
    bool isPinnedHTTPSURL(const platform::URL& url) const;

    // The session for one request; give it back exactly once, when the request has ended.
    std::shared_ptr<platform::HttpSession> acquireSession();
    void releaseSession(const std::shared_ptr<platform::HttpSession>& session);

    platform::ChallengeDisposition
    didReceiveChallenge(platform::HttpSession& session, platform::DataTask& task,
                        const platform::ServerTrustChallenge& challenge) override;

private:
    std::shared_ptr<TarvelloTLSPinningPolicy> pinningPolicy_;
    std::mutex sessionLock_;
    std::optional<ActiveRequestBatch> activeBatch_;
};

} // namespace tarvello
