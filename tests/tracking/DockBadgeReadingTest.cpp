#include "tracking/DockBadgeReading.h"
#include "platform/desktop/AXNames.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/FileSystemCalls.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/TestEnvironment.h"
#include "tracking/DockTileBundleCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace tarvello;
using namespace tarvello::platform;
using tarvello::testing::TestEnvironment;
namespace fs = std::filesystem;

namespace {

TEST(DockBadgeTextTest, StatusLabelsBecomeShortCountsOrAMark) {
    struct Case {
        std::optional<std::string> label;
        std::optional<std::string> badge;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"5", "5"},
        {" 5 ", "5"},
        {"5\n", "5"},
        {"007", "7"},
        {"0", std::nullopt},
        {"99", "99"},
        {"100", "99+"},
        {"250", "99+"},
        {"a3b", "3"},
        {"1,234", "1"},
        {"\u2022", "!"},
        {"New", "!"},
        {std::string(20, '9'), std::nullopt},
        {"\u0663\u0664", std::nullopt}, // Arabic-Indic digits
    };
    for (const auto& test : cases) {
        EXPECT_EQ(badgeTextFromStatusLabel(test.label), test.badge)
            << (test.label ? *test.label : "none");
    }
}

// A home with Mail in Applications and Chat in Downloads, and a Dock whose one list holds
// their tiles.
class DockBadgeReadingTest : public ::testing::Test {
protected:
    DockBadgeReadingTest() {
        env.process().setEnvironmentValue("HOME", home.string());
        bundle(home / "Applications" / "Mail.app", "co.example.mail");
        bundle(home / "Downloads" / "Chat.app", "co.example.chat");
        sim->addDisplay(DisplaySetup{.id = 1, .bounds = {0, 0, 1440, 900}});
    }
    ~DockBadgeReadingTest() override { fs::remove_all(home); }

    static void bundle(const fs::path& path, const std::string& identifier) {
        fs::create_directories(path / "Contents");
        ASSERT_TRUE(writeFileAtomically(
            (path / "Contents" / "Info.plist").string(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
            "<key>CFBundleIdentifier</key><string>" +
                identifier + "</string></dict></plist>"));
    }
    ElementSetup tile(const std::string& identifier, const fs::path& location,
                      std::optional<std::string> label) {
        ElementSetup item{
            .role = "AXDockItem", .subrole = "AXApplicationDockItem", .identifier = identifier};
        item.attributes[AXAttribute::url] = AXURL{"file://" + location.string() + "/"};
        if (label) {
            item.attributes[AXAttribute::statusLabel] = *label;
        }
        return item;
    }
    int launchDock(std::vector<ElementSetup> items) {
        ElementSetup list{.role = "AXList", .identifier = "dock-list"};
        list.children = std::move(items);
        list.children.push_back(ElementSetup{
            .role = "AXDockItem", .subrole = "AXSeparatorDockItem", .identifier = "separator"});
        return sim->launchApplication(
            ApplicationSetup{.bundleIdentifier = "com.apple.dock", .elements = {list}});
    }
    fs::path mail() const { return home / "Applications" / "Mail.app"; }
    fs::path chat() const { return home / "Downloads" / "Chat.app"; }

    TestEnvironment env;
    DockTileBundleCache bundles;
    std::shared_ptr<SimulatedDesktop> sim = SimulatedDesktop::make();
    ScopedDesktop installed{sim};
    fs::path home = fs::temp_directory_path() /
                    ("tarvello-dock-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

TEST_F(DockBadgeReadingTest, AFullReadFindsBadgesByBundleAndPath) {
    auto dock = launchDock({tile("mail", mail(), "3"), tile("chat", chat(), "New")});
    auto read = readDockBadgeSnapshot(dock, bundles);
    EXPECT_TRUE(read.isComplete);
    ASSERT_EQ(read.observedElements.size(), 4u); // the list, two tiles, the separator
    EXPECT_FALSE(read.observedElements[0].isApplicationItem);
    EXPECT_TRUE(read.observedElements[1].isApplicationItem);
    EXPECT_FALSE(read.observedElements[3].isApplicationItem);
    EXPECT_EQ(read.badgeTextByBundleIdentifier, (BadgeTexts{{"co.example.mail", "3"}}));
    // Chat lies in Downloads: found by its path only, its bundle never opened.
    EXPECT_EQ(read.badgeTextByApplicationPath,
              (BadgeTexts{{mail().string(), "3"}, {chat().string(), "!"}}));
}

TEST_F(DockBadgeReadingTest, WhatMakesAFullReadIncomplete) {
    struct Case {
        const char* name;
        std::function<void(int dock)> arrange;
        bool complete;
    } cases[] = {
        {"no children at all",
         [&](int dock) {
             sim->setAttribute(sim->applicationElement(dock), AXAttribute::children,
                               AXElementList{});
         },
         false},
        {"unreadable children",
         [&](int dock) {
             sim->injectAttributeError(sim->applicationElement(dock), AXAttribute::children,
                                       AXError::cannotComplete);
         },
         false},
        {"an item without a location, badge or not",
         [&](int) {
             sim->injectAttributeError(sim->elementWithIdentifier("mail"), AXAttribute::url,
                                       AXError::noValue);
         },
         false},
        {"a label read that fails",
         [&](int) {
             sim->injectAttributeError(sim->elementWithIdentifier("mail"), AXAttribute::statusLabel,
                                       AXError::cannotComplete);
         },
         false},
        {"a label of another kind",
         [&](int) {
             sim->setAttribute(sim->elementWithIdentifier("mail"), AXAttribute::statusLabel, 3);
         },
         false},
        {"a label without value",
         [&](int) {
             sim->injectAttributeError(sim->elementWithIdentifier("mail"), AXAttribute::statusLabel,
                                       AXError::noValue);
         },
         true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto desktop = SimulatedDesktop::make();
        sim = desktop;
        ScopedDesktop installedHere(desktop);
        sim->addDisplay(DisplaySetup{.id = 1, .bounds = {0, 0, 1440, 900}});
        auto dock = launchDock({tile("mail", mail(), std::nullopt)});
        test.arrange(dock);
        auto read = readDockBadgeSnapshot(dock, bundles);
        EXPECT_EQ(read.isComplete, test.complete);
        EXPECT_TRUE(read.badgeTextByApplicationPath.empty());
    }
}

TEST_F(DockBadgeReadingTest, TheLaterOfTwoItemsOfOneApplicationWins) {
    auto dock = launchDock({tile("first", mail(), "2"), tile("second", mail(), "7")});
    auto read = readDockBadgeSnapshot(dock, bundles);
    EXPECT_EQ(read.badgeTextByBundleIdentifier, (BadgeTexts{{"co.example.mail", "7"}}));
    EXPECT_EQ(read.badgeTextByApplicationPath, (BadgeTexts{{mail().string(), "7"}}));
}

TEST_F(DockBadgeReadingTest, IncrementalReadsStopAtTheFirstItemWithoutAResult) {
    launchDock({tile("mail", mail(), "4"), tile("chat", chat(), "1")});
    auto mailTile = sim->elementWithIdentifier("mail");
    auto read = readIncrementalDockStatuses({mailTile}, bundles);
    EXPECT_TRUE(read.isComplete);
    EXPECT_EQ(read.results, (std::vector<ApplicationNotificationDockIncrementalStatusResult>{
                                {mail().string(), "co.example.mail", "4"}}));
    sim->setAttribute(mailTile, AXAttribute::statusLabel, "0");
    EXPECT_EQ(readDockItemStatus(mailTile, bundles)->badgeText, std::nullopt);

    for (const char* other : {"chat", "separator", "dock-list"}) {
        SCOPED_TRACE(other);
        auto partial =
            readIncrementalDockStatuses({mailTile, sim->elementWithIdentifier(other)}, bundles);
        EXPECT_FALSE(partial.isComplete);
        EXPECT_EQ(partial.results.size(), 1u);
    }
}

TEST_F(DockBadgeReadingTest, ATilesBundleIsReadOnceUntilTheCacheIsEmptied) {
    launchDock({tile("mail", mail(), "4")});
    auto mailTile = sim->elementWithIdentifier("mail");
    ASSERT_TRUE(readIncrementalDockStatuses({mailTile}, bundles).isComplete);
    auto calls = fileSystemCallCount();
    sim->setAttribute(mailTile, AXAttribute::statusLabel, "5");
    EXPECT_EQ(readDockItemStatus(mailTile, bundles)->badgeText, "5");
    EXPECT_EQ(fileSystemCallCount(), calls);

    bundle(mail(), "co.example.newmail");
    EXPECT_EQ(readDockItemStatus(mailTile, bundles)->bundleIdentifier, "co.example.mail");
    bundles.clear();
    EXPECT_EQ(readDockItemStatus(mailTile, bundles)->bundleIdentifier, "co.example.newmail");
}

} // namespace
