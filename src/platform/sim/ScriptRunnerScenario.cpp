#include "platform/sim/ScriptRunnerSetup.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace tarvello::platform {

namespace {

struct SetupError : std::runtime_error {
    SetupError(const std::string& place, const std::string& problem)
        : std::runtime_error(place + ": " + problem) {}
};

// true, false, {"error": "description"} or "uncompilable".
ScriptRunResult answer(const nlohmann::json& value, const std::string& place) {
    if (value.is_boolean()) {
        return value.get<bool>();
    }
    if (value.is_string() && value.get<std::string>() == "uncompilable") {
        return std::nullopt;
    }
    if (value.is_object() && value.size() == 1 && value.contains("error") &&
        value["error"].is_string() && !value["error"].get<std::string>().empty()) {
        return value["error"].get<std::string>();
    }
    throw SetupError(place, "expected true, false, \"uncompilable\" or {\"error\": a text}");
}

} // namespace

std::optional<ScriptRunnerSetup> ScriptRunnerSetup::fromJSON(const nlohmann::json& section,
                                                             std::string& error) {
    const std::string place = "scriptRunner";
    try {
        if (!section.is_object()) {
            throw SetupError(place, "expected an object");
        }
        ScriptRunnerSetup setup;
        for (const auto& item : section.items()) {
            if (item.key() == "answers") {
                if (!item.value().is_array()) {
                    throw SetupError(place + ".answers", "expected a list");
                }
                for (std::size_t index = 0; index < item.value().size(); ++index) {
                    setup.answers.push_back(answer(
                        item.value()[index], place + ".answers[" + std::to_string(index) + "]"));
                }
            } else if (item.key() == "otherwise") {
                setup.otherwise = answer(item.value(), place + ".otherwise");
            } else {
                throw SetupError(place + "." + item.key(), "unknown key");
            }
        }
        return setup;
    } catch (const SetupError& setupError) {
        error = setupError.what();
    }
    return std::nullopt;
}

} // namespace tarvello::platform
