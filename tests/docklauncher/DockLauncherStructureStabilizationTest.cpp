#include "docklauncher/DockLauncherStructureStabilization.h"
#include "docklauncher/DockLauncherClickInterceptSnapshot.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvello {
namespace {

using Result = DockLauncherStructureStabilization::SampleResult;

TEST(DockLauncherStructureStabilization, SettlesOnTwoEqualReadsAndGivesUpAfterSeven) {
    struct Case {
        const char* name;
        std::vector<platform::DesktopRect> reads;
        std::vector<Result> results;
    };
    const platform::DesktopRect tile{100, 0, 64, 64};
    auto moved = [&](double by) { return platform::DesktopRect{tile.x + by, 0, 64, 64}; };
    const std::vector<Case> cases = {
        {"a static tile", {tile, tile}, {Result::sampling, Result::settled}},
        {"a tile that stops after one move",
         {tile, moved(4), moved(4)},
         {Result::sampling, Result::sampling, Result::settled}},
        {"a tile moving on every read",
         {tile, moved(1), moved(2), moved(3), moved(4), moved(5), moved(6)},
         {Result::sampling, Result::sampling, Result::sampling, Result::sampling, Result::sampling,
          Result::sampling, Result::exhausted}},
        {"equal only on the last read",
         {tile, moved(1), moved(2), moved(3), moved(4), moved(5), moved(5)},
         {Result::sampling, Result::sampling, Result::sampling, Result::sampling, Result::sampling,
          Result::sampling, Result::settled}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DockLauncherStructureStabilization stabilization;
        std::vector<Result> results;
        for (const auto& read : c.reads) {
            results.push_back(stabilization.sample(read));
        }
        EXPECT_EQ(results, c.results);
    }
}

TEST(DockLauncherStructureStabilization, TheProximityFrameGrowsTheTileBy96Points) {
    EXPECT_EQ(dockProximityFrame({100, 0, 64, 64}), (platform::DesktopRect{4, -96, 256, 256}));
}

} // namespace
} // namespace tarvello
