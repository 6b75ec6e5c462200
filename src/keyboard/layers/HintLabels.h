#pragma once

#include "platform/desktop/Geometry.h"
#include "platform/desktop/RunningApplication.h"
#include "platform/desktop/WindowServer.h"

#include <optional>
#include <string>
#include <vector>

namespace tarvello {

// The 26 letters labels are made of, home row first.
const std::string& hintLabelAlphabet();

// `count` two-letter labels: each first letter in turn with every letter of the alphabet; at
// most 26 per first letter, so fewer when the letters run out.
std::vector<std::string> makeHintLabels(int count, const std::vector<char>& firstLetters);

// "bundle:<identifier>", else "path:<executable>", else "path:<bundle>", else "pid:<pid>".
std::optional<std::string> hintApplicationKey(const platform::RunningApplication* application);

// The height that flips between accessibility and screen coordinates: the maxY of the display
// at the origin, else of the first; none without a display.
std::optional<double> primaryScreenHeight();
std::optional<double> primaryScreenHeight(const std::vector<platform::DisplayDescription>& screens);
// The union of every display's frame in accessibility coordinates; everywhere without one.
platform::DesktopRect screensFrameAX(double primaryHeight);

} // namespace tarvello
