#include "platform/core/DispatchGroup.h"
#include "platform/core/RealScheduler.h"
#include "platform/desktop/AXNames.h"
#include "platform/desktop/Workspace.h"
#include "platform/sim/SimulatedDesktop.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace tarvello::platform;

namespace {

// A simulated desktop with one display, on real threads.
class SimulatedDesktopThreadsTest : public ::testing::Test {
protected:
    SimulatedDesktopThreadsTest() {
        sim->addDisplay(DisplaySetup{.id = 1, .bounds = {0, 0, 1440, 900}});
    }

    std::shared_ptr<RealScheduler> scheduler = std::make_shared<RealScheduler>();
    ScopedScheduler installedScheduler{scheduler};
    std::shared_ptr<SimulatedDesktop> sim = SimulatedDesktop::make();
    ScopedDesktop installed{sim};
};

// The program reads the desktop from the query queues' threads while the main thread changes it.
TEST_F(SimulatedDesktopThreadsTest, QueriesOnPoolThreadsWhileTheMainThreadScripts) {
    ApplicationSetup setup;
    setup.processIdentifier = 900;
    for (std::uint32_t number = 1; number <= 3; ++number) {
        setup.windows.push_back(WindowSetup{.number = number, .title = "untitled"});
    }
    sim->launchApplication(setup);
    auto application = sim->applicationElement(900);

    std::atomic<int> missing{0};
    DispatchGroup group;
    DispatchQueue queue("co.morvane.Tarvello.ax-query", DispatchQueue::Kind::concurrent);
    for (int reader = 0; reader < 6; ++reader) {
        group.enter();
        queue.async([&] {
            auto& accessibility = Accessibility::current();
            for (int round = 0; round < 150; ++round) {
                auto windows = accessibility.copyAttributeValue(application, AXAttribute::windows);
                auto* list = windows.get<AXElementList>();
                if (!list || list->size() != 3) {
                    ++missing;
                    continue;
                }
                for (const auto& window : *list) {
                    if (!accessibility.copyAttributeValue(window, AXAttribute::title).string()) {
                        ++missing;
                    }
                }
                WindowServer::current().copyWindowList(WindowListQuery::onScreenExcludingDesktop());
            }
            group.leave();
        });
    }
    for (int round = 0; round < 300; ++round) {
        auto number = static_cast<std::uint32_t>(round % 3 + 1);
        sim->moveWindow(number, DesktopRect{double(round), 10, 300, 200});
        sim->retitleWindow(number, "title " + std::to_string(round));
        sim->focusWindow(number);
    }
    ASSERT_TRUE(group.wait(30));
    EXPECT_EQ(missing.load(), 0);
    EXPECT_EQ(sim->accessibilityCallCount(false), 6u * 150u * 4u);
}

// The list of running applications is read on other threads while the main thread launches and
// ends applications: each read sees one list, whole.
TEST_F(SimulatedDesktopThreadsTest, RunningApplicationsReadWhileTheMainThreadLaunchesAndEnds) {
    sim->launchApplication(ApplicationSetup{.processIdentifier = 900});

    std::atomic<bool> done{false};
    std::atomic<int> missing{0};
    DispatchGroup group;
    DispatchQueue queue("co.morvane.Tarvello.workspace-read", DispatchQueue::Kind::concurrent);
    for (int reader = 0; reader < 4; ++reader) {
        group.enter();
        queue.async([&, reader] {
            auto& workspace = Workspace::current();
            while (!done) {
                if (!workspace.runningApplication(900) || workspace.runningApplications().empty()) {
                    ++missing;
                }
                workspace.runningApplication(901 + reader);
            }
            group.leave();
        });
    }
    for (int round = 0; round < 400; ++round) {
        auto pid = 901 + round % 4;
        sim->launchApplication(ApplicationSetup{.processIdentifier = pid});
        sim->quitApplication(pid);
    }
    done = true;
    ASSERT_TRUE(group.wait(30));
    EXPECT_EQ(missing.load(), 0);
}

} // namespace
