#include "platform/net/HttpSession.h"
#include "platform/net/SessionThreads.h"
#include "platform/net/TlsTestServer.h"
#include "platform/net/TrustAnchors.h"
#include "platform/net/UrlProtocol.h"
#include "support/RealWaits.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

using namespace tarvello::platform;
using namespace tarvello::testing;
using namespace std::chrono_literals;

namespace {

struct Outcome {
    std::optional<HttpResponse> response;
    std::string body;
    std::optional<UrlError> error;

    UrlErrorCode code() const { return error ? error->code : UrlErrorCode{0}; }
};

Outcome perform(HttpSession& session, HttpRequest request) {
    std::promise<Outcome> promise;
    auto future = promise.get_future();
    session
        .dataTask(std::move(request),
                  [&promise](const auto& response, const Bytes& body, const auto& error) {
                      promise.set_value({response, textFromBytes(body), error});
                  })
        ->resume();
    return tarvello::testing::valueWithin(std::move(future), "the task");
}

HttpRequest get(std::string url) {
    HttpRequest request;
    request.url = std::move(url);
    return request;
}

class RecordingDelegate final : public HttpSessionDelegate {
public:
    explicit RecordingDelegate(
        ChallengeDisposition disposition = ChallengeDisposition::performDefaultHandling)
        : disposition_(disposition) {}

    ChallengeDisposition didReceiveChallenge(HttpSession&, DataTask&,
                                             const ServerTrustChallenge& challenge) override {
        std::lock_guard lock(mutex_);
        hosts.push_back(challenge.host + ":" + std::to_string(challenge.port));
        if (evaluateFirst) {
            challenge.serverTrust.setSslPolicy(challenge.host);
            challenge.serverTrust.evaluate();
        }
        chains.push_back(challenge.serverTrust.certificateChain());
        return disposition_;
    }
    void didReceiveResponse(HttpSession&, DataTask&, const HttpResponse& response) override {
        std::lock_guard lock(mutex_);
        events.push_back("response " + std::to_string(response.statusCode));
    }
    void didReceiveData(HttpSession&, DataTask&, ByteView data) override {
        std::lock_guard lock(mutex_);
        events.push_back("data " + textFromBytes(data));
    }
    void didComplete(HttpSession&, DataTask&, const std::optional<UrlError>& error) override {
        std::lock_guard lock(mutex_);
        events.push_back(error ? "failed " + std::to_string(static_cast<int>(error->code))
                               : std::string("finished"));
        completed.set_value();
    }

    bool evaluateFirst = false;
    std::mutex mutex_;
    std::vector<std::string> hosts;
    std::vector<std::vector<Bytes>> chains;
    std::vector<std::string> events;
    std::promise<void> completed;

private:
    ChallengeDisposition disposition_;
};

class HttpSessionTest : public ::testing::Test {
protected:
    HttpSessionTest()
        : previousAnchors_(TrustAnchors::replaceBundleFile(authority.writeRootBundle())) {}
    ~HttpSessionTest() override { TrustAnchors::replaceBundleFile(previousAnchors_); }

    std::unique_ptr<TlsTestServer>
    startServer(std::function<CannedResponse(const ReceivedRequest&)> handler = {},
                int maximumVersion = 0) {
        lastIdentity = authority.issueServerIdentity();
        return std::make_unique<TlsTestServer>(
            TlsTestServer::Options{lastIdentity, maximumVersion, std::move(handler)});
    }

    TestAuthority authority;
    ServerIdentity lastIdentity;

private:
    std::optional<std::string> previousAnchors_;
};

TEST_F(HttpSessionTest, SendsTheRequestToATrustedServerAndHandsBackItsAnswer) {
    auto server = startServer([](const ReceivedRequest&) {
        return CannedResponse{201, {{"X-Reply", "yes"}}, "created"};
    });
    auto delegate = std::make_shared<RecordingDelegate>();
    delegate->evaluateFirst = true;
    auto session = HttpSession::make({}, delegate);

    HttpRequest request = get(server->url("/v1/things?x=1"));
    request.method = "POST";
    request.setValue("Content-Type", "application/json");
    request.body = bytesFromText(R"({"a":1})");
    auto outcome = perform(*session, request);

    ASSERT_FALSE(outcome.error) << outcome.error->description;
    EXPECT_EQ(outcome.response->statusCode, 201);
    EXPECT_EQ(headerValue(outcome.response->headers, "x-reply"), "yes");
    EXPECT_EQ(outcome.response->url, server->url("/v1/things?x=1"));
    EXPECT_EQ(outcome.body, "created");

    auto received = server->requests();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_EQ(received[0].path, "/v1/things?x=1");
    EXPECT_EQ(received[0].header("Content-Type"), "application/json");
    EXPECT_EQ(received[0].header("Expect"), "");
    EXPECT_EQ(received[0].body, R"({"a":1})");

    // The delegate judged the whole chain: leaf, intermediate and the root it chains to.
    ASSERT_EQ(delegate->hosts,
              std::vector<std::string>{"localhost:" + std::to_string(server->port())});
    ASSERT_EQ(delegate->chains[0].size(), 3u);
    EXPECT_EQ(delegate->chains[0][0], derOf(lastIdentity.leaf()));
    EXPECT_EQ(delegate->chains[0][1], derOf(authority.intermediate.get()));
    EXPECT_EQ(delegate->chains[0][2], derOf(authority.root.get()));

    // A request without a body and without a content type goes out bare, and its server is
    // judged again: nothing of the first handshake is reused.
    auto plain =
        perform(*session, get("HTTPS://LOCALHOST:" + std::to_string(server->port()) + "/plain"));
    ASSERT_FALSE(plain.error) << plain.error->description;
    EXPECT_EQ(plain.response->statusCode, 201);
    EXPECT_EQ(server->requests().back().method, "GET");
    EXPECT_EQ(server->requests().back().header("Content-Type"), "");
    EXPECT_EQ(delegate->hosts.size(), 2u);
    session->finishTasksAndInvalidate();
}

TEST_F(HttpSessionTest, TheChallengeDecidesBeforeAnythingIsSent) {
    TestAuthority stranger;
    struct Case {
        const char* name;
        bool trustedRoot;
        ChallengeDisposition disposition;
        std::optional<UrlErrorCode> expected;
    };
    const Case cases[] = {
        {"trusted, default handling", true, ChallengeDisposition::performDefaultHandling, {}},
        {"untrusted, default handling", false, ChallengeDisposition::performDefaultHandling,
         UrlErrorCode::serverCertificateUntrusted},
        {"trusted, cancelled", true, ChallengeDisposition::cancelAuthenticationChallenge,
         UrlErrorCode::cancelled},
        {"untrusted, accepted by the delegate", false, ChallengeDisposition::useCredential, {}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto& issuer = testCase.trustedRoot ? authority : stranger;
        TlsTestServer server({issuer.issueServerIdentity(), 0, {}});
        auto session =
            HttpSession::make({}, std::make_shared<RecordingDelegate>(testCase.disposition));
        HttpRequest request = get(server.url("/report"));
        request.method = "POST";
        request.body = bytesFromText("secret");
        auto outcome = perform(*session, request);
        if (testCase.expected) {
            ASSERT_TRUE(outcome.error);
            EXPECT_EQ(outcome.error->code, *testCase.expected);
            server.settle();
            EXPECT_TRUE(server.requests().empty());
            EXPECT_EQ(server.failedHandshakes(), 1);
        } else {
            ASSERT_FALSE(outcome.error) << outcome.error->description;
            ASSERT_EQ(server.requests().size(), 1u);
            EXPECT_EQ(server.requests()[0].body, "secret");
        }
        session->finishTasksAndInvalidate();
    }
}

TEST_F(HttpSessionTest, OnlyHttpsIsEverLoaded) {
    TlsTestServer plain({std::nullopt, 0, {}});
    auto session = HttpSession::make({});
    EXPECT_EQ(perform(*session, get(plain.url("/"))).code(),
              UrlErrorCode::appTransportSecurityRequiresSecureConnection);
    EXPECT_EQ(
        perform(*session, get("ftp://localhost:" + std::to_string(plain.port()) + "/")).code(),
        UrlErrorCode::appTransportSecurityRequiresSecureConnection);
    EXPECT_EQ(perform(*session, get("not a url")).code(), UrlErrorCode::badURL);
    EXPECT_EQ(plain.connections(), 0);
}

TEST_F(HttpSessionTest, AHeaderThatWouldSplitTheRequestIsRefusedBeforeConnecting) {
    auto server = startServer();
    auto session = HttpSession::make({});
    const std::pair<std::string, std::string> headers[] = {
        {"X-Note", "a\r\nX-Injected: 1"}, {"X-Note", "a\nb"}, {"X-Note", std::string("a\0b", 3)},
        {"X-Bad\r\nName", "a"},           {"X Note", "a"},    {"", "a"},
    };
    for (const auto& [name, value] : headers) {
        auto request = get(server->url("/"));
        request.headers.emplace_back(name, value);
        EXPECT_EQ(perform(*session, request).code(), UrlErrorCode::badURL) << name;
    }
    EXPECT_EQ(server->connections(), 0);
    auto plain = get(server->url("/"));
    plain.headers.emplace_back("X-Note", "a: b\tc");
    EXPECT_FALSE(perform(*session, plain).error);
}

TEST_F(HttpSessionTest, AMinimumOfTls13RefusesAServerThatOnlySpeaksTls12) {
    auto server = startServer({}, TLS1_2_VERSION);
    SessionConfiguration strict;
    strict.tlsMinimumSupportedProtocolVersion = TlsProtocolVersion::tls13;
    auto refused = perform(*HttpSession::make(strict), get(server->url("/")));
    EXPECT_EQ(refused.code(), UrlErrorCode::secureConnectionFailed);
    EXPECT_TRUE(server->requests().empty());

    auto accepted = perform(*HttpSession::make({}), get(server->url("/")));
    ASSERT_FALSE(accepted.error) << accepted.error->description;
    EXPECT_EQ(server->requests().size(), 1u);
}

TEST_F(HttpSessionTest, RedirectsAreFollowedHopByHopWithEveryServerChallenged) {
    auto target = startServer([](const ReceivedRequest& request) {
        return CannedResponse{200, {}, request.method + " " + request.body};
    });
    auto targetUrl = target->url("/final", "127.0.0.1");
    TlsTestServer plain({std::nullopt, 0, {}});
    auto origin = startServer([&](const ReceivedRequest& request) -> CannedResponse {
        if (request.path == "/keep") {
            return {307, {{"Location", targetUrl}}, "moved"};
        }
        if (request.path == "/see-other") {
            return {303, {{"Location", "/relative"}}, ""};
        }
        if (request.path == "/relative") {
            return {200, {}, "relative " + request.method};
        }
        if (request.path == "/insecure") {
            return {302, {{"Location", plain.url("/")}}, ""};
        }
        return {302, {{"Location", request.path}}, ""};
    });
    auto delegate = std::make_shared<RecordingDelegate>();
    auto session = HttpSession::make({}, delegate);
    HttpRequest post = get(origin->url("/keep"));
    post.method = "POST";
    post.body = bytesFromText("payload");

    auto kept = perform(*session, post);
    ASSERT_FALSE(kept.error) << kept.error->description;
    EXPECT_EQ(kept.body, "POST payload");
    EXPECT_EQ(kept.response->url, targetUrl);
    auto port = [](const TlsTestServer& server) { return std::to_string(server.port()); };
    EXPECT_EQ(delegate->hosts, (std::vector<std::string>{"localhost:" + port(*origin),
                                                         "127.0.0.1:" + port(*target)}));

    post.url = origin->url("/see-other");
    EXPECT_EQ(perform(*session, post).body, "relative GET");
    EXPECT_EQ(origin->requests().back().body, "");

    EXPECT_EQ(perform(*session, get(origin->url("/insecure"))).code(),
              UrlErrorCode::appTransportSecurityRequiresSecureConnection);
    EXPECT_EQ(plain.connections(), 0);

    auto before = origin->requests().size();
    EXPECT_EQ(perform(*session, get(origin->url("/loop"))).code(),
              UrlErrorCode::httpTooManyRedirects);
    EXPECT_EQ(origin->requests().size() - before, HttpSession::maximumRedirects + 1u);
    session->finishTasksAndInvalidate();
}

// Serves every request whose host is "claimed.invalid" from memory.
class MemoryProtocolClass final : public UrlProtocolClass {
public:
    bool canInit(const HttpRequest& request) const override {
        return request.url.find("://claimed.invalid/") != std::string::npos;
    }
    std::shared_ptr<UrlProtocol> make(const HttpRequest& request,
                                      std::shared_ptr<UrlProtocolClient> client) const override {
        struct Loader final : UrlProtocol {
            HttpRequest request;
            std::shared_ptr<UrlProtocolClient> client;
            void startLoading() override {
                client->didReceiveResponse({request.url, 200, {}});
                client->didLoadData(byteView("from "));
                client->didLoadData(byteView("memory"));
                client->didFinishLoading();
            }
            void stopLoading() override {}
        };
        auto loader = std::make_shared<Loader>();
        loader->request = request;
        loader->client = std::move(client);
        return loader;
    }
};

TEST_F(HttpSessionTest, ProtocolHandlersOfTheConfigurationClaimRequestsFirst) {
    auto server = startServer();
    SessionConfiguration configuration;
    configuration.protocolClasses = {std::make_shared<MemoryProtocolClass>()};
    auto delegate = std::make_shared<RecordingDelegate>();
    auto session = HttpSession::make(configuration, delegate);

    EXPECT_EQ(perform(*session, get("https://claimed.invalid/x")).body, "from memory");
    EXPECT_EQ(perform(*session, get(server->url("/"))).body, "ok");
    EXPECT_EQ(server->requests().size(), 1u);

    // Without a completion the delegate hears each step, in order.
    auto completed = delegate->completed.get_future();
    session->dataTask(get("https://claimed.invalid/y"))->resume();
    ASSERT_EQ(completed.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(delegate->events,
              (std::vector<std::string>{"response 200", "data from ", "data memory", "finished"}));
    session->finishTasksAndInvalidate();
}

TEST_F(HttpSessionTest, InvalidationEitherCancelsOrLetsRunningTasksEnd) {
    std::promise<void> answer;
    auto released = answer.get_future().share();
    auto server = startServer([released](const ReceivedRequest&) {
        released.wait_for(20s);
        return CannedResponse{};
    });
    auto delegate = std::make_shared<RecordingDelegate>();
    std::weak_ptr<RecordingDelegate> watched = delegate;
    auto session = HttpSession::make({}, std::move(delegate));

    std::promise<Outcome> first;
    session
        ->dataTask(get(server->url("/slow")),
                   [&first](const auto& response, const Bytes& body, const auto& error) {
                       first.set_value({response, textFromBytes(body), error});
                   })
        ->resume();
    eventually([&] { return !server->requests().empty(); }, "the slow request at the server");
    session->finishTasksAndInvalidate();
    EXPECT_TRUE(session->isInvalidated());
    EXPECT_EQ(perform(*session, get(server->url("/late"))).code(), UrlErrorCode::cancelled);
    answer.set_value();
    auto finished = valueWithin(first.get_future(), "the running task");
    EXPECT_FALSE(finished.error);
    EXPECT_EQ(finished.body, "ok");
    eventually([&] { return watched.expired(); }, "the delegate let go");

    // Cancelling: the running task ends at once, with no answer needed from the server.
    std::promise<void> never;
    auto stuck = startServer([blocked = never.get_future().share()](const ReceivedRequest&) {
        blocked.wait_for(20s);
        return CannedResponse{};
    });
    auto cancelling = HttpSession::make({});
    std::promise<Outcome> cancelled;
    cancelling
        ->dataTask(get(stuck->url("/")),
                   [&cancelled](const auto& response, const Bytes& body, const auto& error) {
                       cancelled.set_value({response, textFromBytes(body), error});
                   })
        ->resume();
    eventually([&] { return !stuck->requests().empty(); }, "the request at the stuck server");
    cancelling->invalidateAndCancel();
    EXPECT_EQ(valueWithin(cancelled.get_future(), "the cancelled task").code(),
              UrlErrorCode::cancelled);
    never.set_value();
}

TEST_F(HttpSessionTest, ASilentServerTimesOut) {
    std::promise<void> never;
    auto server = startServer([blocked = never.get_future().share()](const ReceivedRequest&) {
        blocked.wait_for(20s);
        return CannedResponse{};
    });
    auto request = get(server->url("/"));
    request.timeoutInterval = 1;
    EXPECT_EQ(perform(*HttpSession::make({}), request).code(), UrlErrorCode::timedOut);
    never.set_value();
}

TEST_F(HttpSessionTest, ASessionThreadEndsWithItsWorkAndIsJoined) {
    std::promise<void> answer;
    auto server = startServer([released = answer.get_future().share()](const ReceivedRequest&) {
        released.wait_for(20s);
        return CannedResponse{};
    });
    auto session = HttpSession::make({});
    std::promise<Outcome> outcome;
    session
        ->dataTask(get(server->url("/")),
                   [&outcome](const auto& response, const Bytes& body, const auto& error) {
                       outcome.set_value({response, textFromBytes(body), error});
                   })
        ->resume();
    eventually([&] { return !server->requests().empty(); }, "the request at the server");
    // A thread with a transfer under way is waited for only as long as asked, then left alone.
    EXPECT_FALSE(SessionThreads::joinAll(50ms));
    EXPECT_EQ(SessionThreads::runningCount(), 1u);

    answer.set_value();
    EXPECT_FALSE(valueWithin(outcome.get_future(), "the answered task").error);
    session.reset();
    EXPECT_TRUE(SessionThreads::joinAll(10s));
    EXPECT_EQ(SessionThreads::runningCount(), 0u);
}

TEST(SessionConfigurationTest, TheDefaultFactoryCanBeDecorated) {
    auto original = SessionConfiguration::exchangeDefaultFactory([] {
        SessionConfiguration configuration;
        configuration.timeoutIntervalForRequest = 5;
        return configuration;
    });
    SessionConfiguration::decorateDefaultFactory([](const auto& previous) {
        auto configuration = previous();
        configuration.httpMaximumConnectionsPerHost = 1;
        return configuration;
    });
    auto decorated = SessionConfiguration::defaultConfiguration();
    EXPECT_EQ(decorated.httpMaximumConnectionsPerHost, 1);
    EXPECT_EQ(decorated.timeoutIntervalForRequest, 5);
    SessionConfiguration::exchangeDefaultFactory(original);
    EXPECT_EQ(SessionConfiguration::defaultConfiguration().httpMaximumConnectionsPerHost, 6);
}

} // namespace
