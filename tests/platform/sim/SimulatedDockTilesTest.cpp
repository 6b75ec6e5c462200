#include "platform/desktop/AXNames.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace tarvello::platform;
using tarvello::testing::TestEnvironment;

namespace {

struct Heard {
    std::vector<std::string> names;
};

void record(AXObserver&, const AXElement&, const std::string& notification, void* refcon) {
    static_cast<Heard*>(refcon)->names.push_back(notification);
}

// A Dock with one list holding one tile.
class SimulatedDockTilesTest : public ::testing::Test {
protected:
    SimulatedDockTilesTest() {
        sim->addDisplay(DisplaySetup{.id = 1, .bounds = {0, 0, 1440, 900}});
        ElementSetup tile{
            .role = "AXDockItem", .subrole = "AXApplicationDockItem", .identifier = "mail"};
        tile.attributes[AXAttribute::statusLabel] = std::string("3");
        ElementSetup list{.role = "AXList", .identifier = "list", .children = {tile}};
        dock = sim->launchApplication(
            ApplicationSetup{.bundleIdentifier = "com.apple.dock", .elements = {list}});
        observer = sim->accessibility().createObserver(dock, record).observer;
        observer->addRunLoopSourceToMainRunLoop();
        for (const char* name : {AXNotification::created, AXNotification::uiElementDestroyed,
                                 AXNotification::valueChanged}) {
            observer->addNotification(sim->applicationElement(dock), name, &heard);
        }
    }

    std::size_t childCount(const AXElement& element) {
        auto read = sim->accessibility().copyAttributeValue(element, AXAttribute::children);
        auto* children = read.get<AXElementList>();
        return children ? children->size() : 0;
    }

    TestEnvironment env;
    std::shared_ptr<SimulatedDesktop> sim = SimulatedDesktop::make();
    ScopedDesktop installed{sim};
    int dock = 0;
    AXObserverPtr observer;
    Heard heard;
};

TEST_F(SimulatedDockTilesTest, TilesAndListsComeAndGoWithTheirNotifications) {
    auto list = sim->elementWithIdentifier("list");
    auto tile = sim->addElement(list, ElementSetup{.role = "AXDockItem", .identifier = "chat"});
    auto extra = sim->addElement(sim->applicationElement(dock),
                                 ElementSetup{.role = "AXList", .identifier = "extra"});
    EXPECT_EQ(childCount(list), 2u);
    EXPECT_EQ(childCount(sim->applicationElement(dock)), 2u);
    sim->removeElement(tile);
    sim->removeElement(extra);
    EXPECT_EQ(childCount(list), 1u);
    EXPECT_THROW(sim->removeElement(tile), std::invalid_argument);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(heard.names,
              (std::vector<std::string>{"AXCreated", "AXCreated", "AXUIElementDestroyed",
                                        "AXUIElementDestroyed"}));
}

TEST_F(SimulatedDockTilesTest, AStatusLabelChangeIsPostedOnTheTile) {
    auto tile = sim->elementWithIdentifier("mail");
    sim->setDockTileStatusLabel(tile, "4");
    EXPECT_EQ(sim->accessibility().copyAttributeValue(tile, AXAttribute::statusLabel).string(),
              "4");
    sim->setDockTileStatusLabel(tile, std::nullopt);
    EXPECT_FALSE(
        sim->accessibility().copyAttributeValue(tile, AXAttribute::statusLabel).succeeded());
    env.scheduler().runUntilIdle();
    EXPECT_EQ(heard.names, (std::vector<std::string>{"AXValueChanged", "AXValueChanged"}));
}

TEST_F(SimulatedDockTilesTest, ARestartedDockKeepsItsCurrentTilesUnderANewProcess) {
    sim->addElement(sim->elementWithIdentifier("list"),
                    ElementSetup{.role = "AXDockItem", .identifier = "chat"});
    sim->setDockTileStatusLabel(sim->elementWithIdentifier("mail"), "9");
    sim->workspace().sendSignal(dock, SIGTERM);
    auto restarted = sim->elementWithIdentifier("list");
    EXPECT_NE(restarted.processIdentifier(), dock);
    EXPECT_EQ(childCount(restarted), 2u);
    EXPECT_EQ(sim->accessibility()
                  .copyAttributeValue(sim->elementWithIdentifier("mail"), AXAttribute::statusLabel)
                  .string(),
              "9");
}

TEST_F(SimulatedDockTilesTest, TilesAnswerHitTestsAndTakeTheirOwnTime) {
    auto list =
        sim->addElement(sim->applicationElement(dock),
                        ElementSetup{.role = "AXList", .frame = DesktopRect{0, 820, 600, 80}});
    auto tile = sim->addElement(list, ElementSetup{.role = "AXDockItem",
                                                   .identifier = "chat",
                                                   .frame = DesktopRect{40, 836, 56, 56}});
    auto& accessibility = sim->accessibility();
    EXPECT_EQ(accessibility.elementAtPosition(sim->applicationElement(dock), 60, 850).element,
              tile);
    EXPECT_EQ(accessibility.elementAtPosition(sim->applicationElement(dock), 300, 830).element,
              list);
    EXPECT_EQ(accessibility.elementAtPosition(sim->applicationElement(dock), 900, 850).error,
              AXError::noValue);

    sim->setElementAccessibilityLatency(tile, 0.5);
    const double start = env.scheduler().uptime();
    EXPECT_TRUE(accessibility.copyAttributeValue(tile, AXAttribute::role).succeeded());
    EXPECT_DOUBLE_EQ(env.scheduler().uptime() - start, 0.5);
    accessibility.copyAttributeValue(list, AXAttribute::role);
    EXPECT_DOUBLE_EQ(env.scheduler().uptime() - start, 0.5) << "the list keeps the Dock's pace";
    accessibility.setMessagingTimeout(tile, 0.2);
    EXPECT_EQ(accessibility.copyAttributeValue(tile, AXAttribute::role).error,
              AXError::cannotComplete);

    sim->workspace().sendSignal(dock, SIGTERM);
    auto restarted = sim->elementWithIdentifier("chat");
    const double later = env.scheduler().uptime();
    accessibility.copyAttributeValue(restarted, AXAttribute::role);
    EXPECT_DOUBLE_EQ(env.scheduler().uptime() - later, 0.5) << "the restarted tile is as slow";
}

TEST_F(SimulatedDockTilesTest, RefusalsCanBeLifted) {
    sim->refuseNotification(dock, "AXTitleChanged", AXError::notificationUnsupported);
    auto tile = sim->elementWithIdentifier("mail");
    EXPECT_EQ(observer->addNotification(tile, "AXTitleChanged", &heard),
              AXError::notificationUnsupported);
    sim->clearNotificationRefusals(dock);
    EXPECT_EQ(observer->addNotification(tile, "AXTitleChanged", &heard), AXError::success);
}

} // namespace
