#include "DiagnosticsFixture.h"

#include "diagnostics/ActivityEvent.h"
#include "diagnostics/DiagnosticsText.h"
#include "diagnostics/TarvelloDiagnostics.h"
#include "platform/fs/AtomicFile.h"
#include "support/TemporaryFolder.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <thread>

using namespace tarvello;
using namespace tarvello::platform;
using namespace tarvello::testing;

namespace {

using TarvelloDiagnosticsTest = DiagnosticsFixture;

TEST_F(TarvelloDiagnosticsTest, OffRecordsNothingAndRemovesEveryKey) {
    for (const char* key :
         {TarvelloDiagnostics::runningSessionKey, TarvelloDiagnostics::pendingReportsKey,
          TarvelloDiagnostics::debugTelemetryAttemptsKey}) {
        env.defaults().set(key, PropertyDictionary{{"build", "811"}});
    }
    setQueue({storedReport("a")});
    turn(false);
    for (const char* key :
         {TarvelloDiagnostics::runningSessionKey, TarvelloDiagnostics::pendingReportsKey,
          TarvelloDiagnostics::debugTelemetryAttemptsKey}) {
        EXPECT_FALSE(env.defaults().object(key)) << key;
    }
    EXPECT_TRUE(installed.empty());
    EXPECT_TRUE(uploads.empty());
    EXPECT_FALSE(diagnostics->isSessionTrackingEnabled());

    diagnostics->recordUncaughtException({"Boom", {"0 frame"}});
    EXPECT_TRUE(queue().empty());
}

TEST_F(TarvelloDiagnosticsTest, ALeftoverMarkerOfAnEndedRunIsReportedOnce) {
    running.insert({77, 9}); // the marker's identifier, reused by a later process
    struct Case {
        std::string name;
        PropertyValue marker;
        std::optional<std::string> signature;
    };
    const std::string ended812 = "26569778763303e7095b7d19e26e2607949133749e856ce87297bc0ca1e002cc";
    const std::string withoutBuild =
        "81a128ec1f3c3213ffeeeef501791794688738f12de1ef7a341399dbee449dd1";
    const Case cases[] = {
        {"ended process",
         PropertyDictionary{{"build", "812"},
                            {"app", "3.1"},
                            {"processIdentifier", 77},
                            {"processStartTimeMicroseconds", std::int64_t{5}}},
         ended812},
        {"older marker without a process", PropertyDictionary{{"build", "812"}}, ended812},
        {"without build", PropertyDictionary{{"app", "3.1"}}, withoutBuild},
        {"build not a text", PropertyDictionary{{"build", 812}}, withoutBuild},
        {"process still running",
         PropertyDictionary{{"build", "812"},
                            {"processIdentifier", 77},
                            {"processStartTimeMicroseconds", std::int64_t{9}}},
         std::nullopt},
        {"not a dictionary", PropertyValue("812"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        turn(false);
        uploads.clear();
        env.defaults().set(TarvelloDiagnostics::runningSessionKey, c.marker);
        turn(true);
        if (c.signature) {
            ASSERT_EQ(uploads.size(), 1u);
            EXPECT_EQ(uploads[0].report,
                      (TarvelloDiagnosticReport{"unclean_exit", *c.signature, "", "", {}}));
            EXPECT_EQ(queue().size(), 1u); // until the upload succeeds
        } else {
            EXPECT_TRUE(uploads.empty());
        }
        EXPECT_EQ(env.defaults().dictionary(TarvelloDiagnostics::runningSessionKey),
                  (PropertyDictionary{
                      {"build", "812"},
                      {"app", "3.1"},
                      {"processIdentifier", 4242},
                      {"processStartTimeMicroseconds", ownSession.startTimeMicroseconds}}));
    }
}

TEST_F(TarvelloDiagnosticsTest, TurningReportingOnAgainInOneRunReportsNothing) {
    bundle.replace({});
    turn(true);
    EXPECT_EQ(env.defaults().dictionary(TarvelloDiagnostics::runningSessionKey)->at("build"),
              PropertyValue("0"));
    EXPECT_EQ(env.defaults().dictionary(TarvelloDiagnostics::runningSessionKey)->at("app"),
              PropertyValue("0.0"));
    turn(true); // a second application keeps the tracking it has
    turn(false);
    turn(true);
    EXPECT_TRUE(uploads.empty());
    EXPECT_TRUE(queue().empty());
    EXPECT_TRUE(env.defaults().object(TarvelloDiagnostics::runningSessionKey));
}

TEST_F(TarvelloDiagnosticsTest, OnlyItsOwnMarkerIsClearedAtTermination) {
    turn(true);
    diagnostics->clearRunningSessionMarker();
    EXPECT_FALSE(env.defaults().object(TarvelloDiagnostics::runningSessionKey));

    // A restart's new instance wrote its marker before this one ended.
    PropertyDictionary successor{{"build", "812"},
                                 {"processIdentifier", 5151},
                                 {"processStartTimeMicroseconds", std::int64_t{6}}};
    env.defaults().set(TarvelloDiagnostics::runningSessionKey, successor);
    diagnostics->clearRunningSessionMarker();
    EXPECT_EQ(env.defaults().dictionary(TarvelloDiagnostics::runningSessionKey), successor);
    // It does not look at the setting.
    turn(false);
    env.defaults().set(TarvelloDiagnostics::runningSessionKey, "garbage");
    diagnostics->clearRunningSessionMarker();
    EXPECT_FALSE(env.defaults().object(TarvelloDiagnostics::runningSessionKey));
}

TEST_F(TarvelloDiagnosticsTest, TheHandlerIsInstalledOnceAndChainsInBothStates) {
    turn(true);
    turn(true);
    turn(false);
    turn(true);
    ASSERT_EQ(installed.size(), 1u);
    EXPECT_EQ(installed[0], &TarvelloDiagnostics::handleUncaughtException);

    diagnostics->recordUncaughtException({"Bad Thing!", {}});
    EXPECT_EQ(previousHandlerCalls, 1);
    EXPECT_EQ(queuedSignatures(),
              std::vector<std::string>{
                  "2db315041ed23379f36f8e7207fe87e0efcad52d3a82445919961e708054bcb8"});
    auto stored = TarvelloDiagnosticReport::fromDictionary(*queue()[0].get<PropertyDictionary>());
    EXPECT_EQ(stored,
              (TarvelloDiagnosticReport{"exception", queuedSignatures()[0], "", "BadThing", {}}));

    turn(false);
    diagnostics->recordUncaughtException({"Bad Thing!", {}});
    EXPECT_EQ(previousHandlerCalls, 2);
    EXPECT_TRUE(queue().empty());
}

TEST_F(TarvelloDiagnosticsTest, ExceptionsAreSignedByNameAndTheirFirstSixFrames) {
    turn(true);
    std::vector<std::string> frames = {"0 a", "1 b"};
    diagnostics->recordUncaughtException({"Bad\u00a0Thing", frames});
    EXPECT_EQ(queuedSignatures().back(),
              "a6f5a1cb6e9d07db1a5fce31d46e28e0b9f6656c237ee622cc93eebf01a760a8");

    std::vector<std::string> deep;
    for (int index = 0; index < 14; ++index) {
        deep.push_back(std::to_string(index) + " frame");
    }
    auto differentLater = deep;
    differentLater[6] = "6 elsewhere";
    differentLater[13] = "13 elsewhere";
    auto differentEarly = deep;
    differentEarly[5] = "5 elsewhere";
    for (const auto& lines : {deep, differentLater, differentEarly}) {
        diagnostics->recordUncaughtException({std::string(70, 'N') + "!", lines});
    }
    auto signatures = queuedSignatures();
    ASSERT_EQ(signatures.size(), 4u);
    EXPECT_EQ(signatures[1], signatures[2]);
    EXPECT_NE(signatures[1], signatures[3]);
    auto last = TarvelloDiagnosticReport::fromDictionary(*queue()[3].get<PropertyDictionary>());
    EXPECT_EQ(last->exceptionName, std::string(64, 'N'));
    EXPECT_EQ(last->frames.size(), 12u);
}

TEST(DiagnosticsTextTest, FramesLoseTheUsersNameAndTemporaryFoldersThenTheirTail) {
    struct Case {
        std::string line;
        std::string cleaned;
    };
    const Case cases[] = {
        {"/Users/alice/x", "/Users/~/x"},
        {"/home/alice/x (+0x12) [0x7f]", "/home/~/x (+0x12) [0x7f]"},
        {"/var/folders/ab/cd", "/var/folders/~"},
        {"/var/folders/ab/cd x /Users/bob", "/var/folders/~ x /Users/~"},
        {"/Users/ nobody", "/Users/ nobody"},
        {"/Users//x", "/Users//x"},
        {"0 Tarvello 0x10 main + 4", "0 Tarvello 0x10 main + 4"},
        {std::string(250, 'a'), std::string(200, 'a')},
        {"/Users/" + std::string(240, 'b') + "/" + std::string(150, 'c'),
         "/Users/~/" + std::string(150, 'c')},
        {std::string(199, 'a') + "\u00e9\u00e9", std::string(199, 'a') + "\u00e9"},
        {"bad \xff byte", "bad \ufffd byte"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cleanCallStackFrames({c.line}, 12, 200), std::vector<std::string>{c.cleaned})
            << c.line;
    }
    std::vector<std::string> many(15, "x");
    EXPECT_EQ(cleanCallStackFrames(many, 12, 200).size(), 12u);
    EXPECT_TRUE(cleanCallStackFrames({}, 12, 200).empty());
}

TEST(DiagnosticsTextTest, FiltersDropEveryCharacterOutsideTheirSet) {
    EXPECT_EQ(filterTelemetryIdentifier("Bad Thing! a_b.c:d-e \u00e9"), "BadThinga_b.cde");
    EXPECT_EQ(filterTelemetryCode("Bad Thing! a_b.c:d-e \u00e9"), "BadThinga_b.c:d-e");
    EXPECT_EQ(filterTelemetryIdentifier("! ?"), "");
}

TEST(DiagnosticReportTest, StoredFormsReadBackOrAreRejected) {
    TarvelloDiagnosticReport report{"exception", "ab", "", "Name", {"0 a", "1 b"}};
    auto stored = report.makeDictionary();
    EXPECT_EQ(stored.size(), 5u);
    EXPECT_EQ(stored.at("errorCode"), PropertyValue(""));
    EXPECT_EQ(TarvelloDiagnosticReport::fromDictionary(stored), report);

    auto lenient = stored;
    lenient["errorCode"] = 3;
    lenient.erase("exceptionName");
    lenient["frames"] = PropertyArray{"0 a", 1};
    EXPECT_EQ(TarvelloDiagnosticReport::fromDictionary(lenient),
              (TarvelloDiagnosticReport{"exception", "ab", "", "", {}}));

    for (const char* key : {"kind", "signature"}) {
        for (const auto& value : {PropertyValue(""), PropertyValue(7)}) {
            auto broken = stored;
            broken[key] = value;
            EXPECT_FALSE(TarvelloDiagnosticReport::fromDictionary(broken)) << key;
        }
        auto missing = stored;
        missing.erase(key);
        EXPECT_FALSE(TarvelloDiagnosticReport::fromDictionary(missing)) << key;
    }
}

TEST_F(TarvelloDiagnosticsTest, TheQueueKeepsTheNewestTwenty) {
    turn(true);
    for (int index = 0; index < 21; ++index) {
        diagnostics->enqueueReport(storedReport(std::to_string(index)));
    }
    auto signatures = queuedSignatures();
    ASSERT_EQ(signatures.size(), 20u);
    EXPECT_EQ(signatures.front(), "1");
    EXPECT_EQ(signatures.back(), "20");

    for (const auto& unreadable : {PropertyValue("x"), PropertyValue(PropertyArray{1, 2})}) {
        env.defaults().set(TarvelloDiagnostics::pendingReportsKey, unreadable);
        diagnostics->enqueueReport(storedReport("new"));
        EXPECT_EQ(queuedSignatures(), std::vector<std::string>{"new"});
    }
}

TEST_F(TarvelloDiagnosticsTest, AReportLeavesTheQueueOnlyOnceItsUploadSucceeded) {
    setQueue({storedReport("a"), PropertyDictionary{{"signature", "no kind"}}, storedReport("b"),
              storedReport("c")});
    turn(true);
    ASSERT_EQ(uploads.size(), 3u);
    // What is not a report goes at once; the rest stays while on its way.
    EXPECT_EQ(queuedSignatures(), (std::vector<std::string>{"a", "b", "c"}));

    // A second pass sends none of them again.
    diagnostics->uploadPendingReports();
    EXPECT_EQ(uploads.size(), 3u);

    uploads[0].completion(true);
    EXPECT_EQ(queuedSignatures(), (std::vector<std::string>{"b", "c"}));
    uploads[1].completion(false); // back at the newest end
    uploads[2].requeue(uploads[2].stored);
    EXPECT_EQ(queuedSignatures(), (std::vector<std::string>{"b", "c"}));
    diagnostics->enqueueReport(storedReport("d"));
    EXPECT_EQ(queuedSignatures(), (std::vector<std::string>{"b", "c", "d"}));

    // Failed reports are tried again at the next pass only.
    diagnostics->uploadPendingReports();
    ASSERT_EQ(uploads.size(), 6u);
    EXPECT_EQ(uploads[3].report.signature, "b");
    uploads[3].completion(false);
    EXPECT_EQ(queuedSignatures(), (std::vector<std::string>{"c", "d", "b"}));
}

TEST_F(TarvelloDiagnosticsTest, EqualReportsAreSentAndRemovedOneByOne) {
    setQueue({storedReport("a"), storedReport("a")});
    turn(true);
    ASSERT_EQ(uploads.size(), 2u);
    uploads[0].completion(true);
    EXPECT_EQ(queuedSignatures(), std::vector<std::string>{"a"});
    diagnostics->uploadPendingReports();
    EXPECT_EQ(uploads.size(), 2u);
    uploads[1].completion(true);
    EXPECT_TRUE(queue().empty());
    EXPECT_FALSE(env.defaults().object(TarvelloDiagnostics::pendingReportsKey));
}

TEST_F(TarvelloDiagnosticsTest, UploadsEndedByTurningReportingOffChangeNothing) {
    setQueue({storedReport("a"), storedReport("b")});
    turn(true);
    ASSERT_EQ(uploads.size(), 2u);
    turn(false);
    uploads[0].completion(false);
    EXPECT_FALSE(env.defaults().object(TarvelloDiagnostics::pendingReportsKey));
    // Back on before an old upload answers: the user's deletion holds.
    turn(true);
    uploads[1].completion(false);
    EXPECT_TRUE(queue().empty());
}

TEST_F(TarvelloDiagnosticsTest, AReleasedInstanceIgnoresItsUploadsAnswers) {
    setQueue({storedReport("a")});
    turn(true);
    ASSERT_EQ(uploads.size(), 1u);
    auto completion = uploads[0].completion;
    uploads.clear();
    diagnostics.reset();
    completion(true);
    EXPECT_EQ(queuedSignatures(), std::vector<std::string>{"a"});
}

} // namespace

namespace {

// The process's real terminate handler: the report is stored before the handler that was
// there before it prints the exception and ends the process.
TEST(TarvelloDiagnosticsDeathTest, AnExceptionNothingCaughtIsStoredThenHandedOn) {
    TestEnvironment env;
    tarvello::testing::TemporaryFolder folder;
    auto file = folder / "defaults.plist";
    EXPECT_DEATH(
        {
            UserDefaults::serviceSlot().replace(
                UserDefaults::makePersistent(file, writeFileAtomically));
            UserDefaults::standard().set(diagnosticsReportingEnabledKey, true);
            auto diagnostics =
                TarvelloDiagnostics::make(TarvelloDiagnostics::Dependencies::standard());
            TarvelloDiagnostics::serviceSlot().replace(diagnostics);
            diagnostics->applyReportingPreference();
            std::thread([] { throw std::runtime_error("boom"); }).join();
        },
        "terminate called after throwing an instance of 'std::runtime_error'");
    auto stored = UserDefaults::openReadOnly(file);
    ASSERT_TRUE(stored);
    auto queue = stored->array(TarvelloDiagnostics::pendingReportsKey);
    ASSERT_TRUE(queue && queue->size() == 1u);
    auto report = TarvelloDiagnosticReport::fromDictionary(*(*queue)[0].get<PropertyDictionary>());
    ASSERT_TRUE(report);
    EXPECT_EQ(report->kind, "exception");
    EXPECT_EQ(report->exceptionName, "stdruntime_error");
    EXPECT_FALSE(report->frames.empty());
    EXPECT_LE(report->frames.size(), 12u);
    EXPECT_EQ(report->signature.size(), 64u);
}

} // namespace
