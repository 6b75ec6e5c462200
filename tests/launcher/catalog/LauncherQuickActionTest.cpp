#include "launcher/catalog/LauncherQuickAction.h"
#include "launcher/catalog/LauncherSidebarTooltipText.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace tarvello {
namespace {

TEST(LauncherQuickActionTest, RawValuesRoundTripInDeclarationOrder) {
    const std::vector<std::string_view> expected = {
        "systemApplicationsFolder", "userApplicationsFolder", "settings", "protectedFolderAccess"};
    ASSERT_EQ(allLauncherQuickActions.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(rawValue(allLauncherQuickActions[i]), expected[i]);
        EXPECT_EQ(launcherQuickActionFromRawValue(expected[i]), allLauncherQuickActions[i]);
    }
    for (std::string_view unknown : {"Settings", "", " settings", "systemapplicationsfolder"}) {
        EXPECT_EQ(launcherQuickActionFromRawValue(unknown), std::nullopt) << unknown;
    }
}

// The applications' folders are where their desktop entries live, the user's beside the data.
TEST(LauncherQuickActionTest, FolderURLs) {
    testing::TestEnvironment env;
    env.process().setEnvironmentValue("HOME", "/home/ann");
    env.process().setEnvironmentValue("XDG_DATA_HOME", std::nullopt);
    EXPECT_EQ(folderURL(LauncherQuickAction::systemApplicationsFolder), "/usr/share/applications");
    EXPECT_EQ(folderURL(LauncherQuickAction::userApplicationsFolder),
              "/home/ann/.local/share/applications");
    env.process().setEnvironmentValue("XDG_DATA_HOME", "/data/ann/");
    EXPECT_EQ(folderURL(LauncherQuickAction::userApplicationsFolder), "/data/ann/applications");
    EXPECT_EQ(folderURL(LauncherQuickAction::settings), std::nullopt);
    EXPECT_EQ(folderURL(LauncherQuickAction::protectedFolderAccess), std::nullopt);
}

TEST(LauncherQuickActionTest, JoinedDisplayLines) {
    struct Case {
        const char* title;
        const char* detail;
        bool truncated;
        std::optional<std::string> expected;
    };
    for (const auto& c : std::vector<Case>{
             {" Long Title ", "", true, "Long Title"},
             {"Long Title", "\n/Applications/Tool.app ", true,
              "Long Title\n/Applications/Tool.app"},
             {"Title", " Detail ", false, "Detail"},
             {"Title", "   ", false, std::nullopt},
             {"   ", "Detail", true, "Detail"},
             {"", "", true, std::nullopt},
         }) {
        EXPECT_EQ(joinedDisplayLines(c.title, c.detail, c.truncated), c.expected)
            << c.title << "|" << c.detail << "|" << c.truncated;
    }
}

} // namespace
} // namespace tarvello
