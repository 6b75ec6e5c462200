#include "docklauncher/DockLauncherDockDynamics.h"
#include "foundation/DockPreferences.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace tarvello {
namespace {

TEST(DockLauncherDockDynamics, MagnificationIsOnOnlyForANonZeroNumber) {
    struct Case {
        const char* name;
        std::optional<platform::PropertyValue> value;
        bool enabled;
    };
    const std::vector<Case> cases = {
        {"absent", std::nullopt, false},
        {"true", platform::PropertyValue(true), true},
        {"false", platform::PropertyValue(false), false},
        {"1", platform::PropertyValue(1), true},
        {"0", platform::PropertyValue(0), false},
        {"0.5", platform::PropertyValue(0.5), true},
        {"not a number", platform::PropertyValue(std::numeric_limits<double>::quiet_NaN()), false},
        {"a string", platform::PropertyValue("1"), false},
    };
    testing::TestEnvironment env;
    auto sim = platform::SimulatedDesktop::make();
    platform::ScopedDesktop installed{sim};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim->setSystemPreferenceValue(initDockPreferencesDomain(), initDockMagnificationKey(),
                                      c.value);
        EXPECT_EQ(isDockMagnificationEnabled(), c.enabled);
    }
    sim->dock().setAutoHideEnabled(true);
    EXPECT_TRUE(isDockAutoHideEnabled());
}

} // namespace
} // namespace tarvello
