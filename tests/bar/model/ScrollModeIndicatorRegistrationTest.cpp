#include "bar/model/ScrollModeIndicatorRegistration.h"

#include <gtest/gtest.h>

using namespace tarvello;
using platform::DesktopRect;

namespace {

using P = ScrollModeIndicatorPresentation;

// Active, shown, enabled, uncovered in visible window 7 on a (0, 0, 1920, 1080) primary.
ScrollModeIndicatorPlacement clickable() {
    ScrollModeIndicatorPlacement placement;
    placement.presentation = P::scroll;
    placement.isShown = true;
    placement.isEnabled = true;
    placement.windowNumber = 7;
    placement.isWindowVisible = true;
    placement.screenRect = {100, 0, 24, 34};
    placement.primaryScreenMaxY = 1080;
    return placement;
}

TEST(ScrollModeIndicatorRegistrationTest, TheTapGetsTheRectangleOnlyWhileItCanBeClicked) {
    ScrollModeBarIndicatorHitRegionRegistry registry;
    ScrollModeIndicatorRegistration registration;
    registration.registerScreenRect(registry, clickable());
    EXPECT_EQ(registry.rect(7), (DesktopRect{100, 1046, 24, 34})) << "flipped about the primary";
    EXPECT_EQ(registration.registeredWindowNumber(), 7);

    struct Case {
        const char* name;
        void (*change)(ScrollModeIndicatorPlacement&);
    };
    const Case cases[] = {
        {"inactive", [](auto& p) { p.presentation = P::inactive; }},
        {"hidden", [](auto& p) { p.isShown = false; }},
        {"disabled", [](auto& p) { p.isEnabled = false; }},
        {"no window", [](auto& p) { p.windowNumber.reset(); }},
        {"window hidden", [](auto& p) { p.isWindowVisible = false; }},
        {"legend or search over it", [](auto& p) { p.isCovered = true; }},
        {"window number 0", [](auto& p) { p.windowNumber = 0; }},
        {"no display", [](auto& p) { p.primaryScreenMaxY.reset(); }},
        {"empty rectangle", [](auto& p) { p.screenRect.width = 0; }},
    };
    for (const auto& test : cases) {
        auto placement = clickable();
        test.change(placement);
        registration.registerScreenRect(registry, placement);
        EXPECT_FALSE(registry.rect(7)) << test.name;
        EXPECT_FALSE(registry.rect(0)) << test.name;
        registration.registerScreenRect(registry, clickable());
        ASSERT_TRUE(registry.rect(7)) << test.name;
    }
}

TEST(ScrollModeIndicatorRegistrationTest, AnotherWindowTakesTheEntryAlong) {
    ScrollModeBarIndicatorHitRegionRegistry registry;
    ScrollModeIndicatorRegistration registration;
    registration.registerScreenRect(registry, clickable());
    auto moved = clickable();
    moved.windowNumber = 9;
    moved.screenRect = {2000, 100, 24, 34};
    registration.registerScreenRect(registry, moved);
    EXPECT_FALSE(registry.rect(7));
    EXPECT_EQ(registry.rect(9), (DesktopRect{2000, 946, 24, 34}));
    registration.unregisterScreenRect(registry);
    EXPECT_FALSE(registry.rect(9));
    EXPECT_FALSE(registration.registeredWindowNumber());
}

} // namespace
