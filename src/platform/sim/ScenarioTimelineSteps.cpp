#include "platform/sim/ScenarioReading.h"

#include "platform/desktop/EventTypes.h"
#include "platform/sim/SimulatedDesktop.h"

#include <functional>

namespace tarvello::platform {

inline namespace scenarioreading {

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

} // namespace scenarioreading

} // namespace tarvello::platform
