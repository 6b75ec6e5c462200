#include "workspace/core/SpaceWindowOrderMemory.h"
#include "support/TestEnvironment.h"
#include "workspace/core/Spaces.h"
#include "workspace/core/WorkspaceCore.h"

#include <gtest/gtest.h>

#include <string>

using namespace tarvello;
using tarvello::testing::TestEnvironment;

namespace {

using Order = std::vector<std::uint32_t>;

TEST(BoundedRecencyMapTest, EvictsTheLeastRecentlyTouchedAndReadsTouch) {
    BoundedRecencyMap<std::string, int> map(3);
    map.setValue(1, "a");
    map.setValue(2, "b");
    map.setValue(3, "c");
    EXPECT_EQ(map.value("a"), 1); // "b" is now the least recently touched
    EXPECT_EQ(map.value("z"), std::nullopt);
    map.setValue(4, "d");
    EXPECT_EQ(map.valuesByKey().count("b"), 0u);
    EXPECT_EQ(map.keysByRecency(), (std::vector<std::string>{"c", "a", "d"}));
    EXPECT_TRUE(map.removeValue("c"));
    EXPECT_FALSE(map.removeValue("c"));
    EXPECT_EQ(map.keysByRecency(), (std::vector<std::string>{"a", "d"}));
    map.touch("ghost"); // a key without a value waits in the list and is dropped in passing
    map.setValue(5, "e");
    map.setValue(6, "f");
    EXPECT_EQ(map.keysByRecency(), (std::vector<std::string>{"d", "ghost", "e", "f"}));
    map.setValue(7, "g");
    map.setValue(8, "h");
    EXPECT_EQ(map.valuesByKey().size(), 3u);
    EXPECT_EQ(map.keysByRecency(), (std::vector<std::string>{"f", "g", "h"}));
}

TEST(SpaceWindowOrderMemoryTest, The129thOrderEvictsTheLeastRecentlyTouched) {
    SpaceWindowOrderMemory memory;
    for (std::uint64_t space = 1; space <= 128; ++space) {
        EXPECT_TRUE(memory.recordWindowOrder({static_cast<std::uint32_t>(space)}, space));
    }
    EXPECT_EQ(memory.windowOrder(1), Order{1}); // reading keeps Space 1 from being evicted
    EXPECT_TRUE(memory.recordWindowOrder({129}, 129));
    EXPECT_EQ(memory.ordersByIdentity.valuesByKey().size(), 128u);
    EXPECT_EQ(memory.windowOrder(1), Order{1});
    EXPECT_EQ(memory.windowOrder(2), Order{});
    EXPECT_EQ(memory.windowOrder(129), Order{129});
}

TEST(SpaceWindowOrderMemoryTest, RecordingReportsWhetherAnythingChanged) {
    SpaceWindowOrderMemory memory;
    EXPECT_FALSE(memory.recordWindowOrder({}, 4)); // nothing to remove
    EXPECT_TRUE(memory.recordWindowOrder({5, 3}, 4));
    EXPECT_FALSE(memory.recordWindowOrder({5, 3}, 4));
    EXPECT_TRUE(memory.recordWindowOrder({3, 5}, 4));
    EXPECT_TRUE(memory.recordWindowOrder({}, 4));
    EXPECT_EQ(memory.windowOrder(4), Order{});
    EXPECT_TRUE(memory.ordersByIdentity.keysByRecency().empty());
}

TEST(SpaceWindowOrderMemoryTest, AnIdentifierIsBoundOnceWhateverItsCaseAndBlanks) {
    SpaceWindowOrderMemory memory;
    EXPECT_FALSE(memory.bindStableIdentifier(" \n", 4));
    EXPECT_TRUE(memory.bindStableIdentifier(" AbC\n", 4));
    EXPECT_FALSE(memory.bindStableIdentifier("abc", 4));
    EXPECT_EQ(memory.stableIdentifiersBySpaceID.value(4), "abc");
    EXPECT_TRUE(memory.recordWindowOrder({7}, 4));
    EXPECT_EQ(memory.ordersByIdentity.valuesByKey().begin()->first,
              SpaceWindowOrderMemory::Identity::stable("abc"));
    // Another Space bound to the same identifier shares its order.
    EXPECT_TRUE(memory.bindStableIdentifier("ABC", 9));
    EXPECT_EQ(memory.windowOrder(9), Order{7});
}

TEST(SpaceWindowOrderMemoryTest, ANumericOrderMovesToTheBoundIdentifierUnlessOneIsThere) {
    SpaceWindowOrderMemory memory;
    memory.recordWindowOrder({1, 2}, 4);
    EXPECT_TRUE(memory.bindStableIdentifier("first", 4));
    EXPECT_EQ(memory.windowOrder(4), (Order{1, 2}));
    EXPECT_FALSE(
        memory.ordersByIdentity.valuesByKey().count(SpaceWindowOrderMemory::Identity::numeric(4)));

    memory.recordWindowOrder({8, 9}, 5);
    memory.recordWindowOrder({6}, 6);
    memory.bindStableIdentifier("second", 6);
    EXPECT_TRUE(memory.bindStableIdentifier("second", 5)); // the stable order wins
    EXPECT_EQ(memory.windowOrder(5), Order{6});
    EXPECT_EQ(memory.ordersByIdentity.valuesByKey().size(), 2u);
    // A numeric identity and a stable one never meet, even for equal texts.
    EXPECT_NE(SpaceWindowOrderMemory::Identity::numeric(5),
              SpaceWindowOrderMemory::Identity::stable("5"));
}

TEST(SpaceWindowOrderMemoryTest, NothingIsRecordedWhileDisplaysSettle) {
    TestEnvironment env;
    auto core = std::make_shared<WorkspaceCore>();
    platform::ScopedServiceOverride<WorkspaceCore> installedCore{core};
    Spaces spaces;
    core->isDisplayTopologySettling = true;
    spaces.recordRememberedWindowOrder({1, 2}, 3);
    EXPECT_EQ(spaces.rememberedWindowOrderMemory.windowOrder(3), Order{});
    core->isDisplayTopologySettling = false;
    spaces.recordRememberedWindowOrder({1, 2}, 3);
    EXPECT_EQ(spaces.rememberedWindowOrderMemory.windowOrder(3), (Order{1, 2}));
    env.scheduler().runUntilIdle();
}

} // namespace
