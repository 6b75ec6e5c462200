#include "platform/desktop/InputSources.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <thread>

using namespace tarvello::platform;
using tarvello::testing::TestEnvironment;

namespace {

std::u16string textOf(const KeyboardLayoutPtr& layout, VirtualKeyCode code) {
    return std::u16string(translate(*layout, code).view());
}

class SimulatedInputSourcesTest : public ::testing::Test {
protected:
    TestEnvironment env;
    std::shared_ptr<SimulatedDesktop> sim = SimulatedDesktop::make();
    ScopedDesktop installed{sim};
    SimulatedInputSources& sources = sim->simulatedInputSources();
};

TEST_F(SimulatedInputSourcesTest, StartsOnTheUSLayout) {
    auto& current = InputSources::current();
    EXPECT_EQ(current.currentInputSourceIdentifier(), SimulatedInputSources::usIdentifier);
    auto layout = current.currentKeyboardLayout();
    ASSERT_TRUE(layout);
    EXPECT_EQ(textOf(layout, KeyCode::a), u"a");
    EXPECT_EQ(textOf(layout, KeyCode::digit1), u"1");
    EXPECT_EQ(textOf(layout, KeyCode::leftBracket), u"[");
    EXPECT_EQ(textOf(layout, KeyCode::leftShift), u"");
    EXPECT_EQ(textOf(layout, 500), u"");
}

TEST_F(SimulatedInputSourcesTest, TheFrenchLayoutMovesLettersAndDigits) {
    sources.selectInputSource(SimulatedInputSources::frenchIdentifier);
    auto layout = InputSources::current().currentKeyboardLayout();
    ASSERT_TRUE(layout);
    EXPECT_EQ(textOf(layout, KeyCode::a), u"q");
    EXPECT_EQ(textOf(layout, KeyCode::q), u"a");
    EXPECT_EQ(textOf(layout, KeyCode::digit2), u"é");
    EXPECT_EQ(textOf(layout, KeyCode::j), u"j");
}

TEST_F(SimulatedInputSourcesTest, AnInputMethodSharesTheUSLayout) {
    auto us = InputSources::current().currentKeyboardLayout();
    sources.selectInputSource(SimulatedInputSources::inputMethodIdentifier);
    EXPECT_EQ(InputSources::current().currentInputSourceIdentifier(),
              SimulatedInputSources::inputMethodIdentifier);
    EXPECT_EQ(InputSources::current().currentKeyboardLayout(), us);
}

TEST_F(SimulatedInputSourcesTest, NoSourceAndSourcesWithoutLayout) {
    sources.addInputSource({"keyboard.inputmethod.Handwriting", std::nullopt});
    sources.selectInputSource("keyboard.inputmethod.Handwriting");
    EXPECT_EQ(InputSources::current().currentInputSourceIdentifier(),
              "keyboard.inputmethod.Handwriting");
    EXPECT_FALSE(InputSources::current().currentKeyboardLayout());

    sources.selectInputSource(std::nullopt);
    EXPECT_FALSE(InputSources::current().currentInputSourceIdentifier());
    EXPECT_FALSE(InputSources::current().currentKeyboardLayout());

    EXPECT_THROW(sources.selectInputSource("keyboard.layout.Klingon"), std::invalid_argument);
    EXPECT_THROW(sources.addInputSource({SimulatedInputSources::usIdentifier, "us"}),
                 std::invalid_argument);
    EXPECT_THROW(sources.addInputSource({"other", "dvorak"}), std::invalid_argument);
}

TEST_F(SimulatedInputSourcesTest, ChangesArePostedOnTheMainThread) {
    int received = 0;
    bool onMain = false;
    auto observer = InputSources::current().notificationCenter().addObserver(
        selectedKeyboardInputSourceDidChangeNotification, [&](const Notification&) {
            ++received;
            onMain = MainQueue::isMainThread();
        });
    sources.selectInputSource(SimulatedInputSources::frenchIdentifier);
    EXPECT_EQ(received, 1);

    std::thread([&] { sources.selectInputSource(SimulatedInputSources::usIdentifier); }).join();
    EXPECT_EQ(received, 1);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(received, 2);
    EXPECT_TRUE(onMain);
}

TEST(SimulatedInputSourcesScenarioTest, AScenarioAddsAndSelectsSources) {
    TestEnvironment env;
    std::string error;
    auto scenario = Scenario::parse(R"({"inputSources": {
        "sources": [{"identifier": "keyboard.layout.Other", "layout": "french"},
                    {"identifier": "keyboard.inputmethod.Plain", "layout": null}],
        "selected": "keyboard.layout.Other"}})",
                                    error);
    ASSERT_TRUE(scenario) << error;
    auto sim = SimulatedDesktop::fromScenario(*scenario, &error);
    ASSERT_TRUE(sim) << error;
    auto& sources = sim->inputSources();
    EXPECT_EQ(sources.currentInputSourceIdentifier(), "keyboard.layout.Other");
    EXPECT_EQ(sources.currentKeyboardLayout(), simulatedKeyboardLayout("french"));

    auto none = Scenario::parse(R"({"inputSources": {"selected": null}})", error);
    ASSERT_TRUE(none) << error;
    EXPECT_FALSE(
        SimulatedDesktop::fromScenario(*none)->inputSources().currentInputSourceIdentifier());
}

TEST(SimulatedInputSourcesScenarioTest, BadSectionsNameThePlace) {
    struct Case {
        const char* json;
        const char* message;
    };
    for (const auto& bad : std::vector<Case>{
             {R"({"inputSources": []})", "inputSources: expected an object"},
             {R"({"inputSources": {"sources": [{"layout": "us"}]}})",
              "inputSources.sources[0].identifier: missing"},
             {R"({"inputSources": {"sources": [{"identifier": "x", "layout": "dvorak"}]}})",
              "inputSources.sources[0].layout: expected \"us\", \"french\" or null"},
             {R"({"inputSources": {"chosen": "x"}})", "inputSources.chosen: unknown key"},
         }) {
        std::string error;
        EXPECT_FALSE(Scenario::parse(bad.json, error)) << bad.json;
        EXPECT_NE(error.find(bad.message), std::string::npos) << error;
    }
    std::string error;
    auto unknown = Scenario::parse(R"({"inputSources": {"selected": "nowhere"}})", error);
    ASSERT_TRUE(unknown);
    EXPECT_FALSE(SimulatedDesktop::fromScenario(*unknown, &error));
    EXPECT_NE(error.find("inputSources: no input source \"nowhere\""), std::string::npos) << error;
}

} // namespace
