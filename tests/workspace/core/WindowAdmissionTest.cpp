#include "workspace/core/WindowAdmission.h"

#include <gtest/gtest.h>

using namespace tarvello;

namespace {

using Text = std::optional<std::string>;

TEST(WindowAdmissionTest, OwnWindows) {
    EXPECT_TRUE(isOwnSettingsWindow(std::nullopt, true));
    EXPECT_TRUE(isOwnSettingsWindow(" TarvelloSettingsWindow\n", false));
    EXPECT_FALSE(isOwnSettingsWindow(std::nullopt, false));
    EXPECT_FALSE(isOwnSettingsWindow("TarvelloBar", false));
    EXPECT_FALSE(isOwnSettingsWindow("tarvellosettingswindow", false));
}

TEST(WindowAdmissionTest, UnknownSubroleTable) {
    struct Case {
        const char* name;
        Text bundle, title, identifier, role, description;
        bool wine;
        bool admitted;
    };
    const char* xcode = "com.apple.dt.Xcode";
    const char* speed = "com.blackmagic-design.DiskSpeedTest";
    const char* speedTitle = "Blackmagic Design Disk Speed Test";
    const Case cases[] = {
        {"Xcode welcome", xcode, "Welcome to Xcode", "Welcome", "AXWindow", "window", false, true},
        {"Xcode welcome, padded, no description", xcode, " Welcome to Xcode\n", " Welcome ",
         " AXWindow", std::nullopt, false, true},
        {"Xcode welcome without identifier", xcode, "Welcome to Xcode", std::nullopt, "AXWindow",
         std::nullopt, false, false},
        {"Xcode other window", xcode, "Untitled", "Welcome", "AXWindow", std::nullopt, false,
         false},
        {"Xcode bundle padded", " com.apple.dt.Xcode", "Welcome to Xcode", "Welcome", "AXWindow",
         std::nullopt, false, false},
        {"disk speed test", speed, speedTitle, std::nullopt, "AXWindow", "window", false, true},
        {"disk speed test as a dialog", speed, speedTitle, std::nullopt, "AXWindow", "dialog",
         false, false},
        {"disk speed test, other role", speed, speedTitle, std::nullopt, "AXSheet", std::nullopt,
         false, false},
        {"bundleless Wine window", std::nullopt, "Game", std::nullopt, "AXWindow", std::nullopt,
         true, true},
        {"Wine window, blank bundle", "  ", "Game", std::nullopt, "AXWindow", "window", true, true},
        {"Wine window with a blank title", std::nullopt, " \n", std::nullopt, "AXWindow",
         std::nullopt, true, false},
        {"Wine window without title", std::nullopt, std::nullopt, std::nullopt, "AXWindow",
         std::nullopt, true, false},
        {"Wine window described as a dialog", std::nullopt, "Game", std::nullopt, "AXWindow",
         "dialog", true, false},
        {"titled window without the Wine flag", std::nullopt, "Game", std::nullopt, "AXWindow",
         std::nullopt, false, false},
        {"Wine flag with a bundle: only the first rules", "co.example.game", "Game", std::nullopt,
         "AXWindow", std::nullopt, true, false},
        {"Wine flag on Xcode's welcome window", xcode, "Welcome to Xcode", "Welcome", "AXWindow",
         std::nullopt, true, true},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(isAllowedUnknownSubroleWindow(test.bundle, test.title, test.identifier, test.role,
                                                test.description, test.wine),
                  test.admitted)
            << test.name;
    }
}

} // namespace
