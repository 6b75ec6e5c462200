#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarvello {

// Why a window is left out of the bar's list, focus tracking and the Launcher's tests; in the
// order the rules are tried.
enum class WindowExclusionReason {
    ownApplication,
    unknownSubrole,
    noSpaces,
    systemDialog,
    attachedChildWindow,
    excludedIdentifier,
    inputMethodCandidate,
    browserInputAccessory,
    browserTransientAccessory,
    compactWindow,
    missingDisplay,
    minimized,
    applicationHidden,
};

// "own-application", "unknown-subrole", ...
std::string_view rawValue(WindowExclusionReason reason);
std::optional<WindowExclusionReason> windowExclusionReasonFromRawValue(std::string_view text);

class Application;

// What the exclusion rules read of a window's application.
struct WindowOwnerFacts {
    bool isThisProcess = false;
    bool isHidden = false;
    bool isBundlelessWineWindowOwner = false;
    std::optional<std::string> bundleIdentifier;

    // None of an absent application.
    static WindowOwnerFacts of(const Application* owner);
};

struct WindowExclusionOptions {
    bool includeMinimized = false;
    // With `includeMinimized`: a minimised window needs neither Spaces nor a display.
    bool tolerateMinimizedPlacement = false;
    bool includeHiddenApplications = false;

    // Focus tracking and the bar: minimised windows and hidden applications' windows excluded.
    static constexpr WindowExclusionOptions strict() { return {}; }
    // Whether an application has a window at all: both admitted.
    static constexpr WindowExclusionOptions lenient() { return {true, true, true}; }
};

// The applications the browser rules apply to.
bool isBrowserBundleIdentifier(const std::optional<std::string>& bundleIdentifier);

} // namespace tarvello
