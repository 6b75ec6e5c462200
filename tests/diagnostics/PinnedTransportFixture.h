#pragma once

#include "diagnostics/TarvelloPinnedURLSession.h"
#include "diagnostics/TarvelloTLSPinningPolicy.h"
#include "platform/net/SessionThreads.h"
#include "platform/net/TlsTestServer.h"
#include "platform/net/TrustAnchors.h"
#include "support/RealWaits.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace tarvello::testing {

struct TransferOutcome {
    std::optional<platform::HttpResponse> response;
    std::string body;
    std::optional<platform::UrlError> error;

    platform::UrlErrorCode code() const { return error ? error->code : platform::UrlErrorCode{0}; }
};

inline TransferOutcome waitFor(std::future<TransferOutcome> future) {
    return valueWithin(std::move(future), "the request");
}

inline platform::HttpRequest postRequest(std::string url, std::string body = "report") {
    platform::HttpRequest request;
    request.url = std::move(url);
    request.method = "POST";
    request.body = platform::bytesFromText(body);
    return request;
}

// Servers on 127.0.0.1 with certificates of a private root the process trusts for the test,
// and "localhost" pinned to the key of `pinned`; the shared policy and transport are this test's.
class PinnedTransport {
public:
    PinnedTransport()
        : previousAnchors_(platform::TrustAnchors::replaceBundleFile(authority.writeRootBundle())),
          policy(std::make_shared<TarvelloTLSPinningPolicy>(
              std::set<std::string>{"reports.example"},
              PinsByHost{{"localhost", {pinOf(pinned.key.get())}}})),
          transport(std::make_shared<TarvelloPinnedURLSession>(policy)), installedPolicy_(policy),
          installedTransport_(transport) {}

    // A transfer's answer may still be on its way from a session thread to the main queue, so the
    // threads end before the test's scheduler goes (the servers are gone by now: nothing waits
    // long).
    ~PinnedTransport() {
        platform::SessionThreads::joinAll(std::chrono::seconds(30));
        platform::TrustAnchors::replaceBundleFile(previousAnchors_);
    }

    PinnedTransport(const PinnedTransport&) = delete;
    PinnedTransport& operator=(const PinnedTransport&) = delete;

    std::unique_ptr<TlsTestServer>
    startServer(const ServerIdentity& identity,
                std::function<CannedResponse(const ReceivedRequest&)> handler = {},
                int maximumVersion = 0) {
        return std::make_unique<TlsTestServer>(
            TlsTestServer::Options{identity, maximumVersion, std::move(handler)});
    }

    TestAuthority authority;
    ServerIdentity pinned = authority.issueServerIdentity();
    ServerIdentity stranger = authority.issueServerIdentity();

private:
    std::optional<std::string> previousAnchors_;

public:
    std::shared_ptr<TarvelloTLSPinningPolicy> policy;
    std::shared_ptr<TarvelloPinnedURLSession> transport;

private:
    platform::ScopedServiceOverride<TarvelloTLSPinningPolicy> installedPolicy_;
    platform::ScopedServiceOverride<TarvelloPinnedURLSession> installedTransport_;
};

class PinnedTransportFixture : public ::testing::Test, public PinnedTransport {
protected:
    // One request the way the program's uploads send it: on the lent session, given back
    // before the outcome is looked at.
    TransferOutcome send(platform::HttpRequest request) {
        auto promise = std::make_shared<std::promise<TransferOutcome>>();
        auto future = promise->get_future();
        auto session = transport->acquireSession();
        session
            ->dataTask(std::move(request),
                       [this, session, promise](const auto& response, const platform::Bytes& body,
                                                const auto& error) {
                           transport->releaseSession(session);
                           promise->set_value({response, platform::textFromBytes(body), error});
                       })
            ->resume();
        return waitFor(std::move(future));
    }
};

} // namespace tarvello::testing
