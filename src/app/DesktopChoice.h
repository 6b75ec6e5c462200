#pragma once

#include <string>

namespace tarvello {

// Which desktop the program runs on, and why, in one log line.
struct DesktopChoice {
    enum class Kind { simulated, x11 };
    Kind kind = Kind::simulated;
    std::string reason;
};

// What the choice depends on: the run's switches and the session's environment.
struct DesktopChoiceInputs {
    bool demoMode = false;
    bool scenario = false;
    bool forcesX11 = false; // --tarvello-x11-desktop
    std::string display;    // $DISPLAY
    std::string waylandDisplay;
    std::string sessionType;     // $XDG_SESSION_TYPE
    std::string toolkitPlatform; // where the window toolkit draws: "xcb" on an X server
};

// The X11 desktop for a normal run of an X11 session (a display, no sign of Wayland, and the
// toolkit drawing there), or when forced; the simulated desktop for demo mode, a scenario run,
// Wayland, no display and a toolkit that draws elsewhere.
DesktopChoice chooseDesktop(const DesktopChoiceInputs& inputs);
// The inputs of this run.
DesktopChoiceInputs desktopChoiceInputsOfThisRun(bool demoMode, bool scenario,
                                                 std::string toolkitPlatform);

} // namespace tarvello
