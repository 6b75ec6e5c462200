#include "app/DesktopChoice.h"

#include <gtest/gtest.h>

#include <string>

using namespace tarvello;

namespace {

using Kind = DesktopChoice::Kind;

DesktopChoiceInputs x11Session() {
    DesktopChoiceInputs inputs;
    inputs.display = ":0";
    inputs.sessionType = "x11";
    inputs.toolkitPlatform = "xcb";
    return inputs;
}

TEST(DesktopChoiceTest, OnlyANormalRunOnAnX11SessionOrTheSwitchTakesTheX11Desktop) {
    struct Case {
        const char* run;
        DesktopChoiceInputs inputs;
        Kind kind;
        const char* reasonHolds;
    };
    auto with = [](auto change) {
        auto inputs = x11Session();
        change(inputs);
        return inputs;
    };
    const Case cases[] = {
        {"normal run on X11", x11Session(), Kind::x11, "the X11 session at :0"},
        {"no session type said", with([](auto& in) { in.sessionType.clear(); }), Kind::x11,
         "X11 session"},
        {"demo mode", with([](auto& in) { in.demoMode = true; }), Kind::simulated, "demo"},
        {"demo mode wins over the switch", with([](auto& in) {
             in.demoMode = true;
             in.forcesX11 = true;
         }),
         Kind::simulated, "demo"},
        {"scenario run", with([](auto& in) { in.scenario = true; }), Kind::simulated, "scenario"},
        {"Wayland display", with([](auto& in) { in.waylandDisplay = "wayland-0"; }),
         Kind::simulated, "Wayland"},
        {"Wayland session type", with([](auto& in) { in.sessionType = "wayland"; }),
         Kind::simulated, "Wayland"},
        {"no display", with([](auto& in) { in.display.clear(); }), Kind::simulated, "no display"},
        {"offscreen toolkit", with([](auto& in) { in.toolkitPlatform = "offscreen"; }),
         Kind::simulated, "\"offscreen\""},
        {"switch under Xvfb without a session", with([](auto& in) {
             in.forcesX11 = true;
             in.sessionType.clear();
             in.toolkitPlatform = "offscreen";
         }),
         Kind::x11, "launch asks"},
    };
    for (const auto& c : cases) {
        auto choice = chooseDesktop(c.inputs);
        EXPECT_EQ(choice.kind, c.kind) << c.run;
        EXPECT_NE(choice.reason.find(c.reasonHolds), std::string::npos)
            << c.run << ": " << choice.reason;
        EXPECT_EQ(choice.reason.find('\n'), std::string::npos) << c.run;
    }
}

} // namespace
