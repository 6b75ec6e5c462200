#include "launcher/commands/LauncherRunningApplicationsForItem.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/TemporaryFolder.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace tarvello {
namespace {

class LauncherRunningApplicationsForItemTest : public ::testing::Test {
protected:
    int launch(std::optional<std::string> identifier, std::optional<std::string> bundle, int pid) {
        return sim->launchApplication({.processIdentifier = pid,
                                       .bundleIdentifier = std::move(identifier),
                                       .bundlePath = std::move(bundle)});
    }
    std::vector<int> processesOf(const LauncherApplicationItem& item) {
        std::vector<int> processes;
        for (const auto& running : runningApplicationsForLauncherItem(item))
            processes.push_back(running->processIdentifier());
        return processes;
    }
    static LauncherApplicationItem installed(std::string url,
                                             std::optional<std::string> identifier) {
        return {.name = "App",
                .target = LauncherApplicationTarget::installedApplication(std::move(url)),
                .bundleIdentifier = std::move(identifier)};
    }

    testing::TestEnvironment env;
    std::shared_ptr<platform::SimulatedDesktop> sim = platform::SimulatedDesktop::make();
    platform::ScopedDesktop installedDesktop{sim};
};

TEST_F(LauncherRunningApplicationsForItemTest, TheCopyAtTheItemsPlaceComesFirst) {
    testing::TemporaryFolder folder;
    const auto bundle = folder.makeFolder("Apps/Editor.app");
    const auto link = folder.makeLink("Linked.app", bundle);
    launch("co.example.editor", "/Other/Editor.app", 401);
    launch("co.example.editor", link, 402);
    launch(std::nullopt, folder / "Apps/../Apps/Editor.app", 403);
    launch("co.example.other", "/Other/Other.app", 404);
    EXPECT_EQ(processesOf(installed(bundle, "co.example.editor")),
              (std::vector<int>{402, 403, 401}))
        << "by place (links resolved, paths standardized), then by identifier";
    EXPECT_EQ(processesOf(installed(bundle, std::nullopt)), (std::vector<int>{402, 403}))
        << "without an identifier, by place only";
}

TEST_F(LauncherRunningApplicationsForItemTest, SteamsClientLeadsItsHelpers) {
    launch("com.valvesoftware.steam.helper", "/Games/Steam.app/Helper.app", 520);
    launch("com.valvesoftware.steam.helper", "/Games/Steam.app/Helper.app", 510);
    const auto steam = installed("/Games/Steam.app", "com.valvesoftware.steam");
    EXPECT_EQ(processesOf(steam), (std::vector<int>{510, 520})) << "helpers alone, by number";
    launch("com.valvesoftware.steam", "/Games/Steam.app", 530);
    launch("com.valvesoftware.steam.helper", "/Games/Steam.app/Helper.app", 505);
    EXPECT_EQ(processesOf(steam), (std::vector<int>{530, 505, 510, 520}));
    EXPECT_EQ(processesOf(installed("/Games/Steam.app", "com.valvesoftware.steam.helper")),
              (std::vector<int>{530, 505, 510, 520}))
        << "an item with the helper's identifier is Steam too";
}

} // namespace
} // namespace tarvello
