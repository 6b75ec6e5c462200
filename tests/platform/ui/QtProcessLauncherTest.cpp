#include "platform/ui/QtProcessLauncher.h"
#include "support/RealWaits.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tarvello::platform;

namespace {

// Real processes: the arguments arrive as given, and a program that cannot run is a failure.
TEST(QtProcessLauncherTest, StartsAProgramWithItsArgumentsAndReportsOneThatCannotRun) {
    tarvello::testing::TemporaryFolder folder;
    auto marker = std::filesystem::path(folder.path()) / "a file with spaces";
    QtProcessLauncher launcher;
    auto started = launcher.launchDetached("/usr/bin/touch", {marker.string()});
    EXPECT_TRUE(started.launched) << started.errorDescription;
    tarvello::testing::eventually([&] { return std::filesystem::exists(marker); },
                                  "the started program's file");

    auto missing = launcher.launchDetached(folder.path() + "/no-such-program", {});
    EXPECT_FALSE(missing.launched);
    EXPECT_FALSE(missing.errorDescription.empty());
}

} // namespace
