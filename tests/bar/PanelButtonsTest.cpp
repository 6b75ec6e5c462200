#include "bar/PanelButtons.h"

#include "platform/ui/OffscreenApplication.h"
#include "platform/ui/QtEventMonitors.h"
#include "support/TestEnvironment.h"

#include <QCursor>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

using namespace tarvello;

namespace {

class LauncherToggleButtonTest : public ::testing::Test {
protected:
    LauncherToggleButtonTest() {
        bar.setGeometry(100, 100, 300, 50);
        button.setGeometry(10, 10, 30, 30);
        button.hide();
        bar.show();
        // The toolkit's own query would find the pointer away from the bar.
        QCursor::setPos(5, 5);
    }
    // The pointer moved over the bar to `place` (the bar's coordinates).
    void pointerOverBar(QPoint place) {
        QMouseEvent move(QEvent::MouseMove, QPointF(place), bar.mapToGlobal(QPointF(place)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(bar.windowHandle(), &move);
    }

    QApplication& application = platform::ensureApplication();
    tarvello::testing::TestEnvironment env;
    std::shared_ptr<platform::QtEventMonitors> monitors =
        std::make_shared<platform::QtEventMonitors>();
    platform::ScopedServiceOverride<platform::EventMonitors> installed{monitors};
    QWidget bar;
    LauncherToggleButton button{&bar};
};

// A button shown under the pointer resting on the bar is hovered, as the bar's events tell.
TEST_F(LauncherToggleButtonTest, AfterAShowTheHoverFollowsThePointerOverTheBar) {
    const struct {
        const char* name;
        QPoint pointer;
        bool hovered;
    } cases[] = {
        {"on the button", {20, 20}, true},
        {"elsewhere on the bar", {200, 20}, false},
    };
    for (const auto& each : cases) {
        button.hide();
        pointerOverBar(each.pointer);
        button.show();
        EXPECT_EQ(button.isHovered(), each.hovered) << each.name;
    }
}

TEST_F(LauncherToggleButtonTest, AMoveFromUnderThePointerEndsTheHover) {
    pointerOverBar({20, 20});
    button.show();
    ASSERT_TRUE(button.isHovered());
    button.move(200, 10);
    EXPECT_FALSE(button.isHovered());
    button.move(10, 10);
    EXPECT_TRUE(button.isHovered());
}

} // namespace
