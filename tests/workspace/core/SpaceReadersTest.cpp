#include "workspace/core/SpaceReaders.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/TestEnvironment.h"
#include "workspace/core/SpacesSnapshot.h"

#include <gtest/gtest.h>

using namespace tarvello;
using namespace tarvello::platform;
using tarvello::testing::TestEnvironment;

namespace {

PropertyValue spaceEntry(PropertyValue id, std::string uuid = "") {
    return PropertyDictionary{{"id64", std::move(id)}, {"uuid", std::move(uuid)}};
}

PropertyValue spaceEntry(std::int64_t id) {
    return spaceEntry(PropertyValue(id), "space-" + std::to_string(id));
}

PropertyValue displayEntry(const std::string& identifier, const std::vector<std::int64_t>& spaces,
                           std::optional<std::int64_t> current) {
    PropertyArray list;
    for (auto id : spaces) {
        list.push_back(spaceEntry(id));
    }
    PropertyDictionary display{{"Display Identifier", identifier}, {"Spaces", list}};
    if (current) {
        display["Current Space"] = spaceEntry(*current);
    }
    return display;
}

// Two displays ("UUID-ONE", "UUID-TWO") whose managed-display answer each case scripts.
class SpaceReadersTest : public ::testing::Test {
protected:
    SpaceReadersTest() {
        sim->addDisplay(DisplaySetup{.id = 1, .uuid = "UUID-ONE", .bounds = {0, 0, 1440, 900}});
        sim->addDisplay(DisplaySetup{.id = 2, .uuid = "UUID-TWO", .bounds = {1440, 0, 1920, 1080}});
    }

    TestEnvironment env;
    std::shared_ptr<SimulatedDesktop> sim = SimulatedDesktop::make();
    ScopedDesktop installed{sim};
};

TEST_F(SpaceReadersTest, SnapshotTable) {
    using Ids = std::set<std::uint64_t>;
    struct Case {
        const char* name;
        bool spans;
        PropertyArray displays;
        std::vector<std::uint64_t> activeAnswers;
        std::map<std::uint32_t, std::vector<std::uint64_t>> currentAnswers;
        SpacesSnapshot expected;
    };
    const Case cases[] = {
        {"spanning, Main holds the active Space",
         true,
         {displayEntry("Main", {1, 2, 3}, 2)},
         {2},
         {},
         {2, Ids{2}, Ids{1, 2, 3}}},
        {"spanning, no active Space: the first display's current Space",
         true,
         {PropertyValue("junk"), displayEntry("Main", {1, 2, 3}, 3), displayEntry("Other", {4}, 4)},
         {0},
         {},
         {3, Ids{3}, Ids{1, 2, 3}}},
        {"spanning, active Space in no list: first non-empty list plus it",
         true,
         {displayEntry("Main", {}, std::nullopt), displayEntry("Other", {4, 5}, 4)},
         {9},
         {},
         {9, Ids{9}, Ids{4, 5, 9}}},
        {"spanning, active Space in another display's list",
         true,
         {displayEntry("Main", {1, 2}, 1), displayEntry("Other", {4, 5}, 5)},
         {5},
         {},
         {5, Ids{5}, Ids{4, 5}}},
        {"separate Spaces, both displays current, the smaller is active",
         false,
         {displayEntry("UUID-ONE", {11, 12}, 12), displayEntry("UUID-TWO", {21, 22}, 21)},
         {},
         {{1, {12}}, {2, {21}}},
         {12, Ids{12, 21}, Ids{11, 12, 21, 22}}},
        {"separate Spaces, every display reads 0: the active Space",
         false,
         {displayEntry("UUID-ONE", {11, 12}, 12), displayEntry("UUID-TWO", {21, 22}, 21)},
         {22},
         {{1, {0}}, {2, {0}}},
         {22, Ids{22}, Ids{11, 12, 21, 22}}},
        {"separate Spaces, nothing current at all",
         false,
         {displayEntry("UUID-ONE", {11}, 11)},
         {0},
         {{1, {0}}, {2, {0}}},
         {std::nullopt, Ids{}, Ids{11}}},
        {"id64 as a number object; unreadable entries skipped",
         false,
         {PropertyValue(7),
          PropertyDictionary{
              {"Display Identifier", "UUID-ONE"},
              {"Spaces", PropertyArray{spaceEntry(PropertyValue(11.0)), spaceEntry("twelve"),
                                       PropertyValue("junk"), spaceEntry(PropertyValue(0))}}},
          PropertyDictionary{{"Display Identifier", 2}, {"Spaces", "not a list"}}},
         {},
         {{1, {11}}},
         {11, Ids{11}, Ids{11}}},
    };
    for (const auto& test : cases) {
        auto desktop = SimulatedDesktop::make();
        desktop->addDisplay(DisplaySetup{.id = 1, .uuid = "UUID-ONE", .bounds = {0, 0, 100, 100}});
        desktop->addDisplay(
            DisplaySetup{.id = 2, .uuid = "UUID-TWO", .bounds = {100, 0, 100, 100}});
        ScopedDesktop scoped(desktop);
        desktop->setSpansDisplays(test.spans);
        desktop->scriptManagedDisplaySpaces(test.displays);
        desktop->queueActiveSpaceAnswers(test.activeAnswers);
        for (const auto& [display, answers] : test.currentAnswers) {
            desktop->queueCurrentSpaceAnswers(display, answers);
        }
        EXPECT_EQ(readSpacesSnapshot(), test.expected) << test.name;
    }
}

TEST_F(SpaceReadersTest, NoManagedDisplayAnswerReadsAsNoDisplay) {
    sim->scriptManagedDisplaySpaces(std::nullopt);
    sim->queueActiveSpaceAnswers({5});
    auto snapshot = readSpacesSnapshot();
    EXPECT_EQ(snapshot.activeSpaceID, 5u);
    EXPECT_EQ(snapshot.allSpaceIDs, std::set<std::uint64_t>{5});
}

TEST_F(SpaceReadersTest, StableIdentifiersAreTrimmedAndBlankOnesLeftOut) {
    PropertyDictionary display{{"Display Identifier", "UUID-ONE"},
                               {"Spaces", PropertyArray{spaceEntry(PropertyValue(1), " First\n"),
                                                        spaceEntry(PropertyValue(2), " \t"),
                                                        spaceEntry(PropertyValue(3), "third")}},
                               {"Current Space", spaceEntry(PropertyValue(3), "Third again")}};
    std::map<std::uint64_t, std::string> expected{{1, "First"}, {3, "Third again"}};
    EXPECT_EQ(stableSpaceIdentifiersOfManagedDisplay(display), expected);
    PropertyArray both{
        display,
        PropertyDictionary{{"Spaces", PropertyArray{spaceEntry(PropertyValue(1), "later")}}}};
    expected[1] = "later";
    EXPECT_EQ(stableSpaceIdentifiersOfManagedDisplays(both), expected);
    EXPECT_EQ(findManagedDisplay(both, "UUID-ONE"), both[0].get<PropertyDictionary>());
    EXPECT_EQ(findManagedDisplay(both, "UUID-TWO"), nullptr);
}

TEST_F(SpaceReadersTest, PreferenceFlagsTable) {
    struct Case {
        const char* name;
        std::optional<PropertyValue> stored;
        bool expected;
    };
    const Case cases[] = {
        {"true", PropertyValue(true), true},      {"1", PropertyValue(1), true},
        {"0", PropertyValue(0), false},           {"0.5", PropertyValue(0.5), true},
        {"\"yes\"", PropertyValue("yes"), false}, {"missing", std::nullopt, false},
    };
    for (const auto& test : cases) {
        auto desktop = SimulatedDesktop::make();
        ScopedDesktop scoped(desktop);
        if (test.stored) {
            desktop->setPreferenceValue("com.apple.spaces", "spans-displays", *test.stored);
        }
        EXPECT_EQ(readPreferenceBool("com.apple.spaces", "spans-displays", false), test.expected)
            << test.name;
        EXPECT_EQ(readSpansDisplaysEnabled(), test.expected) << test.name;
    }
    EXPECT_TRUE(readPreferenceBool("com.apple.WindowManager", "EnableTiledWindowMargins", true));
    sim->setPreferenceValue("com.apple.WindowManager", "EnableTiledWindowMargins", "no");
    EXPECT_TRUE(readTiledWindowMarginsEnabled());
}

TEST_F(SpaceReadersTest, FlagsAreReadOnceFromTheInstalledDesktop) {
    EXPECT_FALSE(readSpansDisplaysEnabled());
    sim->setSpansDisplays(true);
    sim->setPreferenceValue("com.apple.WindowManager", "EnableTiledWindowMargins", false);
    EXPECT_FALSE(readSpansDisplaysEnabled());
    EXPECT_TRUE(readTiledWindowMarginsEnabled());
    EXPECT_EQ(makeSkyLightConnectionID(), SimulatedWorld::mainConnection);
}

TEST_F(SpaceReadersTest, CurrentSpaceOfOneDisplay) {
    EXPECT_EQ(currentSpaceIDOfDisplay(2), sim->currentSpace(2));
    sim->queueCurrentSpaceAnswers(2, {0});
    EXPECT_EQ(currentSpaceIDOfDisplay(2), std::nullopt);
    sim->setDisplayUUIDFails(2, true);
    EXPECT_EQ(currentSpaceIDOfDisplay(2), std::nullopt);
    EXPECT_EQ(currentSpaceIDOfDisplay(1), sim->currentSpace(1));
    EXPECT_EQ(currentSpaceIDOfDisplay(9), std::nullopt);
}

TEST_F(SpaceReadersTest, CurrentSpaceOfADisplayWhenSpacesSpanDisplays) {
    auto desktop = SimulatedDesktop::make();
    desktop->addDisplay(DisplaySetup{.id = 1, .bounds = {0, 0, 100, 100}});
    desktop->addDisplay(DisplaySetup{.id = 2, .bounds = {100, 0, 100, 100}});
    ScopedDesktop scoped(desktop);
    desktop->setSpansDisplays(true);
    desktop->setDisplayUUIDFails(2, true); // not needed when Spaces span the displays
    desktop->queueActiveSpaceAnswers({0});
    EXPECT_EQ(currentSpaceIDOfDisplay(2), desktop->currentSpace(1));
}

} // namespace
