#pragma once

#include "diagnostics/TarvelloTLSPinningPolicy.h"
#include "platform/net/HttpSession.h"
#include "platform/net/UrlProtocol.h"

#include <memory>
#include <mutex>

namespace tarvello {

// Claims every https request to a pinned host made through a default configuration, loads it
// again through a pinned session of its own and hands the answer back, so that code the program
// does not control (the software-update framework) is pinned too.
class TarvelloPinnedURLProtocol final
    : public platform::UrlProtocol,
      public platform::HttpSessionDelegate,
      public std::enable_shared_from_this<TarvelloPinnedURLProtocol> {
public:
    static constexpr const char* handledPropertyKey =
        "co.morvane.Tarvello.pinned-url-protocol.handled";

    // The handler kind default configurations list.
    static std::shared_ptr<const platform::UrlProtocolClass> protocolClass();
    // Never a request this handler issued itself.
    static bool shouldHandle(const platform::HttpRequest& request);

    TarvelloPinnedURLProtocol(platform::HttpRequest request,
                              std::shared_ptr<platform::UrlProtocolClient> client);

    void startLoading() override;
    void stopLoading() override;

    platform::ChallengeDisposition
    didReceiveChallenge(platform::HttpSession& session, platform::DataTask& task,
                        const platform::ServerTrustChallenge& challenge) override;
    void didReceiveResponse(platform::HttpSession& session, platform::DataTask& task,
                            const platform::HttpResponse& response) override;
    void didReceiveData(platform::HttpSession& session, platform::DataTask& task,
                        platform::ByteView data) override;
    void didComplete(platform::HttpSession& session, platform::DataTask& task,
                     const std::optional<platform::UrlError>& error) override;

private:
    std::shared_ptr<platform::HttpSession> pinnedSession();

    std::shared_ptr<TarvelloTLSPinningPolicy> pinningPolicy_;
    platform::HttpRequest request_;
    std::shared_ptr<platform::UrlProtocolClient> client_;
    std::mutex mutex_;
    std::shared_ptr<platform::DataTask> activeTask_;
    std::shared_ptr<platform::HttpSession> session_;
};

} // namespace tarvello
