#include "platform/sim/InputSourcesSetup.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

namespace tarvello::platform {

namespace {

struct SetupError : std::runtime_error {
    SetupError(const std::string& place, const std::string& problem)
        : std::runtime_error(place + ": " + problem) {}
};

void checkKeys(const nlohmann::json& object, const std::string& place,
               std::initializer_list<const char*> known) {
    if (!object.is_object()) {
        throw SetupError(place, "expected an object");
    }
    for (const auto& item : object.items()) {
        const std::string& key = item.key();
        if (std::find_if(known.begin(), known.end(),
                         [&](const char* name) { return key == name; }) == known.end()) {
            throw SetupError(place + "." + key, "unknown key");
        }
    }
}

std::optional<std::string> optionalText(const nlohmann::json& value, const std::string& place) {
    if (value.is_null()) {
        return std::nullopt;
    }
    if (!value.is_string() || value.get<std::string>().empty()) {
        throw SetupError(place, "expected a text or null");
    }
    return value.get<std::string>();
}

InputSourceSetup source(const nlohmann::json& value, const std::string& place) {
    checkKeys(value, place, {"identifier", "layout"});
    auto identifier = value.find("identifier");
    if (identifier == value.end()) {
        throw SetupError(place + ".identifier", "missing");
    }
    InputSourceSetup setup;
    auto text = optionalText(*identifier, place + ".identifier");
    if (!text) {
        throw SetupError(place + ".identifier", "expected a text");
    }
    setup.identifier = *text;
    if (auto layout = value.find("layout"); layout != value.end()) {
        setup.layout = optionalText(*layout, place + ".layout");
        if (setup.layout && *setup.layout != "us" && *setup.layout != "french") {
            throw SetupError(place + ".layout", "expected \"us\", \"french\" or null");
        }
    }
    return setup;
}

} // namespace

std::optional<InputSourcesSetup> InputSourcesSetup::fromJSON(const nlohmann::json& section,
                                                             std::string& error) {
    const std::string place = "inputSources";
    try {
        checkKeys(section, place, {"sources", "selected"});
        InputSourcesSetup setup;
        if (auto sources = section.find("sources"); sources != section.end()) {
            if (!sources->is_array()) {
                throw SetupError(place + ".sources", "expected a list");
            }
            for (std::size_t index = 0; index < sources->size(); ++index) {
                setup.sources.push_back(
                    source((*sources)[index], place + ".sources[" + std::to_string(index) + "]"));
            }
        }
        if (auto selected = section.find("selected"); selected != section.end()) {
            setup.selected = optionalText(*selected, place + ".selected");
        }
        return setup;
    } catch (const SetupError& setupError) {
        error = setupError.what();
    }
    return std::nullopt;
}

} // namespace tarvello::platform
