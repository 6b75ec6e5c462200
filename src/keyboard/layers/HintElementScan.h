#pragma once

#include "keyboard/HintDisplayRange.h"
#include "keyboard/layers/HintApplicationRules.h"
#include "keyboard/layers/HintElement.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tarvello {

// The scan that finds what hint mode labels. Every function here reads other processes and
// blocks: it runs on the ax-query queue, never on the main thread. `primaryHeight` flips between
// accessibility and screen coordinates; `screensFrame` bounds everything, in accessibility
// coordinates.

inline constexpr double hintScanMessagingTimeout = 0.4;

// The actionable, visible elements of the application's focused (else main) window, after
// asking it to expose its tree; occluded ones dropped.
std::vector<HintElement> scanApplicationElements(int processIdentifier, HintDisplayRange range,
                                                 double primaryHeight,
                                                 const platform::DesktopRect& screensFrame);

struct HintWindowElements {
    std::vector<HintElement> elements;
    std::size_t webCount = 0;
};

// Breadth-first over the window's tree within the range's budgets, the time one counted from
// the window's own answer on; `visibleFrame` is the window's frame inside the displays.
HintWindowElements collectWindowElements(const platform::AXElement& window, HintScanProfile profile,
                                         HintDisplayRange range,
                                         const platform::DesktopRect& visibleFrame,
                                         double primaryHeight);

// The element's actions when it qualifies as a hint; none when it does not.
std::optional<std::vector<std::string>> candidateActionNames(const platform::AXElement& element,
                                                             const std::string& role, bool inWeb,
                                                             HintScanProfile profile);

// The union of the frames of descendants that meet the clip, for elements without a frame.
std::optional<platform::DesktopRect> descendantFramesUnion(const platform::AXElement& element,
                                                           int depthLimit, std::size_t nodeLimit,
                                                           const platform::DesktopRect& clip);

// Tests each element against what lies on top of it at its centre, within the range's
// occlusion budget; the ones left when the budget runs out stay untested.
std::vector<HintElement> dropOccludedElements(std::vector<HintElement> elements,
                                              HintScanProfile profile, HintDisplayRange range);

// The status items of every running application's extras menu bar, within 0.5 s.
std::vector<HintElement> collectMenuBarExtraElements(double primaryHeight);

// The target window's frame clipped to the displays, in screen coordinates.
std::optional<platform::ScreenRect> focusedWindowFrame(int processIdentifier, double primaryHeight,
                                                       const platform::DesktopRect& screensFrame);

// Pure list filters.

// Drops web elements that merely wrap another element of about half their area or more.
std::vector<HintElement> dropWrappingWebElements(std::vector<HintElement> elements);
// Smallest first; drops each element that overlaps an accepted one by half the smaller area.
std::vector<HintElement> dropOverlappingElements(std::vector<HintElement> elements);

} // namespace tarvello
