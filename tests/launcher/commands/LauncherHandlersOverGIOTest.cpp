#include "launcher/commands/LauncherOpenWithCandidates.h"
#include "launcher/files/LauncherApplicationRecentItemsProvider.h"
#include "platform/linux/LinuxApplicationHandlers.h"
#include "platform/sim/SimulatedDesktop.h"
#include "storage/learning/LearningRecorderFixture.h"
#include "support/FixtureDesktopEntries.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

namespace tarvello {
namespace {

using ::testing::Contains;
using ::testing::Not;

// Desktop entries in XDG folders of their own. GIO reads its folders once per process, and each
// test suite runs in a process of its own.
class LauncherHandlersOverGIOTest : public testing::LearningRecorderFixture {
protected:
    static void SetUpTestSuite() {
        xdg = std::make_unique<testing::TemporaryFolder>();
        testing::useFixtureDesktopEntries(*xdg);
    }
    static void TearDownTestSuite() { xdg.reset(); }
    static std::string desktopFile(const std::string& name) {
        return testing::fixtureDesktopFile(*xdg, name);
    }

    static std::vector<std::string>
    urls(const std::vector<LauncherSidebarFileOpenWithItem>& items) {
        std::vector<std::string> result;
        for (const auto& item : items) {
            result.push_back(item.applicationURL);
        }
        return result;
    }

    static inline std::unique_ptr<testing::TemporaryFolder> xdg;
    std::shared_ptr<platform::SimulatedDesktop> desktop = platform::SimulatedDesktop::make();
    platform::ScopedDesktop installedDesktop{desktop};
    platform::ScopedServiceOverride<platform::ApplicationHandlers> handlersOverride{
        std::make_shared<platform::LinuxApplicationHandlers>()};
};

TEST_F(LauncherHandlersOverGIOTest, TheDefaultLeadsAndAFolderOffersNoFileManager) {
    const auto notes = temporary / "notes.txt";
    std::ofstream(notes) << "text";
    EXPECT_EQ(urls(launcherOpenWithCandidates({.title = "notes.txt", .url = notes}, {})),
              (std::vector<std::string>{desktopFile("fixture-viewer.desktop"),
                                        desktopFile("fixture-editor.desktop")}));

    const auto forFolder =
        urls(launcherOpenWithCandidates({.title = "Work",
                                         .url = temporary.makeFolder("Work"),
                                         .kind = LauncherRecentItem::Kind::folder},
                                        {}));
    EXPECT_THAT(forFolder, Not(Contains(desktopFile("fixture-files.desktop"))));
}

TEST_F(LauncherHandlersOverGIOTest, AnEditorsRecentDocumentsAreTheOnesItOpens) {
    const auto notes = temporary / "notes.txt";
    const auto photo = temporary / "photo.png";
    std::ofstream(notes) << "text";
    std::ofstream(photo) << "png";
    LauncherApplicationRecentItemsProvider::CandidateProvider provider;
    const LauncherApplicationItem editor{.name = "Fixture Editor",
                                         .target = LauncherApplicationTarget::installedApplication(
                                             desktopFile("fixture-editor.desktop")),
                                         .bundleIdentifier = "fixture-editor.desktop"};
    const auto found = LauncherApplicationRecentItemsProvider::candidates(
        editor, {{.title = "photo.png", .url = photo}, {.title = "notes.txt", .url = notes}},
        provider);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].item.url, notes);
}

} // namespace
} // namespace tarvello
