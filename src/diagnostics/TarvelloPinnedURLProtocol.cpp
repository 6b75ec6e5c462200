#include "diagnostics/TarvelloPinnedURLProtocol.h"

#include "diagnostics/PinnedSessionConfiguration.h"
#include "platform/fs/URL.h"

#include <algorithm>

namespace tarvello {

using namespace platform;

namespace {

class PinnedProtocolClass final : public UrlProtocolClass {
public:
    bool canInit(const HttpRequest& request) const override {
        return TarvelloPinnedURLProtocol::shouldHandle(request);
    }
    std::shared_ptr<UrlProtocol> make(const HttpRequest& request,
                                      std::shared_ptr<UrlProtocolClient> client) const override {
        return std::make_shared<TarvelloPinnedURLProtocol>(request, std::move(client));
    }
};

} // namespace

std::shared_ptr<const UrlProtocolClass> TarvelloPinnedURLProtocol::protocolClass() {
    static const auto instance = std::make_shared<const PinnedProtocolClass>();
    return instance;
}

bool TarvelloPinnedURLProtocol::shouldHandle(const HttpRequest& request) {
    if (request.properties.contains(handledPropertyKey)) {
        return false;
    }
    auto url = URL::parse(request.url);
    auto scheme = url ? url->scheme() : std::nullopt;
    auto host = url ? url->host() : std::nullopt;
    if (!scheme || !host || host->empty()) {
        return false;
    }
    std::string lowered = *scheme;
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lowered == "https" && TarvelloTLSPinningPolicy::shared()->requiresPinning(*host);
}

TarvelloPinnedURLProtocol::TarvelloPinnedURLProtocol(HttpRequest request,
                                                     std::shared_ptr<UrlProtocolClient> client)
    : pinningPolicy_(TarvelloTLSPinningPolicy::shared()), request_(std::move(request)),
      client_(std::move(client)) {}

std::shared_ptr<HttpSession> TarvelloPinnedURLProtocol::pinnedSession() {
    if (!session_) {
        session_ = HttpSession::make(makePinnedSessionConfiguration(), shared_from_this());
    }
    return session_;
}

void TarvelloPinnedURLProtocol::startLoading() {
    auto request = request_;
    request.properties[handledPropertyKey] = true;
    std::shared_ptr<DataTask> task;
    {
        std::lock_guard lock(mutex_);
        task = pinnedSession()->dataTask(std::move(request));
        activeTask_ = task;
    }
    task->resume();
}

void TarvelloPinnedURLProtocol::stopLoading() {
    std::shared_ptr<DataTask> task;
    std::shared_ptr<HttpSession> session;
    {
        std::lock_guard lock(mutex_);
        task = std::exchange(activeTask_, nullptr);
        session = pinnedSession();
    }
    if (task) {
        task->cancel();
    }
    session->invalidateAndCancel();
}

ChallengeDisposition
TarvelloPinnedURLProtocol::didReceiveChallenge(HttpSession&, DataTask&,
                                               const ServerTrustChallenge& challenge) {
    return handlePinnedServerTrustChallenge(challenge, *pinningPolicy_);
}

void TarvelloPinnedURLProtocol::didReceiveResponse(HttpSession&, DataTask&,
                                                   const HttpResponse& response) {
    client_->didReceiveResponse(response);
}

void TarvelloPinnedURLProtocol::didReceiveData(HttpSession&, DataTask&, ByteView data) {
    client_->didLoadData(data);
}

void TarvelloPinnedURLProtocol::didComplete(HttpSession& session, DataTask&,
                                            const std::optional<UrlError>& error) {
    if (error) {
        client_->didFailWithError(*error);
    } else {
        client_->didFinishLoading();
    }
    {
        std::lock_guard lock(mutex_);
        activeTask_.reset();
    }
    session.finishTasksAndInvalidate();
}

} // namespace tarvello
