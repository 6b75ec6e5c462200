#pragma once

#include "keyboard/KeyboardFocusContext.h"
#include "keyboard/layers/ScrollModeScrollAreaSnapshot.h"
#include "keyboard/layers/ScrollModeTokens.h"
#include "platform/desktop/AXElement.h"
#include "platform/desktop/Geometry.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

// Short questions scroll mode asks the frontmost application. Each blocks on that application:
// call them off the main thread. None reports errors; an unreadable fact gives the safe answer.
namespace tarvello {

enum class WebContentFocusOutcome {
    // Focus is in the web area already, or stays where it was.
    unchanged,
    // The web area took keyboard focus.
    focused,
    // The application's focus left the scanned window: abandon the activation.
    focusLost,
};

struct ScrollModeInputField {
    platform::DesktopPoint center;
    platform::DesktopRect frame;
    bool operator==(const ScrollModeInputField&) const = default;
};

struct ScrollModeFocusProbes {
    static constexpr double focusCheckTimeout = 0.05;
    static constexpr double documentTestTimeout = 0.15;
    static constexpr double documentTestDeadline = 0.5;
    static constexpr int documentTestWalkLength = 24;
    static constexpr double inputScanTimeout = 1.0;
    static constexpr double inputScanDeadline = 0.5;
    static constexpr int inputScanElementLimit = 3000;
    static constexpr std::size_t inputFieldLimit = 26;
    static constexpr double minimumInputFieldSide = 6;

    // The focused window when the application is frontmost; one request.
    static std::optional<platform::AXElement>
    copyFrontmostFocusedWindow(const platform::AXElement& application);
    // The focused window and element when the application is frontmost; one request.
    static std::optional<std::pair<platform::AXElement, platform::AXElement>>
    copyFocusedWindowAndElement(const platform::AXElement& application);
    // The attribute's value when it is an element.
    static std::optional<platform::AXElement>
    copyElementAttribute(const platform::AXElement& element, std::string_view attribute);

    // True when the candidate no longer describes the application's focus.
    static bool isFocusedWindowCandidateStale(
        const ScrollModeFocusedWindowCandidate& candidate, std::int32_t processIdentifier,
        const std::optional<FocusedKeyboardContextAXCandidate>& automatic);
    static WebContentFocusOutcome
    focusWebContent(const ScrollModeWebContentFocusCandidate& candidate,
                    std::int32_t processIdentifier, bool movesFocus);
    // Whether Home and End would scroll the document: focus inside a web area with no text
    // field, editable element or control on the way up. False for anything uncertain.
    static bool isFocusInNonEditableWebContent(std::int32_t processIdentifier,
                                               const ScrollModeDocumentBoundaryJumpToken& token);
    // Enabled text-input fields of the focused window showing at least 6 x 6 points inside the
    // window and `clip`, breadth first, at most 26.
    static std::vector<ScrollModeInputField> scanInputFields(std::int32_t processIdentifier,
                                                             const platform::DesktopRect& clip);
};

} // namespace tarvello
