#include "PinnedTransportFixture.h"

#include "diagnostics/PinnedSessionConfiguration.h"

using namespace tarvello;
using namespace tarvello::platform;
using namespace tarvello::testing;

namespace {

using PinnedURLSessionTest = PinnedTransportFixture;

TEST_F(PinnedURLSessionTest, ThePinnedServerIsReached) {
    auto server = startServer(pinned, [](const ReceivedRequest&) {
        return CannedResponse{204, {}, ""};
    });
    auto outcome = send(postRequest(server->url("/v1/activity"), R"({"event":"debug"})"));
    ASSERT_FALSE(outcome.error) << outcome.error->description;
    EXPECT_EQ(outcome.response->statusCode, 204);
    ASSERT_EQ(server->requests().size(), 1u);
    EXPECT_EQ(server->requests()[0].body, R"({"event":"debug"})");
}

TEST_F(PinnedURLSessionTest, AServerWithAnotherKeyIsRefusedBeforeTheRequestIsSent) {
    // Trusted by the system and named right: only the pin is missing.
    auto server = startServer(stranger);
    auto outcome = send(postRequest(server->url("/v1/activity"), "secret"));
    EXPECT_EQ(outcome.code(), UrlErrorCode::cancelled);
    server->settle();
    EXPECT_TRUE(server->requests().empty());
    EXPECT_EQ(server->failedHandshakes(), 1);
    EXPECT_EQ(server->strayBytes(), 0);
}

TEST_F(PinnedURLSessionTest, AServerThatOnlySpeaksTls12IsRefused) {
    auto server = startServer(pinned, {}, TLS1_2_VERSION);
    auto outcome = send(postRequest(server->url("/v1/activity")));
    EXPECT_EQ(outcome.code(), UrlErrorCode::secureConnectionFailed);
    server->settle();
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(PinnedURLSessionTest, ARedirectToAnUnpinnedHostFails) {
    // The same pinned key, but 127.0.0.1 is not a pinned host.
    auto target = startServer(pinned);
    auto origin = startServer(pinned, [&](const ReceivedRequest&) {
        return CannedResponse{307, {{"Location", target->url("/v1/activity", "127.0.0.1")}}, ""};
    });
    auto outcome = send(postRequest(origin->url("/v1/activity"), "secret"));
    EXPECT_EQ(outcome.code(), UrlErrorCode::cancelled);
    EXPECT_EQ(origin->requests().size(), 1u);
    target->settle();
    EXPECT_TRUE(target->requests().empty());
    EXPECT_EQ(target->failedHandshakes(), 1);
}

TEST_F(PinnedURLSessionTest, PlainHttpIsRefusedBeforeConnecting) {
    TlsTestServer plain({std::nullopt, 0, {}});
    EXPECT_FALSE(transport->isPinnedHTTPSURL(*URL::parse(plain.url("/v1/activity"))));
    // Even sent regardless, the pinned session never opens a connection for it.
    EXPECT_EQ(send(postRequest(plain.url("/v1/activity"))).code(),
              UrlErrorCode::appTransportSecurityRequiresSecureConnection);
    EXPECT_EQ(plain.connections(), 0);
}

TEST_F(PinnedURLSessionTest, PinnedHttpsURLs) {
    const std::pair<const char*, bool> cases[] = {
        {"https://localhost:8443/v1/activity", true},
        {"HTTPS://LOCALHOST/", true},
        {"https://reports.example/", true}, // required, even without pins
        {"http://localhost/", false},
        {"https://other.example/", false},
        {"https:/v1/activity", false},    // no host
        {"localhost/v1/activity", false}, // no scheme
    };
    for (const auto& [text, expected] : cases) {
        auto url = URL::parse(text);
        ASSERT_TRUE(url) << text;
        EXPECT_EQ(transport->isPinnedHTTPSURL(*url), expected) << text;
    }
}

TEST_F(PinnedURLSessionTest, OverlappingRequestsShareOneSessionUntilTheLastReturnsIt) {
    auto first = transport->acquireSession();
    auto second = transport->acquireSession();
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->configuration().tlsMinimumSupportedProtocolVersion, TlsProtocolVersion::tls13);
    EXPECT_EQ(first->configuration().httpMaximumConnectionsPerHost, 1);
    EXPECT_EQ(first->configuration().timeoutIntervalForRequest, 10);
    EXPECT_EQ(first->configuration().timeoutIntervalForResource, 30);
    EXPECT_TRUE(first->configuration().protocolClasses.empty());

    transport->releaseSession(first);
    EXPECT_FALSE(first->isInvalidated());
    transport->releaseSession(HttpSession::make({})); // not the batch's: ignored
    EXPECT_FALSE(first->isInvalidated());
    transport->releaseSession(second);
    EXPECT_TRUE(first->isInvalidated());

    auto third = transport->acquireSession();
    EXPECT_NE(third, first);
    transport->releaseSession(third);
}

TEST_F(PinnedURLSessionTest, TwoUploadsInFlightShareTheSession) {
    std::promise<void> release;
    auto held = release.get_future().share();
    std::atomic<int> arrived{0};
    auto server = startServer(pinned, [&](const ReceivedRequest&) {
        ++arrived;
        held.wait_for(std::chrono::seconds(20));
        return CannedResponse{};
    });
    auto session = transport->acquireSession();
    std::vector<std::future<TransferOutcome>> outcomes;
    for (int index = 0; index < 2; ++index) {
        auto promise = std::make_shared<std::promise<TransferOutcome>>();
        outcomes.push_back(promise->get_future());
        auto lent = index == 0 ? session : transport->acquireSession();
        EXPECT_EQ(lent, session);
        lent->dataTask(
                postRequest(server->url("/v1/activity")),
                [this, lent, promise](const auto& response, const Bytes&, const auto& error) {
                    transport->releaseSession(lent);
                    promise->set_value({response, "", error});
                })
            ->resume();
    }
    eventually([&] { return arrived > 0; }, "an upload at the server");
    EXPECT_FALSE(session->isInvalidated());
    release.set_value();
    for (auto& outcome : outcomes) {
        EXPECT_FALSE(waitFor(std::move(outcome)).error);
    }
    EXPECT_TRUE(session->isInvalidated());
}

} // namespace
