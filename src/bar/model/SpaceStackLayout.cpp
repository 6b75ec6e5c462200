#include "bar/model/SpaceStackLayout.h"

#include <cmath>

namespace tarvello {

SpaceStackLayout SpaceStackLayout::make(std::size_t count, bool isExpanded, double height) {
    SpaceStackLayout layout;
    if (count == 0) {
        return layout;
    }
    layout.leadingGap = 4;
    double spacing = isExpanded ? 3 : 4;
    double trailing = isExpanded ? 5 : 1;
    double x = 4;
    for (std::size_t index = 0; index < count; ++index) {
        layout.buttons.push_back(
            {x, std::floor((height - buttonSide) / 2), buttonSide, buttonSide});
        x += buttonSide + spacing;
    }
    layout.width = x - spacing + trailing;
    return layout;
}

ViewRect SpaceStackLayout::leadingDivider(const ViewRect& button) {
    return {button.minX() - 2.5, std::floor(button.midY() - dividerHeight / 2), 1, dividerHeight};
}

std::string spaceItemButtonIdentifier(const TarvelloSpaceItem& item) {
    auto identifier = "space:" + std::to_string(item.spaceID);
    return item.windowID ? identifier + ":window:" + std::to_string(*item.windowID)
                         : identifier + ":placeholder";
}

bool showsLeadingGroupDivider(const std::vector<TarvelloSpaceItem>& items, std::size_t index,
                              bool isExpanded) {
    return isExpanded && index > 0 && index < items.size() &&
           items[index].spaceID != items[index - 1].spaceID;
}

std::string otherSpacesToolTip(bool hasExpandedItems, bool isExpanded) {
    if (!hasExpandedItems) {
        return "No windows from other Spaces";
    }
    return isExpanded ? "Hide windows from other Spaces" : "Show windows from other Spaces";
}

} // namespace tarvello
