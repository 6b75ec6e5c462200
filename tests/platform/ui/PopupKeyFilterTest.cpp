#include "platform/ui/PopupKeyFilter.h"

#include "platform/ui/OffscreenApplication.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

using namespace tarvello::platform;

namespace {

// A key posted to a window, as the accessibility bridge hands it on once listeners saw it.
void postKey(QWindow* window, Qt::Key key) {
    for (auto type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QCoreApplication::postEvent(window, new QKeyEvent(type, key, Qt::NoModifier));
    }
    QCoreApplication::sendPostedEvents();
}

// A panel closed by an Escape whose key event comes late, after the next menu opened: the menu
// stays open, and still takes the keys sent to its own window or to a window that shows.
TEST(PopupKeyFilterTest, AMenuTakesNoLateKeyOfAHiddenWindow) {
    auto& application = ensureApplication();
    installPopupKeyFilter(application);
    installPopupKeyFilter(application);
    QWidget panel;
    panel.setGeometry(0, 0, 200, 100);
    panel.show();
    QWidget bar;
    bar.setGeometry(0, 300, 400, 30);
    bar.show();
    QPointer<QWindow> panelWindow = panel.windowHandle();
    ASSERT_TRUE(panelWindow);
    panel.hide();

    auto* menu = new QMenu;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QMenu> open = menu;
    menu->addAction("Hide");
    menu->addAction("Settings");
    menu->popup(QPoint(20, 250));
    ASSERT_EQ(QApplication::activePopupWidget(), menu);

    postKey(panelWindow, Qt::Key_Escape);
    ASSERT_TRUE(open && open->isVisible()) << "a late Escape of the hidden panel closed the menu";

    // A shown window's key still goes to the open menu, as the toolkit hands every key to it.
    postKey(bar.windowHandle(), Qt::Key_Down);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->activeAction(), open->actions().front());

    postKey(open->windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(open && open->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Without a pop-up the hidden window's keys pass as before.
    int released = 0;
    struct Count final : QObject {
        int& count;
        explicit Count(int& counted) : count(counted) {}
        bool eventFilter(QObject*, QEvent* event) override {
            count += event->type() == QEvent::KeyRelease ? 1 : 0;
            return false;
        }
    } count(released);
    panel.installEventFilter(&count);
    postKey(panelWindow, Qt::Key_Escape);
    EXPECT_EQ(released, 1);
}

} // namespace
