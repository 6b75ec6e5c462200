#include "platform/sim/Scenario.h"

#include "platform/desktop/EventTypes.h"
#include "platform/sim/SimulatedDesktop.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace tarvello::platform {

namespace {

using Json = nlohmann::json;

struct ScenarioError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const std::string& path, const std::string& problem) {
    throw ScenarioError(path + ": " + problem);
}

std::string member(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
}

std::string item(const std::string& path, std::size_t index) {
    return path + "[" + std::to_string(index) + "]";
}

void requireObject(const Json& object, const std::string& path) {
    if (!object.is_object()) {
        fail(path.empty() ? "scenario" : path, "expected an object");
    }
}

void checkKeys(const Json& object, const std::string& path,
               std::initializer_list<const char*> allowed) {
    requireObject(object, path);
    for (const auto& item : object.items()) {
        const auto& key = item.key();
        if (std::none_of(allowed.begin(), allowed.end(),
                         [&](const char* name) { return key == name; })) {
            fail(member(path, key), "unknown key");
        }
    }
}

bool boolean(const Json& value, const std::string& path) {
    if (!value.is_boolean()) {
        fail(path, "expected true or false");
    }
    return value.get<bool>();
}

double number(const Json& value, const std::string& path) {
    if (!value.is_number()) {
        fail(path, "expected a number");
    }
    return value.get<double>();
}

// A whole number within [minimum, maximum], compared before any conversion so that nothing
// out of range wraps into range.
template <class T>
T wholeNumber(const Json& value, const std::string& path, T minimum, T maximum) {
    auto refuse = [&] {
        fail(path, "expected a whole number from " + std::to_string(minimum) + " to " +
                       std::to_string(maximum));
    };
    if (!value.is_number_integer()) {
        refuse();
    }
    if (value.is_number_unsigned()) {
        auto result = value.get<std::uint64_t>();
        if (std::cmp_less(result, minimum) || std::cmp_greater(result, maximum)) {
            refuse();
        }
        return static_cast<T>(result);
    }
    auto result = value.get<std::int64_t>();
    if (std::cmp_less(result, minimum) || std::cmp_greater(result, maximum)) {
        refuse();
    }
    return static_cast<T>(result);
}

// Any whole number that the type holds.
template <class T>
T integerOf(const Json& value, const std::string& path) {
    return wholeNumber<T>(value, path, std::numeric_limits<T>::min(),
                          std::numeric_limits<T>::max());
}

std::int64_t integer(const Json& value, const std::string& path) {
    return integerOf<std::int64_t>(value, path);
}

std::uint64_t positive(const Json& value, const std::string& path, std::uint64_t maximum) {
    return wholeNumber<std::uint64_t>(value, path, 1, maximum);
}

// Timeouts and latencies past an hour would only push virtual time towards its end.
constexpr double longestWait = 3600;

double seconds(const Json& value, const std::string& path, bool zeroAllowed) {
    auto result = number(value, path);
    if (result > longestWait || result < 0 || (result == 0 && !zeroAllowed)) {
        fail(path, std::string("expected a number of seconds ") +
                       (zeroAllowed ? "from 0" : "above 0") + " to " +
                       std::to_string(static_cast<int>(longestWait)));
    }
    return result;
}

std::string text(const Json& value, const std::string& path) {
    if (!value.is_string()) {
        fail(path, "expected a text");
    }
    return value.get<std::string>();
}

std::vector<double> numbers(const Json& value, const std::string& path, std::size_t count) {
    if (!value.is_array() || value.size() != count) {
        fail(path, "expected an array of " + std::to_string(count) + " numbers");
    }
    std::vector<double> result;
    for (std::size_t index = 0; index < count; ++index) {
        result.push_back(number(value[index], item(path, index)));
    }
    return result;
}

// Origins and sizes in points, far beyond any screen yet small enough that sums and products
// of them stay exact and finite.
constexpr double farthestCoordinate = 1e7;

std::vector<double> coordinates(const Json& value, const std::string& path, std::size_t count) {
    auto values = numbers(value, path, count);
    for (std::size_t index = 0; index < count; ++index) {
        if (!(std::abs(values[index]) <= farthestCoordinate)) {
            fail(item(path, index), "expected a coordinate from -10000000 to 10000000");
        }
    }
    return values;
}

DesktopRect rect(const Json& value, const std::string& path) {
    auto values = coordinates(value, path, 4);
    return DesktopRect{values[0], values[1], values[2], values[3]};
}

const Json* find(const Json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::optional<std::string> optionalText(const Json& object, const char* key,
                                        const std::string& path) {
    auto* value = find(object, key);
    return value ? std::optional(text(*value, member(path, key))) : std::nullopt;
}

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

// Identifiers must be unique and every reference must name something the file describes.

using SpaceOwners = std::map<std::uint64_t, const DisplaySetup*>;

SpaceOwners checkDisplays(const std::vector<DisplaySetup>& displays) {
    SpaceOwners owners;
    std::set<std::uint32_t> ids;
    for (std::size_t index = 0; index < displays.size(); ++index) {
        const auto& setup = displays[index];
        auto path = item("displays", index);
        if (!ids.insert(setup.id).second) {
            fail(member(path, "id"), "display " + std::to_string(setup.id) + " repeats");
        }
        for (std::size_t spaceIndex = 0; spaceIndex < setup.spaces.size(); ++spaceIndex) {
            auto id = setup.spaces[spaceIndex].id;
            if (!owners.emplace(id, &setup).second) {
                fail(member(item(member(path, "spaces"), spaceIndex), "id"),
                     "Space " + std::to_string(id) + " repeats");
            }
        }
        bool currentIsOwn =
            std::any_of(setup.spaces.begin(), setup.spaces.end(),
                        [&](const SpaceSetup& space) { return space.id == setup.currentSpace; });
        if (setup.currentSpace && !currentIsOwn) {
            fail(member(path, "currentSpace"), "Space " + std::to_string(setup.currentSpace) +
                                                   " is not one of the display's Spaces");
        }
    }
    return owners;
}

// The display under the centre of a frame, as the desktop places a window.
const DisplaySetup* displayUnder(const std::vector<DisplaySetup>& displays,
                                 const DesktopRect& frame) {
    auto centre = frame.center();
    for (const auto& display : displays) {
        if (display.bounds.contains(centre)) {
            return &display;
        }
    }
    return nullptr;
}

void checkWindowSpaces(const WindowSetup& window, const std::string& path,
                       const std::vector<DisplaySetup>& displays, const SpaceOwners& owners) {
    const auto* framedOn = displayUnder(displays, window.frame);
    for (std::size_t index = 0; index < window.spaces.size(); ++index) {
        auto space = window.spaces[index];
        auto spacePath = item(member(path, "spaces"), index);
        auto owner = owners.find(space);
        if (owner == owners.end()) {
            fail(spacePath, "no display has Space " + std::to_string(space));
        }
        if (framedOn && owner->second != framedOn) {
            fail(spacePath, "Space " + std::to_string(space) + " is on display " +
                                std::to_string(owner->second->id) +
                                ", but the window's frame is on display " +
                                std::to_string(framedOn->id));
        }
    }
}

std::set<std::uint32_t> checkApplications(const Scenario& scenario, const SpaceOwners& owners) {
    std::set<int> pids;
    std::set<std::uint32_t> windows;
    for (std::size_t index = 0; index < scenario.applications.size(); ++index) {
        const auto& setup = scenario.applications[index];
        auto path = item("applications", index);
        if (setup.processIdentifier && !pids.insert(setup.processIdentifier).second) {
            fail(member(path, "pid"),
                 "pid " + std::to_string(setup.processIdentifier) + " repeats");
        }
        std::set<std::uint32_t> own;
        for (std::size_t windowIndex = 0; windowIndex < setup.windows.size(); ++windowIndex) {
            const auto& window = setup.windows[windowIndex];
            auto windowPath = item(member(path, "windows"), windowIndex);
            if (window.number && !windows.insert(window.number).second) {
                fail(member(windowPath, "number"),
                     "window " + std::to_string(window.number) + " repeats");
            }
            own.insert(window.number);
            checkWindowSpaces(window, windowPath, scenario.displays, owners);
        }
        for (std::size_t windowIndex = 0; windowIndex < setup.windows.size(); ++windowIndex) {
            auto parent = setup.windows[windowIndex].parentWindow;
            if (parent && !own.count(*parent)) {
                fail(member(item(member(path, "windows"), windowIndex), "parentWindow"),
                     "window " + std::to_string(*parent) + " is not one of its windows");
            }
        }
        for (auto [key, reference] :
             {std::pair{"focusedWindow", setup.focusedWindow}, {"mainWindow", setup.mainWindow}}) {
            if (reference && !own.count(*reference)) {
                fail(member(path, key),
                     "window " + std::to_string(*reference) + " is not one of its windows");
            }
        }
    }
    return windows;
}

void checkWindowOrder(const std::vector<std::uint32_t>& order,
                      const std::set<std::uint32_t>& windows) {
    std::set<std::uint32_t> seen;
    for (std::size_t index = 0; index < order.size(); ++index) {
        auto number = order[index];
        if (!windows.count(number)) {
            fail(item("windowOrder", index),
                 "window " + std::to_string(number) + " is not in the scenario");
        }
        if (!seen.insert(number).second) {
            fail(item("windowOrder", index), "window " + std::to_string(number) + " repeats");
        }
    }
}

void checkReferences(const Scenario& scenario) {
    auto owners = checkDisplays(scenario.displays);
    auto windows = checkApplications(scenario, owners);
    checkWindowOrder(scenario.windowOrder, windows);
}

// Timeline steps: {"at": seconds, "call": name, ...the call's arguments}.

const Json& argument(const Json& step, const char* key, const std::string& path) {
    auto* value = find(step, key);
    if (!value) {
        fail(member(path, key), "missing");
    }
    return *value;
}

int pidArgument(const Json& step, const std::string& path) {
    return static_cast<int>(positive(argument(step, "pid", path), member(path, "pid"), INT32_MAX));
}

std::uint32_t windowArgument(const Json& step, const std::string& path) {
    return static_cast<std::uint32_t>(
        positive(argument(step, "window", path), member(path, "window"), UINT32_MAX));
}

std::uint32_t displayArgument(const Json& step, const std::string& path) {
    return static_cast<std::uint32_t>(
        positive(argument(step, "display", path), member(path, "display"), UINT32_MAX));
}

using StepAction = std::function<void(SimulatedDesktop&)>;

std::uint32_t mouseEventType(const Json& value, const std::string& path) {
    static const std::pair<const char*, std::uint32_t> types[] = {
        {"leftMouseDown", EventType::leftMouseDown},
        {"leftMouseUp", EventType::leftMouseUp},
        {"leftMouseDragged", EventType::leftMouseDragged},
        {"rightMouseDown", EventType::rightMouseDown},
        {"rightMouseUp", EventType::rightMouseUp},
        {"rightMouseDragged", EventType::rightMouseDragged},
        {"otherMouseDown", EventType::otherMouseDown},
        {"otherMouseUp", EventType::otherMouseUp},
        {"otherMouseDragged", EventType::otherMouseDragged},
        {"mouseMoved", EventType::mouseMoved},
    };
    auto name = text(value, path);
    for (const auto& [known, type] : types) {
        if (name == known) {
            return type;
        }
    }
    fail(path, "expected a mouse event type such as \"leftMouseDown\" or \"mouseMoved\"");
}

StepAction mouseEventAction(const Json& step, const std::string& path) {
    auto type = mouseEventType(argument(step, "type", path), member(path, "type"));
    auto at = coordinates(argument(step, "location", path), member(path, "location"), 2);
    std::uint64_t flags = 0;
    if (auto* value = find(step, "flags")) {
        flags = integerOf<std::uint64_t>(*value, member(path, "flags"));
    }
    std::int64_t eventNumber = 0;
    if (auto* value = find(step, "eventNumber")) {
        eventNumber = wholeNumber<std::int64_t>(*value, member(path, "eventNumber"), 0, INT64_MAX);
    }
    DesktopPoint location{at[0], at[1]};
    return [type, location, flags, eventNumber](SimulatedDesktop& desktop) {
        desktop.postMouseEvent(type, location, flags, eventNumber);
    };
}

StepAction preferenceAction(const Json& step, const std::string& path) {
    auto domain = text(argument(step, "domain", path), member(path, "domain"));
    auto key = text(argument(step, "key", path), member(path, "key"));
    const auto& value = argument(step, "value", path);
    auto setting =
        value.is_null() ? std::nullopt : std::optional(propertyValue(value, member(path, "value")));
    return [domain, key, setting](SimulatedDesktop& desktop) {
        desktop.setPreference(domain, key, setting);
    };
}

// The arguments each call takes besides "at" and "call", and how it acts.
StepAction timelineAction(const std::string& call, const Json& step, const std::string& path) {
    auto keys = [&](std::initializer_list<const char*> names) {
        std::vector<const char*> allowed{"at", "call"};
        allowed.insert(allowed.end(), names.begin(), names.end());
        for (const auto& entry : step.items()) {
            if (std::none_of(allowed.begin(), allowed.end(),
                             [&](const char* name) { return entry.key() == name; })) {
                fail(member(path, entry.key()), "unknown key for " + call);
            }
        }
    };
    if (call == "launchApplication") {
        keys({"application"});
        auto setup = application(argument(step, "application", path), member(path, "application"));
        return [setup](SimulatedDesktop& desktop) { desktop.launchApplication(setup); };
    }
    if (call == "quitApplication" || call == "activateApplication" ||
        call == "endProcessUnannounced") {
        keys({"pid"});
        auto pid = pidArgument(step, path);
        if (call == "quitApplication") {
            return [pid](SimulatedDesktop& desktop) { desktop.quitApplication(pid); };
        }
        if (call == "endProcessUnannounced") {
            return [pid](SimulatedDesktop& desktop) { desktop.endProcessUnannounced(pid); };
        }
        return [pid](SimulatedDesktop& desktop) { desktop.activateApplication(pid); };
    }
    if (call == "setApplicationHidden" || call == "setUnresponsive") {
        bool hidden = call == "setApplicationHidden";
        const char* flagKey = hidden ? "hidden" : "unresponsive";
        keys({"pid", flagKey});
        auto pid = pidArgument(step, path);
        auto flag = boolean(argument(step, flagKey, path), member(path, flagKey));
        if (hidden) {
            return
                [pid, flag](SimulatedDesktop& desktop) { desktop.setApplicationHidden(pid, flag); };
        }
        return [pid, flag](SimulatedDesktop& desktop) { desktop.setUnresponsive(pid, flag); };
    }
    if (call == "openWindow") {
        keys({"pid", "window"});
        auto pid = pidArgument(step, path);
        auto setup = window(argument(step, "window", path), member(path, "window"));
        return [pid, setup](SimulatedDesktop& desktop) { desktop.openWindow(pid, setup); };
    }
    if (call == "closeWindow" || call == "focusWindow") {
        keys({"window"});
        auto number = windowArgument(step, path);
        if (call == "closeWindow") {
            return [number](SimulatedDesktop& desktop) { desktop.closeWindow(number); };
        }
        return [number](SimulatedDesktop& desktop) { desktop.focusWindow(number); };
    }
    if (call == "moveWindow") {
        keys({"window", "frame"});
        auto number = windowArgument(step, path);
        auto frame = rect(argument(step, "frame", path), member(path, "frame"));
        return [number, frame](SimulatedDesktop& desktop) { desktop.moveWindow(number, frame); };
    }
    if (call == "retitleWindow") {
        keys({"window", "title"});
        auto number = windowArgument(step, path);
        const auto& value = argument(step, "title", path);
        auto title =
            value.is_null() ? std::nullopt : std::optional(text(value, member(path, "title")));
        return [number, title](SimulatedDesktop& desktop) { desktop.retitleWindow(number, title); };
    }
    if (call == "setWindowMinimized") {
        keys({"window", "minimized"});
        auto number = windowArgument(step, path);
        auto minimized = boolean(argument(step, "minimized", path), member(path, "minimized"));
        return [number, minimized](SimulatedDesktop& desktop) {
            desktop.setWindowMinimized(number, minimized);
        };
    }
    if (call == "setWindowSpaces") {
        keys({"window", "spaces"});
        auto number = windowArgument(step, path);
        const auto& list = argument(step, "spaces", path);
        if (!list.is_array()) {
            fail(member(path, "spaces"), "expected an array of Space identifiers");
        }
        std::vector<std::uint64_t> spaces;
        for (std::size_t index = 0; index < list.size(); ++index) {
            spaces.push_back(positive(list[index], item(member(path, "spaces"), index), INT64_MAX));
        }
        return [number, spaces](SimulatedDesktop& desktop) {
            desktop.setWindowSpaces(number, spaces);
        };
    }
    if (call == "switchSpace") {
        keys({"display", "space"});
        auto id = displayArgument(step, path);
        auto space = positive(argument(step, "space", path), member(path, "space"), INT64_MAX);
        return [id, space](SimulatedDesktop& desktop) { desktop.switchSpace(id, space); };
    }
    if (call == "addDisplay") {
        keys({"setup"});
        auto setup = display(argument(step, "setup", path), member(path, "setup"));
        return [setup](SimulatedDesktop& desktop) { desktop.addDisplay(setup); };
    }
    if (call == "removeDisplay") {
        keys({"display"});
        auto id = displayArgument(step, path);
        return [id](SimulatedDesktop& desktop) { desktop.removeDisplay(id); };
    }
    if (call == "moveDisplay") {
        keys({"display", "bounds"});
        auto id = displayArgument(step, path);
        auto bounds = rect(argument(step, "bounds", path), member(path, "bounds"));
        return [id, bounds](SimulatedDesktop& desktop) { desktop.moveDisplay(id, bounds); };
    }
    if (call == "finishLaunching") {
        keys({"pid"});
        auto pid = pidArgument(step, path);
        return [pid](SimulatedDesktop& desktop) { desktop.finishLaunching(pid); };
    }
    if (call == "setActivationPolicy") {
        keys({"pid", "activationPolicy"});
        auto pid = pidArgument(step, path);
        auto policy = activationPolicy(argument(step, "activationPolicy", path),
                                       member(path, "activationPolicy"));
        return
            [pid, policy](SimulatedDesktop& desktop) { desktop.setActivationPolicy(pid, policy); };
    }
    if (call == "setWindowListedByAccessibility" || call == "setWindowListedByWindowServer") {
        keys({"window", "listed"});
        auto number = windowArgument(step, path);
        auto listed = boolean(argument(step, "listed", path), member(path, "listed"));
        if (call == "setWindowListedByAccessibility") {
            return [number, listed](SimulatedDesktop& desktop) {
                desktop.setWindowListedByAccessibility(number, listed);
            };
        }
        return [number, listed](SimulatedDesktop& desktop) {
            desktop.setWindowListedByWindowServer(number, listed);
        };
    }
    if (call == "setPressedMouseButtons") {
        keys({"buttons"});
        auto buttons = integer(argument(step, "buttons", path), member(path, "buttons"));
        if (buttons < 0 || buttons > UINT32_MAX) {
            fail(member(path, "buttons"), "expected a bit mask from 0 to 4294967295");
        }
        return [buttons](SimulatedDesktop& desktop) {
            desktop.setPressedMouseButtons(static_cast<std::uint32_t>(buttons));
        };
    }
    if (call == "postMouseEvent") {
        keys({"type", "location", "flags", "eventNumber"});
        return mouseEventAction(step, path);
    }
    if (call == "setPreference") {
        keys({"domain", "key", "value"});
        return preferenceAction(step, path);
    }
    if (call == "postWindowNotification") {
        keys({"window", "notification"});
        auto number = windowArgument(step, path);
        auto notification =
            text(argument(step, "notification", path), member(path, "notification"));
        return [number, notification](SimulatedDesktop& desktop) {
            desktop.postAccessibilityNotification(desktop.windowElement(number), notification);
        };
    }
    fail(member(path, "call"), "unknown scripting call \"" + call + "\"");
}

TimelineStep timelineStep(const Json& step, const std::string& path) {
    requireObject(step, path);
    TimelineStep result;
    result.at = number(argument(step, "at", path), member(path, "at"));
    if (!(result.at >= 0)) {
        fail(member(path, "at"), "expected a number of seconds, at least 0");
    }
    result.call = text(argument(step, "call", path), member(path, "call"));
    result.apply = timelineAction(result.call, step, path);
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
