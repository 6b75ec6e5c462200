#include "tracking/ApplicationFilters.h"
#include "platform/desktop/OwnWindowRegistry.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/TemporaryFolder.h"
#include "support/TestEnvironment.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

using namespace tarvello;
using namespace tarvello::platform;
using tarvello::testing::fixturePath;
using tarvello::testing::TemporaryFolder;
using tarvello::testing::TestEnvironment;

namespace {

// Running processes of the fixture bundles (real Info.plist files) under a home folder of its own.
class ApplicationFiltersTest : public ::testing::Test {
protected:
    ApplicationFiltersTest() { env.process().setEnvironmentValue("HOME", home.path()); }

    RunningApplicationPtr run(std::optional<std::string> path,
                              std::optional<std::string> identifier = "co.example.tool",
                              ActivationPolicy policy = ActivationPolicy::regular, int pid = 0,
                              std::optional<std::string> executable = std::nullopt) {
        auto launched = sim->launchApplication(ApplicationSetup{.processIdentifier = pid,
                                                                .bundleIdentifier = identifier,
                                                                .bundlePath = std::move(path),
                                                                .executablePath = executable,
                                                                .activationPolicy = policy});
        return Workspace::current().runningApplication(launched);
    }
    static std::string bundle(const std::string& name) {
        return fixturePath("tracking/bundles/" + name);
    }

    TestEnvironment env;
    TemporaryFolder home;
    std::shared_ptr<SimulatedDesktop> sim = SimulatedDesktop::make();
    ScopedDesktop installed{sim};
};

TEST_F(ApplicationFiltersTest, TheBundleAndThePolicyDecide) {
    struct Case {
        const char* name;
        RunningApplicationPtr application;
        bool observed;
    } cases[] = {
        {"ordinary application", run(bundle("Editor.app"), "co.example.editor"), true},
        {"accessory", run(bundle("Editor.app"), "co.example.editor", ActivationPolicy::accessory),
         true},
        {"prohibited policy",
         run(bundle("Editor.app"), "co.example.editor", ActivationPolicy::prohibited), false},
        {"LSBackgroundOnly true", run(bundle("Daemon.app"), "co.example.daemon"), false},
        {"below a Library folder", run(bundle("Library/Tool.app")), false},
        {"no bundle", run(std::nullopt), false},
        {"blank bundle", run(" "), false},
        {"Universal Control", run(std::nullopt, "com.apple.universalcontrol"), true},
        // Linux: a desktop entry stands for a bundle, a program without one for its own.
        {"desktop entry",
         run("/usr/share/applications/org.example.Editor.desktop", "org.example.Editor.desktop"),
         true},
        {"program without an entry",
         run("/usr/bin/example-viewer", std::nullopt, ActivationPolicy::regular, 0,
             "/usr/bin/example-viewer"),
         true},
        {"another program's executable",
         run("/usr/bin/example-viewer", std::nullopt, ActivationPolicy::regular, 0,
             "/usr/bin/example-shell"),
         false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(shouldObserveApplication(*test.application), test.observed);
    }
    EXPECT_FALSE(shouldTrackApplication(*cases[7].application));
    EXPECT_TRUE(shouldTrackApplication(*cases[0].application));
}

TEST_F(ApplicationFiltersTest, LinksAreResolvedOutsideTheUserFolders) {
    auto link = home.makeLink("Linked.app", bundle("Library/Tool.app"));
    EXPECT_FALSE(shouldObserveApplication(*run(link)));
}

TEST_F(ApplicationFiltersTest, ABundleInDownloadsIsNeverRead) {
    auto downloads = home.makeFolder("Downloads");
    std::filesystem::copy(bundle("Daemon.app"), downloads + "/Daemon.app",
                          std::filesystem::copy_options::recursive);
    // Its dictionary says background-only, but it is not opened: the policy decides.
    EXPECT_TRUE(shouldObserveApplication(*run(downloads + "/Daemon.app", "co.example.daemon")));
    EXPECT_FALSE(shouldObserveApplication(
        *run(downloads + "/Daemon.app", "co.example.daemon", ActivationPolicy::prohibited)));
}

TEST_F(ApplicationFiltersTest, ThisProgramPassesOnlyWhileItsSettingsWindowShows) {
    auto registry = std::make_shared<OwnWindowRegistry>();
    ScopedServiceOverride<OwnWindowRegistry> installedRegistry(registry);
    auto own = run(bundle("Editor.app"), "co.morvane.Tarvello", ActivationPolicy::regular,
                   env.process().processIdentifier());
    auto otherCopy = run(bundle("Editor.app"), "co.morvane.Tarvello");
    EXPECT_FALSE(shouldObserveApplication(*own));
    registry->setWindow(OwnWindow{.handle = 1,
                                  .windowNumber = 31,
                                  .identifier = "TarvelloSettingsWindow",
                                  .isVisible = true});
    EXPECT_TRUE(shouldObserveApplication(*own));
    EXPECT_FALSE(shouldObserveApplication(*otherCopy));
    registry->setWindow(OwnWindow{.handle = 1,
                                  .windowNumber = 31,
                                  .identifier = "TarvelloSettingsWindow",
                                  .isVisible = true,
                                  .isMiniaturized = true});
    EXPECT_FALSE(shouldObserveApplication(*own));
}

// Every check reads what the bundle holds now, however often the same bundle was checked before.
TEST_F(ApplicationFiltersTest, AChangedInformationDictionaryIsReadAnew) {
    const auto bundlePath = home.makeFolder("Apps/Tool.app");
    std::filesystem::create_directories(bundlePath + "/Contents");
    const auto nested = bundlePath + "/Contents/Info.plist";
    const auto flat = bundlePath + "/Info.plist";
    auto write = [](const std::string& path, const std::string& entries) {
        std::ofstream(path, std::ios::trunc)
            << "<?xml version=\"1.0\"?><plist version=\"1.0\">" << entries << "</plist>";
    };
    const std::string plain = "<dict><key>CFBundleName</key><string>Tool</string></dict>";
    const std::string backgroundOnly = "<dict><key>LSBackgroundOnly</key><true/></dict>";
    struct Step {
        const char* name;
        std::function<void()> change;
        bool observed;
    } steps[] = {
        {"plain dictionary", [&] { write(nested, plain); }, true},
        {"rewritten in place", [&] { write(nested, backgroundOnly); }, false},
        {"replaced by another file",
         [&] {
             write(bundlePath + "/replacement", plain);
             std::filesystem::rename(bundlePath + "/replacement", nested);
         },
         true},
        {"flat dictionary once the nested one is gone",
         [&] {
             std::filesystem::remove(nested);
             write(flat, backgroundOnly);
         },
         false},
        {"nested file that holds no dictionary", [&] { write(nested, "<string>x</string>"); },
         false},
        {"nested dictionary again", [&] { write(nested, "<dict/>"); }, true},
        {"nested file unreadable",
         [&] { std::filesystem::permissions(nested, std::filesystem::perms::none); },
         ::geteuid() == 0}, // else the flat dictionary answers
    };
    auto application = run(bundlePath);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        EXPECT_EQ(shouldObserveApplication(*application), step.observed);
        EXPECT_EQ(shouldObserveApplication(*application), step.observed) << "checked again";
    }
}

} // namespace
