#include "platform/desktop/AXNames.h"
#include "platform/desktop/OwnWindowRegistry.h"
#include "tracking/ApplicationsTestSupport.h"
#include "tracking/SettingsWindowPresenter.h"
#include "tracking/Window.h"
#include "tracking/WindowActivation.h"

#include <cmath>
#include <limits>

using namespace tarvello;
using namespace tarvello::platform;
using tarvello::testing::ApplicationsTestBase;
using tarvello::testing::insertWindow;
using tarvello::testing::makeApplication;

namespace {

class CountingSettingsWindow final : public SettingsWindowPresenter {
public:
    void showSettingsWindow() override { ++shown; }
    int shown = 0;
};

class WindowActionsTest : public ApplicationsTestBase {
protected:
    ApplicationPtr loaded(int pid) {
        applications->loadRunningApplications();
        env.scheduler().advance(12);
        auto application = stored(pid);
        if (!application) {
            throw std::logic_error("not tracked");
        }
        return application;
    }
    std::size_t calls(const char* operation, const char* name) const {
        auto made = sim->accessibilityCalls();
        return std::count_if(made.begin(), made.end(), [&](const AXCallRecord& call) {
            return call.operation == operation && call.name == name;
        });
    }
};

TEST_F(WindowActionsTest, TheMakeKeyRecordsAreByteExact) {
    for (std::uint8_t phase : {1, 2}) {
        auto record = makeKeyWindowEventRecord(0x12345678, phase);
        for (std::size_t offset = 0; offset < record.size(); ++offset) {
            std::uint8_t expected = 0;
            if (offset == 0x04) {
                expected = 0xF8;
            } else if (offset == 0x08) {
                expected = phase;
            } else if (offset >= 0x20 && offset <= 0x2F) {
                expected = 0xFF;
            } else if (offset == 0x3A) {
                expected = 0x10;
            } else if (offset >= 0x3C && offset <= 0x3F) {
                expected = std::array<std::uint8_t, 4>{0x78, 0x56, 0x34, 0x12}[offset - 0x3C];
            }
            EXPECT_EQ(record[offset], expected) << "offset " << offset;
        }
    }
}

TEST_F(WindowActionsTest, AMinimisedWindowIsRestoredActivatedMadeKeyAndRaised) {
    launchApp(501, {window(11), window(12)});
    auto application = loaded(501);
    sim->setWindowMinimized(12, true);
    env.scheduler().runUntilIdle();
    auto target = application->window(12);
    ASSERT_TRUE(target && target->isMinimized);
    sim->clearAccessibilityCalls();

    target->focus();
    EXPECT_FALSE(target->isMinimized); // at once, before the queue ran
    EXPECT_TRUE(application->isFocused);
    EXPECT_EQ(application->focusedWindowID, 12u);
    env.scheduler().runUntilIdle();

    EXPECT_EQ(calls("setAttributeValue", AXAttribute::minimized), 1u);
    EXPECT_EQ(calls("performAction", AXAction::raise), 1u);
    auto front = sim->frontProcessCalls();
    ASSERT_EQ(front.size(), 1u);
    EXPECT_EQ(front[0].window, 12u);
    EXPECT_EQ(front[0].options, 0x200u);
    auto posts = sim->eventRecordPosts();
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].record, makeKeyWindowEventRecord(12, 1));
    EXPECT_EQ(posts[1].record, makeKeyWindowEventRecord(12, 2));
    EXPECT_EQ(posts[0].process, front[0].process);
    EXPECT_EQ(sim->accessibilityCallCount(true), 0u);
}

TEST_F(WindowActionsTest, AFailedFirstPostStillSendsTheSecondAndNothingIsRaised) {
    launchApp(501, {window(11)});
    auto application = loaded(501);
    sim->failEventRecordPosts(-1, 1);
    EXPECT_FALSE(activateWindowThroughWindowServer(11));
    EXPECT_EQ(sim->eventRecordPosts().size(), 2u);

    sim->failEventRecordPosts(-1, 1);
    sim->clearAccessibilityCalls();
    application->window(11)->focus();
    env.scheduler().runUntilIdle();
    EXPECT_EQ(calls("performAction", AXAction::raise), 0u);
    EXPECT_TRUE(application->window(11)); // not a browser window: kept
}

TEST_F(WindowActionsTest, AWindowWithoutOwnerIsCleanedUpWithoutARaise) {
    launchApp(501, {window(11), window(12)});
    auto application = loaded(501);
    sim->setWindowOwnerError(12, 1001);
    application->window(12)->focus();
    env.scheduler().runUntilIdle();
    EXPECT_TRUE(sim->frontProcessCalls().empty());
    EXPECT_EQ(calls("performAction", AXAction::raise), 0u);
    EXPECT_FALSE(application->window(12));
    EXPECT_FALSE(Windows::lookupWindow(12));
    EXPECT_TRUE(application->window(11));
}

TEST_F(WindowActionsTest, AFailedActivationDropsOnlyADroppableBrowserWindow) {
    launchApp(601, {window(61)}, "com.apple.Safari");
    launchApp(602, {window(62)}, "co.example.editor");
    auto browser = loaded(601);
    auto editor = stored(602);
    for (auto& application : {browser, editor}) {
        sim->failFrontProcessCalls(1000, 1);
        application->windowsStorage.storage.begin()->second->focus();
        env.scheduler().runUntilIdle();
    }
    EXPECT_FALSE(browser->window(61));
    EXPECT_TRUE(editor->window(62));
}

TEST_F(WindowActionsTest, FocusingTheOwnSettingsWindowShowsItAndAStaleNumberIsDropped) {
    auto presenter = std::make_shared<CountingSettingsWindow>();
    ScopedServiceOverride<SettingsWindowPresenter> installedPresenter(presenter);
    auto registry = std::make_shared<OwnWindowRegistry>();
    ScopedServiceOverride<OwnWindowRegistry> installedRegistry(registry);
    auto self = env.process().processIdentifier();
    sim->launchApplication(ApplicationSetup{.processIdentifier = self,
                                            .bundleIdentifier = "co.morvane.Tarvello",
                                            .windows = {window(5), window(6)}});
    auto application = makeApplication(self);
    auto settings = Window::make(application, 5, sim->windowElement(5), "Settings");
    auto stale = Window::make(application, 6, sim->windowElement(6), "Settings");
    insertWindow(*application, settings);
    insertWindow(*application, stale);
    registry->setWindow(OwnWindow{
        .handle = 1, .windowNumber = 5, .identifier = "TarvelloSettingsWindow", .isVisible = true});

    stale->focus();
    EXPECT_FALSE(application->window(6));
    EXPECT_EQ(presenter->shown, 1);
    EXPECT_FALSE(stale->isFocused);

    settings->focus();
    EXPECT_EQ(presenter->shown, 2);
    EXPECT_EQ(application->focusedWindowID, 5u);
    env.scheduler().runUntilIdle();
    EXPECT_TRUE(sim->frontProcessCalls().empty());
}

TEST_F(WindowActionsTest, PositionAndSizeWritesRefuseWhatCannotBeAFrame) {
    launchApp(501, {window(11)});
    auto target = loaded(501)->window(11);
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        DesktopPoint position;
        bool written;
    } positions[] = {{"inside the limits", {-1'000'000, 1'000'000}, true},
                     {"beyond them", {1'000'001, 10}, false},
                     {"not a number", {nan, 10}, false}};
    for (const auto& test : positions) {
        SCOPED_TRACE(test.name);
        sim->clearAccessibilityCalls();
        EXPECT_EQ(target->setPosition(test.position), test.written);
        EXPECT_EQ(calls("setAttributeValue", AXAttribute::position), test.written ? 1u : 0u);
    }
    struct SizeCase {
        const char* name;
        Size size;
        bool written;
    } sizes[] = {{"usual", {800, 600}, true},
                 {"zero width", {0, 600}, false},
                 {"too tall", {800, 200'001}, false},
                 {"infinite", {std::numeric_limits<double>::infinity(), 600}, false}};
    for (const auto& test : sizes) {
        SCOPED_TRACE(test.name);
        sim->clearAccessibilityCalls();
        EXPECT_EQ(target->setSize(test.size), test.written);
        EXPECT_EQ(calls("setAttributeValue", AXAttribute::size), test.written ? 1u : 0u);
    }

    sim->moveWindow(11, DesktopRect{120, 140, 800, 600});
    EXPECT_EQ(target->readPosition(), (DesktopPoint{120, 140}));
    sim->setAttribute(sim->windowElement(11), AXAttribute::position, DesktopPoint{2e6, 0});
    EXPECT_EQ(target->readPosition(), std::nullopt);
    sim->injectWriteError(sim->windowElement(11), AXAttribute::size, AXError::cannotComplete, 1);
    EXPECT_FALSE(target->setSize(Size{700, 500}));
}

} // namespace
