#include "platform/sim/SimulatedDesktop.h"
#include "support/TestEnvironment.h"
#include "tracking/TrackingTestSupport.h"

#include <gtest/gtest.h>

using namespace tarvello;
using namespace tarvello::platform;
using tarvello::testing::makeApplication;
using tarvello::testing::ScopedTrackingModel;
using tarvello::testing::TestEnvironment;

namespace {

TEST(WindowsTest, RemovalClearsTheFocusOnlyForTheFocusedWindow) {
    TestEnvironment env;
    ScopedTrackingModel model;
    auto sim = SimulatedDesktop::make();
    ScopedDesktop installed(sim);
    auto owner = makeApplication(sim->launchApplication({}));
    Windows table;
    for (std::uint32_t id : {1, 2}) {
        table.storage[id] = Window::make(owner, id, {}, "window");
    }
    table.focusedWindowID = 1;
    table.remove(2);
    table.remove(7);
    EXPECT_EQ(table.focusedWindowID, 1u);
    EXPECT_EQ(table.storage.size(), 1u);
    table.remove(1);
    EXPECT_EQ(table.focusedWindowID, std::nullopt);
    EXPECT_TRUE(table.storage.empty());

    // A later window under the same number replaces the earlier one.
    Windows::shared().storage[3] = Window::make(owner, 3, {}, "first");
    Windows::shared().storage[3] = Window::make(owner, 3, {}, "second");
    EXPECT_EQ(Windows::lookupWindow(3)->title, "second");
    EXPECT_EQ(Windows::lookupWindow(4), nullptr);
}

} // namespace
