#include "app/DesktopChoice.h"

#include "platform/core/ProcessInfo.h"
#include "runtime/LaunchSwitches.h"

#include <utility>

namespace tarvello {

DesktopChoice chooseDesktop(const DesktopChoiceInputs& inputs) {
    using Kind = DesktopChoice::Kind;
    if (inputs.demoMode) {
        return {Kind::simulated, "demo mode shows the demo desktop"};
    }
    if (inputs.forcesX11) {
        return {Kind::x11, "the X11 desktop, as the launch asks"};
    }
    if (inputs.scenario) {
        return {Kind::simulated, "the scenario's desktop"};
    }
    if (!inputs.waylandDisplay.empty() || inputs.sessionType == "wayland") {
        return {Kind::simulated,
                "a Wayland session: no ordinary client reaches other applications' windows, "
                "controls or keys there, so the bar shows this program's own windows only"};
    }
    if (inputs.display.empty()) {
        return {Kind::simulated, "no display: the simulated desktop stands in"};
    }
    if (inputs.toolkitPlatform != "xcb") {
        return {Kind::simulated, "the window toolkit draws on \"" + inputs.toolkitPlatform +
                                     "\", not on the X server: the simulated desktop stands in"};
    }
    return {Kind::x11, "the X11 session at " + inputs.display};
}

DesktopChoiceInputs desktopChoiceInputsOfThisRun(bool demoMode, bool scenario,
                                                 std::string toolkitPlatform) {
    auto& process = platform::ProcessInfo::current();
    auto value = [&](const char* name) { return process.environmentValue(name).value_or(""); };
    return {demoMode,
            scenario,
            isLaunchSwitchEnabled(LaunchSwitches::x11Desktop),
            value("DISPLAY"),
            value("WAYLAND_DISPLAY"),
            value("XDG_SESSION_TYPE"),
            std::move(toolkitPlatform)};
}

} // namespace tarvello
