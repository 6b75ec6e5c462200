#include "launcher/catalog/running/LauncherRunningApplications.h"
#include "launcher/catalog/CatalogTestSupport.h"
#include "platform/sim/SimulatedDesktop.h"
#include "platform/sim/SimulatedProcessTable.h"
#include "support/TemporaryFolder.h"
#include "support/TestEnvironment.h"
#include "tracking/Applications.h"
#include "tracking/TrackingTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace tarvello;
using namespace tarvello::testing;
using platform::ApplicationSetup;
using RunningState = LauncherApplicationItem::RunningState;

namespace {

class LauncherRunningApplicationsTest : public ::testing::Test {
protected:
    LauncherRunningApplicationsTest() {
        sim->addDisplay(platform::DisplaySetup{.id = 1, .bounds = {0, 0, 1440, 900}});
        current->isCurrent = true;
    }

    ApplicationPtr launch(ApplicationSetup setup) {
        return makeApplication(sim->launchApplication(std::move(setup)));
    }
    ApplicationPtr launchBundle(const std::string& relative, std::optional<std::string> identifier,
                                std::optional<std::string> name = "Editor") {
        auto path = makeApplicationBundle(folder, relative);
        return launch({.bundleIdentifier = identifier, .localizedName = name, .bundlePath = path});
    }
    // A window every rule lets through, on `space` (none: Spaces unknown).
    WindowPtr window(const ApplicationPtr& owner, std::uint32_t id, SpacePtr space,
                     std::optional<std::string> title = "Document") {
        auto made = Window::make(owner, id, owner->axUIElement, title ? *title : "");
        made->title = title;
        if (space) {
            made->spaces = {space};
        }
        made->frame = platform::DesktopRect{100, 100, 800, 600};
        made->displayID = 1;
        made->role = "AXWindow";
        made->subrole = "AXStandardWindow";
        made->roleDescription = "standard window";
        insertWindow(*owner, made);
        return made;
    }

    TestEnvironment env;
    ScopedTrackingModel model;
    std::shared_ptr<platform::SimulatedDesktop> sim = platform::SimulatedDesktop::make();
    platform::ScopedDesktop installed{sim};
    std::shared_ptr<platform::SimulatedProcessTable> processes =
        std::make_shared<platform::SimulatedProcessTable>();
    platform::ScopedServiceOverride<platform::ProcessTable> installedProcesses{processes};
    ScopedFileServices files;
    TemporaryFolder folder;
    SpacePtr current = model.spaces().spaceForID(1);
    SpacePtr other = model.spaces().spaceForID(2);
};

TEST_F(LauncherRunningApplicationsTest, RunningStates) {
    auto application = launchBundle("Editor.app", "co.example.editor");
    EXPECT_EQ(launcherRunningState(*application), RunningState::noWindows);
    auto first = window(application, 1, other);
    EXPECT_EQ(launcherRunningState(*application), RunningState::otherSpaceWindow)
        << "windows only on other Spaces";
    auto second = window(application, 2, nullptr);
    EXPECT_EQ(launcherRunningState(*application), RunningState::otherSpaceWindow);
    first->isMinimized = true;
    EXPECT_EQ(launcherRunningState(*application), RunningState::currentSpaceWindow)
        << "no Space known for any shown window";
    second->isMinimized = true;
    EXPECT_EQ(launcherRunningState(*application), RunningState::noWindows) << "all minimised";
    window(application, 3, current);
    EXPECT_EQ(launcherRunningState(*application), RunningState::currentSpaceWindow);
    sim->setApplicationHidden(application->runningApplication->processIdentifier(), true);
    EXPECT_EQ(launcherRunningState(*application), RunningState::hidden);
}

TEST_F(LauncherRunningApplicationsTest, WhichBundledApplicationsAreListed) {
    files->protectedFolder = folder / "Protected";
    auto editor = launchBundle("Editor.app", "co.example.editor", "  ");
    window(editor, 1, current);
    auto extension = launchBundle("Share.appex", "co.example.share");
    auto guarded = launchBundle("Protected/Secret.app", "co.example.secret");
    const auto folders = files->accessibleFolders();

    auto listed = launcherRunningApplication(*editor, folders);
    ASSERT_TRUE(listed);
    EXPECT_EQ(*listed->target.installedApplicationURL(), folder / "Editor.app");
    EXPECT_EQ(listed->bundleIdentifier, "co.example.editor");
    EXPECT_EQ(listed->runningState, RunningState::currentSpaceWindow);
    EXPECT_TRUE(listed->showsInDockWhileRunning);
    EXPECT_TRUE(listed->hasLauncherWindowWhileRunning);
    EXPECT_TRUE(listed->addedAt.has_value());
    EXPECT_EQ(runningApplicationDisplayName(*editor->runningApplication, folder / "Editor.app"),
              "Editor")
        << "a blank running name gives the bundle's file name";
    EXPECT_FALSE(launcherRunningApplication(*extension, folders)) << "not an application bundle";
    // On Linux a desktop entry stands for the bundle; a bare executable does not.
    const auto entryPath = folder.path() + "/applications/xterm.desktop";
    std::filesystem::create_directories(folder.path() + "/applications");
    std::ofstream(entryPath) << "[Desktop Entry]\nType=Application\nName=XTerm\nExec=xterm\n";
    auto terminal =
        launch({.bundleIdentifier = "xterm", .localizedName = "XTerm", .bundlePath = entryPath});
    window(terminal, 2, current);
    auto entry = launcherRunningApplication(*terminal, folders);
    ASSERT_TRUE(entry) << "a desktop entry";
    EXPECT_EQ(*entry->target.installedApplicationURL(), entryPath);
    EXPECT_EQ(entry->name, "XTerm");
    EXPECT_EQ(entry->runningState, RunningState::currentSpaceWindow);
    auto bare = launch({.bundleIdentifier = std::nullopt,
                        .localizedName = "tool",
                        .bundlePath = folder.path() + "/bin/tool"});
    EXPECT_FALSE(launcherRunningApplication(*bare, folders)) << "an executable alone";
    EXPECT_FALSE(launcherRunningApplication(*guarded, folders)) << "in a protected folder";
    files->folders.authorized = {folder / "Protected"};
    EXPECT_TRUE(launcherRunningApplication(*guarded, files->accessibleFolders()))
        << "once the folder is granted";
}

TEST_F(LauncherRunningApplicationsTest, SteamsHelperListsAsSteam) {
    auto steam = makeApplicationBundle(folder, "Applications/Steam.app");
    auto helper =
        makeApplicationBundle(folder, "Library/Application Support/Steam/Steam Helper.app");
    auto running = launch({.bundleIdentifier = "com.valvesoftware.steam.helper",
                           .localizedName = "Steam Helper",
                           .bundlePath = helper});
    EXPECT_EQ(runningApplicationBundleURL(*running->runningApplication), helper)
        << "Steam is not installed where the workspace finds it";
    EXPECT_EQ(runningApplicationDisplayName(*running->runningApplication, helper), "Steam");
    sim->setInstalledApplication("com.valvesoftware.steam", steam);
    EXPECT_EQ(runningApplicationBundleURL(*running->runningApplication), steam);
    launch({.bundleIdentifier = "com.valvesoftware.steam",
            .localizedName = " Steam Client ",
            .bundlePath = steam});
    EXPECT_EQ(runningApplicationDisplayName(*running->runningApplication, steam), "Steam Client");
    auto listed = launcherRunningApplication(*running, files->accessibleFolders());
    ASSERT_TRUE(listed);
    EXPECT_EQ(*listed->target.installedApplicationURL(), steam);
    EXPECT_EQ(listed->bundleIdentifier, "com.valvesoftware.steam");
}

TEST_F(LauncherRunningApplicationsTest, WineProcesses) {
    auto executable = folder.makeFolder("wine/lib/wine/x86_64-unix") + "/wine";
    std::ofstream(executable) << "#!/bin/sh\n";
    auto application = launch({.localizedName = "wine", .executablePath = executable});
    application->isBundlelessWineWindowOwner = true;
    const int pid = application->runningApplication->processIdentifier();
    processes->add({pid, platform::ProcessStartTime{1700000000, 7}, executable});
    auto listed = [&] {
        return launcherRunningApplication(*application, files->accessibleFolders());
    };

    auto excluded = window(application, 1, current, "Palette");
    excluded->subrole = "AXUnknown";
    excluded->title = std::nullopt;
    EXPECT_FALSE(listed()) << "only excluded windows";

    window(application, 2, current, "  ");
    window(application, 3, other, " Notepad ");
    auto entry = listed();
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, "Notepad") << "the first title that is not blank, in window order";
    EXPECT_EQ(entry->runningState, RunningState::currentSpaceWindow);
    EXPECT_TRUE(entry->hasLauncherWindowWhileRunning);
    EXPECT_FALSE(entry->bundleIdentifier);
    ASSERT_TRUE(entry->target.isBundlelessWine());
    EXPECT_EQ(entry->target.runtimeProcessIdentity()->startTimeMicroseconds, 7);
}

} // namespace
