#include "platform/ui/PopupPrepainting.h"
#include "platform/ui/OffscreenApplication.h"
#include "support/TestDesktop.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QImage>
#include <QMenu>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <filesystem>

using namespace tarvello;
using namespace tarvello::platform;

namespace {

// The test desktop's screen as the X server has it now.
QImage screenNow(const tarvello::testing::TestDesktop& desktop) {
    auto* connection = xcb_connect(desktop.display().c_str(), nullptr);
    QImage image;
    auto* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    auto* reply =
        xcb_get_image_reply(connection,
                            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0,
                                          screen->width_in_pixels, screen->height_in_pixels, ~0u),
                            nullptr);
    if (reply) {
        image = QImage(xcb_get_image_data(reply), screen->width_in_pixels, screen->height_in_pixels,
                       QImage::Format_RGB32)
                    .copy();
        std::free(reply);
    }
    xcb_disconnect(connection);
    return image;
}

// A menu on a real X server, its process's main thread busy from the moment it maps: the server
// shows it painted all the same, not the pixels the screen held there.
TEST(PopupPrepaintingTest, AMenuMapsPaintedWhileItsProgramIsBusy) {
    // One application a process: ctest runs this suite in a process of its own.
    if (QCoreApplication::instance() && QGuiApplication::platformName() != "xcb") {
        GTEST_SKIP() << "the toolkit already draws offscreen in this process";
    }
    auto* desktop = tarvello::testing::TestDesktop::shared();
    ASSERT_TRUE(desktop);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("DISPLAY", desktop->display().c_str(), 1);
    auto& application = ensureApplication();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    installPopupPrepainting(application);

    QMenu menu;
    for (const char* title : {"Show Calendars", "Work", "Birthdays", "Hide All"}) {
        menu.addAction(title);
    }
    const auto before = screenNow(*desktop);
    menu.popup(QPoint(200, 150));
    // No event is handled from here on, as in a busy main thread: the toolkit paints nothing.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    std::free(xcb_get_input_focus_reply(x11->connection(), xcb_get_input_focus(x11->connection()),
                                        nullptr));
    const auto shown = screenNow(*desktop);
    const QRect frame = menu.geometry();
    ASSERT_FALSE(frame.isEmpty());
    const auto rendering = menu.grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::filesystem::create_directories(tarvello::testing::buildDirectory() +
                                        "/test-output/platform/ui");
    shown.copy(frame).save(QString::fromStdString(tarvello::testing::buildDirectory() +
                                                  "/test-output/platform/ui/popup-prepainted.png"));
    int same = 0;
    int stale = 0;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const auto pixel = shown.pixel(frame.x() + x, frame.y() + y);
            same += pixel == rendering.pixel(x, y) ? 1 : 0;
            stale += pixel == before.pixel(frame.x() + x, frame.y() + y) ? 1 : 0;
        }
    }
    const int area = frame.width() * frame.height();
    EXPECT_GT(same, area * 9 / 10) << "the menu as rendered";
    EXPECT_LT(stale, area / 10) << "the pixels the screen held there";
    menu.hide();
}

} // namespace
