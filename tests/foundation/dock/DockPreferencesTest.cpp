#include "foundation/DockPreferences.h"

#include "platform/sim/SimulatedDesktop.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace tarvello;
using namespace tarvello::platform;
using tarvello::testing::TestEnvironment;

namespace {

class DockPreferencesTest : public ::testing::Test {
protected:
    int launchDock(int pid) {
        ApplicationSetup dock;
        dock.processIdentifier = pid;
        dock.bundleIdentifier = "com.apple.dock";
        dock.localizedName = "Dock";
        return sim->launchApplication(dock);
    }

    void setOrientation(int orientation) {
        auto settings = sim->dockSettings();
        settings.orientation = {orientation, 0};
        sim->setDockSettings(settings);
    }

    std::vector<int> dockProcesses() {
        std::vector<int> pids;
        for (const auto& application : sim->workspace().runningApplications()) {
            if (application->bundleIdentifier() == "com.apple.dock") {
                pids.push_back(application->processIdentifier());
            }
        }
        return pids;
    }

    TestEnvironment env;
    std::shared_ptr<SimulatedDesktop> sim = SimulatedDesktop::make();
    ScopedDesktop installed{sim};
};

TEST_F(DockPreferencesTest, DomainAndKeys) {
    EXPECT_EQ(initDockPreferencesDomain(), "com.apple.dock");
    EXPECT_EQ(initDockAutohideDelayKey(), "autohide-delay");
    EXPECT_EQ(initDockAutohideTimeModifierKey(), "autohide-time-modifier");
    EXPECT_EQ(initDockMagnificationKey(), "magnification");
    EXPECT_EQ(&initDockPreferencesDomain(), &initDockPreferencesDomain());
}

TEST_F(DockPreferencesTest, EdgeForEveryOrientation) {
    launchDock(90);
    const std::pair<int, std::optional<DockEdge>> cases[] = {
        {0, std::nullopt},    {1, DockEdge::bottom}, {2, DockEdge::bottom}, {3, DockEdge::left},
        {4, DockEdge::right}, {5, std::nullopt},     {-1, std::nullopt},
    };
    for (const auto& [orientation, edge] : cases) {
        setOrientation(orientation);
        EXPECT_EQ(currentDockEdge(), edge) << "orientation " << orientation;
    }
    // Without a Dock process the orientation is unknown.
    setOrientation(3);
    sim->quitApplication(90);
    EXPECT_EQ(currentDockEdge(), std::nullopt);
}

TEST_F(DockPreferencesTest, RestartSignalsEveryDockProcess) {
    ApplicationSetup other;
    other.processIdentifier = 400;
    other.bundleIdentifier = "co.example.other";
    sim->launchApplication(other);
    launchDock(90);
    launchDock(91);

    restartDock();
    auto signals = sim->sentSignals();
    ASSERT_EQ(signals.size(), 2u);
    EXPECT_EQ(signals[0].processIdentifier, 90);
    EXPECT_EQ(signals[1].processIdentifier, 91);
    EXPECT_EQ(signals[0].signal, SIGTERM);
    // The system starts the Dock again under new process identifiers.
    auto restarted = dockProcesses();
    ASSERT_EQ(restarted.size(), 2u);
    EXPECT_NE(restarted[0], 90);
    EXPECT_NE(restarted[1], 91);
    EXPECT_TRUE(sim->workspace().runningApplication(400));
}

TEST_F(DockPreferencesTest, RestartWithoutADockOrWithoutAProcessIdentifierSendsNothing) {
    restartDock();
    EXPECT_TRUE(sim->sentSignals().empty());

    // A Dock entry that reports no process must never turn into a signal to -1, which would
    // reach every process of the user.
    launchDock(90);
    sim->workspace().runningApplication(90)->update(
        [](RunningApplicationState& state) { state.processIdentifier = -1; });
    restartDock();
    EXPECT_TRUE(sim->sentSignals().empty());
}

} // namespace
