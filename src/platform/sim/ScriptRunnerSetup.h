#pragma once

#include "platform/desktop/ScriptRunner.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <vector>

namespace tarvello::platform {

// How the simulated script runner answers: `answers` one run each, in order, then `otherwise`
// for every later run.
struct ScriptRunnerSetup {
    std::vector<ScriptRunResult> answers;
    ScriptRunResult otherwise = false;

    // A scenario's "scriptRunner" section; on failure `error` names the place and the problem
    // ("scriptRunner.answers[2]: ...").
    static std::optional<ScriptRunnerSetup> fromJSON(const nlohmann::json& section,
                                                     std::string& error);
};

} // namespace tarvello::platform
