#include "platform/sim/Scenario.h"

#include "platform/sim/ScenarioReading.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace tarvello::platform {

namespace {

template <class T, class F>
std::vector<T> list(const Json& root, const char* key, F&& read) {
    std::vector<T> result;
    if (auto* values = find(root, key)) {
        if (!values->is_array()) {
            fail(key, "expected an array");
        }
        for (std::size_t index = 0; index < values->size(); ++index) {
            result.push_back(read((*values)[index], item(key, index)));
        }
    }
    return result;
}

Scenario scenarioFrom(const Json& root) {
    checkKeys(root, "",
              {"accessibilityTrusted", "messagingTimeout", "displays", "applications",
               "windowOrder", "dock", "preferences", "calendarStore", "inputSources",
               "scriptRunner", "timeline"});
    Scenario scenario;
    if (auto* trusted = find(root, "accessibilityTrusted")) {
        scenario.accessibilityTrusted = boolean(*trusted, "accessibilityTrusted");
    }
    if (auto* timeout = find(root, "messagingTimeout")) {
        scenario.messagingTimeout = seconds(*timeout, "messagingTimeout", false);
    }
    scenario.displays = list<DisplaySetup>(root, "displays", display);
    scenario.applications = list<ApplicationSetup>(root, "applications", application);
    scenario.windowOrder = list<std::uint32_t>(root, "windowOrder", [](auto& value, auto path) {
        return static_cast<std::uint32_t>(positive(value, path, UINT32_MAX));
    });
    if (auto* dock = find(root, "dock")) {
        checkKeys(*dock, "dock", {"orientation", "pinning", "autoHide", "relaunchesOnTermination"});
        if (auto* value = find(*dock, "orientation")) {
            scenario.dock.orientation.orientation =
                integerOf<std::int32_t>(*value, "dock.orientation");
        }
        if (auto* value = find(*dock, "pinning")) {
            scenario.dock.orientation.pinning = integerOf<std::int32_t>(*value, "dock.pinning");
        }
        if (auto* value = find(*dock, "autoHide")) {
            scenario.dock.autoHide = boolean(*value, "dock.autoHide");
        }
        if (auto* value = find(*dock, "relaunchesOnTermination")) {
            scenario.dock.relaunchesOnTermination = boolean(*value, "dock.relaunchesOnTermination");
        }
    }
    if (auto* preferences = find(root, "preferences")) {
        requireObject(*preferences, "preferences");
        for (const auto& [domain, values] : preferences->items()) {
            auto path = member("preferences", domain);
            if (!values.is_object()) {
                fail(path, "expected an object of preference keys");
            }
            scenario.preferences[domain] =
                std::get<PropertyDictionary>(propertyValue(values, path).storage);
        }
    }
    if (auto* calendarStore = find(root, "calendarStore")) {
        std::string problem;
        scenario.calendarStore = CalendarStoreSetup::fromJSON(*calendarStore, problem);
        if (!scenario.calendarStore) {
            throw ScenarioError(problem);
        }
    }
    if (auto* inputSources = find(root, "inputSources")) {
        std::string problem;
        scenario.inputSources = InputSourcesSetup::fromJSON(*inputSources, problem);
        if (!scenario.inputSources) {
            throw ScenarioError(problem);
        }
    }
    if (auto* scriptRunner = find(root, "scriptRunner")) {
        std::string problem;
        scenario.scriptRunner = ScriptRunnerSetup::fromJSON(*scriptRunner, problem);
        if (!scenario.scriptRunner) {
            throw ScenarioError(problem);
        }
    }
    scenario.timeline = list<TimelineStep>(root, "timeline", timelineStep);
    checkReferences(scenario);
    return scenario;
}

// Refuses a key that appears twice in one object, which JSON readers would otherwise settle
// silently by keeping one of the two values, and a scenario past the size the program models
// (its windows and elements are counted before any document is built from the text).
// A pass of its own over the text: the reader's filtering callback rescans an array at the end
// of each of its objects, which made a long list of windows take minutes.
class DuplicateKeyCheck final : public nlohmann::json_sax<Json> {
public:
    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool string(string_t&) override { return value(); }
    bool binary(binary_t&) override { return value(); }
    bool start_object(std::size_t) override {
        auto path = nextPath();
        count(path);
        containers_.push_back({false, path, {}, {}});
        return true;
    }
    bool key(string_t& key) override {
        auto& object = containers_.back();
        object.key = key;
        if (!object.keys.insert(object.key).second) {
            fail(member(object.path, object.key), "the key appears twice");
        }
        return true;
    }
    bool end_object() override { return end(); }
    bool start_array(std::size_t) override {
        containers_.push_back({true, nextPath(), {}, {}});
        return true;
    }
    bool end_array() override { return end(); }
    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& error) override {
        syntaxError = error.what();
        return false;
    }

    std::string syntaxError;

private:
    struct Container {
        bool isArray = false;
        std::string path;
        std::set<std::string> keys;
        std::string key;
        std::size_t count = 0;
    };

    bool value() {
        nextPath();
        return true;
    }
    bool end() {
        containers_.pop_back();
        return true;
    }

    // An object that is an item of a "windows" array is a window; of "children", "elements" or
    // "extrasMenuBar", an element.
    void count(const std::string& path) {
        if (containers_.size() < 2 || !containers_.back().isArray) {
            return;
        }
        const auto& list = containers_[containers_.size() - 2].key;
        if (list == "windows" && ++windows_ > Scenario::maximumWindows) {
            fail(path, "a scenario holds at most " + std::to_string(Scenario::maximumWindows) +
                           " windows");
        }
        if ((list == "children" || list == "elements" || list == "extrasMenuBar") &&
            ++elements_ > Scenario::maximumElements) {
            fail(path, "a scenario holds at most " + std::to_string(Scenario::maximumElements) +
                           " elements");
        }
    }

    // The place of the value that begins now.
    std::string nextPath() {
        if (containers_.empty()) {
            return "";
        }
        auto& parent = containers_.back();
        return parent.isArray ? item(parent.path, parent.count++) : member(parent.path, parent.key);
    }

    std::vector<Container> containers_;
    std::size_t windows_ = 0;
    std::size_t elements_ = 0;
};

} // namespace

std::optional<Scenario> Scenario::parse(std::string_view json, std::string& error) {
    Json document;
    try {
        DuplicateKeyCheck check;
        // Syntax errors, and numbers too large for a double.
        if (!Json::sax_parse(json, &check)) {
            error = "not valid JSON: " + check.syntaxError;
            return std::nullopt;
        }
        document = Json::parse(json);
    } catch (const Json::exception& parseError) {
        error = std::string("not valid JSON: ") + parseError.what();
        return std::nullopt;
    } catch (const ScenarioError& refusal) {
        error = refusal.what();
        return std::nullopt;
    }
    try {
        return scenarioFrom(document);
    } catch (const ScenarioError& scenarioError) {
        error = scenarioError.what();
    }
    return std::nullopt;
}

std::optional<Scenario> Scenario::parseFile(const std::string& path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    std::ostringstream contents;
    contents << file.rdbuf();
    auto scenario = parse(contents.str(), error);
    if (!scenario) {
        error = path + ": " + error;
    }
    return scenario;
}

} // namespace tarvello::platform