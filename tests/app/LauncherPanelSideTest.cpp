#include "app/LauncherPanelSide.h"
#include "bar/PanelButtons.h"
#include "platform/ui/OffscreenApplication.h"
#include "platform/ui/QtDisplays.h"
#include "support/TestEnvironment.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace tarvello;

namespace {

TEST(LauncherPanelSideTest, AVisibleBarLauncherButtonIsALauncherToggle) {
    platform::ensureApplication();
    tarvello::testing::TestEnvironment env;
    auto workspace = makeProgramLauncherPanelWorkspace();
    QWidget bar;
    bar.setGeometry(0, 858, 1000, 42);
    auto* button = new LauncherToggleButton(&bar);
    button->setGeometry(8, 10, 22, 22);
    EXPECT_TRUE(workspace->launcherButtonFrames().empty()) << "a hidden bar has none";
    bar.show();
    auto frames = workspace->launcherButtonFrames();
    ASSERT_EQ(frames.size(), 1u);
    const auto expected =
        platform::QtDisplays::screenRect(QRect(button->mapToGlobal(QPoint(0, 0)), button->size()));
    EXPECT_EQ(frames[0], expected);
    EXPECT_EQ(frames[0].width, 22);
    button->setEnabled(false);
    EXPECT_TRUE(workspace->launcherButtonFrames().empty()) << "a disabled button is none";
}

} // namespace
