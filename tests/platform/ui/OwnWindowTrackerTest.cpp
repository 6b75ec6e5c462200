#include "platform/ui/OwnWindowTracker.h"
#include "platform/core/NotificationCenter.h"
#include "platform/desktop/AXNames.h"
#include "platform/desktop/ApplicationNotifications.h"
#include "platform/desktop/OwnWindowRegistry.h"
#include "platform/sim/SimulatedDesktop.h"
#include "platform/sim/SimulatedOwnWindowMirror.h"
#include "platform/ui/OffscreenApplication.h"
#include "platform/ui/QtDisplays.h"
#include "support/TestEnvironment.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <memory>

using namespace tarvello::platform;
using tarvello::testing::TestEnvironment;

namespace {

class OwnWindowTrackerTest : public ::testing::Test {
protected:
    QApplication& application = ensureApplication();
    std::shared_ptr<OwnWindowRegistry> registry = std::make_shared<OwnWindowRegistry>();
    ScopedServiceOverride<OwnWindowRegistry> installedRegistry{registry};
    OwnWindowTracker tracker;

    static std::uint64_t handleOf(const QWidget& widget) {
        return reinterpret_cast<std::uintptr_t>(&widget);
    }
};

TEST_F(OwnWindowTrackerTest, AWindowIsKnownFromItsFirstShowingUntilItIsDestroyed) {
    auto window = std::make_unique<QWidget>();
    window->setObjectName("TarvelloSettingsWindow");
    EXPECT_TRUE(registry->windows().empty()); // never shown yet

    window->show();
    auto shown = registry->window(handleOf(*window));
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->isVisible);
    EXPECT_EQ(shown->identifier, "TarvelloSettingsWindow");
    EXPECT_GT(shown->windowNumber, 0);

    window->showMinimized();
    EXPECT_TRUE(registry->window(handleOf(*window))->isMiniaturized);
    window->hide();
    auto hidden = registry->window(handleOf(*window));
    ASSERT_TRUE(hidden);
    EXPECT_FALSE(hidden->isVisible);
    EXPECT_EQ(hidden->windowNumber, shown->windowNumber);

    auto handle = handleOf(*window);
    window.reset();
    EXPECT_FALSE(registry->window(handle));
}

TEST_F(OwnWindowTrackerTest, AWindowModalDialogIsASheetOfItsWindow) {
    QWidget window;
    window.show();
    auto* sheet = new QDialog(&window);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->show();
    auto entry = registry->window(handleOf(*sheet));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->sheetParent, handleOf(window));

    QDialog free;
    free.show();
    EXPECT_EQ(registry->window(handleOf(free))->sheetParent, std::nullopt);
}

TEST_F(OwnWindowTrackerTest, TheActiveWindowIsTheKeyWindow) {
    QWidget window;
    window.show();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    tracker.refresh(&window);
    ASSERT_TRUE(registry->keyWindow());
    EXPECT_EQ(registry->keyWindow()->handle, handleOf(window));
    EXPECT_TRUE(registry->window(handleOf(window))->isKeyWindow);
}

// The offscreen platform activates every window it shows; a bar that never takes the keyboard
// must not make the program the active application for it, while a panel that does, does.
TEST_F(OwnWindowTrackerTest, OnlyAWindowThatTakesTheKeyboardMakesTheProgramActive) {
    QWidget bar(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    bar.setAttribute(Qt::WA_ShowWithoutActivating);
    auto* search = new QLineEdit(&bar);
    search->hide(); // until a search begins
    QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    const auto showAgain = [](QWidget& window) {
        window.hide();
        window.show();
        QApplication::processEvents();
    };

    showAgain(bar);
    ASSERT_EQ(QGuiApplication::focusWindow(), bar.windowHandle()) << "the platform activated it";
    EXPECT_FALSE(registry->isActive());
    showAgain(panel);
    ASSERT_EQ(QGuiApplication::focusWindow(), panel.windowHandle());
    EXPECT_TRUE(registry->isActive());
    panel.hide();
    showAgain(bar);
    EXPECT_FALSE(registry->isActive());

    // The bar's own search takes the keyboard while it shows.
    bar.windowHandle()->setFlag(Qt::WindowDoesNotAcceptFocus, false);
    bar.activateWindow();
    search->show();
    search->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(registry->isActive());
}

// A window system may tell of the lost focus a while after the window went (the X11 one waits
// for a focus change within the program first): a panel shown again meanwhile would take that
// late word for its own loss. The program is inactive from the hiding on.
TEST_F(OwnWindowTrackerTest, HidingTheFocusedWindowEndsTheProgramsActivationAtOnce) {
    QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    panel.show();
    QApplication::processEvents();
    ASSERT_TRUE(registry->isActive());
    panel.hide();
    EXPECT_FALSE(registry->isActive());
    QApplication::processEvents();
    panel.show();
    QApplication::processEvents();
    EXPECT_TRUE(registry->isActive());
}

// Shown again before the late word of its lost focus, a window waits for the window system's
// focus: that late word must not read as the loss of the new showing's focus.
TEST_F(OwnWindowTrackerTest, AWindowShownAgainBeforeTheWordOfItsLostFocusWaitsForTheFocusAnew) {
    tracker.followLateFocusReports();
    QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    panel.show();
    QApplication::processEvents();
    ASSERT_TRUE(registry->isActive());
    panel.hide();
    panel.show();
    QApplication::processEvents();
    EXPECT_FALSE(registry->isActive());

    xcb_focus_in_event_t focusIn{};
    focusIn.response_type = XCB_FOCUS_IN;
    focusIn.detail = XCB_NOTIFY_DETAIL_NONLINEAR;
    focusIn.mode = XCB_NOTIFY_MODE_NORMAL;
    focusIn.event = static_cast<xcb_window_t>(panel.windowHandle()->winId());
    qintptr result = 0;
    QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t", &focusIn,
                                                            &result);
    QApplication::processEvents();
    EXPECT_TRUE(registry->isActive());
}

// A panel's menu takes the focus while it shows and hands it back to the panel when it closes:
// the program stays active throughout, or a panel that closes when the program resigns would
// close under its own menu.
TEST_F(OwnWindowTrackerTest, AMenuClosingHandsTheFocusBackWithoutEndingTheActivation) {
    tracker.followLateFocusReports();
    QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    panel.show();
    QApplication::processEvents();
    ASSERT_TRUE(registry->isActive());
    int resigned = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(
        ApplicationNotifications::didResignActive, [&](const Notification&) { ++resigned; });

    QMenu menu(&panel);
    menu.addAction("New Event");
    menu.popup(panel.geometry().center());
    QApplication::processEvents();
    ASSERT_EQ(QGuiApplication::focusWindow(), menu.windowHandle());
    menu.hide();
    QApplication::processEvents();
    EXPECT_EQ(resigned, 0);
    EXPECT_TRUE(registry->isActive());

    // Closed by hiding the panel too, the program is no longer active.
    menu.popup(panel.geometry().center());
    QApplication::processEvents();
    menu.hide();
    panel.hide();
    QApplication::processEvents();
    EXPECT_FALSE(registry->isActive());
}

// A preview the panel opened belongs to the panel: when it closes, the window manager gives the
// panel the focus again and the program never stopped being active.
TEST_F(OwnWindowTrackerTest, APanelsOwnWindowClosingHandsTheFocusBackToThePanel) {
    QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    panel.show();
    QWidget preview(nullptr, Qt::Tool);
    preview.winId();
    preview.windowHandle()->setTransientParent(panel.windowHandle());
    preview.show();
    QApplication::processEvents();
    ASSERT_EQ(QGuiApplication::focusWindow(), preview.windowHandle());
    int resigned = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(
        ApplicationNotifications::didResignActive, [&](const Notification&) { ++resigned; });

    preview.hide();
    QApplication::processEvents();
    EXPECT_EQ(resigned, 0);
    EXPECT_TRUE(registry->isActive());

    // A window of its own closing, with nothing of the program's to go back to, ends it.
    panel.hide();
    QApplication::processEvents();
    EXPECT_FALSE(registry->isActive());
}

// With the simulated desktop installed, the window server numbers the program's windows, so the
// window tracking finds the settings window there as it finds any other application's window.
TEST_F(OwnWindowTrackerTest, MirroredWindowsTakeTheirNumbersFromTheWindowServer) {
    TestEnvironment env;
    auto sim = SimulatedDesktop::make();
    ScopedDesktop installed(sim);
    sim->addDisplay(DisplaySetup{.id = 1, .bounds = {0, 0, 1440, 900}});
    ApplicationSetup simulated;
    simulated.windows = {WindowSetup{.number = 100}, WindowSetup{}};
    sim->launchApplication(simulated);
    ApplicationSetup self;
    self.processIdentifier = 4242;
    sim->launchApplication(self);
    tracker.mirrorInto(std::make_shared<SimulatedOwnWindowMirror>(sim, 4242));

    auto listed = [&](std::int64_t number) {
        auto entries = sim->windowServer().copyWindowList(
            WindowListQuery::singleWindow(static_cast<std::uint32_t>(number)));
        return entries && !entries->empty() ? std::optional(entries->front()) : std::nullopt;
    };
    auto window = std::make_unique<QWidget>();
    window->setObjectName("TarvelloSettingsWindow");
    window->setWindowTitle("Settings");
    window->setGeometry(200, 150, 640, 480);
    window->show();
    auto number = registry->window(handleOf(*window))->windowNumber;
    EXPECT_GT(number, 101); // none of the simulated windows' numbers
    auto entry = listed(number);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->ownerProcessIdentifier, PropertyValue(4242));
    EXPECT_EQ(entry->name, PropertyValue("Settings"));
    auto element = sim->windowElement(static_cast<std::uint32_t>(number));
    EXPECT_EQ(sim->accessibility().copyAttributeValue(element, AXAttribute::identifier).string(),
              "TarvelloSettingsWindow");

    window->setWindowTitle("Settings — Bar");
    window->move(300, 150);
    entry = listed(number);
    EXPECT_EQ(entry->name, PropertyValue("Settings — Bar"));
    EXPECT_EQ(rectFromBoundsDictionary(*entry->bounds)->x,
              QtDisplays::desktopRect(window->frameGeometry()).x);

    window->hide();
    EXPECT_FALSE(listed(number));
    window->show();
    EXPECT_EQ(registry->window(handleOf(*window))->windowNumber, number);
    EXPECT_TRUE(listed(number));
    window.reset();
    EXPECT_FALSE(listed(number));
}

} // namespace
