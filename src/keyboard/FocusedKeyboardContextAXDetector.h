#pragma once

#include "keyboard/KeyboardFocusContext.h"
#include "keyboard/KeyboardFocusElementSnapshot.h"
#include "platform/desktop/AXElement.h"
#include "platform/desktop/AXValue.h"

#include <optional>
#include <string_view>
#include <vector>

namespace tarvello {

// Classifies the focused element of one application, walking from it up through its parents
// under one hard deadline. Every call blocks on the application: never on the main thread.
class FocusedKeyboardContextAXDetector final {
public:
    static constexpr double budget = 0.05;
    static constexpr double minimumRemainingTime = 0.001;
    static constexpr int maximumWalkLength = 32;
    static constexpr double minimumScrollSide = 40;

    // A read that may have failed, or answered that the value is not there.
    struct Read {
        bool failed = false;
        std::optional<platform::AXValue> value;

        static Read failure() { return {true, std::nullopt}; }
    };
    using Values = std::vector<std::optional<platform::AXValue>>;

    // May replace `candidate` (none on entry) with the focused element and its window.
    static KeyboardFocusContext detect(int processIdentifier,
                                       std::optional<FocusedKeyboardContextAXCandidate>& candidate);

    // Deadline-bound primitives, deadline in seconds of uptime: each call gets the remaining time
    // as its messaging timeout and fails when less than 1 ms remains or the deadline passed.
    static Read copyAttribute(const platform::AXElement& element, std::string_view attribute,
                              double deadline);
    // None when the question failed.
    static std::optional<bool> isAttributeSettable(const platform::AXElement& element,
                                                   std::string_view attribute, double deadline);
    // One request; none when it failed, answered another number of values or an error other
    // than "no value" or "unsupported" (which read as absent).
    static std::optional<Values> copyAttributes(const platform::AXElement& element,
                                                const std::vector<std::string_view>& attributes);
    static std::optional<platform::AXElement>
    windowOfElement(const platform::AXElement& element,
                    const platform::AXElement& applicationElement, double deadline);

    struct ElementSnapshot {
        KeyboardFocusElementSnapshot classificationSnapshot;
        std::optional<platform::AXElement> parent;
    };
    static std::optional<ElementSnapshot> readSnapshot(const platform::AXElement& element);

    // True when the remaining time suffices and the element takes it as its timeout.
    static bool prepare(const platform::AXElement& element, double deadline);
    static bool hasPassed(double deadline);
};

// A frame from point and size values; none unless both have those types.
std::optional<platform::DesktopRect>
frameFromValues(const std::optional<platform::AXValue>& position,
                const std::optional<platform::AXValue>& size);

} // namespace tarvello
