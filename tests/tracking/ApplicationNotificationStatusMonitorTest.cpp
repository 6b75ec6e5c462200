#include "tracking/ApplicationNotificationStatusMonitor.h"
#include "platform/desktop/AXNames.h"
#include "platform/desktop/ApplicationNotifications.h"
#include "platform/desktop/DockService.h"
#include "platform/fs/AtomicFile.h"
#include "tracking/ApplicationTestSupport.h"
#include "tracking/Applications.h"
#include "workspace/core/WindowQuery.h"

#include <csignal>
#include <filesystem>
#include <unistd.h>

using namespace tarvello;
using namespace tarvello::platform;
using tarvello::testing::ApplicationTestBase;
using tarvello::testing::makeApplication;
namespace fs = std::filesystem;
using Monitor = ApplicationNotificationStatusMonitor;

namespace {

// Mail (501, in Applications, badge "3") and a Dock with one list holding Mail's tile and a
// separator; the running-application set holds Mail.
class ApplicationNotificationStatusMonitorTest : public ApplicationTestBase {
protected:
    ApplicationNotificationStatusMonitorTest() {
        env.process().setEnvironmentValue("HOME", home.string());
        fs::create_directories(mail / "Contents");
        writeFileAtomically((mail / "Contents" / "Info.plist").string(),
                            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">"
                            "<dict><key>CFBundleIdentifier</key><string>co.example.mail</string>"
                            "</dict></plist>");
        sim->launchApplication(ApplicationSetup{.processIdentifier = 501,
                                                .bundleIdentifier = "co.example.mail",
                                                .bundlePath = mail.string()});
        ElementSetup list{.role = "AXList", .identifier = "list"};
        list.children = {tile("mail-tile", "3"), ElementSetup{.role = "AXDockItem",
                                                              .subrole = "AXSeparatorDockItem",
                                                              .identifier = "separator"}};
        dock = sim->launchApplication(
            ApplicationSetup{.bundleIdentifier = "com.apple.dock", .elements = {list}});
        applications->storage[501] = makeApplication(501);
    }
    ~ApplicationNotificationStatusMonitorTest() override {
        monitor->stop();
        applications->storage.clear();
        fs::remove_all(home);
    }

    ElementSetup tile(const std::string& identifier, std::optional<std::string> label) {
        ElementSetup item{
            .role = "AXDockItem", .subrole = "AXApplicationDockItem", .identifier = identifier};
        item.attributes[AXAttribute::url] = AXURL{"file://" + mail.string() + "/"};
        if (label) {
            item.attributes[AXAttribute::statusLabel] = *label;
        }
        return item;
    }
    // Full reads so far: with one list, each reads two children lists (the Dock's, the list's).
    std::size_t fullReads() const {
        auto calls = sim->accessibilityCalls();
        return std::count_if(calls.begin(), calls.end(),
                             [&](const AXCallRecord& call) {
                                 return call.operation == "copyAttributeValue" &&
                                        call.name == AXAttribute::children && !call.onMainThread;
                             }) /
               2;
    }
    void startPermitted() {
        monitor->start();
        monitor->setAccessibilityPermission(true);
        env.scheduler().advance(2);
    }
    std::optional<std::string> mailBadge() {
        return applications->storage.at(501)->notificationBadgeText;
    }

    fs::path home = fs::temp_directory_path() /
                    ("tarvello-badges-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::path mail = home / "Applications" / "Mail.app";
    int dock = 0;
    std::shared_ptr<Applications> applications = std::make_shared<Applications>();
    ScopedServiceOverride<Applications> installedApplications{applications};
    std::shared_ptr<Monitor> monitor = std::make_shared<Monitor>();
    ScopedServiceOverride<Monitor> installedMonitor{monitor};
};

TEST_F(ApplicationNotificationStatusMonitorTest, AStartBeforeTrustOnlyInstallsObservers) {
    sim->clearAccessibilityCalls();
    monitor->start();
    env.scheduler().advance(5);
    EXPECT_EQ(sim->accessibilityCallCount(false) + sim->accessibilityCallCount(true), 0u);
    EXPECT_EQ(monitor->workspaceObservers.size(), 8u);
    EXPECT_EQ(env.notifications().observerCount(ApplicationNotifications::didBecomeActive), 1u);
    EXPECT_EQ(sim->distributedNotificationCenter().observerCount(
                  dockStatusLabelEnabledChangeNotification),
              1u);

    monitor->setAccessibilityPermission(true);
    auto& scheduler = env.scheduler();
    std::vector<std::size_t> reads;
    for (double wait : {0.049, 0.002, 0.35, 0.85}) { // 0.049, 0.051, 0.401, 1.251
        scheduler.advance(wait);
        reads.push_back(fullReads());
    }
    EXPECT_EQ(reads, (std::vector<std::size_t>{0, 1, 2, 3}));
    EXPECT_EQ(mailBadge(), "3");
    EXPECT_TRUE(monitor->isDockObservationHealthy);
    ASSERT_TRUE(monitor->refreshTimer);
    EXPECT_EQ(monitor->refreshTimer->interval(), 300);
    EXPECT_EQ(monitor->refreshTimer->leeway(), 45);

    monitor->start(); // again: one refresh, no second set of observers
    scheduler.advance(0.05);
    EXPECT_EQ(fullReads(), 4u);
    scheduler.advance(5);
    EXPECT_EQ(fullReads(), 4u);
    EXPECT_EQ(monitor->workspaceObservers.size(), 8u);
    EXPECT_EQ(env.notifications().observerCount(ApplicationNotifications::didBecomeActive), 1u);
}

// The refresh asked the Dock for its observer on the main thread, which waited on the Dock's
// answer.
TEST_F(ApplicationNotificationStatusMonitorTest, TheDocksObserverIsMadeOffTheMainThread) {
    sim->clearAccessibilityCalls();
    startPermitted();
    auto calls = sim->accessibilityCalls();
    auto creations = std::count_if(calls.begin(), calls.end(), [](const AXCallRecord& call) {
        return call.operation == "createObserver";
    });
    EXPECT_EQ(creations, 1);
    for (const auto& call : calls) {
        EXPECT_FALSE(call.operation == "createObserver" && call.onMainThread);
    }
    // The new observer's first registrations, on the Dock's own element, with it.
    auto offMain = std::count_if(calls.begin(), calls.end(), [](const AXCallRecord& call) {
        return call.operation == "addNotification" && !call.onMainThread;
    });
    EXPECT_EQ(std::size_t(offMain),
              ApplicationNotificationStatusMonitor::structuralDockNotifications().size());
    EXPECT_EQ(mailBadge(), "3");
    EXPECT_TRUE(monitor->isDockObservationHealthy);
}

TEST_F(ApplicationNotificationStatusMonitorTest, LosingPermissionClearsBadgesPausingKeepsThem) {
    startPermitted();
    ASSERT_EQ(mailBadge(), "3");
    monitor->setRuntimeActive(false);
    EXPECT_EQ(mailBadge(), "3");
    EXPECT_FALSE(monitor->refreshTimer);
    monitor->setRuntimeActive(true);
    env.scheduler().advance(2);
    posts = 0;
    monitor->setAccessibilityPermission(false);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(mailBadge(), std::nullopt);
    EXPECT_EQ(monitor->snapshot, ApplicationNotificationBadgeSnapshot{});
    EXPECT_EQ(posts, 1);
    EXPECT_FALSE(monitor->dockObserver);
    EXPECT_EQ(monitor->workspaceObservers.size(), 8u);
}

TEST_F(ApplicationNotificationStatusMonitorTest, TheSameMapsKeepTheRevisionButStillPropagate) {
    startPermitted();
    auto revision = monitor->snapshotRevision;
    applications->storage[501]->updateNotificationBadgeText(std::nullopt); // a newcomer's view
    monitor->scheduleRefresh("test", false, 0);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(monitor->snapshotRevision, revision);
    EXPECT_EQ(mailBadge(), "3");
}

TEST_F(ApplicationNotificationStatusMonitorTest, RequestsDuringAReadRunOnceAfterIt) {
    startPermitted();
    auto& scheduler = env.scheduler();
    auto before = fullReads();
    scheduler.hold(makeAXQueryQueue());
    monitor->performRefresh("first", false);
    monitor->performRefresh("second", true);
    monitor->performRefresh("third", false);
    EXPECT_TRUE(monitor->pendingRefreshRequested);
    EXPECT_TRUE(monitor->pendingRefreshShouldAdvanceCoverageBackoff);
    scheduler.release(makeAXQueryQueue());
    scheduler.advance(0.1); // the follow-up refresh comes 0.05 s after the read
    EXPECT_EQ(fullReads(), before + 2);
    EXPECT_FALSE(monitor->pendingRefreshRequested);
    EXPECT_FALSE(monitor->pendingRefreshShouldAdvanceCoverageBackoff);
}

TEST_F(ApplicationNotificationStatusMonitorTest, TheWatchdogBacksOffWhileItemsAreNotCovered) {
    for (const auto& name : Monitor::valueDockNotifications()) {
        sim->refuseNotification(dock, name, AXError::failure); // tried again every refresh
    }
    startPermitted();
    EXPECT_FALSE(monitor->isDockObservationHealthy);
    auto& scheduler = env.scheduler();
    std::vector<double> intervals{monitor->refreshTimer->interval()};
    for (int fired = 0; fired < 4; ++fired) {
        scheduler.advance(intervals.back() + 0.1);
        intervals.push_back(monitor->refreshTimer->interval());
    }
    EXPECT_EQ(intervals, (std::vector<double>{30, 60, 120, 300, 300}));
    EXPECT_EQ(monitor->refreshTimer->leeway(), 6);
    EXPECT_EQ(mailBadge(), "3"); // published all along

    // Healthy at index 3: the 300 s timer stays as it is, its leeway included.
    auto timer = monitor->refreshTimer;
    sim->clearNotificationRefusals(dock);
    scheduler.advance(300.1);
    EXPECT_TRUE(monitor->isDockObservationHealthy);
    EXPECT_EQ(monitor->unhealthyWatchdogBackoffIndex, 0);
    EXPECT_EQ(monitor->refreshTimer, timer);
    EXPECT_EQ(monitor->refreshTimer->leeway(), 6);
}

TEST_F(ApplicationNotificationStatusMonitorTest, AHealthyResultAtALowerIndexSetsTheHealthyTimer) {
    for (const auto& name : Monitor::valueDockNotifications()) {
        sim->refuseNotification(dock, name, AXError::failure);
    }
    startPermitted();
    env.scheduler().advance(30.1);
    ASSERT_EQ(monitor->refreshTimer->interval(), 60);
    sim->clearNotificationRefusals(dock);
    env.scheduler().advance(60.1);
    EXPECT_TRUE(monitor->isDockObservationHealthy);
    EXPECT_EQ(monitor->refreshTimer->interval(), 300);
    EXPECT_EQ(monitor->refreshTimer->leeway(), 45);
}

TEST_F(ApplicationNotificationStatusMonitorTest, WithoutADockBadgesGoAndTheWatchdogPolls) {
    startPermitted();
    ASSERT_EQ(mailBadge(), "3");
    sim->setDockSettings(DockSettings{.relaunchesOnTermination = false});
    sim->quitApplication(dock);
    env.scheduler().advance(2);
    EXPECT_EQ(mailBadge(), std::nullopt);
    EXPECT_EQ(monitor->snapshot, ApplicationNotificationBadgeSnapshot{});
    EXPECT_FALSE(monitor->isDockObservationHealthy);
    EXPECT_EQ(monitor->refreshTimer->interval(), 30);
}

TEST_F(ApplicationNotificationStatusMonitorTest, ObserverCreationFailingStillPublishesByPolling) {
    sim->failObserverCreation(dock, AXError::cannotComplete);
    startPermitted();
    EXPECT_EQ(mailBadge(), "3");
    EXPECT_FALSE(monitor->isDockObservationHealthy);
    env.scheduler().advance(30.1);
    EXPECT_EQ(monitor->unhealthyWatchdogBackoffIndex, 0);
    EXPECT_EQ(monitor->refreshTimer->interval(), 30);
}

TEST_F(ApplicationNotificationStatusMonitorTest, AChangedLabelIsReadIncrementally) {
    startPermitted();
    auto reads = fullReads();
    auto revision = monitor->snapshotRevision;
    auto tile = sim->elementWithIdentifier("mail-tile");
    sim->setDockTileStatusLabel(tile, "4");
    sim->setDockTileStatusLabel(tile, "4"); // twice before the pass: one element
    env.scheduler().runUntilIdle();
    EXPECT_EQ(monitor->pendingIncrementalStatusElements.size(), 1u);
    env.scheduler().advance(0.01);
    EXPECT_EQ(mailBadge(), "4");
    EXPECT_EQ(monitor->snapshotRevision, revision + 1);
    env.scheduler().advance(1);
    EXPECT_EQ(monitor->snapshotRevision, revision + 1);
    EXPECT_EQ(fullReads(), reads);
    EXPECT_TRUE(monitor->pendingIncrementalStatusElements.empty());
}

TEST_F(ApplicationNotificationStatusMonitorTest, ATilesBundleIsReadAgainOnlyOnceTheTilesChange) {
    startPermitted();
    writeFileAtomically((mail / "Contents" / "Info.plist").string(),
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">"
                        "<dict><key>CFBundleIdentifier</key><string>co.example.newmail</string>"
                        "</dict></plist>");
    sim->setDockTileStatusLabel(sim->elementWithIdentifier("mail-tile"), "4");
    env.scheduler().advance(1);
    EXPECT_EQ(monitor->snapshot.badgeTextByBundleIdentifier,
              (BadgeTexts{{"co.example.mail", "4"}}));

    sim->addElement(sim->elementWithIdentifier("list"), tile("other-tile", std::nullopt));
    env.scheduler().advance(2); // "AXCreated": a full burst
    EXPECT_EQ(monitor->snapshot.badgeTextByBundleIdentifier,
              (BadgeTexts{{"co.example.newmail", "4"}}));
}

TEST_F(ApplicationNotificationStatusMonitorTest, AnIncrementalResultOvertakenByAFullPublishBursts) {
    startPermitted();
    auto reads = fullReads();
    auto& scheduler = env.scheduler();
    scheduler.hold(makeAXQueryQueue());
    sim->setDockTileStatusLabel(sim->elementWithIdentifier("mail-tile"), "5");
    scheduler.advance(0.01); // the first pass's query waits on the queue
    monitor->publishSnapshot({{"co.example.other", "1"}}, {}); // a newer full publish
    scheduler.release(makeAXQueryQueue());
    scheduler.advance(0.01);
    EXPECT_FALSE(monitor->pendingBurstRefreshWorkItems.empty());
    scheduler.advance(2);
    EXPECT_GT(fullReads(), reads);
    EXPECT_EQ(mailBadge(), "5");
}

TEST_F(ApplicationNotificationStatusMonitorTest, ARestartedDockIsObservedFromScratch) {
    startPermitted();
    ASSERT_EQ(monitor->dockObserverProcessIdentifier, dock);
    sim->workspace().sendSignal(dock, SIGTERM);
    env.scheduler().advance(2);
    ASSERT_NE(monitor->dockObserverProcessIdentifier, dock);
    ASSERT_TRUE(monitor->dockObserverProcessIdentifier);
    for (const auto& registration : monitor->observedDockRegistrations) {
        EXPECT_EQ(registration.element.processIdentifier(),
                  *monitor->dockObserverProcessIdentifier);
    }
    EXPECT_TRUE(monitor->isDockObservationHealthy);
    EXPECT_EQ(mailBadge(), "3"); // the restarted Dock kept its tiles
}

TEST_F(ApplicationNotificationStatusMonitorTest, AVanishedListLosesItsRegistrations) {
    startPermitted();
    auto extra = sim->addElement(sim->applicationElement(dock),
                                 ElementSetup{.role = "AXList", .identifier = "extra"});
    env.scheduler().advance(2); // "AXCreated": a full burst registers the new list
    auto registeredOn = [&](const AXElement& element) {
        return std::count_if(
            monitor->observedDockRegistrations.begin(), monitor->observedDockRegistrations.end(),
            [&](const auto& registration) { return registration.element == element; });
    };
    ASSERT_EQ(registeredOn(extra), 3);
    // One registration already gone from the observer answers "not registered": removed too.
    monitor->dockObserver->removeNotification(extra, "AXCreated");
    sim->removeElement(extra);
    env.scheduler().advance(2);
    EXPECT_EQ(registeredOn(extra), 0);
}

TEST_F(ApplicationNotificationStatusMonitorTest, AnUnsupportedPairIsNeverRetriedOtherErrorsAre) {
    auto separator = sim->elementWithIdentifier("separator");
    sim->refuseNotification(dock, "AXCreated", AXError::notificationUnsupported, separator);
    sim->refuseNotification(dock, "AXSelectedChildrenChanged", AXError::cannotComplete, separator);
    startPermitted();
    auto attempts = [&](const char* name) {
        auto calls = sim->accessibilityCalls();
        return std::count_if(calls.begin(), calls.end(), [&](const AXCallRecord& call) {
            return call.operation == "addNotification" && call.name == name;
        });
    };
    auto unsupportedBefore = attempts("AXCreated");
    auto failedBefore = attempts("AXSelectedChildrenChanged");
    monitor->scheduleRefresh("again", false, 0);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(attempts("AXCreated"), unsupportedBefore);
    EXPECT_EQ(attempts("AXSelectedChildrenChanged"), failedBefore + 1);
    EXPECT_EQ(monitor->unsupportedDockRegistrations.size(), 1u);
}

} // namespace
