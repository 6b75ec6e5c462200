#include "tracking/ApplicationObserver.h"

#include "platform/desktop/AXNames.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tarvello;
using namespace tarvello::platform;
using tarvello::testing::TestEnvironment;

namespace {

constexpr int pid = 810;

struct RecordingHandler final : AccessibilityNotificationHandler {
    void handleAccessibilityNotification(const std::string& notification) override {
        received.push_back(notification);
    }
    std::vector<std::string> received;
};

class ApplicationObserverTest : public ::testing::Test {
protected:
    ApplicationObserverTest() {
        sim->addDisplay(DisplaySetup{.id = 1, .bounds = {0, 0, 1440, 900}});
        ApplicationSetup setup;
        setup.processIdentifier = pid;
        setup.windows = {WindowSetup{.number = 1}, WindowSetup{.number = 2}};
        sim->launchApplication(setup);
    }

    std::optional<ApplicationObserverRegistration> create() {
        return createApplicationObserver(pid, sim->applicationElement(pid), handler.get());
    }

    TestEnvironment env;
    std::shared_ptr<SimulatedDesktop> sim = SimulatedDesktop::make();
    ScopedDesktop installed{sim};
    std::shared_ptr<RecordingHandler> handler = std::make_shared<RecordingHandler>();
};

TEST_F(ApplicationObserverTest, SubscribesTheSixNotificationsAndRoutesThemToTheHandler) {
    auto registration = create();
    ASSERT_TRUE(registration);
    EXPECT_EQ(registration->notifications, applicationAccessibilityNotifications());
    EXPECT_EQ(applicationAccessibilityNotifications(),
              (std::vector<std::string>{
                  AXNotification::applicationActivated, AXNotification::mainWindowChanged,
                  AXNotification::focusedWindowChanged, AXNotification::windowCreated,
                  AXNotification::applicationHidden, AXNotification::applicationShown}));

    registration->observer->addRunLoopSourceToMainRunLoop();
    sim->focusWindow(2);
    EXPECT_TRUE(handler->received.empty());
    env.scheduler().runUntilIdle();
    EXPECT_EQ(handler->received, (std::vector<std::string>{AXNotification::applicationActivated,
                                                           AXNotification::focusedWindowChanged,
                                                           AXNotification::mainWindowChanged}));
}

TEST_F(ApplicationObserverTest, AlreadyRegisteredCountsAndOtherRefusalsAreSkipped) {
    sim->refuseNotification(pid, AXNotification::windowCreated,
                            AXError::notificationAlreadyRegistered);
    sim->refuseNotification(pid, AXNotification::applicationHidden,
                            AXError::notificationUnsupported);
    sim->refuseNotification(pid, AXNotification::mainWindowChanged, AXError::cannotComplete);
    auto registration = create();
    ASSERT_TRUE(registration);
    EXPECT_EQ(registration->notifications,
              (std::vector<std::string>{
                  AXNotification::applicationActivated, AXNotification::focusedWindowChanged,
                  AXNotification::windowCreated, AXNotification::applicationShown}));
}

TEST_F(ApplicationObserverTest, NoObserverWithoutASubscriptionOrWhenCreationFails) {
    for (const auto& notification : applicationAccessibilityNotifications()) {
        sim->refuseNotification(pid, notification, AXError::notificationUnsupported);
    }
    EXPECT_FALSE(create());

    sim->failObserverCreation(pid, AXError::failure);
    EXPECT_FALSE(create());
}

TEST_F(ApplicationObserverTest, RoutingWithoutAContextDoesNothing) {
    routeApplicationNotification(AXNotification::windowCreated, nullptr);
    routeApplicationNotification(AXNotification::windowCreated,
                                 static_cast<AccessibilityNotificationHandler*>(handler.get()));
    EXPECT_EQ(handler->received, (std::vector<std::string>{AXNotification::windowCreated}));
}

} // namespace
