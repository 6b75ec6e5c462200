#pragma once

#include "keyboard/HintDisplayRange.h"

#include <array>
#include <string>
#include <vector>

namespace tarvello {

// The parts of the scroll legend's text, each set in the style of its role.
enum class ScrollLegendTextRole {
    statusKey,
    statusDescription,
    actionKey,
    actionDescription,
    actionSeparator
};

struct ScrollLegendRun {
    std::string text;
    ScrollLegendTextRole role = ScrollLegendTextRole::statusKey;
    bool operator==(const ScrollLegendRun&) const = default;
};

// Hint mode's status for a rectangle `width` points wide: the range counter ("2/3") after
// "Hint range " from 104 points, after "Range " from 64, else alone; for the standard range
// the note that hints stay open (shortened below 96 points) when they do, else nothing.
std::vector<ScrollLegendRun> hintStatusRuns(HintDisplayRange range, double width,
                                            bool hintsStayOpen);
// The widest form, which the bars are asked to make room for.
inline constexpr double hintStatusMeasuringWidth = 240;

// One key of a scroll-mode layer and the word for what it does.
struct ScrollLegendAction {
    const char* key;
    const char* description;
};
// The keys of the window-command layer, or of the scroll layer.
const std::vector<ScrollLegendAction>& scrollLegendActions(bool windowCommandLayer);

// A spacing of the key list, from the widest to the tightest; the legend takes the first that
// fits, else the last.
struct ScrollLegendActionsSpacing {
    const char* separator;
    double fontSize;
};
const std::array<ScrollLegendActionsSpacing, 4>& scrollLegendActionsSpacings();

// Each key, a space and its word, with the separator between entries.
std::vector<ScrollLegendRun> scrollLegendActionRuns(bool windowCommandLayer,
                                                    const std::string& separator);

} // namespace tarvello
