#include "settings/AboutTexts.h"
#include "settings/InitialSetupPresentation.h"

#include "app/runtime/MainBundle.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace tarvello;
namespace Setup = InitialSetupPresentation;

namespace {

TEST(InitialSetupPresentationTest, RowsAndTheStartRuleFollowModeAndTrust) {
    auto none = Setup::runModeRow(std::nullopt);
    EXPECT_EQ(none.selectedSegment, -1);
    EXPECT_EQ(none.description, "Choose whether to use the full Bar or a Dock-only Launcher.");
    EXPECT_FALSE(none.showsDockSetupRow);
    EXPECT_FALSE(Setup::runModeRow(TarvelloRunMode::bar).showsDockSetupRow);
    auto dock = Setup::runModeRow(TarvelloRunMode::dockLauncher);
    EXPECT_EQ(dock.selectedSegment, 1);
    EXPECT_TRUE(dock.showsDockSetupRow);
    for (int segment : {-1, 2, 7}) {
        EXPECT_EQ(Setup::runModeForSegment(segment), std::nullopt) << segment;
    }

    EXPECT_FALSE(Setup::isStartEnabled(std::nullopt, true));
    EXPECT_FALSE(Setup::isStartEnabled(TarvelloRunMode::bar, false));
    EXPECT_TRUE(Setup::isStartEnabled(TarvelloRunMode::dockLauncher, true));
    EXPECT_EQ(Setup::startToolTip(false),
              "Choose a run mode and grant Accessibility permission first");
}

// The rows name this desktop's own tools, and leave out a button that nothing installed acts on.
TEST(InitialSetupPresentationTest, RowsNameTheDesktopsToolsOrLeaveTheirButtonsOut) {
    struct Case {
        bool trusted;
        std::optional<std::string> settings;
        std::string_view status, title;
        std::string toolTip;
    };
    const std::string turnOn =
        "Turn on the desktop's accessibility so that Tarvello reaches other applications";
    const Case cases[] = {
        {false, "Settings", "Required", "Grant Access…", turnOn},
        // Granting is the program's own request, which needs no settings application.
        {false, std::nullopt, "Required", "Grant Access…", turnOn},
        {true, "Settings", "Granted", "Open Settings…", "Review accessibility in Settings"},
        {true, std::nullopt, "Granted", "", ""},
    };
    for (const auto& c : cases) {
        auto row = Setup::accessibilityRow(c.trusted, c.settings);
        EXPECT_EQ(row.status, c.status);
        EXPECT_EQ(row.isGranted, c.trusted);
        EXPECT_EQ(row.buttonTitle, c.title) << c.settings.value_or("none");
        EXPECT_EQ(row.buttonToolTip, c.toolTip);
    }

    auto dock = Setup::dockSetupRow("Files");
    EXPECT_EQ(dock.text, "Dock Launcher Only requires a pinned Tarvello icon. Show the app in "
                         "Files, then drag it to the Dock.");
    EXPECT_EQ(dock.buttonTitle, "Show App in Files");
    auto bare = Setup::dockSetupRow(std::nullopt);
    EXPECT_EQ(bare.text, "Dock Launcher Only requires a pinned Tarvello icon: drag the app to the "
                         "Dock.");
    EXPECT_EQ(bare.buttonTitle, "");
}

TEST(AboutTextsTest, VersionTextsAndMailLinks) {
    using platform::PropertyDictionary;
    struct Case {
        PropertyDictionary info;
        std::string text;
    };
    const Case cases[] = {
        {{{"CFBundleShortVersionString", "1.4"}, {"CFBundleVersion", "210"}}, "Version 1.4 (210)"},
        {{{"CFBundleShortVersionString", "1.4"}, {"CFBundleVersion", ""}}, "Version 1.4"},
        {{{"CFBundleShortVersionString", ""}, {"CFBundleVersion", ""}}, "Version 0.0"},
        {{{"CFBundleShortVersionString", std::int64_t{2}}}, "Version 0.0"},
        {{}, "Version 0.0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AboutTexts::versionText(c.info), c.text);
    }
    EXPECT_EQ(AboutTexts::supportMailURL("help@example.test"), "mailto:help@example.test");
    for (const char* address : {"", "no-at-sign", "two words@example.test", "a@b?subject=x"}) {
        EXPECT_EQ(AboutTexts::supportMailURL(address), std::nullopt) << address;
    }
}

TEST(AboutTextsTest, TheNoticesAreReadOnlyWhenPresentAndUTF8) {
    tarvello::testing::TemporaryFolder folder;
    std::filesystem::create_directories(folder / "Resources");
    platform::ScopedServiceOverride<MainBundle> bundle(
        std::make_shared<MainBundle>(platform::PropertyDictionary{}, folder / "Resources"));
    EXPECT_EQ(AboutTexts::loadNoticesText(), std::nullopt);
    std::ofstream(folder / "Resources/OpenSourceNotices.txt") << "Licence \xff\xfe";
    EXPECT_EQ(AboutTexts::loadNoticesText(), std::nullopt);
    std::ofstream(folder / "Resources/OpenSourceNotices.txt") << "Licence ✓";
    EXPECT_EQ(AboutTexts::loadNoticesText(), "Licence ✓");
    EXPECT_EQ(AboutTexts::noticesWindowTitle(), "Open Source Libraries License & Notices");
}

} // namespace
