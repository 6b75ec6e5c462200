#include "diagnostics/TarvelloPinnedURLSession.h"

#include "diagnostics/PinnedSessionConfiguration.h"

#include <algorithm>

namespace tarvello {

using namespace platform;

namespace {

bool isHttpsScheme(const std::string& scheme) {
    return scheme.size() == 5 &&
           std::equal(scheme.begin(), scheme.end(), "https", [](char a, char b) {
               return static_cast<char>(std::tolower(static_cast<unsigned char>(a))) == b;
           });
}

} // namespace

TarvelloPinnedURLSession::TarvelloPinnedURLSession(
    std::shared_ptr<TarvelloTLSPinningPolicy> pinningPolicy)
    : pinningPolicy_(std::move(pinningPolicy)) {}

std::shared_ptr<TarvelloPinnedURLSession> TarvelloPinnedURLSession::shared() {
    return serviceSlot().shared();
}

platform::ServiceSlot<TarvelloPinnedURLSession>& TarvelloPinnedURLSession::serviceSlot() {
    static ServiceSlot<TarvelloPinnedURLSession> instance([] {
        return std::make_shared<TarvelloPinnedURLSession>(TarvelloTLSPinningPolicy::shared());
    });
    return instance;
}

bool TarvelloPinnedURLSession::isPinnedHTTPSURL(const URL& url) const {
    auto scheme = url.scheme();
    auto host = url.host();
    return scheme && host && isHttpsScheme(*scheme) && pinningPolicy_->requiresPinning(*host);
}

std::shared_ptr<HttpSession> TarvelloPinnedURLSession::acquireSession() {
    std::lock_guard lock(sessionLock_);
    if (activeBatch_) {
        ++activeBatch_->taskCount;
        return activeBatch_->session;
    }
    auto session = HttpSession::make(makePinnedSessionConfiguration(), shared_from_this());
    activeBatch_ = ActiveRequestBatch{session, 1};
    return session;
}

void TarvelloPinnedURLSession::releaseSession(const std::shared_ptr<HttpSession>& session) {
    std::shared_ptr<HttpSession> finished;
    {
        std::lock_guard lock(sessionLock_);
        if (!activeBatch_ || activeBatch_->session != session) {
            return;
        }
        if (activeBatch_->taskCount > 1) {
            --activeBatch_->taskCount;
            return;
        }
        finished = std::move(activeBatch_->session);
        activeBatch_.reset();
    }
    finished->finishTasksAndInvalidate();
}

ChallengeDisposition
TarvelloPinnedURLSession::didReceiveChallenge(HttpSession&, DataTask&,
                                              const ServerTrustChallenge& challenge) {
    return handlePinnedServerTrustChallenge(challenge, *pinningPolicy_);
}

} // namespace tarvello
