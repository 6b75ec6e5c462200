#include "settings/AboutTexts.h"
#include "settings/InitialSetupPresentation.h"

#include "runtime/MainBundle.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace tarvello;
namespace Setup = InitialSetupPresentation;

namespace {

TEST(InitialSetupPresentationTest, RowsAndTheStartRuleFollowModeAndTrust) {
    auto none = Setup::runModeRow(std::nullopt, false);
    EXPECT_EQ(none.selectedSegment, -1);
    EXPECT_FALSE(Setup::runModeRow(TarvelloRunMode::bar, false).showsDockSetupRow);
    EXPECT_EQ(Setup::runModeRow(TarvelloRunMode::dockLauncher, false).selectedSegment, 1);
    for (int segment : {-1, 2, 7}) {
        EXPECT_EQ(Setup::runModeForSegment(segment), std::nullopt) << segment;
    }

    EXPECT_FALSE(Setup::isStartEnabled(std::nullopt, true));
    EXPECT_FALSE(Setup::isStartEnabled(TarvelloRunMode::bar, false));
    EXPECT_TRUE(Setup::isStartEnabled(TarvelloRunMode::dockLauncher, true));
    EXPECT_EQ(Setup::startToolTip(false),
              "Choose a run mode and grant Accessibility permission first");
}

// Where the desktop has no Dock, Dock Launcher Only is opened by starting the program again or by
// its trigger: no text sends the user to a Dock, and there is no row to pin an icon.
TEST(InitialSetupPresentationTest, TheRunModeTextsFollowWhetherTheDesktopHasADock) {
    struct Case {
        std::optional<TarvelloRunMode> mode;
        bool dockAbsent;
        std::string_view description;
        bool showsDockSetupRow;
    };
    const std::string_view showFull = "Show the full Tarvello on each display, with Launcher and "
                                      "window controls always within reach.";
    const Case cases[] = {
        {std::nullopt, false, "Choose whether to use the full Bar or a Dock-only Launcher.", false},
        {std::nullopt, true, "Choose whether to use the full Bar or only the Launcher.", false},
        {TarvelloRunMode::bar, false, showFull, false},
        {TarvelloRunMode::bar, true, showFull, false},
        {TarvelloRunMode::dockLauncher, false,
         "Run without the Bar and open Launcher from Tarvello's Dock icon.", true},
        {TarvelloRunMode::dockLauncher, true,
         "Run without the Bar and open Launcher by starting Tarvello again, or with the Launcher "
         "Trigger.",
         false},
    };
    for (const auto& c : cases) {
        auto row = Setup::runModeRow(c.mode, c.dockAbsent);
        EXPECT_EQ(row.description, c.description) << c.dockAbsent;
        EXPECT_EQ(row.showsDockSetupRow, c.showsDockSetupRow) << row.description;
    }
    EXPECT_EQ(Setup::runModeHelpFor(false), Setup::runModeHelp);
    auto help = Setup::runModeHelpFor(true);
    EXPECT_NE(help.find("starting Tarvello again"), std::string_view::npos);
    EXPECT_EQ(help.find("Dock icon"), std::string_view::npos);
    EXPECT_EQ(help.find("Dock position"), std::string_view::npos);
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
