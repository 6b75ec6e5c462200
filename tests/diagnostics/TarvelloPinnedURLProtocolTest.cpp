#include "PinnedTransportFixture.h"

#include "diagnostics/PinnedSessionConfiguration.h"
#include "diagnostics/TarvelloPinnedURLProtocol.h"
#include "platform/net/SessionThreads.h"

#include <algorithm>

using namespace tarvello;
using namespace tarvello::platform;
using namespace tarvello::testing;

namespace {

class CountingDelegate final : public HttpSessionDelegate {
public:
    ChallengeDisposition didReceiveChallenge(HttpSession&, DataTask&,
                                             const ServerTrustChallenge&) override {
        ++challenges;
        return ChallengeDisposition::performDefaultHandling;
    }
    std::atomic<int> challenges{0};
};

class PinnedURLProtocolTest : public PinnedTransportFixture {
protected:
    // A request made by code that only knows the default configuration.
    TransferOutcome fetch(HttpSession& session, std::string url) {
        auto promise = std::make_shared<std::promise<TransferOutcome>>();
        auto future = promise->get_future();
        HttpRequest request;
        request.url = std::move(url);
        session
            .dataTask(std::move(request),
                      [promise](const auto& response, const Bytes& body, const auto& error) {
                          promise->set_value({response, textFromBytes(body), error});
                      })
            ->resume();
        return waitFor(std::move(future));
    }
};

TEST_F(PinnedURLProtocolTest, ClaimsOnlyHttpsRequestsToPinnedHostsItHasNotIssued) {
    auto request = [](std::string url, bool handled = false) {
        HttpRequest made;
        made.url = std::move(url);
        if (handled) {
            made.properties[TarvelloPinnedURLProtocol::handledPropertyKey] = false;
        }
        return made;
    };
    const std::pair<HttpRequest, bool> cases[] = {
        {request("https://localhost/feed.xml"), true},
        {request("HTTPS://LocalHost:8443/feed.xml"), true},
        {request("https://reports.example/v1/activity"), true},
        {request("http://localhost/feed.xml"), false},
        {request("https://elsewhere.example/feed.xml"), false},
        {request("https://localhost/feed.xml", true), false}, // any value of the mark counts
        {request("not a url"), false},
    };
    for (const auto& [made, expected] : cases) {
        EXPECT_EQ(TarvelloPinnedURLProtocol::shouldHandle(made), expected) << made.url;
        EXPECT_EQ(TarvelloPinnedURLProtocol::protocolClass()->canInit(made), expected) << made.url;
    }
}

TEST_F(PinnedURLProtocolTest, DefaultConfigurationsGetThePinnedHandlerFirstAndOnce) {
    auto pinnedClass = TarvelloPinnedURLProtocol::protocolClass();
    auto countOf = [&](const SessionConfiguration& configuration) {
        return std::count(configuration.protocolClasses.begin(),
                          configuration.protocolClasses.end(), pinnedClass);
    };
    SessionConfiguration existing;
    existing.protocolClasses = {nullptr, pinnedClass};
    EXPECT_EQ(tarvello_defaultSessionConfiguration(existing).protocolClasses,
              existing.protocolClasses);

    installPinnedSessionConfiguration();
    installPinnedSessionConfiguration();
    for (int attempt = 0; attempt < 3; ++attempt) {
        auto configuration = SessionConfiguration::defaultConfiguration();
        ASSERT_FALSE(configuration.protocolClasses.empty());
        EXPECT_EQ(configuration.protocolClasses.front(), pinnedClass);
        EXPECT_EQ(countOf(configuration), 1);
    }
    EXPECT_EQ(countOf(makePinnedSessionConfiguration()), 0);
}

TEST_F(PinnedURLProtocolTest, DefaultSessionsArePinnedThroughTheHandler) {
    installPinnedSessionConfiguration();
    auto delegate = std::make_shared<CountingDelegate>();
    auto session = HttpSession::make(SessionConfiguration::defaultConfiguration(), delegate);

    auto server = startServer(pinned, [](const ReceivedRequest&) {
        return CannedResponse{200, {{"X-Feed", "1"}}, "<rss/>"};
    });
    auto fetched = fetch(*session, server->url("/feed.xml"));
    ASSERT_FALSE(fetched.error) << fetched.error->description;
    EXPECT_EQ(fetched.body, "<rss/>");
    EXPECT_EQ(headerValue(fetched.response->headers, "X-Feed"), "1");
    // The handler's own pinned session judged the server, not the caller's.
    EXPECT_EQ(delegate->challenges, 0);

    auto impostor = startServer(stranger);
    EXPECT_EQ(fetch(*session, impostor->url("/feed.xml")).code(), UrlErrorCode::cancelled);
    impostor->settle();
    EXPECT_TRUE(impostor->requests().empty());

    // Hosts that are not pinned are left to the caller's session.
    auto other = fetch(*session, server->url("/other", "127.0.0.1"));
    EXPECT_FALSE(other.error);
    EXPECT_EQ(delegate->challenges, 1);
    session->finishTasksAndInvalidate();
}

TEST_F(PinnedURLProtocolTest, CancellingAClaimedRequestStopsItsPinnedReissue) {
    installPinnedSessionConfiguration();
    std::promise<void> never;
    auto server = startServer(pinned, [stalled = never.get_future().share()](const auto&) {
        stalled.wait_for(std::chrono::seconds(20));
        return CannedResponse{};
    });
    auto session = HttpSession::make(SessionConfiguration::defaultConfiguration());
    std::promise<TransferOutcome> outcome;
    HttpRequest request;
    request.url = server->url("/feed.xml");
    auto task = session->dataTask(
        request, [&outcome](const auto& response, const Bytes& body, const auto& error) {
            outcome.set_value({response, textFromBytes(body), error});
        });
    task->resume();
    eventually([&] { return !server->requests().empty(); }, "the request at the server");
    task->cancel();
    EXPECT_EQ(waitFor(outcome.get_future()).code(), UrlErrorCode::cancelled);
    session->finishTasksAndInvalidate();
    session.reset();
    // The handler's own session lets go of the stalled server instead of waiting for it.
    EXPECT_TRUE(SessionThreads::joinAll(std::chrono::seconds(10)));
    never.set_value();
}

} // namespace
