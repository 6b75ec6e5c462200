#include "docklauncher/DockLauncherOriginFocus.h"
#include "platform/core/ProcessInfo.h"
#include "platform/desktop/OwnWindowRegistry.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/TestEnvironment.h"
#include "tracking/Windows.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvello {
namespace {

TEST(DockLauncherOriginFocus, OnlyAVisibleKeyWindowOfTheActiveProgramIsItsOwnOrigin) {
    struct Case {
        const char* name;
        bool active;
        bool visible;
        std::int64_t number;
        bool isOwnOrigin;
    };
    const std::vector<Case> cases = {
        {"active, visible key window", true, true, 7, true},
        {"not active", false, true, 7, false},
        {"hidden key window", true, false, 7, false},
        {"window number 0", true, true, 0, false},
        {"window number beyond 32 bits", true, true, 4'294'967'296, false},
    };
    testing::TestEnvironment env;
    auto sim = platform::SimulatedDesktop::make();
    platform::ScopedDesktop installed{sim};
    platform::ScopedServiceOverride<Windows> windows{std::make_shared<Windows>()};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto own = std::make_shared<platform::OwnWindowRegistry>();
        platform::ScopedServiceOverride<platform::OwnWindowRegistry> installedOwn{own};
        platform::OwnWindow window;
        window.handle = 1;
        window.windowNumber = c.number;
        window.isVisible = c.visible;
        own->setWindow(window);
        own->setKeyWindow(1);
        own->setActive(c.active);
        const auto origin = captureOriginFocusContext();
        if (c.isOwnOrigin) {
            ASSERT_TRUE(origin);
            EXPECT_EQ(origin->processIdentifier,
                      platform::ProcessInfo::current().processIdentifier());
            EXPECT_EQ(origin->windowID, 7u);
        } else {
            EXPECT_EQ(origin, std::nullopt); // no external application was captured
        }
    }
}

} // namespace
} // namespace tarvello
