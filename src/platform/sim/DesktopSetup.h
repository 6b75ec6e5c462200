#pragma once

#include "platform/core/Date.h"
#include "platform/desktop/AXError.h"
#include "platform/desktop/AXNames.h"
#include "platform/desktop/AXValue.h"
#include "platform/desktop/DockService.h"
#include "platform/desktop/Geometry.h"
#include "platform/desktop/RunningApplication.h"
#include "platform/desktop/WindowServer.h"

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarvello::platform {

// What a test or a scenario file describes; the simulated desktop turns each into live state.

// A user-interface element inside a window, or beside the windows of an application (the
// Dock's lists and items, a menu bar).
struct ElementSetup {
    std::string role = AXRole::unknown;
    std::optional<std::string> subrole{};
    std::optional<std::string> title{};
    std::optional<std::string> identifier{};
    std::optional<std::string> roleDescription{};
    std::optional<DesktopRect>
        frame{}; // global top-left coordinates; elements without one are never hit
    std::map<std::string, AXValue> attributes{};      // any further attribute, any type
    std::map<std::string, AXError> attributeErrors{}; // reads of these answer the code
    std::vector<std::string> actions{};
    std::vector<ElementSetup> children{};
    // Set: the element and its subtree belong to that (running) process, like a view another
    // process draws inside this window.
    std::optional<int> processIdentifier{};
    // Set: virtual seconds every accessibility call on this element takes, instead of the
    // application's latency.
    std::optional<double> accessibilityLatency{};
    // Set: its first child of role "AXMenu" is its "AXMenu" attribute instead of one of its
    // "AXChildren", as some applications hand a menu bar item's menu over.
    bool menuAsAttribute = false;
};

// How an application answers writes of its window's size: it takes them, keeps its size, or
// grants a share of each asked change (an application that snaps to a grid or a text size).
struct WindowResizePolicy {
    enum class Kind { accept, refuse, grantPart };
    Kind kind = Kind::accept;
    double grantedShare = 1; // grantPart: the share of the change taken, 0 to 1
};

struct WindowSetup {
    std::uint32_t number = 0; // 0 takes the next free number
    std::optional<std::string> title{};
    DesktopRect frame{100, 100, 800, 600};
    int layer = 0; // below 0: a desktop element
    // Empty: the current Space of the display under the window's centre.
    std::vector<std::uint64_t> spaces{};
    bool onAllSpaces = false;
    bool minimized = false;
    bool accessible = true; // false: the window server lists it, accessibility does not
    // A sheet or attached window: its "AXParent" is this window of the same application.
    std::optional<std::uint32_t> parentWindow{};
    // Size writes never make the window shorter than this, as a window with a minimum size
    // answers.
    std::optional<double> minimumHeight{};
    std::optional<double> minimumWidth{};
    WindowResizePolicy resizes{};
    // The title bar's buttons ("AXCloseButton", "AXZoomButton"): pressing one closes the window,
    // or fills its display's visible area and back.
    bool hasCloseButton = true;
    bool hasZoomButton = true;
    // False: the element exists but "AXWindows" does not list it yet.
    bool listedByAccessibility = true;
    std::string subrole = AXSubrole::standardWindow;
    std::optional<std::string> roleDescription = "standard window";
    std::optional<std::string> identifier{};
    std::map<std::string, AXValue> attributes{};
    std::map<std::string, AXError> attributeErrors{};
    std::vector<ElementSetup> children{};
};

// How an application answers the assistive switches "AXManualAccessibility" and
// "AXEnhancedUserInterface" written on its element. Refused by default, as by an application
// that knows neither; an accepted write may make the application build web content a while
// later, as embedded web engines do.
struct AssistiveSwitchScript {
    bool acceptsManualAccessibility = false;
    bool acceptsEnhancedUserInterface = false;
    // What "AXEnhancedUserInterface" reads now; accepted writes change it. None: no value.
    std::optional<bool> enhancedUserInterface{};
    // Added to the focused window (else its first window) `contentDelay` seconds after the
    // first accepted write.
    std::optional<ElementSetup> exposedContent{};
    double contentDelay = 0;
};

struct ApplicationSetup {
    int processIdentifier = 0; // 0 takes the next free identifier
    std::optional<std::string> bundleIdentifier{};
    std::optional<std::string> localizedName{};
    std::optional<std::string> bundlePath{};
    std::optional<std::string> executablePath{};
    std::optional<Date> launchDate{};
    ActivationPolicy activationPolicy = ActivationPolicy::regular;
    bool hidden = false;
    bool active = false;
    bool finishedLaunching = true;
    bool unresponsive = false;
    double accessibilityLatency = 0;      // virtual seconds every accessibility call takes
    std::vector<WindowSetup> windows{};   // front to back
    std::vector<ElementSetup> elements{}; // children of the application element besides windows
    // Status items: the children of the application's "AXExtrasMenuBar" (none when empty).
    std::vector<ElementSetup> extrasMenuBarItems{};
    // The items of the application's "AXMenuBar" (none when empty): menu bar items whose menus
    // ("AXMenu") hold menu items, which may hold menus again.
    std::vector<ElementSetup> menuBar{};
    AssistiveSwitchScript assistiveSwitches{};
    // Default: the frontmost accessible window that is not minimised.
    std::optional<std::uint32_t> focusedWindow{};
    std::optional<std::uint32_t> mainWindow{};
};

struct SpaceSetup {
    std::uint64_t id = 0;
    std::optional<std::string> uuid{};
    int type = SpaceTypes::user;
};

struct DisplaySetup {
    std::uint32_t id = 0;
    bool reportsScreenNumber = true;
    std::optional<std::string> uuid{};
    DesktopRect bounds{};                       // global top-left coordinates
    std::optional<DesktopRect> visibleBounds{}; // default: the bounds
    bool isBuiltIn = false;
    double backingScaleFactor = 2;
    std::vector<SpaceSetup> spaces{}; // at least one; a user Space is made when empty
    std::uint64_t currentSpace = 0;   // 0: the first
};

// A setup that does not fit the desktop: `place` names the field of the setup that is wrong
// ("windows[2].number"), `problem` what is wrong with it.
class SimulatedSetupError : public std::invalid_argument {
public:
    SimulatedSetupError(const std::string& place, const std::string& problem)
        : std::invalid_argument(place + ": " + problem), place_(place), problem_(problem) {}
    const std::string& place() const { return place_; }
    const std::string& problem() const { return problem_; }

private:
    std::string place_;
    std::string problem_;
};

struct DockSettings {
    DockOrientationAndPinning orientation{2, 0};
    bool autoHide = false;
    bool relaunchesOnTermination = true;
};

} // namespace tarvello::platform
