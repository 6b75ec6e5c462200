#include "DockProgramRun.h"

namespace {

using namespace tarvello::testing;

// The scenario's Dock holds the Editor's tile and, beside it, the program's at (688, 830, 64,
// 64). Its timeline clicks the Editor's tile at 9 s, then the program's at 10 s and 22 s after
// the keyboard layers' tap starts: late enough for a loaded machine to have found the tile, and
// more than two of the program's 5 s pictures apart.
class DockClickTest : public DockProgramRun {
protected:
    DockClickTest() : DockProgramRun("docklauncher/dock-click.json") {}
};

TEST_F(DockClickTest, ClicksOnTheProgramsTileOpenAndCloseTheLauncherOthersPassThrough) {
    startProgram();
    ASSERT_TRUE(awaitOutput("[DockLauncher] published Dock snapshot 1")) << output.text();

    ASSERT_TRUE(awaitOutput("[DockLauncher] opened from Dock click")) << output.text();
    const auto opened =
        awaitPictureWhere(showsTheLauncherAboveTheTile, "[DockLauncher] closed from Dock click");
    keep(opened, "dock-click-open.png");
    EXPECT_TRUE(showsTheLauncherAboveTheTile(opened)) << colourCountAboveTheTile(opened);

    ASSERT_TRUE(awaitOutput("[DockLauncher] closed from Dock click")) << output.text();
    const auto closed = awaitPictureWhere(
        [](const QImage& screen) { return colourCountAboveTheTile(screen) <= 3; }, {});
    keep(closed, "dock-click-closed.png");
    EXPECT_LE(colourCountAboveTheTile(closed), 3u) << "the panel is gone";

    auto result = finish();
    output.update(result.standardOutput);
    // The click on the Editor's tile reached the Dock: it neither opened the Launcher nor made
    // the click on the program's tile a second one that closes it.
    EXPECT_EQ(output.count("[DockLauncher] opened from Dock click"), 1u) << result.standardOutput;
    EXPECT_EQ(output.count("[DockLauncher] closed from Dock click"), 1u);
    EXPECT_LT(result.standardOutput.find("[DockLauncher] published Dock snapshot 1"),
              result.standardOutput.find("[DockLauncher] opened from Dock click"));
    EXPECT_TRUE(result.stoppedWhenReady) << result.standardOutput << result.standardError;
    EXPECT_EQ(result.standardOutput.find("Cannot load the desktop scenario"), std::string::npos);
}

} // namespace
