#pragma once

#include "keyboard/AutomaticScrollEntry.h"
#include "platform/desktop/AXElement.h"
#include "platform/desktop/Geometry.h"

#include <optional>
#include <string>

namespace tarvello {

enum class KeyboardTextInputContext {
    editableText,
    // A terminal's text area: the keys go straight to the program running in it.
    interactiveTerminal,
};

// What holds keyboard focus in one application, as far as automatic scroll entry cares.
// Frames and points are in accessibility coordinates.
struct KeyboardFocusContext {
    enum class Kind { text, scrollable, scrollScanCandidate, blocked, unknown };

    Kind kind = Kind::unknown;
    KeyboardTextInputContext textInput = KeyboardTextInputContext::editableText; // text
    // `scrollable`: the scroll container's part inside the window; `scrollScanCandidate`: the
    // window.
    platform::DesktopRect frame;
    platform::DesktopPoint focusPoint;

    static KeyboardFocusContext text(KeyboardTextInputContext context) {
        return {Kind::text, context, {}, {}};
    }
    static KeyboardFocusContext scrollable(platform::DesktopRect targetFrame,
                                           platform::DesktopPoint focusPoint) {
        return {Kind::scrollable, {}, targetFrame, focusPoint};
    }
    static KeyboardFocusContext scrollScanCandidate(platform::DesktopRect windowFrame,
                                                    platform::DesktopPoint focusPoint) {
        return {Kind::scrollScanCandidate, {}, windowFrame, focusPoint};
    }
    static KeyboardFocusContext blocked() { return {Kind::blocked, {}, {}, {}}; }
    static KeyboardFocusContext unknown() { return {}; }

    // Scrollable content: the only contexts that may start scroll mode by themselves.
    bool invitesScrolling() const {
        return kind == Kind::scrollable || kind == Kind::scrollScanCandidate;
    }
    bool operator==(const KeyboardFocusContext& other) const;
};

// The focused element with its window, as the classification found them.
struct FocusedKeyboardContextAXCandidate {
    platform::AXElement focusedElement;
    platform::AXElement focusedWindow;
    AutomaticScrollEntryWindowIdentity windowIdentity;

    bool isSameFocus(const FocusedKeyboardContextAXCandidate& other) const {
        return focusedWindow == other.focusedWindow && focusedElement == other.focusedElement;
    }
};

// How scroll mode was asked to start.
enum class PendingScrollEntryTrigger { temporaryHintReturn, automaticDiscovery, forcedControlI };

// A terminal whose text area only counts as a shell when the application describes it so.
bool isInteractiveTerminalShell(const std::optional<std::string>& bundleIdentifier,
                                const std::optional<std::string>& role,
                                const std::optional<std::string>& description);

} // namespace tarvello
