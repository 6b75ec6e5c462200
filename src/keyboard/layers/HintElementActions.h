#pragma once

#include "keyboard/layers/HintElement.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarvello {

// What the modifier held with the second letter asks for.
namespace HintActionMode {
inline constexpr std::uint8_t defaultAction = 0;
inline constexpr std::uint8_t commandClick = 1;
inline constexpr std::uint8_t rightClick = 2;
inline constexpr std::uint8_t copyText = 3; // and anything above
} // namespace HintActionMode

inline constexpr std::uint64_t hintCommandClickFlags = 0x100000;

// Acting on a chosen element. Each blocks (accessibility, a 20 ms pause inside a click): they
// run on the ax-query queue.

// Runs the mode's action on the element; a refused focus or press falls back to a click.
void performHintElementAction(const HintElement& element, std::uint8_t mode);
// "AXPress", else "AXOpen", whichever is listed and succeeds first.
bool performPressOrOpenAction(const platform::AXElement& element,
                              const std::vector<std::string>& actionNames);
// A left click with these event flags (0 for a plain click); false when it could not be made.
bool postCommandClick(std::uint64_t flags, platform::DesktopPoint point);
bool postRightClick(platform::DesktopPoint point);
// The URL, else a non-empty value, title or description onto the pasteboard (on the main
// queue); false when the element has none.
bool copyElementText(const platform::AXElement& element);

} // namespace tarvello
