#include "platform/sim/ScenarioReading.h"

#include "platform/desktop/EventTypes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace tarvello::platform {

inline namespace scenarioreading {

AXValue attributeValue(const Json& value, const std::string& path) {
    if (value.is_boolean()) {
        return value.get<bool>();
    }
    if (value.is_number_integer()) {
        return integer(value, path);
    }
    if (value.is_number()) {
        return value.get<double>();
    }
    if (value.is_string()) {
        return value.get<std::string>();
    }
    if (value.is_object() && value.size() == 1) {
        // Read through the iterator itself: the items() view is a temporary.
        auto only = value.begin();
        const auto& kind = only.key();
        const auto& content = only.value();
        auto inner = member(path, kind);
        if (kind == "url") {
            return AXURL{text(content, inner)};
        }
        if (kind == "point") {
            auto values = coordinates(content, inner, 2);
            return DesktopPoint{values[0], values[1]};
        }
        if (kind == "size") {
            auto values = coordinates(content, inner, 2);
            return Size{values[0], values[1]};
        }
        if (kind == "rect") {
            return rect(content, inner);
        }
    }
    fail(path, "expected true, false, a number, a text, or an object with one of \"url\", "
               "\"point\", \"size\" or \"rect\"");
}

void readAttributes(const Json& object, const std::string& path,
                    std::map<std::string, AXValue>& attributes,
                    std::map<std::string, AXError>& errors) {
    if (auto* values = find(object, "attributes")) {
        requireObject(*values, member(path, "attributes"));
        for (const auto& [name, value] : values->items()) {
            attributes[name] = attributeValue(value, member(member(path, "attributes"), name));
        }
    }
    if (auto* codes = find(object, "attributeErrors")) {
        requireObject(*codes, member(path, "attributeErrors"));
        for (const auto& [name, code] : codes->items()) {
            auto value =
                integerOf<std::int32_t>(code, member(member(path, "attributeErrors"), name));
            errors[name] = axErrorFromCode(value);
        }
    }
}

PropertyValue propertyValue(const Json& value, const std::string& path) {
    if (value.is_boolean()) {
        return value.get<bool>();
    }
    if (value.is_number_integer()) {
        return integer(value, path);
    }
    if (value.is_number()) {
        return value.get<double>();
    }
    if (value.is_string()) {
        return value.get<std::string>();
    }
    if (value.is_array()) {
        PropertyArray array;
        for (std::size_t index = 0; index < value.size(); ++index) {
            array.push_back(propertyValue(value[index], item(path, index)));
        }
        return array;
    }
    if (value.is_object()) {
        PropertyDictionary dictionary;
        for (const auto& [key, entry] : value.items()) {
            dictionary[key] = propertyValue(entry, member(path, key));
        }
        return dictionary;
    }
    fail(path, "null has no property-list value");
}

ElementSetup element(const Json& object, const std::string& path) {
    checkKeys(object, path,
              {"role", "subrole", "title", "identifier", "roleDescription", "frame", "attributes",
               "attributeErrors", "actions", "children", "accessibilityLatency",
               "menuAsAttribute"});
    ElementSetup setup;
    if (auto role = optionalText(object, "role", path)) {
        setup.role = *role;
    }
    setup.subrole = optionalText(object, "subrole", path);
    setup.title = optionalText(object, "title", path);
    setup.identifier = optionalText(object, "identifier", path);
    setup.roleDescription = optionalText(object, "roleDescription", path);
    if (auto* frame = find(object, "frame")) {
        setup.frame = rect(*frame, member(path, "frame"));
    }
    readAttributes(object, path, setup.attributes, setup.attributeErrors);
    if (auto* latency = find(object, "accessibilityLatency")) {
        setup.accessibilityLatency = seconds(*latency, member(path, "accessibilityLatency"), true);
    }
    if (auto* actions = find(object, "actions")) {
        if (!actions->is_array()) {
            fail(member(path, "actions"), "expected an array of texts");
        }
        for (std::size_t index = 0; index < actions->size(); ++index) {
            setup.actions.push_back(text((*actions)[index], item(member(path, "actions"), index)));
        }
    }
    if (auto* menuAsAttribute = find(object, "menuAsAttribute")) {
        setup.menuAsAttribute = boolean(*menuAsAttribute, member(path, "menuAsAttribute"));
    }
    if (auto* children = find(object, "children")) {
        if (!children->is_array()) {
            fail(member(path, "children"), "expected an array of elements");
        }
        for (std::size_t index = 0; index < children->size(); ++index) {
            setup.children.push_back(
                element((*children)[index], item(member(path, "children"), index)));
        }
    }
    return setup;
}

std::vector<ElementSetup> elements(const Json& object, const char* key, const std::string& path) {
    std::vector<ElementSetup> result;
    if (auto* list = find(object, key)) {
        if (!list->is_array()) {
            fail(member(path, key), "expected an array of elements");
        }
        for (std::size_t index = 0; index < list->size(); ++index) {
            result.push_back(element((*list)[index], item(member(path, key), index)));
        }
    }
    return result;
}

std::optional<double> minimumLength(const Json& object, const char* key, const char* noun,
                                    const std::string& path) {
    auto* minimum = find(object, key);
    if (!minimum) {
        return std::nullopt;
    }
    auto minimumPath = member(path, key);
    auto length = number(*minimum, minimumPath);
    if (!(length >= 0 && length <= 200'000)) {
        fail(minimumPath, std::string("expected a ") + noun + " from 0 to 200000");
    }
    return length;
}

// "accept", "refuse", or {"grantedShare": 0.5}.
WindowResizePolicy resizePolicy(const Json& value, const std::string& path) {
    if (value.is_string()) {
        auto name = value.get<std::string>();
        if (name == "accept") {
            return {};
        }
        if (name == "refuse") {
            return {WindowResizePolicy::Kind::refuse};
        }
    } else if (value.is_object()) {
        checkKeys(value, path, {"grantedShare"});
        if (auto* share = find(value, "grantedShare")) {
            auto sharePath = member(path, "grantedShare");
            auto granted = number(*share, sharePath);
            if (!(granted >= 0 && granted <= 1)) {
                fail(sharePath, "expected a share from 0 to 1");
            }
            return {WindowResizePolicy::Kind::grantPart, granted};
        }
    }
    fail(path, "expected \"accept\", \"refuse\" or {\"grantedShare\": share}");
}

WindowSetup window(const Json& object, const std::string& path) {
    checkKeys(
        object, path,
        {"number",        "title",           "frame",    "layer",           "spaces",
         "minimized",     "accessible",      "subrole",  "roleDescription", "identifier",
         "attributes",    "attributeErrors", "children", "parentWindow",    "listedByAccessibility",
         "minimumHeight", "minimumWidth",    "resizes",  "closeButton",     "zoomButton"});
    WindowSetup setup;
    if (auto* number = find(object, "number")) {
        setup.number =
            static_cast<std::uint32_t>(positive(*number, member(path, "number"), UINT32_MAX));
    }
    setup.title = optionalText(object, "title", path);
    if (auto* frame = find(object, "frame")) {
        setup.frame = rect(*frame, member(path, "frame"));
    }
    if (auto* layer = find(object, "layer")) {
        setup.layer = integerOf<int>(*layer, member(path, "layer"));
    }
    if (auto* spaces = find(object, "spaces")) {
        auto spacesPath = member(path, "spaces");
        if (spaces->is_string() && spaces->get<std::string>() == "all") {
            setup.onAllSpaces = true;
        } else if (spaces->is_array()) {
            for (std::size_t index = 0; index < spaces->size(); ++index) {
                setup.spaces.push_back(
                    positive((*spaces)[index], item(spacesPath, index), INT64_MAX));
            }
        } else {
            fail(spacesPath, "expected an array of Space identifiers or \"all\"");
        }
    }
    if (auto* minimized = find(object, "minimized")) {
        setup.minimized = boolean(*minimized, member(path, "minimized"));
    }
    if (auto* accessible = find(object, "accessible")) {
        setup.accessible = boolean(*accessible, member(path, "accessible"));
    }
    if (auto* listed = find(object, "listedByAccessibility")) {
        setup.listedByAccessibility = boolean(*listed, member(path, "listedByAccessibility"));
    }
    if (auto subrole = optionalText(object, "subrole", path)) {
        setup.subrole = *subrole;
    }
    if (auto description = optionalText(object, "roleDescription", path)) {
        setup.roleDescription = *description;
    }
    setup.identifier = optionalText(object, "identifier", path);
    readAttributes(object, path, setup.attributes, setup.attributeErrors);
    setup.children = elements(object, "children", path);
    setup.minimumHeight = minimumLength(object, "minimumHeight", "height", path);
    setup.minimumWidth = minimumLength(object, "minimumWidth", "width", path);
    if (auto* resizes = find(object, "resizes")) {
        setup.resizes = resizePolicy(*resizes, member(path, "resizes"));
    }
    if (auto* close = find(object, "closeButton")) {
        setup.hasCloseButton = boolean(*close, member(path, "closeButton"));
    }
    if (auto* zoom = find(object, "zoomButton")) {
        setup.hasZoomButton = boolean(*zoom, member(path, "zoomButton"));
    }
    if (auto* parent = find(object, "parentWindow")) {
        setup.parentWindow =
            static_cast<std::uint32_t>(positive(*parent, member(path, "parentWindow"), UINT32_MAX));
    }
    return setup;
}

ActivationPolicy activationPolicy(const Json& value, const std::string& path) {
    auto name = text(value, path);
    if (name == "regular") {
        return ActivationPolicy::regular;
    }
    if (name == "accessory") {
        return ActivationPolicy::accessory;
    }
    if (name == "prohibited") {
        return ActivationPolicy::prohibited;
    }
    fail(path, "expected \"regular\", \"accessory\" or \"prohibited\"");
}

std::optional<std::uint32_t> windowReference(const Json& object, const char* key,
                                             const std::string& path) {
    auto* value = find(object, key);
    if (!value) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(positive(*value, member(path, key), UINT32_MAX));
}

AssistiveSwitchScript assistiveSwitches(const Json& object, const std::string& path) {
    if (!object.is_object()) {
        fail(path, "expected an object");
    }
    checkKeys(object, path,
              {"manualAccessibility", "enhancedUserInterface", "enhancedUserInterfaceValue",
               "content", "contentDelay"});
    AssistiveSwitchScript script;
    if (auto* manual = find(object, "manualAccessibility")) {
        script.acceptsManualAccessibility = boolean(*manual, member(path, "manualAccessibility"));
    }
    if (auto* enhanced = find(object, "enhancedUserInterface")) {
        script.acceptsEnhancedUserInterface =
            boolean(*enhanced, member(path, "enhancedUserInterface"));
    }
    if (auto* current = find(object, "enhancedUserInterfaceValue")) {
        script.enhancedUserInterface =
            boolean(*current, member(path, "enhancedUserInterfaceValue"));
    }
    if (auto* content = find(object, "content")) {
        script.exposedContent = element(*content, member(path, "content"));
    }
    if (auto* delay = find(object, "contentDelay")) {
        script.contentDelay = seconds(*delay, member(path, "contentDelay"), true);
    }
    return script;
}

ApplicationSetup application(const Json& object, const std::string& path) {
    checkKeys(object, path,
              {"pid", "bundleIdentifier", "name", "bundlePath", "executablePath", "launchDate",
               "activationPolicy", "hidden", "active", "finishedLaunching", "unresponsive",
               "accessibilityLatency", "windows", "elements", "extrasMenuBar", "menuBar",
               "assistiveSwitches", "focusedWindow", "mainWindow"});
    ApplicationSetup setup;
    if (auto* pid = find(object, "pid")) {
        setup.processIdentifier = static_cast<int>(positive(*pid, member(path, "pid"), INT32_MAX));
    }
    setup.bundleIdentifier = optionalText(object, "bundleIdentifier", path);
    setup.localizedName = optionalText(object, "name", path);
    setup.bundlePath = optionalText(object, "bundlePath", path);
    setup.executablePath = optionalText(object, "executablePath", path);
    if (auto* date = find(object, "launchDate")) {
        setup.launchDate = Date{number(*date, member(path, "launchDate"))};
    }
    if (auto* policy = find(object, "activationPolicy")) {
        setup.activationPolicy = activationPolicy(*policy, member(path, "activationPolicy"));
    }
    for (auto [key, field] : {std::pair{"hidden", &setup.hidden},
                              {"active", &setup.active},
                              {"finishedLaunching", &setup.finishedLaunching},
                              {"unresponsive", &setup.unresponsive}}) {
        if (auto* value = find(object, key)) {
            *field = boolean(*value, member(path, key));
        }
    }
    if (setup.hidden && setup.active) {
        fail(member(path, "active"), "a hidden application cannot be active");
    }
    if (auto* latency = find(object, "accessibilityLatency")) {
        setup.accessibilityLatency = seconds(*latency, member(path, "accessibilityLatency"), true);
    }
    if (auto* windows = find(object, "windows")) {
        if (!windows->is_array()) {
            fail(member(path, "windows"), "expected an array of windows");
        }
        for (std::size_t index = 0; index < windows->size(); ++index) {
            setup.windows.push_back(
                window((*windows)[index], item(member(path, "windows"), index)));
        }
    }
    setup.elements = elements(object, "elements", path);
    setup.extrasMenuBarItems = elements(object, "extrasMenuBar", path);
    setup.menuBar = elements(object, "menuBar", path);
    if (auto* switches = find(object, "assistiveSwitches")) {
        setup.assistiveSwitches = assistiveSwitches(*switches, member(path, "assistiveSwitches"));
    }
    setup.focusedWindow = windowReference(object, "focusedWindow", path);
    setup.mainWindow = windowReference(object, "mainWindow", path);
    return setup;
}

int spaceType(const Json& value, const std::string& path) {
    if (value.is_number_integer()) {
        return integerOf<int>(value, path);
    }
    if (!value.is_string()) {
        fail(path, "expected \"user\", \"system\", \"fullscreen\" or a whole number");
    }
    auto name = value.get<std::string>();
    if (name == "user") {
        return SpaceTypes::user;
    }
    if (name == "system") {
        return SpaceTypes::system;
    }
    if (name == "fullscreen") {
        return SpaceTypes::fullScreen;
    }
    fail(path, "expected \"user\", \"system\", \"fullscreen\" or a whole number");
}

DisplaySetup display(const Json& object, const std::string& path) {
    checkKeys(object, path,
              {"id", "reportsScreenNumber", "uuid", "bounds", "visibleBounds", "builtIn", "scale",
               "spaces", "currentSpace"});
    DisplaySetup setup;
    auto* id = find(object, "id");
    if (!id) {
        fail(member(path, "id"), "missing");
    }
    setup.id = static_cast<std::uint32_t>(positive(*id, member(path, "id"), UINT32_MAX));
    if (auto* reports = find(object, "reportsScreenNumber")) {
        setup.reportsScreenNumber = boolean(*reports, member(path, "reportsScreenNumber"));
    }
    setup.uuid = optionalText(object, "uuid", path);
    auto* bounds = find(object, "bounds");
    if (!bounds) {
        fail(member(path, "bounds"), "missing");
    }
    setup.bounds = rect(*bounds, member(path, "bounds"));
    if (!(setup.bounds.width > 0 && setup.bounds.height > 0)) {
        fail(member(path, "bounds"), "expected a width and a height above 0");
    }
    if (auto* visible = find(object, "visibleBounds")) {
        setup.visibleBounds = rect(*visible, member(path, "visibleBounds"));
    }
    if (auto* builtIn = find(object, "builtIn")) {
        setup.isBuiltIn = boolean(*builtIn, member(path, "builtIn"));
    }
    if (auto* scale = find(object, "scale")) {
        setup.backingScaleFactor = number(*scale, member(path, "scale"));
        if (!(setup.backingScaleFactor > 0)) {
            fail(member(path, "scale"), "expected a number above 0");
        }
    }
    if (auto* spaces = find(object, "spaces")) {
        auto spacesPath = member(path, "spaces");
        if (!spaces->is_array()) {
            fail(spacesPath, "expected an array of Spaces");
        }
        for (std::size_t index = 0; index < spaces->size(); ++index) {
            const auto& space = (*spaces)[index];
            auto spacePath = item(spacesPath, index);
            checkKeys(space, spacePath, {"id", "uuid", "type"});
            SpaceSetup spaceSetup;
            auto* spaceID = find(space, "id");
            if (!spaceID) {
                fail(member(spacePath, "id"), "missing");
            }
            spaceSetup.id = positive(*spaceID, member(spacePath, "id"), INT64_MAX);
            spaceSetup.uuid = optionalText(space, "uuid", spacePath);
            if (auto* type = find(space, "type")) {
                spaceSetup.type = spaceType(*type, member(spacePath, "type"));
            }
            setup.spaces.push_back(spaceSetup);
        }
    }
    if (auto* current = find(object, "currentSpace")) {
        setup.currentSpace = positive(*current, member(path, "currentSpace"), INT64_MAX);
    }
    return setup;
}

} // namespace scenarioreading

} // namespace tarvello::platform
