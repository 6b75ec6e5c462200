#include "foundation/TarvelloUserSettingsSnapshot.h"

#include <nlohmann/json.hpp>

namespace tarvello {

using nlohmann::json;

namespace {

// Reads the fields of one JSON object and remembers the first problem.
class FieldReader {
public:
    explicit FieldReader(const json& object) : object_(object) {}

    const std::optional<std::string>& error() const { return error_; }

    // Absent and null alike.
    const json* find(const char* key) const {
        auto found = object_.find(key);
        return found == object_.end() || found->is_null() ? nullptr : &*found;
    }

    std::string requiredText(const char* key) { return text(key, true).value_or(std::string()); }

    std::optional<std::string> optionalText(const char* key) { return text(key, false); }

    bool flag(const char* key, bool required, bool fallback) {
        const auto* value = find(key);
        if (!value) {
            if (required) {
                fail(key, "is missing");
            }
            return fallback;
        }
        if (!value->is_boolean()) {
            fail(key, "is not a boolean");
            return fallback;
        }
        return value->get<bool>();
    }

    void fail(const char* key, const char* problem) {
        if (!error_) {
            error_ = std::string("\"") + key + "\" " + problem;
        }
    }

private:
    std::optional<std::string> text(const char* key, bool required) {
        const auto* value = find(key);
        if (!value) {
            if (required) {
                fail(key, "is missing");
            }
            return std::nullopt;
        }
        if (!value->is_string()) {
            fail(key, "is not text");
            return std::nullopt;
        }
        return value->get<std::string>();
    }

    const json& object_;
    std::optional<std::string> error_;
};

void readShortcut(FieldReader& reader, TarvelloUserSettingsSnapshot& snapshot) {
    const auto* value = reader.find("itemNavigationShortcut");
    if (!value) {
        reader.fail("itemNavigationShortcut", "is missing");
    } else if (auto shortcut = TarvelloItemNavigationShortcut::fromJSON(*value)) {
        snapshot.itemNavigationShortcut = *shortcut;
    } else {
        reader.fail("itemNavigationShortcut", "is not a pair of recorded keys");
    }
}

void readBarConfiguration(FieldReader& reader, TarvelloUserSettingsSnapshot& snapshot) {
    const auto* value = reader.find("performanceBarConfiguration");
    if (!value) {
        snapshot.performanceBarConfiguration = PerformanceBarConfiguration::makeDefault();
    } else if (auto configuration = PerformanceBarConfiguration::fromJSON(*value)) {
        snapshot.performanceBarConfiguration = *configuration;
    } else {
        reader.fail("performanceBarConfiguration", "is not a bar configuration");
    }
}

void readExcludedApplications(FieldReader& reader, TarvelloUserSettingsSnapshot& snapshot) {
    const auto* value = reader.find("hintModeExcludedApplications");
    if (!value) {
        return;
    }
    if (!value->is_array()) {
        reader.fail("hintModeExcludedApplications", "is not a list");
        return;
    }
    for (const auto& element : *value) {
        auto application = TarvelloHintModeExcludedApplication::fromJSON(element);
        if (!application) {
            reader.fail("hintModeExcludedApplications", "holds an entry without a path or name");
            return;
        }
        snapshot.hintModeExcludedApplications.push_back(std::move(*application));
    }
}

} // namespace

json TarvelloUserSettingsSnapshot::toJSON() const {
    auto applications = json::array();
    for (const auto& application : hintModeExcludedApplications) {
        applications.push_back(application.toJSON());
    }
    json object = {
        {"badgeTriggerModifierKey", badgeTriggerModifierKey},
        {"launcherTriggerModifierKey", launcherTriggerModifierKey},
        {"itemNavigationShortcut", itemNavigationShortcut.toJSON()},
        {"runMode", tarvello::toJSON(runMode)},
        {"dockModeIndicatorPlacement", tarvello::toJSON(dockModeIndicatorPlacement)},
        {"isAutomaticVimiumEnabled", isAutomaticScrollEntryEnabled},
        {"interfaceStyle", interfaceStyle},
        {"isPerformanceMonitorEnabled", isPerformanceMonitorEnabled},
        {"performanceBarConfiguration", performanceBarConfiguration.toJSON()},
        {"isClockEnabled", isClockEnabled},
        {"clockDisplayMode", clockDisplayMode},
        {"isStashEnabled", isStashEnabled},
        {"isDiagnosticsReportingEnabled", isDiagnosticsReportingEnabled},
        {"isHintModeEnabled", isHintModeEnabled},
        {"hintModeExcludedApplications", std::move(applications)},
    };
    if (launcherTerminalApplicationPath) {
        object["launcherTerminalApplicationPath"] = *launcherTerminalApplicationPath;
    }
    if (launcherEditorApplicationPath) {
        object["launcherEditorApplicationPath"] = *launcherEditorApplicationPath;
    }
    return object;
}

std::optional<TarvelloUserSettingsSnapshot>
TarvelloUserSettingsSnapshot::fromJSON(const json& object, std::string* error) {
    if (!object.is_object()) {
        if (error) {
            *error = "the settings are not an object";
        }
        return std::nullopt;
    }
    FieldReader reader(object);
    TarvelloUserSettingsSnapshot snapshot;
    snapshot.badgeTriggerModifierKey = reader.requiredText("badgeTriggerModifierKey");
    snapshot.launcherTriggerModifierKey = reader.requiredText("launcherTriggerModifierKey");
    readShortcut(reader, snapshot);
    if (const auto* mode = reader.find("runMode")) {
        snapshot.runMode = tarvelloRunModeFromJSON(*mode);
    }
    if (const auto* placement = reader.find("dockModeIndicatorPlacement")) {
        snapshot.dockModeIndicatorPlacement =
            tarvelloDockModeIndicatorPlacementFromJSON(*placement);
    }
    snapshot.isAutomaticScrollEntryEnabled = reader.flag("isAutomaticVimiumEnabled", false, false);
    snapshot.interfaceStyle = reader.requiredText("interfaceStyle");
    snapshot.isPerformanceMonitorEnabled = reader.flag("isPerformanceMonitorEnabled", true, true);
    readBarConfiguration(reader, snapshot);
    snapshot.isClockEnabled = reader.flag("isClockEnabled", true, true);
    snapshot.clockDisplayMode = reader.optionalText("clockDisplayMode").value_or("digital");
    snapshot.isStashEnabled = reader.flag("isStashEnabled", true, true);
    snapshot.isDiagnosticsReportingEnabled =
        reader.flag("isDiagnosticsReportingEnabled", false, false);
    snapshot.launcherTerminalApplicationPath =
        reader.optionalText("launcherTerminalApplicationPath");
    snapshot.launcherEditorApplicationPath = reader.optionalText("launcherEditorApplicationPath");
    snapshot.isHintModeEnabled = reader.flag("isHintModeEnabled", false, false);
    readExcludedApplications(reader, snapshot);
    if (reader.error()) {
        if (error) {
            *error = *reader.error();
        }
        return std::nullopt;
    }
    return snapshot;
}

} // namespace tarvello

std::size_t std::hash<tarvello::TarvelloUserSettingsSnapshot>::operator()(
    const tarvello::TarvelloUserSettingsSnapshot& snapshot) const {
    // The JSON form holds every field; hashing it keeps the two in step.
    return std::hash<std::string>{}(
        snapshot.toJSON().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}
