#include "launcher/panel/LauncherPresentationRequest.h"
#include "launcher/panel/LauncherPanelScreens.h"

#include <gtest/gtest.h>

using namespace tarvello;
using platform::ScreenRect;

namespace {

LauncherDockIconAnchor tile(bool isFallback = false) {
    return {1, ScreenRect{700, 0, 64, 64}, LauncherDockEdge::bottom, isFallback};
}

TEST(LauncherPresentationRequestTest, Equality) {
    const LauncherPresentationRequest base{LauncherPresentationSource::dock,
                                           1u,
                                           LauncherPresentationAnchor::atDockIcon(tile()),
                                           tile(),
                                           LauncherOriginFocusContext{42, 7u},
                                           false};
    EXPECT_EQ(base, base);
    struct Case {
        const char* name;
        std::function<void(LauncherPresentationRequest&)> change;
    } cases[] = {
        {"origin window on one side only", [](auto& r) { r.originFocusContext->windowID.reset(); }},
        {"no origin on one side", [](auto& r) { r.originFocusContext.reset(); }},
        {"Dock interaction anchor on one side only",
         [](auto& r) { r.dockInteractionAnchor.reset(); }},
        {"a fallback anchor",
         [](auto& r) { r.anchor = LauncherPresentationAnchor::atDockIcon(tile(true)); }},
        {"screen default", [](auto& r) { r.anchor = LauncherPresentationAnchor::screenDefault(); }},
        {"source", [](auto& r) { r.source = LauncherPresentationSource::automation; }},
        {"display", [](auto& r) { r.preferredDisplayID.reset(); }},
        {"bypass", [](auto& r) { r.bypassesDockActivationHandoff = true; }},
    };
    for (const auto& c : cases) {
        auto changed = base;
        c.change(changed);
        EXPECT_NE(changed, base) << c.name;
    }
}

TEST(LauncherPresentationRequestTest, ScreenDefaultFrame) {
    EXPECT_EQ(launcherScreenDefaultFrame({0, 0, 1440, 900}), (ScreenRect{6, 48, 548, 600}));
    EXPECT_EQ(launcherScreenDefaultFrame({0.5, -0.5, 1440, 900}).x, 7) << "halves away from zero";
    EXPECT_EQ(launcherScreenDefaultFrame({-1920.5, 0, 1920, 1080}).x, -1915);
    // A 1920 x 1080 screen at twice the scale is 540 points tall: the panel's top stays on it.
    EXPECT_EQ(launcherScreenDefaultFrame({0, 0, 960, 540}), (ScreenRect{6, -66, 548, 600}));
    EXPECT_EQ(launcherScreenDefaultFrame({0, 100, 960, 600}), (ScreenRect{6, 94, 548, 600}));
}

TEST(LauncherPresentationRequestTest, ScreenChoice) {
    std::vector<platform::DisplayDescription> screens(3);
    screens[0].displayID = 1;
    screens[0].frame = {0, 0, 1440, 900};
    screens[1].displayID = 2;
    screens[1].frame = {1440, 0, 1920, 1080};
    screens[2].frame = {-800, 0, 800, 600}; // reports no number
    auto chosen = [&](LauncherPresentationRequest request,
                      std::optional<platform::ScreenPoint> mouse) {
        auto screen = launcherScreenForPresentationRequest(request, screens, mouse);
        return screen ? std::optional(screen->frame.x) : std::nullopt;
    };
    LauncherPresentationRequest request;
    request.preferredDisplayID = 2;
    EXPECT_EQ(chosen(request, std::nullopt), 1440);
    request.preferredDisplayID = 9;
    request.anchor = LauncherPresentationAnchor::atDockIcon(
        {9, ScreenRect{1500, 0, 64, 64}, LauncherDockEdge::bottom, false});
    EXPECT_EQ(chosen(request, std::nullopt), 1440) << "an unknown display: the anchor's screen";
    request.anchor = LauncherPresentationAnchor::screenDefault();
    EXPECT_EQ(chosen(request, platform::ScreenPoint{-10, 10}), -800) << "the mouse's screen";
    EXPECT_EQ(chosen(request, std::nullopt), 0) << "the main screen";
    EXPECT_FALSE(launcherScreenForPresentationRequest(request, {}, std::nullopt));
    EXPECT_EQ(launcherScreensByDisplayID(screens).size(), 2u);
}

} // namespace
