#include "bar/model/ScrollLegendText.h"

namespace tarvello {

std::vector<ScrollLegendRun> hintStatusRuns(HintDisplayRange range, double width,
                                            bool hintsStayOpen) {
    using enum ScrollLegendTextRole;
    if (range != HintDisplayRange::standard) {
        std::string counter = std::to_string(rawValue(range) + 1) + "/3";
        if (width >= 104) {
            return {{"Hint range ", statusDescription}, {counter, statusKey}};
        }
        if (width >= 64) {
            return {{"Range ", statusDescription}, {counter, statusKey}};
        }
        return {{counter, statusKey}};
    }
    if (!hintsStayOpen) {
        return {};
    }
    return {{"\u21BB ", statusKey},
            {width >= 96 ? "hints stay open" : "stays open", statusDescription}};
}

const std::vector<ScrollLegendAction>& scrollLegendActions(bool windowCommandLayer) {
    static const std::vector<ScrollLegendAction> scroll = {
        {"W", "window"}, {"/", "search"}, {"I", "input"}, {"esc", "exit"}};
    static const std::vector<ScrollLegendAction> window = {
        {"= \u2212", "size"}, {"\u232B", "restore"}, {"P", "screenshot"}, {"esc", "scroll"}};
    return windowCommandLayer ? window : scroll;
}

const std::array<ScrollLegendActionsSpacing, 4>& scrollLegendActionsSpacings() {
    static const std::array<ScrollLegendActionsSpacing, 4> spacings = {{
        {"     \u00B7     ", 12},
        {"   \u00B7   ", 12},
        {"  \u00B7  ", 11},
        {" \u00B7 ", 10},
    }};
    return spacings;
}

std::vector<ScrollLegendRun> scrollLegendActionRuns(bool windowCommandLayer,
                                                    const std::string& separator) {
    using enum ScrollLegendTextRole;
    std::vector<ScrollLegendRun> runs;
    for (const auto& action : scrollLegendActions(windowCommandLayer)) {
        if (!runs.empty()) {
            runs.push_back({separator, actionSeparator});
        }
        runs.push_back({action.key, actionKey});
        runs.push_back({std::string(" ") + action.description, actionDescription});
    }
    return runs;
}

} // namespace tarvello
