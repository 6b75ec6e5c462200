#include "MainBundleScope.h"
#include "PinnedTransportFixture.h"

#include "diagnostics/ActivityEvent.h"
#include "diagnostics/ActivityUpload.h"
#include "platform/security/Base64.h"
#include "storage/KeychainFixture.h"

using namespace tarvello;
using namespace tarvello::platform;
using namespace tarvello::testing;
using Operation = FakeKeychain::Operation;

namespace {

const TarvelloDiagnosticReport uncleanExit{"unclean_exit", std::string(64, 'a'), "", "", {}};
const PropertyDictionary storedUncleanExit{{"kind", "unclean_exit"},
                                           {"signature", std::string(64, 'a')},
                                           {"errorCode", ""},
                                           {"exceptionName", ""},
                                           {"frames", PropertyArray{}}};

class ActivityUploadTest : public KeychainFixture, public PinnedTransport {
protected:
    ActivityUploadTest() { env.defaults().set(diagnosticsReportingEnabledKey, true); }

    void useServer(const std::string& address) {
        bundle.replace({{"QVReportingServerURL", address}, {"CFBundleShortVersionString", "3.1"}});
    }

    struct Upload {
        std::optional<bool> completed;
        int completions = 0;
        std::vector<PropertyDictionary> requeued;
    };

    std::shared_ptr<Upload> upload(const TarvelloDiagnosticReport& report = uncleanExit,
                                   const PropertyDictionary& stored = storedUncleanExit) {
        auto result = std::make_shared<Upload>();
        uploadDiagnosticReport(
            report, stored,
            [result](bool success) {
                EXPECT_TRUE(MainQueue::isMainThread());
                result->completed = success;
                ++result->completions;
            },
            [result](const PropertyDictionary& dictionary) {
                result->requeued.push_back(dictionary);
            });
        return result;
    }

    // The answer comes from the network's thread and then waits its turn on the main queue.
    void runMainQueueUntil(const std::function<bool()>& done) {
        eventually(done, "the upload's answer on the main queue",
                   [this] { env.scheduler().runUntilIdle(); });
    }

    MainBundleScope bundle;
};

TEST_F(ActivityUploadTest, ASignedDiagnosticEventGoesToTheActivityEndpoint) {
    auto server = startServer(pinned, [](const ReceivedRequest&) {
        return CannedResponse{204, {}, ""};
    });
    useServer("https://localhost:" + std::to_string(server->port()) + "//");
    auto sent = upload();
    EXPECT_FALSE(sent->completed); // never synchronously
    runMainQueueUntil([&] { return sent->completed.has_value(); });
    EXPECT_EQ(sent->completed, true);
    EXPECT_EQ(sent->completions, 1);
    EXPECT_TRUE(sent->requeued.empty());

    auto received = server->requests();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_EQ(received[0].path, "/v1/activity");
    EXPECT_EQ(received[0].header("Content-Type"), "application/json");
    EXPECT_EQ(received[0].header("Accept"), "application/json");
    auto event = nlohmann::json::parse(received[0].body);
    EXPECT_EQ(event["event"], "diagnostic");
    EXPECT_EQ(event["appVersion"], "3.1");
    EXPECT_EQ(event["reportingOptIn"], true);
    EXPECT_EQ(event["diagnostic"],
              nlohmann::json({{"kind", "unclean_exit"}, {"signature", std::string(64, 'a')}}));
    EXPECT_FALSE(event.contains("debug"));

    // What the server checks: the signature over the twelve lines, with the key sent along.
    const auto& key = event["clientKey"];
    ActivityEventFields fields{key["keyId"],
                               key["timestamp"],
                               key["nonce"],
                               event["releaseChannel"],
                               event["event"],
                               event["bundleIdentifier"],
                               event["appVersion"],
                               event["buildVersion"],
                               event["appReleaseDate"],
                               event["machine"]["platform"]};
    EXPECT_TRUE(verifiesWithOpenSsl(*base64Decoded(key["publicKey"].get<std::string>()),
                                    *base64Decoded(key["signature"].get<std::string>()),
                                    makeActivitySignedText(fields)));
}

TEST_F(ActivityUploadTest, OnlyA2xxAnswerIsASuccess) {
    std::atomic<int> status{204};
    auto server = startServer(pinned, [&](const ReceivedRequest&) {
        return CannedResponse{status, {}, "{}"};
    });
    useServer("https://localhost:" + std::to_string(server->port()));
    TarvelloDiagnosticReport exception{"exception",
                                       std::string(64, 'b'),
                                       "E1",
                                       "NSRangeException",
                                       {"0 Tarvello main", "1 libc start"}};
    for (int answer : {204, 200, 299, 304, 404, 500}) {
        SCOPED_TRACE(answer);
        status = answer;
        auto sent = upload(exception);
        runMainQueueUntil([&] { return sent->completed.has_value(); });
        EXPECT_EQ(sent->completed, answer >= 200 && answer <= 299);
        EXPECT_TRUE(sent->requeued.empty());
    }
    auto event = nlohmann::json::parse(server->requests().back().body);
    EXPECT_EQ(event["diagnostic"],
              nlohmann::json({{"kind", "exception"},
                              {"signature", std::string(64, 'b')},
                              {"errorCode", "E1"},
                              {"exceptionName", "NSRangeException"},
                              {"frames", {"0 Tarvello main", "1 libc start"}}}));
}

TEST_F(ActivityUploadTest, AnAddressThatCannotBeUsedFailsBeforeAnyNetworkUse) {
    auto server = startServer(pinned);
    TlsTestServer plain({std::nullopt, 0, {}});
    auto port = std::to_string(server->port());
    const std::optional<std::string> addresses[] = {
        std::nullopt,
        "   ",
        "$(QV_REPORTING_SERVER_URL)",
        "http://localhost:" + std::to_string(plain.port()),
        "https://unpinned.example:" + port,
        "https://127.0.0.1:" + port,
        "https://localhost:" + port + "/a b",
    };
    for (const auto& address : addresses) {
        SCOPED_TRACE(address.value_or("absent"));
        if (address) {
            useServer(*address);
        } else {
            bundle.replace({});
        }
        auto sent = upload();
        EXPECT_FALSE(sent->completed);
        env.scheduler().runUntilIdle();
        EXPECT_EQ(sent->completed, false);
        EXPECT_TRUE(sent->requeued.empty());
    }
    EXPECT_EQ(server->connections(), 0);
    EXPECT_EQ(plain.connections(), 0);
}

TEST_F(ActivityUploadTest, AReportThatCannotBeSignedOrEncodedGoesBackToTheQueue) {
    auto server = startServer(pinned);
    useServer("https://localhost:" + std::to_string(server->port()));

    keychain->enqueueStatus(Operation::copyMatching, KeychainResultCode::notAvailable);
    auto unsigned_ = upload();
    env.scheduler().runUntilIdle();
    EXPECT_EQ(unsigned_->requeued, std::vector<PropertyDictionary>{storedUncleanExit});
    EXPECT_EQ(unsigned_->completions, 0);

    auto broken = uncleanExit;
    broken.frames = {"\xff\xfe not text"};
    auto unencodable = upload(broken);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(unencodable->requeued.size(), 1u);
    EXPECT_EQ(unencodable->completions, 0);
    EXPECT_EQ(server->connections(), 0);
}

TEST_F(ActivityUploadTest, NothingHappensWhileReportingIsOff) {
    auto server = startServer(pinned);
    useServer("https://localhost:" + std::to_string(server->port()));
    env.defaults().set(diagnosticsReportingEnabledKey, false);
    auto sent = upload();
    uploadDebugTelemetryReport({{"kind", "permission_error"}});
    env.scheduler().runUntilIdle();
    EXPECT_EQ(sent->completions, 0);
    EXPECT_TRUE(sent->requeued.empty());
    EXPECT_TRUE(keychain->calls().empty());
    EXPECT_EQ(server->connections(), 0);
}

TEST_F(ActivityUploadTest, DebugTelemetryIsSentAsADebugEvent) {
    auto server = startServer(pinned, [](const ReceivedRequest&) {
        return CannedResponse{500, {}, ""};
    });
    useServer("https://localhost:" + std::to_string(server->port()));
    nlohmann::json report = {{"kind", "permission_error"},
                             {"category", "accessibility"},
                             {"result", "denied"},
                             {"code", "ax_trust_not_granted"},
                             {"device", {{"deviceClass", "desktop"}}}};
    uploadDebugTelemetryReport(report);
    runMainQueueUntil([&] { return !server->requests().empty(); });
    auto event = nlohmann::json::parse(server->requests()[0].body);
    EXPECT_EQ(event["event"], "debug");
    EXPECT_EQ(event["debug"], report);
    EXPECT_EQ(event["reportingOptIn"], true);
    EXPECT_FALSE(event.contains("diagnostic"));
    // Its failure has no effect anywhere.
    env.scheduler().runUntilIdle();
    EXPECT_EQ(keychain->callCount(Operation::add), 1u);
}

} // namespace
