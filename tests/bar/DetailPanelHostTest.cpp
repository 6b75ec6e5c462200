#include "bar/BarPanel.h"
#include "bar/ClockDetailPanelController.h"
#include "bar/ClockDetailProgramHandOffs.h"
#include "bar/TarvelloDetailContents.h"
#include "bar/TarvelloDetailPanel.h"
#include "bar/TarvelloDetailPanelController.h"
#include "bar/TimeDisplayView.h"
#include "clock/views/ClockDetailCreateItemOverlayView.h"
#include "clock/views/ClockDetailView.h"
#include "clock/views/ClockDetailViewController.h"
#include "foundation/TarvelloSettingsKeys.h"
#include "keyboard/GlobalKeyEventMonitor.h"
#include "performance/views/PerformanceDetailView.h"
#include "performance/views/PerformanceDetailViewController.h"
#include "performance/views/PerformanceDisplayView.h"
#include "platform/core/Clock.h"
#include "platform/core/UserDefaults.h"
#include "platform/desktop/ApplicationNotifications.h"
#include "platform/desktop/KeyCodes.h"
#include "platform/desktop/OwnWindowRegistry.h"
#include "platform/sim/SimulatedApplicationHandlers.h"
#include "platform/sim/SimulatedCalendarStore.h"
#include "platform/sim/SimulatedDesktop.h"
#include "platform/sim/SimulatedEventMonitors.h"
#include "platform/sim/SimulatedPasteboard.h"
#include "platform/sim/SimulatedScriptRunner.h"
#include "platform/ui/Animator.h"
#include "platform/ui/QtDisplays.h"
#include "platform/ui/SyntheticInput.h"
#include "platform/ui/WidgetImage.h"
#include "stash/StashClipboardHistoryStore.h"
#include "stash/StashStore.h"
#include "stash/views/StashDetailView.h"
#include "stash/views/StashDetailViewController.h"
#include "stash/views/StashView.h"
#include "support/ShownKeyTexts.h"
#include "tracking/TrackingTestSupport.h"
#include "workspace/Workspace.h"

#include "BarViewTestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <utility>
#include <vector>

#include <unistd.h>

using namespace tarvello;
using Content = TarvelloDetailPanelController::Content;
namespace KeyCode = platform::KeyCode;
namespace ModifierFlag = platform::ModifierFlag;

namespace {

constexpr std::uint32_t leftDown = 1, leftUp = 2;

// Holds back every key press the display server sends a window, as the toolkit's accessibility
// bridge does, until `handOver` sends it on (not spontaneous, as the bridge's own delivery is).
class HeldBackKeyPresses final : public QObject {
public:
    HeldBackKeyPresses() { qApp->installEventFilter(this); }
    ~HeldBackKeyPresses() override { qApp->removeEventFilter(this); }

    void handOver() {
        for (auto& [target, key] : held_) {
            if (target) {
                QApplication::sendEvent(target, key.get());
            }
        }
        held_.clear();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !event->spontaneous() ||
            !watched->isWindowType()) {
            return false;
        }
        const auto& key = static_cast<const QKeyEvent&>(*event);
        held_.emplace_back(watched, std::make_unique<QKeyEvent>(QEvent::KeyPress, key.key(),
                                                                key.modifiers(), key.text()));
        return true;
    }

private:
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QKeyEvent>>> held_;
};

// The program's bars on display 1 (0, 0, 1440, 900) and display 2 (1440, 0, 1920, 1080), wired
// to one detail panel host as the program wires them.
class DetailPanelHostTest : public ::testing::Test, protected tarvello::testing::BarViewTest {
protected:
    DetailPanelHostTest() {
        sim->addDisplay(platform::DisplaySetup{
            .id = 1, .bounds = {0, 0, 1440, 900}, .isBuiltIn = true, .spaces = {{.id = 1}}});
        sim->addDisplay(platform::DisplaySetup{
            .id = 2, .bounds = {1440, 0, 1920, 1080}, .spaces = {{.id = 11}}});
        barServices->toggleDetail = [this](BarPanel& bar, Content content) {
            host->toggle(content, bar);
        };
        barServices->dismissDetailOfBar = [this](BarPanel& bar, std::optional<Content> content) {
            host->dismissIfShownFrom(bar, content);
        };
        barServices->dismissStashDetailIfUnlocked = [this](BarPanel& bar) {
            host->dismissUnlockedStashShownFrom(bar);
        };
        workspace->start(TarvelloRunMode::bar);
        workspace->setAccessibilityPermission(true);
        env.scheduler().runUntilIdle();
    }
    ~DetailPanelHostTest() override {
        host->dismiss(false);
        workspace->stop();
        env.scheduler().runUntilIdle();
    }

    TarvelloDetailPanelController::Services services() {
        TarvelloDetailPanelController::Services made;
        made.windowFocus.focus = [this](Window& window) { focused.push_back(window.id); };
        made.windowFocus.activateThroughWindowServer = [this](std::uint32_t id) {
            activatedThroughServer.push_back(id);
            return true;
        };
        made.beep = [this] { ++beeps; };
        made.activateApplication = [this] {
            activations.push_back(platform::Clock::current().uptime() - start);
        };
        return made;
    }
    BarPanel& bar(std::uint32_t displayID) {
        return dynamic_cast<BarPanel&>(*workspace->screens.storage.at(displayID)->tarvello);
    }
    QRect panelGeometry() { return host->panel()->geometry(); }
    static bool targetFlagFromAnotherThread() {
        return std::async(std::launch::async,
                          [] {
                              return GlobalKeyEventMonitor::shared()
                                  .isTarvelloDetailPanelKeyboardTargetActive();
                          })
            .get();
    }
    bool key(platform::VirtualKeyCode code, platform::ModifierFlags flags,
             std::string characters = {}) {
        return host->handleKeyDown({code, flags, std::move(characters)});
    }

    tarvello::testing::ScopedTrackingModel model;
    std::shared_ptr<platform::SimulatedDesktop> sim = platform::SimulatedDesktop::make();
    platform::ScopedDesktop installed{sim};
    std::shared_ptr<platform::SimulatedPasteboard> pasteboard =
        platform::SimulatedPasteboard::makeGeneral();
    platform::ScopedServiceOverride<platform::Pasteboard> installedPasteboard{pasteboard};
    platform::ScopedServiceOverride<StashClipboardHistoryStore> freshHistory{nullptr};
    platform::ScopedServiceOverride<StashStore> freshShelf{nullptr};
    platform::ScopedInstantAnimations animations;
    std::vector<std::uint32_t> focused;
    std::vector<std::uint32_t> activatedThroughServer;
    std::vector<double> activations;
    int beeps = 0;
    double start = platform::Clock::current().uptime();
    std::shared_ptr<TarvelloDetailPanelController> host =
        std::make_shared<TarvelloDetailPanelController>(services());
    platform::ScopedServiceOverride<TarvelloDetailPanelController> installedHost{host};
    std::shared_ptr<BarServices> barServices = std::make_shared<BarServices>();
    std::shared_ptr<tarvello::Workspace> workspace =
        std::make_shared<tarvello::Workspace>(std::make_shared<QtBarFactory>(barServices), nullptr);
    platform::ScopedServiceOverride<tarvello::Workspace> installedWorkspace{workspace};
    platform::ScopedCalendarStore installedCalendar{platform::SimulatedCalendarStore::make()};
};

TEST_F(DetailPanelHostTest, TogglingClosesMovesAndSwapsInPlace) {
    platform::SyntheticInput input(bar(1).window());
    input.click(QRectF(bar(1).timeDisplayView().geometry()).center());
    ASSERT_TRUE(host->isPanelVisible());
    EXPECT_EQ(host->presentedContent(), Content::clock);
    EXPECT_TRUE(bar(1).timeDisplayView().isDetailPresented());
    EXPECT_TRUE(host->clockContent().controller().isPresented());
    EXPECT_EQ(host->clockContent().controller().presentationGeneration(), 1);
    // Right-aligned 4 points inside the display, 8 points above the bar.
    EXPECT_EQ(panelGeometry(),
              platform::QtDisplays::toolkitRect(platform::ScreenRect{1440 - 452, 50, 448, 574}));
    EXPECT_EQ(host->displayIDPresenting(Content::clock), 1u);

    // Another content on the same bar swaps in place.
    host->toggle(Content::performance, bar(1));
    EXPECT_EQ(host->presentedContent(), Content::performance);
    EXPECT_FALSE(bar(1).timeDisplayView().isDetailPresented());
    EXPECT_TRUE(bar(1).performanceDisplayView().isDetailPresented);
    EXPECT_FALSE(host->clockContent().controller().isPresented());
    EXPECT_TRUE(host->performanceContent().controller().isMonitoring());
    EXPECT_EQ(host->displayIDPresenting(Content::clock), std::nullopt);

    // Another display's bar moves it there.
    host->toggle(Content::performance, bar(2));
    EXPECT_EQ(host->sourceBar().get(), &bar(2));
    EXPECT_FALSE(bar(1).performanceDisplayView().isDetailPresented);
    EXPECT_TRUE(bar(2).performanceDisplayView().isDetailPresented);
    auto second = bar(2).screen()->frame;
    EXPECT_EQ(panelGeometry(), platform::QtDisplays::toolkitRect(platform::ScreenRect{
                                   second.maxX() - 452, second.minY() + 42 + 8, 448, 574}));

    // The same bar and content closes it.
    host->toggle(Content::performance, bar(2));
    EXPECT_FALSE(host->isPanelVisible());
    EXPECT_FALSE(bar(2).performanceDisplayView().isDetailPresented);
    EXPECT_FALSE(host->performanceContent().controller().isMonitoring());
    EXPECT_EQ(host->presentedContent(), std::nullopt);
    EXPECT_EQ(host->displayIDPresenting(Content::performance), std::nullopt);
}

TEST_F(DetailPanelHostTest, ASwitchedOffFeatureShowsWithoutAMarkAndStillClearsOne) {
    host->present(Content::clock, bar(1), false);
    ASSERT_TRUE(bar(1).timeDisplayView().isDetailPresented());
    env.defaults().set("TarvelloClockEnabled", false);
    host->dismiss(false);
    EXPECT_FALSE(bar(1).timeDisplayView().isDetailPresented());
    host->present(Content::clock, bar(1), false);
    EXPECT_TRUE(host->isPanelVisible());
    EXPECT_FALSE(bar(1).timeDisplayView().isDetailPresented());
}

TEST_F(DetailPanelHostTest, TheLockKeyTabKeysAndStashEditingKeys) {
    // Swallowed with the panel hidden, and nothing changes.
    EXPECT_TRUE(key(KeyCode::l, ModifierFlag::command, "l"));
    EXPECT_FALSE(host->isLocked());

    host->present(Content::performance, bar(1), false);
    EXPECT_FALSE(key(KeyCode::l, ModifierFlag::command | ModifierFlag::shift, "L"));
    EXPECT_FALSE(host->isLocked());
    EXPECT_TRUE(key(KeyCode::l, ModifierFlag::command | ModifierFlag::capsLock, "l"));
    EXPECT_TRUE(host->isLocked());
    auto& lock = host->performanceContent().lockToggleButton();
    EXPECT_EQ(lock.toolTip().toStdString(),
              "Panel stays open after actions \u2014 Ctrl+L to unlock");
    EXPECT_EQ(lock.accessibleName(), "Panel locked open");
    lock.click();
    EXPECT_FALSE(host->isLocked());
    EXPECT_EQ(lock.toolTip().toStdString(), "Keep panel open after actions \u2014 Ctrl+L to lock");

    auto& view = host->performanceContent().controller().detailView();
    EXPECT_TRUE(key(KeyCode::digit3, ModifierFlag::command, "3"));
    EXPECT_EQ(view.activeTab(), view.availableTabs().at(2));
    EXPECT_FALSE(key(KeyCode::digit9, ModifierFlag::command, "9"));
    EXPECT_EQ(view.activeTab(), view.availableTabs().at(2));

    host->present(Content::stash, bar(1), false);
    auto& stash = host->stashContent().controller().detailView();
    EXPECT_FALSE(key(KeyCode::c, ModifierFlag::command, "c")) << "no edit command off the note";
    EXPECT_TRUE(key(KeyCode::rightBracket, ModifierFlag::command | ModifierFlag::shift, "}"));
    EXPECT_EQ(stash.activeTab(), StashDetailTab::clipboard);
    EXPECT_TRUE(key(KeyCode::digit3, ModifierFlag::command, "3"));
    EXPECT_EQ(stash.activeTab(), StashDetailTab::notes);
    EXPECT_TRUE(key(KeyCode::z, ModifierFlag::command, "z")) << "nothing to undo, still taken";
    EXPECT_TRUE(key(KeyCode::digit1, ModifierFlag::command, "1"));
}

TEST_F(DetailPanelHostTest, LockingTakesTheKeyboardAtItsFourDelaysUntilUnlocked) {
    host->present(Content::clock, bar(1), false);
    env.scheduler().advance(1);
    activations.clear();
    start = platform::Clock::current().uptime();
    host->toggleLock();
    env.scheduler().advance(0.1);
    EXPECT_EQ(activations.size(), 2u);
    env.scheduler().advance(0.3);
    const double expected[] = {0, 0.06, 0.18, 0.36};
    ASSERT_EQ(activations.size(), 4u);
    for (std::size_t index = 0; index < 4; ++index) {
        EXPECT_NEAR(activations[index], expected[index], 1e-9);
    }

    activations.clear();
    host->toggleLock();
    host->toggleLock();
    env.scheduler().advance(0.1);
    host->toggleLock();
    env.scheduler().advance(1);
    EXPECT_EQ(activations.size(), 2u);
}

TEST_F(DetailPanelHostTest, OnlyTheLatestPresentationsFocusAttemptsAct) {
    auto& stash = host->stashContent();
    host->present(Content::stash, bar(1), false);
    env.scheduler().advance(0.05);
    EXPECT_EQ(stash.focusRestores, 2);
    host->present(Content::clock, bar(1), false);
    env.scheduler().advance(1);
    EXPECT_EQ(stash.focusRestores, 2);
}

TEST_F(DetailPanelHostTest, TheKeyboardTargetFlagFollowsAKeyPanelShowingAContent) {
    EXPECT_FALSE(targetFlagFromAnotherThread());
    host->present(Content::clock, bar(1), false);
    // The window system reports the activation through the toolkit's own events.
    QApplication::processEvents();
    env.scheduler().advance(0.2);
    ASSERT_TRUE(host->panel()->isKey());
    EXPECT_TRUE(targetFlagFromAnotherThread());
    host->dismiss(false);
    EXPECT_FALSE(targetFlagFromAnotherThread());
}

TEST_F(DetailPanelHostTest, OutsideClicksAndDeactivationCloseUnlessLockedOrPinned) {
    host->present(Content::clock, bar(1), false);
    auto clock = bar(1).timeDisplayView().geometry().center();
    platform::ScreenPoint onClock{double(clock.x()), 42.0 - clock.y()};
    // The clock's own toggle decides about a click on it.
    host->handleMouseEvent(leftDown, false, onClock);
    EXPECT_TRUE(host->isPanelVisible());
    host->handleMouseEvent(leftUp, false, {100, 500});
    EXPECT_TRUE(host->isPanelVisible());
    host->handleMouseEvent(leftDown, false, {100, 500});
    EXPECT_FALSE(host->isPanelVisible());

    host->present(Content::clock, bar(1), false);
    host->toggleLock();
    host->handleMouseEvent(leftDown, false, {100, 500});
    env.notifications().post(platform::ApplicationNotifications::didResignActive);
    EXPECT_TRUE(host->isPanelVisible());
    host->toggleLock();
    env.notifications().post(platform::ApplicationNotifications::didResignActive);
    EXPECT_FALSE(host->isPanelVisible());
    EXPECT_FALSE(host->hasDismissMonitors());

    host->present(Content::clock, bar(1), true);
    host->handleMouseEvent(leftDown, false, {100, 500});
    env.notifications().post(platform::ApplicationNotifications::didResignActive);
    EXPECT_TRUE(host->isPanelVisible());
    host->dismiss(false);
    EXPECT_FALSE(host->isPinnedForAutomationPresentation());
}

// A drag that ends over the Stash ends the outside press it began with: the drag swallowed that
// press's release, and a later press in the panel released outside must not close it.
TEST_F(DetailPanelHostTest, AStashDragEndingOverThePanelEndsAPendingOutsidePress) {
    auto monitors = std::make_shared<platform::SimulatedEventMonitors>();
    platform::ScopedServiceOverride<platform::EventMonitors> installedMonitors{monitors};
    host->present(Content::stash, bar(1), false);
    const platform::ScreenPoint inside = platform::QtDisplays::screenRect(panelGeometry()).center();
    const platform::ScreenPoint outside{100, 500};
    const auto& state = host->outsideClickState();

    host->handleMouseEvent(leftDown, false, outside);
    host->setStashDragTargeted(true);
    EXPECT_TRUE(state.isStashDragTargeted);
    monitors->setMouseLocation(outside);
    host->setStashDragTargeted(false);
    EXPECT_TRUE(state.pendingStashOutsideMouseDismiss) << "ended outside the panel";
    host->setStashDragTargeted(true);
    monitors->setMouseLocation(inside);
    host->setStashDragTargeted(false);
    EXPECT_FALSE(state.pendingStashOutsideMouseDismiss);
    host->handleMouseEvent(leftDown, true, inside);
    host->handleMouseEvent(leftUp, false, outside);
    EXPECT_TRUE(host->isPanelVisible());

    host->present(Content::clock, bar(1), false);
    host->setStashDragTargeted(true);
    EXPECT_FALSE(state.isStashDragTargeted) << "only the Stash's drag target counts";
}

TEST_F(DetailPanelHostTest, EscapeClosesAndGivesTheKeyboardBackToTheOriginWindow) {
    sim->launchApplication(platform::ApplicationSetup{
        .processIdentifier = 501,
        .localizedName = "Editor",
        .windows = {{.number = 21, .title = "Notes"}, {.number = 22, .title = "Old"}}});
    sim->activateApplication(501);
    auto editor = tarvello::testing::makeApplication(501);
    for (std::uint32_t id : {21u, 22u}) {
        auto window = Window::make(editor, id, sim->applicationElement(501), "w");
        tarvello::testing::insertWindow(*editor, window);
    }
    model.windows().focusedWindowID = 21;

    host->present(Content::clock, bar(1), false);
    EXPECT_EQ(host->originWindowID(), 21u);
    platform::SyntheticInput input(*host->panel());
    input.key(Qt::Key_Escape);
    EXPECT_FALSE(host->isPanelVisible());
    EXPECT_TRUE(focused.empty());
    env.scheduler().runUntilIdle();
    EXPECT_EQ(focused, (std::vector<std::uint32_t>{21}));

    // A minimised origin comes back through the window server.
    model.windows().focusedWindowID = 22;
    Windows::lookupWindow(22)->isMinimized = true;
    host->present(Content::clock, bar(1), false);
    host->dismiss(true);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(activatedThroughServer, (std::vector<std::uint32_t>{22}));
    EXPECT_EQ(focused.size(), 1u);
}

// With accessibility on, the toolkit's bridge holds each key press the display server sends a
// window back for a round trip on the accessibility bus, and hands it over later, after the
// pointer events that followed it.
TEST_F(DetailPanelHostTest, AnEscapeHeldBackPastAClickActsBeforeTheClick) {
    platform::SyntheticInput input(bar(1).window());
    auto clickOn = [&](QWidget& item) { input.click(QRectF(item.geometry()).center()); };
    QWidget& clock = bar(1).timeDisplayView();
    QWidget& performance = bar(1).performanceDisplayView();
    for (auto [next, content] :
         {std::pair{&performance, Content::performance}, std::pair{&clock, Content::clock}}) {
        SCOPED_TRACE(next->objectName().toStdString());
        clickOn(clock);
        ASSERT_EQ(host->presentedContent(), Content::clock);
        {
            HeldBackKeyPresses bridge;
            QTest::keyPress(host->panel()->windowHandle(), Qt::Key_Escape);
            EXPECT_FALSE(host->isPanelVisible());
            clickOn(*next);
            bridge.handOver();
        }
        EXPECT_TRUE(host->isPanelVisible()) << "the late press closed what the click opened";
        EXPECT_EQ(host->presentedContent(), content);
        host->dismiss(false);
    }
    // Handed over at once, or sent without a check before it, a press closes once.
    clickOn(clock);
    QTest::keyPress(host->panel()->windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(host->isPanelVisible());
    clickOn(clock);
    platform::SyntheticInput(*host->panel()).key(Qt::Key_Escape);
    EXPECT_FALSE(host->isPanelVisible());
}

// A busy main thread takes Escape and the click after it in one turn, before the keyboard goes
// back to the window the closed panel came from: given back then, it would take the keyboard
// from the panel the click opened, and that panel would close as the program resigns active.
TEST_F(DetailPanelHostTest, APanelOpenedRightAfterEscapeKeepsTheKeyboard) {
    sim->launchApplication(platform::ApplicationSetup{
        .processIdentifier = 501, .localizedName = "Editor", .windows = {{.number = 21}}});
    sim->activateApplication(501);
    auto editor = tarvello::testing::makeApplication(501);
    tarvello::testing::insertWindow(*editor,
                                    Window::make(editor, 21, sim->applicationElement(501), "w"));
    model.windows().focusedWindowID = 21;
    platform::SyntheticInput input(bar(1).window());
    auto clickOn = [&](QWidget& item) { input.click(QRectF(item.geometry()).center()); };

    clickOn(bar(1).timeDisplayView());
    ASSERT_EQ(host->originWindowID(), 21u);
    platform::SyntheticInput(*host->panel()).key(Qt::Key_Escape);
    ASSERT_FALSE(host->isPanelVisible());
    clickOn(bar(1).performanceDisplayView());
    env.scheduler().runUntilIdle();
    EXPECT_TRUE(focused.empty()) << "the keyboard went back past the click";
    EXPECT_TRUE(activatedThroughServer.empty());
    EXPECT_EQ(host->presentedContent(), Content::performance);

    // With no panel opened in between, the keyboard still goes back.
    platform::SyntheticInput(*host->panel()).key(Qt::Key_Escape);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(focused, (std::vector<std::uint32_t>{21}));
}

TEST_F(DetailPanelHostTest, WithThisProgramInFrontItsKeyWindowIsTheOrigin) {
    auto registry = std::make_shared<platform::OwnWindowRegistry>();
    platform::ScopedServiceOverride<platform::OwnWindowRegistry> installedRegistry{registry};
    sim->launchApplication(
        platform::ApplicationSetup{.processIdentifier = ::getpid(), .localizedName = "Tarvello"});
    sim->activateApplication(::getpid());
    registry->setWindow({.handle = 7, .windowNumber = 64, .isVisible = true});
    registry->setKeyWindow(7);
    host->present(Content::clock, bar(1), false);
    EXPECT_EQ(host->originWindowID(), 64u);
    host->dismiss(false);

    registry->setWindow(
        {.handle = 7, .windowNumber = 64, .isVisible = true, .isMiniaturized = true});
    host->present(Content::clock, bar(1), false);
    EXPECT_EQ(host->originWindowID(), std::nullopt);
}

TEST_F(DetailPanelHostTest, RebuildFindAndCloseWithTheBar) {
    auto fresh = std::make_shared<TarvelloDetailPanelController>(services());
    fresh->rebuildPanel(Content::clock, 1);
    EXPECT_FALSE(fresh->hasInstantiatedPanel());

    host->present(Content::performance, bar(2), false);
    auto* before = host->panel();
    host->rebuildPanel(Content::clock, 2);
    EXPECT_EQ(host->panel(), before);
    EXPECT_EQ(host->presentedContent(), Content::performance);
    host->rebuildPanel(Content::performance, 2);
    EXPECT_TRUE(host->isPanelVisible());
    EXPECT_EQ(host->presentedContent(), Content::performance);
    EXPECT_EQ(host->sourceBar().get(), &bar(2));

    // No bar on display 9: another visible one.
    EXPECT_NE(host->findSourceBar(9), nullptr);
    EXPECT_EQ(host->findSourceBar(2).get(), &bar(2));

    // The bar goes with its display: its panel goes too.
    sim->removeDisplay(2);
    env.scheduler().advance(10);
    EXPECT_FALSE(host->isPanelVisible());
}

TEST_F(DetailPanelHostTest, WithTheCreateSheetShownEscapeClosesOnlyTheSheet) {
    env.process().setArguments({"tarvello", "--tarvello-demo-mode"});
    host->present(Content::clock, bar(1), false);
    env.scheduler().runUntilIdle();
    auto* view = host->clockContent().controller().detailView();
    ASSERT_NE(view, nullptr);
    platform::SyntheticInput input(*host->panel());
    input.key(Qt::Key_N, Qt::ControlModifier, "n");
    env.scheduler().runUntilIdle();
    auto& presenter = view->createItemOverlayPresenter();
    ASSERT_TRUE(presenter.isShown()) << "Control-N opens the sheet";
    input.type("Standup");
    EXPECT_EQ(presenter.overlayView()->formView().titleField().text().toStdString(), "Standup");
    auto selected = view->selectedDate();
    input.key(Qt::Key_T, Qt::ControlModifier, "t");
    input.key(Qt::Key_Right);
    EXPECT_EQ(view->selectedDate(), selected) << "the view takes no keys under the sheet";

    input.key(Qt::Key_Escape);
    EXPECT_FALSE(presenter.isShown());
    EXPECT_TRUE(host->isPanelVisible());
    input.key(Qt::Key_Escape);
    EXPECT_FALSE(host->isPanelVisible());
}

// The program's hand-offs: the panel closes first, each script goes to the installed runner,
// a failed one is logged, and when none shows the item the application itself opens.
TEST_F(DetailPanelHostTest, AClockHandOffClosesThePanelAndFallsBackToTheApplication) {
    auto runner = std::make_shared<platform::SimulatedScriptRunner>();
    runner->queueAnswers({std::string("Not authorized to send scripts."), false});
    platform::ScopedScriptRunner installedRunner(runner);
    auto handlers = std::make_shared<platform::SimulatedApplicationHandlers>();
    platform::ScopedServiceOverride<platform::ApplicationHandlers> installedHandlers(handlers);
    ClockDetailPanelController::presentPanel(1);
    ASSERT_TRUE(host->isPanelVisible());

    auto day = platform::Date::fromUnixTime(1776764460); // 21 Apr 2026 09:41 UTC
    makeProgramClockDetailHandOffs([this] {
        ++beeps;
    }).openLaunchTarget({ClockDetailLaunchTarget::CalendarEvent{{"a\"b"}, day}});
    EXPECT_FALSE(host->isPanelVisible());
    auto scripts = runner->sentScripts();
    ASSERT_EQ(scripts.size(), 2u) << "the event, then its day";
    EXPECT_NE(scripts[0].find("whose uid is \"a\\\"b\")"), std::string::npos) << scripts[0];
    EXPECT_NE(scripts[1].find("view calendar at targetDate"), std::string::npos);
    EXPECT_TRUE(env.log().contains("[ClockDetail] AppleScript error: Not authorized"));
    EXPECT_EQ(sim->openApplicationRequests(),
              std::vector<std::string>{"/System/Applications/Calendar.app"});
    env.scheduler().runUntilIdle();
    EXPECT_TRUE(handlers->openedURLs().empty()) << "opened: no fallback";
    EXPECT_EQ(beeps, 0);
}

// Opening the application waits for the workspace's answer, which may come late and on any
// thread; only a failed open falls back, on the main queue: a running copy is brought forward,
// else the location is opened as a link.
TEST_F(DetailPanelHostTest, OpeningTheCalendarApplicationWaitsForTheWorkspacesAnswer) {
    auto handlers = std::make_shared<platform::SimulatedApplicationHandlers>();
    platform::ScopedServiceOverride<platform::ApplicationHandlers> installedHandlers(handlers);
    sim->launchApplication(platform::ApplicationSetup{
        .processIdentifier = 610, .bundleIdentifier = "com.apple.iCal", .localizedName = "Cal"});
    auto& simulatedWorkspace = dynamic_cast<platform::SimulatedWorkspace&>(sim->workspace());
    struct Case {
        const char* name;
        platform::SimulatedOpenApplicationAnswer answer;
        bool calendarRuns;
        std::size_t activations;
        std::size_t openedLinks;
    };
    const Case cases[] = {
        {"opened late, on a background queue", {std::nullopt, 0.5, false}, true, 0, 0},
        {"failed on the main queue, a copy runs", {"gone", 0.5, true}, true, 1, 0},
        {"failed on a background queue, none runs", {"gone", 0.5, false}, false, 0, 1},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        if (!each.calendarRuns) {
            sim->quitApplication(610);
        }
        auto activationsBefore = simulatedWorkspace.activationRequests().size();
        auto openedBefore = handlers->openedURLs().size();
        sim->setOpenApplicationAnswer(each.answer);
        auto day = platform::Date::fromUnixTime(1776764460);
        makeProgramClockDetailHandOffs([this] {
            ++beeps;
        }).openLaunchTargetApplication({ClockDetailLaunchTarget::CalendarDate{day}});
        env.scheduler().advance(0.4);
        EXPECT_EQ(simulatedWorkspace.activationRequests().size(), activationsBefore);
        env.scheduler().advance(0.2);
        env.scheduler().runUntilIdle();
        EXPECT_EQ(simulatedWorkspace.activationRequests().size() - activationsBefore,
                  each.activations);
        ASSERT_EQ(handlers->openedURLs().size() - openedBefore, each.openedLinks);
        if (each.openedLinks) {
            EXPECT_EQ(handlers->openedURLs().back(), "file:///System/Applications/Calendar.app/");
        }
    }
    EXPECT_EQ(sim->openApplicationRequests().size(), 3u);
    EXPECT_EQ(beeps, 0);
}

TEST_F(DetailPanelHostTest, TheClockPanelPresentsOnADisplaysBarAndNeverCloses) {
    auto presented = [&] { return ClockDetailPanelController::presentedDisplayID(); };
    EXPECT_EQ(presented(), std::nullopt) << "no panel yet";

    ClockDetailPanelController::presentPanel(2);
    EXPECT_EQ(host->presentedContent(), Content::clock);
    EXPECT_EQ(presented(), 2u);
    ClockDetailPanelController::presentPanel(2);
    EXPECT_TRUE(host->isPanelVisible()) << "a second call presents again";
    EXPECT_EQ(presented(), 2u);

    ClockDetailPanelController::presentPanel(std::nullopt);
    EXPECT_EQ(presented(), 1u) << "the main screen's bar";
    bar(1).window().hide();
    ClockDetailPanelController::presentPanel(std::nullopt);
    EXPECT_EQ(presented(), 2u) << "the main screen's bar is hidden";
    bar(1).window().show();

    host->present(Content::performance, bar(1), false);
    EXPECT_EQ(presented(), std::nullopt);
    host->present(Content::stash, bar(1), false);
    EXPECT_EQ(presented(), std::nullopt);
    host->dismiss(false);

    platform::UserDefaults::standard().set(TarvelloSettingsKeys::clockEnabled, false);
    ClockDetailPanelController::presentPanel(1);
    EXPECT_FALSE(host->isPanelVisible()) << "the clock is switched off";
}

TEST_F(DetailPanelHostTest, AStashActionClosesOnlyItsOwnBarsUnlockedStash) {
    host->present(Content::stash, bar(1), false);
    bar(2).stashView().dismissStashDetailIfShown();
    EXPECT_TRUE(host->isPanelVisible()) << "another bar's action";
    host->toggleLock();
    bar(1).stashView().dismissStashDetailIfShown();
    EXPECT_TRUE(host->isPanelVisible()) << "locked open";
    host->toggleLock();
    host->present(Content::clock, bar(1), false);
    bar(1).stashView().dismissStashDetailIfShown();
    EXPECT_TRUE(host->isPanelVisible()) << "the clock shows";
    host->present(Content::stash, bar(1), false);
    bar(1).stashView().dismissStashDetailIfShown();
    EXPECT_FALSE(host->isPanelVisible());
}

// Every view of the bars and their detail panels names keys as this desktop does: no tool tip,
// label, button or accessible text holds the other desktop's key symbols.
TEST_F(DetailPanelHostTest, NoViewNamesAKeyWithTheOtherDesktopsSymbols) {
    auto& performance = host->performanceContent().controller().detailView();
    host->present(Content::performance, bar(1), false);
    for (auto tab : performance.availableTabs()) {
        performance.selectTab(tab);
        EXPECT_THAT(tarvello::testing::otherDesktopKeyTextsOfAllWidgets(), ::testing::IsEmpty());
    }
    host->toggleLock();
    host->present(Content::clock, bar(1), false);
    EXPECT_THAT(tarvello::testing::otherDesktopKeyTextsOfAllWidgets(), ::testing::IsEmpty());
    host->toggleLock();
    auto& stash = host->stashContent().controller().detailView();
    host->present(Content::stash, bar(1), false);
    for (auto tab : {StashDetailTab::stash, StashDetailTab::clipboard, StashDetailTab::notes}) {
        stash.selectTab(tab);
        EXPECT_THAT(tarvello::testing::otherDesktopKeyTextsOfAllWidgets(), ::testing::IsEmpty());
    }
}

// The log says why once: where beeps are silent the click would leave no trace.
TEST_F(DetailPanelHostTest, NoActivityMonitorBeepsOnceAndSaysWhyOnce) {
    host->openActivityMonitor();
    EXPECT_EQ(beeps, 1);
    host->openActivityMonitor();
    EXPECT_EQ(beeps, 2);
    auto lines = env.log().lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "[DetailPanel] no system monitor is installed: the performance "
                         "monitor's click opens none"),
              1);
}

// Opened through the workspace, which knows where the desktop keeps it; a failed opening beeps.
TEST_F(DetailPanelHostTest, ActivityMonitorOpensWhereTheWorkspaceFindsIt) {
    const std::string path = "/Applications/Utilities/Activity Monitor.app";
    sim->setInstalledApplication("com.apple.ActivityMonitor", path);
    host->openActivityMonitor();
    env.scheduler().runUntilIdle();
    EXPECT_EQ(sim->openApplicationRequests(), std::vector<std::string>{path});
    EXPECT_EQ(beeps, 0);

    sim->setOpenApplicationAnswer({.error = "The application is damaged."}, path);
    host->openActivityMonitor();
    env.scheduler().runUntilIdle();
    EXPECT_EQ(sim->openApplicationRequests().size(), 2u);
    EXPECT_EQ(beeps, 1);
}

TEST_F(DetailPanelHostTest, RendersThePanelOverTheDemoBar) {
    using Style = TarvelloSettings::InterfaceStyle;
    for (auto [style, name] : {std::pair{Style::light, "light"}, std::pair{Style::dark, "dark"}}) {
        useStyle(style);
        host->present(Content::performance, bar(1), false);
        EXPECT_EQ(host->panel()->size(), QSize(448, 574));
        for (bool locked : {false, true}) {
            if (host->isLocked() != locked) {
                host->toggleLock();
            }
            auto panel = platform::renderWidget(*host->panel(), 2);
            auto strip = platform::renderWidget(bar(1).window(), 2);
            panel.setDevicePixelRatio(1);
            strip.setDevicePixelRatio(1);
            auto frame = host->panel()->geometry();
            int width = 520;
            QImage image(width * 2, (frame.height() + 8 + 42) * 2, QImage::Format_ARGB32);
            image.fill(Qt::gray);
            QPainter painter(&image);
            painter.drawImage(QPointF((width - 4 - frame.width()) * 2, 0), panel);
            painter.drawImage(QPointF(0, (frame.height() + 8) * 2), strip,
                              QRectF(strip.width() - width * 2 - 4 * 2, 0, width * 2, 84));
            painter.end();
            auto file = outputFile(std::string("detail-panel-") + (locked ? "locked-" : "") + name +
                                   ".png");
            std::filesystem::create_directories(file.parent_path());
            EXPECT_TRUE(image.save(QString::fromStdString(file.string())));
        }
        host->dismiss(false);
    }
}

} // namespace
