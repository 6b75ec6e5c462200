#include "EventTapTestSupport.h"

#include <gmock/gmock.h>

#include <mutex>
#include <set>

using namespace tarvello;
using namespace tarvello::testing;
using platform::EventFate;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace EventType = platform::EventType;

namespace {

// A registry with one Dock tile and the owned cycle only, whose state the test sets.
class TileRegistry final : public KeyboardLayerServices::DockRegistry {
public:
    explicit TileRegistry(std::shared_ptr<ServiceCallLog> log) : log_(std::move(log)) {}

    platform::DesktopRect tile{900, 1040, 40, 40};
    std::int32_t dockProcess = 77;

    bool addInterceptedMouseCycleOwner() override {
        std::lock_guard lock(mutex_);
        bool wasEmpty = owners_.empty();
        owners_.insert("interceptedMouseCycle");
        return wasEmpty;
    }
    bool removeInterceptedMouseCycleOwner() override {
        std::lock_guard lock(mutex_);
        log_->add("dock.removeInterceptedMouseCycle");
        bool wasEmpty = owners_.empty();
        owners_.erase("interceptedMouseCycle");
        return wasEmpty != owners_.empty();
    }
    DockLauncherMouseDownClaim claimMouseDown(const DockMouseEvent& press) override {
        std::lock_guard lock(mutex_);
        owned_.reset();
        if (press.targetProcessIdentifier == dockProcess && tile.contains(press.location) &&
            !press.modifiersHeld) {
            owned_ = DockOwnedCycle{origins_.snapshotGeneration.value_or(0),
                                    origins_.frontmostProcessIdentifier,
                                    origins_.frontmostGeneration,
                                    std::nullopt,
                                    std::nullopt,
                                    press.location,
                                    false};
            return {DockLauncherMouseDownClaim::Kind::owned, {}};
        }
        return {};
    }
    DockOwnedCycleStep advanceOwnedCycle(const DockMouseEvent& event) override {
        std::lock_guard lock(mutex_);
        if (!owned_) {
            return {};
        }
        DockOwnedCycleStep step{true, advanceOwnedDockCycle(*owned_, event, origins_), *owned_};
        if (event.isRelease) {
            owned_.reset();
        }
        return step;
    }
    void setOrigins(DockRegistryOrigins origins) {
        std::lock_guard lock(mutex_);
        origins_ = origins;
    }
    void addOwner(std::string owner) {
        std::lock_guard lock(mutex_);
        owners_.insert(std::move(owner));
    }
    std::set<std::string> owners() {
        std::lock_guard lock(mutex_);
        return owners_;
    }

private:
    std::shared_ptr<ServiceCallLog> log_;
    std::mutex mutex_;
    std::optional<DockOwnedCycle> owned_;
    DockRegistryOrigins origins_;
    std::set<std::string> owners_;
};

struct Interceptor final : KeyboardLayerServices::DockInterceptor {
    explicit Interceptor(std::shared_ptr<ServiceCallLog> log) : log(std::move(log)) {}
    void handleOwnedDockClick(const DockOwnedCycle& cycle) override {
        log->add("interceptor.ownedClick at " + std::to_string(int(cycle.downLocation.x)));
    }
    std::shared_ptr<ServiceCallLog> log;
};

class DockClicksTest : public EventTapTest {
protected:
    std::shared_ptr<TileRegistry> registry = std::make_shared<TileRegistry>(world.log);

    void SetUp() override {
        KeyboardLayerServices::current().dockRegistry = registry;
        KeyboardLayerServices::current().dockInterceptor = std::make_shared<Interceptor>(world.log);
        registry->setOrigins({1, false, 0, frontmost, 3, std::nullopt, 0});
        startTap();
    }
    platform::InputEvent onTile(std::uint32_t type, double x, double y) {
        auto event = mouse(type, x, y);
        event.windowUnderPointer = 5;
        return event;
    }
    // The Dock is the process under the pointer: the annotated tap carries the key target, so
    // make the Dock frontmost for the click.
    void dockUnderPointer() {
        platform::ApplicationSetup dock;
        dock.processIdentifier = registry->dockProcess;
        dock.bundleIdentifier = "com.apple.dock";
        world.sim->launchApplication(dock);
        world.sim->activateApplication(registry->dockProcess);
        world.env.scheduler().runUntilIdle();
        world.log->take();
    }
};

TEST_F(DockClicksTest, AnOwnedPressIsSwallowedWithItsDragAndRelease) {
    dockUnderPointer();
    registry->setOrigins({1, false, 0, frontmost, 3, std::nullopt, 0});
    EXPECT_EQ(send(onTile(EventType::leftMouseDown, 910, 1050)).kind,
              EventFate::Kind::swallowedByAnnotatedTap);
    EXPECT_THAT(calls(), ElementsAre("tracker.refreshAfterCommitOrClick", "tracker.disarm",
                                     "tracker.refresh", "scroll.deactivate"));
    EXPECT_EQ(registry->owners(), std::set<std::string>{"interceptedMouseCycle"});

    EXPECT_EQ(send(onTile(EventType::leftMouseDragged, 912, 1050)).kind,
              EventFate::Kind::swallowedByAnnotatedTap);
    EXPECT_EQ(send(onTile(EventType::leftMouseUp, 912, 1052)).kind,
              EventFate::Kind::swallowedByAnnotatedTap);
    EXPECT_THAT(calls(), ElementsAre("interceptor.ownedClick at 910",
                                     "dock.removeInterceptedMouseCycle", "tracker.disarm"));
    EXPECT_TRUE(registry->owners().empty());
}

TEST_F(DockClicksTest, AReleaseSevenPointsAwayIsNoClick) {
    dockUnderPointer();
    registry->setOrigins({1, false, 0, frontmost, 3, std::nullopt, 0});
    registry->addOwner("visibleLauncher");
    send(onTile(EventType::leftMouseDown, 910, 1050));
    world.log->take();
    EXPECT_EQ(send(onTile(EventType::leftMouseUp, 917, 1050)).kind,
              EventFate::Kind::swallowedByAnnotatedTap);
    EXPECT_THAT(calls(), ElementsAre("dock.removeInterceptedMouseCycle"));
    EXPECT_EQ(registry->owners(), std::set<std::string>{"visibleLauncher"});
}

TEST_F(DockClicksTest, AReleaseWithoutACyclePassesAndReleasesTheBoundary) {
    EXPECT_TRUE(send(onTile(EventType::leftMouseUp, 10, 10)).reachedApplication());
    EXPECT_THAT(calls(), ElementsAre("dock.removeInterceptedMouseCycle"));
    // A press elsewhere is not the registry's: it reaches the application.
    EXPECT_TRUE(send(onTile(EventType::leftMouseDown, 10, 10)).reachedApplication());
}

TEST(DockClickRulesTest, AnOwnedClickNeedsTheSameSnapshotAndOrigins) {
    DockOwnedCycle cycle{4, 500, 3, std::nullopt, std::nullopt, {0, 0}, false};
    DockRegistryOrigins origins{4, false, 0, 500, 3, std::nullopt, 0};
    DockMouseEvent release;
    release.isRelease = true;
    release.location = {3, 4}; // 5 points away: still a click
    struct Case {
        const char* name;
        DockRegistryOrigins origins;
        bool expected;
    };
    auto changed = [&](auto change) {
        auto copy = origins;
        change(copy);
        return copy;
    };
    for (const auto& c : std::vector<Case>{
             {"same", origins, true},
             {"new snapshot", changed([](auto& o) { o.snapshotGeneration = 5; }), false},
             {"no snapshot", changed([](auto& o) { o.snapshotGeneration.reset(); }), false},
             {"other frontmost", changed([](auto& o) { o.frontmostProcessIdentifier = 501; }),
              false},
             {"frontmost changed meanwhile", changed([](auto& o) { o.frontmostGeneration = 4; }),
              false},
             {"launcher toggle eligible",
              changed([](auto& o) { o.isVisibleLauncherDockToggleEligible = true; }), false},
         }) {
        auto copy = cycle;
        EXPECT_EQ(advanceOwnedDockCycle(copy, release, c.origins), c.expected) << c.name;
    }
    auto drag = release;
    drag.isRelease = false;
    drag.location = {0, 7};
    EXPECT_FALSE(advanceOwnedDockCycle(cycle, drag, origins));
    EXPECT_TRUE(cycle.exceededClickSlop);
    EXPECT_FALSE(advanceOwnedDockCycle(cycle, release, origins));

    DockOwnedCycle toggle{4, std::nullopt, 0, 9, DockFocusedSettingsOrigin{12, 2}, {0, 0}, false};
    EXPECT_TRUE(advanceOwnedDockCycle(toggle, release, {4, true, 9, std::nullopt, 0, 12, 2}));
    EXPECT_FALSE(advanceOwnedDockCycle(toggle, release, {4, true, 9, std::nullopt, 0, 12, 3}));
}

} // namespace
