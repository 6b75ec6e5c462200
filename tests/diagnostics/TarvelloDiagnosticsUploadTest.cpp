#include "MainBundleScope.h"
#include "PinnedTransportFixture.h"

#include "diagnostics/ActivityEvent.h"
#include "diagnostics/TarvelloDiagnostics.h"
#include "storage/KeychainFixture.h"

using namespace tarvello;
using namespace tarvello::platform;
using namespace tarvello::testing;

namespace {

const TarvelloDiagnosticReport queued{"exception", std::string(64, 'c'), "", "Boom", {"0 main"}};

// The reports on their way to a real server over the pinned transport, through every step the
// program takes, but with the process's terminate handler left alone.
class TarvelloDiagnosticsUploadTest : public KeychainFixture, public PinnedTransport {
protected:
    TarvelloDiagnosticsUploadTest() {
        auto dependencies = TarvelloDiagnostics::Dependencies::standard();
        dependencies.installExceptionHandler = [](TarvelloDiagnostics::ExceptionHandler) {
            return TarvelloDiagnostics::ExceptionHandler{};
        };
        diagnostics = TarvelloDiagnostics::make(std::move(dependencies));
        env.defaults().set(TarvelloDiagnostics::pendingReportsKey,
                           PropertyArray{queued.makeDictionary()});
    }

    void useServer(const TlsTestServer& server) {
        bundle.replace(
            {{"QVReportingServerURL", "https://localhost:" + std::to_string(server.port())}});
    }
    void turn(bool enabled) {
        env.defaults().set(diagnosticsReportingEnabledKey, enabled);
        diagnostics->applyReportingPreference();
    }
    std::size_t queuedCount() {
        return env.defaults()
            .array(TarvelloDiagnostics::pendingReportsKey)
            .value_or(PropertyArray{})
            .size();
    }
    void runMainQueueUntil(const std::function<bool()>& done, std::string_view what) {
        eventually(done, what, [this] { env.scheduler().runUntilIdle(); });
    }

    MainBundleScope bundle;
    std::shared_ptr<TarvelloDiagnostics> diagnostics;
};

TEST_F(TarvelloDiagnosticsUploadTest, NothingReachesTheServerWhileReportingIsOff) {
    auto server = startServer(pinned, [](const ReceivedRequest&) {
        return CannedResponse{204, {}, ""};
    });
    useServer(*server);
    env.defaults().set(TarvelloDiagnostics::runningSessionKey, PropertyDictionary{{"build", "1"}});
    turn(false);
    diagnostics->recordUncaughtException({"Boom", {"0 main"}});
    diagnostics->recordDebugTelemetry({"permission_error", "accessibility", "denied", ""});
    diagnostics->uploadPendingReports();
    env.scheduler().runUntilIdle();
    EXPECT_EQ(server->connections(), 0);
    EXPECT_TRUE(keychain->calls().empty());
}

TEST_F(TarvelloDiagnosticsUploadTest, AQueuedReportLeavesTheQueueOnlyWhenTheServerTookIt) {
    std::atomic<int> status{404};
    auto server = startServer(pinned, [&](const ReceivedRequest&) {
        return CannedResponse{status, {}, ""};
    });
    useServer(*server);
    turn(true);
    runMainQueueUntil([&] { return server->requests().size() == 1; }, "the first upload");
    // Refused: a later pass sends it again once the answer came back.
    runMainQueueUntil(
        [&] {
            diagnostics->uploadPendingReports();
            return server->requests().size() == 2;
        },
        "the second upload");
    EXPECT_EQ(queuedCount(), 1u);

    status = 204;
    runMainQueueUntil(
        [&] {
            diagnostics->uploadPendingReports();
            return queuedCount() == 0;
        },
        "the accepted upload");
    auto received = server->requests();
    for (const auto& request : received) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, "/v1/activity");
        EXPECT_EQ(nlohmann::json::parse(request.body)["diagnostic"],
                  nlohmann::json({{"kind", "exception"},
                                  {"signature", std::string(64, 'c')},
                                  {"exceptionName", "Boom"},
                                  {"frames", {"0 main"}}}));
    }
}

TEST_F(TarvelloDiagnosticsUploadTest, WithoutPinsNothingIsSentAndTheReportStays) {
    auto server = startServer(pinned);
    useServer(*server);
    auto unpinned =
        std::make_shared<TarvelloTLSPinningPolicy>(std::set<std::string>{}, PinsByHost{});
    ScopedServiceOverride<TarvelloTLSPinningPolicy> installedPolicy(unpinned);
    ScopedServiceOverride<TarvelloPinnedURLSession> installedTransport(
        std::make_shared<TarvelloPinnedURLSession>(unpinned));
    turn(true);
    env.scheduler().runUntilIdle();
    // The failure came back: the next pass tries again, and fails again.
    diagnostics->uploadPendingReports();
    env.scheduler().runUntilIdle();
    EXPECT_EQ(queuedCount(), 1u);
    EXPECT_EQ(server->connections(), 0);
}

} // namespace
