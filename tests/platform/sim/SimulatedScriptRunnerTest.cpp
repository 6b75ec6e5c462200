#include "platform/sim/SimulatedScriptRunner.h"

#include "platform/sim/Scenario.h"

#include <gtest/gtest.h>

namespace tarvello::platform {
namespace {

TEST(SimulatedScriptRunnerTest, RecordsEveryTextAndAnswersInTurnThenTheStandingAnswer) {
    std::string error;
    auto scenario = Scenario::parse(R"({"scriptRunner": {
        "answers": [true, {"error": "Not authorized"}, "uncompilable"], "otherwise": false}})",
                                    error);
    ASSERT_TRUE(scenario) << error;
    ScopedScriptRunner installed(std::make_shared<SimulatedScriptRunner>(*scenario->scriptRunner));
    auto& runner = ScriptRunner::current();
    EXPECT_EQ(runner.run("a\n\"b\""), ScriptRunResult(true));
    EXPECT_EQ(runner.run("b"), ScriptRunResult(std::string("Not authorized")));
    EXPECT_EQ(runner.run("c"), ScriptRunResult());
    EXPECT_EQ(runner.run("d"), ScriptRunResult(false));
    auto& simulated = static_cast<SimulatedScriptRunner&>(runner);
    simulated.queueAnswers({true});
    EXPECT_EQ(runner.run("e"), ScriptRunResult(true));
    EXPECT_EQ(simulated.sentScripts(), (std::vector<std::string>{"a\n\"b\"", "b", "c", "d", "e"}));
}

TEST(SimulatedScriptRunnerTest, WithoutARunnerEveryScriptFailsWithAReason) {
    ScopedScriptRunner installed(nullptr);
    auto answer = ScriptRunner::current().run("return true");
    ASSERT_TRUE(answer && std::holds_alternative<std::string>(*answer));
    EXPECT_EQ(std::get<std::string>(*answer), "this desktop has no scripting bridge");
}

TEST(SimulatedScriptRunnerTest, BadSectionsNameThePlace) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"scriptRunner": []})", "scriptRunner: expected an object"},
        {R"({"scriptRunner": {"answer": []}})", "scriptRunner.answer: unknown key"},
        {R"({"scriptRunner": {"answers": true}})", "scriptRunner.answers: expected a list"},
        {R"({"scriptRunner": {"answers": [true, "yes"]}})", "scriptRunner.answers[1]: expected"},
        {R"({"scriptRunner": {"answers": [{"error": ""}]}})", "scriptRunner.answers[0]: expected"},
        {R"({"scriptRunner": {"otherwise": 1}})", "scriptRunner.otherwise: expected"},
    };
    for (const auto& [json, expected] : cases) {
        std::string error;
        EXPECT_FALSE(Scenario::parse(json, error)) << json;
        EXPECT_NE(error.find(expected), std::string::npos) << json << " gave " << error;
    }
}

} // namespace
} // namespace tarvello::platform
