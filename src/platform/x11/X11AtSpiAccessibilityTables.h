#pragma once

#include "platform/atspi/AtSpiBus.h"
#include "platform/atspi/AtSpiNode.h"
#include "platform/atspi/AtSpiTree.h"
#include "platform/atspi/AtSpiVocabulary.h"
#include "platform/desktop/AXAnswers.h"
#include "platform/desktop/Accessibility.h"
#include "platform/desktop/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarvello::platform {

// The bounds and translations the X11 accessibility reads and actions share, named as plainly
// as file-local names for the files of X11AtSpiAccessibility (the only ones to include this).
inline namespace x11atspi {

using axanswers::noValue;
using axanswers::unsupported;
using axanswers::value;

inline constexpr const char* accessibleInterface = "org.a11y.atspi.Accessible";
inline constexpr const char* valueInterface = "org.a11y.atspi.Value";
// The children that show: what a scan for what a person can see walks.
inline constexpr std::string_view visibleChildren = "AXVisibleChildren";
// Long enough for the reads of one scan, short enough that a change made outside is seen on
// the next command.
inline constexpr double nodeLifetime = 0.5;
// Bounds on walks over trees a toolkit may build deep, huge or with cycles.
inline constexpr std::size_t maximumChildren = 4096;
inline constexpr int maximumAncestors = 64;
inline constexpr std::size_t maximumSearchNodes = 2000;
inline constexpr std::size_t maximumTreeNodes = 6000;
inline constexpr int maximumTreeDepth = 40;
inline constexpr AtSpiTreeBounds treeBounds{maximumTreeNodes, maximumTreeDepth, maximumChildren};
// The widest border a toolkit draws around a window's content inside the window.
inline constexpr double maximumWindowBorder = 32;
// The scales a toolkit may draw a window at (GTK's window scaling is a whole number).
inline constexpr double toolkitScales[] = {1, 2, 3};

DesktopRect scaled(const DesktopRect& rect, double scale);
AXError errorOf(AtSpiOutcome outcome);
bool isWindowToken(std::uint64_t token);
// The part of an element's role mapping that depends on where it sits: a menu in a menu bar is
// the bar's item, a menu inside a menu is a submenu item.
AtSpiRoleMapping placedRole(const AtSpiNode& node, const std::string& parentRoleName);
bool isMenu(const AtSpiNode& node);
// What a toolkit may show on a pop-up surface of its own: menus, popovers, dialogs.
bool isPopover(const AtSpiNode& node);
bool isValueRole(std::string_view role);
bool isTextRole(std::string_view role);

// "<Control><Shift>q" as the menu item's command character and modifier bits (shift 1,
// option 2, control 4, no command 8: the Ctrl key stands for command).
struct Shortcut {
    std::string character;
    int modifiers = 8;
};

std::optional<Shortcut> shortcutOf(const std::string& binding);
double timeoutOf(const AXElement& element, double fallback);

} // namespace x11atspi

} // namespace tarvello::platform
