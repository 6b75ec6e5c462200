#include "WindowLayerTestSupport.h"

#include "platform/core/Clock.h"
#include "platform/desktop/Accessibility.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tarvello::testing {
namespace {

using platform::AXError;
constexpr int reader = ScrollWorld::reader;

// The reader has "AXEnhancedUserInterface" on (or as given) and lets it be switched.
std::function<void(platform::ApplicationSetup&)> enhanced(std::optional<bool> value = true) {
    return [value](platform::ApplicationSetup& setup) {
        setup.assistiveSwitches.acceptsEnhancedUserInterface = true;
        setup.assistiveSwitches.enhancedUserInterface = value;
    };
}

// One layer generation of a token, entered and left straight on the window-command layer.
struct Layer {
    explicit Layer(WindowLayerWorld& world)
        : world(world), generation(*token->openWindowLayerGeneration()) {}

    void enter(bool disables = true) {
        world.commands->enterWindowLayer(reader, generation, token, disables,
                                         [this](bool prepared) { entered.push_back(prepared); });
    }
    void leave() {
        token->closeWindowLayerGeneration(generation);
        world.commands->leaveWindowLayer(generation, token, [this](bool restored) {
            left.push_back(restored);
            leftAt = platform::Clock::current().uptimeNanoseconds();
        });
    }
    bool tokenIsClean() {
        return token->withLock([](WindowCommandSessionToken::Fields& fields) {
            return fields.enhancedAccessibilityLeases.empty() &&
                   fields.preparedWindowLayerGenerations.empty() &&
                   fields.failedWindowLayerGenerations.empty();
        });
    }

    WindowLayerWorld& world;
    WindowCommandSessionTokenPtr token = std::make_shared<WindowCommandSessionToken>();
    std::uint64_t generation;
    std::vector<bool> entered;
    std::vector<bool> left;
    std::uint64_t leftAt = 0;
};

// Entered with the attribute switched off, then left while the application refuses it on.
void leaveRefusingTheRestore(WindowLayerWorld& world, Layer& layer) {
    layer.enter();
    world.settle();
    world.sim().scriptEnhancedUserInterfaceWrites(reader, true, {}, AXError::failure);
    layer.leave();
    world.settle();
}

std::optional<bool> prepareActivation(WindowLayerWorld& world) {
    std::optional<bool> clean;
    world.commands->prepareScrollModeActivation(reader, [&](bool answer) { clean = answer; });
    world.settle();
    return clean;
}

TEST(WindowCommandLeaseTest, AnEnterOvertakenByItsLeaveCompletesNever) {
    WindowLayerWorld world(enhanced());
    Layer layer(world);
    layer.enter();
    layer.leave();
    world.settle();
    EXPECT_TRUE(layer.entered.empty());
    EXPECT_EQ(layer.left, std::vector<bool>{true});
    EXPECT_TRUE(world.enhancedInterfaceWrites().empty());
    EXPECT_TRUE(layer.tokenIsClean());
}

TEST(WindowCommandLeaseTest, ALeaveDuringTheSwitchOffSwitchesItBackOn) {
    WindowLayerWorld world(enhanced());
    world.sim().setAccessibilityLatency(reader, 0.1);
    Layer layer(world);
    layer.enter();
    world.world.env.scheduler().advance(0.15); // read done, the write of false under way
    layer.leave();
    world.settle();
    EXPECT_TRUE(layer.entered.empty());
    EXPECT_EQ(layer.left, std::vector<bool>{true});
    EXPECT_EQ(world.enhancedInterfaceWrites(), (std::vector<bool>{false, true}));
    EXPECT_EQ(world.sim().enhancedUserInterface(reader), true);
    EXPECT_TRUE(layer.tokenIsClean());
}

TEST(WindowCommandLeaseTest, OnlyASwitchedOffAttributeIsRestored) {
    struct Row {
        const char* name;
        std::optional<bool> value;
        bool disables;
        std::vector<bool> writes;
    };
    const std::vector<Row> rows = {
        {"outside the set", true, false, {}},
        {"already off", false, true, {}},
        {"unreadable", std::nullopt, true, {}},
        {"on, in the set", true, true, {false, true}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        WindowLayerWorld world(enhanced(row.value));
        Layer layer(world);
        layer.enter(row.disables);
        world.settle();
        EXPECT_EQ(layer.entered, std::vector<bool>{true});
        EXPECT_TRUE(layer.token->isPrepared(layer.generation));
        layer.leave();
        world.settle();
        EXPECT_EQ(layer.left, std::vector<bool>{true});
        EXPECT_EQ(world.enhancedInterfaceWrites(), row.writes);
        EXPECT_EQ(world.sim().enhancedUserInterface(reader), row.value);
        EXPECT_TRUE(layer.tokenIsClean());
    }
}

TEST(WindowCommandLeaseTest, AnApplicationThatQuitCountsAsRestored) {
    WindowLayerWorld world(enhanced());
    Layer layer(world);
    layer.enter();
    world.settle();
    world.sim().quitApplication(reader);
    layer.leave();
    world.settle();
    EXPECT_EQ(layer.left, std::vector<bool>{true});
    EXPECT_EQ(world.enhancedInterfaceWrites(), std::vector<bool>{false});
    EXPECT_TRUE(layer.tokenIsClean());
}

TEST(WindowCommandLeaseTest, ARefusedRestoreIsRetriedAndBlocksTheApplication) {
    WindowLayerWorld world(enhanced());
    auto& scheduler = world.world.env.scheduler();
    Layer layer(world);
    leaveRefusingTheRestore(world, layer);
    EXPECT_EQ(layer.left, std::vector<bool>{false});
    EXPECT_EQ(world.beeps(), 1);
    auto switchOnAttempts = [&] {
        auto writes = world.enhancedInterfaceWrites();
        return std::count(writes.begin(), writes.end(), true);
    };
    EXPECT_EQ(switchOnAttempts(), 1);
    // Retries 150, 450 and 900 ms apart, then none.
    const std::pair<double, long> steps[] = {{0.149, 1}, {0.001, 2}, {0.449, 2}, {0.001, 3},
                                             {0.899, 3}, {0.001, 4}, {10, 4}};
    for (auto [seconds, attempts] : steps) {
        scheduler.advance(seconds);
        EXPECT_EQ(switchOnAttempts(), attempts);
    }
    EXPECT_FALSE(layer.tokenIsClean()) << "the token keeps its lease";

    // Until it takes, scroll mode cannot start for the application and no layer prepares.
    EXPECT_EQ(prepareActivation(world), false);
    world.world.enter();
    EXPECT_FALSE(world.controller().isActive());
    Layer next(world);
    next.enter();
    world.settle();
    EXPECT_EQ(next.entered, std::vector<bool>{false});
    EXPECT_EQ(world.beeps(), 2);

    world.sim().scriptEnhancedUserInterfaceWrites(reader, true, {});
    EXPECT_EQ(prepareActivation(world), true);
    EXPECT_EQ(world.sim().enhancedUserInterface(reader), true);
    world.world.enter();
    EXPECT_TRUE(world.controller().isActive());
}

TEST(WindowCommandLeaseTest, AQuitApplicationLeavesNoPendingRestore) {
    WindowLayerWorld world(enhanced());
    Layer layer(world);
    leaveRefusingTheRestore(world, layer);
    ASSERT_TRUE(world.commands->recoveryStore().containsLease(reader));
    world.sim().quitApplication(reader);
    world.world.env.scheduler().advance(0.15);
    EXPECT_FALSE(world.commands->recoveryStore().containsLease(reader));
}

TEST(WindowCommandLeaseTest, CannotCompleteOnceThenSuccessRestoresAfter25Milliseconds) {
    WindowLayerWorld world(enhanced());
    Layer layer(world);
    layer.enter();
    world.settle();
    world.sim().scriptEnhancedUserInterfaceWrites(reader, true, {AXError::cannotComplete});
    auto started = platform::Clock::current().uptimeNanoseconds();
    layer.leave();
    world.settle();
    EXPECT_EQ(layer.left, std::vector<bool>{true});
    EXPECT_EQ(layer.leftAt - started, 25'000'000u);
    EXPECT_EQ(world.sim().enhancedUserInterface(reader), true);
    EXPECT_EQ(world.beeps(), 0);
}

TEST(WindowCommandLeaseTest, OneRecoveryRetriesTheLeasesOfEveryToken) {
    WindowLayerWorld world(enhanced(false));
    auto element = [&] { return platform::Accessibility::current().applicationElement(reader); };
    for (auto generation : {1, 2}) {
        WindowCommandEnhancedAccessibilityRecoveryKey key{platform::UUID::random(),
                                                          static_cast<std::uint64_t>(generation)};
        world.commands->recoveryStore().store(key, {reader, element(), true});
    }
    world.sim().scriptEnhancedUserInterfaceWrites(reader, true, {AXError::failure});
    EXPECT_EQ(prepareActivation(world), false) << "the first lease's restore was refused";
    EXPECT_EQ(world.enhancedInterfaceWrites(), (std::vector<bool>{true, true}));
    EXPECT_EQ(world.commands->recoveryStore().snapshot().size(), 1u);
    EXPECT_EQ(prepareActivation(world), true) << "it reads on now";
    EXPECT_FALSE(world.commands->recoveryStore().containsLease(reader));
}

} // namespace
} // namespace tarvello::testing
