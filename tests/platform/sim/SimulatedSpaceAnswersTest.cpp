#include "platform/core/UserDefaults.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tarvello::platform;
using tarvello::testing::TestEnvironment;

namespace {

// Two displays, each with two Spaces of its own.
class SimulatedSpaceAnswersTest : public ::testing::Test {
protected:
    SimulatedSpaceAnswersTest() {
        sim->addDisplay(DisplaySetup{.id = 1,
                                     .uuid = "UUID-ONE",
                                     .bounds = {0, 0, 1440, 900},
                                     .spaces = {{.id = 11}, {.id = 12}}});
        sim->addDisplay(DisplaySetup{.id = 2,
                                     .uuid = "UUID-TWO",
                                     .bounds = {1440, 0, 1920, 1080},
                                     .spaces = {{.id = 21}, {.id = 22}},
                                     .currentSpace = 22});
    }

    WindowServer& server() { return sim->windowServer(); }
    static std::string identifierOf(const PropertyValue& display) {
        return *display.get<PropertyDictionary>()->at("Display Identifier").get<std::string>();
    }

    TestEnvironment env;
    std::shared_ptr<SimulatedDesktop> sim = SimulatedDesktop::make();
    ScopedDesktop installed{sim};
};

TEST_F(SimulatedSpaceAnswersTest, SpanningDisplaysListOneMainEntryAndSetThePreference) {
    auto separate = server().copyManagedDisplaySpaces(1);
    ASSERT_EQ(separate->size(), 2u);
    EXPECT_EQ(identifierOf(separate->at(0)), "UUID-ONE");
    EXPECT_FALSE(sim->systemPreferenceDomain("com.apple.spaces")->object("spans-displays"));

    sim->setSpansDisplays(true);
    auto spanning = server().copyManagedDisplaySpaces(1);
    ASSERT_EQ(spanning->size(), 1u);
    const auto& main = *spanning->at(0).get<PropertyDictionary>();
    EXPECT_EQ(identifierOf(spanning->at(0)), "Main");
    EXPECT_EQ(main.at("Spaces").get<PropertyArray>()->size(), 4u);
    EXPECT_EQ(main.at("Current Space").get<PropertyDictionary>()->at("id64"), PropertyValue(11));
    EXPECT_EQ(server().currentSpaceForDisplay(1, "Main"), 11u);
    EXPECT_EQ(server().currentSpaceForDisplay(1, "UUID-TWO"), 0u);
    EXPECT_EQ(sim->systemPreferenceDomain("com.apple.spaces")->object("spans-displays"),
              PropertyValue(true));
}

TEST_F(SimulatedSpaceAnswersTest, ADisplaysUUIDCanFailAlone) {
    EXPECT_EQ(server().displayUUIDString(2), "UUID-TWO");
    sim->setDisplayUUIDFails(2, true);
    EXPECT_EQ(server().displayUUIDString(2), std::nullopt);
    EXPECT_EQ(server().displayUUIDString(1), "UUID-ONE");
    EXPECT_EQ(server().displays().at(1).uuid, std::nullopt);
    EXPECT_EQ(server().displayUUIDString(9), std::nullopt);
    sim->setDisplayUUIDFails(2, false);
    EXPECT_EQ(server().displays().at(1).uuid, "UUID-TWO");
    EXPECT_THROW(sim->setDisplayUUIDFails(9, true), std::invalid_argument);
}

TEST_F(SimulatedSpaceAnswersTest, AScriptedManagedDisplayAnswerStandsUntilCleared) {
    PropertyArray malformed{PropertyValue("not a display"),
                            PropertyDictionary{{"Display Identifier", "UUID-ONE"},
                                               {"Spaces", PropertyArray{PropertyDictionary{
                                                              {"id64", 11.0}, {"uuid", "  "}}}}}};
    sim->scriptManagedDisplaySpaces(malformed);
    EXPECT_EQ(server().copyManagedDisplaySpaces(1), malformed);
    sim->scriptManagedDisplaySpaces(std::nullopt);
    EXPECT_EQ(server().copyManagedDisplaySpaces(1), std::nullopt);
    sim->clearManagedDisplaySpacesScript();
    EXPECT_EQ(server().copyManagedDisplaySpaces(1)->size(), 2u);
}

TEST_F(SimulatedSpaceAnswersTest, QueuedAnswersComeFirstThenTheLiveOnes) {
    sim->queueActiveSpaceAnswers({0, 12});
    sim->queueCurrentSpaceAnswers(2, {0, 21});
    EXPECT_EQ(server().activeSpace(1), 0u);
    EXPECT_EQ(server().activeSpace(1), 12u);
    EXPECT_EQ(server().activeSpace(1), 11u);
    EXPECT_EQ(server().currentSpaceForDisplay(1, "UUID-ONE"), 11u); // display 1 queued nothing
    EXPECT_EQ(server().currentSpaceForDisplay(1, "UUID-TWO"), 0u);
    EXPECT_EQ(server().currentSpaceForDisplay(1, "UUID-TWO"), 21u);
    EXPECT_EQ(server().currentSpaceForDisplay(1, "UUID-TWO"), 22u);
    EXPECT_THROW(sim->queueCurrentSpaceAnswers(9, {1}), std::invalid_argument);
}

TEST_F(SimulatedSpaceAnswersTest, CallsAreCountedByName) {
    server().activeSpace(1);
    server().activeSpace(1);
    server().copyManagedDisplaySpaces(1);
    server().displayUUIDString(1);
    server().spaceType(1, 11);
    EXPECT_EQ(sim->windowServerCallCount("activeSpace"), 2u);
    EXPECT_EQ(sim->windowServerCallCount("copyManagedDisplaySpaces"), 1u);
    EXPECT_EQ(sim->windowServerCallCount("displayUUIDString"), 1u);
    EXPECT_EQ(sim->windowServerCallCount("spaceType"), 1u);
    EXPECT_EQ(sim->windowServerCallCount("currentSpaceForDisplay"), 0u);
}

} // namespace
