#include "LauncherContentTestSupport.h"

#include "launcher/files/LauncherFolderAccess.h"
#include "launcher/files/LauncherFolderConfiguration.h"

#include <gtest/gtest.h>

namespace tarvello {
namespace {

namespace Text = LauncherEmptyStateText;
using Tab = LauncherContentTab;

TEST(LauncherEmptyStateTest, TheTextSaysWhyTheGridIsEmpty) {
    struct Case {
        LauncherEmptyStateInputs inputs;
        LauncherEmptyState state;
    };
    const LauncherEmptyState none{};
    const Case cases[] = {
        {{.isLoading = true}, none},
        {{.isFileSearchInFlight = true, .activeTab = Tab::files, .isQueryEmpty = false}, none},
        {{.isFileContentSearchPending = true, .activeTab = Tab::files}, none},
        {{.hasVisibleEntries = true}, none},
        {{}, {Text::nothingToShow, std::nullopt}},
        {{.isQueryEmpty = false}, {Text::noMatchingApps, std::nullopt}},
        {{.activeTab = Tab::files}, {Text::noRecentFiles, std::nullopt}},
        {{.activeTab = Tab::files, .isQueryEmpty = false}, {Text::noMatchingFiles, std::nullopt}},
        // Access outranks a query that matches nothing.
        {{.activeTab = Tab::files, .hasUnauthorizedDefaultFolders = true, .isQueryEmpty = false},
         {Text::accessNeeded, "Allow Access\u2026"}},
        {{.activeTab = Tab::files,
          .hasUnauthorizedDefaultFolders = true,
          .isFileAccessDenied = true},
         {Text::accessDenied, "Check Again"}},
        {{.activeTab = Tab::files, .isDemoMode = true, .hasUnauthorizedDefaultFolders = true},
         {Text::noRecentFiles, std::nullopt}},
        {{.hasUnauthorizedDefaultFolders = true}, {Text::nothingToShow, std::nullopt}},
    };
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        EXPECT_EQ(launcherEmptyState(cases[index].inputs), cases[index].state) << index;
    }
}

TEST(LauncherEmptyStateTest, TheButtonActsOnTheAccessStateAtThePress) {
    testing::ContentWorld world;
    world.model.activeTab = Tab::files;
    world.present(0, 0);
    world.interaction.updateEmptyState();
    ASSERT_EQ(world.host.emptyState->buttonTitle, "Allow Access\u2026")
        << "no default folder is authorised yet";
    for (const auto& folder : launcherUnauthorizedDefaultFolderURLs())
        addLauncherDeniedSystemFolder(folder);
    // The title still asks for access; the press reads the refused folders again all the same.
    EXPECT_EQ(world.interaction.emptyAccessAction(),
              LauncherEmptyAccessAction::openFileAccessSettings);
    world.interaction.updateEmptyState();
    EXPECT_EQ(world.host.emptyState->labelText, Text::accessDenied);
    for (const auto& folder : launcherUnauthorizedDefaultFolderURLs())
        addLauncherAuthorizedSystemFolder(folder);
    world.interaction.updateEmptyState();
    EXPECT_EQ(world.host.emptyState, (LauncherEmptyState{Text::noRecentFiles, std::nullopt}));
}

} // namespace
} // namespace tarvello
